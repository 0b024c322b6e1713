#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/EditorDialog.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateField;
class QToolButton;

// "Параметры вклада": a new deposit for a client, or the contract number, start, planned sum and the reward
// of an existing one.
class TfmPayDepositParams : public TEditorDialog
{
    Q_OBJECT
public:
    TfmPayDepositParams(const QString& deposit, const QString& uid, TOperationType mode, QWidget* parent = nullptr);

    // Currencies, types and, in edit mode, the deposit; false after the error box.
    bool Prepare();

    QString FDeposit;
    QString FUid;
    QString FCMD;

    QLineEdit* edtDepositNum = nullptr;
    QLineEdit* edtOrderNum = nullptr;
    TAmountField* edtIDClient = nullptr;
    QToolButton* btnPickClient = nullptr;
    QLabel* lblClientNameVal = nullptr;
    QComboBox* cbType = nullptr;
    QLabel* lblPeriodVal = nullptr;
    QLabel* lblPercentCompensation = nullptr;
    // Day.month.year, blank while no start is set.
    TDateField* dtpBegin = nullptr;
    TDateField* dtTime = nullptr;
    QLabel* lblEndDate = nullptr;
    TAmountField* edtSumDeposit = nullptr;
    QComboBox* cbTypeCurr = nullptr;
    QLabel* lblCompensationSize = nullptr;
    QPushButton* btnCalculate = nullptr;
    QLabel* lblDepositState = nullptr;
    QCheckBox* chkSignature = nullptr;
    QPushButton* btnSave = nullptr;

public slots:
    void cbTypeChange();
    void btnCalculateClick();
    void btnSaveClick();
    void btnPickClientClick();

private:
    bool LoadTypes();
    bool LoadDeposit();
    void EnableByMode();
};

// Runs the dialog for a deposit (otEdit) or a new one (otAdd); true when it was saved.
bool ViewDeposit(const QString& Deposit, const QString& Uid, TOperationType Mode, QWidget* parent = nullptr);
