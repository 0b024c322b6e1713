// Round trip of one command over HTTPS with a client certificate on loopback: the channel
// (ICMD::SendCMD with parameters, hash, log, parsing) against bare libcurl POSTs of the same
// body with the same certificate. Goal: channel time / bare time <= 1.3.
// Large answers: 100,000 rows x 5 columns, packed, plain and with one column on the log's secret
// list, through SendCMD with the request log on, against a bare libcurl download of the same bytes
// plus ParseXML. Goal: <= 1.5 for both. The log's own writing runs on its thread and is reported
// apart (the flush after each fetch is outside the fetch's time).
#include "bench/AnswerGenerator.h"
#include "core/ThreadLog.h"
#include "core/answers/AnswerParser.h"
#include "core/channel/CMD.h"
#include "tests/standin/StandinServer.h"
#include "tests/standin/TestCertificates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kRequests = 500;
constexpr int kLargeRows = 100000;
constexpr int kLargeCols = 5;
constexpr int kLargeFetches = 6;

// One large answer, served packed as the server sends it.
struct LargeCase
{
    // Used in the printed report only; the benchmark's own name gets its suffix from secretColumn.
    const char* name;
    std::string secretColumn;   // empty: no column the log masks
    QByteArray packed;
    double channelSeconds = 0;
    double bareSeconds = 0;
    // Sum of the Flush() waits after the timed fetches, kept out of channelSeconds so that it
    // doesn't enter the ratio.
    double logSeconds = 0;
    qint64 bytes = 0;
};

// Owns all that the benchmarks share. The order of the members matters: server is built from
// certs, and cmd is declared after log, whose raw pointer it is given, so cmd is destroyed before
// the log.
struct Setup
{
    standin::TestCertificates certs;
    standin::Server server{certs};
    QTemporaryDir logDir;
    std::unique_ptr<TThreadLog> log;
    ICMDPtr cmd;
    IHybridArrayPtr params;
    QByteArray body;   // the channel's own request body, for the bare POSTs
    QString url;
    double channelSeconds = 0;
    double bareSeconds = 0;
    LargeCase large[2] = {{"plain", {}, {}}, {"redacted column", "cvc", {}}};
    QByteArray largeBody;   // the channel's request body of the large command

    // Starts the server, logs the client in as the user it has just added, proves the path with
    // one small request and prepares both large answers. On false nothing can be measured, and
    // main() ends with 1.
    bool init()
    {
        if (!certs.isValid() || !server.start())
            return false;
        // Each call gets the same 20 rows whatever its parameters, so the size of the answer
        // doesn't vary between requests.
        server.onCommand(QStringLiteral("getlist_users"), [](const standin::RecordedRequest&) {
            standin::Answer a;
            standin::AnswerTable t{QStringLiteral("users"),
                                   {{QStringLiteral("uid"), QStringLiteral("Код"), QStringLiteral("int")},
                                    {QStringLiteral("name"), QStringLiteral("Имя")}},
                                   {}};
            for (int i = 0; i < 20; ++i)
                t.rows.append({QString::number(i), QStringLiteral("Пользователь %1").arg(i)});
            a.tables.append(t);
            return a;
        });
        server.addUser(QStringLiteral("bench"), QStringLiteral("secret"));
        log = std::make_unique<TThreadLog>(QDir(logDir.path()).filePath(QStringLiteral("Brevanto.log")));
        TCMDOptions options;
        options.ProgramFolder = certs.folder();
        cmd = CreateCMD(server.address(), log.get(), QStringLiteral("global"), certs.clientCertFile(),
                        QStringLiteral("bench"), QStringLiteral("secret"), true, {}, QStringLiteral("1.1"), options);
        params = CreateHybridArray();
        params->SetItems(QStringLiteral("uid"), 1001);
        params->SetItems(QStringLiteral("date_from"), QStringLiteral("2023-09-01"));
        params->SetItems(QStringLiteral("filter"), QStringLiteral("Иванов"));
        IResultCMDPtr res;
        QString err;
        // The warm-up has two uses: it stops the run early if the channel doesn't work, and it
        // leaves its request as the last one the server recorded, from which the next step takes
        // the body. Another request sent in between would put the wrong body into the bare POSTs.
        if (!sendOne(res, err) || res->GetResult() != 0) {
            std::fprintf(stderr, "warm-up failed: %s\n", qPrintable(err));
            return false;
        }
        body = server.requests().last().rawBody;
        url = QStringLiteral("https://%1/semtra/krv.py").arg(server.address());
        for (LargeCase& c : large) {
            const QByteArray text = QByteArray::fromStdString(bench::MakeAnswer(kLargeRows, kLargeCols, c.secretColumn));
            c.bytes = text.size();
            // In zlib's window bits 15 is the largest window and adding 16 asks for a gzip
            // wrapper, which has to agree with the Content-Encoding that scriptLarge() declares.
            // Packing here, once, keeps the compression out of the timed fetches.
            c.packed = standin::zlibCompress(text, 15 + 16);
        }
        return true;
    }

