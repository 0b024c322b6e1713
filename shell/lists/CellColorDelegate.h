#pragma once

#include <QColor>

#include <functional>

class QTableWidget;

// Draws every cell of an older-path list grid on the colour the screen gives it (status colours, the current row a
// shade darker) with its text in black at the top left, so the selection colour never hides a status.
void InstallCellColorDelegate(QTableWidget* grid, std::function<QColor(int row, int col)> color);
