/*
 * Turns the record stream of an Excel 97-2003 workbook into sheets of cells. The global records
 * come first and yield fonts, number formats, cell styles, shared strings and a list of worksheets
 * with their offsets; a SheetReader then walks each worksheet from its offset, using those tables
 * by reference. Order matters: a cell format can use only the fonts and number formats read before
 * it. One memory budget is charged through both phases and can end the reading with an error. Cell
 * records too short for their fields are skipped, while a stream that stops before its end record
 * is an error.
 */
#include "platform/workbook/BiffInternal.h"
#include "platform/workbook/BiffRecords.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace biff;

namespace {

QString corrupt(const QString& what) { return QStringLiteral("Книга повреждена: %1").arg(what); }

// A view, not a copy: `data` points into the stream's bytes and is valid only while the stream
// lives unchanged.
struct Record {
    uint16_t type = 0;
    const char* data = nullptr;
    int size = 0;
    int at = 0; // of the header
};

// Walks the records of the stream from a position; stops at the end or at a record cut short.
class Records
{
public:
    Records(const QByteArray& stream, int from) : m_stream(stream), m_at(from) {}
    bool Next(Record& r)
    {
        // A header is two 16-bit numbers, the type and the size of the data. Ending exactly at the
        // end of the stream is a normal end; one to three bytes left over count as truncation.
        if (m_at + 4 > m_stream.size()) {
            m_truncated = m_at != m_stream.size();
            return false;
        }
        r.at = m_at;
        r.type = GetU16(m_stream.constData() + m_at);
        r.size = GetU16(m_stream.constData() + m_at + 2);
        // The position stays on the broken record, so further calls fail too. By now `r` has the
        // new type and size but still the old data, so it must not be used after a false result.
        if (m_at + 4 + r.size > m_stream.size()) {
            m_truncated = true;
            return false;
        }
        r.data = m_stream.constData() + m_at + 4;
        m_at += 4 + r.size;
        return true;
    }
    // The type of the next record, 0 at the end.
    uint16_t PeekType() const
    {
        return m_at + 4 <= m_stream.size() ? GetU16(m_stream.constData() + m_at) : 0;
    }
    bool Truncated() const { return m_truncated; }

private:
    const QByteArray& m_stream;
    int m_at;
    bool m_truncated = false;
};

// The caller must have checked that `count` characters are there: `count` bytes, or twice that
// when wide. A narrow character is a code point below 256, so byte 0xE9 becomes U+00E9; the cast
// to uint8_t keeps it from turning negative.
QString chars(const char* p, int count, bool wide)
{
    QString s(count, Qt::Uninitialized);
    QChar* out = s.data();
    if (wide)
        for (int i = 0; i < count; ++i)
            out[i] = QChar(GetU16(p + 2 * i));
    else
        for (int i = 0; i < count; ++i)
            out[i] = QChar(uint8_t(p[i]));
    return s;
}

// A string with a one- or two-byte length, its option byte and possibly rich-text runs and extra data.
bool readString(const char* p, int size, bool shortLength, QString& out, int* used = nullptr)
{
    // Only the characters have to fit in `size`. With a short length, the bytes 03 00 41 42 43
    // give cch = 3, flags = 0 and the text "ABC", and `used` becomes 2 + 3 = 5.
    int at = shortLength ? 1 : 2;
    if (size < at + 1)
        return false;
    const int cch = shortLength ? uint8_t(p[0]) : GetU16(p);
    const uint8_t flags = uint8_t(p[at++]);
    int runs = 0;
    int ext = 0;
    if (flags & 0x08) {
        if (size < at + 2)
            return false;
        runs = GetU16(p + at);
        at += 2;
    }
    if (flags & 0x04) {
        if (size < at + 4)
            return false;
        // Capped at 16 MB so that the value fits an int and the sum for `at` below cannot
        // overflow.
        ext = int(std::min<uint32_t>(GetU32(p + at), 1u << 24));
        at += 4;
    }
    const bool wide = flags & 0x01;
    const int bytes = cch * (wide ? 2 : 1);
    if (size < at + bytes)
        return false;
    out = chars(p + at, cch, wide);
    at += bytes + runs * 4 + ext;
    // The runs and extra data are skipped without being checked, so the sum may pass the end; the
    // caller gets no more than `size`.
    if (used)
        *used = std::min(at, size);
    return true;
}

// The shared strings: the SST record's data and its CONTINUE records, read as one sequence in which a
// string's characters may go on in the next record after an option byte of their own.
class SstReader
{
public:
    explicit SstReader(std::vector<std::pair<const char*, int>> blocks) : m_blocks(std::move(blocks)) {}

