/*
 * Fetches a table of types with one server command and turns it into combo box entries, the name
 * shown and the number as the value. Both loaders go through FetchTypes and differ in how they
 * treat failure: the filter hands the reason back to its caller, while the choice shows it itself.
 */
#include "accounts/deposits/TypeCombos.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "shell/dialogs/PickListSupport.h"

#include <QComboBox>
#include <QSignalBlocker>

bool FetchTypes(const QString& title, const QString& cmd, const QString& script, const QString& active, int tries,
                int waitMs, IDataSetPtr& table, QString& err)
{
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("active"), active);
    // The answer is opened only when Send succeeded, and whichever step fails leaves its reason in
    // err.
    IResultCMDPtr res;
    return picklists::Send(title, cmd, script, params, tries, waitMs, res, err) && listload::FirstTable(res, table, err);
}

bool LoadTypeFilter(QComboBox* combo, const QString& title, const QString& cmd, const QString& script,
                    IDataSetPtr& types, QString& err)
{
    // Cleared before the request, so a failed load leaves the filter empty, without old entries.
    combo->clear();
    IDataSetPtr table;
    if (!FetchTypes(title, cmd, script, QStringLiteral("-1"), 2, 100, table, err)
        || !listload::HasColumns(table, {"name", "num"}, err))
        return false;
    // Assigned only after both checks, so on failure the caller keeps the table it had.
    types = table;
    ComboAddItem(combo, picklists::LangText(QStringLiteral("message230")), QStringLiteral("-1"));
    const int cName = listload::Column(table, QStringLiteral("name"));
    const int cNum = listload::Column(table, QStringLiteral("num"));
    for (int r = 0; r < table->GetRowCount(); ++r)
        ComboAddItem(combo, listload::Cell(table, r, cName), listload::Cell(table, r, cNum));
    combo->setCurrentIndex(0);
    return true;
}

bool LoadTypeChoice(QComboBox* combo, const QString& title, const QString& cmd, const QString& script,
                    bool newContract, int tries, int waitMs)
{
    IDataSetPtr table;
    QString err;
    if (!FetchTypes(title, cmd, script, newContract ? QStringLiteral("1") : QStringLiteral("-1"), tries, waitMs,
                    table, err)) {
        ShowError(err);
        return false;
    }
    const int cName = listload::Column(table, QStringLiteral("name"));
    const int cNum = listload::Column(table, QStringLiteral("num"));
    // Qt selects the first item added to an empty combo box, so without the blocker filling would
    // signal a choice nobody made. Index -1 then undoes that selection.
    const QSignalBlocker blocker(combo);
    combo->clear();
    // A table lacking either column gives an empty choice and still counts as loaded.
    for (int r = 0; cName >= 0 && cNum >= 0 && r < table->GetRowCount(); ++r)
        ComboAddItem(combo, listload::Cell(table, r, cName), listload::Cell(table, r, cNum));
    combo->setCurrentIndex(-1);
    return true;
}
