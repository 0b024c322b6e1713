// Import of an emitent's file of 100,000 PIN codes with three custom fields: reading the layout (ParseXMLUtf8, from
// the file's text as UTF-8, as the wizard hands it over), building the PINs (EndXML) and writing the load document,
// against the floor of what the same work costs written directly: the same pugixml parse of the same bytes, then the
// same load document (line ends and escaping) appended to one string. The two alternate in order from round to
// round (import first, then floor first), so that neither always runs on what the other left in the caches and the
// allocator. Prints both times and their ratio (goal <= 2), and the import's peak memory against the file's size.
#include "bench/BenchLoop.h"
#include "bench/PeakMemory.h"
#include "cards/pins/PinImportFormats.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kPins = 100000;

double gFloor = 0, gImport = 0, gParse = 0, gEnd = 0, gWrite = 0;

const QString& File()
{
    static const QString text = [] {
        QString t = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<codes>\n <batch>\n");
        t.reserve(kPins * 150);
        for (int i = 0; i < kPins; ++i)
            t += QStringLiteral("  <codedata service_id=\"%1\" serialno=\"%2\" paycode=\"48213 %3\" paypassword=\"кв%4\" "
                                "expires=\"2026-12-31\" price=\"100.00\"/>\n")
                     .arg(98 + i % 3)
                     .arg(3767342 + i, 10, 10, QLatin1Char('0'))
                     .arg(590264 + i)
                     .arg(i % 9973);
        return t + QStringLiteral(" </batch>\n</codes>\n");
    }();
    return text;
}

// The file's bytes as they lie on disk.
const QByteArray& Utf8()
{
    static const QByteArray bytes = File().toUtf8();
    return bytes;
}

void Escaped(std::string& out, const char* value)
{
    for (const char* c = value; *c; ++c)
        switch (*c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *c;
        }
}

void Attribute(std::string& out, const char* name, const char* value)
{
    out += ' ';
    out += name;
    out += "=\"";
    Escaped(out, value);
    out += '"';
}

// The same parse of the same bytes, then the load document the import makes from them, written straight into one
// string: the nominal looked up, the fixed dealer price, three custom fields a PIN.
double TimeFloor(const QByteArray& utf8)
{
    const auto t0 = std::chrono::steady_clock::now();
    QByteArray text(utf8.constData(), utf8.size());
    pugi::xml_document doc;
    doc.load_buffer_inplace(text.data(), size_t(text.size()), pugi::parse_default | pugi::parse_doctype,
                            pugi::encoding_utf8);
    std::string out;
    out.reserve(size_t(utf8.size()) * 2);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r<load";
    for (const char* name : {"zenk", "shop_code", "active", "emitent_code", "service_code"})
        Attribute(out, name, "1");
    out += '>';
    static const char* const kFields[] = {"2101", "2102", "2103"};
    static const char* const kNames[] = {"paycode", "paypassword", "expires"};
    for (pugi::xml_node pin : doc.document_element().first_child().children()) {
        const char* nominal = pin.attribute("service_id").value();
        out += "\r<pin";
        Attribute(out, "nominal_code", std::strcmp(nominal, "98") == 0 ? "11" : std::strcmp(nominal, "99") == 0 ? "12" : "13");
        Attribute(out, "num_shop_pin", pin.attribute("serialno").value());
        Attribute(out, "price", pin.attribute("price").value());
        Attribute(out, "price_dealer", "95.50");
        out += '>';
        for (int i = 0; i < 3; ++i) {
            out += "\r<field";
            Attribute(out, "num", kFields[i]);
            Attribute(out, "value", pin.attribute(kNames[i]).value());
            out += "/>";
        }
        out += "\r</pin>";
    }
    out += "\r</load>";
    benchmark::DoNotOptimize(out.size());
    return bench::Seconds(t0);
}

