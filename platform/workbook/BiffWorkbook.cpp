/*
 * Keeps an Excel 97-2003 workbook in memory and edits it. A sheet is sparse: rows, and the cells
 * in them, are vectors sorted by index, and a missing cell reads as empty with style 0. Cells hold
 * only an index into a style pool that the sheets of a workbook share. Setters create rows and
 * cells on demand, and clearing prunes those left with nothing. TBiffReader and TBiffWriter
 * convert between this model and the stream, and the compound file functions wrap the stream into
 * a file.
 */
#include "platform/workbook/BiffWorkbook.h"

#include "platform/Decimal.h"
#include "platform/Variant.h"
#include "platform/workbook/BiffInternal.h"
#include "platform/workbook/BiffRecords.h"
#include "platform/workbook/CompoundFile.h"

#include <QBuffer>
#include <QDateTime>
#include <QHashFunctions>

#include <algorithm>
#include <cmath>

// Equal styles must hash equally, so a field may be mixed in here only if operator== compares it
// too.
size_t qHash(const TBiffStyle& s, size_t seed)
{
    return qHashMulti(seed, s.fontName, s.fontSize, s.bold, s.italic, int(s.hAlign), int(s.vAlign), s.wrap,
                      int(s.left), int(s.right), int(s.top), int(s.bottom), s.numberFormat);
}

namespace {

// Both ends of a range are inclusive, so one cell has equal first and last indexes.
bool validRange(const TCellRange& r)
{
    return r.firstRow >= 0 && r.firstCol >= 0 && r.firstRow <= r.lastRow && r.firstCol <= r.lastCol
        && r.lastRow < TBiffSheet::MaxRows && r.lastCol < TBiffSheet::MaxColumns;
}

} // namespace

TBiffSheet::TBiffSheet(std::shared_ptr<StylePool> styles) : m_styles(std::move(styles)) {}

// A sheet does not know its neighbours, so a caller who renames it has to keep names unique;
// AddSheet does that only for new sheets.
void TBiffSheet::SetName(const QString& name) { m_name = TWorkbook::ValidSheetName(name); }

namespace {

// The item with that key in a vector sorted by key, added in its place when asked. Items mostly come
// in order: the last one, or the next one after it, is found without a search.
template <typename T, typename KeyOf> T* findOrAdd(std::vector<T>& items, int key, bool create, KeyOf keyOf)
{
    if (!items.empty() && keyOf(items.back()) == key)
        return &items.back();
    auto at = items.end();
    if (!items.empty() && keyOf(items.back()) > key) {
        // Searched only when the last key is greater than the wanted one, so the result is never
        // end() and may be read at once. In the other cases `at` stays at the end and the item is
        // appended.
        at = std::lower_bound(items.begin(), items.end(), key, [&](T& x, int k) { return keyOf(x) < k; });
        if (keyOf(*at) == key)
            return &*at;
    }
    if (!create)
        return nullptr;
    T added;
    // keyOf returns a reference, so the key is written through it. The callers have checked the
    // range, so it fits 16 bits.
    keyOf(added) = uint16_t(key);
    // Inserting may move the whole vector: pointers to rows or cells obtained earlier are no
    // longer valid.
    return &*items.insert(at, std::move(added));
}

} // namespace

TBiffSheet::Row* TBiffSheet::RowAt(int row, bool create)
{
    if (row < 0 || row >= MaxRows)
        return nullptr;
    return findOrAdd(m_rows, row, create, [](Row& r) -> uint16_t& { return r.index; });
}

// Casting away const is harmless here, since nothing is added when `create` is false.
const TBiffSheet::Row* TBiffSheet::RowAt(int row) const { return const_cast<TBiffSheet*>(this)->RowAt(row, false); }

TBiffSheet::Cell* TBiffSheet::CellIn(Row& row, int col, bool create)
{
    if (col < 0 || col >= MaxColumns)
        return nullptr;
    return findOrAdd(row.cells, col, create, [](Cell& c) -> uint16_t& { return c.col; });
}

TBiffSheet::Cell* TBiffSheet::CellAt(int row, int col, bool create)
{
    // Both indexes are checked before RowAt may create a row; otherwise a bad column would leave
    // an empty row behind.
    if (!Inside(row, col))
        return nullptr;
    Row* r = RowAt(row, create);
    return r ? CellIn(*r, col, create) : nullptr;
}

