// The older command object and its answer object against the stand-in server.
#include "core/Abort.h"
#include "core/channel/CMD.h"
#include "core/channel/OlderCMD.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "platform/ui/RecordingMessageService.h"
#include "tests/standin/ConnectProxy.h"
#include "tests/support/FileHelpers.h"
#include "tests/support/ServiceFixture.h"

#include <QDir>

#include <gtest/gtest.h>

namespace OlderCMD_test {

using namespace standin;
using testsupport::ServiceFixture;
using uCMD_::TFormFields;
using uCMD_::TResultCMD;
using uCMD_::TResultCMDPtr;
using uCMD_::TResultFields;

namespace {

// Given without a leading slash, while the server records the path with one. Tests that leave this
// argument out rely on the command map or never get as far as sending.
const QString kScript = QStringLiteral("semtra/krv.py");

// Sets the two texts that the answer object later returns apart: the name in ColName, the caption
// in ColRName. The rest of the column keeps its defaults.
AnswerColumn Column(const QString& name, const QString& caption)
{
    AnswerColumn c;
    c.name = name;
    c.caption = caption;
    return c;
}

// Every box recorded for the test's length.
class OlderCMDTest : public ::testing::Test
{
protected:
    // The fixture member f is already constructed when this runs. The recorder must be installed
    // before a test sends anything, because the tests read the boxes from it instead of from a
    // screen.
    void SetUp() override
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
    }
    // Takes this test's recorder out of the global service, so that boxes of a later test don't
    // land in it.
    void TearDown() override { ui::setMessageService(nullptr); }

    // Gives the same object at each call within a test. A callback or a port set through it
    // therefore stays in force for later commands.
    uCMD_::TCMD& Older() { return *f.api->GetCMD_(); }

