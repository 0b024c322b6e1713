// The command channel against the stand-in server over real HTTPS with client certificates.
#include "core/ThreadLog.h"
#include "core/channel/CMD.h"
#include "tests/core/SilentServer.h"
#include "tests/standin/ConnectProxy.h"
#include "tests/standin/StandinServer.h"
#include "tests/standin/TestCertificates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace CMD_test {

using namespace standin;

namespace {

const QString kScript = QStringLiteral("semtra/krv.py");

QStringList names(const RecordedRequest& r) { return r.names(); }

class ChannelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { certs = new TestCertificates; }
    static void TearDownTestSuite()
    {
        delete certs;
        certs = nullptr;
    }

    // A fatal failure here keeps the test body from running, so the tests can use server and log
    // without checking them.
    void SetUp() override
    {
        ASSERT_TRUE(certs->isValid()) << certs->errorString().toStdString();
        startServer();
        ASSERT_TRUE(logDir.isValid());
        log = std::make_unique<TThreadLog>(QDir(logDir.path()).filePath(QStringLiteral("Brevanto.log")));
        options.ProgramFolder = certs->folder();
        // Short, so tests against a silent server end soon. A test that needs another value sets
        // it before it makes its channel.
        options.TimeoutMs = 3000;
    }

    void startServer(ServerOptions o = {})
    {
        // The old server goes first; with a plain assignment the new one would be built while the
        // old one was still alive. A test that restarts the server makes its channel afterwards,
        // since channel() reads the address when called.
        server.reset();
        server = std::make_unique<Server>(*certs, o);
        QString err;
        ASSERT_TRUE(server->start(&err)) << err.toStdString();
    }

    ICMDPtr channel(const QString& login = QStringLiteral("alice"), const QString& password = QStringLiteral("secret"),
                    bool useCertificate = true)
    {
        // Address, log and options are read at the moment of the call. The log goes in as a bare
        // pointer and stays owned by the fixture, so a channel must not be used after the test.
        return CreateCMD(server->address(), log.get(), QStringLiteral("global"), certs->clientCertFile(), login,
                         password, useCertificate, {}, QStringLiteral("1.1"), options);
    }

    QString logText()
    {
        // Without the flush the last lines might not be in the file yet. A file that cannot be
        // opened reads as empty text, so pair a check that something is absent with one that
        // something else is present.
        log->Flush();
        QFile f(log->CurrentFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // One call with a fresh answer; returns the result.
    bool send(const ICMDPtr& cmd, const QString& command, const IHybridArrayPtr& params, int tries, int waitMs,
              IResultCMDPtr& res, QString& err, bool gzip = true)
    {
        // res goes in as the caller left it. A result already in it counts as the first answer and
        // saves the request, so a test that calls twice with the same variable resets it in
        // between.
        return cmd->SendCMDUI(QStringLiteral("Test"), command, kScript, params, tries, waitMs, res, err,
                              cmd->GetExtTransact(), nullptr, gzip);
    }

    static TestCertificates* certs;
    std::unique_ptr<Server> server;
    QTemporaryDir logDir;
    std::unique_ptr<TThreadLog> log;
    TCMDOptions options;
};

TestCertificates* ChannelTest::certs = nullptr;

// ---- parameters on the wire ------------------------------------------------------------------

TEST_F(ChannelTest, PlainChannelSendsFixedParametersThenTheCallersInOrder)
{
    // Makes the user known to the server, which then checks the password and reports the outcome
    // in passwordChecked and passwordOk.
    server->addUser(QStringLiteral("alice"), QStringLiteral("secret"));
    auto cmd = channel();
    auto params = CreateHybridArray();
    params->SetItems(QStringLiteral("uid"), 42);
    params->SetItems(QStringLiteral("amount"), 1234.5);
    params->SetItems(QStringLiteral("note"), QStringLiteral("a&b=c д"));
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(send(cmd, QStringLiteral("getlist_users"), params, 1, 0, res, err)) << err.toStdString();
    EXPECT_EQ(res->GetStatus(), 2);
    EXPECT_EQ(res->GetResult(), 0);
    EXPECT_EQ(res->GetParams(), params);
    EXPECT_EQ(params->GetCount(), 3) << "the caller's bag is never changed";

    const RecordedRequest r = server->requests().at(0);
    EXPECT_EQ(r.path, QStringLiteral("/semtra/krv.py"));
    // Fixed parameters come first, then the caller's three in the order they were set.
    EXPECT_EQ(names(r), (QStringList{"cmd", "ext_transact", "device_fingerprint", "login", "password", "uid",
                                     "amount", "note"}));
    EXPECT_EQ(r.cmd(), QStringLiteral("getlist_users"));
    // A double goes out with a point and two decimals, so 1234.5 arrives as 1234.50.
    EXPECT_EQ(r.param("amount"), QStringLiteral("1234.50"));
    EXPECT_EQ(r.param("note"), QStringLiteral("a&b=c д"));
    // Looks at the wire form before decoding: "&" and "=" inside a value are escaped, a blank is
    // %20 and not "+", and "д" is the single 1251 byte E4.
    EXPECT_TRUE(r.rawBody.contains("note=a%26b%3Dc%20%E4")) << r.rawBody.constData();
    EXPECT_TRUE(r.param("device_fingerprint").startsWith(QStringLiteral("{\"MAC_Address\":\"")));
    EXPECT_TRUE(r.param("device_fingerprint").endsWith(QStringLiteral("\"}")));
    EXPECT_TRUE(r.passwordChecked);
    EXPECT_TRUE(r.passwordOk) << "the server recomputes the hash";
    EXPECT_TRUE(r.clientSubject.contains(QStringLiteral("CN=") + TestCertificates::clientCommonName()))
        << r.clientSubject.toStdString();
    // The mark sent with the request is found again in the result, so an answer can be matched to
    // its request.
    EXPECT_EQ(res->GetExt_transact(), r.param("ext_transact").toLongLong());
}

// A document of megabytes goes out encoded while it is sent, in many pieces of the transport's buffer, and the
// server reads back every byte of it.
TEST_F(ChannelTest, ALargeDocumentIsEncodedWhileItIsSentAndArrivesWhole)
{
    // About 38 bytes a row make between 4 and 5 MB. The rows hold bytes from the upper half of
    // 1251 and characters with a meaning in a form body, such as "%", "&", "+" and "=", so an
    // error in escaping would show in the comparison.
    QByteArray doc;
    for (int i = 0; i < 120000; ++i)
        doc += "<pin num=\"" + QByteArray::number(i) + "\" value=\"\xEA\xE2 %&+=/?\"/>\r\n";
    auto params = CreateHybridArray();
    // Passed as bytes and not as text: they must arrive exactly as they are, with no conversion to
    // 1251 on the way.
    params->SetItems(QStringLiteral("list_x"), QVariant(doc));
    params->SetItems(QStringLiteral("after"), QStringLiteral("последнее"));
    IResultCMDPtr res;
    QString err;
    // Megabytes through TLS take longer than the suite's short timeout on a busy machine.
    options.TimeoutMs = 60000;
    ASSERT_TRUE(send(channel(), QStringLiteral("addlist_x"), params, 1, 0, res, err)) << err.toStdString();
    const RecordedRequest r = server->requests().at(0);
    // "&list_x=" is 8 characters long. If it is missing, indexOf gives -1 and from becomes 7,
    // which the check for more than 8 catches.
    const qsizetype from = r.rawBody.indexOf("&list_x=") + 8;
    // The next "&" ends the value, because an "&" inside it is sent escaped.
    const qsizetype to = r.rawBody.indexOf('&', from);
    ASSERT_GT(from, 8);
    ASSERT_GT(to, from);
    EXPECT_EQ(QByteArray::fromPercentEncoding(r.rawBody.mid(from, to - from)), doc);
    EXPECT_EQ(r.param(QStringLiteral("after")), QStringLiteral("последнее"));
}

TEST_F(ChannelTest, SessionDefaultsComeFirstAndCallerOverridesKeepTheirPlace)
{
    auto cmd = channel();
    // These entries belong to the channel and go out with its requests, ahead of the fixed
    // parameters.
    auto defaults = cmd->GetPostParamsDefault();
    defaults->SetItems(QStringLiteral("lang"), QStringLiteral("ru"));
    defaults->SetItems(QStringLiteral("semtra_protocol_version"), QStringLiteral("1.124.*.*"));
    defaults->SetItems(QStringLiteral("program"), QStringLiteral("10016"));
    defaults->SetItems(QStringLiteral("mac_address"), QStringLiteral("00-11-22-33-44-55"));
    auto params = CreateHybridArray();
    params->SetItems(QStringLiteral("x"), QStringLiteral("1"));
    params->SetItems(QStringLiteral("login"), QStringLiteral("bob"));
    params->SetItems(QStringLiteral("lang"), QStringLiteral("en"));
    params->SetItems(QStringLiteral("cmd"), QStringLiteral("other_cmd"));
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(send(cmd, QStringLiteral("krv_test"), params, 1, 0, res, err)) << err.toStdString();

    const RecordedRequest r = server->requests().at(0);
    // An override changes the value where the name already stands: lang stays first, cmd stays
    // fifth and login keeps its place, so "x" is the one name added at the end.
    EXPECT_EQ(names(r), (QStringList{"lang", "semtra_protocol_version", "program", "mac_address", "cmd",
                                     "ext_transact", "device_fingerprint", "login", "password", "x"}));
    EXPECT_EQ(r.param("lang"), QStringLiteral("en"));
    EXPECT_EQ(r.param("login"), QStringLiteral("bob"));
    // The caller's entry wins over the command given as an argument, while the path below still
    // follows the script argument.
    EXPECT_EQ(r.cmd(), QStringLiteral("other_cmd"));
    EXPECT_EQ(r.path, QStringLiteral("/semtra/krv.py")) << "the URL is unchanged";
    // Merging the caller's values for one request must not add anything to the session's own bag.
    EXPECT_EQ(defaults->GetCount(), 4);
}

TEST_F(ChannelTest, RegistrationChannelSendsNoLoginNoPasswordAndNoCertificate)
{
    // The server must not ask for a client certificate here, as this channel has none to offer;
    // with the default options the handshake would fail.
    startServer([] { ServerOptions o; o.requireClientCert = false; return o; }());
    auto cmd = channel(QString(), QString(), false);
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(cmd->SendCMDUI(QStringLiteral("Reg"), QStringLiteral("reg"), QStringLiteral("qm/reg.py"),
                               CreateHybridArray(), 1, 0, res, err, cmd->GetExtTransact()))
        << err.toStdString();
    const RecordedRequest r = server->requests().at(0);
    // Empty login and password are left out altogether and not sent as empty fields.
    EXPECT_EQ(names(r), (QStringList{"cmd", "ext_transact", "device_fingerprint"}));
    EXPECT_TRUE(r.clientSubject.isEmpty());
}

TEST_F(ChannelTest, PasswordHashIsMd5OfPasswordAndMarkIn1251)
{
    // Cyrillic on purpose: the hash is taken over 1251 bytes, and one over UTF-8 would not match.
    const QString password = QStringLiteral("Пароль-1");
    server->addUser(QStringLiteral("ivan"), password);
    auto cmd = channel(QStringLiteral("ivan"), password);
    IResultCMDPtr res;
    QString err;
    // A fixed mark instead of GetExtTransact, so the expected hash can be computed in the test.
    const QString mark = QStringLiteral("7387763723004123");
    ASSERT_TRUE(cmd->SendCMDUI(QStringLiteral("T"), QStringLiteral("a"), kScript, CreateHybridArray(), 1, 0, res, err,
                               mark));
    const RecordedRequest r = server->requests().at(0);
    EXPECT_TRUE(r.passwordOk);
    // "Пароль-1" in 1251 followed by the mark, one hash over both.
    const QByteArray bytes = QByteArray("\xCF\xE0\xF0\xEE\xEB\xFC-1") + mark.toLatin1();
    EXPECT_EQ(r.param("password"),
              QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    EXPECT_EQ(res->GetResult(), 0);

    // A second request carries another mark and so another hash.
    res.reset();
    // The mark is part of the hashed bytes, so the same password with one more digit in the mark
    // must give another hash. res was emptied first, or the old result would be taken and nothing
    // sent.
    ASSERT_TRUE(cmd->SendCMDUI(QStringLiteral("T"), QStringLiteral("a"), kScript, CreateHybridArray(), 1, 0, res, err,
                               mark + "9"));
    EXPECT_NE(server->requests().at(1).param("password"), r.param("password"));

    // A wrong password is refused by the server (and is "done" for the channel).
    auto wrong = channel(QStringLiteral("ivan"), QStringLiteral("nope"));
    res.reset();
    // True although the server refused the password: a code that does not ask for a repeat
    // completes the call, so callers have to look at GetResult themselves.
    EXPECT_TRUE(send(wrong, QStringLiteral("a"), CreateHybridArray(), 1, 0, res, err));
    EXPECT_EQ(res->GetResult(), 1);
    EXPECT_FALSE(server->requests().at(2).passwordOk);
}

TEST_F(ChannelTest, ExtTransactIsDayNumberMillisecondsAndRandomPart)
{
    // Fixed clock and random source make the mark predictable. 01:02:03.004 is 3600000 + 120000 +
    // 3000 + 4 = 3723004 milliseconds since midnight.
    options.Clock = [] { return QDateTime(QDate(2023, 9, 13), QTime(1, 2, 3, 4)); };
    options.Random = [] { return 7; };
    auto cmd = channel();
    EXPECT_EQ(cmd->GetExtTransact(), QStringLiteral("738776") + QStringLiteral("3723004") + QStringLiteral("7"));
    options.Clock = [] { return QDateTime(QDate(1, 1, 1), QTime(0, 0)); };
    options.Random = [] { return 999; };
    // Day 1, 0 milliseconds and 999 are joined as plain numbers without padding, giving 1, 0 and
    // 999. Day numbers therefore count from 1 January of year 1 as day 1.
    EXPECT_EQ(channel()->GetExtTransact(), QStringLiteral("10999"));
    EXPECT_EQ(DayNumber(QDate(2023, 9, 13)), 738776);
}

// ---- answers and gzip -------------------------------------------------------------------------

TEST_F(ChannelTest, GzipAnswersAreDecodedAndDeflateIsRefused)
{
    // The handler gives the same content in all the calls below, so what changes between them is
    // the packing alone.
    server->onCommand(QStringLiteral("t"), [](const RecordedRequest&) {
        Answer a;
        a.value(QStringLiteral("greeting"), QStringLiteral("Привет"));
        a.tables.append({QStringLiteral("list"), {{QStringLiteral("id"), QStringLiteral("Код")}},
                         {{QStringLiteral("1")}, {QStringLiteral("2")}}});
        return a;
    });
    auto cmd = channel();
    IResultCMDPtr res;
    QString err;

    server->setGzipMode(GzipMode::UpperCaseBlank);
    {
        // While this object lives the channel keeps an answer's text, which the GetSourceXML check
        // below needs. The braces end it before the next call.
        const TAnswerSourceKept kept(cmd);
        ASSERT_TRUE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err)) << err.toStdString();
    }
    EXPECT_EQ(server->requests().at(0).header("Accept-Encoding"), QByteArray("gzip, deflate"));
    EXPECT_EQ(res->GetAnswerValue(QStringLiteral("greeting")), QStringLiteral("Привет"));
    EXPECT_EQ(res->GetTables()->GetCount(), 1);
    EXPECT_TRUE(res->GetSourceXML().contains(QStringLiteral("Привет")));

    res.reset();
    ASSERT_TRUE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err, false));
    // With gzip turned off the header is missing altogether, not just empty of methods.
    EXPECT_TRUE(server->requests().at(1).header("Accept-Encoding").isEmpty());

    server->setGzipMode(GzipMode::Deflate);
    res.reset();
    // Both tries fail, so two requests here and the two above make the four counted below. A body
    // that cannot be decoded is worth another try, unlike one that decodes but cannot be parsed.
    EXPECT_FALSE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 2, 0, res, err));
    EXPECT_EQ(err, QStringLiteral("Compress method not implemented: deflate"));
    EXPECT_EQ(server->requestCount(), 4) << "an undecodable body is sent again";
}

