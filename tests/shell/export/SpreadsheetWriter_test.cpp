/*
 * Exports an in-memory grid through TDBGridEhExportAsXLS8 and checks the result at two levels.
 * Most format checks take the stream from exportToBytes, cut it into records with parse and turn
 * those into a map of cells with decodeSheet, which in turn needs the string table from decodeSST.
 * The file checks write into a temporary folder and let Python's xlrd or openpyxl read the result,
 * so the writer is also judged by independent readers. Selection, size limits, footers and
 * failures to create a file are driven by changing the grid or the target path.
 */
#include "shell/export/DBGridEhExportAsXLS8.h"

#include "platform/Currency.h"
#include "platform/Variant.h"
#include "tests/platform/XlsxReader.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

namespace SpreadsheetWriter_test {

namespace {

// The default selection of FakeGrid, so a test that does not care about selection exports its
// records whatever the exportAll flag says.
TGridSelection allRecords()
{
    TGridSelection s;
    s.kind = TGridSelectionKind::All;
    return s;
}

// A grid held in lists: cells[record][column], footers[row][column].
struct FakeGrid : IGridExportSource
{
    QList<TExportColumn> columns;
    QList<QList<TExportCell>> cells;
    QList<QList<TExportFooter>> footers;
    bool titles = true;
    TGridSelection sel = allRecords();
    // Raised from const methods, hence mutable. They show whether an export brackets its reading
    // with one begin and one end, also when it is refused.
    mutable int begun = 0, ended = 0;

    int columnCount() const override { return int(columns.size()); }
    TExportColumn column(int c) const override { return columns.at(c); }
    bool showsTitles() const override { return titles; }
    int recordCount() const override { return int(cells.size()); }
    TExportCell cell(int r, int c) const override { return cells.at(r).at(c); }
    // Finds a column by field name and takes the first match. For an unknown name it returns false
    // and leaves the value untouched, which is the case the footer named "missing" exercises.
    bool fieldValue(int r, const QString& name, QVariant& value) const override
    {
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].fieldName == name) {
                value = cells.at(r).at(c).value;
                return true;
            }
        return false;
    }
    int footerRowCount() const override { return int(footers.size()); }
    TExportFooter footer(int f, int c) const override { return footers.at(f).at(c); }
    TGridSelection selection() const override { return sel; }
    void beginExport() const override { ++begun; }
    void endExport() const override { ++ended; }

    void addColumn(const QString& title, TExportFieldType type, const QString& field = {})
    {
        // Without an explicit field name the title serves as one. A column of type None keeps an
        // empty name, since it has no field behind it.
        columns << TExportColumn{title, field.isEmpty() && type != TExportFieldType::None ? title : field, type};
    }
};

// Text and display text start out equal, and empty for null. Tests that must tell the two apart
// overwrite displayText afterwards.
TExportCell cellOf(const QVariant& v)
{
    TExportCell c;
    c.value = v;
    c.text = Variant::isNull(v) ? QString() : v.toString();
    c.displayText = c.text;
    return c;
}

// One record of the workbook stream. The offset is that of its four-byte header, so it can be
// compared with positions stored inside the file.
struct Record {
    uint16_t type;
    QByteArray data;
    qint64 at;
};

// The file format is little-endian. These readers convert from that order on any host and do not
// need aligned data, but the caller must make sure the bytes exist.
uint16_t u16(const QByteArray& d, int at) { return qFromLittleEndian<uint16_t>(d.constData() + at); }
uint32_t u32(const QByteArray& d, int at) { return qFromLittleEndian<uint32_t>(d.constData() + at); }
double f64(const QByteArray& d, int at)
{
    const quint64 bits = qFromLittleEndian<quint64>(d.constData() + at);
    double v;
    // Copies the bit pattern, since converting the integer to double would change the number.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
// The blanks only separate the bytes for the eye and are dropped before conversion.
QByteArray hex(const char* s) { return QByteArray::fromHex(QByteArray(s).replace(' ', "")); }
// The UTF-16 bytes of a Latin-1 text.
QByteArray latin16(const char* s)
{
    QByteArray out;
    for (; *s; ++s)
        out.append(*s).append('\0');
    return out;
}

// Cuts the stream into records: two bytes of type, two of length, then the data. A record with 16
// data bytes at offset 0 puts the next one at 20.
QList<Record> parse(const QByteArray& stream)
{
    QList<Record> out;
    int at = 0;
    while (at + 4 <= stream.size()) {
        const uint16_t len = u16(stream, at + 2);
        out << Record{u16(stream, at), stream.mid(at + 4, len), at};
        at += 4 + len;
    }
    // Fails both when stray bytes remain after the last record and when a length points past the
    // end, because the position then overshoots the size.
    EXPECT_EQ(at, stream.size());
    return out;
}

// Reads the shared string table the way the published format describes it.
QStringList decodeSST(const QList<Record>& recs)
{
    int i = 0;
    while (i < recs.size() && recs[i].type != 0x00FC)
        ++i;
    // A sheet without texts has no table to decode.
    if (i == recs.size())
        return {};
    // The first eight bytes are two counts; the strings begin after them.
    QList<QByteArray> blocks{recs[i].data.mid(8)};
    const uint32_t count = u32(recs[i].data, 4);
    // The first count is the uses of strings, the second the strings stored. Requiring them to be
    // equal means that a text used twice is expected to take two entries.
    EXPECT_EQ(u32(recs[i].data, 0), count);
    // CONTINUE records belong to the table only while they follow it without a gap.
    for (++i; i < recs.size() && recs[i].type == 0x003C; ++i)
        blocks << recs[i].data;
    // The limit of 8,224 bytes includes the four-byte header, which leaves 8,220 for data.
    for (const auto& r : recs)
        EXPECT_LE(r.data.size() + 4, 8224);

    QStringList out;
    // The reading position is a pair: the block and the offset within it.
    int b = 0, at = 0;
    for (uint32_t n = 0; n < count; ++n) {
        // The previous string ended exactly with its block. A new string at the start of a
        // CONTINUE record begins with its own header, without the extra option byte that a split
        // string gets.
        if (at == blocks[b].size()) {
            ++b;
            at = 0;
        }
        // The length and the option byte must stay together in one record.
        EXPECT_LE(at + 3, blocks[b].size()) << "string header split, string " << n;
        const int cch = u16(blocks[b], at);
        // Option 1 marks two-byte characters, the one form this decoder reads.
        EXPECT_EQ(uint8_t(blocks[b][at + 2]), 1);
        at += 3;
        QString s;
        while (s.size() < cch) {
            // The string runs on into the next record, which must repeat the option byte before
            // the remaining characters. Reading therefore resumes at offset 1.
            if (at >= blocks[b].size()) {
                ++b;
                at = 0;
                EXPECT_EQ(uint8_t(blocks[b][0]), 1) << "continued string without its option byte";
                at = 1;
            }
            // A two-byte character may not be divided between records, so the writer has to leave
            // a lone last byte unused.
            EXPECT_LE(at + 2, blocks[b].size()) << "character split between records";
            s += QChar(u16(blocks[b], at));
            at += 2;
        }
        out << s;
    }
    // Ending at the last byte of the last block shows that the count covers the whole table and no
    // data is left over.
    EXPECT_EQ(b, blocks.size() - 1);
    EXPECT_EQ(at, blocks.last().size());
    return out;
}

// One decoded cell: its record type, the index of its cell format, and either a number or a text.
struct Cell {
    uint16_t type = 0;
    uint16_t xf = 0;
    double number = 0;
    QString text = {};
};
using Sheet = std::map<std::pair<int, int>, Cell>;

// Builds the cells, keyed by row and then column, from the number (0x0203), text (0x00FD) and
// blank (0x0201) records and ignores the others. Text cells hold an index into the string table,
// so that table is decoded first.
Sheet decodeSheet(const QList<Record>& recs)
{
    const QStringList sst = decodeSST(recs);
    Sheet sheet;
    for (const auto& r : recs) {
        // Records such as the end marker are too short to hold a position. They get a placeholder
        // key that is not stored, as they are not cell records.
        const auto key = r.data.size() >= 4 ? std::make_pair(int(u16(r.data, 0)), int(u16(r.data, 2)))
                                           : std::make_pair(-1, -1);
        if (r.type == 0x0203)
            sheet[key] = Cell{r.type, u16(r.data, 4), f64(r.data, 6)};
        else if (r.type == 0x00FD)
            sheet[key] = Cell{r.type, u16(r.data, 4), 0, sst.value(int(u32(r.data, 6)))};
        else if (r.type == 0x0201)
            sheet[key] = Cell{r.type, u16(r.data, 4)};
    }
    return sheet;
}

// A failed export is reported as a test failure, yet the bytes written so far are still returned
// and the caller goes on.
QByteArray exportToBytes(const FakeGrid& grid, bool exportAll = true)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TDBGridEhExportAsXLS8 writer(grid);
    QString error;
    EXPECT_TRUE(writer.ExportToStream(buffer, exportAll, error)) << error.toStdString();
    return buffer.data();
}

