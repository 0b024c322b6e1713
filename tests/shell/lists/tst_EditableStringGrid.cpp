// The editable string grid: its number cells read by the amount rule through the real editor (what a row's mark
// follows and what it does not), the request of the marked rows and the colour hook.
#include "core/channel/OlderCMD.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/lists/EditableStringGrid.h"
#include "tests/support/TypedText.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_EditableStringGrid {

namespace {

uCMD_::TResultFields Table()
{
    uCMD_::TResultFields t;
    t.ColName = {"flag", "code", "persent", "tariff"};
    t.ColRName = {"Флаг", "Код", "Процент", "Тариф"};
    t.Data = {{"yes", "a\"b", "None", "1.5"}, {"no", "p2", "2.10", "3"}};
    t.ColCount = 4;
    t.RowCount = 2;
    return t;
}

struct Grid
{
    Grid()
    {
        g.FirstEditColumn = 3;
        g.ShowTable(&table);
        g.resize(500, 200);
        g.show();
        g.activateWindow();
        QVERIFY2(QTest::qWaitForWindowActive(&g), "grid not active");
    }
    // Types into a cell the way a user does: the first key opens the editor.
    void Type(int row, int col, const QString& keys)
    {
        g.setCurrentCell(row, col);
        g.setFocus();
        // The first key opens the editor, the rest go to it.
        for (QChar c : keys)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    // The editor hands its text over on the next turn of the event loop.
    void Commit()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    }

    uCMD_::TResultFields table = Table();
    TEditableStringGrid g;
};

// Types `text` (Cyrillic and blanks included) into a cell, the first key opening the editor.
void TypedText(Grid& t, int row, int col, const QString& text)
{
    t.g.setCurrentCell(row, col);
    t.g.setFocus();
    for (QChar c : text)
        testsupport::TypeText(QApplication::focusWidget(), QString(c));
}

} // namespace

class TestEditableStringGrid : public QObject
{
    Q_OBJECT
private slots:
    void showsTheAnswerAsItCame()
    {
        Grid t;
        QCOMPARE(t.g.rowCount(), 3);
        QCOMPARE(t.g.columnCount(), 5);
        QCOMPARE(t.g.Cell(0, 3), QStringLiteral("Процент"));
        QCOMPARE(t.g.Cell(1, 0), QStringLiteral("1"));
        QCOMPARE(t.g.Cell(1, 3), QString());          // "None"
        QCOMPARE(t.g.Cell(2, 3), QStringLiteral("2.10")); // not reformatted with the local separator
        QVERIFY(t.g.item(1, 3)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(t.g.item(1, 2)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(t.g.item(0, 3)->flags() & Qt::ItemIsEditable));
        QVERIFY(t.g.MarkedRows().isEmpty());

        t.g.ShowTable(nullptr);
        QVERIFY(!t.g.HasData());
        QCOMPARE(t.g.DataRowCount(), 0);
        t.g.MarkRow(1);
        QVERIFY(t.g.MarkedRows().isEmpty());
    }

    // A number cell reads what is typed by the amount rule of its column: what reads goes in as the server writes
    // it, what does not stays as typed and is refused by the column and the row when the rows are sent.
    void numbersReadByTheAmountRule_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("refusal");   // empty: the marked rows read
        const QString number = QStringLiteral("В поле \"Процент, строка 1\" должно быть число, а не \"%1\".");
        const QString whole = QStringLiteral("В поле \"Тариф, строка 1\" должно быть целое число, а не \"%1\".");
        QTest::newRow("groups and comma") << 3 << "1 500,50" << "1500.50" << QString();
        QTest::newRow("comma") << 3 << "1,5" << "1.5" << QString();
        QTest::newRow("point") << 3 << "1500.5" << "1500.5" << QString();
        QTest::newRow("two marks") << 3 << "1 234,560,00" << "1 234,560,00" << number.arg("1 234,560,00");
        QTest::newRow("words") << 3 << "сто" << "сто" << number.arg("сто");
        QTest::newRow("lone minus") << 3 << "-" << "-" << number.arg("-");
        QTest::newRow("third decimal")
            << 3 << "5,255" << "5,255"
            << QStringLiteral("В поле \"Процент, строка 1\" не больше 2 знаков после запятой: \"5,255\".");
        QTest::newRow("whole: groups") << 4 << "1 500" << "1500" << QString();
        QTest::newRow("whole: comma") << 4 << "1,5" << "1,5" << whole.arg("1,5");
        QTest::newRow("whole: cents") << 4 << "1 500,50" << "1 500,50" << whole.arg("1 500,50");
        QTest::newRow("whole: point") << 4 << "1500.5" << "1500.5" << whole.arg("1500.5");
    }
    void numbersReadByTheAmountRule()
    {
        QFETCH(int, col);
        QFETCH(QString, typed);
        QFETCH(QString, cell);
        QFETCH(QString, refusal);
        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        Grid t;
        t.g.ColumnRules.insert(4, TCellAmount{QString(), TAmountField::TKind::Whole});
        TypedText(t, 1, col, typed);
        t.Commit();
        QCOMPARE(t.g.Cell(1, col), cell);
        QCOMPARE(t.g.MarkedRows(), QList<int>{1});
        t.g.setCurrentCell(2, 1);
        QCOMPARE(t.g.TakeMarkedCells(), refusal.isEmpty());
        QCOMPARE(t.g.Cell(1, col), cell);
        if (refusal.isEmpty()) {
            QVERIFY(messages->shown.isEmpty());
        } else {
            QCOMPARE(messages->shown.size(), 1);
            QCOMPARE(messages->shown.front().text, refusal);
            QCOMPARE(t.g.currentRow(), 1);
            QCOMPARE(t.g.currentColumn(), col);
        }
        ui::setMessageService(nullptr);
    }

