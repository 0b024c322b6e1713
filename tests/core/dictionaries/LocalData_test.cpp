// The dictionary cache, the keyword lists and the command map refresh against the stand-in server.
#include "core/dictionaries/LocalData.h"

#include "core/ThreadLog.h"
#include "core/answers/AnswerParser.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/Codepage.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/core/WorkerKeyLogin.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/ServiceFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

namespace LocalData_test {

using namespace standin;
using testsupport::ServiceFixture;

namespace {

const QString kDictionaries = QStringLiteral("standin/dictionaries/");

// Reads the same file that ServeDictionaries hands out, so a stored answer can be compared with
// exactly what the server sent.
QByteArray Fixture(const QString& cmd)
{
    return ReadAll(Server::fixturesFolder() + QLatin1Char('/') + kDictionaries + cmd + QStringLiteral(".xml"));
}

// Registers a lasting answer for each command. Steps set with script() go first, and once they are
// used up the fixture answers again.
void ServeDictionaries(Server& server, const QStringList& cmds)
{
    for (const QString& cmd : cmds)
        server.onCommandFixture(cmd, kDictionaries + cmd + QStringLiteral(".xml"));
}

// Installs a recording message service before each test and takes it away afterwards, so error
// messages are collected for inspection and none carries over to the next test.
class LocalData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    void TearDown() override { ui::setMessageService(nullptr); }

