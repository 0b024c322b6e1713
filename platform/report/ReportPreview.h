#pragma once

#include <QDialog>

class QPrinter;
class QSpinBox;
class TReport;
class TReportPagesView;

// A report's preview: its pages one under another, each drawn only while it is in sight, so that a report of
// a thousand pages holds no more than the few on the screen; the toolbar prints, saves, zooms and moves from
// page to page. The report and the printer must outlive it.
class TReportPreview : public QDialog
{
public:
    TReportPreview(TReport& report, QPrinter& printer, QWidget* parent = nullptr);

    int CurrentPage() const;   // from 0: the page at the top of the view
    void GoToPage(int index);
    double Zoom() const;       // 1: the paper's own size on the screen
    // What drew a page since the preview opened, for the pages in sight and no others.
    int PagesDrawn() const;

private:
    void Print();
    void Save();
    void ShowPosition();

    TReport& FReport;
    QPrinter& FPrinter;
    TReportPagesView* FView;
    QSpinBox* FPage;
};
