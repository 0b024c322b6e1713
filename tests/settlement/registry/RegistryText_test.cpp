// The registry text of the exchange: TAB fields with single-quoted TABs, the end at an empty line or "#END#",
// numbers with "." shown with the local separator, code page 1251, and a line wider than its columns refused.
#include "settlement/registry/RegistryText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace RegistryText_test {

using namespace regtext;

namespace {

// Cells lie in one list, row after row: with three columns, column 2 of row 1 is Cells[1 * 3 + 2],
// the sixth. A null cell comes out as an empty string, so a test for null has to look at Cells
// itself.
QStringList Row(const TRegistryText& t, int row)
{
    QStringList out;
    for (int c = 0; c < t.Columns.size(); ++c)
        out << t.Cells[size_t(row * t.Columns.size() + c)].toString();
    return out;
}

} // namespace

TEST(RegistryText, SplitsOnTabOnlyAndKeepsQuotedTabs)
{
    // A quote opens a quoted field at the start of the field; inside one, '' stands for a single
    // quote, while quotes in the middle of a plain field are ordinary text. A field never closed
    // takes the rest of the line, TAB included. A TAB at the end adds an empty field, and an empty
    // line has one field, not none.
    struct Case
    {
        const char* line;
        QStringList fields;
    } cases[] = {
        {"a\tb c\t", {"a", "b c", ""}},
        {"'a\tb'\tc", {"a\tb", "c"}},
        {"'it''s'\tx", {"it's", "x"}},
        {"ООО 'Ромашка'\t1", {"ООО 'Ромашка'", "1"}},
        {"'unclosed\tfield", {"unclosed\tfield"}},
        {"", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLine(QString::fromUtf8(c.line)), c.fields) << c.line;
}

TEST(RegistryText, NumbersTakeTheLocalSeparatorOnlyWhenTheyReadAsNumbers)
{
    // The point is replaced when the whole text reads as a number, so "1.2.3", "abc.d" and "."
    // stay as they are. The twenty digits of an account number come back unchanged, which a trip
    // through a double would not give.
    struct Case
    {
        const char* in;
        QChar sep;
        const char* out;
    } cases[] = {
        {"10.50", u',', "10,50"}, {"-3.5", u',', "-3,5"},   {"1.2.3", u',', "1.2.3"}, {"10.50", u'.', "10.50"},
        {"abc.d", u',', "abc.d"}, {"2024.01", u',', "2024,01"}, {"12,50", u',', "12,50"}, {".", u',', "."},
        {"40817810000000000001", u',', "40817810000000000001"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalNumber(QString::fromUtf8(c.in), c.sep), QString::fromUtf8(c.out)) << c.in;
}

TEST(RegistryText, DataEndAtEndMarkOrEmptyLine)
{
    // The column line is not counted as a row. In the first case "#END#" with a TAB behind it
    // still ends the data, and the row below it is not read. A last line without a line end
    // counts.
    struct Case
    {
        const char* name;
        QByteArray text;
        int rows;
    } cases[] = {
        {"end mark on the third line", "a\tb\r\n1\t2\r\n#END#\t\r\n3\t4\r\n", 1},
        {"empty line", "a\tb\n1\t2\n3\t4\n\n5\t6\n", 2},
        {"to the end without a last line end", "a\n1\n2", 2},
        {"header only", "a\tb\r\n", 0},
    };
    for (const Case& c : cases) {
        TRegistryText t;
        QString err;
        ASSERT_TRUE(Parse(c.text, u',', t, err)) << c.name << err.toStdString();
        EXPECT_EQ(t.RowCount, c.rows) << c.name;
        EXPECT_EQ(int(t.Cells.size()), c.rows * int(t.Columns.size())) << c.name;
    }
}

TEST(RegistryText, ReadsCodePage1251AndShortLinesLeaveNulls)
{
    const QByteArray text = QByteArray("name\tsum\tnote\r\n") + QByteArray::fromHex("c8e2e0edeee2") + "\t10.50\r\nx\r\n";
    TRegistryText t;
    QString err;
    ASSERT_TRUE(Parse(text, u',', t, err));
    ASSERT_EQ(t.RowCount, 2);
    EXPECT_EQ(Row(t, 0), QStringList({"Иванов", "10,50", ""}));
    // The short row "x" fills cell 3 and leaves 4 and 5 null, which is not the same as an empty
    // text.
    EXPECT_FALSE(t.Cells[5].isValid());
}

TEST(RegistryText, RefusesALineWiderThanItsColumnsAndAFileWithoutColumns)
{
    TRegistryText t;
    QString err;
    EXPECT_FALSE(Parse("a\tb\n1\t2\t3\n", u',', t, err));
    EXPECT_NE(err.indexOf(QStringLiteral("Строка 2")), -1) << err.toStdString();
    EXPECT_FALSE(Parse("", u',', t, err));
    EXPECT_FALSE(Parse("\r\nabc\n", u',', t, err));
}

// Each short line is padded to every column: a wide column line over many one-letter lines would make the table
// thousands of times the file's size.
TEST(RegistryText, RefusesShortLinesThatWouldOutgrowTheFile)
{
    // 2000 TABs make 2001 columns, so 3000 lines of "x" would give over six million cells from a
    // text of 8001 bytes.
    const QByteArray wide = QByteArray(2000, '\t') + '\n';
    QByteArray text = wide;
    for (int i = 0; i < 3000; ++i)
        text += "x\n";
    TRegistryText t;
    QString err;
    EXPECT_FALSE(Parse(text, u',', t, err));
    EXPECT_NE(err.indexOf(QStringLiteral("короче строки названий")), -1) << err.toStdString();
    // Capacity, not size, is checked, so memory reserved before the refusal counts too; the bound
    // is 8001 + 2001 = 10002 cells.
    EXPECT_LE(t.Cells.capacity(), size_t(text.size()) + 2001);

    // Lines as wide as their columns are never refused, however many.
    text = "a\tb\tc\n";
    for (int i = 0; i < 3000; ++i)
        text += "\t\t\n";
    ASSERT_TRUE(Parse(text, u',', t, err)) << err.toStdString();
    EXPECT_EQ(t.RowCount, 3000);
}

TEST(RegistryText, LoadsTheFileIntoTextColumns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("account\tsum\n40817810000000000001\t10.50\n");
    f.close();
    TRegistryTable table;
    QString err;
    ASSERT_TRUE(table.Load(path, 1 << 20, u',', err)) << err.toStdString();
    EXPECT_EQ(table.Columns(), QStringList({"account", "sum"}));
    ASSERT_EQ(table.RowCount(), 1);
    EXPECT_EQ(table.Row(0), QStringList({"40817810000000000001", "10,50"}));
    // A failed load also drops the rows of the load before: the same table goes from one row to
    // none.
    EXPECT_FALSE(table.Load(dir.filePath(QStringLiteral("missing.csv")), 1 << 20, u',', err));
    EXPECT_EQ(table.RowCount(), 0);
}

// The preview's table splits a line only when it is shown, and what it then gives is what Parse gives.
TEST(RegistryText, ThePreviewTableReadsAsParseDoes)
{
    const QByteArray cp1251 = QByteArray::fromHex("c8e2e0edeee2");
    // Among them are an end mark in quotes, a line too wide, a quoted TAB that keeps a line within
    // its columns, and line ends of CR alone, one of them doubled to make an empty line.
    const QByteArray texts[] = {
        "a\tb\r\n1\t2\r\n#END#\t\r\n3\t4\r\n",
        "a\tb\r\n1\t2\r\n'#END#'\r\n3\t4\r\n",
        "a\tb\n1\t2\n3\t4\n\n5\t6\n",
        "a\n1\n2",
        "a\tb\r\n",
        "name\tsum\tnote\r\n" + cp1251 + "\t10.50\r\nx\r\n",
        "a\tb\tc\n'x\ty'\t'it''s'z\t1.2.3\n''\t-7.5\t+.5\n",
        "a\tb\n1\t2\t3\n",
        "a\tb\n'1\t2'\t3\n",
        "",
        "\r\nabc\n",
        "a\tb\r1\t2\r\r5\t6\r",
        "a\tb\r1\t2\r3",
    };
    // Success, error text, columns and rows are compared, refused texts included, so a change to
    // Parse or to the table alone shows here.
    for (const QByteArray& text : texts) {
        TRegistryText parsed;
        TRegistryTable table;
        QString parseErr, readErr;
        const bool parsedOk = Parse(text, u',', parsed, parseErr);
        EXPECT_EQ(table.Read(text, u',', readErr), parsedOk) << text.constData();
        EXPECT_EQ(readErr, parseErr) << text.constData();
        if (!parsedOk)
            continue;
        EXPECT_EQ(table.Columns(), parsed.Columns) << text.constData();
        ASSERT_EQ(table.RowCount(), parsed.RowCount) << text.constData();
        for (int r = 0; r < parsed.RowCount; ++r)
            EXPECT_EQ(table.Row(r), Row(parsed, r)) << text.constData();
    }

    // Lines ended by CR alone are lines.
    TRegistryText crOnly;
    QString crErr;
    ASSERT_TRUE(Parse("a\tb\r1\t2\r3\t4\r", u',', crOnly, crErr));
    EXPECT_EQ(crOnly.Columns, QStringList({"a", "b"}));
    ASSERT_EQ(crOnly.RowCount, 2);
    EXPECT_EQ(Row(crOnly, 1), QStringList({"3", "4"}));

    // One-letter lines are the most a table can hold per byte of its file.
    QByteArray shortLines = "a\n";
    for (int i = 0; i < 100000; ++i)
        shortLines += "x\n";
    TRegistryTable table;
    QString err;
    ASSERT_TRUE(table.Read(shortLines, u',', err));
    EXPECT_EQ(table.RowCount(), 100000);
    // The text has 200002 bytes, so the table may hold 600006. If it keeps the text itself, about
    // four bytes a row are left, too few for a QString per cell.
    EXPECT_LE(table.HeldBytes(), 3 * shortLines.size());
}

TEST(RegistryText, FilesAndColumnLinesBeyondTheLimitsAreRefused)
{
    // kMaxColumns times "c" and then "last" is one column over; one "c" fewer is exactly the
    // limit.
    const QByteArray wideHeader = QByteArray("c\t").repeated(kMaxColumns) + "last\n1\n";
    const QByteArray fullHeader = QByteArray("c\t").repeated(kMaxColumns - 1) + "last\n1\n";
    struct Case
    {
        const char* what;
        QByteArray bytes;
        qint64 maxBytes;
        QString error;   // empty: read
    };
    // The first two texts are the same 8 bytes under limits of 7 and 8, so a file exactly at the
    // limit is still read. A refused file leaves no rows; the readable ones have a single row.
    const Case cases[] = {
        {"one byte over the limit", "a\tb\n1\t2\n", 7, QStringLiteral("Файл r.csv больше допустимого для просмотра размера (7 байт)")},
        {"at the limit", "a\tb\n1\t2\n", 8, QString()},
        {"megabytes named as such", QByteArray(3 << 20, 'a'), 2 << 20,
         QStringLiteral("Файл r.csv больше допустимого для просмотра размера (2 МБ)")},
        {"one column too many", wideHeader, 1 << 20,
         QStringLiteral("В строке названий колонок больше ") + QString::number(kMaxColumns) + QStringLiteral(" колонок")},
        {"as many columns as allowed", fullHeader, 1 << 20, QString()},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.csv"));
    for (const Case& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        TRegistryTable table;
        QString err;
        EXPECT_EQ(table.Load(path, c.maxBytes, u',', err), c.error.isEmpty()) << c.what;
        EXPECT_EQ(err, c.error) << c.what;
        EXPECT_EQ(table.RowCount(), c.error.isEmpty() ? 1 : 0) << c.what;
    }
}

// The sort compares cells where they lie in the file: the order must be the one of the cells as shown, quotes,
// the local decimal point, code page 1251 (whose byte order is not the letters' order) and short lines included.
TEST(RegistryText, CellsCompareWhereTheyLieAsTheirShownTextsDo)
{
    const QByteArray yo = QByteArray::fromHex("b8");    // "ё": below "а" as a byte, above it as a letter
    const QByteArray a = QByteArray::fromHex("e0");     // "а"
    const QByteArray big = QByteArray::fromHex("c0");   // "А"
    const QByteArray undefined = QByteArray::fromHex("98");
    // Row numbers match the keys. Rows 4 to 6 and 18 to 19 spell the same letters with and without
    // quotes, 9 to 13 mix points and commas, and 14 and 15 set a missing cell against an empty
    // one.
    const QByteArray text = "k\tv\n"
                            "1\t" + yo + "\n"
                            "2\t" + a + "\n"
                            "3\t" + big + "\n"
                            "4\t'it''s'\n"
                            "5\tit's\n"
                            "6\t'it'''s\n"
                            "7\t'a\tb'\n"
                            "8\ta\n"
                            "9\t10.50\n"
                            "10\t10,49\n"
                            "11\t10,50\n"
                            "12\t1.2.3\n"
                            "13\t'10.5'\n"
                            "14\n"
                            "15\t\n"
                            "16\t" + undefined + "\n"
                            "17\t-.5\n"
                            "18\t'x'y\n"
                            "19\txy\n";
    // The separator changes the order: with a comma "10.50" is shown as "10,50" and equals row 11,
    // while with a point the two differ.
    for (const QChar decimal : {QChar(u','), QChar(u'.')}) {
        TRegistryTable table;
        QString err;
        ASSERT_TRUE(table.Read(text, decimal, err)) << err.toStdString();
        // Column 0 is compared as text too: key "10" comes before "2".
        for (int column = 0; column < 2; ++column) {
            const auto spans = table.ColumnSpans(column);
            ASSERT_EQ(int(spans.size()), table.RowCount());
            // All pairs are taken both ways and each row with itself, so equality and the reversed
            // sign are checked as well.
            for (int x = 0; x < table.RowCount(); ++x)
                for (int y = 0; y < table.RowCount(); ++y) {
                    const int shown = table.Row(x).value(column).compare(table.Row(y).value(column));
                    const int where = table.CompareCells(spans[size_t(x)], spans[size_t(y)]);
                    // The two comparisons may return numbers of different size, so just their
                    // signs are compared.
                    EXPECT_EQ((shown > 0) - (shown < 0), (where > 0) - (where < 0))
                        << "rows " << x + 1 << ", " << y + 1 << ", column " << column << ", point "
                        << char(decimal.unicode());
                }
        }
    }
}

} // namespace RegistryText_test
