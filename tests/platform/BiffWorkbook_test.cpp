// The .xls workbook layer: what it writes reads back in xlrd and in itself, what an office suite
// writes reads in it, and broken input is refused with a reason.
#include "platform/workbook/BiffRecords.h"
#include "platform/workbook/BiffWorkbook.h"
#include "platform/workbook/CompoundFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace BiffWorkbook_test {

namespace {

// Dumps values and formats of every sheet as xlrd reads them with formatting information.
const char* const XlrdDump = R"py(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = {"sheets": []}
for sh in book.sheets():
    cells = {}
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            xf = book.xf_list[sh.cell_xf_index(r, c)]
            font = book.font_list[xf.font_index]
            b = xf.border
            cells["%d,%d" % (r, c)] = {
                "type": cell.ctype, "value": cell.value, "bold": bool(font.bold), "size": font.height / 20.0,
                "italic": bool(font.italic), "font": font.name,
                "halign": xf.alignment.hor_align, "wrap": xf.alignment.text_wrapped,
                "borders": [b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style],
                "format": book.format_map[xf.format_key].format_str}
    out["sheets"].append({"name": sh.name, "cells": cells,
        "merges": [list(m) for m in sh.merged_cells],
        "widths": {str(c): i.width for c, i in sh.colinfo_map.items()},
        "heights": {str(r): i.height for r, i in sh.rowinfo_map.items()}})
json.dump(out, sys.stdout)
)py";

// Tells whether the system Python can import xlrd. waitForFinished also returns false when the
// interpreter could not be started, and the exit code counts only after a normal exit, so a
// crashed probe is taken as "no xlrd" too.
bool hasXlrd()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    return probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// Runs the XlrdDump script on the file and parses the JSON it prints. The checks here are EXPECT
// because gtest's fatal ASSERT needs a function returning void. After a failed run the caller
// therefore goes on with an empty object, and its own look-ups fail next.
QJsonObject xlrdDump(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(XlrdDump), path});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Finds one cell of a dump by zero-based sheet, row and column; the script keys cells as
// "row,col", so B3 is "2,1". A sheet or cell that is absent gives an empty object, whose fields
// read as 0, false or an empty string. A test that expects such a value has to check the cell's
// type as well.
QJsonObject cellOf(const QJsonObject& dump, int sheet, int row, int col)
{
    return dump["sheets"].toArray().at(sheet).toObject()["cells"].toObject()[QStringLiteral("%1,%2").arg(row).arg(col)]
        .toObject();
}

// One record of a workbook stream: its type and its payload, without the four header bytes.
struct Rec {
    uint16_t type;
    QByteArray data;
};

// Splits a stream into its records by walking the headers: two bytes of type, two of payload
// length, then the payload. A record with a length of 8 thus moves the position by 12. The walk
// ends when fewer than four bytes remain, and mid() shortens a payload that runs past the end of
// the stream.
QList<Rec> records(const QByteArray& stream)
{
    QList<Rec> out;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const uint16_t len = biff::GetU16(stream.constData() + at + 2);
        out << Rec{biff::GetU16(stream.constData() + at), stream.mid(at + 4, len)};
        at += 4 + len;
    }
    return out;
}

// Builds a string from its number alone, so a test can build the expected text again instead of
// storing it. The number makes each string distinct, which keeps a shared string table from
// folding them into one. The tail varies from 40 to 56 letters, for 299 it is 50, so the strings
// differ in length too.
QString longText(int n)
{
    return QStringLiteral("Строка %1 общей таблицы, достаточно длинная, чтобы заполнить не одну запись: ").arg(n)
        + QString(40 + n % 17, QChar(u'ё'));
}

// Two styled sheets and enough long strings for the string table to go on in CONTINUE records.
TBiffWorkbook styledBook()
{
    // The values and positions below are repeated as literals in the round-trip and office suite
    // tests, so a change here needs the same change there. Ranges are given as first row, first
    // column, last row, last column, all zero-based and inclusive: {0, 0, 0, 3} is A1:D1.
    TBiffWorkbook book;
    TBiffSheet& a = book.AddSheet(QStringLiteral("Отчёт"));
    a.SetText(0, 0, QStringLiteral("Заголовок отчёта"));
    a.Merge({0, 0, 0, 3});
    a.SetBold({0, 0, 0, 0});
    a.SetFontSize({0, 0, 0, 0}, 14);
    a.SetHAlign({0, 0, 0, 0}, TCellHAlign::Center);
    a.SetText(1, 0, QStringLiteral("Длинный текст, переносимый по словам"));
    a.SetWrap({1, 0, 1, 0});
    a.SetNumber(1, 1, 1234.5);
    // The value with this format and the -7 to its right are neighbours in one row and both fit
    // the short form, which gives the writer a reason to join them in one MULRK record.
    a.SetNumberFormat({1, 1, 1, 1}, QStringLiteral("#,##0.00"));
    a.SetHAlign({1, 1, 1, 1}, TCellHAlign::Right);
    a.SetNumber(1, 2, -7);
    a.SetHAlign({1, 2, 1, 2}, TCellHAlign::Left);
    a.SetBorder({2, 0, 2, 1}, TCellBorder::Thin);
    // The outline is set after the thin border and replaces only the outer edges. The edge between
    // the two cells stays thin, so the left cell reads back as medium on the left and thin on the
    // right, and the right cell the other way round.
    a.SetOutline({2, 0, 2, 1}, TCellBorder::Medium);
    a.SetText(2, 0, QStringLiteral("в рамке"));
    a.SetNumber(2, 1, 0.1);
    a.SetBorder({3, 0, 3, 2}, TCellBorder::Thin); // styled blanks side by side
    a.SetNumber(3, 4, 1.0 / 3);                     // too precise for the short number form
    a.SetNumber(3, 5, -0.0);
    a.SetColumnWidth(0, 30);
    a.SetColumnWidth(3, 5.5);
    a.SetRowHeight(1, 31.5);
    // Fills rows 4 to 303, so the last string, number 299, is in the cell an office suite calls
    // A304.
    for (int r = 0; r < 300; ++r)
        a.SetText(4 + r, 0, longText(r));
    TBiffSheet& b = book.AddSheet(QStringLiteral("Второй"));
    b.SetText(0, 0, QStringLiteral("второй лист"));
    b.SetNumber(3, 2, 42);
    TBiffStyle italic;
    italic.fontName = QStringLiteral("Times New Roman");
    italic.fontSize = 9;
    italic.italic = true;
    // A whole style is put on one cell here, unlike the setters above, which change a single
    // property over a range.
    b.SetStyle(3, 2, italic);
    return book;
}

} // namespace

