// The list loaders: combo boxes, check lists and maps filled on line, and the account list in the background.
#include "core/dictionaries/LoadDB.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/dmApi.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/core/WorkerKeyLogin.h"
#include "tests/support/ComboItems.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QtTest>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_LoadDB {

using namespace standin;

namespace {

// Builds one table in which the column order fixes the meaning of each row: rows must list
// account, currency, balance and name in that order, as nothing here checks their length.
AnswerTable Accounts(const QList<QStringList>& rows)
{
    AnswerTable t;
    t.name = QStringLiteral("zenk");
    for (const char* c : {"zenk", "curr", "summ", "name"})
        t.columns.append({QString::fromLatin1(c), QString::fromLatin1(c)});
    t.rows = rows;
    return t;
}

// Wraps the rows in an answer whose status is left at its default, which the loaders take as
// success. An empty list still gives a table with columns, which differs from an answer with no
// table.
Answer AccountAnswer(const QList<QStringList>& rows)
{
    Answer a;
    a.tables.append(Accounts(rows));
    return a;
}

// Balances are written with a decimal point as the server sends them, while the tests expect a
// comma in the item texts, so these rows also cover the formatting: 150.00 becomes 150,00.
const QList<QStringList> kTwoAccounts = {{"R100", "RUB", "150.00", "Основной"}, {"U200", "USD", "7.50", "Валютный"}};


} // namespace

// Runs the account, program, support, registration and status loaders against a scripted test
// server and checks what was sent, what landed in the widget and which boxes were shown. A handler
// set with onCommand answers every request for its command; steps queued with script come first
// and are used up one by one. Background loads need the event loop to deliver, so those tests wait
// through the QTRY macros before looking at the result.
class TestLoadDB : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;
    // Owns the server and the api of one test. It is built anew in init and dropped in cleanup, so
    // no recorded request or queued step leaks into the next test.
    std::unique_ptr<testsupport::ServiceFixture> m_f;

    // Both accessors dereference the fixture, so they are valid only between init and cleanup.
    Server& server() { return *m_f->server; }
    TLoadDB& loader() { return *m_f->api->LoadDB; }

    // Answers the own and the subdealer command alike, so a test learns which one the loader
    // picked from the recorded request and not from a missing answer.
    void serveAccounts(const QList<QStringList>& rows)
    {
        // The rows are captured by value because the handler runs on later requests, when the
        // caller's list may be gone.
        for (const char* cmd : {"getlist_zenk", "sub_getlist_zenk"})
            server().onCommand(QString::fromLatin1(cmd), [rows](const RecordedRequest&) { return AccountAnswer(rows); });
    }

    // Until every background account worker has delivered and gone.
    static void waitForWorkers() { QTRY_COMPARE_WITH_TIMEOUT(TThreadListZenk::Running(), 0, 20000); }

