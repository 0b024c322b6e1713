/*
 * Fetches the blocking reasons as an answer table, fills combo boxes from it and finds cells and
 * rows by column name; the readers accept a null table, so a caller can go on after a failed
 * fetch.
 */
#include "users/operations/BlockReasons.h"

#include "core/dictionaries/LocalData.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QSignalBlocker>

bool GetFinReasonsBlocking(IDataSetPtr& table, QString& err)
{
    // Cleared first, so that a failed request does not leave the caller with an older table.
    table = nullptr;
    IResultCMDPtr res;
    if (!picklists::Send(QStringLiteral("Получаю список причин блокировки"),
                         QStringLiteral("getlist_fin_reasons_blocking"), QStringLiteral("semtra/direct.py"),
                         CreateHybridArray(), 1, 0, res, err))
        return false;
    table = picklists::AnswerTable(res, QStringLiteral("fin_reasons_blocking"), err);
    return table != nullptr;
}

void FillReasonList(QComboBox* combo, const IDataSetPtr& table)
{
    // Keeps handlers of the combo from taking the refill for a choice by the user.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (int row = 0; table && row < table->GetRowCount(); ++row)
        ComboAddItem(combo, AnswerCell(table, row, QStringLiteral("name")),
                     AnswerCell(table, row, QStringLiteral("code")));
    // Qt selects the first item added to an empty combo, so the choice is removed after the
    // filling.
    combo->setCurrentIndex(-1);
}

QString AnswerCell(const IDataSetPtr& table, int row, const QString& column)
{
    if (!table || row < 0 || row >= table->GetRowCount())
        return QString();
    const int index = table->GetHeader()->IndexOf(column);
    return index < 0 ? QString() : table->GetItem(row, index).toString();
}

int AnswerRow(const IDataSetPtr& table, const QString& column, const QString& value)
{
    const int index = table ? table->GetHeader()->IndexOf(column) : -1;
    for (int row = 0; index >= 0 && row < table->GetRowCount(); ++row)
        if (table->GetItem(row, index).toString() == value)
            return row;
    return -1;
}
