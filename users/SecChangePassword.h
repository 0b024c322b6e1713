#pragma once

#include "shell/OneCommandDialog.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TfmDlgSelectSubdealerOne;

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
    };
    TSecChangeDialog(const TTexts& texts, QWidget* parent);

    // The validation message when the value (blanks removed) is empty, and when the repeat differs.
    virtual QString EmptyMessage() const = 0;
    virtual QString MismatchMessage() const = 0;
    // The command for the value typed; `own` when the logged-in user is concerned.
    virtual TOneCommand Command(const QString& value, bool own) const = 0;
    // After the server accepted the logged-in user's own change; throws when the session could not be
    // renewed.
    virtual void OwnChangeDone(const QString& /*value*/) {}
};

// The subdealer picker the credential dialogs share: made on first use and kept.
TfmDlgSelectSubdealerOne& SharedSubdealerPicker();

// "Изменение пароля": the login password.
class TfmSecChangePassword : public TSecChangeDialog
{
    Q_OBJECT
public:
    explicit TfmSecChangePassword(QWidget* parent = nullptr);

    QLineEdit*& edtPassword = edtValue;
    QLineEdit*& edtRePassword = edtReValue;

protected:
    QString EmptyMessage() const override;
    QString MismatchMessage() const override;
    TOneCommand Command(const QString& value, bool own) const override;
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
    QString EmptyMessage() const override;
    QString MismatchMessage() const override;
    TOneCommand Command(const QString& value, bool own) const override;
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

protected:
    QString EmptyMessage() const override;
    QString MismatchMessage() const override;
    TOneCommand Command(const QString& value, bool own) const override;
};

// Replaces the session channel with one made for the same server from the user key's login and password
// (after the logged-in user changed either). Throws std::runtime_error when it cannot be made.
void RenewSessionChannel();