// The mapping the user would choose for the file: the nominal, shop number and price from it, a fixed dealer price,
// three custom fields.
TXMLResult Mapping()
{
    TXMLResult r;
    r.attr_nominal = r.attr_num_shop_pin = r.attr_price = true;
    r.elem_nominal = QStringLiteral("service_id");
    r.elem_num_shop_pin = QStringLiteral("serialno");
    r.elem_price = QStringLiteral("price");
    r.val_price_dealer = QStringLiteral("95.50");
    r.nominals = {{"98", "11", "100"}, {"99", "12", "300"}, {"100", "13", "500"}};
    r.field_codes = {QStringLiteral("2101"), QStringLiteral("2102"), QStringLiteral("2103")};
    r.field_names = r.field_codes;
    r.field_attr = {QStringLiteral("paycode"), QStringLiteral("paypassword"), QStringLiteral("expires")};
    return r;
}

// The import's three steps, each timed.
std::array<double, 3> TimeImport(benchmark::State& state)
{
    const auto t0 = std::chrono::steady_clock::now();
    TXMLFile file;
    QString err;
    if (!ParseXMLUtf8(QByteArray(Utf8().constData(), Utf8().size()), true, file, err))
        state.SkipWithError("ParseXMLUtf8");
    const auto t1 = std::chrono::steady_clock::now();
    TXMLResult r = Mapping();
    if (!EndXML(file, r, err))
        state.SkipWithError("EndXML");
    const auto t2 = std::chrono::steady_clock::now();
    const QByteArray doc = WritePinLoadBytes(r, true);
    benchmark::DoNotOptimize(doc.size());
    return {std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count(),
            bench::Seconds(t2)};
}

// Both run in every round, in alternating order; the best run of each counts.
void BM_PinImportAgainstFloor(benchmark::State& state)
{
    std::array<double, 3> steps{};
    const bench::TAgainstFloor best = bench::BestAgainstFloor(
        state, "import",
        [&] {
            steps = TimeImport(state);
            return steps[0] + steps[1] + steps[2];
        },
        [] { return TimeFloor(Utf8()); }, bench::TRoundOrder::Alternating,
        [&] {
            gParse = steps[0];
            gEnd = steps[1];
            gWrite = steps[2];
        });
    gFloor = best.floor;
    gImport = best.program;
}

BENCHMARK(BM_PinImportAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();

} // namespace

// What one import adds at its peak to what the process held with the file's text in hand; measured before the
// timed rounds, whose freed memory would stay resident and hide the import's own.
void PrintImportPeak()
{
    const long long before = bench::ResidentBytes();
    bench::ResetPeak();
    {
        TXMLFile file;
        QString err;
        TXMLResult r = Mapping();
        if (ParseXMLUtf8(QByteArray(Utf8().constData(), Utf8().size()), true, file, err) && EndXML(file, r, err)) {
            // As the wizard does: the parsed file goes once the PINs are read.
            ReleaseParsed(file, r);
            const QByteArray doc = WritePinLoadBytes(r, true);
            benchmark::DoNotOptimize(doc.size());
        }
    }
    const long long peak = bench::PeakBytes();
    const double fileBytes = double(Utf8().size());
    if (before > 0 && peak > 0)
        std::printf("import peak memory: %.1f MB over the %.1f MB held before, %.1f x the file (the bytes handed "
                    "over, the parsed file and the PINs at once, then the PINs and the load document; goal <= 5; the "
                    "wizard's road is bench_pin_wizard)\n",
                    double(peak - before) / 1e6, double(before) / 1e6, double(peak - before) / fileBytes);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Utf8();   // made before the timing starts
    PrintImportPeak();
    // Both sides write some ten megabytes into fresh blocks a round; which of them gets the other's freed pages
    // would otherwise decide the ratio.
    bench::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFloor > 0 && gImport > 0) {
        const double fileBytes = double(Utf8().size());
        std::printf("file: %.1f MB, %d PINs with 3 custom fields (best run of each)\n", fileBytes / 1e6, kPins);
        std::printf("pugixml parse + load document written directly: %8.1f ms\n", gFloor * 1e3);
        std::printf("ParseXMLUtf8 + EndXML + load document:          %8.1f ms (%.1f + %.1f + %.1f)\n", gImport * 1e3,
                    gParse * 1e3, gEnd * 1e3, gWrite * 1e3);
        std::printf("import / floor: %.2f (goal <= 2)\n", gImport / gFloor);
    }
    return 0;
}
