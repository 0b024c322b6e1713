// The antifraud script editor: the template parser, the self-sizing flow panel, and the window against the
// stand-in (its palettes from the catalogue, the calls and operators it inserts, the text it gives back).
#include "operations/antifraud/AntifraudScriptEditor.h"
#include "operations/antifraud/AsFlowPanel.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/SourceEditor.h"
#include "tests/operations/ActionTestKit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include "tests/testmain/QtTestRegistry.h"

// Checks the editor bottom up: plain functions that parse a template and build a call, then the
// flow panel, then the whole window driven through its buttons and fields. Table-driven tests take
// their rows from the slot of the same name ending in _data, and registering the parameter list as
// a metatype lets such a list travel through those rows. Window tests create an EditorSession
// before the editor, because LoadPalettes sends its commands to the session's fake server. They
// then compare the text in SynEdit and the message boxes the session recorded. Recorded boxes pile
// up, so a test clears them before checking a later step.
Q_DECLARE_METATYPE(QList<antifraud::TTemplateParam>)

namespace tst_AntifraudScriptEditor {

using namespace actiontest;
using standin::Answer;
using standin::AnswerTable;

namespace {

// The command that fetches the catalogue. Answers are registered under it, and tests count the
// requests sent with it.
const QString kPalette = QStringLiteral("getlist_anti_fraud_script_validation_keywords");
// Recorded boxes carry a prefix, "E:" for errors and "I:" for information. The brackets hold the
// template element that could not be parsed.
const QString kParseError = QStringLiteral("E:При парсинге строки ошибка: Не удалось распарсить [limit]");

// Builds a table for a scripted answer. Rows are positional, so the cells of a row must follow the
// order of the column names.
AnswerTable Table(const QString& name, const QStringList& columns, const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = name;
    // Both fields of a column get the same string.
    for (const QString& c : columns)
        t.columns.append({c, c});
    t.rows = rows;
    return t;
}

// A logged-in session whose stand-in knows the currencies and, unless scripted otherwise, the catalogue.
struct EditorSession : Session
{
    // Passing false leaves that command without an answer, so that a test can register its own: a
    // catalogue through Catalogue(), or a refusal for the currencies.
    explicit EditorSession(bool catalogue = true, bool currencies = true)
    {
        if (currencies)
            f.server->onCommandFixture(QStringLiteral("getlist_curr"),
                                       QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        if (catalogue)
            Fixture(kPalette);
    }
    void Catalogue(const Answer& answer)
    {
        // The answer is captured by value because the handler runs later, during LoadPalettes,
        // when the object the caller passed need not exist any more.
        f.server->onCommand(kPalette, [answer](const RecordedRequest&) { return answer; });
    }
};

// Gives the position that InsertCall and Functions().at() take. An unknown code gives -1, which
// at() does not accept, so callers must name a function of the loaded catalogue.
int FunctionIndex(const TfmAntifraudScriptEditor& w, const QString& code)
{
    for (int i = 0; i < w.Functions().size(); ++i)
        if (w.Functions().at(i).Code == code)
            return i;
    return -1;
}

// Flattens a panel into text for comparison: labels as they read, lists as "[list]". It looks at
// direct children, so widgets nested inside a combo box do not get into the result.
QStringList PanelTexts(const TfmAntifraudScriptEditor::TFunction& f)
{
    QStringList out;
    for (QWidget* w : f.Panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* label = qobject_cast<QLabel*>(w))
            out << label->text();
        else if (qobject_cast<QComboBox*>(w))
            out << QStringLiteral("[list]");
    }
    return out;
}

// Finds the list of a parameter by its object name, "cb_" plus the parameter's name. The result is
// null if the panel has no such list, and callers use it unchecked.
QComboBox* Choice(const TfmAntifraudScriptEditor& w, int index, const QString& name)
{
    return w.Functions().at(index).Panel->findChild<QComboBox*>(QStringLiteral("cb_") + name);
}

// Selects by the item's data, the value that goes into the call, and not by the visible text.
// findData gives -1 for an unknown code, which clears the choice.
void Choose(QComboBox* combo, const QString& code)
{
    combo->setCurrentIndex(combo->findData(code));
}

QPushButton* OperatorButton(const TfmAntifraudScriptEditor& w, const QString& caption)
{
    for (QPushButton* b : w.tsOperators->findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace

// Declared in a .cpp file with Q_OBJECT, so the generated .moc has to be included at the end of
// the file, after the class.
class TestAntifraudScriptEditor : public QObject
{
    Q_OBJECT

private slots:
    // The "bad" column lists the elements the parser must hand back as unparsable, in the order
    // they stand in the template.
    void parsesTemplates_data()
    {
        using P = antifraud::TTemplateParam;
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QList<P>>("params");
        QTest::addColumn<QStringList>("bad");

        // The braces fill Name, Value, Choice, Optional and ChoiceType in that order; a fixed
        // value has both flags false and no choice type.
        const P a{QStringLiteral("a"), QStringLiteral("v"), false, false, {}};
        // The value keeps the whole marker. The trailing "?" sets Optional, and the choice type is
        // what remains without "_SELECT_TYPE_" and "?", here CURR.
        const P currOpt{QStringLiteral("b"), QStringLiteral("_SELECT_TYPE_CURR?"), true, true, QStringLiteral("CURR")};
        QTest::newRow("fixed and optional currency")
            << "o" << "o.f(a=v, b=_SELECT_TYPE_CURR?)" << QList<P>{a, currOpt} << QStringList();
        // The object's prefix goes from values too: with object "obj", "Obj.x" becomes "x".
        QTest::newRow("object prefix removed in any case, blanks dropped")
            << "obj" << "OBJ.f( a = v , b = Obj.x )"
            << QList<P>{a, {QStringLiteral("b"), QStringLiteral("x"), false, false, {}}} << QStringList();
        // An empty list must not count as one empty element, which would land in the bad ones.
        QTest::newRow("empty parentheses") << "o" << "o.f()" << QList<P>{} << QStringList();
        QTest::newRow("no parentheses") << "o" << "o.f" << QList<P>{} << QStringList();
        // "limit" has no "=" and "c=1=2" has two, so both are reported unchanged while a=v is
        // still parsed.
        QTest::newRow("element without = or with two")
            << "o" << "o.f(a=v, limit, c=1=2)" << QList<P>{a} << QStringList{"limit", "c=1=2"};
        // a=1, b=2, a=v gives a = v followed by b = 2: the repeat overwrites the value but does
        // not move the parameter.
        QTest::newRow("repeated name: first place, last value")
            << "o" << "o.f(a=1, b=2, a=v)"
            << QList<P>{a, {QStringLiteral("b"), QStringLiteral("2"), false, false, {}}} << QStringList();
        // The marker works without "TYPE_" as well, and without "?" the choice is required.
        QTest::newRow("required choice of a table")
            << "o" << "o.f(p=_SELECT_PERSON)"
            << QList<P>{{QStringLiteral("p"), QStringLiteral("_SELECT_PERSON"), true, false, QStringLiteral("PERSON")}}
            << QStringList();
        QTest::newRow("a choice marker in lower case is a fixed value")
            << "o" << "o.f(c=_select_type_curr)"
            << QList<P>{{QStringLiteral("c"), QStringLiteral("_select_type_curr"), false, false, {}}} << QStringList();
        // Reading stops at the first closing parenthesis, so z=1 of the second call is not taken
        // as a parameter.
        QTest::newRow("only the first parentheses")
            << "o" << "o.f(a=v) and o.g(z=1)" << QList<P>{a} << QStringList();
    }

    void parsesTemplates()
    {
        QFETCH(QString, object);
        QFETCH(QString, description);
        QFETCH(QList<antifraud::TTemplateParam>, params);
        QFETCH(QStringList, bad);
        const antifraud::TTemplate t = antifraud::ParseTemplate(object, description);
        QCOMPARE(t.BadElements, bad);
        // A failed QCOMPARE leaves the slot, so the loop below cannot index past the end of the
        // parsed list.
        QCOMPARE(t.Params.size(), params.size());
        for (int i = 0; i < params.size(); ++i) {
            const auto& got = t.Params.at(i);
            const auto& want = params.at(i);
            QCOMPARE(got.Name, want.Name);
            QCOMPARE(got.Value, want.Value);
            QCOMPARE(got.Choice, want.Choice);
            QCOMPARE(got.Optional, want.Optional);
            QCOMPARE(got.ChoiceType, want.ChoiceType);
        }
        // Here the prefix is matched in any case and the rest keeps its spelling. The case rule
        // for markers therefore shows in the Choice flag ParseTemplate sets, not in this function.
        QCOMPARE(antifraud::ChoiceTypeOf(QStringLiteral("_select_type_Region?")), QStringLiteral("Region"));
    }

    // The chosen values play the part of the lists in the window; parameters count from 0 in
    // template order.
    void buildsCalls_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("chosen");   // "<parameter index>=<value>"
        QTest::addColumn<QString>("call");        // empty when refused
        QTest::addColumn<QString>("error");

        // Parameter b has no value, so its name and the separator before it disappear together.
        QTest::newRow("optional currency not chosen")
            << "o.f(a=v, b=_SELECT_TYPE_CURR?)" << QStringList() << "o.f(a = v)" << QString();
        // "1=978" gives parameter 1, which is b, the value 978.
        QTest::newRow("optional currency chosen")
            << "o.f(a=v, b=_SELECT_TYPE_CURR?)" << QStringList{"1=978"} << "o.f(a = v, b = 978)" << QString();
        // The dropped parameter comes first, so the separator must go by what has been written so
        // far and not by the parameter's index; otherwise the call would begin with ", a = v".
        QTest::newRow("first optional and empty")
            << "o.f(b=_SELECT_CURR?, a=v)" << QStringList() << "o.f(a = v)" << QString();
        QTest::newRow("every optional empty") << "o.f(b=_SELECT_CURR?)" << QStringList() << "o.f()" << QString();
        QTest::newRow("empty parentheses") << "o.f()" << QStringList() << "o.f()" << QString();
        QTest::newRow("required choice empty")
            << "o.f(a=v, p=_SELECT_TYPE_PERSON)" << QStringList() << QString()
            << "Не заполнен обязательный параметр функции: [p = ].";
        // "a=" parses, having exactly one "=", yet the call is refused: a parameter that is not
        // optional needs a value even when the template fixes it.
        QTest::newRow("fixed value empty") << "o.f(a=)" << QStringList() << QString()
                                           << "Не заполнен обязательный параметр функции: [a = ].";
        // More pieces than the panel has controls: the call still ends with its last parameters and ")".
        QTest::newRow("many fixed values")
            << "o.f(a=1, b=2, c=3, d=4, e=5)" << QStringList() << "o.f(a = 1, b = 2, c = 3, d = 4, e = 5)"
            << QString();
        // The row is split at its first "=", so "0=x=y" means parameter 0 with the value "x=y",
        // which must reach the call whole.
        QTest::newRow("chosen value holding =")
            << "o.f(p=_SELECT_PERSON, a=v)" << QStringList{"0=x=y"} << "o.f(p = x=y, a = v)" << QString();
    }

    void buildsCalls()
    {
        QFETCH(QString, description);
        QFETCH(QStringList, chosen);
        QFETCH(QString, call);
        QFETCH(QString, error);
        const QString code = QStringLiteral("o.f");
        // Two arrays work side by side: one holds the pieces of the call's text, the other marks
        // the pieces that may be left out.
        IHybridArrayPtr pieces = CreateHybridArray(), optional = CreateHybridArray();
        // The count returned here must be handed to BuildCall together with the same code and
        // arrays.
        const int count =
            antifraud::AddCallPieces(code, antifraud::ParseTemplate(QStringLiteral("o"), description), pieces, optional);
        for (const QString& c : chosen) {
            const int at = c.indexOf(QLatin1Char('='));
            // Overwrites the value piece after the pieces are added and before the call is built,
            // as a choice has to be in place by then.
            pieces->SetItems(antifraud::ValuePieceKey(code, c.left(at).toInt()), c.mid(at + 1));
        }
        // The marker shows whether BuildCall wrote to its output: a refusal has to leave the
        // caller's text alone.
        QString got = QStringLiteral("<untouched>"), err;
        const bool built = antifraud::BuildCall(pieces, optional, code, count, got, err);
        QCOMPARE(built, error.isEmpty());
        QCOMPARE(err, error);
        QCOMPARE(got, built ? call : QStringLiteral("<untouched>"));
    }

    void operatorsWrapTheSelection()
    {
        // The window tests expect the same number of operator buttons, so adding an operator means
        // changing the count there too.
        QCOMPARE(antifraud::Operators().size(), 14);
        // The selection takes the place of "...", and with nothing selected the parentheses stay
        // empty.
        QCOMPARE(antifraud::OperatorText(QStringLiteral("(...)"), QStringLiteral("a > 1")), QStringLiteral("(a > 1)"));
        QCOMPARE(antifraud::OperatorText(QStringLiteral("(...)"), QString()), QStringLiteral("()"));
        QCOMPARE(antifraud::OperatorText(QStringLiteral("IN (...)"), QStringLiteral("1, 2")),
                 QStringLiteral("IN (1, 2)"));
        // An operator without "..." has no place for the selection and comes back unchanged.
        QCOMPARE(antifraud::OperatorText(QStringLiteral(">="), QStringLiteral("x")), QStringLiteral(">="));
    }

    void flowPanelSizesItsHeight()
    {
        TAsFlowPanel panel;
        QCOMPARE(panel.AutoHeight(), true);
        QCOMPARE(panel.AutoMinHeight(), 8);
        panel.resize(200, 30);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(panel.height(), 8);   // no controls: the minimum

        QList<QWidget*> boxes;
        for (int i = 0; i < 3; ++i) {
            auto* w = new QWidget(&panel);
            w->setFixedSize(80, 20);
            boxes << w;
        }
        // Margins of 10 leave 180 of the 200 for controls: two boxes need 160 and the gap between
        // them, three would need at least 240.
        panel.SetMargins(QMargins(10, 5, 10, 5));   // realigns: two fit in 200, the third wraps
        QCOMPARE(boxes.at(1)->y(), 5);
        // The second row starts at the top margin 5, plus the row height 20, plus a gap of 4
        // between rows: y = 29.
        QCOMPARE(boxes.at(2)->pos(), QPoint(10, 5 + 20 + 4));
        // The total is 50. One pixel is added below the last row; the bottom margin of 5 does not
        // enter the height.
        QCOMPARE(panel.height(), 5 + 20 + 4 + 20 + 1);

        // 380 usable pixels hold the three boxes, so the height falls to 26.
        panel.resize(400, panel.height());          // wider: one row
        QCOMPARE(boxes.at(2)->y(), 5);
        QCOMPARE(panel.height(), 5 + 20 + 1);
        // The rows need 26, less than the new minimum, so the minimum wins.
        panel.SetAutoMinHeight(40);
        QCOMPARE(panel.height(), 40);
        // With automatic height off the panel keeps the 100 it is given instead of returning to
        // the height of its rows.
        panel.SetAutoHeight(false);
        panel.resize(400, 100);
        QCOMPARE(panel.height(), 100);
    }

    void buildsPanelsFromTheCatalogue()
    {
        EditorSession s;
        TfmAntifraudScriptEditor w;
        w.LoadPalettes();
        // An empty list of boxes means that loading reported no error, so the checks below look at
        // a complete catalogue.
        QCOMPARE(s.Boxes(), QStringList());
        QCOMPARE(s.Sent(kPalette).size(), 1);
        QCOMPARE(OwnParams(s.Sent(kPalette).first()), QStringList());

        QStringList codes;
        for (const auto& f : w.Functions())
            codes << f.Code;
        // The order matters beyond this test: panelsTakeTheHeightOfTheirRows takes
        // transact.sum_period by position 0.
        QCOMPARE(codes, (QStringList{"transact.sum_period", "person.is_type", "transact.recipient_count",
                                     "transact.amount", "person.points"}));
        const int sum = FunctionIndex(w, QStringLiteral("transact.sum_period"));
        // A fixed parameter is one label with name and value; a choice is a label with the name
        // followed by its list.
        QCOMPARE(PanelTexts(w.Functions().at(sum)),
                 (QStringList{"transact.sum_period(", "days=30 ", "curr=", "[list]", ")"}));
        // Pieces are keyed by the function's code, "_" and a running number. Piece 0 opens the
        // call, days = 30 takes pieces 1 and 2, and so the name of curr is piece 3.
        QCOMPARE(w.FDSArray->GetItems(QStringLiteral("transact.sum_period_0")).toString(),
                 QStringLiteral("transact.sum_period("));
        QCOMPARE(w.FDSArray->GetItems(QStringLiteral("transact.sum_period_3")).toString(), QStringLiteral("curr = "));
        QVERIFY(w.FDSOptionalArray->GetItems(QStringLiteral("transact.sum_period_3")).toBool());
        // A required piece has no entry at all in the optional array, so its absence is tested
        // rather than a false value.
        QVERIFY(!w.FDSOptionalArray->NameExist(QStringLiteral("transact.sum_period_1")));
        QCOMPARE(PanelTexts(w.Functions().at(FunctionIndex(w, QStringLiteral("person.points")))),
                 (QStringList{"person.points(", "days=7 ", ")"}));

        QComboBox* curr = Choice(w, sum, QStringLiteral("curr"));
        // Nothing is preselected: a preset currency would put an optional parameter into the call
        // without the user asking for it.
        QCOMPARE(curr->currentIndex(), -1);
        QCOMPARE(curr->count(), 4);
        // The list shows the name USD while the item's data holds 840, the value written into the
        // script.
        QCOMPARE(curr->itemText(1), QStringLiteral("USD"));
        QCOMPARE(curr->itemData(1).toString(), QStringLiteral("840"));
        QComboBox* person = Choice(w, FunctionIndex(w, QStringLiteral("person.is_type")), QStringLiteral("type"));
        QCOMPARE(person->itemText(0), QStringLiteral("Физическое лицо"));
        QCOMPARE(person->currentIndex(), -1);

        QStringList examples;
        for (QPushButton* b : w.tsExamples->findChildren<QPushButton*>())
            examples << b->text();
        QCOMPARE(examples, (QStringList{"Крупный платёж ", "Много получателей за сутки "}));
        QCOMPARE(w.tsOperators->findChildren<QPushButton*>().size(), 14);
    }

    void insertsCalls()
    {
        EditorSession s;
        TfmAntifraudScriptEditor w;
        w.LoadPalettes();
        s.messages->shown.clear();
        // Starts from an empty editor, so the result is the inserted text alone. "<refused>" keeps
        // a refusal apart from an insertion that left the editor empty.
        auto inserted = [&w](const QString& code) {
            w.SynEdit->clear();
            return w.InsertCall(FunctionIndex(w, code)) ? w.SynEdit->text() : QStringLiteral("<refused>");
        };
        const int sum = FunctionIndex(w, QStringLiteral("transact.sum_period"));

        QCOMPARE(inserted(QStringLiteral("transact.sum_period")), QStringLiteral("transact.sum_period(days = 30)"));
        // The choice stays in the list after an insertion, so later insertions of this function
        // would carry curr = 840 too.
        Choose(Choice(w, sum, QStringLiteral("curr")), QStringLiteral("840"));
        QCOMPARE(inserted(QStringLiteral("transact.sum_period")),
                 QStringLiteral("transact.sum_period(days = 30, curr = 840)"));
        // The first parameter optional and empty: the second has no leading separator.
        QCOMPARE(inserted(QStringLiteral("transact.recipient_count")),
                 QStringLiteral("transact.recipient_count(hours = 24)"));
        QCOMPARE(inserted(QStringLiteral("transact.amount")), QStringLiteral("transact.amount()"));
        QCOMPARE(inserted(QStringLiteral("person.points")), QStringLiteral("person.points(days = 7)"));
        // Covers all the insertions since the boxes were cleared: empty optional parameters must
        // pass without a message.
        QCOMPARE(s.Boxes(), QStringList());

        // A required choice left empty: the message, and the script keeps its text.
        w.SynEdit->setText(QStringLiteral("x"));
        QVERIFY(!w.InsertCall(FunctionIndex(w, QStringLiteral("person.is_type"))));
        QCOMPARE(w.SynEdit->text(), QStringLiteral("x"));
        QCOMPARE(s.Boxes(), QStringList{"E:Не заполнен обязательный параметр функции: [type = ]."});
        Choose(Choice(w, FunctionIndex(w, QStringLiteral("person.is_type")), QStringLiteral("type")),
               QStringLiteral("legal"));
        QCOMPARE(inserted(QStringLiteral("person.is_type")), QStringLiteral("person.is_type(type = legal)"));

        // The call replaces the selection; the button does what InsertCall does.
        w.SynEdit->setText(QStringLiteral("if OLD > 5:"));
        w.SynEdit->setSelection(0, 3, 0, 6);
        w.Functions().at(FunctionIndex(w, QStringLiteral("transact.amount"))).Insert->click();
        QCOMPARE(w.SynEdit->text(), QStringLiteral("if transact.amount() > 5:"));

        // At the end of "... 10" the call stands apart instead of running into the number.
        w.SynEdit->setText(QStringLiteral("if payment.summ > 10"));
        // The separating blank depends on the character before the caret, so the caret has to
        // stand after the final 0.
        w.SynEdit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QVERIFY(w.InsertCall(FunctionIndex(w, QStringLiteral("transact.amount"))));
        QCOMPARE(w.SynEdit->text(), QStringLiteral("if payment.summ > 10 transact.amount()"));
        // A Cyrillic letter counts as part of a word just as a Latin one does, so "and" gets its
        // blank.
        w.SynEdit->setText(QStringLiteral("сумма"));
        w.SynEdit->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        w.OperatorClick(QStringLiteral("and"));
        QCOMPARE(w.SynEdit->text(), QStringLiteral("сумма and"));
    }

    // "before" and "after" are the characters next to the insertion point, and "expected" is the
    // inserted text alone, without these neighbours.
    void separatesInsertedWords_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        QTest::newRow("after a number") << "0" << "transact.amount()" << "" << " transact.amount()";
        // Words on both sides would merge into "xandy", so a blank is added at both ends.
        QTest::newRow("after a letter, before a word") << "x" << "and" << "y" << " and ";
        // A closing parenthesis before a word asks for a blank as well, although it is not part of
        // a word itself.
        QTest::newRow("after a call") << ")" << "or" << "" << " or";
        QTest::newRow("after a blank") << " " << "transact.amount()" << "" << "transact.amount()";
        QTest::newRow("inside parentheses") << "(" << "x" << ")" << "x";
        QTest::newRow("at the start") << "" << "x" << "" << "x";
        // A sign cannot run into a number, so it goes in bare: 5>3.
        QTest::newRow("an operator sign") << "5" << ">" << "3" << ">";
        // The mirror case: the inserted text ends in ")" and a word follows, so the blank goes
        // after it.
        QTest::newRow("call before a word") << "" << "f()" << "a" << "f() ";
    }
    void separatesInsertedWords()
    {
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        // A null QChar stands for the start or the end of the text, where there is no neighbour.
        QCOMPARE(antifraud::SeparatedInsert(before.isEmpty() ? QChar() : before.front(), text,
                                            after.isEmpty() ? QChar() : after.front()),
                 expected);
    }

    void checksCallsOfTheCatalogue_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("problem");
        // Unlike the message at insertion, this one begins with the function's code, because a
        // script can hold several calls.
        const QString missing =
            QStringLiteral("person.is_type: Не заполнен обязательный параметр функции: [type = ].");
        QTest::newRow("complete") << "person.is_type(type = legal) and x" << "";
        QTest::newRow("left out") << "person.is_type() and x" << missing;
        // Naming the parameter is not enough; blanks after "=" still count as no value.
        QTest::newRow("left empty") << "y or person.is_type(type = )" << missing;
        QTest::newRow("another parameter only") << "person.is_type(days=1)" << missing;
        // The comma and the inner ")" belong to f(1, 2). Matching the first ")" would cut the
        // value short.
        QTest::newRow("nested call as the value") << "person.is_type(type = f(1, 2))" << "";
        // A complete first call must not end the search.
        QTest::newRow("second call incomplete") << "person.is_type(type=a) or person.is_type()" << missing;
        QTest::newRow("inside a string") << "x = \"person.is_type()\"" << "";
        // The code is found inside "my_person.is_type", but a name that continues to the left is a
        // different function.
        QTest::newRow("part of another name") << "my_person.is_type()" << "";
        QTest::newRow("not called") << "person.is_type" << "";
    }
    void checksCallsOfTheCatalogue()
    {
        QFETCH(QString, script);
        QFETCH(QString, problem);
        const antifraud::TTemplate t =
            antifraud::ParseTemplate(QStringLiteral("person"), QStringLiteral("person.is_type(type=_SELECT_TYPE_PERSON)"));
        QCOMPARE(antifraud::CheckCalls(script, QStringLiteral("person.is_type"), t), problem);
        // An optional choice is never required.
        const antifraud::TTemplate optional =
            antifraud::ParseTemplate(QStringLiteral("person"), QStringLiteral("person.is_type(type=_SELECT_TYPE_PERSON?)"));
        QCOMPARE(antifraud::CheckCalls(script, QStringLiteral("person.is_type"), optional), QString());
    }

