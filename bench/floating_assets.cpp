// The floating-assets report with seven blocks of 5,000 rows each (rows inserted at each marker, the merged
// ranges, hair cells in their medium frame, bold totals, the keyword pass) and the workbook saved as .xls,
// against the floor of writing the same cells with the same styles into a fresh workbook, without insertion or
// merges, and saving it. Both alternate in one loop; prints the best time of each and their ratio (goal: at
// most 3x). The blocks push the later markers far below the 90 rows a report searches, so the search is
// widened here.
#include "BenchLoop.h"

#include "settlement/bankflows/AdmRepFloatingAssets.h"
#include "settlement/cashdesk/SheetTable.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

constexpr int kRows = 5000;

struct TBlockData
{
    const char* name;
    const char* marker;
    QStringList columns;
};

const QList<TBlockData>& Blocks()
{
    static const QList<TBlockData> blocks{
        {"gate", "<table_gate>", {"name", "curr_name", "sum", "sum_sys"}},
        {"agent", "<table_agent>", {"name", "sum"}},
        {"cash", "<table_cash>", {"curr_text", "sum"}},
        {"balance_user", "<table_user>", {"curr_name", "curr_text", "sum_positive", "sum_negative", "sum_balance", "rate_sys"}},
        {"echeck", "<table_echeck>", {"curr_name", "curr_text", "count", "sum", "rate_sys"}},
        {"card", "<table_card>", {"curr_name", "curr_text", "count", "sum", "rate_sys"}},
        {"process", "<table_process>", {"code_text", "count", "sum"}}};
    return blocks;
}

QString CellText(const QString& column, int i)
{
    if (column == QLatin1String("rate_sys"))
        return i % 2 ? QStringLiteral("1") : QStringLiteral("90.1255");
    if (column == QLatin1String("count"))
        return QString::number(i % 40 + 1);
    if (column.startsWith(QLatin1String("sum")))
        return QStringLiteral("%1.%2").arg(1000 + i * 7).arg(i % 90 + 10);
    return column + u' ' + QString::number(i);
}

uCMD_::TResultCMD MakeAnswer()
{
    uCMD_::TResultCMD a;
    a.status = 2;
    a.result = 0;
    a.Answer = {{QStringLiteral("company_name"), QStringLiteral("ПЦ")}, {QStringLiteral("sys_curr_name"), QStringLiteral("RUB")},
                {QStringLiteral("report_date"), QStringLiteral("15.01.2024")}};
    for (const TBlockData& b : Blocks()) {
        uCMD_::TResultFields t;
        t.Name = QLatin1String(b.name);
        t.ColName = b.columns;
        t.ColCount = int(b.columns.size());
        for (int i = 0; i < kRows; ++i) {
            QStringList row;
            for (const QString& c : b.columns)
                row << CellText(c, i);
            t.Data.append(row);
        }
        t.RowCount = kRows;
        if (!a.Table)
            a.Table = std::make_unique<uCMD_::TResultFields>(std::move(t));
        else
            a.advTables.push_back(std::move(t));
    }
    return a;
}

uCMD_::TResultCMD& Answer()
{
    static uCMD_::TResultCMD answer = MakeAnswer();
    return answer;
}

// Each block: a caption, its marker in column B and its total row; the figures' keywords below.
void Template(TBiffWorkbook& book)
{
    TBiffSheet& s = book.AddSheet(QStringLiteral("Оборотные средства"));
    s.SetText(0, 1, QStringLiteral("Оборотные средства <processing_name>"));
    int row = 2;
    for (const TBlockData& b : Blocks()) {
        s.SetText(row++, 1, QLatin1String(b.name));
        s.SetText(row++, 1, QLatin1String(b.marker));
        s.SetText(row++, 1, QStringLiteral("Итого:"));
    }
    for (const char* k : {"<itogo_gate_sys>", "<itogo_active_sys>", "<itogo_debt_sys>", "<itogo_processing_sys>"})
        s.SetText(row++, 5, QLatin1String(k));
}

const QString& OutFile()
{
    static QTemporaryDir dir;
    static const QString path = QDir(dir.path()).filePath(QStringLiteral("assets.xls"));
    return path;
}

double TimeReport(benchmark::State& state)
{
    TBiffWorkbook book;
    Template(book);
    const auto t0 = std::chrono::steady_clock::now();
    const bool filled = TfmAdmRepFloatingAssets::FillReport(book.Sheet(0), Answer(), QStringLiteral("Все"), {}, nullptr,
                                                            TBiffSheet::MaxRows);
    QString err;
    if (!filled || !book.SaveAs(OutFile(), err))
        state.SkipWithError("fill or save failed");
    return bench::Seconds(t0);
}

// The same cells, as many and as styled (hair edges, size 9, top; amounts as numbers), in a fresh sheet.
double TimeFloor(benchmark::State& state)
{
    const auto t0 = std::chrono::steady_clock::now();
    TBiffWorkbook book;
    TBiffSheet& s = book.AddSheet(QStringLiteral("Оборотные средства"));
    TBiffStyle text;
    text.left = text.right = text.top = text.bottom = TCellBorder::Hair;
    text.fontSize = 9;
    text.vAlign = TCellVAlign::Top;
    text.wrap = true;
    text.hAlign = TCellHAlign::Left;
    TBiffStyle money = text;
    money.wrap = false;
    money.hAlign = TCellHAlign::Right;
    money.numberFormat = QStringLiteral("#,##0.00");
    int row = 0;
    for (const TBlockData& b : Blocks()) {
        for (int i = 0; i < kRows; ++i, ++row) {
            s.SetText(row, 1, CellText(b.columns.at(0), i));
            s.SetStyle(row, 1, text);
            for (int c = 2; c <= 9; ++c)
                s.SetStyle(row, c, text);
            s.SetNumber(row, 7, ServerAmount(CellText(QStringLiteral("sum"), i)).toDouble());
            s.SetStyle(row, 7, money);
        }
        ++row;
    }
    QString err;
    if (!book.SaveAs(OutFile(), err))
        state.SkipWithError("save failed");
    return bench::Seconds(t0);
}

double gReport = 0, gFloor = 0;

void BM_FloatingAssetsAgainstFloor(benchmark::State& state)
{
    const bench::TAgainstFloor best = bench::BestAgainstFloor(
        state, "report", [&] { return TimeReport(state); }, [&] { return TimeFloor(state); });
    gReport = best.program;
    gFloor = best.floor;
}

BENCHMARK(BM_FloatingAssetsAgainstFloor)->Unit(benchmark::kMillisecond)->MinTime(4.0)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    return bench::RunBenchmarks(argc, argv, [] {
        if (gFloor > 0)
            std::printf("floating assets, 7 blocks of %d rows, and save / fresh workbook floor: %.2fx (%.1f ms / %.1f "
                        "ms), goal at most 3x\n",
                        kRows, gReport / gFloor, gReport * 1e3, gFloor * 1e3);
    });
}