const TBiffSheet::Cell* TBiffSheet::CellAt(int row, int col) const
{
    return const_cast<TBiffSheet*>(this)->CellAt(row, col, false);
}

// Drops the cell if it has neither value nor style, then the row if it has neither cells nor a
// height. This keeps the row and column counts tight. Pointers to cells of the row must not be
// used afterwards.
void TBiffSheet::Prune(int row, int col)
{
    const auto r = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                    [](const Row& x, int index) { return x.index < index; });
    if (r == m_rows.end() || r->index != row)
        return;
    auto& cells = r->cells;
    const auto c = std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& x, int at) { return x.col < at; });
    if (c != cells.end() && c->col == col && c->kind == TBiffCellKind::Empty && c->style == 0)
        cells.erase(c);
    if (cells.empty() && r->height == 0)
        m_rows.erase(r);
}

TBiffCellKind TBiffSheet::Kind(int row, int col) const
{
    const Cell* c = CellAt(row, col);
    return c ? c->kind : TBiffCellKind::Empty;
}

QVariant TBiffSheet::Value(int row, int col) const
{
    const Cell* c = CellAt(row, col);
    if (!c)
        return {};
    switch (c->kind) {
    case TBiffCellKind::Empty:
        return {};
    case TBiffCellKind::Text:
        return c->text;
    case TBiffCellKind::Number:
        return c->number;
    case TBiffCellKind::Formula:
        // The result stored with the formula; nothing is calculated here.
        return c->formulaText ? QVariant(c->text) : QVariant(c->number);
    }
    return {};
}

QString TBiffSheet::Text(int row, int col) const
{
    const Cell* c = CellAt(row, col);
    if (!c || !(c->kind == TBiffCellKind::Text || (c->kind == TBiffCellKind::Formula && c->formulaText)))
        return {};
    return c->text;
}

void TBiffSheet::DropFormula(Cell& cell)
{
    // The record stays in m_formulas, unused, until the sheet is read again: indexes keep pointing right.
    cell.formula = -1;
    cell.formulaText = false;
}

void TBiffSheet::SetText(int row, int col, const QString& text)
{
    // Empty text is the same as no value; the cell's style stays.
    if (text.isEmpty()) {
        ClearValue(row, col);
        return;
    }
    if (Cell* c = CellAt(row, col, true)) {
        DropFormula(*c);
        c->kind = TBiffCellKind::Text;
        c->text = text;
        c->number = 0;
    }
}

void TBiffSheet::SetNumber(int row, int col, double value)
{
    // NaN and infinity have no cell form, so they clear the value.
    if (!std::isfinite(value)) {
        ClearValue(row, col);
        return;
    }
    if (Cell* c = CellAt(row, col, true)) {
        DropFormula(*c);
        c->kind = TBiffCellKind::Number;
        c->number = value;
        c->text.clear();
    }
}

// Numbers, dates and booleans become numbers, and the rest goes in as text, so the string "12"
// stays text. A date is stored as its serial only: 1 January 2000 becomes 36526 and shows as a
// date only if the caller also sets a number format.
void TBiffSheet::SetValue(int row, int col, const QVariant& v)
{
    if (!v.isValid() || Variant::isNull(v)) {
        ClearValue(row, col);
        return;
    }
    const QMetaType t = v.metaType();
    if (Variant::isCurrency(v))
        SetNumber(row, col, v.value<Currency>().toDouble());
    else if (t == QMetaType::fromType<Decimal>())
        SetNumber(row, col, v.value<Decimal>().toPlainString().toDouble());
    else if (t == QMetaType::fromType<QDateTime>())
        SetNumber(row, col, biff::DateSerial(v.toDateTime()));
    else if (t == QMetaType::fromType<QDate>())
        SetNumber(row, col, biff::DateSerial(QDateTime(v.toDate(), QTime(0, 0))));
    else if (t == QMetaType::fromType<bool>())
        SetNumber(row, col, v.toBool() ? 1 : 0);
    else if (t == QMetaType::fromType<double>() || t == QMetaType::fromType<float>() || t == QMetaType::fromType<int>()
             || t == QMetaType::fromType<qlonglong>() || t == QMetaType::fromType<uint>()
             || t == QMetaType::fromType<qulonglong>() || t == QMetaType::fromType<short>()
             || t == QMetaType::fromType<ushort>() || t == QMetaType::fromType<long>())
        SetNumber(row, col, v.toDouble());
    else
        SetText(row, col, v.toString());
}