private slots:
    // The recorder goes in before the fixture and the login, so a box raised during either is
    // recorded too. When the login check fails, Qt Test skips the test function itself.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_f = std::make_unique<testsupport::ServiceFixture>();
        QString reason;
        // The login goes through a key file; the background test later checks that the worker's
        // own request carries a good password and a client subject.
        QVERIFY2(testsupport::LogInWithKeyFile(*m_f, reason), qPrintable(reason));
    }
    void cleanup()
    {
        // Workers use the server and the api, so they have to be gone before the fixture is
        // destroyed in the next step.
        waitForWorkers();
        m_f.reset();
        ui::setMessageService(nullptr);
    }

    // An empty uid or summ stands for an argument the caller does not give. A uid alone switches
    // both the path and the command; a balance filter changes neither.
    void accountsComeFromTheCommandOfTheUser_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("summ");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("cmd");
        QTest::newRow("own") << QString() << QString() << "/semtra/zenk.py" << "getlist_zenk";
        QTest::newRow("own with balance") << QString() << "100" << "/semtra/zenk.py" << "getlist_zenk";
        QTest::newRow("subdealer") << "100200300400500" << QString() << "/semtra/subdealer.py"
                                   << "sub_getlist_zenk";
    }
    void accountsComeFromTheCommandOfTheUser()
    {
        QFETCH(QString, uid);
        QFETCH(QString, summ);
        QFETCH(QString, path);
        QFETCH(QString, cmd);
        serveAccounts(kTwoAccounts);
        QComboBox combo;
        QString err;
        // The last two arguments ask for the item for all accounts and for a load at once, so the
        // combo box can be checked right after the call.
        QVERIFY(loader().LoadZenks(&combo, err, summ, QStringLiteral("-1"), uid, QStringLiteral("==ВСЕ=="), true, false));
        const RecordedRequest request = server().requests().last();
        QCOMPARE(request.path, path);
        QCOMPARE(request.cmd(), cmd);
        QCOMPARE(request.param(QStringLiteral("stat_code")), QStringLiteral("-1"));
        // An empty argument must be left out of the request altogether, not sent as a blank
        // parameter; has() tells the two apart where param() would give an empty text for both.
        QCOMPARE(request.has(QStringLiteral("summ")), !summ.isEmpty());
        QCOMPARE(request.has(QStringLiteral("uid")), !uid.isEmpty());
        QCOMPARE(request.param(QStringLiteral("uid")), uid);

        // The marker text ==ВСЕ== is not shown as it is but replaced by the translated message230.
        // An account item is put together as currency, number, balance in brackets and name.
        QCOMPARE(Texts(combo), (QStringList{m_f->api->LangMsg.GetMessage(QStringLiteral("message230")),
                                            "RUB R100 (150,00) Основной", "USD U200 (7,50) Валютный"}));
        // The item for all accounts carries the value -1, the same code that was sent as
        // stat_code; the others carry the account number.
        QCOMPARE(Values(combo), (QStringList{"-1", "R100", "U200"}));
        // An editable box is the sign of a load still running or failed, so a filled one has to be
        // fixed again.
        QVERIFY(!combo.isEditable());
        QCOMPARE(combo.currentIndex(), 0);
    }

    // A refusal reaches the caller twice, through err and through the error box. The combo box
    // stays in its loading state, editable and with the loading text, which is how a screen can
    // tell that no accounts came.
    void failedAccountLoadLeavesTheLoadingText()
    {
        server().onCommand(QStringLiteral("getlist_zenk"),
                           [](const RecordedRequest&) { return Answer::refusal(5, QStringLiteral("Нет доступа")); });
        QComboBox combo;
        QString err;
        QVERIFY(!loader().LoadZenks(&combo, err, QString(), QStringLiteral("1"), QString(), QString(), false, false));
        QCOMPARE(err, QStringLiteral("Нет доступа"));
        QCOMPARE(m_messages->lastText(), QStringLiteral("Нет доступа"));
        QVERIFY(combo.isEditable());
        QCOMPARE(combo.currentText(), QStringLiteral("Идет загрузка..."));
    }

    // Later screens rely on these loaders failing: a refusal, a refusal by status alone and a dead server
    // each give false after the error box with the reason.
    void refusedOrFailedListsReturnFalse_data()
    {
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QString>("failure");
        // Three loaders times three failures give nine rows, each tagged with its pair, such as
        // "LoadPrograms, transport".
        for (const char* loader : {"LoadZenks", "LoadPrograms", "LoadLevelTrust"})
            for (const char* failure : {"refusal", "status 1", "transport"})
                QTest::addRow("%s, %s", loader, failure) << QString::fromLatin1(loader) << QString::fromLatin1(failure);
    }
    void refusedOrFailedListsReturnFalse()
    {
        QFETCH(QString, loader);
        QFETCH(QString, failure);
        // The command must belong to the loader under test, or the scripted failure would wait for
        // a request that is not sent. Any name other than the first two falls through to the trust
        // levels.
        const QString cmd = loader == QLatin1String("LoadZenks")      ? QStringLiteral("getlist_zenk")
                            : loader == QLatin1String("LoadPrograms") ? QStringLiteral("getlist_program")
                                                                      : QStringLiteral("getlist_level_trust");
        // A good answer would fill every one of them.
        AnswerTable table = Accounts(kTwoAccounts);
        table.columns.append({QStringLiteral("num_program"), QString()});
        // Each row grows together with the column list: five columns, five values.
        for (QStringList& row : table.rows)
            row.append(QStringLiteral("1"));
        Answer good;
        good.tables.append(table);
        // This standing handler gives the good answer once the scripted failure is used up; the
        // second half of the test depends on it.
        server().onCommand(cmd, [good](const RecordedRequest&) { return good; });
        QString expected = QStringLiteral("Справочник недоступен");
        if (failure == QLatin1String("refusal")) {
            server().script(cmd, {Step::raw(writeAnswer(Answer::refusal(7, expected)))});
        } else if (failure == QLatin1String("status 1")) {
            // The refusal carries a full table next to status 1. A loader that looked at the table
            // and not at the status would fill the widget and return true.
            Answer refused;
            refused.status = 1;
            refused.resultText = expected;
            refused.tables.append(table);
            server().script(cmd, {Step::raw(writeAnswer(refused))});
        } else {
            // A failed transport is tried a second time within one load. With a single step the
            // retry would reach the good handler and the load would succeed, so both tries have to
            // fail.
            server().script(cmd, {Step::http(503), Step::http(503)});
            // No answer text arrives with a dead server, so the box is expected to name the HTTP
            // status instead.
            expected = QStringLiteral("503");
        }

        QComboBox combo;
        QListWidget list;
        IResultCMDPtr answer;
        QString err;
        bool ok = true;
        if (loader == QLatin1String("LoadZenks")) {
            // The qualifier this-> is needed because the local string named loader hides the
            // member function.
            ok = this->loader().LoadZenks(&combo, err, QString(), QStringLiteral("-1"), QString(), QString(), false,
                                          false);
            // Of the three loaders this one alone hands the reason back in err; for the others the
            // box below is the only place to check it.
            QVERIFY(err.contains(expected));
        } else if (loader == QLatin1String("LoadPrograms")) {
            ok = this->loader().LoadPrograms(&list, answer);
        } else {
            ok = TLocalData::LoadLevelTrust(&combo);
        }
        QVERIFY(!ok);
        // One box per failed load, even for the transport case with its two tries.
        QCOMPARE(m_messages->shown.size(), 1);
        QCOMPARE(m_messages->shown[0].kind, ui::MessageKind::Error);
        QVERIFY2(m_messages->shown[0].text.contains(expected), qPrintable(m_messages->shown[0].text));
        QCOMPARE(list.count(), 0);
        // The trust level loader leaves the box empty, while the account loader leaves it editable
        // with the loading text; both count as not filled.
        QVERIFY(combo.count() == 0 || combo.isEditable());

        // The same loader succeeds on the good answer.
        m_messages->shown.clear();
        answer.reset();  // a handed-in answer would be read again instead of sending
        if (loader == QLatin1String("LoadZenks"))
            QVERIFY(this->loader().LoadZenks(&combo, err, QString(), QStringLiteral("-1"), QString(), QString(), false,
                                             false));
        else if (loader == QLatin1String("LoadPrograms"))
            QVERIFY(this->loader().LoadPrograms(&list, answer));
        else
            QVERIFY(TLocalData::LoadLevelTrust(&combo));
        // The list of boxes was cleared before the second load, so anything found here comes from
        // the good answer.
        QVERIFY(m_messages->shown.isEmpty());
    }

    void backgroundAccountsArriveAfterTheCall()
    {
        serveAccounts(kTwoAccounts);
        // The stall holds back the first answer for 400 ms, which gives the checks below time to
        // see the loading state before the accounts arrive.
        server().script(QStringLiteral("getlist_zenk"), {Step::stall(400)});
        QComboBox combo;
        QString err;
        // In the background mode true means that the load was started, not that accounts have
        // arrived; a later failure cannot change this result.
        QVERIFY(loader().LoadZenks(&combo, err, QString(), QStringLiteral("-1"), QString(), QStringLiteral("Все"), true,
                                   true));
        QVERIFY(combo.isEditable());
        QCOMPARE(combo.currentText(), QStringLiteral("Идет загрузка..."));
        // The item for all accounts is added before the answer comes, so the list already holds it
        // while the box shows the loading text.
        QCOMPARE(Texts(combo), QStringList{"Все"});

        // Waiting here runs the event loop, without which the worker's accounts would not reach
        // the combo box.
        QTRY_VERIFY_WITH_TIMEOUT(!combo.isEditable(), 20000);
        QCOMPARE(Values(combo), (QStringList{"-1", "R100", "U200"}));
        QCOMPARE(combo.currentIndex(), 0);
        // The worker sends its own request, so it must carry the user's credentials just as a
        // request made at once does.
        const RecordedRequest request = server().requests().last();
        QVERIFY(request.passwordOk);
        QVERIFY(!request.clientSubject.isEmpty());
        QVERIFY(m_messages->shown.isEmpty());
    }

    // A box keeps its size when the accounts arrive, whatever their names; the open list and the tip carry the
    // longest name whole.
    void longAccountNamesAreReadWhole_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("at once") << false;
        QTest::newRow("in the background") << true;
    }
    void longAccountNamesAreReadWhole()
    {
        QFETCH(bool, background);
        // Far longer than a usual name, so a box that sized itself by its contents would grow
        // visibly once this item arrived.
        const QString longName =
            QStringLiteral("Расчетный счет общества с ограниченной ответственностью «Северные платежные линии»");
        serveAccounts({{"R100", "RUB", "150.00", "Основной"}, {"R300", "RUB", "1234567.89", longName}});
        QWidget dialog;
        auto* combo = new QComboBox(&dialog);
        QString err;
        // The item for all accounts is not asked for, so the usual account has index 0 and the
        // long one index 1 in both modes.
        QVERIFY(loader().LoadZenks(combo, err, QString(), QStringLiteral("-1"), QString(), QString(), false,
                                   background));
        dialog.show();
        // Taken before the wait below: in the background case this is the size with the loading
        // text, in the other the size of a filled box. The later comparison must hold for both.
        const QSize opened = combo->sizeHint();
        QTRY_VERIFY_WITH_TIMEOUT(!combo->isEditable(), 20000);
        QCOMPARE(combo->sizeHint(), opened);
        QVERIFY2(opened.width() >= combo->fontMetrics().horizontalAdvance(combo->itemText(0)),
                 "a usual account item fits the closed box");

        const QString longItem = combo->itemText(1);
        QVERIFY(longItem.endsWith(longName));
        // The view must be wider than the bare text, since the advance leaves out margins and
        // frame.
        QVERIFY(combo->view()->minimumWidth() > combo->view()->fontMetrics().horizontalAdvance(longItem));
        // The tip follows the selection: it shows the first item now and must change with the
        // index below.
        QCOMPARE(combo->toolTip(), combo->itemText(0));
        combo->setCurrentIndex(1);
        QCOMPARE(combo->toolTip(), longItem);
    }

    void backgroundAnswerWithoutRowsStaysEditable_data()
    {
        QTest::addColumn<bool>("addAll");
        QTest::addColumn<int>("index");
        // With the item for all accounts index 0 stays selected; without it the list is empty and
        // the index is -1.
        QTest::newRow("with the all item") << true << 0;
        QTest::newRow("without") << false << -1;
    }
    void backgroundAnswerWithoutRowsStaysEditable()
    {
        QFETCH(bool, addAll);
        QFETCH(int, index);
        // The answer has its table and columns but no rows, so the load succeeds with nothing to
        // show.
        serveAccounts({});
        QComboBox combo;
        QString err;
        QVERIFY(loader().LoadZenks(&combo, err, QString(), QStringLiteral("-1"), QString(), QStringLiteral("Все"),
                                   addAll, true));
        // The combo box is expected to stay as it is, so there is no change in it to wait for; the
        // end of the worker is the signal instead.
        waitForWorkers();
        QVERIFY(combo.isEditable());
        QCOMPARE(combo.currentIndex(), index);
        QCOMPARE(combo.count(), addAll ? 1 : 0);
    }

    void backgroundFailureIsShown()
    {
        server().onCommand(QStringLiteral("getlist_zenk"),
                           [](const RecordedRequest&) { return Answer::refusal(5, QStringLiteral("Нет доступа")); });
        QComboBox combo;
        QString err;
        // The call reports success although the server will refuse; the refusal comes later,
        // through the message service and not through err.
        QVERIFY(loader().LoadZenks(&combo, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true));
        waitForWorkers();
        QCOMPARE(m_messages->lastText(), QStringLiteral("Нет доступа"));
        QCOMPARE(combo.currentText(), QStringLiteral("Идет загрузка..."));
    }

    void closedWindowNeverReceivesTheAccounts_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("answer") << false;
        QTest::newRow("refusal") << true;
    }
    void closedWindowNeverReceivesTheAccounts()
    {
        QFETCH(bool, refused);
        if (refused)
            server().onCommand(QStringLiteral("getlist_zenk"),
                               [](const RecordedRequest&) { return Answer::refusal(5, QStringLiteral("Нет доступа")); });
        else
            serveAccounts(kTwoAccounts);
        // The stall comes before either kind of answer, so the window can be deleted while the
        // request is still open.
        server().script(QStringLiteral("getlist_zenk"), {Step::stall(400)});
        auto* window = new QWidget;
        auto* combo = new QComboBox(window);
        // The pointer turns null when the window deletes its child, which proves that the combo
        // box is really gone before the answer arrives.
        QPointer<QComboBox> guard(combo);
        QString err;
        QVERIFY(loader().LoadZenks(combo, err, QString(), QStringLiteral("-1"), QString(), QString(), true, true));
        // Waits until the worker's request has reached the server, or the window might close
        // before the worker had begun. Login requests do not count, so the first one is the
        // worker's.
        QTRY_COMPARE_WITH_TIMEOUT(server().requestCount(), 1, 20000);
        delete window;  // closed while the worker waits for the server
        QVERIFY(guard.isNull());
        waitForWorkers();
        // A refusal would normally raise a box, but with its window closed neither the accounts
        // nor the error may surface.
        QVERIFY(m_messages->shown.isEmpty());
    }

    void workerWithoutSessionEndsQuietly()
    {
        serveAccounts(kTwoAccounts);
        // Without the user key the worker has no session to work with. The call itself still
        // returns true, but no request goes out, and the box keeps its loading text without any
        // error.
        m_f->api->UserKey.reset();
        QComboBox combo;
        QString err;
        QVERIFY(loader().LoadZenks(&combo, err, QString(), QStringLiteral("-1"), QString(), QString(), false, true));
        waitForWorkers();
        QCOMPARE(server().requestCount(), 0);
        QCOMPARE(combo.currentText(), QStringLiteral("Идет загрузка..."));
        QVERIFY(m_messages->shown.isEmpty());
    }

    void accountMapSortsByTextAndKeepsRepeatsByNumber()
    {
        // A1 and A4 share a name, A3 has none, and one name starts in lower case: one row set
        // covers repeats, empty names and the sort order.
        const QList<QStringList> rows = {{"A1", "RUB", "0", "Зарплатный"},
                                         {"A2", "RUB", "0", "альфа"},
                                         {"A3", "RUB", "0", ""},
                                         {"A4", "RUB", "0", "Зарплатный"},
                                         {"A5", "RUB", "0", "Бета"}};
        IDataSetPtr table = CreateDataSet(1, 1, QStringLiteral("zenk"));
        for (const char* c : {"zenk", "curr", "summ", "name"})
            table->AddColumn(QString::fromLatin1(c), ctNone, true, QStringLiteral("str"));
        for (const QStringList& row : rows)
            table->AddRow(TArrayOfVariant(row.begin(), row.end()));
        IHybridArrayPtr map;
        TLoadDB::SortStrings(table, map);
        // Sorted by code point, the lower case альфа would come after Бета and Зарплатный; here A2
        // leads. A1 and A3 come last, as their texts have no currency bracket to sort by.
        QCOMPARE(map->GetNames(), (QStringList{"A2", "A5", "A4", "A1", "A3"}));  // case ignored
        QCOMPARE(map->GetItems(QStringLiteral("A4")).toString(), QStringLiteral("(RUB) Зарплатный"));
        // The name is already taken by A4, so the repeat is shown by its number, as is A3, which
        // has no name.
        QCOMPARE(map->GetItems(QStringLiteral("A1")).toString(), QStringLiteral("A1"));
        QCOMPARE(map->GetItems(QStringLiteral("A3")).toString(), QStringLiteral("A3"));

        serveAccounts(rows);
        IHybridArrayPtr loaded;
        QString err;
        QVERIFY(loader().LoadZenks(loaded, err, QString(), QStringLiteral("-1"), QString()));
        // The loader must give the same order as the direct call on the same rows.
        QCOMPARE(loaded->GetNames(), map->GetNames());

        QStringList lines{QStringLiteral("прежняя")};
        IResultCMDPtr answer;
        loader().LoadZenks(lines, err, answer, QString(), QStringLiteral("-1"), QString(), QStringLiteral("Все"), true);
        // One old line, the item for all accounts and five accounts make seven; the loader appends
        // and does not clear.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines[1], QStringLiteral("-1=Все"));
        // Lines are written as value=text in the order of the server, unsorted, and a balance of 0
        // is shown as 0,00.
        QCOMPARE(lines[2], QStringLiteral("A1=RUB A1 (0,00) Зарплатный"));

        QListWidget list;
        QVERIFY(loader().LoadZenks(&list, err, QString(), QStringLiteral("-1"), QString()));
        QVERIFY(loader().LoadZenks(&list, err, QString(), QStringLiteral("-1"), QString()));
        QCOMPARE(list.count(), 10);  // appended, not replaced
        // Index 1 is A2 as in the server's rows; in the sorted map that place belongs to A5. The
        // number sits in the user role and the item starts unchecked.
        QCOMPARE(list.item(1)->data(Qt::UserRole).toString(), QStringLiteral("A2"));
        QCOMPARE(list.item(1)->checkState(), Qt::Unchecked);
    }

    void supportListsTellAnAnswerWithoutTablesFromAnEmptyTable()
    {
        // Columns without rows: a valid, empty dictionary.
        AnswerTable empty{QStringLiteral("category"),
                          {{QStringLiteral("code"), QString()}, {QStringLiteral("name"), QString()}},
                          {}};
        Answer withEmpty;
        withEmpty.tables.append(empty);
        // The two answers are used in turn, so the first load gets no table at all and the second
        // gets the empty one.
        server().script(QStringLiteral("getlist_support_category"),
                        {Step::raw(writeAnswer(Answer())), Step::raw(writeAnswer(withEmpty))});
        QComboBox combo;
        ComboAddItem(&combo, QStringLiteral("прежний"), QStringLiteral("5"));
        IResultCMDPtr answer;
        QString err;
        QVERIFY(!loader().LoadSupportCategory(&combo, true, answer, err, QStringLiteral("Все")));
        QCOMPARE(err, QStringLiteral("Empty response table count"));
        // The failed load must not clear the box, so the old item is still there.
        QCOMPARE(Texts(combo), QStringList{"прежний"});

        answer.reset();
        QVERIFY(loader().LoadSupportCategory(&combo, true, answer, err, QStringLiteral("Все")));
        // An empty table is a success: the old item goes and the item for all categories stands
        // alone. Neither load raises a box, as the first reports through err.
        QCOMPARE(Texts(combo), QStringList{"Все"});
        QVERIFY(m_messages->shown.isEmpty());
    }

    void registrationListsKeepOnlyTheCountry()
    {
        auto list = [](const QList<QStringList>& rows) {
            Answer a;
            a.tables.append({QStringLiteral("list"),
                             {{QStringLiteral("code"), QString()}, {QStringLiteral("name"), QString()}},
                             rows});
            return a;
        };
        server().onCommand(QStringLiteral("getcountry"),
                           [list](const RecordedRequest&) { return list({{"643", "Россия"}, {"398", "Казахстан"}}); });
        server().onCommand(QStringLiteral("getregion"),
                           [list](const RecordedRequest&) { return list({{"77", "Москва"}, {"50", "Подмосковье"}}); });
        server().onCommand(QStringLiteral("getcity"),
                           [list](const RecordedRequest&) { return list({{"1", "Химки"}}); });
        QComboBox countries, regions, cities;
        // The first item added to an empty QComboBox becomes the current one, and all three old
        // values also occur in the new answers. Each selection could thus be kept, and the -1 for
        // regions and cities shows that the loaders drop it.
        ComboAddItem(&countries, QStringLiteral("старый"), QStringLiteral("398"));
        ComboAddItem(&regions, QStringLiteral("старый"), QStringLiteral("50"));
        ComboAddItem(&cities, QStringLiteral("старый"), QStringLiteral("1"));
        loader().LoadCountriesNotSEMTRA(&countries);
        loader().LoadRegionsNotSEMTRA(&regions, QStringLiteral("643"));
        loader().LoadCitiesNotSEMTRA(&cities, QStringLiteral("643"), QStringLiteral("50"));
        QCOMPARE(Texts(countries), (QStringList{"Россия", "Казахстан"}));
        QCOMPARE(ComboGetValue(&countries), QStringLiteral("398"));
        QCOMPARE(regions.currentIndex(), -1);
        QCOMPARE(cities.currentIndex(), -1);

        const QList<RecordedRequest> requests = server().requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].path, QStringLiteral("/qm/reg.py"));
        QVERIFY(requests[0].has(QStringLiteral("semtra_protocol_version")));
        QCOMPARE(requests[2].param(QStringLiteral("region")), QStringLiteral("50"));
        QCOMPARE(requests[2].param(QStringLiteral("country")), QStringLiteral("643"));
        // Each request gets its own ext_transact, even when two follow one another at once.
        QVERIFY(requests[0].param(QStringLiteral("ext_transact")) != requests[1].param(QStringLiteral("ext_transact")));
    }

    void programsAreListedOnlyAfterLogin()
    {
        QListWidget list;
        IResultCMDPtr answer;
        // With no command object there is no login; the loader returns false without a request or
        // a box.
        m_f->api->SetCMD(nullptr);
        QVERIFY(!loader().LoadPrograms(&list, answer));
        QCOMPARE(server().requestCount(), 0);
        QVERIFY(m_messages->shown.isEmpty());
    }

    void comboLoadersFillAndSelectFirst()
    {
        Answer types;
        types.tables.append({QStringLiteral("types"),
                             {{QStringLiteral("type"), QString()},
                              {QStringLiteral("pref"), QString()},
                              {QStringLiteral("descript"), QString()}},
                             {{"3", "408", "Расчетный"}, {"4", "423", "Сберегательный"}}});
        // The second answer has no table. This loader counts that as success and empties the box,
        // while the support categories treat the same answer as a failure.
        server().script(QStringLiteral("getlist_typezenk"),
                        {Step::raw(writeAnswer(types)), Step::raw(writeAnswer(Answer()))});
        QComboBox combo;
        QString err;
        QVERIFY(loader().LoadZenkTypes(&combo, err, QStringLiteral("Все"), true));
        // The item text joins pref and descript, while the type code does not show.
        QCOMPARE(Texts(combo), (QStringList{"Все", "408: Расчетный", "423: Сберегательный"}));
        QCOMPARE(combo.currentIndex(), 0);
        QCOMPARE(server().requests().last().param(QStringLiteral("sort")), QStringLiteral("pref_descript"));
        QVERIFY(loader().LoadZenkTypes(&combo, err, QStringLiteral("Все"), false));  // no table: nothing added
        QCOMPARE(combo.count(), 0);

        Answer statuses;
        statuses.tables.append({QStringLiteral("status"),
                                {{QStringLiteral("num"), QString()},
                                 {QStringLiteral("text"), QString()},
                                 {QStringLiteral("done"), QString()}},
                                {{"1", "Поступил", "f"}, {"3", "Проведен", "T"}, {"4", "Отменен", "t"}}});
        server().script(QStringLiteral("getlist_status_transact"), {Step::raw(writeAnswer(statuses))});
        // The last argument filters on the done column without regard to case: t accepts both T
        // and t, so statuses 3 and 4 stay and 1 with f is left out.
        QVERIFY(loader().LoadStatus(&combo, QStringLiteral("12345"), QStringLiteral("t")));
        QCOMPARE(Values(combo), (QStringList{"3", "4"}));
        QCOMPARE(server().requests().last().param(QStringLiteral("transact_num")), QStringLiteral("12345"));
    }
};

BREVANTO_QTEST(TestLoadDB)

} // namespace tst_LoadDB

#include "tst_LoadDB.moc"
