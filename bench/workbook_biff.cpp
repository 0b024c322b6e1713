// The .xls workbook layer on a full sheet: 65,536 rows x 10 columns of mixed texts and numbers written by
// the layer and by the grid export of the same table, read back by the layer, and shown in the sheet view
// until its first paint beside the grid's first paint of bench/grid_fill.cpp. Then a sparse wide sheet
// (65,536 rows, one number in the last column each): its read time and peak memory against the file's
// bytes, in a fresh process. Prints the ratios and goals.
#include "AnswerGenerator.h"
#include "GridBenchSupport.h"
#include "PeakMemory.h"

#include "core/answers/AnswerParser.h"
#include "platform/workbook/BiffWorkbook.h"
#include "platform/workbook/SheetView.h"
#include "shell/export/DBGridEhExportAsXLS8.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// A BIFF8 sheet ends at row 65,536, so the table fills one sheet exactly and leaves no row for
// titles.
constexpr int kRows = 65536;
constexpr int kCols = 10;

// Even columns hold texts, odd ones numbers (whole and with decimals).
QVariant valueAt(int r, int c)
{
    // The row number keeps texts of different rows apart, while within a row the word repeats
    // every fourth column: columns 0, 4 and 8 share one text, 2 and 6 another. That leaves 131,072
    // distinct texts in 327,680 text cells. Row 5, column 2 takes words[7 % 4 = 3] and gives
    // "terminal-0815 5".
    static const QString words[] = {QStringLiteral("Иванов Пётр"), QStringLiteral("ООО «Ромашка»"),
                                    QStringLiteral("Оплата услуг связи"), QStringLiteral("terminal-0815")};
    if (c % 2 == 0)
        return words[(r + c) % 4] + QLatin1Char(' ') + QString::number(r);
    // Columns 1, 5 and 9 are whole, 3 and 7 may carry decimals: row 7 holds 71 in column 1 and 7 *
    // 1.25 + 3 = 11.75 in column 3.
    return c % 4 == 1 ? QVariant(double(r * 10 + c)) : QVariant((r % 1000) * 1.25 + c);
}

// Built on the first call and then shared by the export's grid and the layer's workbook, so that
// both write the same values. A benchmark has to touch it before its clock starts, or the build
// would count as writing.
const std::vector<QVariantList>& table()
{
    static const std::vector<QVariantList> rows = [] {
        std::vector<QVariantList> out(kRows);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                out[size_t(r)] << valueAt(r, c);
        return out;
    }();
    return rows;
}

// The same table as the grid export sees a grid: no titles, so that the rows fill the sheet.
struct TableGrid : IGridExportSource
{
    int columnCount() const override { return kCols; }
    TExportColumn column(int c) const override
    {
        // The even/odd split repeats the one in valueAt; a type that disagreed with the value
        // would make the export do other work than the layer.
        return {QStringLiteral("Колонка %1").arg(c), QStringLiteral("f%1").arg(c),
                c % 2 == 0 ? TExportFieldType::String : TExportFieldType::Float};
    }
    // A title row would push the last record to row 65,537, past the end of the sheet.
    bool showsTitles() const override { return false; }
    int recordCount() const override { return kRows; }
    TExportCell cell(int r, int c) const override
    {
        TExportCell cell;
        cell.value = table()[size_t(r)][c];
        // The text is made anew at each request, so the conversion is part of the export's
        // measured time.
        cell.text = cell.value.toString();
        cell.displayText = cell.text;
        return cell;
    }
    bool fieldValue(int, const QString&, QVariant&) const override { return false; }
    int footerRowCount() const override { return 0; }
    TExportFooter footer(int, int) const override { return {}; }
    TGridSelection selection() const override
    {
        TGridSelection s;
        s.kind = TGridSelectionKind::All;
        return s;
    }
};

// One workbook, filled on first use, serves the write, the sheet view and the read when it has to
// make its own bytes. None of them may change it, since the later stages measure the same sheet.
TBiffWorkbook& book()
{
    static TBiffWorkbook b = [] {
        TBiffWorkbook w;
        TBiffSheet& s = w.AddSheet(QStringLiteral("Данные"));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                s.SetValue(r, c, table()[size_t(r)][c]);
        // The ranges run first row, first column, last row, last column: row 0 is bold across the
        // sheet, and column 3, one with decimals, gets an amount format all the way down.
        s.SetBold({0, 0, 0, kCols - 1});
        s.SetNumberFormat({0, 3, kRows - 1, 3}, QStringLiteral("#,##0.00"));
        return w;
    }();
    return b;
}

// The bytes of the latest layer write, kept for BM_LayerRead and for the size in the report.
QByteArray& written()
{
    static QByteArray bytes;
    return bytes;
}

// Best times in seconds. Zero stands for a stage that has not run, which the report checks before
// it divides.
double gExport = 0, gWrite = 0, gRead = 0, gViewPaint = 0, gGridPaint = 0;