// Checks one saved book in three steps: the record types in the raw stream, the values and formats
// as xlrd reads them, and the book loaded back by the layer itself. xlrd is the independent judge,
// since a writer and reader that share a mistake would still agree with each other.
TEST(BiffWorkbook, RoundTripReadsTheSameInXlrdAndInItself)
{
    // A missing tool fails the test instead of skipping it, so an incomplete installation cannot
    // pass for a good run.
    if (!hasXlrd())
        GTEST_FAIL() << "/usr/bin/python3 has no xlrd: python3-xlrd is missing (scripts/install-deps installs it)";
    QTemporaryDir dir;
    // The file name is not ASCII on purpose, so saving, loading and passing the path to Python are
    // all tried with such a name.
    const QString path = dir.filePath(QStringLiteral("книга.xls"));
    const TBiffWorkbook book = styledBook();
    QString error;
    ASSERT_TRUE(book.SaveAs(path, error)) << error.toStdString();

    // The string table is long enough to need CONTINUE records; numbers take the short form where they
    // fit it, styled blanks side by side share a record.
    QByteArray stream;
    ASSERT_TRUE(ReadWorkbookStreamFromFile(path, stream, error)) << error.toStdString();
    std::map<uint16_t, int> seen;
    for (const Rec& r : records(stream))
        ++seen[r.type];
    // Each type has its source in styledBook: the long strings give CONTINUE, 1234.5 beside -7
    // gives MULRK, a lone 0.1 or 42 gives RK, 1/3 gives NUMBER and the three bordered blanks give
    // MULBLANK. Indexing the map with a type that did not occur adds it with a count of 0, so the
    // check then fails as it should.
    for (uint16_t type : {biff::rtCONTINUE, biff::rtMULRK, biff::rtRK, biff::rtNUMBER, biff::rtMULBLANK})
        EXPECT_GT(seen[type], 0) << std::hex << type;

    const QJsonObject x = xlrdDump(path);
    const QJsonArray sheets = x["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].toObject()["name"].toString(), QStringLiteral("Отчёт"));
    EXPECT_EQ(sheets[1].toObject()["name"].toString(), QStringLiteral("Второй"));

    const QJsonObject title = cellOf(x, 0, 0, 0);
    EXPECT_EQ(title["value"].toString(), QStringLiteral("Заголовок отчёта"));
    EXPECT_TRUE(title["bold"].toBool());
    EXPECT_EQ(title["size"].toDouble(), 14);
    // xlrd gives the alignment as the number in the file: 1 is left, 2 is centre and 3 is right,
    // as the three checks of this test show.
    EXPECT_EQ(title["halign"].toInt(), 2);
    const QJsonObject wrapped = cellOf(x, 0, 1, 0);
    EXPECT_EQ(wrapped["wrap"].toInt(), 1);
    EXPECT_FALSE(wrapped["bold"].toBool());
    // No size was set for this cell, so this also fixes the default font size at 10 points. The
    // file holds heights in twentieths of a point, and the script divides by 20.
    EXPECT_EQ(wrapped["size"].toDouble(), 10);
    const QJsonObject amount = cellOf(x, 0, 1, 1);
    EXPECT_EQ(amount["value"].toDouble(), 1234.5);
    EXPECT_EQ(amount["format"].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(amount["halign"].toInt(), 3);
    EXPECT_EQ(cellOf(x, 0, 1, 2)["value"].toDouble(), -7);
    EXPECT_EQ(cellOf(x, 0, 1, 2)["halign"].toInt(), 1);
    // Thin inside, medium outline (left, right, top, bottom).
    EXPECT_EQ(cellOf(x, 0, 2, 0)["borders"].toArray(), (QJsonArray{2, 1, 2, 2}));
    EXPECT_EQ(cellOf(x, 0, 2, 1)["borders"].toArray(), (QJsonArray{1, 2, 2, 2}));
    EXPECT_EQ(cellOf(x, 0, 2, 1)["value"].toDouble(), 0.1);
    EXPECT_EQ(cellOf(x, 0, 3, 1)["borders"].toArray(), (QJsonArray{1, 1, 1, 1}));
    EXPECT_EQ(cellOf(x, 0, 3, 1)["type"].toInt(), 6); // xlrd's blank cell
    EXPECT_EQ(cellOf(x, 0, 3, 4)["value"].toDouble(), 1.0 / 3);
    // xlrd gives a merge as first row, end row, first column, end column, with the ends exclusive.
    // The inclusive {0, 0, 0, 3} therefore comes out as 0, 1, 0, 4.
    EXPECT_EQ(sheets[0].toObject()["merges"].toArray(), (QJsonArray{QJsonArray{0, 1, 0, 4}}));
    // Widths are stored in 1/256 of a character, so 30 characters are 7680 and 5.5 are 1408.
    EXPECT_EQ(sheets[0].toObject()["widths"].toObject()["0"].toInt(), 30 * 256);
    EXPECT_EQ(sheets[0].toObject()["widths"].toObject()["3"].toInt(), int(5.5 * 256));
    // Row heights are in twentieths of a point: 31.5 * 20 = 630.
    EXPECT_EQ(sheets[0].toObject()["heights"].toObject()["1"].toInt(), 630);
    // The first, a middle and the last long string are compared in full. A reader that loses its
    // place where the table passes into a CONTINUE record would spoil the strings after that
    // point.
    for (int r : {0, 150, 299})
        EXPECT_EQ(cellOf(x, 0, 4 + r, 0)["value"].toString(), longText(r)) << r;
    const QJsonObject italic = cellOf(x, 1, 3, 2);
    EXPECT_EQ(italic["value"].toDouble(), 42);
    EXPECT_TRUE(italic["italic"].toBool());
    EXPECT_EQ(italic["font"].toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(italic["size"].toDouble(), 9);

    // The same file read back by the layer, compared with the book in memory cell by cell. Empty
    // cells inside the used range are compared too, so a value or style that appears from nowhere
    // is noticed as well as one that is lost.
    TBiffWorkbook back;
    ASSERT_TRUE(back.Load(path, error)) << error.toStdString();
    ASSERT_EQ(back.SheetCount(), 2);
    for (int s = 0; s < 2; ++s) {
        const TBiffSheet& want = book.Sheet(s);
        const TBiffSheet& got = back.Sheet(s);
        EXPECT_EQ(got.Name(), want.Name());
        // Fatal, because the loops below run to the wanted sizes and mean nothing when the sizes
        // differ.
        ASSERT_EQ(got.RowCount(), want.RowCount());
        ASSERT_EQ(got.ColumnCount(), want.ColumnCount());
        for (int r = 0; r < want.RowCount(); ++r) {
            EXPECT_EQ(got.RowHeight(r), want.RowHeight(r)) << r;
            for (int c = 0; c < want.ColumnCount(); ++c) {
                EXPECT_EQ(got.Value(r, c), want.Value(r, c)) << s << ":" << r << "," << c;
                EXPECT_TRUE(got.Style(r, c) == want.Style(r, c)) << s << ":" << r << "," << c;
            }
        }
        for (int c = 0; c < want.ColumnCount(); ++c)
            EXPECT_EQ(got.ColumnWidth(c), want.ColumnWidth(c)) << c;
        EXPECT_EQ(got.Merges().size(), want.Merges().size());
    }
}

// Inserts three rows before row 2 and follows what lies above, across and below that point. What
// was in row 2 goes to row 5 and what was in row 3 goes to row 6.
TEST(BiffWorkbook, InsertedRowsMoveCellsMergesAndHeights)
{
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    s.SetText(0, 0, QStringLiteral("над"));
    s.SetText(2, 0, QStringLiteral("<ReportByform>"));
    s.SetBold({2, 0, 2, 0});
    s.SetRowHeight(2, 20);
    s.SetText(3, 1, QStringLiteral("под"));
    s.Merge({0, 0, 0, 2});  // above: stays
    s.Merge({1, 0, 3, 0});  // crosses row 2: grows
    s.Merge({3, 1, 3, 2});  // below: moves
    ASSERT_TRUE(s.InsertRows(2, 3));
    EXPECT_EQ(s.Text(0, 0), QStringLiteral("над"));
    // The new rows start out bare: no value, no style and no height of their own, although the row
    // that stood here was bold and 20 points high.
    EXPECT_EQ(s.Kind(2, 0), TBiffCellKind::Empty);
    EXPECT_EQ(s.Text(5, 0), QStringLiteral("<ReportByform>"));
    EXPECT_TRUE(s.Style(5, 0).bold);
    EXPECT_FALSE(s.Style(2, 0).bold);
    EXPECT_EQ(s.RowHeight(5), 20);
    EXPECT_FALSE(s.HasRowHeight(2));
    EXPECT_EQ(s.Text(6, 1), QStringLiteral("под"));
    const QList<TCellRange> m = s.Merges();
    ASSERT_EQ(m.size(), 3);
    EXPECT_EQ(m[0].firstRow, 0);
    EXPECT_EQ(m[0].lastRow, 0);
    // The merge over rows 1 to 3 starts above the insertion point and ends below it. Its first row
    // stays and its last moves by three, so it now covers rows 1 to 6.
    EXPECT_EQ(m[1].firstRow, 1);
    EXPECT_EQ(m[1].lastRow, 6);
    EXPECT_EQ(m[2].firstRow, 6);
    EXPECT_EQ(m[2].lastRow, 6);

    // Rows past the sheet's end are refused and nothing moves.
    s.SetText(TBiffSheet::MaxRows - 2, 0, QStringLiteral("почти последняя"));
    EXPECT_FALSE(s.InsertRows(10, 2));
    EXPECT_EQ(s.Text(TBiffSheet::MaxRows - 2, 0), QStringLiteral("почти последняя"));
    EXPECT_TRUE(s.InsertRows(10, 1));
    EXPECT_EQ(s.Text(TBiffSheet::MaxRows - 1, 0), QStringLiteral("почти последняя"));
}

// Covers how SetValue maps Qt types to cells, what happens at the limits of the sheet, and two
// rules of the writer, for repeated names and for a book without sheets.
TEST(BiffWorkbook, ValuesOfEveryKindAndTheirLimits)
{
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    s.SetValue(0, 0, QStringLiteral("текст"));
    s.SetValue(0, 1, 12);
    // A date is kept as a day number. 1 January 2024 is day 45292 and 17 May comes 137 days later,
    // which gives the 45429 expected below.
    s.SetValue(0, 2, QDate(2024, 5, 17));
    s.SetValue(0, 3, true);
    // An empty string leaves no text cell behind, so the cell counts as empty and does not hold
    // the used range open.
    s.SetValue(0, 4, QString());
    s.SetText(0, 5, QString(40000, QChar(u'я')));
    s.SetNumber(TBiffSheet::MaxRows, 0, 1);   // outside: ignored
    s.SetNumber(0, TBiffSheet::MaxColumns, 1);
    EXPECT_EQ(s.Value(0, 1).toDouble(), 12);
    EXPECT_EQ(s.Value(0, 2).toDouble(), 45429);
    EXPECT_EQ(s.Value(0, 3).toDouble(), 1);
    EXPECT_EQ(s.Kind(0, 4), TBiffCellKind::Empty);
    // The two writes outside the sheet have not widened the used range: it is one row and the
    // columns 0 to 5.
    EXPECT_EQ(s.RowCount(), 1);
    EXPECT_EQ(s.ColumnCount(), 6);

    QByteArray file;
    QString error;
    ASSERT_TRUE(book.SaveToBytes(file, error)) << error.toStdString();
    TBiffWorkbook back;
    ASSERT_TRUE(back.LoadFromBytes(file, error)) << error.toStdString();
    EXPECT_EQ(back.Sheet(0).Text(0, 0), QStringLiteral("текст"));
    // A cell holds at most 32,767 characters.
    EXPECT_EQ(back.Sheet(0).Text(0, 5).size(), biff::MaxCellText);

    // A cleared last cell leaves the used range.
    s.ClearValue(0, 5);
    // The count falls by two, from 6 to 4: column 5 was just cleared and column 4 never held a
    // value, so column 3 is now the last one used.
    EXPECT_EQ(s.ColumnCount(), 4);

    // Sheet names that repeat are told apart in the file.
    book.AddSheet(QStringLiteral("Лист")).SetName(QStringLiteral("Sheet1"));
    ASSERT_TRUE(book.SaveToBytes(file, error)) << error.toStdString();
    // The same object is loaded again and again here. Each load replaces the sheets of the one
    // before, as the sheet count of 1 further down shows.
    ASSERT_TRUE(back.LoadFromBytes(file, error)) << error.toStdString();
    EXPECT_EQ(back.Sheet(1).Name(), QStringLiteral("Sheet1 (2)"));

    // No sheet at all is written as one empty sheet.
    TBiffWorkbook empty;
    ASSERT_TRUE(empty.SaveToBytes(file, error)) << error.toStdString();
    ASSERT_TRUE(back.LoadFromBytes(file, error)) << error.toStdString();
    EXPECT_EQ(back.SheetCount(), 1);
    EXPECT_EQ(back.Sheet(0).RowCount(), 0);
}

// A number goes in the short form only when it reads back bit for bit.
TEST(BiffWorkbook, ShortNumberFormIsExact)
{
    // Each value with whether it fits an RK number, which keeps either a 30-bit signed integer or
    // the upper 30 bits of a double, optionally divided by 100. 536870911 and -536870912 are the
    // integer limits; 536870912 is one too many but still fits as a double, its lower bits being
    // zero. -42.42 fits as -4242 over 100. 123456789.123 has three decimals and 1/3 fills the
    // whole mantissa, so neither fits.
    const QList<std::pair<double, bool>> cases{
        {0, true},           {-0.0, true},         {1, true},           {-7, true},
        {536870911, true},   {-536870912, true},   {536870912, true},   {1234.5, true},
        {0.01, true},        {-42.42, true},       {0.5, true},         {1e300, false},
        {1.0 / 3, false},    {123456789.123, false}, {5e-324, false},
    };
    for (const auto& [value, fits] : cases) {
        uint32_t rk = 0;
        EXPECT_EQ(biff::ToRk(value, rk), fits) << value;
        if (fits) {
            const double back = biff::FromRk(rk);
            // Compared as bytes because == holds 0.0 and -0.0 equal, and the sign of a zero has to
            // survive the short form.
            EXPECT_EQ(std::memcmp(&back, &value, sizeof back), 0) << value;
        }
    }
    uint32_t rk = 0;
    // A NaN is unequal even to itself, so no comparison can confirm that it reads back; it must be
    // refused.
    EXPECT_FALSE(biff::ToRk(std::nan(""), rk));
}

// The file holds about four thousand cell formats: only the styles cells use take one.
TEST(BiffWorkbook, WritesTheStylesCellsUse)
{
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    // Gives one cell 5000 styles in turn, more than the file has formats for. If abandoned styles
    // took a format each, there would be none left for the styles still in use.
    for (int i = 1; i <= 5000; ++i)
        s.SetFontSize({0, 0, 0, 0}, 8 + i / 100.0);
    s.SetFontSize({0, 0, 0, 0}, 8);
    s.SetText(0, 0, QStringLiteral("последний стиль"));
    // More styles in use than the file can hold: the last ones fall back to the default.
    for (int c = 0; c < 250; ++c)
        for (int r = 1; r <= 17; ++r)
            s.SetFontSize({r, c, r, c}, 6 + (r * 250 + c) / 1000.0);
    QByteArray file;
    QString error;
    ASSERT_TRUE(book.SaveToBytes(file, error)) << error.toStdString();
    TBiffWorkbook back;
    ASSERT_TRUE(back.LoadFromBytes(file, error)) << error.toStdString();
    EXPECT_EQ(back.Sheet(0).Style(0, 0).fontSize, 8);
    // 6.25 points are exactly 125 twentieths, so this size passes through the file unrounded and
    // can be compared for equality.
    EXPECT_EQ(back.Sheet(0).Style(1, 0).fontSize, s.Style(1, 0).fontSize);
    // The cell asked for 10.499, so reading exactly 10 shows that it got the default style.
    EXPECT_EQ(back.Sheet(0).Style(17, 249).fontSize, 10);
}

// Tries damage at two levels: whole files through LoadFromBytes, where the compound file around
// the stream may be at fault, and bare streams through ReadStream, where the records are.
TEST(BiffWorkbook, RefusesBrokenInputWithAReason)
{
    QByteArray good;
    QString error;
    ASSERT_TRUE(styledBook().SaveToBytes(good, error)) << error.toStdString();
    QByteArray stream;
    ASSERT_TRUE(ReadWorkbookStream(good, stream, error));

    // The stream's name in the compound file's directory, renamed.
    QByteArray renamed = good;
    // Directory names in a compound file are UTF-16 with the low byte first. The length is given
    // because the text holds zero bytes, at the first of which a plain C string would end.
    const QByteArray name("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    const qsizetype at = renamed.indexOf(name);
    ASSERT_GE(at, 0);
    // Each letter takes two bytes, so offset 2 is the second letter and the stream is now called
    // "WXrkbook". The rest of the container stays as it was, which leaves the missing stream as
    // the reason to refuse it.
    renamed[at + 2] = 'X';

    // Each file with a part of the message it must give. An empty part, as for the file cut in
    // half, means that any reason will do, since where the reader first stumbles depends on the
    // layout of the file.
    const QList<std::pair<QByteArray, QString>> files{
        {QByteArray(), QStringLiteral("пуст")},
        {QByteArray("plain text, not a workbook"), QStringLiteral("не является книгой")},
        {renamed, QStringLiteral("нет потока Workbook")},
        {good.left(good.size() / 2), QString()},
    };
    for (const auto& [bytes, reason] : files) {
        TBiffWorkbook book;
        // The book starts with a sheet so that the count of 0 below proves something: a failed
        // load leaves the book empty, not with its former contents.
        book.AddSheet();
        EXPECT_FALSE(book.LoadFromBytes(bytes, error)) << reason.toStdString();
        EXPECT_FALSE(error.isEmpty());
        if (!reason.isEmpty()) {
            EXPECT_TRUE(error.contains(reason)) << error.toStdString();
        }
        EXPECT_EQ(book.SheetCount(), 0);
    }

    // Streams cut anywhere, or with an older BOF, are refused without a crash.
    QByteArray biff5 = stream;
    // Offset 4 is just past the header of the first record, BOF, whose payload begins with the
    // version. 0x0500 stands for the older BIFF5 format.
    biff::PutU16(biff5, 4, 0x0500);
    // The cuts fall in different places: 3 bytes are less than one record header, 20 are the BOF
    // record alone, a third of the stream stops well inside the contents, and the last one lacks
    // just the final three bytes.
    const QList<QByteArray> streams{stream.left(3), stream.left(20), stream.left(stream.size() / 3),
                                    stream.left(stream.size() - 3), biff5};
    for (const QByteArray& s : streams) {
        TBiffWorkbook book;
        EXPECT_FALSE(book.ReadStream(s, error)) << s.size();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(TBiffWorkbook().Load(QStringLiteral("/nonexistent/книга.xls"), error) == false);
    EXPECT_TRUE(error.contains(QStringLiteral("не найден")));
}

// The office suite opens what the layer writes: converted to .xlsx and read with openpyxl.
TEST(BiffWorkbook, OfficeSuiteOpensWhatItWrites)
{
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_FAIL() << "soffice is missing: no office suite installed (scripts/install-deps installs "
                        "libreoffice-calc-nogui)";
    // The office suite gets a fresh user profile of its own, so the settings of the user, or an
    // instance already running on the usual profile, do not affect the conversion.
    QTemporaryDir dir, profile;
    ASSERT_TRUE(dir.isValid() && profile.isValid());
    QString error;
    ASSERT_TRUE(styledBook().SaveAs(dir.filePath(QStringLiteral("own.xls")), error)) << error.toStdString();
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                     QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(), dir.filePath(QStringLiteral("own.xls"))});
    ASSERT_TRUE(p.waitForFinished(120000)) << "the office suite did not finish";
    // openpyxl counts rows and columns from 1: A2 and row_dimensions[2] are row 1 of styledBook,
    // and B3 is its row 2, column 1.
    const char* const reader = R"py(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
json.dump({"names": wb.sheetnames, "a1": ws["A1"].value, "bold": ws["A1"].font.b, "size": ws["A1"].font.sz,
           "merges": [str(r) for r in ws.merged_cells.ranges], "b2": ws["B2"].value, "wrap": ws["A2"].alignment.wrap_text,
           "b3": [ws["B3"].border.left.style, ws["B3"].border.right.style], "height": ws.row_dimensions[2].height,
           "a304": ws["A304"].value}, sys.stdout)
)py";
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QString::fromUtf8(reader), dir.filePath(QStringLiteral("own.xlsx"))});
    ASSERT_TRUE(py.waitForFinished(60000));
    // This also catches a conversion that ended without writing own.xlsx, since openpyxl then
    // fails to open the file.
    ASSERT_EQ(py.exitCode(), 0) << "openpyxl (python3-openpyxl, installed by scripts/install-deps) did not read "
                                   "the converted file: " << py.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    EXPECT_EQ(o["names"].toArray(), (QJsonArray{QStringLiteral("Отчёт"), QStringLiteral("Второй")}));
    EXPECT_EQ(o["a1"].toString(), QStringLiteral("Заголовок отчёта"));
    EXPECT_TRUE(o["bold"].toBool());
    EXPECT_EQ(o["size"].toDouble(), 14);
    EXPECT_EQ(o["merges"].toArray(), QJsonArray{QStringLiteral("A1:D1")});
    EXPECT_EQ(o["b2"].toDouble(), 1234.5);
    EXPECT_TRUE(o["wrap"].toBool());
    // B3 is the right cell of the framed pair: thin on the edge it shares with A3, medium on the
    // outside.
    EXPECT_EQ(o["b3"].toArray(), (QJsonArray{QStringLiteral("thin"), QStringLiteral("medium")}));
    EXPECT_EQ(o["height"].toDouble(), 31.5);
    EXPECT_EQ(o["a304"].toString(), longText(299)); // past the string table's first record
}

