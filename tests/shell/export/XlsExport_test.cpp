// Saving a grid as ".xls": the chosen name and a workbook that an office suite opens.
#include "shell/export/DBGridEhExportAsXLS8.h"

#include "platform/Currency.h"
#include "platform/Variant.h"
#include "platform/ui/MessageService.h"
#include "tests/platform/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace XlsExport_test {

namespace {

// Text, date and amount columns over fixed rows.
struct SmallGrid : IGridExportSource
{
    // Column order is the contract for the rows: value c of a row belongs to column c. The four
    // field types give the exporters a string, a date, a currency and an integer to write.
    QList<TExportColumn> columns{{QStringLiteral("Имя"), QStringLiteral("name"), TExportFieldType::String},
                                 {QStringLiteral("Дата"), QStringLiteral("date"), TExportFieldType::DateTime},
                                 {QStringLiteral("Сумма"), QStringLiteral("amount"), TExportFieldType::Currency},
                                 {QStringLiteral("Кол-во"), QStringLiteral("count"), TExportFieldType::Integer}};
    // Each row needs exactly one value per column, because `cell` and `fieldValue` index with
    // `at()`, which does no recovery when the index is out of range.
    QList<QVariantList> rows;

    int columnCount() const override { return int(columns.size()); }
    TExportColumn column(int c) const override { return columns.at(c); }
    bool showsTitles() const override { return true; }
    int recordCount() const override { return int(rows.size()); }
    // The typed variant goes out in `value`, while `text` and `displayText` share one plain
    // string, so this grid applies no display format of its own.
    TExportCell cell(int r, int c) const override
    {
        TExportCell cell;
        cell.value = rows.at(r).at(c);
        cell.text = cell.value.toString();
        cell.displayText = cell.text;
        return cell;
    }
    // Linear search by exact, case-sensitive field name. An unknown name returns false and leaves
    // `value` as the caller had it.
    bool fieldValue(int r, const QString& name, QVariant& value) const override
    {
        for (int c = 0; c < columns.size(); ++c)
            if (columns[c].fieldName == name) {
                value = rows.at(r).at(c);
                return true;
            }
        return false;
    }
    // With zero footer rows, the default-constructed result of `footer` stands for no real data,
    // and the sheet is expected to end at the last record.
    int footerRowCount() const override { return 0; }
    TExportFooter footer(int, int) const override { return {}; }
    TGridSelection selection() const override
    {
        TGridSelection s;
        s.kind = TGridSelectionKind::All;
        return s;
    }
};

// The two records carry the awkward cases: Cyrillic with Ё, a comma and double quotes inside a
// text, fractional and negative amounts, a negative count, and dates at midnight. The expected
// values in the CSV and xlsx tests repeat these literals, so change them together.
SmallGrid sampleGrid()
{
    SmallGrid g;
    // `Currency::parse` is dereferenced unchecked, so the literal must be one it accepts.
    g.rows << QVariantList{QStringLiteral("Щукина Ёлка"), QDateTime(QDate(2024, 5, 17), QTime(0, 0)),
                           Variant::fromCurrency(*Currency::parse("1234.5")), 7};
    g.rows << QVariantList{QStringLiteral("Zeta, \"quoted\""), QDateTime(QDate(1999, 12, 31), QTime(0, 0)),
                           Variant::fromCurrency(*Currency::parse("-0.25")), -3};
    return g;
}

} // namespace

TEST(XlsSaveName, AddsTheSuffixOnlyWhenMissing)
{
    // Only the end of the name counts, in any letter case. "a.xlsx.bak" still gains ".xls",
    // ".2024" is no known suffix, and the ".xls" in the folder name "dir.xls" does not count for
    // the file "a".
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("a.xls"), QStringLiteral("a.xls")},
        {QStringLiteral("a.XLS"), QStringLiteral("a.XLS")},
        {QStringLiteral("a"), QStringLiteral("a.xls")},
        {QStringLiteral("finstat.xlsx"), QStringLiteral("finstat.xlsx")},
        {QStringLiteral("a.XLSX"), QStringLiteral("a.XLSX")},
        {QStringLiteral("a.xlsx.bak"), QStringLiteral("a.xlsx.bak.xls")},
        {QStringLiteral("/tmp/отчёт.2024"), QStringLiteral("/tmp/отчёт.2024.xls")},
        {QStringLiteral("dir.xls/a"), QStringLiteral("dir.xls/a.xls")},
    };
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(WithXlsSuffix(chosen), expected) << chosen.toStdString();
}

