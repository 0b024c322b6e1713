// The editable string grid: the key rules of its numeric cells, typing through the real editor (what a row's
// mark follows and what it does not), the request of the marked rows and the colour hook.
#include "core/channel/OlderCMD.h"
#include "shell/lists/EditableStringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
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

} // namespace

class TestEditableStringGrid : public QObject
{
    Q_OBJECT
private slots:
    void keyRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("minus");
        QTest::addColumn<QString>("inserted");
        QTest::newRow("digit into empty") << "" << 0 << "5" << 2 << true << "5";
        QTest::newRow("dot after a digit") << "5" << 1 << "." << 2 << true << ".";
        QTest::newRow("comma goes in as dot") << "5" << 1 << "," << 2 << true << ".";
        QTest::newRow("dot into empty") << "" << 0 << "." << 2 << true << "";
        QTest::newRow("dot at the start") << "5" << 0 << "." << 2 << true << "";
        QTest::newRow("second dot") << "5.2" << 3 << "." << 2 << true << "";
        QTest::newRow("dot right after the minus") << "-" << 1 << "." << 2 << true << "";
        QTest::newRow("dot leaving three decimals") << "5123" << 1 << "." << 2 << true << "";
        QTest::newRow("second decimal") << "5.2" << 3 << "5" << 2 << true << "5";
        QTest::newRow("third decimal") << "5.25" << 4 << "1" << 2 << true << "";
        QTest::newRow("digit before the dot") << "5.25" << 1 << "1" << 2 << true << "1";
        QTest::newRow("fourth decimal of a rate") << "1.234" << 5 << "5" << 4 << true << "5";
        QTest::newRow("minus at the start") << "5" << 0 << "-" << 2 << true << "-";
        QTest::newRow("minus not allowed") << "5" << 0 << "-" << 2 << false << "";
        QTest::newRow("minus with a dot") << "5.2" << 0 << "-" << 2 << true << "";
        QTest::newRow("minus inside") << "5" << 1 << "-" << 2 << true << "";
        QTest::newRow("second minus") << "-5" << 0 << "-" << 2 << true << "";
        QTest::newRow("digit in front of the minus") << "-5" << 0 << "1" << 2 << true << "";
        QTest::newRow("letter") << "5" << 1 << "a" << 2 << true << "";
        QTest::newRow("blank") << "5" << 1 << " " << 2 << true << "";
        QTest::newRow("no decimals: dot") << "5" << 1 << "." << 0 << true << "";
    }
    void keyRules()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, typed);
        QFETCH(int, decimals);
        QFETCH(bool, minus);
        QFETCH(QString, inserted);
        QCOMPARE(AcceptCellKey(text, caret, typed.at(0), TCellKeyRules{decimals, minus}), inserted);
    }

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

    void typingThroughTheEditor()
    {
        Grid t;
        t.Type(1, 3, QStringLiteral("5.255"));
        t.Commit();
        QCOMPARE(t.g.Cell(1, 3), QStringLiteral("5.25"));
        QCOMPARE(t.g.Cell(1, 1), TEditableStringGrid::ChangeMark);
        QCOMPARE(t.g.MarkedRows(), QList<int>{1});

        // Typing over a cell replaces it; "," goes in as ".".
        t.Type(2, 4, QStringLiteral("7,5x"));
        t.Commit();
        QCOMPARE(t.g.Cell(2, 4), QStringLiteral("7.5"));
        QCOMPARE(t.g.MarkedRows(), (QList<int>{1, 2}));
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
        // Refused keys only.
        t.Type(1, 3, QStringLiteral("ab."));
        t.Commit();
        QCOMPARE(t.g.Cell(1, 1), QStringLiteral("yes"));
        QCOMPARE(t.g.Cell(2, 1), QStringLiteral("no"));
        QCOMPARE(t.g.Cell(1, 3), QString());
        QVERIFY(t.g.MarkedRows().isEmpty());
    }

    void backspaceAndPasteFollowTheRules()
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

        QApplication::clipboard()->setText(QStringLiteral("1 2,345"));
        t.g.setCurrentCell(1, 4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        t.Commit();
        QCOMPARE(t.g.Cell(1, 4), QStringLiteral("12.34"));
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
