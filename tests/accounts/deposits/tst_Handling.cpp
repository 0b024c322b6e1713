// Trust management against the stand-in: the transfers list with its totals panel, the types list and the
// type editor (currencies, referral deductions, excluded dates), and the cooperative membership dialog with
// its printed application.

#include "accounts/deposits/HandlingList.h"
#include "accounts/deposits/HandlingType.h"
#include "accounts/deposits/RegVelmora.h"
#include "core/answers/AnswerParser.h"
#include "core/dictionaries/LocalData.h"
#include "core/service/PrintDataSources.h"
#include "core/text/ProgramLocale.h"
#include "platform/MemTable.h"
#include "platform/report/Report.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/DateField.h"
#include "shell/lists/SummaryPanel.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QTabWidget>
#include <QPushButton>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_Handling {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;

namespace {

// Parameters that OwnParams leaves out of its comparisons. A dialog parameter that shared one of
// these names would go unnoticed by every test below that uses it.
const QStringList kChannel{"cmd",  "ext_transact", "device_fingerprint", "login",      "password",
                           "lang", "program",      "mac_address",        "semtra_protocol_version"};

// Gives "name=value" strings in the recorded order, so the comparisons below also check the order
// in which a screen adds its parameters.
QStringList OwnParams(const RecordedRequest& r)
{
    QStringList own;
    for (const auto& [name, value] : r.params)
        if (!kChannel.contains(name))
            own << name + u'=' + value;
    return own;
}

// A fixture that cannot be opened comes back as empty bytes, not as an error; the caller has to
// cope with an answer that does not parse.
QByteArray ReadFixture(const QString& relative)
{
    QFile f(QDir(standin::Server::fixturesFolder()).filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A transfers answer with one table. Rows give the user's ID, the name, the amount, its insured
// part and the currency, in that order. An empty list still has its columns, which is how a
// successful answer without transfers looks.
Answer Handlings(const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = QStringLiteral("handlings");
    for (const char* c : {"uid", "name", "amount_of_investment", "insured", "curr"})
        t.columns.append({QLatin1String(c), QLatin1String(c)});
    t.rows = rows;
    Answer a;
    a.tables.append(t);
    return a;
}

// The surroundings of one test. Unlike the other answers, the keyword tables are parsed straight
// from their fixture into the api object, so a test can take them away with a reset of Keywords.
struct Env
{
    // `own`: commands the test answers itself.
    explicit Env(const QStringList& own = {})
    {
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        // Both tables come from one parsed answer. The check of `res` leaves them unset when the
        // fixture did not parse, and the screens then meet the missing-keywords case.
        IResultCMDPtr res;
        QString err;
        ParseXML(QStringLiteral("getlist_keywords"), nullptr, QString(),
                 ReadFixture(QStringLiteral("standin/dictionaries/getlist_keywords.xml")), res, err);
        if (res) {
            res->GetTableByName(QStringLiteral("keywords_group"), f.api->Keywords, err);
            res->GetTableByName(QStringLiteral("keywords_values"), f.api->KeywordsVal, err);
        }
        f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        f.server->onCommandFixture(QStringLiteral("adm_getlist_type_passport"),
                                   QStringLiteral("standin/dictionaries/adm_getlist_type_passport.xml"));
        // A command named in `own` gets no fixture here, so the test's own handler is the one that
        // answers it.
        for (const char* cmd : {"sub_getlist_handlings", "getlist_handling_type", "getparams_handling_type",
                                "setparams_handling_type", "getparams_velmora"})
            if (!own.contains(QLatin1String(cmd)))
                f.server->onCommandFixture(QLatin1String(cmd),
                                           QStringLiteral("standin/accounts/") + QLatin1String(cmd) + QStringLiteral(".xml"));
    }
    // Clears everything global that a test may have set. The locale is included because a failed
    // check leaves the test function at once, skipping any reset at its end.
    ~Env()
    {
        SetModalRunner({});
        ui::setMessageService(nullptr);
        QLocale::setDefault(QLocale::c());
    }
    QList<RecordedRequest> Sent(const QString& cmd) const { return testsupport::RequestsOf(*f.server, cmd); }
    QStringList Boxes() const { return testsupport::Boxes(*messages); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Saves a window's picture for the screenshots when BREVANTO_SHOTS names a folder.
void Shot(QWidget& w, const QString& name)
{
    // The name must carry its extension, since the picture's format is taken from it.
    const QString folder = qEnvironmentVariable("BREVANTO_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.grab().save(QDir(folder).filePath(name));
}

// Opens the editor as the list would and lets `work` drive it before the modal loop would begin.
bool RunEditor(TOperationType mode, const QString& code, const std::function<int(TfmTypeHandling&)>& work)
{
    // GetTypeHandling builds and loads the editor itself, and the runner hands it to `work` in
    // place of the modal loop. Any other dialog is rejected. Checks inside `work` cannot use
    // QVERIFY, which returns without a value, so they return Rejected and the caller sees `saved`
    // as false.
    SetModalRunner([&](QDialog& dialog) {
        auto* editor = qobject_cast<TfmTypeHandling*>(&dialog);
        return editor ? work(*editor) : int(QDialog::Rejected);
    });
    const bool saved = GetTypeHandling(mode, code);
    // The runner refers to `work`, which belongs to the caller, so it is removed before returning.
    // This also removes a runner that `work` itself has put in its place.
    SetModalRunner({});
    return saved;
}

// Presses save the way the dialog does; the dialog's result once the save went through.
int PressSave(TfmTypeHandling& e)
{
    // A dialog's result stays Rejected until it is accepted, so a save stopped by a check or by
    // the server comes back as Rejected.
    e.btnSave->click();
    return e.result();
}

// The parameters of the latest save by name, or an empty map if nothing was saved. Looking up a
// missing name gives an empty string, just like a parameter sent empty; tests that need to tell
// them apart pass "<absent>" as the default.
QMap<QString, QString> SaveOf(const Env& env)
{
    QMap<QString, QString> out;
    const auto sent = env.Sent(QStringLiteral("setparams_handling_type"));
    if (sent.isEmpty())
        return out;
    for (const auto& [n, v] : sent.last().params)
        out.insert(n, v);
    return out;
}

} // namespace

class TestHandling : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every test. It covers the totals tests, which change the locale
    // without an Env and would leave it changed if a check failed halfway.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void totalsOfOneCurrency();
    void totalsLineUpAcrossCurrencies();
    void listFiltersAndPanel();
    void emptyListPanel();
    void demoPageWithTotals();
    void typesListClonesWithEmptyCode();
    void newTypeCurrenciesLastFirst();
    void loadedTypeKeepsItsValues();
    void excludedDatesByMonthAndDay();
    void everyPageFitsTheEditorsWidth();
    void missingRoutingStopsTheSave();
    void typesListFailureAndRowMenu();
    void refusedSaveKeepsTheEditor();
    void aWrongNumberOnAnotherPageStopsTheSave();
    void membershipOfAMember();
    void membershipOfANonMember();
    void membershipRefused();
    void openersAreRegistered();
};

// Two transfers of one currency make one line: 100 + 50 gives 150,00 for 2 transfers. Only the
// first has an insured part, so the second half counts 1 transfer and 20,00. A zero insured amount
// is not counted.
void TestHandling::totalsOfOneCurrency()
{
    // The default locale is set to English and the expected sums still have a decimal comma: the
    // totals do not follow the default locale.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const THandlingTotals t = BuildHandlingTotals({{Currency::fromInt(100), Currency::fromInt(20), "RUR"},
                                                   {Currency::fromInt(50), Currency(), "RUR"}});
    QCOMPARE(t.Lines.size(), 1);
    const QString first = QStringLiteral("- 2 шт.  на сумму  150,00 RUR ") + QString(15, u' ');
    QCOMPARE(t.Lines.at(0), first + QStringLiteral("- 1 шт.  на сумму  20,00 RUR"));
    // The insured heading stands above the insured part.
    QCOMPARE(t.Caption.indexOf(QStringLiteral("в т.ч.")), first.size());
    QVERIFY(t.Caption.startsWith(QStringLiteral("Инвестиции:")));
    QLocale::setDefault(QLocale::c());
}

// Four transfers in three currencies give three lines, in the order in which each currency first
// appears. The two rouble rows are added up: 1 250 000 + 100 makes 1 250 100,00, and 250 000 + 5
// insured makes 250 005,00.
void TestHandling::totalsLineUpAcrossCurrencies()
{
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    const QString nb(QChar(0x00A0));
    const THandlingTotals t = BuildHandlingTotals({{Currency::fromInt(1250000), Currency::fromInt(250000), "RUR"},
                                                   {Currency::fromInt(700), Currency(), "USD"},
                                                   {Currency::fromInt(100), Currency::fromInt(5), "RUR"},
                                                   {Currency::fromInt(1), Currency(), "EUR"}});
    QCOMPARE(t.Lines.size(), 3);
    QVERIFY(t.Lines.at(0).startsWith(QStringLiteral("- 2 шт.  на сумму  1") + nb + "250" + nb + "100,00 RUR"));
    // Sums are padded on the left to the widest of their column. "1 250 100,00" has 12 characters
    // and "700,00" has 6, so six more blanks stand before it; "1,00" gets eight more.
    QVERIFY(t.Lines.at(1).startsWith(QStringLiteral("- 1 шт.  на сумму        700,00 USD")));
    QVERIFY(t.Lines.at(2).startsWith(QStringLiteral("- 1 шт.  на сумму          1,00 EUR")));
    // A currency without insured transfers still gets its second half, with a count of 0 and a sum
    // of 0,00, so that the lines keep their shape.
    QVERIFY(t.Lines.at(1).endsWith(QStringLiteral("- 0 шт.  на сумму        0,00 USD")));
    QVERIFY(t.Lines.at(0).endsWith(QStringLiteral("- 2 шт.  на сумму  250") + nb + "005,00 RUR"));
    // Every line has its insured part at the same column.
    const qsizetype at = t.Lines.at(0).indexOf(QStringLiteral("- 2 шт.  на сумму  250"));
    // The last "- " in a line begins its insured part, so equal positions mean that the column
    // lines up whatever the width of the first sum.
    for (const QString& line : t.Lines)
        QCOMPARE(line.lastIndexOf(QStringLiteral("- ")), at);
    QLocale::setDefault(QLocale::c());
}

// Goes through the filters of the transfers list: the first fetch, a full set of filters, an
// emptied period, a date that does not exist and user IDs typed by hand.
void TestHandling::listFiltersAndPanel()
{
    Env env({"sub_getlist_handlings"});
    env.f.server->onCommand(QStringLiteral("sub_getlist_handlings"), [](const RecordedRequest&) {
        return Handlings({{"100000000000011", "Иванов", "100.00", "20.00", "RUR"},
                          {"100000000000012", "Петрова", "50.00", "0.00", "RUR"}});
    });
    // The constructor loads the filter boxes and makes the first fetch itself, which is why one
    // request is already there before any button is pressed.
    TfmHandlingList screen(nullptr);
    QVERIFY(screen.FiltersLoaded());
    QCOMPARE(screen.cbStatus->itemText(0), QStringLiteral("==ВСЕ=="));
    QCOMPARE(screen.cbTypeInvestment->count(), 3);
    const auto sent = env.Sent(QStringLiteral("sub_getlist_handlings"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().path, QStringLiteral("/semtra/handling.py"));
    // An open date and an "all" choice go out as -1, while an unset currency and an empty list of
    // users are left out altogether.
    QCOMPARE(OwnParams(sent.first()), (QStringList{"date_create_start=-1", "date_create_end=-1", "status=-1",
                                                   "type_investment=-1"}));
    QCOMPARE(screen.Summary()->Lines().size(), 1);
    QVERIFY(screen.Summary()->Lines().first().contains(QStringLiteral("- 2 шт.  на сумму  150,00 RUR")));
    QVERIFY(!screen.Summary()->Caption().isEmpty());
    // The panel grows with its lines: it is 73 high with one line of totals, against the 52 that
    // emptyListPanel expects without any.
    QCOMPARE(screen.Summary()->height(), 47 + 13 + 13);

    // Dates, a currency, a status and users go out in their order; the dates do not mark "Показать".
    screen.dtpBegin->setDate(QDate(2024, 3, 1));
    screen.dtpEnd->setDate(QDate(2024, 3, 31));
    QVERIFY(!screen.ShowMarked());
    ComboSetValue(screen.cbCurr, QStringLiteral("840"));
    screen.cbStatus->setCurrentIndex(2);
    screen.edtId->setText(QStringLiteral("100000000000011,100000000000012"));
    QVERIFY(screen.ShowMarked());
    // The mark on the button means that the filters have changed since the last fetch, so pressing
    // it must clear the mark, as checked below.
    screen.btnShow->click();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("sub_getlist_handlings")).last()),
             (QStringList{"date_create_start=2024-03-01", "date_create_end=2024-03-31", "curr=840",
                          "status=" + ComboGetValue(screen.cbStatus), "type_investment=-1",
                          "uid=100000000000011,100000000000012"}));
    QVERIFY(!screen.ShowMarked());

