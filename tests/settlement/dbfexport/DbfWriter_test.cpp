// The dBase writer over our sample templates, read back by python3-dbf: numbers as dBase stores them under a
// comma locale, text in the template's code page, an exact copy without rows, and values a column refuses.
#include "DbfReadBack.h"
#include "platform/Codepage.h"
#include "settlement/dbfexport/DbfWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

namespace DbfWriter_test {

using namespace dbfexport;

namespace {

const QString kTemplates = QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/dbf/");

QJsonArray ReadBack(const QString& path)
{
    QString error;
    const QJsonArray records = dbftest::ReadBack(path, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return records;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QStringList kRow = {"7", "2024-03-05", "400123", "Ёлкина Анна", "г. Москва", "Электроэнергия", "032024",
                          "12.50", "", "1532.250", "311", "880011"};

class DbfWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The decimal comma of the Russian locale must not reach the file.
        ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr) << "scripts/install-deps generates ru_RU.UTF-8";
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }
    QString Target(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(DbfWriterTest, NumbersDatesAndTextGoInByTheirColumnsTypes)
{
    int written = 0;
    QString err;
    const QString target = Target(QStringLiteral("s_sk0503.dbf"));
    ASSERT_TRUE(ExportFromTemplate(kTemplates + "s_sk.dbf", target, 12, {kRow, {"8"}}, written, err))
        << err.toStdString();
    EXPECT_EQ(written, 2);
    const QJsonArray records = ReadBack(target);
    ASSERT_EQ(records.size(), 2);
    const QJsonArray first = records.at(0).toArray();
    EXPECT_FALSE(first.at(0).toBool());
    EXPECT_EQ(first.at(1).toDouble(), 7);
    EXPECT_EQ(first.at(2).toString(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(first.at(4).toString(), QStringLiteral("Ёлкина Анна"));
    EXPECT_DOUBLE_EQ(first.at(8).toDouble(), 12.5);
    EXPECT_TRUE(first.at(9).isNull());
    EXPECT_DOUBLE_EQ(first.at(10).toDouble(), 1532.25);
    // A short row leaves the rest of its record empty.
    EXPECT_TRUE(records.at(1).toArray().at(8).isNull());
    EXPECT_TRUE(Bytes(target).contains("     12.50"));
}

TEST_F(DbfWriterTest, DatesInEachFormTheServerSends)
{
    const QStringList forms = {"2024-03-05", "2024-03-05 10:20:30", "2024-03-05T10:20:30", "05.03.2024",
                               "05.03.2024 10:20", "20240305", "  2024-03-05  "};
    QList<QStringList> rows;
    for (const QString& date : forms) {
        QStringList row = kRow;
        row[1] = date;
        rows.append(row);
    }
    const QString target = Target(QStringLiteral("dates.dbf"));
    int written = 0;
    QString err;
    ASSERT_TRUE(ExportFromTemplate(kTemplates + "s_sk.dbf", target, 12, rows, written, err)) << err.toStdString();
    const QJsonArray records = ReadBack(target);
    ASSERT_EQ(records.size(), forms.size());
    for (qsizetype i = 0; i < forms.size(); ++i)
        EXPECT_EQ(records.at(i).toArray().at(2).toString(), QStringLiteral("2024-03-05")) << forms[i].toStdString();
}

TEST_F(DbfWriterTest, TextTakesTheCodePageOfTheTemplatesLanguageDriver)
{
    struct Case
    {
        const char* templ;
        TDbfCodePage page;
    };
    for (const Case& c : {Case{"s_sk.dbf", TDbfCodePage::Dos866}, Case{"s_uk.dbf", TDbfCodePage::Win1251}}) {
        QStringList columns;
        TDbfCodePage page{};
        QString err;
        ASSERT_TRUE(ReadLayout(kTemplates + c.templ, columns, page, err));
        EXPECT_EQ(page, c.page) << c.templ;
        EXPECT_EQ(columns.size(), 12);
        const QString target = Target(QString::fromLatin1(c.templ));
        int written = 0;
        ASSERT_TRUE(ExportFromTemplate(kTemplates + c.templ, target, 12, {kRow}, written, err));
        const QByteArray name = c.page == TDbfCodePage::Dos866 ? Cp866::fromUnicodeLossy(QStringLiteral("Ёлкина Анна"))
                                                               : Cp1251::fromUnicodeLossy(QStringLiteral("Ёлкина Анна"));
        EXPECT_TRUE(Bytes(target).contains(name)) << c.templ;
    }
    EXPECT_EQ(CodePageOfDriver(0), TDbfCodePage::Dos866);
}

TEST_F(DbfWriterTest, WithoutRowsTheFileIsAnExactCopyOfTheTemplate)
{
    const QString target = Target(QStringLiteral("s_fk0503.dbf"));
    // A file of that name is replaced.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    int written = 0;
    QString err;
    ASSERT_TRUE(ExportFromTemplate(kTemplates + "s_fk.dbf", target, 12, {}, written, err));
    EXPECT_EQ(Bytes(target), Bytes(kTemplates + "s_fk.dbf"));
    EXPECT_EQ(written, 0);
}

TEST_F(DbfWriterTest, ARefusedValueStopsAndKeepsTheRecordsBefore)
{
    struct Case
    {
        int column;
        QString value;
    };
    // Impossible days and a fraction in a whole-number column are refused, not rewritten.
    const Case cases[] = {{7, "12,50"},      {7, "nan"},             {1, "5 марта"},    {0, "12345678901"},
                          {6, "0320241"},    {1, "2024-03-05x"},     {1, "2024-3-05"},  {1, "05.03.24"},
                          {1, "2024/03/05"}, {1, "2024-03-05 1\nx"}, {1, "\u0662\u0660\u0662\u0664\u0660\u0663\u0660\u0665"},
                          {1, "2024-13-45"}, {1, "31.02.2024"},      {1, "20230229"},   {0, "9.5"},
                          {7, "12.345"},     {7, "12.3451"},         {7, "1.2345e1"},   {7, "0.001"}};
    for (const Case& c : cases) {
        QStringList bad = kRow;
        bad[c.column] = c.value;
        const QString target = Target(QStringLiteral("refused.dbf"));
        int written = 0;
        QString err;
        EXPECT_FALSE(ExportFromTemplate(kTemplates + "s_sk.dbf", target, 12, {kRow, bad, kRow}, written, err))
            << c.value.toStdString();
        EXPECT_EQ(written, 1);
        EXPECT_TRUE(err.contains(c.value)) << err.toStdString();
        EXPECT_TRUE(err.startsWith(QStringLiteral("Запись 2, поле "))) << err.toStdString();
        const QJsonArray records = ReadBack(target);
        int kept = 0;
        for (const QJsonValue& r : records)
            kept += r.toArray().at(0).toBool() ? 0 : 1;
        EXPECT_EQ(kept, 1) << c.value.toStdString();
    }
}

// A decimal column takes as many places as it has: more are refused (above), trailing zeros and exponents that
// come to its places are not.
TEST_F(DbfWriterTest, DecimalsWithinTheColumnsPlacesAreTaken)
{
    const QStringList values = {"12.500", "1.25e1", "1250e-2", "12", "-0.10"};
    QList<QStringList> rows;
    for (const QString& v : values) {
        QStringList row = kRow;
        row[7] = v;
        rows.append(row);
    }
    int written = 0;
    QString err;
    const QString target = Target(QStringLiteral("places.dbf"));
    ASSERT_TRUE(ExportFromTemplate(kTemplates + "s_sk.dbf", target, 12, rows, written, err)) << err.toStdString();
    const QJsonArray records = ReadBack(target);
    ASSERT_EQ(records.size(), values.size());
    const double expected[] = {12.5, 12.5, 12.5, 12, -0.1};
    for (int i = 0; i < records.size(); ++i)
        EXPECT_DOUBLE_EQ(records.at(i).toArray().at(8).toDouble(), expected[i]) << values[i].toStdString();
}

TEST_F(DbfWriterTest, AMissingOrForeignTemplateIsReported)
{
    int written = 0;
    QString err;
    EXPECT_FALSE(ExportFromTemplate(Target("none.dbf"), Target("out.dbf"), 1, {{"1"}}, written, err));
    EXPECT_FALSE(QFile::exists(Target("out.dbf")));
    QFile junk(Target("junk.dbf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a table");
    junk.close();
    EXPECT_FALSE(ExportFromTemplate(Target("junk.dbf"), Target("out.dbf"), 1, {{"1"}}, written, err));
    EXPECT_FALSE(err.isEmpty());
    // More columns in the answer than in the template: nothing is appended.
    EXPECT_FALSE(ExportFromTemplate(kTemplates + "s_sk.dbf", Target("wide.dbf"), 13, {kRow}, written, err));
    EXPECT_EQ(Bytes(Target("wide.dbf")), Bytes(kTemplates + "s_sk.dbf"));
}

// Headers that cannot hold a record: no field at all (found by fuzzing: shapelib opens it and would write a
// field that is not there), and a record length too short for its fields. Both are refused, nothing written.
TEST_F(DbfWriterTest, ATemplateWhoseHeaderCannotHoldARecordIsRefused)
{
    QByteArray shortRecord = Bytes(kTemplates + "s_sk.dbf");
    ASSERT_GT(shortRecord.size(), 12);
    shortRecord[10] = 2;   // the record length, little-endian
    shortRecord[11] = 0;
    QFile f(Target("short.dbf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(shortRecord);
    f.close();
    const QString fixtures = QStringLiteral(BREVANTO_SOURCE_DIR "/tests/fixtures/dbf/");
    for (const QString& path : {fixtures + "no-fields.dbf", Target("short.dbf")}) {
        int written = -1;
        QString err;
        EXPECT_FALSE(ExportFromTemplate(path, Target("out.dbf"), 1, {kRow}, written, err)) << path.toStdString();
        EXPECT_EQ(written, 0);
        EXPECT_FALSE(err.isEmpty());
    }
}

// A header whose counts disagree with the file's size: found by fuzzing as a template claiming 2^31 - 1 records,
// which shapelib took as it stood and "exported" into a sparse file of hundreds of gigabytes. Each is refused
// before anything is copied, with or without rows to append, and the layout is not read from it either.
TEST_F(DbfWriterTest, ATemplateWhoseCountsDisagreeWithItsSizeIsRefused)
{
    const QByteArray good = Bytes(kTemplates + "s_sk.dbf");
    ASSERT_GT(good.size(), 12);
    const auto patched = [&good](int at, QByteArray bytes) {
        QByteArray b = good;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // A header longer than the file is not even opened by shapelib; the rest are named as damaged.
    const QString damaged = QStringLiteral("Заголовок шаблона испорчен");
    const QString unopened = QStringLiteral("Файл не открывается как таблица dBase");
    const struct
    {
        const char* what;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"2^31 - 1 records", patched(4, QByteArray("\xff\xff\xff\x7f", 4)), damaged},
        {"one record more than the file holds", patched(4, QByteArray("\x01\x00\x00\x00", 4)), damaged},
        {"a record cut short", patched(4, QByteArray("\x01\x00\x00\x00", 4)) + QByteArray(7, ' '), damaged},
        {"a header shorter than it is", patched(8, QByteArray("\x80\x00", 2)), damaged},
        {"bytes after the end mark", good + QByteArray(1, 'x'), damaged},
        {"a header longer than the file", patched(8, QByteArray("\xff\x7f", 2)), unopened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Target(QStringLiteral("damaged.dbf"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        QStringList columns;
        TDbfCodePage codePage = TDbfCodePage::Dos866;
        QString err;
        EXPECT_FALSE(ReadLayout(path, columns, codePage, err));
        EXPECT_TRUE(err.startsWith(c.reason)) << err.toStdString();
        for (const QList<QStringList>& rows : {QList<QStringList>{kRow}, QList<QStringList>{}}) {
            const QString target = Target(QStringLiteral("out.dbf"));
            QFile::remove(target);
            int written = -1;
            err.clear();
            EXPECT_FALSE(ExportFromTemplate(path, target, 12, rows, written, err));
            EXPECT_EQ(written, 0);
            EXPECT_TRUE(err.startsWith(c.reason)) << err.toStdString();
            EXPECT_FALSE(QFile::exists(target));
        }
    }
    // The template itself, with and without its end mark, is whole.
    for (const QByteArray& bytes : {good, good.left(good.size() - 1)}) {
        QFile f(Target(QStringLiteral("whole.dbf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        int written = 0;
        QString err;
        EXPECT_TRUE(ExportFromTemplate(f.fileName(), Target(QStringLiteral("out.dbf")), 12, {kRow}, written, err))
            << err.toStdString();
        EXPECT_EQ(written, 1);
    }
}

// A stopped export, or one that cannot copy its template, keeps the file it would have replaced and leaves no copy.
TEST_F(DbfWriterTest, AStoppedExportKeepsTheFileItWouldReplace)
{
    const QString target = Target(QStringLiteral("out.dbf"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("прежний файл");
    old.close();
    const QList<QStringList> rows(50, kRow);
    int written = -1, asked = 0;
    bool stopped = false;
    QString err;
    EXPECT_FALSE(ExportFromTemplate(kTemplates + "s_sk.dbf", target, 12, rows, written, err,
                                    [&asked](qint64 done, qint64 total) {
                                        ++asked;
                                        return !(done == 20 && total == 50);
                                    },
                                    &stopped));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(asked, 21);
    EXPECT_EQ(written, 20);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("прежний файл"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.dbf")});

    // A whole export then takes the file's place.
    EXPECT_TRUE(ExportFromTemplate(kTemplates + "s_sk.dbf", target, 12, rows, written, err, {}, &stopped))
        << err.toStdString();
    EXPECT_FALSE(stopped);
    EXPECT_EQ(ReadBack(target).size(), 50);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.dbf")});
}

} // namespace

} // namespace DbfWriter_test