    // "Сохранить" refuses a script whose call lacks a required value, with the insertion's message.
    void saveRefusesAnIncompleteCall()
    {
        EditorSession s;
        TfmAntifraudScriptEditor w;
        w.LoadPalettes();
        w.SetScript(QStringLiteral("person.is_type() and transact.amount() > 10"));
        w.btnSave->click();
        QCOMPARE(s.Boxes(), QStringList{"E:person.is_type: Не заполнен обязательный параметр функции: [type = ]."});
        // The refused save must not accept the dialog, or the incomplete script would count as
        // confirmed.
        QVERIFY(w.result() != QDialog::Accepted);
        s.messages->shown.clear();
        w.SetScript(QStringLiteral("person.is_type(type = legal) and transact.amount() > 10"));
        w.btnSave->click();
        QCOMPARE(s.Boxes(), QStringList());
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    // A template element that is not "<name>=<value>" is named in the error box; the panel goes without it.
    void unparsableTemplateNamed()
    {
        EditorSession s(false);
        Answer answer;
        answer.tables = {Table(QStringLiteral("classes"), {"code", "value"}, {{"person", "Плательщик"}}),
                         Table(QStringLiteral("methods"), {"code", "description", "value"},
                               {{"person.points", "person.points(days=7, limit)", "Баллы"}}),
                         Table(QStringLiteral("examples"), {"value", "description"}, {})};
        s.Catalogue(answer);
        TfmAntifraudScriptEditor w;
        w.LoadPalettes();
        // One bad element gives one box, and loading goes on to build the panel from days=7.
        QCOMPARE(s.Boxes(), QStringList{kParseError});
        QCOMPARE(PanelTexts(w.Functions().at(0)), (QStringList{"person.points(", "days=7 ", ")"}));
    }

    void currencyFailureLeavesItsListsEmpty()
    {
        EditorSession s(true, false);
        s.f.server->onCommand(QStringLiteral("getlist_curr"), [](const RecordedRequest&) {
            return Answer::refusal(3, QStringLiteral("Справочник валют недоступен"));
        });
        TfmAntifraudScriptEditor w;
        w.LoadPalettes();
        // The refusal is shown once and does not stop the function panels from being built.
        QCOMPARE(s.Boxes(), (QStringList{"E:Справочник валют недоступен"}));
        const int sum = FunctionIndex(w, QStringLiteral("transact.sum_period"));
        QCOMPARE(Choice(w, sum, QStringLiteral("curr"))->count(), 0);
        // curr is optional, so its empty list does not block the call; a required choice would be
        // refused here.
        QVERIFY(w.InsertCall(sum));
        QCOMPARE(w.SynEdit->text(), QStringLiteral("transact.sum_period(days = 30)"));

        // The function's help: the opening label's hint and the info button's box.
        s.messages->shown.clear();
        const auto& f = w.Functions().at(sum);
        QCOMPARE(f.Panel->findChildren<QLabel*>().first()->toolTip(), f.Help);
        // The help button is looked up beside the insert button, under their common parent.
        f.Insert->parentWidget()->findChild<QToolButton*>(QStringLiteral("btnHelp"))->click();
        QCOMPARE(s.Boxes(), QStringList{"I:Сумма платежей плательщика за последние дни, по желанию в одной валюте"});
    }

    void operatorAndExampleButtonsInsert()
    {
        EditorSession s;
        TfmAntifraudScriptEditor w;
        w.LoadPalettes();
        w.SynEdit->setText(QStringLiteral("a + b"));
        w.SynEdit->selectAll();
        OperatorButton(w, QStringLiteral("(...)"))->click();
        QCOMPARE(w.SynEdit->text(), QStringLiteral("(a + b)"));
        // "(a + b)" has seven characters, so column 7 is its end, and nothing is selected any
        // more.
        w.SynEdit->setCursorPosition(0, 7);
        OperatorButton(w, QStringLiteral("(...)"))->click();
        QCOMPARE(w.SynEdit->text(), QStringLiteral("(a + b)()"));
        OperatorButton(w, QStringLiteral(">="))->click();
        // ">=" lands after "()", so the caret stands behind the inserted text and not between the
        // parentheses.
        QCOMPARE(w.SynEdit->text(), QStringLiteral("(a + b)()>="));

        w.SynEdit->clear();
        w.tsExamples->findChildren<QPushButton*>().first()->click();
        QCOMPARE(w.SynEdit->text(), QStringLiteral("transact.amount() > 100000"));
        QCOMPARE(w.tsExamples->findChildren<QPushButton*>().first()->toolTip(),
                 QStringLiteral("transact.amount() > 100000"));
        // An empty example must leave both the script and its text as they were.
        w.ExampleClick(QString());
        QCOMPARE(w.SynEdit->text(), QStringLiteral("transact.amount() > 100000"));
    }

    void missingTablesAndFailures_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<int>("functions");
        QTest::addColumn<int>("examples");

        const QStringList all{"classes", "methods", "examples"};
        // All tables are present in this answer, so the empty palettes come from the refusal
        // itself and not from missing data.
        QTest::newRow("refused") << 5 << all << QStringList{"E:Нет каталога"} << 0 << 0;
        // Without classes no function is offered even though the methods are there, while the
        // examples still load.
        QTest::newRow("no classes") << 0 << QStringList{"methods", "examples"}
                                    << QStringList{"E:Table not exist: classes"} << 0 << 1;
        QTest::newRow("no methods") << 0 << QStringList{"classes", "examples"}
                                    << QStringList{"E:Table not exist: methods"} << 0 << 1;
        // The boxes follow the order of loading: the missing REGION list is met while building the
        // function, before the examples are read.
        QTest::newRow("no examples") << 0 << QStringList{"classes", "methods"}
                                     << QStringList{"E:Table not exist: REGION", "E:Table not exist: examples"} << 1
                                     << 0;
        // No row supplies a REGION table, so each row that gets as far as the function reports it,
        // even with all three main tables present.
        QTest::newRow("no choice table")
            << 0 << all << QStringList{"E:Table not exist: REGION"} << 1 << 1;
    }