// Three columns and two records that between them cover a text, a date with time, amounts of both
// signs and a null date.
FakeGrid sampleGrid()
{
    FakeGrid g;
    g.addColumn(QStringLiteral("Имя"), TExportFieldType::String);
    g.addColumn(QStringLiteral("Дата"), TExportFieldType::DateTime);
    g.addColumn(QStringLiteral("Сумма"), TExportFieldType::Currency);
    g.cells << QList<TExportCell>{cellOf(QStringLiteral("Привет, мир")),
                                  cellOf(QDateTime(QDate(2024, 5, 17), QTime(13, 30))),
                                  cellOf(Variant::fromCurrency(*Currency::parse("1234.5")))};
    g.cells << QList<TExportCell>{cellOf(QStringLiteral("Ёлка")), cellOf(Variant::null()),
                                  cellOf(Variant::fromCurrency(*Currency::parse("-0.01")))};
    // The default text of a QDateTime is longer than what a grid would show. This sets the 16
    // characters that the expected column width is worked out from.
    g.cells[0][1].displayText = QStringLiteral("17.05.2024 13:30");
    g.columns[2].width = 140;
    return g;
}

} // namespace

TEST(SpreadsheetWriter, WritesTheWorkbookRecordsInOrder)
{
    const QByteArray bytes = exportToBytes(sampleGrid());
    const QList<Record> recs = parse(bytes);

    // The order puts the stream header, window, four fonts and three number formats at positions 0
    // to 8. The 20 cell formats follow at 9 to 28, the six styles at 29 to 34, and the sheet's own
    // part starts at 39.
    QList<uint16_t> expected{0x0809, 0x003D, 0x0031, 0x0031, 0x0031, 0x0031, 0x041E, 0x041E, 0x041E};
    for (int i = 0; i < 20; ++i)
        expected << 0x00E0;
    for (int i = 0; i < 6; ++i)
        expected << 0x0293;
    // One COLINFO per column.
    expected << 0x0085 << 0x00FC << 0x00FF << 0x000A << 0x0809 << 0x007D << 0x007D << 0x007D << 0x0200 << 0x023E;
    // title row; text, date, amount; text, null date, amount
    expected << 0x00FD << 0x00FD << 0x00FD << 0x00FD << 0x0203 << 0x0203 << 0x00FD << 0x0201 << 0x0203 << 0x000A;
    QList<uint16_t> types;
    for (const auto& r : recs)
        types << r.type;
    // The checks below address records by position, so a record added or removed shows up here
    // first and shifts the indexes used further down.
    EXPECT_EQ(types, expected);

    EXPECT_EQ(recs[0].data, hex("00 06 05 00 bb 0d cc 07 00 00 00 00 00 06 00 00"));
    EXPECT_EQ(recs[1].data, hex("68 01 1e 00 1e 1d 60 18 38 00 00 00 00 00 01 00 58 02"));
    EXPECT_EQ(recs[2].data, hex("c8 00 00 00 00 00 90 01 00 00 00 02 cc 00 09 01"
                                "41 00 72 00 69 00 61 00 6c 00 20 00 43 00 79 00 72 00"));
    EXPECT_EQ(u16(recs[5].data, 0), 260);
    // The amount, date and date-time formats of our own, then the cell formats that use them (17 to 19).
    EXPECT_EQ(recs[6].data, hex("a4 00 08 00 01") + latin16("#,##0.00"));
    EXPECT_EQ(recs[7].data, hex("a5 00 0a 00 01") + latin16("dd.mm.yyyy"));
    EXPECT_EQ(recs[8].data, hex("a6 00 13 00 01") + latin16("dd.mm.yyyy hh:mm:ss"));
    // Compares 24 bytes of the raw stream, the four-byte header and 20 of data. Cell format n is
    // the record at 9 + n, so position 24 is format 15 and position 28 is format 19.
    EXPECT_EQ(bytes.mid(int(recs[9].at), 24), hex("e0 00 14 00 00 00 00 00 f5 ff 20 00 00 80 00 00 00 00 00 00 00 00 c0 20"));
    EXPECT_EQ(bytes.mid(int(recs[24].at), 24), hex("e0 00 14 00 00 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 c0 20"));
    EXPECT_EQ(bytes.mid(int(recs[25].at), 24), hex("e0 00 14 00 00 00 16 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20"));
    EXPECT_EQ(bytes.mid(int(recs[26].at), 24), hex("e0 00 14 00 00 00 a4 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20"));
    EXPECT_EQ(bytes.mid(int(recs[27].at), 24), hex("e0 00 14 00 00 00 a5 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20"));
    EXPECT_EQ(bytes.mid(int(recs[28].at), 24), hex("e0 00 14 00 00 00 a6 00 01 00 20 00 00 04 00 00 00 00 00 00 00 00 c0 20"));
    // Six style records of eight bytes each, header included, compared in one piece.
    EXPECT_EQ(bytes.mid(int(recs[29].at), 48),
              hex("93 02 04 00 10 80 04 FF 93 02 04 00 11 80 07 FF 93 02 04 00 00 80 00 FF"
                  "93 02 04 00 12 80 05 FF 93 02 04 00 13 80 03 FF 93 02 04 00 14 80 06 FF"));

    const Record& sheetBof = recs[39];
    const Record& boundsheet = recs[35];
    // The sheet entry stores the stream offset at which the sheet's first record begins. Readers
    // jump there, so any change in the size of the records before it has to be reflected in this
    // number.
    EXPECT_EQ(u32(boundsheet.data, 0), uint32_t(sheetBof.at));
    // The explicit length is needed because the literal contains zero bytes. In "\0001" the escape
    // takes three octal digits, giving a zero byte followed by the character 1; "\01" would give a
    // single byte of value 1.
    EXPECT_EQ(boundsheet.data.mid(4), hex("00 00 0a 01") + QByteArray("W\0o\0r\0k\0S\0h\0e\0e\0t\0001\0", 20));
    EXPECT_EQ(recs[37].data, hex("08 00"));
    EXPECT_EQ(sheetBof.data, hex("00 06 10 00 bb 0d cc 07 00 00 00 00 00 06 00 00"));
    // Widths in 1/256 of a character: what the column shows and 2 more ("Привет, мир", "17.05.2024 13:30"),
    // or the grid's width when wider (140 pixels, 20 characters).
    EXPECT_EQ(recs[40].data, hex("00 00 00 00 00 0d 0f 00 00 00 00 00"));
    // The display text has 16 characters, so the width is 18 * 256, or 0x1200, stored with the low
    // byte first.
    EXPECT_EQ(recs[41].data, hex("01 00 01 00 00 12 0f 00 00 00 00 00"));
    EXPECT_EQ(recs[42].data, hex("02 00 02 00 00 14 0f 00 00 00 00 00"));
    // The end row and end column are one past the last used: a title and two records give 3, and
    // so do three columns.
    EXPECT_EQ(recs[43].data, hex("00 00 00 00 03 00 00 00 00 00 03 00 00 00"));    // DIMENSIONS
    EXPECT_EQ(recs[44].data, hex("b6 06 00 00 00 00 40 00 00 00 00 00 00 00 00 00 00 00"));

    const Sheet sheet = decodeSheet(recs);
    EXPECT_EQ(sheet.at({0, 1}).text, QStringLiteral("Дата"));
    EXPECT_EQ(sheet.at({1, 0}).text, QStringLiteral("Привет, мир"));
    EXPECT_EQ(sheet.at({1, 1}).xf, 19);
    // The fraction is the time of day: 13:30 is 13.5 / 24 = 0.5625.
    EXPECT_DOUBLE_EQ(sheet.at({1, 1}).number, 45429.5625);
    EXPECT_EQ(sheet.at({1, 2}).xf, 17);
    EXPECT_DOUBLE_EQ(sheet.at({1, 2}).number, 1234.5);
    // A null still writes a blank record, so the cell keeps its place and format.
    EXPECT_EQ(sheet.at({2, 1}).type, 0x0201);
    EXPECT_DOUBLE_EQ(sheet.at({2, 2}).number, -0.01);
}

