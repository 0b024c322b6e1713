#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"

#include <QString>

class QComboBox;
class TDateField;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// The display format of an amount in a currency of `precision` decimals: "0." + zeros + ";(0." + zeros + ")".
QString CreditAmountFormat(int precision);

// A new credit or an existing one: contract, borrower, type with its terms, period, start and amount, the
// server's calculation with the payment schedule, and the save (with the signature of a new credit).
class TfmPayCreditParams : public TEditorDialog
{
    Q_OBJECT
public:
    TfmPayCreditParams(const QString& credit, TOperationType mode, bool admin, QWidget* parent = nullptr);

    // Statuses, types and, in edit mode, the credit; false after the error box.
    bool Prepare();

    QString FCredit;
    bool FAdmin = false;
    QString FCMD;
    IDataSetPtr FPaymentSchedule;
    QString FCurr;
    int FPrecision = 2;
    // The amount's display format for the chosen type's currency.
    QString FAmountFormat = QStringLiteral("0.00;(0.00)");

    QLineEdit* edtzenkNum = nullptr;
    QLineEdit* edtOrderNum = nullptr;
    QComboBox* cbStatus = nullptr;
    QComboBox* cbSign = nullptr;
    TAmountField* edtIDClient = nullptr;
    QToolButton* btnPickClient = nullptr;
    QLabel* lblClientNameVal = nullptr;
    QPlainTextEdit* mmComment = nullptr;
    QComboBox* cbType = nullptr;
    QLabel* lblBorrowType = nullptr;
    TAmountField* edtPeriod = nullptr;
    QLabel* lblPeriodType = nullptr;
    TDateField* dtpBegin = nullptr;
    TAmountField* edtSum = nullptr;
    QLabel* lblTypeCur = nullptr;
    QLabel* lblInterestCharges = nullptr;
    QLabel* lblAmountPayment = nullptr;
    QPushButton* btnCalcCredit = nullptr;
    QPushButton* btnPaymentSchedule = nullptr;
    QPushButton* btnSaveParams = nullptr;

public slots:
    void GetParamBorrowType();
    void btnCalcCreditClick();
    void btnPaymentScheduleClick();
    void btnSaveParamsClick();
    void btnPickClientClick();
    void edtIDClientChange();

private:
    bool LoadTypes();
    bool GetCreditParam();
    void EnableByMode();
    void ShowTotals(const IResultCMDPtr& res);
    void TakeSchedule(const IResultCMDPtr& res);
    void TermsChanged();
};

// Runs the dialog for a credit (otEdit) or a new one (otAdd); true when it was saved. The caller's
// credit-types table is not needed here.
bool ViewCredit(const QString& Credit, const QString& Caption, const IDataSetPtr& Types, TOperationType Mode,
                bool Admin, QWidget* parent = nullptr);
