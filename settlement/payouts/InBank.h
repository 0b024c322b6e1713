#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;
class TReport;

// "Пополнение счета банковским переводом": the user picks a country and a bank, sees the bank's requisites, has
// an invoice issued for the account to be topped up and prints it.
class TfmInBank : public QDialog
{
    Q_OBJECT
public:
    explicit TfmInBank(QWidget* parent = nullptr);
    ~TfmInBank() override;

    void Prepare();
    void CountryChosen();
    void BankChosen();
    void btnCreateClick();
    void btnPrintClick();
    // The invoice's report with its two data sets; false with the reason when the template cannot be read.
    bool BuildInvoice(TReport& report, QString& error) const;

    uCMD_::TResultCMDPtr FBanks;
    uCMD_::TResultCMDPtr FInvoice;

    QLabel* lblHeader;
    QComboBox* cbCountry;
    QComboBox* cbBank;
    QScrollArea* scrRequisites;
    QWidget* pnlRequisites;
    QComboBox* cbZenk;
    TAmountField* edtSum;
    QLabel* lblCurr;
    QPushButton* btnCreate;
    QPushButton* btnPrint;
    QPushButton* btnClose;
};

bool ShowInBank(QWidget* parent);
