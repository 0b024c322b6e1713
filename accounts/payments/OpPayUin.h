#pragma once

#include "accounts/payments/PaymentKit.h"
#include "core/channel/OlderCMD.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "Прямой платеж на UIN": money from one of the user's own accounts to a Mirvex wallet, which is addressed by
// a messenger number, optionally as a protected deal collected with a code within some days.
class TfmOpPayUin : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpPayUin(QWidget* parent = nullptr);

    // The fields of "pay_uin", in the order the server reads them.
    uCMD_::TFormFields PayFields() const;

    QLabel* lblHeader;
    QComboBox* cbZenk;
    QLabel* lblCurr;
    QLineEdit* edtUin;
    TAmountField* edtSum;
    QPlainTextEdit* mComment;
    QCheckBox* chkProtect;
    QGroupBox* gbProtect;
    QLineEdit* edtProtectCode;
    QToolButton* btnProtectGenCode;
    TAmountField* edtProtectDay;
    QPushButton* btnOk;
    QPushButton* btnClose;

private:
    void btnOkClick();

    TProtectDeal FProtect;
};

// Made, shown modally and freed; true when the payment went through.
bool ShowOpPayUin(QWidget* parent);
