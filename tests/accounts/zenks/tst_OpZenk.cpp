// The accounts screen and the entries screen against the stand-in: what the filters send, the buttons and
// the row menu that follow a list, rename and delete, the tariff screens' stops, and the entries export read
// back with xlrd.

#include "accounts/zenks/OpZenk.h"
#include "accounts/zenks/ZenkTransacts.h"
#include "core/answers/AnswerParser.h"
#include "core/dictionaries/LocalData.h"
#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/dialogs/CheckListCombo.h"
#include "shell/dialogs/DateField.h"
#include "shell/dialogs/OneValueDialogs.h"
#include "tests/standin/AccountsHandlers.h"
#include "tests/support/FormLoad.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_OpZenk {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;
using testsupport::RequestsOf;

namespace {

// Parameter names left out of the comparisons below. The tests compare a request's remaining
// parameters as an exact list, so a name sent along with the commands but missing here would turn
// up in those lists and fail them.
const QStringList kChannel{"cmd", "ext_transact", "device_fingerprint", "login", "password", "mac_address"};

// Keeps the request's own order, so a comparison checks the sequence of parameters as well as
// their values. A request holding login, then sort=pref_num, then curr=-1 comes out as
// {"sort=pref_num", "curr=-1"}.
QStringList OwnParams(const RecordedRequest& r)
{
    QStringList own;
    for (const auto& [name, value] : r.params)
        if (!kChannel.contains(name))
            own << name + u'=' + value;
    return own;
}

QByteArray ReadFixture(const QString& relative)
{
    QFile f(QDir(standin::Server::fixturesFolder()).filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Cells are matched to columns by position, so each row must give account, name, currency, tariff
// code and status in that order. Zenks({}) is still a successful answer with a table and no rows,
// which the screen treats differently from a refusal.
Answer Zenks(const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = QStringLiteral("zenks");
    for (const char* c : {"zenk", "name", "curr", "tariff_code", "stat"})
        t.columns.append({QLatin1String(c), QLatin1String(c)});
    t.rows = rows;
    Answer a;
    a.tables.append(t);
    return a;
}

// Must be created before any screen, because a screen may fetch while it is being built and needs
// the login, the dictionaries and the handlers in place by then. Tests declare it first, so C++
// also destroys it last and the message service is still set while the screens go away.
struct Env
{
    // `own`: commands the test answers itself (a fixture would take precedence over its handler).
    explicit Env(bool keywords = true, const QStringList& own = {})
    {
        // A failed login only prints a warning. The test goes on and fails later at its own
        // checks, so look for this warning first when many tests break at once.
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            qWarning("%s", qPrintable(reason));
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        // Passing false leaves both keyword tables unfilled, which is how the fallback list of
        // statuses is tested. They also stay unfilled if the answer can't be parsed into a result.
        if (keywords) {
            IResultCMDPtr res;
            QString err;
            ParseXML(QStringLiteral("getlist_keywords"), nullptr, QString(),
                     ReadFixture(QStringLiteral("standin/dictionaries/getlist_keywords.xml")), res, err);
            if (res) {
                res->GetTableByName(QStringLiteral("keywords_group"), f.api->Keywords, err);
                res->GetTableByName(QStringLiteral("keywords_values"), f.api->KeywordsVal, err);
            }
        }
        f.server->onCommandFixture(QStringLiteral("getlist_curr"), QStringLiteral("standin/dictionaries/getlist_curr.xml"));
        // A command named in `own` gets no fixture here. Until the test installs its handler,
        // nothing in this constructor sets up a list of accounts for it.
        if (!own.contains(QStringLiteral("getlist_zenk")))
            f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
        // The demo's entries: those of the asked account and statuses.
        standin::installAccountsHandlers(*f.server);
        // The command name is also the file name: del_zenk is answered from
        // standin/accounts/del_zenk.xml.
        for (const char* cmd : {"del_zenk", "rename_zenk"})
            if (!own.contains(QLatin1String(cmd)))
                f.server->onCommandFixture(QLatin1String(cmd), QStringLiteral("standin/accounts/") + QLatin1String(cmd)
                                                               + QStringLiteral(".xml"));
        f.server->onCommandFixture(QStringLiteral("getlist_tariff"), QStringLiteral("standin/services/getlist_tariff.xml"));
    }
    // Both settings outlive a single test. The runners installed below capture the test's local
    // variables by reference, so one left in place would refer to variables that no longer exist.
    ~Env()
    {
        SetModalRunner({});
        ui::setMessageService(nullptr);
    }
    // Returns every recorded request for one command since this Env started. Tests take the size
    // before an action and compare it afterwards, or read last() for the newest request.
    QList<RecordedRequest> Sent(const QString& cmd) const { return RequestsOf(*f.server, cmd); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// The row menu as the screen offers it.
struct Probe : TfmOpZenk
{
    using TfmOpZenk::TfmOpZenk;
    // A null result means that no menu is offered. The call also settles which actions are enabled
    // for the current row, so tests move to the row first, call this, and only then read an
    // action's state.
    QMenu* Menu() { return PopupMenu(); }
};

// Finds the row by account number so that the tests don't depend on the order of the list. The
// result goes straight to SetRecNo.
int RowOf(const TListScreen& screen, const QString& zenk)
{
    return screen.FindRow(QStringLiteral("zenk"), zenk);
}

} // namespace

class TestOpZenk : public QObject
{
    Q_OBJECT
private slots:
    void currencyFilterIsSent();
    void buttonsAndMenuFollowTheList();
    void contractPrintFollowsTheStatus();
    void renameThenFetch();
    void deleteThenFetch();
    void tariffScreensStop();
    void createThenFetchAndEntriesWindow();
    void entriesStatusCodes();
    void entriesStatusesWithoutDictionary();
    void entriesExportReadBack();
    void openersAreRegistered();
};

// Follows the mark through a full cycle: clear after the first fetch, set once the chosen currency
// differs from the one fetched, clear again after the button has fetched with the new filter.
void TestOpZenk::currencyFilterIsSent()
{
    Env env;
    TfmOpZenk screen(nullptr);
    testsupport::Loaded(screen);
    // The screen fetches once on creation, with the "all" item chosen.
    QCOMPARE(env.Sent(QStringLiteral("getlist_zenk")).size(), 1);
    const RecordedRequest first = env.Sent(QStringLiteral("getlist_zenk")).first();
    QCOMPARE(first.path, QStringLiteral("/semtra/zenk.py"));
    QCOMPARE(OwnParams(first), (QStringList{"sort=pref_num", "curr=-1"}));
    QCOMPARE(ComboGetValue(screen.cbZenk), QStringLiteral("-1"));
    QVERIFY(!screen.ShowMarked());

    ComboSetValue(screen.cbZenk, QStringLiteral("840"));
    QVERIFY(screen.ShowMarked());
    screen.btnShow->click();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_zenk")).last()), (QStringList{"sort=pref_num", "curr=840"}));
    QVERIFY(!screen.ShowMarked());
}

// Takes one screen through three states in turn: refused, fetched but empty, and filled. The order
// matters, because WasShow must still be false for the first group of checks.
void TestOpZenk::buttonsAndMenuFollowTheList()
{
    Env env(true, {"getlist_zenk"});
    // A refused first fetch: nothing listed, the menu stays shut and the tariff view does nothing.
    env.f.server->onCommand(QStringLiteral("getlist_zenk"),
                            [](const RecordedRequest&) { return Answer::refusal(5, QStringLiteral("Нет доступа")); });
    // Built after the refusing handler is installed, since the screen sends its first fetch on
    // creation.
    Probe screen(nullptr);
    QVERIFY(!screen.WasShow());
    QVERIFY(!screen.btnDelZenk->isEnabled());
    QVERIFY(!screen.btnRenameZenk->isEnabled());
    QVERIFY(screen.Menu() == nullptr);
    // Drops the boxes shown so far, so that the empty list below speaks for the tariff click
    // alone.
    env.messages->shown.clear();
    TListScreen::Guard([&] { screen.TariffPercentsClick(); });
    QVERIFY(env.messages->shown.isEmpty());

    // An empty list: fetched, but delete and rename stay disabled.
    env.f.server->onCommand(QStringLiteral("getlist_zenk"), [](const RecordedRequest&) { return Zenks({}); });
    // An empty answer still counts as a fetch: Refresh returns true and WasShow turns true. That
    // opens the menu, while delete and rename depend on there being rows.
    QVERIFY(screen.Refresh());
    QVERIFY(screen.WasShow());
    QVERIFY(!screen.btnDelZenk->isEnabled());
    QVERIFY(!screen.btnRenameZenk->isEnabled());
    QVERIFY(screen.Menu() != nullptr);
    // With no row there is no account to ask about, so the click must leave the number of entry
    // requests unchanged.
    const int fetches = env.Sent(QStringLiteral("getlist_finoperation_entry")).size();
    screen.TransactsClick();
    QCOMPARE(env.Sent(QStringLiteral("getlist_finoperation_entry")).size(), fetches);

    // Rows: both enabled.
    env.f.server->onCommandFixture(QStringLiteral("getlist_zenk"), QStringLiteral("standin/users/getlist_zenk.xml"));
    QVERIFY(screen.Refresh());
    QVERIFY(screen.btnDelZenk->isEnabled());
    QVERIFY(screen.btnRenameZenk->isEnabled());
    // Separators are written as "-" so that the grouping of the menu is compared along with its
    // texts and order.
    QStringList items;
    for (QAction* a : screen.Menu()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"Проценты комиссии по тарифу", "Изменить тариф",
                                 "Копировать номер счета в буфер обмена", "-", "Создать счет", "Удалить счет",
                                 "Переименовать счет", "Обновить данные", "-", "Распечатать договор", "-",
                                 "Проводки по счету"}));
}

// Three rows cover the rule: "Активный" leaves printing disabled, while "кредитный" and
// "Кредитный" both enable it. The last two differ only in a Cyrillic capital, so a comparison that
// folds case for Latin letters alone would fail here.
void TestOpZenk::contractPrintFollowsTheStatus()
{
    Env env(true, {"getlist_zenk"});
    Probe screen(nullptr);
    struct Case
    {
        const char* zenk;
        bool enabled;
    };
    // "Кредитный" is the language file's "creditly"; the match ignores case.
    env.f.server->onCommand(QStringLiteral("getlist_zenk"), [](const RecordedRequest&) {
        return Zenks({{"40817810000000000001", "Расчетный", "RUB", "1", "Активный"},
                      {"45506810000000000003", "Кредит", "RUB", "3", "кредитный"},
                      {"45506810000000000009", "Кредит 2", "RUB", "3", "Кредитный"}});
    });
    QVERIFY(screen.Refresh());
    for (const Case& c : {Case{"40817810000000000001", false}, Case{"45506810000000000003", true},
                          Case{"45506810000000000009", true}}) {
        // The row has to be current before Menu() is called, because the enabled state is read for
        // that row.
        screen.DataSet()->SetRecNo(RowOf(screen, QLatin1String(c.zenk)));
        QVERIFY(screen.Menu());
        QCOMPARE(screen.mnuPrintContract->isEnabled(), c.enabled);
    }
}

// Checks the request, the message, the fetch that follows and the row that stays current, then
// repeats the click with a cancelled dialog.
void TestOpZenk::renameThenFetch()
{
    Env env;
    TfmOpZenk screen(nullptr);
    testsupport::Loaded(screen);
    const QString zenk = QStringLiteral("40817840000000000002");
    screen.DataSet()->SetRecNo(RowOf(screen, zenk));
    QString oldShown, caption;
    // The runner takes the place of showing the dialog: it reads and fills the input and returns
    // the result. The cast is unchecked, so while this runner is installed the screen may open no
    // dialog other than TFmInput.
    SetModalRunner([&](QDialog& d) {
        auto& input = static_cast<TFmInput&>(d);
        oldShown = input.edtInput->text();
        caption = d.windowTitle();
        input.edtInput->setText(QStringLiteral("Поездки"));
        return int(QDialog::Accepted);
    });
    // Counted after the first load, so the one extra request found below belongs to the rename.
    const int fetches = env.Sent(QStringLiteral("getlist_zenk")).size();
    screen.btnRenameZenk->click();
    QCOMPARE(oldShown, QStringLiteral("Долларовый"));
    QCOMPARE(caption, QStringLiteral("Новое название счета"));
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("rename_zenk")).last()),
             (QStringList{"hide=1", "zenk=" + zenk, "name=Поездки"}));
    QCOMPARE(env.Sent(QStringLiteral("getlist_zenk")).size(), fetches + 1);
    QCOMPARE(env.messages->lastText(), QStringLiteral("Счет переименован."));
    QCOMPARE(screen.CurrentValue(QStringLiteral("zenk")), zenk);   // the row stays current

    // Cancelled: nothing sent.
    SetModalRunner([](QDialog&) { return int(QDialog::Rejected); });
    screen.btnRenameZenk->click();
    QCOMPARE(env.Sent(QStringLiteral("rename_zenk")).size(), 1);
}

