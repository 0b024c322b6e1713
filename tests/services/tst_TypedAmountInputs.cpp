// The gateway limits' counts and sums mean what was typed: each goes out with the operator's gateway setting as
// the number meant after a click into its preset, or is refused with the field named, nothing sent and the
// limits dialog open with the text kept. So does a currency pair's rate, which goes out packed in the pairs.
#include "core/text/ProgramLocale.h"
#include "services/forms/MnTransactCurr.h"
#include "services/gateways/AdmHowFor.h"
#include "services/gateways/TransactLimit.h"
#include "services/gateways/TransactParamsHowInfo.h"
#include "tests/services/GatewayTesting.h"
#include "tests/support/AmountInputTable.h"
#include "tests/support/EmptyAmountInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_TypedAmountInputs {

using namespace gatewaytest;
using testsupport::Opened;
using testsupport::TAmountInput;

namespace {

// Logs in and registers the answers that the limits dialog, the older setting form and the pair
// editor load from, so it must exist before an input is opened. The tests here that use it make
// one of their own, so the requests they read back through Sent come from their own run.
struct Session : testsupport::SessionKit
{
    Session()
    {
        f.LogIn();
        RecordMessages();
        f.server->onCommandFixture(QStringLiteral("getlist_program"),
                                   QStringLiteral("standin/operations/getlist_program.xml"));
        ServeFixtures(*f.server, {"adm_getparams_how_operator", "adm_setparams_how_operator"});
        // This answer is built in code instead of coming from a fixture. The handler ignores its
        // request, so whatever is asked it returns the same two fields, 11 named A and 12 named B.
        f.server->onCommand(QStringLiteral("getparams_transact"), [](const RecordedRequest&) {
            Answer a;
            a.tables.append(Table(QStringLiteral("fields"), {"f_field", "f_name"}, {{"11", "A"}, {"12", "B"}}));
            return a;
        });
    }
};

// The limits dialog over a connected gateway's setting, the box of the limit ticked; "Сохранить" there saves the
// setting with the limits as the setting's own button does after the dialog.
TAmountInput Limit(const char* name, const char* param, const QString& caption, bool whole,
                   QCheckBox* TfmTransactLimit::*box, TAmountField* TfmTransactLimit::*field)
{
    // A count is passed as whole with -1, a sum as not whole with 2. The other builders below pass
    // -1 for sums too, so the 2 is particular to the limits dialog. Nothing is opened here: the
    // lambda builds a new dialog each time it is called.
    return {name, QStringLiteral("adm_setparams_how_operator"), QLatin1String(param), caption, whole, whole ? -1 : 2,
            [box, field] {
                // Two windows are needed because the limits dialog sends nothing itself: its
                // values travel inside the gateway setting, whose own save makes the request. The
                // setting is handed the dialog as its parent, so the raw pointers kept by the send
                // closure stay good for as long as the dialog lives.
                auto d = std::make_unique<TfmTransactLimit>(QStringLiteral("204"));
                auto* setting = new TfmAdmHowFor(QStringLiteral("204 - Газ"), {{"101 - Киберплат, точка 12", "101"}},
                                                 QStringLiteral("204"), false, d.get());
                // The setting has to load first, because its Limits() fill the dialog on the next
                // line. The box is ticked after both loads, so that what they put into the dialog
                // cannot untick it again.
                setting->Prepare();
                d->Prepare(setting->Limits());
                (d.get()->*box)->setChecked(true);
                // The plain pointer is taken before the dialog is moved away. The arguments of
                // Opened may be evaluated in any order, so reading d beside std::move(d) could
                // find it already empty.
                TfmTransactLimit* p = d.get();
                return Opened(std::move(d), p->*field, [p, setting] {
                    p->btnSave->click();
                    // A click runs its handler before it returns, so the result is known here. A
                    // refused text leaves the dialog unaccepted and the closure stops, which keeps
                    // the setting from being saved. After an accepted one the limits are written
                    // back before the save, since otherwise the request would carry the old ones.
                    if (p->result() != QDialog::Accepted)
                        return;
                    p->WriteTo(setting->Limits());
                    setting->btnSaveClick();
                });
            }};
}

QList<TAmountInput> LimitInputs()
{
    using L = TfmTransactLimit;
    // The day count and day sum share one box, and so do the month's pair, while the two limits
    // with the sender have a box of their own. A new row must name the box that belongs to its
    // field, because Limit ticks just that one.
    return {
        Limit("day count", "limit_fields_count_day", QStringLiteral("Количество (дневной лимит)"), true, &L::chkDay,
              &L::edtDayCount),
        Limit("day sum", "limit_fields_amount_day", QStringLiteral("Сумма (дневной лимит)"), false, &L::chkDay,
              &L::edtDayAmount),
        Limit("month count", "limit_fields_count_month", QStringLiteral("Количество (месячный лимит)"), true,
              &L::chkMonth, &L::edtMonthCount),
        Limit("month sum", "limit_fields_amount_month", QStringLiteral("Сумма (месячный лимит)"), false, &L::chkMonth,
              &L::edtMonthAmount),
        Limit("day count with the sender", "limit_fields_count_day_from_user",
              QStringLiteral("Количество (дневной лимит с учетом отправителя)"), true, &L::chkUserDay,
              &L::edtUserDayCount),
        Limit("month count with the sender", "limit_fields_count_month_from_user",
              QStringLiteral("Количество (месячный лимит с учетом отправителя)"), true, &L::chkUserMonth,
              &L::edtUserMonthCount),
    };
}

// The operator's gateway setting (older form) of gateway 101 on form 204, loaded; "Сохранить" sends it.
TAmountInput Setting(const char* name, const char* param, const QString& caption, TAmountField* TfmAdmHowFor::*field,
                     bool percent = false)
{
    // This form sends directly, so the send closure is the save click alone, without the second
    // window that Limit needs.
    TAmountInput input{name, QStringLiteral("adm_setparams_how_operator"), QLatin1String(param), caption, false, -1,
                       [field] {
                           auto d = std::make_unique<TfmAdmHowFor>(QStringLiteral("204 - Газ"),
                                                                   QList<QPair<QString, QString>>{
                                                                       {"101 - Киберплат, точка 12", "101"}},
                                                                   QStringLiteral("204"), false);
                           d->Prepare();
                           TfmAdmHowFor* p = d.get();
                           return Opened(std::move(d), p->*field, [p] { p->btnSaveClick(); });
                       }};
    // The cap is set on percent inputs alone. For the sums the maximum keeps whatever default
    // TAmountInput gives it.
    if (percent)
        input.maximum = Decimal::fromInt(100);
    return input;
}

// Just the first row passes true and so gets the maximum of 100. The list is built anew by each
// call, and a form is loaded when a row is opened, so the walk and the empty check can both ask
// for it without sharing a window.
QList<TAmountInput> SettingInputs()
{
    using H = TfmAdmHowFor;
    return {
        Setting("real percent", "real_persent", QStringLiteral("Вознаграждение, выплачиваемое обработчиком"),
                &H::edtRealPersent, true),
        Setting("real additional sum", "real_plusmoney",
                QStringLiteral("Дополнительная сумма комиссии, выплачиваемая обработчиком за 1 пл-ж"), &H::edtRealPlusmoney),
        Setting("real maximum", "real_maxlimit",
                QStringLiteral("Максимальный лимит комиссии, выплачиваемой обработчиком за 1 платеж"), &H::edtRealMaxlimit),
        Setting("least payment", "min_summ", QStringLiteral("Минимальная сумма"), &H::edtMinSumm),
        Setting("greatest payment", "max_summ", QStringLiteral("Максимальная сумма"), &H::edtMaxSumm),
    };
}

// The gateway on a form (the newer editor) over the demo setting of gateway 101 on form 101, whose sums, gateway
// commission and limits are all ticked.
struct HowInfoSession : testsupport::SessionKit
{
    HowInfoSession()
    {
        f.LogIn();
        RecordMessages();
        QString err;
        // A failed load is logged with its text and the session goes on. If the tests on this form
        // fail in an odd way, look for this warning first.
        if (!LoadKeywords(f, err))
            qWarning("%s", qPrintable(err));
        ServeFixtures(*f.server, {"getlist_how", "getparams_transact", "getlist_transact", "adm_getparams_how_operator",
                                  "adm_setparams_how_operator", "getlist_form_how_fields", "setlist_form_how_fields"});
    }
};

// The field's class is deduced from the member pointer, so inputs of different widget types can go
// through one builder as long as Opened accepts them.
template <class Field>
TAmountInput OnForm(const char* name, const char* param, const QString& caption, bool whole,
                    Field* TfmTransactParamsHowInfo::*field)
{
    return {name, QStringLiteral("adm_setparams_how_operator"), QLatin1String(param), caption, whole, -1, [field] {
                auto d = std::make_unique<TfmTransactParamsHowInfo>(QStringLiteral("101 - Мобильный оператор «Север»"),
                                                                    QStringLiteral("101"), QStringLiteral("101"),
                                                                    nullptr, true);
                // A setting that fails to load leaves a warning in the log, and the input is still
                // opened on the form as it then is.
                if (!d->Prepare())
                    qWarning("the setting did not load");
                // The loop climbs through all the parents of the field and does not stop at the
                // first tab widget, so nested pages are turned as well. In each tab widget the
                // page that contains the field is chosen. A field on a hidden page could not take
                // the click that comes before the typing.
                TfmTransactParamsHowInfo* p = d.get();
                // The page of the input is brought forward, as the user would before typing.
                for (QWidget* w = (p->*field)->parentWidget(); w; w = w->parentWidget())
                    if (auto* pages = qobject_cast<QTabWidget*>(w))
                        for (int i = 0; i < pages->count(); ++i)
                            if (pages->widget(i)->isAncestorOf(p->*field))
                                pages->setCurrentIndex(i);
                return Opened(std::move(d), p->*field, [p] { p->btnSaveClick(); });
            }};
}

QList<TAmountInput> OnFormInputs()
{
    using T = TfmTransactParamsHowInfo;
    // The order of the rows matters. The three counts come first and the sums and the percent
    // after them, because the test skips the counts by position with mid(3) and takes the first
    // row as its count. The two lines after the list also address rows by index.
    QList<TAmountInput> inputs{
        OnForm("day count", "limit_fields_count_day", QStringLiteral("Количество (дневной лимит)"), true, &T::edtDayCount),
        OnForm("month count", "limit_fields_count_month", QStringLiteral("Количество (месячный лимит)"), true,
               &T::edtMonthCount),
        OnForm("day count with the sender", "limit_fields_count_day_from_user",
               QStringLiteral("Количество (дневной лимит с учетом отправителя)"), true, &T::edtUserDayCount),
        OnForm("day sum", "limit_fields_amount_day", QStringLiteral("Сумма (дневной лимит)"), false,
               &T::edtDayAmount),
        OnForm("gateway's percent", "how_commission_percent", QStringLiteral("Процент комиссии обработчика"), false,
               &T::edtHowPercent),
        OnForm("gateway's minimum", "how_commission_minlimit", QStringLiteral("Мин. сумма комиссии обработчика"), false,
               &T::edtHowMin),
        OnForm("least payment", "min_summ", QStringLiteral("Минимальная сумма платежа"), false, &T::edtMinSumm),
    };
    // Index 4 is the gateway's percent and index 6, on the next line, is the least payment.
    // Inserting or moving a row above them means changing these numbers, or the cap and the flag
    // land on another input.
    inputs[4].maximum = Decimal::fromInt(100);
    inputs[6].shortest = true;
    return inputs;
}

} // namespace

class TestTypedAmountInputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ApplyProgramLocale(); }

    void everyLimitSendsTheNumberMeant()
    {
        Session s;
        testsupport::WalkAmountInputs(s, LimitInputs());
    }

    void everySettingInputSendsTheNumberMeant()
    {
        Session s;
        testsupport::WalkAmountInputs(s, SettingInputs());
        testsupport::RefuseEmptyInputs(s, SettingInputs());
    }

    void everyInputOfAGatewayOnAFormSendsTheNumberMeant()
    {
        HowInfoSession s;
        testsupport::WalkAmountInputs(s, OnFormInputs());
        // An empty count means no limit; an empty sum or percent is refused.
        testsupport::RefuseEmptyInputs(s, OnFormInputs().mid(3));
        // The first row is the day count. The opened input is kept in a local because it holds the
        // form, and both the field and the send closure point into that form.
        const TAmountInput count = OnFormInputs().first();
        testsupport::TOpenedInput opened = count.open();
        opened.field->clear();
        opened.send();
        // The walk above has already sent this command many times in the same session, so the last
        // request is the one that belongs to the cleared field.
        QCOMPARE(s.Sent(count.cmd).last().param(count.param), QStringLiteral("0"));
    }

    // The pair editor sends nothing itself: its rate goes out as the third part of its pair in the pairs' save.
    void aPairsRateGoesOutAsTheAmountMeant()
    {
        Session s;
        s.f.server->onCommandFixture(QStringLiteral("getlist_curr"),
                                     QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        ServeFixtures(*s.f.server, {"getlist_curr_transact", "set_curr_transact"});
        const QString usd = QStringLiteral("USD - Доллар США"), rub = QStringLiteral("RUB - Российский рубль");
        for (const QString& typed : testsupport::TypedAmounts()) {
            // An empty result means that the text has to be refused, and it selects the branch
            // below. The rate is judged as a sum, not as a whole number.
            const QString meant = testsupport::AmountMeant(typed, false, -1);
            TfmMnTransactCurr pairs(101, QString());
            pairs.LoadPairs();
            TfmMnTransactCurrItem& item = *pairs.Item();
            // The pair starts with known currencies, a zero rate and a fixed date, so the rate is
            // the one part of the sent pair that depends on the typed text.
            item.SetPair({usd, rub, QStringLiteral("0"), QDate(2024, 3, 5)});
            item.show();
            QVERIFY(QTest::qWaitForWindowExposed(&item));
            // The session lives through the whole loop, so requests are compared with the count
            // before this text. The recorded boxes are cleared for the same reason.
            const qsizetype before = s.Sent(QStringLiteral("set_curr_transact")).size();
            s.messages->shown.clear();
            testsupport::ClickAndType(item.edtRate, typed);
            // A refused rate makes the editor's save return false, and then the pair list is
            // neither changed nor saved. An accepted one has to be put back into the list at
            // position 0 before the list's own save can send it.
            if (item.btnSaveClick()) {
                pairs.SetPairAt(0, item.Pair());
                QVERIFY(pairs.btnSaveClick());
            }
            const auto sent = s.Sent(QStringLiteral("set_curr_transact"));
            if (meant.isEmpty()) {
                QVERIFY2(sent.size() == before, qPrintable(typed));
                // One error box has to name the field, and the editor has to stay open with the
                // text as typed, so that the user can correct it.
                QCOMPARE(s.Boxes().size(), 1);
                QVERIFY2(s.Boxes().first().startsWith(QLatin1String("E:"))
                             && s.Boxes().first().contains(QStringLiteral("\"Курс\"")),
                         qPrintable(s.Boxes().first()));
                QVERIFY(item.isVisible());
                QCOMPARE(item.edtRate->text(), typed);
            } else {
                QVERIFY2(sent.size() == before + 1, qPrintable(typed + QStringLiteral(": ") + s.Boxes().join(u'|')));
                // The pairs are joined by semicolons in one parameter. The first section is the
                // pair that was written at position 0.
                const QString first = sent.last().param(QStringLiteral("values")).section(u';', 0, 0);
                // Inside a pair the parts are joined by colons, with the currencies as numeric
                // codes and the date in ISO form. USD to RUB at a meant rate of 92.5 on 5 March
                // 2024 gives 840:810:92.5:2024-03-05.
                QCOMPARE(first, QStringLiteral("840:810:") + meant + QStringLiteral(":2024-03-05"));
            }
        }
    }
};

BREVANTO_QTEST(TestTypedAmountInputs)

} // namespace tst_TypedAmountInputs

#include "tst_TypedAmountInputs.moc"