// An answer keeps its text only for a caller that asks for it, packed or not; the others let the bytes go once
// the answer is read, and the channel keeps no answer after the call that asked.
TEST_F(ChannelTest, AnAnswerKeepsItsTextOnlyWhereItIsAskedFor)
{
    server->onCommand(QStringLiteral("t"), [](const RecordedRequest&) {
        Answer a;
        a.value(QStringLiteral("greeting"), QStringLiteral("Привет"));
        return a;
    });
    auto cmd = channel();
    // Run plain and packed, as the rule has to hold for both forms of the body.
    for (const bool gzip : {false, true}) {
        server->setGzipMode(gzip ? GzipMode::WhenAsked : GzipMode::Never);
        IResultCMDPtr res;
        QString err;
        ASSERT_TRUE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err, gzip)) << err.toStdString();
        EXPECT_EQ(res->GetAnswerValue(QStringLiteral("greeting")), QStringLiteral("Привет"));
        // The values were read, but with nobody asking for the source text it is empty.
        EXPECT_EQ(res->GetSourceXML(), QString()) << gzip;
        res.reset();
        {
            const TAnswerSourceKept kept(cmd);
            ASSERT_TRUE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err, gzip));
        }
        EXPECT_TRUE(res->GetSourceXML().contains(QStringLiteral("<greeting>Привет</greeting>"))) << gzip;
        EXPECT_EQ(res->GetAll(), res->GetSourceXML());
        // The object above switched the keeping off again when its block ended, so the next call
        // does not hold on to a text nobody asked for.
        EXPECT_FALSE(cmd->KeepsAnswerSource());
    }
}

// ---- retries ---------------------------------------------------------------------------------

TEST_F(ChannelTest, RetryCodeTwiceWithTwoTriesFailsAfterTwoRequestsAndAWarning)
{
    // Scripted steps are used up one per request, so both tries get the retry code. When the steps
    // run out the server answers in its ordinary way, which the next test relies on.
    server->script(QStringLiteral("t"), {Step::retryCode(7020, QStringLiteral("Сервер занят")),
                                         Step::retryCode(7020, QStringLiteral("Сервер занят"))});
    QList<QPair<int, int>> notified;
    // Made directly, since channel() passes an empty notification callback.
    auto cmd = CreateCMD(server->address(), log.get(), QStringLiteral("global"), certs->clientCertFile(),
                         QStringLiteral("alice"), QStringLiteral("secret"), true,
                         [&](int i, int n) { notified.append({i, n}); }, QStringLiteral("1.1"), options);
    IResultCMDPtr res;
    QString err;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 2, 100, res, err));
    // The 100 ms lie between the two tries, so the whole call cannot be shorter.
    EXPECT_GE(timer.elapsed(), 100);
    EXPECT_EQ(err, QStringLiteral("Code:7020. Description:Сервер занят"));
    EXPECT_EQ(server->requestCount(), 2);
    // A failed call still hands over the last answer, so the caller can read its code as well as
    // the text.
    ASSERT_TRUE(res);
    EXPECT_EQ(res->GetResult(), 7020);
    // The repeat is announced once, as iteration 1 of 2, and a final pair of zeros closes the
    // series.
    EXPECT_EQ(notified, (QList<QPair<int, int>>{{1, 2}, {0, 0}}));
    EXPECT_TRUE(logText().contains(
        QStringLiteral("warng - Error:Code:7020. Description:Сервер занят.Will resend.Iteration:1.Wait:100 ms.")));
}