    ServiceFixture f;
    // Shared with the global message service. Boxes pile up in shown until a test clears it, so a
    // test that counts boxes after several commands must clear it or count the earlier ones too.
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Follows one command both ways: the order and encoding of the fields in the recorded request,
// then each part of the answer object filled from the reply.
TEST_F(OlderCMDTest, SendsTheFieldsInOrderAndReturnsTheAnswerAsText)
{
    f.LogIn();
    f.server->onCommand(QStringLiteral("getlist_person"), [](const RecordedRequest&) {
        Answer a;
        a.transact = 4242;
        a.date = QStringLiteral("20230913102030");
        // Two names that differ only in case. Both must be kept, in order, while the lookup by
        // name ignores case.
        a.value(QStringLiteral("num"), QStringLiteral("7")).value(QStringLiteral("Num"), QStringLiteral("8"));
        a.tables.append({QStringLiteral("Users"),
                         {Column(QStringLiteral("id"), QStringLiteral("Код")),
                          Column(QStringLiteral("sum"), QStringLiteral("Сумма"))},
                         {{QStringLiteral("1"), QStringLiteral("10.50")}, {QStringLiteral("2"), QStringLiteral("None")}}});
        a.tables.append({QStringLiteral("extra"), {Column(QStringLiteral("v"), QStringLiteral("V"))},
                         {{QStringLiteral("x")}}});
        return a;
    });
    TFormFields fields{{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("Иванов & Ко")}};
    // Adding a name that is already present replaces its value in place: b goes from 2 to 3, keeps
    // its position before a and is sent once.
    fields.AddFormField(QStringLiteral("b"), QStringLiteral("3"));
    const TResultCMDPtr res = Older().SendCMD(fields, QStringLiteral("getlist_person"), true, 100, 0, kScript);

    // One request even after LogIn, so the login itself doesn't add to this count.
    ASSERT_EQ(f.server->requestCount(), 1);
    const RecordedRequest request = f.server->requests().last();
    EXPECT_EQ(request.path, QStringLiteral("/semtra/krv.py"));
    EXPECT_EQ(request.cmd(), QStringLiteral("getlist_person"));
    EXPECT_TRUE(request.passwordOk);
    EXPECT_FALSE(request.clientSubject.isEmpty());
    const QStringList names = request.names();
    EXPECT_EQ(names.count(QStringLiteral("b")), 1);
    EXPECT_LT(names.indexOf(QStringLiteral("b")), names.indexOf(QStringLiteral("a")));
    // The caller's fields close the request: a, the last of them, comes after everything the
    // channel adds by itself.
    EXPECT_EQ(names.indexOf(QStringLiteral("a")), names.size() - 1);
    EXPECT_EQ(request.param(QStringLiteral("b")), QStringLiteral("3"));
    EXPECT_EQ(request.param(QStringLiteral("a")), QStringLiteral("Иванов & Ко"));

    EXPECT_EQ(res->transact, 4242);
    // The number differs from call to call, so the expected value is taken from the recorded
    // request.
    EXPECT_EQ(res->ext_transact, request.param(QStringLiteral("ext_transact")).toLongLong());
    // The date text is read as year, month, day, hour, minute and second without separators:
    // 20230913102030 is 13 September 2023, 10:20:30.
    EXPECT_EQ(res->date, QDateTime(QDate(2023, 9, 13), QTime(10, 20, 30)));
    EXPECT_EQ(res->status, 2);
    EXPECT_EQ(res->result, 0);
    EXPECT_EQ(res->result_text, QStringLiteral("Операция успешно завершена."));
    ASSERT_EQ(res->Answer.size(), 2);
    EXPECT_EQ(res->Answer[1].Name, QStringLiteral("Num"));
    EXPECT_EQ(res->GetAnswerValue(QStringLiteral("NUM")), QStringLiteral("7"));   // the first of two
    EXPECT_TRUE(res->All.contains(QStringLiteral("<response>")));

    // The first table of the answer goes to Table and the later ones to advTables. Users is
    // therefore not repeated in advTables, which holds only extra.
    ASSERT_TRUE(res->Table);
    const TResultFields& t = *res->Table;
    EXPECT_EQ(t.Name, QStringLiteral("Users"));
    EXPECT_EQ(t.ColName, QStringList({QStringLiteral("id"), QStringLiteral("sum")}));
    EXPECT_EQ(t.ColRName, QStringList({QStringLiteral("Код"), QStringLiteral("Сумма")}));
    EXPECT_EQ(t.RowCount, 2);
    EXPECT_EQ(t.ColCount, 2);
    EXPECT_EQ(t.Data[0], QStringList({QStringLiteral("1"), QStringLiteral("10.50")}));
    // The word None comes through as plain text; it isn't turned into an empty value.
    EXPECT_EQ(t.Data[1][1], QStringLiteral("None"));
    ASSERT_EQ(res->advTables.size(), 1u);
    EXPECT_EQ(res->advTables[0].Data[0][0], QStringLiteral("x"));
    EXPECT_TRUE(messages->shown.isEmpty());
}

TEST_F(OlderCMDTest, SendsAgainAfterARetryCodeAndFollowsTheCommandMap)
{
    f.LogIn();
    QDir().mkpath(f.ProgramFolder() + QStringLiteral("xml"));
    // Maps the command to a script. The send below names no script, so the recorded path shows
    // that the map was used, although the file was written after the login.
    WriteAll(f.ProgramFolder() + QStringLiteral("xml/cmd.xml"),
             "<cmds><cmd cmd=\"getlist_person\" script_name=\"semtra/persons.py\"/></cmds>");
    // The steps are used up in order: the first request gets the retry code and the second a
    // normal answer. A single SendCMD therefore makes two requests, and the caller sees only the
    // final result 0.
    f.server->script(QStringLiteral("getlist_person"), {Step::retryCode(5536), Step::normal()});
    const TResultCMDPtr res = Older().SendCMD({}, QStringLiteral("getlist_person"));
    EXPECT_EQ(res->result, 0);
    ASSERT_EQ(f.server->requestCount(), 2);
    EXPECT_EQ(f.server->requests().last().path, QStringLiteral("/semtra/persons.py"));
}

TEST_F(OlderCMDTest, RefusalWithCheckShowsTheTextAndAbortsSilently)
{
    f.LogIn();
    f.server->onCommand(QStringLiteral("add_x"), [](const RecordedRequest&) {
        return Answer::refusal(3, QStringLiteral("Недостаточно прав"));
    });
    // The third argument asks for the check of the result. A refusal then shows the server's text
    // in one box, and the exception ends the caller's handler without a second one.
    EXPECT_THROW(Older().SendCMD({}, QStringLiteral("add_x"), true, 100, 0, kScript), EAbort);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(messages->shown[0].text, QStringLiteral("Недостаточно прав"));

    // Without the check the caller gets the answer and tests it.
    const TResultCMDPtr res = Older().SendCMD({}, QStringLiteral("add_x"), false, 100, 0, kScript);
    EXPECT_EQ(res->result, 3);
    EXPECT_EQ(res->status, 2);
    // Still the one box from the checked call above: the unchecked call shows nothing.
    EXPECT_EQ(messages->shown.size(), 1);
}

// Result codes must be compared at full width. Cut to 16 bits, 65536, 131072 and -65536 would all
// become 0, which means success.
TEST_F(OlderCMDTest, ResultsBeyondSixteenBitsAreRefusals)
{
    f.LogIn();
    // 65536 and 131072 are 0 in 16 bits: they must stay refusals.
    for (int code : {65536, 131072, -65536}) {
        SCOPED_TRACE(code);
        // The recorder adds up boxes over the loop, and the count of one below is meant for this
        // code alone.
        messages->shown.clear();
        // The code is captured by value because the server keeps the handler and calls it later.
        // Registering the same command again replaces the handler of the previous pass.
        f.server->onCommand(QStringLiteral("add_x"), [code](const RecordedRequest&) {
            return Answer::refusal(code, QStringLiteral("Отказано"));
        });
        EXPECT_THROW(Older().SendCMD({}, QStringLiteral("add_x"), true, 100, 0, kScript), EAbort);
        ASSERT_EQ(messages->shown.size(), 1);
        EXPECT_EQ(messages->shown[0].kind, ui::MessageKind::Information);
        EXPECT_EQ(messages->shown[0].text, QStringLiteral("Отказано"));
        EXPECT_EQ(Older().SendCMD({}, QStringLiteral("add_x"), false, 100, 0, kScript)->result, code);
    }

    // Beyond 32 bits the answer is unreadable: the error box, and the handler ends.
    messages->shown.clear();
    QByteArray body = writeAnswer(Answer());
    // 4294967296 is 2 to the power of 32, which would be 0 if cut to 32 bits. The replacement does
    // nothing when the pattern isn't found, so the assertion below makes sure that the number
    // really got into the body.
    body.replace("<result>0</result>", "<result>4294967296</result>");
    ASSERT_TRUE(body.contains("4294967296"));
    f.server->script(QStringLiteral("add_y"), {Step::raw(body)});
    EXPECT_THROW(Older().SendCMD({}, QStringLiteral("add_y"), true, 100, 0, kScript), EAbort);
    ASSERT_EQ(messages->shown.size(), 1);
    // The kind tells the two failures apart: a refusal by the server is shown as Information, an
    // answer that can't be read as Error.
    EXPECT_EQ(messages->shown[0].kind, ui::MessageKind::Error);
}

TEST_F(OlderCMDTest, TransportFailureShowsTheErrorAndAborts)
{
    f.LogIn();
    // Two failures are scripted because a failed send is tried once more. The count of 2 below
    // also shows that there is no third attempt.
    f.server->script(QStringLiteral("getlist_x"), {Step::http(500), Step::http(500)});
    EXPECT_THROW(Older().SendCMD({}, QStringLiteral("getlist_x"), true, 100, 0, kScript), EAbort);
    EXPECT_EQ(f.server->requestCount(), 2);
    // One box for the whole command, not one for each failed attempt.
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(messages->shown[0].text.contains(QStringLiteral("500"))) << messages->lastText().toStdString();
}

// LogIn is left out on purpose. The command must stop at the missing channel, before anything
// reaches the server, hence the request count of 0.
TEST_F(OlderCMDTest, BeforeLoginTheGatewayHasNoChannel)
{
    EXPECT_THROW(Older().SendCMD({}, QStringLiteral("getlist_x")), EAbort);
    EXPECT_EQ(messages->lastText(), QStringLiteral("Нет соединения с сервером: выполните вход в систему"));
    EXPECT_EQ(f.server->requestCount(), 0);
}

// Works on an answer object built by hand, with no server involved. The first table matches only
// by its exact name, while advTables are searched without regard to case and the earliest match
// wins.
TEST_F(OlderCMDTest, NamedTableCaseRules)
{
    TResultCMD res;
    res.Table = std::make_unique<TResultFields>();
    res.Table->Name = QStringLiteral("Users");
    for (const char* name : {"other", "users", "USERS"}) {
        TResultFields t;
        t.Name = QString::fromLatin1(name);
        res.advTables.push_back(t);
    }
    // The result points into res and isn't a copy, so it holds only as long as res lives and
    // advTables doesn't grow.
    EXPECT_EQ(res.GetNamedTable(QStringLiteral("Users"), false), res.Table.get());
    EXPECT_EQ(res.GetNamedTable(QStringLiteral("users"), false), &res.advTables[1]);   // not the first table
    EXPECT_EQ(res.GetNamedTable(QStringLiteral("uSeRs"), false), &res.advTables[1]);
    EXPECT_EQ(res.GetNamedTable(QStringLiteral("OTHER"), false), &res.advTables[0]);
    EXPECT_EQ(res.GetNamedTable(QStringLiteral("none"), false), nullptr);
    EXPECT_TRUE(messages->shown.isEmpty());

    // With true, a missing table isn't returned as null: an error box with the message and the
    // wanted name is shown, then the call aborts.
    EXPECT_THROW(res.GetNamedTable(QStringLiteral("none"), true), EAbort);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(messages->shown[0].text, f.api->LangMsg.GetMessage(QStringLiteral("message654")) + QStringLiteral("none"));

    TResultCMD withoutFirst;
    // Table stays null here, and the lookup must pass over it and go on to advTables.
    withoutFirst.advTables.push_back(res.advTables[0]);
    EXPECT_EQ(withoutFirst.GetNamedTable(QStringLiteral("Other"), false), &withoutFirst.advTables[0]);
}

TEST_F(OlderCMDTest, FieldLookups)
{
    TResultFields t;
    // The name id occurs twice. Lookups take the first such column, so id in row 1 gives 2 and not
    // y.
    t.ColName = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("id")};
    t.Data = {{QStringLiteral("1"), QStringLiteral("Анна"), QStringLiteral("x")},
              {QStringLiteral("2"), QStringLiteral("Борис"), QStringLiteral("y")},
              {QStringLiteral("2"), QStringLiteral("Вера"), QStringLiteral("z")}};
    t.RowCount = 3;
    t.ColCount = 3;

