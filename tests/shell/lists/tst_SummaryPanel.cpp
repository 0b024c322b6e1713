// The fixed-width totals panel: widths of count and sum columns, locale grouping, line placement and height.

#include "shell/lists/SummaryPanel.h"

#include <QLabel>
#include <QLocale>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_SummaryPanel {

class TestSummaryPanel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row. The default locale is
    // process-wide, so without the reset a row would leave its locale to whatever runs next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void amounts_data();
    void amounts();
    void widths();
    void linesAndHeight();
};

// Raw amounts are in ten-thousandths: 12345675000 stands for 1234567.50 and 1500000 for 150.00.
// Width 0 means no padding; a larger width pads on the left, so width 8 puts two spaces before the
// six characters of "150,00".
void TestSummaryPanel::amounts_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    // Groups are split by a no-break space while padding uses ordinary spaces, so the expected
    // texts must keep the two apart.
    const QString nb = QString(QChar(0x00A0));
    QTest::newRow("ru grouping") << "ru_RU" << qint64(12345675000) << 0 << QStringLiteral("1") + nb + "234" + nb + "567,50";
    QTest::newRow("ru small") << "ru_RU" << qint64(1500000) << 8 << QStringLiteral("  150,00");
    QTest::newRow("ru negative") << "ru_RU" << qint64(-10000000) << 0 << QStringLiteral("-1") + nb + "000,00";
    // The program's separators, not the locale's: an English locale groups with "," too.
    QTest::newRow("en grouping") << "en_US" << qint64(12345675000) << 14
                                 << QStringLiteral("  1") + nb + "234" + nb + "567,50";
    QTest::newRow("exact thousand") << "en_US" << qint64(1000000000) << 0 << QStringLiteral("100") + nb + "000,00";
    QTest::newRow("zero") << "en_US" << qint64(0) << 0 << QStringLiteral("0,00");
}

void TestSummaryPanel::amounts()
{
    QFETCH(QString, locale);
    QFETCH(qint64, raw);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(FormatSummaryAmount(Currency::fromRaw(raw), width), expected);
}

void TestSummaryPanel::widths()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // Counts are measured as bare digits, so 1234 needs 4. An empty list and a lone zero both
    // still give a width of 1.
    QCOMPARE(GetValueFormatInt({}), QStringLiteral("1"));
    QCOMPARE(GetValueFormatInt({0}), QStringLiteral("1"));
    QCOMPARE(GetValueFormatInt({2, 1234, 7}), QStringLiteral("4"));
    QCOMPARE(GetValueFormatExt({}), QStringLiteral("1"));
    // The widest sum counts its group separators too.
    QCOMPARE(GetValueFormatExt({Currency::fromInt(150), Currency::fromInt(1234567)}), QStringLiteral("12"));
    // The width is a minimum: 2 in width 4 gets three spaces in front, while 12345 in width 2
    // stays whole.
    QCOMPARE(FormatSummaryCount(2, 4), QStringLiteral("   2"));
    QCOMPARE(FormatSummaryCount(12345, 2), QStringLiteral("12345"));
}

void TestSummaryPanel::linesAndHeight()
{
    TSummaryPanel panel;
    QCOMPARE(panel.height(), TSummaryPanel::EmptyHeight);
    QCOMPARE(panel.HeadingLabel()->text(), QStringLiteral("СВОДНЫЕ ДАННЫЕ:"));
    panel.SetLines({QStringLiteral("- 2 шт."), QStringLiteral("- 10 шт.")});
    const QList<QLabel*> labels = panel.LineLabels();
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels.at(0)->geometry().topLeft(), QPoint(7, 47));
    QCOMPARE(labels.at(1)->geometry().topLeft(), QPoint(7, 63));
    QCOMPARE(labels.at(1)->height(), 13);
    QVERIFY(labels.at(1)->width() > labels.at(0)->width());
    QVERIFY(labels.at(0)->font().fixedPitch());
    // Lines are 16 pixels apart, and the panel ends 13 pixels below the last one: 63 + 13 + 13 =
    // 89.
    QCOMPARE(panel.height(), 63 + 13 + 13);
    // Replacing the lines drops the old ones.
    panel.SetLines({QStringLiteral("x")});
    QCOMPARE(panel.Lines(), QStringList{QStringLiteral("x")});
    // No event loop runs between SetLines and this count, so the old labels must be gone at once;
    // two lingering ones would make it five.
    QCOMPARE(panel.findChildren<QLabel*>().size(), 3);
    QCOMPARE(panel.height(), 47 + 13 + 13);
    panel.SetLines({});
    QCOMPARE(panel.height(), TSummaryPanel::EmptyHeight);
}

BREVANTO_QTEST(TestSummaryPanel)

} // namespace tst_SummaryPanel

#include "tst_SummaryPanel.moc"