void BM_GridExportXls8(benchmark::State& state)
{
    TableGrid grid;
    // Builds the shared table ahead of the clock.
    table();
    // A start far above any real run, so the first pass replaces it.
    double best = 1e9;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QString error;
        const auto t0 = std::chrono::steady_clock::now();
        if (!TDBGridEhExportAsXLS8(grid).ExportToStream(buffer, true, error))
            state.SkipWithError("export failed");
        best = std::min(best, bench::Seconds(t0));
    }
    // The benchmark library may call this function several times while it looks for an iteration
    // count; each call overwrites the figure, so the last one's best is reported.
    gExport = best;
}

void BM_LayerWrite(benchmark::State& state)
{
    // Fills the workbook before the loop, which leaves just the writing to be timed.
    book();
    double best = 1e9;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QString error;
        const auto t0 = std::chrono::steady_clock::now();
        if (!book().WriteStream(buffer, error))
            state.SkipWithError("write failed");
        best = std::min(best, bench::Seconds(t0));
        written() = buffer.data();
    }
    gWrite = best;
}

void BM_LayerRead(benchmark::State& state)
{
    // Needed when a filter on the command line leaves BM_LayerWrite out; otherwise its bytes are
    // read as they are.
    if (written().isEmpty()) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QString error;
        book().WriteStream(buffer, error);
        written() = buffer.data();
    }
    double best = 1e9;
    for (auto _ : state) {
        TBiffWorkbook read;
        QString error;
        const auto t0 = std::chrono::steady_clock::now();
        // The row count is checked as well, so a read that reports success but loses rows does not
        // pass. Sheet(0) is asked for only after the read succeeded.
        if (!read.ReadStream(written(), error) || read.Sheet(0).RowCount() != kRows)
            state.SkipWithError("read failed");
        best = std::min(best, bench::Seconds(t0));
        // Emptying 655,360 cells is kept out of the library's time; the best time was taken above
        // already.
        state.PauseTiming();
        read.Clear();
        state.ResumeTiming();
    }
    gRead = best;
}

void BM_SheetViewFirstPaint(benchmark::State& state)
{
    book();
    double best = 1e9;
    for (auto _ : state) {
        // The clock starts before the view exists, so construction, sizing and attaching the
        // workbook count along with the paint. The workbook itself was filled above.
        const auto t0 = std::chrono::steady_clock::now();
        TBiffSheetView view;
        view.resize(1280, 800);
        view.SetWorkbook(&book());
        bench::ShowUntilPainted(view, *view.Table());
        best = std::min(best, bench::Seconds(t0));
        state.PauseTiming();
        view.hide();
        state.ResumeTiming();
    }
    gViewPaint = best;
}

// BM_FirstPaint of bench/grid_fill.cpp: the 100,000 x 20 answer in the grid until its first paint.
TMemTable& gridTable()
{
    static TMemTable table;
    static IResultCMDPtr res;
    // The answer is generated and parsed once. The library's repeated calls find the result in
    // place; if no result came out, the next call tries again.
    if (!res) {
        const QByteArray answer = QByteArray::fromStdString(bench::MakeAnswer());
        QString err;
        ParseXML("getlist", nullptr, "semtra/krv.py", answer, res, err);
    }
    return bench::CopiedOnce(table, res ? res->GetDefaultTable() : nullptr);
}

void BM_FirstPaint(benchmark::State& state)
{
    gGridPaint = bench::BestFirstPaint(state, gridTable());
}

// ---- The sparse wide sheet --------------------------------------------------------------------------

const char* const kSparseRead = "--sparse-read";

QByteArray& sparseFile()
{
    static QByteArray bytes = [] {
        TBiffWorkbook w;
        TBiffSheet& s = w.AddSheet(QStringLiteral("Разреженный"));
        // One number at the far end of each row keeps the file small but is hard on a reader:
        // laying out every row up to its last column would take MaxColumns cells for a single
        // value.
        for (int r = 0; r < TBiffSheet::MaxRows; ++r)
            s.SetNumber(r, TBiffSheet::MaxColumns - 1, r);
        QByteArray file;
        QString error;
        w.SaveToBytes(file, error);
        return file;
    }();
    return bytes;
}

// In the fresh process: reads the file's bytes, starts the peak anew, loads the workbook and prints
// "<file bytes> <resident at the start> <peak> <cells read>" in KiB.
int runSparseRead(const char* path)
{
    QFile f(QString::fromLocal8Bit(path));
    // Each failure has its own exit code: 2 for the file, 3 for the peak, 4 for the load. The
    // parent treats anything but 0 as a failed run.
    if (!f.open(QIODevice::ReadOnly))
        return 2;
    // Read before the peak is reset, so the file's own bytes belong to the starting level and not
    // to what the load adds.
    const QByteArray file = f.readAll();
    if (!bench::ResetPeak())
        return 3;
    const long start = long(bench::ResidentBytes() / 1024);
    TBiffWorkbook book;
    QString error;
    if (!book.LoadFromBytes(file, error))
        return 4;
    const long peak = long(bench::PeakBytes() / 1024);
    // The row count goes back too, so that the parent can tell a complete load from a partial one.
    std::printf("%lld %ld %ld %d\n", static_cast<long long>(file.size()), start, peak,
                book.SheetCount() ? book.Sheet(0).RowCount() : 0);
    return 0;
}