TEST_F(ChannelTest, RetryCodeThenSuccessSucceedsOnTheSecondRequest)
{
    // One step alone is scripted, so the second request gets the ordinary answer and the call
    // succeeds.
    server->script(QStringLiteral("t"), {Step::retryCode(5536)});
    auto cmd = channel();
    IResultCMDPtr res;
    QString err;
    EXPECT_TRUE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 2, 0, res, err)) << err.toStdString();
    EXPECT_EQ(res->GetResult(), 0);
    EXPECT_EQ(server->requestCount(), 2);
}

TEST_F(ChannelTest, OneTryWithRetryCodeSendsNoWarning)
{
    server->script(QStringLiteral("t"), {Step::retryCode(5601)});
    auto cmd = channel();
    IResultCMDPtr res;
    QString err;
    // With a single try there is nothing to wait for, so the 5000 ms given here have no second
    // request to precede and no resend may be announced in the log.
    EXPECT_FALSE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 5000, res, err));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Code:5601. Description:")));
    EXPECT_EQ(server->requestCount(), 1);
    EXPECT_FALSE(logText().contains(QStringLiteral("Will resend")));

    // Zero tries is refused as a wrong argument before anything is sent, which the unchanged
    // request count shows.
    EXPECT_FALSE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 0, 0, res, err));
    EXPECT_EQ(err, QStringLiteral("Wrong try count value:0"));
    EXPECT_EQ(server->requestCount(), 1);
}

TEST_F(ChannelTest, UnreadableAnswersAreNotSentAgain)
{
    auto cmd = channel();
    struct Case { const char* name; Step step; const char* reason; };
    // These answers arrive whole and fail while being parsed, so repeating the request is not
    // attempted: three tries are allowed and one request is made. The first two cases also check
    // that the parser's own reason reaches the caller.
    const QList<Case> cases = {
        {"table col 0 row 3",
         Step::raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status>"
                   "<table name=\"t\" col=\"0\" row=\"3\"/></response>"),
         "[ColCount]"},
        {"comment in the root",
         Step::raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><!-- x --><status>2</status></response>"),
         "Unknown conversation XML node type ID:8"},
        {"not well-formed", Step::malformedXml(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the record of the previous case, so the count of 1 below belongs to this case.
        server->clearRequests();
        server->script(QStringLiteral("t"), {c.step});
        IResultCMDPtr res;
        QString err;
        EXPECT_FALSE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 3, 0, res, err));
        EXPECT_EQ(server->requestCount(), 1);
        EXPECT_TRUE(err.startsWith(QStringLiteral("Скрипт:[") + server->address()
                                   + QStringLiteral("/semtra/krv.py].Ошибка парсинга ответа:")))
            << err.toStdString();
        // An empty reason is contained in any text, so for the third case the beginning of the
        // message is what counts.
        EXPECT_TRUE(err.contains(QString::fromLatin1(c.reason))) << err.toStdString();
    }
}

TEST_F(ChannelTest, AnAnswerPassedInIsCheckedWithoutARequest)
{
    auto cmd = channel();
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err));
    // Kept so the checks below can tell the very same result object from an equal new one.
    const IResultCMDPtr first = res;
    const qint64 firstMark = res->GetExt_transact();

    // Re-used: true at once, no traffic, and it is the same old answer (its own mark), so a
    // gateway that wants a new answer must pass an empty one.
    const QString newMark = cmd->GetExtTransact();
    // A new mark is passed, but the result in res already counts as the answer, so the mark is not
    // sent anywhere.
    EXPECT_TRUE(cmd->SendCMDUI(QStringLiteral("T"), QStringLiteral("t"), kScript, CreateHybridArray(), 1, 0, res, err,
                               newMark));
    EXPECT_EQ(server->requestCount(), 1);
    EXPECT_EQ(res, first);
    EXPECT_EQ(res->GetExt_transact(), firstMark);
    EXPECT_NE(QString::number(res->GetExt_transact()), newMark);

    // The asynchronous form never re-uses it.
    EXPECT_TRUE(cmd->SendAsyncCMDUI(QStringLiteral("T"), QStringLiteral("t"), kScript, CreateHybridArray(), 1, 0, res,
                                    err, newMark));
    // Two requests now: SendAsyncCMDUI ignored the filled res and replaced it with a new answer.
    EXPECT_EQ(server->requestCount(), 2);
    EXPECT_NE(res, first);

    // Passed in with a retry code: dropped, and the second attempt goes to the server.
    res->SetResult(5601);
    // The old result now carries a retry code and uses up the first of the two tries. The second
    // goes to the server, so the count rises from 2 to 3.
    EXPECT_TRUE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 2, 0, res, err)) << err.toStdString();
    EXPECT_EQ(server->requestCount(), 3);
    EXPECT_EQ(res->GetResult(), 0);
}

// ---- transport failures ------------------------------------------------------------------------

TEST_F(ChannelTest, TransportFailuresGiveTheirSocketTexts)
{
    // The timeout text starts with this sentence; the text for a reset connection does not and
    // begins with the socket code at once.
    const QString connectFailed = QStringLiteral("Произошла ошибка при попытке установить соединение.\n\r"
                                                 "Попробуйте повторить действие чуть позже. code:");
    // Far below the 2000 given to the stall step, so the channel's own limit ends that try and not
    // the server.
    options.TimeoutMs = 400;
    auto cmd = channel();
    struct Case { const char* name; Step step; QString prefix; };
    const QList<Case> cases = {
        {"reset", Step::reset(),
         QStringLiteral("Socket code:10054.Drscr.:[соединение разорвано сервером или сетью]")},
        {"stall", Step::stall(2000),
         connectFailed + QStringLiteral("10060.Drscr.:[сервер не ответил за отведённое время]")},
        {"http 500", Step::http(500), QStringLiteral("HTTP code:[500].Descr.[Internal Server Error]")},
        {"bad gzip", Step::badGzip(), QStringLiteral("Ошибка распаковки gzip: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearRequests();
        // Queued twice, because the second try has to fail in the same way as the first.
        server->script(QStringLiteral("t"), {c.step, c.step});
        IResultCMDPtr res;
        QString err;
        EXPECT_FALSE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 2, 0, res, err));
        EXPECT_TRUE(err.startsWith(c.prefix)) << err.toStdString();
        EXPECT_EQ(server->requestCount(), 2) << "sent again";
    }
    // The log keeps the connection library's own words for support.
    const QString text = logText();
    const QRegularExpression libraryText(QStringLiteral("error - Socket code:100(54|60)\\.Drscr\\.:\\[[ -~]+\\]"));
    // Two socket failures with two tries each give 4 lines. The class [ -~] takes printable ASCII
    // alone, so the Russian texts meant for the user cannot match.
    EXPECT_EQ(QStringList(text.split(u'\n').filter(libraryText)).size(), 4) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("info  - HTTP code:[500].Descr.[Internal Server Error]")));
    EXPECT_TRUE(text.contains(QStringLiteral("error - HTTP code:[500].Descr.[Internal Server Error]")));

    // Failures before any answer carry the socket code of their kind, then what the user is to check.
    const QString address = server->address();
    server->stop();
    struct Refused { const char* name; QString server; QString text; };
    // The domain "invalid" is reserved for names that do not exist, so the lookup fails without
    // depending on a real host.
    const QList<Refused> refused = {
        {"nobody listening", address,
         QStringLiteral("Socket code:10061.Drscr.:[сервер не принимает соединения: проверьте адрес и порт]")},
        {"host not found", QStringLiteral("nonexistent.invalid"),
         QStringLiteral("Socket code:11001.Drscr.:[сервер с таким именем не найден: проверьте адрес]")},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        IResultCMDPtr res;
        QString err;
        auto gone = CreateCMD(c.server, log.get(), QStringLiteral("global"), certs->clientCertFile(), QString(),
                              QString(), true, {}, QStringLiteral("1.1"), options);
        EXPECT_FALSE(send(gone, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err));
        EXPECT_EQ(err.toStdString(), c.text.toStdString());
    }
}

TEST_F(ChannelTest, ConnectionStateComesOnceTcpIsUpBeforeTheTlsHandshake)
{
    // Takes the TCP connection but does not answer the TLS handshake, which separates the two
    // stages that an ordinary server passes in quick succession.
    testsupport::SilentServer silent;
    ASSERT_TRUE(silent.isValid());
    options.TimeoutMs = 500;
    auto cmd = CreateCMD(silent.address(), log.get(), QStringLiteral("global"), certs->clientCertFile(), QString(),
                         QString(), true, {}, QStringLiteral("1.1"), options);
    QList<TCMDStatus> states;
    // States are only collected here and checked after the call, so the callback does not depend
    // on when the connection gives up.
    cmd->SetOnWorkStatusChange([&](ICMD*, TCMDStatus state, const QString&) { states << state; });
    IResultCMDPtr res;
    QString err;
    EXPECT_FALSE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err));
    EXPECT_EQ(err, QStringLiteral("Произошла ошибка при попытке установить соединение.\n\r"
                                  "Попробуйте повторить действие чуть позже. code:10060.Drscr.:["
                                  "сервер не ответил за отведённое время]"));
    // The state has to be reported for the TCP connection itself. Reported after the handshake, it
    // would not appear at all in this test.
    EXPECT_TRUE(states.contains(csConnect)) << "the TCP connection was up while the handshake waited";
    EXPECT_FALSE(states.contains(csRead));
}

