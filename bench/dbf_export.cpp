// The municipal DBF export of 100,000 records of 12 fields (conversion of every cell by its column's type and
// appending through the copy of the template) against the floor of writing the same records with shapelib
// directly into a fresh file of the same layout, their bytes made on the way. Both alternate in one loop; prints the
// best time of each and their ratio.
#include "BenchLoop.h"

#include "platform/Codepage.h"
#include "settlement/dbfexport/DbfWriter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <shapefil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRecords = 100000;
const QString kTemplate = QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/dbf/s_sk.dbf");

const QList<QStringList>& Rows()
{
    static const QList<QStringList> rows = [] {
        QList<QStringList> r;
        r.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i)
            r.append({QString::number(i + 1), QStringLiteral("2024-03-05"), QString::number(400000 + i),
                      QStringLiteral("Ёлкина Анна Сергеевна"), QStringLiteral("г. Москва, ул. Садовая, д. 5, кв. %1").arg(i % 300),
                      QStringLiteral("Электроэнергия"), QStringLiteral("032024"),
                      QString::number(100 + (i % 9000)) + QStringLiteral(".50"), QStringLiteral("15.20"),
                      QStringLiteral("1532.250"), QString::number(311 + i % 4), QString::number(880000 + i)});
        return r;
    }();
    return rows;
}

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

double TimeExport(benchmark::State& state)
{
    const QString target = QDir(Dir().path()).filePath(QStringLiteral("export.dbf"));
    const auto t0 = std::chrono::steady_clock::now();
    int written = 0;
    QString err;
    if (!dbfexport::ExportFromTemplate(kTemplate, target, 12, Rows(), written, err) || written != kRecords)
        state.SkipWithError("export failed");
    return bench::Seconds(t0);
}

// The same records written with shapelib directly, from the same rows: each cell turned into the file's bytes (the
// text in code page 866, the date without its dashes), numbers through shapelib's own writer. The bytes are made
// inside the timing, as the export must make them: a floor handed its cells already encoded would leave out work
// that no export of these rows can skip.
double TimeFloor(benchmark::State& state)
{
    const QByteArray target = QFile::encodeName(QDir(Dir().path()).filePath(QStringLiteral("floor.dbf")));
    QFile::remove(QString::fromLocal8Bit(target));
    const auto t0 = std::chrono::steady_clock::now();
    DBFHandle layout = DBFOpen(QFile::encodeName(kTemplate).constData(), "rb");
    DBFHandle out = layout ? DBFCloneEmpty(layout, target.constData()) : nullptr;
    if (layout)
        DBFClose(layout);
    if (!out) {
        state.SkipWithError("shapelib could not make the file");
        return 0;
    }
    const int fields = DBFGetFieldCount(out);
    std::vector<DBFFieldType> types(fields);
    for (int f = 0; f < fields; ++f)
        types[f] = DBFGetFieldInfo(out, f, nullptr, nullptr, nullptr);
    const QList<QStringList>& rows = Rows();
    for (int r = 0; r < kRecords; ++r) {
        const QStringList& row = rows[r];
        for (int f = 0; f < fields; ++f) {
            QByteArray bytes = Cp866::fromUnicodeLossy(row[f]);
            if (types[f] == FTInteger || types[f] == FTDouble)
                DBFWriteDoubleAttribute(out, r, f, std::atof(bytes.constData()));
            else if (types[f] == FTDate)
                DBFWriteAttributeDirectly(out, r, f, bytes.replace('-', "").data());
            else
                DBFWriteStringAttribute(out, r, f, bytes.constData());
        }
    }
    DBFClose(out);
    return bench::Seconds(t0);
}

double gExport = 0, gFloor = 0;

void BM_DbfExportAgainstFloor(benchmark::State& state)
{
    Rows();
    const bench::TAgainstFloor best = bench::BestAgainstFloor(
        state, "export", [&] { return TimeExport(state); }, [&] { return TimeFloor(state); });
    gExport = best.program;
    gFloor = best.floor;
}

BENCHMARK(BM_DbfExportAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, [] {
        if (gFloor > 0)
            std::printf("dbf export %.1f ms, shapelib floor %.1f ms, ratio %.2f (aim: at most 1.5)\n", gExport * 1e3,
                        gFloor * 1e3, gExport / gFloor);
    });
}
