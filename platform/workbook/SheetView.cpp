/*
 * Shows a workbook's sheets in a table with tabs and sends the current one to the printer or a
 * preview. A tab change leads to ShowSheet, which resets the model, sets column widths and merge
 * spans and then lets FitRowsInSight size the rows near the top; scrolling, resizing and showing
 * the table call it again for rows not yet measured. The model answers from the sheet it points
 * to, and the delegate asks it for wrapping and edges while painting. The workbook is not owned
 * and must outlive its use here.
 */
#include "platform/workbook/SheetView.h"

#include "platform/ui/PreviewSize.h"
#include "platform/workbook/BiffWorkbook.h"
#include "platform/workbook/SheetPrint.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Points are 1/72 inch: 12.75 points at 96 dpi give 17 pixels. The floor of 1 keeps a row of zero
// height from vanishing.
int pixelsOfPoints(double points, const QWidget* w) { return std::max(1, int(std::lround(points * w->logicalDpiY() / 72.0))); }

// The merge holding the cell, or null. The pointer leads into the list passed in and is good while
// that list lives and is unchanged.
const TCellRange* mergeAt(const QList<TCellRange>& merges, int r, int c)
{
    for (const TCellRange& m : merges)
        if (r >= m.firstRow && r <= m.lastRow && c >= m.firstCol && c <= m.lastCol)
            return &m;
    return nullptr;
}

} // namespace

TBiffSheetModel::TBiffSheetModel(QObject* parent) : QAbstractTableModel(parent) {}

// The used range is measured once here, and the counts change between begin and end of the reset,
// so that views never see new counts with old contents.
void TBiffSheetModel::SetSheet(const TBiffSheet* sheet)
{
    beginResetModel();
    m_sheet = sheet;
    m_rows = sheet ? SheetUsedRows(*sheet) : 0;
    m_cols = sheet ? SheetUsedColumns(*sheet) : 0;
    endResetModel();
}

// A table model has no children, so a valid parent has no rows; the same holds for columns.
int TBiffSheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int TBiffSheetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

QVariant TBiffSheetModel::data(const QModelIndex& index, int role) const
{
    if (!m_sheet || !index.isValid())
        return {};
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return SheetCellText(*m_sheet, r, c);
    case Qt::FontRole: {
        const TBiffStyle s = m_sheet->Style(r, c);
        QFont font(s.fontName.isEmpty() ? TBiffWorkbook::DefaultFontName() : s.fontName);
        font.setPointSizeF(s.fontSize);
        font.setBold(s.bold);
        font.setItalic(s.italic);
        return font;
    }
    case Qt::TextAlignmentRole: {
        const TBiffStyle s = m_sheet->Style(r, c);
        Qt::Alignment a;
        switch (s.hAlign) {
        case TCellHAlign::Center:
        case TCellHAlign::CenterAcross:
            a = Qt::AlignHCenter;
            break;
        case TCellHAlign::Right:
            a = Qt::AlignRight;
            break;
        case TCellHAlign::Justify:
        case TCellHAlign::Distributed:
            a = Qt::AlignJustify;
            break;
        case TCellHAlign::General: // text to the left, numbers to the right
            // The type of the stored value decides, not the text shown: a number stays on the
            // right whatever its format makes of it.
            a = m_sheet->Value(r, c).metaType() == QMetaType::fromType<QString>() ? Qt::AlignLeft : Qt::AlignRight;
            break;
        default:
            a = Qt::AlignLeft;
        }
        switch (s.vAlign) {
        case TCellVAlign::Top:
            a |= Qt::AlignTop;
            break;
        case TCellVAlign::Center:
            a |= Qt::AlignVCenter;
            break;
        default:
            a |= Qt::AlignBottom;
        }
        return QVariant::fromValue(a);
    }
    case WrapRole:
        return m_sheet->Style(r, c).wrap;
    case BordersRole: {
        // A cell outside merges is treated as a merge of one cell, so the steps below serve both.
        TCellRange area{r, c, r, c};
        if (const TCellRange* m = mergeAt(m_sheet->Merges(), r, c))
            area = *m;
        // The outline is read from three corners: for a merge of rows 2-3 and columns 1-4, left
        // and top come from (2, 1), right from (2, 4) and bottom from (3, 1).
        const TBiffStyle s = m_sheet->Style(area.firstRow, area.firstCol);
        const TBiffStyle right = m_sheet->Style(area.firstRow, area.lastCol);
        const TBiffStyle bottom = m_sheet->Style(area.lastRow, area.firstCol);
        // An edge two cells share is drawn once, by the cell left of it or above it.
        TCellBorder left = s.left, top = s.top;
        // In that example the neighbour asked is (2, 0): if it has a right edge, the merge leaves
        // out its left one. Cells in column 0 or row 0 have no such neighbour.
        if (area.firstCol > 0 && m_sheet->Style(area.firstRow, area.firstCol - 1).right != TCellBorder::None)
            left = TCellBorder::None;
        if (area.firstRow > 0 && m_sheet->Style(area.firstRow - 1, area.firstCol).bottom != TCellBorder::None)
            top = TCellBorder::None;
        // With no edge to draw the role stays empty, which the delegate tells from a full list by
        // its size.
        if (left == TCellBorder::None && top == TCellBorder::None && right.right == TCellBorder::None
            && bottom.bottom == TCellBorder::None)
            return {};
        return QVariant::fromValue(QList<int>{int(left), int(top), int(right.right), int(bottom.bottom)});
    }
    default:
        return {};
    }
}

