/*
 * Shows a report as a column of pages in a scrolled view, under a toolbar. Pages have no widgets:
 * a page's place is computed from its index, the zoom and the bars' values, and painting fills
 * those that meet the exposed area. Toolbar actions call the view, which moves its bars and calls
 * Moved; ShowPosition then writes the page number into the spin box. Moving a bar resets
 * FRequested, so the order of these steps matters.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/Report.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PreviewSize.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <functional>

// The pages one under another in a scrolled view: a page is filled and drawn only while some of it is in sight.
class TReportPagesView : public QAbstractScrollArea
{
public:
    enum class TFit { None, Width, Page };

    TReportPagesView(const TReport& report, QWidget* parent) : QAbstractScrollArea(parent), FReport(report)
    {
        setObjectName(QStringLiteral("pages"));
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(24);
        horizontalScrollBar()->setSingleStep(24);
    }

    std::function<void()> Moved;   // the page at the top or the zoom changed

    double Zoom() const { return FZoom; }
    void SetZoom(double zoom)
    {
        FFit = TFit::None;
        ApplyZoom(zoom);
    }
    void SetFit(TFit fit)
    {
        FFit = fit;
        ApplyFit();
    }

    int PageCount() const { return FReport.PageCount(); }
    // The page asked for wins; otherwise the scroll position decides. A4 at 96 dpi and zoom 1 is
    // 1123 pixels high, so Step() is 1135: with the bar at 2270, (2270 + 12) / 1135 gives 2.
    int CurrentPage() const
    {
        if (PageCount() == 0)
            return 0;
        if (FRequested >= 0)
            return FRequested;
        const qint64 top = verticalScrollBar()->value();
        return int(std::clamp<qint64>((top + Gap) / Step(), 0, PageCount() - 1));
    }
    // An index out of range goes to the nearest page, so callers may pass CurrentPage() - 1 on the
    // first page. With no pages it returns before the clamp, whose upper bound would be -1.
    void GoToPage(int index)
    {
        if (PageCount() == 0)
            return;
        index = std::clamp(index, 0, PageCount() - 1);
        // Must come before FRequested is set: a bar that moves calls scrollContentsBy, which
        // resets FRequested to -1.
        verticalScrollBar()->setValue(int(std::min<qint64>(PageTop(index) - Gap, INT_MAX)));
        // The last pages cannot all come to the top: the page asked for stays the current one.
        FRequested = index;
        if (Moved)
            Moved();
    }
    int PagesDrawn() const { return FDrawn; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        const int count = PageCount();
        if (count == 0)
            return;
        const QSize page = PagePixels();
        const qint64 top = verticalScrollBar()->value();
        const int left = PageLeft();
        const QRect exposed = event->rect();
        // Starts at the first page that can reach the exposed area, without walking over those
        // above it. With Step() 1135, top 2282 and an area from 0, (2282 - 12) / 1135 gives 2.
        for (int i = int(std::max<qint64>(0, (top + exposed.top() - Gap) / Step())); i < count; ++i) {
            const qint64 y = PageTop(i) - top;
            if (y > exposed.bottom())
                break;
            const QRect paper(left, int(y), page.width(), page.height());
            if (!paper.intersects(exposed))
                continue;
            painter.fillRect(paper.translated(3, 3), palette().shadow());
            painter.fillRect(paper, Qt::white);
            painter.save();
            // The clip is in viewport pixels, so it is set before the painter moves and scales.
            painter.setClipRect(paper);
            painter.translate(paper.topLeft());
            painter.scale(FZoom, FZoom);
            FReport.PaintPage(painter, FilledPage(i));
            painter.restore();
            ++FDrawn;
        }
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // Does nothing once the user has set a zoom, so the bars still need their own update for
        // the new viewport size.
        ApplyFit();
        UpdateBars();
    }
    void scrollContentsBy(int, int) override
    {
        // A move of either bar drops the requested page, so that CurrentPage() goes by position
        // again.
        FRequested = -1;
        viewport()->update();
        if (Moved)
            Moved();
    }

private:
    static constexpr int Gap = 12;

    double PixelsPerMm() const { return viewport()->logicalDpiX() / 25.4; }
    // At least one pixel each way, which also keeps Step() above zero for the divisions by it.
    QSize PagePixels() const
    {
        const QSizeF mm = FReport.Template().PageSizeMm();
        return QSize(std::max(1, qRound(mm.width() * PixelsPerMm() * FZoom)),
                     std::max(1, qRound(mm.height() * PixelsPerMm() * FZoom)));
    }
    // In 64 bits, as a long report's column can pass the range of int; offsets are bounded before
    // they go to a bar.
    qint64 Step() const { return qint64(PagePixels().height()) + Gap; }
    qint64 PageTop(int index) const { return Gap + qint64(index) * Step(); }
    // Centred while a gap fits on both sides, otherwise moved by the horizontal bar. A page of 794
    // pixels in a viewport of 900 starts at 53; in one of 800 it starts at 12 less the bar's
    // value, which UpdateBars lets run from 0 to 18.
    int PageLeft() const
    {
        const int width = PagePixels().width();
        const int free = viewport()->width() - width;
        return free >= 2 * Gap ? free / 2 : Gap - horizontalScrollBar()->value();
    }

    // Finds the zoom at which the page with a gap on each side fills the viewport: for A4 at 96
    // dpi and 818 pixels across, (818 - 24) / 793.7 is about 1. ApplyZoom then clamps it.
    void ApplyFit()
    {
        if (FFit == TFit::None)
            return;
        const QSizeF mm = FReport.Template().PageSizeMm();
        const double across = (viewport()->width() - 2.0 * Gap) / (mm.width() * PixelsPerMm());
        const double down = (viewport()->height() - 2.0 * Gap) / (mm.height() * PixelsPerMm());
        ApplyZoom(FFit == TFit::Width ? across : std::min(across, down));
    }
    void ApplyZoom(double zoom)
    {
        // Both are read before the zoom changes: the same position can mean another page once
        // Step() differs, and updating the bars can reset FRequested.
        const int page = CurrentPage();
        const bool requested = FRequested >= 0;
        // The pages together must stay within a scroll bar's range.
        const double most = double(INT_MAX) / std::max(1, PageCount() + 1)
                            / std::max(1.0, FReport.Template().PageSizeMm().height() * PixelsPerMm());
        // The inner max keeps the upper bound from falling below MinZoom, as std::clamp requires.
        // For A4 at 96 dpi `most` drops under MaxZoom only past some 478 000 pages.
        FZoom = std::clamp(zoom, MinZoom, std::max(MinZoom, std::min(MaxZoom, most)));
        // The ranges come first: a bar cuts a value to its range, so under the old ones GoToPage
        // could stop short of the page.
        UpdateBars();
        GoToPage(page);
        // GoToPage marks the page as requested; where it was only read off the position, the mark
        // is taken back.
        if (!requested)
            FRequested = -1;
        viewport()->update();
    }
    void UpdateBars()
    {
        const QSize page = PagePixels();
        // Where a page after the last would start, which is the column's height with its gaps:
        // three pages of 1123 pixels give 12 + 3 * 1135 = 3417.
        const qint64 height = PageTop(PageCount());
        verticalScrollBar()->setRange(0, int(std::clamp<qint64>(height - viewport()->height(), 0, INT_MAX)));
        verticalScrollBar()->setPageStep(viewport()->height());
        horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * Gap - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
    }

    // A page filled once while it stays near the view: scrolling repaints it many times. The report does not
    // change while its preview is open.
    const TReportPage& FilledPage(int index) const
    {
        if (const TReportPage* page = FPages.object(index))
            return *page;
        // The cache owns the page and may delete it at a later insert, so the returned reference
        // is for use at once. At a cost of 1 against a limit of 12, the insert does not drop the
        // new page itself.
        auto* page = new TReportPage(FReport.Page(index));
        FPages.insert(index, page);
        return *page;
    }

    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 4.0;

    const TReport& FReport;
    double FZoom = 1;
    TFit FFit = TFit::Width;
    // The page last asked for, or -1 when the scroll position decides.
    int FRequested = -1;
    // Counts paintings, not distinct pages: a page repainted counts again.
    int FDrawn = 0;
    mutable QCache<int, TReportPage> FPages{12};
};

namespace {

QIcon Icon(const QString& theme, QStyle::StandardPixmap fallback, const QWidget* widget)
{
    return QIcon::fromTheme(theme, widget->style()->standardIcon(fallback));
}

} // namespace

TReportPreview::TReportPreview(TReport& report, QPrinter& printer, QWidget* parent)
    : QDialog(parent), FReport(report), FPrinter(printer)
{
    setObjectName(QStringLiteral("frxPreview"));
    setWindowTitle(report.Template().name.isEmpty() ? QStringLiteral("Предварительный просмотр") : report.Template().name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    FView = new TReportPagesView(report, this);
    layout->addWidget(FView, 1);

    const auto action = [&](const char* name, const QString& text, const QIcon& icon, auto&& slot) {
        QAction* a = bar->addAction(icon, text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    // The style has no printer of its own: without the theme's the action shows its word.
    action("actPrint", QStringLiteral("Печать"), QIcon::fromTheme(QStringLiteral("document-print")), [this] { Print(); });
    action("actSave", QStringLiteral("Сохранить..."),
           Icon(QStringLiteral("document-save-as"), QStyle::SP_DialogSaveButton, this), [this] { Save(); });
    bar->addSeparator();
    action("actFitWidth", QStringLiteral("По ширине"), QIcon::fromTheme(QStringLiteral("zoom-fit-width")),
           [this] { FView->SetFit(TReportPagesView::TFit::Width); });
    action("actFitPage", QStringLiteral("Страница целиком"), QIcon::fromTheme(QStringLiteral("zoom-fit-best")),
           [this] { FView->SetFit(TReportPagesView::TFit::Page); });
    action("actZoomIn", QStringLiteral("Увеличить"), QIcon::fromTheme(QStringLiteral("zoom-in")),
           [this] { FView->SetZoom(FView->Zoom() * 1.25); });
    action("actZoomOut", QStringLiteral("Уменьшить"), QIcon::fromTheme(QStringLiteral("zoom-out")),
           [this] { FView->SetZoom(FView->Zoom() / 1.25); });
    bar->addSeparator();
    action("actFirst", QStringLiteral("Первая страница"),
           Icon(QStringLiteral("go-first"), QStyle::SP_MediaSkipBackward, this), [this] { GoToPage(0); });
    action("actPrior", QStringLiteral("Предыдущая страница"),
           Icon(QStringLiteral("go-previous"), QStyle::SP_ArrowBack, this), [this] { GoToPage(CurrentPage() - 1); });
    FPage = new QSpinBox(bar);
    FPage->setObjectName(QStringLiteral("edPage"));
    FPage->setRange(1, std::max(1, report.PageCount()));
    // With tracking off, typing 12 does not first jump to page 1.
    FPage->setKeyboardTracking(false);
    bar->addWidget(FPage);
    bar->addWidget(new QLabel(QStringLiteral(" из %1 ").arg(report.PageCount()), bar));
    action("actNext", QStringLiteral("Следующая страница"),
           Icon(QStringLiteral("go-next"), QStyle::SP_ArrowForward, this), [this] { GoToPage(CurrentPage() + 1); });
    action("actLast", QStringLiteral("Последняя страница"),
           Icon(QStringLiteral("go-last"), QStyle::SP_MediaSkipForward, this),
           [this] { GoToPage(FReport.PageCount() - 1); });
    connect(FPage, &QSpinBox::valueChanged, this, [this](int page) {
        if (page - 1 != CurrentPage())
            GoToPage(page - 1);
    });
    // Set once FPage exists, since ShowPosition writes to it; until then the view finds Moved
    // empty and skips the call.
    FView->Moved = [this] { ShowPosition(); };
    SizePreviewToScreen(this, parent);
}

int TReportPreview::CurrentPage() const
{
    return FView->CurrentPage();
}

void TReportPreview::GoToPage(int index)
{
    FView->GoToPage(index);
}

double TReportPreview::Zoom() const
{
    return FView->Zoom();
}

int TReportPreview::PagesDrawn() const
{
    return FView->PagesDrawn();
}

void TReportPreview::ShowPosition()
{
    // Keeps the box's valueChanged from answering a change that came from the view.
    const QSignalBlocker blocker(FPage);
    FPage->setValue(CurrentPage() + 1);
}

void TReportPreview::Print()
{
    // The same printer serves each print and would keep the range chosen last time; 0 and 0 stand
    // for the whole document.
    FPrinter.setFromTo(0, 0);
    QPrintDialog dialog(&FPrinter, this);
    dialog.setMinMax(1, std::max(1, FReport.PageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    // A job the user stopped needs no box.
    if (!FReport.Print(FPrinter, error) && !FReport.Stopped())
        ui::messages().showMessage(ui::MessageKind::Error, QStringLiteral("Ошибка"), error, this);
}

void TReportPreview::Save()
{
    // The type chosen decides what is written; a name typed without its suffix gets the type's.
    QString type = QStringLiteral("PDF (*.pdf)");
    const QString chosen = ui::messages().chooseSaveFile(
        QStringLiteral("Сохранить"), QString(), QStringLiteral("PDF (*.pdf);;HTML (*.html *.htm);;Excel (*.xlsx)"),
        type, this);
    if (chosen.isEmpty())
        return;
    // ExportToFile is given a path and no type, so the chosen format must reach it through the
    // suffix.
    const QString path = ui::WithChosenSuffix(chosen, type);
    QString error;
    // Nor a save stopped.
    if (!FReport.ExportToFile(path, error) && !FReport.Stopped())
        ui::messages().showMessage(ui::MessageKind::Error, QStringLiteral("Ошибка"), error, this);
}
