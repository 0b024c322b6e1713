#pragma once

#include "shell/dialogs/EditorDialog.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TMemTable;

// One additional posting template of a tariff rule, "Дополнительные проводки".
class TfmTariffAdditionalTransactRuleItem : public QDialog
{
    Q_OBJECT
public:
    explicit TfmTariffAdditionalTransactRuleItem(TOperationType mode, QWidget* parent = nullptr);

    // The controls from the table's current row (edit and clone).
    void ReadRow(const TMemTable& table);
    // Edit changes the current row; add and clone append one (a clone without its code).
    void WriteRow(TMemTable& table) const;

    QLineEdit* edtDebetZenk = nullptr;
    QLineEdit* edtCreditZenk = nullptr;
    QLineEdit* edtSum = nullptr;
    QPlainTextEdit* mmPurpose = nullptr;
    QLineEdit* edtSummaryDebet = nullptr;
    QLineEdit* edtSummaryCredit = nullptr;
    QPlainTextEdit* mmSummaryPurpose = nullptr;
    QCheckBox* chkVisConsolidated = nullptr;
    QComboBox* cbVO = nullptr;
    QCheckBox* chkReturn = nullptr;
    QComboBox* cbMission = nullptr;
    QPushButton* btnOk = nullptr;

private:
    TOperationType FMode;
};

// The template dialog over the table's current row: true when a row was added or changed.
bool AddTariffAdditionTransactRule(TOperationType mode, TMemTable& table, QWidget* parent = nullptr);
