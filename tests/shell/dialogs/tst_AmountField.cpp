// The amount field reads what the user typed by the program's one rule: a click into a preset "0,00" selects
// it, so the typing replaces it; digit groups are marked only by space separators; a text that is not one
// amount (or not a whole one, or out of range) is refused with the field's name and stays as typed.
#include "core/text/ProgramLocale.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/dialogs/AmountField.h"
#include "tests/support/TypedText.h"

#include <QtTest>

#include <memory>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_AmountField {

// Typing tests drive a field in a real window, because selection on entry depends on focus and
// mouse events. The rules for codes, lists and presets are tested on a bare field through Read,
// Wire and text. The class is declared in a .cpp, so the .moc include at the end must stay.
class TestAmountField : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots. The texts compared below, with a decimal
    // comma and no-break spaces between groups, are written for the program's locale.
    void initTestCase() { ApplyProgramLocale(); }

    // Each row gives a typed text and exactly one outcome: the wire text with a point and no group
    // marks, or the full refusal. An empty wire column is what tells the test to expect the
    // refusal.
    void typedAfterAClickIntoThePreset_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("wire");   // empty: refused
        QTest::addColumn<QString>("refusal");
        const QString number = QStringLiteral("В поле \"Сумма\" должно быть число, а не \"%1\".");
        const QString whole = QStringLiteral("В поле \"Сумма\" должно быть целое число, а не \"%1\".");
        QTest::newRow("groups and comma") << false << "1 500,50" << "1500.50" << QString();
        // The wire keeps as many decimals as were typed: "1500.5" goes out as it is and is not
        // padded to "1500.50".
        QTest::newRow("point") << false << "1500.5" << "1500.5" << QString();
        QTest::newRow("comma") << false << "1,5" << "1.5" << QString();
        QTest::newRow("words") << false << "сто" << QString() << number.arg(QStringLiteral("сто"));
        QTest::newRow("two marks") << false << "1 234,560,00" << QString() << number.arg(QStringLiteral("1 234,560,00"));
        QTest::newRow("point groups") << false << "1.500,50" << QString() << number.arg(QStringLiteral("1.500,50"));
        // This row and the next three use different Unicode space separators as group marks. Tab
        // and line break also count as white space but are not separators of that kind, so the
        // rows after them expect a refusal.
        QTest::newRow("thin space") << false << "1\u2009234,50" << "1234.50" << QString();
        QTest::newRow("figure space") << false << "1\u2007234,50" << "1234.50" << QString();
        QTest::newRow("ideographic space") << false << "1\u3000234,50" << "1234.50" << QString();
        QTest::newRow("no-break space") << false << "1\u00A0234,50" << "1234.50" << QString();
        QTest::newRow("tab") << false << "1\t234,50" << QString() << number.arg(QStringLiteral("1\t234,50"));
        QTest::newRow("line break") << false << "1\n234,50" << QString() << number.arg(QStringLiteral("1\n234,50"));
        QTest::newRow("exponent") << false << "1e5" << QString() << number.arg(QStringLiteral("1e5"));
        // The text is a proper number, so it gets its own message about decimals instead of the
        // one saying it is no number.
        QTest::newRow("third decimal")
            << false << "1,555" << QString() << QStringLiteral("В поле \"Сумма\" не больше 2 знаков после запятой: \"1,555\".");
        QTest::newRow("negative")
            << false << "-5" << QString() << QStringLiteral("В поле \"Сумма\" должно быть число не меньше 0,00.");
        QTest::newRow("empty") << false << "" << QString() << QStringLiteral("Заполните поле \"Сумма\".");
        QTest::newRow("whole: groups") << true << "1 500" << "1500" << QString();
        // A whole field refuses the comma itself, even when only zeros follow, so "1 500,00" is
        // not quietly read as 1500.
        QTest::newRow("whole: zero cents") << true << "1 500,00" << QString() << whole.arg(QStringLiteral("1 500,00"));
        QTest::newRow("whole: foreign group mark") << true << "1.000" << QString() << whole.arg(QStringLiteral("1.000"));
        // In an amount field the point is the decimal mark, so "1.000" has three decimals and is
        // refused for their number, zeros or not. It is never read as one thousand.
        QTest::newRow("third decimal zero")
            << false << "1.000" << QString() << QStringLiteral("В поле \"Сумма\" не больше 2 знаков после запятой: \"1.000\".");
        QTest::newRow("whole: cents") << true << "1 500,50" << QString() << whole.arg(QStringLiteral("1 500,50"));
        QTest::newRow("whole: comma") << true << "1,5" << QString() << whole.arg(QStringLiteral("1,5"));
        QTest::newRow("whole: words") << true << "сто" << QString() << whole.arg(QStringLiteral("сто"));
        // The limit is the 99999 that the test sets for whole fields. The message shows it grouped
        // with a no-break space, as the field itself would.
        QTest::newRow("whole: above the range")
            << true << "100 000" << QString() << QStringLiteral("В поле \"Сумма\" должно быть число от 0 до 99\u00A0999.");
    }
    void typedAfterAClickIntoThePreset()
    {
        QFETCH(bool, whole);
        QFETCH(QString, typed);
        QFETCH(QString, wire);
        QFETCH(QString, refusal);
        auto messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);

        QWidget window;
        auto* other = new QLineEdit(&window);
        // The caption ends with a colon, yet the refusals expected above name the field without
        // it. The window is the parent and deletes the field.
        TAmountField* field = NewAmountField(&window, "edtSum", QStringLiteral("Сумма:"),
                                             whole ? TAmountField::TKind::Whole : TAmountField::TKind::Amount);
        if (whole)
            field->SetRange(Decimal(), Decimal::fromInt(99999));
        field->SetValue(Decimal());
        // Moved below the other edit; left at the same place the two would overlap and the click
        // could miss the field.
        field->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The focus has to start elsewhere, or the click below would not be the one that enters
        // the field.
        other->setFocus();
        QCOMPARE(field->text(), whole ? QStringLiteral("0") : QStringLiteral("0,00"));

        // The click lands in front of the preset; what is typed replaces all of it.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, field->height() / 2));
        QVERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), field->text());
        // An empty text is produced with a single Delete, which clears the field only because the
        // click selected the whole preset.
        if (typed.contains(u'\t') || typed.contains(u'\n'))
            field->insert(typed);   // pasted: these keys would leave the field
        else if (typed.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            testsupport::TypeText(field, typed);
        QCOMPARE(field->text(), typed);

        QString sent;
        const bool taken = field->Take(sent);
        // Taken out before the checks, because a failed QCOMPARE returns at once and would skip a
        // later reset. The local pointer keeps the recorded messages readable.
        ui::setMessageService(nullptr);
        // A refusal must leave the output empty, show exactly one error, and keep both the typed
        // text and the focus, so the user can correct the entry on the spot.
        if (wire.isEmpty()) {
            QVERIFY(!taken);
            QVERIFY(sent.isEmpty());
            QCOMPARE(messages->shown.size(), 1);
            QCOMPARE(messages->shown.first().kind, ui::MessageKind::Error);
            QCOMPARE(messages->shown.first().text, refusal);
            QCOMPARE(field->text(), typed);
            QVERIFY(field->hasFocus());
        } else {
            QVERIFY2(taken, qPrintable(messages->shown.isEmpty() ? QString() : messages->shown.first().text));
            QCOMPARE(sent, wire);
            QVERIFY(messages->shown.isEmpty());
        }
    }

    // A code (an ID, a form, cheque or page number, a port) is digits only, shown and sent as typed and never
    // grouped; a search filter's code takes the wildcards too; anything else is refused naming the field.
    void codesAreDigitsAsTyped_data()
    {
        QTest::addColumn<bool>("wildcards");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("wire");   // empty: refused
        QTest::addColumn<QString>("refusal");
        const QString digits = QStringLiteral("В поле \"Номер формы\" должны быть только цифры, а не \"%1\".");
        // The bare percent sign in this text survives arg(), which replaces only a percent sign
        // followed by a digit, here the %1.
        const QString search =
            QStringLiteral("В поле \"Номер формы\" должны быть только цифры и знаки % и ?, а не \"%1\".");
        QTest::newRow("digits") << false << "7589" << "7589" << QString();
        // A code is not turned into a number and back, so "0042" keeps its zeros. Blanks around it
        // are trimmed, but a blank inside it, as in "7 589", is refused.
        QTest::newRow("leading zeros kept") << false << "0042" << "0042" << QString();
        QTest::newRow("blanks around") << false << " 7589 " << "7589" << QString();
        QTest::newRow("grouped") << false << "7 589" << QString() << digits.arg("7 589");
        QTest::newRow("comma") << false << "1,5" << QString() << digits.arg("1,5");
        QTest::newRow("words") << false << "сто" << QString() << digits.arg("сто");
        QTest::newRow("minus") << false << "-5" << QString() << digits.arg("-5");
        QTest::newRow("wildcard where none goes") << false << "75%" << QString() << digits.arg("75%");
        QTest::newRow("wildcards") << true << "75%?" << "75%?" << QString();
        QTest::newRow("letters with wildcards") << true << "a%" << QString() << search.arg("a%");
        // The digits are well formed but 70000 exceeds the 65535 set below, so the refusal names
        // the range instead of the digits rule.
        QTest::newRow("above the range") << false << "70000" << QString()
                                         << QStringLiteral("В поле \"Номер формы\" должно быть число от 0 до 65535.");
    }
    void codesAreDigitsAsTyped()
    {
        QFETCH(bool, wildcards);
        QFETCH(QString, typed);
        QFETCH(QString, wire);
        QFETCH(QString, refusal);
        TAmountField field(QStringLiteral("Номер формы:"), nullptr, TAmountField::TKind::Code);
        field.SetWildcards(wildcards);
        // The range is set for the wildcard rows too; "75%?" is accepted all the same.
        field.SetRange(Decimal(), Decimal::fromInt(65535));
        field.setText(typed);
        QString read, error;
        // Read returns the refusal through its second argument and shows no box, so this test
        // needs no message double.
        QCOMPARE(field.Read(read, error), refusal.isEmpty());
        QCOMPARE(read, wire);
        QCOMPARE(error, refusal);
        QCOMPARE(field.text(), typed);
    }
    // A list of codes: each between its commas is a code, the list goes out without its blanks.
    void codeListsAreCodesBetweenCommas()
    {
        TAmountField field(QStringLiteral("Номер транзакции:"), nullptr, TAmountField::TKind::Code);
        // Once lists are allowed, a comma decides which refusal applies: "сто,1" is judged as a
        // list, while "сто" alone gets the message for a single code.
        field.SetList(true);
        const QString list = QStringLiteral("В поле \"Номер транзакции\" должны быть номера из цифр через запятую, а не \"%1\".");
        // Blanks next to a comma are dropped, but one inside a code, as in "12 3,4", is refused.
        // So is an empty place between two commas or after the last one, and a wildcard, which
        // this field was not set to take.
        const struct
        {
            const char* typed;
            const char* wire;
            QString refusal;
        } cases[] = {
            {"123", "123", {}},
            {"123, 456,789", "123,456,789", {}},
            {"123,,456", "", list.arg(QStringLiteral("123,,456"))},
            {"123,", "", list.arg(QStringLiteral("123,"))},
            {"12 3,4", "", list.arg(QStringLiteral("12 3,4"))},
            {"сто,1", "", list.arg(QStringLiteral("сто,1"))},
            {"1,5%", "", list.arg(QStringLiteral("1,5%"))},
            {"сто", "", QStringLiteral("В поле \"Номер транзакции\" должны быть только цифры, а не \"сто\".")},
        };
        for (const auto& c : cases) {
            field.setText(QString::fromUtf8(c.typed));
            QString read, error;
            QCOMPARE(field.Read(read, error), c.refusal.isEmpty());
            QCOMPARE(read, QString::fromLatin1(c.wire));
            QCOMPARE(error, c.refusal);
        }
    }
    void codesAreShownUngrouped()
    {
        TAmountField field(QStringLiteral("Порт"), nullptr, TAmountField::TKind::Code);
        field.SetValue(*Decimal::fromInt(8080));
        QCOMPARE(field.text(), QStringLiteral("8080"));
        // An amount of this size would be shown with group marks; a code keeps its seven digits
        // together and still yields the number through Value.
        field.SetWireText(QStringLiteral("1234567"));
        QCOMPARE(field.text(), QStringLiteral("1234567"));
        QVERIFY(field.Value() == Decimal::fromInt(1234567));
        // Wire gives back the text "0042", where going through the number would have left 42.
        field.SetWireText(QStringLiteral("0042"));
        QCOMPARE(field.Wire(), QStringLiteral("0042"));
    }

    // Keyboard entry selects as well, and so does the first click into a field that has the focus already (the
    // first field of a dialog); a later click, or one after typing, moves the caret as usual.
    void onlyTheEnteringClickSelects()
    {
        QWidget window;
        auto* other = new QLineEdit(&window);
        TAmountField* field = NewAmountField(&window, "edtSum", QStringLiteral("Сумма"));
        field->SetValue(*Decimal::fromInt(1500));
        field->move(0, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        other->setFocus();
        // Tab goes from the first edit to the field because it was created next in the same
        // window.
        QTest::keyClick(other, Qt::Key_Tab);
        QVERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), QStringLiteral("1\u00A0500,00"));
        // The field has the focus already, so this is its first click after keyboard entry and it
        // selects the whole text again.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, field->height() / 2));
        QCOMPARE(field->selectedText(), QStringLiteral("1\u00A0500,00"));
        // The second click at the same spot only places the caret, so the selection is gone.
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, field->height() / 2));
        QVERIFY(!field->hasSelectedText());
        testsupport::TypeText(field, QStringLiteral("2"));
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Tab);
        // Entering by Tab has selected the text again, and End drops that selection. The click
        // that follows is the first since entry, but a key came before it, so it must not select;
        // a selection here could come only from the click.
        QTest::keyClick(field, Qt::Key_End);
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(2, field->height() / 2));
        QVERIFY(!field->hasSelectedText());
    }

    // A preset from the server or a default goes back as it was given until the user changes it.
    void presetGoesAsGivenUntilChanged()
    {
        TAmountField field(QStringLiteral("Фиксированная комиссия"));
        field.SetDecimals(4);
        // SetWireText takes the value, not its spelling: "0.0" comes back as "0.00", with two
        // decimals although four are allowed.
        field.SetWireText(QStringLiteral("0.0"));
        QCOMPARE(field.Wire(), QStringLiteral("0.00"));
        // SetPreset remembers the spelling as well, so the field shows "0,00" but still sends
        // "0.0".
        field.SetPreset(QStringLiteral("0.0"));
        QCOMPARE(field.text(), QStringLiteral("0,00"));
        QCOMPARE(field.Wire(), QStringLiteral("0.0"));
        field.setText(QStringLiteral("0,5"));
        QCOMPARE(field.Wire(), QStringLiteral("0.5"));
        // Typing the shown preset back counts as unchanged, so the original "0.0" is sent again
        // and not "0.00".
        field.setText(QStringLiteral("0,00"));
        QCOMPARE(field.Wire(), QStringLiteral("0.0"));
        // Setting a value from code drops the remembered preset, although the shown text stays the
        // same.
        field.SetValue(Decimal());
        QCOMPARE(field.Wire(), QStringLiteral("0.00"));
    }

    void optionalFieldAndFixedDecimals()
    {
        TAmountField field(QStringLiteral("Процент"));
        // With fixed wire decimals the text sent is padded: "12,5" goes out as "12.50", where a
        // field without this setting would send "12.5".
        field.SetWireDecimals(2);
        QString wire, error;
        field.setText(QStringLiteral("12,5"));
        QVERIFY(field.Read(wire, error));
        QCOMPARE(wire, QStringLiteral("12.50"));
        field.clear();
        QVERIFY(!field.Read(wire, error));
        // An empty field is refused until it is made optional. After that Read succeeds with an
        // empty wire text, so a caller must check for emptiness before using it as a number.
        field.SetOptional(true);
        QVERIFY(field.Read(wire, error));
        QVERIFY(wire.isEmpty());
    }
};

BREVANTO_QTEST(TestAmountField)

} // namespace tst_AmountField

#include "tst_AmountField.moc"