    bool Read(std::vector<QString>& out)
    {
        // The first number is not needed; the second says how many strings follow.
        if (!Skip(4))
            return false;
        uint32_t unique = 0;
        if (!U32(unique))
            return false;
        // The announced count is not to be relied on, so it reserves room for at most 2^20
        // strings; a longer table still grows as it is read.
        out.reserve(std::min<uint32_t>(unique, 1u << 20));
        for (uint32_t n = 0; n < unique; ++n) {
            if (AtEnd())
                return true; // fewer strings than announced: the cells that need them read as empty
            uint16_t cch = 0;
            uint8_t flags = 0;
            if (!U16(cch) || !U8(flags))
                return false;
            uint16_t runs = 0;
            uint32_t ext = 0;
            if ((flags & 0x08) && !U16(runs))
                return false;
            if ((flags & 0x04) && !U32(ext))
                return false;
            QString s;
            s.reserve(cch);
            bool wide = flags & 0x01;
            while (s.size() < cch) {
                // Characters that go on in the next block start there with a new option byte,
                // which may change their width. With cch = 10 and 6 narrow characters left in the
                // block, n is 6; if the next block opens with 0x01, the other 4 are wide and take
                // 8 bytes. The block's end is tested here by hand because AtEnd() would step over
                // it unnoticed, and the option byte would be read as text.
                if (m_at == m_blocks[m_block].second) {
                    if (++m_block >= m_blocks.size())
                        return false;
                    m_at = 0;
                    uint8_t again = 0;
                    if (!U8(again))
                        return false;
                    wide = again & 0x01;
                }
                const int left = m_blocks[m_block].second - m_at;
                const int n = std::min<int>(cch - int(s.size()), wide ? left / 2 : left);
                // A wide string with a single byte left in the block gives left / 2 = 0; without
                // this test the loop would never end.
                if (n <= 0)
                    return false;
                s += chars(m_blocks[m_block].first + m_at, n, wide);
                m_at += n * (wide ? 2 : 1);
            }
            // Runs take 4 bytes each. The sum is made in 64 bits, as `ext` alone can fill 32.
            // Unlike characters, these bytes cross into the next block without an option byte.
            if (!Skip(qint64(runs) * 4 + ext))
                return false;
            out.push_back(s);
        }
        return true;
    }

private:
    // Not a plain test: it moves on to the next block that has unread bytes, passing empty ones.
    // That is how numbers and skipped data run across block borders.
    bool AtEnd()
    {
        while (m_block < m_blocks.size() && m_at == m_blocks[m_block].second) {
            ++m_block;
            m_at = 0;
        }
        return m_block >= m_blocks.size();
    }
    bool Byte(uint8_t& b)
    {
        if (AtEnd())
            return false;
        b = uint8_t(m_blocks[m_block].first[m_at++]);
        return true;
    }
    bool U8(uint8_t& v)
    {
        if (m_block < m_blocks.size() && m_at < m_blocks[m_block].second) {
            v = uint8_t(m_blocks[m_block].first[m_at++]);
            return true;
        }
        return Byte(v);
    }
    bool U16(uint16_t& v)
    {
        uint8_t a, b;
        if (!Byte(a) || !Byte(b))
            return false;
        v = uint16_t(a | b << 8);
        return true;
    }
    bool U32(uint32_t& v)
    {
        uint16_t a, b;
        if (!U16(a) || !U16(b))
            return false;
        v = uint32_t(a) | uint32_t(b) << 16;
        return true;
    }
    bool Skip(qint64 n)
    {
        while (n > 0) {
            if (AtEnd())
                return false;
            const int step = int(std::min<qint64>(n, m_blocks[m_block].second - m_at));
            m_at += step;
            n -= step;
        }
        return true;
    }

