#pragma once

#include <QString>

class QMenu;
class QTableWidget;
class QWidget;

// What the screens share whose string grid ("vGrid") GridFill fills from a held answer of the older path, with
// the row-number column first and the actions in one pop-up.

// The grid: no row header, rows one line high, whole rows chosen one at a time, no editing; a right click makes
// the row under the mouse current (from the first data column on) before `popup` opens there.
QTableWidget* NewShownGrid(QWidget* parent, QMenu* popup);

// The grid as a workbook with the sheet `sheet`; false when no list was shown yet or the export failed (its
// reason shown).
bool ExportShownGrid(const QTableWidget& grid, bool shown, const QString& sheet);