    // Rows count from 0, so row 3 is the first one past the end. A bad row or an unknown column
    // gives an empty string, and NAME is unknown because column names are compared with case.
    struct Get
    {
        const char* column;
        int row;
        QString expected;
    } gets[] = {
        {"name", 0, QStringLiteral("Анна")}, {"name", 2, QStringLiteral("Вера")}, {"name", 3, QString()},
        {"name", -1, QString()},             {"NAME", 0, QString()},             {"id", 1, QStringLiteral("2")},
        {"missing", 0, QString()},
    };
    for (const Get& g : gets)
        EXPECT_EQ(t.GetFieldValue(QString::fromLatin1(g.column), g.row), g.expected) << g.column << " " << g.row;

    // The two kinds of miss give different results. No matching row, or no key column, gives the
    // text -1; a row that matches but lacks the value column gives an empty string. Callers have
    // to tell both from a real value.
    struct Find
    {
        const char* key;
        const char* value;
        QString keyValue;
        QString expected;
    } finds[] = {
        {"id", "name", QStringLiteral("2"), QStringLiteral("Борис")},   // the first matching row
        {"id", "name", QStringLiteral("9"), QStringLiteral("-1")},
        {"id", "missing", QStringLiteral("1"), QString()},
        {"missing", "name", QString(), QStringLiteral("-1")},
        {"name", "id", QStringLiteral("анна"), QStringLiteral("-1")},  // exact comparison
    };
    for (const Find& c : finds)
        EXPECT_EQ(t.FindFieldValue(QString::fromLatin1(c.key), QString::fromLatin1(c.value), c.keyValue), c.expected)
            << c.key << " " << c.value;

