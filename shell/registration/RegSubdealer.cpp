/*
 * Builds the two-step registration dialog and runs both steps over one channel. Showing the dialog
 * selects the server and makes the channel; the first button sends "reg" and, on a zero result,
 * reveals the confirmation group; the second sends "end", takes the key from the answer, offers to
 * save it and closes with OK. FRegServer is the state they share: it decides the channel, whether
 * id_owner is sent and which server the login dialog gets, so it has to be set after construction
 * and before showing. A refused or failed request shows a message and leaves the dialog open for
 * another try.
 */
#include "shell/registration/RegSubdealer.h"

#include "core/local/ConfigKRV.h"
#include "core/local/LangFile.h"
#include "core/local/UserFolders.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/IniFile.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RadioGroup.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/login/Authorization.h"
#include "shell/login/ServerList.h"
#include "shell/registration/RegCommands.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace regform;

TfmRegSubdealer::TfmRegSubdealer(QWidget* parent, const QString& IniFileName)
    : QDialog(parent), FIni(std::make_unique<TIniFile>(OptionsFileName(IniFileName)))
{
    setObjectName(QStringLiteral("fmRegSubdealer"));
    setWindowTitle(QStringLiteral("Регистрация субдилера"));

    lblCaption = new QLabel(QStringLiteral("Регистрация нового пользователя"), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont heading = lblCaption->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    lblCaption->setFont(heading);

    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("pnlInfo"));
    band->setFrameShape(QFrame::StyledPanel);
    // A plain child widget does not paint its Window colour by itself; without this the palette
    // set below would not show.
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xF8, 0xDC));
    // The text colour is fixed together with the background, so that a dark desktop theme does not
    // put light text on the light band.
    palette.setColor(QPalette::WindowText, Qt::black);
    band->setPalette(palette);
    lblInfo = new QLabel(QStringLiteral("После первого этапа регистрации на электронную почту придет письмо с данными "
                                        "для подтверждения регистрации"),
                         band);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->setContentsMargins(10, 8, 10, 8);
    bandLayout->addWidget(lblInfo);

    cbServerName = new QComboBox(this);
    cbServerName->setObjectName(QStringLiteral("cbServerName"));
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(FieldLabel("lblServerName", QStringLiteral("Сервер:"), this));
    serverRow->addWidget(cbServerName, 1);

    rbStatus = new ui::RadioGroup(this);
    rbStatus->setObjectName(QStringLiteral("rbStatus"));
    rbStatus->setTitle(QStringLiteral(" Статус "));
    rbStatus->addButton(QStringLiteral("Юридическое лицо"));
    rbStatus->addButton(QStringLiteral("Индивидуальный предприниматель"));

    grpAuth = new QGroupBox(QStringLiteral(" Авторизационные данные "), this);
    grpAuth->setObjectName(QStringLiteral("grpAuth"));
    edtPassword = Field("edtPassword", grpAuth, true);
    edtPassword2 = Field("edtPassword2", grpAuth, true);
    edtFullName = Field("edtFullName", grpAuth);
    edtEmail = Field("edtEmail", grpAuth);
    auto* auth = new QFormLayout(grpAuth);
    auth->addRow(FieldLabel("lblPassword", QStringLiteral("Пароль:"), grpAuth), edtPassword);
    MarkRequired(edtPassword);
    auth->addRow(FieldLabel("lblPassword2", QStringLiteral("Повтор пароля:"), grpAuth), edtPassword2);
    MarkRequired(edtPassword2);
    auth->addRow(FieldLabel("lblFullName", QStringLiteral("Полное наименование:"), grpAuth), edtFullName);
    MarkRequired(edtFullName);
    auth->addRow(FieldLabel("lblEmail", QStringLiteral("E-mail:"), grpAuth), edtEmail);
    MarkRequired(edtEmail);

    btnFirstReg = new QPushButton(QStringLiteral("Зарегистрировать"), this);
    btnFirstReg->setObjectName(QStringLiteral("btnFirstReg"));

    grpEnd = new QGroupBox(QStringLiteral(" Подтверждение регистрации "), this);
    grpEnd->setObjectName(QStringLiteral("grpEnd"));
    lblEndInfo = new QLabel(QStringLiteral("На указанный адрес электронной почты выслан личный сертификат с его серией "
                                           "и номером. Введите данные из письма, чтобы завершить регистрацию."),
                            grpEnd);
    lblEndInfo->setObjectName(QStringLiteral("lblEndInfo"));
    lblEndInfo->setWordWrap(true);
    edtNum = Field("edtNum", grpEnd);
    edtControlCode = Field("edtControlCode", grpEnd);
    edtUID = NewAmountField(grpEnd, "edtUID", QStringLiteral("ID"), TAmountField::TKind::Code);
    edtUID->SetOptional(true);
    auto* end = new QFormLayout(grpEnd);
    end->addRow(lblEndInfo);
    end->addRow(FieldLabel("lblNum", QStringLiteral("Номер сертификата:"), grpEnd), edtNum);
    MarkRequired(edtNum);
    end->addRow(FieldLabel("lblControlCode", QStringLiteral("Контрольный код:"), grpEnd), edtControlCode);
    MarkRequired(edtControlCode);
    end->addRow(FieldLabel("lblUID", QStringLiteral("ID:"), grpEnd), edtUID);
    MarkRequired(edtUID);
    // Hidden until "reg" has succeeded: the data asked for here comes from the letter which that
    // step causes to be sent.
    grpEnd->hide();

    btnEnd = new QPushButton(QStringLiteral("Подтвердить регистрацию"), this);
    btnEnd->setObjectName(QStringLiteral("btnEnd"));
    btnEnd->hide();

    // The stretch in front pushes the button to the right edge. The row is made without a parent
    // and gets one when addLayout takes it.
    auto buttonRow = [](QPushButton* button) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(button);
        return row;
    };
    auto* layout = new QVBoxLayout(this);
    // Keeps the dialog's minimum size in step with its visible contents, so the window cannot stay
    // too small for the confirmation group when that appears.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addWidget(lblCaption);
    layout->addWidget(band);
    layout->addLayout(serverRow);
    layout->addWidget(rbStatus);
    layout->addWidget(grpAuth);
    layout->addLayout(buttonRow(btnFirstReg));
    layout->addWidget(grpEnd);
    layout->addLayout(buttonRow(btnEnd));
    layout->addStretch(1);
    resize(480, sizeHint().height());

    connect(btnFirstReg, &QPushButton::clicked, this, &TfmRegSubdealer::btnFirstRegClick);
    connect(btnEnd, &QPushButton::clicked, this, &TfmRegSubdealer::btnEndClick);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so the selections
    // made in this constructor and in FormShow do not make a channel of their own.
    connect(cbServerName, &QComboBox::activated, this, &TfmRegSubdealer::cbServerNameChange);

    if (dmApi) {
        dmApi->SetFormLang(this);
    }
    cbServerName->clear();
    AppendServers(*cbServerName, *FIni);
    // An empty combo box selects its first item as soon as one is added; this undoes it.
    // FRegServer is not known yet, as openers set it after construction, and FormShow makes the
    // real selection.
    cbServerName->setCurrentIndex(-1);
}

