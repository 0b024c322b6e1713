/*
 * Keeps a table of rows in memory with a cursor, one edit buffer, a local sort and row marks.
 * Cells lie either in one flat row-by-row array or in an adopted block, which is moved into the
 * array before the first change to a cell or to the set of rows. Callers count rows in display
 * order; an order vector maps each to its storage row, by which cells and marks are kept, so a
 * sort moves neither. Text becomes a typed 64-bit value on its way in, and date cells stay
 * zoneless wall-clock milliseconds until read. The signals to bound controls are held back while
 * controls are disabled.
 */
#include "platform/MemTable.h"

#include "platform/AdoptedCells.h"
#include "platform/MemTableCell.h"
#include "platform/Variant.h"

#include <QDateTime>

#include <algorithm>
#include <numeric>

using MemTableCell::kMsPerDay;

namespace {

// Folds only A to Z, so names that differ in the case of other letters stay different. Field names
// and the names looked up must both go through here, or they would not meet.
QString lowerLatin(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(char16_t(c.unicode() + 32));
    return out;
}

// Only ASCII digits pass, because the callers subtract '0' to get the value; digits of other
// scripts would give wrong numbers.
bool isDateDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads 1..maxDigits digits at `i`.
bool readNumber(QStringView s, qsizetype& i, int minDigits, int maxDigits, int& value)
{
    // Stops after maxDigits and leaves any further digit for the caller, who then finds it where a
    // separator should be. `i` stays advanced even when too few digits were found.
    int n = 0;
    value = 0;
    while (i < s.size() && n < maxDigits && isDateDigit(s[i])) {
        value = value * 10 + (s[i].unicode() - '0');
        ++i;
        ++n;
    }
    return n >= minDigits;
}

// "yyyy-mm-dd", optionally blanks and "hh:mm" or "hh:mm:ss"; blanks around.
bool parseDateTime(QStringView s, QDate& date, QTime& time)
{
    // The time parts start at zero, so a date alone means midnight.
    s = s.trimmed();
    qsizetype i = 0;
    int y, mo, d, h = 0, mi = 0, se = 0;
    // Each bounds check stands before the s[i++] it guards, so a text that ends early fails
    // without being read past its end. The year needs four digits, month and day take one or two:
    // "2024-1-5" passes, "24-1-5" does not.
    if (!readNumber(s, i, 4, 4, y) || i >= s.size() || s[i++] != u'-' || !readNumber(s, i, 1, 2, mo) ||
        i >= s.size() || s[i++] != u'-' || !readNumber(s, i, 1, 2, d))
        return false;
    // After the trim anything left must be a blank and then a time. "2024-01-123" stops here: the
    // day takes "12" and the "3" is no blank.
    if (i < s.size()) {
        if (s[i] != u' ')
            return false;
        while (i < s.size() && s[i] == u' ')
            ++i;
        if (!readNumber(s, i, 1, 2, h) || i >= s.size() || s[i++] != u':' || !readNumber(s, i, 1, 2, mi))
            return false;
        // Seconds may be missing, but whatever follows the minutes must be a colon and digits. The
        // end check below then refuses fractions such as "12:30:45.5".
        if (i < s.size() && (s[i++] != u':' || !readNumber(s, i, 1, 2, se)))
            return false;
        if (i != s.size())
            return false;
    }
    date = QDate(y, mo, d);
    time = QTime(h, mi, se);
    // The digits were only counted so far; this refuses values such as month 13, 30 February or
    // hour 24.
    return date.isValid() && time.isValid();
}

// The server's usual "yyyy-mm-dd hh:mm:ss" as wall-clock milliseconds without the date classes, which a big list
// would ask for every cell; false for any other form (read then by parseDateTime) and for a day that is not.
bool fixedWallClock(QStringView s, qint64& ms)
{
    // The length must be exactly 19, so a text with blanks around it is left to parseDateTime,
    // which trims.
    if (s.size() != 19 || s[4] != u'-' || s[7] != u'-' || s[10] != u' ' || s[13] != u':' || s[16] != u':')
        return false;
    int v[6];
    // Where year, month, day, hour, minute and second start in the fixed form.
    static constexpr int kAt[6] = {0, 5, 8, 11, 14, 17};
    for (int k = 0; k < 6; ++k) {
        const qsizetype at = kAt[k];
        const int digits = k == 0 ? 4 : 2;
        int n = 0;
        for (int j = 0; j < digits; ++j) {
            const QChar c = s[at + j];
            if (!isDateDigit(c))
                return false;
            n = n * 10 + (c.unicode() - '0');
        }
        v[k] = n;
    }
    const int y = v[0], mo = v[1], d = v[2];
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is checked before it indexes kDays, so the order of these conditions matters.
    // February gets its 29th day from the leap flag.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0) || v[3] > 23 ||
        v[4] > 59 || v[5] > 59)
        return false;
    // The Julian day of a Gregorian date.
    const int a = (14 - mo) / 12;
    // Counts years from March, so the leap day falls at the end of the counted year and month
    // lengths follow one formula. For 2000-01-01: a = 1, yy = 6799, mm = 10, which gives day
    // 2451545, the same number as QDate::toJulianDay. The two ways of reading a date must agree on
    // this scale.
    const qint64 yy = y + 4800 - a, mm = mo + 12 * a - 3;
    const qint64 day = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    ms = day * kMsPerDay + (v[3] * 3600 + v[4] * 60 + v[5]) * qint64(1000);
    return true;
}

