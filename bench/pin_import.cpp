// Import of an emitent's file of 100,000 PIN codes with three custom fields: reading the layout (ParseXML), building
// the PINs (EndXML) and writing the load document, against the floor of what the same work costs pugixml alone:
// parsing the file and writing the same load document (a DOM of it, saved). The import starts from the text the
// wizard's box holds. Prints both times and their ratio (goal <= 2), and the import's peak memory against the
// file's size (goal <= 5).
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

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// pugixml's own parse of the file and its own writing of the load document the import makes from it.
double TimeFloor(const QByteArray& utf8)
{
    const auto t0 = std::chrono::steady_clock::now();
    pugi::xml_document doc;
    doc.load_buffer(utf8.constData(), size_t(utf8.size()));
    pugi::xml_document out;
    pugi::xml_node decl = out.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "windows-1251";
    pugi::xml_node load = out.append_child("load");
    for (const char* name : {"zenk", "shop_code", "active", "emitent_code", "service_code"})
        load.append_attribute(name) = "1";
    static const char* const kFields[] = {"2101", "2102", "2103"};
    for (pugi::xml_node pin : doc.document_element().first_child().children()) {
        pugi::xml_node p = load.append_child("pin");
        p.append_attribute("nominal_code") = "11";
        p.append_attribute("num_shop_pin") = pin.attribute("serialno").value();
        p.append_attribute("price") = pin.attribute("price").value();
        p.append_attribute("price_dealer") = "95.50";
        const char* values[] = {pin.attribute("paycode").value(), pin.attribute("paypassword").value(),
                                pin.attribute("expires").value()};
        for (int i = 0; i < 3; ++i) {
            pugi::xml_node f = p.append_child("field");
            f.append_attribute("num") = kFields[i];
            f.append_attribute("value") = values[i];
        }
    }
    struct Sink : pugi::xml_writer
    {
        std::string text;
        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    } sink;
    out.save(sink, "", pugi::format_raw);
    benchmark::DoNotOptimize(sink.text.size());
    return Seconds(t0);
}

// The import's three steps, each timed.
std::array<double, 3> TimeImport(benchmark::State& state)
{
    const auto t0 = std::chrono::steady_clock::now();
    TXMLFile file;
    QString err;
    if (!ParseXML(File(), true, file, err))
        state.SkipWithError("ParseXML");
    const auto t1 = std::chrono::steady_clock::now();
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
    const auto t2 = std::chrono::steady_clock::now();
    const QString doc = WritePinLoadDocument(r, true);
    benchmark::DoNotOptimize(doc.size());
    return {std::chrono::duration<double>(t1 - t0).count(), std::chrono::duration<double>(t2 - t1).count(),
            Seconds(t2)};
}

// Both alternate in one loop, so a busy machine slows them alike; the best run of each counts.
void BM_PinImportAgainstFloor(benchmark::State& state)
{
    const QByteArray utf8 = File().toUtf8();   // the file's bytes as they lie on disk
    double bestFloor = 1e9, bestImport = 1e9;
    for (auto _ : state) {
        const std::array<double, 3> steps = TimeImport(state);
        const double floor = TimeFloor(utf8);
        const double import = steps[0] + steps[1] + steps[2];
        bestFloor = std::min(bestFloor, floor);
        if (import < bestImport) {
            bestImport = import;
            gParse = steps[0];
            gEnd = steps[1];
            gWrite = steps[2];
        }
        state.SetIterationTime(import + floor);
    }
    gFloor = bestFloor;
    gImport = bestImport;
    state.counters["import_ms"] = bestImport * 1e3;
    state.counters["floor_ms"] = bestFloor * 1e3;
}

BENCHMARK(BM_PinImportAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    File();   // made before the timing starts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (gFloor > 0 && gImport > 0) {
        const double fileBytes = double(File().toUtf8().size());
        std::printf("file: %.1f MB, %d PINs with 3 custom fields (best run of each)\n", fileBytes / 1e6, kPins);
        std::printf("pugixml parse + load document written: %8.1f ms\n", gFloor * 1e3);
        std::printf("ParseXML + EndXML + load document:     %8.1f ms (%.1f + %.1f + %.1f)\n", gImport * 1e3,
                    gParse * 1e3, gEnd * 1e3, gWrite * 1e3);
        std::printf("import / floor: %.2f (goal <= 2)\n", gImport / gFloor);
    }
    // Memory: what one import adds at its peak to what the process held with the file's text in hand.
    {
        const long long before = bench::ResidentBytes();
        bench::ResetPeak();
        {
            TXMLFile file;
            QString err;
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
            if (ParseXML(File(), true, file, err) && EndXML(file, r, err)) {
                const QString doc = WritePinLoadDocument(r, true);
                benchmark::DoNotOptimize(doc.size());
            }
        }
        const long long peak = bench::PeakBytes();
        const double fileBytes = double(File().toUtf8().size());
        if (before > 0 && peak > 0)
            std::printf("import peak memory: %.1f MB over the %.1f MB held before, %.1f x the file (goal <= 5)\n",
                        double(peak - before) / 1e6, double(before) / 1e6, double(peak - before) / fileBytes);
    }
    return 0;
}
