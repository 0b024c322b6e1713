/*
 * Sends a whole workbook of users to the server in one request and keeps the workbook that comes
 * back until staff save it. The passport codes, the file and the way of confirmation must all be
 * set before RegistryMassClick sends anything. A good answer leaves the decoded result in FResult
 * and enables the save button; SaveResultClick writes it and closes the dialog. The sample file
 * goes through the same Base64 decoding and SaveWorkbook but is not kept.
 */
#include "access/support/MassReg.h"

#include "access/support/SupportModel.h"
#include "core/local/ConfigKRV.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/ui/MessageService.h"
#include "shell/dialogs/AdmPassportCheck.h"
#include "shell/dialogs/DocumentFile.h"
#include "shell/dialogs/OneCommandDialog.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace support;

namespace {

const QString kXlsFilter = QStringLiteral("Excel (*.xls)");

// The decoded workbook in the answer value "file"; false (after the error box) when it is missing, empty or not
// Base64, so that no empty or broken file is written.
bool AnswerFile(const IResultCMDPtr& res, QByteArray& bytes)
{
    QString err;
    if (!DecodeBase64Document(res->GetAnswerValue(QStringLiteral("file")), bytes, err)) {
        ShowError(QStringLiteral("Файл в ответе сервера поврежден: ") + err);
        return false;
    }
    return true;
}

// Asks where to save `bytes` and writes them under the suffix of what they are; true when written.
bool SaveWorkbook(const QByteArray& bytes, QWidget* parent)
{
    // The kind is found before the dialog opens, because both the offered filter and the suffix
    // added afterwards depend on it.
    const TReceivedFileKind kind = ReceivedFileKind(bytes);
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранить"), QString(), kind.Filter, true, parent);
    // An empty name means that no file was chosen: there is no message, and the caller sees it as
    // not written.
    if (chosen.isEmpty())
        return false;
    const QString target = WithSuffix(chosen, kind.Suffix);
    QString err;
    if (!WriteDocumentFile(target, bytes, err)) {
        ShowError(QStringLiteral("Не удалось записать файл: ") + target + QStringLiteral(" (") + err + u')');
        return false;
    }
    ShowInfo(QStringLiteral("Файл успешно сохранен!"));
    return true;
}

} // namespace

// With ".xlsx", "users" becomes "users.xlsx" and "USERS.XLSX" stays as it is. Another extension is
// not replaced, so "users.xls" gives "users.xls.xlsx".
QString WithSuffix(const QString& fileName, const QString& suffix)
{
    return fileName.endsWith(suffix, Qt::CaseInsensitive) ? fileName : fileName + suffix;
}

QString WithXlsExtension(const QString& fileName)
{
    return WithSuffix(fileName, QStringLiteral(".xls"));
}