// An .xlsx written here with openpyxl and converted to .xls by the office suite: its shared strings go
// on in CONTINUE records, its numbers are RK and MULRK records, and a formula carries its value.
TEST(BiffWorkbook, ReadsAForeignWorkbook)
{
    if (!hasXlrd())
        GTEST_FAIL() << "/usr/bin/python3 has no xlrd: python3-xlrd is missing (scripts/install-deps installs it)";
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_FAIL() << "soffice is missing: no office suite installed (scripts/install-deps installs "
                        "libreoffice-calc-nogui)";
    QTemporaryDir dir, profile;
    ASSERT_TRUE(dir.isValid() && profile.isValid());

    // The positions here are one-based while the checks below are zero-based: F2 is row 1, column
    // 5, and the long strings start at row 4. The formula is written without a result; the office
    // suite works it out during the conversion.
    const char* const writer = R"py(
import sys, openpyxl
from openpyxl.styles import Font, Alignment, Border, Side
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Данные"
ws["A1"] = "Итоги"
ws["A1"].font = Font(name="Arial", bold=True, size=14)
ws["A1"].alignment = Alignment(horizontal="center", wrap_text=True)
ws.merge_cells("A1:D1")
for c, v in enumerate([10, 20, 30, 40]):
    ws.cell(row=2, column=c + 1, value=v)
ws["E2"] = 12.5
ws["F2"] = "=SUM(A2:E2)"
ws["B3"] = 1234.5678
ws["B3"].border = Border(left=Side(style="thin"), right=Side(style="medium"), top=Side(style="thin"),
                         bottom=Side(style="medium"))
ws["B3"].number_format = "#,##0.00"
ws.column_dimensions["A"].width = 25
ws.row_dimensions[3].height = 30
for r in range(400):
    ws.cell(row=5 + r, column=1, value="Строка %d общей таблицы строк, длинная и неповторимая " % r + "ж" * (r % 23))
ws2 = wb.create_sheet("Второй")
ws2["B2"] = "второй лист"
wb.save(sys.argv[1])
)py";
    const QString xlsx = dir.filePath(QStringLiteral("foreign.xlsx"));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(writer), xlsx});
    ASSERT_TRUE(py.waitForFinished(60000));
    if (py.exitCode() != 0)
        GTEST_FAIL() << "openpyxl did not write the workbook (python3-openpyxl is installed by scripts/install-deps): "
                     << py.readAllStandardError().toStdString();

    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                     QStringLiteral("xls"), QStringLiteral("--outdir"), dir.path(), xlsx});
    ASSERT_TRUE(p.waitForFinished(120000)) << "the office suite did not finish";
    const QString xls = dir.filePath(QStringLiteral("foreign.xls"));
    // Checks the file itself, because the process finishing does not tell whether anything was
    // converted; what the suite printed goes into the message.
    ASSERT_TRUE(QFile::exists(xls)) << QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())
                                           .toStdString();

    // The file holds what this test is about.
    QByteArray stream;
    QString error;
    ASSERT_TRUE(ReadWorkbookStreamFromFile(xls, stream, error)) << error.toStdString();
    // Counting the records first makes sure the converted file really has the forms to be read.
    // Otherwise a change in what the office suite writes would quietly empty this test of its
    // purpose.
    std::map<uint16_t, int> seen;
    QByteArray formulaRecord;
    for (const Rec& r : records(stream)) {
        ++seen[r.type];
        if (r.type == biff::rtFORMULA)
            formulaRecord = r.data;
    }
    EXPECT_GT(seen[biff::rtCONTINUE], 0);
    EXPECT_GT(seen[biff::rtRK] + seen[biff::rtMULRK], 0);
    EXPECT_GT(seen[biff::rtMULRK], 0);
    // Exactly one, because formulaRecord keeps the last one found and is compared below with the
    // only one in the saved file.
    ASSERT_EQ(seen[biff::rtFORMULA], 1);

    TBiffWorkbook book;
    ASSERT_TRUE(book.Load(xls, error)) << error.toStdString();
    ASSERT_EQ(book.SheetCount(), 2);
    const TBiffSheet& s = book.Sheet(0);
    EXPECT_EQ(s.Name(), QStringLiteral("Данные"));
    EXPECT_EQ(s.Text(0, 0), QStringLiteral("Итоги"));
    EXPECT_TRUE(s.Style(0, 0).bold);
    EXPECT_EQ(s.Style(0, 0).fontSize, 14);
    EXPECT_EQ(s.Style(0, 0).hAlign, TCellHAlign::Center);
    EXPECT_TRUE(s.Style(0, 0).wrap);
    ASSERT_EQ(s.Merges().size(), 1);
    EXPECT_EQ(s.Merges()[0].lastCol, 3);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(s.Value(1, c).toDouble(), 10.0 * (c + 1));
    EXPECT_EQ(s.Value(1, 4).toDouble(), 12.5);
    EXPECT_TRUE(s.IsFormula(1, 5));
    // The value the office suite stored with the formula: 10 + 20 + 30 + 40 + 12.5 = 112.5.
    EXPECT_EQ(s.Value(1, 5).toDouble(), 112.5);
    EXPECT_DOUBLE_EQ(s.Value(2, 1).toDouble(), 1234.5678);
    const TBiffStyle framed = s.Style(2, 1);
    EXPECT_EQ(framed.left, TCellBorder::Thin);
    EXPECT_EQ(framed.right, TCellBorder::Medium);
    EXPECT_EQ(framed.top, TCellBorder::Thin);
    EXPECT_EQ(framed.bottom, TCellBorder::Medium);
    EXPECT_EQ(framed.numberFormat, QStringLiteral("#,##0.00"));
    // Width and height are compared with a tolerance, since the conversion between the two formats
    // goes through other units and rounds.
    EXPECT_NEAR(s.ColumnWidth(0), 25, 1);
    EXPECT_NEAR(s.RowHeight(2), 30, 0.5);
    // The title's row, fitted by the office suite to its larger font, keeps that height.
    EXPECT_GT(s.RowHeight(0), TBiffSheet::DefaultRowHeight + 2);
    // The writer gave this row no height, so it must not come out as a row with a height of its
    // own.
    EXPECT_FALSE(s.HasRowHeight(1));
    // The tail of r % 23 letters is 0, 15 and 8 long for these three rows, so a string without a
    // tail is covered too.
    for (int r : {0, 199, 399})
        EXPECT_EQ(s.Text(4 + r, 0), QStringLiteral("Строка %1 общей таблицы строк, длинная и неповторимая ").arg(r)
                                        + QString(r % 23, QChar(u'ж')));
    EXPECT_EQ(book.Sheet(1).Text(1, 1), QStringLiteral("второй лист"));

    // Saved again, the formula's record comes back as it was (its format index aside) ...
    const QString again = dir.filePath(QStringLiteral("again.xls"));
    ASSERT_TRUE(book.SaveAs(again, error)) << error.toStdString();
    QByteArray stream2;
    ASSERT_TRUE(ReadWorkbookStreamFromFile(again, stream2, error));
    QByteArray formula2;
    for (const Rec& r : records(stream2))
        if (r.type == biff::rtFORMULA)
            formula2 = r.data;
    ASSERT_EQ(formula2.size(), formulaRecord.size());
    // The payload begins with the row, the column and the format index, two bytes each. Bytes 0 to
    // 3 and everything from 6 on must be equal; bytes 4 and 5 are left out because the formats are
    // numbered anew on saving.
    EXPECT_EQ(formula2.left(4), formulaRecord.left(4));
    EXPECT_EQ(formula2.mid(6), formulaRecord.mid(6));
    const QJsonObject x = xlrdDump(again);
    EXPECT_EQ(cellOf(x, 0, 1, 5)["value"].toDouble(), 112.5);
    EXPECT_EQ(cellOf(x, 0, 0, 0)["bold"].toBool(), true);

    // ... and with a row inserted above it, it keeps its value only.
    ASSERT_TRUE(book.Sheet(0).InsertRows(0, 1));
    EXPECT_FALSE(book.Sheet(0).IsFormula(2, 5));
    EXPECT_EQ(book.Sheet(0).Value(2, 5).toDouble(), 112.5);
    ASSERT_TRUE(book.SaveAs(again, error)) << error.toStdString();
    ASSERT_TRUE(ReadWorkbookStreamFromFile(again, stream2, error));
    for (const Rec& r : records(stream2))
        EXPECT_NE(r.type, biff::rtFORMULA);
    EXPECT_EQ(cellOf(xlrdDump(again), 0, 2, 5)["value"].toDouble(), 112.5);
}

