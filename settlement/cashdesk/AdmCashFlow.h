#pragma once

#include "core/channel/OlderCMD.h"

#include <QDialog>

class TAmountField;
#include <QString>

class QCheckBox;
class QComboBox;
class TDateField;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QAction;

// "Движение средств по кассе": one income or expense of the cash desk with its purpose, sent as
// "adm_add_cashflow". A refused entry keeps the form as typed.
class TfmAdmCashFlow : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmCashFlow(QWidget* parent = nullptr);

    // Shows the dialog modally (through ExecModal); true when an entry was made.
    bool Execute();

    // The checks of "Провести"; true when they passed (else the first failure's message was shown).
    bool CheckInput();
    // The request as the entry goes out.
    uCMD_::TFormFields EntryFields() const;
    void btnOkClick();
    void PickTransact();
    void PartnerByTransact();
    void RefreshEmployees();
    void AddEmployee();
    void DeleteEmployee();
    // The page of details of a purpose value; null outside the list.
    QWidget* PageOf(const QString& purpose) const;

    // How the operation picker is run: fields, then number and payer name when one was chosen. Tests swap it.
    std::function<bool(const uCMD_::TFormFields& fields, QString& transact, QString& payer, QWidget* parent)> RunPicker;

    QComboBox* cbType = nullptr;
    TDateField* dtpDate = nullptr;
    TAmountField* edtSum = nullptr;
    QComboBox* cbCurr = nullptr;
    QToolButton* btnAllCurr = nullptr;
    QToolButton* btnUpdateCurr = nullptr;
    QWidget* pnlIncome = nullptr;
    QPlainTextEdit* memIncome = nullptr;
    QGroupBox* gbPurpose = nullptr;
    QComboBox* cbPurpose = nullptr;
    QStackedWidget* pcPurpose = nullptr;
    QWidget* tsSalary = nullptr;
    QWidget* tsRent = nullptr;
    QWidget* tsOther = nullptr;
    QWidget* tsBank = nullptr;
    QWidget* tsPartner = nullptr;
    // salary
    QComboBox* cbEmployee = nullptr;
    QToolButton* btnEmployees = nullptr;
    QAction* miRefreshEmployees = nullptr;
    QAction* miAddEmployee = nullptr;
    QAction* miDelEmployee = nullptr;
    QRadioButton* rbMonth = nullptr;
    QComboBox* cbMonth = nullptr;
    TAmountField* seYear = nullptr;
    QLabel* lblYear = nullptr;
    QRadioButton* rbBonus = nullptr;
    QLineEdit* edtBonus = nullptr;
    // rent
    QLineEdit* edtRoom = nullptr;
    QComboBox* cbRentMonth = nullptr;
    TAmountField* seRentYear = nullptr;
    // other
    QPlainTextEdit* memDescription = nullptr;
    // bank
    QComboBox* cbBank = nullptr;
    QToolButton* btnRefreshBank = nullptr;
    QToolButton* btnDictBank = nullptr;
    // partner
    TAmountField* edtTransact = nullptr;
    QToolButton* btnPickTransact = nullptr;
    QLineEdit* edtPartner = nullptr;
    QPushButton* btnPartnerName = nullptr;

    QPlainTextEdit* memComment = nullptr;
    QCheckBox* chkClose = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void build();
    QWidget* buildSalary();
    QWidget* buildRent();
    QWidget* buildOther();
    QWidget* buildBank();
    QWidget* buildPartner();
    void TypeChanged();
    void PurposeChanged();
    void SalaryOptionChanged();
    QString PurposeValue() const;
};