    // Emptied from the keyboard the period is open again; a date that does not exist is refused by its name and
    // nothing is fetched.
    for (TDateField* d : {screen.dtpBegin, screen.dtpEnd}) {
        // Selecting all and deleting goes through the field's keyboard handling, which calling
        // clear() would pass by.
        QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d, Qt::Key_Delete);
    }
    screen.btnShow->click();
    // Only the two dates are compared; the currency, the status and the users chosen above are
    // still set and still follow them.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("sub_getlist_handlings")).last()).mid(0, 2),
             (QStringList{"date_create_start=-1", "date_create_end=-1"}));
    // Eight digits typed without points for 31 February 2024. The field keeps them as they are, so
    // the refusal can quote the text and the user can correct it.
    QTest::keyClicks(screen.dtpEnd, QStringLiteral("31022024"));
    // The count is taken before the press and compared after it. An equal count shows that the
    // refusal came before any request, here and in the loop over the user IDs.
    const qsizetype fetched = env.Sent(QStringLiteral("sub_getlist_handlings")).size();
    env.messages->shown.clear();
    screen.btnShow->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:В поле \"Период до\" указана несуществующая дата: \"31022024\".")});
    QCOMPARE(env.Sent(QStringLiteral("sub_getlist_handlings")).size(), fetched);
    QCOMPARE(screen.dtpEnd->text(), QStringLiteral("31022024"));

    // User IDs typed by hand are digits between commas, the blanks beside them left out; anything else is refused by
    // the field's name with nothing fetched.
    screen.dtpEnd->clear();
    // Two wordings are expected. A letter or a semicolon breaks the rule of digits only, while an
    // empty place between two commas breaks the rule for a list of numbers.
    const std::pair<QString, QString> ids[] = {
        {QStringLiteral("сто"), QStringLiteral("E:В поле \"ID пользователя\" должны быть только цифры, а не \"сто\".")},
        {QStringLiteral("100000000000011;100000000000012"),
         QStringLiteral("E:В поле \"ID пользователя\" должны быть только цифры, а не \"100000000000011;100000000000012\".")},
        {QStringLiteral("100000000000011,,12"), QStringLiteral("E:В поле \"ID пользователя\" должны быть номера из цифр "
                                                             "через запятую, а не \"100000000000011,,12\".")}};
    for (const auto& [typed, refusal] : ids) {
        screen.edtId->setText(typed);
        // The boxes are emptied before each case so that the comparison with a list of one also
        // proves that no second box appeared.
        env.messages->shown.clear();
        screen.btnShow->click();
        QCOMPARE(env.Boxes(), QStringList{refusal});
        QCOMPARE(env.Sent(QStringLiteral("sub_getlist_handlings")).size(), fetched);
        QCOMPARE(screen.edtId->text(), typed);
    }
    // A blank after the comma is not an error: the list is sent without it.
    screen.edtId->setText(QStringLiteral("100000000000011, 100000000000012"));
    screen.btnShow->click();
    QCOMPARE(env.Sent(QStringLiteral("sub_getlist_handlings")).last().param(QStringLiteral("uid")),
             QStringLiteral("100000000000011,100000000000012"));
}