// Text formulas whose value is an empty text, as xlwt writes every formula and as the office suite writes
// shared ones (options bit 0x0008): whether the formula is kept or only its value, the cell stays an empty
// text, in the layer and in xlrd.
TEST(BiffWorkbook, AFormulasEmptyTextStaysAnEmptyText)
{
    if (!hasXlrd())
        GTEST_FAIL() << "/usr/bin/python3 has no xlrd: python3-xlrd is missing (scripts/install-deps installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three formulas that each join an empty cell with an empty text: one over its own sheet, one
    // over the second sheet, and one that is turned into a shared formula below. The text after
    // them shows whether reading stays in step past the formulas.
    const char* const writer = R"py(
import sys, xlwt
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("Данные")
other = wb.add_sheet("Второй")
ws.write(0, 0, xlwt.Formula('B1&""'))
ws.write(1, 0, xlwt.Formula('Второй!A1&""'))
ws.write(2, 0, xlwt.Formula('B3&""'))
ws.write(3, 0, "после")
wb.save(sys.argv[1])
)py";
    const QString made = dir.filePath(QStringLiteral("xlwt.xls"));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(writer), made});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << "xlwt did not write the workbook (python3-xlwt is installed by "
                                   "scripts/install-deps): " << py.readAllStandardError().toStdString();

    // The third formula becomes part of a shared one, as the office suite marks it.
    QByteArray stream;
    QString error;
    ASSERT_TRUE(ReadWorkbookStreamFromFile(made, stream, error)) << error.toStdString();
    int formulas = 0;
    // Walks the records by position instead of calling records(), which returns copies, because
    // the bytes have to be changed in the stream itself.
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        const uint16_t type = biff::GetU16(stream.constData() + at), len = biff::GetU16(stream.constData() + at + 2);
        // The payload of a formula starts with its row, so this picks the formula of the third
        // row.
        if (type == biff::rtFORMULA && biff::GetU16(stream.constData() + at + 4) == 2) {
            // The options follow the row, the column, the format index and the eight bytes of the
            // result: 2 + 2 + 2 + 8 = 14 bytes into the payload, and 4 more for the record header.
            biff::PutU16(stream, at + 4 + 14, biff::GetU16(stream.constData() + at + 4 + 14) | 0x0008);
            ++formulas;
        }
        at += 4 + len;
    }
    ASSERT_EQ(formulas, 1);

    TBiffWorkbook book;
    ASSERT_TRUE(book.ReadStream(stream, error)) << error.toStdString();
    const TBiffSheet& s = book.Sheet(0);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(s.IsFormula(r, 0)) << r;
        // An empty text and no value at all both turn into an empty string, so the type of the
        // variant is what tells them apart.
        EXPECT_EQ(s.Value(r, 0).metaType(), QMetaType::fromType<QString>()) << r;
        EXPECT_TRUE(s.Value(r, 0).toString().isEmpty()) << r;
    }

    const QString saved = dir.filePath(QStringLiteral("saved.xls"));
    ASSERT_TRUE(book.SaveAs(saved, error)) << error.toStdString();
    TBiffWorkbook back;
    ASSERT_TRUE(back.Load(saved, error)) << error.toStdString();
    const QJsonObject x = xlrdDump(saved);
    // Kept: the formula standing alone. Its value only: the one over another sheet and the shared one.
    const TBiffCellKind kinds[] = {TBiffCellKind::Formula, TBiffCellKind::Text, TBiffCellKind::Text};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(back.Sheet(0).Kind(r, 0), kinds[r]) << r;
        EXPECT_EQ(back.Sheet(0).Value(r, 0), s.Value(r, 0)) << r;
        EXPECT_EQ(back.Sheet(0).Value(r, 0).metaType(), QMetaType::fromType<QString>()) << r;
        // The type matters here because cellOf gives an empty string for a missing cell as well; a
        // missing cell would show type 0.
        EXPECT_EQ(cellOf(x, 0, r, 0)["type"].toInt(), 1) << r; // xlrd's text cell
        EXPECT_EQ(cellOf(x, 0, r, 0)["value"].toString(), QString()) << r;
    }
    EXPECT_EQ(back.Sheet(0).Text(3, 0), QStringLiteral("после"));
}

