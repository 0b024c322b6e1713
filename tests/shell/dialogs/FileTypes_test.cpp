/*
 * Checks how a table of permitted file types becomes the mask text of a file dialog, and the
 * splitting and joining of delimited text behind it. The tests build a data set row by row, hand
 * it to TFilesInfo and ask Filter for a command and parameter, optionally narrowed by a dependency
 * and its value. A matching row's extension list turns into masks joined by semicolons, no match
 * gives an empty text, and absent data raises an exception whose message is compared. A last test
 * passes a real log and reads back the steps written to it.
 */
#include "core/ThreadLog.h"
#include "core/answers/DataSet.h"
#include "shell/dialogs/FileTypes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace FileTypes_test {

namespace {

struct Row
{
    const char* cmd;
    const char* param;
    const char* dependency;
    const char* dependencyValue;
    const char* extension;
};

// AddRow takes its values by position, so they must stay in the order in which the columns are
// added above.
IDataSetPtr Table(std::initializer_list<Row> rows)
{
    IDataSetPtr t = CreateDataSet(5, 4, QStringLiteral("type_files_info"));
    for (const char* name : {"cmd", "param_file", "param_dependency", "param_dependency_value", "extension"})
        t->AddColumn(QString::fromLatin1(name), TColumnItemType::ctText, true, QStringLiteral("str"));
    for (const Row& r : rows)
        t->AddRow({QString::fromUtf8(r.cmd), QString::fromUtf8(r.param), QString::fromUtf8(r.dependency),
                   QString::fromUtf8(r.dependencyValue), QString::fromUtf8(r.extension)});
    return t;
}

// Turns the outcome into a text, so a call that fails to throw shows up as "no exception" in the
// comparison. Only std::runtime_error is caught; another exception type goes on to the test
// framework.
std::string What(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace

TEST(FilesInfo, FilterBuildsMasksFromTheMatchingRow)
{
    const IDataSetPtr table = Table({
        {"register_user", "scan", "", "", ".pdf, .png"},
        {"add_registry", "file", "type", "1", ".txt"},
        {"add_registry", "file", "type", "2", ".zip,.sign"},
        {"ADD_CREDIT", "Template", "", "", "xls,.xlsx"},
        {"twice", "f", "", "", ".a"},
        {"twice", "f", "", "", ".b"},
        {"quoted", "f", "", "", "\".my file\",.c"},
    });
    const TFilesInfo info(table, nullptr);
    struct Case
    {
        const char* cmd;
        const char* param;
        const char* dependency;
        const char* value;
        const char* expected;
    };
    // A mask is made by putting "*" before a leading dot, so ".pdf" becomes "*.pdf" while "xls"
    // stays as it is. An item with a blank is quoted again when the masks are joined, which puts
    // the star inside the quotes.
    const Case cases[] = {
        {"register_user", "scan", "", "", "*.pdf;*.png"},          // comma and blank separate
        {"add_credit", "TEMPLATE", "", "", "xls;*.xlsx"},           // case ignored; no dot: unchanged
        {"twice", "f", "", "", "*.b"},                              // the last matching row decides
        {"add_registry", "file", "TYPE", "2", "*.zip;*.sign"},      // dependency selects the row
        {"add_registry", "file", "type", "3", ""},                  // no match is no error
        {"add_registry", "file", "other", "", ""},
        {"quoted", "f", "", "", "\"*.my file\";*.c"},               // a blank inside quotes is kept
        {"unknown", "scan", "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(info.Filter(QString::fromUtf8(c.cmd), QString::fromUtf8(c.param), QString::fromUtf8(c.dependency),
                              QString::fromUtf8(c.value))
                      .toStdString(),
                  c.expected)
            << c.cmd << " " << c.param << " " << c.dependency << " " << c.value;
}

TEST(FilesInfo, MissingOrEmptyDataIsRefusedWithItsText)
{
    EXPECT_EQ(What([] { TFilesInfo(nullptr, nullptr).Filter("a", "b"); }),
              "Отсутствует информация о поддерживаемых типах файлов!");
    EXPECT_EQ(What([] { TFilesInfo(Table({}), nullptr).Filter("a", "b"); }),
              "Список файлов доступных для загрузки пуст. (Record count: 0)");
    // An empty extension is an error only in the row that decides the answer, and the message then
    // names the command and parameter asked for.
    EXPECT_EQ(What([] { TFilesInfo(Table({{"a", "b", "", "", ""}}), nullptr).Filter("a", "b"); }),
              "Значение параметра отсутствует.(cmd=a; param_file=b)");
    // A row without extensions that does not match is no error.
    EXPECT_EQ(TFilesInfo(Table({{"a", "b", "", "", ""}, {"c", "d", "", "", ".x"}}), nullptr).Filter("c", "d"), "*.x");
}

TEST(FilesInfo, DelimitedTextSplitAndJoin)
{
    EXPECT_EQ(SplitDelimitedText(QStringLiteral("  .a ,.b"), u','), QStringList({".a", ".b"}));
    EXPECT_EQ(SplitDelimitedText(QStringLiteral(".a .b"), u','), QStringList({".a", ".b"}));
    // Empty items between or after commas are kept here, unlike in codenames::SplitItems, which
    // drops them. A text of blanks alone still gives no items.
    EXPECT_EQ(SplitDelimitedText(QStringLiteral(".a,,.b"), u','), QStringList({".a", "", ".b"}));
    EXPECT_EQ(SplitDelimitedText(QStringLiteral(".a,"), u','), QStringList({".a", ""}));
    EXPECT_EQ(SplitDelimitedText(QStringLiteral("\"x \"\"y\"\"\",z"), u','), QStringList({"x \"y\"", "z"}));
    EXPECT_EQ(SplitDelimitedText(QStringLiteral("   "), u','), QStringList());
    // Items are quoted only when they hold a blank, the separator or a quote, and inner quotes are
    // doubled. The final empty item shows only as the trailing semicolon.
    EXPECT_EQ(JoinDelimitedText({"a", "b c", "d;e", "q\"", ""}, u';'), "a;\"b c\";\"d;e\";\"q\"\"\";");
}

TEST(FilesInfo, FilterWritesItsStepsToTheLog)
{
    QTemporaryDir dir;
    TThreadLog log(dir.filePath(QStringLiteral("Brevanto.log")));
    TFilesInfo(Table({{"c", "p", "", "", ".pdf,.png"}}), &log).Filter("c", "p");
    // Flushed before the file is opened, so that the lines just logged are there to be read.
    log.Flush();
    QFile f(log.CurrentFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("Get file filter: Cmd:c, Param:p.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Value extension: .pdf,.png"));
    EXPECT_TRUE(text.contains("Extension result: *.pdf;*.png."));
}

} // namespace FileTypes_test