    // True means that the cell was found and written. For a row or column that doesn't exist the
    // result is false, and the table doesn't grow to make room.
    EXPECT_TRUE(t.SetFieldValue(QStringLiteral("name"), 2, QStringLiteral("Галина")));
    EXPECT_EQ(t.GetFieldValue(QStringLiteral("name"), 2), QStringLiteral("Галина"));
    EXPECT_FALSE(t.SetFieldValue(QStringLiteral("name"), 3, QStringLiteral("x")));
    EXPECT_FALSE(t.SetFieldValue(QStringLiteral("name"), -1, QStringLiteral("x")));
    EXPECT_FALSE(t.SetFieldValue(QStringLiteral("missing"), 0, QStringLiteral("x")));

    // A row count that claims more rows than there are reads as empty, never out of bounds.
    t.RowCount = 10;
    // Row 5 is below the claimed count of 10 but past the three rows held in Data, so a check
    // against RowCount alone would let it through.
    EXPECT_EQ(t.GetFieldValue(QStringLiteral("name"), 5), QString());
    EXPECT_FALSE(t.SetFieldValue(QStringLiteral("name"), 5, QStringLiteral("x")));
}

// Runs the person commands and the end of pay protection on one command object, with a refresh
// callback whose outcome the test controls.
TEST_F(OlderCMDTest, PersonsAndPayProtect)
{
    f.LogIn();
    int refreshed = 0;
    bool refreshOk = true;
    // The lambda refers to locals of this test but stays stored in the command object, so it may
    // be called only while the test body runs. It reports failure by returning false and filling
    // err.
    Older().RefreshResponsPerson = [&](QString& err) {
        ++refreshed;
        if (!refreshOk)
            err = QStringLiteral("кэш не обновлён");
        return refreshOk;
    };
    f.server->onCommand(QStringLiteral("add_respons_person"), [](const RecordedRequest&) {
        Answer a;
        a.resultText = QStringLiteral("Добавлено");
        a.value(QStringLiteral("num"), QStringLiteral("42"));
        return a;
    });

    // Cancelled and empty input send nothing.
    EXPECT_EQ(Older().NewPerson(), QString());
    // The call above had nothing queued, which the recorder treats as a cancelled input. This one
    // queues an empty text, as if the user confirmed without typing.
    messages->inputs.enqueue(QString());
    EXPECT_EQ(Older().NewPerson(), QString());
    EXPECT_EQ(f.server->requestCount(), 0);
    EXPECT_EQ(messages->shown[0].title, f.api->LangMsg.GetMessage(QStringLiteral("message651")));
    EXPECT_EQ(messages->shown[0].text, f.api->LangMsg.GetMessage(QStringLiteral("message652")));

    messages->shown.clear();
    messages->inputs.enqueue(QStringLiteral("Сидоров"));
    // The typed name goes out as the parameter name, and the num from the answer comes back as the
    // result. The server's text is shown and the refresh callback runs once.
    EXPECT_EQ(Older().NewPerson(), QStringLiteral("42"));
    EXPECT_EQ(f.server->requests().last().cmd(), QStringLiteral("add_respons_person"));
    EXPECT_EQ(f.server->requests().last().param(QStringLiteral("name")), QStringLiteral("Сидоров"));
    EXPECT_EQ(messages->lastText(), QStringLiteral("Добавлено"));
    EXPECT_EQ(refreshed, 1);

    // The deletion itself succeeds and only the refresh afterwards fails, so the request is still
    // sent and the callback's err is the last box shown.
    refreshOk = false;
    Older().DelPerson(QStringLiteral("42"));
    EXPECT_EQ(f.server->requests().last().cmd(), QStringLiteral("del_respons_person"));
    EXPECT_EQ(f.server->requests().last().param(QStringLiteral("num")), QStringLiteral("42"));
    EXPECT_EQ(refreshed, 2);
    ASSERT_GE(messages->shown.size(), 2);
    EXPECT_EQ(messages->shown.last().kind, ui::MessageKind::Error);
    EXPECT_EQ(messages->lastText(), QStringLiteral("кэш не обновлён"));

    // The two arguments are plain strings, and swapping them would compile. The parameters checked
    // below fix their order: the transaction number, then the code.
    const TResultCMDPtr res = Older().EndPayProtect(QStringLiteral("1001"), QStringLiteral("5555"));
    EXPECT_EQ(res->result, 0);
    const RecordedRequest last = f.server->requests().last();
    EXPECT_EQ(last.cmd(), QStringLiteral("end_pay_protect"));
    EXPECT_EQ(last.param(QStringLiteral("transact_num")), QStringLiteral("1001"));
    EXPECT_EQ(last.param(QStringLiteral("protect_code")), QStringLiteral("5555"));
}

// miniCMD fetches a whole address without a session: a server that asks for no client certificate.
class MiniCommandTest : public OlderCMDTest
{
protected:
    void SetUp() override
    {
        // The base class has to go first, as it installs the recorder that these tests read.
        OlderCMDTest::SetUp();
        ServerOptions options;
        options.requireClientCert = false;
        web = std::make_unique<Server>(testsupport::SharedCertificates(), options);
        QString err;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // server that didn't start.
        ASSERT_TRUE(web->start(&err)) << err.toStdString();
    }
    // Reads the address from the running server, so it must not be called after web has been
    // reset.
    QString Url(const QString& path) const { return QStringLiteral("https://") + web->address() + path; }

