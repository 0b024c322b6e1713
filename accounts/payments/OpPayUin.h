#pragma once

#include "accounts/payments/TransferDialog.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "Прямой платеж на UIN": money from one of the user's own accounts to a Mirvex wallet, which is addressed by
// a messenger number, optionally as a protected deal collected with a code within some days.
class TfmOpPayUin : public TTransferDialog
{
    Q_OBJECT
public:
    explicit TfmOpPayUin(QWidget* parent = nullptr);

    // The fields of "pay_uin".
    uCMD_::TFormFields PayFields() const override;

    QLineEdit* edtUin;
    TAmountField* edtSum;
    QPlainTextEdit* mComment;
    QToolButton* btnProtectGenCode;
    TAmountField* edtProtectDay;
    QPushButton* btnOk;

private:
    void btnOkClick();
};

// Made, shown modally and freed; true when the payment went through.
bool ShowOpPayUin(QWidget* parent);