// Builds a local-time QDateTime from the parts; `out` is left as it was when the text does not
// parse.
bool parseDateTime(QStringView s, QDateTime& out)
{
    QDate date;
    QTime time;
    if (!parseDateTime(s, date, time))
        return false;
    out = QDateTime(date, time);
    return true;
}

// Packs date and time as milliseconds counted from midnight of Julian day 0, with no time zone,
// just as fixedWallClock does.
QVariant wallClock(QDate date, QTime time)
{
    return MemTableCell::TypedCell(TFieldType::DateTime, date.toJulianDay() * kMsPerDay + time.msecsSinceStartOfDay());
}

// Points into the variant itself, so no string is copied; the pointer holds only while `v` lives
// unchanged. Only an exact QString counts, not types that could be converted to one.
const QString* textOf(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<QString>() ? static_cast<const QString*>(v.constData()) : nullptr;
}

// Bool is left out on purpose of the callers' own branches, as are floating types: each is
// converted by other rules.
bool isIntegerType(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QString quoted(const QVariant& v) { return QLatin1Char('\'') + v.toString() + QLatin1Char('\''); }

// Lets a method that returns a reference answer "null" for a field out of range; the object must
// outlive the call.
const QVariant kNull;

} // namespace

// Turns text into the one 64-bit form of its type: the number itself, the raw scaled decimal,
// wall-clock milliseconds, or 0 and 1. On false `error` holds a message for the user; types
// without such a form always fail.
bool MemTableCell::TypedFromText(TFieldType type, QStringView text, qint64& value, QString& error)
{
    // A lambda, so the quoted copy is built only when a message is needed and good cells cost no
    // string.
    const auto quotedText = [&] { return QLatin1Char('\'') + text.toString() + QLatin1Char('\''); };
    switch (type) {
    case TFieldType::Largeint: {
        const QStringView t = text.trimmed();
        // A plain number of up to eighteen digits is read here; anything else as the text conversion reads it.
        if (!t.isEmpty() && t.size() <= 19) {
            qsizetype i = t[0] == u'-' || t[0] == u'+' ? 1 : 0;
            qint64 v = 0;
            for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i)
                v = v * 10 + (t[i].unicode() - '0');
            const qsizetype digits = i - (t[0] == u'-' || t[0] == u'+' ? 1 : 0);
            // The whole text must be consumed and hold at least one digit, so a lone "-" or "12a"
            // goes on to the conversion below and fails there.
            if (i == t.size() && digits > 0 && digits <= 18) {
                value = t[0] == u'-' ? -v : v;
                return true;
            }
        }
        bool ok = false;
        // A number outside the 64-bit range is reported here as not being an integer.
        value = t.toLongLong(&ok);
        if (!ok)
            error = quotedText() + QStringLiteral(" не является целым числом");
        return ok;
    }
    case TFieldType::Decimal:
        if (const std::optional<Decimal> d = Decimal::parse(text)) {
            value = d->raw();
            return true;
        }
        error = quotedText() + QStringLiteral(" не является числом");
        return false;
    case TFieldType::DateTime: {
        // The fixed form is tried first for speed; everything else, such as one-digit months or a
        // missing time, takes the slower reader, which ends on the same scale.
        if (fixedWallClock(text, value))
            return true;
        QDate date;
        QTime time;
        if (!parseDateTime(text, date, time)) {
            error = quotedText() + QStringLiteral(" не является датой и временем");
            return false;
        }
        value = date.toJulianDay() * kMsPerDay + time.msecsSinceStartOfDay();
        return true;
    }
    case TFieldType::Boolean: {
        const QStringView t = text.trimmed();
        if (t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1" || t.compare(u"false", Qt::CaseInsensitive) == 0 ||
            t == u"0") {
            value = t.compare(u"true", Qt::CaseInsensitive) == 0 || t == u"1" ? 1 : 0;
            return true;
        }
        error = quotedText() + QStringLiteral(" не является логическим значением");
        return false;
    }
    default:
        error = QStringLiteral("Поле не числовое");
        return false;
    }
}

// The inverse of TypedValue: wraps the 64-bit form in the variant a cell stores. A type without
// such a form gives an invalid variant, which the table treats as null.
QVariant MemTableCell::TypedCell(TFieldType type, qint64 value)
{
    switch (type) {
    case TFieldType::Largeint: return QVariant(qlonglong(value));
    case TFieldType::Decimal: return QVariant::fromValue(Decimal::fromRaw(value));
    case TFieldType::Boolean: return QVariant(value != 0);
    case TFieldType::DateTime: return QVariant::fromValue(TWallClock{value});
    default: return QVariant();
    }
}

// Returns false for a null cell and leaves `value` alone, so callers must test the result and not
// look for a zero.
bool MemTableCell::TypedValue(TFieldType type, const QVariant& cell, qint64& value)
{
    if (!cell.isValid())
        return false;
    switch (type) {
    case TFieldType::Largeint: value = cell.toLongLong(); return true;
    case TFieldType::Decimal: value = cell.value<Decimal>().raw(); return true;
    case TFieldType::Boolean: value = cell.toBool() ? 1 : 0; return true;
    case TFieldType::DateTime:
        // The milliseconds are read through a raw pointer below, so the exact type must be proved
        // first; the other types go through converting accessors.
        if (cell.metaType() != QMetaType::fromType<TWallClock>())
            return false;
        value = static_cast<const TWallClock*>(cell.constData())->Ms;
        return true;
    default: return false;
    }
}

TMemTable::TMemTable(QObject* parent) : QObject(parent) {}
TMemTable::~TMemTable() = default;

// ---- Structure --------------------------------------------------------------------------

