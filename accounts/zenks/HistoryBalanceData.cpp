#include "accounts/zenks/HistoryBalanceData.h"

#include "platform/Decimal.h"
#include "platform/MemTableModel.h"

#include <QDateTime>
#include <QHash>

#include <thread>

#include <cstdlib>

namespace history {

namespace {

// A decimal's raw value rounded half away from zero to `keep` of its eight decimals, as a count of those units.
int64_t RoundRaw(int64_t raw, int64_t unit)
{
    int64_t q = raw / unit;
    const int64_t r = raw % unit;
    if (std::llabs(r) * 2 >= unit)
        q += raw < 0 ? -1 : 1;
    return q;
}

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
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return Decimal::parse(text);
}

// The merge key of a row is its three cells as stored, compared as whole values with letter case ignored. Texts are
// hashed by their case-folded characters in place, so building the index makes no copies.
// Whether a key cell is compared as text (a text field, or fields of other types on the two sides).
struct TKeyRule
{
    bool AsText[3];

    static size_t TextHash(const QString& text, size_t h)
    {
        for (QChar c : text) {
            // Keys are digits and Latin letters as a rule: their folding is a subtraction, not a table lookup.
            const char16_t u = c.unicode();
            const char16_t folded = u < 0x80 ? char16_t(u >= u'A' && u <= u'Z' ? u + 32 : u) : c.toCaseFolded().unicode();
            h = h * 1099511628211ull ^ folded;
        }
        return h;
    }
    static QString TextOf(const QVariant& v)
    {
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return v.value<Decimal>().toPlainString();
        return v.toString();
    }
    size_t PartHash(const QVariant& v, int k) const
    {
        const size_t seed = 14695981039346656037ull + size_t(k);
        if (!v.isValid())
            return seed;
        if (v.metaType() == QMetaType::fromType<QString>())
            return TextHash(*static_cast<const QString*>(v.constData()), seed);
        if (AsText[k])
            return TextHash(TextOf(v), seed);
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return std::hash<int64_t>()(v.value<Decimal>().raw()) ^ seed;
        if (v.metaType() == QMetaType::fromType<qlonglong>())
            return std::hash<qlonglong>()(*static_cast<const qlonglong*>(v.constData())) ^ seed;
        return std::hash<qlonglong>()(v.toLongLong()) ^ seed;
    }
    bool PartEqual(const QVariant& a, const QVariant& b, int k) const
    {
        if (a.isValid() != b.isValid())
            return false;
        if (!a.isValid())
            return true;
        const QMetaType text = QMetaType::fromType<QString>();
        if (a.metaType() == text && b.metaType() == text) {
            // Equal keys are as a rule the same text: compared as they stand first, without folding each letter.
            const QString& x = *static_cast<const QString*>(a.constData());
            const QString& y = *static_cast<const QString*>(b.constData());
            return x == y || x.compare(y, Qt::CaseInsensitive) == 0;
        }
        const QMetaType whole = QMetaType::fromType<qlonglong>();
        if (!AsText[k] && a.metaType() == whole && b.metaType() == whole)
            return *static_cast<const qlonglong*>(a.constData()) == *static_cast<const qlonglong*>(b.constData());
        if (AsText[k] || a.metaType() != b.metaType())
            return TextOf(a).compare(TextOf(b), Qt::CaseInsensitive) == 0;
        if (a.metaType() == QMetaType::fromType<Decimal>())
            return a.value<Decimal>() == b.value<Decimal>();
        return a.toLongLong() == b.toLongLong();
    }
    size_t Hash(const TMemTable& t, int row, const int (&fields)[3]) const
    {
        size_t h = 0;
        for (int k = 0; k < 3; ++k)
            h = h * 31 + PartHash(t.StoredCell(row, fields[k]), k);
        // Spread into every bit: the index uses the low bits for the bucket and the high ones as its tag.
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return h;
    }
    bool Equal(const TMemTable& a, int rowA, const int (&fieldsA)[3], const TMemTable& b, int rowB,
               const int (&fieldsB)[3]) const
    {
        for (int k = 0; k < 3; ++k)
            if (!PartEqual(a.StoredCell(rowA, fieldsA[k]), b.StoredCell(rowB, fieldsB[k]), k))
                return false;
        return true;
    }
};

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
    return QDate::fromString(v.toString().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

Currency Amount(const QVariant& value)
{
    const std::optional<Decimal> d = DecimalOf(value);
    return d ? Currency::fromRaw(RoundRaw(d->raw(), Decimal::Scale / Currency::Scale)) : Currency();
}

Currency Amount3(const QVariant& value)
{
    const std::optional<Decimal> d = DecimalOf(value);
    return d ? Currency::fromRaw(RoundRaw(d->raw(), Decimal::Scale / 1000) * (Currency::Scale / 1000)) : Currency();
}

Currency Round3(Currency value)
{
    return Currency::fromRaw(RoundRaw(value.raw(), Currency::Scale / 1000) * (Currency::Scale / 1000));
}

QString FormatAmount(Currency value, QChar decimalSeparator)
{
    const std::optional<Decimal> d = Decimal::fromCurrency(value);
    return d ? d->toString(2, 2, decimalSeparator, TMemTableModel::GroupSeparator()) : QString();
}

TDrawVerification CheckDay(const QVariant& starting, const QVariant& income, const QVariant& outcome,
                           const QVariant& ending, std::optional<Currency> previousEnd)
{
    const Currency s = Amount3(starting);
    const Currency computed = s + Amount3(income) - Amount3(outcome);
    const Currency e = Amount3(ending);
    const Currency p = previousEnd ? Round3(*previousEnd) : s;
    const Currency diff = e > computed ? e - computed : computed - e;
    const Currency tolerance = Currency::fromRaw(Currency::Scale / 5);
    return diff <= tolerance && p == s ? TDrawVerification::dvVerifi : TDrawVerification::dvDontVerifi;
}

bool IsDone(const QVariant& doneCode)
{
    bool ok = false;
    const qlonglong code = doneCode.toString().trimmed().toLongLong(&ok);
    return ok && (code == 1 || code == 3);
}

bool MergeEntries(TMemTable& held, const TMemTable& fresh, QString& error)
{
    static const char* const keyNames[] = {"transact", "entry_code", "zenk_corr"};
    int heldKey[3], freshKey[3];
    TKeyRule rule;
    for (int k = 0; k < 3; ++k) {
        const QString name = QLatin1String(keyNames[k]);
        heldKey[k] = held.FindField(name);
        freshKey[k] = fresh.FindField(name);
        if (heldKey[k] < 0 || freshKey[k] < 0) {
            error = QStringLiteral("Поле '%1' не найдено").arg(name);
            return false;
        }
        const TFieldType a = held.Field(heldKey[k]).DataType;
        const TFieldType b = fresh.Field(freshKey[k]).DataType;
        rule.AsText[k] = a != b || (a != TFieldType::Largeint && a != TFieldType::Decimal);
    }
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

    const int heldRows = held.Active() ? held.RecordCount() : 0;
    const int freshRows = fresh.Active() ? fresh.RecordCount() : 0;
    if (!held.Active())
        held.Open();

    // The keys' hashes, on several threads for big tables (the tables are only read).
    std::vector<size_t> heldHash(static_cast<size_t>(heldRows)), freshHash(static_cast<size_t>(freshRows));
    {
        auto hashRows = [&rule](const TMemTable& t, const int (&fields)[3], std::vector<size_t>& out, int begin,
                                int end) {
            for (int row = begin; row < end; ++row)
                out[size_t(row)] = rule.Hash(t, row, fields);
        };
        const int workers = heldRows + freshRows < 20000 ? 1 : 4;
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w) {
            const int hb = heldRows * w / workers, he = heldRows * (w + 1) / workers;
            const int fb = freshRows * w / workers, fe = freshRows * (w + 1) / workers;
            auto job = [&, hb, he, fb, fe] {
                hashRows(held, heldKey, heldHash, hb, he);
                hashRows(fresh, freshKey, freshHash, fb, fe);
            };
            if (w + 1 < workers)
                threads.emplace_back(job);
            else
                job();
        }
        for (std::thread& t : threads)
            t.join();
    }

    // Open addressing over entry ids: a held row's shown row, or heldRows + the place of a row new to `held`.
    size_t capacity = 16;
    while (capacity < size_t(heldRows + freshRows) * 2)
        capacity <<= 1;
    const size_t mask = capacity - 1;
    // Each bucket keeps the upper half of its entry's hash, so most probes settle without reading the cells.
    struct TBucket
    {
        int Id = -1;
        uint32_t Tag = 0;
    };
    std::vector<TBucket> buckets(capacity);
    std::vector<int> newFreshRow;   // per appended row, the fresh row it came from
    auto probe = [&](size_t hash, const TMemTable& t, int row, const int (&fields)[3]) -> int* {
        const uint32_t tag = uint32_t(hash >> 32);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            TBucket& b = buckets[i];
            if (b.Id < 0) {
                b.Tag = tag;
                return &b.Id;
            }
            if (b.Tag != tag)
                continue;
            const bool same = b.Id < heldRows
                                  ? rule.Equal(held, b.Id, heldKey, t, row, fields)
                                  : rule.Equal(fresh, newFreshRow[size_t(b.Id - heldRows)], freshKey, t, row, fields);
            if (same)
                return &b.Id;
        }
    };
    for (int row = 0; row < heldRows; ++row) {
        int* slot = probe(heldHash[size_t(row)], held, row, heldKey);
        if (*slot < 0)
            *slot = row;   // the first of equal held rows takes the new values
    }