    void missingTablesAndFailures()
    {
        QFETCH(int, result);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, boxes);
        QFETCH(int, functions);
        QFETCH(int, examples);
        EditorSession s(false);
        // A result of 0 means a normal answer; any other number makes a refusal with that code.
        Answer a = result ? Answer::refusal(result, QStringLiteral("Нет каталога")) : Answer();
        if (tables.contains(QStringLiteral("classes")))
            a.tables << Table(QStringLiteral("classes"), {"code", "value"}, {{"transact", "Платёж"}});
        if (tables.contains(QStringLiteral("methods")))
            a.tables << Table(QStringLiteral("methods"), {"code", "description", "value"},
                              {{"transact.region", "transact.region(r=_SELECT_TYPE_REGION)", "Регион"}});
        if (tables.contains(QStringLiteral("examples")))
            a.tables << Table(QStringLiteral("examples"), {"value", "description"}, {{"Пример", "1 > 0"}});
        s.Catalogue(a);

        TfmAntifraudScriptEditor w;
        w.LoadPalettes();
        QCOMPARE(s.Boxes(), boxes);
        QCOMPARE(w.Functions().size(), functions);
        QCOMPARE(w.tsExamples->findChildren<QPushButton*>().size(), examples);
        // The operators do not depend on the server, so their palette is full even after a
        // refusal.
        QCOMPARE(w.tsOperators->findChildren<QPushButton*>().size(), 14);
        if (functions) {
            QComboBox* region = Choice(w, 0, QStringLiteral("r"));
            QCOMPARE(region->count(), 0);
            s.messages->shown.clear();
            // The function is offered with an empty list, but r is required and cannot be chosen,
            // so inserting it is refused.
            QVERIFY(!w.InsertCall(0));
            QCOMPARE(s.Boxes(), QStringList{"E:Не заполнен обязательный параметр функции: [r = ]."});
        }
    }

