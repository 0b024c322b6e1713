// The dictionary cache's combo boxes, check lists and menus.
#include "core/dictionaries/LocalData.h"

#include "core/answers/AnswerParser.h"
#include "core/service/dmApi.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/support/ComboItems.h"
#include "tests/support/ServiceFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>
#include <functional>
#include "tests/testmain/QtTestRegistry.h"

namespace tst_LocalData {

using namespace standin;

namespace {

// Relative to the fixtures folder. Fixture() puts the folder in front, while onCommandFixture gets
// the path in this relative form.
const QString kDictionaries = QStringLiteral("standin/dictionaries/");

// Reads the fixture of one command as raw bytes. A file that cannot be opened gives an empty array
// and no error, so a wrong name shows up later, where the bytes are used.
QByteArray Fixture(const QString& cmd)
{
    QFile f(Server::fixturesFolder() + QLatin1Char('/') + kDictionaries + cmd + QStringLiteral(".xml"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file, as opening for writing truncates it. The folder must exist already,
// since QFile does not create it; a short write counts as a failure.
bool Store(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A one-table fixture without the rows that contain `marker`.
QByteArray Without(const QByteArray& fixture, const QByteArray& marker)
{
    // Works line by line, so it relies on each row standing on a line of its own with its
    // colvalues tag.
    QList<QByteArray> lines = fixture.split('\n');
    lines.removeIf([&](const QByteArray& line) { return line.contains("<colvalues>") && line.contains(marker); });
    // Counted after the removal, so the number written back below matches the rows that are left.
    const qsizetype rows = std::count_if(lines.begin(), lines.end(),
                                         [](const QByteArray& line) { return line.contains("<colvalues>"); });
    QString text = QString::fromUtf8(lines.join('\n'));
    // Sets every row attribute in the text to the same count, which is right for one table only.
    // Taking Russia out of the three short-list countries gives row="2".
    text.replace(QRegularExpression(QStringLiteral("row=\"\\d+\"")), QStringLiteral("row=\"%1\"").arg(rows));
    return text.toUtf8();
}


// Reads the items of a list widget in order, group headers included, as the counterpart to the
// combo box helper of the same name.
QStringList Texts(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.item(i)->text());
    return texts;
}

} // namespace

// Checks how each dictionary loader chooses between its cache file and the server, and what it
// leaves in the widget when a load fails. Tests write a cache file with Store to prove that no
// request is needed, or start without one to force a fetch; the request count tells which
// happened. Old items are put into a widget first, so the test can see whether a load replaced
// them, kept the selection or left the widget alone.
class TestLocalData : public QObject
{
    Q_OBJECT

    std::shared_ptr<ui::RecordingMessageService> m_messages;
    // Built anew for each test, so the request count starts at zero and no cache file is expected
    // to be there.
    std::unique_ptr<testsupport::ServiceFixture> m_f;

    Server& server() { return *m_f->server; }

private slots:
    // The message recorder is installed before the fixture and the login, so it catches boxes from
    // both.
    void init()
    {
        m_messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(m_messages);
        m_f = std::make_unique<testsupport::ServiceFixture>();
        m_f->LogIn();
    }
    // The loaders here finish within the call, so there are no workers to wait for before the
    // fixture goes.
    void cleanup()
    {
        m_f.reset();
        ui::setMessageService(nullptr);
    }

    void shortCountryListPrefersRussia()
    {
        const QByteArray full = Fixture(QStringLiteral("getlist_countries_mini"));
        QComboBox combo;
        // Becomes the current item of the empty box and also occurs in the fixture, so the old
        // selection could be kept.
        ComboAddItem(&combo, QStringLiteral("Беларусь"), QStringLiteral("112"));
        combo.setCurrentIndex(0);

        QVERIFY(Store(TLocalData::CountriesMiniFile(), full));
        TLocalData::LoadCountriesMini(&combo, true, QStringLiteral("Все"));
        QCOMPARE(Texts(combo), (QStringList{"Все", "Россия", "Казахстан", "Беларусь"}));
        // Russia wins over the earlier choice of 112, although that country is in the new list as
        // well.
        QCOMPARE(ComboGetValue(&combo), QStringLiteral("643"));

        ComboSetValue(&combo, QStringLiteral("112"));
        // Without Russia in the file the preference has nothing to pick, so the loader falls back
        // to the earlier selection, 112.
        QVERIFY(Store(TLocalData::CountriesMiniFile(), Without(full, "<code>643</code>")));
        TLocalData::LoadCountriesMini(&combo, false, QString());
        QCOMPARE(Values(combo), (QStringList{"398", "112"}));
        QCOMPARE(ComboGetValue(&combo), QStringLiteral("112"));
        // Both loads found a stored file, so the server was not asked.
        QCOMPARE(server().requestCount(), 0);
    }

    void regionsAndCitiesAreFilteredByTheirParents()
    {
        QVERIFY(Store(TLocalData::RegionsFile(), Fixture(QStringLiteral("getlist_regions"))));
        QVERIFY(Store(TLocalData::CitiesFile(), Fixture(QStringLiteral("getlist_cities"))));
        QComboBox regions;
        ComboAddItem(&regions, QStringLiteral("прежний"), QStringLiteral("5"));
        // An empty or -1 parent means that no country is chosen. The load then does nothing at
        // all: it neither clears the old item nor adds the one for all regions.
        for (const QString& none : {QString(), QStringLiteral("-1")}) {
            TLocalData::LoadRegions(&regions, none, QString(), true);
            QCOMPARE(Texts(regions), QStringList{"прежний"});
        }
        TLocalData::LoadRegions(&regions, QStringLiteral("643"), QStringLiteral("==ВСЕ=="), true);
        // Rows of other countries are left out; the Алматинская область of 398 appears only once
        // that country is asked for.
        QCOMPARE(Values(regions), (QStringList{"-1", "77", "78", "50"}));
        QCOMPARE(regions.itemText(0), m_f->api->LangMsg.GetMessage(QStringLiteral("message230")));

        ComboSetValue(&regions, QStringLiteral("50"));
        TLocalData::LoadRegions(&regions, QStringLiteral("643"), QString(), false);
        QCOMPARE(ComboGetValue(&regions), QStringLiteral("50"));  // the selection is kept
        // Region 50 belongs to 643, so after the change of country the old value is not in the
        // list and nothing may stay selected.
        TLocalData::LoadRegions(&regions, QStringLiteral("398"), QString(), false);
        QCOMPARE(Texts(regions), QStringList{"Алматинская область"});
        QCOMPARE(regions.currentIndex(), -1);  // that value is gone

        QComboBox cities;
        // One pair of parents and the city names expected for it.
        struct Case { QString country, region; QStringList texts; };
        // Both parents must match: region 77 has cities under 643 but none under 398, so filtering
        // by region alone would wrongly list Москва here.
        const QList<Case> cases = {
            {"643", "50", {"Подольск", "Химки"}},
            {"643", "77", {"Москва", "Зеленоград"}},
            {"398", "77", {}},
            {"643", "-1", {}},  // left alone: still empty
            {"-1", "50", {}},
        };
        for (const Case& c : cases) {
            // A load with a -1 parent leaves the box as it is, so without this the cities of the
            // previous case would still be there.
            cities.clear();
            TLocalData::LoadCities(&cities, c.country, c.region, QString(), false);
            QCOMPARE(Texts(cities), c.texts);
        }
        QVERIFY(m_messages->shown.isEmpty());
    }

    void unreadableCacheLeavesTheComboAlone()
    {
        QComboBox combo;
        ComboAddItem(&combo, QStringLiteral("прежний"), QStringLiteral("1"));
        combo.setCurrentIndex(0);
        // Missing, and the server cannot give it either.
        server().script(QStringLiteral("getlist_countries"), {Step::retryCode(9, QStringLiteral("Сбой справочника")),
                                                              Step::retryCode(9, QStringLiteral("Сбой справочника"))});
        // The box names the file that could not be had and then the reason from the server.
        TLocalData::LoadCountries(&combo, true, QString());
        QCOMPARE(m_messages->lastText(), QStringLiteral("Справочник «countries.xml» не получен с сервера: Сбой справочника"));
        // A failed fetch must leave no file behind, or the next load would take it for a stored
        // dictionary.
        QVERIFY(!QFileInfo::exists(TLocalData::CountriesFile()));

        // A stored answer without the text column.
        QByteArray other = Fixture(QStringLiteral("getlist_countries"));
        // Opening and closing tags are renamed together, so the XML stays well formed and the load
        // fails on the missing column and not in the parser.
        other.replace("<country", "<land").replace("</country>", "</land>");
        QVERIFY(Store(TLocalData::CountriesFile(), other));
        TLocalData::LoadCountries(&combo, true, QString());
        QCOMPARE(m_messages->lastText(), QStringLiteral("Column not exist:country"));

        // Cut off in the middle of a tag, so this time the parser itself must fail.
        QVERIFY(Store(TLocalData::CountriesFile(), "<?xml version=\"1.0\"?><response><table"));
        TLocalData::LoadCountries(&combo, true, QString());
        // One box for each of the three failed loads; the old item and its selection outlive them
        // all.
        QCOMPARE(m_messages->shown.size(), 3);
        QCOMPARE(Texts(combo), QStringList{"прежний"});
        QCOMPARE(combo.currentIndex(), 0);
    }

    // A fresh data folder: each dictionary is fetched the first time a screen needs it, then read from the cache.
    void missingDictionariesAreFetchedOnFirstUse()
    {
        // Pairs a command with the cache file it fills and the loader that needs it. The command
        // also gives the name of the fixture.
        struct Case
        {
            QString cmd;
            QString file;
            std::function<void(QComboBox*)> load;
        };
        const QList<Case> cases{
            {"getlist_countries", TLocalData::CountriesFile(),
             [](QComboBox* c) { TLocalData::LoadCountries(c, false, QString()); }},
            {"getlist_countries_mini", TLocalData::CountriesMiniFile(),
             [](QComboBox* c) { TLocalData::LoadCountriesMini(c, false, QString()); }},
            {"getlist_curr_mini", TLocalData::CurrMiniFile(),
             [](QComboBox* c) { TLocalData::LoadCurrMini(c, false, QString()); }},
        };
        for (const Case& c : cases) {
            // A file left from elsewhere would be read from the cache and hide a loader that does
            // not fetch.
            QVERIFY(!QFileInfo::exists(c.file));
            server().onCommandFixture(c.cmd, kDictionaries + c.cmd + QStringLiteral(".xml"));
            // The count runs on over all cases, so each one measures from its own starting point.
            const int before = server().requestCount();
            QComboBox combo;
            c.load(&combo);
            QVERIFY2(m_messages->shown.isEmpty(), qPrintable(m_messages->lastText()));
            QVERIFY(combo.count() > 0);
            QVERIFY(QFileInfo::exists(c.file));
            // Exactly one request for the first load; the second call below finds the file, so the
            // count has to stay the same.
            QCOMPARE(server().requestCount(), before + 1);
            c.load(&combo);
            QCOMPARE(server().requestCount(), before + 1);
        }
    }

    void currenciesAreRefreshedButTheShortListIsNot()
    {
        server().onCommandFixture(QStringLiteral("getlist_curr"), kDictionaries + QStringLiteral("getlist_curr.xml"));
        // The short list is stored beforehand and has no handler on the server, while the full
        // list is served and not stored.
        QVERIFY(Store(TLocalData::CurrMiniFile(), Fixture(QStringLiteral("getlist_curr_mini"))));
        QComboBox combo;
        QVERIFY(TLocalData::LoadCurr(&combo, true, QStringLiteral("Все валюты")));
        QCOMPARE(combo.itemText(1), QStringLiteral("RUB - Российский рубль"));
        QCOMPARE(Values(combo), (QStringList{"-1", "810", "840", "978", "398"}));
        ComboSetValue(&combo, QStringLiteral("978"));
        // The full list is asked for again although it has just been loaded, and the chosen 978
        // survives the refill.
        QVERIFY(TLocalData::LoadCurr(&combo, false, QString()));
        QCOMPARE(ComboGetValue(&combo), QStringLiteral("978"));
        QCOMPARE(server().requestCount(), 2);

        TLocalData::LoadCurrMini(&combo, false, QString());
        QCOMPARE(Values(combo), (QStringList{"810", "840"}));
        // Still two requests: both came from the full list, and the short one was read from its
        // file.
        QCOMPARE(server().requestCount(), 2);

        // One failing step is enough here. A second try would get the fixture and succeed, so the
        // loader evidently gives up after the first.
        server().script(QStringLiteral("getlist_curr"), {Step::retryCode(9, QStringLiteral("Сбой справочника"))});
        QVERIFY(!TLocalData::LoadCurr(&combo, false, QString()));
        QCOMPARE(m_messages->lastText(), QStringLiteral("Сбой справочника"));
        // The failed refresh leaves the items of the short list in the box.
        QCOMPARE(Values(combo), (QStringList{"810", "840"}));
    }

    void ownBankAccountsAreFetchedOnlyWhenMissing()
    {
        server().onCommandFixture(QStringLiteral("getlist_bankself"),
                                  kDictionaries + QStringLiteral("getlist_bankself.xml"));
        QComboBox combo;
        TLocalData::LoadBankself(&combo, false, QString());
        QCOMPARE(server().requestCount(), 1);
        // The text joins the bank name and the account number, while the value is the row's short
        // code.
        QCOMPARE(Texts(combo), (QStringList{"АО Банк Ульвенор - 40702810900000000011",
                                            "ПАО Северный кредит - 40702810500000000012"}));
        QCOMPARE(Values(combo), (QStringList{"11", "12"}));
        TLocalData::LoadBankself(&combo, true, QStringLiteral("Любой"));
        // The second load reads the stored file, so the count stays at one even though the item
        // for all accounts is asked for this time.
        QCOMPARE(server().requestCount(), 1);
        QCOMPARE(combo.itemText(0), QStringLiteral("Любой"));

        // With the cache file gone the loader has to ask the server again, which now refuses.
        QFile::remove(TLocalData::BankselfFile());
        server().script(QStringLiteral("getlist_bankself"), {Step::retryCode(2, QStringLiteral("Нет счетов"))});
        TLocalData::LoadBankself(&combo, false, QString());
        QCOMPARE(m_messages->lastText(), QStringLiteral("Ошибка при получении списка банковских счетов: Нет счетов"));
        // The two accounts and the Любой item of the load before; a failed fetch does not clear
        // the box.
        QCOMPARE(combo.count(), 3);
    }

    void responsiblePersonsAreAlwaysFetched()
    {
        server().onCommandFixture(QStringLiteral("getlist_respons_person"),
                                  kDictionaries + QStringLiteral("getlist_respons_person.xml"));
        QComboBox combo;
        // The count must rise with every pass: this dictionary is not taken from a cache.
        for (int i = 1; i <= 2; ++i) {
            QVERIFY(TLocalData::LoadResponsPerson(&combo));
            QCOMPARE(server().requestCount(), i);
        }
        QCOMPARE(server().requests().last().path, QStringLiteral("/semtra/statistics.py"));
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.itemText(0), QStringLiteral("Иванова Анна Петровна"));

        // Two steps, because a transport failure is tried again; after a single one the fixture
        // would answer the second try and the load would succeed.
        server().script(QStringLiteral("getlist_respons_person"), {Step::http(500), Step::http(500)});
        QVERIFY(!TLocalData::LoadResponsPerson(&combo));
        // Compared by its beginning, as the rest is the reason given by the transport.
        QVERIFY(m_messages->lastText().startsWith(QStringLiteral("Ошибка при получении списка ответственных лиц: ")));
        QCOMPARE(combo.count(), 3);
    }

    void keywordListsFillCombosAndCheckLists()
    {
        IResultCMDPtr answer;
        QString err;
        QVERIFY(ParseXMLForTest(QStringLiteral("getlist_keywords"), answer));
        // The keyword tables are put straight into the api, where the loaders look them up, so no
        // request is involved.
        m_f->api->Keywords = answer->GetTables()->GetItemByName(QStringLiteral("keywords_group"));
        m_f->api->KeywordsVal = answer->GetTables()->GetItemByName(QStringLiteral("keywords_values"));

        QComboBox combo;
        ComboAddItem(&combo, QStringLiteral("прежний"), QStringLiteral("9"));
        // The command and the parameter name, here done, together pick the list; neither alone
        // would do, as one command can have several parameters.
        QVERIFY2(TLocalData::LoadToComboBox(&combo, QStringLiteral("create_free_transact"), true, err,
                                            QStringLiteral("done")),
                 qPrintable(err));
        QCOMPARE(Texts(combo), (QStringList{"==ВСЕ==", "Не проведен", "Проведен", "Отменен"}));
        QCOMPARE(Values(combo), (QStringList{"-1", "0", "1", "2"}));
        QCOMPARE(ComboGetValue(&combo), QStringLiteral("-1"));

        QVERIFY(TLocalData::LoadToComboBox(&combo, QStringLiteral("setparams_partner"), false, err,
                                           QStringLiteral("type")));
        // Without the item for all there is no default, so nothing is selected and the user has to
        // choose.
        QCOMPARE(combo.currentIndex(), -1);

        QListWidget list;
        // The flag has another meaning here than in the combo box loader: it sets the check state
        // of every item and adds no item for all.
        QVERIFY(TLocalData::LoadToCheckComboBox(&list, QStringLiteral("setparams_multiprocessing"), true, err,
                                                QStringLiteral("round")));
        QCOMPARE(Texts(list), (QStringList{"Без округления", "До рубля"}));
        QCOMPARE(list.item(1)->data(Qt::UserRole), QVariant(1));
        QCOMPARE(list.item(0)->checkState(), Qt::Checked);
        QVERIFY(TLocalData::LoadToCheckComboBox(&list, QStringLiteral("setparams_multiprocessing"), false, err,
                                                QStringLiteral("type")));
        QCOMPARE(list.item(0)->checkState(), Qt::Unchecked);
    }

    void allItemCountsAsData()
    {
        // Builds a data set straight from strings, with every column as text, so a test can use
        // keyword tables that no fixture has.
        auto table = [](const QString& name, const QStringList& columns, const QList<QStringList>& rows) {
            IDataSetPtr t = CreateDataSet(1, 1, name);
            for (const QString& c : columns)
                t->AddColumn(c, ctNone, true, QStringLiteral("str"));
            for (const QStringList& row : rows)
                t->AddRow(TArrayOfVariant(row.begin(), row.end()));
            return t;
        };
        // Command c with parameter p leads to group 5, but the only value belongs to group 6. The
        // list is thus known and has no values of its own.
        m_f->api->Keywords = table("keywords_group", {"cmd", "cmd_param", "group"}, {{"c", "p", "5"}});
        m_f->api->KeywordsVal = table("keywords_values", {"group", "code", "value"}, {{"6", "1", "x"}});
        QComboBox combo;
        QString err;
        QVERIFY(TLocalData::LoadToComboBox(&combo, QStringLiteral("c"), true, err, QStringLiteral("p")));
        // The item for all is enough for success, though the group has no values.
        QCOMPARE(Values(combo), QStringList{"-1"});
        // The same lookup without that item leaves nothing to show, so it fails with a text that
        // names the command and the parameter.
        QVERIFY(!TLocalData::LoadToComboBox(&combo, QStringLiteral("c"), false, err, QStringLiteral("p")));
        QCOMPARE(err, QStringLiteral("Отсутствуют данные для \"Выпадающего списка\" (Cmd:c, Param:p)"));
    }

    void passportSeriesAreGroupedInTheCheckList()
    {
        server().onCommandFixture(QStringLiteral("adm_getlist_type_passport"),
                                  kDictionaries + QStringLiteral("adm_getlist_type_passport.xml"));
        QListWidget list;
        list.addItem(QStringLiteral("прежний"));
        IHybridArrayPtr groupIndex, codes;
        QVERIFY(TLocalData::LoadPassportsToCheckList(&list, groupIndex, codes));
        // Each group name is a header row followed by the series of that group, so an index in the
        // list is not an index in either table.
        QCOMPARE(Texts(list), (QStringList{"Администраторы", "АД", "АП", "Дилеры", "ДЛ", "СД"}));
        // A header only divides the list and must not take a check mark.
        QVERIFY(!(list.item(0)->flags() & Qt::ItemIsUserCheckable));
        QCOMPARE(list.item(4)->checkState(), Qt::Unchecked);
        // The role holds the position of the group, counted from zero, and not its code: Дилеры
        // has code 2 but position 1. The next check finds the same pair through groupIndex.
        QCOMPARE(list.item(4)->data(CheckListGroupRole), QVariant(1));
        QCOMPARE(groupIndex->GetItems(QStringLiteral("2")), QVariant(1));
        // Maps the series as shown to its code, so a checked item can be turned back into what the
        // server understands.
        QCOMPARE(codes->GetItems(QStringLiteral("СД")).toString(), QStringLiteral("22"));

        Answer noGroups;
        noGroups.tables.append({QStringLiteral("digital_passports"),
                                {{QStringLiteral("code"), QString()},
                                 {QStringLiteral("serial"), QString()},
                                 {QStringLiteral("group"), QString()}},
                                {{"31", "ТТ", "3"}}});
        server().script(QStringLiteral("adm_getlist_type_passport"), {Step::raw(writeAnswer(noGroups))});
        // A missing group table is reported in a box but does not fail the load: the series are
        // listed without headers.
        QVERIFY(TLocalData::LoadPassportsToCheckList(&list, groupIndex, codes));
        QCOMPARE(Texts(list), QStringList{"ТТ"});
        QCOMPARE(m_messages->lastText(), QStringLiteral("Table not exist: digital_passports_group"));

        server().script(QStringLiteral("adm_getlist_type_passport"), {Step::raw(writeAnswer(Answer()))});
        // Without the passport table itself the load fails, and the list keeps what it had.
        QVERIFY(!TLocalData::LoadPassportsToCheckList(&list, groupIndex, codes));
        QCOMPARE(Texts(list), QStringList{"ТТ"});
    }

    void trustParametersBuildATwoLevelMenu()
    {
        Answer trust;
        trust.tables.append({QStringLiteral("digital_passports_group"),
                             {{QStringLiteral("code"), QString()}, {QStringLiteral("name"), QString()}},
                             {{"1", "Администраторы"}, {"2", "Дилеры"}}});
        // The rows are mixed on purpose of the check: a series of group 1 stands between two of
        // group 2, so the menu must sort them by the group column and not by their order.
        trust.tables.append({QStringLiteral("passport_list"),
                             {{QStringLiteral("code"), QString()},
                              {QStringLiteral("serial"), QString()},
                              {QStringLiteral("name"), QString()},
                              {QStringLiteral("group"), QString()}},
                             {{"21", "ДЛ", "Дилер", "2"}, {"11", "АД", "Админ", "1"}, {"22", "СД", "Субдилер", "2"}}});
        server().script(QStringLiteral("right_getparams_trust"), {Step::raw(writeAnswer(trust))});
        QMenu menu;
        menu.addAction(QStringLiteral("прежний"));
        IResultCMDPtr answer;
        QString err;
        QVERIFY2(TLocalData::LoadParamTrustToPM(QStringLiteral("100200"), &menu, answer, err), qPrintable(err));
        QCOMPARE(server().requests().last().param(QStringLiteral("id_user")), QStringLiteral("100200"));
        const QList<QAction*> groups = menu.actions();
        // Two actions, one for each group, so the old entry was cleared.
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[1]->text(), QStringLiteral("Дилеры"));
        QCOMPARE(groups[1]->data(), QVariant(2));
        const QList<QAction*> dealers = groups[1]->menu()->actions();
        QCOMPARE(dealers.size(), 2);
        // The item text is the series and the name, and its data is the passport code. Within a
        // group the rows keep the order of the table, so СД follows ДЛ.
        QCOMPARE(dealers[1]->text(), QStringLiteral("СД Субдилер"));
        QCOMPARE(dealers[1]->data(), QVariant(22));

        // Takes away the group column, the last one; the loop below drops the matching value so
        // that rows and columns stay equally long.
        trust.tables[1].columns.removeLast();
        for (QStringList& row : trust.tables[1].rows)
            row.removeLast();
        QMenu other;
        IResultCMDPtr parsed;
        // Parsed here directly, so the menu builder can be tested on its own with a ready answer
        // and no request.
        QVERIFY(ParseXML(QString(), CreateHybridArray(), QString(), writeAnswer(trust), parsed, err));
        QVERIFY(!TLocalData::SetParamTrustToPM(&other, parsed, err));
        // With no column to tell the group, the call fails before anything is added, so not even
        // the group headers appear.
        QVERIFY(other.actions().isEmpty());
    }

    void onLineListsKeepOrSelectAsTheyShould()
    {
        server().onCommandFixture(QStringLiteral("getlist_point"), kDictionaries + QStringLiteral("getlist_point.xml"));
        QComboBox points;
        // Has the value of a real point but another text, so the selection must be kept by value
        // while the text is taken from the new list.
        ComboAddItem(&points, QStringLiteral("x"), QStringLiteral("1002"));
        IResultCMDPtr answer;
        QString err;
        QVERIFY(TLocalData::LoadPoints(&points, err, answer, QString(), QStringLiteral("==ВСЕ=="), true));
        QCOMPARE(points.count(), 4);
        // Index 0 is the item for all points, so 1002 as the second point has index 2.
        QCOMPARE(points.itemText(2), QStringLiteral("1002 - Терминал ТЦ Орбита"));
        QCOMPARE(ComboGetValue(&points), QStringLiteral("1002"));

        Answer levels;
        levels.tables.append({QStringLiteral("levels"),
                              {{QStringLiteral("id"), QString()}, {QStringLiteral("text"), QString()}},
                              {{"1", "Низкий"}, {"2", "Высокий"}}});
        server().script(QStringLiteral("getlist_level_trust"), {Step::raw(writeAnswer(levels))});
        QComboBox trust;
        QVERIFY(TLocalData::LoadLevelTrust(&trust));
        // This loader adds the -1 item without being asked and selects it.
        QCOMPARE(Values(trust), (QStringList{"-1", "1", "2"}));
        QCOMPARE(trust.itemText(2), QStringLiteral("Высокий"));
        QCOMPARE(trust.currentIndex(), 0);

        Answer documents;
        // The two lists are joined by position: 10 is second in the numbers, so it belongs to
        // Загранпаспорт, the second text.
        documents.value(QStringLiteral("type_num_val"), QStringLiteral("21|10|3"))
            .value(QStringLiteral("type_text_val"), QStringLiteral("Паспорт РФ|Загранпаспорт|Военный билет"));
        Answer notDone = documents;
        // Keeps both lists but sets status 1, so the loader has to go by the status.
        notDone.status = 1;
        notDone.resultText = QStringLiteral("Справочник обновляется");
        server().script(QStringLiteral("gettype_document"),
                        {Step::raw(writeAnswer(documents)), Step::raw(writeAnswer(notDone))});
        QComboBox types;
        TLocalData::LoadRegTypeDocument(&types, QStringLiteral("10"));
        QCOMPARE(Texts(types), (QStringList{"Паспорт РФ", "Загранпаспорт", "Военный билет"}));
        // The second argument is the value to select after the fill.
        QCOMPARE(ComboGetValue(&types), QStringLiteral("10"));
        const RecordedRequest request = server().requests().last();
        QCOMPARE(request.param(QStringLiteral("format")), QStringLiteral("pipe"));
        TLocalData::LoadRegTypeDocument(&types, QStringLiteral("3"));
        // An unfinished dictionary is shown as information and not as an error, unlike the
        // refusals of the other loaders.
        QCOMPARE(m_messages->shown.last().kind, ui::MessageKind::Information);
        QCOMPARE(m_messages->lastText(), QStringLiteral("Справочник обновляется"));
        QCOMPARE(types.count(), 3);
    }

private:
    // Parses a fixture as if it had come from the server; the command names the file as well. It
    // is private and not a slot, so Qt Test does not run it as a test. The parser's error text is
    // dropped, and the caller sees just false.
    bool ParseXMLForTest(const QString& cmd, IResultCMDPtr& answer)
    {
        QString err;
        return ParseXML(cmd, CreateHybridArray(), QString(), Fixture(cmd), answer, err);
    }
};

BREVANTO_QTEST(TestLocalData)

} // namespace tst_LocalData

#include "tst_LocalData.moc"
