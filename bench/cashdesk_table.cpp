// A report's table part on a template: 20,000 rows x 12 columns at the marker (rows inserted, every cell
// styled, amounts in fixed point as numbers, the frame and two totals) and the workbook saved as .xls,
// against the floor of writing the same cells with the same styles into a fresh workbook, without
// insertion, and saving it. Both alternate in one loop; prints the best time of each and their ratio
// (goal: at most 3x).
#include "BenchLoop.h"

#include "settlement/cashdesk/AdmCashBook.h"
#include "settlement/cashdesk/SheetTable.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// Both timed paths read the same cached rows and the column layout of TfmAdmCashBook, and both
// save to one path in a temporary folder, so what differs is how the cells reach the sheet.
// TimeFill prepares its template before its clock starts, while TimeFloor creates its workbook
// inside the timing. BestAgainstFloor gets the two as callbacks, and the best times it returns go
// through two globals to the lambda in main that prints the ratio.
constexpr int kRows = 20000;
constexpr int kCols = 12;
// Zero-based, directly under the column headings in row 6; the floor starts its cells at the same
// row.
constexpr int kMarkerRow = 7;

const std::vector<QStringList>& Answer()
{
    static const std::vector<QStringList> rows = [] {
        std::vector<QStringList> out(kRows);
        // Every third row from i = 0 is income, giving 6,667 income and 13,333 expense rows. The
        // fraction i % 90 + 10 stays within 10..99, so amounts keep two decimals: i = 95 gives
        // "95.15".
        for (int i = 0; i < kRows; ++i)
            out[size_t(i)] = {QString::number(i + 1), i % 3 ? QStringLiteral("Расход") : QStringLiteral("Приход"),
                              QStringLiteral("2024-01-15 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                              QStringLiteral("2024-01-15 10:%1:30").arg(i % 60, 2, 10, QLatin1Char('0')),
                              QStringLiteral("%1.%2").arg(i % 5000).arg(i % 90 + 10), QStringLiteral("RUB"),
                              QStringLiteral("%1.00").arg(100000 + i), QStringLiteral("%1.50").arg(100000 + i),
                              QStringLiteral("Сидорова М.О."), QStringLiteral("Заработная плата"),
                              QStringLiteral("Петров Сергей Иванович; march-2024"), QStringLiteral("аванс %1").arg(i)};
        return out;
    }();
    return rows;
}

void Template(TBiffWorkbook& book)
{
    TBiffSheet& s = book.AddSheet(QStringLiteral("Кассовая книга"));
    s.SetText(0, 0, QStringLiteral("Кассовая книга"));
    s.Merge(TCellRange{0, 0, 0, kCols - 1});
    for (int c = 0; c < kCols; ++c)
        s.SetText(6, c, QStringLiteral("Колонка %1").arg(c + 1));
    // The marker stands above two merged total rows and a signature row with its own height, so
    // inserting rows here has content below it to shift.
    s.SetText(kMarkerRow, 0, QStringLiteral("<TablePart>"));
    s.SetText(kMarkerRow + 1, 0, QStringLiteral("Итого приход:"));
    s.Merge(TCellRange{kMarkerRow + 1, 0, kMarkerRow + 1, 3});
    s.SetText(kMarkerRow + 2, 0, QStringLiteral("Итого расход:"));
    s.Merge(TCellRange{kMarkerRow + 2, 0, kMarkerRow + 2, 3});
    s.SetText(kMarkerRow + 4, 0, QStringLiteral("Кассир ______________"));
    s.SetRowHeight(kMarkerRow + 4, 30);
}

const QString& OutFile()
{
    // Static, so the folder outlives every save and is removed at exit.
    static QTemporaryDir dir;
    static const QString path = QDir(dir.path()).filePath(QStringLiteral("table.xls"));
    return path;
}

double TimeFill(benchmark::State& state)
{
    TBiffWorkbook book;
    Template(book);
    // Fetched before the clock starts, since the first call builds all the rows.
    const auto& rows = Answer();
    const auto t0 = std::chrono::steady_clock::now();
    TBiffSheet& s = book.Sheet(0);
    const TTablePart part = FindTablePart(s, QStringLiteral("<TablePart>"));
    Currency income, expense;
    for (const QStringList& r : rows)
        (r.at(1) == QLatin1String("Приход") ? income : expense) += ServerAmount(r.at(4));
    // Cells are pulled one at a time through the lambda. The totals come in the order of the
    // template's total rows, income then expense, both for column 4, where the amounts were read.
    const bool filled = FillForm(s, part.row, kRows, TfmAdmCashBook::TableLayout(), [&rows](int i, int c) { return rows[size_t(i)].at(c); },
                                 {{0, 4, income}, {1, 4, expense}});
    QString err;
    if (!filled || !book.SaveAs(OutFile(), err))
        state.SkipWithError("fill or save failed");
    return bench::Seconds(t0);
}

double TimeFloor(benchmark::State& state)
{
    const auto& rows = Answer();
    const TTableLayout setup = TfmAdmCashBook::TableLayout();
    const auto t0 = std::chrono::steady_clock::now();
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet(QStringLiteral("Кассовая книга"));
    // One style per column, built once and indexed by the column number, rather than one for each
    // of the 240,000 cells.
    std::vector<TBiffStyle> styles;
    for (const TTableColumn& c : setup.columns) {
        TBiffStyle st;
        st.left = st.right = st.top = st.bottom = TCellBorder::Dashed;
        st.hAlign = c.align;
        st.wrap = c.wrap;
        st.numberFormat = c.format == TCellFormat::Money ? QStringLiteral("#,##0.00") : QString();
        styles.push_back(st);
    }
    for (int i = 0; i < kRows; ++i)
        for (int c = 0; c < kCols; ++c) {
            const QString& text = rows[size_t(i)].at(c);
            // Amounts are parsed from text here too, so the floor also pays for that conversion.
            if (setup.columns.at(c).format == TCellFormat::Money)
                s.SetNumber(kMarkerRow + i, c, ServerAmount(text).toDouble());
            else
                s.SetText(kMarkerRow + i, c, text);
            s.SetStyle(kMarkerRow + i, c, styles[size_t(c)]);
        }
    QString err;
    if (!book.SaveAs(OutFile(), err))
        state.SkipWithError("save failed");
    return bench::Seconds(t0);
}

// In seconds; zero means the benchmark has not run.
double gFill = 0, gFloor = 0;

void BM_TablePartAgainstFloor(benchmark::State& state)
{
    const bench::TAgainstFloor best = bench::BestAgainstFloor(
        state, "table_part", [&] { return TimeFill(state); }, [&] { return TimeFloor(state); });
    gFill = best.program;
    gFloor = best.floor;
}

BENCHMARK(BM_TablePartAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, [] {
        // Skips the line when a filter left the benchmark out, which also avoids dividing by zero.
        if (gFloor > 0)
            std::printf("table part of %d x %d and save / fresh workbook floor: %.2fx (%.1f ms / %.1f ms), goal at most "
                        "3x\n",
                        kRows, kCols, gFill / gFloor, gFill * 1e3, gFloor * 1e3);
    });
}