void TMemTable::SetFieldDefs(std::vector<TFieldDef> defs)
{
    // A new structure drops everything tied to the old fields: rows, marks, edit buffer, sort and
    // number-text flags. The table ends up inactive and must be opened before rows can be added.
    beginReset();
    dropRows();
    FCells.shrink_to_fit();
    FMarks.clear();
    FOrder.clear();
    FBuffer.clear();
    FMarkedCount = 0;
    FSortField = -1;
    FSortAscending = true;
    FFields = std::move(defs);
    // This flag vector and FLowerNames run parallel to FFields and are indexed by field number, so
    // they must be rebuilt whenever it changes.
    FNumberTexts.assign(FFields.size(), 0);
    FLowerNames.clear();
    for (const TFieldDef& f : FFields)
        FLowerNames.push_back(lowerLatin(f.Name));
    FState = TState::Inactive;
    FCur = -1;
    FEof = true;
    endReset();
}

const TFieldDef& TMemTable::Field(int field) const
{
    // Also called by other methods just for this check, with the result ignored: it throws before
    // they index a per-field vector.
    if (field < 0 || field >= FieldCount())
        throw EMemTable(QStringLiteral("В таблице нет поля с номером %1").arg(field));
    return FFields[size_t(field)];
}

void TMemTable::SetDisplayLabel(int field, const QString& label)
{
    Field(field);
    FFields[size_t(field)].DisplayLabel = label;
}

int TMemTable::FindField(const QString& name) const
{
    const QString key = lowerLatin(name);
    // Runs from the end, so of several fields with the same name the last one is found.
    for (int i = FieldCount() - 1; i >= 0; --i)
        if (FLowerNames[size_t(i)] == key)
            return i;
    return -1;
}

int TMemTable::FieldByName(const QString& name) const
{
    const int i = FindField(name);
    if (i < 0)
        throw EMemTable(QStringLiteral("В таблице нет поля \"%1\"").arg(name));
    return i;
}

// ---- Open and close ---------------------------------------------------------------------

void TMemTable::Open()
{
    if (Active())
        return;
    beginReset();
    FState = TState::Browse;
    FCur = FOrder.empty() ? -1 : 0;
    FEof = FOrder.empty();
    endReset();
}

void TMemTable::Close()
{
    // Unlike SetFieldDefs this keeps the fields, the sort and the number-text flags, so rows
    // adopted after reopening are sorted as before.
    beginReset();
    dropRows();
    FMarks.clear();
    FOrder.clear();
    FBuffer.clear();
    FMarkedCount = 0;
    FState = TState::Inactive;
    FCur = -1;
    FEof = true;
    endReset();
}

void TMemTable::ReserveRows(int rows)
{
    // The cell count depends on the number of fields, so the structure has to be set first. It
    // reserves memory only and adds no rows.
    if (rows > 0) {
        FCells.reserve(size_t(rows) * FFields.size());
        FMarks.reserve(size_t(rows));
        FOrder.reserve(size_t(rows));
    }
}

// ---- Rows and cursor --------------------------------------------------------------------

int TMemTable::storageRow(int row) const
{
    // Turns a display row into its storage row; throws when the row is out of range.
    checkRow(row);
    return FOrder[size_t(row)];
}

void TMemTable::checkRow(int row) const
{
    if (row < 0 || row >= RecordCount())
        throw EMemTable(QStringLiteral("В таблице нет строки с номером %1").arg(row));
}

void TMemTable::setCurrent(int row)
{
    // Staying on the same row number sends no signal. Callers that put another record under the
    // same number set FCur to -1 first.
    if (row == FCur)
        return;
    FCur = row;
    if (!ControlsDisabled())
        emit currentChanged(row);
}

void TMemTable::SetRecNo(int row)
{
    // Choosing a row ends the end-of-table state, so Next moves on from here.
    checkRow(row);
    FEof = false;
    setCurrent(row);
}

bool TMemTable::First()
{
    // With no rows the cursor is -1 and the end flag is set at once, so a First and Next loop
    // never enters its body.
    FEof = FOrder.empty();
    setCurrent(FEof ? -1 : 0);
    return !FEof;
}

bool TMemTable::Next()
{
    if (FEof)
        return false;
    // At the end the cursor stays on the last row and only the flag changes. With three rows and
    // the cursor on 2, Next returns false and row 2 remains current.
    if (FCur + 1 >= RecordCount()) {
        FEof = true;
        return false;
    }
    setCurrent(FCur + 1);
    return true;
}

QVariant TMemTable::fromStored(const QVariant& value)
{
    // Only wall-clock cells need rebuilding, into a local-time QDateTime; other values go out as
    // stored.
    if (value.metaType() != QMetaType::fromType<TWallClock>())
        return value;
    const qint64 ms = static_cast<const TWallClock*>(value.constData())->Ms;
    return QDateTime(QDate::fromJulianDay(ms / kMsPerDay), QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay)));
}

bool TMemTable::toStored(TFieldType type, const QVariant& value, QVariant& out, QString& error)
{
    if (type == TFieldType::DateTime) {
        // Date text goes straight to milliseconds without a QDateTime between, so the clock time
        // is kept as written, whatever the local time zone does. Blank text goes to ConvertValue
        // below, which makes it null.
        if (const QString* text = textOf(value); text && !QStringView(*text).trimmed().isEmpty()) {
            qint64 ms = 0;
            if (!MemTableCell::TypedFromText(type, *text, ms, error))
                return false;
            out = MemTableCell::TypedCell(type, ms);
            return true;
        }
        if (!ConvertValue(type, value, out, error))
            return false;
        if (out.isValid()) {
            // A moment given in another zone, such as UTC, is moved to local time before the zone
            // is dropped. The stored clock time is then the local one.
            const QDateTime local = out.toDateTime().toLocalTime();
            out = wallClock(local.date(), local.time());
        }
        return true;
    }
    return ConvertValue(type, value, out, error);
}