    // Held by pointer so that a test can stop the server early by resetting it.
    std::unique_ptr<Server> web;
};

// One table with one row and two columns. The element names in colnames are the column names and
// their contents the captions, so num has the caption Номер and the value 4000.
const QByteArray kOlderAnswer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><transact>9</transact><date>20240101000000</date>"
    "<status>2</status><result>0</result><result_text>ok</result_text><advanced><card>4000</card></advanced>"
    "<table row=\"1\" col=\"2\" name=\"cards\"><colnames><num>Номер</num><sum>Сумма</sum></colnames>"
    "<colvalues><num>4000</num><sum>12.5</sum></colvalues></table></response>";

TEST_F(MiniCommandTest, FetchesAndParsesAWholeAddress)
{
    web->serveFile(QStringLiteral("/card/check"), kOlderAnswer);
    const TResultCMDPtr res = Older().miniCMD(Url(QStringLiteral("/card/check")));
    EXPECT_EQ(res->transact, 9);
    EXPECT_EQ(res->GetAnswerValue(QStringLiteral("card")), QStringLiteral("4000"));
    ASSERT_TRUE(res->Table);
    EXPECT_EQ(res->Table->GetFieldValue(QStringLiteral("sum"), 0), QStringLiteral("12.5"));
    EXPECT_EQ(res->Table->ColRName[0], QStringLiteral("Номер"));
    // All keeps the whole body as received, decoded from UTF-8, beside the parsed fields.
    EXPECT_EQ(res->All, QString::fromUtf8(kOlderAnswer));
    ASSERT_EQ(web->requestCount(), 1);
    // An empty subject shows that miniCMD presented no client certificate.
    EXPECT_EQ(web->requests().last().clientSubject, QString());
    EXPECT_TRUE(messages->shown.isEmpty());
}

// Each failure must give exactly one box and then EAbort. A body that is empty or isn't an answer
// still gives an Information box, with no text in it.
TEST_F(MiniCommandTest, FailuresShowTheirBoxAndAbort)
{
    struct Case
    {
        const char* what;
        QByteArray body;        // served at /x, or none
        // When false, nothing is registered for the path and the server replies with 404.
        bool serve;
        ui::MessageKind kind;
        // The whole text of an Information box, but only the beginning of an Error box.
        QString text;
    } cases[] = {
        {"empty answer", QByteArray(), true, ui::MessageKind::Information, QString()},
        {"not an answer", "<html>busy</html>", true, ui::MessageKind::Information, QString()},
        {"refused", "<response><result>5</result><result_text>Карта заблокирована</result_text></response>", true,
         ui::MessageKind::Information, QStringLiteral("Карта заблокирована")},
        {"refused beyond 16 bits", "<response><result>65536</result><result_text>Отказ</result_text></response>",
         true, ui::MessageKind::Information, QStringLiteral("Отказ")},
        {"missing", QByteArray(), false, ui::MessageKind::Error, QStringLiteral("HTTP code:[404].Descr.[")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages->shown.clear();
        // Each case gets a path of its own, for example refused_beyond_16_bits, so that a file
        // served for an earlier case can't answer a later one. The missing case depends on this.
        const QString path = QStringLiteral("/") + QString::fromLatin1(c.what).replace(QLatin1Char(' '), QLatin1Char('_'));
        if (c.serve)
            web->serveFile(path, c.body);
        EXPECT_THROW(Older().miniCMD(Url(path)), EAbort);
        ASSERT_EQ(messages->shown.size(), 1);
        EXPECT_EQ(messages->shown[0].kind, c.kind);
        if (c.kind == ui::MessageKind::Error)
            EXPECT_TRUE(messages->shown[0].text.startsWith(c.text)) << messages->lastText().toStdString();
        else
            EXPECT_EQ(messages->shown[0].text, c.text);
    }

    // Nothing listening: the socket failure in the same form.
    messages->shown.clear();
    // The address has to be taken while the server still exists; after the reset its port has no
    // listener.
    const QString gone = Url(QStringLiteral("/x"));
    web.reset();
    EXPECT_THROW(Older().miniCMD(gone), EAbort);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].text.toStdString(),
              "HTTP code:[10061].Descr.[сервер не принимает соединения: проверьте адрес и порт]");
}