// One screen is refreshed through three kinds of answer: rows, no rows and a refusal. An empty
// answer clears the totals, while a refused one must leave them alone.
void TestHandling::emptyListPanel()
{
    Env env({"sub_getlist_handlings"});
    bool empty = false;
    // The handler reads `empty` at each request, so flipping the variable changes the next answer
    // without registering the command again.
    env.f.server->onCommand(QStringLiteral("sub_getlist_handlings"), [&](const RecordedRequest&) {
        return empty ? Handlings({}) : Handlings({{"1", "a", "10.00", "0", "RUR"}, {"2", "b", "5.00", "1", "USD"}});
    });
    TfmHandlingList screen(nullptr);
    QCOMPARE(screen.Summary()->Lines().size(), 2);
    empty = true;
    QVERIFY(screen.Refresh());
    QVERIFY(screen.Summary()->Lines().isEmpty());
    QCOMPARE(screen.Summary()->height(), 52);
    QCOMPARE(screen.Summary()->Caption(), QString());
    // A refused fetch keeps the totals as they were.
    empty = false;
    // Brings the two lines back first; against an already empty panel, the refusal that follows
    // would prove nothing.
    QVERIFY(screen.Refresh());
    env.f.server->onCommand(QStringLiteral("sub_getlist_handlings"),
                            [](const RecordedRequest&) { return Answer::refusal(3, QStringLiteral("Нет доступа")); });
    QVERIFY(!screen.Refresh());
    QCOMPARE(screen.Summary()->Lines().size(), 2);
}

