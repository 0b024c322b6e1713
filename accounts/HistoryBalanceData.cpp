/*
 * Does the arithmetic and table work behind a balance history: reading amounts from cells of
 * varying type, checking a day's balances, merging freshly loaded entries into held ones, and
 * choosing the day tabs with their colours. Cells of any stored type pass through DecimalOf or
 * DateOfCell first, so the rest works on Currency and QDate. IsDone is the shared test for an
 * entry that counts towards sums; BuildDayTabs, EntryOnDay and EntryTotals all rely on it, which
 * keeps tabs, filtered rows and totals in step. Nothing is kept between calls; MergeEntries is the
 * one function that changes a table it is given.
 */
#include "accounts/HistoryBalanceData.h"

#include "platform/Decimal.h"
#include "platform/MemTableModel.h"

#include <QDateTime>
#include <QHash>

#include <cstdlib>

namespace history {

namespace {

// A decimal's raw value rounded half away from zero to `keep` of its eight decimals, as a count of those units.
int64_t RoundRaw(int64_t raw, int64_t unit)
{
    // Division truncates towards zero and the remainder keeps the sign of `raw`, hence the
    // absolute value in the test and the step away from zero. With unit 10, 12345 gives 1234
    // remainder 5 and becomes 1235; -12345 becomes -1235.
    int64_t q = raw / unit;
    const int64_t r = raw % unit;
    if (std::llabs(r) * 2 >= unit)
        q += raw < 0 ? -1 : 1;
    return q;
}

// Empty when the cell is null, blank or not a number, so that callers can choose what that means;
// Amount and Amount3 take it as zero.
std::optional<Decimal> DecimalOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    if (value.metaType() == QMetaType::fromType<Currency>())
        return Decimal::fromCurrency(value.value<Currency>());
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Decimal::fromInt(value.toLongLong());
    default:
        break;
    }
    // Other types, floating-point ones included, go through their text.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return Decimal::parse(text);
}

// A cell's whole text as the merge compares it.
QString KeyText(const QVariant& stored)
{
    // Decimals get a plain text of their own; other values are compared without regard to case or
    // outer spaces, so a null cell and a blank one give the same key.
    if (stored.metaType() == QMetaType::fromType<Decimal>())
        return stored.value<Decimal>().toPlainString();
    return stored.toString().trimmed().toLower();
}

