#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>

class TAmountField;

class QCheckBox;
class QComboBox;
class TDateField;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// "Банковский расход": a payment document sent through the bank to a gateway, a service provider (with an
// optional transfer of the provider's money to one of the centre's accounts first) or another correspondent,
// sent as "adm_bank_out_flow". A refused transfer or entry keeps the form as typed.
class TfmAdmBankOutFlow : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmBankOutFlow(QWidget* parent = nullptr);
    ~TfmAdmBankOutFlow() override;

    bool Execute();

    bool CheckInput();
    // "gate", "provider" or "other".
    QString CorrType() const;
    // The transfer from the provider ("sub_pay_corr").
    uCMD_::TFormFields TransferFields() const;
    // The expense, with the transaction number of the transfer ("0" without one).
    uCMD_::TFormFields EntryFields(const QString& transact) const;
    void btnOkClick();

    QComboBox* cbBank = nullptr;
    QToolButton* btnRefreshBank = nullptr;
    QToolButton* btnDictBank = nullptr;
    TDateField* dtpSend = nullptr;
    QCheckBox* chkDateEnd = nullptr;
    TDateField* dtpDateEnd = nullptr;
    QLineEdit* edtDocNum = nullptr;
    TAmountField* edtSum = nullptr;
    QCheckBox* chkComiss = nullptr;
    TAmountField* edtComiss = nullptr;
    QGroupBox* gbCorr = nullptr;
    QRadioButton* rbGate = nullptr;
    QRadioButton* rbProvider = nullptr;
    QRadioButton* rbOther = nullptr;
    QLabel* lblGate = nullptr;
    QComboBox* cbGate = nullptr;
    QLabel* lblProvider = nullptr;
    QComboBox* cbProvider = nullptr;
    QLabel* lblServices = nullptr;
    QLabel* lblServicesValue = nullptr;
    QLabel* lblDetails = nullptr;
    QLabel* lblDetailsValue = nullptr;
    QCheckBox* chkTransfer = nullptr;
    QComboBox* cbZenkSelf = nullptr;
    QGroupBox* gbOther = nullptr;
    QLineEdit* edtOtherBik = nullptr;
    QLineEdit* edtOtherAccount = nullptr;
    QLineEdit* edtOtherName = nullptr;
    QPlainTextEdit* memStatement = nullptr;
    QCheckBox* chkClose = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void OptionChanged();
    void ProviderChanged();
    QString ProviderField(const char* name) const;

    uCMD_::TResultCMDPtr FProviders;
    // The transaction of a transfer that went through while its expense was refused: a retry books the expense
    // on it instead of moving the money again. Forgotten when the provider, the amount or the box change.
    QString FTransferTransact;
};
