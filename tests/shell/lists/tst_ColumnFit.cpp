// Column widths of a grid until the user stores them.
#include "platform/IniFile.h"
#include "platform/grid/GridLayout.h"
#include "platform/grid/Grid.h"
#include "shell/lists/ColumnFit.h"
#include "tests/support/ServiceFixture.h"

#include <QTableWidget>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ColumnFit {

using testsupport::ServiceFixture;

class TestColumnFit : public QObject
{
    Q_OBJECT

private slots:
    void storedWidthsStayAndTheOthersFitWithinBounds()
    {
        ServiceFixture f;
        const QString key = QStringLiteral("getlist_fit");
        const TGridLayout layout(dmApi->PathSettings);
        QString reason;
        // The width goes in before the fit runs, under the field name followed by "Wdth", in the
        // section the layout gives for the same key. That makes "kept" the one field here with a
        // stored width.
        QVERIFY(TIniFile(layout.FieldsFile())
                    .WriteInteger(layout.LayoutSection(key), QStringLiteral("keptWdth"), 77, reason));

        QTableWidget grid(1, 6);
        grid.setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Широкий"), QStringLiteral("Сохранен"),
                                        QStringLiteral("У"), QStringLiteral("Средний"), QStringLiteral("Вне")});
        // 200 wide letters stand in columns 1, 2 and 5. They push column 1 to the upper bound, so
        // 77 in the other two shows that a stored width or a missing field outweighs the content.
        grid.setItem(0, 1, new QTableWidgetItem(QString(200, u'Ш')));
        grid.setItem(0, 2, new QTableWidgetItem(QString(200, u'Ш')));
        grid.setItem(0, 4, new QTableWidgetItem(QStringLiteral("Среднего размера текст")));
        grid.setItem(0, 5, new QTableWidgetItem(QString(200, u'Ш')));
        for (int c = 0; c < grid.columnCount(); ++c)
            grid.setColumnWidth(c, 77);

        // The last column has no field: it is left as it is.
        FitUnstoredWidths(&grid, {QStringLiteral("wide"), QStringLiteral("kept"), QStringLiteral("u"),
                                  QStringLiteral("mid")},
                          key);

        // Four field names serve six columns: names count from column 1, and the "#" column gets
        // its own fixed width.
        QCOMPARE(grid.columnWidth(0), 32);
        QCOMPARE(grid.columnWidth(1), TGrid::WidestFit);
        QCOMPARE(grid.columnWidth(2), 77);
        // A one-letter title over an empty cell ends at the lower bound of 60.
        QCOMPARE(grid.columnWidth(3), 60);
        QVERIFY(grid.columnWidth(4) > 60 && grid.columnWidth(4) < TGrid::WidestFit);
        QCOMPARE(grid.columnWidth(5), 77);
    }
};

BREVANTO_QTEST(TestColumnFit)

} // namespace tst_ColumnFit

#include "tst_ColumnFit.moc"