TEST(SpreadsheetWriter, ChoosesTheCellRecordByFieldType)
{
    // One exported cell with the record, format, number and text it must produce. Format 15 is the
    // default because it is what cells without a special number format get.
    struct Case {
        TExportFieldType type;
        TExportCell cell;
        bool specialBar;
        uint16_t record;
        double number;
        QString text;
        uint16_t xf = 15;
    };
    // A calculated cell carries its own display text. Whether it becomes a number or a text
    // depends on the value passed beside it, which is null unless given.
    auto calc = [](const QString& display, const QVariant& value = Variant::null()) {
        TExportCell c = cellOf(value);
        c.calculated = true;
        c.displayText = display;
        return c;
    };
    // Text and display text differ here to show which is written. The text "raw" goes to the
    // sheet, but an empty display text makes the cell blank even though there is a value.
    TExportCell shown = cellOf(QStringLiteral("raw"));
    shown.displayText = QStringLiteral("shown");
    TExportCell emptyShown = cellOf(QStringLiteral("raw"));
    emptyShown.displayText.clear();
    // With the special bar flag set, the shown "42 %" is written as text in place of the number
    // 42.
    TExportCell bar = cellOf(42);
    bar.displayText = QStringLiteral("42 %");

    // The format follows the value as well as the type. A date-time at midnight gets the date
    // format 18, and one second later, 1/86400 of a day, the date-time format 19. Amounts get 17,
    // which shows two decimals, while "0,7525" keeps 15 so that its four decimals are not hidden.
    const QList<Case> cases{
        {TExportFieldType::Integer, cellOf(-7), false, 0x0203, -7, {}},
        {TExportFieldType::SmallInt, cellOf(3), false, 0x0203, 3, {}},
        {TExportFieldType::LargeInt, cellOf(qlonglong(1) << 40), false, 0x0203, double(qlonglong(1) << 40), {}},
        {TExportFieldType::Float, cellOf(2.5), false, 0x0203, 2.5, {}, 17},
        {TExportFieldType::BCD, cellOf(Variant::fromCurrency(*Currency::parse("10,25"))), false, 0x0203, 10.25, {}, 17},
        {TExportFieldType::Currency, cellOf(Variant::fromCurrency(*Currency::parse("-3"))), false, 0x0203, -3, {}, 17},
        {TExportFieldType::BCD, cellOf(Variant::null()), false, 0x0201, 0, {}},
        {TExportFieldType::DateTime, cellOf(QDateTime(QDate(2024, 5, 17), QTime(0, 0))), false, 0x0203, 45429, {}, 18},
        {TExportFieldType::DateTime, cellOf(QDateTime(QDate(2024, 5, 17), QTime(0, 0, 1))), false, 0x0203,
         45429 + 1.0 / 86400, {}, 19},
        {TExportFieldType::Boolean, cellOf(true), false, 0x0203, 1, {}},
        {TExportFieldType::Boolean, cellOf(false), false, 0x0203, 0, {}},
        {TExportFieldType::Integer, cellOf(Variant::null()), false, 0x0201, 0, {}},
        {TExportFieldType::String, cellOf(Variant::null()), false, 0x0201, 0, {}},
        {TExportFieldType::String, shown, false, 0x00FD, 0, QStringLiteral("raw")},
        {TExportFieldType::String, emptyShown, false, 0x0201, 0, {}},
        // A text the grid shows as a date or a figure by the program's rule is one; a code stays text.
        {TExportFieldType::Date, cellOf(QStringLiteral("17.05.2024")), false, 0x0203, 45429, {}, 18},
        {TExportFieldType::String, cellOf(QStringLiteral("17.05.2024 13:30:00")), false, 0x0203, 45429.5625, {}, 19},
        {TExportFieldType::String, cellOf(QStringLiteral("1\u00A0500,50")), false, 0x0203, 1500.5, {}, 17},
        {TExportFieldType::String, cellOf(QStringLiteral("0,7525")), false, 0x0203, 0.7525, {}, 15},
        {TExportFieldType::String, cellOf(QStringLiteral("00123")), false, 0x00FD, 0, QStringLiteral("00123")},
        {TExportFieldType::Time, cellOf(QStringLiteral("13:30")), false, 0x00FD, 0, QStringLiteral("13:30")},
        {TExportFieldType::Float, calc(QStringLiteral("1,5"), 1.5), false, 0x0203, 1.5, {}, 17},
        {TExportFieldType::String, calc(QStringLiteral("итого")), false, 0x00FD, 0, QStringLiteral("итого")},
        {TExportFieldType::String, calc(QString()), false, 0x0201, 0, {}},
        {TExportFieldType::Integer, bar, true, 0x00FD, 0, QStringLiteral("42 %")},
        {TExportFieldType::None, cellOf(QStringLiteral("без поля")), false, 0x00FD, 0, QStringLiteral("без поля")},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        FakeGrid g;
        // Without a title row the sheet holds exactly the cell under test.
        g.titles = false;
        g.addColumn(QStringLiteral("F"), c.type);
        g.columns[0].specialBar = c.specialBar;
        g.cells << QList<TExportCell>{c.cell};
        const Sheet sheet = decodeSheet(parse(exportToBytes(g)));
        // Must stop on failure, because the next line takes the first cell of the map.
        ASSERT_EQ(sheet.size(), 1u) << "case " << i;
        const Cell& cell = sheet.begin()->second;
        EXPECT_EQ(cell.type, c.record) << "case " << i;
        EXPECT_EQ(cell.xf, c.xf) << "case " << i;
        EXPECT_EQ(cell.number, c.number) << "case " << i;
        EXPECT_EQ(cell.text, c.text) << "case " << i;
    }
}