    std::shared_ptr<ui::RecordingMessageService> messages;
};

struct UpdateCase
{
    const char* cmd;
    const char* script;
    // The update and the file path are held as functions, not values, because the folders belong
    // to a service object that does not exist until the test has built its fixture.
    std::function<bool(QString&)> update;
    std::function<QString()> file;
    QList<QPair<QString, QString>> params;
};

QList<UpdateCase> UpdateCases()
{
    // Shared by the full and the short currency list, which must send the same two filters.
    const QList<QPair<QString, QString>> currParams{{"active", "1"}, {"full_name", "-1"}};
    // Lambdas stand in where an update takes more than the error text. For the payment tree the
    // arguments -1, -1 and 0 must come out as country, region and num_point in the request.
    return {
        {"getlist_countries", "semtra/direct.py", TLocalData::UpdateCountries, TLocalData::CountriesFile, {}},
        {"getlist_countries_mini", "semtra/direct.py", TLocalData::UpdateCountriesMini, TLocalData::CountriesMiniFile, {}},
        {"getlist_regions", "semtra/direct.py", TLocalData::UpdateRegions, TLocalData::RegionsFile, {}},
        {"getlist_cities", "semtra/direct.py", TLocalData::UpdateCities, TLocalData::CitiesFile, {}},
        {"getlist_curr", "semtra/direct.py", [](QString& e) { return TLocalData::UpdateCurr(e); },
         TLocalData::CurrFile, currParams},
        {"getlist_curr_mini", "semtra/direct.py", TLocalData::UpdateCurrMini, TLocalData::CurrMiniFile, currParams},
        {"get_tree_momental", "semtra/direct.py",
         [](QString& e) { return TLocalData::UpdatePayform(e, -1, -1, 0); }, TLocalData::PayformFile,
         {{"add_all", "1"}, {"with_field_info", "1"}, {"num_point", "0"}, {"country", "-1"}, {"region", "-1"}}},
        {"getlist_status", "semtra/direct.py", TLocalData::UpdateStatus, TLocalData::StatusFile, {}},
        {"getlist_result", "semtra/direct.py", TLocalData::UpdateResult, TLocalData::ResultFile, {}},
        {"getlist_bankself", "semtra/direct.py", TLocalData::UpdateBankself, TLocalData::BankselfFile, {}},
        {"getlist_point", "semtra/direct.py", TLocalData::UpdatePoints, TLocalData::PointsFile, {}},
        {"getlist_respons_person", "semtra/statistics.py", TLocalData::UpdateResponsPerson,
         TLocalData::ResponsPersonFile, {}},
    };
}

TEST_F(LocalData, EachUpdateStoresTheAnswerByteForByte)
{
    ServiceFixture f;
    f.LogIn();
    for (const UpdateCase& c : UpdateCases()) {
        SCOPED_TRACE(c.cmd);
        const QString cmd = QString::fromLatin1(c.cmd);
        ServeDictionaries(*f.server, {cmd});
        // Emptying the list first makes sure that last() below belongs to this command and not to
        // the one before.
        f.server->clearRequests();
        QString err;
        ASSERT_TRUE(c.update(err)) << err.toStdString();
        // Raw bytes are compared, so parsing the answer and writing it out again would fail even
        // if the data stayed the same.
        EXPECT_EQ(ReadAll(c.file()), Fixture(cmd));

        const RecordedRequest request = f.server->requests().last();
        EXPECT_EQ(request.path, QStringLiteral("/") + QString::fromLatin1(c.script));
        EXPECT_EQ(request.cmd(), cmd);
        for (const auto& [name, value] : c.params)
            EXPECT_EQ(request.param(name), value) << name.toStdString();
    }
    // The bankself list is kept under the user's folder, the countries in the common XML folder.
    EXPECT_TRUE(TLocalData::BankselfFile().startsWith(f.api->PathUser));
    EXPECT_TRUE(TLocalData::CountriesFile().startsWith(f.api->PathXML));
}

TEST_F(LocalData, AnAnswerIn1251IsStoredInItsOwnBytes)
{
    ServiceFixture f;
    f.LogIn();
    QByteArray body = Fixture(QStringLiteral("getlist_countries"));
    // The declaration and the bytes have to change together. If the text still claimed UTF-8, the
    // re-encoded Cyrillic letters would be unreadable for the parser.
    body.replace("encoding=\"UTF-8\"", "encoding=\"windows-1251\"");
    body = Cp1251::fromUnicodeLossy(QString::fromUtf8(body));
    f.server->script(QStringLiteral("getlist_countries"), {Step::raw(body)});
    QString err;
    ASSERT_TRUE(TLocalData::UpdateCountries(err)) << err.toStdString();
    // Storing must not convert to UTF-8: the file has to stay in the encoding its own declaration
    // names.
    EXPECT_EQ(ReadAll(TLocalData::CountriesFile()), body);

    IResultCMDPtr res;
    ASSERT_TRUE(TLocalData::_ReadDirect(TLocalData::CountriesFile(), res, err)) << err.toStdString();
    // Reading back proves the other half, that the parser follows the declared encoding and turns
    // the bytes into the right text.
    EXPECT_EQ(res->GetDefaultTable()->GetItem(0, 1).toString(), QStringLiteral("Россия"));
}

TEST_F(LocalData, AFailedUpdateKeepsTheOldFile)
{
    ServiceFixture f;
    f.LogIn();
    ServeDictionaries(*f.server, {QStringLiteral("getlist_regions")});
    QString first;
    ASSERT_TRUE(TLocalData::UpdateRegions(first)) << first.toStdString();
    // A successful update comes first so that there is a file to lose; each failure below is
    // measured against these bytes.
    const QByteArray old = ReadAll(TLocalData::RegionsFile());
    ASSERT_EQ(old, Fixture(QStringLiteral("getlist_regions")));

    // A refusal by status alone carries result 0 and a table of its own.
    Answer byStatus;
    // Only the status marks this answer as refused. An update that looked at the result code or at
    // the presence of a table would store it over the good file.
    byStatus.status = 1;
    byStatus.resultText = QStringLiteral("Справочник недоступен");
    byStatus.tables.append({QStringLiteral("regions"), {{QStringLiteral("code"), QString()}}, {{"1"}}});

    struct Failure { const char* what; QList<Step> steps; QString err; };
    // An empty expected text means that some error must be reported but its wording is left open.
    // The transport case needs two steps, because after a single one the second try would get the
    // fixture and succeed.
    const QList<Failure> failures = {
        {"refusal", {Step::retryCode(3, QStringLiteral("Нет прав на справочник"))}, QStringLiteral("Нет прав на справочник")},
        {"refusal by status", {Step::raw(writeAnswer(byStatus))}, QStringLiteral("Справочник недоступен")},
        {"transport", {Step::http(500), Step::http(500)}, QString()},
        {"malformed", {Step::malformedXml()}, QString()},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.what);
        f.server->script(QStringLiteral("getlist_regions"), failure.steps);
        QString err;
        // The return value has to be checked as well as the file: the fixture equals the old
        // content, so a wrongly accepted second answer would leave the bytes unchanged.
        EXPECT_FALSE(TLocalData::UpdateRegions(err));
        EXPECT_FALSE(err.isEmpty());
        if (!failure.err.isEmpty()) {
            EXPECT_EQ(err, failure.err);
        }
        EXPECT_EQ(ReadAll(TLocalData::RegionsFile()), old);
    }
    // Two tries: the second transport failure was the last request.
    EXPECT_EQ(f.server->requestCount(), 1 + 1 + 1 + 2 + 1);
}