// The list comes from a fixture file, so the test counts the new fetch and doesn't look for the
// account to be gone from the list.
void TestOpZenk::deleteThenFetch()
{
    Env env(true, {"del_zenk"});
    // The first deletion goes through, the next is refused.
    auto deletions = std::make_shared<int>(0);
    // The lambda holds its own share of the counter, so the counter lives as long as the handler
    // does. The post-increment returns 0 for the first call, which succeeds, and 1 for the second,
    // which is refused.
    env.f.server->onCommand(QStringLiteral("del_zenk"), [deletions](const RecordedRequest&) {
        if ((*deletions)++ > 0)
            return Answer::refusal(3, QStringLiteral("Счет не пуст"));
        Answer a = Answer::success();
        a.resultText = QStringLiteral("Счет удален.");
        return a;
    });
    TfmOpZenk screen(nullptr);
    testsupport::Loaded(screen);
    const QString zenk = QStringLiteral("45506810000000000003");
    screen.DataSet()->SetRecNo(RowOf(screen, zenk));
    const int fetches = env.Sent(QStringLiteral("getlist_zenk")).size();
    screen.btnDelZenk->click();
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("del_zenk")).last()), (QStringList{"zenk=" + zenk}));
    QCOMPARE(testsupport::Boxes(*env.messages).last(), QStringLiteral("I:Счет удален."));
    QCOMPARE(env.Sent(QStringLiteral("getlist_zenk")).size(), fetches + 1);
    // Unlike a rename, which keeps its row current, a deletion leaves the list on the first record
    // after fetching again.
    QCOMPARE(screen.DataSet()->RecNo(), 0);

    // A refusal keeps the list as it was and fetches nothing.
    screen.btnDelZenk->click();
    QCOMPARE(testsupport::Boxes(*env.messages).last(), QStringLiteral("E:Счет не пуст"));
    QCOMPARE(env.Sent(QStringLiteral("getlist_zenk")).size(), fetches + 1);
}

