// Round trip of one command over HTTPS with a client certificate on loopback: the channel
// (ICMD::SendCMD with parameters, hash, log, parsing) against bare libcurl POSTs of the same
// body with the same certificate. Goal: channel time / bare time <= 1.3.
#include "core/CMD.h"
#include "core/ThreadLog.h"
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

    bool init()
    {
        if (!certs.isValid() || !server.start())
            return false;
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
        if (!sendOne(res, err) || res->GetResult() != 0) {
            std::fprintf(stderr, "warm-up failed: %s\n", qPrintable(err));
            return false;
        }
        body = server.requests().last().rawBody;
        url = QStringLiteral("https://%1/semtra/krv.py").arg(server.address());
        return true;
    }

    bool sendOne(IResultCMDPtr& res, QString& err)
    {
        res.reset();
        return cmd->SendCMD(QStringLiteral("getlist_users"), QStringLiteral("semtra/krv.py"), params, 1, 0, res, err,
                            cmd->GetExtTransact(), nullptr, true, false, false);
    }
};

Setup* g_setup = nullptr;

size_t collect(char* data, size_t size, size_t n, void* user)
{
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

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
        CURL* curl = curl_easy_init();
        curl_slist* headers = curl_slist_append(nullptr, "Accept-Encoding: gzip, deflate");
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(curl, CURLOPT_SSLCERT, cert.constData());
        curl_easy_setopt(curl, CURLOPT_SSLKEY, key.constData());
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Setup setup;
    if (!setup.init())
        return 1;
    g_setup = &setup;
    benchmark::RegisterBenchmark("ChannelRoundTrip", ChannelRoundTrip)->Iterations(kRequests)->UseRealTime();
    benchmark::RegisterBenchmark("BareCurlPost", BareCurlPost)->Iterations(kRequests)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (setup.channelSeconds > 0 && setup.bareSeconds > 0) {
        const double channelRate = kRequests / setup.channelSeconds;
        const double bareRate = kRequests / setup.bareSeconds;
        std::printf("channel: %.1f requests/s, bare libcurl: %.1f requests/s, ratio (channel time / bare time): "
                    "%.3f (goal <= 1.3)\n",
                    channelRate, bareRate, setup.channelSeconds / setup.bareSeconds);
    }
    g_setup = nullptr;
    return 0;
}