// Shows the page on the fixture's six transfers in two currencies. Both totals lines have the same
// length because their sums are padded to a common width.
void TestHandling::demoPageWithTotals()
{
    Env env;
    TfmHandlingList screen(nullptr);
    screen.resize(1200, 640);
    screen.show();
    QVERIFY(screen.WasShow());
    QCOMPARE(screen.DataSet()->RecordCount(), 6);
    const QStringList lines = screen.Summary()->Lines();
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).contains(QStringLiteral(" RUR ")));
    QVERIFY(lines.at(1).contains(QStringLiteral(" USD ")));
    QCOMPARE(lines.at(0).size(), lines.at(1).size());
    // A failed keyword group: the error box and no list.
    env.f.api->Keywords.reset();
    const int fetches = env.Sent(QStringLiteral("sub_getlist_handlings")).size();
    env.messages->shown.clear();
    TfmHandlingList broken(nullptr);
    QVERIFY(!broken.FiltersLoaded());
    // Without its filters the second screen must not ask for transfers at all, so the number of
    // requests stays as it was.
    QCOMPARE(env.Sent(QStringLiteral("sub_getlist_handlings")).size(), fetches);
    QCOMPARE(env.Boxes().size(), 1);
    QVERIFY(env.Boxes().first().startsWith(QStringLiteral("E:")));
    // Gives the event loop time to lay out and paint the page before it is grabbed.
    QTest::qWait(50);
    Shot(screen, QStringLiteral("trust-transfers.png"));
}

// Cloning opens the editor on the chosen type with its code left empty. The save then sends the
// copied values with an empty code, which is what makes it a new type.
void TestHandling::typesListClonesWithEmptyCode()
{
    Env env;
    TfmTypeHandlingList list(nullptr);
    QVERIFY(list.Refresh());
    QCOMPARE(list.DataSet()->RecordCount(), 3);
    QVERIFY(!list.btnDelete->isEnabled());
    // Record numbers count from zero, so this is the second type, whose code 2 is expected in the
    // request for its parameters.
    list.DataSet()->SetRecNo(1);
    int shown = 0;
    // A check that fails here cannot stop the test itself. It rejects the dialog, so nothing is
    // saved and the comparisons after the click fail.
    SetModalRunner([&](QDialog& dialog) {
        auto* editor = qobject_cast<TfmTypeHandling*>(&dialog);
        if (!editor)
            return int(QDialog::Rejected);
        ++shown;
        // The source type is loaded into a new one.
        if (editor->edtName->text() != QStringLiteral("Стандарт") || !editor->edtCode->text().isEmpty())
            return int(QDialog::Rejected);
        return PressSave(*editor);
    });
    // Counted after the first load, so exactly one more request proves that the saved clone led to
    // one refresh of the list.
    const int fetches = env.Sent(QStringLiteral("getlist_handling_type")).size();
    list.btnCloneClick();
    SetModalRunner({});
    QCOMPARE(shown, 1);
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getparams_handling_type")).last()), QStringList{"code=2"});
    const auto save = SaveOf(env);
    // The default "<absent>" would show up if the code were not sent; an empty result means that
    // it was sent with no value.
    QCOMPARE(save.value(QStringLiteral("code"), QStringLiteral("<absent>")), QString());
    QCOMPARE(save.value(QStringLiteral("name")), QStringLiteral("Стандарт"));
    // Saved: the list is fetched again, no information box.
    QCOMPARE(env.Sent(QStringLiteral("getlist_handling_type")).size(), fetches + 1);
    QVERIFY(env.Boxes().isEmpty());
}

// Builds a type from nothing and checks how its rows are written into single parameters. The
// entries are joined with semicolons and their fields with colons, and the currency rows go out
// from the last to the first.
void TestHandling::newTypeCurrenciesLastFirst()
{
    Env env;
    const bool saved = RunEditor(otAdd, QString(), [&](TfmTypeHandling& e) {
        // A blank type loads nothing.
        if (!env.Sent(QStringLiteral("getparams_handling_type")).isEmpty() || !e.FCurrencyRows.isEmpty())
            return int(QDialog::Rejected);
        e.edtName->setText(QStringLiteral("Новый"));
        e.edtBonusDayPercent->setText(QStringLiteral("0,75"));
        // AddCurrencyRow returns a reference to the new row. Each row is filled completely before
        // the next is added, so no earlier reference is used once the list has grown.
        auto& rub = e.AddCurrencyRow();
        ComboSetValue(rub.Curr, QStringLiteral("810"));
        rub.AmountMin->setText(QStringLiteral("10,5"));
        rub.AmountMax->setText(QStringLiteral("1 000"));
        rub.Active->setChecked(true);
        auto& usd = e.AddCurrencyRow();
        ComboSetValue(usd.Curr, QStringLiteral("840"));
        usd.AmountMin->setText(QStringLiteral("1"));
        usd.AmountMax->setText(QStringLiteral("2"));
        // A row added and then deleted must leave no trace: 978 does not appear in the saved
        // currencies.
        auto& gone = e.AddCurrencyRow();
        ComboSetValue(gone.Curr, QStringLiteral("978"));
        gone.Delete->click();
        // "Любой" passport: the routing box is off and the row is never refused.
        auto& any = e.AddReferralRow();
        any.Passport->setCurrentIndex(any.Passport->findData(QStringLiteral("0")));
        if (any.Path->isEnabled())
            return int(QDialog::Rejected);
        any.Bonus->setText(QStringLiteral("2,5"));
        // The buttons count from zero and the saved weekdays from one, so buttons 0 and 2 give
        // "1,3".
        e.FWeekdayButtons.at(0)->setChecked(true);
        e.FWeekdayButtons.at(2)->setChecked(true);
        e.edtEndPeriod->setText(QStringLiteral("30"));
        e.cbEndPeriodType->setCurrentIndex(0);
        return PressSave(e);
    });
    QVERIFY(saved);
    const auto save = SaveOf(env);
    // An entry reads code, smallest amount, largest amount, active. The dollar row was added last
    // and comes first, with 0 for its unticked box; "10,5" and "1 000" become 10.5 and 1000.
    QCOMPARE(save.value(QStringLiteral("currencies")), QStringLiteral("840:1:2:0;810:10.5:1000:1"));
    // The place for the routing is empty between its colons because that box was off; the bonus
    // "2,5" follows as 2.5.
    QCOMPARE(save.value(QStringLiteral("referral_deductions")), QStringLiteral("0:0::2.5"));
    QCOMPARE(save.value(QStringLiteral("bonus_day_percent")), QStringLiteral("0.75"));
    QCOMPARE(save.value(QStringLiteral("bonus_day_weekdays")), QStringLiteral("1,3"));
    QCOMPARE(save.value(QStringLiteral("code"), QStringLiteral("<absent>")), QString());
    // The names are compared on their own, without the values, so this fixes the complete set of
    // parameters and their order, including those that the test left untouched.
    QStringList names;
    for (const auto& [n, v] : env.Sent(QStringLiteral("setparams_handling_type")).last().params)
        if (!kChannel.contains(n))
            names << n;
    QCOMPARE(names, (QStringList{"active", "bonus_day_ignore", "bonus_day_percent", "bonus_day_weekdays", "code",
                                 "currencies", "end_count", "end_period", "end_period_type", "name",
                                 "referral_deductions", "stabilization_fund_contribution_percent",
                                 "stabilization_fund_contribution_percent_type", "stabilization_fund_coverage",
                                 "auto_activate_bonuses", "return_investment", "continue_after_end_period",
                                 "expenses_at_once", "max_amount_is_month_limit"}));
}