QVariant TBiffSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return orientation == Qt::Horizontal ? TWorkbook::ColumnName(section) : QString::number(section + 1);
}

// The table sets one wrap mode for the whole view; this replaces it with the cell's own. The base
// paint calls it too, so the text is drawn accordingly.
void TBiffCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(TBiffSheetModel::WrapRole).toBool())
        option->features |= QStyleOptionViewItem::WrapText;
    else
        option->features &= ~QStyleOptionViewItem::WrapText;
}

// The order matters: the base paint fills the background and draws the text, the light grid goes
// on top, and the cell's edges last, covering the grid where both lie.
void TBiffCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    const QRect r = option.rect;
    // The light grid of a spreadsheet on the cell's right and bottom pixels; edges are drawn over it.
    painter->setPen(QColor(0xd0, 0xd7, 0xe5));
    // QRect's right and bottom are the last pixels inside the rectangle, so these lines stay
    // within the cell.
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    const QList<int> edges = index.data(TBiffSheetModel::BordersRole).value<QList<int>>();
    if (edges.size() != 4) {
        painter->restore();
        return;
    }
    // Draws one edge as parallel lines, each a pixel further along inward: a thick right edge at x
    // = 99 fills x = 99, 98 and 97. Border kinds given no pen style below are drawn solid.
    auto line = [&](int border, QPoint from, QPoint to, QPoint inward) {
        const auto b = TCellBorder(border);
        if (b == TCellBorder::None)
            return;
        int width = 1;
        if (b == TCellBorder::Medium || b == TCellBorder::MediumDashed || b == TCellBorder::MediumDashDot
            || b == TCellBorder::MediumDashDotDot || b == TCellBorder::SlantDashDot)
            width = 2;
        else if (b == TCellBorder::Thick || b == TCellBorder::Double)
            width = 3;
        QPen pen(Qt::black, 1);
        if (b == TCellBorder::Dashed || b == TCellBorder::MediumDashed)
            pen.setStyle(Qt::DashLine);
        else if (b == TCellBorder::Dotted || b == TCellBorder::Hair)
            pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        // Inside the cell, so that the neighbours' painting does not cover the line.
        for (int i = 0; i < width; ++i)
            painter->drawLine(from + inward * i, to + inward * i);
    };
    // The indexes follow the order of BordersRole: left, top, right, bottom.
    line(edges[0], r.topLeft(), r.bottomLeft(), QPoint(1, 0));
    line(edges[1], r.topLeft(), r.topRight(), QPoint(0, 1));
    line(edges[2], r.topRight(), r.bottomRight(), QPoint(-1, 0));
    line(edges[3], r.bottomLeft(), r.bottomRight(), QPoint(0, -1));
    painter->restore();
}

