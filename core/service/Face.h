#pragma once

#include "core/answers/DataSet.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QModelIndex;
class QPainter;
class QPoint;
class QRect;
class QStyleOptionViewItem;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidget;
class QWidget;
class TGrid;
class TMemTable;
class TWorkbook;
class TBiffSheet;

// The presentation helpers every list screen uses around its grids. They keep no state: the
// layouts live in Fields.ini and Sort.ini of the per-user data folder (see TGridLayout), opened
// and closed by each call, and the handlers they install are plain functions.
//
// Controls that stand in for the ones the screens were designed with:
//   period combo         QComboBox, the item's value in Qt::UserRole
//   check combo          QListWidget with checkable items, the item's tag (an integer) in Qt::UserRole
//   string grid          QTableWidget whose row 0 is the fixed title row and column 0 the fixed column
//   list view            QTreeWidget without child items
namespace TFace {

// One line of card data: at most 16 characters.
struct RCardData
{
    QString Number;
};

// The folder of Fields.ini and Sort.ini: the service object's data folder, or the program's one
// before the service object exists.
QString LayoutFolder();

// ---- Layout of grids that show answer tables ------------------------------------------------

// Installs the house cell drawing and the title-click handler, keeps the key in the grid, sets
// every column's stored width (a column without one keeps its width) and, with `table`, the
// visibility of each answer column from the "_vis" section (default: the answer's own flag).
void LoadStringWidth(TGrid& grid, const QString& key, const IDataSetPtr& table = nullptr);
// Captions from the answer's column headers, alignment and formats by field type, then, with a
// key, the stored sort order.
void SetColumnsNames(TGrid& grid, const QString& key, const IDataSetPtr& table);
void SetLocalSort(const QString& key, TGrid& grid);
bool SaveSortField(const QString& field, const QString& order, const QString& key, QString& reason);
// The title-click handler LoadStringWidth installs: the grid has sorted already; the order is
// remembered under the grid's key. Never lets a failure out.
void DBGridTitleClick(TGrid& grid, int field);
bool SaveStringWidth(const TGrid& grid, const QString& key, QString& reason);
// The widths of the columns whose "Chk" reads true (default true).
bool SaveDevWidth(const TGrid& grid, const QString& key, QString& reason);
QString GetListFields(const QString& key);
bool SaveDefaultListFields(const QString& key, const QString& fields, QString& reason);
// Marks the table as a tree (node key and parent reference, nodes expanded) for a grid that
// shows one, and empties in `table` the parent of every row whose parent is its own key (text
// compared ignoring case), so such rows become roots. The caller copies the table afterwards.
void TreeViewInDbGridEh(const QString& keyField, const QString& parentField, TMemTable& memTable,
                        const IDataSetPtr& table);

// ---- Cell drawing ----------------------------------------------------------------------------

// Background of a selected data cell.
QColor SelectedCellColor();
// The text DrawDataCell shows for a cell of a grid's model (a TMemTableModel): numbers with
// "#,##0.00######", an empty number as zero and the server's "None" of a text as nothing.
QString DataCellText(const QModelIndex& index);
// Where DrawDataCell puts the top left corner of a text `textWidth` wide inside `rect`: numbers
// right-aligned 3 pixels inside the cell at top + 3, or at (left + 2, top + 2) when wider than
// the cell; other texts at (left + 2, top + 3).
QPoint DataCellTextOrigin(const QRect& rect, int textWidth, bool number);
// The data-cell handler that LoadStringWidth installs.
void DrawDataCell(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index);
// Draws a cell of a variant field whose answer column in `table` has the type text "decimal"
// and whose text reads as a number: two decimals with thousands separators, right-aligned
// 2 pixels inside the cell. False (nothing drawn) for any other cell.
bool DoDrawDecimalCells(const QModelIndex& index, const IDataSetPtr& table, const QRect& rect, QPainter& painter,
                        const QStyleOptionViewItem& option);
// The decimal text DoDrawDecimalCells draws; empty when the cell is not one.
QString DecimalCellText(const QModelIndex& index, const IDataSetPtr& table);

// Background of the current row of a string grid.
QColor CurrentRowColor();
// Cell drawing of string grids: black text at (left + 2, top + 2) on the fixed colour in row 0
// and column 0, on CurrentRowColor in the current row, on the base colour elsewhere.
// A cell that holds a check state shows a read-only check box at its left instead of its text.
void DrawCell(QTableWidget& grid, int col, int row, const QRect& rect, QPainter& painter);
// Draws the cell's text, or its check box when the item holds a check state.
void DrawCellContent(const QTableWidget& grid, const QTableWidgetItem& item, const QRect& rect, QPainter& painter);
// Makes the string grid draw its cells with DrawCell.
void InstallDrawCell(QTableWidget& grid);

// ---- Filter controls and small helpers -------------------------------------------------------

// "---", then today, yesterday, this month and last month (texts from the language file, the
// message names as values); the first item chosen.
void FillPeriod(QComboBox& combo);
// Chooses "---" again.
void ResetPeriodChoice(QComboBox& combo);
// The first and last day of the period chosen in `combo`; false for "---".
bool ChosenPeriod(const QComboBox& combo, const QDate& today, QDate& from, QDate& to);
// Sets the two dates (of any date input with setDate) from the chosen period, then chooses "---" again.
template <class TDateInput>
void SetPeriod(QComboBox& combo, TDateInput& dateFrom, TDateInput& dateTo, const QDate& today = QDate::currentDate())
{
    QDate from, to;
    if (ChosenPeriod(combo, today, from, to)) {
        dateFrom.setDate(from);
        dateTo.setDate(to);
    }
    ResetPeriodChoice(combo);
}
int GetChkCount(const QListWidget& checkCombo);
// The tags of the checked items joined by "," in item order; empty when none is checked.
QString GetValChkComboBox(const QListWidget& checkCombo);
// Item texts, item values and the chosen value.
void CopyCombo(const QComboBox& source, QComboBox& target);
// Every direct child control.
void EnableGroupBox(QWidget& box, bool enabled);
// One item per line (caption = its number from 1, one subitem = the line), or, without lines,
// one item with an empty caption and "Нет данных"; the count edit gets the number of lines and
// the first item is chosen.
void SetDataCard(QTreeWidget& listView, const QList<RCardData>* cards, QLineEdit& countEdit);

// What a string grid's cell is sorted by where it shows a text other than the server's: the server's text (a date
// sent as "2024-06-15 10:30:00" and shown "15.06.2024 10:30:00" sorts by the day it names).
inline constexpr int kSortTextRole = Qt::UserRole + 3;
// Sorts the rows below row 0 by the text of column `col` (its kSortTextRole where set; case ignored, the locale's
// collation), rows with equal keys by the rest of their text. Rows move whole.
void SortStringGrid(QTableWidget& grid, int col);
// Searches the rows after the current one, down to the last, in the columns `cols`, for a cell
// that contains `text` ignoring case; an empty text is asked for first. The found row becomes
// current and `found` = the text; otherwise `found` is empty and, when a text was given, the
// not-found message is shown. True when a row was found.
bool FindInStringGrid(QTableWidget& grid, const QString& text, QString& found, const QList<int>& cols);

// Replaces, in every cell of rows 0..lastRow and columns 0..lastCol, each keyword by the value
// of the same index (case-sensitive, in list order), advancing the wait window's progress from
// startPercent to endPercent. Cells without a keyword keep their value and type.
void SpreadSheetReplaceKeywords(TWorkbook& sheet, int lastRow, int lastCol, double startPercent, double endPercent,
                                const QStringList& keywords, const QStringList& values);
// The same on a sheet of an .xls workbook; a cell's style stays, a formula whose shown text had a
// keyword becomes that text.
void SpreadSheetReplaceKeywords(TBiffSheet& sheet, int lastRow, int lastCol, double startPercent, double endPercent,
                                const QStringList& keywords, const QStringList& values);

// ---- Details of a financial operation --------------------------------------------------------

// The two windows belong to the operations screens, which register them; without an opener
// nothing opens.
using TFinOperationOpener = std::function<void(const QString& transactNum, int isArchive,
                                               const QString& subdealers, const QString& typeLocal)>;
void SetFinOperationOpeners(TFinOperationOpener viewFinParams, TFinOperationOpener viewManyFinParams);
// Nothing for "-1"; the short window when [Main] StParamsStyle is 1, the full one otherwise.
void ShowParamsFinOperation(const QString& transactNum, int isArchive, const QString& subdealers,
                            const QString& typeLocal);

} // namespace TFace