// A save dialog's chosen type gives a name typed without its suffix, or with another type's, the type's own.
TEST(ChosenTypeName, TheChosenTypesSuffixUnlessTheNameHasOne)
{
    const QString html = QStringLiteral("HTML (*.html *.htm)");
    // When a type lists several patterns, the first one supplies the suffix but each is accepted:
    // "report" becomes "report.html", while "report.HTM" stays. A foreign suffix is kept and
    // extended, as in "report.xls.xlsx". The bare "*" pattern has no suffix to add, and an empty
    // name stays empty instead of turning into ".html".
    const QList<std::tuple<QString, QString, QString>> cases{
        {QStringLiteral("report"), html, QStringLiteral("report.html")},
        {QStringLiteral("report.HTM"), html, QStringLiteral("report.HTM")},
        {QStringLiteral("report.pdf"), html, QStringLiteral("report.pdf.html")},
        {QStringLiteral("report"), QStringLiteral("Excel (*.xlsx)"), QStringLiteral("report.xlsx")},
        {QStringLiteral("report.xls"), QStringLiteral("Excel (*.xlsx)"), QStringLiteral("report.xls.xlsx")},
        {QStringLiteral("report"), QStringLiteral("Все файлы (*)"), QStringLiteral("report")},
        {QString(), html, QString()},
    };
    for (const auto& [typed, type, expected] : cases)
        EXPECT_EQ(ui::WithChosenSuffix(typed, type), expected) << typed.toStdString() << " " << type.toStdString();
}

// A name that cannot be written (a folder that is not there, a folder of that name) is refused in Russian, in
// either format, and leaves nothing behind.
TEST(XlsSaveName, ARefusedNameLeavesNothing)
{
    QTemporaryDir dir;
    // A folder already holding the target name blocks the file. One is made for each suffix, so
    // both writers meet the obstacle.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("папка.xlsx")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("папка.xls")));
    const SmallGrid grid = sampleGrid();
    // The folder "нет" is never created, so the first two names fail on a missing parent and the
    // last two on an existing folder.
    for (const QString& name : {QStringLiteral("нет/list.xlsx"), QStringLiteral("нет/list.xls"),
                                QStringLiteral("папка.xlsx"), QStringLiteral("папка.xls")}) {
        QString error;
        // Starts as true so that the check below proves the call itself reset it: a refused name
        // must not be reported as a stopped export.
        bool stopped = true;
        EXPECT_FALSE(SaveGridAsXls(grid, dir.filePath(name), true, error, nullptr, &stopped)) << name.toStdString();
        EXPECT_FALSE(stopped);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось"))) << error.toStdString();
        // Folders are not listed, so the two made above do not disturb the comparison. Hidden
        // files are included to catch a leftover temporary file with a dotted name.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << name.toStdString();
    }
}

TEST(XlsSaveName, NameWithAndWithoutSuffixWriteTheSameFile)
{
    QTemporaryDir dir;
    const SmallGrid grid = sampleGrid();
    QString error, first, second;
    ASSERT_TRUE(SaveGridAsXls(grid, dir.filePath(QStringLiteral("list")), true, error, &first)) << error.toStdString();
    // This save finds "list.xls" already there from the first one and has to replace it without an
    // error.
    ASSERT_TRUE(SaveGridAsXls(grid, dir.filePath(QStringLiteral("list.xls")), true, error, &second))
        << error.toStdString();
    EXPECT_EQ(first, dir.filePath(QStringLiteral("list.xls")));
    EXPECT_EQ(second, first);
    // A single entry shows that the name without a suffix left no separate "list" file beside the
    // workbook.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("list.xls")});
}

