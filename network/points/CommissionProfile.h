#pragma once

#include "core/channel/OlderCMD.h"
#include "platform/Decimal.h"

#include <QDialog>
#include <QString>
#include <QTime>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class TAmountField;
class QPushButton;
class TDateField;
class TGrid;
class TMemTable;

// One condition of a commission profile as the table holds it: times "hh:mm:ss", numbers with ".".
struct TProfileCondition
{
    QString From, To, MinSum, MaxSum, Persent, MinComiss, MaxComiss;
};

// The commission of a payment of `sum` at `time` by the first condition (in priority order) that takes
// it, all bounds inclusive: the percent of the sum rounded to cents (ties to even), raised to the minimum or
// cut to the maximum. `priority` gets the 1-based number of that condition. None when no condition takes it.
std::optional<QString> ProfileCommission(const QList<TProfileCondition>& conditions, const Decimal& sum,
                                         const QTime& time, int* priority = nullptr);

// "Профиль комиссии": the ordered conditions of a named commission profile of a point owner, with a test
// payment that shows which condition decides and what it charges.
class TfmPointProfile : public QDialog
{
    Q_OBJECT
public:
    enum TColumn
    {
        colPriority, colFrom, colTo, colMinSum, colMaxSum, colPersent, colMinComiss, colMaxComiss, ColumnCount
    };

    explicit TfmPointProfile(QWidget* parent = nullptr);
    ~TfmPointProfile() override;

    // -1 for a new profile, otherwise its number; the owner's user ID (empty: the logged-in user).
    int profile = -1;
    QString id;
    // The condition editor holds changes not yet in the table.
    bool ConditionChange = false;

    // Loads an existing profile; a failed load has shown its box and throws the silent abort.
    void FormShow();
    // Shows the dialog modally after loading; false without a dialog when the load failed, or when it
    // closed without saving.
    bool Execute();

    int ConditionCount() const;
    TProfileCondition Condition(int row) const;
    // The focused condition, -1 when none.
    int Focused() const { return FFocused; }
    // Focuses a condition after asking about unapplied changes; false when the user kept the old one.
    bool FocusCondition(int row);

    void btnAddClick();
    // False (after the box) when a number of the editor is not one.
    bool btnApplyClick();
    void btnDeleteClick();
    void btnUpClick();
    void btnDownClick();
    void btnCheckClick();
    void btnSaveClick();
    void btnCancelClick();
    QString ConditionsText() const;
    uCMD_::TFormFields SaveFields() const;

    TGrid* gvConditions = nullptr;
    QGroupBox* gbCondition = nullptr;
    QLabel* lblConditionNum = nullptr;
    TDateField* teFrom = nullptr;
    TDateField* teTo = nullptr;
    TAmountField* edtMinSum = nullptr;
    TAmountField* edtMaxSum = nullptr;
    TAmountField* edtPersent = nullptr;
    TAmountField* edtMinComiss = nullptr;
    TAmountField* edtMaxComiss = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QLineEdit* edtName = nullptr;
    TAmountField* edtCheck = nullptr;
    TDateField* teCheck = nullptr;
    QPushButton* btnCheck = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void reject() override;

private:
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    void appendCondition(const QStringList& values);
    void showCondition();
    void swapConditions(int a, int b);
    void onGridRowChanged(int row);
    void moveGridTo(int row);
    void guarded(const std::function<void()>& action);

    TMemTable* FTable = nullptr;
    int FFocused = -1;
    bool FShowing = false;
    bool FMoving = false;
    bool FClosing = false;
};
