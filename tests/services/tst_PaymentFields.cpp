// The form preview against the stand-in: group boxes in first-occurrence order, one control per type
// code, the texts of the chosen language, and a language switch that draws again without asking.
#include "platform/ui/RecordingMessageService.h"
#include "services/forms/PaymentFields.h"
#include "services/forms/TransactFields.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/DateField.h"
#include "tests/support/LanguageFlagCheck.h"
#include "tests/support/ServiceFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEnterEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_PaymentFields {

using namespace standin;
using testsupport::ServiceFixture;

namespace {

// One field of a form as a test describes it. A test may fill one further column by giving its
// name in extra and the value in extraValue; fields that need none leave both out.
struct TField
{
    QString type, group, name, extra = QString(), extraValue = QString();
};

// A "getparams_transact" answer: fields numbered 1.. with the given types and groups; choices for
// fields 1 and, with `curr`, a currency choice.
Answer Form(const QList<TField>& fields, const QList<QStringList>& choices = {})
{
    Answer a;
    AnswerTable t;
    t.name = QStringLiteral("fields");
    // Rows are filled by position, so this order has to match the row built below: number, name,
    // type, group, obligatory flag, then five columns that start empty.
    t.columns = {{"f_field", "Номер", "int"}, {"f_name", "Наименование"}, {"f_type_field", "Номер типа"},
                 {"f_group", "Группа", "int"}, {"f_obligatory", "Обязательность", "int"},
                 {"f_custom_size_max", "Максимальная длина значения", "int"}, {"f_custom_mask", "Маска"},
                 {"f_format_value", "Формат значения"}, {"f_format", "Формат"}, {"f_custom_regexp", "Регулярное выражение"}};
    int n = 0;
    for (const TField& f : fields) {
        // A braced list is evaluated from left to right, so ++n has already happened when n == 1
        // is tested. The first field is number 1 and the only obligatory one.
        QStringList row = {QString::number(++n), f.name, f.type, f.group, n == 1 ? "1" : "0", "", "", "", "", ""};
        // The column is looked up by name, and a name that matches none is passed over silently,
        // so a misspelt extra shows up only as a failed check later on.
        if (!f.extra.isEmpty())
            for (int c = 0; c < t.columns.size(); ++c)
                if (t.columns[c].name == f.extra)
                    row[c] = f.extraValue;
        t.rows.append(row);
    }
    AnswerTable c;
    c.name = QStringLiteral("fields_list_values");
    c.columns = {{"num", "Номер"}, {"value", "Значение"}, {"field", "Поле"}, {"next_field", "Следующее поле"}};
    // Each choice row holds the item's code, its text, the number of the field it belongs to and
    // the next field. {"a", ..., "2", ""} is thus an item of field 2.
    c.rows = choices;
    // The choices table must stay last: refusedFormLeavesTheAreaEmpty removes the last table to
    // get an answer without it.
    a.tables = {t, c};
    return a;
}

// The English text fills the first place although it is the second argument. Both are passed in
// one arg call, so a percent sign within a text is not taken for a place to fill.
QString Json(const QString& ru, const QString& en)
{
    return QStringLiteral("{\"en\":\"%1\",\"ru\":\"%2\"}").arg(en, ru);
}

// Counts form requests only, each match adding 1, so the request for the currency list does not
// disturb the check that a language switch asks for nothing.
int Requests(const Server& server)
{
    int n = 0;
    for (const RecordedRequest& r : server.requests())
        n += r.cmd() == QLatin1String("getparams_transact");
    return n;
}

// Looks at direct children only and keeps their order of creation, which is the order in which the
// groups were drawn. Each entry joins the object name, which carries the group code, with the
// title.
QStringList BoxNames(const TFmPaymentFields& w)
{
    QStringList out;
    for (QGroupBox* b : w.pnlFields->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
        out << b->objectName() + "=" + b->title();
    return out;
}

// Group names by code. They are entered as 1, 2, 4 while the first test expects 4, 2, 1, so boxes
// ordered by this list instead of by the fields would be noticed.
IHybridArrayPtr Groups()
{
    IHybridArrayPtr g = CreateHybridArray();
    g->SetItems(QStringLiteral("1"), QStringLiteral("Плательщик"));
    g->SetItems(QStringLiteral("2"), QStringLiteral("Получатель"));
    g->SetItems(QStringLiteral("4"), QStringLiteral("Основная группа"));
    return g;
}

} // namespace

// Each test makes its own window and, where it needs a server, its own fixture with a login and a
// handler for the form. Prepare does the asking and drawing, so the handlers have to be in place
// before it.
class TestPaymentFields : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets an empty recorder, since some tests check the last message and one requires
    // that there was none.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
    }
    void cleanup() { ui::setMessageService(nullptr); }

    void groupsInFirstOccurrenceOrderAndLanguageSwitchWithoutRequest()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        f.server->onCommand(QStringLiteral("getparams_transact"), [](const RecordedRequest&) {
            // The groups run 4, 2, 4, 1. Field 3 returns to group 4 and must join the existing box
            // instead of opening another, which leaves three boxes in the order 4, 2, 1.
            return Form({{"STRING", "4", Json("Телефон", "Phone")},
                         {"SELECT", "2", Json("Тариф", "Plan")},
                         {"STRING", "4", Json("Адрес", "Address")},
                         {"BOOL", "1", Json("Согласие", "Consent")}},
                        {{"a", Json("Базовый", "Basic"), "2", ""}, {"b", Json("Премиум", "Premium"), "2", "3"},
                         {"z", "{}", "1", ""}});
        });
        TFmPaymentFields w(QStringLiteral("Интернет"), QStringLiteral("7202"), Groups());
        w.Prepare();
        QCOMPARE(w.windowTitle(), QStringLiteral("Совершить платеж: Интернет"));
        // Takes the newest request, so the form has to be the last thing Prepare asks for.
        const RecordedRequest r = f.server->requests().last();
        QCOMPARE(r.path, QStringLiteral("/semtra/reg_transact.py"));
        QCOMPARE(r.param(QStringLiteral("form")), QStringLiteral("7202"));
        QCOMPARE(BoxNames(w), QStringList({"grp_4= Основная группа ", "grp_2= Получатель ", "grp_1= Плательщик "}));

        auto* box4 = w.pnlFields->findChild<QGroupBox*>(QStringLiteral("grp_4"));
        QVERIFY(box4->findChild<QLineEdit*>(QStringLiteral("val1")));
        QVERIFY(box4->findChild<QLineEdit*>(QStringLiteral("val3")));
        QCOMPARE(box4->findChild<QLabel*>(QStringLiteral("lbl1"))->text(), QStringLiteral("Телефон: *"));
        QCOMPARE(box4->findChild<QLabel*>(QStringLiteral("lbl3"))->text(), QStringLiteral("Адрес:"));
        auto* select = w.pnlFields->findChild<QComboBox*>(QStringLiteral("val2"));
        // Three choices were served, but "z" names field 1, which is a plain text field, so the
        // list of field 2 holds two.
        QCOMPARE(select->count(), 2);
        QCOMPARE(select->itemText(0), QStringLiteral("Базовый"));
        QCOMPARE(select->itemData(1).toString(), QStringLiteral("b"));
        // Nothing is preselected, so the user has to make the choice.
        QCOMPARE(select->currentIndex(), -1);
        QCOMPARE(select->property("tag").toInt(), 2);
        QVERIFY(w.pnlFields->findChild<QCheckBox*>(QStringLiteral("val4")));

        QAction* en = w.LanguageMenu()->actions().value(1);
        QVERIFY(en);
        // One refusal is queued for the first trigger. The second finds the queue empty and gets
        // the recorder's default answer, which lets the switch go on.
        m_messages->answers.enqueue(ui::Answer::Cancel);
        en->trigger();
        QCOMPARE(w.CurrentLanguage(), QStringLiteral("RU"));   // declined: nothing changes
        en->trigger();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Не сохраненные данные будут потеряны! Продолжить загрузку?"));
        QCOMPARE(w.CurrentLanguage(), QStringLiteral("EN"));
        QVERIFY(testsupport::ShowsLanguageFlag(w.btnLang, 1));
        // Looked up again because the switch draws the controls anew; the pointer from before may
        // no longer be valid.
        select = w.pnlFields->findChild<QComboBox*>(QStringLiteral("val2"));
        QCOMPARE(select->itemText(1), QStringLiteral("Premium"));
        QCOMPARE(w.pnlFields->findChild<QLabel*>(QStringLiteral("lbl1"))->text(), QStringLiteral("Phone: *"));
        // Still three boxes, so the old ones were removed before the new ones were drawn.
        QCOMPARE(w.pnlFields->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly).size(), 3);
        // The texts of both languages came with the first answer, so the redraw works from what
        // the window already holds.
        QCOMPARE(Requests(*f.server), 1);
    }

    void controlPerTypeCode()
    {
        // Built before the fixture exists and before the login, so the constructor has to manage
        // without a session; the server is needed from Prepare on.
        TFmPaymentFields w(QStringLiteral("Форма"), QStringLiteral("1"), Groups());
        ServiceFixture f;
        {
            f.LogIn();
            f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
            f.server->onCommand(QStringLiteral("getparams_transact"), [](const RecordedRequest&) {
                // A type may be given as a word or as a number, and both kinds are mixed here. The
                // position in this list is the field number, so val(n) below checks the n-th
                // entry; inserting a field shifts all the later checks.
                return Form({{"STRING", "4", "Строка", "f_custom_size_max", "12"},
                             {"2", "4", "Текст"},
                             {"INT", "4", "Число", "f_custom_mask", "XX-xx"},
                             {"INT", "4", "Без маски", "f_custom_size_max", "3"},
                             {"6", "4", "Курс"},
                             {"DATE", "4", "Дата"},
                             {"8", "4", "Период", "f_format_value", "mm.yyyy"},
                             {"9", "4", "Скрытое"},
                             {"CURR", "4", "Валюта"},
                             {"PHONE", "4", "Телефон"},
                             {"13", "4", "Штрихкод"},
                             {"BOOL", "4", "Флажок"},
                             {"AMOUNT", "4", "Сумма"},
                             {"TIME", "4", "Время"},
                             {"DECIMAL", "4", "Десятичное"},
                             {"WHAT", "4", "Другое", "f_format", "подсказка"},
                             {"SELECT", "4", "Пустой список"}},
                            {{"978", "EUR", "9", ""}});
            });
            w.Prepare();
        }
        // Returns null when the control is missing, and qobject_cast returns null for a wrong
        // type. Checks that call a method on the result therefore crash instead of failing, which
        // points to the control of that number.
        const auto val = [&](int n) { return w.pnlFields->findChild<QWidget*>(QStringLiteral("val%1").arg(n)); };
        QCOMPARE(qobject_cast<QLineEdit*>(val(1))->maxLength(), 12);
        QVERIFY(qobject_cast<QPlainTextEdit*>(val(2)));
        // In the custom mask both "XX" and "xx" stand for digits here. Without a mask, as in field
        // 4, the maximum size sets the length: 3 gives "000".
        QCOMPARE(qobject_cast<QLineEdit*>(val(3))->inputMask(), QStringLiteral("00-00"));
        QCOMPARE(qobject_cast<QLineEdit*>(val(4))->inputMask(), QStringLiteral("000"));
        QCOMPARE(qobject_cast<TAmountField*>(val(5))->Decimals(), 8);
        QCOMPARE(qobject_cast<TDateField*>(val(6))->date(), QDate::currentDate());
        // The server's "mm.yyyy" means month and year, while in Qt's formats "mm" is minutes; the
        // expected text is therefore built with "MM".
        QCOMPARE(qobject_cast<TDateField*>(val(7))->Kind(), TDateField::TKind::MonthYear);
        QCOMPARE(qobject_cast<TDateField*>(val(7))->text(), QDate::currentDate().toString(QStringLiteral("MM.yyyy")));
        // isHidden is true only for a widget hidden explicitly. The window is not shown in this
        // test, so isVisible would be false for every control and prove nothing.
        QVERIFY(val(8)->isHidden());
        QVERIFY(w.pnlFields->findChild<QLabel*>(QStringLiteral("lbl8"))->isHidden());
        auto* curr = qobject_cast<QComboBox*>(val(9));
        // Four items from a single choice row, so the row does not supply the list. It selects the
        // current entry instead; without one, as in wheelScrollsTheArea, the index stays at -1.
        QCOMPARE(curr->count(), 4);
        QCOMPARE(curr->currentText(), QStringLiteral("EUR - Евро"));
        QCOMPARE(qobject_cast<QLineEdit*>(val(10))->inputMask(), QStringLiteral("+0(000)00-00-000"));
        QVERIFY(qobject_cast<QLineEdit*>(val(11)));
        QCOMPARE(qobject_cast<QCheckBox*>(val(12))->text(), QString());
        QCOMPARE(qobject_cast<TAmountField*>(val(13))->Decimals(), 2);
        QCOMPARE(qobject_cast<QLineEdit*>(val(14))->inputMask(), QStringLiteral("09:99;_"));
        QVERIFY(qobject_cast<TAmountField*>(val(15)));
        // The numbers read what was typed, as the payment screen will: nothing is turned into another amount.
        auto* amount = qobject_cast<TAmountField*>(val(13));
        // An empty second value means that reading must fail. "1 500,50" loses its space and gets
        // a point, giving 1500.50. Two commas are refused, and so is "1,555", as the field takes
        // two decimals and must not round.
        for (const auto& [typed, wire] : {std::pair<QString, QString>{"1500.5", "1500.5"}, {"1 500,50", "1500.50"},
                                          {"-1,5", "-1.5"}, {"сто", ""}, {"1 234,560,00", ""}, {"1,555", ""}}) {
            amount->setText(typed);
            QString read, error;
            // On a refusal Read returns false, leaves the value empty and names the field in its
            // error, so the user can tell which one to correct.
            QCOMPARE(amount->Read(read, error), !wire.isEmpty());
            QCOMPARE(read, wire);
            if (wire.isEmpty())
                QVERIFY2(error.contains(QStringLiteral("\"Сумма\"")), qPrintable(error));
        }
        // A type code that is not known falls back to a plain line edit, and no message is shown
        // for it.
        QVERIFY(qobject_cast<QLineEdit*>(val(16)));
        QCOMPARE(w.pnlFields->findChild<QLabel*>(QStringLiteral("lbl16"))->toolTip(), QStringLiteral("подсказка"));
        QVERIFY(!val(17)->isEnabled());   // a list without items
        QVERIFY(m_messages->shown.isEmpty());
    }

    void refusedFormLeavesTheAreaEmpty()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        f.server->onCommand(QStringLiteral("getparams_transact"), [](const RecordedRequest&) {
            return Answer::refusal(12, QStringLiteral("Форма не найдена"));
        });
        TFmPaymentFields w(QString(), QString(), Groups());
        w.Prepare();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Форма не найдена"));
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Error);
        QVERIFY(w.pnlFields->findChildren<QGroupBox*>().isEmpty());

        // An answer without the choices table: the error box, nothing drawn.
        TFmPaymentFields partial(QString(), QStringLiteral("1"), Groups());
        // Sets a new answer for the same command, in place of the refusal used by the first
        // window.
        f.server->onCommand(QStringLiteral("getparams_transact"), [](const RecordedRequest&) {
            Answer a = Form({{"STRING", "4", "x"}});
            a.tables.removeLast();
            return a;
        });
        partial.Prepare();
        // The tables are checked before drawing, so a partial answer leaves no half-built form
        // behind.
        QCOMPARE(m_messages->lastText(), QStringLiteral("Table not exist: fields_list_values"));
        QVERIFY(partial.pnlFields->findChildren<QGroupBox*>().isEmpty());
    }

    void wheelScrollsTheArea()
    {
        ServiceFixture f;
        f.LogIn();
        f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        f.server->onCommand(QStringLiteral("getparams_transact"), [](const RecordedRequest&) {
            // Thirty fields are far more than a window 300 pixels high can show, so there is
            // something to scroll. They are lists because a list under the pointer would otherwise
            // take the wheel for itself.
            QList<TField> many;
            for (int i = 0; i < 30; ++i)
                many.append({"CURR", "4", QStringLiteral("Поле %1").arg(i)});
            return Form(many);
        });
        TFmPaymentFields w(QString(), QStringLiteral("1"), Groups());
        w.Prepare();
        w.resize(500, 300);
        w.show();
        // The scroll range is known only after the window has been laid out and shown. The check
        // of the maximum then makes sure that a bar left at 0 means "not scrolled" and not
        // "nothing to scroll".
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QScrollBar* bar = w.sbFields->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QWidget* combo = w.pnlFields->findChild<QWidget*>(QStringLiteral("val1"));
        // A delta of -120 is one notch towards the user. The pixel delta is left empty, as with an
        // ordinary mouse wheel.
        QWheelEvent down(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &down);
        // The list has no focus, so it leaves the wheel (the dialog kit's rule); the application hands a real
        // wheel it left on to the parent, as done here by hand for this sent one.
        QVERIFY(!down.isAccepted());
        QCOMPARE(bar->value(), 0);
        // Events start out accepted, and the list has just cleared that flag; it is set again so
        // the parent gets the event in its usual state.
        down.accept();
        QApplication::sendEvent(combo->parentWidget(), &down);
        // One notch of 120 moves the area by 120 pixels.
        QCOMPARE(bar->value(), 120);
        QCOMPARE(qobject_cast<QComboBox*>(combo)->currentIndex(), -1);   // the list did not take the wheel

        // The pointer entering the area gives it the focus; a control of the area being typed into keeps it.
        auto enter = [&w] {
            // The event is made by hand, so the result does not depend on where the real pointer
            // happens to be.
            QEnterEvent event(QPointF(5, 5), QPointF(5, 5), w.sbFields->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(w.sbFields, &event);
        };
        w.btnLang->setFocus();
        // The window's own focusWidget is asked rather than the application's, so the check holds
        // even when the window is not the active one.
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.btnLang));
        enter();
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.sbFields));
        combo->setFocus();
        enter();
        QCOMPARE(w.focusWidget(), combo);
    }

    // Qt Test runs inputMaskTranslation once for each row. The column names must be the same as
    // the variable names in QFETCH there.
    void inputMaskTranslation_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("qt");
        // The two notations swap their digits: an optional digit is 9 in the edit mask and 0 in
        // Qt, a required one the other way round.
        QTest::newRow("optional digits") << "99-99" << "00-00";
        // The leading "!" and the middle section "1" have no place in Qt's mask and are dropped,
        // while the blank character after the last ";" is kept.
        QTest::newRow("time") << "!90:00;1;_" << "09:99;_";
        // In Qt's mask a bare X would ask for a character, so the literal X gets a backslash; "+",
        // the brackets and the spaces need none.
        QTest::newRow("literal letters") << "+7 (999) X" << "+7 (000) \\X";
        // An escaped 9 is a literal and must not be turned into a 0.
        QTest::newRow("escaped") << "\\9" << "\\9";
    }
    void inputMaskTranslation()
    {
        QFETCH(QString, edit);
        QFETCH(QString, qt);
        QCOMPARE(QtInputMask(edit), qt);
    }

private:
    std::shared_ptr<ui::RecordingMessageService> m_messages;
};

BREVANTO_QTEST(TestPaymentFields)

} // namespace tst_PaymentFields

#include "tst_PaymentFields.moc"