    // Gives the server one ready step for each expected call, so `calls` must cover the untimed
    // sends as well as the timed ones.
    void scriptLarge(const LargeCase& c, int calls)
    {
        server.script(QStringLiteral("getlist_large"),
                      QList<standin::Step>(calls, standin::Step::raw(c.packed, {{"Content-Encoding", "gzip"}})));
    }

    // Drops the previous answer before sending, so the caller's res doesn't keep one 100,000-row
    // result while the next is built. The arguments match those of sendOne() except for the
    // command.
    bool sendLarge(IResultCMDPtr& res, QString& err)
    {
        res.reset();
        return cmd->SendCMD(QStringLiteral("getlist_large"), QStringLiteral("semtra/krv.py"), params, 1, 0, res, err,
                            cmd->GetExtTransact(), nullptr, true, false, false);
    }

    bool sendOne(IResultCMDPtr& res, QString& err)
    {
        res.reset();
        return cmd->SendCMD(QStringLiteral("getlist_users"), QStringLiteral("semtra/krv.py"), params, 1, 0, res, err,
                            cmd->GetExtTransact(), nullptr, true, false, false);
    }
};

// Set after init() succeeds and before the benchmarks run; they use it without a null check. It
// points to a local of main().
Setup* g_setup = nullptr;

