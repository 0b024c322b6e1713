// Our shipped workbook templates and the free report's demo workbook are what the layer writes from the
// builders of ReportKit.h. BREVANTO_WRITE_TEMPLATES=1 writes them afresh into the source tree.

#include "tests/operations/ReportKit.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ReportTemplates {

namespace {

const QString kFreeReportFixture = QStringLiteral("tests/fixtures/standin/operations/free_report.xml");

// Only the presence of the variable counts, not its value, so setting it to 0 also makes the tests
// write into the source tree.
bool Writing()
{
    return qEnvironmentVariableIsSet("BREVANTO_WRITE_TEMPLATES");
}

// Base64 has no characters that XML would need escaped, so the workbook goes in as it is. The file
// element must stay free of attributes and inner spaces around its tags, because the tests find it
// with a plain regular expression. The text declares UTF-8, and the caller encodes it so.
QString FreeReportXml(const QByteArray& workbook)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>\n  <transact>9401</transact>\n"
                          "  <ext_transact>0</ext_transact>\n  <date>20240201100000</date>\n  <status>2</status>\n"
                          "  <result>0</result>\n  <result_text>Операция успешно завершена.</result_text>\n"
                          "  <status_text>Команда выполнена</status_text>\n  <advanced>\n    <file>")
           + QString::fromLatin1(workbook.toBase64())
           + QStringLiteral("</file>\n  </advanced>\n</response>\n");
}

} // namespace

class TestReportTemplates : public QObject
{
    Q_OBJECT
private slots:
    void shippedTemplatesAreTheLayers_data();
    void shippedTemplatesAreTheLayers();
    void freeReportFixtureCarriesTheSample();
    void electronMoneyTemplateReadByXlrd();
};

// The kind "emoney" picks its own builder; any other kind is handed on to the dealer report's
// builder as its language, so a new row with a different template needs a branch in the test too.
void TestReportTemplates::shippedTemplatesAreTheLayers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    QTest::newRow("form 259") << "resources/Template/Reports/ReportElectronicMoney.xls" << "emoney";
    QTest::newRow("agent ru") << "resources/Template/report/DealerReport_ru.xls" << "ru";
    QTest::newRow("agent en") << "resources/Template/report/DealerReport_en.xls" << "en";
}

void TestReportTemplates::shippedTemplatesAreTheLayers()
{
    QFETCH(QString, path);
    QFETCH(QString, kind);
    TBiffWorkbook built;
    if (kind == QLatin1String("emoney"))
        reportkit::BuildElectronMoneyTemplate(built);
    else
        reportkit::BuildDealerReportTemplate(built, kind);
    QString err;
    const QString file = reportkit::SourcePath(path);
    // Writing comes before loading, so in that mode the comparison below checks the file just
    // written. Without the variable the source tree is only read.
    if (Writing())
        QVERIFY2(built.SaveAs(file, err), qPrintable(err));
    TBiffWorkbook shipped;
    QVERIFY2(shipped.Load(file, err), qPrintable(file + u' ' + err));
    // What the builder made, read back through a file as the shipped one was.
    QTemporaryDir dir;
    TBiffWorkbook again;
    QVERIFY(built.SaveAs(dir.filePath(QStringLiteral("t.xls")), err));
    QVERIFY(again.Load(dir.filePath(QStringLiteral("t.xls")), err));
    // Difference() returns a text, and an empty one means the workbooks agree. On failure QCOMPARE
    // prints that text, which says more than unequal bytes would.
    QCOMPARE(reportkit::Difference(shipped, again), QString());
}

void TestReportTemplates::freeReportFixtureCarriesTheSample()
{
    TBiffWorkbook sample;
    reportkit::BuildFreeReportSample(sample);
    QByteArray bytes;
    QString err;
    QVERIFY(sample.SaveToBytes(bytes, err));
    const QString path = reportkit::SourcePath(kFreeReportFixture);
    // The inner scope matters: out is closed, and with that flushed, at the brace, before the same
    // path is opened for reading.
    if (Writing()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(FreeReportXml(bytes).toUtf8());
    }
    QFile in(path);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(in.readAll());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<file>([^<]*)</file>")).match(xml);
    QVERIFY(m.hasMatch());
    // One workbook comes from the fixture, the other from the bytes built above. Both are loaded
    // through the same reader and compared by content, so the fixture need not be identical byte
    // for byte.
    TBiffWorkbook carried, expected;
    QVERIFY2(carried.LoadFromBytes(QByteArray::fromBase64(m.captured(1).toLatin1()), err), qPrintable(err));
    QVERIFY(expected.LoadFromBytes(bytes, err));
    QCOMPARE(reportkit::Difference(carried, expected), QString());
}

// This reads the shipped file from disk and builds nothing. Qt Test runs slots in the order they
// are declared, so when templates are being written this one already sees the new file.
void TestReportTemplates::electronMoneyTemplateReadByXlrd()
{
    QString err;
    const QJsonObject book =
        reportkit::ReadWithXlrd(reportkit::SourcePath(QStringLiteral("resources/Template/Reports/ReportElectronicMoney.xls")), err);
    QVERIFY2(!book.isEmpty(), qPrintable(err));
    const QJsonArray sheets = book.value(QStringLiteral("sheets")).toArray();
    QCOMPARE(sheets.size(), 2);
    // The labels above each filled area; the areas themselves bordered and empty.
    QCOMPARE(reportkit::XlrdCell(book, 0, 30, 0).value(QStringLiteral("v")).toString(), QStringLiteral("Группа пользователей"));
    QVERIFY(reportkit::XlrdCell(book, 0, 30, 0).value(QStringLiteral("bold")).toBool());
    QCOMPARE(reportkit::XlrdCell(book, 1, 5, 4).value(QStringLiteral("v")).toString(), QStringLiteral("Остаток"));
    // Each pair is a sheet and the first row of its filled area, counted from zero. The label rows
    // checked above are 30 and 5, so the areas start at 31 and 6 and the loop covers rows 31 to 40
    // and 6 to 15.
    for (const auto& [sheet, first] : {std::pair{0, 31}, std::pair{1, 6}})
        for (int r = first; r < first + 10; ++r) {
            const QJsonObject cell = reportkit::XlrdCell(book, sheet, r, 2);
            QCOMPARE(cell.value(QStringLiteral("v")).toString(), QString());
            QCOMPARE(cell.value(QStringLiteral("borders")).toArray().at(2).toInt(), 1);   // thin top
        }
    // Row 40 is the last of the ten rows on the first sheet (31 + 9), so the outer edge is checked
    // at the bottom of the area.
    QCOMPARE(reportkit::XlrdCell(book, 0, 40, 4).value(QStringLiteral("borders")).toArray().at(1).toInt(), 2);   // medium right
}

BREVANTO_QTEST(TestReportTemplates)

} // namespace tst_ReportTemplates

#include "tst_ReportTemplates.moc"