TEST_F(ChannelTest, UnverifiableServersAreRefusedLikeTlsFailures)
{
    const QString tlsFailed = QStringLiteral("Произошла ошибка при попытке установить соединение.\n\r"
                                             "Попробуйте повторить действие чуть позже. code:10091.Drscr.:[");
    // A second, unrelated set of certificates: its root did not sign the certificate the server
    // shows.
    TestCertificates otherCa;
    ASSERT_TRUE(otherCa.isValid());
    QTemporaryDir emptyFolder;
    QTemporaryDir damaged;
    const QString damagedCert = QDir(damaged.path()).filePath(QStringLiteral("global.crt"));
    {
        // The file begins like a certificate and has no end. It exists, so the check for missing
        // files passes and the failure comes when it is loaded.
        QFile f(damagedCert);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("-----BEGIN CERTIFICATE-----\ncut\n");
    }
    // The key beside it is intact, so the certificate alone is at fault.
    ASSERT_TRUE(QFile::copy(certs->clientKeyFile(), QDir(damaged.path()).filePath(QStringLiteral("global.key"))));
    const QString hostDir = QDir(certs->folder()).filePath(QStringLiteral("otherhost"));
    // Signed by the right root but issued for other.example, so the comparison with the host name
    // is what refuses it.
    ASSERT_TRUE(certs->issueServerCertificate(hostDir, QStringLiteral("server"), {QStringLiteral("other.example")}));

    // The library cannot tell a foreign root certificate from another failed handshake.
    const QString unverified = QStringLiteral("сертификат сервера не прошёл проверку корневым сертификатом]");
    const QString handshake = QStringLiteral("защищённое соединение с сервером не установлено]");
    struct Case
    {
        const char* name;
        QString programFolder;
        bool otherHost;
        bool useCertificate;
        QString descr;
        QString keyPath = {}; // the client certificate's folder, the fixture's when empty
    };
    // The texts after the common beginning differ where the user can act on them: a missing ca.crt
    // and a damaged client certificate are named with their path, and a certificate for another
    // host has its own wording. The remaining cases share the general handshake text. None of them
    // may let a request through.
    const QList<Case> cases = {
        {"wrong CA", otherCa.folder(), false, true, handshake},
        {"wrong CA, no client certificate", otherCa.folder(), false, false, handshake},
        {"no ca.crt beside the program", emptyFolder.path(), false, true,
         QStringLiteral("корневой сертификат не найден или не читается (")
             + QDir::toNativeSeparators(QDir(emptyFolder.path()).filePath(QStringLiteral("ca.crt")))
             + QStringLiteral(")]")},
        {"certificate for another host", certs->folder(), true, true, unverified},
        {"server wants a client certificate", certs->folder(), false, false, handshake},
        {"damaged client certificate", certs->folder(), false, true,
         QStringLiteral("сертификат или ключ пользователя не принят (") + QDir::toNativeSeparators(damagedCert)
             + QStringLiteral(")]"),
         damagedCert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerOptions o;
        if (c.otherHost) {
            o.certFile = QDir(hostDir).filePath(QStringLiteral("server.crt"));
            o.keyFile = QDir(hostDir).filePath(QStringLiteral("server.key"));
        }
        // The server's certificate is chosen at its start, so each case needs a new server, which
        // also starts with no recorded requests.
        startServer(o);
        // This folder supplies the ca.crt that the server is checked against, and must be set
        // before the channel is made.
        options.ProgramFolder = c.programFolder;
        auto cmd = c.keyPath.isEmpty()
                       ? channel(QStringLiteral("alice"), QStringLiteral("secret"), c.useCertificate)
                       : CreateCMD(server->address(), log.get(), QStringLiteral("global"), c.keyPath,
                                   QStringLiteral("alice"), QStringLiteral("secret"), true, {}, QStringLiteral("1.1"),
                                   options);
        IResultCMDPtr res;
        QString err;
        EXPECT_FALSE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err));
        EXPECT_EQ(err.toStdString(), (tlsFailed + c.descr).toStdString());
        EXPECT_EQ(server->requestCount(), 0);
    }
    // The log also names the certificate and key files in use, by path and not by content.
    EXPECT_TRUE(logText().contains(QStringLiteral("] Other data(CertFile: ") + certs->clientCertFile()
                                   + QStringLiteral("\n\rKeyFile: ") + certs->clientKeyFile() + QStringLiteral(")")));
}

TEST_F(ChannelTest, MissingCertificateOrKeyRefusesTheChannel)
{
    QTemporaryDir dir;
    // The folder gets a certificate without a key and, on the next line, a key without a
    // certificate, so each half can be missing alone.
    QFile(certs->clientCertFile()).copy(QDir(dir.path()).filePath(QStringLiteral("only.crt")));
    QFile(certs->clientKeyFile()).copy(QDir(dir.path()).filePath(QStringLiteral("nocert.key")));
    // This file is not created. Just its folder matters: the channel looks there for its own name
    // with .crt and .key.
    const QString anyFile = QDir(dir.path()).filePath(QStringLiteral("whatever.dat"));
    struct Case { QString name; QString keyPath; QString message; };
    // The certificate is looked for before the key: with both absent, "missing" is reported by its
    // .crt file. A path of blanks is refused as empty, even with a valid name.
    const QList<Case> cases = {
        {QStringLiteral("missing"), anyFile, QStringLiteral("File not found: ") + dir.path() + "/missing.crt"},
        {QStringLiteral("only"), anyFile, QStringLiteral("File not found: ") + dir.path() + "/only.key"},
        {QStringLiteral("nocert"), anyFile, QStringLiteral("File not found: ") + dir.path() + "/nocert.crt"},
        {QStringLiteral("global"), QStringLiteral("  "), QStringLiteral("Empty path value")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        try {
            // The files are checked while the channel is being created, so the error comes here
            // and not with the first request. No log is given, which must not matter.
            CreateCMD(server->address(), nullptr, c.name, c.keyPath, QString(), QString(), true, {},
                      QStringLiteral("1.1"), options);
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
    }
    // Names are trimmed; without a certificate nothing is looked for.
    EXPECT_NO_THROW(CreateCMD(server->address(), nullptr, QStringLiteral(" global "), certs->clientCertFile(),
                              QString(), QString(), true, {}, QStringLiteral("1.1"), options));
    EXPECT_NO_THROW(CreateCMD(server->address(), nullptr, QStringLiteral("missing"), QString(), QString(), QString(),
                              false, {}, QStringLiteral("1.1"), options));
}

TEST_F(ChannelTest, EmptyServerRaisesEmptyHostAndStillEndsTheAttempt)
{
    auto cmd = channel();
    // Counts the end events, because the exception must not skip them: a listener that showed
    // progress at the start would otherwise not learn that the try is over.
    int ends = 0;
    cmd->SetOnWorkEnd([&](ICMD*) { ++ends; });
    // The change is accepted and logged as it is; the empty name is noticed when a request is to
    // be sent.
    cmd->SetServerName(QString());
    IResultCMDPtr res;
    QString err;
    try {
        // This is an exception and not a false return, unlike the transport failures above, so a
        // caller has to be ready for both.
        send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err);
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Empty host.");
    }
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("Server changed! New value []")));
}

// ---- log -----------------------------------------------------------------------------------------

TEST_F(ChannelTest, RequestLogShowsNoSecret)
{
    // Secrets get distinct made-up values, so a failed search in the log tells which field let its
    // value through. The note and the card table show that the rest of the answer is still
    // written.
    server->onCommand(QStringLiteral("end"), [](const RecordedRequest&) {
        Answer a;
        a.value(QStringLiteral("key"), QStringLiteral("PRIVATE-KEY-PEM"))
            .value(QStringLiteral("dekey"), QStringLiteral("DEKEY-DATA"))
            .value(QStringLiteral("pfx"), QStringLiteral("PFX-DATA"))
            .value(QStringLiteral("crt"), QStringLiteral("CRT-DATA"))
            .value(QStringLiteral("new_password"), QStringLiteral("ANSWER-PASSWORD"))
            .value(QStringLiteral("note"), QStringLiteral("visible-note"));
        a.tables.append({QStringLiteral("cards"),
                         {{QStringLiteral("number"), QStringLiteral("Номер")}, {QStringLiteral("cvc"), QStringLiteral("CVC")}},
                         {{QStringLiteral("4111"), QStringLiteral("CVC-123")}}});
        return a;
    });
    // A password that occurs nowhere else, so finding it in the log could have no other source.
    auto cmd = channel(QStringLiteral("alice"), QStringLiteral("TOP-SECRET-PW"));
    auto params = CreateHybridArray();
    params->SetItems(QStringLiteral("one_key"), QStringLiteral("ONE-KEY-VALUE"));
    params->SetItems(QStringLiteral("p_key"), QStringLiteral("P-KEY-VALUE"));
    params->SetItems(QStringLiteral("NewPassword"), QStringLiteral("NEW-PW-VALUE"));
    params->SetItems(QStringLiteral("card_pass"), QStringLiteral("CARD-PASS-VALUE"));
    params->SetItems(QStringLiteral("uid"), QStringLiteral("visible-uid"));
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(send(cmd, QStringLiteral("end"), params, 1, 0, res, err)) << err.toStdString();
    const RecordedRequest r = server->requests().at(0);

    const QString text = logText();
    // The hash from the recorded request is on the list too: the log may show neither the password
    // nor what was computed from it.
    for (const QString& secret : {QStringLiteral("TOP-SECRET-PW"), r.param("password"), QStringLiteral("ONE-KEY-VALUE"),
                                  QStringLiteral("P-KEY-VALUE"), QStringLiteral("NEW-PW-VALUE"),
                                  QStringLiteral("CARD-PASS-VALUE"), QStringLiteral("PRIVATE-KEY-PEM"),
                                  QStringLiteral("DEKEY-DATA"), QStringLiteral("PFX-DATA"), QStringLiteral("CRT-DATA"),
                                  QStringLiteral("ANSWER-PASSWORD"), QStringLiteral("CVC-123")})
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("info  - URL:[https://") + server->address() + "/semtra/krv.py]"));
    EXPECT_TRUE(text.contains(QStringLiteral("info  - Post param buffer:[\r\tcmd=end\r\text_transact=")));
    // Parameters are divided by a carriage return and a tab. Finding the divider on both sides of
    // the mask shows that no rest of the value trails behind it.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\tpassword=***\r\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\tone_key=***\r\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\tuid=visible-uid]")));
    EXPECT_TRUE(text.contains(QStringLiteral("info  - HTTP code:[200].Descr.[OK]")));
    EXPECT_TRUE(text.contains(QStringLiteral("<key>***</key>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<cvc>***</cvc>")));
    EXPECT_TRUE(text.contains(QStringLiteral("visible-note")));
    EXPECT_TRUE(text.contains(QStringLiteral("Server is configured. Value[") + server->address() + "]"));
    // The answer itself keeps its values.
    EXPECT_EQ(res->GetAnswerValue(QStringLiteral("key")), QStringLiteral("PRIVATE-KEY-PEM"));
}

