/*
 * Gets the answer to a tariff command and keeps the rows of the editors' tables in the user's
 * order. An answer fetched earlier and one sent for now both end in listload::Accepted, so callers
 * get the same bool and error text either way. On the table side, a reload and a one-step move
 * each build a list of current row positions and pass it to ReorderRows, which rebuilds the table
 * from that list.
 */
#include "services/tariffs/TariffRequest.h"

#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "services/tariffs/TariffModel.h"
#include "shell/dialogs/PickListSupport.h"

#include <algorithm>

namespace tariffs {

bool Send(const QString& caption, const QString& cmd, const IHybridArrayPtr& params, int tries,
          IResultCMDPtr& res, QString& err, const QString& script)
{
    err.clear();
    // The && stops at a failed send, so acceptance is judged only for a completed one and the
    // transport's error text is kept. Null params are replaced by a new empty array.
    return picklists::Send(caption, cmd, script.isEmpty() ? Script() : script, params ? params : CreateHybridArray(),
                           tries, 100, res, err)
           && listload::Accepted(res, err);
}

bool FetchedAnswer(const IResultCMDPtr& fetched, const QString& cmd, QString& err)
{
    if (!fetched) {
        err = QStringLiteral("Нет ответа сервера на команду \"") + cmd + QStringLiteral("\"");
        return false;
    }
    return listload::Accepted(fetched, err);
}

bool ReadOrSend(const IResultCMDPtr& fetched, const QString& caption, const QString& cmd, const QString& script,
                const IHybridArrayPtr& params, int tries, IResultCMDPtr& res, QString& err)
{
    // A fetched answer is final: if it is refused, the command is not sent a second time.
    if (fetched) {
        res = fetched;
        return FetchedAnswer(fetched, cmd, err);
    }
    return Send(caption, cmd, params, tries, res, err, script);
}

QStringList ShownValues(const TMemTable& table, const QString& field)
{
    QStringList values;
    // A closed table or an unknown field gives -1, and the loop then yields an empty list.
    const int f = table.Active() ? table.FindField(field) : -1;
    for (int row = 0; f >= 0 && row < table.RecordCount(); ++row)
        values.append(table.Cell(row, f).toString());
    return values;
}

void ReorderRows(TMemTable& table, TGrid* grid, const QList<int>& order, int current)
{
    const int fields = table.FieldCount();
    // The cells are copied out first because Close discards the rows they come from. The table is
    // refilled from this copy alone, so a row missing from the order would be lost.
    std::vector<QVariant> cells;
    cells.reserve(size_t(order.size()) * size_t(fields));
    for (int row : order)
        for (int f = 0; f < fields; ++f)
            cells.push_back(table.StoredCell(row, f));
    if (grid)
        grid->ClearSort();
    // The sort order must be dropped before the refill, or it would override the order being set.
    table.SetSortOrder(QString());
    table.Close();
    table.Open();
    table.AppendStoredRows(std::move(cells));
    if (current >= 0 && current < table.RecordCount())
        table.SetRecNo(current);
    else
        table.First();
}

void KeepShownOrder(TMemTable& table, TGrid* grid, const QString& keyField, const QStringList& shownBefore)
{
    if (!table.Active() || table.IsEmpty() || shownBefore.isEmpty())
        return;
    // Example: shown before A, B, C; reloaded as C, A, D. A is found at 1, B is gone, C is at 0,
    // and D follows, giving the order 1, 0, 2.
    const QStringList keys = ShownValues(table, keyField);
    QList<int> order;
    for (const QString& key : shownBefore) {
        const int row = int(keys.indexOf(key));
        // A key repeated in the old list would find the same row again; adding it twice would
        // duplicate the row.
        if (row >= 0 && !order.contains(row))
            order.append(row);
    }
    for (int row = 0; row < keys.size(); ++row)
        if (!order.contains(row))
            order.append(row);
    // An order equal to 0, 1, 2... skips the rebuild, which also leaves the grid's sort marker in
    // place.
    bool same = true;
    for (int i = 0; i < order.size(); ++i)
        same = same && order[i] == i;
    if (same)
        return;
    // The current row's old position is looked up in the new order: with 1, 0, 2 and row 0
    // current, row 1 becomes current.
    ReorderRows(table, grid, order, int(order.indexOf(table.RecNo())));
}

bool MoveCurrentRow(TMemTable& table, TGrid* grid, int step)
{
    if (!table.Active())
        return false;
    const int current = table.RecNo();
    const int other = current + step;
    if (current < 0 || other < 0 || other >= table.RecordCount())
        return false;
    QList<int> order;
    for (int row = 0; row < table.RecordCount(); ++row)
        order.append(row);
    // With four rows, current 2 and step -1, the order becomes 0, 2, 1, 3 and row 1 is made
    // current, which is the moved row.
    std::swap(order[current], order[other]);
    ReorderRows(table, grid, order, other);
    return true;
}

} // namespace tariffs