// The office suite converts the workbook to CSV in a profile of its own, so that no user
// setting and no running instance takes part.
TEST(XlsOfficeSuite, ConvertsAnExportedWorkbookToCsv)
{
    // `findExecutable` returns an empty string when nothing on the search path matches, so the
    // second name is tried only then.
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    // A missing suite fails the test instead of skipping it, so the conversion cannot go unchecked
    // unnoticed.
    if (office.isEmpty())
        GTEST_FAIL() << "soffice is missing: no office suite installed (scripts/install-deps installs "
                        "libreoffice-calc-nogui)";

    QTemporaryDir dir, profile;
    ASSERT_TRUE(dir.isValid() && profile.isValid());
    QString error, path;
    // The name is given without a suffix, and `path` receives the one really written, which is
    // then handed to the converter.
    ASSERT_TRUE(SaveGridAsXls(sampleGrid(), dir.filePath(QStringLiteral("выгрузка")), true, error, &path))
        << error.toStdString();

    QProcess p;
    p.setWorkingDirectory(dir.path());
    // A fixed locale, so that numbers and dates are written the same everywhere.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // The environment and working directory take effect only if set before `start`.
    p.setProcessEnvironment(env);
    // Comma, double quote, UTF-8 (76), from the first line; text quoted only where needed and
    // values written as stored rather than as shown.
    p.start(office, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                     QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false"),
                     QStringLiteral("--outdir"), dir.path(), path});
    // The limit is 90 seconds. `waitForFinished` also returns false if the program never started,
    // so the exit code is read only after a real run.
    ASSERT_TRUE(p.waitForFinished(90000)) << "the office suite did not finish";
    const QString log = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    ASSERT_EQ(p.exitCode(), 0) << log.toStdString();

    // The converter names its output after the workbook, so "выгрузка.xls" yields "выгрузка.csv"
    // in the output folder. Opening it is a check of its own, since a zero exit code alone does
    // not show that a file was written.
    QFile csv(dir.filePath(QStringLiteral("выгрузка.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << log.toStdString();
    QString text = QString::fromUtf8(csv.readAll());
    text.remove(QLatin1Char('\r'));
    // Skipping empty parts drops the piece after the final newline. The text `Zeta, "quoted"`
    // comes back enclosed in quotes with its inner ones doubled, as CSV requires.
    EXPECT_EQ(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("Имя,Дата,Сумма,Кол-во"),
                           // Midnight is a date alone, as the grid shows it.
                           QStringLiteral("Щукина Ёлка,05/17/2024,1234.5,7"),
                           QStringLiteral("\"Zeta, \"\"quoted\"\"\",12/31/1999,-0.25,-3")}))
        << text.toStdString();
}

// A name kept as ".xlsx" gets a workbook of that format, read back by openpyxl; any other name the BIFF8 file.
TEST(XlsxSaveName, XlsxNameGetsAnXlsxWorkbook)
{
    if (!xlsxreader::available())
        GTEST_FAIL() << "/usr/bin/python3 has no openpyxl: python3-openpyxl is missing (scripts/install-deps "
                        "installs it)";
    QTemporaryDir dir;
    const SmallGrid grid = sampleGrid();
    QString error, path;
    ASSERT_TRUE(SaveGridAsXls(grid, dir.filePath(QStringLiteral("h.XLSX")), true, error, &path))
        << error.toStdString();
    // The suffix is recognised in upper case and kept as typed, not rewritten in lower case.
    EXPECT_EQ(path, dir.filePath(QStringLiteral("h.XLSX")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(2) == "PK");   // a zip package, not a compound file
    file.close();

    QJsonObject book;
    ASSERT_TRUE(xlsxreader::read(path, book, error)) << error.toStdString();
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    // A missing cell gives an empty object, whose value reads as an empty string or 0, so an
    // absent cell fails its expectation without a crash.
    auto cell = [&](const char* ref) { return cells.value(QLatin1String(ref)).toObject(); };
    // Titles take sheet row 1, so record r stands in row r + 2: D3 is the count of record 1, which
    // is -3.
    EXPECT_EQ(cell("A1").value(QStringLiteral("v")).toString(), QStringLiteral("Имя"));
    EXPECT_EQ(cell("A2").value(QStringLiteral("v")).toString(), QStringLiteral("Щукина Ёлка"));
    // Only the start is compared, because the reader may add a time of day after the date.
    EXPECT_TRUE(cell("B2").value(QStringLiteral("v")).toString().startsWith(QStringLiteral("2024-05-17")));
    EXPECT_DOUBLE_EQ(cell("C2").value(QStringLiteral("v")).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(cell("D3").value(QStringLiteral("v")).toDouble(), -3);
    // One title row plus two records makes 3; an extra footer or blank row would raise it.
    EXPECT_EQ(book.value(QStringLiteral("maxRow")).toInt(), 3);

    // Other names: the ".xls" file as before.
    ASSERT_TRUE(SaveGridAsXls(grid, dir.filePath(QStringLiteral("h")), true, error, &path));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("h.xls")));
    // The format is chosen by the last suffix alone, whatever its letter case.
    EXPECT_TRUE(IsXlsxName(QStringLiteral("a.XlSx")));
    EXPECT_FALSE(IsXlsxName(QStringLiteral("a.xlsx.xls")));
}

} // namespace XlsExport_test