TEST_F(LocalData, UpdatesBeforeLoginFailWithoutTouchingFiles)
{
    ServiceFixture f;
    QString err;
    // Without a login there is no session channel, so the update stops before it sends a request
    // or creates a file.
    EXPECT_FALSE(TLocalData::UpdateCountries(err));
    EXPECT_EQ(err, QStringLiteral("CMD is empty"));
    EXPECT_FALSE(QFileInfo::exists(TLocalData::CountriesFile()));
    EXPECT_FALSE(TLocalData::UpdateBankself(err));
    EXPECT_EQ(f.server->requestCount(), 0);
}

TEST_F(LocalData, ReadingTheCacheReportsWhatIsWrong)
{
    ServiceFixture f;
    IResultCMDPtr res;
    QString err;
    const QString file = f.api->PathXML + QStringLiteral("countries.xml");
    // The file is written by hand, so reading is tested apart from fetching.
    WriteAll(file, Fixture(QStringLiteral("getlist_countries")));
    EXPECT_FALSE(TLocalData::_ReadDirect(file, res, err));  // no session channel to parse with
    EXPECT_EQ(err, QStringLiteral("CMD is empty"));

    f.LogIn();
    const QString missing = f.api->PathXML + QStringLiteral("nothing.xml");
    EXPECT_FALSE(TLocalData::_ReadDirect(missing, res, err));
    EXPECT_EQ(err, QStringLiteral("File not found: ") + missing);

    // The first text is cut off in the middle of an element, the second is an empty file. Both
    // must be reported as errors and leave no result behind.
    for (const QByteArray& broken : {QByteArray("<?xml version=\"1.0\"?><response><status>2"), QByteArray()}) {
        WriteAll(file, broken);
        // Cleared on each pass, so a result found afterwards could come only from this read.
        res.reset();
        EXPECT_FALSE(TLocalData::_ReadDirect(file, res, err));
        EXPECT_FALSE(err.isEmpty());
        EXPECT_FALSE(res);
    }

    WriteAll(file, Fixture(QStringLiteral("getlist_countries")));
    ASSERT_TRUE(TLocalData::_ReadDirect(file, res, err)) << err.toStdString();
    EXPECT_EQ(res->GetDefaultTable()->GetRowCount(), 5);
    // Reading the cache stays local: even broken and missing files do not lead to a fetch.
    EXPECT_EQ(f.server->requestCount(), 0);
}

TEST_F(LocalData, CurrencyMapIsRefreshedFromTheServer)
{
    ServiceFixture f;
    f.LogIn();
    ServeDictionaries(*f.server, {QStringLiteral("getlist_curr")});
    IHybridArrayPtr map;
    // The map goes in null and is created by the call. The switch puts an entry "-1" in front of
    // the four currencies, and its label is compared with the program's own message text, not with
    // the argument.
    ASSERT_TRUE(TLocalData::LoadCurr(map, true, QStringLiteral("==ВСЕ==")));
    EXPECT_EQ(f.server->requestCount(), 1);
    EXPECT_EQ(map->GetNames(), (QStringList{"-1", "810", "840", "978", "398"}));
    EXPECT_EQ(map->GetItems(QStringLiteral("-1")).toString(), f.api->LangMsg.GetMessage(QStringLiteral("message230")));
    EXPECT_EQ(map->GetItems(QStringLiteral("978")).toString(), QStringLiteral("EUR"));
    EXPECT_EQ(ReadAll(TLocalData::CurrFile()), Fixture(QStringLiteral("getlist_curr")));

    f.server->script(QStringLiteral("getlist_curr"), {Step::retryCode(3, QStringLiteral("Отказано"))});
    map.reset();
    // LoadCurr has no error parameter, so the refusal text reaches the user through the message
    // service. The map stays null instead of coming back half filled.
    EXPECT_FALSE(TLocalData::LoadCurr(map, false, QString()));
    EXPECT_FALSE(map);
    ASSERT_FALSE(messages->shown.isEmpty());
    EXPECT_EQ(messages->lastText(), QStringLiteral("Отказано"));
}

