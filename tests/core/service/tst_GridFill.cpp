// Fills of grids, lists, combo boxes and form panels from the older answer object.
#include "core/channel/GatewaySend.h"
#include "core/service/Face.h"
#include "core/service/GridFill.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/IniFile.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/keyfile/KeyFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_GridFill {

using namespace GridFill;
using testsupport::ServiceFixture;
using uCMD_::TResultCMD;
using uCMD_::TResultCMDPtr;
using uCMD_::TResultFields;

namespace {

// Builds one answer table by hand. RowCount and ColCount are taken from the lists, so they agree
// with Data and ColName; nothing checks that a row has as many cells as there are columns, so the
// caller has to keep them equal.
TResultFields Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    TResultFields t;
    t.Name = name;
    t.ColName = columns;
    // The caption differs from the field name ("id" becomes "Cap id"), so a header check can tell
    // which of the two a fill has shown.
    for (const QString& c : columns)
        t.ColRName.append(QStringLiteral("Cap ") + c);
    t.Data = rows;
    t.RowCount = qint32(rows.size());
    t.ColCount = qint32(columns.size());
    return t;
}

// Wraps a copy of the table in an answer that owns it. Fills get the answer as a raw pointer and
// may change its Data, so a test keeps the returned pointer for as long as it fills or inspects.
TResultCMDPtr Answer(const TResultFields& first)
{
    auto res = std::make_unique<TResultCMD>();
    res->status = 2;
    res->result = 0;
    res->Table = std::make_unique<TResultFields>(first);
    return res;
}

// Gives an empty text both for a cell without an item and for an item without text, so a
// comparison with QString() accepts either way of leaving a cell blank.
QString Cell(const QTableWidget& grid, int row, int col)
{
    const QTableWidgetItem* item = grid.item(row, col);
    return item ? item->text() : QString();
}

// A service object whose language file carries the messages the fills show.
struct Service
{
    // Writes the language file into the fixture's language folder, loads it and puts a recording
    // message service in place of the current one. The body works through f.api, so f must already
    // be constructed. Tests compare with these texts: message230 is the "all" item of a combo box,
    // message695 the notice of a list that could not be filled.
    Service()
    {
        const QString file = f.api->PathLang + QStringLiteral("fills.xml");
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><lang><messages>"
                  "<message name=\"message230\" text=\"Все записи\"/>"
                  "<message name=\"message632\" text=\"Заполнение\"/>"
                  "<message name=\"message695\" text=\"Список не заполнен\"/>"
                  "<message name=\"message650\" text=\"Запрос\"/>"
                  "</messages></lang>");
        // Closing flushes the text to disk; Load opens the file by name and would otherwise risk
        // reading it incomplete.
        out.close();
        QString err;
        f.api->LangMsg.Load(file, err);
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    // The message service is global, so it is reset here for the next test. The destructor body
    // runs before the members go, which means the recorder and the fixture still exist at this
    // point.
    ~Service() { ui::setMessageService(nullptr); }

    // Makes a new object over Fields.ini at each call instead of keeping one, so a test looks at
    // the file anew after a fill or a save has worked on it.
    TIniFile Fields() const { return TIniFile(f.api->PathSettings + QStringLiteral("Fields.ini")); }
    // Presets a layout value before a fill reads it. QVERIFY2 leaves by a plain return, so this
    // has to stay a void function; a failed write marks the running test as failed.
    void Write(const QString& section, const QString& key, const QString& value) const
    {
        QString reason;
        TIniFile ini = Fields();
        QVERIFY2(ini.WriteString(section, key, value, reason), qPrintable(reason));
    }

    // Declared before the recorder and so destroyed after it; the constructor and Fields() both
    // depend on its api paths.
    ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

} // namespace

