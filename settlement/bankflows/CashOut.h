#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>

class TAmountField;

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class TSubdealerIdEdit;

// "Выдача наличных средств субдилера": cash out of a subdealer's account at the cash desk, booked to the cash
// desk's own account ([Main] CashDeskZenk) with "sub_pay_corr". The account's owner is looked up on every change
// of the account field; a refused payout keeps the form as typed.
class TfmCashOut : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kZenkLength = 20;

    explicit TfmCashOut(QWidget* parent = nullptr);

    bool Execute();

    // The owner of the account field ("get_corr_name"); an empty field only says "message429".
    void LookUp();
    bool CheckInput();
    uCMD_::TFormFields PayoutFields() const;
    void btnOkClick();
    // The owner's user ID from the last lookup that went through (empty before).
    const QString& Owner() const { return FOwner; }
    // The cash desk's own account.
    static QString CashDeskZenk();

    TSubdealerIdEdit* edtZenk = nullptr;
    QToolButton* btnLookUp = nullptr;
    QLabel* lblOwner = nullptr;
    TAmountField* edtSum = nullptr;
    QPlainTextEdit* memReason = nullptr;
    QLineEdit* edtSerial = nullptr;
    TAmountField* edtPage = nullptr;
    QLineEdit* edtSymbol = nullptr;
    QCheckBox* chkClose = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // How long the typing of an account may pause before its owner is asked.
    static constexpr int kLookUpPauseMs = 600;

private:
    QString FOwner;
    QTimer* FLookUpPause = nullptr;
};
