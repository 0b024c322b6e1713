// The registry text of the exchange: TAB fields with single-quoted TABs, the end at an empty line or "#END#",
// numbers with "." shown with the local separator, code page 1251, and a line wider than its columns refused.
#include "platform/MemTable.h"
#include "settlement/registry/RegistryText.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace regtext;

namespace {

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
    const QByteArray wide = QByteArray(2000, '\t') + '\n';
    QByteArray text = wide;
    for (int i = 0; i < 3000; ++i)
        text += "x\n";
    TRegistryText t;
    QString err;
    EXPECT_FALSE(Parse(text, u',', t, err));
    EXPECT_NE(err.indexOf(QStringLiteral("короче строки названий")), -1) << err.toStdString();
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
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TMemTable table;
    QString err;
    ASSERT_TRUE(LoadFile(path, table, err)) << err.toStdString();
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(table.FieldCount(), 2);
    EXPECT_EQ(table.Field(0).DataType, TFieldType::String);
    EXPECT_EQ(table.Field(0).Size, 250);
    ASSERT_EQ(table.RecordCount(), 1);
    EXPECT_EQ(table.Cell(0, 0).toString(), QStringLiteral("40817810000000000001"));
    EXPECT_EQ(table.Cell(0, 1).toString(), QStringLiteral("10,50"));
    EXPECT_FALSE(LoadFile(dir.filePath(QStringLiteral("missing.csv")), table, err));
}
