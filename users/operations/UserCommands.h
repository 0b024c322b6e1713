#pragma once

// The users list's direct commands: one server command for the current user without a dialog of its own,
// and the password changes of several marked users at once. Each is a complete handler of a pop-up item:
// it shows what the operator sees (boxes, prompts, dialogs) itself.

#include <QString>

class TListScreen;

// The commands sent for one user with the user's ID as "uid".
enum class TUserCommand {
    SmsLoginPassword,      // "Отправить новый пароль на вход по СМС"
    SmsPayPassword,        // "Отправить новый платежный пароль  по СМС"
    RepeatRegistration,    // "Послать повторное, регистрационное письмо"
    ConfirmRegistration    // "Подтвердить регистрацию пользователя"
};

// Sends the command for the user; on success the information box shows the answer's result text (the
// status text for ConfirmRegistration), on failure the error box shows why. True on success.
bool SendUserCommand(TUserCommand command, const QString& Uid);

// "Удалить пользователя": at once, for the list's current user; after the server's answer the list is
// fetched again. True when the server deleted the user.
bool DeleteUser(TListScreen& list);

// "Упрощенная идентификация" of the list's current user (only while the list has rows); the list is fetched
// again and the same user made current when still listed.
bool SimplePersonification(TListScreen& list);

// The login password of another user: failures in the error box, a refusal's result text in the
// information box, nothing on success. True on success.
bool SetNewPassword(const QString& NewPassword, const QString& Uid);

// "Изменить пароль на вход в систему ...": without marked rows the password dialog for the current user;
// with marked rows the password is asked twice and set for each marked user, whose row is then unmarked.
void ChangeLoginPasswords(TListScreen& list);

// "Изменить платежный пароль ...": the same for the payment password, once a list has been fetched.
void ChangePayPasswords(TListScreen& list);