// Opens an existing type, checks what the fields show and saves without changing anything. The
// request must carry the loaded values, although they passed through display texts on the way.
void TestHandling::loadedTypeKeepsItsValues()
{
    Env env;
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    const bool saved = RunEditor(otEdit, QStringLiteral("1"), [&](TfmTypeHandling& e) {
        if (e.edtCode->text() != QLatin1String("1") || e.FCurrencyRows.size() != 2 || e.FReferralRows.size() != 2)
            return int(QDialog::Rejected);
        // Amounts shown in the program's form; the inactive currency stays unticked.
        if (e.FCurrencyRows.at(1).AmountMax->text() != QStringLiteral("20\u00A0000,00") || e.FCurrencyRows.at(1).Active->isChecked()
            || !e.FCurrencyRows.at(0).Active->isChecked())
            return int(QDialog::Rejected);
        // The routing box follows the passport: on with its value for a series, off for "Любой".
        const auto& series = e.FReferralRows.at(0);
        const auto& any = e.FReferralRows.at(1);
        if (!series.Path->isEnabled() || ComboGetValue(series.Path) != QLatin1String("2") || any.Path->isEnabled())
            return int(QDialog::Rejected);
        // The size is set before showing, so the two grabbed pages have the same dimensions and
        // fit together in one picture.
        e.resize(1180, 560);
        e.show();
        // One picture of both row tabs: the currencies above the referral deductions.
        e.pcMain->setCurrentIndex(1);
        QTest::qWait(30);
        const QImage currencies = e.grab().toImage();
        e.pcMain->setCurrentIndex(2);
        QTest::qWait(30);
        const QImage referrals = e.grab().toImage();
        if (!qEnvironmentVariable("BREVANTO_SHOTS").isEmpty()) {
            const int cut = 230;   // the rows sit in the upper part of each tab
            // Joins the top 230 pixels of each page into one image 460 high: the currencies from 0
            // and the referral deductions from 230. The painter is ended before the image is
            // saved.
            QImage both(currencies.width(), 2 * cut, QImage::Format_RGB32);
            QPainter painter(&both);
            painter.drawImage(0, 0, currencies.copy(0, 0, currencies.width(), cut));
            painter.drawImage(0, cut, referrals.copy(0, 0, referrals.width(), cut));
            painter.end();
            both.save(QDir(qEnvironmentVariable("BREVANTO_SHOTS")).filePath(QStringLiteral("trust-type-editor.png")));
        }
        e.pcMain->setCurrentIndex(0);
        QTest::qWait(30);
        Shot(e, QStringLiteral("trust-type-editor-main.png"));
        return PressSave(e);
    });
    QVERIFY(saved);
    const auto save = SaveOf(env);
    QCOMPARE(save.value(QStringLiteral("code")), QStringLiteral("1"));
    // The second row of the editor goes first: its "20 000,00" becomes 20000.00, and its unticked
    // box the closing 0. The spaces and the comma exist only on the screen.
    QCOMPARE(save.value(QStringLiteral("currencies")), QStringLiteral("840:100.00:20000.00:0;810:1000.00:1500000.50:1"));
    // The figures go as their fields show them, with money's two decimals at least.
    QCOMPARE(save.value(QStringLiteral("referral_deductions")), QStringLiteral("0:0::1.00;1:11:2:5.50"));
    QCOMPARE(save.value(QStringLiteral("bonus_day_weekdays")), QStringLiteral("1,2,3,4,5"));
    QCOMPARE(save.value(QStringLiteral("bonus_day_percent")), QStringLiteral("0.50"));
    QCOMPARE(save.value(QStringLiteral("stabilization_fund_contribution_percent")), QStringLiteral("2.50"));
    QCOMPARE(save.value(QStringLiteral("end_period_type")), QStringLiteral("2"));
    QCOMPARE(save.value(QStringLiteral("continue_after_end_period")), QStringLiteral("1"));
    QCOMPARE(save.value(QStringLiteral("active")), QStringLiteral("1"));
    QCOMPARE(save.value(QStringLiteral("expenses_at_once")), QStringLiteral("0"));
}