// Tariff code "2" converts to a number and gets as far as the view's own stop, while "x1" already
// fails in the conversion. The two different messages show which of the steps ended the click.
void TestOpZenk::tariffScreensStop()
{
    Env env(true, {"getlist_zenk"});
    TfmOpZenk screen(nullptr);
    testsupport::Loaded(screen);
    struct Case
    {
        const char* code;
        const char* said;
    };
    // The view stops before it opens; a code that is not a number stops it earlier with its own reason.
    env.f.server->onCommand(QStringLiteral("getlist_zenk"), [](const RecordedRequest&) {
        return Zenks({{"40817810000000000001", "Расчетный", "RUB", "2", "Активный"},
                      {"40817810000000000002", "Другой", "RUB", "x1", "Активный"}});
    });
    QVERIFY(screen.Refresh());
    for (const Case& c : {Case{"40817810000000000001", "E:Code not implement."},
                          Case{"40817810000000000002", "E:'x1' не является целым числом"}}) {
        screen.DataSet()->SetRecNo(RowOf(screen, QLatin1String(c.code)));
        // The click runs through Guard, as in the other checks of a stop, and the reason is then
        // read from the last message box.
        TListScreen::Guard([&] { screen.TariffPercentsClick(); });
        QCOMPARE(testsupport::Boxes(*env.messages).last(), QString::fromUtf8(c.said));
    }

    // The tariff list: fetched on show, four columns; choosing and the rates are not there yet.
    TfmOpTariffList list;
    // Selecting mode decides what the menu offers first: with it on, mnuApply is visible and the
    // default action; with it off, mnuApply is hidden and mnuPercents becomes the default. Both
    // directions are checked on the same list.
    list.SetSelecting(true, QStringLiteral("40817810000000000001"));
    QVERIFY(list.mnuApply->isVisible());
    QCOMPARE(list.pmTariffs->defaultAction(), list.mnuApply);
    QVERIFY(list.Refresh());
    QCOMPARE(env.Sent(QStringLiteral("getlist_tariff")).last().path, QStringLiteral("/semtra/options.py"));
    QVERIFY(OwnParams(env.Sent(QStringLiteral("getlist_tariff")).last()).isEmpty());
    // Grid rows and columns count from 0, so item(1, 3) is the fourth column of the second tariff.
    // Its amount is shown with a decimal comma.
    QCOMPARE(list.grid->rowCount(), 2);
    QCOMPARE(list.grid->item(1, 1)->text(), QStringLiteral("Партнёрский"));
    QCOMPARE(list.grid->item(1, 2)->text(), QStringLiteral("Для агентов и дилеров"));
    QCOMPARE(list.grid->item(1, 3)->text(), QStringLiteral("990,00"));
    list.grid->setCurrentCell(1, 0);
    TListScreen::Guard([&] { list.DoubleClick(); });
    QCOMPARE(testsupport::Boxes(*env.messages).last(), QStringLiteral("E:Код не реализован"));
    TListScreen::Guard([&] { list.PrintPercentsClick(); });
    QCOMPARE(testsupport::Boxes(*env.messages).last(), QStringLiteral("E:Code not implement."));
    list.SetSelecting(false, QString());
    QCOMPARE(list.pmTariffs->defaultAction(), list.mnuPercents);
    QVERIFY(!list.mnuApply->isVisible());
    // Cleared first so that comparing the whole list below proves the double click gives exactly
    // one box.
    env.messages->shown.clear();
    TListScreen::Guard([&] { list.DoubleClick(); });
    QCOMPARE(testsupport::Boxes(*env.messages), QStringList{"E:Код не реализован"});
}

