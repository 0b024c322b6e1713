#pragma once

#include "accounts/zenks/SubCorrDialog.h"
#include "core/answers/ResultCMD.h"
#include "platform/Currency.h"

#include <QString>

class QCheckBox;
class QComboBox;
class TDateField;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

// "Пополнение субдилерского счета": credits one of the dealer's own accounts' money to a subdealer's account,
// with the basis of the credit (bank order, cash, another reason, or into overdraft). A refused or failed
// request keeps the input; a successful one closes the dialog or, with "Закрыть по завершению операции"
// cleared, leaves it ready for the next amount.
class TfmSubTransfer : public TSubCorrDialog
{
    Q_OBJECT
public:
    explicit TfmSubTransfer(QWidget* parent = nullptr);

    // The responsible persons, the own bank accounts and today's payment date; false (and the result Cancel)
    // when the persons cannot be loaded.
    bool GetData();

    IResultCMDPtr ResZenk;
    QString SearchZenk;

    QPushButton* btnFindZenk = nullptr;
    QCheckBox* chbToOver = nullptr;
    QCheckBox* chbFromOver = nullptr;

    QGroupBox* gbBasis = nullptr;
    QRadioButton* rbBank = nullptr;
    QRadioButton* rbCash = nullptr;
    QRadioButton* rbOther = nullptr;
    QLineEdit* edtOther = nullptr;
    QWidget* pnlBank = nullptr;
    QLineEdit* edtPayOrder = nullptr;
    TDateField* dtpPayDate = nullptr;
    QComboBox* cbBankself = nullptr;
    QToolButton* btnDictBank = nullptr;
    QToolButton* btnRefreshBankself = nullptr;
    QLineEdit* edtSender = nullptr;

public slots:
    void LoadSubdealer(const QString& id);
    void cbZenkChange();
    void btnFindZenkClick();
    void chbToOverClick();
    void chbFromOverClick();
    void BasisChange();
    void btnOkClick();
    void btnAddPersonClick();
    void btnRefreshBankselfClick();
    void btnDictBankClick();

private:
    // The chosen account's row of the account table; -1 when there is none.
    int ChosenRow() const;
    // The balance check of "Списать овердрафт": true when the amount may be sent. Without an account list
    // to check against nothing may be sent: the error box says why.
    bool BalanceAllows(const Currency& amount);
};

// The corrective credit for the subdealer: the lists prepared first (the dialog is not shown when that fails),
// then the ID written in; true when it closed with OK.
bool RunSubTransferPrepared(const QString& uid, QWidget* parent = nullptr);
// The corrective credit as the main window and the subdealer list open it: without the prepared lists, the ID
// written in when given.
bool RunSubTransfer(const QString& uid, QWidget* parent = nullptr);