TEST(SpreadsheetWriter, ColumnWidthsNeverCutAValue)
{
    FakeGrid g;
    g.titles = false;
    g.addColumn(QStringLiteral("Дата"), TExportFieldType::DateTime);
    g.addColumn(QStringLiteral("Текст"), TExportFieldType::String);
    // At 7 pixels a character this asks for 500 characters, well past the limit of 100.
    g.columns[1].width = 7 * 500;
    g.cells << QList<TExportCell>{cellOf(Variant::null()), cellOf(QStringLiteral("x"))};
    // The widths are collected from the column records in column order; the field sits at byte 4.
    // The first expected value, 4096, is 16 * 256.
    QList<uint16_t> widths;
    for (const Record& r : parse(exportToBytes(g)))
        if (r.type == 0x007D)
            widths << u16(r.data, 4);
    // A date-time column is wide enough for a date and time even when empty; no column beyond 100 characters.
    EXPECT_EQ(widths, (QList<uint16_t>{4096, 100 * 256}));
}

TEST(SpreadsheetWriter, DateTimesAreSerialNumbersOfThe1900System)
{
    EXPECT_EQ(TDBGridEhExportAsXLS8::DateTimeSerial(QDateTime(QDate(1900, 1, 1), QTime(0, 0))), 1.0);
    // Day 1 is 1 January 1900, so 28 February is 59 and noon adds 0.5. The 1900 system counts a 29
    // February that did not exist as day 60, so 1 March is 61. A plain count of days would be one
    // short from that date on.
    EXPECT_EQ(TDBGridEhExportAsXLS8::DateTimeSerial(QDateTime(QDate(1900, 2, 28), QTime(12, 0))), 59.5);
    EXPECT_EQ(TDBGridEhExportAsXLS8::DateTimeSerial(QDateTime(QDate(1900, 3, 1), QTime(0, 0))), 61.0);
    EXPECT_EQ(TDBGridEhExportAsXLS8::DateTimeSerial(QDateTime(QDate(2024, 5, 17), QTime(6, 0))), 45429.25);
}

namespace {
// Writes one string per record in a single column and returns the string table, whose order is the
// record order. The strings must not be empty, since an empty text becomes a blank cell and leaves
// no entry.
QStringList sstOf(const QStringList& strings)
{
    FakeGrid g;
    g.titles = false;
    g.addColumn(QStringLiteral("T"), TExportFieldType::String);
    for (const QString& s : strings)
        g.cells << QList<TExportCell>{cellOf(s)};
    return decodeSST(parse(exportToBytes(g)));
}
} // namespace

