#pragma once

#include <QColor>

class QTableView;
class TGrid;

// Row colours of lists that colour whole rows by a status (a grid's row-colour hook): the current and selected rows
// are drawn a shade darker instead of in the selection colour.

// 51 off each channel.
QColor DarkenRowColor(const QColor& color);
// $111111 off: 17 off each channel, each stopping at 0 so that no channel borrows from the next (the current row
// of the older-path lists).
QColor DarkenCurrentRowColor(const QColor& color);
// Whether the row is the view's current row or a selected one.
bool IsRowCurrentOrSelected(const QTableView* view, int row);
// Draws the data columns (after the check column) through the view's own delegate, but as not selected where the
// row has a colour; covers new columns after each model reset and repaints the whole row when the current row
// changes. Installing twice changes nothing.
void InstallRowColorDelegate(TGrid& grid);
