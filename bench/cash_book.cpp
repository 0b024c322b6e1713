// The cash book of 60,000 entries: the answer parsed as the channel hands it over, the report filled into the
// shipped template and shown in the sheet view, first painted. Prints what that adds at its peak to the memory
// held with the answer's bytes in hand, against those bytes (goal <= 5), and the peak after each step.
#include "bench/AnswerGenerator.h"
#include "bench/BenchFiles.h"
#include "bench/PeakMemory.h"
#include "core/answers/AnswerParser.h"
#include "core/answers/AnswerText.h"
#include "core/channel/OlderCMD.h"
#include "core/local/UserFolders.h"
#include "core/service/dmApi.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/RecordingMessageService.h"
#include "platform/workbook/SheetView.h"
#include "settlement/cashdesk/AdmCashBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

constexpr int kRows = 60000;

std::string Cell(const char* text) { return text; }

QByteArray Answer()
{
    using bench::TOwnColumn;
    static const std::vector<TOwnColumn> columns{
        {"type", "str", [](int r) { return Cell(r % 3 ? "out" : "in"); }},
        {"date_flow", "datetime", [](int r) { return "2024-01-15 10:" + std::to_string(10 + r % 50) + ":00"; }},
        {"date_write", "datetime", [](int r) { return "2024-01-15 10:" + std::to_string(10 + r % 50) + ":30"; }},
        {"sum", "decimal", [](int r) { return std::to_string(r % 5000) + "." + std::to_string(10 + r % 90); }},
        {"curr_text", "str", [](int) { return Cell("RUB"); }},
        {"sum_start", "decimal", [](int r) { return std::to_string(100000 + r) + ".00"; }},
        {"sum_end", "decimal", [](int r) { return std::to_string(100000 + r) + ".50"; }},
        {"user", "str", [](int) { return Cell("Сидорова М.О."); }},
        {"purpose", "str", [](int r) { return Cell(r % 2 ? "salary" : "other"); }},
        {"purpose_2", "str", [](int) { return Cell("Петров Сергей Иванович"); }},
        {"purpose_3", "str", [](int) { return Cell("march-2024"); }},
        {"comment", "str", [](int r) { return "аванс " + std::to_string(r); }}};
    const std::string text = bench::MakeAnswer(kRows, int(columns.size()), {}, columns);
    return QByteArray(text.data(), qsizetype(text.size()));
}

void Stage(const char* what, const bench::PeakOver& peak)
{
    std::printf("  peak after %-28s %8.1f MB\n", what, double(peak.Added()) / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The service object without a session: the program's language files, the template in its data folder,
    // boxes recorded rather than shown.
    QTemporaryDir program, appData;
    auto messages = bench::InitProgramFolders(program.path(), appData.path());
    TdmApi api;
    QDir().mkpath(api.PathSettings + QStringLiteral("report"));
    if (!QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/report/CashBook_ru.xls"),
                     api.PathSettings + QStringLiteral("report/CashBook_ru.xls"))) {
        std::fprintf(stderr, "the cash book's template is missing\n");
        return 1;
    }

    const QByteArray bytes = Answer();
    TfmAdmCashBook screen(nullptr);
    screen.resize(1200, 800);
    screen.show();
    QCoreApplication::processEvents();

    const QDateTime begin(QDate(2024, 1, 15), QTime(0, 0, 0));
    const QDateTime end(QDate(2024, 1, 15), QTime(23, 59, 59));
    messages->shown.clear();   // the currency list the screen looked for at its making
    const bench::PeakOver peak;
    {
        uCMD_::TResultCMDPtr older;
        {
            IResultCMDPtr res;
            QString err;
            if (!ParseXML(QStringLiteral("adm_getlist_cashflow"), nullptr, QString(), bytes, res, err)) {
                std::fprintf(stderr, "the answer was not read: %s\n", qPrintable(err));
                return 1;
            }
            SetAnswerBytes(*res, bytes);
            Stage("the parse", peak);
            older = uCMD_::OlderAnswer(res);
            Stage("the older answer", peak);
        }
        screen.ShowReport(std::move(older), begin, end, QStringLiteral("-1"));
    }
    Stage("the report's fill", peak);
    screen.ssReport->grab();
    Stage("the first paint", peak);
    if (screen.Book().SheetCount() == 0 || screen.Book().Sheet(0).RowCount() < kRows) {
        std::fprintf(stderr, "the report was not built\n");
        return 1;
    }
    if (!messages->shown.isEmpty())
        std::fprintf(stderr, "box: %s\n", qPrintable(messages->lastText()));
    peak.Print("cash book of 60,000 entries, filled and painted", double(bytes.size()), 5);
    return 0;
}