TEST(SpreadsheetWriter, SplitsTheStringTableIntoContinueRecords)
{
    // The first record holds 8,220 data bytes: 8 of counts, then strings of 3 + 2n bytes.
    struct Case {
        QList<int> lengths; // characters of the strings before "АБ"
        int firstRecordBytes;
    };
    // "АБ" needs 3 + 4 = 7 bytes, so with 3 to 6 bytes left it cannot fit whole. Traced for 4102:
    // 8 + 3 + 8204 = 8215, then the header and "А" take 5 more and fill the record to 8220. For
    // 4000 and 101: 8 + 8003 + 205 = 8216, and the 4 bytes left cannot hold a header with a
    // character.
    const QList<Case> cases{
        {{4103}, 8217},        // 3 bytes left: "АБ" starts the next record
        {{4102}, 8220},        // 5 left: its header and "А" fit, "Б" continues
        {{4000, 101}, 8216},   // 4 left: next record
        {{4000, 100}, 8219},   // 6 left: header and "А", one byte unused
    };
    for (const Case& c : cases) {
        QStringList strings;
        for (int n : c.lengths)
            strings << QString(n, QChar(u'Ж'));
        strings << QStringLiteral("АБ");
        FakeGrid g;
        g.titles = false;
        g.addColumn(QStringLiteral("T"), TExportFieldType::String);
        for (const QString& s : strings)
            g.cells << QList<TExportCell>{cellOf(s)};
        const QList<Record> recs = parse(exportToBytes(g));
        int sst = 0;
        // The table is sure to be there, because the grid holds at least two texts.
        while (recs[sst].type != 0x00FC)
            ++sst;
        EXPECT_EQ(recs[sst].data.size(), c.firstRecordBytes);
        EXPECT_EQ(recs[sst + 1].type, 0x003C);
        // The sizes show where the split falls; decoding shows that the strings survive it.
        EXPECT_EQ(decodeSST(recs), strings);
    }

    // Long strings spanning several records and many short ones after them.
    QStringList strings{QString(9000, QChar(u'щ')), QStringLiteral("x"), QString(20001, QChar('a'))};
    // The 9,000 characters before these take 18,000 bytes and so run over three records. The short
    // strings then meet record ends at varying offsets.
    for (int i = 0; i < 3000; ++i)
        strings << QStringLiteral("строка %1").arg(i);
    EXPECT_EQ(sstOf(strings), strings);

    // A cell holds at most 32,767 characters.
    EXPECT_EQ(sstOf({QString(40000, QChar('z'))}), QStringList{QString(32767, QChar('z'))});
}

TEST(SpreadsheetWriter, ChecksTheSheetLimits)
{
    struct Case {
        int columns, rows;
        const char* error;
    };
    // 256 columns by 65,536 rows is the largest accepted size, and the next two cases go over by
    // one each. When both limits are exceeded, the message names the columns.
    const Case cases[] = {
        {256, 65536, ""},
        {257, 1, "Экспорт невозможен: слишком много столбцов в таблице: 257"},
        {1, 65537, "Экспорт невозможен: слишком много строк в таблице: 65537"},
        {300, 70000, "Экспорт невозможен: слишком много столбцов в таблице: 300"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(TDBGridEhExportAsXLS8::TestExportSize(c.columns, c.rows, error), !*c.error);
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
}

namespace {
// The records are copies of one row in which the value equals the column number, so the expected
// content of any cell follows from its position.
FakeGrid gridOf(int columns, int records)
{
    FakeGrid g;
    for (int c = 0; c < columns; ++c)
        g.addColumn(QStringLiteral("К%1").arg(c), TExportFieldType::Integer);
    QList<TExportCell> row;
    for (int c = 0; c < columns; ++c)
        row << cellOf(c);
    for (int r = 0; r < records; ++r)
        g.cells << row;
    return g;
}

// The flag separates a Python without xlrd from a file that xlrd could not read. In the first case
// the caller decides whether that is a failure.
struct Readback {
    bool ran = false;
    QJsonObject sheet;
};

// Reads the file with xlrd: sheet names, size and the cells of the requested rows.
Readback readWithXlrd(const QString& path, const QList<int>& rows)
{
    Readback out;
    QProcess probe;
    // A trial import finds out whether xlrd is installed before a failed read could be blamed on
    // the workbook.
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        return out;
    out.ran = true;
    // Row numbers arrive as arguments counted from 0, and cells come back as pairs of type and
    // value. JSON object keys are strings, so a row is stored under its number as text.
    const char* script = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sh = book.sheet_by_index(0)
rows = {}
for r in map(int, sys.argv[2:]):
    rows[str(r)] = [[c.ctype, c.value] for c in sh.row(r)]
json.dump({"names": book.sheet_names(), "nrows": sh.nrows, "ncols": sh.ncols, "rows": rows}, sys.stdout)
)";
    QStringList args{QStringLiteral("-c"), QString::fromUtf8(script), path};
    for (int r : rows)
        args << QString::number(r);
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), args);
    // The largest sheets have 65,536 rows, hence the generous two minutes.
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Output that is not valid JSON gives an empty object, and the comparisons in the caller then
    // fail.
    out.sheet = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return out;
}

// A row or column that was not read yields an empty array instead of a crash, so a wrong position
// shows as a mismatch.
QJsonArray cellAt(const Readback& rb, int row, int column)
{
    return rb.sheet["rows"].toObject()[QString::number(row)].toArray().at(column).toArray();
}

// The cell type codes that xlrd returns. Dates are numbers in the file; xlrd tells them apart by
// the cell format.
constexpr int xlEmpty = 0, xlText = 1, xlNumber = 2, xlDate = 3;
} // namespace

TEST(SpreadsheetWriter, RefusedExportLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.xls"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    struct Case {
        FakeGrid grid;
        const char* error;
    };
    // 65,535 records, a title row and the footer added below make 65,537 rows, one over the limit.
    // The footer is what tips it.
    FakeGrid tooManyRows = gridOf(1, 65535);
    tooManyRows.footers << QList<TExportFooter>{TExportFooter{TExportFooterKind::Count, {}, {}}};
    const QList<Case> cases{
        {gridOf(257, 1), "Экспорт невозможен: слишком много столбцов в таблице: 257"},
        {tooManyRows, "Экспорт невозможен: слишком много строк в таблице: 65537"},
    };
    for (const Case& c : cases) {
        TDBGridEhExportAsXLS8 writer(c.grid);
        QString error;
        EXPECT_FALSE(writer.ExportToFile(path, true, error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        // A refused export must still end what it began. The counters are checked before the
        // stream export below, which would raise them again.
        EXPECT_EQ(c.grid.begun, 1);
        EXPECT_EQ(c.grid.ended, 1);

        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        EXPECT_FALSE(writer.ExportToStream(buffer, true, error));
        // The refusal comes before anything is written, so the stream stays empty.
        EXPECT_EQ(buffer.size(), 0);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The earlier content must survive, so the target may not be opened for writing before the
    // export is known to be possible.
    EXPECT_EQ(f.readAll(), "old");
    // Closed so that the same object can open the replaced file further down.
    f.close();
    // No partly written or temporary file may be left beside the old one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("grid.xls")});

    // An export that succeeds replaces the file and leaves nothing else behind.
    QString error;
    // The temporary grid lives to the end of the full expression, so it is still there while the
    // writer reads it.
    ASSERT_TRUE(TDBGridEhExportAsXLS8(sampleGrid()).ExportToFile(path, true, error)) << error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(8), hex("d0 cf 11 e0 a1 b1 1a e1")); // compound file signature
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("grid.xls")});
}