// Excluded dates repeat every year, so only the month and the day count. The test adds, edits and
// removes entries through the picker, then checks the saved list and the picker function alone.
void TestHandling::excludedDatesByMonthAndDay()
{
    Env env;
    int picks = 0;
    QDate pick;
    const bool saved = RunEditor(otEdit, QStringLiteral("1"), [&](TfmTypeHandling& e) {
        // Loaded as sent: the month's name, ", " and the day as it came.
        if (e.listBonusDayIgnore->count() != 2
            || e.listBonusDayIgnore->item(0)->text() != ProgramLocale().standaloneMonthName(3) + QStringLiteral(", 5"))
            return int(QDialog::Rejected);
        // The editor is already running inside the first runner. This second one answers the date
        // pickers that its buttons open, choosing whatever `pick` holds at that moment.
        SetModalRunner([&](QDialog& dialog) {
            auto* picker = qobject_cast<TFmInputDate*>(&dialog);
            if (!picker)
                return int(QDialog::Rejected);
            ++picks;
            picker->calendar->setSelectedDate(pick);
            return int(QDialog::Accepted);
        });
        // The same day picked again (with its two-digit display) is not added twice, in any year.
        pick = QDate(2023, 3, 5);
        e.btnAddDateClick();
        // The loaded list holds 5 March and 29 February. Both are picked again in other years, the
        // first also with a differently written day ("05" for "5"), and the count must stay at 2.
        pick = QDate(2028, 2, 29);
        e.btnAddDateClick();
        if (e.listBonusDayIgnore->count() != 2)
            return int(QDialog::Rejected);
        pick = QDate(2025, 12, 31);
        e.btnAddDateClick();
        if (e.listBonusDayIgnore->count() != 3
            || e.listBonusDayIgnore->item(2)->text() != ProgramLocale().standaloneMonthName(12) + QStringLiteral(", 31"))
            return int(QDialog::Rejected);
        // Editing onto another entry's day keeps the list as it is; onto a free day replaces the item.
        e.listBonusDayIgnore->setCurrentRow(2);
        // Row 2 holds 31 December. Moving it to 5 March is refused because the first entry has
        // that day; moving it to 7 January succeeds and leaves 5 March, 29 February and 7 January.
        pick = QDate(2025, 3, 5);
        e.btnEditDateClick();
        pick = QDate(2025, 1, 7);
        e.btnEditDateClick();
        // Deleting row 1 removes 29 February, and the next deletion takes 5 March, leaving only 7
        // January.
        e.listBonusDayIgnore->setCurrentRow(1);
        e.btnDelDateClick();
        e.btnDelDateClick();   // the first item was chosen after the removal
        // This is 28 February, a day of its own beside the 29 February removed before, so it is
        // added and the saved list becomes "01:07;02:28".
        pick = QDate(2026, 2, 29 - 1);
        e.btnAddDateClick();
        return PressSave(e);
    });
    QVERIFY(saved);
    // Four additions and two edits each opened the picker once, including those whose result was
    // turned down as a duplicate.
    QCOMPARE(picks, 6);
    QCOMPARE(SaveOf(env).value(QStringLiteral("bonus_day_ignore")), QStringLiteral("01:07;02:28"));

    // A loaded 29 February saves as it came, whatever the current year.
    QVERIFY(RunEditor(otEdit, QStringLiteral("1"), [&](TfmTypeHandling& e) { return PressSave(e); }));
    // Entries are stored as month:day without a year, so 29 February never has to be a valid date
    // in the current one.
    QCOMPARE(SaveOf(env).value(QStringLiteral("bonus_day_ignore")), QStringLiteral("03:05;02:29"));
    QCOMPARE(TIgnoreDate({2, 29}).Stored(), QStringLiteral("02:29"));

    // The picker: cancelled, both outputs empty; picked, the date and the display text.
    SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
    QString date = QStringLiteral("05.03.2024"), display = QStringLiteral("x");
    QVERIFY(!GetStrDate(date, display));
    QVERIFY(date.isEmpty() && display.isEmpty());
    // Accepts only if the calendar already stands on 5 March 2024, which proves that the given
    // text was read and preselected.
    SetModalRunner([](QDialog& d) {
        auto* picker = qobject_cast<TFmInputDate*>(&d);
        return picker && picker->calendar->selectedDate() == QDate(2024, 3, 5) ? int(QDialog::Accepted)
                                                                               : int(QDialog::Rejected);
    });
    date = QStringLiteral("05.03.2024");
    QVERIFY(GetStrDate(date, display));
    QCOMPARE(date, QStringLiteral("05.03.2024"));
    QCOMPARE(display, ProgramLocale().standaloneMonthName(3) + QStringLiteral(", 05"));
    // Russian whatever the machine's locale, as the rest of the program.
    QCOMPARE(display, QStringLiteral("март, 05"));
    // A given text that is no date: nothing is shown and both outputs end empty.
    int opened = 0;
    SetModalRunner([&](QDialog&) { return ++opened, int(QDialog::Accepted); });
    // A text in the right form for a day that does not exist. It must be caught before the picker
    // opens, hence the counter that stays at 0.
    date = QStringLiteral("31.02.2024");
    QVERIFY(!GetStrDate(date, display));
    QCOMPARE(opened, 0);
    QVERIFY(date.isEmpty() && display.isEmpty());
}

// Looks for content that would be cut off on the right. Every page is brought forward in turn, and
// the width its content needs is compared with the width it has.
void TestHandling::everyPageFitsTheEditorsWidth()
{
    Env env;
    QStringList wide;
    RunEditor(otEdit, QStringLiteral("1"), [&](TfmTypeHandling& e) {
        e.show();
        // Widths are real only once the window is on the screen; a window that never appears is
        // itself recorded as a failure.
        if (!QTest::qWaitForWindowExposed(&e))
            wide << QStringLiteral("not shown");
        // The pages scroll up and down; a row or caption wider than the page would be cut at its right end.
        auto* pages = e.findChild<QTabWidget*>();
        for (int i = 0; pages && i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            // findChildren looks only below the page, so the page itself is added in case it is
            // the scroll area. If it is not, the cast gives null, and the loop skips it.
            QList<QScrollArea*> areas = pages->currentWidget()->findChildren<QScrollArea*>();
            areas << qobject_cast<QScrollArea*>(pages->currentWidget());
            for (QScrollArea* area : areas) {
                if (!area || !area->isVisible())
                    continue;
                const int needed = area->widget()->minimumSizeHint().width();
                if (needed > area->viewport()->width())
                    wide << QStringLiteral("%1: %2 of %3 px").arg(pages->tabText(i)).arg(needed).arg(area->viewport()->width());
            }
        }
        // The visit ends as a cancelled dialog, so nothing is saved. Findings are collected in
        // `wide` and checked afterwards, which lets one run report every page that is too wide.
        return int(QDialog::Rejected);
    });
    QVERIFY2(wide.isEmpty(), qPrintable(wide.join(QStringLiteral(", "))));
}