QVariant TMemTable::Value(int field) const
{
    Field(field);
    // While a row is being edited or inserted its values come from the buffer, so unposted changes
    // are visible here but not through Cell.
    if (FState == TState::Edit || FState == TState::Insert)
        return fromStored(FBuffer[size_t(field)]);
    if (FCur < 0)
        throw EMemTable(QStringLiteral("В таблице не выбрана строка"));
    return Cell(FCur, field);
}

QVariant TMemTable::Cell(int row, int field) const
{
    const int s = storageRow(row);
    // A field out of range reads as null, while a row out of range has already thrown above.
    if (field < 0 || field >= FieldCount())
        return QVariant();
    return fromStored(storedValue(s, field));
}

bool TMemTable::IsNull(int row, int field) const
{
    const int s = storageRow(row);
    if (field < 0 || field >= FieldCount())
        return true;
    // For a typed adopted field the answer comes from the typed value, without making a variant.
    if (FAdopted && FAdopted->TypedField(field)) {
        qint64 value = 0;
        return !FAdopted->Typed(s, field, value);
    }
    return !storedValue(s, field).isValid();
}

bool TMemTable::CellNumber(int row, int field, qint64& value) const
{
    // False means null, an unknown field or a type with no 64-bit form. A decimal comes back raw,
    // that is scaled, and a date as wall-clock milliseconds.
    const int s = storageRow(row);
    if (field < 0 || field >= FieldCount() || !MemTableCell::IsTyped(FFields[size_t(field)].DataType))
        return false;
    if (FAdopted)
        return FAdopted->Typed(s, field, value);
    return MemTableCell::TypedValue(FFields[size_t(field)].DataType, FCells[size_t(s) * FFields.size() + size_t(field)],
                                    value);
}

bool TMemTable::CellWallClock(int row, int field, QDate& date, QTime& time) const
{
    qint64 ms = 0;
    // Adopted cells are asked for the typed value here, since stored() would ask for the field's
    // whole column of variants.
    if (FAdopted) {
        const int s = storageRow(row);
        if (field < 0 || field >= FieldCount() || FFields[size_t(field)].DataType != TFieldType::DateTime ||
            !FAdopted->Typed(s, field, ms))
            return false;
    } else {
        const QVariant& v = stored(row, field);
        if (v.metaType() != QMetaType::fromType<TWallClock>())
            return false;
        ms = static_cast<const TWallClock*>(v.constData())->Ms;
    }
    date = QDate::fromJulianDay(ms / kMsPerDay);
    time = QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay));
    return true;
}

const QVariant& TMemTable::stored(int row, int field) const
{
    // Hands out a reference into the table's cells, so it must not be kept across anything that
    // adds, removes or takes over rows.
    const int s = storageRow(row);
    if (field < 0 || field >= FieldCount())
        return kNull;
    if (FAdopted)
        return FAdopted->StoredColumn(field)[size_t(s)];
    return FCells[size_t(s) * FFields.size() + size_t(field)];
}

QVariant TMemTable::storedValue(int storage, int field) const
{
    // Takes a storage row that is already mapped and checked, unlike stored(), which takes a
    // display row.
    if (FAdopted)
        return FAdopted->Stored(storage, field);
    return FCells[size_t(storage) * FFields.size() + size_t(field)];
}

TMemTable::TColumnCells TMemTable::columnCells(int field) const
{
    // Gives the start of a column and the step between rows. An adopted column is contiguous, so
    // the step is 1; own cells lie row by row, so with 4 fields the cell of field 2 in storage row
    // 3 is at 2 + 3 * 4 = 14.
    if (FAdopted)
        return {FAdopted->StoredColumn(field).data(), 1};
    return {FCells.data() + field, FFields.size()};
}

void TMemTable::dropRows()
{
    // The flag and the adopted block change together under the lock that ownCells also takes.
    std::lock_guard<std::mutex> lock(FOwnLock);
    FAdoptedLive.store(false, std::memory_order_release);
    FAdopted.reset();
    FCells.clear();
}

void TMemTable::ownCells()
{
    // The usual case, nothing adopted, costs one atomic read and no lock.
    if (!FAdoptedLive.load(std::memory_order_acquire))
        return;
    std::lock_guard<std::mutex> lock(FOwnLock);
    // Checked again under the lock, because another caller may have done the move between the flag
    // test and here.
    if (!FAdopted)
        return;
    FCells.clear();
    FAdopted->MoveInto(FCells);
    FAdopted.reset();
    // Cleared last, with release order: whoever then reads false in ownCells also sees the filled
    // FCells.
    FAdoptedLive.store(false, std::memory_order_release);
}