TEST_F(LocalData, PointsMapMapsTextsToNumbers)
{
    ServiceFixture f;
    f.LogIn();
    ServeDictionaries(*f.server, {QStringLiteral("getlist_point")});
    IHybridArrayPtr map = CreateHybridArray();
    // An entry left from earlier use. It is missing from the names expected below, so the load
    // must empty a map it is given before filling it.
    map->SetItems(QStringLiteral("stale"), QStringLiteral("1"));
    IResultCMDPtr answer;
    QString err;
    ASSERT_TRUE(TLocalData::LoadPoints(map, err, answer, QStringLiteral("100200"), QStringLiteral("Все"), true))
        << err.toStdString();
    // Here the visible text is the key and the number the value: "1002 - Терминал ТЦ Орбита" leads
    // to "1002". The extra entry takes its label from the argument and comes first.
    EXPECT_EQ(map->GetNames(), (QStringList{"Все", "1001 - Касса на Тверской", "1002 - Терминал ТЦ Орбита",
                                            "1003 - Офис Химки"}));
    EXPECT_EQ(map->GetItems(QStringLiteral("1002 - Терминал ТЦ Орбита")).toString(), QStringLiteral("1002"));
    EXPECT_EQ(f.server->requests().last().param(QStringLiteral("uid")), QStringLiteral("100200"));
}

// Keyword tables as the login leaves them.
void SetKeywords(TdmApi& api, const QList<QStringList>& groups, const QList<QStringList>& values)
{
    api.Keywords = CreateDataSet(1, 1, QStringLiteral("keywords_group"));
    // Rows are added by position, so the values in each group row must follow this column order:
    // command, parameter, group.
    for (const char* c : {"cmd", "cmd_param", "group"})
        api.Keywords->AddColumn(QString::fromLatin1(c), ctNone, true, QStringLiteral("str"));
    for (const QStringList& row : groups)
        api.Keywords->AddRow(TArrayOfVariant(row.begin(), row.end()));
    api.KeywordsVal = CreateDataSet(1, 1, QStringLiteral("keywords_values"));
    // The group number comes first here, and it is what ties a value row to a row of the other
    // table.
    for (const char* c : {"group", "code", "value"})
        api.KeywordsVal->AddColumn(QString::fromLatin1(c), ctNone, true, QStringLiteral("str"));
    for (const QStringList& row : values)
        api.KeywordsVal->AddRow(TArrayOfVariant(row.begin(), row.end()));
}

