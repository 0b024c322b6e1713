#pragma once

#include "core/answers/DataSet.h"
#include "shell/dialogs/AmountField.h"

#include <QDate>
#include <QDialog>
#include <QString>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// The last day of a deposit's term: `period` whole months after `start`, on the same day of the month, or
// on the end month's last day when that month is shorter.
QDate DepositEndDate(const QDate& start, int period);
// The reward of `sum` at `persent` a year for `period` months, to two decimals, as a plain number with the
// locale's decimal separator; empty when the sum or the rate is not a number.
QString DepositRewardText(const QString& sum, const QString& persent, int period);

// "Создание нового вклада": a deposit of one of the cooperative's types on a new or an existing credit account.
class TfmPayDepositCreate : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPayDepositCreate(QWidget* parent = nullptr);

    // The types and, after them, the credit accounts; false after the error box.
    bool LoadTypes();

    IDataSetPtr FTable;

    QGroupBox* rgType = nullptr;
    QButtonGroup* FTypeButtons = nullptr;
    QLabel* lblPeriodVal = nullptr;
    QLabel* lblPersentVal = nullptr;
    QRadioButton* rbNewZenk = nullptr;
    QComboBox* cbCurr = nullptr;
    QPushButton* btnAllCurr = nullptr;
    QPushButton* btnUpdateCurr = nullptr;
    QRadioButton* rbOldZenk = nullptr;
    QComboBox* cbZenk = nullptr;
    QLineEdit* edtWillName = nullptr;
    QPlainTextEdit* memWillAddress = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    void TypeChosen();
    void btnAllCurrClick();
    void btnUpdateCurrClick();
    void btnCreateClick();

private:
    void SwitchAccountBoxes();
    QVBoxLayout* FTypeLayout = nullptr;
};

// "Пополнение вклада с операционного счета".
class TfmPayDepositFillOper : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPayDepositFillOper(QWidget* parent = nullptr);

    // The deposits created and not yet topped up of `FID`, narrowed to `FDeposit` ("-1": all of them).
    bool LoadDeposits();
    bool WasFill() const { return FWasFill; }

    QString FID;
    QString FDeposit;
    IDataSetPtr FTable;

    QComboBox* cbDeposit = nullptr;
    QComboBox* cbZenk = nullptr;
    TAmountField* edtSum = nullptr;
    QLabel* lblCurr = nullptr;
    QLabel* lblPeriodVal = nullptr;
    QLabel* lblPersentVal = nullptr;
    QLabel* lblCompensationVal = nullptr;
    QLabel* lblDateEndVal = nullptr;
    QPushButton* btnFill = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnPrint = nullptr;

public slots:
    void Recalculate();
    void btnFillClick();
    void btnPrintClick();
    void btnCancelClick();

private:
    bool FWasFill = false;
};

// The top-up of one depositor's deposits with `Selected` chosen; true when a top-up went through.
bool PayDepositFillOper(const QString& ID, const QString& Deposit, const QString& Selected, QWidget* parent = nullptr);

void RegisterPayDepositOpeners();
