// The ID field and the account combo's currency label shared by the accounts and points dialogs.
#include "shell/dialogs/AccountCurrencyLabel.h"
#include "shell/dialogs/SubdealerIdEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AccountFields {

// The class has Q_OBJECT in a .cpp, so the .moc include at the end of the file has to stay:
// without it the meta-object code is not built in. Qt Test pairs a slot ending in _data with the
// slot of the same name and runs the latter once per row.
class TestAccountFields : public QObject
{
    Q_OBJECT
private slots:
    void typedKeysKeepDigitsOnly();
    void pasteKeepsDigitsThatFit_data();
    void pasteKeepsDigitsThatFit();
    void contextMenuPasteIsFilteredToo();
    void copyTakesTheId();
    void currencyLabelFollowsTheChoice();
};

void TestAccountFields::typedKeysKeepDigitsOnly()
{
    TSubdealerIdEdit edit;
    QSignalSpy complete(&edit, &TSubdealerIdEdit::IdComplete);
    QTest::keyClicks(&edit, QStringLiteral("12a 3-4"));
    QCOMPARE(edit.text(), QStringLiteral("1234"));
    // Four digits are in the field, so these eleven make exactly fifteen, and IdComplete fires on
    // the last one alone. The refused sixteenth digit and the deletion after it must not raise the
    // count.
    QTest::keyClicks(&edit, QStringLiteral("56789012345"));
    QCOMPARE(edit.text(), QStringLiteral("123456789012345"));
    QCOMPARE(complete.count(), 1);
    QCOMPARE(complete.at(0).at(0).toString(), QStringLiteral("123456789012345"));
    QTest::keyClick(&edit, Qt::Key_6);
    QCOMPARE(edit.text(), QStringLiteral("123456789012345")); // a 16th digit is refused
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("12345678901234"));
    QVERIFY(!edit.IsComplete());
    QCOMPARE(complete.count(), 1);
}

// "before" is in the field when the paste comes. In the last row ten digits leave room for five,
// so 98765 is taken from the clipboard and the rest is dropped; that fills the field and counts as
// one completion.
void TestAccountFields::pasteKeepsDigitsThatFit_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("completions");
    QTest::newRow("whole id with blanks") << "" << "100 000 000 000 021" << "100000000000021" << 1;
    QTest::newRow("letters only") << "12" << "abc" << "12" << 0;
    QTest::newRow("too long is cut") << "1234567890" << "9876543210" << "123456789098765" << 1;
}

void TestAccountFields::pasteKeepsDigitsThatFit()
{
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QString, after);
    QFETCH(int, completions);
    TSubdealerIdEdit edit;
    edit.setText(before);
    // The spy is attached after setText, so it counts only what the paste itself sets off.
    QSignalSpy complete(&edit, &TSubdealerIdEdit::IdComplete);
    QApplication::clipboard()->setText(clipboard);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit.text(), after);
    QCOMPARE(complete.count(), completions);
}

void TestAccountFields::contextMenuPasteIsFilteredToo()
{
    TSubdealerIdEdit edit;
    edit.show();
    QApplication::clipboard()->setText(QStringLiteral("ID: 100000000000021."));
    // The line edit pops its standard menu up without waiting for it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit.mapToGlobal(QPoint(2, 2)));
    // The event is sent straight to the field, since a simulated right click would depend on how
    // the platform turns clicks into menu requests. The menu that opens is a child of the field,
    // which is how it is found below.
    QApplication::sendEvent(&edit, &event);
    auto* menu = edit.findChild<QMenu*>();
    QVERIFY(menu);
    // Qt names none of the standard actions; the paste item is the one bound to Ctrl+V.
    const QString pasteKey = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* action : menu->actions())
        if (action->text().contains(pasteKey))
            action->trigger();
    menu->close();
    QCOMPARE(edit.text(), QStringLiteral("100000000000021"));
}

void TestAccountFields::copyTakesTheId()
{
    TSubdealerIdEdit edit;
    edit.setText(QStringLiteral("100000000000021"));
    edit.selectAll();
    // The clipboard outlives a single test, so it is emptied first; otherwise an ID left there
    // earlier could pass for the copied one.
    QApplication::clipboard()->clear();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("100000000000021"));
}

void TestAccountFields::currencyLabelFollowsTheChoice()
{
    QComboBox accounts;
    QLabel currency;
    accounts.addItem(QStringLiteral("Идет загрузка..."));
    BindAccountCurrencyLabel(&accounts, &currency);
    // The label takes the first three characters of the current item whatever they are, so even
    // the loading text is cut to "Иде". It is set at the binding, without waiting for a change.
    QCOMPARE(currency.text(), QStringLiteral("Иде"));
    accounts.clear();
    QCOMPARE(currency.text(), QString());
    // A background fill adds the items after the binding.
    accounts.addItem(QStringLiteral("RUB 40817810000000000001 (1 500,00) Основной"));
    // A combo box makes the first item added to an empty list current by itself, so the label
    // already reads RUB; adding the second item leaves the choice alone.
    accounts.addItem(QStringLiteral("USD 40817840000000000002 (20,00) Валютный"));
    QCOMPARE(currency.text(), QStringLiteral("RUB"));
    accounts.setCurrentIndex(1);
    QCOMPARE(currency.text(), QStringLiteral("USD"));
}

BREVANTO_QTEST(TestAccountFields)

} // namespace tst_AccountFields

#include "tst_AccountFields.moc"