TBiffSheetView::TBiffSheetView(QWidget* parent)
    : QWidget(parent), m_tabs(new QTabBar(this)), m_table(new QTableView(this)), m_model(new TBiffSheetModel(this))
{
    setObjectName(QStringLiteral("ssReport"));
    m_table->setObjectName(QStringLiteral("tblSheet"));
    m_tabs->setObjectName(QStringLiteral("tabSheets"));
    m_table->setModel(m_model);
    // The widgets made here get a Qt parent, which deletes them with the view.
    m_table->setItemDelegate(new TBiffCellDelegate(m_table));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    // The delegate draws the grid, so that cell edges can lie on it.
    m_table->setShowGrid(false);
    m_table->setStyleSheet(QStringLiteral("QTableView { background: white; }"));
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The style's own minimum would widen very narrow columns and low rows, so it is lowered to
    // one pixel.
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->horizontalHeader()->setMinimumSectionSize(1);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) { ShowSheet(index); });
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FitRowsInSight(); });
    // A resize of the table reaches its viewport, not this widget, hence the filter.
    m_table->viewport()->installEventFilter(this);
}

// The event is only watched: the base's answer is returned, so the viewport still handles it.
bool TBiffSheetView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        FitRowsInSight();
    return QWidget::eventFilter(watched, event);
}

// Walks down from the first visible row until a screen's height is filled, giving rows their real
// height once. Rows further down keep the standard height until they are reached.
void TBiffSheetView::FitRowsInSight()
{
    if (!m_sheet)
        return;
    QHeaderView* rows = m_table->verticalHeader();
    // ShowSheet changes the model and the flags at different moments, and the table may scroll in
    // between. The smaller count keeps the index within both.
    const int count = std::min<int>(m_model->rowCount(), int(m_fitted.size()));
    // Before the view is laid out its height is not known yet: a screen's height is measured then.
    const int height = std::max(m_table->viewport()->height(), screen() ? screen()->size().height() : 1024);
    const double standard = m_sheet->StandardRowHeight();
    // logicalIndexAt gives -1 when there is no row at the top; the walk then starts at row 0.
    int row = std::max(0, rows->logicalIndexAt(0));
    for (int y = rows->sectionViewportPosition(row); row < count && y < height; ++row) {
        if (!m_fitted[size_t(row)]) {
            // Marked before the resize, so that a scroll it may cause does not measure the row a
            // second time.
            m_fitted[size_t(row)] = true;
            // Rows of standard height already have it as the header's default size, and resizing
            // them would be wasted work.
            if (const double points = SheetRowPoints(*m_sheet, row); m_sheet->HasRowHeight(row) || points != standard)
                rows->resizeSection(row, pixelsOfPoints(points, this));
            SpillTexts(row);
        }
        // Read after the resize, so that the new height counts towards the filled screen.
        y = rows->sectionViewportPosition(row) + rows->sectionSize(row);
    }
}

// Joins a long text's cell with the empty cells after it through a table span. It adds up column
// widths, so ShowSheet must have set them before.
void TBiffSheetView::SpillTexts(int row)
{
    const int columns = m_model->columnCount();
    if (m_sheet->RowLength(row) == 0)
        return;
    const QList<TCellRange> merges = m_sheet->Merges();
    const auto free = [&](int c) {
        return m_sheet->Kind(row, c) == TBiffCellKind::Empty && !mergeAt(merges, row, c);
    };
    // The item delegate's room beside a text: its margins on both sides and a pixel.
    const int margins = 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) + 1;
    for (int c = 0; c < columns; ++c) {
        if (m_sheet->Kind(row, c) != TBiffCellKind::Text || mergeAt(merges, row, c))
            continue;
        const QModelIndex index = m_model->index(row, c);
        const auto align = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        // Centred and right-aligned texts would have to run to the left as well, so just
        // left-aligned ones are spread.
        if (m_sheet->Style(row, c).wrap || !(align & Qt::AlignLeft))
            continue;
        const QFontMetrics metrics(index.data(Qt::FontRole).value<QFont>());
        const int needed = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()) + margins;
        int room = m_table->columnWidth(c);
        int last = c;
        // A text needing 150 pixels in columns of 64 takes two more columns: 64, 128, 192. It
        // stops earlier at a filled or merged cell or at the end of the used range, and is then
        // cut there.
        while (room < needed && last + 1 < columns && free(last + 1))
            room += m_table->columnWidth(++last);
        if (last > c)
            m_table->setSpan(row, c, 1, last - c + 1);
        // The cells now covered by the span are skipped; the loop goes on after them.
        c = last;
    }
}