// libcurl's write callback. It may be called many times for one answer, so it appends, and it must
// return the full byte count, since libcurl takes a smaller one as a failed write and aborts the
// transfer.
size_t collect(char* data, size_t size, size_t n, void* user)
{
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// The clock spans the whole loop, so releasing the previous small answer in sendOne() counts as
// channel time too.
void ChannelRoundTrip(benchmark::State& state)
{
    IResultCMDPtr res;
    QString err;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!g_setup->sendOne(res, err)) {
            state.SkipWithError(err.toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(res);
    }
    g_setup->channelSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["req/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BareCurlPost(benchmark::State& state)
{
    const QByteArray url = g_setup->url.toUtf8();
    const QByteArray ca = QFile::encodeName(g_setup->certs.caFile());
    const QByteArray cert = QFile::encodeName(g_setup->certs.clientCertFile());
    const QByteArray key = QFile::encodeName(g_setup->certs.clientKeyFile());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string out;
        // A new handle for each request means a new connection and TLS handshake each time, as the
        // handle's connections are closed with it. Moving this out of the loop would change what
        // the ratio compares.
        CURL* curl = curl_easy_init();
        // Sent as an ordinary header, this only offers the encodings: libcurl doesn't unpack the
        // answer, and out keeps the bytes as they came. LargeBare() needs the text and uses
        // CURLOPT_ACCEPT_ENCODING instead.
        curl_slist* headers = curl_slist_append(nullptr, "Accept-Encoding: gzip, deflate");
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        // The lower and the upper bound together pin the connection to TLS 1.2.
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(curl, CURLOPT_SSLCERT, cert.constData());
        curl_easy_setopt(curl, CURLOPT_SSLKEY, key.constData());
        // libcurl keeps this pointer without copying the data, so the body must stay unchanged
        // until the transfer ends. The explicit size below saves it from measuring the body as a C
        // string.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, g_setup->body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(g_setup->body.size()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
        const CURLcode rc = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK) {
            state.SkipWithError(curl_easy_strerror(rc));
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    g_setup->bareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["req/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Sends once untimed to capture the request body, then times each fetch by hand and waits for the
// log after the clock has been read.
void LargeChannel(benchmark::State& state, LargeCase* c)
{
    // The untimed send and the 6 timed fetches use 7 of these 8 answers.
    g_setup->scriptLarge(*c, kLargeFetches + 2);
    IResultCMDPtr res;
    QString err;
    // The request body of this command, for the bare downloads.
    if (!g_setup->sendLarge(res, err)) {
        state.SkipWithError(err.toStdString().c_str());
        return;
    }
    g_setup->largeBody = g_setup->server.requests().last().rawBody;
    // Waits out the log of the untimed send, so that its writing neither competes with the first
    // timed fetch nor counts in its log time.
    g_setup->log->Flush();
    double fetch = 0, logging = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = g_setup->sendLarge(res, err);
        const auto fetched = std::chrono::steady_clock::now();
        if (!ok || !res || res->GetTables()->GetCount() != 1) {
            state.SkipWithError(err.toStdString().c_str());
            break;
        }
        g_setup->log->Flush();
        const auto logged = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(fetched - start).count();
        fetch += seconds;
        logging += std::chrono::duration<double>(logged - fetched).count();
        state.SetIterationTime(seconds);
        // Frees the answer after the fetch has been timed; otherwise sendLarge() would free it
        // inside the next measurement.
        res.reset();
    }
    c->channelSeconds = fetch;
    c->logSeconds = logging;
    // The lower limit of 1 keeps the division valid when no iteration was counted.
    state.counters["log s/fetch"] = logging / double(std::max<qint64>(1, qint64(state.iterations())));
}

// The baseline ends where the channel does, with a parsed result, so ParseXML is inside the timed
// span. The answer and the text are freed at the end of the iteration, after the clock is read.
void LargeBare(benchmark::State& state, LargeCase* c)
{
    g_setup->scriptLarge(*c, kLargeFetches + 1);
    const QByteArray url = g_setup->url.toUtf8();
    const QByteArray ca = QFile::encodeName(g_setup->certs.caFile());
    const QByteArray cert = QFile::encodeName(g_setup->certs.clientCertFile());
    const QByteArray key = QFile::encodeName(g_setup->certs.clientKeyFile());
    const QByteArray& body = g_setup->largeBody;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::string out;
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(curl, CURLOPT_SSLCERT, cert.constData());
        curl_easy_setopt(curl, CURLOPT_SSLKEY, key.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        // Makes libcurl ask for gzip and also unpack it while receiving, so out holds the plain
        // XML that ParseXML takes.
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
        const CURLcode rc = curl_easy_perform(curl);
        curl_easy_cleanup(curl);
        if (rc != CURLE_OK) {
            state.SkipWithError(curl_easy_strerror(rc));
            break;
        }
        IResultCMDPtr res;
        QString err;
        if (!ParseXML(QStringLiteral("getlist_large"), g_setup->params, QStringLiteral("semtra/krv.py"),
                      QByteArray::fromStdString(out), res, err)) {
            state.SkipWithError(err.toStdString().c_str());
            break;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += seconds;
        state.SetIterationTime(seconds);
        benchmark::DoNotOptimize(res);
    }
    c->bareSeconds = total;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Setup setup;
    if (!setup.init())
        return 1;
    g_setup = &setup;
    // Real time is needed because the wait for the server uses hardly any CPU time in this thread.
    // The fixed count also lets the report below divide by kRequests.
    benchmark::RegisterBenchmark("ChannelRoundTrip", ChannelRoundTrip)->Iterations(kRequests)->UseRealTime();
    benchmark::RegisterBenchmark("BareCurlPost", BareCurlPost)->Iterations(kRequests)->UseRealTime();
    // Taken by reference, since &c is kept until the benchmarks run and must point into
    // setup.large. Benchmarks run in the order of registration by default, which puts the channel
    // before the bare download of each case.
    for (LargeCase& c : setup.large) {
        const std::string suffix = c.secretColumn.empty() ? "Plain" : "RedactedColumn";
        benchmark::RegisterBenchmark(("LargeAnswerChannel" + suffix).c_str(), LargeChannel, &c)
            ->Iterations(kLargeFetches)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("LargeAnswerBareCurlParse" + suffix).c_str(), LargeBare, &c)
            ->Iterations(kLargeFetches)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark left out by a command-line filter leaves its seconds at 0, and then no ratio is
    // printed. As an example, 2.6 s against 2.0 s for 500 requests gives 192.3 and 250.0
    // requests/s and a ratio of 1.300, just within the goal.
    if (setup.channelSeconds > 0 && setup.bareSeconds > 0) {
        const double channelRate = kRequests / setup.channelSeconds;
        const double bareRate = kRequests / setup.bareSeconds;
        std::printf("channel: %.1f requests/s, bare libcurl: %.1f requests/s, ratio (channel time / bare time): "
                    "%.3f (goal <= 1.3)\n",
                    channelRate, bareRate, setup.channelSeconds / setup.bareSeconds);
    }
    for (const LargeCase& c : setup.large)
        if (c.channelSeconds > 0 && c.bareSeconds > 0)
            std::printf("large answer, %s (%d x %d, %.1f MB unpacked, %.1f MB packed): channel %.0f ms, bare libcurl + "
                        "ParseXML %.0f ms, ratio %.3f (goal <= 1.5); request log on its thread %.0f ms per fetch\n",
                        c.name, kLargeRows, kLargeCols, double(c.bytes) / 1e6, double(c.packed.size()) / 1e6,
                        1000 * c.channelSeconds / kLargeFetches, 1000 * c.bareSeconds / kLargeFetches,
                        c.channelSeconds / c.bareSeconds, 1000 * c.logSeconds / kLargeFetches);
    g_setup = nullptr;
    return 0;
}