// The commands whose requests or answers carry cheque codes, PIN data, transfer control numbers or file bodies, as
// their screens send them: the log keeps none of it, anywhere in the log folder, and the server still gets it all.
TEST_F(ChannelTest, SecretColumnsAndFileBodiesOfScreensStayOutOfTheLog)
{
    // These answers come from files, so the secret and the visible texts in the table below have
    // to match their content. Whoever edits a fixture must check both lists.
    server->onCommandFixture(QStringLiteral("getlist_echeck"), QStringLiteral("standin/cards/getlist_echeck.xml"));
    server->onCommandFixture(QStringLiteral("create_varnel_card"), QStringLiteral("standin/cards/create_varnel_card.xml"));
    server->onCommandFixture(QStringLiteral("adm_getparams_western_order"),
                             QStringLiteral("standin/settlement/adm_getparams_western_order.xml"));
    server->onCommandFixture(QStringLiteral("admin_getlist_support_messages"),
                             QStringLiteral("standin/access/admin_getlist_support_messages.xml"));
    for (const char* cmd : {"register_users", "get_file_example"})
        server->onCommand(QLatin1String(cmd), [](const RecordedRequest&) {
            return Answer().value(QStringLiteral("file"), QStringLiteral("V09SS0JPT0stUEVSU09OQUwtREFUQQ=="));
        });
    server->onCommand(QStringLiteral("adm_setparams_western_order"), [](const RecordedRequest&) { return Answer(); });
    server->onCommand(QStringLiteral("admin_add_support_message"), [](const RecordedRequest&) { return Answer(); });

    // Both lists are needed for a case: an empty log would pass the search for secrets, and the
    // visible texts prove that the command was logged at all.
    struct Case
    {
        const char* cmd;
        QList<std::pair<const char*, QVariant>> params;
        QStringList secrets;   // none of these in the log
        QStringList shown;     // these stay readable
    };
    // 25 bytes long, the size that the log must show in place of the content. Under the parameter
    // name "file" the content is replaced by stars instead.
    const QByteArray attachment("ATTACHMENT-PERSONAL-BYTES");
    const QByteArray workbook("WORKBOOK-PERSONAL-BYTES");
    // Short secrets are looked for together with their tag, as in "<pin_offset>1234", since four
    // digits alone could turn up in a time or a mark. The card number keeps its first six and last
    // four digits: 2200123450000017 becomes 220012******0017.
    const QList<Case> cases = {
        {"getlist_echeck", {}, {"4417720913", "8805130264", "5520983377"}, {"<number>100231</number>", "<code>***</code>"}},
        {"create_varnel_card", {}, {"<pin_offset>1234", "<pin_offset>5678", "2200123450000017"}, {"220012******0017", "<pin_offset>***"}},
        {"adm_getparams_western_order", {}, {"WS-7781"}, {"<control_num_wsys>***"}},
        {"adm_setparams_western_order",
         {{"order", QStringLiteral("77")}, {"control_num_wsys", QStringLiteral("CN-REQUEST-4471")}},
         {"CN-REQUEST-4471"}, {"\r\torder=77\r\t", "control_num_wsys=***"}},
        {"admin_getlist_support_messages", {}, {"iVBORw0KGgo", "UEsDBGRlbW8"}, {"<filebody>***</filebody>"}},
        {"admin_add_support_message",
         {{"topic", QStringLiteral("12")}, {"filename_real1", QStringLiteral("scan.png")}, {"support_image_name1", attachment}},
         {QString::fromLatin1(attachment)}, {"filename_real1=scan.png", "support_image_name1=<25 bytes>"}},
        {"register_users", {{"file", workbook}}, {QString::fromLatin1(workbook), "V09SS0JPT0st"}, {"\r\tfile=***", "<file>***</file>"}},
        {"get_file_example", {{"example_type", QStringLiteral("register_users")}}, {"V09SS0JPT0st"}, {"<file>***</file>"}},
    };
    // One channel and one log serve all the cases. The log is searched once at the end, so a
    // secret of one command is also looked for in the lines of the others.
    auto cmd = channel();
    for (const Case& c : cases) {
        auto params = CreateHybridArray();
        for (const auto& [name, value] : c.params)
            params->SetItems(QLatin1String(name), value);
        IResultCMDPtr res;
        QString err;
        ASSERT_TRUE(send(cmd, QLatin1String(c.cmd), params, 1, 0, res, err)) << c.cmd << ": " << err.toStdString();
    }
    // Index 5 is the sixth case, as each case sends one request. A case put in before it shifts
    // this number.
    EXPECT_EQ(server->requests().at(5).param(QStringLiteral("support_image_name1")), QString::fromLatin1(attachment))
        << "only the log leaves the body out";

    const QString text = logText();
    QString folder;
    // Reads each file of the folder and not just the current log, so a copy written beside it
    // would be found as well.
    for (const QFileInfo& f : QDir(logDir.path()).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            folder += QString::fromUtf8(file.readAll());
    }
    for (const Case& c : cases) {
        for (const QString& secret : c.secrets) {
            EXPECT_FALSE(text.contains(secret)) << c.cmd << ": " << secret.toStdString();
            EXPECT_FALSE(folder.contains(secret)) << c.cmd << ": " << secret.toStdString();
        }
        for (const QString& shown : c.shown)
            EXPECT_TRUE(text.contains(shown)) << c.cmd << ": " << shown.toStdString();
    }
}

// Card numbers leave the log by what they are (13 to 19 digits that pass the Luhn check), in whatever field of a
// request or an answer they stand but an identifier's, and by their field whatever their digits: the first six and
// the last four digits stay, so a record can still be found.
// The server still gets and sends them whole; an account number or a date that fails the check stays as it is.
TEST_F(ChannelTest, CardNumbersOfEveryCommandAreMaskedInRequestAndAnswerLogs)
{
    struct Case
    {
        const char* cmd;
        QList<std::pair<const char*, QString>> request;
        QList<std::pair<const char*, QString>> answer;
    };
    // The numbers have 13, 16 or 19 digits and stand alone, in lists with ";" or ",", or inside a
    // sentence. For 4000001777776 the Luhn check doubles every second digit from the right, where
    // 7 gives 14 and so 5: 6 + 5 + 7 + 5 + 7 + 5 + 1 + 4 = 40, a multiple of 10. A new number has
    // to pass it too.
    const QList<Case> cases = {
        {"adm_getlist_varnel_card", {}, {{"card_number", "4276380777777777"}}},
        {"adm_getlist_varnel_card_history", {}, {{"num", "5536913777777778"}}},
        {"create_varnel_card", {}, {{"cards", "2200701777777779;4000001777776"}}},
        {"getlist_mcard", {}, {{"number_start", "6762300777777777771"}, {"number_end", "2202208777777773"}}},
        {"getlist_ripcards", {}, {{"to_number", "5469380777777771"}}},
        {"sub_getlist_users", {}, {{"card_numbers", "4279011777777775,2201382777777777775"}}},
        {"create_gift", {}, {{"unnamed_x", "no. 4111111777777775 issued"}}},
        {"adm_set_varnelcard_status", {{"card_number", "4276550777777775"}, {"status", "1"}}, {}},
        {"adm_set_blocked_card", {{"num", "2200123777777776"}}, {}},
        {"add_ripcard", {{"to_number", "4276380777777777"}, {"comment_x", "карта 5536913777777778"}}, {}},
    };
    // The case is copied into the handler, which runs later, when requests come in.
    for (const Case& c : cases)
        server->onCommand(QLatin1String(c.cmd), [c](const RecordedRequest&) {
            Answer a;
            for (const auto& [name, value] : c.answer)
                a.value(QLatin1String(name), value);
            // Each answer also carries a table with a card number in one cell and a 20-digit
            // account number in the other. The account number is longer than 19 digits and must
            // stay readable.
            a.tables.append({QStringLiteral("cards"),
                             {{QStringLiteral("number"), QStringLiteral("Номер")},
                              {QStringLiteral("zenk"), QStringLiteral("Счет")}},
                             {{QStringLiteral("4000001777776"), QStringLiteral("40817810000000000042")}}});
            return a;
        });
    auto cmd = channel();
    QStringList numbers;
    for (const Case& c : cases) {
        auto params = CreateHybridArray();
        for (const auto& [name, value] : c.request)
            params->SetItems(QLatin1String(name), value);
        IResultCMDPtr res;
        QString err;
        ASSERT_TRUE(send(cmd, QLatin1String(c.cmd), params, 1, 0, res, err)) << c.cmd << ": " << err.toStdString();
        // Request and answer values go into one list, as the log has to mask a number in either
        // direction.
        for (const auto& list : {c.request, c.answer})
            for (const auto& [name, value] : list)
                numbers += value;
    }
    // Index 7 is the eighth case, the first with a request value: the server must have received
    // the number unmasked.
    EXPECT_EQ(server->requests().at(7).param(QStringLiteral("card_number")), QStringLiteral("4276550777777775"));

    const QString text = logText();
    // Picks the single numbers out of lists and sentences; a short value such as the status "1" is
    // passed over.
    static const QRegularExpression run(QStringLiteral("\\d{13,19}"));
    int masked = 0;
    for (const QString& value : numbers)
        for (auto m = run.globalMatch(value); m.hasNext();) {
            const QString number = m.next().captured();
            EXPECT_FALSE(text.contains(number)) << number.toStdString();
            // One star stands for each digit between the first six and the last four, so the
            // length stays visible: 13 digits leave three stars, 400000***7776.
            const QString shown = number.left(6) + QString(number.size() - 10, u'*') + number.right(4);
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString();
            ++masked;
        }
    // Ten numbers from answers and four from requests. Without this count the loop would also pass
    // if it found none, so a new number in the table must raise it.
    EXPECT_EQ(masked, 14) << "every number of the table is looked for";
    EXPECT_TRUE(text.contains(QStringLiteral("40817810000000000042"))) << "an account number is no card";
    EXPECT_TRUE(text.contains(QStringLiteral("400000***7776"))) << "a table cell is masked too";
}