class TestGridFill : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot once before the others, so what InitGSxBigInt prepares is there
    // before the first number is formatted.
    void initTestCase() { InitGSxBigInt(); }

    // Each row gives the cell, the result of IsShortNumber, its floating flag and the text of
    // FormatTwoDecimals. The last is compared only for floating numbers and for texts that are no
    // number.
    void numberRecognitionAndFormat_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("number");
        QTest::addColumn<bool>("floating");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("integer") << "1234" << true << false << "1 234,00";
        // Blanks around and inside the number are dropped, the point becomes a comma, and
        // thousands are parted by a no-break space, not an ordinary one.
        QTest::newRow("blanks inside") << " 1 234.5 " << true << true << QStringLiteral("1\u00A0234,50");
        QTest::newRow("comma") << "-0,125" << true << true << "-0,13";
        // The nearest double to 2.005 lies slightly below it and would round to 2,00. Expecting
        // 2,01 therefore ties the formatting to the decimal digits as written.
        QTest::newRow("half up") << "2.005" << true << true << "2,01";
        QTest::newRow("big") << "92233720368.5" << true << true << QStringLiteral("92\u00A0233\u00A0720\u00A0368,50");
        // The length limit counts the separator: 16 digits, a point and 3 digits make 20
        // characters, still a number but returned unformatted. One digit more, in the next row,
        // and the text is no longer taken for a number at all.
        QTest::newRow("20 characters") << "1234567890123456.789" << true << true << "1234567890123456.789";
        QTest::newRow("21 characters") << "12345678901234567.891" << false << false << "12345678901234567.891";
        QTest::newRow("text") << "12a" << false << false << "12a";
        QTest::newRow("two separators") << "1.2.3" << false << false << "1.2.3";
        QTest::newRow("empty") << "" << false << false << "";
    }
    void numberRecognitionAndFormat()
    {
        QFETCH(QString, cell);
        QFETCH(bool, number);
        QFETCH(bool, floating);
        QFETCH(QString, formatted);
        // Starts as true so that an expected false proves the function writes the flag, also when
        // the cell is no number.
        bool isFloating = true;
        QCOMPARE(IsShortNumber(cell, &isFloating), number);
        QCOMPARE(isFloating, floating);
        // Whole numbers are left out here: the fills show them as they came, for example 7 and 15
        // in the grid test below.
        if (floating || !number)
            QCOMPARE(FormatTwoDecimals(cell), formatted);
    }

    // Runs one answer through a group filter, a hidden column, a saved width and number formatting
    // together. The layout key "pay" leads to the section "payDef", where a field name with "Chk"
    // set to 0 hides the column and one with "Wdth" gives its width.
    void stringGridFiltersFormatsAndFollowsTheLayout()
    {
        Service s;
        s.Write(QStringLiteral("payDef"), QStringLiteral("hiddenChk"), QStringLiteral("0"));
        s.Write(QStringLiteral("payDef"), QStringLiteral("nameWdth"), QStringLiteral("150"));
        TResultCMDPtr res = Answer(Table(QStringLiteral("t"), {"id", "grp", "name", "sum", "long", "hidden"},
                                         {{"1", "A", "Анна", "1234.5", "1234567890123456789.5", "h"},
                                          {"2", "B", "Борис", "7", "None", "h"},
                                          {"3", "A", "None", "15", "-0.125", "h"}}));
        // Larger than the result in both directions and full of "old", so the fill has to shrink
        // the grid and replace what stood there.
        QTableWidget grid(5, 9);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 9; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("old")));
        // Keeps the rows whose "grp" is "A", which are answer rows 0 and 2; the empty table name
        // stands for the answer's own table.
        ShowResInGrid(&grid, res.get(), QStringLiteral("A"), QStringLiteral("grp"), QString(), 40, QString(),
                      QStringLiteral("pay"));

        QCOMPARE(grid.columnCount(), 6);   // the row-number column and five shown columns
        QCOMPARE(grid.rowCount(), 3);      // caption row and the two rows of group A
        QCOMPARE(Cell(grid, 0, 1), QStringLiteral("Cap id"));
        QCOMPARE(Cell(grid, 0, 5), QStringLiteral("Cap long"));
        // Grid column 0 holds the row numbers, so "name", third in the answer, is column 3 and
        // takes the saved 150. "sum" in column 4 has no saved width and gets 80.
        QCOMPARE(grid.columnWidth(3), 150);
        QCOMPARE(grid.columnWidth(4), 80);
        QCOMPARE(Cell(grid, 1, 0), QStringLiteral("1"));
        QCOMPARE(Cell(grid, 2, 0), QStringLiteral("3"));   // its position in the answer
        QCOMPARE(Cell(grid, 1, 3), QStringLiteral("Анна"));
        QCOMPARE(Cell(grid, 1, 4), QStringLiteral("1\u00A0234,50"));
        // This cell has 21 characters, one over the limit for a number, so it is shown digit for
        // digit as sent.
        QCOMPARE(Cell(grid, 1, 5), QStringLiteral("1234567890123456789.5"));
        QCOMPARE(Cell(grid, 2, 3), QString());
        QCOMPARE(Cell(grid, 2, 4), QStringLiteral("15"));
        QCOMPARE(Cell(grid, 2, 5), QStringLiteral("-0,13"));
        // "None" is emptied in the answer where the fill went, not in the skipped row.
        QCOMPARE(res->Table->Data[2][2], QString());
        // Row 1 belongs to group B and was skipped, so its "None" is still there, while the one in
        // row 2 was emptied.
        QCOMPARE(res->Table->Data[1][4], QStringLiteral("None"));
        // The fill leaves the wait window created but no longer visible.
        QVERIFY(dmApi->fmWaitMiniApi && !dmApi->fmWaitMiniApi->isVisible());
        // A grid row leads back to its answer row; the caption row and rows beyond lead nowhere.
        const QList<std::pair<int, int>> rows{{0, -1}, {1, 0}, {2, 2}, {3, -1}, {-1, -1}};
        // With group B filtered out, grid row 2 must lead to answer row 2, not 1. Taking one off
        // the grid row would be right only for an unfiltered fill.
        for (const auto& [gridRow, answerRow] : rows)
            QCOMPARE(AnswerRowOf(&grid, gridRow, res->Table.get()), answerRow);
        QCOMPARE(AnswerRowOf(&grid, 1, nullptr), -1);

        // A column list shows only its fields, in table order.
        ShowResInGrid(&grid, res.get(), QString(), QString(), QString(), 0, QStringLiteral("sum,id,nam"), QString());
        // The row-number column, "id" and "sum". "nam" is no field of the table and must not match
        // "name" as its beginning. The empty layout key also means nothing is hidden by "payDef".
        QCOMPARE(grid.columnCount(), 3);
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(Cell(grid, 0, 1), QStringLiteral("Cap id"));
        QCOMPARE(Cell(grid, 0, 2), QStringLiteral("Cap sum"));
        QCOMPARE(Cell(grid, 3, 2), QStringLiteral("15"));
    }

    // The server's dates show by the program's rule in both fills, the answer keeping them as sent, and a string
    // grid sorted by a date column orders its rows by the day; a refill that puts other texts in those cells
    // sorts by what they show.
    void serverDatesShowInTheProgramsFormAndSortByTheDay()
    {
        Service s;
        TResultCMDPtr res = Answer(Table(QStringLiteral("t"), {"code", "date", "note"},
                                         {{"1", "2024-02-01 09:00:00", "2024-x"},
                                          {"2", "2023-12-31", "2024-13-01"},
                                          {"3", "2024-01-15 10:30", "None"}}));
        QTableWidget grid;
        ShowResInGrid(&grid, res.get(), QString(), QString(), QString(), 0, QString(), QString());
        // A time without seconds is completed to 10:30:00 and a date without a time stays without
        // one. "2024-x" and "2024-13-01", which has no such month, are no dates and remain as they
        // are.
        const QList<QStringList> expected{{"01.02.2024 09:00:00", "2024-x"},
                                          {"31.12.2023", "2024-13-01"},
                                          {"15.01.2024 10:30:00", QString()}};
        for (int row = 0; row < 3; ++row)
            QCOMPARE((QStringList{Cell(grid, row + 1, 2), Cell(grid, row + 1, 3)}), expected[row]);
        QCOMPARE(res->Table->Data[0][1], QStringLiteral("2024-02-01 09:00:00"));

        // Reads the codes from top to bottom as the sign of the row order. It starts at row 1
        // because row 0 is the caption row, which sorting must leave in place.
        auto order = [&] {
            QStringList codes;
            for (int row = 1; row < grid.rowCount(); ++row)
                codes << Cell(grid, row, 1);
            return codes.join(u',');
        };
        // By day the order is 31.12.2023, 15.01.2024, 01.02.2024, hence codes 2,3,1. Sorting the
        // shown texts would put 01.02.2024 first and give 1,3,2.
        TFace::SortStringGrid(grid, 2);
        QCOMPARE(order(), QStringLiteral("2,3,1"));

        // The same grid is filled again with plain texts in the date column. The order a, b, c
        // gives 1,3,2; the days from the earlier fill must no longer count.
        TResultCMDPtr texts = Answer(Table(QStringLiteral("t"), {"code", "date", "note"},
                                           {{"1", "a", ""}, {"2", "c", ""}, {"3", "b", ""}}));
        ShowResInGrid(&grid, texts.get(), QString(), QString(), QString(), 0, QString(), QString());
        TFace::SortStringGrid(grid, 2);
        QCOMPARE(order(), QStringLiteral("1,3,2"));

        // Without the row-number column the fields start at column 0, so the date is column 1
        // here, not 2 as in the string grid.
        QTreeWidget view;
        ShowResInListView(&view, res.get(), QString(), QString(), false, QString());
        QCOMPARE(view.topLevelItem(1)->text(1), QStringLiteral("31.12.2023"));
        QCOMPARE(view.topLevelItem(0)->text(2), QStringLiteral("2024-x"));
    }

    // An answer with columns but no rows still sets up the captions and leaves one blank row under
    // them, with the "old" texts gone: 2 rows, and 3 columns counting the row numbers.
    void stringGridWithoutRowsOrColumns()
    {
        Service s;
        QTableWidget grid(5, 4);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 4; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("old")));
        TResultCMDPtr empty = Answer(Table(QStringLiteral("t"), {"a", "b"}, {}));
        ShowResInGrid(&grid, empty.get(), QString(), QString(), QString(), 0, QString(), QString());
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.columnCount(), 3);
        QCOMPARE(Cell(grid, 0, 2), QStringLiteral("Cap b"));
        QCOMPARE(Cell(grid, 1, 0), QString());
        QCOMPARE(Cell(grid, 1, 2), QString());

        // Without columns the grid keeps its own; a table name that is absent fills nothing.
        TResultCMDPtr bare = Answer(Table(QStringLiteral("t"), {}, {}));
        ShowResInGrid(&grid, bare.get(), QString(), QString(), QString(), 0, QString(), QString());
        QCOMPARE(grid.columnCount(), 3);
        // The answer's table is called "t", so asking for "other" finds nothing. The grid keeps
        // its 2 rows, and this counts as no error: no message is shown.
        ShowResInGrid(&grid, empty.get(), QString(), QString(), QStringLiteral("other"), 0, QString(), QString());
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(s.messages->shown.size(), 0);
    }

    // Unlike the string grid, this view keeps captions in the header, so data begins at row 0.
    // With "b" hidden by "devDef", the columns are the row number, "a" and "c".
    void bandedViewWithLocalDecimals()
    {
        Service s;
        s.Write(QStringLiteral("devDef"), QStringLiteral("bChk"), QStringLiteral("0"));
        s.Write(QStringLiteral("devDef"), QStringLiteral("cWdth"), QStringLiteral("120"));
        TResultCMDPtr res = Answer(Table(QStringLiteral("t"), {"a", "b", "c"},
                                         {{"1.5", "x", "None"}, {"text.with.dots", "y", "2.25"}}));
        QTableWidget grid(7, 7);
        ShowResInDev(&grid, res.get(), 30, true, QStringLiteral("dev"));
        QCOMPARE(grid.columnCount(), 3);
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.horizontalHeaderItem(2)->text(), QStringLiteral("Cap c"));
        // The width is saved under the field name, so "cWdth" reaches "c" at view column 2
        // although it is the third field of the answer.
        QCOMPARE(grid.columnWidth(2), 120);
        QCOMPARE(Cell(grid, 0, 0), QStringLiteral("1"));
        QCOMPARE(Cell(grid, 1, 0), QStringLiteral("2"));
        QCOMPARE(Cell(grid, 0, 1), QStringLiteral("1,50"));
        QCOMPARE(Cell(grid, 0, 2), QString());
        QCOMPARE(Cell(grid, 1, 1), QStringLiteral("text.with.dots"));   // a text is no figure
        QCOMPARE(Cell(grid, 1, 2), QStringLiteral("2,25"));
        // The comma form exists only in the cell. "None" is treated differently: it is emptied in
        // the answer itself, as the next check shows.
        QCOMPARE(res->Table->Data[1][2], QStringLiteral("2.25"));   // the answer as the server wrote it
        QCOMPARE(res->Table->Data[0][2], QString());
        QCOMPARE(res->Table->Data[0][1], QStringLiteral("x"));      // hidden columns are not touched
    }

    void listViewNumbersAlignsAndKeepsTheSelection()
    {
        Service s;
        // List widths are saved by position among the shown columns, counting the row numbers as
        // column 0. Column 2 is therefore "sum"; columns without an entry get 150.
        s.Write(QStringLiteral("lv"), QStringLiteral("Column.2.Width"), QStringLiteral("210"));
        TResultCMDPtr res = Answer(Table(QStringLiteral("t"), {"name", "sum", "skip", "code"},
                                         {{"Анна", "10.5", "s", "abc"}, {"Борис", "7", "s", "12"},
                                          {"Вера", "1000", "s", "x"}}));
        QTreeWidget view;
        ShowResInListView(&view, res.get(), QStringLiteral("lv"), QString(), true, QStringLiteral("name,sum,code"));
        QCOMPARE(view.columnCount(), 4);
        QCOMPARE(view.headerItem()->text(0), QStringLiteral("п/п"));
        QCOMPARE(view.headerItem()->text(1), QStringLiteral("Cap name"));
        QCOMPARE(view.headerItem()->text(3), QStringLiteral("Cap code"));
        QCOMPARE(view.columnWidth(1), 150);
        QCOMPARE(view.columnWidth(2), 210);
        QCOMPARE(view.topLevelItemCount(), 3);
        QCOMPARE(view.topLevelItem(0)->text(0), QStringLiteral("1"));
        QCOMPARE(view.topLevelItem(2)->text(0), QStringLiteral("3"));
        QCOMPARE(view.topLevelItem(0)->text(2), QStringLiteral("10,50"));
        QCOMPARE(view.topLevelItem(1)->text(2), QStringLiteral("7"));
        QCOMPARE(view.topLevelItem(1)->text(3), QStringLiteral("12"));
        // Looks only at the first row. For "code" that row holds the text "abc", so its right
        // alignment can come only from the "12" in the second row, applied back to the whole
        // column.
        const auto right = [&](int column) {
            return bool(view.topLevelItem(0)->textAlignment(column) & Qt::AlignRight);
        };
        QVERIFY(right(2));     // the first row's cell is a number
        QVERIFY(right(3));     // a later row's number right-aligns the column
        QVERIFY(!right(1));

        view.setCurrentItem(view.topLevelItem(2));
        // Refilled with neither row numbers nor a column list. The count is 4 again by
        // coincidence: before it was the number and three listed fields, now it is all four fields
        // with "skip" among them.
        ShowResInListView(&view, res.get(), QStringLiteral("lv"), QString(), false, QString());
        QCOMPARE(view.columnCount(), 4);
        QCOMPARE(view.headerItem()->text(0), QStringLiteral("Cap name"));
        QCOMPARE(view.topLevelItem(0)->text(0), QStringLiteral("Анна"));
        QCOMPARE(view.topLevelItem(0)->text(2), QStringLiteral("s"));
        // The selection is kept by position: the third line was current before the refill and the
        // third line is current after it.
        QCOMPARE(view.indexOfTopLevelItem(view.currentItem()), 2);
    }

    void groupedListKeepsOneCodePerLine()
    {
        Service s;
        TResultCMDPtr res = Answer(Table(QStringLiteral("t"), {"grp", "grpname", "code", "name", "note"},
                                         {{"1", "Первая", "10", "Анна", "n1"},
                                          {"1", "Первая", "11", "Борис", "n2"},
                                          {"2", "Вторая", "20", "Вера", "n3"}}));
        QListWidget list;
        // The leftover 99 shows that the fill clears the codes before it adds its own.
        QList<int> codes{99};
        ShowResInList(&list, res.get(), codes, QStringLiteral(" - "), QString(), QStringLiteral("grpname"),
                      QStringLiteral("grp"), QStringLiteral("code"), QStringLiteral("name,note"));
        QCOMPARE(list.count(), 5);
        QCOMPARE(list.item(0)->text(), QStringLiteral("Первая"));
        QCOMPARE(list.item(1)->text(), QStringLiteral("Анна - n1"));
        QCOMPARE(list.item(3)->text(), QStringLiteral("Вторая"));
        // codes[i] belongs to list line i, so a group heading needs an entry too and takes the
        // code of the first row under it: 10 for the first group, 20 for the second.
        QCOMPARE(codes, QList<int>({10, 10, 11, 20, 20}));
        // A heading only divides the list; leaving out the selectable flag keeps the user from
        // picking it as an entry.
        QVERIFY(!(list.item(0)->flags() & Qt::ItemIsSelectable));

        ShowResInList(&list, res.get(), codes, QStringLiteral(";"), QStringLiteral("2"), QStringLiteral("grpname"),
                      QStringLiteral("grp"), QStringLiteral("code"), QStringLiteral("name"));
        QCOMPARE(list.count(), 2);
        QCOMPARE(list.item(1)->text(), QStringLiteral("Вера"));
        QCOMPARE(codes, QList<int>({20, 20}));
        QVERIFY(s.messages->shown.isEmpty());

        // A code that is no whole number stops the fill at the second row. List and codes must
        // still be equally long afterwards, so that a line never points past the end of the codes,
        // and the user gets a single message.
        res->Table->Data[1][2] = QStringLiteral("x1");
        ShowResInList(&list, res.get(), codes, QStringLiteral(";"), QString(), QString(), QString(),
                      QStringLiteral("code"), QStringLiteral("name"));
        QCOMPARE(list.count(), 2);   // as far as it got
        QCOMPARE(codes.size(), list.count());
        QCOMPARE(codes[0], 10);
        QCOMPARE(s.messages->shown.size(), 1);
        QCOMPARE(s.messages->lastText(), QStringLiteral("Список не заполнен"));
    }

    void comboWithTheAllItem()
    {
        Service s;
        TResultCMDPtr res = Answer(Table(QStringLiteral("t"), {"id", "name"}, {{"5", "Пять"}, {"6", "Шесть"}}));
        QComboBox combo;
        combo.addItem(QStringLiteral("old"), QStringLiteral("old"));
        // Texts come from column 1 and item data from column 0. The marker "==ВСЕ==" is replaced
        // by message230 and the item carries "-1"; any other caption, like "любой" below, is shown
        // as given.
        ShowResInCombo(&combo, res.get(), 1, 0, true, QStringLiteral("==ВСЕ=="));
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(0), QStringLiteral("Все записи"));
        QCOMPARE(combo.itemData(0).toString(), QStringLiteral("-1"));
        QCOMPARE(combo.itemText(2), QStringLiteral("Шесть"));
        QCOMPARE(combo.itemData(2).toString(), QStringLiteral("6"));
        QCOMPARE(combo.currentIndex(), 0);

        ShowResInCombo(&combo, res.get(), 0, 7, true, QStringLiteral("любой"));
        QCOMPARE(combo.itemText(0), QStringLiteral("любой"));
        QCOMPARE(combo.itemData(1).toString(), QString());   // a column that is not there
        ShowResInCombo(&combo, res.get(), 1, 0, false, QString());
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.currentText(), QStringLiteral("Пять"));
    }

    // Checks which widgets the panel fill reaches, first from the table's row 0, then from the
    // answer's named values. Group boxes and tab pages are entered, a plain nested widget is not.
    void formPanelFromRowZeroOrAnswerValues()
    {
        Service s;
        QWidget panel;
        // Ties a widget to a field through the property the fill looks up. It returns the same
        // widget as a QWidget pointer, so each cast below goes back to the type just created.
        auto keyed = [](QWidget* w, const char* field) {
            w->setProperty(kHelpKeywordProperty, QString::fromLatin1(field));
            return w;
        };
        auto* name = static_cast<QLineEdit*>(keyed(new QLineEdit(&panel), "name"));
        auto* date = static_cast<QLineEdit*>(keyed(new QLineEdit(&panel), "date"));
        auto* kind = static_cast<QComboBox*>(keyed(new QComboBox(&panel), "kind"));
        kind->addItem(QStringLiteral("Первый"), QStringLiteral("1"));
        kind->addItem(QStringLiteral("Второй"), QStringLiteral("2"));
        auto* sum = static_cast<QDoubleSpinBox*>(keyed(new QDoubleSpinBox(&panel), "sum"));
        // A spin box clamps what it is given, and the default upper limit of 99.99 would turn
        // 1234.56 into 99.99.
        sum->setRange(-1e9, 1e9);
        auto* count = static_cast<QSpinBox*>(keyed(new QSpinBox(&panel), "count"));
        count->setRange(0, 100000);
        auto* flag = static_cast<QRadioButton*>(keyed(new QRadioButton(&panel), "flag"));
        auto* other = static_cast<QRadioButton*>(keyed(new QRadioButton(&panel), "other"));
        auto* box = new QGroupBox(&panel);
        auto* inner = static_cast<QLineEdit*>(keyed(new QLineEdit(box), "inner"));
        auto* tabs = new QTabWidget(&panel);
        auto* page = new QWidget;
        tabs->addTab(page, QStringLiteral("p"));
        auto* paged = static_cast<QPlainTextEdit*>(keyed(new QPlainTextEdit(page), "paged"));
        auto* check = static_cast<QCheckBox*>(keyed(new QCheckBox(&panel), "flag"));
        auto* nested = new QWidget(&panel);   // a plain container is not entered
        auto* hidden = static_cast<QLineEdit*>(keyed(new QLineEdit(nested), "name"));
        hidden->setText(QStringLiteral("keep"));
        // Both radio buttons have the same parent and so exclude each other. Starting with "other"
        // checked means the fill has to move the mark to "flag".
        other->setChecked(true);

        // The second row differs from the first in each field, so a value taken from the wrong row
        // would show up.
        TResultCMDPtr res = Answer(Table(
            QStringLiteral("t"), {"name", "date", "kind", "sum", "count", "flag", "other", "inner", "paged"},
            {{"Анна", "2024-02-29", "2", "1 234.56", "12", "1", "0", "внутри", "на вкладке"},
             {"Борис", "2020-01-01", "1", "1", "1", "0", "1", "x", "y"}}));
        SetComponentsValuesByField(res.get(), &panel, false);
        QCOMPARE(name->text(), QStringLiteral("Анна"));
        QCOMPARE(date->text(), QStringLiteral("2024-02-29"));   // a plain edit is no date field
        QCOMPARE(kind->currentIndex(), 1);
        QCOMPARE(sum->value(), 1234.56);
        QCOMPARE(count->value(), 12);
        QVERIFY(flag->isChecked());
        QVERIFY(!other->isChecked());
        QCOMPARE(inner->text(), QStringLiteral("внутри"));
        QCOMPARE(paged->toPlainText(), QStringLiteral("на вкладке"));
        // The check box has the key "flag" too, and the field is "1", yet it stays unchecked: the
        // panel fill leaves check boxes alone.
        QVERIFY(!check->isChecked());
        QCOMPARE(hidden->text(), QStringLiteral("keep"));

        // "NAME" in capitals has to find the field "name". The other values try the edges: "9"
        // matches no item data and leaves the combo box without a selection, "abc" gives 0, and a
        // missing "inner" empties its edit.
        res->Answer = {{QStringLiteral("NAME"), QStringLiteral("Вера")},
                       {QStringLiteral("date"), QStringLiteral("31.12.2023")},
                       {QStringLiteral("kind"), QStringLiteral("9")},
                       {QStringLiteral("sum"), QStringLiteral("abc")},
                       {QStringLiteral("flag"), QStringLiteral("0")}};
        SetComponentsValuesByField(res.get(), &panel, true);
        QCOMPARE(name->text(), QStringLiteral("Вера"));
        QCOMPARE(date->text(), QStringLiteral("31.12.2023"));
        QCOMPARE(kind->currentIndex(), -1);
        QCOMPARE(sum->value(), 0.0);
        // Qt ignores setChecked(false) on the checked button of a group whose buttons exclude each
        // other, so that call by itself would leave "flag" set.
        QVERIFY(!flag->isChecked());
        QCOMPARE(inner->text(), QString());   // no such value
    }

    void subdealerTreeFromTheServer()
    {
        Service s;
        s.f.LogIn();
        testkey::KeyFields fields;
        // The root of the tree is the id in the user's key; the rows below use 100 as the topmost
        // parent for that reason.
        fields.id = "100";
        const QString keyFile = s.f.api->PathSettings + QStringLiteral("user.dat");
        QVERIFY(testkey::WriteKeyFile(keyFile, fields));
        IUserKeyPtr key = CreateUserKey();
        QString reason;
        QVERIFY2(key->Open(keyFile, reason), qPrintable(reason));
        s.f.api->UserKey = key;

        QString count = QStringLiteral("1");
        // count is captured by reference, so changing it later alters the next answer without
        // registering the command again. The handler may run only while this function's locals
        // exist.
        s.f.server->onCommand(QStringLiteral("sub_get_tree"), [&count](const standin::RecordedRequest&) {
            standin::Answer a;
            QList<standin::AnswerColumn> columns;
            for (const char* n : {"parent", "id", "login", "count", "name"}) {
                standin::AnswerColumn c;
                c.name = c.caption = QString::fromLatin1(n);
                columns.append(c);
            }
            // Rows go parent, id, login, count, name. 100 has the children 200 and 400; 200 lists
            // 300 and itself; 400 leads back to 100 and again to 200. Following each link would
            // never end, so a node already expanded appears again only as a leaf.
            a.tables.append({QStringLiteral("tree"), columns,
                             {{"100", "200", "l", "2", "Альфа"},
                              {"200", "300", "l", "0", "Бета"},
                              {"200", "200", "l", "1", "Сам"},
                              {"100", "400", "l", count, "Гамма"},
                              {"400", "100", "l", "1", "Петля"},
                              {"400", "200", "l", "1", "Снова"}}});
            return a;
        });
        QTreeWidget tree;
        TResultCMDPtr res = FillSubdealerTree(&tree);
        QVERIFY(res && res->Table);
        QCOMPARE(s.f.server->requests().last().cmd(), QStringLiteral("sub_get_tree"));
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree.topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("100"));
        QCOMPARE(tree.currentItem(), root);
        QCOMPARE(root->childCount(), 2);
        QTreeWidgetItem* alpha = root->child(0);
        // A node's text is id and name, with the count in brackets only when it is not zero: "200
        // Альфа (2)", but "300 Бета".
        QCOMPARE(alpha->text(0), QStringLiteral("200 Альфа (2)"));
        QCOMPARE(alpha->childCount(), 2);
        QCOMPARE(alpha->child(0)->text(0), QStringLiteral("300 Бета"));
        QCOMPARE(alpha->child(1)->text(0), QStringLiteral("200 Сам (1)"));
        QCOMPARE(alpha->child(1)->childCount(), 0);   // its own parent is never followed
        QTreeWidgetItem* gamma = root->child(1);
        QCOMPARE(gamma->childCount(), 2);
        QCOMPARE(gamma->child(0)->text(0), QStringLiteral("100 Петля (1)"));
        QCOMPARE(gamma->child(0)->childCount(), 0);   // a loop back ends there
        QCOMPARE(gamma->child(1)->childCount(), 0);   // 200 was expanded once already

        // A count that is no number is not skipped: the conversion error leaves FillSubdealerTree
        // and reaches the caller.
        count = QStringLiteral("много");
        QVERIFY_THROWS_EXCEPTION(EConvertError, FillSubdealerTree(&tree));
    }

    // Counters of 16 bits once stopped every fill at 32,767 rows without a word.
    void fillsTakeEveryRowBeyondSixteenBits()
    {
        Service s;
        s.f.LogIn();
        // Above 32,767, the largest signed 16-bit value. As a compile-time constant it can also be
        // used in the server handler below without being captured.
        constexpr int kRows = 40000;
        QList<QStringList> rows;
        rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r)
            rows.append({QString::number(r + 1), QStringLiteral("n") + QString::number(r)});
        TResultCMDPtr res = Answer(Table(QStringLiteral("t"), {"id", "name"}, rows));

        QTableWidget grid;
        ShowResInGrid(&grid, res.get(), QString(), QString(), QString(), 0, QString(), QString());
        // One more than the answer because of the caption row. Ids run from 1 and names from n0,
        // so the last row shows number 40000 beside "n39999".
        QCOMPARE(grid.rowCount(), kRows + 1);
        QCOMPARE(Cell(grid, kRows, 0), QString::number(kRows));
        QCOMPARE(Cell(grid, kRows, 2), QStringLiteral("n39999"));

        QTableWidget view;
        ShowResInDev(&view, res.get(), 0, false, QString());
        // The captions are in the header here, so the rows match the answer exactly and the last
        // one is kRows - 1.
        QCOMPARE(view.rowCount(), kRows);
        QCOMPARE(Cell(view, kRows - 1, 1), QString::number(kRows));

        QTreeWidget list;
        ShowResInListView(&list, res.get(), QString(), QString(), false, QString());
        QCOMPARE(list.topLevelItemCount(), kRows);

        QComboBox combo;
        ShowResInCombo(&combo, res.get(), 1, 0, false, QString());
        QCOMPARE(combo.count(), kRows);
        QCOMPARE(combo.itemData(kRows - 1).toString(), QString::number(kRows));

        QListWidget box;
        QList<int> codes;
        // No group fields are given, so there are no heading lines and the list is as long as the
        // answer.
        ShowResInList(&box, res.get(), codes, QStringLiteral(" "), QString(), QString(), QString(),
                      QStringLiteral("id"), QStringLiteral("name"));
        QCOMPARE(box.count(), kRows);
        QCOMPARE(codes.last(), kRows);

        // The subdealer tree from the server: every child of the root.
        testkey::KeyFields fields;
        fields.id = "100";
        const QString keyFile = s.f.api->PathSettings + QStringLiteral("user.dat");
        QVERIFY(testkey::WriteKeyFile(keyFile, fields));
        IUserKeyPtr key = CreateUserKey();
        QString reason;
        QVERIFY2(key->Open(keyFile, reason), qPrintable(reason));
        s.f.api->UserKey = key;
        s.f.server->onCommand(QStringLiteral("sub_get_tree"), [](const standin::RecordedRequest&) {
            standin::Answer a;
            QList<standin::AnswerColumn> columns;
            for (const char* n : {"parent", "id", "login", "count", "name"}) {
                standin::AnswerColumn c;
                c.name = c.caption = QString::fromLatin1(n);
                columns.append(c);
            }
            QList<QStringList> children;
            for (int r = 0; r < kRows; ++r)
                children.append({QStringLiteral("100"), QString::number(200 + r), QStringLiteral("l"),
                                 QStringLiteral("0"), QStringLiteral("n")});
            a.tables.append({QStringLiteral("tree"), columns, children});
            return a;
        });
        QTreeWidget tree;
        TResultCMDPtr answer = FillSubdealerTree(&tree);
        QCOMPARE(tree.topLevelItem(0)->childCount(), kRows);
        // The last id is 200 + 39999 = 40199, and with a count of "0" no brackets follow the name.
        QCOMPARE(tree.topLevelItem(0)->child(kRows - 1)->text(0), QString::number(200 + kRows - 1) + QStringLiteral(" n"));
        QVERIFY(s.messages->shown.isEmpty());
    }

    void comboFromACommand()
    {
        Service s;
        s.f.LogIn();
        s.f.server->onCommand(QStringLiteral("getlist_kind"), [](const standin::RecordedRequest&) {
            standin::Answer a;
            standin::AnswerColumn id, name;
            id.name = QStringLiteral("id");
            name.name = QStringLiteral("name");
            a.tables.append({QStringLiteral("kinds"), {id, name}, {{"1", "Первый"}, {"2", "Второй"}}});
            return a;
        });
        QComboBox combo;
        // The last two arguments become a request parameter, uid=77. The answer is returned as
        // well as shown, so the caller can go on using its rows.
        TResultCMDPtr res = FillCombo(&combo, QStringLiteral("getlist_kind"), 1, 0, QStringLiteral("uid"),
                                      QStringLiteral("77"));
        QVERIFY(res);
        QCOMPARE(s.f.server->requests().last().param(QStringLiteral("uid")), QStringLiteral("77"));
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.currentText(), QStringLiteral("Первый"));
        QCOMPARE(combo.itemData(1).toString(), QStringLiteral("2"));

        // With an empty parameter name the command goes out without the parameter, not with an
        // empty one.
        FillCombo(&combo, QStringLiteral("getlist_kind"), 1, 0, QString(), QString());
        QVERIFY(!s.f.server->requests().last().has(QStringLiteral("uid")));
    }

    // Each kind of view is filled, resized by hand and saved, and the widths are then looked up in
    // Fields.ini under the names the next fill reads.
    void widthsAreSavedForTheNextFill()
    {
        Service s;
        s.Write(QStringLiteral("payDef"), QStringLiteral("bChk"), QStringLiteral("0"));
        TResultCMDPtr res = Answer(Table(QStringLiteral("t"), {"a", "b", "c"}, {{"1", "2", "3"}}));
        QTableWidget grid;
        ShowResInGrid(&grid, res.get(), QString(), QString(), QString(), 0, QString(), QStringLiteral("pay"));
        QCOMPARE(grid.columnCount(), 3);
        grid.setColumnWidth(1, 111);
        grid.setColumnWidth(2, 133);
        // Extra columns are added to show that saving first brings the grid back to the layout of
        // the answer: row number, "a" and "c".
        grid.setColumnCount(6);
        SaveStringWidth(&grid, res.get(), QString(), QString(), QStringLiteral("pay"));
        QCOMPARE(grid.columnCount(), 3);
        {
            const TIniFile ini = s.Fields();
            QCOMPARE(ini.ReadInteger(QStringLiteral("payDef"), QStringLiteral("aWdth"), 0), 111);
            QCOMPARE(ini.ReadInteger(QStringLiteral("payDef"), QStringLiteral("cWdth"), 0), 133);
            // The hidden "b" has no grid column, so no width is written for it, and "c" must still
            // get the 133 of grid column 2.
            QVERIFY(!ini.ValueExists(QStringLiteral("payDef"), QStringLiteral("bWdth")));
        }
        QTableWidget again;
        ShowResInGrid(&again, res.get(), QString(), QString(), QString(), 0, QString(), QStringLiteral("pay"));
        QCOMPARE(again.columnWidth(2), 133);

        // The current layout name of the key decides the section.
        s.Write(QStringLiteral("dev"), QStringLiteral("CurrentDesk"), QStringLiteral("Mine"));
        QTableWidget view;
        ShowResInDev(&view, res.get(), 0, false, QStringLiteral("dev"));
        view.setColumnWidth(3, 99);
        SaveDevWidth(&view, res.get(), QStringLiteral("dev"));
        QCOMPARE(s.Fields().ReadInteger(QStringLiteral("devMine"), QStringLiteral("cWdth"), 0), 99);

        QTreeWidget list;
        ShowResInListView(&list, res.get(), QStringLiteral("lv"), QString(), true, QString());
        list.setColumnWidth(2, 77);
        SaveColumnWidth(&list, res.get(), QString(), QString(), QStringLiteral("lv"));
        QCOMPARE(s.Fields().ReadInteger(QStringLiteral("lv"), QStringLiteral("Column.2.Width"), 0), 77);
        // The list saves untouched columns too: column 0 still has the 150 given by the fill. Its
        // section is the bare key, with no layout name added.
        QCOMPARE(s.Fields().ReadInteger(QStringLiteral("lv"), QStringLiteral("Column.0.Width"), 0), 150);
    }
};

BREVANTO_QTEST(TestGridFill)

} // namespace tst_GridFill

#include "tst_GridFill.moc"
