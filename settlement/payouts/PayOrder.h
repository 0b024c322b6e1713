#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAmountField;

// The payment order to a bank: a form laid out like a bank payment order, the payer filled from the centre's own
// bank requisites, the recipient typed in, the budget fields 101 to 110 and a printable blank.
class TfmPayOrder : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPayOrder(QWidget* parent = nullptr);
    ~TfmPayOrder() override;

    // The payer accounts and the parameter lists.
    void Prepare();
    // Fills the payer from the centre's bank ("9") and shows the dialog; false without showing it when the
    // requisites cannot be fetched. True only when the dialog ends accepted, which no control does.
    bool Execute();
    // The payer's fields from the centre's requisites; false (the refusal's text shown) when they are refused.
    bool FillPayer();
    void btnBikClick();
    void btnPrintClick();

    QComboBox* cbZenk;
    QComboBox* cb101;
    QComboBox* cb104;
    QComboBox* cb106;
    QComboBox* cb107;
    QComboBox* cb110;
    QComboBox* cbPayType;
    QLineEdit* edtNumber;
    QLineEdit* edtDate;
    TAmountField* edtSum;
    QLineEdit* edtSumWords;
    QLineEdit* edtOpKind;
    QLineEdit* edtPayerInn;
    QLineEdit* edtPayerKpp;
    QLineEdit* edtPayerName;
    QLineEdit* edtPayerBank;
    QLineEdit* edtPayerBik;
    QLineEdit* edtPayerCorr;
    QLineEdit* edtBik;
    QLineEdit* edtRecipientBank;
    QLineEdit* edtRecipientCorr;
    QLineEdit* edtInn;
    QLineEdit* edtKpp;
    QLineEdit* edtAccount;
    QLineEdit* edtRecipientName;
    QLineEdit* edt105;
    TAmountField* edtTaxYear;
    QLineEdit* edt108;
    QLineEdit* edt109;
    QLineEdit* edtPriority;
    QPlainTextEdit* mPurpose;
    QPushButton* btnBik;
    QPushButton* btnCheck;
    QPushButton* btnSend;
    QPushButton* btnTemplate;
    QPushButton* btnPrint;
    QPushButton* btnClose;
};

bool ShowPayOrder(QWidget* parent);