// Every shape of a file body leaves the log by what it is, under names no list knows: the request's long Base64
// and long text, the answer's typed column, typed element, long Base64 and long text. The server and the answer
// still hold them whole.
TEST_F(ChannelTest, FileBodiesOfAnyNameGoAsTheirSizeInTheLog)
{
    // 25 characters repeated 8 times are 200 bytes, which make 268 Base64 characters. The size in
    // the log is that of the text as sent, not of what it decodes to.
    const QString base64 = QString::fromLatin1(QByteArray("NEW-SCREEN-PASSPORT-SCAN-").repeated(8).toBase64());
    // 16 characters repeated 270 times make the 4320 bytes expected in the log.
    const QString text = QStringLiteral("Private letter. ").repeated(270);
    // Both texts are captured by reference, which holds because they outlive the requests of this
    // test.
    server->onCommand(QStringLiteral("new_screen_cmd"), [&](const RecordedRequest&) {
        Answer a;
        a.value(QStringLiteral("archive_part"), base64).value(QStringLiteral("letter"), text);
        // "TINY-PHOTO" has just 10 bytes, too few to stand out as a file body by length, so the
        // column's type "image" is what must get it replaced. The title beside it has no type and
        // stays.
        a.tables.append({QStringLiteral("docs"),
                         {{QStringLiteral("photo"), QStringLiteral("Фото"), QStringLiteral("image")},
                          {QStringLiteral("title"), QStringLiteral("Название")}},
                         {{QStringLiteral("TINY-PHOTO"), QStringLiteral("visible-title")}}});
        return a;
    });
    auto params = CreateHybridArray();
    params->SetItems(QStringLiteral("attachment_x"), base64);
    params->SetItems(QStringLiteral("note_x"), text);
    params->SetItems(QStringLiteral("uid"), QStringLiteral("visible-uid"));
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(send(channel(), QStringLiteral("new_screen_cmd"), params, 1, 0, res, err)) << err.toStdString();
    const RecordedRequest r = server->requests().at(0);
    EXPECT_EQ(r.param(QStringLiteral("attachment_x")), base64);
    EXPECT_EQ(r.param(QStringLiteral("note_x")), text);
    EXPECT_EQ(res->GetAnswerValue(QStringLiteral("archive_part")), base64);

    const QString log = logText();
    // The beginnings alone are searched for, so a body that was cut short in the log instead of
    // replaced would be found too.
    for (const QString& body : {base64.left(24), text.left(40), QStringLiteral("TINY-PHOTO")})
        EXPECT_FALSE(log.contains(body)) << body.toStdString();
    for (const QString& shown :
         {QStringLiteral("\r\tattachment_x=<") + QString::number(base64.size()) + QStringLiteral(" bytes>"),
          QStringLiteral("\r\tnote_x=<4320 bytes>"), QStringLiteral("\r\tuid=visible-uid"),
          QStringLiteral("<photo><10 bytes></photo>"), QStringLiteral("visible-title"), QStringLiteral(">Фото<")})
        EXPECT_TRUE(log.contains(shown)) << shown.toStdString();
}

// A character that code page 1251 cannot hold is never sent as "?": in an XML document it goes as its character
// reference and the server reads it back; in a plain field nothing is sent and the error names field and character.
TEST_F(ChannelTest, CharactersWithoutA1251ByteAreReferencedInDocumentsAndRefusedInPlainFields)
{
    server->onCommand(QStringLiteral("doc_cmd"), [](const RecordedRequest&) { return Answer(); });
    server->onCommand(QStringLiteral("plain_cmd"), [](const RecordedRequest&) { return Answer(); });
    struct Case
    {
        const char* what;
        QString text;
        QString first;   // the first character 1251 cannot hold
    };
    // The third field is what the error must name, the first such character and not a later one:
    // "ä" and not "ö". The emoji takes two QChars and has to be treated as one character. U+FFFD
    // is refused like any other character that 1251 lacks.
    const QList<Case> cases = {
        {"Latin-1", QStringLiteral("Zäö-ß"), QStringLiteral("ä")},
        {"Greek", QStringLiteral("Ωμέγα"), QStringLiteral("Ω")},
        {"emoji", QStringLiteral("ok \U0001F600"), QStringLiteral("\U0001F600")},
        {"replacement character", QStringLiteral("12\uFFFD34"), QStringLiteral("\uFFFD")},
    };
    auto cmd = channel();
    for (const Case& c : cases) {
        server->clearRequests();
        // An XML document: the element's text and an attribute value.
        const QString document = QStringLiteral("<request><row name=\"") + c.text.toHtmlEscaped()
                                 + QStringLiteral("\">") + c.text.toHtmlEscaped() + QStringLiteral("</row></request>");
        auto doc = CreateHybridArray();
        doc->SetItems(QStringLiteral("list_x"), document);
        IResultCMDPtr res;
        QString err;
        ASSERT_TRUE(send(cmd, QStringLiteral("doc_cmd"), doc, 1, 0, res, err)) << c.what << ": " << err.toStdString();
        const QString received = server->requests().at(0).param(QStringLiteral("list_x"));
        // The document has no XML declaration, so a "?" here could be nothing but a substitute for
        // a lost character.
        EXPECT_FALSE(received.contains(u'?')) << c.what;
        pugi::xml_document parsed;
        const QByteArray utf8 = received.toUtf8();
        ASSERT_TRUE(parsed.load_buffer(utf8.constData(), size_t(utf8.size()))) << c.what;
        const pugi::xml_node row = parsed.child("request").child("row");
        // The parser resolves the references, so equality here means the reader gets the same
        // characters that were put in, in the attribute and in the text.
        EXPECT_EQ(QString::fromUtf8(row.attribute("name").value()), c.text) << c.what;
        EXPECT_EQ(QString::fromUtf8(row.text().get()), c.text) << c.what;

        // A plain field: refused before anything goes out, once however many tries.
        server->clearRequests();
        auto plain = CreateHybridArray();
        plain->SetItems(QStringLiteral("comment"), QStringLiteral("Привет, ") + c.text);
        res.reset();
        EXPECT_FALSE(send(cmd, QStringLiteral("plain_cmd"), plain, 3, 0, res, err)) << c.what;
        EXPECT_TRUE(server->requests().isEmpty()) << c.what;
        EXPECT_TRUE(err.contains(QStringLiteral("\"comment\""))) << c.what << ": " << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("\"") + c.first + QStringLiteral("\""))) << c.what << ": "
                                                                                          << err.toStdString();
        EXPECT_EQ(plain->GetItems(QStringLiteral("comment")).toString(), QStringLiteral("Привет, ") + c.text)
            << "the caller's input is kept";
    }
    // What 1251 holds goes as it is, and a reference would not survive in a comment or a name: refused too.
    server->clearRequests();
    auto ok = CreateHybridArray();
    // Ё, №, the long dash and € lie outside ASCII but have a byte of their own in 1251, so they
    // need no reference.
    ok->SetItems(QStringLiteral("comment"), QStringLiteral("Ёлка № 5 — €"));
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(send(cmd, QStringLiteral("plain_cmd"), ok, 1, 0, res, err)) << err.toStdString();
    EXPECT_EQ(server->requests().at(0).param(QStringLiteral("comment")), QStringLiteral("Ёлка № 5 — €"));
    // The third document has the character in a CDATA section, where a reference is not resolved
    // either.
    for (const QString& document : {QStringLiteral("<request><!-- Zä --><row/></request>"),
                                    QStringLiteral("<request><rowä/></request>"),
                                    QStringLiteral("<request><![CDATA[ä]]></request>")}) {
        auto bad = CreateHybridArray();
        bad->SetItems(QStringLiteral("list_x"), document);
        res.reset();
        EXPECT_FALSE(send(cmd, QStringLiteral("doc_cmd"), bad, 1, 0, res, err)) << document.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("\"list_x\""))) << err.toStdString();
    }
    // Since the last clearing just the request with the 1251 text has arrived; the three refused
    // documents added none.
    EXPECT_EQ(server->requests().size(), 1);
}

