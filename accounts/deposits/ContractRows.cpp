/*
 * Moves the table's cursor to the row, writes its system_write text between Edit and Post, and
 * leaves the cursor there.
 */
#include "accounts/deposits/ContractRows.h"

#include "platform/MemTable.h"

void MarkContractSigned(TMemTable& table, int row, const QString& text)
{
    if (row < 0 || row >= table.RecordCount() || table.FindField(QStringLiteral("system_write")) < 0)
        return;
    table.SetRecNo(row);
    table.Edit();
    table.SetValue(QStringLiteral("system_write"), text);
    table.Post();
}