TEST(SpreadsheetWriter, WritesTheLargestSheet)
{
    QTemporaryDir dir;
    // 256 columns.
    {
        const QString path = dir.filePath(QStringLiteral("wide.xls"));
        FakeGrid g = gridOf(256, 2);
        TDBGridEhExportAsXLS8 writer(g);
        QString error;
        ASSERT_TRUE(writer.ExportToFile(path, true, error)) << error.toStdString();
        const Readback rb = readWithXlrd(path, {0, 2});
        // A missing xlrd is passed over here and reported by the second half of the test, which
        // needs it too.
        if (rb.ran) {
            EXPECT_EQ(rb.sheet["ncols"].toInt(), 256);
            EXPECT_EQ(rb.sheet["nrows"].toInt(), 3);
            EXPECT_EQ(cellAt(rb, 0, 255), (QJsonArray{xlText, QStringLiteral("К255")}));
            // The last of 256 columns has index 255, and the cell value equals the column number.
            EXPECT_EQ(cellAt(rb, 2, 255), (QJsonArray{xlNumber, 255.0}));
        }
    }
    // 65,536 rows: titles, 65,534 records and a footer.
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    FakeGrid g;
    g.addColumn(QStringLiteral("N"), TExportFieldType::Integer);
    // The values run from 0 to 65533, so the last record stands in row 65534, below the title row.
    for (int r = 0; r < 65534; ++r)
        g.cells << QList<TExportCell>{cellOf(r)};
    g.footers << QList<TExportFooter>{TExportFooter{TExportFooterKind::Sum, {}, {}}};
    TDBGridEhExportAsXLS8 writer(g);
    QString error;
    ASSERT_TRUE(writer.ExportToFile(path, true, error)) << error.toStdString();
    const Readback rb = readWithXlrd(path, {65534, 65535});
    if (!rb.ran)
        GTEST_FAIL() << "/usr/bin/python3 has no xlrd: python3-xlrd is missing (scripts/install-deps installs it)";
    EXPECT_EQ(rb.sheet["nrows"].toInt(), 65536);
    EXPECT_EQ(cellAt(rb, 65534, 0), (QJsonArray{xlNumber, 65533.0}));
    // The sum of 0 to 65533. The first factor is a double because the product, about 4.29 thousand
    // million, does not fit a 32-bit int.
    EXPECT_EQ(cellAt(rb, 65535, 0), (QJsonArray{xlNumber, 65533.0 * 65534 / 2}));
}

TEST(SpreadsheetWriter, WritesFooterTotalsAndTexts)
{
    FakeGrid g;
    g.titles = false;
    g.addColumn(QStringLiteral("Сумма"), TExportFieldType::Float, QStringLiteral("amount"));
    g.addColumn(QStringLiteral("Имя"), TExportFieldType::String, QStringLiteral("name"));
    g.addColumn(QStringLiteral("Дата"), TExportFieldType::DateTime, QStringLiteral("date"));
    g.addColumn(QStringLiteral("Прим"), TExportFieldType::String, QStringLiteral("note"));
    const QDateTime day(QDate(2024, 5, 17), QTime(0, 0));
    // Nulls are spread over different columns so that the footers show how sums and counts treat
    // them.
    g.cells << QList<TExportCell>{cellOf(0.1), cellOf(QStringLiteral("а")), cellOf(day), cellOf(Variant::null())};
    g.cells << QList<TExportCell>{cellOf(0.2), cellOf(Variant::null()), cellOf(day), cellOf(Variant::null())};
    g.cells << QList<TExportCell>{cellOf(Variant::null()), cellOf(QStringLiteral("в")), cellOf(day),
                                  cellOf(Variant::null())};
    using K = TExportFooterKind;
    // An empty field name makes a footer total its own column. A given name totals that field
    // instead, wherever the footer stands.
    g.footers << QList<TExportFooter>{{K::Sum, {}, {}}, {K::Count, {}, {}}, {K::Sum, {}, {}},
                                      {K::Other, {}, QStringLiteral("Итого:")}};
    g.footers << QList<TExportFooter>{{K::Other, {}, {}}, {K::Sum, QStringLiteral("missing"), {}},
                                      {K::Count, {}, {}}, {K::Sum, QStringLiteral("amount"), {}}};

    const QList<Record> recs = parse(exportToBytes(g));
    const Sheet sheet = decodeSheet(recs);
    EXPECT_EQ(sheet.at({3, 0}).type, 0x0203);
    // The comparison is exact. Adding 0.1 and 0.2 as doubles gives 0.30000000000000004, so the
    // total has to be formed in decimal. The null amount adds nothing.
    EXPECT_EQ(sheet.at({3, 0}).number, 0.3);
    // Count gives the number of records, so the null name in the second one is included.
    EXPECT_EQ(sheet.at({3, 1}).number, 3.0);
    // Footers under a date-time column take format 16, for counts as well as sums, unlike the
    // cells above them, which use 18 or 19.
    EXPECT_EQ(sheet.at({3, 2}).xf, 16);
    EXPECT_EQ(sheet.at({3, 2}).number, 3 * 45429.0);
    EXPECT_EQ(sheet.at({3, 3}).text, QStringLiteral("Итого:"));
    EXPECT_EQ(sheet.at({4, 0}).type, 0x0201);
    EXPECT_EQ(sheet.at({4, 1}).type, 0x0203);
    // A field that does not exist gives a numeric 0, not a blank cell or an error.
    EXPECT_EQ(sheet.at({4, 1}).number, 0.0);
    EXPECT_EQ(sheet.at({4, 2}).number, 3.0);
    EXPECT_EQ(sheet.at({4, 2}).xf, 16);
    // The amounts are totalled under the note column. The format follows the column the footer
    // stands in, hence 15.
    EXPECT_EQ(sheet.at({4, 3}).number, 0.3);
    EXPECT_EQ(sheet.at({4, 3}).xf, 15);
    // Title-less: 3 records and 2 footer rows.
    for (const auto& r : recs) {
        if (r.type == 0x0200) {
            // The end row is one past the last, so with rows counted from 0 it equals the number
            // of rows written.
            EXPECT_EQ(u32(r.data, 4), 5u);
        }
    }
}