// A parameter the command takes as a number goes only in the wire form: anything else is refused naming the
// field before anything is sent, however many tries; the same text in a parameter that is no number goes.
TEST_F(ChannelTest, NumbersOfACommandGoOnlyInTheWireForm)
{
    for (const char* c : {"check_momental", "create_echeck", "getlist_echeck", "getlist_card_pending"})
        server->onCommand(QLatin1String(c), [](const RecordedRequest&) { return Answer(); });
    struct Case
    {
        const char* cmd;
        const char* param;
        QString value;
        QString caption;   // named in the refusal; empty: the value goes
    };
    const QString sum = QStringLiteral("Сумма платежа");
    // The wire form is an optional minus, digits and, if there is a point, more digits after it.
    // So "1." and ".5" fail, as do a plus sign, an exponent, a comma, a blank and an empty value.
    // The Arabic digits count as digits in Unicode, so the check must ask for 0 to 9 and not for
    // digits in general. Whether a name is a number depends on the command: "сто" is refused as
    // amount in one and sent in another.
    const QList<Case> cases = {
        {"check_momental", "amount", QStringLiteral("1500.50"), QString()},
        {"check_momental", "amount", QStringLiteral("-2.5"), QString()},
        {"check_momental", "amount", QStringLiteral("0"), QString()},
        {"check_momental", "amount", QStringLiteral("1 500,50"), sum},
        {"check_momental", "amount", QStringLiteral("1500,50"), sum},
        {"check_momental", "amount", QStringLiteral("сто"), sum},
        {"check_momental", "amount", QStringLiteral("1234.560.00"), sum},
        {"check_momental", "amount", QStringLiteral("1."), sum},
        {"check_momental", "amount", QStringLiteral(".5"), sum},
        {"check_momental", "amount", QStringLiteral("1e5"), sum},
        {"check_momental", "amount", QStringLiteral(" 15"), sum},
        {"check_momental", "amount", QStringLiteral("+15"), sum},
        {"check_momental", "amount", QStringLiteral("١٥"), sum},
        {"check_momental", "amount", QString(), sum},
        {"create_echeck", "count", QStringLiteral("1,5"), QStringLiteral("Количество")},
        // A name that carries a number in every command.
        {"getlist_echeck", "num_limit", QStringLiteral("сто"), QStringLiteral("Ограничение")},
        // "-1" is the list filter's "any".
        {"getlist_card_pending", "sum", QStringLiteral("-1"), QString()},
        // The same name in a command that takes it as text.
        {"create_echeck", "amount", QStringLiteral("сто"), QString()},
    };
    auto cmd = channel();
    for (const Case& c : cases) {
        const std::string what = std::string(c.cmd) + " " + c.param + "=" + c.value.toStdString();
        // Empties the record, so the counts below belong to this case alone.
        server->clearRequests();
        auto params = CreateHybridArray();
        params->SetItems(QLatin1String(c.param), c.value);
        IResultCMDPtr res;
        QString err;
        // Three tries are allowed, which shows that a refused value is not tried again and an
        // accepted one is sent once.
        const bool sent = send(cmd, QLatin1String(c.cmd), params, 3, 0, res, err);
        if (c.caption.isEmpty()) {
            ASSERT_TRUE(sent) << what << ": " << err.toStdString();
            ASSERT_EQ(server->requests().size(), 1) << what;
            EXPECT_EQ(server->requests().at(0).param(QLatin1String(c.param)), c.value) << what;
        } else {
            EXPECT_FALSE(sent) << what;
            EXPECT_TRUE(server->requests().isEmpty()) << what;
            EXPECT_TRUE(err.contains(u'"' + c.caption + u'"')) << what << ": " << err.toStdString();
            // The refusal also quotes the text that was entered; an empty value leaves nothing to
            // look for.
            if (!c.value.isEmpty()) {
                EXPECT_TRUE(err.contains(c.value)) << what << ": " << err.toStdString();
            }
        }
    }
}