void TBiffSheet::ClearValue(int row, int col)
{
    // Nothing is created just to be cleared. A styled cell survives as Empty, one with style 0 is
    // removed.
    if (Cell* c = CellAt(row, col, false)) {
        DropFormula(*c);
        c->kind = TBiffCellKind::Empty;
        c->text.clear();
        c->number = 0;
        Prune(row, col);
    }
}

TBiffStyle TBiffSheet::Style(int row, int col) const
{
    const Cell* c = CellAt(row, col);
    return m_styles->styles.at(c ? c->style : 0);
}

void TBiffSheet::SetStyle(int row, int col, const TBiffStyle& style)
{
    const uint32_t index = m_styles->Intern(style);
    // Style 0 is what a missing cell has anyway, so setting it creates nothing and may even remove
    // the cell.
    if (Cell* c = CellAt(row, col, index != 0)) {
        c->style = index;
        if (index == 0)
            Prune(row, col);
    }
}

// Hands f a copy of each cell's style and stores the result, so the fields f leaves alone keep
// their values. A range that is not wholly inside the sheet is ignored, not clipped. A style other
// than the default creates a cell at each position, so large ranges cost memory.
template <typename F> void TBiffSheet::ForEachStyle(const TCellRange& range, F f)
{
    if (!validRange(range))
        return;
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstCol; c <= range.lastCol; ++c) {
            TBiffStyle s = Style(r, c);
            f(s, r, c);
            SetStyle(r, c, s);
        }
}

void TBiffSheet::SetStyle(const TCellRange& range, const TBiffStyle& style)
{
    ForEachStyle(range, [&](TBiffStyle& s, int, int) { s = style; });
}

void TBiffSheet::SetBold(const TCellRange& range, bool bold)
{
    ForEachStyle(range, [&](TBiffStyle& s, int, int) { s.bold = bold; });
}

void TBiffSheet::SetFontSize(const TCellRange& range, double points)
{
    if (points <= 0 || points > 409)
        return;
    ForEachStyle(range, [&](TBiffStyle& s, int, int) { s.fontSize = points; });
}

void TBiffSheet::SetHAlign(const TCellRange& range, TCellHAlign align)
{
    ForEachStyle(range, [&](TBiffStyle& s, int, int) { s.hAlign = align; });
}

void TBiffSheet::SetWrap(const TCellRange& range, bool wrap)
{
    ForEachStyle(range, [&](TBiffStyle& s, int, int) { s.wrap = wrap; });
}

void TBiffSheet::SetNumberFormat(const TCellRange& range, const QString& format)
{
    // "General" in any letter case is kept as an empty code, so both spellings lead to the same
    // style.
    const QString code = format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ? QString() : format;
    ForEachStyle(range, [&](TBiffStyle& s, int, int) { s.numberFormat = code; });
}

void TBiffSheet::SetBorder(const TCellRange& range, TCellBorder border)
{
    ForEachStyle(range, [&](TBiffStyle& s, int, int) { s.left = s.right = s.top = s.bottom = border; });
}

void TBiffSheet::SetOutline(const TCellRange& range, TCellBorder border)
{
    // Only the outer sides are touched: in a 3 by 3 range the middle cell keeps its style, and a
    // one-cell range gets all four edges.
    ForEachStyle(range, [&](TBiffStyle& s, int r, int c) {
        if (r == range.firstRow)
            s.top = border;
        if (r == range.lastRow)
            s.bottom = border;
        if (c == range.firstCol)
            s.left = border;
        if (c == range.lastCol)
            s.right = border;
    });
}

void TBiffSheet::Merge(const TCellRange& range)
{
    // A single cell has nothing to merge with.
    if (!validRange(range) || (range.firstRow == range.lastRow && range.firstCol == range.lastCol))
        return;
    m_merges.Add(range);
}

// Zero means that no default was set. A stored 8 gives 8.71.
double TBiffSheet::StandardColumnWidth() const
{
    // The file counts whole characters without the cell's margins.
    return m_defaultWidth ? m_defaultWidth + 0.71 : DefaultColumnWidth;
}