    std::vector<std::pair<const char*, int>> m_blocks;
    size_t m_block = 0;
    int m_at = 0;
};

struct Font {
    QString name;
    double size = 10;
    bool bold = false;
    bool italic = false;
};

// A worksheet's name and the position of its first record, counted from the start of the stream.
struct SheetEntry {
    QString name;
    uint32_t offset = 0;
};

QString tooLarge(qint64 limit)
{
    // Rounded up to whole megabytes, so a small limit is not shown as 0: 1500000 bytes give 2.
    const qint64 mb = (limit + (1 << 20) - 1) >> 20;
    return QStringLiteral("Книга слишком велика: в памяти она заняла бы больше %1 МБ.").arg(mb);
}

} // namespace

// What the workbook being read takes in memory, against the most it may take.
struct TBiffReadBudget
{
    qint64 limit = 0; // 0: no limit
    qint64 used = 0;
    // Only adds up; reading stops where a caller tests Over().
    void Charge(qint64 bytes) { used += bytes; }
    bool Over() const { return limit > 0 && used > limit; }
};

// Fills one sheet from its part of the stream. It holds only references, so the sheet, the tables
// and the budget must outlive it; the budget is shared, so all sheets count against one limit.
class TBiffReader::SheetReader
{
public:
    SheetReader(TBiffSheet& sheet, const std::vector<QString>& sst, const std::vector<uint32_t>& xfStyles,
                TBiffReadBudget& budget)
        : m_sheet(sheet), m_sst(sst), m_xf(xfStyles), m_budget(budget)
    {
    }

    bool Read(const QByteArray& stream, uint32_t offset, QString& error);

private:
    // Finds or creates the cell and gives it its style; null when the sheet yields no row or cell,
    // which callers must test. The budget is charged by the growth of the vectors' capacity, not
    // per cell: if a row grows from room for 4 cells to 8, four cells are charged, and the next
    // ones that fit cost nothing. Both capacities must therefore be read before the call that may
    // grow them.
    TBiffSheet::Cell* Put(int row, int col, uint16_t xf)
    {
        const size_t rowsHeld = m_sheet.m_rows.capacity();
        TBiffSheet::Row* r = m_sheet.RowAt(row, true);
        if (!r)
            return nullptr;
        const size_t cellsHeld = r->cells.capacity();
        TBiffSheet::Cell* c = TBiffSheet::CellIn(*r, col, true);
        m_budget.Charge(qint64(m_sheet.m_rows.capacity() - rowsHeld) * qint64(sizeof(TBiffSheet::Row))
                        + qint64(r->cells.capacity() - cellsHeld) * qint64(sizeof(TBiffSheet::Cell)));
        if (c)
            c->style = StyleOf(xf);
        return c;
    }
    // A format index past the table falls back to style 0, the pool's default style.
    uint32_t StyleOf(uint16_t xf) const { return xf < m_xf.size() ? m_xf[xf] : 0; }
    // A blank cell in the default style is no cell at all.
    void Blank(int row, int col, uint16_t xf)
    {
        // With the default style nothing is created; a cell already there loses its style but
        // keeps its content.
        if (StyleOf(xf) != 0)
            Put(row, col, xf);
        else if (TBiffSheet::Cell* c = m_sheet.CellAt(row, col, false))
            c->style = 0;
    }
    void Number(int row, int col, uint16_t xf, double v)
    {
        // Put() runs first, so a value that is not finite still leaves a styled cell, only without
        // the number.
        if (TBiffSheet::Cell* c = Put(row, col, xf); c && std::isfinite(v)) {
            c->kind = TBiffCellKind::Number;
            c->number = v;
        }
    }
    // An empty text stays a text: it is what the cell holds, and it is written back as one.
    void Text(int row, int col, uint16_t xf, const QString& s)
    {
        if (TBiffSheet::Cell* c = Put(row, col, xf)) {
            c->kind = TBiffCellKind::Text;
            c->text = CellText(s);
        }
    }
    void Formula(const Record& r);

    TBiffSheet& m_sheet;
    const std::vector<QString>& m_sst;
    const std::vector<uint32_t>& m_xf;
    TBiffReadBudget& m_budget;
    // A formula whose text value comes in the next STRING record; -1: none.
    int m_pendingRow = -1, m_pendingCol = -1;
    // Index into the sheet's formulas. It is not reset with the row, so it means something only
    // while m_pendingRow is set.
    int m_pendingFormula = -1;
};

