/*
 * Moves one cassette's values from a table row into the cassette dialog and back. EditCassetteRow
 * loads the row, runs the dialog and, once it is confirmed, passes it to StoreCassette, which
 * writes the row in a single edit. Both find the columns by name, so a renamed column has to
 * change in both functions.
 */
#include "network/incass/CassetteRows.h"

#include "core/text/TextUtils.h"
#include "network/incass/Incass2RestCassete.h"
#include "network/incass/IncassKit.h"
#include "platform/MemTable.h"

namespace incass {

void StoreCassette(TMemTable& table, int row, const TfmIncass2RestCassete& d)
{
    // The row is selected before Edit, and the writes below stay between Edit and Post.
    table.SetRecNo(row);
    table.Edit();
    const auto set = [&table](const char* field, const QString& value) {
        const int f = table.FindField(QLatin1String(field));
        if (f >= 0)
            table.SetValue(f, value);
    };
    set("nominal", QString::number(d.GetNominal()));
    set("load_count", QString::number(d.GetCount()));
    set("server_count", QString::number(d.GetLastCount()));
    set("bankomat_count", QString::number(d.GetCountDevice()));
    set("fact_count", QString::number(d.GetCountFact()));
    set("cassette_id", d.GetCasseteID());
    set("comment", d.GetComment());
    table.Post();
}

bool EditCassetteRow(QWidget* parent, TMemTable& table, int row, bool withNotes)
{
    // Rows count from zero: with 3 records, 0 to 2 pass, while -1 and 3 return false before a
    // dialog is built.
    if (!table.Active() || row < 0 || row >= table.RecordCount())
        return false;
    const auto cell = [&table, row](const char* field) { return CellText(table, row, QLatin1String(field)); };
    TfmIncass2RestCassete d(parent);
    d.SetNominal(StrToInteger(cell("nominal")));
    d.SetCount(StrToInteger(cell("load_count")));
    d.SetLastCount(StrToInteger(cell("server_count")));
    d.SetCountDevice(StrToInteger(cell("bankomat_count")));
    d.SetCountFact(StrToInteger(cell("fact_count")));
    d.SetCasseteID(cell("cassette_id"));
    if (withNotes) {
        d.SetComment(cell("comment"));
        // The load and unload texts go one way: StoreCassette has no column for them.
        d.SetLoadInfo(cell("load_info"));
        d.SetUnLoadInfo(cell("unload_info"));
    }
    if (!d.Execute())
        return false;
    StoreCassette(table, row, d);
    return true;
}

} // namespace incass