TEST_F(LocalData, KeywordsAreFoundByCommandAndParameter)
{
    ServiceFixture f;
    // Two rows match the command and parameter when case is ignored, with groups 3 and 7. The
    // later one wins, so only the value rows of group 7 are taken, codes 1 and 2, and the row of
    // group 9 between them is skipped.
    SetKeywords(*f.api,
                {{"create_free_transact", "done", "3"}, {"Create_Free_Transact", "DONE", "7"}, {"other", "done", "9"},
                 {"empty_group", "p", "8"}},
                {{"3", "0", "старый"}, {"7", "1", "Проведен"}, {"9", "5", "чужой"}, {"7", "2", "Отменен"}});
    IHybridArrayPtr map;
    QString err;
    ASSERT_TRUE(TLocalData::LoadToComboBox(map, QStringLiteral("create_free_transact"), err, QStringLiteral("done")))
        << err.toStdString();
    EXPECT_EQ(map->GetNames(), (QStringList{"1", "2"}));  // the later row's group, values in table order
    EXPECT_EQ(map->GetItems(QStringLiteral("2")).toString(), QStringLiteral("Отменен"));

    struct Miss { QString cmd, param, err; };
    // Each row stops at a later stage: no command, no parameter, no group for the pair, and last a
    // group, 8, that exists but has no values.
    const QList<Miss> misses = {
        {"", "done", "Empty CMD. (Cmd:, Param:done)"},
        {"create_free_transact", "", "Empty Param. (Cmd:create_free_transact, Param:)"},
        {"create_free_transact", "type", "Empty GpoupIndex. (Cmd:create_free_transact, Param:type)"},
        {"empty_group", "p", "Отсутствуют данные для \"Выпадающего списка\" (Cmd:empty_group, Param:p)"},
    };
    for (const Miss& miss : misses) {
        SCOPED_TRACE(miss.err.toStdString());
        EXPECT_FALSE(TLocalData::LoadToComboBox(map, miss.cmd, err, miss.param));
        EXPECT_EQ(err, miss.err);
    }

    // A missing table is treated differently from a missing entry: it raises an exception instead
    // of returning false with a text.
    f.api->KeywordsVal.reset();
    EXPECT_THROW(TLocalData::LoadToComboBox(map, QStringLiteral("x"), err, QStringLiteral("y")), std::runtime_error);
    // Both tables are gone now and the message names "Keywords", so that table is checked before
    // the values.
    f.api->Keywords.reset();
    try {
        TLocalData::LoadToComboBox(map, QStringLiteral("x"), err, QStringLiteral("y"));
        FAIL() << "no keyword table";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Table \"Keywords\" is nil.");
    }
}