    void entryGivesBackTheTextOnSaveOnly()
    {
        EditorSession s;
        // Line ends are mixed on purpose: "\n" after the first line and "\r\n" after the second.
        const QString script = QStringLiteral("a = 1\nif a:\r\n    b = 2");
        // The runner is called with the dialog in place of a modal loop. The cast holds because
        // AntifraudEditor opens this window.
        SetModalRunner([](QDialog& d) {
            auto& w = static_cast<TfmAntifraudScriptEditor&>(d);
            // QCOMPARE returns without a value on failure, which a lambda returning int cannot do,
            // so the checks sit in a void lambda of their own. A failure there leaves just the
            // inner lambda, and the dialog is still saved and closed.
            [&] {
                QCOMPARE(w.windowTitle(), QStringLiteral("Антифрод-редактор"));
                QCOMPARE(w.pcPalettes->currentIndex(), 0);
                QCOMPARE(w.pcPalettes->tabText(0), QStringLiteral("Переменные"));
                QCOMPARE(w.pcPalettes->tabText(1), QStringLiteral("Операторы"));
                QCOMPARE(w.pcPalettes->tabText(2), QStringLiteral("Примеры"));
                QCOMPARE(w.Functions().size(), 5);
                QCOMPARE(w.SynEdit->eolMode(), QsciScintilla::EolWindows);
            }();
            w.SynEdit->setCursorPosition(2, 9);
            w.SynEdit->insert(QStringLiteral("\r\nprint(b)"));
            w.btnSave->click();
            return w.result();
        });
        // Saving gives back uniform "\r\n" line ends, including the one that came in as "\n".
        QCOMPARE(antifraud::AntifraudEditor(script),
                 QStringLiteral("a = 1\r\nif a:\r\n    b = 2\r\nprint(b)"));
        QCOMPARE(s.Sent(kPalette).size(), 1);

        SetModalRunner([](QDialog& d) {
            auto& w = static_cast<TfmAntifraudScriptEditor&>(d);
            w.SynEdit->setText(QStringLiteral("changed"));
            w.btnCancel->click();
            return w.result();
        });
        // Cancelling returns the string that was passed in, with its mixed line ends and without
        // the edit.
        QCOMPARE(antifraud::AntifraudEditor(script), script);
        QCOMPARE(s.Sent(kPalette).size(), 2);   // fetched anew each time
        // The runner outlives the slot, so it is removed to keep it from acting on dialogs of
        // later tests.
        SetModalRunner({});
    }

