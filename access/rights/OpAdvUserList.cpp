/*
 * Shows the user's persons as a list and sends the server commands that register, rename or delete
 * them, set a password or fetch a key. Buttons and popup menu lead to the same click methods,
 * which take the current row's "num" as the person's code. Commands on an existing person pass
 * through sendPersonCommand to rights::Send; when that returns false the error box has already
 * been shown, so the methods just leave. A registration, rename, deletion or accepted rights
 * dialog reloads the list, while a new password or key does not.
 */
#include "access/rights/OpAdvUserList.h"

#include "access/rights/AdmUserAccess.h"
#include "access/rights/RightsCommon.h"
#include "core/local/UserKey.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/ui/MessageService.h"
#include "shell/ModalRunner.h"
#include "shell/ScreenRight.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/RequiredInput.h"
#include "shell/dialogs/SecretInput.h"
#include "shell/registration/RegCommands.h"
#include "shell/registration/RegKeyGeneration.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace rights;

namespace {

// Only the display is masked: text() still returns what was typed, which is how RegisterClick
// compares the two entries.
QLineEdit* secret(QWidget* parent, const char* name)
{
    auto* edit = Named<QLineEdit>(parent, name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

} // namespace

// ---- Registration ---------------------------------------------------------------------------------------

TfmRegAdvUser::TfmRegAdvUser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmRegAdvUser"));
    setWindowTitle(QStringLiteral("Регистрация персоны"));
    auto* header = CreateHeaderBand(QStringLiteral("Дополнительный пользователь получает собственный сертификат, при "
                                                   "необходимости ключ, логин, пароль и набор прав, которые вы ему "
                                                   "определите."),
                                    this);
    // Without wrapping, the long text would stay on one line and force the dialog far wider than
    // the 480 set below.
    header->setWordWrap(true);
    edtName = Named<QLineEdit>(this, "edtName");
    edtLogin = Named<QLineEdit>(this, "edtLogin");
    edtPassword = secret(this, "edtPassword");
    edtRepeat = secret(this, "edtRepeat");
    btnRegister = Named<QPushButton>(this, "btnRegister", QStringLiteral("Зарегистрировать"));
    btnCancel = Named<QPushButton>(this, "btnCancel", QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Имя пользователя:"), edtName);
    // The marks on the four fields go with the RequiredFilled test that RegisterClick makes before
    // anything else.
    MarkRequired(edtName);
    form->addRow(QStringLiteral("Логин для входа в систему:"), edtLogin);
    MarkRequired(edtLogin);
    form->addRow(QStringLiteral("Пароль для входа в систему:"), edtPassword);
    MarkRequired(edtPassword);
    form->addRow(QStringLiteral("Повтор пароля:"), edtRepeat);
    MarkRequired(edtRepeat);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnRegister);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(480, 260);
    connect(btnRegister, &QPushButton::clicked, this, [this] { GuardedAction([this] { RegisterClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last, when the named widgets exist for the language texts; without the service object
    // the built-in texts stay.
    if (dmApi)
        dmApi->SetFormLang(this);
}

// True means a person was registered, as RegisterClick calls accept() only after the server's
// success.
bool TfmRegAdvUser::Execute()
{
    return ExecModal(*this) == QDialog::Accepted;
}

// Each refusal returns before accept(), so the dialog stays open with the typed values and the
// user can correct them and try again.
void TfmRegAdvUser::RegisterClick()
{
    if (!RequiredFilled(this))
        return;
    // The comparison is exact, so "Abc" and "abc" are refused; the repeat field is the one pointed
    // out.
    if (edtRepeat->text() != edtPassword->text()) {
        RefuseTypedField(edtRepeat, Msg("message312"));
        return;
    }
    IResultCMDPtr res;
    if (!Send(QStringLiteral("Регистрация пользователя с ограниченными правами"), QStringLiteral("register_advuser"),
              kPersonsScript,
              Params({{QStringLiteral("name"), edtName->text()}, {QStringLiteral("adv_login"), edtLogin->text()},
                      {QStringLiteral("adv_password"), edtPassword->text()}}),
              1, res))
        return;
    // Send returned true, so `res` is set and needs no null test.
    ShowInfo(res->GetResult_text());
    accept();
}

// ---- Persons list ---------------------------------------------------------------------------------------

TfmOpAdvUserList::TfmOpAdvUserList(QWidget* owner, QWidget* tabSheet) : TListScreen(owner, tabSheet)
{
    setObjectName(QStringLiteral("fmOpAdvUserList"));
    setWindowTitle(QStringLiteral("Список персон"));
    SetGridKey(QStringLiteral("getlist_advuser"));
    // "num" identifies a person's row; the click methods read the same column, and RightsClick
    // finds the row again by it.
    SetRowKeyField(QStringLiteral("num"));
    btnRegister = Named<QPushButton>(this, "btnRegister", QStringLiteral("Регистрация"));
    btnRename = Named<QPushButton>(this, "btnRename", QStringLiteral("Переименовать"));
    btnDelete = Named<QPushButton>(this, "btnDelete", QStringLiteral("Удалить"));
    btnRights = Named<QPushButton>(this, "btnRights", QStringLiteral("Настройка прав"));
    btnKey = Named<QPushButton>(this, "btnKey", QStringLiteral("Сгенерировать ключ и сертификат"));
    for (QPushButton* b : {btnRegister, btnRename, btnDelete, btnRights, btnKey})
        ButtonArea()->addWidget(b);
    ButtonArea()->addStretch();
    ConnectGuarded(btnRegister, &QPushButton::clicked, &TfmOpAdvUserList::RegisterClick);
    ConnectGuarded(btnRename, &QPushButton::clicked, &TfmOpAdvUserList::RenameClick);
    ConnectGuarded(btnDelete, &QPushButton::clicked, &TfmOpAdvUserList::DeleteClick);
    ConnectGuarded(btnRights, &QPushButton::clicked, &TfmOpAdvUserList::RightsClick);
    ConnectGuarded(btnKey, &QPushButton::clicked, &TfmOpAdvUserList::KeyClick);

    pmPersons = new QMenu(this);
    // The handler is captured by value because the connection lives on after this constructor and
    // its local variables are gone. Setting a new password is offered in this menu only, without a
    // button.
    const auto item = [this](const QString& text, void (TfmOpAdvUserList::*handler)()) {
        connect(pmPersons->addAction(text), &QAction::triggered, this, [this, handler] { Guard([this, handler] { (this->*handler)(); }); });
    };
    connect(pmPersons->addAction(QStringLiteral("Обновить список")), &QAction::triggered, this,
            [this] { Guard([this] { Refresh(); }); });
    item(QStringLiteral("Добавить нового пользователя"), &TfmOpAdvUserList::RegisterClick);
    item(QStringLiteral("Переименовать"), &TfmOpAdvUserList::RenameClick);
    item(QStringLiteral("Удалить"), &TfmOpAdvUserList::DeleteClick);
    item(QStringLiteral("Установить новый пароль"), &TfmOpAdvUserList::NewPasswordClick);
    item(QStringLiteral("Настройка прав пользователя"), &TfmOpAdvUserList::RightsClick);
    item(QStringLiteral("Сгенерировать ключ"), &TfmOpAdvUserList::KeyClick);
    if (dmApi)
        dmApi->SetFormLang(this);
}

// The layout is saved here, while the list and its columns still exist; the base destructors run
// after this body.
TfmOpAdvUserList::~TfmOpAdvUserList()
{
    SaveLayout();
}

// The list needs no input from the user, so the request is always ready and the result is true.
bool TfmOpAdvUserList::BuildRequest(TListRequest& request)
{
    request.Title = QStringLiteral("Получение списка пользователей с ограниченными правами");
    request.Cmd = QStringLiteral("getlist_advuser");
    request.Script = kPersonsScript;
    request.Tries = 1;
    request.WaitMs = 0;
    return true;
}

void TfmOpAdvUserList::showEvent(QShowEvent* event)
{
    TListScreen::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored, and must not load the list.
    if (FShown || event->spontaneous())
        return;
    // Set before the load, so a show event arriving during it, or after a failed one, does not
    // start another.
    FShown = true;
    Guard([this] { Refresh(); });
}

void TfmOpAdvUserList::RowDoubleClicked()
{
    Guard([this] { RightsClick(); });
}

// `answer` is written only on success and is then non-null with status 2, so callers read its
// result text without a test. On failure it keeps its old value.
bool TfmOpAdvUserList::sendPersonCommand(const QString& title, const QString& cmd, const IHybridArrayPtr& params,
                                         IResultCMDPtr* answer)
{
    IResultCMDPtr res;
    if (!Send(title, cmd, kPersonsScript, params, 1, res))
        return false;
    if (answer)
        *answer = res;
    return true;
}

void TfmOpAdvUserList::RegisterClick()
{
    TfmRegAdvUser dialog(this);
    if (dialog.Execute())
        Refresh();
}

void TfmOpAdvUserList::RenameClick()
{
    if (!HasRows())
        return;
    const QString current = CurrentValue(QStringLiteral("name"));
    QString name = current;
    if (!ui::messages().inputValue(Msg("new_user_name"), Msg("new_user_name_info"), name, this))
        return;
    // An unchanged name ends the action quietly. Letter case is ignored here, so going from "ivan"
    // to "Ivan" counts as unchanged and sends nothing.
    if (name.compare(current, Qt::CaseInsensitive) == 0)
        return;
    // A person is known in the lists by the name: an empty one is not sent.
    if (name.trimmed().isEmpty()) {
        RefuseMissing(nullptr, Msg("new_user_name"));
        return;
    }
    IResultCMDPtr res;
    if (!sendPersonCommand(QStringLiteral("Переименование пользователя с ограниченными правами"),
                           QStringLiteral("rename_advuser"),
                           Params({{QStringLiteral("code_user"), CurrentValue(QStringLiteral("num"))},
                                   {QStringLiteral("name"), name}}),
                           &res))
        return;
    ShowInfo(res->GetResult_text());
    Refresh();
}

void TfmOpAdvUserList::DeleteClick()
{
    const QString num = CurrentValue(QStringLiteral("num"));
    // The empty test stands first, so no question is asked when there is no current person; any
    // reply other than 1 leaves the person in place.
    if (num.isEmpty() || ShowConfirm(Msg("del_user_confirm")) != 1)
        return;
    IResultCMDPtr res;
    if (!sendPersonCommand(QStringLiteral("Удаление пользователя с ограниченными правами"),
                           QStringLiteral("delete_advuser"), Params({{QStringLiteral("code_user"), num}}), &res))
        return;
    ShowInfo(res->GetResult_text());
    Refresh();
}

// Cancelling either of the two prompts ends the action with nothing sent. The person's code is
// read before they open, so the command goes to the row that was current at the click.
void TfmOpAdvUserList::NewPasswordClick()
{
    const QString num = CurrentValue(QStringLiteral("num"));
    if (num.isEmpty())
        return;
    QString first, second;
    if (!InputSecret(QStringLiteral("Новый пароль"), QStringLiteral("Введите новый пароль."), first, this)
        || !InputSecret(QStringLiteral("Подтверждение пароля"), QStringLiteral("Введите новый пароль ещё раз."), second,
                        this))
        return;
    // Exactly as typed: entries that differ only in letter case are two different passwords.
    if (first != second) {
        ShowError(QStringLiteral("Пароли не совпадают."));
        return;
    }
    // Two empty entries are equal and pass the comparison above, so they have to be caught
    // separately here.
    if (first.isEmpty()) {
        ShowError(QStringLiteral("Пароль не может быть пустым."));
        return;
    }
    IResultCMDPtr res;
    if (sendPersonCommand(QStringLiteral("Установка пароля пользователю"), QStringLiteral("setparams_advuser"),
                          Params({{QStringLiteral("code_user"), num}, {QStringLiteral("adv_password"), first}}), &res))
        ShowInfo(res->GetResult_text());
}

// Opens the rights dialog for the current person; a double click on a row comes here too.
void TfmOpAdvUserList::RightsClick()
{
    const QString num = CurrentValue(QStringLiteral("num"));
    if (num.isEmpty())
        return;
    TfmAdmUserAccess dialog(num, this);
    // The load is passed as a callback, so the right check decides whether it runs. The lambda
    // holds the dialog by reference and must not be kept beyond this method, where the dialog
    // ends.
    LoadAfterRightCheck(&dialog, [&dialog] { dialog.Load(); });
    if (dialog.Execute())
        Refresh();
    // A reload can move rows, so the person is looked up by "num" instead of by the old position.
    // If the number is no longer listed, FindRow gives a negative value and the current row is
    // left alone.
    const int row = FindRow(QStringLiteral("num"), num);
    if (row >= 0)
        DataSet()->SetRecNo(row);
}

// Asks for a file name, fetches the person's key data, decodes all of it and only then writes
// three files. The name comes first so that a cancelled choice requests no key from the server.
void TfmOpAdvUserList::KeyClick()
{
    const QString num = CurrentValue(QStringLiteral("num"));
    if (num.isEmpty())
        return;
    const QString chosen = ui::messages().chooseFile(QStringLiteral("Сохранение файла ключа"),
                                                     SafeBaseName(CurrentValue(QStringLiteral("name"))),
                                                     QStringLiteral("Файл ключа/сертификата (*.dat)"), true, this);
    if (chosen.isEmpty())
        return;
    // One chosen name yields the three paths used below: 0 for the key file, 1 for the private
    // key, 2 for the certificate. Their order must match the writes.
    const QStringList files = KeyGenerationFileNames(chosen);
    IResultCMDPtr res;
    if (!sendPersonCommand(QStringLiteral("Получить данные для ключа пользователя"), QStringLiteral("get_advuser_key"),
                           Params({{QStringLiteral("code_user"), num}}), &res))
        return;
    const IUserKeyPtr key = CreateUserKey();
    QString reason;
    QByteArray privateKey, certificate;
    // All three parts are taken from the answer before the first write, so a damaged answer
    // creates no file. The two decoding calls give no reason of their own, hence the general text
    // when `reason` is empty.
    if (!TakeKeyFromAnswer(res, *key, reason) || !DecodeAnswerBase64(res, QStringLiteral("key"), privateKey)
        || !DecodeAnswerBase64(res, QStringLiteral("crt"), certificate)) {
        ShowError(reason.isEmpty() ? QStringLiteral("Данные ключа в ответе сервера повреждены") : reason);
        return;
    }
    // The writes run in order and stop at the first failure, whose reason is shown. The private
    // key and certificate go through the owner-only writer.
    if (!WriteKeyFileWithWait(files[0], key->GetParamsFileKey(), FRandom, QString(), reason)
        || !TKeyFileWriter::WriteOwnerOnly(files[1], privateKey, reason)
        || !TKeyFileWriter::WriteOwnerOnly(files[2], certificate, reason)) {
        ShowError(reason);
        return;
    }
    const QString lineBreak = QStringLiteral("\n\r");
    ShowInfo(res->GetResult_text() + lineBreak + QDir::toNativeSeparators(files[0]) + lineBreak
             + QDir::toNativeSeparators(files[1]) + lineBreak + QDir::toNativeSeparators(files[2]));
}