TEST_F(ChannelTest, CommandScopedSecretsAndAliasRowsAreMaskedInRequestAndAnswerLogs)
{
    server->onCommand(QStringLiteral("end"), [](const RecordedRequest&) {
        Answer a;
        a.value(QStringLiteral("num"), QStringLiteral("END-ANSWER-NUM"));
        // The rows hold an ordinary alias, a secret one and "NUM", which is secret through the
        // command and written in another letter case. The first must stay readable between the
        // others.
        a.tables.append({QStringLiteral("user_data"),
                         {{QStringLiteral("alias"), QStringLiteral("Поле")},
                          {QStringLiteral("value"), QStringLiteral("Значение")},
                          {QStringLiteral("value_text"), QStringLiteral("Текст")}},
                         {{QStringLiteral("full_name"), QStringLiteral("visible-name"), QStringLiteral("visible-text")},
                          {QStringLiteral("pay_password"), QStringLiteral("ROW-PW-VALUE"), QStringLiteral("ROW-PW-TEXT")},
                          {QStringLiteral("NUM"), QStringLiteral("ROW-NUM-VALUE"), QString()}}});
        return a;
    });
    // The same name "num" as a value and as an alias, in a command where it is ordinary: the
    // contrast shows that the command decides and not the name.
    server->onCommand(QStringLiteral("getlist_how"), [](const RecordedRequest&) {
        Answer a;
        a.tables.append({QStringLiteral("hows"),
                         {{QStringLiteral("alias"), QStringLiteral("Поле")}, {QStringLiteral("value"), QStringLiteral("З")}},
                         {{QStringLiteral("num"), QStringLiteral("HOW-ROW-VISIBLE")}}});
        return a.value(QStringLiteral("num"), QStringLiteral("HOW-ANSWER-VISIBLE"));
    });
    auto cmd = channel();
    IResultCMDPtr res;
    QString err;

    // Two rules meet in this bag: num is secret because of the command, value because of the alias
    // "secret_word" beside it. uid falls under neither.
    auto end = CreateHybridArray();
    end->SetItems(QStringLiteral("num"), QStringLiteral("END-REQUEST-NUM"));
    end->SetItems(QStringLiteral("alias"), QStringLiteral("secret_word"));
    end->SetItems(QStringLiteral("value"), QStringLiteral("REQUEST-ALIAS-VALUE"));
    end->SetItems(QStringLiteral("uid"), QStringLiteral("visible-uid"));
    ASSERT_TRUE(send(cmd, QStringLiteral("end"), end, 1, 0, res, err)) << err.toStdString();
    EXPECT_EQ(res->GetAnswerValue(QStringLiteral("num")), QStringLiteral("END-ANSWER-NUM")) << "only the log is masked";

    // "num" is a secret of the registration commands only: a gateway's number stays readable.
    auto how = CreateHybridArray();
    how->SetItems(QStringLiteral("num"), QStringLiteral("HOW-REQUEST-VISIBLE"));
    how->SetItems(QStringLiteral("alias"), QStringLiteral("login"));
    how->SetItems(QStringLiteral("value"), QStringLiteral("HOW-ALIAS-VISIBLE"));
    res.reset();
    ASSERT_TRUE(send(cmd, QStringLiteral("getlist_how"), how, 1, 0, res, err)) << err.toStdString();

    const QString text = logText();
    for (const char* secret : {"END-ANSWER-NUM", "END-REQUEST-NUM", "REQUEST-ALIAS-VALUE", "ROW-PW-VALUE", "ROW-PW-TEXT",
                               "ROW-NUM-VALUE"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret;
    for (const char* visible : {"visible-uid", "visible-name", "visible-text", "HOW-REQUEST-VISIBLE", "HOW-ALIAS-VISIBLE",
                                "HOW-ROW-VISIBLE", "HOW-ANSWER-VISIBLE"})
        EXPECT_TRUE(text.contains(QLatin1String(visible))) << visible;
    EXPECT_TRUE(text.contains(QStringLiteral("\r\tnum=***\r\t")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\tvalue=***\r\t")));
    // value_text is masked together with value, while the alias stays, so a reader of the log
    // still sees which field the row was about.
    EXPECT_TRUE(text.contains(QStringLiteral("<alias>pay_password</alias><value>***</value><value_text>***</value_text>")))
        << text.toStdString();
}

TEST_F(ChannelTest, EveryRowOfALargeAnswerIsMaskedInTheLog)
{
    // Enough rows for an answer of hundreds of kilobytes, so the masking has to hold far beyond
    // the beginning of the text.
    constexpr int rows = 20000;
    server->onCommand(QStringLiteral("cards"), [](const RecordedRequest&) {
        AnswerTable t{QStringLiteral("cards"),
                      {{QStringLiteral("number"), QStringLiteral("Номер")}, {QStringLiteral("cvc"), QStringLiteral("CVC")}},
                      {}};
        for (int i = 0; i < rows; ++i)
            t.rows.append({QStringLiteral("N%1").arg(i), QStringLiteral("CVC-%1").arg(i)});
        Answer a;
        a.tables.append(t);
        return a;
    });
    auto cmd = channel();
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(send(cmd, QStringLiteral("cards"), CreateHybridArray(), 1, 0, res, err)) << err.toStdString();
    IDataSetPtr table;
    ASSERT_TRUE(res->GetTableByName(QStringLiteral("cards"), table, err));
    // The parsed table has its full number of rows, so the count in the log below is compared with
    // what really arrived.
    EXPECT_EQ(table->GetRowCount(), rows);

    const QString text = logText();
    // The exact count catches a row that was missed as well as one written twice.
    EXPECT_EQ(text.count(QStringLiteral("<cvc>***</cvc>")), rows);
    EXPECT_FALSE(text.contains(QStringLiteral("CVC-")));
    // The last row, N19999, is in the log, so the answer was written to its end and not cut.
    EXPECT_TRUE(text.contains(QStringLiteral("<number>N%1</number>").arg(rows - 1)));
}

TEST_F(ChannelTest, GzipAnswerUnpackingPastTheLimitIsRefusedWithAClearError)
{
    // Lowered from the default, so the refusal can be tested with 8 MB instead of more than 512
    // MB.
    options.MaxAnswerBytes = 1024 * 1024;
    auto cmd = channel();
    // 8 MB of blanks after a valid beginning, packed into a few kilobytes.
    const QByteArray inflated = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><response><status>2</status>")
                                + QByteArray(8 * 1024 * 1024, ' ') + "</response>";
    const QByteArray bomb = standin::zlibCompress(inflated, 15 + 16);
    // Makes sure that the packed body is far below the limit, so the refusal can come from the
    // unpacked size alone.
    ASSERT_LT(bomb.size(), 64 * 1024);
    server->script(QStringLiteral("t"), {Step::raw(bomb, {{"Content-Encoding", "gzip"}})});
    IResultCMDPtr res;
    QString err;
    EXPECT_FALSE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err));
    EXPECT_EQ(err, AnswerTooLargeText(1024 * 1024));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Ответ сервера больше 1 МБ,"))) << err.toStdString();
    // There is no result object either, as the text was given up before it could be parsed.
    EXPECT_FALSE(res);
    EXPECT_TRUE(logText().contains(QStringLiteral("error - Ответ сервера больше 1 МБ")));

    // An answer within the limit still comes through packed.
    res.reset();
    // Same channel, next answer: the limit applies to one answer and is not used up by the one
    // refused before.
    EXPECT_TRUE(send(cmd, QStringLiteral("t"), CreateHybridArray(), 1, 0, res, err)) << err.toStdString();
    EXPECT_EQ(TCMDOptions().MaxAnswerBytes, qint64(512) * 1024 * 1024) << "the limit a channel has by default";
}

TEST_F(ChannelTest, ProxyRouteWithCredentialsAndNoPasswordInTheLog)
{
    ConnectProxy proxy;
    proxy.requireCredentials(QStringLiteral("proxyuser"), QStringLiteral("PROXY-PW"));
    ASSERT_TRUE(proxy.start());
    auto cmd = channel();
    // The proxy settings are built anew for each call, so one channel can go with the right
    // password and then with a wrong one.
    auto via = [&](const QString& password, IResultCMDPtr& res, QString& err) {
        return cmd->SendCMDUI(QStringLiteral("T"), QStringLiteral("t"), kScript, CreateHybridArray(), 1, 0, res, err,
                              cmd->GetExtTransact(),
                              CreateProxyParams(QStringLiteral("127.0.0.1"), QString::number(proxy.port()),
                                                QStringLiteral("proxyuser"), password));
    };
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(via(QStringLiteral("PROXY-PW"), res, err)) << err.toStdString();
    EXPECT_EQ(server->requestCount(), 1);
    ASSERT_EQ(proxy.requests().size(), 1);
    // CONNECT names host and port and nothing more. The proxy then passes the encrypted stream on,
    // so script and parameters do not appear in what it records.
    EXPECT_TRUE(proxy.requests().at(0).startsWith("CONNECT " + server->address().toLatin1() + " HTTP/1.1"));

    res.reset();
    // The tunnel opened with the right password must not serve this call: it has to present its
    // own credentials and fail, and the server's count stays at 1.
    EXPECT_FALSE(via(QStringLiteral("wrong"), res, err));
    EXPECT_TRUE(err.endsWith(QStringLiteral(".Drscr.:[прокси-сервер не принял имя или пароль пользователя]")))
        << err.toStdString();
    EXPECT_EQ(server->requestCount(), 1);

    // Nothing listens on port 1.
    res.reset();
    EXPECT_FALSE(cmd->SendCMDUI(QStringLiteral("T"), QStringLiteral("t"), kScript, CreateHybridArray(), 1, 0, res, err,
                                cmd->GetExtTransact(),
                                CreateProxyParams(QStringLiteral("127.0.0.1"), QStringLiteral("1"), QString(), QString())));
    // The same code 10061 as for a server that refuses connections, but the text names the proxy,
    // so the user checks the right address.
    EXPECT_EQ(err, QStringLiteral("Socket code:10061.Drscr.:[прокси-сервер не принимает соединения: проверьте его адрес "
                                  "и порт]"));

    const QString text = logText();
    EXPECT_TRUE(text.contains(QStringLiteral("ProxyHost:[127.0.0.1]")));
    EXPECT_TRUE(text.contains(QStringLiteral("ProxyLogin:[proxyuser]")));
    EXPECT_FALSE(text.contains(QStringLiteral("PROXY-PW")));
    proxy.stop();
}

// ---- progress --------------------------------------------------------------------------------

TEST_F(ChannelTest, ProgressEventsOfEachAttempt)
{
    // One retry code makes the call run two tries, which lets one test compare the events of both.
    server->script(QStringLiteral("t"), {Step::retryCode(7020)});
    auto cmd = channel();
    QStringList events;
    QString lastRead;
    cmd->SetOnWorkStart([&](ICMD* s, const QString& title, qint64 a, qint64 b) {
        EXPECT_EQ(s, cmd.get());
        EXPECT_EQ(a, -1);
        EXPECT_EQ(b, -1);
        events << QStringLiteral("start:") + title;
    });
    cmd->SetOnWorkStatusChange([&](ICMD*, TCMDStatus state, const QString& detail) {
        // Keeps the detail of the latest csRead; after the call it must read as a number above
        // zero.
        if (state == csRead)
            lastRead = detail;
        // A state may be reported several times in a row, as reading is while data comes in. Equal
        // neighbours are merged, so the expected list does not depend on how the answer was cut up
        // on the way.
        if (events.isEmpty() || events.last() != CMDStatusToString(state))
            events << CMDStatusToString(state);
    });
    QList<bool> resendFollows;
    cmd->SetOnWorkEnd([&](ICMD* s) {
        events << QStringLiteral("end");
        // Asked inside the end event, where a listener needs it to tell an end between two tries
        // from the last one.
        resendFollows << s->ResendFollows();
    });
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(cmd->SendCMDUI(QStringLiteral("Загрузка"), QStringLiteral("t"), kScript, CreateHybridArray(), 2, 0,
                               res, err, cmd->GetExtTransact()));
    const QStringList attempt = {QStringLiteral("start:Загрузка"), CMDStatusToString(csResolving),
                                 CMDStatusToString(csCreate),      CMDStatusToString(csBind),
                                 CMDStatusToString(csConnect),     CMDStatusToString(csWait),
                                 CMDStatusToString(csRead),        CMDStatusToString(csParseResponse),
                                 QStringLiteral("end")};
    // The second try repeats the whole series, start event and title included.
    EXPECT_EQ(events, attempt + attempt);
    EXPECT_GT(lastRead.toLongLong(), 0);
    EXPECT_EQ(resendFollows, (QList<bool>{true, false})) << "the end of the first try announces the second";

    // The last try ending in a retry code has nothing after it; nor has a try of a one-try call.
    resendFollows.clear();
    // Three steps serve both calls below: two for the call with two tries and one for the call
    // with a single try. That gives true and false, then false.
    server->script(QStringLiteral("t"), {Step::retryCode(7020), Step::retryCode(7020), Step::retryCode(7020)});
    res.reset();
    EXPECT_FALSE(cmd->SendCMDUI(QStringLiteral("З"), QStringLiteral("t"), kScript, CreateHybridArray(), 2, 0, res,
                                err, cmd->GetExtTransact()));
    res.reset();
    EXPECT_FALSE(cmd->SendCMDUI(QStringLiteral("З"), QStringLiteral("t"), kScript, CreateHybridArray(), 1, 0, res,
                                err, cmd->GetExtTransact()));
    EXPECT_EQ(resendFollows, (QList<bool>{true, false, false}));
}

// ---- command map -----------------------------------------------------------------------------

TEST_F(ChannelTest, CommandMapLaterEntryWinsAndOnlyHttpsUrlsAreUsed)
{
    QTemporaryDir program;
    // The program folder supplies both the command map and ca.crt; without the certificate the
    // requests below would fail before being sent.
    QFile::copy(certs->caFile(), QDir(program.path()).filePath(QStringLiteral("ca.crt")));
    QDir(program.path()).mkpath(QStringLiteral("xml"));
    QFile map(QDir(program.path()).filePath(QStringLiteral("xml/cmd.xml")));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly));
    // For "a" the entry two.py must win, as the later of two. The element named "other" is passed
    // over, and "A" counts as a different command. The address replaces both places marked %1, so
    // "b" and "c" differ in their protocol and path.
    map.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cmds>"
                             "<cmd cmd=\"a\" script_name=\"semtra/one.py\"/>"
                             "<other cmd=\"a\" script_name=\"semtra/never.py\"/>"
                             "<cmd cmd=\"a\" script_name=\"semtra/two.py\"/>"
                             "<cmd cmd=\"A\" script_name=\"semtra/upper.py\"/>"
                             "<cmd cmd=\"b\" script_name=\"https://%1/semtra/full.py\"/>"
                             "<cmd cmd=\"c\" script_name=\"http://%1/semtra/plain.py\"/>"
                             "</cmds>")
                  .arg(server->address())
                  .toUtf8());
    // Closed so that the text is in the file before a channel reads it.
    map.close();
    options.ProgramFolder = program.path();
    auto cmd = channel();

    EXPECT_EQ(cmd->GetCMDScript(QStringLiteral("a"), QStringLiteral("srv")), QStringLiteral("https://srv/semtra/two.py"));
    // A command missing from the map gives the bare server address, not an error.
    EXPECT_EQ(cmd->GetCMDScript(QStringLiteral("zzz"), QStringLiteral("srv")), QStringLiteral("https://srv/"));

    IResultCMDPtr res;
    QString err;
    // The script argument is empty, which makes the channel take the address from the map.
    ASSERT_TRUE(cmd->SendCMDUI(QStringLiteral("T"), QStringLiteral("a"), QString(), CreateHybridArray(), 1, 0, res, err,
                               cmd->GetExtTransact()))
        << err.toStdString();
    EXPECT_EQ(server->requests().at(0).path, QStringLiteral("/semtra/two.py"));
    res.reset();
    ASSERT_TRUE(cmd->SendCMDUI(QStringLiteral("T"), QStringLiteral("b"), QString(), CreateHybridArray(), 1, 0, res, err,
                               cmd->GetExtTransact()))
        << err.toStdString();
    // A full https address in the map is used as it stands; the name of the server is not put
    // before it again.
    EXPECT_EQ(server->requests().at(1).path, QStringLiteral("/semtra/full.py"));

    res.reset();
    EXPECT_FALSE(cmd->SendCMDUI(QStringLiteral("T"), QStringLiteral("c"), QString(), CreateHybridArray(), 1, 0, res,
                                err, cmd->GetExtTransact()));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Адрес команды отклонён, разрешён только протокол https: [http://")))
        << err.toStdString();
    // The refused http address caused no request, so the count is still that of the two commands
    // before it.
    EXPECT_EQ(server->requestCount(), 2);
}

// ---- answers from fixture files ----------------------------------------------------------------

TEST_F(ChannelTest, FixtureAnswerIsParsed)
{
    server->onCommandFixture(QStringLiteral("getlist"), QStringLiteral("standin/getlist_two_rows.xml"));
    auto cmd = channel();
    IResultCMDPtr res;
    QString err;
    ASSERT_TRUE(send(cmd, QStringLiteral("getlist"), CreateHybridArray(), 1, 0, res, err)) << err.toStdString();
    EXPECT_EQ(res->GetStatus(), 2);
    // 991 and the two rows checked below come from the fixture file, so a change to that file has
    // to be carried over here.
    EXPECT_EQ(res->GetTransact(), 991);
    IDataSetPtr table;
    ASSERT_TRUE(res->GetTableByName(QStringLiteral("users"), table, err)) << err.toStdString();
    EXPECT_EQ(table->GetRowCount(), 2);
}

} // namespace

} // namespace CMD_test