void TBiffReader::SheetReader::Formula(const Record& r)
{
    // Cleared before the size check, so that a short record cannot leave an earlier formula
    // waiting for a text.
    m_pendingRow = -1;
    if (r.size < 22)
        return;
    const int row = GetU16(r.data), col = GetU16(r.data + 2);
    TBiffSheet::Cell* c = Put(row, col, GetU16(r.data + 4));
    if (!c)
        return;
    const char* value = r.data + 6;
    const uint16_t options = GetU16(r.data + 14);
    const int cce = GetU16(r.data + 20);
    TBiffSheet::Formula f;
    // A deep copy of the whole record, as `r.data` only points into the stream.
    f.record = QByteArray(r.data, r.size);
    // Kept from being writable by option bit 0x0008, by tokens that run past the record, or by
    // tokens that need something outside the cell. The size test must precede the token check,
    // which is given `cce` bytes to read.
    f.writable = !(options & 0x0008) && 22 + cce <= r.size && FormulaTokensStandAlone(r.data + 22, cce);
    c->kind = TBiffCellKind::Formula;
    c->formulaText = false;
    c->number = 0;
    c->text.clear();
    // Two closing 0xFF bytes would make the double a NaN, so no ordinary number is mistaken for
    // this case. Byte 0 then tells the kind of result, and byte 2 holds a boolean's value.
    if (uint8_t(value[6]) == 0xFF && uint8_t(value[7]) == 0xFF) {
        switch (uint8_t(value[0])) {
        case 0: // text, in the STRING record that follows
            c->formulaText = true;
            m_pendingRow = row;
            m_pendingCol = col;
            break;
        case 1:
            c->number = value[2] ? 1 : 0;
            break;
        case 2: // an error value shows as its code
            c->formulaText = true;
            c->text = QStringLiteral("#ERR");
            break;
        default: // empty text
            c->formulaText = true;
            break;
        }
    } else {
        c->number = GetF64(value);
        if (!std::isfinite(c->number))
            c->number = 0;
    }
    // Taken before the push_back below, so the current size is the index the new formula will get.
    c->formula = int(m_sheet.m_formulas.size());
    m_pendingFormula = c->formula;
    m_budget.Charge(qint64(sizeof(TBiffSheet::Formula)) + f.record.size());
    m_sheet.m_formulas.push_back(std::move(f));
}

