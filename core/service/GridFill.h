#pragma once

#include "core/channel/OlderCMD.h"

#include <QList>
#include <QString>

class QComboBox;
class QListWidget;
class QTableWidget;
class QTreeWidget;
class QWidget;

// The field name SetComponentsValuesByField reads from each control.
inline constexpr const char* kHelpKeywordProperty = "helpKeyword";

// Fills of screens of the older kind from the older answer object. Stateless; user-interface
// thread only.
//
// Controls: a string grid is a QTableWidget whose row 0 is the caption row and column 0 the
// row-number column (cells map one to one); the banded view of ShowResInDev is a QTableWidget
// with header captions and one record per row; a list view is a QTreeWidget with columns; a
// grouped list box is a QListWidget; a combo box keeps each item's value as its item data.
//
// Layout: Fields.ini of the data folder, section grid key + layout name (Key + "Def"):
// field + "Chk" (shown, default 1) and field + "Wdth" (width, default 80); list views keep
// "Column.<n>.Width" in the section Key (default 150). Without a Key every column is shown
// with the default widths. A column list is field names joined by ","; empty lists them all.
// The cell "None" is shown empty. Every row and column of the answer is filled.
namespace GridFill {

// The named table (TableName given) or the first one; none when it is absent.
uCMD_::TResultFields* SelectTable(uCMD_::TResultCMD* Answer, const QString& TableName);

// Rows whose FilterColumn differs from FilterValue (FilterColumn given) are left out; the
// row-number column keeps each row's position in the answer. "None" cells are emptied in the
// answer too; short numbers with decimals are shown grouped with two decimals, the server's dates
// ("2024-06-15[ 10:30:00]") as "dd.MM.yyyy[ hh:mm:ss]", sorted by the server's text (TFace::kSortTextRole).
void ShowResInGrid(QTableWidget* Grid, uCMD_::TResultCMD* Answer, const QString& FilterValue,
                   const QString& FilterColumn, const QString& TableName, int StartPercent,
                   const QString& Columns, const QString& Key);
// The grid column of ShowResInGrid that shows the answer field Field, or -1 when it is not shown.
int GridColumnOf(const QTableWidget* Grid, const QString& Field);
// The answer row that grid row GridRow of ShowResInGrid shows (its row-number column), or -1
// for the caption row, an empty line or a row outside the table.
int AnswerRowOf(const QTableWidget* Grid, int GridRow, const uCMD_::TResultFields* Table);
// The first table into the view: a row-number column, then the columns whose "Chk" is set.
// With LocalDecimals the cells show their figures and dates by the program's rule, as ShowResInGrid does; the answer
// keeps them as the server wrote them.
void ShowResInDev(QTableWidget* Grid, uCMD_::TResultCMD* Answer, int StartPercent, bool LocalDecimals,
                  const QString& Key);
// Columns "п/п" (with RowNumbers) and the listed table columns; a column showing a short
// number is right-aligned; numbers and dates are shown as ShowResInGrid shows them. The selected
// row is kept when it still exists.
void ShowResInListView(QTreeWidget* ListView, uCMD_::TResultCMD* Answer, const QString& Key,
                       const QString& TableName, bool RowNumbers, const QString& Columns);
// Lines of the first table's rows: the cells of the fields named in Columns (a substring test)
// joined by Separator, under a group header wherever GroupColumn changes. Codes[i] is the
// CodeColumn value of line i (headers included). A code that is not a number ends the fill
// with "message695" in the information box.
void ShowResInList(QListWidget* ListBox, uCMD_::TResultCMD* Answer, QList<int>& Codes, const QString& Separator,
                   const QString& FilterValue, const QString& GroupCaptionColumn, const QString& GroupColumn,
                   const QString& CodeColumn, const QString& Columns);
// Items of the first table: text and value by column position; with AddAll first AllText
// ("==ВСЕ==" means "message230") with the value "-1". The first item is selected.
void ShowResInCombo(QComboBox* Combo, uCMD_::TResultCMD* Answer, int TextColumn, int ValueColumn, bool AddAll,
                    const QString& AllText);
// Sends Command through the older command object (one field when FieldName is given) and fills
// the combo without an "all" item. Failures end with the silent abort of that path.
uCMD_::TResultCMDPtr FillCombo(QComboBox* Combo, const QString& Command, int TextColumn, int ValueColumn,
                               const QString& FieldName, const QString& FieldValue);
// Sets the direct child controls of Container from the answer value (FromAnswerValues) or the
// first table's row 0, by each control's help keyword: group boxes and tab widgets are entered,
// then date edits, combo boxes (by value), numeric edits, other edits and radio buttons ("1").
void SetComponentsValuesByField(uCMD_::TResultCMD* Answer, QWidget* Container, bool FromAnswerValues);
// "sub_get_tree" into the tree under the logged-in user's ID. Each ID's children are added once,
// so a loop in the answer cannot recurse without end. A count that is not a number raises
// EConvertError.
uCMD_::TResultCMDPtr FillSubdealerTree(QTreeWidget* TreeView);

// Width of grid column 1, 2, … as field + "Wdth" for each shown column; then the grid keeps
// that many columns plus the row-number column.
void SaveStringWidth(QTableWidget* Grid, uCMD_::TResultCMD* Answer, const QString& TableName,
                     const QString& Columns, const QString& Key);
// Every list column n as "Column.<n>.Width" in the section Key.
void SaveColumnWidth(QTreeWidget* ListView, uCMD_::TResultCMD* Answer, const QString& TableName,
                     const QString& Columns, const QString& Key);
// Width of view column 1, 2, … for each column of the first table whose "Chk" is set.
void SaveDevWidth(QTableWidget* Grid, uCMD_::TResultCMD* Answer, const QString& Key);

// A short cell (under 21 characters trimmed) that reads as a number without its blanks.
bool IsShortNumber(const QString& Cell, bool* Floating = nullptr);
// A floating number with two decimals, groups of three and the program's separator; the
// text unchanged when it does not read.
QString FormatTwoDecimals(const QString& Cell);

} // namespace GridFill