// Two independent flows on one screen: creating an account through the dialog, then opening the
// entries of a chosen row.
void TestOpZenk::createThenFetchAndEntriesWindow()
{
    Env env;
    env.f.server->onCommandFixture(QStringLiteral("create_zenk"), QStringLiteral("standin/accounts/create_zenk.xml"));
    // Offers a single account type, so the dialog can be confirmed without a choice being made in
    // the test.
    env.f.server->onCommand(QStringLiteral("getlist_typezenk"), [](const RecordedRequest&) {
        AnswerTable t;
        t.columns = {{QStringLiteral("type"), QStringLiteral("type")}, {QStringLiteral("pref"), QStringLiteral("pref")},
                     {QStringLiteral("descript"), QStringLiteral("descript")}};
        t.rows = {{"1", "40817", "Счет лица"}};
        Answer a;
        a.tables.append(t);
        return a;
    });
    TfmOpZenk screen(nullptr);
    testsupport::Loaded(screen);
    const int fetches = env.Sent(QStringLiteral("getlist_zenk")).size();
    QString title;
    // Presses the dialog's own button and returns the result the dialog set itself, so its checks
    // and its request really run. If no button had the name btnCreate, nothing would be sent and
    // the count of create_zenk requests would fail.
    SetModalRunner([&](QDialog& d) {
        title = d.windowTitle();
        if (auto* create = d.findChild<QPushButton*>(QStringLiteral("btnCreate")))
            create->click();
        return d.result();
    });
    screen.btnAddZenk->click();
    QCOMPARE(title, QStringLiteral("Создание счета"));
    QCOMPARE(env.Sent(QStringLiteral("create_zenk")).size(), 1);
    QCOMPARE(env.Sent(QStringLiteral("getlist_zenk")).size(), fetches + 1);

    // No entries tab: a window of its own, loaded for the row's account.
    const QString zenk = QStringLiteral("40817840000000000002");
    screen.DataSet()->SetRecNo(RowOf(screen, zenk));
    screen.mnuTransacts->trigger();
    TfmZenkTransacts* window = nullptr;
    // Triggering the action returns nothing, so the window is searched for among the application's
    // top-level widgets by its type.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<TfmZenkTransacts*>(top))
            window = w;
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("История баланса"));
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_finoperation_entry")).last()).first(), "zenk=" + zenk);
    // The period offered by default ends today and begins seven days earlier: on 12 March it would
    // start on 5 March.
    QCOMPARE(window->dtpEnd->date(), QDate::currentDate());
    QCOMPARE(window->dtpBegin->date(), QDate::currentDate().addDays(-7));
    // Deleted by the test so that the window doesn't stay among the top-level widgets, or outlive
    // the Env it was loaded from.
    delete window;
}

