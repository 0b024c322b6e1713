#pragma once

#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"

#include <QString>
#include <QStringList>

class TGrid;
class TMemTable;

// The requests of the tariff editors and the row order of their tables.
namespace tariffs {

// Sends a command behind the wait window (the tariff script when `script` is empty); false with the
// transport failure or the server's refusal text.
bool Send(const QString& caption, const QString& cmd, const IHybridArrayPtr& params, int tries,
          IResultCMDPtr& res, QString& err, const QString& script = QString());
// Reads the answer a parallel batch fetched, or sends the command now when the batch has none for it.
bool ReadOrSend(const IResultCMDPtr& fetched, const QString& caption, const QString& cmd, const QString& script,
                const IHybridArrayPtr& params, int tries, IResultCMDPtr& res, QString& err);
// Judges an answer of a batch: false with a text naming the command when none came, or with the server's
// text for a refusal.
bool FetchedAnswer(const IResultCMDPtr& fetched, const QString& cmd, QString& err);

// The values of a field in the shown order of the rows.
QStringList ShownValues(const TMemTable& table, const QString& field);
// Shows the rows in the order given by their shown positions; the row at `current` of that list becomes
// current. The grid's sort marker, if any, is cleared: the order is the user's now.
void ReorderRows(TMemTable& table, TGrid* grid, const QList<int>& order, int current);
// After a reload: the rows whose key was shown before keep that order, the others follow in the order they
// came. The current row stays current.
void KeepShownOrder(TMemTable& table, TGrid* grid, const QString& keyField, const QStringList& shownBefore);
// The current row changes places with its neighbour (-1 above, +1 below) and stays current; false at an end.
bool MoveCurrentRow(TMemTable& table, TGrid* grid, int step);

} // namespace tariffs
