// The .xlsx save of a list, side by side with libxlsxwriter writing the same cells itself: 60,000 rows x 12
// columns of texts, amounts, dates and whole numbers, each writer in a fresh process of its own that builds the
// rows first and then starts its peak anew. Prints each one's time, file size and peak over what it held before,
// and the ratio of the peaks (goal <= 3).
#include "PeakMemory.h"

#include "shell/export/DBGridEhExportAsXLS8.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// With the title row both writers produce 60,001 rows, 720,000 data cells in all.
constexpr int kRows = 60000;
constexpr int kCols = 12;

// The kind of a column repeats every four, so twelve columns hold three of each. Rows and
// writeWithLibrary switch on the same c % 4; the three have to change together.
TExportFieldType typeOf(int c)
{
    switch (c % 4) {
    case 0: return TExportFieldType::String;
    case 1: return TExportFieldType::Currency;
    case 2: return TExportFieldType::DateTime;
    default: return TExportFieldType::Integer;
    }
}

// The rows as a list holds them: one value a cell.
struct Rows
{
    // One flat array, row after row: cell (2, 5) lies at 2 * 12 + 5 = 29. It gets its full size at
    // once and does not grow while it is filled.
    std::vector<QVariant> cells;
    Rows() : cells(size_t(kRows) * kCols)
    {
        static const QString words[] = {QStringLiteral("Иванов Пётр Сергеевич"), QStringLiteral("ООО «Ромашка»"),
                                        QStringLiteral("Оплата услуг связи"), QStringLiteral("terminal-0815")};
        const QDateTime start(QDate(2024, 1, 1), QTime(9, 30));
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                QVariant& v = cells[size_t(r) * kCols + c];
                switch (c % 4) {
                case 0: v = words[(r + c) % 4] + QLatin1Char(' ') + QString::number(r); break;
                // Amounts start over every 10,000 rows: row 10,003, column 1 holds 3 * 1.25 + 1 =
                // 4.75.
                case 1: v = (r % 10000) * 1.25 + c; break;
                // Steps of 61 seconds move both minutes and seconds: row 60 is 3,660 seconds on,
                // at 10:31:00.
                case 2: v = start.addSecs(qint64(r) * 61); break;
                default: v = r * 10 + c; break;
                }
            }
    }
    const QVariant& at(int r, int c) const { return cells[size_t(r) * kCols + c]; }
};

struct RowsGrid : IGridExportSource
{
    // Keeps a reference, so the rows must outlive the grid.
    explicit RowsGrid(const Rows& rows) : FRows(rows) {}
    int columnCount() const override { return kCols; }
    TExportColumn column(int c) const override
    {
        return {QStringLiteral("Колонка %1").arg(c), QStringLiteral("f%1").arg(c), typeOf(c)};
    }
    bool showsTitles() const override { return true; }
    int recordCount() const override { return kRows; }
    TExportCell cell(int r, int c) const override
    {
        TExportCell cell;
        cell.value = FRows.at(r, c);
        // Made at each request and not stored, so the conversion counts in the list save's time.
        cell.text = cell.value.toString();
        cell.displayText = cell.text;
        return cell;
    }
    bool fieldValue(int, const QString&, QVariant&) const override { return false; }
    int footerRowCount() const override { return 0; }
    TExportFooter footer(int, int) const override { return {}; }
    TGridSelection selection() const override { return {}; }
    const Rows& FRows;
};

