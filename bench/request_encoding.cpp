// A large request on its way out through the screens' gateway: the registry upload (a signed archive of a few MB
// as Base64 text) and a list document of a few MB with Cyrillic text, from the caller's parameters to the last
// byte the transfer reads of the body (in the pieces it asks for), against the floor of the same body written
// straight from the texts into a buffer of its final size. Prints the times, their ratio and what the encoding
// adds at its peak to what was held before it.
#include "BenchLoop.h"
#include "PeakMemory.h"

#include "core/answers/RequestBody.h"
#include "platform/Codepage.h"

#include <QRandomGenerator>

#include <array>
#include <cstdio>
#include <string_view>

namespace {

constexpr qsizetype kArchiveBytes = 4 * 1024 * 1024;
constexpr int kDocumentRows = 30000;
// What the transfer asks of the body at a time.
constexpr qsizetype kReadPiece = 64 * 1024;

struct TRequest
{
    const char* name;
    IHybridArrayPtr set;   // as the channel sends it: its own entries, then the caller's
    qint64 bodyBytes = 0;
    bench::TAgainstFloor best{};
    long long peakAdded = -1;
};

IHybridArrayPtr channelSet(const IHybridArrayPtr& params, const QString& cmd)
{
    IHybridArrayPtr set = CreateHybridArray();
    set->SetItems(QStringLiteral("cmd"), cmd);
    set->SetItems(QStringLiteral("ext_transact"), QStringLiteral("739000123456789012"));
    set->SetItems(QStringLiteral("device_fingerprint"), QStringLiteral("{\"MAC_Address\":\"52-54-00-12-34-56\"}"));
    set->SetItems(QStringLiteral("login"), QStringLiteral("operator"));
    set->SetItems(QStringLiteral("password"), QStringLiteral("0123456789abcdef0123456789abcdef"));
    set->LoadFrom(params, true);
    return set;
}

TRequest registryUpload()
{
    QByteArray archive(kArchiveBytes, Qt::Uninitialized);
    QRandomGenerator random(1251);
    random.fillRange(reinterpret_cast<quint32*>(archive.data()), archive.size() / 4);
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("registry"), QString::fromLatin1(archive.toBase64()));
    params->SetItems(QStringLiteral("sign"), QString::fromLatin1(archive.left(2048).toBase64()));
    params->SetItems(QStringLiteral("date"), QStringLiteral("17.12.2026"));
    params->SetItems(QStringLiteral("step"), 2);
    return {"registry upload", channelSet(params, QStringLiteral("add_registry"))};
}

TRequest listDocument()
{
    QString document = QStringLiteral("<request>");
    for (int i = 0; i < kDocumentRows; ++i)
        document += QStringLiteral("<row id=\"%1\" sum=\"%2.50\" name=\"Получатель платежа № %1\">"
                                   "Оплата по договору поставки от 17.12.2026 — «Ёлка» &amp; сыновья</row>")
                        .arg(i)
                        .arg(1000 + i);
    document += QStringLiteral("</request>");
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("list_x"), document);
    params->SetItems(QStringLiteral("comment"), QStringLiteral("Загрузка списка"));
    return {"list document", channelSet(params, QStringLiteral("add_list"))};
}

// The gateway's road: the body as the channel encodes it, read out as the transfer reads it.
qint64 sendRoad(const TRequest& r, QByteArray& piece)
{
    TFormBody body;
    QString refusal;
    TRefusedCharacter refused;
    if (!RequestFormBody(r.set, body, refusal, 2, QLatin1Char('.'), &refused))
        return -1;
    qint64 total = 0;
    while (const qsizetype n = body.Read(piece.data(), piece.size()))
        total += n;
    return total;
}

// The floor: each name and text value straight from its characters to its percent-encoded 1251 bytes.
QByteArray floorBody(const IHybridArrayPtr& set)
{
    static const char hex[] = "0123456789ABCDEF";
    const unsigned char* table = Cp1251::fromUnicodeTable();
    const TArrayOfNames names = set->GetNames();
    QList<QString> texts;
    qsizetype size = names.size() * 2 - 1;
    for (int i = 0; i < names.size(); ++i) {
        texts << names.at(i) << set->GetItems(i).toString();
        for (const QString& text : {texts.at(2 * i), texts.at(2 * i + 1)})
            for (const QChar ch : text) {
                const unsigned b = ch.unicode() < 0x80 ? ch.unicode() : table[ch.unicode()];
                size += FormByteEscaped(static_cast<unsigned char>(b)) ? 3 : 1;
            }
    }
    QByteArray out(size, Qt::Uninitialized);
    char* o = out.data();
    for (qsizetype t = 0; t < texts.size(); ++t) {
        if (t > 0)
            *o++ = t % 2 ? '=' : '&';
        for (const QChar ch : texts.at(t)) {
            const unsigned b = ch.unicode() < 0x80 ? ch.unicode() : table[ch.unicode()];
            if (FormByteEscaped(static_cast<unsigned char>(b))) {
                *o++ = '%';
                *o++ = hex[b >> 4];
                *o++ = hex[b & 15];
            } else {
                *o++ = char(b);
            }
        }
    }
    return out;
}

std::array<TRequest, 2>& requests()
{
    static std::array<TRequest, 2> r = {registryUpload(), listDocument()};
    return r;
}

void BM_RequestEncoding(benchmark::State& state)
{
    TRequest& r = requests()[size_t(state.range(0))];
    state.SetLabel(r.name);
    QByteArray piece(kReadPiece, Qt::Uninitialized);
    {
        TFormBody body;
        QString refusal;
        if (!RequestFormBody(r.set, body, refusal) || body.Bytes() != floorBody(r.set)) {
            state.SkipWithError("the body is not the floor's");
            return;
        }
    }
    r.best = bench::BestAgainstFloor(
        state, "road",
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(sendRoad(r, piece));
            return bench::Seconds(t0);
        },
        [&] {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(floorBody(r.set));
            return bench::Seconds(t0);
        });
}
BENCHMARK(BM_RequestEncoding)->Arg(0)->Arg(1)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // The peaks first, with the C library giving every large block back as it is freed (a fixed bound stops it
    // from raising the bound to the largest block freed so far, which would keep the first request's blocks for the
    // second).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    for (TRequest& r : requests()) {
        QByteArray piece(kReadPiece, Qt::Uninitialized);
        bench::PeakOver peak;
        r.bodyBytes = sendRoad(r, piece);
        r.peakAdded = peak.Added();
    }
    bench::KeepFreedMemory();
    return bench::RunBenchmarks(argc, argv, [] {
        for (const TRequest& r : requests())
            if (r.best.floor > 0)
                std::printf("%s: body %.1f MB, road %.1f ms, floor %.1f ms, ratio %.2f, peak +%.1f MB\n", r.name,
                            double(r.bodyBytes) / 1e6, r.best.program * 1e3, r.best.floor * 1e3,
                            r.best.program / r.best.floor, double(r.peakAdded) / 1e6);
    });
}
