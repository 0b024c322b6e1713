/*
 * Checks small helpers that sit between forms and their data: filling a server list from an ini
 * file, filtering typed keys, sorting a grid by a click on a title, and copying to the clipboard.
 * The key filters are called directly through press, without key events, and report by changing
 * the character handed to them. The grid test runs one table through a series of clicks, so each
 * expected order depends on the clicks before it.
 */
#include "core/service/ServiceHelpers.h"

#include "core/text/TextUtils.h"
#include "platform/IniFile.h"
#include "platform/grid/Grid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_ServiceHelpers {

// The helpers that need widgets or the clipboard.
class TestServiceHelpers : public QObject
{
    Q_OBJECT

    static QChar press(void (*filter)(QLineEdit&, QChar&), QLineEdit& edit, QChar key)
    {
        // The filter takes the key by reference and may replace it. A null QChar in return means
        // that the key was swallowed; the filter may still have changed the text of the field
        // itself.
        filter(edit, key);
        return key;
    }

private slots:
    void initTestCase() { InitGSxBigInt(); }

    void fillServersReadsValueAndShownText()
    {
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("Options.ini"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The last separator, be it ';' or ':', divides the address from the shown text: "a:b;c"
        // gives the address "a:b" and the text "c". The blanks around the first entry's parts must
        // not reach the list.
        file.write("[Servers]\n1= pay.example.ru;Основной \n2=test.example.ru:Тестовый\n3=a:b;c\n");
        file.close();
        TIniFile ini(name);
        QComboBox combo;
        // Must be gone afterwards: the count of 3 holds only if the old items are cleared first.
        combo.addItem(QStringLiteral("stale"));
        FillServers(combo, ini);
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(0), QStringLiteral("Основной"));
        QCOMPARE(combo.itemData(0).toString(), QStringLiteral("pay.example.ru"));
        QCOMPARE(combo.itemText(1), QStringLiteral("Тестовый"));
        QCOMPARE(combo.itemData(1).toString(), QStringLiteral("test.example.ru"));
        QCOMPARE(combo.itemText(2), QStringLiteral("c"));
        QCOMPARE(combo.itemData(2).toString(), QStringLiteral("a:b"));
    }

    void decimalKeyFilter()
    {
        QLineEdit edit;
        QCOMPARE(press(edtDoubleKeyPress, edit, u'7'), QChar(u'7'));
        QCOMPARE(press(edtDoubleKeyPress, edit, u'-'), QChar(u'-'));
        QCOMPARE(press(edtDoubleKeyPress, edit, QChar(8)), QChar(8));
        QCOMPARE(press(edtDoubleKeyPress, edit, u'x'), QChar());
        QCOMPARE(press(edtDoubleKeyPress, edit, u'ю'), QChar());
        // This filter writes the comma into the field itself, with a 0 before it when the field is
        // empty, and swallows the key. On a Russian keyboard ю and б share their keys with the
        // full stop and the comma, so they work as separators too.
        QCOMPARE(edit.text(), QStringLiteral("0,"));
        QCOMPARE(edit.cursorPosition(), 2);
        edit.setText(QStringLiteral("12"));
        // With the cursor at the start, the result "12," and position 3 show that the comma goes
        // to the end of the text and not to the cursor. The second separator then changes nothing.
        edit.setCursorPosition(0);
        QCOMPARE(press(edtDoubleKeyPress, edit, u'.'), QChar());
        QCOMPARE(edit.text(), QStringLiteral("12,"));
        QCOMPARE(edit.cursorPosition(), 3);
        QCOMPARE(press(edtDoubleKeyPress, edit, u'б'), QChar());
        QCOMPARE(edit.text(), QStringLiteral("12,"));
    }

    // Unlike the decimal filter, this one leaves the text alone and turns the key into a comma for
    // the field to insert. A separator is refused in an empty field and where a comma already
    // stands, and a minus is refused as well.
    void numericKeyFilter()
    {
        QLineEdit edit;
        QCOMPARE(press(OnKeyPress, edit, u'.'), QChar());
        QCOMPARE(press(OnKeyPress, edit, u'-'), QChar());
        QCOMPARE(press(OnKeyPress, edit, u'5'), QChar(u'5'));
        edit.setText(QStringLiteral("5"));
        QCOMPARE(press(OnKeyPress, edit, u'.'), QChar(u','));
        edit.setText(QStringLiteral("5,1"));
        QCOMPARE(press(OnKeyPress, edit, u','), QChar());
    }

    void titleClickSortsDescendingThenAscending()
    {
        TMemTable table;
        table.SetFieldDefs({{"id", TFieldType::Largeint, 0, "", true}, {"name", TFieldType::String, 0, "", true}});
        TGrid grid;
        grid.SetTable(&table);
        QStringList waits;
        const TWaitHook wait = [&](bool show, const QString& caption) { waits << (show ? caption : "-"); };
        DBGridTitleBtnClick(grid, 0, wait);  // a closed table stays as it is
        QCOMPARE(table.SortOrder(), QString());

        table.Open();
        // Added in neither rising nor falling order, so that both sorts have to move rows: the top
        // id becomes 3, then 1.
        for (int id : {2, 3, 1}) {
            table.Append();
            table.SetValue(0, id);
            table.Post();
        }
        DBGridTitleBtnClick(grid, 0, wait);
        QCOMPARE(table.SortOrder(), QStringLiteral("[id] DESC"));
        QCOMPARE(table.Cell(0, 0).toLongLong(), 3);
        QCOMPARE(grid.SortMarker(0), std::optional(Qt::DescendingOrder));
        DBGridTitleBtnClick(grid, 0, wait);
        QCOMPARE(table.SortOrder(), QStringLiteral("[id] ASC"));
        QCOMPARE(table.Cell(0, 0).toLongLong(), 1);
        // Another column starts with descending again; the direction is not carried over from id.
        DBGridTitleBtnClick(grid, 1, wait);
        QCOMPARE(table.SortOrder(), QStringLiteral("[name] DESC"));
        // Four pairs for four clicks: the click on the closed table also shows and hides the wait,
        // though it sorts nothing.
        QCOMPARE(waits, QStringList({"Подождите пожалуйста", "-", "Подождите пожалуйста", "-",
                                     "Подождите пожалуйста", "-", "Подождите пожалуйста", "-"}));
    }

    // Each call copies a different text, so none can pass on what the one before it left.
    void clipboardCopies()
    {
        SetClipboardText(QStringLiteral("Счёт 1"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Счёт 1"));
        StrToClipbrd(QStringLiteral("два"), nullptr);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("два"));
        StrToClipbrdRus(QStringLiteral("три"), nullptr);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("три"));
    }
};

BREVANTO_QTEST(TestServiceHelpers)

} // namespace tst_ServiceHelpers

#include "tst_ServiceHelpers.moc"