// Replaces all rows by the given block without copying it cell by cell into FCells. On false
// `error` tells what failed, yet the table still holds the rows the block reports.
bool TMemTable::AdoptRows(IMemTableRowsPtr rows, const std::vector<TAdoptedField>& fields, QString& error)
{
    if (FState == TState::Inactive)
        throw EMemTable(QStringLiteral("Таблица закрыта: с ней ничего нельзя сделать"));
    if (fields.size() != FFields.size())
        throw EMemTable(QStringLiteral("Число полей %1 не равно числу полей таблицы").arg(fields.size()));
    Cancel();
    std::vector<TFieldType> types;
    for (const TFieldDef& f : FFields)
        types.push_back(f.DataType);
    int failedRow = -1;
    // Built before the reset begins, so if this throws the old rows are still in place; only an
    // open edit is lost.
    auto adopted = std::make_unique<TAdoptedCells>(std::move(rows), fields, types, failedRow, error);
    const int count = adopted->RowCount();
    beginReset();
    dropRows();
    FCells.shrink_to_fit();
    FAdopted = std::move(adopted);
    FAdoptedLive.store(true, std::memory_order_release);
    FMarks.assign(size_t(count), 0);
    FMarkedCount = 0;
    FOrder.resize(size_t(count));
    std::iota(FOrder.begin(), FOrder.end(), 0);
    FEof = count == 0;
    // No current row while sorting, so rebuildOrder has none to follow and setCurrent below
    // reports the new one.
    FCur = -1;
    if (FSortField >= 0 && count > 1) {
        // Told nothing: the reset below covers it.
        ++FDisabled;
        rebuildOrder();
        --FDisabled;
    }
    endReset();
    // The cursor goes to the last row in display order, after any sort; with no rows it stays at
    // -1.
    setCurrent(count - 1);
    return failedRow < 0;
}

// ---- Editing ----------------------------------------------------------------------------

void TMemTable::Append()
{
    if (FState == TState::Inactive)
        throw EMemTable(QStringLiteral("Таблица закрыта: с ней ничего нельзя сделать"));
    // An edit still open is posted, not lost. The new row lives only in the buffer until its own
    // Post, so RecordCount and the cursor do not change yet.
    if (FState != TState::Browse)
        Post();
    FBuffer.assign(FFields.size(), QVariant());
    FState = TState::Insert;
}

void TMemTable::Edit()
{
    if (FState == TState::Inactive)
        throw EMemTable(QStringLiteral("Таблица закрыта: с ней ничего нельзя сделать"));
    // A second call during an edit or insert keeps the buffer and the changes in it.
    if (FState != TState::Browse)
        return;
    if (FCur < 0)
        throw EMemTable(QStringLiteral("В таблице не выбрана строка"));
    const int storage = FOrder[size_t(FCur)];
    FBuffer.resize(FFields.size());
    // The buffer takes the stored form, dates as wall clock, so Post can move it back with no
    // conversion.
    for (size_t f = 0; f < FFields.size(); ++f)
        FBuffer[f] = storedValue(storage, int(f));
    FState = TState::Edit;
}

bool TMemTable::ConvertValue(TFieldType type, const QVariant& value, QVariant& out, QString& error)
{
    // Success with an invalid `out` means null. `out` is cleared first, so it does not keep an old
    // value when the conversion fails.
    out = QVariant();
    if (!value.isValid() || Variant::isNull(value))
        return true;
    const QString* text = textOf(value);
    // Blank text counts as null for the types that must parse it; String and Variant fields keep
    // it as text.
    if (text && type != TFieldType::String && type != TFieldType::Variant && QStringView(*text).trimmed().isEmpty())
        return true;

    switch (type) {
    case TFieldType::Largeint: {
        if (isIntegerType(value)) {
            out = value.toLongLong();
            return true;
        }
        if (text) {
            qint64 v = 0;
            if (!MemTableCell::TypedFromText(type, *text, v, error))
                return false;
            out = qlonglong(v);
            return true;
        }
        bool ok = false;
        qlonglong v = 0;
        if (value.metaType() == QMetaType::fromType<bool>())
            v = value.toBool() ? 1 : 0, ok = true;
        else if (value.metaType() == QMetaType::fromType<Decimal>()) {
            const Decimal d = value.value<Decimal>();
            // A decimal is taken only when it is whole: 12 leaves no remainder by Scale, 12.5 does
            // and is refused. Floating values match no branch and fail as well.
            ok = d.raw() % Decimal::Scale == 0;
            v = d.raw() / Decimal::Scale;
        }
        if (!ok) {
            error = quoted(value) + QStringLiteral(" не является целым числом");
            return false;
        }
        out = v;
        return true;
    }
    case TFieldType::Decimal: {
        // Each branch may leave this empty, and the one check after them reports the failure.
        std::optional<Decimal> d;
        if (value.metaType() == QMetaType::fromType<Decimal>())
            d = value.value<Decimal>();
        else if (Variant::isCurrency(value))
            d = Decimal::fromCurrency(value.value<Currency>());
        else if (isIntegerType(value))
            d = Decimal::fromInt(value.toLongLong());
        else if (text) {
            qint64 raw = 0;
            if (!MemTableCell::TypedFromText(type, *text, raw, error))
                return false;
            d = Decimal::fromRaw(raw);
        }
        else if (value.metaType() == QMetaType::fromType<double>() ||
                 value.metaType() == QMetaType::fromType<float>())
            d = Decimal::parse(QString::number(value.toDouble(), 'f', Decimal::Decimals));
        if (!d) {
            error = quoted(value) + QStringLiteral(" не является числом");
            return false;
        }
        out = QVariant::fromValue(*d);
        return true;
    }
    case TFieldType::DateTime: {
        QDateTime dt;
        if (value.metaType() == QMetaType::fromType<QDateTime>())
            dt = value.toDateTime();
        else if (value.metaType() == QMetaType::fromType<QDate>())
            dt = QDateTime(value.toDate(), QTime(0, 0));
        else if (text)
            parseDateTime(*text, dt);
        // The result of parseDateTime is not needed: text that fails to parse leaves `dt` invalid,
        // and this check catches it.
        if (!dt.isValid()) {
            error = quoted(value) + QStringLiteral(" не является датой и временем");
            return false;
        }
        out = dt;
        return true;
    }
    case TFieldType::Boolean: {
        if (value.metaType() == QMetaType::fromType<bool>()) {
            out = value;
            return true;
        }
        // Any integer other than zero is true, but text must be "1", "0", "true" or "false", so
        // the number 2 is accepted and the text "2" is not.
        if (isIntegerType(value)) {
            out = value.toLongLong() != 0;
            return true;
        }
        if (text) {
            qint64 v = 0;
            if (!MemTableCell::TypedFromText(type, *text, v, error))
                return false;
            out = v != 0;
            return true;
        }
        error = quoted(value) + QStringLiteral(" не является логическим значением");
        return false;
    }
    case TFieldType::String:
        if (text)
            out = value;
        else if (value.metaType() == QMetaType::fromType<Decimal>())
            out = value.value<Decimal>().toPlainString();
        else if (value.canConvert<QString>())
            out = value.toString();
        else {
            error = QStringLiteral("Значение типа %1 не является текстом").arg(QString::fromLatin1(value.typeName()));
            return false;
        }
        return true;
    // Kept exactly as given, with its own type; such mixed columns are why compareVariants has a
    // fallback.
    case TFieldType::Variant:
        out = value;
        return true;
    }
    return true;
}

