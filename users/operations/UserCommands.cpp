/*
 * Carries out commands on users from a list screen: passwords, registration, deletion and
 * simplified identification. SendUserCommand works on an ID given by its caller, while the
 * functions taking a TListScreen read the user from its current or marked rows. The two password
 * functions split on HasMarks: without marks one user's dialog opens, with marks AskNewSecret
 * reads one password and WalkMarked applies it row by row. Requests go out through SendOneCommand,
 * userdlg::SendQuiet or, in SetNewPassword, straight through dmApi, and these ways differ in who
 * shows the answer.
 */
#include "users/operations/UserCommands.h"

#include "shell/dialogs/SecretInput.h"

#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/OneCommandDialog.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "shell/dialogs/SecretInput.h"
#include "shell/lists/ListScreen.h"
#include "users/UserDialogSupport.h"
#include "users/operations/SecChangePassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <stdexcept>

namespace {

const QString kAdmin = QStringLiteral("semtra/admin.py");
const QString kCommandsSubdealer = QStringLiteral("semtra/subdealer.py");
const QString kMismatch = QStringLiteral("Введенные пароли не совпадают!");

using userdlg::ParamCommand;

// One hidden input; false when cancelled.
bool AskSecret(const QString& caption, const QString& prompt, QString& value, QWidget* parent)
{
    // Cleared first, so text left in the caller's variable is not handed to InputSecret.
    value.clear();
    return InputSecret(caption, prompt, value, parent);
}

// The new secret asked twice; false when cancelled or the two differ (then after the information box).
bool AskNewSecret(const QString& caption, const QString& prompt, const QString& repeatCaption,
                  const QString& repeatPrompt, QString& value, QWidget* parent)
{
    QString repeat;
    // The repeat prompt appears only after the first one was confirmed; cancelling either ends the
    // whole entry without a box.
    if (!AskSecret(caption, prompt, value, parent) || !AskSecret(repeatCaption, repeatPrompt, repeat, parent))
        return false;
    if (value != repeat) {
        ShowInfo(kMismatch);
        return false;
    }
    return true;
}

// Runs `set` for the user of every marked row in table order under the list's run guard (each row is
// unmarked after its request whatever came of it; the current row comes back afterwards).
template <typename Set>
void WalkMarked(TListScreen& list, bool freeze, Set set)
{
    // The ID is read from the row at the moment it is visited, so `set` needs to know nothing of
    // the list.
    list.RunMarked([&list, &set](int row) { set(list.Value(row, QStringLiteral("uid"))); }, freeze);
}

// False also for a list without a table or with an inactive one; the tests run in this order so
// that a null table is never dereferenced. Callers then fall back to the current row.
bool HasMarks(const TListScreen& list)
{
    return list.DataSet() && list.DataSet()->Active() && list.DataSet()->MarkedCount() > 0;
}

} // namespace

bool SendUserCommand(TUserCommand command, const QString& Uid)
{
    TOneCommand c;
    switch (command) {
    case TUserCommand::SmsLoginPassword:
        // The caption begins with a Latin "C", as the server's operators know it.
        c = ParamCommand(QStringLiteral("Смена пароля у пользователя (пароль отправляется через SMS)"),
                         QStringLiteral("adm_set_user_password"), kAdmin, QStringLiteral("uid"), Uid);
        break;
    case TUserCommand::SmsPayPassword:
        c = ParamCommand(QStringLiteral("Смена платежного пароля (платежный пароль отправляется через SMS)"),
                         QStringLiteral("adm_set_user_paypassword"), kAdmin, QStringLiteral("uid"), Uid);
        break;
    case TUserCommand::RepeatRegistration:
        c = ParamCommand(QStringLiteral("Повторная отправка подтверждения о регистрации"),
                         QStringLiteral("adm_reg_email_iteration"), kAdmin, QStringLiteral("uid"), Uid);
        break;
    case TUserCommand::ConfirmRegistration:
        c = ParamCommand(QStringLiteral("Подтверждение авторизационных данных пользователя"),
                         QStringLiteral("user_auth_login_confirm"), kAdmin, QStringLiteral("uid"), Uid);
        break;
    }
    TOneCommandReport report;
    // ConfirmRegistration is the one command whose standard success box is turned off, because its
    // status text is shown below instead; otherwise the operator would get two boxes.
    report.InfoOnSuccess = command != TUserCommand::ConfirmRegistration;
    IResultCMDPtr res;
    if (!SendOneCommand(c, &res, nullptr, report))
        return false;
    if (command == TUserCommand::ConfirmRegistration)
        ShowInfo(res->GetStatus_text());
    return true;
}

bool DeleteUser(TListScreen& list)
{
    TOneCommand c = ParamCommand(QStringLiteral("Удаление пользователя"), QStringLiteral("sub_delete_user"), kCommandsSubdealer,
                                 QStringLiteral("id_user"), list.CurrentValue(QStringLiteral("uid")));
    // Set by hand because ParamCommand is given no retry values here: two tries, with a WaitMs of
    // 100.
    c.Tries = 2;
    c.WaitMs = 100;
    IResultCMDPtr res;
    if (!userdlg::SendQuiet(c, res))
        return false;
    // The button is off while the box is open and the list is fetched again, so it cannot be
    // clicked in between. It may be null, hence both tests.
    QPushButton* show = list.ShowButton();
    if (show)
        show->setEnabled(false);
    ShowInfo(res->GetResult_text());
    list.Refresh();
    if (show)
        show->setEnabled(true);
    return true;
}