// Covers how ticks become the "done" parameter: one ticked by default, none ticked, and two ticked
// out of order.
void TestOpZenk::entriesStatusCodes()
{
    Env env;
    TfmZenkTransacts screen(nullptr);
    QVERIFY(screen.cbStatus->isEnabled());
    QCOMPARE(screen.clbStatus->count(), 4);
    QCOMPARE(screen.StatusCodes(), QStringLiteral("1"));   // "Успешные" ticked to begin with
    QVERIFY(env.Sent(QStringLiteral("getlist_finoperation_entry")).isEmpty());   // not loaded before "Показать"

    // Arguments are addressed by the names of the controls. The dates come with a time of day, but
    // only the date is sent: 5 March 2024, 10:00 becomes date_start=2024-03-05.
    screen.ApplyArgs({{QStringLiteral("edtAccount"), QStringLiteral("40817810000000000001")},
                      {QStringLiteral("dtpBegin"), QDateTime(QDate(2024, 3, 5), QTime(10, 0))},
                      {QStringLiteral("dtpEnd"), QDateTime(QDate(2024, 3, 12), QTime(10, 0))}});
    // Clears the default tick too, so the list goes from one status to none and the button is
    // marked as waiting for a fetch.
    for (int i = 0; i < screen.clbStatus->count(); ++i)
        screen.clbStatus->item(i)->setCheckState(Qt::Unchecked);
    QVERIFY(screen.ShowMarked());
    screen.btnShow->click();
    const RecordedRequest sent = env.Sent(QStringLiteral("getlist_finoperation_entry")).last();
    QCOMPARE(sent.path, QStringLiteral("/semtra/statistics.py"));
    // None ticked: every code of the list, never an empty "done".
    QCOMPARE(OwnParams(sent), (QStringList{"zenk=40817810000000000001", "done=0,1,-2,-3", "date_start=2024-03-05",
                                           "date_end=2024-03-12"}));
    // With every status asked for, the account has six entries. The export test below keeps the
    // default tick and gets three.
    QCOMPARE(screen.DataSet()->RecordCount(), 6);
    QVERIFY(!screen.ShowMarked());

    // Ticked in reverse on purpose: the codes come out in the order of the list, "0,-2", and not
    // in the order of ticking.
    screen.clbStatus->item(2)->setCheckState(Qt::Checked);
    screen.clbStatus->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(screen.StatusCodes(), QStringLiteral("0,-2"));
}