    void walkingAndUnchangedEditsMarkNothing()
    {
        Grid t;
        t.g.setCurrentCell(1, 1);
        t.g.setFocus();
        for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Home,
                          Qt::Key_End, Qt::Key_PageDown, Qt::Key_Tab})
            QTest::keyClick(QApplication::focusWidget(), k);
        // F2 opens the editor on the cell's text; walking inside it and leaving changes nothing.
        t.g.setCurrentCell(2, 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        t.Commit();
        // Typed and then abandoned with Escape.
        t.Type(1, 3, QStringLiteral("9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QApplication::processEvents();
        // The server's text typed again in another form: the same number, no change.
        t.Type(2, 3, QStringLiteral("2,10"));
        t.Commit();
        QCOMPARE(t.g.Cell(1, 1), QStringLiteral("yes"));
        QCOMPARE(t.g.Cell(2, 1), QStringLiteral("no"));
        QCOMPARE(t.g.Cell(1, 3), QString());
        QVERIFY(t.g.MarkedRows().isEmpty());
    }

    void backspaceAndPasteGoThroughTheRule()
    {
        Grid t;
        t.g.setCurrentCell(2, 3);
        t.g.setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        t.Commit();
        QCOMPARE(t.g.Cell(2, 3), QStringLiteral("2.1"));
        QVERIFY(t.g.IsMarked(2));

        QApplication::clipboard()->setText(QStringLiteral("1 234,5"));
        t.g.setCurrentCell(1, 4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        t.Commit();
        QCOMPARE(t.g.Cell(1, 4), QStringLiteral("1234.5"));
    }

    void requestOfTheMarkedRows()
    {
        Grid t;
        auto attributes = [&](int row) {
            return TRowAttributes{{"payform", t.g.Cell(row, 2)}, {"persent", t.g.Cell(row, 3)}};
        };
        QCOMPARE(t.g.MarkedRowRequest(attributes), QStringLiteral("<request></request>"));
        t.g.MarkRow(2);
        t.g.MarkRow(1);
        QCOMPARE(t.g.MarkedRowRequest(attributes),
                 QStringLiteral("<request><row payform=\"a&quot;b\" persent=\"\" />"
                                "<row payform=\"p2\" persent=\"2.10\" /></request>"));
    }

    void colourHook()
    {
        Grid t;
        t.g.CellColor = [](int row, int col) -> std::optional<QColor> {
            if (row == 2 && col > 0)
                return QColor(0xFF, 0xFF, 0xC4);
            return std::nullopt;
        };
        t.g.setCurrentCell(1, 1);
        const QImage shot = t.g.viewport()->grab().toImage();
        const QRect coloured = t.g.visualItemRect(t.g.item(2, 4));
        const QRect plain = t.g.visualItemRect(t.g.item(1, 4));
        QCOMPARE(shot.pixelColor(coloured.topLeft() + QPoint(1, coloured.height() - 2)), QColor(0xFF, 0xFF, 0xC4));
        QCOMPARE(shot.pixelColor(plain.topLeft() + QPoint(1, plain.height() - 2)),
                 t.g.palette().color(QPalette::Base));
    }
};

BREVANTO_QTEST(TestEditableStringGrid)

} // namespace tst_EditableStringGrid

#include "tst_EditableStringGrid.moc"