// One cell far to the right in every row: the sheet takes what its cells take, and a limit of memory
// refuses a workbook that would unpack beyond it, with the reason.
TEST(BiffWorkbook, ASparseWideSheetTakesWhatItsCellsTake)
{
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    // Each of the 65536 rows has one number, in column 255, with the 255 columns before it empty.
    // Storage that kept a slot for each column up to the last one used would be at its worst here.
    for (int r = 0; r < TBiffSheet::MaxRows; ++r)
        s.SetNumber(r, TBiffSheet::MaxColumns - 1, r);
    QByteArray file;
    QString error;
    ASSERT_TRUE(book.SaveToBytes(file, error)) << error.toStdString();

    TBiffWorkbook back;
    // Stream, rows and cells: a few times the file, where a row of every column took 12 KB.
    ASSERT_TRUE(back.LoadFromBytes(file, error, 8 * file.size())) << error.toStdString();
    const TBiffSheet& b = back.Sheet(0);
    EXPECT_EQ(b.RowCount(), TBiffSheet::MaxRows);
    EXPECT_EQ(b.ColumnCount(), TBiffSheet::MaxColumns);
    EXPECT_EQ(b.Value(65535, 255).toDouble(), 65535);
    // The cell just left of the last one has no value, so the gap reads as empty and not as zeros.
    EXPECT_FALSE(b.Value(65535, 254).isValid());

    // Twice the file is too little for the same contents. The object still holds the sheet of the
    // load before, and the count of 0 below shows that a refusal drops it.
    EXPECT_FALSE(back.LoadFromBytes(file, error, 2 * file.size()));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Книга слишком велика: в памяти она заняла бы больше ")))
        << error.toStdString();
    EXPECT_EQ(back.SheetCount(), 0);
    EXPECT_TRUE(back.LoadFromBytes(file, error)) << "no limit unless one is given";
}

