/*
 * Runs the dialog that requests a new key and saves it as three files. btnSendClick asks the
 * server to send the generation data again and leaves the dialog open. btnOkClick sends the
 * certificate number and control code, checks the answer, takes the key from it and repeats the
 * file choice until all files are written or the user cancels. Both go through CreateRegCMD and
 * SendRegCMD with the server chosen in the combo box. The dialog is accepted only after a complete
 * save.
 */
#include "shell/registration/RegKeyGeneration.h"

#include "core/channel/OlderCMD.h"
#include "core/local/LangFile.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/ServiceHelpers.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/AmountField.h"
#include "shell/login/ServerList.h"
#include "shell/registration/RegCommands.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace regform;

namespace {

QLabel* TextLabel(const char* name, const QString& text, QWidget* parent)
{
    QLabel* l = FieldLabel(name, text, parent);
    l->setWordWrap(true);
    return l;
}


// What the server receives URL-encoded once more than the channel encodes it.
QString Encoded(const QString& text) { return UrlEncode(text, false); }

} // namespace

// Any suffix the user typed is dropped and three names are built from the rest: "/keys/12.txt"
// gives "/keys/12.dat", "/keys/12.key" and "/keys/12.crt", and so does "/keys/12". btnOkClick
// relies on this order when it picks files by index.
QStringList KeyGenerationFileNames(const QString& Chosen)
{
    const QFileInfo info(Chosen);
    const QString folder = info.path() + QLatin1Char('/');
    QString base = info.fileName();
    const QString suffix = info.suffix();
    if (!suffix.isEmpty())
        base.remove(QLatin1Char('.') + suffix, Qt::CaseInsensitive);
    return {folder + base + QStringLiteral(".dat"), folder + base + QStringLiteral(".key"),
            folder + base + QStringLiteral(".crt")};
}