TfmRegSubdealer::~TfmRegSubdealer() = default;

// A spontaneous show comes from the window system, for example when a minimised window is
// restored. FormShow must not run then: it would replace the channel in the middle of a
// registration.
void TfmRegSubdealer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Selects first and then reads the address back from the selection. An address that is not in the
// list gives index -1, which leaves nothing selected and empties FRegServer, so the combo box and
// the channel agree.
void TfmRegSubdealer::FormShow()
{
    cbServerName->setCurrentIndex(cbServerName->findData(FRegServer));
    setWindowTitle(LangText(QStringLiteral("message375")));
    FRegServer = cbServerName->currentIndex() >= 0 ? cbServerName->currentData().toString() : QString();
    MakeChannel();
}

void TfmRegSubdealer::cbServerNameChange(int index)
{
    // Stored before MakeChannel, which takes the address from this field.
    FRegServer = cbServerName->itemData(index).toString();
    MakeChannel();
}

// Replaces the channel with one for the current FRegServer. An exception ends here as a message;
// the dialog stays usable and picking a server tries again.
void TfmRegSubdealer::MakeChannel()
{
    try {
        FCMD = CreateRegCMD(FRegServer, true);
    } catch (const std::exception& e) {
        // When creation throws, the assignment above never happens and FCMD would still hold the
        // channel of the previous server, while FRegServer already names the new one.
        FCMD.reset();
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Sends the first step. The passwords are compared before anything is hidden or sent, so a typo
// costs no request and changes nothing on the screen.
void TfmRegSubdealer::btnFirstRegClick()
{
    // Compared exactly: a repeat that differs in letter case is a typo, not the same password.
    if (edtPassword->text() != edtPassword2->text()) {
        ShowError(QStringLiteral("Пароль и повтор пароля не совпадают."));
        return;
    }
    // A repeated first step starts over: if it fails, the confirmation fields of an earlier
    // success must not remain on the screen.
    grpEnd->hide();
    btnEnd->hide();

    // Index 0 is the button added first in the constructor; the order there and this test have to
    // change together.
    const bool legalEntity = rbStatus->itemIndex() == 0;
    const IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("email"), edtEmail->text());
    params->SetItems(QStringLiteral("password"), edtPassword->text());
    // The kind of user decides both the parameter that carries the name and the type number: a
    // legal entity goes out as "full_name" with usertype 2, an entrepreneur as "name" with
    // usertype 3.
    params->SetItems(legalEntity ? QStringLiteral("full_name") : QStringLiteral("name"), edtFullName->text());
    params->SetItems(QStringLiteral("usertype"), legalEntity ? 2 : 3);
    // The logged-in user's ID is added only when the chosen server is the one of the current
    // session, since an ID belongs to its own server. Letter case is ignored as in any host name.
    // The pointers are tested first because the dialog also opens before login.
    if (dmApi && dmApi->UserKey && dmApi->ConfigKRV
        && FRegServer.compare(dmApi->ConfigKRV->Authorization->Host(), Qt::CaseInsensitive) == 0)
        params->SetItems(QStringLiteral("id_owner"), dmApi->UserKey->GetID());
    params->SetItems(QStringLiteral("program"), RegProgram());
    params->SetItems(QStringLiteral("semtra_protocol_version"), RegSemtraVersion());

    IResultCMDPtr answer;
    QString err;
    if (!SendRegCMD(FCMD, QStringLiteral("Первичная регистрация"), QStringLiteral("reg"), RegScript, params, 2, 100,
                    answer, err)
        || !answer) {
        ShowError(err);
        return;
    }
    // Two kinds of failure are kept apart: an exchange that failed is reported above with err, a
    // refusal by the server here with the text of its answer. Both return before the confirmation
    // group is shown.
    if (answer->GetResult() != 0) {
        ShowError(answer->GetResult_text());
        return;
    }
    FRegCode = answer->GetAnswerValue(QStringLiteral("code"));
    ShowInfo(answer->GetResult_text());
    grpEnd->show();
    btnEnd->show();
    // Makes room for the group just shown and keeps the current width. The height is at least 595:
    // a size hint of 560 gives 595, one of 640 gives 640.
    resize(width(), std::max(595, sizeHint().height()));
}

// Sends the second step and takes over the key it brings. Until the key has been read from the
// answer each failure returns with the dialog open; after that the dialog closes with OK whether
// or not the file was saved.
void TfmRegSubdealer::btnEndClick()
{
    QString uid;
    if (!edtUID->Take(uid))
        return;
    const IHybridArrayPtr params = CreateHybridArray();
    // Values copied from a letter easily bring blanks along, so both are trimmed before they are
    // sent.
    params->SetItems(QStringLiteral("num"), edtNum->text().trimmed());
    params->SetItems(QStringLiteral("control_code"), edtControlCode->text().trimmed());
    params->SetItems(QStringLiteral("program"), RegProgram());
    params->SetItems(QStringLiteral("uid"), uid);
    params->SetItems(QStringLiteral("lang"), RegLang());
    params->SetItems(QStringLiteral("semtra_protocol_version"), RegSemtraVersion());

    IResultCMDPtr answer;
    QString err;
    if (!SendRegCMD(FCMD, QStringLiteral("Завершение регистрации"), QStringLiteral("end"), RegScript, params, 1, 0,
                    answer, err)
        || !answer) {
        ShowError(err);
        return;
    }
    if (answer->GetResult() != 0) {
        // The number goes in front of the text here, so result 5 is shown as "5:" followed by the
        // server's message.
        ShowError(QString::number(answer->GetResult()) + QStringLiteral(":") + answer->GetResult_text());
        return;
    }

    IUserKeyPtr key = CreateUserKey();
    QString reason;
    if (!TakeKeyFromAnswer(answer, *key, reason)) {
        ShowError(reason);
        return;
    }
    // An empty name means the user cancelled the save. That does not undo the registration; the
    // message below then says that no file was saved.
    FSavedKeyFile = SaveKeyFile(*key, answer);
    // Lets go of the key before the message box, which waits for the user for as long as it is
    // open.
    key.reset();
    ShowInfo(answer->GetResult_text() + QStringLiteral("\n\r")
             + (FSavedKeyFile.isEmpty() ? QStringLiteral("Файл ключа не сохранён.")
                                        : QStringLiteral("Файл ключа сохранён: ") + FSavedKeyFile));
    // The new user's login is the e-mail address; the login dialog opens with it, the key file and the
    // server. A subdealer registered by a logged-in user does not log in here.
    if (!FSubdealer)
        SetRegisteredUser({edtEmail->text().trimmed(), FSavedKeyFile, FRegServer});
    accept();
}

QString TfmRegSubdealer::SaveKeyFile(const IUserKey& Key, const IResultCMDPtr& Answer)
{
    const QString number = Answer->GetAnswerValue(QStringLiteral("num_crt")).trimmed();
    const QString start = PathProgram() + SafeBaseName(number);
    RegLogInfo(QStringLiteral(">>> Data File (Step 1): ") + LoggedKeyFileName(start, number));
    // Left in two ways only: a cancelled file dialog returns an empty name, a successful write
    // returns the name. Every new round offers the same starting name.
    for (;;) {
        QString chosen =
            ui::messages().chooseFile(QStringLiteral("Сохранение файла ключа"), start, KeyFileFilter, true, this);
        if (chosen.isEmpty())
            return QString();
        // Done before writing, so that the returned name is that of the real file: "key" becomes
        // "key.dat", while "key.bak" stays as typed.
        if (QFileInfo(chosen).suffix().isEmpty())
            chosen += QStringLiteral(".dat");
        QString reason;
        if (WriteKeyFileWithWait(chosen, Key.GetParamsFileKey(), FRandom, number, reason))
            return chosen;
        // The key exists only in memory now: the user may choose another place.
        ShowError(QStringLiteral("Не удалось записать файл ключа: ") + reason);
    }
}
