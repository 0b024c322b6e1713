// Import of an emitent's file of 100,000 PIN codes with three custom fields: reading the layout (ParseXML), building
// the PINs (EndXML) and writing the load document, against the floor of parsing the same file with pugixml and
// walking its elements once; the import starts from the text the wizard's box holds. Prints both and their ratio (goal <= 3).
// Most of the import's time is the first touch of the load document's 40 MB, which the floor does not write.
#include "cards/pins/PinImportFormats.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kPins = 100000;

double gFloor = 0, gImport = 0;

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

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PugixmlWalk(benchmark::State& state)
{
    // The file's bytes as they lie on disk.
    const QByteArray utf8 = File().toUtf8();
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        pugi::xml_document doc;
        doc.load_buffer(utf8.constData(), size_t(utf8.size()));
        size_t attributes = 0;
        for (pugi::xml_node pin : doc.document_element().first_child().children())
            for (pugi::xml_attribute a = pin.first_attribute(); a; a = a.next_attribute())
                attributes += std::strlen(a.value()) > 0;
        benchmark::DoNotOptimize(attributes);
        best = std::min(best, Seconds(t0));
    }
    gFloor = best;
}

void BM_PinImport(benchmark::State& state)
{
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        TXMLFile file;
        QString err;
        if (!ParseXML(File(), true, file, err))
            state.SkipWithError("ParseXML");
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
        if (!EndXML(file, r, err))
            state.SkipWithError("EndXML");
        const QString doc = WritePinLoadDocument(r, true);
        benchmark::DoNotOptimize(doc.size());
        best = std::min(best, Seconds(t0));
    }
    gImport = best;
}

BENCHMARK(BM_PugixmlWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PinImport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    File();   // made before the timing starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFloor > 0 && gImport > 0) {
        std::printf("file: %.1f MB, %d PINs with 3 custom fields (best run of each)\n", File().toUtf8().size() / 1e6, kPins);
        std::printf("pugixml parse + walk:                 %8.1f ms\n", gFloor * 1e3);
        std::printf("ParseXML + EndXML + load document:    %8.1f ms\n", gImport * 1e3);
        std::printf("import / floor: %.2f (goal <= 3)\n", gImport / gFloor);
    }
    return 0;
}