    // The held entry each fresh row equals, looked up on several threads while the index holds the held entries
    // alone and is only read: the cells of every pair of equal keys are compared there. An entry of the held rows
    // stands in its key's chain before any free bucket, so a fresh row that equals one finds it first, as the
    // probe below would.
    std::vector<int> heldMatch(size_t(freshRows), -1);
    {
        auto lookUp = [&](int begin, int end) {
            for (int row = begin; row < end; ++row) {
                const size_t hash = freshHash[size_t(row)];
                const uint32_t tag = uint32_t(hash >> 32);
                for (size_t i = hash & mask; buckets[i].Id >= 0; i = (i + 1) & mask)
                    if (buckets[i].Tag == tag && rule.Equal(held, buckets[i].Id, heldKey, fresh, row, freshKey)) {
                        heldMatch[size_t(row)] = buckets[i].Id;
                        break;
                    }
            }
        };
        const int workers = heldRows + freshRows < 20000 ? 1 : 4;
        std::vector<std::thread> threads;
        for (int w = 0; w + 1 < workers; ++w)
            threads.emplace_back(lookUp, freshRows * w / workers, freshRows * (w + 1) / workers);
        lookUp(freshRows * (workers - 1) / workers, freshRows);
        for (std::thread& t : threads)
            t.join();
    }