TfmRegKeyGeneration::TfmRegKeyGeneration(QWidget* parent, const QString& IniFileName)
    : QDialog(parent), FIni(std::make_unique<TIniFile>(OptionsFileName(IniFileName)))
{
    setObjectName(QStringLiteral("fmRegKeyGeneration"));
    setWindowTitle(QStringLiteral("Генерация ключа"));

    lblCaption = new QLabel(QStringLiteral("Генерация/перегенерация ключа"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont heading = lblCaption->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    lblCaption->setFont(heading);

    lblInfo = TextLabel("lblInfo",
                        QStringLiteral("Новый ключ нужен, если старый ключ утерян; если вы зарегистрировались ранее в "
                                       "веб-кабинете, но ключа для работы в системе у вас нет; если старый ключ "
                                       "необходимо аннулировать в целях безопасности."),
                        this);
    auto* lblLetter = TextLabel("lblLetter",
                                QStringLiteral("Для генерации ключа понадобятся данные из письма, полученного после "
                                               "регистрации."),
                                this);
    auto* lblLost = TextLabel("lblLost",
                              QStringLiteral("Если данные утеряны, их можно получить повторно по электронной почте "
                                             "или по телефону."),
                              this);

    edtId = NewAmountField(this, "edtId", QStringLiteral("ID пользователя"), TAmountField::TKind::Code);
    // The ID may stay empty, unlike the two fields passed to MarkRequired below, which btnOkClick
    // checks through RequiredFilled.
    edtId->SetOptional(true);
    edtId->setMaxLength(15);
    edtNum = Field("edtNum", this);
    edtControlCode = Field("edtControlCode", this);

    cbServerName = new QComboBox(this);
    cbServerName->setObjectName(QStringLiteral("cbServerName"));
    btnEditServers = new QToolButton(this);
    btnEditServers->setObjectName(QStringLiteral("btnEditServers"));
    btnEditServers->setText(QStringLiteral("..."));
    btnEditServers->setToolTip(QStringLiteral("Сервера"));
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(cbServerName, 1);
    serverRow->addWidget(btnEditServers);

    auto* form = new QFormLayout;
    form->addRow(FieldLabel("lblId", QStringLiteral("ID пользователя:"), this), edtId);
    form->addRow(FieldLabel("lblNum", QStringLiteral("Номер сертификата:"), this), edtNum);
    MarkRequired(edtNum);
    form->addRow(FieldLabel("lblControlCode", QStringLiteral("Контрольный код:"), this), edtControlCode);
    MarkRequired(edtControlCode);
    form->addRow(FieldLabel("lblServerName", QStringLiteral("Сервер:"), this), serverRow);

    btnSend = new QPushButton(QStringLiteral("Выслать"), this);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnSend->setToolTip(QStringLiteral("Выслать данные для генерации ключа повторно"));
    btnOk = new QPushButton(QStringLiteral("Продолжить"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSend);
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(lblCaption);
    layout->addWidget(lblInfo);
    layout->addWidget(lblLetter);
    layout->addWidget(lblLost);
    layout->addSpacing(6);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // The height hint is meaningful only now that the layout holds all its rows.
    resize(500, sizeHint().height());

    connect(btnEditServers, &QToolButton::clicked, this, &TfmRegKeyGeneration::btnEditServersClick);
    connect(btnSend, &QPushButton::clicked, this, &TfmRegKeyGeneration::btnSendClick);
    connect(btnOk, &QPushButton::clicked, this, &TfmRegKeyGeneration::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    if (dmApi) {
        dmApi->SetFormLang(this);
    }
    // The servers are added after SetFormLang has handled the form, so they are not among the
    // texts it sees.
    cbServerName->clear();
    AppendServers(*cbServerName, *FIni);
    // A combo box selects its first entry when it is filled. The reset leaves no server
    // preselected, and SelectedServer returns an empty string until the user picks one.
    cbServerName->setCurrentIndex(-1);
}

// Defined here because destroying the unique_ptr FIni needs the complete TIniFile type, which this
// file includes.
TfmRegKeyGeneration::~TfmRegKeyGeneration() = default;

QString TfmRegKeyGeneration::SelectedServer() const
{
    // The server is the entry's data, not its displayed text. Index -1, no selection, gives an
    // empty string.
    return cbServerName->currentIndex() >= 0 ? cbServerName->currentData().toString() : QString();
}

void TfmRegKeyGeneration::btnEditServersClick()
{
    EditServersAndReload(*cbServerName, FIni);
}

// Needs neither the certificate number nor the control code, since it serves users who have lost
// them; RequiredFilled is therefore not called and only the ID is sent.
void TfmRegKeyGeneration::btnSendClick()
{
    QString uid;
    if (!edtId->Take(uid))
        return;
    IResultCMDPtr answer;
    QString err;
    bool sent = false;
    // CreateRegCMD throws when the channel cannot be made. The catch moves the text into err while
    // sent stays false, so this case ends in the same ShowError as a failed transfer.
    try {
        const ICMDPtr channel = CreateRegCMD(SelectedServer(), false);
        const IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("program"), RegProgram());
        params->SetItems(QStringLiteral("uid"), uid);
        params->SetItems(QStringLiteral("semtra_protocol_version"), RegSemtraVersion());
        sent = SendRegCMD(channel, QStringLiteral("Отправка данных"), QStringLiteral("sending_information_to_generate"),
                          RegScript, params, 1, 0, answer, err, false);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!sent || !answer) {
        ShowError(err);
        return;
    }
    // Whatever answer arrives, its text is shown; the result code is not examined here.
    ShowInfo(answer->GetResult_text());
}

void TfmRegKeyGeneration::btnOkClick()
{
    if (!RequiredFilled(this))
        return;
    QString uid;
    if (!edtId->Take(uid))
        return;

    // Read once before sending. Windows stay alive during the transfer, so a later read could
    // differ, and the same value must serve both the channel and ServerName at the end.
    const QString server = SelectedServer();
    IResultCMDPtr answer;
    QString err;
    bool sent = false;
    try {
        const ICMDPtr channel = CreateRegCMD(server, true);
        const IHybridArrayPtr params = CreateHybridArray();
        // Values passed through Encoded are encoded here and again by the channel, so they are
        // still encoded once after the channel's layer is removed. The language and the protocol
        // version go without this extra layer; keep the difference when adding parameters.
        params->SetItems(QStringLiteral("num"), Encoded(edtNum->text()));
        params->SetItems(QStringLiteral("control_code"), Encoded(edtControlCode->text()));
        params->SetItems(QStringLiteral("program"), Encoded(RegProgram()));
        params->SetItems(QStringLiteral("lang"), RegLang());
        params->SetItems(QStringLiteral("semtra_protocol_version"), RegSemtraVersion());
        params->SetItems(QStringLiteral("id"), Encoded(uid));
        sent = SendRegCMD(channel, QStringLiteral("Перегенерация ключа"), QStringLiteral("key_generation"),
                          KeyGenerationScript, params, 1, 0, answer, err);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    if (!sent || !answer) {
        ShowError(err);
        return;
    }
    // SendRegCMD reports only whether the transfer worked, so the server's own refusal is caught
    // here. Code 5 with text "x" is shown as "5:x".
    if (answer->GetResult() != 0) {
        ShowError(QString::number(answer->GetResult()) + QStringLiteral(":") + answer->GetResult_text());
        return;
    }

    const IUserKeyPtr key = CreateUserKey();
    QString reason;
    QByteArray privateKey, certificate;
    if (!TakeKeyFromAnswer(answer, *key, reason)) {
        ShowError(reason);
        return;
    }
    // The return values can be ignored: TakeKeyFromAnswer has already refused an empty or
    // non-Base64 "key" or "crt". The decoding is repeated because the two files receive raw bytes,
    // while the key object was given the Base64 text.
    DecodeAnswerBase64(answer, QStringLiteral("key"), privateKey);
    DecodeAnswerBase64(answer, QStringLiteral("crt"), certificate);

    QStringList files;
    for (;;) {
        const QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранение файла ключа"),
                                                         SafeBaseName(edtId->text()), KeyFileFilter, true, this);
        // Cancelling ends the method without accept(). The dialog stays open, and the key held in
        // these local variables is dropped.
        if (chosen.isEmpty())
            return;
        files = KeyGenerationFileNames(chosen);
        // The calls stop at the first failure, and files finished before it remain. If the .dat is
        // saved but the .key fails, that .dat stays, and the next choice writes all three again
        // from the same key, with new padding.
        if (WriteKeyFileWithWait(files[0], key->GetParamsFileKey(), FRandom, QString(), reason)
            && TKeyFileWriter::WriteOwnerOnly(files[1], privateKey, reason)
            && TKeyFileWriter::WriteOwnerOnly(files[2], certificate, reason))
            break;
        // The new key exists only in memory now: the user may choose another place.
        ShowError(QStringLiteral("Не удалось записать файл ключа: ") + reason);
    }
    // Set only after all three files are written, so it never names an incomplete set.
    FSavedFiles = files;

    const QString lineBreak = QStringLiteral("\n\r");
    ShowInfo(answer->GetResult_text() + lineBreak + files[0] + lineBreak + files[1] + lineBreak + files[2]);
    // The service object's channel, if there is one, is switched to the server that issued the
    // key. This happens only after saving, so a failed or cancelled attempt leaves its server
    // unchanged.
    if (dmApi && dmApi->CMD_())
        dmApi->CMD_()->ServerName = server;
    accept();
}
