/*
 * Fills a type filter combo from a server list, putting a language text with value "-1" above the
 * rows, and hands the table back to the caller.
 */
#include "accounts/TypeCombos.h"

#include "core/LocalData.h"
#include "shell/PickListSupport.h"

#include <QComboBox>

bool LoadTypeFilter(QComboBox* combo, const QString& title, const QString& cmd, const QString& script,
                    IDataSetPtr& types, QString& err)
{
    combo->clear();
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("active"), QStringLiteral("-1"));
    IResultCMDPtr res;
    IDataSetPtr table;
    if (!picklists::Send(title, cmd, script, params, 2, 100, res, err) || !listload::FirstTable(res, table, err)
        || !listload::HasColumns(table, {"name", "num"}, err))
        return false;
    // Set only after both columns are known to exist, so a failed call leaves the caller's table
    // as it was, although the combo is already empty.
    types = table;
    ComboAddItem(combo, picklists::LangText(QStringLiteral("message230")), QStringLiteral("-1"));
    const int cName = listload::Column(table, QStringLiteral("name"));
    const int cNum = listload::Column(table, QStringLiteral("num"));
    for (int r = 0; r < table->GetRowCount(); ++r)
        ComboAddItem(combo, listload::Cell(table, r, cName), listload::Cell(table, r, cNum));
    combo->setCurrentIndex(0);
    return true;
}