TEST(SpreadsheetWriter, ExportsWhatTheGridSelects)
{
    FakeGrid g;
    for (const char* name : {"A", "B", "C", "D"})
        g.addColumn(QString::fromLatin1(name), TExportFieldType::String);
    // A hidden column drops out of the exports below, even when it lies inside the selected
    // rectangle.
    g.columns[1].visible = false;
    for (int r = 0; r < 4; ++r) {
        QList<TExportCell> row;
        // The text names its origin: "C2" is column C of record 2, counted from 0. A misplaced
        // cell is thus easy to trace.
        for (int c = 0; c < 4; ++c)
            row << cellOf(QStringLiteral("%1%2").arg(QChar('A' + c)).arg(r));
        g.cells << row;
    }
    auto selection = [](TGridSelectionKind kind) {
        TGridSelection s;
        s.kind = kind;
        return s;
    };
    TGridSelection bookmarks = selection(TGridSelectionKind::Bookmarks);
    // Bookmarks are exported in the order given, so record 2 comes before record 0.
    bookmarks.bookmarks = {2, 0};
    TGridSelection rect = selection(TGridSelectionKind::Rectangle);
    // The bounds are inclusive: columns 1 to 2 and records 1 to 2. Column 1 is the hidden one, so
    // C alone remains.
    rect.leftColumn = 1;
    rect.rightColumn = 2;
    rect.topRecord = 1;
    rect.bottomRecord = 2;
    TGridSelection columns = selection(TGridSelectionKind::Columns);
    // Selected columns also keep their given order, titles included, so D comes before A.
    columns.columns = {3, 0};

    struct Case {
        TGridSelection sel;
        bool exportAll;
        QList<QStringList> rows;
    };
    // The exportAll flag overrides an empty selection and writes the visible grid. Without the
    // flag, an empty selection writes no cells.
    const QList<Case> cases{
        {selection(TGridSelectionKind::None), true,
         {{"A", "C", "D"}, {"A0", "C0", "D0"}, {"A1", "C1", "D1"}, {"A2", "C2", "D2"}, {"A3", "C3", "D3"}}},
        {selection(TGridSelectionKind::All), false,
         {{"A", "C", "D"}, {"A0", "C0", "D0"}, {"A1", "C1", "D1"}, {"A2", "C2", "D2"}, {"A3", "C3", "D3"}}},
        {bookmarks, false, {{"A", "C", "D"}, {"A2", "C2", "D2"}, {"A0", "C0", "D0"}}},
        {rect, false, {{"C"}, {"C1"}, {"C2"}}},
        {columns, false, {{"D", "A"}, {"D0", "A0"}, {"D1", "A1"}, {"D2", "A2"}, {"D3", "A3"}}},
        {selection(TGridSelectionKind::None), false, {}},
    };
    for (int i = 0; i < cases.size(); ++i) {
        g.sel = cases[i].sel;
        const Sheet sheet = decodeSheet(parse(exportToBytes(g, cases[i].exportAll)));
        QList<QStringList> rows;
        // The map is ordered by row and then by column, so appending rebuilds the rows from left
        // to right.
        for (const auto& [pos, cell] : sheet) {
            if (pos.first >= rows.size())
                rows.resize(pos.first + 1);
            rows[pos.first] << cell.text;
        }
        EXPECT_EQ(rows, cases[i].rows) << "case " << i;
    }
}

TEST(SpreadsheetWriter, FileReadsBackWithXlrd)
{
    QTemporaryDir dir;
    FakeGrid g = sampleGrid();
    // A column without a title must leave an empty cell in the title row and not shift the others.
    g.columns[0].title.clear();
    g.footers << QList<TExportFooter>{{TExportFooterKind::Other, {}, QStringLiteral("Итого")},
                                      {TExportFooterKind::Count, {}, {}},
                                      {TExportFooterKind::Sum, {}, {}}};
    // A small workbook lives in the compound file's mini stream, a large one in its own sectors.
    for (int extra : {0, 2000}) {
        FakeGrid grid = g;
        // Repeats the second record in the middle, so the first and last records are the same in
        // both sizes.
        for (int i = 0; i < extra; ++i)
            grid.cells.insert(1, grid.cells.at(1));
        const QString path = dir.filePath(QStringLiteral("export%1.xls").arg(extra));
        TDBGridEhExportAsXLS8 writer(grid);
        QString error;
        ASSERT_TRUE(writer.ExportToFile(path, true, error)) << error.toStdString();
        // Row 0 is the title, followed by 2 + extra records, which puts the footer at 3 + extra.
        const int last = 3 + extra;
        const Readback rb = readWithXlrd(path, {0, 1, last - 1, last});
        if (!rb.ran)
            GTEST_FAIL() << "/usr/bin/python3 has no xlrd: python3-xlrd is missing (scripts/install-deps installs it)";
        EXPECT_EQ(rb.sheet["names"].toArray(), QJsonArray{QStringLiteral("WorkSheet1")});
        EXPECT_EQ(rb.sheet["nrows"].toInt(), last + 1);
        EXPECT_EQ(rb.sheet["ncols"].toInt(), 3);
        EXPECT_EQ(cellAt(rb, 0, 0).at(0).toInt(), xlEmpty); // xlrd reads blanks as empty
        EXPECT_EQ(cellAt(rb, 0, 2), (QJsonArray{xlText, QStringLiteral("Сумма")}));
        EXPECT_EQ(cellAt(rb, 1, 0), (QJsonArray{xlText, QStringLiteral("Привет, мир")}));
        EXPECT_EQ(cellAt(rb, 1, 1), (QJsonArray{xlDate, 45429.5625}));
        EXPECT_EQ(cellAt(rb, 1, 2), (QJsonArray{xlNumber, 1234.5}));
        EXPECT_EQ(cellAt(rb, last - 1, 0), (QJsonArray{xlText, QStringLiteral("Ёлка")}));
        EXPECT_NE(cellAt(rb, last - 1, 1).at(0).toInt(), xlDate);
        EXPECT_EQ(cellAt(rb, last - 1, 2), (QJsonArray{xlNumber, -0.01}));
        EXPECT_EQ(cellAt(rb, last, 0), (QJsonArray{xlText, QStringLiteral("Итого")}));
        // The count stands under the date column and takes its date format, so xlrd reports the
        // plain number of records as a date.
        EXPECT_EQ(cellAt(rb, last, 1), (QJsonArray{xlDate, 2.0 + extra}));
        // 1234.5 - 0.01 is 1234.49, and each repeated record takes off another 0.01: with 2,000 of
        // them the total is 1214.49.
        EXPECT_EQ(cellAt(rb, last, 2), (QJsonArray{xlNumber, 1234.49 - 0.01 * extra}));
    }
}

