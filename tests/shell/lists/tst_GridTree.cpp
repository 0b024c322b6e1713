// A hierarchy in a list grid: the order of the rows, their depth, what becomes a root, and what follows a
// row when the rows are reordered.
#include "core/answers/DataSet.h"
#include "core/answers/GridTableCopy.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"
#include "shell/lists/GridTree.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_GridTree {

namespace {

// Rows of "id", "parent", "name".
void Fill(TMemTable& table, const QList<QStringList>& rows, const QStringList& columns = {"id", "parent", "name"})
{
    // Goes through a data set and CopyTo instead of writing to the table directly. Each row must
    // list its values in the order of the columns.
    IDataSetPtr data = CreateDataSet(4, 4, QStringLiteral("t"));
    for (const QString& c : columns)
        data->AddColumn(c, c, ctNone, true, QStringLiteral("str"));
    for (const QStringList& r : rows)
        data->AddRow(TArrayOfVariant(r.begin(), r.end()));
    QString err;
    // qFatal ends the whole test program, so no test goes on with a half-filled table.
    if (!CopyTo(data, table, nullptr, err))
        qFatal("copy: %s", qPrintable(err));
}

// Reads field 0, so "id" must stay the first column in the lists given to Fill. The result is the
// order of the rows in the table itself.
QStringList Ids(const TMemTable& table)
{
    QStringList ids;
    for (int r = 0; r < table.RecordCount(); ++r)
        ids << table.Cell(r, 0).toString();
    return ids;
}

// Depth takes a row's present position, not its key, so the numbers line up with Ids() after the
// same Apply.
QList<int> Depths(const TGridTree& tree, int rows)
{
    QList<int> depths;
    for (int r = 0; r < rows; ++r)
        depths << tree.Depth(r);
    return depths;
}

} // namespace

class TestGridTree : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QList<int>>("depths");
        // The rows arrive deepest first. Only "a" has an empty parent, so it leads at depth 0,
        // followed by "b" at 1 and "c" at 2.
        QTest::newRow("children after their parent") << QList<QStringList>{{"c", "b", "C"}, {"b", "a", "B"}, {"a", "", "A"}}
                                                     << QStringList{"a", "b", "c"} << QList<int>{0, 1, 2};
        // "x" names itself and "y" names a key that no row has, so both become roots. "z" moves up
        // to stand right under "x", ahead of "y".
        QTest::newRow("own key and unknown parent are roots")
            << QList<QStringList>{{"x", "x", "X"}, {"y", "zz", "Y"}, {"z", "x", "Z"}} << QStringList{"x", "z", "y"}
            << QList<int>{0, 1, 0};
        // The parent "ab" finds the row "AB", while the keys keep the case they came in.
        QTest::newRow("keys ignore case") << QList<QStringList>{{"AB", "", "A"}, {"cd", "ab", "C"}}
                                          << QStringList{"AB", "cd"} << QList<int>{0, 1};
        // a -> b -> a: the chain is cut where it closes; every row shows once.
        QTest::newRow("cycle") << QList<QStringList>{{"a", "b", "A"}, {"b", "a", "B"}, {"c", "a", "C"}}
                               << QStringList{"b", "a", "c"} << QList<int>{0, 1, 2};
    }

    void shapes()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, order);
        QFETCH(QList<int>, depths);
        TMemTable table;
        TGrid grid;
        grid.SetTable(&table);
        TGridTree tree(&grid, QStringLiteral("id"), QStringLiteral("parent"));
        // The tree is attached while the table is still empty; Apply after the fill is what puts
        // the rows in order and gives them their depths.
        Fill(table, rows);
        tree.Apply();
        QCOMPARE(Ids(table), order);
        QCOMPARE(Depths(tree, table.RecordCount()), depths);
        QVERIFY(tree.IsTree());
    }

    void plainListWithoutTheFields()
    {
        TMemTable table;
        TGrid grid;
        grid.SetTable(&table);
        TGridTree tree(&grid, QStringLiteral("id"), QStringLiteral("parent"));
        Fill(table, {{"b", "B"}, {"a", "A"}}, {"id", "name"});
        tree.Apply();
        // Without a "parent" column Apply leaves the rows as they came, and sorting by title stays
        // with the grid.
        QVERIFY(!tree.IsTree());
        QCOMPARE(Ids(table), QStringList({"b", "a"}));
        // Title clicks sort as in any grid.
        emit grid.View()->horizontalHeader()->sectionClicked(TMemTableModel::ColumnOfField(1));
        // The signal is emitted in place of a mouse click. ColumnOfField turns field 1, "name",
        // into the view's column; the first click sorts upwards and the second one downwards.
        QCOMPARE(Ids(table), QStringList({"a", "b"}));
        emit grid.View()->horizontalHeader()->sectionClicked(TMemTableModel::ColumnOfField(1));
        QCOMPARE(Ids(table), QStringList({"b", "a"}));
    }

    void marksAndCurrentRowFollowTheirRows()
    {
        TMemTable table;
        TGrid grid;
        grid.SetTable(&table);
        TGridTree tree(&grid, QStringLiteral("id"), QStringLiteral("parent"));
        Fill(table, {{"r", "", "Корень"}, {"k1", "r", "Яков"}, {"k2", "r", "Анна"}});
        tree.Apply();
        table.SetMarked(1, true);   // k1
        table.SetRecNo(2);          // k2
        // Sorts by "name" upwards among the children of one parent: "Анна" (k2) passes "Яков"
        // (k1), while the root stays on top although its name falls between them.
        tree.SortBy(2, true);
        QCOMPARE(Ids(table), QStringList({"r", "k2", "k1"}));
        // k1 moved from row 1 to row 2 and took its mark along; k2 moved from 2 to 1 and is still
        // the current row. A mark tied to the position would now sit on k2.
        QVERIFY(table.IsMarked(2));
        QVERIFY(!table.IsMarked(1));
        QCOMPARE(table.RecNo(), 1);
        QCOMPARE(table.MarkedCount(), 1);
    }
};

BREVANTO_QTEST(TestGridTree)

} // namespace tst_GridTree

#include "tst_GridTree.moc"
