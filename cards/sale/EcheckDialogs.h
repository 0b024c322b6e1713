#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// The two cheque dialogs any user opens: checking a cheque by series and number, and cashing it onto one of
// the user's accounts with its activation code.

// "Проверка чека".
class TfmOpCheckEcheck : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpCheckEcheck(QWidget* parent = nullptr);

    // "serial" (upper case), "number".
    uCMD_::TFormFields CheckFields() const;
    void btnCheckClick();

    QLineEdit* edtSerial;
    QLineEdit* edtNumber;
    QPushButton* btnCheck;
    QPushButton* btnCancel;
};

// "Активация электронного чека".
class TfmPayPecheck : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPayPecheck(QWidget* parent = nullptr);

    // "serial" (upper case), "number", "code", "zenk", "auto_rate".
    uCMD_::TFormFields ActivateFields() const;
    void btnActivateClick();

    QLineEdit* edtSerial;
    QLineEdit* edtNumber;
    QLineEdit* edtCode;
    QComboBox* cbZenk;
    QPushButton* btnActivate;
    QPushButton* btnCancel;
};