// Read back by xlrd (.xls) and openpyxl (.xlsx): what a text column shows as a figure or a date is a number or a
// date cell with the shown format; codes and account numbers keep their leading zeros as text.
TEST(SpreadsheetWriter, ShownFiguresAndDatesReadBackAsNumbersAndDates)
{
    QTemporaryDir dir;
    FakeGrid g;
    for (const char* title : {"Счет", "Сумма", "Дата", "Создан"})
        g.addColumn(QString::fromUtf8(title), TExportFieldType::String);
    g.cells << QList<TExportCell>{cellOf(QStringLiteral("00400200300")), cellOf(QStringLiteral("1\u00A0500,00")),
                                  cellOf(QStringLiteral("15.01.2024")), cellOf(QStringLiteral("15.01.2024 09:10:00"))};
    // The same writer object serves the .xls export and the .xlsx export below, so the first must
    // leave nothing behind that disturbs the second.
    TDBGridEhExportAsXLS8 writer(g);
    QString error;
    const QString xls = dir.filePath(QStringLiteral("shown.xls"));
    ASSERT_TRUE(writer.ExportToFile(xls, true, error)) << error.toStdString();
    QProcess p;
    // The formats can be looked up only when the book is opened with formatting_info. The script
    // follows each cell to its cell format and from there to the format string.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
json.dump([[sh.cell_type(1, c), sh.cell_value(1, c),
            book.format_map[book.xf_list[sh.cell_xf_index(1, c)].format_key].format_str] for c in range(sh.ncols)],
          sys.stdout)
)"), xls});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << "xlrd could not read the file (python3-xlrd, scripts/install-deps): "
                               << p.readAllStandardError().toStdString();
    const QJsonArray row = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0].toArray(), (QJsonArray{xlText, QStringLiteral("00400200300"), QStringLiteral("General")}));
    EXPECT_EQ(row[1].toArray(), (QJsonArray{xlNumber, 1500.0, QStringLiteral("#,##0.00")}));
    // 15 January 2024 is day 45306, which is 123 days before the 45429 used for 17 May in the
    // other tests.
    EXPECT_EQ(row[2].toArray(), (QJsonArray{xlDate, 45306.0, QStringLiteral("dd.mm.yyyy")}));
    // Type and format are compared here but not the value: 09:10 is 550/1440 of a day, which has
    // no exact binary form.
    EXPECT_EQ(row[3].toArray().at(0).toInt(), xlDate);
    EXPECT_EQ(row[3].toArray().at(2).toString(), QStringLiteral("dd.mm.yyyy hh:mm:ss"));

    const QString xlsx = dir.filePath(QStringLiteral("shown.xlsx"));
    ASSERT_TRUE(writer.ExportToXlsxFile(xlsx, true, error)) << error.toStdString();
    QJsonObject book;
    ASSERT_TRUE(xlsxreader::read(xlsx, book, error)) << error.toStdString();
    const QJsonObject cells = book["cells"].toObject();
    // Sheet rows count from 1 here and the titles take the first, so the single record is row 2.
    EXPECT_EQ(cells["A2"]["type"].toString(), "str");
    EXPECT_EQ(cells["A2"]["v"].toString(), "00400200300");
    EXPECT_EQ(cells["B2"]["v"].toDouble(), 1500.0);
    EXPECT_EQ(cells["B2"]["format"].toString(), "#,##0.00");
    EXPECT_EQ(cells["C2"]["v"].toString(), "2024-01-15T00:00:00");
    EXPECT_EQ(cells["C2"]["format"].toString(), "dd.mm.yyyy");
    EXPECT_EQ(cells["D2"]["v"].toString(), "2024-01-15T09:10:00");
    EXPECT_EQ(cells["D2"]["format"].toString(), "dd.mm.yyyy hh:mm:ss");
}

TEST(SpreadsheetWriter, ReportsFilesItCannotCreate)
{
    QTemporaryDir dir;
    FakeGrid g = sampleGrid();
    QString error;

    const QString missing = dir.filePath(QStringLiteral("no/such/folder/a.xls"));
    EXPECT_FALSE(TDBGridEhExportAsXLS8(g).ExportToFile(missing, true, error));
    // Code 2 is the system error for a path that does not exist, because the parent folders are
    // not created. Code 21, expected further down, is the one for a target that is itself a
    // folder.
    EXPECT_EQ(error, QStringLiteral("Не удалось создать файл: %1 (код ошибки: 2)").arg(missing));

    EXPECT_FALSE(TDBGridEhExportAsXLS8(g).ExportToFile(dir.path(), true, error));
    EXPECT_EQ(error, QStringLiteral("Не удалось создать файл: %1 (код ошибки: 21)").arg(dir.path()));

    // Nothing selected: nothing is written, not even an empty file.
    g.sel.kind = TGridSelectionKind::None;
    const QString none = dir.filePath(QStringLiteral("none.xls"));
    // An empty selection counts as success, so a caller cannot take a true result as proof that
    // the file exists.
    EXPECT_TRUE(TDBGridEhExportAsXLS8(g).ExportToFile(none, false, error));
    EXPECT_FALSE(QFile::exists(none));

    // Root may write in spite of the permission bits, so the refusal below would not happen and
    // the check would fail for the wrong reason.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    // Creating a file needs write permission on the folder, so removing that is enough to have the
    // export denied.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    const QString denied = locked + QStringLiteral("/a.xls");
    EXPECT_FALSE(TDBGridEhExportAsXLS8(g).ExportToFile(denied, true, error));
    EXPECT_EQ(error, QStringLiteral("Нельзя создать файл %1: доступ запрещён.").arg(denied));
    // Restored before the temporary folder is cleaned up. The check above does not stop the test
    // on failure, so this line is reached either way.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace SpreadsheetWriter_test
