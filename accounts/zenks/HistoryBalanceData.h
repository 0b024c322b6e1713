#pragma once

// What the balance history computes on its tables, apart from the widgets: amounts, the day check, the merge of
// entries and the day tabs. Every sum is a Currency.

#include "platform/Currency.h"
#include "platform/MemTable.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace history {

// A cell or text as an amount: exact decimals or "." / "," text; empty or unreadable gives 0.
Currency Amount(const QVariant& value);
// The same, rounded half away from zero to 3 decimals.
Currency Amount3(const QVariant& value);
// Rounds half away from zero to 3 decimals.
Currency Round3(Currency value);
// "#,###,###,###,##0.00" with the grid's separators.
QString FormatAmount(Currency value, QChar decimalSeparator = QLatin1Char(','));

// The mark of a day row.
enum class TDrawVerification { dvVerifi, dvDontVerifi, dvNone };

// The day holds when its ending balance follows from start + income - outcome within 0.2 (inclusive) and it
// starts where the previous day ended (`previousEnd`, none: the day compares with itself). All at 3 decimals.
TDrawVerification CheckDay(const QVariant& starting, const QVariant& income, const QVariant& outcome,
                           const QVariant& ending, std::optional<Currency> previousEnd);

// Whether a "done_code" counts as successful (1 or 3).
bool IsDone(const QVariant& doneCode);

// Merges the rows of `fresh` into `held`: a row with the same "transact", "entry_code" and "zenk_corr" (whole
// texts, case ignored) has its fields overwritten by name, any other row is appended. The rows are looked up
// through an index built once. The local sort order of `held` stays; its current row stays on the same entry.
// False, with the reason, when a key field is missing; `held` is then unchanged.
bool MergeEntries(TMemTable& held, const TMemTable& fresh, QString& error);

// One day tab.
struct TDayTab
{
    QDate Day;
    QColor Color;
};

// The income and outcome over successful rows.
struct TEntryTotals
{
    Currency Income;
    Currency Outcome;
};

// The colours of the day tabs.
QColor TabGreen();
QColor TabRed();
QColor TabNoDays();

// The day tabs of `first`..`last` over the entries (their "date_out"): a day gets a tab when it has entries
// (successful ones only with `onlySuccess`); with a day list (`days`, null when none is loaded) only a day the
// list holds, green when the day's successful income and outcome equal the list's at 3 decimals, red otherwise;
// without one every such day in TabNoDays(). One pass over the entries.
std::vector<TDayTab> BuildDayTabs(const TMemTable& entries, const QDate& first, const QDate& last,
                                  bool onlySuccess, const TMemTable* days);

// Whether an entry row (shown order) lies on `day` and, with `onlySuccess`, is successful; the fields are
// "date_out" and "done_code" of `entries`.
bool EntryOnDay(const TMemTable& entries, int row, int dateField, int doneField, const QDate& day, bool onlySuccess);

// The totals over the given rows of the entries whose "done_code" is 1 or 3.
TEntryTotals EntryTotals(const TMemTable& entries, const std::vector<int>& rows);

} // namespace history