TEST_F(LocalData, LoginDictionariesComeFromTheHandedInAnswers)
{
    ServiceFixture f;
    QString reason;
    ASSERT_TRUE(testsupport::LogInWithKeyFile(f, reason)) << reason.toStdString();

    IResultCMDPtr keywords;
    QString err;
    ASSERT_TRUE(ParseXML(QStringLiteral("getlist_keywords"), CreateHybridArray(), QStringLiteral("qm/direct.py"),
                         Fixture(QStringLiteral("getlist_keywords")), keywords, err));
    // A non-null answer is used as it is; only with a null one does the call ask the server.
    ASSERT_TRUE(TLocalData::GetListKeywords(keywords)) << messages->lastText().toStdString();
    ASSERT_TRUE(f.api->Keywords && f.api->KeywordsVal);
    // Every value row of the answer handed in, whatever the fixture holds.
    IDataSetPtr values;
    ASSERT_TRUE(keywords->GetTableByName(QStringLiteral("keywords_values"), values, err)) << err.toStdString();
    EXPECT_GT(values->GetRowCount(), 0);
    EXPECT_EQ(f.api->KeywordsVal->GetRowCount(), values->GetRowCount());

    IHybridArrayPtr map;
    // The login tables must be usable right away for a keyword lookup, not just have the right
    // size.
    ASSERT_TRUE(TLocalData::LoadToComboBox(map, QStringLiteral("sub_getlist_users"), err, QStringLiteral("hierarchy")));
    EXPECT_EQ(map->GetItems(QStringLiteral("1")).toString(), QStringLiteral("Вся иерархия"));

    IResultCMDPtr params;
    ASSERT_TRUE(ParseXML(QStringLiteral("getlist_semtra_cmd_params"), CreateHybridArray(), QStringLiteral("semtra/options.py"),
                         Fixture(QStringLiteral("getlist_semtra_cmd_params")), params, err));
    ASSERT_TRUE(TLocalData::GetListSemtraCmdParams(params));
    EXPECT_EQ(f.api->CheckParam->GetRowCount(), 3);
    EXPECT_EQ(f.server->requestCount(), 0);
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_F(LocalData, KeywordsAreFetchedWithoutLoginAndAMissingTableIsOnlyLogged)
{
    ServiceFixture f;
    QString reason;
    ASSERT_TRUE(testsupport::LogInWithKeyFile(f, reason)) << reason.toStdString();
    ServeDictionaries(*f.server, {QStringLiteral("getlist_keywords")});
    IResultCMDPtr answer;
    // The answer goes in null, which makes the call fetch the keywords itself and hand the parsed
    // answer back.
    ASSERT_TRUE(TLocalData::GetListKeywords(answer)) << messages->lastText().toStdString();
    const RecordedRequest request = f.server->requests().last();
    EXPECT_EQ(request.path, QStringLiteral("/qm/direct.py"));
    EXPECT_FALSE(request.has(QStringLiteral("login")));
    EXPECT_FALSE(request.has(QStringLiteral("password")));
    EXPECT_EQ(request.param(QStringLiteral("program")), QStringLiteral("10016"));
    // The credentials are left out for this script, but the client certificate still identifies
    // the connection.
    EXPECT_FALSE(request.clientSubject.isEmpty());

    // The fixture answers unless a call is scripted.
    Answer onlyGroups;
    // This answer is well formed and successful but holds only the group table, so the fault shows
    // when the value table is looked up.
    onlyGroups.tables.append({QStringLiteral("keywords_group"), {{QStringLiteral("cmd"), QStringLiteral("Команда")}}, {}});
    f.server->script(QStringLiteral("getlist_keywords"), {Step::raw(writeAnswer(onlyGroups))});
    // Keeps the current table object to compare with. Groups from the incomplete answer must not
    // replace it, or they would no longer match the old values.
    const IDataSetPtr before = f.api->Keywords;
    // Without the reset the answer from the previous call would be taken as handed in and the
    // scripted one would not be requested.
    answer.reset();
    EXPECT_FALSE(TLocalData::GetListKeywords(answer));
    // The user sees nothing for a missing table; its name goes to the log. A refusal by the
    // server, tested further down, does show its text.
    EXPECT_TRUE(messages->shown.isEmpty());
    EXPECT_EQ(f.api->Keywords, before);
    // The log file is read back in the next line, so pending lines have to be written out first.
    f.api->Log()->Flush();
    EXPECT_TRUE(QString::fromUtf8(ReadAll(f.api->Log()->CurrentFilePath())).contains(QStringLiteral("keywords_values")));

    f.server->script(QStringLiteral("getlist_keywords"),
                     {Step::raw(writeAnswer(Answer::refusal(12, QStringLiteral("Словарь недоступен"))))});
    answer.reset();
    EXPECT_FALSE(TLocalData::GetListKeywords(answer));
    EXPECT_EQ(messages->lastText(), QStringLiteral("Словарь недоступен"));
}

TEST_F(LocalData, PassportTablesForTheServiceObject)
{
    ServiceFixture f;
    f.LogIn();
    ServeDictionaries(*f.server, {QStringLiteral("adm_getlist_type_passport")});
    // The service object loads the passports through this function, so it must be set before
    // GetTablePassports is called.
    f.api->LoadTablePassports = TLocalData::LoadTablePassports;
    const IDataSetPtr passports = f.api->GetTablePassports();
    ASSERT_TRUE(passports);
    EXPECT_EQ(passports->GetRowCount(), 4);
    // One load fills two tables: the passports that are returned and their groups, kept on the
    // service object.
    ASSERT_TRUE(f.api->FTablePassportsGrps);
    EXPECT_EQ(f.api->FTablePassportsGrps->GetRowCount(), 2);
    EXPECT_EQ(f.api->GetTablePassports(), passports);  // read once
    EXPECT_EQ(f.server->requestCount(), 1);

    f.server->script(QStringLiteral("adm_getlist_type_passport"), {Step::raw(writeAnswer(Answer()))});
    QString err;
    // Called directly, because GetTablePassports would return the table it already holds and not
    // see the new answer. A successful answer without tables counts as a failure.
    EXPECT_FALSE(TLocalData::LoadTablePassports(err));
    EXPECT_FALSE(err.isEmpty());
}

TEST_F(LocalData, UserNameIsAskedOnlyForFifteenCharacterIds)
{
    ServiceFixture f;
    f.LogIn();
    // The server returns both rows whatever id is asked for, so picking the right one is left to
    // the client.
    f.server->onCommand(QStringLiteral("sub_getlist_id"), [](const RecordedRequest&) {
        Answer a;
        a.tables.append({QStringLiteral("sub"),
                         {{QStringLiteral("id"), QStringLiteral("ID")}, {QStringLiteral("name"), QStringLiteral("Имя")}},
                         {{QStringLiteral("ab0000000000001"), QStringLiteral("ООО Ромашка")},
                          {QStringLiteral("AB0000000000002"), QStringLiteral("ИП Васильев")}}});
        return a;
    });
    // These ids have 14, 16 and 0 characters. They give an empty name without a request, as the
    // count below confirms.
    for (const QString& id : {QStringLiteral("ab000000000000"), QStringLiteral("ab00000000000020"), QString()})
        EXPECT_TRUE(TLocalData::GetUserName(id).isEmpty());
    EXPECT_EQ(f.server->requestCount(), 0);
    // The id is asked for in small letters and the row has capitals, so the match ignores Latin
    // case.
    EXPECT_EQ(TLocalData::GetUserName(QStringLiteral("ab0000000000002")), QStringLiteral("ИП Васильев"));
    // An id of the right length is sent to the server, but no row carries it, so the name is
    // empty.
    EXPECT_TRUE(TLocalData::GetUserName(QStringLiteral("ab0000000000009")).isEmpty());
    EXPECT_EQ(f.server->requests().last().path, QStringLiteral("/semtra/subdealer.py"));
}

// The command map server takes no client certificate.
struct MapServer
{
    MapServer()
    {
        ServerOptions options;
        options.requireClientCert = false;
        server = std::make_unique<Server>(testsupport::SharedCertificates(), options);
        QString err;
        // Google Test's fatal assertions cannot be used in a constructor, so a failed start is
        // reported by an exception, which fails the test.
        if (!server->start(&err))
            throw std::runtime_error(err.toStdString());
    }
    std::unique_ptr<Server> server;
};

void RunMapRefresh(const QString& serverAddress)
{
    TThreadLoadCmdDict thread(true, serverAddress);
    thread.start();
    // The thread object lives on this stack, and destroying a QThread that still runs ends the
    // program, so its end is awaited here. Waiting also lets the callers read the file and the log
    // straight away.
    ASSERT_TRUE(thread.wait(20000));
}

TEST_F(LocalData, CommandMapAnswerReplacesTheStoredMap)
{
    ServiceFixture f;
    MapServer map;
    const QByteArray document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cmds><cmd cmd=\"getlist_zenk\" "
                                "script_name=\"semtra/zenk.py\"/></cmds>\n";
    // The leading "+" marks the answer as a new map. It is not part of the document, and the
    // stored file must not contain it.
    map.server->script(QStringLiteral("new"), {Step::raw("+" + document)});
    // The program's identity is a setting.
    f.api->ConfigKRV->Main->SetCmdDictUid(QStringLiteral("100200300400500"));
    // Both settings are in place before the thread starts, since they go out as "uid" and "ver"
    // with the request.
    f.api->ConfigKRV->Main->SetCmdDictVer(QStringLiteral("77"));
    RunMapRefresh(map.server->address());
    const QString file = f.api->PathXML + QStringLiteral("cmd.xml");
    EXPECT_EQ(ReadAll(file), document);

    const RecordedRequest request = map.server->requests().last();
    EXPECT_EQ(request.path, QStringLiteral("/qm/dict_cmd.py"));
    EXPECT_EQ(request.param(QStringLiteral("uid")), QStringLiteral("100200300400500"));
    EXPECT_EQ(request.param(QStringLiteral("ver")), QStringLiteral("77"));
    // The refresh identifies itself by these two values alone: no login is sent and no client
    // certificate is presented.
    EXPECT_FALSE(request.has(QStringLiteral("login")));
    EXPECT_TRUE(request.clientSubject.isEmpty());

    // An ordinary answer, a refusal, a broken map and a dead server all leave the map alone.
    const QList<QList<Step>> others = {
        {Step::normal()},
        {Step::retryCode(4, QStringLiteral("Нет справочника"))},
        {Step::raw("+<cmds><cmd")},
        {Step::http(503), Step::http(503)},
    };
    // The cases run in turn against one stored file, so damage done by any of them would also show
    // in the ones after it.
    for (const QList<Step>& steps : others) {
        map.server->script(QStringLiteral("new"), steps);
        RunMapRefresh(map.server->address());
        EXPECT_EQ(ReadAll(file), document);
    }
    // The thread's messages are looked for in a log file of their own, inside a folder named after
    // the current day.
    const QString log = f.api->LogDir() + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                        + QStringLiteral("/LogThreadOperation.log");
    const QString text = QString::fromUtf8(ReadAll(log));
    // Two of the four cases can be told by their text: the refusal leaves the server's message,
    // the broken map the parser's complaint.
    EXPECT_TRUE(text.contains(QStringLiteral("Нет справочника"))) << log.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("not well-formed")));
}

