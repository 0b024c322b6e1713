#pragma once

#include "accounts/payments/PaymentKit.h"
#include "core/channel/OlderCMD.h"

#include <QDialog>
#include <QString>
#include <QUrl>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "Прямой платеж на ID": money from one of the user's own accounts to another user's account, optionally
// as a protected deal.
class TfmOpPayID : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOpPayID(QWidget* parent = nullptr);

    // The fields of "pay_id", in the order the server reads them.
    uCMD_::TFormFields PayFields() const;
    // The web cabinet's account search for the recipient: https only, on the host of [Sites] WebCabinet;
    // an empty address when no usable host is set.
    static QUrl RecipientPage(const QString& host, const QString& recipient);

    QLabel* lblHeader;
    QComboBox* cbZenk;
    QLabel* lblCurr;
    QLineEdit* edtZenkPay;
    QPushButton* btnUserInfo;
    QLabel* lblUserInfo;
    TAmountField* edtSumm;
    QPlainTextEdit* memComment;
    QCheckBox* chkProtect;
    QGroupBox* gbProtect;
    QLineEdit* edtProtectCode;
    QToolButton* btnGenerate;
    TAmountField* udProtectDay;
    QPushButton* btnPay;
    QPushButton* btnClose;

private:
    void btnPayClick();
    void btnUserInfoClick();

    TProtectDeal FProtect;
};

// Made, shown modally and freed; `recipient` goes into the recipient edit.
bool ShowOpPayID(QWidget* parent, const QString& recipient);