// A referral deduction for a series passport needs a routing value. Everything else is filled in
// first, so the empty routing box is the only thing left to stop the save.
void TestHandling::missingRoutingStopsTheSave()
{
    Env env;
    QColor colour;
    const bool saved = RunEditor(otAdd, QString(), [&](TfmTypeHandling& e) {
        e.edtName->setText(QStringLiteral("Без пути"));
        e.edtEndPeriod->setText(QStringLiteral("30"));
        e.cbEndPeriodType->setCurrentIndex(0);
        e.FWeekdayButtons.at(0)->setChecked(true);
        e.AddCurrencyRow().Curr->setCurrentIndex(0);
        auto& r = e.AddReferralRow();
        // A series passport given by hand with the routing box emptied again.
        r.Passport->setCurrentIndex(r.Passport->findData(QStringLiteral("0")));
        // Moving from "0" to "21" switches the routing box on and preselects its item at index 1.
        // It has to be emptied by hand below to reach the refused state.
        r.Passport->setCurrentIndex(r.Passport->findData(QStringLiteral("21")));
        if (!r.Path->isEnabled() || r.Path->currentIndex() != 1)
            return int(QDialog::Rejected);
        r.Path->setCurrentIndex(-1);
        const int result = PressSave(e);
        // The row's colour is read while the editor still exists; after RunEditor returns there is
        // no row to ask.
        colour = r.Row->palette().color(QPalette::Window);
        return result;
    });
    QVERIFY(!saved);
    QVERIFY(env.Sent(QStringLiteral("setparams_handling_type")).isEmpty());
    // The same colour as in the note beside it, which writes its bytes in the order blue, green,
    // red.
    QCOMPARE(colour, QColor(0xFF, 0xFF, 0xC4));   // $C4FFFF
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Для одного из реферальных отчислений не заполнено\n\rполе "
                                                     "\"При отсутствии такого паспорта в иерархии партнеров\".")});
}

// A refusal from the server, unlike one by the editor's own checks, comes after the request. There
// is one request, one box with the server's text, and the editor stays open with its values.
void TestHandling::refusedSaveKeepsTheEditor()
{
    Env env({"setparams_handling_type"});
    env.f.server->onCommand(QStringLiteral("setparams_handling_type"),
                            [](const RecordedRequest&) { return Answer::refusal(4, QStringLiteral("Тип занят")); });
    bool open = false;
    const bool saved = RunEditor(otEdit, QStringLiteral("1"), [&](TfmTypeHandling& e) {
        const int result = PressSave(e);
        // Recorded inside the runner, because the editor and its fields are gone once
        // GetTypeHandling returns.
        open = result != QDialog::Accepted && e.edtName->text() == QStringLiteral("Стандарт");
        return result;
    });
    QVERIFY(!saved);
    QVERIFY(open);
    QCOMPARE(env.Sent(QStringLiteral("setparams_handling_type")).size(), 1);
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Тип занят")});
}

// A number that does not read stops the save wherever its page of the tabs is, and that page comes forward.
void TestHandling::aWrongNumberOnAnotherPageStopsTheSave()
{
    // Each case names the page for the failure messages, the tab expected to come forward, a part
    // of the message and the step that types the wrong number.
    const struct
    {
        const char* page;
        int tab;
        QString caption;
        std::function<void(TfmTypeHandling&)> type;
    } cases[] = {
        {"currencies", 1, QStringLiteral("Минимальный вклад"),
         [](TfmTypeHandling& e) { e.AddCurrencyRow().AmountMin->setText(QStringLiteral("сто")); }},
        {"referrals", 2, QStringLiteral("Бонус"),
         [](TfmTypeHandling& e) { e.AddReferralRow().Bonus->setText(QStringLiteral("сто")); }},
    };
    for (const auto& c : cases) {
        // A fresh Env for each case, so the checks for no save and for a single box are not
        // disturbed by the case before.
        Env env;
        int shownTab = -1;
        const bool saved = RunEditor(otEdit, QStringLiteral("1"), [&](TfmTypeHandling& e) {
            c.type(e);
            // Goes back to the first tab before saving; otherwise the page with the error could
            // already be in front, and the jump to it would not be tested.
            e.pcMain->setCurrentIndex(0);
            const int result = PressSave(e);
            shownTab = e.pcMain->currentIndex();
            return result;
        });
        QVERIFY2(!saved, c.page);
        QVERIFY2(env.Sent(QStringLiteral("setparams_handling_type")).isEmpty(), c.page);
        QVERIFY2(env.Boxes().size() == 1 && env.Boxes().first().startsWith(QLatin1String("E:"))
                     && env.Boxes().first().contains(c.caption),
                 qPrintable(QLatin1String(c.page) + u':' + env.Boxes().join(u'|')));
        QVERIFY2(shownTab == c.tab, c.page);
    }
}

