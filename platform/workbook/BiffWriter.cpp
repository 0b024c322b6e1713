/*
 * Writes a whole workbook to a device as one BIFF8 stream: a globals part with fonts, number
 * formats, cell formats, sheet names and shared strings, then one part per sheet. The globals
 * refer to nothing by name, only by position, so styles, fonts and strings are gathered and
 * numbered first, and the sheets' cells then use those numbers. Two things tie the parts together:
 * each sheet's start offset is filled into the globals once it is known, and the string indexes
 * queued while the globals are built are used up in the same cell order when the sheets are
 * written.
 */
#include "platform/workbook/BiffInternal.h"
#include "platform/ErrorTexts.h"
#include "platform/workbook/BiffRecords.h"

#include <QHash>
#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace biff;

namespace {

// The formats below FirstCellXf count towards this limit too, so the cells' styles, the default
// included, get MaxXfs - FirstCellXf places.
constexpr int MaxXfs = 4050;
// Custom formats are numbered from here in the order they are first met: the third one gets 166.
constexpr uint16_t FirstCustomFormat = 164;

// The part of a style that decides its font: styles that differ only in borders or alignment share
// one. The size is compared in twips, so 10 and 10.01 points are the same font, both 200.
struct FontKey {
    QString name;
    int twips;
    bool bold;
    bool italic;
    bool operator==(const FontKey&) const = default;
};
// Must cover no field that operator== leaves out, or equal fonts would be written twice.
size_t qHash(const FontKey& k, size_t seed = 0) { return qHashMulti(seed, k.name, k.twips, k.bold, k.italic); }

// An empty name is resolved here, so a style that names the default font outright shares its
// entry. Sizes are held within 1 to 409 points and rounded to a twentieth: 10.5 points gives 210.
FontKey fontOf(const TBiffStyle& s)
{
    return FontKey{s.fontName.isEmpty() ? TBiffWorkbook::DefaultFontName() : s.fontName,
                   int(std::lround(std::clamp(s.fontSize, 1.0, 409.0) * 20)), s.bold, s.italic};
}

// The default font is written four times, for fonts 0 to 3; font 4 does not exist in the file format, so
// the fonts of the styles are 5 and on.
uint16_t fontIndex(int position) { return uint16_t(position == 0 ? 0 : position + 4); }

} // namespace

