/*
 * Turns a table of day rows into two lists, one of joined text entries and one of dates, and
 * answers with which balance the day before a given one ended. InitiallSource fills both under the
 * same row numbers and then sorts the dates alone, so from there on an index no longer links the
 * two. GetPreviousDay therefore steps back in the sorted dates and finds the entry by its date
 * text, and GetEndBalance cuts the amount out of that entry.
 */
#include "accounts/zenks/ListHistory.h"

#include "accounts/zenks/HistoryBalanceData.h"
#include "platform/Decimal.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString Text(const IDataSetPtr& table, const QString& field)
{
    QVariant v;
    return table->GetFieldValue(field, v) ? v.toString().trimmed() : QString();
}

} // namespace

TListHistory::TListHistory() : FSource(CreateHybridArray()), FSortedArray(CreateHybridArray()) {}

void TListHistory::InitiallSource(const IDataSetPtr& table)
{
    FSource->Clear();
    FSortedArray = CreateHybridArray();
    if (!table)
        return;
    table->ResetRowCur();
    int row = 0;
    while (table->Next()) {
        const QString date = Text(table, QStringLiteral("date"));
        // The first ten characters are enough: "2024-03-05 10:00:00" is read as 2024-03-05.
        const QDate day = QDate::fromString(date.left(10), kDateFormat);
        if (date.size() < 10 || !day.isValid())
            break;
        const QString key = QString::number(row++);
        FSortedArray->SetItems(key, day);
        FSource->SetItems(key, date.left(10) + u';' + Text(table, QStringLiteral("balance_starting")) + u';'
                                   + Text(table, QStringLiteral("balance_ending")));
    }
    SortedDateArray();
}

void TListHistory::SortedDateArray()
{
    const int n = FSortedArray->GetCount();
    // A month of days at most: exchanging neighbours is plenty.
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // The dates 3, 1, 2 become 1, 3, 2 and then 1, 2, 3 in the first pass; the second swaps
        // nothing and ends the loop. Equal dates must not be swapped, or the loop would never end.
        for (int i = 0; i + 1 < n; ++i) {
            const QDate a = FSortedArray->GetItems(i).toDate();
            const QDate b = FSortedArray->GetItems(i + 1).toDate();
            if (b < a) {
                FSortedArray->SetItems(i, b);
                FSortedArray->SetItems(i + 1, a);
                swapped = true;
            }
        }
    }
}

QString TListHistory::GetPreviousDay(const QDate& date) const
{
    const int n = FSortedArray->GetCount();
    int at = -1;
    // Stopping at the first match matters for a date held twice: its left neighbour is then an
    // earlier day, not the same one.
    for (int i = 0; i < n; ++i)
        if (FSortedArray->GetItems(i).toDate() == date) {
            at = i;
            break;
        }
    if (at <= 0)
        return QString();
    const QString previous = FSortedArray->GetItems(at - 1).toDate().toString(kDateFormat);
    for (int i = 0; i < FSource->GetCount(); ++i) {
        const QString entry = FSource->GetItems(i).toString();
        if (entry.section(u';', 0, 0) == previous)
            return entry;
    }
    return QString();
}

std::optional<Currency> TListHistory::GetEndBalance(const QString& date) const
{
    const QDate day = QDate::fromString(date.trimmed().left(10), kDateFormat);
    if (!day.isValid())
        return std::nullopt;
    // An empty entry splits into a single empty part, so the size check also covers "no earlier
    // day".
    const QStringList parts = GetPreviousDay(day).split(u';');
    if (parts.size() < 3)
        return std::nullopt;
    const QDate previous = QDate::fromString(parts[0], kDateFormat);
    if (!previous.isValid() || previous >= day)
        return std::nullopt;
    if (!Decimal::parse(parts[2].trimmed()))
        return std::nullopt;
    return history::Amount3(parts[2]);
}
