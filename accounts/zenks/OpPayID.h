#pragma once

#include "accounts/payments/TransferDialog.h"

#include <QString>
#include <QUrl>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "Прямой платеж на ID": money from one of the user's own accounts to another user's account, optionally
// as a protected deal.
class TfmOpPayID : public TTransferDialog
{
    Q_OBJECT
public:
    explicit TfmOpPayID(QWidget* parent = nullptr);

    // The fields of "pay_id".
    uCMD_::TFormFields PayFields() const override;
    // The web cabinet's account search for the recipient: https only, on the host of [Sites] WebCabinet;
    // an empty address when no usable host is set.
    static QUrl RecipientPage(const QString& host, const QString& recipient);

    QLineEdit* edtZenkPay;
    QPushButton* btnUserInfo;
    QLabel* lblUserInfo;
    TAmountField* edtSumm;
    QPlainTextEdit* memComment;
    QToolButton* btnGenerate;
    TAmountField* udProtectDay;
    QPushButton* btnPay;

private:
    void btnPayClick();
    void btnUserInfoClick();
};

// Made, shown modally and freed; `recipient` goes into the recipient edit.
bool ShowOpPayID(QWidget* parent, const QString& recipient);
