#pragma once

#include "platform/workbook/SheetPrint.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <vector>

class QPrinter;
class QPrintPreviewDialog;
class QTabBar;
class QTableView;
class TBiffSheet;
class TBiffWorkbook;

// The cells of one workbook sheet as a table: what each shows, its font and alignment; the edges for
// TBiffCellDelegate. Rows and columns are the sheet's used range.
class TBiffSheetModel : public QAbstractTableModel
{
public:
    // The cell's edges as a QList<int> of TCellBorder: left, top, right, bottom (a merge's outline for
    // its first cell).
    static constexpr int BordersRole = Qt::UserRole + 1;
    static constexpr int WrapRole = Qt::UserRole + 2;

    explicit TBiffSheetModel(QObject* parent = nullptr);
    // Not owned; null shows nothing. Set it again after the sheet changed.
    void SetSheet(const TBiffSheet* sheet);
    const TBiffSheet* Sheet() const { return m_sheet; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const TBiffSheet* m_sheet = nullptr;
    int m_rows = 0;
    int m_cols = 0;
};

// Draws a cell as the item delegate does, word wrap as the cell says, then its edges: thin lines one
// pixel wide, medium two, thick three.
class TBiffCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// A workbook shown read-only: the current sheet as a table (merges as spans, column widths and row
// heights as the sheet has them) and one tab per sheet below it; printing and its preview.
class TBiffSheetView : public QWidget
{
public:
    explicit TBiffSheetView(QWidget* parent = nullptr);

    // Not owned. Shows the workbook's active sheet; set it again after the workbook changed.
    void SetWorkbook(const TBiffWorkbook* book);
    const TBiffWorkbook* Workbook() const { return m_book; }
    int CurrentSheet() const;
    void SetCurrentSheet(int index);

    QTabBar* Tabs() const { return m_tabs; }
    QTableView* Table() const { return m_table; }
    TBiffSheetModel* Model() const { return m_model; }

    // The current sheet's used range, split into pages.
    bool Print(QPrinter& printer, QString& error) const;
    // A preview of that print, for the caller to show; null with the reason when there is no sheet. With a
    // page set-up the printer takes its paper, orientation, margins and page order; without one the
    // printer's own layout is used, pages down then over.
    QPrintPreviewDialog* CreatePreview(QPrinter& printer, QWidget* parent, QString& error,
                                       const TSheetPageSetup* setup = nullptr) const;
    // Shows the preview modally.
    bool ShowPreview(QString& error, const TSheetPageSetup* setup = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowSheet(int index);
    // Rows grown to their wrapped texts are measured when they come into sight, never all at once: a long sheet
    // shows as fast as its first screen.
    void FitRowsInSight();
    // A text that does not wrap runs on over the empty cells to its right, as a spreadsheet shows it, instead of
    // being cut at its own cell's edge.
    void SpillTexts(int row);

    const TBiffWorkbook* m_book = nullptr;
    const TBiffSheet* m_sheet = nullptr;
    std::vector<bool> m_fitted;
    QTabBar* m_tabs;
    QTableView* m_table;
    TBiffSheetModel* m_model;
};