// A member's data fill the dialog, printing is enabled, and the application is checked through the
// texts on the prepared pages.
void TestHandling::membershipOfAMember()
{
    Env env;
    QDir().mkpath(env.f.api->PathReport);
    // QFile::copy does not overwrite, so a template left from an earlier run is removed first. The
    // printing under test reads the template from the report folder.
    QFile::remove(env.f.api->PathReport + TfmRegVelmora::TemplateName);
    QVERIFY(QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/") + TfmRegVelmora::TemplateName,
                        env.f.api->PathReport + TfmRegVelmora::TemplateName));
    TfmRegVelmora dialog;
    QVERIFY(dialog.LoadData());
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getparams_velmora")).last()), QStringList());
    QVERIFY(dialog.btnPrint->isEnabled());
    QCOMPARE(dialog.btnReg->text(), env.f.api->LangMsg.GetMessage(QStringLiteral("message373")));
    // The fields are found by object name, made of a prefix and the key in the answer: "name"
    // fills edt_name and "date_birth" fills dtp_date_birth.
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("edt_name"))->text(), QStringLiteral("Иванов Иван Иванович"));
    QCOMPARE(dialog.findChild<TDateField*>(QStringLiteral("dtp_date_birth"))->date(), QDate(1980, 5, 17));
    QCOMPARE(dialog.cbMiritalStatus->currentText(), QStringLiteral("Женат/замужем"));

    QStringList texts;
    int shown = 0;
    // Takes the place of the report window: it prepares the pages and collects the text of every
    // item. If preparing fails, it returns false with the reason in `err`, as the caller expects.
    env.f.api->Print->ShowReport = [&](TReport& report, QString& err) {
        ++shown;
        if (!report.Prepare(err))
            return false;
        for (int p = 0; p < report.PageCount(); ++p)
            for (const TReportPageItem& item : report.Page(p).items)
                texts << item.text;
        return true;
    };
    dialog.btnPrint->click();
    // The hook refers to `texts` and `shown`, so it is removed as soon as the click has returned.
    env.f.api->Print->ShowReport = nullptr;
    QCOMPARE(shown, 1);
    QVERIFY(env.Boxes().isEmpty());
    const QString reg = QStringLiteral("14.02.2024");
    QVERIFY2(texts.contains(reg + QStringLiteral(" г.")), qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(QStringLiteral("4510 123456")));
    QVERIFY(texts.contains(QStringLiteral("Женат/замужем")));
    QVERIFY(texts.contains(QStringLiteral("ОВД района Хамовники г. Москвы")));

    // Registration is not there yet: the error box says so.
    dialog.btnReg->click();
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Код не реализован!")});
}

// The answer says is_reg=0: printing is barred and the register button has its other caption. The
// short table also shows how the dialog treats missing values.
void TestHandling::membershipOfANonMember()
{
    Env env({"getparams_velmora"});
    env.f.server->onCommand(QStringLiteral("getparams_velmora"), [](const RecordedRequest&) {
        AnswerTable t;
        t.name = QStringLiteral("velmora");
        t.columns = {{QStringLiteral("param"), QStringLiteral("param")}, {QStringLiteral("value"), QStringLiteral("value")}};
        // One row per key. The telephone's -1 stands for no value and is shown as an empty field,
        // just like edt_work_name, whose key is not in the answer at all.
        t.rows = {{"name", "Петров Петр"}, {"tel", "-1"}, {"mirital_status", "Вдовец/вдова"}};
        Answer a;
        a.value(QStringLiteral("is_reg"), QStringLiteral("0"));
        a.tables.append(t);
        return a;
    });
    TfmRegVelmora dialog;
    QVERIFY(dialog.LoadData());
    QVERIFY(!dialog.btnPrint->isEnabled());
    QCOMPARE(dialog.btnReg->text(), env.f.api->LangMsg.GetMessage(QStringLiteral("message374")));
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("edt_name"))->text(), QStringLiteral("Петров Петр"));
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("edt_tel"))->text(), QString());
    QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("edt_work_name"))->text(), QString());
    // Date keys missing from the answer show today.
    QCOMPARE(dialog.findChild<TDateField*>(QStringLiteral("dtp_date_birth"))->date(), QDate::currentDate());
    QCOMPARE(dialog.findChild<TDateField*>(QStringLiteral("dtp_pasport_date_delivery"))->date(), QDate::currentDate());
    QCOMPARE(dialog.cbMiritalStatus->currentText(), QStringLiteral("Вдовец/вдова"));
}

// A refused load shows no dialog and returns false. The server's text comes in an information box
// here ("I:"), not in an error box as in the lists above.
void TestHandling::membershipRefused()
{
    Env env({"getparams_velmora"});
    env.f.server->onCommand(QStringLiteral("getparams_velmora"),
                            [](const RecordedRequest&) { return Answer::refusal(7, QStringLiteral("Нет доступа")); });
    int shown = 0;
    SetModalRunner([&](QDialog&) {
        ++shown;
        return int(QDialog::Rejected);
    });
    QVERIFY(!ShowRegVelmora());
    QCOMPARE(shown, 0);
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("I:Нет доступа")});
}

// Two separate checks: a types list that cannot be loaded opens no window, and the row menu of the
// transfers copies from the current row.
void TestHandling::typesListFailureAndRowMenu()
{
    Env env({"getlist_handling_type"});
    env.f.server->onCommand(QStringLiteral("getlist_handling_type"),
                            [](const RecordedRequest&) { return Answer::refusal(5, QStringLiteral("Нет доступа")); });
    // The list cannot be loaded: no dialog, false.
    QVERIFY(!GetHandlingListTariffs());
    // Looks at the windows themselves because no modal runner is installed here to notice a dialog
    // that was opened.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!w->isVisible());
    QCOMPARE(env.Boxes(), QStringList{QStringLiteral("E:Нет доступа")});

    // The transfers' row menu copies the name and the ID.
    struct Probe : TfmHandlingList
    {
        using TfmHandlingList::TfmHandlingList;
        QMenu* Menu() { return PopupMenu(); }
    };
    Probe screen(nullptr);
    QVERIFY(screen.HasRows());
    // The first entry of the row menu is a submenu, whose first action copies the name and whose
    // second copies the user's ID. Both come from the first transfer of the fixture, the current
    // one after loading.
    QMenu* copy = screen.Menu()->actions().first()->menu();
    QCOMPARE(screen.Menu()->actions().first()->text(), QStringLiteral("Копировать"));
    copy->actions().at(0)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Иванов Иван Иванович"));
    copy->actions().at(1)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("100000000000011"));
}

// The registry is shared by the whole process. It is emptied first, so that only this registration
// can satisfy the checks, and emptied again so that later tests start without these openers.
void TestHandling::openersAreRegistered()
{
    Env env;
    Openers().Clear();
    RegisterHandlingOpeners();
    QVERIFY(Openers().HasScreen(QStringLiteral("TfmHandlingList")));
    QVERIFY(Openers().HasDialog(QStringLiteral("TfmRegVelmora")));
    Openers().Clear();
}

BREVANTO_QTEST(TestHandling)

} // namespace tst_Handling

#include "tst_Handling.moc"
