// Session channels, the parallel runner and the result lists, against the stand-in server.
#include "core/ThreadLog.h"
#include "core/answers/ResultCmdCollection.h"
#include "core/channel/CMDOruma.h"
#include "core/channel/SEMTRAOperation.h"
#include "core/local/ConfigKRV.h"
#include "tests/core/WorkerKeyLogin.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

namespace ParallelCommands_test {

using namespace standin;
using testsupport::ServiceFixture;

namespace {

const QString kSemtra = QStringLiteral("semtra/krv.py");
const QStringList kSessionNames = {QStringLiteral("lang"), QStringLiteral("semtra_protocol_version"),
                                   QStringLiteral("program"), QStringLiteral("mac_address")};

// The assertion leaves this helper but not the test that called it. After a failed login the
// caller carries on, so look at the first reported failure before the later ones.
void LogInWithKey(ServiceFixture& f)
{
    QString reason;
    ASSERT_TRUE(testsupport::LogInWithKeyFile(f, reason)) << reason.toStdString();
}

// The script matters as much as the command: with the default the worker sends login and password,
// while a script under "qm/" goes without them.
ISEMTRAOperationPtr Operation(const QString& cmd, const QString& script = kSemtra)
{
    return CreateSEMTRAOperation(cmd, script);
}

// Batch workers send at the same time, so arrival order is not fixed and a request has to be found
// by its command. With repeated commands the first recorded one is returned. No match adds a
// failure and gives back an empty request, which lets the caller's remaining checks run.
RecordedRequest RequestOf(const ServiceFixture& f, const QString& cmd)
{
    for (const RecordedRequest& r : f.server->requests())
        if (r.cmd() == cmd)
            return r;
    ADD_FAILURE() << "no request " << cmd.toStdString();
    return {};
}

// Flush comes before the read so that lines logged a moment ago are already in the file.
QString LogText(ServiceFixture& f)
{
    f.api->Log()->Flush();
    return QString::fromUtf8(ReadAll(f.api->Log()->CurrentFilePath()));
}

TEST(SessionChannel, SessionParametersLeadTheRequestEvenWhenEmpty)
{
    ServiceFixture f;
    struct Case { QString lang, version, program, mac; };
    // The second row leaves all four session values empty. An empty value compares equal to a null
    // QString, so it is the check on names that proves the parameters were really sent.
    const Case cases[] = {
        {QStringLiteral("en"), QStringLiteral("1.124.*.*"), QStringLiteral("10016"), QStringLiteral("0A-1B-2C-3D-4E-5F")},
        {QString(), QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        ICMDPtr channel = CreateCMDOruma(f.server->address(), f.api->Log(), QStringLiteral("global"),
                                         testsupport::SharedCertificates().clientCertFile(), QString(), QString(),
                                         true, c.version, QStringLiteral("ignored"), c.mac, c.lang, {},
                                         QStringLiteral("1.1"), c.program);
        // The session parameters are in place before any command is sent, in the order the request
        // must later show.
        EXPECT_EQ(channel->GetPostParamsDefault()->GetNames(), kSessionNames);
        auto params = CreateHybridArray();
        params->SetItems(QStringLiteral("uid"), 5);
        IResultCMDPtr res;
        QString err;
        ASSERT_TRUE(channel->SendCMDUI(QString(), QStringLiteral("getlist_users"), kSemtra, params, 1, 0, res, err,
                                       channel->GetExtTransact()))
            << err.toStdString();
        const RecordedRequest r = f.server->requests().last();
        // The first four names must be the session's, in this order, and the command's own "uid"
        // must be the last. Names that fall between the two groups are left open.
        EXPECT_EQ(r.names().mid(0, 4), kSessionNames);
        EXPECT_EQ(r.names().last(), QStringLiteral("uid"));
        EXPECT_EQ(r.param(QStringLiteral("lang")), c.lang);
        EXPECT_EQ(r.param(QStringLiteral("semtra_protocol_version")), c.version);
        EXPECT_EQ(r.param(QStringLiteral("program")), c.program);
        EXPECT_EQ(r.param(QStringLiteral("mac_address")), c.mac);
    }
}

// A worker's channel takes the service object's values; the protocol version is the built-in
// one while the recommended version is chosen.
TEST(SessionChannel, WorkerChannelFollowsTheServiceObject)
{
    ServiceFixture f;
    LogInWithKey(f);
    // A reference to the live settings, so the setters below change what channels created later
    // will pick up.
    TMainOpt& main = *f.api->ConfigKRV->Main;
    main.SetLang(QStringLiteral("en"));
    main.SetSEMTRAVer(QStringLiteral("2.7.1.0"));
    struct Case { bool recommended; bool withLogin; QString version; };
    const Case cases[] = {
        {true, true, TMainOpt::BuiltInSEMTRAVer},
        {false, true, QStringLiteral("2.7.1.0")},
        {false, false, QStringLiteral("2.7.1.0")},
    };
    for (const Case& c : cases) {
        // Set before the channel is created, so that the choice is in place when the channel takes
        // its version.
        main.SetRecommendedSEMTRAVer(c.recommended);
        ICMDPtr channel = CreateWorkerCMD(f.api->Log(), c.withLogin);
        EXPECT_EQ(channel->GetServerName(), f.api->CMD()->GetServerName());
        // A worker's channel starts with none of the three work callbacks, so nothing is called
        // back through them while its command runs.
        EXPECT_FALSE(channel->GetOnWorkStart());
        EXPECT_FALSE(channel->GetOnWorkStatusChange());
        EXPECT_FALSE(channel->GetOnWorkEnd());
        IResultCMDPtr res;
        QString err;
        ASSERT_TRUE(channel->SendCMDUI(QString(), QStringLiteral("getlist_users"), kSemtra, CreateHybridArray(), 1, 0,
                                       res, err, channel->GetExtTransact()))
            << err.toStdString();
        const RecordedRequest r = f.server->requests().last();
        EXPECT_EQ(r.param(QStringLiteral("lang")), QStringLiteral("en"));
        EXPECT_EQ(r.param(QStringLiteral("semtra_protocol_version")), c.version);
        EXPECT_EQ(r.param(QStringLiteral("program")), QStringLiteral("10016"));
        EXPECT_EQ(r.param(QStringLiteral("mac_address")), GetMACAddress());
        // Leaving out the login drops both fields from the request instead of sending them empty.
        // The client certificate is still presented, as the last check in the loop shows.
        EXPECT_EQ(r.has(QStringLiteral("login")), c.withLogin);
        EXPECT_EQ(r.has(QStringLiteral("password")), c.withLogin);
        EXPECT_EQ(r.passwordOk, c.withLogin);
        EXPECT_FALSE(r.clientSubject.isEmpty());
    }
}

// Three stalled commands go out together: the batch takes about the slowest one's time, and
// the calling thread's event loop keeps running meanwhile.
TEST(ParallelRunner, BatchRunsItsCommandsAtOnceEachOnItsOwnSessionChannel)
{
    ServiceFixture f;
    LogInWithKey(f);
    const QStringList cmds = {QStringLiteral("getlist_a"), QStringLiteral("getlist_b"), QStringLiteral("getlist_c")};
    // One after another these stalls would take 600 + 800 + 1000 = 2400 ms; side by side about
    // 1000 ms.
    const int delays[] = {600, 800, 1000};
    QList<ISEMTRAOperationPtr> ops;
    for (int i = 0; i < 3; ++i) {
        f.server->script(cmds[i], {Step::stall(delays[i])});
        // The answer repeats the command it was asked for, so an answer delivered to the wrong
        // operation would show up in "who". The lambda copies the name because it runs later, on a
        // request.
        f.server->onCommand(cmds[i], [cmd = cmds[i]](const RecordedRequest&) {
            return Answer::success().value(QStringLiteral("who"), cmd);
        });
        ops << Operation(cmds[i]);
        // Each operation has its own parameter array. The differing "n" values prove below that
        // parameters do not mix between workers.
        ops.last()->GetParams()->SetItems(QStringLiteral("n"), i);
    }
    const auto batch = CreateCollectionOperation(ops);

    int ticks = 0;
    QTimer timer;
    // The timer belongs to this thread, so it can tick only if Run keeps processing events while
    // it waits.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    CreateThreadCollection()->Run(batch);
    const qint64 elapsed = clock.elapsed();
    timer.stop();

    // The bound is the serial sum, not the slowest stall. That leaves about 1400 ms of slack for a
    // busy machine and still fails if the commands run in turn.
    EXPECT_LT(elapsed, 600 + 800 + 1000);
    EXPECT_GT(ticks, 0) << "the event loop stood still during the batch";
    // The login made beforehand is not part of this count: the three requests are the batch's own.
    ASSERT_EQ(f.server->requestCount(), 3);
    QSet<QString> marks;
    for (int i = 0; i < 3; ++i) {
        const IResultCMDPtr res = batch->GetResult(cmds[i]);
        ASSERT_TRUE(res) << cmds[i].toStdString();
        // Lookup through the batch and through the operation must give the same result object, not
        // two equal ones.
        EXPECT_EQ(res, ops[i]->GetResult());
        EXPECT_EQ(res->GetStatus(), 2);
        EXPECT_EQ(res->GetResult(), 0);
        EXPECT_EQ(res->GetAnswerValue(QStringLiteral("who")), cmds[i]);
        const RecordedRequest r = RequestOf(f, cmds[i]);
        for (const QString& name : kSessionNames)
            EXPECT_TRUE(r.has(name)) << name.toStdString();
        EXPECT_EQ(r.names().mid(0, 4), kSessionNames);
        EXPECT_EQ(r.param(QStringLiteral("program")), QStringLiteral("10016"));
        EXPECT_EQ(r.param(QStringLiteral("n")), QString::number(i));
        EXPECT_EQ(r.param(QStringLiteral("login")), ServiceFixture::Login);
        EXPECT_TRUE(r.passwordOk);
        EXPECT_EQ(r.header("Accept-Encoding"), QByteArray("gzip, deflate"));
        // Marks are gathered in a set, so two workers sharing one ext_transact would leave fewer
        // than three entries.
        marks.insert(r.param(QStringLiteral("ext_transact")));
    }
    EXPECT_EQ(marks.size(), 3);
}

// "qm/" scripts go without login and password; an absent entry is skipped and stays absent.
TEST(ParallelRunner, QmScriptsGoWithoutCredentialsAndAbsentEntriesAreLeftAlone)
{
    ServiceFixture f;
    LogInWithKey(f);
    // The null entry sits in the middle on purpose: the operation after it must still run and keep
    // index 2.
    const auto batch = CreateCollectionOperation(
        {Operation(QStringLiteral("reg_check"), QStringLiteral("qm/reg.py")), nullptr,
         Operation(QStringLiteral("getlist_users"))});
    CreateThreadCollection()->Run(batch);

    ASSERT_EQ(f.server->requestCount(), 2);
    EXPECT_EQ(batch->GetCount(), 3);
    EXPECT_EQ(batch->GetItems(1), nullptr);
    const RecordedRequest qm = RequestOf(f, QStringLiteral("reg_check"));
    EXPECT_EQ(qm.path, QStringLiteral("/qm/reg.py"));
    EXPECT_FALSE(qm.has(QStringLiteral("login")));
    EXPECT_FALSE(qm.has(QStringLiteral("password")));
    const RecordedRequest semtra = RequestOf(f, QStringLiteral("getlist_users"));
    EXPECT_EQ(semtra.param(QStringLiteral("login")), ServiceFixture::Login);
    EXPECT_TRUE(semtra.passwordOk);
    // Index 1 is left out because there is no operation to ask. The null check comes first so that
    // a missing answer fails the expectation instead of crashing the test.
    for (int i : {0, 2})
        EXPECT_TRUE(batch->GetItems(i)->GetResult() && batch->GetItems(i)->GetResult()->GetStatus() == 2) << i;
}

// The batch answers a lookup with the first match, the opposite of the result list, where the
// later entry wins. The second answer is not lost; it can be reached through its own operation.
TEST(ParallelRunner, TwoOperationsOfOneCommandGiveTheFirstOnesAnswer)
{
    ServiceFixture f;
    LogInWithKey(f);
    f.server->onCommand(QStringLiteral("getlist_users"), [](const RecordedRequest& r) {
        return Answer::success().value(QStringLiteral("n"), r.param(QStringLiteral("n")));
    });
    auto first = Operation(QStringLiteral("getlist_users"));
    auto second = Operation(QStringLiteral("getlist_users"));
    first->GetParams()->SetItems(QStringLiteral("n"), QStringLiteral("1"));
    second->GetParams()->SetItems(QStringLiteral("n"), QStringLiteral("2"));
    const auto batch = CreateCollectionOperation({first, second});
    CreateThreadCollection()->Run(batch);

    // The odd spelling shows that the batch lookup ignores Latin case.
    const IResultCMDPtr res = batch->GetResult(QStringLiteral("GETLIST_Users"));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->GetAnswerValue(QStringLiteral("n")), QStringLiteral("1"));
    ASSERT_TRUE(second->GetResult());
    EXPECT_EQ(second->GetResult()->GetAnswerValue(QStringLiteral("n")), QStringLiteral("2"));
    EXPECT_EQ(batch->GetResult(QStringLiteral("getlist_other")), nullptr);
}

// Failures stay with their own operation: two transport failures leave no answer, two retry
// codes leave the second answer, and the rest of the batch succeeds.
TEST(ParallelRunner, FailedWorkersLeaveTheirOwnOutcomeOnly)
{
    ServiceFixture f;
    LogInWithKey(f);
    // A failing command is tried twice, so each failure needs two scripted steps. With one step
    // the second try would get the server's ordinary answer and the operation would succeed.
    f.server->script(QStringLiteral("cmd_reset"), {Step::reset(), Step::reset()});
    f.server->script(QStringLiteral("cmd_retry"), {Step::retryCode(5601, QStringLiteral("первый")),
                                                   Step::retryCode(7020, QStringLiteral("второй"))});
    auto reset = Operation(QStringLiteral("cmd_reset"));
    auto retry = Operation(QStringLiteral("cmd_retry"));
    auto fine = Operation(QStringLiteral("cmd_fine"));
    // The result is set before the run, so the null seen afterwards for "cmd_reset" was put there
    // by the run itself.
    EXPECT_TRUE(reset->GetResult()) << "an operation starts with an empty answer";
    const auto batch = CreateCollectionOperation({reset, retry, fine});
    auto runner = CreateThreadCollection();
    runner->Run(batch);

    EXPECT_EQ(reset->GetResult(), nullptr);
    EXPECT_EQ(batch->GetResult(QStringLiteral("cmd_reset")), nullptr);
    // A server refusal differs from a transport failure: the answer object stays, carrying the
    // code and text of the last try.
    ASSERT_TRUE(retry->GetResult());
    EXPECT_EQ(retry->GetResult()->GetResult(), 7020);
    EXPECT_EQ(retry->GetResult()->GetResult_text(), QStringLiteral("второй"));
    ASSERT_TRUE(fine->GetResult());
    EXPECT_EQ(fine->GetResult()->GetResult(), 0);
    // Two tries for the reset, two for the retry codes and one for the command that succeeds: 2 +
    // 2 + 1 = 5.
    EXPECT_EQ(f.server->requestCount(), 5);

    // The runner can be used again; each run makes its own workers.
    runner->Run(CreateCollectionOperation({reset}));
    // Both scripted resets are used up, so this run gets an ordinary answer, which replaces the
    // null left in the same operation.
    ASSERT_TRUE(reset->GetResult());
    EXPECT_EQ(reset->GetResult()->GetStatus(), 2);
}

// An error inside a worker is logged with the command and its mark and never reaches the caller.
TEST(ParallelRunner, WorkerErrorsAreLoggedNotRaised)
{
    struct Case { const char* name; bool logIn; bool keyFile; QString logged; };
    // Both rows fail before anything is sent: the first has no session channel to copy from, the
    // second a session but no key file path. The empty parentheses in the logged text are where
    // the mark stands.
    const Case cases[] = {
        {"before login", false, false, QStringLiteral("getlist_users () :CMD is empty")},
        {"key without certificate", true, false, QStringLiteral("getlist_users () :Empty path value")},
    };
    for (const Case& c : cases) {
        ServiceFixture f;
        if (c.logIn)
            f.LogIn();
        auto op = Operation(QStringLiteral("getlist_users"));
        EXPECT_NO_THROW(CreateThreadCollection()->Run(CreateCollectionOperation({op}))) << c.name;
        EXPECT_EQ(op->GetResult(), nullptr) << c.name;
        EXPECT_EQ(f.server->requestCount(), 0) << c.name;
        EXPECT_TRUE(LogText(f).contains(QStringLiteral("error - ") + c.logged)) << c.name;
    }
}

TEST(ParallelRunner, EmptyBatchReturnsAtOnce)
{
    ServiceFixture f;
    LogInWithKey(f);
    // Two absent entries still count as places in the batch, so indexes 0 and 1 are valid and 2 is
    // the first to throw.
    const auto batch = CreateCollectionOperation({nullptr, nullptr});
    CreateThreadCollection()->Run(batch);
    CreateThreadCollection()->Run(CreateCollectionOperation({}));
    EXPECT_EQ(f.server->requestCount(), 0);
    EXPECT_THROW(batch->GetItems(2), std::out_of_range);
}

// The result number serves as a tag that tells entries with the same command name apart.
IResultCMDPtr Result(const QString& cmd, int result = 0)
{
    IResultCMDPtr r = CreateResultCMD(cmd, kSemtra);
    r->SetResult(result);
    return r;
}

TEST(ResultList, LookupByNameTakesTheLaterEntryIgnoringLatinCase)
{
    auto list = CreateResultCmdCollection(2);
    list->Add(Result(QStringLiteral("getlist_users"), 1));
    list->Add(Result(QStringLiteral("getlist_points")));
    // A name that differs only in case neither replaces the first entry nor is refused. Both stay,
    // so the count is 3 and the older one can still be reached by index 0.
    list->Add(Result(QStringLiteral("GetList_Users"), 2));
    EXPECT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->IndexOf(QStringLiteral("GETLIST_USERS")), 2);
    EXPECT_EQ(list->GetItemByName(QStringLiteral("getlist_users"))->GetResult(), 2);
    // IndexOf reports a missing name with -1, while GetItemByName throws for it. Callers that
    // expect a miss should ask for the index first.
    EXPECT_EQ(list->IndexOf(QStringLiteral("getlist_none")), -1);
    EXPECT_EQ(list->GetItemByIndex(0)->GetResult(), 1);
    EXPECT_THROW(list->GetItemByIndex(3), std::out_of_range);
    EXPECT_THROW(list->GetItemByIndex(-1), std::out_of_range);
    try {
        list->GetItemByName(QStringLiteral("getlist_none"));
        ADD_FAILURE() << "no error for a missing name";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("IResultCMD [getlist_none] not exist in collection."));
    }
}