// Without the keyword tables the screen falls back to four statuses of its own, disables the combo
// and reports a single error. The codes are the same as with the dictionary, so requests stay
// valid.
void TestOpZenk::entriesStatusesWithoutDictionary()
{
    Env env(false);
    TfmZenkTransacts screen(nullptr);
    QVERIFY(!screen.cbStatus->isEnabled());
    QStringList items;
    // Joins each item's text with the code kept in its user data, so that a right label on a wrong
    // code would still fail.
    for (int i = 0; i < screen.clbStatus->count(); ++i)
        items << screen.clbStatus->item(i)->text() + u'=' + screen.clbStatus->item(i)->data(Qt::UserRole).toString();
    QCOMPARE(items, (QStringList{"В обработке=0", "Успешные=1", "Отказанные (-2)=-2", "Аннулированные (-3)=-3"}));
    QCOMPARE(env.messages->shown.size(), 1);
    QCOMPARE(env.messages->shown.first().kind, ui::MessageKind::Error);
}

// Writes a real file and reads it back with another program's library, which checks the format
// itself and not just that a file appeared.
void TestOpZenk::entriesExportReadBack()
{
    Env env;
    TfmZenkTransacts screen(nullptr);
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("a.xls"));
    // Nothing listed yet: the information box, no file asked for.
    env.messages->files.enqueue(chosen);
    // The path queued above is used up only when a file is asked for. It is still queued after
    // this click, which proves that no file was requested, and the second export then takes it.
    screen.btnExport->click();
    QCOMPARE(env.messages->lastText(), QStringLiteral("Отсутствуют данные для выгрузки."));
    QCOMPARE(env.messages->files.size(), 1);

    screen.edtAccount->setText(QStringLiteral("40817810000000000001"));
    QVERIFY(screen.Refresh());
    screen.btnExport->click();
    // Lists the whole temporary folder, so a wrong name or an extra file left beside the export
    // would fail as well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.xls")});

    QProcess probe;
    // A separate run that only imports xlrd. It lets a machine without the module fail with a
    // clear reason, before the reading script could fail for the same cause.
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    QVERIFY2(probe.waitForFinished(30000) && probe.exitCode() == 0,
             "/usr/bin/python3 has no xlrd: python3-xlrd is missing (scripts/install-deps installs it)");
    // Prints the first sheet as a JSON array of rows, each an array of cell values, which Qt can
    // parse directly.
    const char* script = R"(
