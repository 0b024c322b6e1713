#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Перевод по своим счетам": money between two of the user's own accounts; the server may convert it
// into the receiving account's currency.
class TfmPayZenk : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPayZenk(QWidget* parent = nullptr);

    // The fields of "transfer_zenk"; the confirmed second sending adds "access_deposit".
    uCMD_::TFormFields TransferFields(bool accessDeposit) const;

    // The server's answer asking to confirm a transfer out of a deposit account.
    static constexpr int kConfirmDeposit = 1025;

    QLabel* lblHeader;
    QLabel* lblNote;
    QComboBox* cbZenkFrom;
    QComboBox* cbZenkTo;
    TAmountField* edtSumm;
    QLabel* lblCurr;
    QPushButton* btnPay;
    QPushButton* btnCancel;

private:
    void btnPayClick();
};

bool ShowPayZenk(QWidget* parent);
