#pragma once

#include "shell/dialogs/OneCommandDialog.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// What the three credential dialogs share: a band text, a value and its repeat, a confirming button, and
// the user concerned. `uid` empty and `admin` off: the logged-in user; `admin` on: another user, picked
// with the shared subdealer picker when no `uid` was given.
class TSecChangeDialog : public TOneCommandDialog
{
    Q_OBJECT
public:
    // Shows the dialog modally; true when the change went through. With `admin` on and no `uid`, the
    // subdealer picker comes first and cancelling it ends here with false.
    bool Execute();

    QString uid;
    bool admin = false;

    QLabel* lblCaption = nullptr;
    QLabel* lblValue = nullptr;
    QLabel* lblReValue = nullptr;
    QLineEdit* edtValue = nullptr;
    QLineEdit* edtReValue = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnOkClick();

protected:
    struct TTexts
    {
        QString FormName, Caption, Band, ValueLabel, ReValueLabel, ValueName, ReValueName, Button;
        bool Secret = false;
        // The validation messages when the value (blanks removed) is empty and when the repeat differs:
        // names of language messages when `LangMessages`, else the texts themselves.
        QString EmptyMessage, MismatchMessage;
        bool LangMessages = false;
        // The logged-in user's own command ("semtra/security.py") and the one for another user
        // ("semtra/subdealer.py", with "uid"); the value goes as `ValueParam`.
        QString OwnTitle, OwnCmd, SubTitle, SubCmd, ValueParam;
    };
    TSecChangeDialog(const TTexts& texts, QWidget* parent);

    // The command for the value typed; `own` when the logged-in user is concerned.
    TOneCommand Command(const QString& value, bool own) const;
    // After the server accepted the logged-in user's own change; throws when the session could not be
    // renewed.
    virtual void OwnChangeDone(const QString& /*value*/) {}

private:
    QString message(const QString& text) const;

    TTexts FTexts;
};

// "Изменение пароля": the login password.
class TfmSecChangePassword : public TSecChangeDialog
{
    Q_OBJECT
public:
    explicit TfmSecChangePassword(QWidget* parent = nullptr);

    QLineEdit*& edtPassword = edtValue;
    QLineEdit*& edtRePassword = edtReValue;

protected:
    void OwnChangeDone(const QString& value) override;
};

// "Изменение логина пользователя".
class TfmSecChangeLogin : public TSecChangeDialog
{
    Q_OBJECT
public:
    explicit TfmSecChangeLogin(QWidget* parent = nullptr);

    QLineEdit*& edtLogin = edtValue;
    QLineEdit*& edtReLogin = edtReValue;

protected:
    void OwnChangeDone(const QString& value) override;
};

// "Смена платежного пароля": the password that confirms financial operations. No session state changes.
class TfmSecChangePayPassword : public TSecChangeDialog
{
    Q_OBJECT
public:
    explicit TfmSecChangePayPassword(QWidget* parent = nullptr);

    QLineEdit*& edtPassword = edtValue;
    QLineEdit*& edtRePassword = edtReValue;
};

// Replaces the session channel with one made for the same server from the user key's login and password
// (after the logged-in user changed either). Throws std::runtime_error when it cannot be made.
void RenewSessionChannel();