    // Esc in the code editor first closes the editor's own list, then the window.
    void escapeInTheCodeClosesTheWindowAfterTheEditorsList()
    {
        EditorSession s;
        TfmAntifraudScriptEditor w;
        w.SetScript(QStringLiteral("a = 1"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        w.SynEdit->setFocus();
        w.SynEdit->showUserList(1, {QStringLiteral("amount"), QStringLiteral("account")});
        // Without an open list the first Esc would close the window at once and the test would
        // prove nothing.
        QVERIFY(w.SynEdit->isListActive());
        QTest::keyClick(w.SynEdit, Qt::Key_Escape);
        QVERIFY(!w.SynEdit->isListActive());
        QVERIFY(w.isVisible());
        QTest::keyClick(w.SynEdit, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    void panelsTakeTheHeightOfTheirRows()
    {
        EditorSession s;
        TfmAntifraudScriptEditor w;
        w.LoadPalettes();
        w.SetScript(QStringLiteral("if transact.sum_period(days = 30, curr = 840) > 300000 and "
                                   "person.is_type(type = individual):\r\n    return True\r\nreturn False"));
        // Index 0 is transact.sum_period, the function that has a curr list.
        Choose(Choice(w, 0, QStringLiteral("curr")), QStringLiteral("840"));
        w.show();
        // Runs the event loop for a moment so that the panels are laid out at their real width
        // before they are measured.
        QTest::qWait(50);
        for (const auto& f : w.Functions()) {
            int bottom = 0;
            for (QWidget* c : f.Panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                bottom = std::max(bottom, c->geometry().bottom() + 1);
            // The further 1 is the extra pixel under the last row that flowPanelSizesItsHeight
            // measures too.
            QCOMPARE(f.Panel->height(), bottom + 1);
        }
        // Narrowed, the long panel wraps and grows.
        TAsFlowPanel* panel = w.Functions().first().Panel;
        const int oneRow = panel->height();
        // The old height is passed on purpose: the panel must replace it by itself once the width
        // changes.
        panel->resize(120, panel->height());
        QVERIFY(panel->height() > oneRow);
        panel->resize(900, panel->height());
        QCOMPARE(panel->height(), oneRow);
        Shot(w, QStringLiteral("antifraud-script-editor.png"));
        // Tabs are switched between the pictures, with a short wait so that the new page is
        // painted before it is captured.
        w.pcPalettes->setCurrentIndex(1);
        QTest::qWait(20);
        Shot(w, QStringLiteral("antifraud-script-editor-operators.png"));
        w.pcPalettes->setCurrentIndex(2);
        QTest::qWait(20);
        Shot(w, QStringLiteral("antifraud-script-editor-examples.png"));
    }
};

BREVANTO_QTEST(TestAntifraudScriptEditor)

} // namespace tst_AntifraudScriptEditor

#include "tst_AntifraudScriptEditor.moc"