// Merges that overlap replace the earlier ones; the survivors keep their order, as a plain comparison
// of each range with all earlier ones gives.
TEST(BiffWorkbook, AMergeReplacesTheOnesItOverlaps)
{
    // Two ranges overlap when both their rows and their columns have something in common. The
    // bounds are inclusive: ranges ending at row 3 and starting at row 4 only touch, while both
    // holding row 3 overlap if their columns meet too.
    auto overlap = [](const TCellRange& a, const TCellRange& b) {
        return a.firstRow <= b.lastRow && b.firstRow <= a.lastRow && a.firstCol <= b.lastCol && b.firstCol <= a.lastCol;
    };
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet();
    QList<TCellRange> want;
    uint32_t seed = 12345;
    // A small generator with a fixed seed, so each run makes the same ranges and a failure can be
    // repeated. The unsigned arithmetic wraps by definition, and the shift drops the lowest bits,
    // which repeat soonest in such a generator.
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % n);
    };
    for (int i = 0; i < 4000; ++i) {
        // Mostly small ranges, some tall, wide or large ones across many blocks of the grid.
        const int kind = next(20);
        // Of the 20 kinds, 0 is up to 3000 rows tall, 1 is a single row up to 256 columns wide, 2
        // is up to 60 columns wide, and the others stay within 4 rows by 3 columns.
        const int h = kind == 0 ? 1 + next(3000) : kind == 1 ? 1 : 1 + next(4);
        const int w = kind == 1 ? 1 + next(256) : kind == 2 ? 1 + next(60) : 1 + next(3);
        // The first rows are kept to the top eighth of the sheet, 0 to 8191, so that the 4000
        // ranges meet often enough.
        const int r = next(TBiffSheet::MaxRows / 8), c = next(TBiffSheet::MaxColumns);
        // Cuts the range at the edge of the grid, because Merge ignores a range that goes outside.
        // Starting at column 255 with a width of 256, it would end at 510 and is brought back to
        // 255.
        const TCellRange m{r, c, std::min(r + h - 1, TBiffSheet::MaxRows - 1), std::min(c + w - 1, 255)};
        s.Merge(m);
        // A single cell is no merge: it is neither added nor allowed to remove a merge it lies in,
        // so the expected list stays as it is.
        if (m.firstRow == m.lastRow && m.firstCol == m.lastCol)
            continue;
        // The plain rule the sheet has to match: drop each earlier range that meets the new one,
        // keep the others in order, and put the new one last.
        want.removeIf([&](const TCellRange& x) { return overlap(x, m); });
        want << m;
    }
    s.Merge({-1, 0, 2, 2});             // outside the sheet: ignored
    s.Merge({0, 0, 0, TBiffSheet::MaxColumns});
    const QList<TCellRange> got = s.Merges();
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        ASSERT_TRUE(got[i].firstRow == want[i].firstRow && got[i].firstCol == want[i].firstCol
                    && got[i].lastRow == want[i].lastRow && got[i].lastCol == want[i].lastCol) << i;
}