// libxlsxwriter as a program would use it: every cell given, then the workbook closed.
bool writeWithLibrary(const Rows& rows, const QByteArray& path)
{
    lxw_workbook* book = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "WorkSheet1");
    lxw_format* amount = workbook_add_format(book);
    format_set_num_format(amount, "#,##0.00");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy hh:mm:ss");
    // Row 0 takes the titles, matching showsTitles() of the grid; the data starts one row lower.
    for (int c = 0; c < kCols; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), QStringLiteral("Колонка %1").arg(c).toUtf8().constData(), nullptr);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const QVariant& v = rows.at(r, c);
            const lxw_row_t row = lxw_row_t(r + 1);
            switch (c % 4) {
            // The UTF-8 copy lives until the end of the statement, so the pointer is good for this
            // call alone.
            case 0: worksheet_write_string(sheet, row, lxw_col_t(c), v.toString().toUtf8().constData(), nullptr); break;
            case 1: worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), amount); break;
            case 2: {
                const QDateTime d = v.toDateTime();
                lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                                double(d.time().second())};
                // A date is stored in the sheet as a plain number; without the format it would
                // show as one.
                worksheet_write_datetime(sheet, row, lxw_col_t(c), &dt, date);
                break;
            }
            default: worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr); break;
            }
        }
    // Closing writes the file and frees the workbook with its sheet and formats, so errors in
    // writing turn up here and none of the pointers may be used afterwards.
    return workbook_close(book) == LXW_NO_ERROR;
}

// In the fresh process: builds the rows, starts the peak anew, writes, and prints
// "<resident at the start KiB> <peak KiB> <milliseconds>".
int runWriter(const char* which, const char* path)
{
    // The rows come before the reset: their memory belongs to the starting level, the same for
    // both writers, and the clock below does not count building them.
    const Rows rows;
    if (!bench::ResetPeak())
        return 3;
    const long start = long(bench::ResidentBytes() / 1024);
    const auto t0 = std::chrono::steady_clock::now();
    bool ok = false;
    // Any word other than "--library" selects the list save.
    if (std::strcmp(which, "--library") == 0) {
        ok = writeWithLibrary(rows, QByteArray(path));
    } else {
        QString error;
        ok = SaveGridAsXls(RowsGrid(rows), QString::fromLocal8Bit(path), true, error);
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    // Taken before the result is checked or printed, so it covers the writing alone.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!ok)
        return 4;
    std::printf("%ld %ld %.1f\n", start, long(bench::PeakBytes() / 1024), ms);
    return 0;
}

struct Outcome
{
    double peakMB = 0, ms = 0, fileMB = 0;
};

// Runs one writer in a child process and reads back its three numbers. `out` is filled only when
// the child ended normally with code 0 and all three were parsed; the wait ends after ten minutes.
bool run(const char* which, const QString& path, Outcome& out)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(which), path});
    long start = 0, peak = 0;
    double ms = 0;
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || std::sscanf(child.readAllStandardOutput().constData(), "%ld %ld %lf", &start, &peak, &ms) != 3)
        return false;
    // What the writer added to the level it started from, turned from KiB into millions of bytes.
    out.peakMB = double(peak - start) * 1024.0 / 1e6;
    out.ms = ms;
    out.fileMB = double(QFileInfo(path).size()) / 1e6;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Two arguments mark the child that run() starts; the parent is called with none. The child
    // must leave here, or it would start children of its own.
    if (argc == 3)
        return runWriter(argv[1], argv[2]);
    QTemporaryDir dir;
    Outcome library, ours;
    // One after the other, so the writers do not compete for the processor; if the first fails,
    // the second is not started.
    if (!run("--library", dir.filePath(QStringLiteral("library.xlsx")), library)
        || !run("--ours", dir.filePath(QStringLiteral("ours.xlsx")), ours)) {
        std::fprintf(stderr, "a writer failed\n");
        return 1;
    }
    std::printf("sheet: %d rows x %d columns\n", kRows + 1, kCols);
    std::printf("libxlsxwriter: %8.1f ms, %6.1f MB file, peak %7.1f MB\n", library.ms, library.fileMB, library.peakMB);
    std::printf("list save:     %8.1f ms, %6.1f MB file, peak %7.1f MB\n", ours.ms, ours.fileMB, ours.peakMB);
    // The floor of 0.1 MB keeps the division sound when the library's peak does not rise above its
    // start.
    std::printf("list save peak / libxlsxwriter peak: %.2f (goal <= 3)\n", ours.peakMB / std::max(library.peakMB, 0.1));
    return 0;
}