TEST_F(LocalData, TheSessionFollowsTheRefreshedCommandMap)
{
    ServiceFixture f;
    f.LogIn();
    // The shipped map is read from the program folder, which may have no "xml" subfolder yet. The
    // file has to be there before the first command is resolved.
    QDir().mkpath(f.ProgramFolder() + QStringLiteral("xml"));
    WriteAll(f.ProgramFolder() + QStringLiteral("xml/cmd.xml"),
             "<cmds><cmd cmd=\"getlist_a\" script_name=\"semtra/shipped_a.py\"/>"
             "<cmd cmd=\"getlist_b\" script_name=\"semtra/shipped_b.py\"/></cmds>");
    // The script name is passed empty, so the session must look it up in the command map. The path
    // the server recorded then shows which map gave the answer.
    auto pathOf = [&f](const QString& cmd) {
        IResultCMDPtr res;
        QString err;
        EXPECT_TRUE(f.api->SendCMDUI(QStringLiteral("t"), cmd, QString(), CreateHybridArray(), 1, 0, res, err))
            << err.toStdString();
        return f.server->requests().last().path;
    };
    EXPECT_EQ(pathOf(QStringLiteral("getlist_a")), QStringLiteral("/semtra/shipped_a.py"));

    MapServer map;
    // Names only "getlist_a", so the two maps disagree on one command and the other exists in the
    // shipped map alone.
    map.server->script(QStringLiteral("new"),
                       {Step::raw("+<cmds><cmd cmd=\"getlist_a\" script_name=\"semtra/refreshed_a.py\"/></cmds>")});
    RunMapRefresh(map.server->address());
    ASSERT_TRUE(QFileInfo::exists(f.api->PathXML + QStringLiteral("cmd.xml")));
    // The session from the earlier login is still in use: the refreshed map takes effect without
    // logging in again.
    EXPECT_EQ(pathOf(QStringLiteral("getlist_a")), QStringLiteral("/semtra/refreshed_a.py"));
    // What the refreshed map does not name still follows the shipped one.
    EXPECT_EQ(pathOf(QStringLiteral("getlist_b")), QStringLiteral("/semtra/shipped_b.py"));
}

TEST_F(LocalData, CommandMapRefreshRunsInTheBackground)
{
    ServiceFixture f;
    MapServer map;
    map.server->script(QStringLiteral("new"), {Step::raw("+<cmds/>")});
    TLocalData::LoadCMDDict(map.server->address());
    // The call has returned while its thread still counts as running, so the caller was not held
    // up by the request.
    EXPECT_EQ(TThreadLoadCmdDict::Running(), 1);
    const QString file = f.api->PathXML + QStringLiteral("cmd.xml");
    // Gives the thread up to 400 rounds of 25 ms, about 10 seconds, and leaves as soon as none is
    // running.
    for (int i = 0; i < 400 && TThreadLoadCmdDict::Running() > 0; ++i) {
        QCoreApplication::processEvents();
        // Deferred deletions wait for an event loop, and a plain test has none running.
        // processEvents does not deliver them here, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(25);
    }
    EXPECT_EQ(TThreadLoadCmdDict::Running(), 0);
    // Even a map without entries is a valid document and is stored, again without the leading "+".
    EXPECT_EQ(ReadAll(file), QByteArray("<cmds/>"));
}

} // namespace

} // namespace LocalData_test