bool TBiffReader::SheetReader::Read(const QByteArray& stream, uint32_t offset, QString& error)
{
    // Checked while still unsigned: an offset above the int range would turn negative in the cast
    // below.
    if (offset >= uint32_t(stream.size())) {
        error = corrupt(QStringLiteral("лист «%1» вне потока.").arg(m_sheet.Name()));
        return false;
    }
    Records records(stream, int(offset));
    Record r;
    if (!records.Next(r) || r.type != rtBOF || r.size < 4 || GetU16(r.data + 2) != bofWorksheet) {
        // Chart and macro sheets are not worksheets: they stay empty here.
        return true;
    }
    int depth = 0; // inside embedded charts and the like
    while (records.Next(r)) {
        if (r.type == rtBOF) {
            ++depth;
            continue;
        }
        if (r.type == rtEOF) {
            // The worksheet's own end record is met at depth 0. An embedded chart raises the depth
            // to 1 at its BOF, and its EOF only brings it back to 0.
            if (depth-- == 0)
                return true;
            continue;
        }
        if (depth > 0)
            continue;
        const char* d = r.data;
        switch (r.type) {
        case rtNUMBER:
            if (r.size >= 14)
                Number(GetU16(d), GetU16(d + 2), GetU16(d + 4), GetF64(d + 6));
            break;
        case rtRK:
            if (r.size >= 10)
                Number(GetU16(d), GetU16(d + 2), GetU16(d + 4), FromRk(GetU32(d + 6)));
            break;
        case rtMULRK:
            if (r.size >= 6) {
                const int row = GetU16(d), first = GetU16(d + 2);
                // Four bytes of row and first column, six per cell (format and value), and two
                // closing bytes that are not read: a 24-byte record holds (24 - 6) / 6 = 3
                // numbers.
                const int n = (r.size - 6) / 6;
                for (int i = 0; i < n; ++i)
                    Number(row, first + i, GetU16(d + 4 + 6 * i), FromRk(GetU32(d + 6 + 6 * i)));
            }
            break;
        case rtLABELSST:
            if (r.size >= 10) {
                const uint32_t index = GetU32(d + 6);
                Text(GetU16(d), GetU16(d + 2), GetU16(d + 4), index < m_sst.size() ? m_sst[index] : QString());
            }
            break;
        case rtLABEL:
            if (r.size >= 8) {
                QString s;
                if (readString(d + 6, r.size - 6, false, s)) {
                    m_budget.Charge(s.size() * 2);
                    Text(GetU16(d), GetU16(d + 2), GetU16(d + 4), s);
                }
            }
            break;
        case rtBLANK:
            if (r.size >= 6)
                Blank(GetU16(d), GetU16(d + 2), GetU16(d + 4));
            break;
        case rtMULBLANK:
            if (r.size >= 6) {
                const int row = GetU16(d), first = GetU16(d + 2);
                // As for the numbers, but with two bytes per cell, the format alone: 12 bytes hold
                // 3 blanks.
                const int n = (r.size - 6) / 2;
                for (int i = 0; i < n; ++i)
                    Blank(row, first + i, GetU16(d + 4 + 2 * i));
            }
            break;
        case rtBOOLERR:
            if (r.size >= 8) {
                // Byte 7 tells an error from a boolean, and byte 6 is the value. Errors become the
                // same text as a formula's error result.
                if (d[7])
                    Text(GetU16(d), GetU16(d + 2), GetU16(d + 4), QStringLiteral("#ERR"));
                else
                    Number(GetU16(d), GetU16(d + 2), GetU16(d + 4), d[6] ? 1 : 0);
            }
            break;
        case rtFORMULA:
            Formula(r);
            continue; // keeps the pending text
        case rtSTRING:
            if (TBiffSheet::Cell* c = m_pendingRow >= 0 ? m_sheet.CellAt(m_pendingRow, m_pendingCol, false) : nullptr) {
                QString s;
                if (readString(d, r.size, false, s)) {
                    // Both the decoded text and the raw bytes kept with the formula are paid for.
                    m_budget.Charge(s.size() * 2 + r.size);
                    c->text = CellText(s);
                    if (m_pendingFormula >= 0)
                        m_sheet.m_formulas[size_t(m_pendingFormula)].string = QByteArray(d, r.size);
                }
            }
            m_pendingRow = -1;
            continue;
        case rtROW:
            if (r.size >= 16) {
                const int row = GetU16(d);
                // The top bit is a flag, not part of the height. The rest is in twentieths of a
                // point: 400 gives 20.
                const uint16_t height = GetU16(d + 6) & 0x7FFF;
                // A height set by hand, or one the spreadsheet fitted to a larger font: both are kept, as
                // the layer fits no row to its text.
                const uint16_t usual = m_sheet.m_defaultHeight ? m_sheet.m_defaultHeight
                                                               : uint16_t(TBiffSheet::DefaultRowHeight * 20);
                // The comparison uses the default height read so far, so a record that sets it
                // counts only for the rows after it. A height of 0 is ignored.
                if (height > 0 && ((GetU32(d + 12) & 0x40) || height != usual)) {
                    const size_t rowsHeld = m_sheet.m_rows.capacity();
                    m_sheet.SetRowHeight(row, height / 20.0);
                    m_budget.Charge(qint64(m_sheet.m_rows.capacity() - rowsHeld) * qint64(sizeof(TBiffSheet::Row)));
                }
            }
            break;
        case rtCOLINFO:
            if (r.size >= 10) {
                // The last column is cut to the sheet's limit; a range that starts beyond it then
                // sets nothing. Widths are in 1/256 of a character, so 2560 gives 10.
                const int first = GetU16(d), last = std::min<int>(GetU16(d + 2), TBiffSheet::MaxColumns - 1);
                const uint16_t width = GetU16(d + 4);
                for (int c = first; c <= last; ++c)
                    m_sheet.SetColumnWidth(c, width / 256.0);
            }
            break;
        case rtDEFCOLWIDTH:
            if (r.size >= 2)
                m_sheet.m_defaultWidth = std::min<uint16_t>(GetU16(d), 255);
            break;
        case rtDEFAULTROWHEIGHT:
            if (r.size >= 4)
                m_sheet.m_defaultHeight = std::min<uint16_t>(GetU16(d + 2) & 0x7FFF, 409 * 20);
            break;
        case rtMERGEDCELLS:
            if (r.size >= 2) {
                // The smaller of the announced count and what the record can hold: 18 bytes have
                // room for (18 - 2) / 8 = 2 ranges, even if 5 are announced.
                const int n = std::min<int>(GetU16(d), (r.size - 2) / 8);
                for (int i = 0; i < n; ++i) {
                    const char* m = d + 2 + 8 * i;
                    // The record stores both rows before both columns, while the range takes the
                    // first row and column before the last ones; hence the offsets 0, 4, 2, 6.
                    m_sheet.Merge(TCellRange{GetU16(m), GetU16(m + 4), GetU16(m + 2), GetU16(m + 6)});
                }
                // A range, its place in the grid of merges and its mark.
                m_budget.Charge(qint64(n) * qint64(sizeof(TCellRange) + 2 * sizeof(uint32_t)));
            }
            break;
        default:
            break;
        }
        // FORMULA and STRING have left through `continue` and manage the wait themselves. Any
        // other record that gets here, except CONTINUE, ends it, so that a later STRING cannot
        // land in an older formula's cell.
        if (r.type != rtCONTINUE)
            m_pendingRow = -1;
        if (m_budget.Over()) {
            error = tooLarge(m_budget.limit);
            return false;
        }
    }
    // The loop ends here only when the records run out before the sheet's own end record.
    error = corrupt(QStringLiteral("лист «%1» обрывается.").arg(m_sheet.Name()));
    return false;
}