// A workbook the office suite saved with its second sheet active opens on that sheet, and what we save of it
// keeps it active: xlrd reads the shown sheet from each sheet's window record.
TEST(BiffWorkbook, KeepsTheActiveSheetOfAForeignWorkbook)
{
    if (!hasXlrd())
        GTEST_FAIL() << "/usr/bin/python3 has no xlrd: python3-xlrd is missing (scripts/install-deps installs it)";
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_FAIL() << "soffice is missing: no office suite installed (scripts/install-deps installs "
                        "libreoffice-calc-nogui)";
    QTemporaryDir dir, profile;
    ASSERT_TRUE(dir.isValid() && profile.isValid());
    // The second of three sheets is made active, and the selected mark is set on that sheet alone,
    // since openpyxl keeps it per sheet apart from the active index.
    const char* const writer = R"py(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.title = "Пояснения"
wb.active["A1"] = "первый"
ws = wb.create_sheet("Отчет")
ws["A1"] = "<TablePart>"
wb.create_sheet("Третий")["A1"] = "третий"
wb.active = 1
for s in wb.worksheets:
    s.sheet_view.tabSelected = s.title == "Отчет"
wb.save(sys.argv[1])
)py";
    const QString xlsx = dir.filePath(QStringLiteral("active.xlsx"));
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(writer), xlsx});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << "openpyxl did not write the workbook (python3-openpyxl is installed by "
                                   "scripts/install-deps): "
                                << py.readAllStandardError().toStdString();
    QProcess p;
    p.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                     QStringLiteral("xls"), QStringLiteral("--outdir"), dir.path(), xlsx});
    ASSERT_TRUE(p.waitForFinished(120000)) << "the office suite did not finish";
    const QString xls = dir.filePath(QStringLiteral("active.xls"));
    ASSERT_TRUE(QFile::exists(xls)) << QString::fromUtf8(p.readAllStandardError()).toStdString();

    TBiffWorkbook book;
    QString error;
    ASSERT_TRUE(book.Load(xls, error)) << error.toStdString();
    ASSERT_EQ(book.SheetCount(), 3);
    ASSERT_EQ(book.ActiveSheet(), 1);
    // Writes through the index the book was loaded with, so the text lands in the second sheet and
    // the output below shows both the edit and the active sheet.
    book.Sheet(book.ActiveSheet()).SetText(0, 0, QStringLiteral("заполнен"));
    const QString saved = dir.filePath(QStringLiteral("saved.xls"));
    ASSERT_TRUE(book.SaveAs(saved, error)) << error.toStdString();

    // Prints each sheet as name, shown or not, and the text of A1, which lets one comparison cover
    // the order of the sheets, the single shown one and their contents.
    const char* const reader = R"py(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
print(",".join("%s:%d:%s" % (s.name, s.sheet_visible, s.cell_value(0, 0)) for s in book.sheets()))
)py";
    QProcess read;
    read.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(reader), saved});
    ASSERT_TRUE(read.waitForFinished(60000));
    ASSERT_EQ(read.exitCode(), 0) << read.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(read.readAllStandardOutput()).trimmed().toStdString(),
              "Пояснения:0:первый,Отчет:1:заполнен,Третий:0:третий");

    // Loaded once more by the layer, to see that the index it wrote is also the one it reads.
    TBiffWorkbook again;
    ASSERT_TRUE(again.Load(saved, error)) << error.toStdString();
    EXPECT_EQ(again.ActiveSheet(), 1);
    // A new workbook shows its first sheet; an index outside the sheets is ignored.
    TBiffWorkbook fresh;
    fresh.AddSheet();
    // The book has one sheet, so 0 is its only valid index, and the request for 3 leaves the
    // active sheet where it was.
    fresh.SetActiveSheet(3);
    EXPECT_EQ(fresh.ActiveSheet(), 0);
}

} // namespace BiffWorkbook_test
