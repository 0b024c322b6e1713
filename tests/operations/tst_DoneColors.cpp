// Row colours of operation lists by completion status, read from the grid's model.
#include "core/answers/GridTableCopy.h"
#include "core/answers/HybridArray.h"
#include "operations/finstat/OperationListKit.h"
#include "platform/MemTable.h"
#include "platform/MemTableModel.h"
#include "platform/grid/Grid.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_DoneColors {

using OperationList::TDoneColors;

namespace {

// The low byte is red and the third byte blue: kYellow 0x00C4FFFF is red FF, green FF, blue C4,
// and kRed 0x009797FF is red FF with green and blue 97. kGreen reads the same either way round.
constexpr TColor kYellow = 0x00C4FFFF, kGreen = 0x00C4FFC4, kRed = 0x009797FF;

// Uses the conversion under test, so expectations built with it cannot show a swapped byte order.
// The plain QColor literals further down do that.
QColor Rgb(TColor c) { return TDoneColors::FromTColor(c); }

// Builds the table by way of a data set and CopyTo, with each column a string, so "done" reaches
// the colour rule as text. The values of a row are given in the order of the columns.
void Fill(TMemTable& memTable, const QStringList& columns, const QList<QStringList>& rows)
{
    IDataSetPtr table = CreateDataSet(4, 8, QStringLiteral("fin"));
    for (const QString& column : columns)
        table->AddColumn(column, column, ctNone, true, QStringLiteral("str"));
    for (const QStringList& row : rows) {
        TArrayOfVariant values;
        for (const QString& v : row)
            values.push_back(v);
        table->AddRow(values);
    }
    QString error;
    // Ends the whole run: a QVERIFY here would leave only this helper and let the test go on with
    // an empty table.
    if (!CopyTo(table, memTable, nullptr, error))
        qFatal("copy: %s", qPrintable(error));
}

// Column 1 stands for the whole row. Without a background the result is an invalid QColor, equal
// to none of the expected ones.
QColor Background(const TGrid& grid, int row)
{
    return grid.Model()->data(grid.Model()->index(row, 1), Qt::BackgroundRole).value<QColor>();
}

} // namespace

// Needs no service fixture: the tables are built in memory and the colours come from the constants
// above.
class TestDoneColors : public QObject
{
    Q_OBJECT

private slots:
    void statusColoursAndDarkening()
    {
        const TDoneColors colors(kYellow, kGreen, kRed);
        // An empty optional means the code has no colour of its own. "3" and "-3" give a fixed
        // grey that is not among the three constructor colours, spaces around a number are
        // ignored, and "1a" does not count as 1.
        const struct
        {
            const char* done;
            std::optional<TColor> colour;
        } cases[] = {{"0", kYellow}, {"1", kGreen},       {"2", kRed},          {"-1", kRed},
                     {"-2", kRed},   {"3", 0x00EEEEEE},   {"-3", 0x00EEEEEE},   {"5", std::nullopt},
                     {"", std::nullopt}, {"1a", std::nullopt}, {" 1 ", kGreen}};
        for (const auto& c : cases) {
            const std::optional<QColor> got = colors.StatusColor(QString::fromLatin1(c.done));
            // Presence is compared first: a mismatch leaves the test before an empty optional
            // could be dereferenced.
            QCOMPARE(got.has_value(), c.colour.has_value());
            if (c.colour)
                QCOMPARE(*got, Rgb(*c.colour));
        }
        // Each channel 51 darker, none borrowing from its neighbour or going below 0.
        QCOMPARE(TDoneColors::Darken(Rgb(0x00C4FFC4)), Rgb(0x0091CC91));
        // 0x20 is 32 and 0x10 is 16, both under 51, so they stop at 0; 0x40 is 64, and 64 - 51 =
        // 13 = 0x0D.
        QCOMPARE(TDoneColors::Darken(QColor(0x20, 0x40, 0x10)), QColor(0, 0x0D, 0));
        QCOMPARE(TDoneColors::Darken(Qt::black), QColor(Qt::black));
        // Three different bytes, so a swap in just one of the two conversions would show.
        QCOMPARE(TDoneColors::ToTColor(Rgb(0x00123456)), TColor(0x00123456));
    }