double gSparseRead = 0, gSparseMB = 0, gSparsePeakMB = 0, gSparseX = 0;

void BM_SparseWidePeakMemory(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sparse.xls"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(sparseFile()) != sparseFile().size()) {
        state.SkipWithError("the sparse file was not written");
        return;
    }
    // Closing flushes what QFile still buffers; the child opens the same path next and must find
    // the whole file.
    out.close();
    long long bytes = 0;
    long start = 0, peak = 0;
    int rows = 0;
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Starts this same program again with the flag that main() looks for, which gives the load
        // a process without the benchmark's own memory in it.
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(kSparseRead), path});
        // Waits up to five minutes. The output is parsed only after a normal exit with code 0, and
        // all four numbers must be there with the full row count.
        if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
            || std::sscanf(child.readAllStandardOutput().constData(), "%lld %ld %ld %d", &bytes, &start, &peak, &rows)
                   != 4
            || rows != TBiffSheet::MaxRows) {
            state.SkipWithError("the sparse read failed");
            return;
        }
    }
    gSparseMB = double(bytes) / 1e6;
    // KiB to megabytes of a million bytes: a start of 20,000 and a peak of 45,000 KiB give 25,000
    // * 1024 / 1e6 = 25.6 MB, which is 12.8 times a file of 2 MB.
    gSparsePeakMB = double(peak - start) * 1024.0 / 1e6;
    gSparseX = double(peak - start) * 1024.0 / double(bytes);
    state.counters["file_MB"] = gSparseMB;
    state.counters["peak_MB"] = gSparsePeakMB;
    state.counters["peak_x"] = gSparseX;
}

void BM_SparseWideRead(benchmark::State& state)
{
    double best = 1e9;
    for (auto _ : state) {
        TBiffWorkbook read;
        QString error;
        const auto t0 = std::chrono::steady_clock::now();
        if (!read.LoadFromBytes(sparseFile(), error) || read.Sheet(0).RowCount() != TBiffSheet::MaxRows)
            state.SkipWithError("read failed");
        best = std::min(best, bench::Seconds(t0));
        state.PauseTiming();
        read.Clear();
        state.ResumeTiming();
    }
    gSparseRead = best;
}

// The peak is measured while this process is still small, before the full sheet is built.
BENCHMARK(BM_SparseWidePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SparseWideRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GridExportXls8)->Unit(benchmark::kMillisecond)->MinTime(2.0);
// Benchmarks run in the order they are registered, so the write comes before the read that uses
// its bytes.
BENCHMARK(BM_LayerWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LayerRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SheetViewFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the benchmark setup: the child must stay small and print nothing but its
    // one line, which the parent parses.
    if (argc == 3 && std::strcmp(argv[1], kSparseRead) == 0)
        return runSparseRead(argv[2]);
    return bench::RunWidgetBenchmarks(argc, argv, [] {
        std::printf("sheet: %d rows x %d columns, %.1f MB written (best run of each stage)\n", kRows, kCols,
                    written().size() / 1e6);
        std::printf("grid export:        %8.1f ms\n", gExport * 1e3);
        std::printf("layer write:        %8.1f ms\n", gWrite * 1e3);
        std::printf("layer read:         %8.1f ms\n", gRead * 1e3);
        std::printf("sheet view paint:   %8.1f ms\n", gViewPaint * 1e3);
        std::printf("grid first paint:   %8.1f ms\n", gGridPaint * 1e3);
        // A stage left out by a filter stays at zero; its ratio is then skipped instead of
        // dividing by it.
        if (gExport > 0 && gWrite > 0)
            std::printf("layer write / grid export: %.2f (goal <= 1.5)\n", gWrite / gExport);
        if (gWrite > 0 && gRead > 0)
            std::printf("layer read / layer write:  %.2f (goal <= 2.0)\n", gRead / gWrite);
        if (gGridPaint > 0 && gViewPaint > 0)
            std::printf("sheet view paint / grid first paint: %.2f (goal <= 1.5)\n", gViewPaint / gGridPaint);
        if (gSparseX > 0)
            std::printf("sparse wide sheet: %.2f MB file, read %.1f ms, peak %.1f MB = %.1f x the file (goal <= 20)\n",
                        gSparseMB, gSparseRead * 1e3, gSparsePeakMB, gSparseX);
    });
}