bool TBiffReader::Read(const QByteArray& stream, const std::shared_ptr<TBiffSheet::StylePool>& pool,
                       std::vector<std::unique_ptr<TBiffSheet>>& sheets, int& active, QString& error,
                       qint64 maxBytes)
{
    active = 0;
    TBiffReadBudget budget;
    budget.limit = maxBytes;
    // The stream's own bytes count too, so a file larger than the limit is refused before any
    // record is parsed.
    budget.Charge(stream.size());
    if (budget.Over()) {
        error = tooLarge(maxBytes);
        return false;
    }
    Records records(stream, 0);
    Record r;
    if (!records.Next(r) || r.type != rtBOF || r.size < 4) {
        error = QStringLiteral("Файл не является книгой Excel 97-2003 (.xls).");
        return false;
    }
    if (GetU16(r.data) != 0x0600) {
        error = QStringLiteral("Книга сохранена в формате старее Excel 97 и не читается.");
        return false;
    }
    if (GetU16(r.data + 2) != bofGlobals) {
        error = QStringLiteral("Файл не является книгой Excel 97-2003 (.xls).");
        return false;
    }

    std::vector<Font> fonts;
    QHash<int, QString> formats;
    std::vector<uint32_t> xfStyles;
    std::vector<SheetEntry> entries;
    std::vector<QString> sst;
    // The active tab counts every sheet of the file, charts and macro sheets too, which are not kept.
    int activeTab = 0;
    std::vector<int> tabEntries; // per tab: its index among the kept sheets, -1 when not kept
    bool ended = false;
    while (!ended && records.Next(r)) {
        const char* d = r.data;
        switch (r.type) {
        case rtEOF:
            ended = true;
            break;
        case rtFONT:
            if (r.size >= 16) {
                Font f;
                f.size = GetU16(d) / 20.0;
                f.italic = GetU16(d + 2) & 0x02;
                f.bold = GetU16(d + 6) >= 600;
                readString(d + 14, r.size - 14, true, f.name);
                fonts.push_back(f);
            }
            break;
        case rtFORMAT:
            if (r.size >= 5) {
                QString code;
                if (readString(d + 2, r.size - 2, false, code))
                    formats.insert(GetU16(d), code);
            }
            break;
        case rtXF:
            if (r.size >= 20) {
                TBiffStyle s;
                // Files number the fonts 0 to 3 and then from 5, so index 5 is fonts[4]. An index
                // past the list leaves the style's default font.
                int font = GetU16(d);
                if (font >= 4)
                    --font; // there is no font 4
                if (font >= 0 && size_t(font) < fonts.size()) {
                    const Font& f = fonts[size_t(font)];
                    s.fontName = f.name == TBiffWorkbook::DefaultFontName() ? QString() : f.name;
                    // What a cell's font can be, as the sizes are written.
                    s.fontSize = f.size > 0 ? std::min(std::max(f.size, 1.0), 409.0) : 10;
                    s.bold = f.bold;
                    s.italic = f.italic;
                }
                const int format = GetU16(d + 2);
                // A format defined in the file wins over the built-in one of the same index.
                // "General" is stored as empty, so that it does not make a separate style from one
                // without a format.
                s.numberFormat = formats.contains(format) ? formats.value(format) : BuiltInFormat(format);
                if (s.numberFormat.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                    s.numberFormat.clear();
                const uint8_t align = uint8_t(d[6]);
                // Three values share the byte: 0x1A gives horizontal 2, wrap on and vertical 1.
                // Vertical values above 4 are cut to 4.
                s.hAlign = TCellHAlign(std::min(align & 7, 7));
                s.wrap = align & 0x08;
                s.vAlign = TCellVAlign(std::min((align >> 4) & 7, 4));
                // Four bits per edge, from the lowest up, with line kinds above 13 cut to 13:
                // 0x2011 gives left 1, right 1, top 0 and bottom 2.
                const uint32_t edges = GetU32(d + 10);
                auto line = [](uint32_t v) { return TCellBorder(std::min<uint32_t>(v & 0xF, 13)); };
                s.left = line(edges);
                s.right = line(edges >> 4);
                s.top = line(edges >> 8);
                s.bottom = line(edges >> 12);
                // Cells refer to formats by their position in this list; formats that come out
                // equal share one pool index.
                xfStyles.push_back(pool->Intern(s));
            }
            break;
        case rtWINDOW1:
            if (r.size >= 12)
                activeTab = GetU16(d + 10);
            break;
        case rtBOUNDSHEET:
            // Each tab gets an entry, kept or not, so the active tab's number can be translated.
            // For a chart followed by two worksheets the list is -1, 0, 1, and active tab 2 means
            // sheet 1.
            if (r.size >= 8)
                tabEntries.push_back(uint8_t(d[5]) == 0 ? int(entries.size()) : -1);
            if (r.size >= 8 && uint8_t(d[5]) == 0) {
                SheetEntry e;
                e.offset = GetU32(d);
                readString(d + 6, r.size - 6, true, e.name);
                entries.push_back(e);
            }
            break;
        case rtSST: {
            // The CONTINUE records are taken here, ahead of the main loop, and overwrite `r`; the
            // blocks stay valid because they point into the stream.
            std::vector<std::pair<const char*, int>> blocks{{d, r.size}};
            while (records.PeekType() == rtCONTINUE && records.Next(r))
                blocks.emplace_back(r.data, r.size);
            if (!SstReader(std::move(blocks)).Read(sst)) {
                error = corrupt(QStringLiteral("таблица строк обрывается."));
                return false;
            }
            for (const QString& s : sst)
                budget.Charge(qint64(sizeof(QString)) + s.size() * 2);
            if (budget.Over()) {
                error = tooLarge(maxBytes);
                return false;
            }
            break;
        }
        default:
            break;
        }
    }
    if (!ended) {
        error = corrupt(QStringLiteral("запись обрывается."));
        return false;
    }

    for (const SheetEntry& e : entries) {
        auto sheet = std::unique_ptr<TBiffSheet>(new TBiffSheet(pool));
        sheet->m_name = e.name;
        // On failure the sheets finished before this one remain in `sheets`.
        if (!SheetReader(*sheet, sst, xfStyles, budget).Read(stream, e.offset, error))
            return false;
        sheet->Trim();
        sheets.push_back(std::move(sheet));
    }
    // A tab number out of range, or a tab that was not kept, leaves `active` at 0.
    if (activeTab < int(tabEntries.size()) && tabEntries[size_t(activeTab)] >= 0)
        active = tabEntries[size_t(activeTab)];
    return true;
}
