#pragma once

#include "platform/workbook/BiffWorkbook.h"
#include "platform/workbook/SheetPrint.h"
#include "shell/ChildForm.h"

#include <QString>

class QHBoxLayout;
class QPushButton;
class TBiffSheetView;

// The tab of a settlement report built from a spreadsheet template: a filter row with "Показать", "Печать"
// and "Экспорт", and the report's sheet below. A build loads the template into a new workbook and the sheet
// shows it only once the build went through, so a failed build leaves the last report as it was.
class TSheetReportScreen : public TChildForm
{
    Q_OBJECT
public:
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

    // The filter row; the report adds its controls, then calls AddButtons.
    QHBoxLayout* Filters() const { return FFilters; }
    // "Показать" runs `show` (failures shown, the older path's silent abort quiet); "Печать" and "Экспорт".
    void AddButtons(const std::function<void()>& show);

    // The report's template (ReportTemplatePath) into `book`; false after "message441" with the file's path.
    static bool LoadTemplate(const QString& name, TBiffWorkbook& book);
    // The sheet the report is built on: the template's active sheet.
    static TBiffSheet& ReportSheet(TBiffWorkbook& book) { return book.Sheet(book.ActiveSheet()); }
    // Shows the built report in place of the last one.
    void Present(TBiffWorkbook&& book);

private:
    void build();

    QHBoxLayout* FFilters = nullptr;
    TBiffWorkbook FBook;
    TSheetPageSetup FPageSetup;
};

// The shared wait window with a text while it lives.
class TReportWait
{
public:
    explicit TReportWait(const QString& text);
    ~TReportWait();
    TReportWait(const TReportWait&) = delete;
    TReportWait& operator=(const TReportWait&) = delete;
};