// The answer limit of the channels holds here too, while the answer is received.
TEST_F(MiniCommandTest, AnAnswerOverTheLimitIsRefusedWithItsMessage)
{
    // The default options are shared by the whole process, so they are saved here and put back
    // after the call. The check in between is an EXPECT, which lets the restore run even when it
    // fails.
    const TCMDOptions saved = DefaultCMDOptions();
    TCMDOptions limited = saved;
    limited.MaxAnswerBytes = 1024 * 1024;
    SetDefaultCMDOptions(limited);
    // A valid answer padded with 2 MB of spaces, which XML allows after the root element. Its size
    // against the limit of 1 MB is thus the only reason to refuse it.
    web->serveFile(QStringLiteral("/big"), kOlderAnswer + QByteArray(2 * 1024 * 1024, ' '));
    EXPECT_THROW(Older().miniCMD(Url(QStringLiteral("/big"))), EAbort);
    SetDefaultCMDOptions(saved);
    ASSERT_EQ(messages->shown.size(), 1);
    EXPECT_EQ(messages->shown[0].kind, ui::MessageKind::Error);
    // The message names the limit, not the size of the answer.
    EXPECT_EQ(messages->shown[0].text, AnswerTooLargeText(1024 * 1024));
}

TEST_F(MiniCommandTest, GoesThroughTheLocalProxyWhenTheSettingsSaySo)
{
    web->serveFile(QStringLiteral("/card/check"), kOlderAnswer);
    ConnectProxy proxy;
    ASSERT_TRUE(proxy.start());
    // Setting the port alone changes nothing: the first call below still goes straight to the
    // server, and only the proxy setting switches the route.
    Older().MiniProxyPort = proxy.port();

    Older().miniCMD(Url(QStringLiteral("/card/check")));
    EXPECT_TRUE(proxy.requests().isEmpty());

    f.api->ConfigKRV->Proxy->SetProxyIs(true);
    const TResultCMDPtr res = Older().miniCMD(Url(QStringLiteral("/card/check")));
    EXPECT_EQ(res->result, 0);
    // The proxy sees just the CONNECT for the server's address. The command itself travels
    // encrypted inside the tunnel, so it doesn't appear as another request.
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_TRUE(proxy.requests()[0].startsWith("CONNECT " + web->address().toLatin1()))
        << proxy.requests()[0].toStdString();
    EXPECT_FALSE(proxy.requests()[0].contains("Proxy-Authorization"));
}

} // namespace

} // namespace OlderCMD_test