// Heights are kept in twentieths of a point: 255 is 12.75 points.
double TBiffSheet::StandardRowHeight() const { return m_defaultHeight ? m_defaultHeight / 20.0 : DefaultRowHeight; }

double TBiffSheet::ColumnWidth(int col) const
{
    return HasColumnWidth(col) ? m_widths[size_t(col)] / 256.0 : StandardColumnWidth();
}

void TBiffSheet::SetColumnWidth(int col, double characters)
{
    // The negated comparison also refuses NaN, which would pass a plain `characters < 0` test.
    if (col < 0 || col >= MaxColumns || !(characters >= 0))
        return;
    // The columns in between get 0, which HasColumnWidth reads as "not set".
    if (m_widths.size() <= size_t(col))
        m_widths.resize(size_t(col) + 1, 0);
    // Zero stands for "default" here, so a hidden column keeps the smallest width instead.
    m_widths[size_t(col)] = uint16_t(std::clamp(std::lround(characters * 256), 1L, 255L * 256));
}

bool TBiffSheet::HasColumnWidth(int col) const
{
    return col >= 0 && size_t(col) < m_widths.size() && m_widths[size_t(col)] != 0;
}

double TBiffSheet::RowHeight(int row) const
{
    const Row* r = RowAt(row);
    return r && r->height ? r->height / 20.0 : StandardRowHeight();
}

void TBiffSheet::SetRowHeight(int row, double points)
{
    if (row < 0 || row >= MaxRows || !(points > 0))
        return;
    // 15 points are stored as 300. The lower bound of 1 matters because 0 means "no height of its
    // own". RowAt cannot return null here, as the row was checked above.
    RowAt(row, true)->height = uint16_t(std::clamp(std::lround(points * 20), 1L, 409L * 20));
}

bool TBiffSheet::HasRowHeight(int row) const
{
    const Row* r = RowAt(row);
    return r && r->height != 0;
}

// Opens a gap of `count` rows above `row`. When the used rows would no longer fit, it returns
// false and moves nothing.
bool TBiffSheet::InsertRows(int row, int count)
{
    if (row < 0 || count <= 0 || row >= MaxRows)
        return false;
    // Leftover empty rows would otherwise count as used and could make the insert fail.
    Trim();
    QList<TCellRange> merges = m_merges.List();
    int lastMerge = -1;
    for (const TCellRange& m : merges)
        if (m.lastRow >= row)
            lastMerge = std::max(lastMerge, m.lastRow);
    // A merge may reach below the last stored row, so its end counts as used too. If nothing lies
    // at or below `row`, there is nothing to move.
    const int lastUsed = std::max(RowCount() - 1, lastMerge);
    if (lastUsed >= row && lastUsed + count >= MaxRows)
        return false;
    for (Row& r : m_rows) {
        if (r.index < row)
            continue;
        // All later rows move by the same amount, so the vector stays sorted.
        r.index = uint16_t(r.index + count);
        // Rows that move keep their formulas' values only: their references no longer point where they did.
        for (Cell& c : r.cells)
            if (c.kind == TBiffCellKind::Formula) {
                // Must come before DropFormula, which resets formulaText.
                c.kind = c.formulaText ? TBiffCellKind::Text : TBiffCellKind::Number;
                DropFormula(c);
            }
    }
    if (lastMerge >= row) {
        // The list is rebuilt only when a merge is affected.
        m_merges.Clear();
        for (TCellRange& m : merges) {
            // A merge that starts at or below the gap moves as a whole; one that spans it grows.
            // Three rows inserted at row 4 turn a merge of rows 2 to 5 into rows 2 to 8.
            if (m.firstRow >= row) {
                m.firstRow += count;
                m.lastRow += count;
            } else if (m.lastRow >= row) {
                m.lastRow += count;
            }
            m_merges.Add(m);
        }
    }
    return true;
}

void TBiffSheet::Trim()
{
    // Cells and rows left with nothing of their own, as reading can leave them.
    std::erase_if(m_rows, [](Row& r) {
        // Does for the whole sheet in one pass what Prune does for one cell.
        std::erase_if(r.cells, [](const Cell& c) { return c.kind == TBiffCellKind::Empty && c.style == 0; });
        return r.cells.empty() && r.height == 0;
    });
}

