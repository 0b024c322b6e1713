#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

// "Заказ на вывод средств": a payout from one of the user's accounts to a bank account, with the requisites that
// the bank's country asks for.
class TfmOutBank : public QDialog
{
    Q_OBJECT
public:
    explicit TfmOutBank(QWidget* parent = nullptr);
    ~TfmOutBank() override;

    // The accounts (in the background) and the countries.
    void Prepare();
    // The chosen country's requisites into the panel.
    void CountryChosen();
    uCMD_::TFormFields OrderFields() const;
    // A chosen country and account and a sum above zero; the first missing one is named, its control focused.
    bool OrderInputReady();
    void btnOrderClick();

    // A country entry's column by its key; "-1" when no entry matches.
    QString CountryValue(const QString& column) const;

    uCMD_::TResultCMDPtr FCountries;
    QLabel* lblHeader;
    QComboBox* cbCountry;
    QToolButton* btnInfo;
    QLabel* lblCountryCurr;
    QWidget* pnlRequisites;
    TAmountField* edtSum;
    QLabel* lblCurr;
    QComboBox* cbZenk;
    QPlainTextEdit* mStatement;
    QPushButton* btnOrder;
    QPushButton* btnClose;
    // The requisite edits and the form-field names they are sent under.
    QList<QPair<QString, QLineEdit*>> FRequisites;
};

bool ShowOutBank(QWidget* parent);
