// A list column whose codes the grid shows by their words is exported as those words, written as texts whatever the
// column's type, while the table keeps its codes; the other columns export as before.
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "shell/dialogs/CodeNames.h"
#include "shell/export/GridExportSource.h"

#include <QtTest>

#include "tests/testmain/QtTestRegistry.h"

namespace tst_GridExportWords {

// Fills a three-row memory table, puts it under a grid, attaches words to two of its columns by
// field name and reads the outcome through TGridExportSource. The source is built last, over the
// finished grid, and the table is read again at the end to show that only the export changed.
class TestGridExportWords : public QObject
{
    Q_OBJECT
private slots:
    void wordsAreExportedAsTexts()
    {
        TMemTable table;
        table.SetFieldDefs({{"status", TFieldType::Largeint, 0, "Статус", true},
                            {"flag", TFieldType::String, 10, "Вне очереди", true},
                            {"count", TFieldType::Largeint, 0, "Количество", true}});
        table.Open();
        // The last row covers codes with no word: 9 is exported as "9" and an empty flag as an
        // empty text.
        for (const auto& [status, flag, count] : {std::tuple{1, "1", 5}, std::tuple{-2, "0", 7}, std::tuple{9, "", 1}}) {
            table.Append();
            table.SetValue(0, status);
            table.SetValue(1, QString::fromLatin1(flag));
            table.SetValue(2, count);
            table.Post();
        }
        TGrid grid;
        grid.SetTable(&table);
        codenames::ShowCodeWords(grid, QStringLiteral("status"), TCodeWords{{"1", "Успешно"}, {"-2", "Отказ"}});
        codenames::ShowCodeWords(grid, QStringLiteral("flag"), TCodeWords::YesNo());

        const TGridExportSource source(grid);
        QCOMPARE(source.column(0).fieldType, TExportFieldType::String);
        QCOMPARE(source.column(1).fieldType, TExportFieldType::String);
        // No words were attached to this column, so it must not turn into text like its numeric
        // neighbour "status".
        QVERIFY(source.column(2).fieldType != TExportFieldType::String);
        const QStringList statuses{"Успешно", "Отказ", "9"}, flags{"Да", "Нет", ""};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(source.cell(row, 0).value.toString(), statuses[row]);
            QCOMPARE(source.cell(row, 0).displayText, statuses[row]);
            QCOMPARE(source.cell(row, 1).displayText, flags[row]);
        }
        QCOMPARE(source.cell(1, 2).value.toLongLong(), 7);
        // The same cell was exported as "Отказ", yet the table still holds -2.
        QCOMPARE(table.Cell(1, 0).toLongLong(), -2);
    }
};

BREVANTO_QTEST(TestGridExportWords)

} // namespace tst_GridExportWords

#include "tst_GridExportWords.moc"