// Cells are sorted, so the last one in each row gives its length. Cells with only a style count as
// well.
int TBiffSheet::ColumnCount() const
{
    int n = 0;
    for (const Row& r : m_rows)
        if (!r.cells.empty())
            n = std::max(n, r.cells.back().col + 1);
    return n;
}

int TBiffSheet::RowLength(int row) const
{
    const Row* r = RowAt(row);
    return r && !r->cells.empty() ? r->cells.back().col + 1 : 0;
}

TBiffWorkbook::TBiffWorkbook() : m_styles(std::make_shared<TBiffSheet::StylePool>()) {}
TBiffWorkbook::~TBiffWorkbook() = default;
TBiffWorkbook::TBiffWorkbook(TBiffWorkbook&&) noexcept = default;
TBiffWorkbook& TBiffWorkbook::operator=(TBiffWorkbook&&) noexcept = default;

// Names that differ only in letter case are the same name here.
TBiffSheet* TBiffWorkbook::SheetByName(const QString& name)
{
    for (auto& s : m_sheets)
        if (s->Name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

const TBiffSheet* TBiffWorkbook::SheetByName(const QString& name) const
{
    return const_cast<TBiffWorkbook*>(this)->SheetByName(name);
}

TBiffSheet& TBiffWorkbook::AddSheet(const QString& name)
{
    QString wanted = name.isEmpty() ? QStringLiteral("Sheet%1").arg(m_sheets.size() + 1) : TWorkbook::ValidSheetName(name);
    QString unique = wanted;
    // A taken name gets a number: "Data", "Data (2)", "Data (3)". The base is shortened so the
    // result stays within 31 characters; a name of 31 keeps its first 27 before " (2)".
    for (int n = 2; SheetByName(unique); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = wanted.left(31 - suffix.size()) + suffix;
    }
    // Sheets are held by pointer, so the returned reference stays valid when more sheets are
    // added.
    m_sheets.push_back(std::unique_ptr<TBiffSheet>(new TBiffSheet(m_styles)));
    m_sheets.back()->m_name = unique;
    return *m_sheets.back();
}

void TBiffWorkbook::SetActiveSheet(int index)
{
    if (index >= 0 && index < SheetCount())
        m_active = index;
}

void TBiffWorkbook::Clear()
{
    m_sheets.clear();
    m_active = 0;
    // A new pool also forgets the styles of the sheets just removed.
    m_styles = std::make_shared<TBiffSheet::StylePool>();
}

bool TBiffWorkbook::ReadStream(const QByteArray& stream, QString& error, qint64 maxBytes)
{
    Clear();
    if (!TBiffReader::Read(stream, m_styles, m_sheets, m_active, error, maxBytes)) {
        // The reader fills the members directly, so a failure midway would otherwise leave half a
        // workbook.
        Clear();
        return false;
    }
    return true;
}

bool TBiffWorkbook::LoadFromBytes(const QByteArray& file, QString& error, qint64 maxBytes)
{
    // Cleared before the container is opened, so a file that cannot be unpacked leaves an empty
    // workbook too, not the previous one.
    Clear();
    QByteArray stream;
    return ReadWorkbookStream(file, stream, error) && ReadStream(stream, error, maxBytes);
}

bool TBiffWorkbook::Load(const QString& fileName, QString& error)
{
    Clear();
    QByteArray stream;
    return ReadWorkbookStreamFromFile(fileName, stream, error) && ReadStream(stream, error);
}

bool TBiffWorkbook::WriteStream(QIODevice& stream, QString& error) const
{
    return TBiffWriter::Write(stream, *m_styles, m_sheets, m_active, error);
}

bool TBiffWorkbook::SaveAs(const QString& fileName, QString& error) const
{
    // WriteStream is passed as a callback: the container code supplies the device and the stream
    // is written into it. SaveToBytes does the same with a byte array as the target.
    return WriteCompoundFile(fileName, [this](QIODevice& d, QString& e) { return WriteStream(d, e); }, error);
}

bool TBiffWorkbook::SaveToBytes(QByteArray& file, QString& error) const
{
    return WriteCompoundBytes([this](QIODevice& d, QString& e) { return WriteStream(d, e); }, file, error);
}