    // Which fresh row each entry takes its values from: the last of equal rows wins, as overwriting in turn would.
    std::vector<int> source(size_t(heldRows), -1);
    for (int row = 0; row < freshRows; ++row) {
        if (heldMatch[size_t(row)] >= 0) {
            source[size_t(heldMatch[size_t(row)])] = row;
            continue;
        }
        int* slot = probe(freshHash[size_t(row)], fresh, row, freshKey);
        if (*slot < 0) {
            *slot = heldRows + int(newFreshRow.size());
            newFreshRow.push_back(row);
            source.push_back(row);
        } else {
            source[size_t(*slot)] = row;
        }
    }

    // The cells are copied on several threads: each entry is written by one of them only.
    held.DisableControls();
    const int appendedRows = int(newFreshRow.size());
    const int current = held.RecNo();
    // The new rows are added first, unassigned, and filled where they lie with the held ones: their cells are
    // neither built beside the table nor moved into it.
    held.ReserveRows(heldRows + appendedRows);
    held.AppendEmptyRows(appendedRows);
    auto copyCells = [&](int begin, int end) {
        for (int id = begin; id < end; ++id) {
            const int row = source[size_t(id)];
            if (row < 0)
                continue;
            for (const TMapped& m : mapped) {
                QVariant cell;
                if (!m.SameType) {
                    QString why;
                    if (!TMemTable::StoredValue(held.Field(m.Held).DataType, fresh.Cell(row, m.Fresh), cell, why))
                        cell = QVariant();
                }
                held.SetStoredCell(id, m.Held, m.SameType ? fresh.StoredCell(row, m.Fresh) : cell);
            }
        }
    };
    {
        const int ids = heldRows + appendedRows;
        const int workers = ids < 20000 ? 1 : 4;
        std::vector<std::thread> threads;
        for (int w = 0; w + 1 < workers; ++w)
            threads.emplace_back(copyCells, ids * w / workers, ids * (w + 1) / workers);
        copyCells(ids * (workers - 1) / workers, ids);
        for (std::thread& t : threads)
            t.join();
    }

    if (held.RecordCount() > 0)
        held.SetRecNo(current >= 0 ? current : 0);
    // The appended rows take their place in the local sort order; the current entry stays current.
    if (held.SortField() >= 0)
        held.SortByField(held.SortField(), held.SortAscending());
    held.EnableControls();
    return true;
}

QColor TabGreen() { return QColor(0xA0, 0xE6, 0x96); }   // $0096E6A0
QColor TabRed() { return QColor(0xE6, 0xA0, 0x96); }     // $0096A0E6
QColor TabNoDays() { return QColor(0xFF, 0xF5, 0xC8); }  // $00C8F5FF

std::vector<TDayTab> BuildDayTabs(const TMemTable& entries, const QDate& first, const QDate& last,
                                  bool onlySuccess, const TMemTable* days)
{
    std::vector<TDayTab> tabs;
    if (!first.isValid() || !last.isValid() || last < first || !entries.Active())
        return tabs;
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
        if (row == dayRows.constEnd())
            continue;
        const Currency income = dIncome >= 0 ? Amount3(days->StoredCell(row.value(), dIncome)) : Currency();
        const Currency outcome = dOutcome >= 0 ? Amount3(days->StoredCell(row.value(), dOutcome)) : Currency();
        const bool agrees = Round3(day.Income) == income && Round3(day.Outcome) == outcome;
        tabs.push_back({d, agrees ? TabGreen() : TabRed()});
    }
    return tabs;
}

bool EntryOnDay(const TMemTable& entries, int row, int dateField, int doneField, const QDate& day, bool onlySuccess)
{
    if (DateOfCell(entries, row, dateField) != day)
        return false;
    return !onlySuccess || (doneField >= 0 && IsDone(entries.StoredCell(row, doneField)));
}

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
