#pragma once

#include "core/channel/OlderCMD.h"
#include "platform/workbook/BiffWorkbook.h"
#include "platform/workbook/SheetPrint.h"
#include "settlement/cashdesk/SheetTable.h"
#include "shell/lists/ChildForm.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class TDateField;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class TBiffSheetView;

// The tab of a settlement report built from a spreadsheet template: a filter row with "Показать", "Печать"
// and "Экспорт", and the report's sheet below. A build loads the template into a new workbook and the sheet
// shows it only once the build went through, so a failed build leaves the last report as it was.
class TSheetReportScreen : public TChildForm
{
    Q_OBJECT
public:
    // The cell of a template where the report's table part begins.
    static inline const QString Marker = QStringLiteral("<TablePart>");

    const TBiffWorkbook& Book() const { return FBook; }
    const TSheetPageSetup& PageSetup() const { return FPageSetup; }

    void btnPrintClick();
    void btnExportClick();

    QPushButton* btnShow = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnExport = nullptr;
    TBiffSheetView* ssReport = nullptr;

protected:
    TSheetReportScreen(QWidget* owner, QWidget* tabSheet, const TSheetPageSetup& setup);
    TSheetReportScreen(QWidget* owner, const TSheetPageSetup& setup);

    // The filter row being filled; the report adds its controls, then calls AddButtons.
    QHBoxLayout* Filters() const { return FFilters; }
    // Starts a filter row below the last one, for a report whose filters do not fit one row of a small
    // screen; the controls added after it go there.
    void NextFilterRow();
    // "Показать" runs `show` (failures shown, the older path's silent abort quiet); "Печать" and "Экспорт",
    // at the end of the first filter row.
    void AddButtons(const std::function<void()>& show);

    // The report's template (ReportTemplatePath) into `book`; false after "message441" with the file's path.
    static bool LoadTemplate(const QString& name, TBiffWorkbook& book);
    // The sheet the report is built on: the template's active sheet.
    static TBiffSheet& ReportSheet(TBiffWorkbook& book) { return book.Sheet(book.ActiveSheet()); }
    // Shows the built report in place of the last one.
    void Present(TBiffWorkbook&& book);
    // Loads the template, fills its sheet behind the wait window and presents it; a template that does not load
    // or a fill that stops (its message shown) keeps the last report.
    void BuildReport(const QString& templateName, const std::function<bool(TBiffSheet& sheet)>& fill);

    // The report's request through the older path; a refusal shows its text and ends the build here (the older
    // path's silent abort).
    static uCMD_::TResultCMDPtr SendReportCommand(const uCMD_::TFormFields& fields, const QString& command);
    // Builds `templateName` from a received answer with `fill`, as BuildReport does.
    using TAnswerFill = std::function<bool(TBiffSheet& sheet, const uCMD_::TResultCMD& answer)>;
    void BuildFromAnswer(uCMD_::TResultCMDPtr answer, const QString& templateName, const TAnswerFill& fill);
    // The period and movement type of a request: "date_start", "date_end" ("yyyy-MM-dd hh:mm:ss"), "type".
    static uCMD_::TFormFields PeriodFields(const QDateTime& begin, const QDateTime& end, const QString& type);

    // A period field of the filter row (a date with its time) starting today at `time`.
    TDateField* NewPeriodEdit(const char* name, const QString& caption, const QTime& time);
    // The movement types "==ВСЕ==" ("-1", chosen), "Приход" ("in"), "Расход" ("out").
    QComboBox* NewMovementTypes(const char* name);
    // A label of the filter row.
    void AddLabel(const char* name, const QString& text);
    // The period "с" … "по" at the start of the filter row, from the first to the last second of today.
    void AddPeriod(TDateField*& begin, TDateField*& end);
    // The period, then "Тип движений" with the movement types.
    void AddPeriodAndMovements(TDateField*& begin, TDateField*& end, QComboBox*& type);
    // A small button known by its hint.
    QToolButton* NewTool(const char* name, const QString& hint, const QString& text);

public:
    // A4 landscape with the narrow margins (mm) of the wide reports: top and left 12.7, header and footer 6.35.
    static TSheetPageSetup LandscapePageSetup(double right, double bottom);
    // A keyword of a template, "<name>".
    static QString Keyword(const char* name);

    // Texts of the keyword values: a period bound "dd.mm.yyyy hh:nn:ss", the moment of building, a server
    // amount in the program's form ("15 000,00").
    static QString PeriodText(const QDateTime& moment);
    static QString NowText(const QDateTime& now);
    static QString LocalAmount(QString serverText);

    // The table part at `marker`; false after "message425" when the template has none.
    static bool TablePartOrSay(const TBiffSheet& sheet, const QString& marker, TTablePart& part,
                               int searchedRows = TTablePart::SearchedRows);
    // FillForm; false after the message that the rows do not fit on the template's sheet.
    static bool FillFormOrSay(TBiffSheet& sheet, int firstRow, int rows, const TTableLayout& setup,
                              const std::function<QString(int row, int column)>& text,
                              const QList<TTableTotal>& totals);
    // The message that the rows do not fit on the template's sheet.
    static void SayRowsDoNotFit();

    // The head of a movement report over a period: its bounds, the moment of building, and the one keyword
    // the report names itself by.
    struct TPeriodHead
    {
        QDateTime begin;
        QDateTime end;
        QDateTime now;
        const char* keyword = nullptr;
        QString value;
    };
    // The keyword area of a movement report, A1:U21.
    static constexpr int PeriodKeywordRows = 21;
    static constexpr int PeriodKeywordCols = 21;
    // Replaces "<date_start>", "<date_end>", "<now>", the head's keyword and the answer's balances "<sum_start>"
    // and "<sum_end>"; then, when the answer has rows, hands them to `fillRows` with the first row of the table
    // part. false when the template has no table part (its message shown) or `fillRows` stopped.
    using TPeriodRows =
        std::function<bool(TBiffSheet& sheet, const uCMD_::TResultFields& table, int rows, int firstRow)>;
    static bool FillPeriodReport(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, const TPeriodHead& head,
                                 const TPeriodRows& fillRows);

private:
    void build();

    QHBoxLayout* FFilters = nullptr;
    QList<QHBoxLayout*> FFilterRows;
    TBiffWorkbook FBook;
    TSheetPageSetup FPageSetup;
};