// Only the leading bytes count: any ZIP package passes for .xlsx, and bytes that match neither
// mark, empty ones included, fall through to .xls.
TReceivedFileKind ReceivedFileKind(const QByteArray& bytes)
{
    if (bytes.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return {QStringLiteral(".xlsx"), QStringLiteral("Excel (*.xlsx)")};
    if (bytes.startsWith(QByteArrayLiteral("{\\rtf")))
        return {QStringLiteral(".rtf"), QStringLiteral("Документ RTF (*.rtf)")};
    return {QStringLiteral(".xls"), kXlsFilter};
}

TFmMassReg::TFmMassReg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmMassReg"));
    setWindowTitle(QStringLiteral("Массовая регистрация"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Выберите файл:"), this), 0, 0);
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    grid->addWidget(edtFile, 0, 1);
    btnFile = new QToolButton(this);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setText(QStringLiteral("..."));
    grid->addWidget(btnFile, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Присваиваемый паспорт:"), this), 1, 0);
    edtPassport = new QLineEdit(this);
    edtPassport->setObjectName(QStringLiteral("edtPassport"));
    // This field shows only the names; the codes that are sent live in FPassportCodes, so text
    // typed here would not change the request.
    edtPassport->setReadOnly(true);
    edtPassport->setPlaceholderText(QStringLiteral("Код паспорта"));
    grid->addWidget(edtPassport, 1, 1);
    btnPassport = new QToolButton(this);
    btnPassport->setObjectName(QStringLiteral("btnPassport"));
    btnPassport->setText(QStringLiteral("..."));
    grid->addWidget(btnPassport, 1, 2);
    layout->addLayout(grid);
    rbAuto = new QRadioButton(QStringLiteral("Автоматически подтверждать регистрацию\n(телефоны и электронные адреса "
                                             "всех пользователей будут считаться подтвержденными)"),
                              this);
    rbAuto->setObjectName(QStringLiteral("rbAuto"));
    rbClient = new QRadioButton(QStringLiteral("Самостоятельное подтверждение регистрации клиентом\n(на email/телефон "
                                               "каждого пользователя будет отправлена информация для подтверждения)"),
                                this);
    rbClient->setObjectName(QStringLiteral("rbClient"));
    // Neither button starts ticked, so RegistryMassClick has to refuse when no choice was made.
    auto* group = new QButtonGroup(this);
    group->addButton(rbAuto);
    group->addButton(rbClient);
    layout->addWidget(rbAuto);
    layout->addWidget(rbClient);
    auto* buttons = new QHBoxLayout;
    btnExample = new QPushButton(QStringLiteral("Пример файла"), this);
    btnExample->setObjectName(QStringLiteral("btnExample"));
    btnRegistryMass = new QPushButton(QStringLiteral("Выполнить регистрации"), this);
    btnRegistryMass->setObjectName(QStringLiteral("btnRegistryMass"));
    btnSaveResult = new QPushButton(QStringLiteral("Сохранить результат"), this);
    btnSaveResult->setObjectName(QStringLiteral("btnSaveResult"));
    // Stays off until RegistryMassClick has decoded a result.
    btnSaveResult->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnExample);
    buttons->addStretch();
    buttons->addWidget(btnRegistryMass);
    buttons->addWidget(btnSaveResult);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    connect(btnFile, &QToolButton::clicked, this, [this] { GuardedAction([this] { ChooseFileClick(); }); });
    connect(btnPassport, &QToolButton::clicked, this, [this] { GuardedAction([this] { ChoosePassportsClick(); }); });
    connect(btnExample, &QPushButton::clicked, this, [this] { GuardedAction([this] { ExampleClick(); }); });
    connect(btnRegistryMass, &QPushButton::clicked, this, [this] { GuardedAction([this] { RegistryMassClick(); }); });
    connect(btnSaveResult, &QPushButton::clicked, this, [this] { GuardedAction([this] { SaveResultClick(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 240);
    if (dmApi)
        dmApi->SetFormLang(this);
}

void TFmMassReg::ChooseFileClick()
{
    const QString path = ui::messages().chooseFile(QStringLiteral("Выберите файл"), QString(),
                                                   QStringLiteral("Excel (*.xls *.xlsx);;Все файлы (*)"), false, this);
    // A cancelled dialog keeps the earlier path. The field can also be typed into, so
    // RegistryMassClick does not rely on this check and tests the opening itself.
    if (!path.isEmpty() && QFileInfo::exists(path))
        edtFile->setText(QFileInfo(path).absoluteFilePath());
}

void TFmMassReg::ChoosePassportsClick()
{
    QString codes, names;
    if (GetCheckedPassports(nullptr, nullptr, QString(), true, codes, names, this,
                            QStringLiteral("Присваиваемые паспорта")))
        SetPassports(codes, names);
}

// Codes and names must change together: the check before sending looks at the codes, while staff
// see only the names.
void TFmMassReg::SetPassports(const QString& codes, const QString& names)
{
    FPassportCodes = codes;
    edtPassport->setText(names);
}

// Nothing is kept here: a failed request, a bad file or a cancelled save ends the click, and the
// dialog stays open with its fields unchanged.
void TFmMassReg::ExampleClick()
{
    TOneCommand command;
    command.Title = QStringLiteral("Пример файла массовой регистрации пользователей");
    command.Cmd = QStringLiteral("get_file_example");
    command.Script = kRegisterScript;
    command.Params = CreateHybridArray();
    command.Params->SetItems(QStringLiteral("example_type"), QStringLiteral("register_users"));
    IResultCMDPtr res;
    TOneCommandReport report;
    report.InfoOnSuccess = false;
    if (!SendOneCommand(command, &res, nullptr, report))
        return;
    QByteArray bytes;
    if (AnswerFile(res, bytes))
        SaveWorkbook(bytes, this);
}

void TFmMassReg::RegistryMassClick()
{
    // The earlier result goes first, before any check, so that a run that stops midway cannot
    // leave an old workbook to be saved as if it were the new one.
    FResult.clear();
    btnSaveResult->setEnabled(false);
    if (FPassportCodes.isEmpty()) {
        ShowError(QStringLiteral("Необходимо выбрать присваиваемый паспорт."));
        return;
    }
    QFile file(edtFile->text());
    if (edtFile->text().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Не удалось прочитать файл: ") + edtFile->text());
        return;
    }
    // The file goes whole into one request: one larger than the setting is refused before a byte of it is read.
    const int limitMb = dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Main->MaxMassRegFileMB() : 20;
    // Without a configuration the limit is 20 MB, that is 20 << 20 = 20,971,520 bytes. The
    // widening to qint64 comes before the shift, because 2048 MB would already overflow a 32-bit
    // int.
    const qint64 limit = qint64(limitMb) << 20;
    // One byte past the bound tells a file that grew over it since.
    QByteArray source;
    // A file of exactly the limit is read whole and accepted; for a larger one the read is skipped
    // and source stays empty.
    if (file.size() <= limit)
        source = file.read(limit + 1);
    // The first test catches a file known to be too large, the second one whose read brought too
    // much: with a limit of 20 MB that is 20,971,521 bytes, one more than allowed.
    if (file.size() > limit || source.size() > limit) {
        ShowError(QStringLiteral("Файл \"%1\" больше %2 МБ, наибольшего файла массовой регистрации. Разделите его "
                                 "на части или увеличьте MaxMassRegFileMB в разделе [Main] файла Options.ini.")
                      .arg(QFileInfo(edtFile->text()).fileName())
                      .arg(limitMb));
        return;
    }
    if (!rbAuto->isChecked() && !rbClient->isChecked()) {
        ShowError(QStringLiteral("Необходимо выбрать один из предложенных вариантов подтверждения регистрации."));
        return;
    }
    TOneCommand command;
    command.Title = QStringLiteral("Регистрация пользователей");
    command.Cmd = QStringLiteral("register_users");
    command.Script = kRegisterScript;
    command.Params = CreateHybridArray();
    command.Params->SetItems(QStringLiteral("file"), source);
    command.Params->SetItems(QStringLiteral("passport_code"), FPassportCodes);
    // "0" stands for automatic confirmation. The check above has ruled out that neither button is
    // ticked, so "1" here means rbClient.
    command.Params->SetItems(QStringLiteral("with_confirmation"), rbAuto->isChecked() ? QStringLiteral("0")
                                                                                     : QStringLiteral("1"));
    IResultCMDPtr res;
    TOneCommandReport report;
    report.InfoOnSuccess = false;
    // On failure FResult stays empty and the save button off, as set at the start.
    if (!SendOneCommand(command, &res, nullptr, report))
        return;
    // The users are registered whatever became of the result file: that is said first, and the file's fault after.
    QString err;
    if (!DecodeBase64Document(res->GetAnswerValue(QStringLiteral("file")), FResult, err)) {
        // Cleared so that HasResult and SaveResultClick see no result, whatever the failed
        // decoding left behind.
        FResult.clear();
        ShowInfo(QStringLiteral("Обработка файла завершена.\n") + res->GetResult_text()
                 + QStringLiteral("\nФайл результата не получен: ") + err);
        return;
    }
    // Enabled before the question, so staff who decline can still save the result later while the
    // dialog is open.
    btnSaveResult->setEnabled(true);
    if (ui::messages().showMessage(ui::MessageKind::Confirmation, QStringLiteral("Информация"),
                                   QStringLiteral("Обработка файла завершена.\n") + res->GetResult_text()
                                       + QStringLiteral("\nСохранить результат?"),
                                   this)
        == ui::Answer::Ok)
        SaveResultClick();
}

// A cancelled dialog or a failed write leaves both FResult and the dialog in place for another
// attempt; accept runs only after the file has been written.
bool TFmMassReg::SaveResultClick()
{
    if (FResult.isEmpty())
        return false;
    if (!SaveWorkbook(FResult, this))
        return false;
    accept();
    return true;
}
