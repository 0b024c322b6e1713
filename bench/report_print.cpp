// "Сохранить" to PDF of a long report behind the wait window (its page shown, the loop turned for its paint and
// its stop) against the floor of the same pages painted bare into a PDF: 300 pages of a list. Both alternate in
// one loop; prints the best time of each and their ratio. The floor is the goal: the wait window adds little.
#include "BenchFiles.h"
#include "BenchLoop.h"

#include "core/local/UserFolders.h"
#include "core/service/dmApi.h"
#include "platform/report/Report.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/export/ReportWait.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// The column widths add up to 60 + 80 + 50 = 190, the width of A4 (210 mm) less the two side
// margins of 10. The band heights and margins also fix how many rows fit on a page, which kRows
// relies on.
const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="Реестр" paper="A4" margins="10 10 10 10" font-size="9">
  <band type="pageheader" height="7">
    <text x="0" y="0" w="60" h="6" bold="1" border="ltrb">Счёт</text>
    <text x="60" y="0" w="80" h="6" bold="1" border="ltrb">Плательщик</text>
    <text x="140" y="0" w="50" h="6" bold="1" border="ltrb" align="right">Сумма</text>
  </band>
  <band type="masterdata" source="rows" height="6">
    <text x="0" y="0" w="60" h="6" border="ltrb">[rows.account]</text>
    <text x="60" y="0" w="80" h="6" border="ltrb">[rows.payer]</text>
    <text x="140" y="0" w="50" h="6" border="ltrb" align="right">[rows.sum]</text>
  </band>
  <band type="pagefooter" height="6">
    <text x="0" y="0" w="190" h="6" align="right">Страница [Page] из [TotalPages]</text>
  </band>
</report>
)";

// A page is 297 high; less margins of 20, the header of 7 and the footer of 6, that leaves 264, or
// 44 rows of 6. So 13,200 rows fill 300 pages, and a change to a height or margin in the template
// needs a new factor here.
constexpr int kRows = 300 * 44;

// Borrowed from a local of main, which sets it before the benchmarks run; both timed functions use
// it without a null check.
TReport* gReport = nullptr;
QString gFolder;
int gPages = 0;
double gProgram = 0, gFloor = 0;

double TimeSaved()
{
    const auto t0 = std::chrono::steady_clock::now();
    QString error;
    if (!gReport->ExportToPdf(QDir(gFolder).filePath(QStringLiteral("saved.pdf")), error))
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return bench::Seconds(t0);
}

// The clock starts before the file is created, as the export's does, and the pages come from the
// same prepared report.
double TimeBare()
{
    const auto t0 = std::chrono::steady_clock::now();
    QFile file(QDir(gFolder).filePath(QStringLiteral("bare.pdf")));
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    QPdfWriter pdf(&file);
    pdf.setResolution(600);
    // Set before the painter begins, as Qt requires for the first page. The writer gets no margins
    // because the template already has its own.
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                  QPageLayout::Millimeter));
    QPainter painter(&pdf);
    gReport->PaintPages(painter, pdf);
    // Finishes the PDF inside the timed part. Left to the destructor, that work would come after
    // the return value had been computed.
    painter.end();
    return bench::Seconds(t0);
}

void BM_SavedAgainstBare(benchmark::State& state)
{
    const bench::TAgainstFloor best = bench::BestAgainstFloor(state, "saved", TimeSaved, TimeBare);
    gProgram = best.program;
    gFloor = best.floor;
}

BENCHMARK(BM_SavedAgainstBare)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin; a value set by
    // the user wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The service object without a session, for its wait window.
    QTemporaryDir program, appData, out;
    bench::InitProgramFolders(program.path(), appData.path());
    TdmApi api;
    InstallReportWait();

    TReport report;
    QString error;
    auto rows = std::make_shared<TReportDataSource>(
        QStringLiteral("rows"), QStringList{QStringLiteral("account"), QStringLiteral("payer"), QStringLiteral("sum")});
    // 7919 shares no factor with 13,200, so the accounts are all different and out of order: rows
    // 0, 1 and 2 end in 10000000, 10007919 and 10002638. The kopecks run from 10 to 99 and need no
    // padding.
    for (int i = 0; i < kRows; ++i)
        rows->AppendRow({QStringLiteral("40817810000%1").arg(10000000 + (i * 7919) % kRows),
                         QStringLiteral("Иванов Иван Иванович"), QStringLiteral("%1.%2").arg(i % 100000).arg(10 + i % 90)});
    report.AddDataSource(rows);
    if (!report.LoadFromXml(kTemplate, QString(), error) || !report.Prepare(error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    gReport = &report;
    gFolder = out.path();
    gPages = report.PageCount();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Stays 0 when a command-line filter leaves the benchmark out, so this also prevents a
    // division by zero.
    if (gFloor > 0)
        std::printf("PDF of %d pages behind the wait window / painted bare: %.2fx (%.1f ms / %.1f ms)\n", gPages,
                    gProgram / gFloor, gProgram * 1e3, gFloor * 1e3);
    SetReportProgress(nullptr);
    return 0;
}