TEST(ResultList, StorageGrowsByItsStepAndTheEnumeratorStartsBeforeTheFirst)
{
    struct Case { int step; int afterThree; };
    // A step of 0 or less acts like 1, giving 3 after three additions. Step 4 makes room for four
    // at once, and step 2 grows from 0 to 2 to 4.
    for (const Case c : {Case{0, 3}, Case{-5, 3}, Case{1, 3}, Case{4, 4}, Case{2, 4}}) {
        TResultCmdCollectionCollection list(c.step);
        // The step reserves nothing by itself; storage appears with the first Add.
        EXPECT_EQ(list.Capacity(), 0);
        for (const char* name : {"a", "b", "c"})
            list.Add(Result(QString::fromLatin1(name)));
        EXPECT_EQ(list.Capacity(), c.afterThree) << "step " << c.step;
    }

    auto list = CreateResultCmdCollection(1);
    auto empty = list->GetEnumerator();
    EXPECT_FALSE(empty->MoveNext());
    list->Add(Result(QStringLiteral("a")));
    list->Add(Result(QStringLiteral("b")));
    auto e = list->GetEnumerator();
    // MoveNext has to be called before the first GetCurrent, because the enumerator begins in
    // front of entry 0.
    EXPECT_THROW(e->GetCurrent(), std::out_of_range);
    QStringList seen;
    while (e->MoveNext())
        seen << e->GetCurrent()->GetCmd();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // Calling MoveNext again after the end keeps returning false and does not start over.
    EXPECT_FALSE(e->MoveNext());
}

TEST(AnswerCache, KeepsResultsByTheirOwnCommandNewestFirst)
{
    ICmdCachePtr cache = CreateCmdCache();
    // The first argument differs from the result's own command, and it is the latter that becomes
    // the key.
    cache->SetItems(QStringLiteral("whatever"), Result(QStringLiteral("getlist_users"), 1));
    cache->SetItems(QStringLiteral("getlist_users"), Result(QStringLiteral("getlist_users"), 2));
    // Both results are stored under one command, and the lookup finds the one added last.
    EXPECT_EQ(cache->GetItems(QStringLiteral("GETLIST_USERS"))->GetResult(), 2);
    try {
        cache->GetItems(QStringLiteral("whatever"));
        ADD_FAILURE() << "the name argument of SetItems is not a key";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("IResultCMD [whatever] not exist in collection."));
    }
}

} // namespace

} // namespace ParallelCommands_test