// The sheets' style indexes must belong to `pool`, whose first entry is the default style. Device
// errors are looked at once, at the end, so after a false result the device may hold part of a
// stream.
bool TBiffWriter::Write(QIODevice& device, const TBiffSheet::StylePool& pool,
                        const std::vector<std::unique_ptr<TBiffSheet>>& sheets, int active, QString& error)
{
    Writer w(device);

    // A workbook has at least one sheet.
    std::vector<const TBiffSheet*> list;
    // Declared out here because `list` keeps a bare pointer to it until the end of the function.
    std::unique_ptr<TBiffSheet> blank;
    for (const auto& s : sheets)
        list.push_back(s.get());
    if (list.empty()) {
        blank.reset(new TBiffSheet(std::make_shared<TBiffSheet::StylePool>()));
        blank->m_name = QStringLiteral("Sheet1");
        list.push_back(blank.get());
    }

    // A cell format for each style a cell uses, the default one first: styles left over from earlier
    // changes take no room of the file's few thousand formats.
    std::vector<int> xfOfStyle(pool.styles.size(), -1);
    // The inverse of xfOfStyle: cells with styles 7, 3, 7 give used = {0, 7, 3}, xfOfStyle[7] = 1
    // and xfOfStyle[3] = 2. A style no cell uses stays at -1.
    std::vector<uint32_t> used{0};
    xfOfStyle[0] = 0;
    for (const TBiffSheet* s : list)
        for (const TBiffSheet::Row& row : s->m_rows)
            for (const TBiffSheet::Cell& c : row.cells)
                if (c.style < xfOfStyle.size() && xfOfStyle[c.style] < 0 && used.size() < size_t(MaxXfs - FirstCellXf)) {
                    xfOfStyle[c.style] = int(used.size());
                    used.push_back(c.style);
                }

    // Fonts and number formats of those styles, each once.
    QList<FontKey> fonts{fontOf(TBiffStyle())};
    // The default font takes position 0 before any style is looked at, as fontIndex expects.
    QHash<FontKey, int> fontPositions{{fonts.first(), 0}};
    QStringList customFormats;
    QHash<QString, uint16_t> formatIndexes;
    const int xfCount = int(used.size());
    std::vector<std::pair<uint16_t, uint16_t>> xfFontFormat;
    xfFontFormat.resize(size_t(xfCount));
    for (int i = 0; i < xfCount; ++i) {
        const TBiffStyle& s = pool.styles[used[size_t(i)]];
        const FontKey key = fontOf(s);
        auto f = fontPositions.constFind(key);
        if (f == fontPositions.constEnd()) {
            // The size before the append is the new font's position, so this comes ahead of adding
            // the key to the list.
            f = fontPositions.insert(key, int(fonts.size()));
            fonts << key;
        }
        uint16_t format = 0;
        const int builtIn = BuiltInFormatIndex(s.numberFormat);
        if (builtIn >= 0) {
            format = uint16_t(builtIn);
        } else {
            auto it = formatIndexes.constFind(s.numberFormat);
            if (it == formatIndexes.constEnd()) {
                // There is at most one custom format per used style, so the index stays far below
                // the 16-bit limit.
                it = formatIndexes.insert(s.numberFormat, uint16_t(FirstCustomFormat + customFormats.size()));
                customFormats << s.numberFormat;
            }
            format = it.value();
        }
        xfFontFormat[size_t(i)] = {fontIndex(f.value()), format};
    }

    w.Bof(bofGlobals);
    // Tested against `sheets`, not `list`: with no sheets this gives 0, which is the blank sheet's
    // index. Window2 below uses the corrected value too.
    if (active < 0 || active >= int(sheets.size()))
        active = 0;
    w.Window1(uint16_t(active));
    auto writeFont = [&w](const FontKey& f) {
        // Swiss family, Cyrillic character set: the texts of our reports are Russian.
        w.Font(f.twips, f.bold, f.italic, 0x7FFF, 2, 204, f.name);
    };
    for (int i = 0; i < 4; ++i)
        writeFont(fonts.first());
    // Position 0 is already out, so position 1 becomes font 5, the number fontIndex gave it.
    for (int i = 1; i < fonts.size(); ++i)
        writeFont(fonts.at(i));
    for (int i = 0; i < customFormats.size(); ++i)
        w.Format(uint16_t(FirstCustomFormat + i), customFormats.at(i));
    w.StyleXfs();
    // Written in the order of `used`, because xfOf finds a style's format by its place there. The
    // alignments and borders go out as bare enum values, so reordering those enums would change
    // the files: Bottom must stay 2.
    for (int i = 0; i < xfCount; ++i) {
        const TBiffStyle& s = pool.styles[used[size_t(i)]];
        w.CellXf(xfFontFormat[size_t(i)].first, xfFontFormat[size_t(i)].second, uint8_t(s.hAlign), s.wrap,
                 uint8_t(s.vAlign), uint8_t(s.left), uint8_t(s.right), uint8_t(s.top), uint8_t(s.bottom));
    }
    w.Record(rtSTYLE, Bytes().u16(0x8000).u8(0).u8(0xFF)); // the normal style is XF 0

    // Spreadsheets refuse a workbook whose sheet names repeat, in any letter case.
    std::vector<qint64> offsetFields;
    QSet<QString> names;
    for (const TBiffSheet* s : list) {
        QString name = s->m_name.isEmpty() ? QStringLiteral("Sheet%1").arg(offsetFields.size() + 1) : s->m_name;
        // The suffix is always put on the sheet's own name, so suffixes do not pile up: "Report",
        // "Report (2)", "Report (3)". A name of 31 characters is cut to 27 to make room for "
        // (2)".
        for (int n = 2; names.contains(name.toLower()); ++n) {
            const QString suffix = QStringLiteral(" (%1)").arg(n);
            name = s->m_name.left(31 - suffix.size()) + suffix;
        }
        names.insert(name.toLower());
        // The sheet's offset is not known yet; the position of its field is kept and filled in
        // when the sheet starts.
        offsetFields.push_back(w.BoundSheet(name));
    }

    // A style past the file's limit falls back to the default format.
    auto xfOf = [&](uint32_t style) {
        return uint16_t(FirstCellXf + (style < xfOfStyle.size() ? std::max(xfOfStyle[style], 0) : 0));
    };
    auto cellText = [](const TBiffSheet::Cell& c) -> const QString* {
        if (c.kind == TBiffCellKind::Text)
            return &c.text;
        return nullptr;
    };
    // A formula written as its value: one that cannot stand alone, or whose record is gone.
    auto formulaRecord = [](const TBiffSheet& sheet, const TBiffSheet::Cell& c) -> const TBiffSheet::Formula* {
        // Null means the cell goes out as a plain value. The string pass and the cell pass both
        // ask here and must get the same answer, or the queued string indexes would shift to the
        // wrong cells.
        if (c.kind != TBiffCellKind::Formula || c.formula < 0 || size_t(c.formula) >= sheet.m_formulas.size())
            return nullptr;
        const TBiffSheet::Formula& f = sheet.m_formulas[size_t(c.formula)];
        return f.writable ? &f : nullptr;
    };

    // The shared strings, each text once; the cells take their indexes in the order they are written.
    SstBuilder sst;
    QHash<QString, uint32_t> seen;
    std::vector<uint32_t> order;
    uint32_t total = 0;
    for (const TBiffSheet* s : list)
        for (const TBiffSheet::Row& row : s->m_rows)
            for (const TBiffSheet::Cell& c : row.cells) {
                const QString* text = cellText(c);
                if (!text && c.kind == TBiffCellKind::Formula && c.formulaText && !formulaRecord(*s, c))
                    text = &c.text;
                if (!text)
                    continue;
                // The lookup uses the text as it will be written, so texts that become equal here
                // share one string.
                const QString cut = CellText(*text);
                auto it = seen.constFind(cut);
                if (it == seen.constEnd()) {
                    // Count() before Add is the index of the new string. Cells "A", "B", "A" queue
                    // 0, 1, 0 with a total of 3 for two strings.
                    it = seen.insert(cut, sst.Count());
                    sst.Add(cut);
                }
                order.push_back(it.value());
                ++total;
            }
    if (!sst.Empty()) {
        w.Raw(sst.Finish(total));
        w.Record(rtEXTSST, Bytes().u16(8));
    }
    // Only `order` is needed from here on, so the texts are let go before the sheets are written.
    seen.clear();
    sst.Clear();
    w.Eof();

    // Runs on through all sheets and is not reset, as `order` is one queue for the whole workbook.
    size_t nextString = 0;
    for (size_t si = 0; si < list.size(); ++si) {
        const TBiffSheet& s = *list[si];
        // Has to come before Bof, since the offset must point at the sheet's first record.
        w.PatchU32(offsetFields[si], uint32_t(w.Pos()));
        w.Bof(bofWorksheet);
        if (s.m_defaultHeight)
            w.Record(rtDEFAULTROWHEIGHT, Bytes().u16(0).u16(s.m_defaultHeight));
        if (s.m_defaultWidth)
            w.Record(rtDEFCOLWIDTH, Bytes().u16(s.m_defaultWidth));
        for (size_t c = 0; c < s.m_widths.size(); ++c)
            if (s.m_widths[c])
                w.ColInfo(uint16_t(c), uint16_t(c), s.m_widths[c], FirstCellXf);
        // The row count needs 32 bits: a sheet used down to its last row gives 65,536.
        w.Dimensions(uint32_t(s.RowCount()), uint16_t(s.ColumnCount()));
        // Rows without a height of their own get no ROW record; a row with a height but no cells
        // does, with 0 as its column end. Cells in columns 0 and 4 give 5.
        for (const TBiffSheet::Row& row : s.m_rows) {
            if (row.height)
                w.Record(rtROW, Bytes()
                                    .u16(row.index)
                                    .u16(0)
                                    .u16(uint16_t(row.cells.empty() ? 0 : row.cells.back().col + 1))
                                    .u16(row.height)
                                    .u16(0)
                                    .u16(0)
                                    .u32(0x000F0140)); // height set by hand, normal cell format
        }
        for (const TBiffSheet::Row& r : s.m_rows) {
            const auto& cells = r.cells;
            const uint16_t row = r.index;
            uint32_t rk = 0;
            auto isRk = [&](size_t at, uint32_t& v) {
                return cells[at].kind == TBiffCellKind::Number && ToRk(cells[at].number, v);
            };
            auto isBlank = [&](size_t at) { return cells[at].kind == TBiffCellKind::Empty && cells[at].style != 0; };
            // Cells side by side, with no column between them.
            auto next = [&](size_t at) { return at < cells.size() && cells[at].col == cells[at - 1].col + 1; };
            for (size_t c = 0; c < cells.size(); ++c) {
                const TBiffSheet::Cell& cell = cells[c];
                const uint16_t xf = xfOf(cell.style);
                const uint16_t col = cell.col;
                switch (cell.kind) {
                case TBiffCellKind::Empty:
                    // An empty cell with the default style has nothing to say and is left out.
                    if (cell.style != 0) {
                        // Neighbouring styled blanks go in one record, as spreadsheets write them.
                        size_t end = c + 1;
                        // next looks at the cell before `end`, which is why the search starts one
                        // past c. Blanks in columns 2, 3 and 4 give one record: row, 2, three
                        // formats, 4.
                        while (next(end) && isBlank(end))
                            ++end;
                        if (end - c == 1) {
                            w.Blank(row, col, xf);
                        } else {
                            Bytes data;
                            data.u16(row).u16(col);
                            for (size_t i = c; i < end; ++i)
                                data.u16(xfOf(cells[i].style));
                            w.Record(rtMULBLANK, data.u16(cells[end - 1].col));
                        }
                        // The loop's own step then moves on to the first cell after the run.
                        c = end - 1;
                    }
                    break;
                case TBiffCellKind::Text:
                    w.LabelSst(row, col, xf, order[nextString++]);
                    break;
                case TBiffCellKind::Number:
                    // The test also leaves the packed value in rk, used below when the number
                    // stands alone.
                    if (!isRk(c, rk)) {
                        w.Number(row, col, xf, cell.number);
                        break;
                    }
                    {
                        // Numbers that fit the short form, alone or several side by side.
                        size_t end = c + 1;
                        uint32_t packed = 0;
                        while (next(end) && isRk(end, packed))
                            ++end;
                        if (end - c == 1) {
                            w.Record(rtRK, Bytes().u16(row).u16(col).u16(xf).u32(rk));
                        } else {
                            Bytes data;
                            data.u16(row).u16(col);
                            for (size_t i = c; i < end; ++i) {
                                // Packed again, as the search above kept just its latest value.
                                // The result needs no check: each cell of the run has passed isRk.
                                ToRk(cells[i].number, packed);
                                data.u16(xfOf(cells[i].style)).u32(packed);
                            }
                            w.Record(rtMULRK, data.u16(cells[end - 1].col));
                        }
                        c = end - 1;
                    }
                    break;
                case TBiffCellKind::Formula:
                    if (const TBiffSheet::Formula* f = formulaRecord(s, cell)) {
                        // A FORMULA record starts with row, column and format. They are set in a
                        // copy, as format numbers are given anew on each write and the stored
                        // record must stay as read.
                        QByteArray data = f->record;
                        PutU16(data, 0, row);
                        PutU16(data, 2, col);
                        PutU16(data, 4, xf);
                        w.Record(rtFORMULA, data);
                        // A formula's text value has to follow its FORMULA record directly.
                        if (cell.formulaText && !f->string.isEmpty())
                            w.Record(rtSTRING, f->string);
                    } else if (!cell.formulaText) {
                        w.Number(row, col, xf, cell.number);
                    } else {
                        // The value alone, an empty text included.
                        w.LabelSst(row, col, xf, order[nextString++]);
                    }
                    break;
                }
            }
        }
        w.Window2(int(si) == active);
        const QList<TCellRange> merged = s.Merges();
        // A record of 1026 merges takes 2 + 1026 * 8 = 8210 bytes, within the 8224 that BIFF8
        // allows. 2000 merges make two records, of 1026 and 974; none make no record.
        for (qsizetype at = 0; at < merged.size(); at += 1026) {
            const qsizetype n = std::min<qsizetype>(1026, merged.size() - at);
            Bytes merges;
            merges.u16(uint16_t(n));
            for (qsizetype i = at; i < at + n; ++i) {
                const TCellRange& m = merged.at(i);
                merges.u16(uint16_t(m.firstRow)).u16(uint16_t(m.lastRow)).u16(uint16_t(m.firstCol)).u16(uint16_t(m.lastCol));
            }
            w.Record(rtMERGEDCELLS, merges);
        }
        w.Eof();
    }
    if (w.Failed()) {
        error = QStringLiteral("Не удалось записать файл: ") + DeviceErrorText(device);
        return false;
    }
    return true;
}