void TBiffSheetView::SetWorkbook(const TBiffWorkbook* book)
{
    m_book = book;
    // Removing and adding tabs changes the current one; with signals on, sheets would be shown in
    // passing. ShowSheet is called once at the end instead.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    if (book)
        for (int i = 0; i < book->SheetCount(); ++i)
            m_tabs->addTab(book->Sheet(i).Name());
    m_tabs->setCurrentIndex(book && book->SheetCount() > 0 ? book->ActiveSheet() : -1);
    ShowSheet(m_tabs->currentIndex());
}

// Tabs are added in the order of the sheets, so the tab's index is the sheet's index; -1 without
// tabs.
int TBiffSheetView::CurrentSheet() const { return m_tabs->currentIndex(); }

void TBiffSheetView::SetCurrentSheet(int index)
{
    // The sheet itself is switched by the tab bar's signal, so choosing the tab already current
    // does nothing.
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

// Spans of the former sheet go first, as they would join cells of the new one. An index outside
// the workbook empties the table. Widths and flags must be ready before FitRowsInSight runs at the
// end.
void TBiffSheetView::ShowSheet(int index)
{
    const TBiffSheet* sheet = m_book && index >= 0 && index < m_book->SheetCount() ? &m_book->Sheet(index) : nullptr;
    m_table->clearSpans();
    m_model->SetSheet(sheet);
    m_sheet = sheet;
    m_fitted.clear();
    if (!sheet)
        return;
    QHeaderView* rows = m_table->verticalHeader();
    QHeaderView* cols = m_table->horizontalHeader();
    rows->setDefaultSectionSize(pixelsOfPoints(sheet->StandardRowHeight(), this));
    // A column of 48 points becomes 64 pixels at 96 dpi.
    for (int c = 0; c < m_model->columnCount(); ++c)
        cols->resizeSection(c, int(std::lround(SheetColumnPoints(*sheet, c) * logicalDpiX() / 72.0)));
    for (const TCellRange& m : sheet->Merges())
        m_table->setSpan(m.firstRow, m.firstCol, m.lastRow - m.firstRow + 1, m.lastCol - m.firstCol + 1);
    m_fitted.assign(size_t(m_model->rowCount()), false);
    m_table->scrollToTop();
    FitRowsInSight();
}

bool TBiffSheetView::Print(QPrinter& printer, QString& error) const
{
    const int index = CurrentSheet();
    if (!m_book || index < 0 || index >= m_book->SheetCount()) {
        error = QStringLiteral("Нет листа для печати.");
        return false;
    }
    return PrintSheet(m_book->Sheet(index), printer, error);
}

// The dialog keeps a pointer to the printer, which must outlive it. The sheet is fixed by its
// index at this moment, so a later tab change does not alter the preview, while the workbook must
// live as long as the dialog may repaint.
QPrintPreviewDialog* TBiffSheetView::CreatePreview(QPrinter& printer, QWidget* parent, QString& error,
                                                   const TSheetPageSetup* setup) const
{
    const int index = CurrentSheet();
    if (!m_book || index < 0 || index >= m_book->SheetCount()) {
        error = QStringLiteral("Нет листа для печати.");
        return nullptr;
    }
    // Copied out, so the handler below does not need setup after this call returns.
    const TSheetPageOrder order = setup ? setup->order : TSheetPageOrder::DownThenOver;
    if (setup)
        ApplyPageSetup(printer, *setup);
    auto* dialog = new QPrintPreviewDialog(&printer, parent);
    SizePreviewToScreen(dialog, parent);
    dialog->setObjectName(QStringLiteral("sheetPreview"));
    dialog->setWindowTitle(m_book->Sheet(index).Name());
    const TBiffWorkbook* book = m_book;
    // The dialog asks for painting again when its page layout changes, and the sheet is then cut
    // into pages anew for that layout.
    connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [book, index, order](QPrinter* target) {
        QString ignored;
        PrintSheet(book->Sheet(index), *target, ignored, order);
    });
    return dialog;
}

// True means that the preview was shown, not that anything was printed.
bool TBiffSheetView::ShowPreview(QString& error, const TSheetPageSetup* setup)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog* dialog = CreatePreview(printer, this, error, setup);
    if (!dialog)
        return false;
    dialog->exec();
    // Deleted here, while the local printer it points to still exists.
    delete dialog;
    return true;
}