    // "done" -1, 3, 5, 1 with an override, and a black override; then the same rows selected.
    void modelRoleFollowsRuleOverridesAndSelection()
    {
        // Declared before the grid, which keeps its address, so the table is destroyed after the
        // grid.
        TMemTable table;
        Fill(table, {QStringLiteral("transact"), QStringLiteral("done")},
             {{"101", "-1"}, {"102", "3"}, {"103", "5"}, {"104", "1"}, {"105", "0"}});
        TGrid grid;
        grid.resize(400, 300);
        grid.SetTable(&table);
        IHybridArrayPtr overrides = CreateHybridArray();
        // The key is "T" followed by the row's "transact", and the value is the colour as a
        // decimal number, here 16744448. Read from the low byte up it is red 00, green 80, blue
        // FF.
        overrides->SetItems(QStringLiteral("T104"), QString::number(0x00FF8000)); // blue-ish, red in the low byte
        overrides->SetItems(QStringLiteral("T105"), QStringLiteral("0"));         // black
        overrides->SetItems(QStringLiteral("T103"), QString::number(0x000000FF)); // white codes take none
        // The callback hands over the shared array and not a copy, so a later SetItems can reach
        // the rule without installing it again.
        OperationList::InstallDoneColors(grid, TDoneColors(kYellow, kGreen, kRed), [&overrides] { return overrides; });

        QItemSelectionModel* selection = grid.View()->selectionModel();
        // The current row is darkened as well as the selected ones, so both are emptied before the
        // plain colours are read.
        selection->clear();
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        QCOMPARE(Background(grid, 0), Rgb(kRed));
        QCOMPARE(Background(grid, 1), Rgb(0x00EEEEEE));
        // Code 5 has no status colour: the row is white, and the pure red set for T103 is ignored.
        QCOMPARE(Background(grid, 2), QColor(Qt::white));
        QCOMPARE(Background(grid, 3), QColor(0x00, 0x80, 0xFF));
        QCOMPARE(Background(grid, 4), QColor(Qt::black));
        QCOMPARE(grid.Model()->data(grid.Model()->index(0, 1), Qt::ForegroundRole).value<QColor>(),
                 QColor(Qt::black));

        // Current row and selected rows are darkened; the black override stays black.
        selection->setCurrentIndex(grid.Model()->index(3, 1), QItemSelectionModel::NoUpdate);
        selection->select(grid.Model()->index(0, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(grid.Model()->index(4, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // From 00, 80, FF: 0 stays 0, 128 - 51 = 77 = 0x4D, and 255 - 51 = 204 = 0xCC.
        QCOMPARE(Background(grid, 3), QColor(0x00, 0x4D, 0xCC));
        QCOMPARE(Background(grid, 0), TDoneColors::Darken(Rgb(kRed)));
        QCOMPARE(Background(grid, 4), QColor(Qt::black));
        QCOMPARE(Background(grid, 1), Rgb(0x00EEEEEE));

        // A new override is seen at the next read, and the selected cell is painted in the rule's colour,
        // not the grid's selection colour.
        overrides->SetItems(QStringLiteral("T101"), QString::number(0x00FFFFFF));
        // Row 0 is still selected, so the new white override is seen darkened, FF to CC in each
        // channel.
        QCOMPARE(Background(grid, 0), QColor(0xCC, 0xCC, 0xCC));
        grid.show();
        // The grab below checks real painting, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QRect cell = grid.View()->visualRect(grid.Model()->index(0, 1));
        const QImage shot = grid.View()->viewport()->grab().toImage();
        // The rectangle is in viewport coordinates, like the grabbed image; the point lies just
        // inside the cell's lower right corner.
        QCOMPARE(QColor(shot.pixel(cell.right() - 2, cell.bottom() - 1)), QColor(0xCC, 0xCC, 0xCC));
    }

    void tableWithoutDoneKeepsGridColours()
    {
        TMemTable table;
        Fill(table, {QStringLiteral("transact"), QStringLiteral("sum")}, {{"1", "10"}});
        TGrid grid;
        grid.SetTable(&table);
        // A null callback is accepted and means there are no overrides.
        OperationList::InstallDoneColors(grid, TDoneColors(kYellow, kGreen, kRed), nullptr);
        // An invalid value leaves the choice of background to the view, unlike the white given for
        // an unknown code in a table that has "done".
        QVERIFY(!grid.Model()->data(grid.Model()->index(0, 1), Qt::BackgroundRole).isValid());
    }
};

BREVANTO_QTEST(TestDoneColors)

} // namespace tst_DoneColors

#include "tst_DoneColors.moc"