bool TMemTable::SetValue(int field, const QVariant& value, QString& error)
{
    const TFieldDef& f = Field(field);
    if (FState != TState::Edit && FState != TState::Insert)
        throw EMemTable(QStringLiteral("Строка таблицы не открыта для правки"));
    QVariant v;
    // Converted into a local first, so a refused value leaves the buffer as it was.
    if (!toStored(f.DataType, value, v, error))
        return false;
    FBuffer[size_t(field)] = std::move(v);
    return true;
}

void TMemTable::SetValue(int field, const QVariant& value)
{
    QString error;
    if (!SetValue(field, value, error))
        throw EMemTable(error);
}

// Writes past the edit buffer and without conversion, so `cell` must already be in stored form, a
// date as TWallClock. The row keeps its place even if this field is the sort field.
void TMemTable::SetStoredCell(int row, int field, const QVariant& cell)
{
    checkRow(row);
    Field(field);
    if (FAdoptedLive.load(std::memory_order_acquire)) {
        // `cell` may be one this table handed out, which taking the cells over lets go.
        const QVariant value = cell;
        ownCells();
        FCells[size_t(storageRow(row)) * FFields.size() + size_t(field)] = value;
    } else {
        FCells[size_t(storageRow(row)) * FFields.size() + size_t(field)] = cell;
    }
    if (!ControlsDisabled())
        emit rowChanged(row);
}

