#pragma once

#include <QPagedPaintDevice>

#include "platform/report/ReportDataSource.h"
#include "platform/report/ReportTemplate.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class TReportPreview;
class QWidget;

// A filled page: every item placed in millimetres from the page's top left corner.
struct TReportPageItem
{
    TReportItemKind kind = TReportItemKind::Text;
    TReportBandType band = TReportBandType::MasterData;
    QRectF rect;
    QString text;
    // The value itself when the text is one reference with no format, or a number with its
    // number format, for spreadsheets.
    QVariant value;
    QString numberFormat;
    TReportFont font;
    Qt::Alignment align;
    bool wrap = true;
    QString border;
    double borderWidth = 0;
    QLineF line;
    double lineWidth = 0;
    QImage image;
    bool checked = false;
};

struct TReportPage
{
    QList<TReportPageItem> items;
};

// What a long job of a report counts: the pages it draws, the rows it lays out, or a share of what it writes.
enum class TReportSteps { Pages, Rows, Percent };

// How far a long print, file or layout is, and the user's way to stop it. The program shows it in its wait window;
// without one installed the job goes without a word.
class IReportProgress
{
public:
    virtual ~IReportProgress() = default;
    // `what` goes on, `count` steps in all. A job begun before another ended is a part of that one.
    virtual void Begin(const QString& what, int count, TReportSteps steps) = 0;
    // Before the step `step` (from 1) of `count`: false when the user stopped the job.
    virtual bool Page(int step, int count) = 0;
    virtual void End() = 0;
};

// The one the outputs use from now on; null for none.
void SetReportProgress(std::shared_ptr<IReportProgress> progress);

// Fills a template from named data sources and variables, lays it out on pages and
// gives the pages to the preview, the printer, PDF, HTML and spreadsheet files. The same
// painting code draws every page on every device.
class TReport
{
public:
    bool LoadFromFile(const QString& path, QString& error);
    bool LoadFromXml(const QByteArray& xml, const QString& baseDir, QString& error);
    const TReportTemplate& Template() const { return m_template; }

    // A later source of the same name replaces the earlier one.
    void AddDataSource(const TReportDataSourcePtr& source);
    void ClearDataSources();
    void SetVariable(const QString& name, const QVariant& value);
    void ClearVariables();

    // Fills and lays out the pages. A reference to a source or variable that does not
    // exist fails; a column missing from an existing source prints empty.
    bool Prepare(QString& error);
    int PageCount() const { return int(m_pages.size()); }
    // A page filled when it is asked for: a long report keeps where its bands go, never every page's items at
    // once. Empty past the pages.
    TReportPage Page(int index) const;

    // Draws one page with the painter's device's resolution, its origin at the paper's corner.
    void PaintPage(QPainter& painter, int index) const;
    // The same for a page already filled.
    void PaintPage(QPainter& painter, const TReportPage& page) const;
    // The pages `from` to `to` (every page by default), each filled and drawn in turn, a new device page before
    // each but the first; false when one cannot be started, or when `next` (asked before each page with its
    // number from 1 and the count) says stop.
    bool PaintPages(QPainter& painter, QPagedPaintDevice& device, int from = 0, int to = -1,
                    const std::function<bool(int page, int pages)>& next = {}) const;

    // The outputs prepare the report first when it has not been. Print and PDF show their progress
    // (SetReportProgress) and can be stopped: then they give false and Stopped() says so.
    bool Print(QPrinter& printer, QString& error);
    // Files are written whole under a temporary name and then replace `path`; a stopped one leaves none.
    bool ExportToPdf(const QString& path, QString& error);
    bool ExportToHtml(const QString& path, QString& error);
    bool ExportToXlsx(const QString& path, QString& error);
    // How ExportToXlsx writes a cell that holds a text: given the text, true with the value and the number format
    // that show it the same (a list's print gives back the figures and dates it shows); without one, or on false,
    // the text stays a text.
    using TSheetCellReader = std::function<bool(const QString& text, QVariant& value, QString& format)>;
    void SetSheetCellReader(TSheetCellReader reader) { m_sheetCellReader = std::move(reader); }
    // Chooses the output by the file's suffix (.pdf, .html/.htm, .xlsx).
    bool ExportToFile(const QString& path, QString& error);

    // The preview with print and save; the caller shows it. Null (with the reason) when
    // the report cannot be prepared. `printer` must outlive the dialog.
    TReportPreview* CreatePreview(QPrinter& printer, QWidget* parent, QString& error);
    // Shows the preview modally; false with the reason when the report cannot be prepared.
    bool ShowPreview(QWidget* parent, QString& error);

    // Whether the last print or PDF ended because the user stopped it.
    bool Stopped() const { return m_stopped; }

    // Applies the template's paper, orientation and margins to a printer.
    void SetUpPrinter(QPrinter& printer) const;

private:
    struct Context
    {
        const TReportDataSource* source = nullptr;  // the master data band's source
        int row = 0;
        int line = 0;
    };
    struct Instance
    {
        double height = 0;
        QList<TReportPageItem> items;  // rects within the band
    };

    // A band's place on a page: what fills it, and its top in millimetres from the paper's top. By index, so
    // that a copy of the report plans its own template and sources.
    struct TPlacedBand
    {
        int band = 0;        // of the template
        int source = -1;     // of the sources, none for the bands outside the data
        int row = 0;
        double top = 0;
    };
    struct TPagePlan
    {
        QList<TPlacedBand> bands;
    };

    Context ContextOf(const TPlacedBand& placed) const;
    bool Resolve(const QString& name, const Context& ctx, QVariant& value, QString& error) const;
    bool Fill(const TReportBand& band, const Context& ctx, Instance& instance, QString& error) const;
    QString Format(const QVariant& value, const QString& format) const;
    bool EnsurePrepared(QString& error);
    // The plan goes with whatever it points into.
    void Unprepare();

    TReportTemplate m_template;
    bool m_loaded = false;
    QList<TReportDataSourcePtr> m_sources;
    QHash<QString, QVariant> m_variables;
    QList<TPagePlan> m_pages;
    bool m_prepared = false;
    bool m_stopped = false;
    TSheetCellReader m_sheetCellReader;
};