import json, sys, xlrd
sh = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
json.dump([[c.value for c in sh.row(r)] for r in range(sh.nrows)], sys.stdout)
)";
    QProcess p;
    // The arguments go to the process as a list, with no shell between, so the path needs no
    // quoting. With -c, Python puts the first argument after the script into sys.argv[1].
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), chosen});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    QCOMPARE(rows.size(), 4);   // titles and the account's three successful entries ("Успешные" ticked)
    QStringList titles;
    for (const QJsonValue& v : rows[0].toArray())
        titles << v.toString();
    QVERIFY(titles.contains(QStringLiteral("Корр. счет")));
    QVERIFY(titles.contains(QStringLiteral("Описание")));
    // Joins all cells into one text, so the search doesn't depend on which column holds a value.
    // The "|" keeps the ends of two neighbouring cells from forming a match together.
    QString flat;
    for (const QJsonValue& row : rows)
        for (const QJsonValue& v : row.toArray())
            flat += v.toVariant().toString() + u'|';
    QVERIFY(flat.contains(QStringLiteral("Оплата услуг связи")));
    QVERIFY(flat.contains(QStringLiteral("47422810000000000007")));
}

// The registry is shared by the whole process. It is emptied first, so that whatever is found
// comes from this registration, and emptied again at the end for the tests that follow.
void TestOpZenk::openersAreRegistered()
{
    Env env;
    Openers().Clear();
    RegisterOpZenkOpeners();
    QVERIFY(Openers().HasScreen(QStringLiteral("TfmOpZenk")));
    QVERIFY(Openers().HasDialog(QStringLiteral("CreateSpecialKey")));
    // The users' accounts dialog opens the entries in a window of its own and presses "Показать" by name.
    QWidget window;
    TChildForm* screen = Openers().Screen(QStringLiteral("TfmZenkTransacts"))(
        nullptr, &window,
        {{QStringLiteral("edtAccount"), QStringLiteral("40817810000000000001")},
         {QStringLiteral("dtpBegin"), QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
         {QStringLiteral("dtpEnd"), QDateTime(QDate(2024, 3, 8), QTime(0, 0))}});
    QVERIFY(screen);
    // Found by object name, as the calling dialog does it, so renaming the button in the screen
    // would break that caller without any compile error.
    auto* show = screen->findChild<QPushButton*>(QStringLiteral("btnShow"));
    QVERIFY(show);
    show->click();
    // The parameters are zenk, done, date_start and date_end. mid(0, 1) takes the first and mid(2)
    // the two dates, so the status codes at index 1 are left out of this test.
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_finoperation_entry")).last()).mid(0, 1),
             QStringList{"zenk=40817810000000000001"});
    QCOMPARE(OwnParams(env.Sent(QStringLiteral("getlist_finoperation_entry")).last()).mid(2),
             (QStringList{"date_start=2024-03-01", "date_end=2024-03-08"}));
    Openers().Clear();
}

BREVANTO_QTEST(TestOpZenk)

} // namespace tst_OpZenk

#include "tst_OpZenk.moc"