// An invalid date stands for a missing column as well as for a cell that holds no readable date;
// callers test for that instead of an error.
QDate DateOfCell(const TMemTable& table, int row, int field)
{
    if (field < 0)
        return {};
    if (table.Field(field).DataType == TFieldType::DateTime) {
        QDate d;
        QTime t;
        return table.CellWallClock(row, field, d, t) ? d : QDate();
    }
    const QVariant& v = table.StoredCell(row, field);
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().date();
    if (v.metaType() == QMetaType::fromType<QDate>())
        return v.toDate();
    // Text may carry a time after the date: of "2024-03-05 14:20:00" the first ten characters,
    // "2024-03-05", are read.
    return QDate::fromString(v.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Rounds to the precision of Currency, with zero for an empty or unreadable cell.
Currency Amount(const QVariant& value)
{
    const std::optional<Decimal> d = DecimalOf(value);
    return d ? Currency::fromRaw(RoundRaw(d->raw(), Decimal::Scale / Currency::Scale)) : Currency();
}

// Rounds to thousandths straight from the eight decimals, then scales back up to Currency's unit.
// 1.2345 is raw 123450000; divided by 100000 it leaves exactly half, so it becomes 1235
// thousandths, 1.235.
Currency Amount3(const QVariant& value)
{
    const std::optional<Decimal> d = DecimalOf(value);
    return d ? Currency::fromRaw(RoundRaw(d->raw(), Decimal::Scale / 1000) * (Currency::Scale / 1000)) : Currency();
}

// The same rounding for a value that is already Currency, such as a sum, so that it can be
// compared exactly with an Amount3 result.
Currency Round3(Currency value)
{
    return Currency::fromRaw(RoundRaw(value.raw(), Currency::Scale / 1000) * (Currency::Scale / 1000));
}

// Empty text when the amount cannot be turned into a Decimal.
QString FormatAmount(Currency value, QChar decimalSeparator)
{
    const std::optional<Decimal> d = Decimal::fromCurrency(value);
    return d ? d->toString(2, 2, decimalSeparator, TMemTableModel::GroupSeparator()) : QString();
}

// Two conditions must hold: start plus income less outcome meets the end within 0.2, and the start
// equals the previous day's end exactly at three decimals. Start 100, income 50, outcome 30 and
// end 120.15 pass, being 0.15 apart; with a previous end of 99.99 the same day fails.
TDrawVerification CheckDay(const QVariant& starting, const QVariant& income, const QVariant& outcome,
                           const QVariant& ending, std::optional<Currency> previousEnd)
{
    const Currency s = Amount3(starting);
    const Currency computed = s + Amount3(income) - Amount3(outcome);
    const Currency e = Amount3(ending);
    // Without a previous day the start is compared with itself, so only the sum decides.
    const Currency p = previousEnd ? Round3(*previousEnd) : s;
    const Currency diff = e > computed ? e - computed : computed - e;
    const Currency tolerance = Currency::fromRaw(Currency::Scale / 5);
    return diff <= tolerance && p == s ? TDrawVerification::dvVerifi : TDrawVerification::dvDontVerifi;
}

// Codes 1 and 3 count as done; blank or non-numeric text does not.
bool IsDone(const QVariant& doneCode)
{
    bool ok = false;
    const qlonglong code = doneCode.toString().trimmed().toLongLong(&ok);
    return ok && (code == 1 || code == 3);
}

// Updates held rows whose three key fields match a fresh row and appends the others. The result is
// gathered in `cells`, a flat array where field f of row r sits at r * width + f, and `held` is
// emptied and refilled only at the end. When several fresh rows share a key, the last one wins.
bool MergeEntries(TMemTable& held, const TMemTable& fresh, QString& error)
{
    static const char* const keyNames[] = {"transact", "entry_code", "zenk_corr"};
    int heldKey[3], freshKey[3];
    for (int k = 0; k < 3; ++k) {
        const QString name = QLatin1String(keyNames[k]);
        heldKey[k] = held.FindField(name);
        freshKey[k] = fresh.FindField(name);
        // All key fields are looked up before anything is changed, so a failure leaves `held` as
        // it was.
        if (heldKey[k] < 0 || freshKey[k] < 0) {
            error = QStringLiteral("Field '%1' not found").arg(name);
            return false;
        }
    }
    const int width = held.FieldCount();
    // Fresh field -> held field of the same name; cells of another type are converted.
    struct TMapped
    {
        int Fresh;
        int Held;
        bool SameType;
    };
    std::vector<TMapped> mapped;
    for (int f = 0; f < fresh.FieldCount(); ++f) {
        const int h = held.FindField(fresh.Field(f).Name);
        if (h >= 0)
            mapped.push_back({f, h, held.Field(h).DataType == fresh.Field(f).DataType});
    }

    // The separator keeps neighbouring parts apart: without it "1" and "23" would give the same
    // key as "12" and "3".
    auto keyOf = [](const TMemTable& t, int row, const int (&fields)[3]) {
        return KeyText(t.StoredCell(row, fields[0])) + QChar(0x1f) + KeyText(t.StoredCell(row, fields[1]))
               + QChar(0x1f) + KeyText(t.StoredCell(row, fields[2]));
    };

    const int heldRows = held.Active() ? held.RecordCount() : 0;
    const int freshRows = fresh.Active() ? fresh.RecordCount() : 0;
    // The held rows are rebuilt in the order they were added, which a sort does not change.
    std::vector<int> shownOf(size_t(heldRows), 0);
    // Inverts the sort: if shown rows 0, 1, 2 are stored at 2, 0, 1, `shownOf` becomes 1, 2, 0,
    // and walking it yields the rows in storage order.
    for (int row = 0; row < heldRows; ++row)
        shownOf[size_t(held.StorageRow(row))] = row;

    std::vector<QVariant> cells;
    cells.reserve(size_t(heldRows + freshRows) * size_t(width));
    QHash<QString, int> index;
    index.reserve(heldRows + freshRows);
    QString currentKey;
    const int current = held.Active() ? held.RecNo() : -1;
    for (int s = 0; s < heldRows; ++s) {
        const int row = shownOf[size_t(s)];
        for (int f = 0; f < width; ++f)
            cells.push_back(held.StoredCell(row, f));
        const QString key = keyOf(held, row, heldKey);
        // Held rows with equal keys all stay, but a fresh row updates the first of them only.
        if (!index.contains(key))
            index.insert(key, s);
        if (row == current)
            currentKey = key;
    }

    int count = heldRows;
    for (int row = 0; row < freshRows; ++row) {
        const QString key = keyOf(fresh, row, freshKey);
        auto found = index.constFind(key);
        int target;
        if (found != index.constEnd()) {
            target = found.value();
        } else {
            // The new row starts as empty cells, so held fields that `fresh` lacks stay empty in
            // it; in a matched row they keep their old values.
            target = count++;
            cells.resize(size_t(count) * size_t(width));
            index.insert(key, target);
        }
        // Taken after the resize, which may move the array and would leave an earlier pointer
        // dangling.
        QVariant* out = cells.data() + size_t(target) * size_t(width);
        for (const TMapped& m : mapped) {
            if (m.SameType) {
                out[m.Held] = fresh.StoredCell(row, m.Fresh);
                continue;
            }
            QString why;
            QVariant converted;
            // A value that cannot be converted to the held field's type becomes an empty cell and
            // does not stop the merge.
            if (!TMemTable::StoredValue(held.Field(m.Held).DataType, fresh.Cell(row, m.Fresh), converted, why))
                converted = QVariant();
            out[m.Held] = converted;
        }
    }

    const QString order = held.SortOrder();
    held.DisableControls();
    held.Close();
    // The sort is off while the rows go in, so that the numbers in `index`, which count rows in
    // the order added, can be used as row numbers for SetRecNo below.
    held.SetSortOrder(QString());
    held.Open();
    held.AppendStoredRows(std::move(cells));
    if (held.RecordCount() > 0) {
        // The current row is found again by key, since its number may have changed. A real key
        // holds the separators even when its parts are blank, so an empty `currentKey` means there
        // was no current row, and the first row is taken.
        auto at = currentKey.isEmpty() ? index.constEnd() : index.constFind(currentKey);
        held.SetRecNo(at != index.constEnd() ? at.value() : 0);
    }
    held.SetSortOrder(order);
    held.EnableControls();
    return true;
}

// The hex values at the line ends are the same colours with the blue byte first, so their outer
// bytes are swapped against the QColor arguments.
QColor TabGreen() { return QColor(0xA0, 0xE6, 0x96); }   // $0096E6A0
QColor TabRed() { return QColor(0xE6, 0xA0, 0x96); }     // $0096A0E6
QColor TabNoDays() { return QColor(0xFF, 0xF5, 0xC8); }  // $00C8F5FF

// First collects the entries into one bucket per day, then compares each day with its row in
// `days`. An invalid or reversed range, a closed entry table or a missing date_out column gives no
// tabs.
std::vector<TDayTab> BuildDayTabs(const TMemTable& entries, const QDate& first, const QDate& last,
                                  bool onlySuccess, const TMemTable* days)
{
    std::vector<TDayTab> tabs;
    if (!first.isValid() || !last.isValid() || last < first || !entries.Active())
        return tabs;
    // Both ends belong to the range: 1 to 3 March is 2 days apart and gives 3 buckets.
    const qint64 span = first.daysTo(last) + 1;
    struct TDay
    {
        int Shown = 0;
        Currency Income, Outcome;
    };
    std::vector<TDay> perDay(static_cast<size_t>(span));
    const int fDate = entries.FindField(QStringLiteral("date_out"));
    const int fDone = entries.FindField(QStringLiteral("done_code"));
    const int fIncome = entries.FindField(QStringLiteral("income"));
    const int fOutcome = entries.FindField(QStringLiteral("outcome"));
    if (fDate < 0)
        return tabs;
    for (int row = 0; row < entries.RecordCount(); ++row) {
        const QDate d = DateOfCell(entries, row, fDate);
        if (!d.isValid() || d < first || d > last)
            continue;
        TDay& day = perDay[size_t(first.daysTo(d))];
        const bool done = fDone >= 0 && IsDone(entries.StoredCell(row, fDone));
        // Whether a tab appears depends on the rows that would be shown, while the sums below take
        // done entries only, whatever `onlySuccess` says.
        if (!onlySuccess || done)
            ++day.Shown;
        if (done) {
            if (fIncome >= 0)
                day.Income += Amount(entries.StoredCell(row, fIncome));
            if (fOutcome >= 0)
                day.Outcome += Amount(entries.StoredCell(row, fOutcome));
        }
    }

    // The day list's rows by date.
    QHash<QDate, int> dayRows;
    int dDate = -1, dIncome = -1, dOutcome = -1;
    if (days && days->Active()) {
        dDate = days->FindField(QStringLiteral("date"));
        dIncome = days->FindField(QStringLiteral("income"));
        dOutcome = days->FindField(QStringLiteral("outcome"));
        for (int row = 0; row < days->RecordCount(); ++row) {
            const QDate d = DateOfCell(*days, row, dDate);
            // The first row of a date is kept when the list repeats it.
            if (d.isValid())
                if (!dayRows.contains(d))
                dayRows.insert(d, row);
        }
    }

    for (qint64 i = 0; i < span; ++i) {
        const TDay& day = perDay[size_t(i)];
        if (day.Shown == 0)
            continue;
        const QDate d = first.addDays(i);
        if (!days || !days->Active()) {
            tabs.push_back({d, TabNoDays()});
            continue;
        }
        const auto row = dayRows.constFind(d);
        // A day that has entries but no row in an open day list gets no tab at all.
        if (row == dayRows.constEnd())
            continue;
        const Currency income = dIncome >= 0 ? Amount3(days->StoredCell(row.value(), dIncome)) : Currency();
        const Currency outcome = dOutcome >= 0 ? Amount3(days->StoredCell(row.value(), dOutcome)) : Currency();
        // The entries are added at full precision and rounded once, so that rounding each of them
        // cannot shift the sum. The comparison is then exact, without CheckDay's tolerance.
        const bool agrees = Round3(day.Income) == income && Round3(day.Outcome) == outcome;
        tabs.push_back({d, agrees ? TabGreen() : TabRed()});
    }
    return tabs;
}

// The same rule by which BuildDayTabs counts shown rows; the two must stay alike, or a tab could
// open on an empty list. Without a done column, `onlySuccess` lets nothing through.
bool EntryOnDay(const TMemTable& entries, int row, int dateField, int doneField, const QDate& day, bool onlySuccess)
{
    if (DateOfCell(entries, row, dateField) != day)
        return false;
    return !onlySuccess || (doneField >= 0 && IsDone(entries.StoredCell(row, doneField)));
}

// `rows` are row numbers of `entries` and are not range-checked here. Entries that are not done
// are skipped, and without a done_code column nothing is added.
TEntryTotals EntryTotals(const TMemTable& entries, const std::vector<int>& rows)
{
    TEntryTotals totals;
    const int fDone = entries.FindField(QStringLiteral("done_code"));
    const int fIncome = entries.FindField(QStringLiteral("income"));
    const int fOutcome = entries.FindField(QStringLiteral("outcome"));
    if (fDone < 0)
        return totals;
    for (int row : rows) {
        if (!IsDone(entries.StoredCell(row, fDone)))
            continue;
        if (fIncome >= 0)
            totals.Income += Amount(entries.StoredCell(row, fIncome));
        if (fOutcome >= 0)
            totals.Outcome += Amount(entries.StoredCell(row, fOutcome));
    }
    return totals;
}

} // namespace history