bool SimplePersonification(TListScreen& list)
{
    if (!list.HasRows())
        return false;
    // Kept in a variable because Refresh fetches the rows again: afterwards the current row may be
    // another user, and the old row number may no longer fit.
    const QString uid = list.CurrentValue(QStringLiteral("uid"));
    if (!SendOneCommand(ParamCommand(QStringLiteral("Упрощённая персонификация"),
                                     QStringLiteral("simple_personification"), QStringLiteral("semtra/rights.py"),
                                     QStringLiteral("uid"), uid)))
        return false;
    list.Refresh();
    const int row = list.FindRow(QStringLiteral("uid"), uid);
    if (row >= 0 && list.DataSet())
        list.DataSet()->SetRecNo(row);
    return true;
}

// Ends in one of three ways: a request that failed goes to the error box, an answer that refuses
// goes to the information box, and only status 2 with result 0 returns true. Status 2 with result
// 5, for example, shows the result text and returns false.
bool SetNewPassword(const QString& NewPassword, const QString& Uid)
{
    if (!dmApi) {
        ShowError(QStringLiteral("CMD is empty"));
        return false;
    }
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("new_password"), NewPassword);
    params->SetItems(QStringLiteral("uid"), Uid);
    IResultCMDPtr res;
    QString err;
    bool sent = false;
    try {
        // The answer is judged here: a refusal is told in the information box, not as a failure.
        sent = dmApi->SendCMDUI(QStringLiteral("Смена пароля субдилеру"), QStringLiteral("sub_change_password"),
                                kCommandsSubdealer, params, 1, 0, res, err, nullptr, true, QString(), false, false);
    } catch (const std::exception& e) {
        // `sent` is still false when SendCMDUI throws, so the exception's text reaches the error
        // box through the failure branch below.
        err = QString::fromUtf8(e.what());
    }
    if (!sent || !res) {
        // The transport's own reason wins; RefusalText is the fallback when err came back empty.
        ShowError(err.isEmpty() ? RefusalText(res) : err);
        return false;
    }
    if (res->GetStatus() != 2 || res->GetResult() != 0) {
        ShowInfo(res->GetResult_text());
        return false;
    }
    return true;
}

void ChangeLoginPasswords(TListScreen& list)
{
    // Without marks the dialog takes over for the current user, with its `admin` flag set; an
    // empty "uid" means there is no user to work on.
    if (!HasMarks(list)) {
        const QString uid = list.CurrentValue(QStringLiteral("uid"));
        if (uid.isEmpty())
            return;
        TfmSecChangePassword dialog(&list);
        dialog.uid = uid;
        dialog.admin = true;
        dialog.Execute();
        return;
    }
    QString password;
    if (!AskNewSecret(QStringLiteral("Создание нового пароля"), QStringLiteral("Пароль"),
                      QStringLiteral("Подтверждение пароля"), QStringLiteral("Повтор пароля"), password, &list))
        return;
    // One typed password goes to all the marked users. SetNewPassword's result is not used, so a
    // refusal for one user shows its box and is not passed on to the walk.
    WalkMarked(list, false, [&password](const QString& uid) { SetNewPassword(password, uid); });
}

void ChangePayPasswords(TListScreen& list)
{
    if (!list.WasShow() || !list.ListAnswer())
        return;
    // The table serves only as a test that the list's answer holds one; the users themselves come
    // from the list's rows.
    IDataSetPtr table;
    QString err;
    if (!list.ListAnswer()->GetTableByIndex(0, table, err)) {
        ShowError(err);
        return;
    }
    if (!HasMarks(list)) {
        const QString uid = list.CurrentValue(QStringLiteral("uid"));
        if (uid.isEmpty())
            return;
        TfmSecChangePayPassword dialog(&list);
        dialog.uid = uid;
        dialog.admin = true;
        dialog.Execute();
        return;
    }
    QString password;
    if (!AskNewSecret(QStringLiteral("Создание нового платежного пароля"), QStringLiteral("Платежный пароль"),
                      QStringLiteral("Подтверждение платежного пароля"), QStringLiteral("Повтор платежного пароля"),
                      password, &list))
        return;
    // Unlike the login password this walk passes true for `freeze`. The command is built anew for
    // each user, so no "uid" is carried over from the previous row.
    WalkMarked(list, true, [&password](const QString& uid) {
        TOneCommand c = ParamCommand(QStringLiteral("Смена платежного пароля"),
                                     QStringLiteral("sub_change_pay_password"), kCommandsSubdealer,
                                     QStringLiteral("new_password"), password);
        // ParamCommand took the password as its single parameter; the user's ID has to be added as
        // the second.
        c.Params->SetItems(QStringLiteral("uid"), uid);
        IResultCMDPtr res;
        userdlg::SendQuiet(c, res);
    });
}