void TMemTable::AppendStoredRows(std::vector<QVariant>&& cells)
{
    if (FState == TState::Inactive)
        throw EMemTable(QStringLiteral("Таблица закрыта: с ней ничего нельзя сделать"));
    if (FState != TState::Browse)
        Post();
    // The cells come row by row in field order and in stored form; nothing here converts them.
    const size_t width = FFields.size();
    if (width == 0 || cells.empty())
        return;
    // Ten cells for four fields would leave a broken last row and shift every later one, so the
    // load is refused as a whole.
    if (cells.size() % width != 0)
        throw EMemTable(QStringLiteral("Число ячеек %1 не делится на число полей таблицы").arg(cells.size()));
    appendRows(int(cells.size() / width), [&] {
        if (FCells.empty())
            FCells = std::move(cells);   // the whole load in one go: no second copy of every cell
        else
            FCells.insert(FCells.end(), std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
    });
}

void TMemTable::AppendEmptyRows(int count)
{
    if (FState == TState::Inactive)
        throw EMemTable(QStringLiteral("Таблица закрыта: с ней ничего нельзя сделать"));
    if (FState != TState::Browse)
        Post();
    const size_t width = FFields.size();
    if (width == 0 || count <= 0)
        return;
    // The new cells are invalid variants, that is nulls, until they are filled.
    appendRows(count, [&] { FCells.resize(FCells.size() + size_t(count) * width); });
}

void TMemTable::appendRows(int count, const std::function<void()>& addCells)
{
    // Shared tail of the bulk appends. `addCells` must add exactly `count` rows of cells to
    // FCells, or cells and marks fall out of step.
    const int first = RecordCount();
    // Must come before addCells, which works on FCells; rows still held in the adopted block would
    // otherwise be missing there.
    ownCells();
    if (!ControlsDisabled())
        beginReset();
    addCells();
    for (int i = 0; i < count; ++i) {
        FMarks.push_back(0);
        // FMarks has one entry per storage row, so its size gives the new row's storage number.
        // New rows go to the end of the display order even when a sort is set.
        FOrder.push_back(int(FMarks.size()) - 1);
    }
    FEof = false;
    if (!ControlsDisabled())
        endReset();
    // Moved only after the reset is over, so listeners already know the rows when the cursor
    // reaches the last new one.
    setCurrent(first + count - 1);
}

void TMemTable::Post()
{
    // Both branches write to FCells, so the adopted block has to be taken over first. In browse
    // state Post does nothing.
    if (FState == TState::Insert || FState == TState::Edit)
        ownCells();
    if (FState == TState::Insert) {
        const int storage = int(FMarks.size());
        const int row = RecordCount();
        if (!ControlsDisabled())
            emit rowAboutToInsert(row);
        for (QVariant& v : FBuffer)
            FCells.push_back(std::move(v));
        FMarks.push_back(0);
        FOrder.push_back(storage);
        FBuffer.clear();
        // Back to browse before the signals go out, so a handler that calls Value reads the row
        // and not the emptied buffer.
        FState = TState::Browse;
        FEof = false;
        if (!ControlsDisabled())
            emit rowInserted(row);
        setCurrent(row);
    } else if (FState == TState::Edit) {
        // The row's first cell: storage row 3 with 4 fields covers cells 12 to 15. The order is
        // not rebuilt, so a changed sort value does not move the row.
        const size_t base = size_t(FOrder[size_t(FCur)]) * FFields.size();
        std::move(FBuffer.begin(), FBuffer.end(), FCells.begin() + qsizetype(base));
        FBuffer.clear();
        FState = TState::Browse;
        if (!ControlsDisabled())
            emit rowChanged(FCur);
    }
}

void TMemTable::Cancel()
{
    // An inserted row was never added to the table, so dropping the buffer undoes it fully; the
    // cursor did not move either.
    if (FState == TState::Edit || FState == TState::Insert) {
        FBuffer.clear();
        FState = TState::Browse;
    }
}

void TMemTable::Delete()
{
    if (FState == TState::Inactive)
        throw EMemTable(QStringLiteral("Таблица закрыта: с ней ничего нельзя сделать"));
    // Ends an open edit or insert first. After Append the new row is dropped and the row under the
    // cursor is deleted too.
    Cancel();
    if (FCur < 0)
        throw EMemTable(QStringLiteral("В таблице не выбрана строка"));
    const int row = FCur;
    const int storage = FOrder[size_t(row)];
    ownCells();
    if (!ControlsDisabled())
        emit rowAboutToRemove(row);
    const size_t n = FFields.size();
    FCells.erase(FCells.begin() + qsizetype(size_t(storage) * n), FCells.begin() + qsizetype(size_t(storage + 1) * n));
    FMarkedCount -= FMarks[size_t(storage)] ? 1 : 0;
    FMarks.erase(FMarks.begin() + storage);
    FOrder.erase(FOrder.begin() + row);
    // Storage rows above the removed one slide down by one, so their numbers must follow. Deleting
    // display row 1 from the order {2, 0, 1} leaves {2, 1}, which becomes {1, 0}.
    for (int& s : FOrder)
        if (s > storage)
            --s;
    if (!ControlsDisabled())
        emit rowRemoved(row);
    // Another record may now stand under the same number; clearing the cursor makes setCurrent
    // report it. After deleting the last of three rows it goes to row 1.
    FCur = -1;
    if (FOrder.empty())
        FEof = true;
    setCurrent(FOrder.empty() ? -1 : std::min(row, RecordCount() - 1));
}

// ---- Bound controls ---------------------------------------------------------------------

void TMemTable::DisableControls()
{
    // Calls nest: only the first announces a reset and only the matching last EnableControls
    // finishes it. Changes in between send no signals of their own, so controls must read
    // everything again.
    if (FDisabled++ == 0)
        emit tableAboutToReset();
}

void TMemTable::EnableControls()
{
    // A surplus call is ignored, so the count cannot go below zero.
    if (FDisabled == 0)
        return;
    if (--FDisabled == 0)
        emit tableReset();
}

void TMemTable::beginReset()
{
    // Silent while controls are disabled, because the outer pair of signals already covers the
    // change. Must be paired with endReset under the same disabled state.
    if (!ControlsDisabled())
        emit tableAboutToReset();
}

void TMemTable::endReset()
{
    if (!ControlsDisabled())
        emit tableReset();
}

// ---- Local sort -------------------------------------------------------------------------

QString TMemTable::SortOrder() const
{
    // Gives the form that SetSortOrder reads back; an empty string means storage order.
    if (FSortField < 0)
        return QString();
    return QLatin1Char('[') + FFields[size_t(FSortField)].Name +
           (FSortAscending ? QStringLiteral("] ASC") : QStringLiteral("] DESC"));
}

void TMemTable::SetSortOrder(const QString& order)
{
    const QString t = order.trimmed();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    int field = -1;
    bool ascending = true;
    // Needs a name between the brackets. For "[Price] DESC" the closing bracket is at 6, so the
    // name is the 5 characters from 1 and the rest, trimmed, is the direction; no direction means
    // ascending.
    if (t.startsWith(QLatin1Char('[')) && close > 1) {
        field = FindField(t.mid(1, close - 1));
        const QString dir = t.mid(close + 1).trimmed();
        if (dir.compare(u"DESC", Qt::CaseInsensitive) == 0)
            ascending = false;
        else if (!dir.isEmpty() && dir.compare(u"ASC", Qt::CaseInsensitive) != 0)
            field = -1;
    }
    // An empty text, an unknown field or a bad direction removes the sort and brings back storage
    // order, with no error.
    if (field < 0) {
        if (FSortField >= 0) {
            FSortField = -1;
            rebuildOrder();
        }
        return;
    }
    SortByField(field, ascending);
}

void TMemTable::SortByField(int field, bool ascending)
{
    Field(field);
    FSortField = field;
    FSortAscending = ascending;
    rebuildOrder();
}

void TMemTable::SetNumberTexts(int field, bool on)
{
    Field(field);
    if (bool(FNumberTexts[size_t(field)]) == on)
        return;
    FNumberTexts[size_t(field)] = on ? 1 : 0;
    // The flag changes only how texts are compared, so other fields need no new order.
    if (field == FSortField)
        rebuildOrder();
}

bool TMemTable::NumberTexts(int field) const
{
    Field(field);
    return FNumberTexts[size_t(field)] != 0;
}

namespace {

// Nulls first; numbers by value; texts ignoring case, then with case.
int compareVariants(const QVariant& a, const QVariant& b)
{
    // A null against a value gives 0 - 1 = -1, two nulls give 0.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    const QString* ta = textOf(a);
    const QString* tb = textOf(b);
    if (ta && tb) {
        // Case decides only between texts that are otherwise equal, so the order does not depend
        // on which came first.
        const int c = ta->compare(*tb, Qt::CaseInsensitive);
        return c != 0 ? c : ta->compare(*tb, Qt::CaseSensitive);
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    // Reached when the two values have no order between them, such as types that cannot be
    // compared; their texts decide.
    const QString sa = a.toString(), sb = b.toString();
    const int c = sa.compare(sb, Qt::CaseInsensitive);
    return c != 0 ? c : sa.compare(sb, Qt::CaseSensitive);
}

} // namespace

void TMemTable::rebuildOrder()
{
    // Remembers the current record by storage row, as its display row is about to change.
    const int current = FCur >= 0 && FCur < RecordCount() ? FOrder[size_t(FCur)] : -1;
    if (!ControlsDisabled())
        emit orderAboutToChange();
    const int n = int(FMarks.size());
    FOrder.resize(size_t(n));
    // Starts from storage order each time, so with a stable sort equal rows keep that order and no
    // trace of an earlier sort remains.
    std::iota(FOrder.begin(), FOrder.end(), 0);
    if (FSortField >= 0 && n > 1) {
        const size_t width = FFields.size();
        const size_t f = size_t(FSortField);
        const TFieldType type = FFields[f].DataType;
        const bool asc = FSortAscending;
        if (MemTableCell::IsTyped(type)) {
            // One integer key per row, nulls below every value.
            std::vector<std::pair<bool, int64_t>> keys(static_cast<size_t>(n));
            for (int s = 0; s < n; ++s) {
                qint64 k = 0;
                // A null leaves the key at {false, 0}, below every {true, value}.
                if (FAdopted ? FAdopted->Typed(s, int(f), k)
                             : MemTableCell::TypedValue(type, FCells[size_t(s) * width + f], k))
                    keys[size_t(s)] = {true, k};
            }
            // Descending swaps the operands and does not reverse the result, so equal rows stay in
            // storage order both ways and nulls come last.
            std::stable_sort(FOrder.begin(), FOrder.end(), [&](int x, int y) {
                return asc ? keys[size_t(x)] < keys[size_t(y)] : keys[size_t(y)] < keys[size_t(x)];
            });
        } else if (FNumberTexts[f] != 0) {
            // Nulls, then the texts that read as numbers by value, then the rest as texts.
            const TColumnCells cells = columnCells(int(f));
            std::vector<std::pair<int, int64_t>> keys(static_cast<size_t>(n), {0, 0});
            for (int s = 0; s < n; ++s) {
                const QVariant& v = cells[s];
                if (!v.isValid())
                    continue;
                const QString* text = textOf(v);
                const std::optional<Decimal> number = text ? Decimal::parse(*text) : std::nullopt;
                // Ascending, a null and the texts "10", "9" and "x" come out as null, "9", "10",
                // "x"; compared as texts "10" would stand before "9". Values that are not text
                // fall into the last group.
                keys[size_t(s)] = number ? std::pair<int, int64_t>{1, number->raw()} : std::pair<int, int64_t>{2, 0};
            }
            std::stable_sort(FOrder.begin(), FOrder.end(), [&](int x, int y) {
                const auto& kx = keys[size_t(asc ? x : y)];
                const auto& ky = keys[size_t(asc ? y : x)];
                if (kx != ky)
                    return kx < ky;
                // Equal keys in the first two groups are true ties. In the last group all keys are
                // equal, so the values themselves have to decide.
                if (kx.first != 2)
                    return false;
                const int c = compareVariants(cells[x], cells[y]);
                return asc ? c < 0 : c > 0;
            });
        } else {
            const TColumnCells cells = columnCells(int(f));
            std::stable_sort(FOrder.begin(), FOrder.end(), [&](int x, int y) {
                const int c = compareVariants(cells[x], cells[y]);
                return asc ? c < 0 : c > 0;
            });
        }
    }
    // The order holds every storage row once, so the search finds it. The cursor follows its
    // record to the new number without a currentChanged signal.
    if (current >= 0)
        FCur = int(std::find(FOrder.begin(), FOrder.end(), current) - FOrder.begin());
    if (!ControlsDisabled())
        emit orderChanged();
}

// ---- Marks ------------------------------------------------------------------------------

bool TMemTable::IsMarked(int row) const { return FMarks[size_t(storageRow(row))] != 0; }

void TMemTable::SetMarked(int row, bool marked)
{
    // Marks are kept by storage row, so a record keeps its mark when the order changes.
    uint8_t& m = FMarks[size_t(storageRow(row))];
    // Setting the same state again must not touch FMarkedCount, which has to equal the number of
    // set marks.
    if (bool(m) == marked)
        return;
    m = marked ? 1 : 0;
    FMarkedCount += marked ? 1 : -1;
    if (!ControlsDisabled())
        emit markChanged(row);
}

void TMemTable::SetAllMarked(bool marked)
{
    std::fill(FMarks.begin(), FMarks.end(), marked ? 1 : 0);
    FMarkedCount = marked ? int(FMarks.size()) : 0;
    if (!ControlsDisabled())
        emit allMarksChanged();
}

std::vector<int> TMemTable::MarkedRows() const
{
    // Returns display rows from top to bottom; the numbers are stale after a sort or a deletion.
    std::vector<int> rows;
    for (int r = 0; r < RecordCount(); ++r)
        if (FMarks[size_t(FOrder[size_t(r)])])
            rows.push_back(r);
    return rows;
}
