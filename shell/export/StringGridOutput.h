#pragma once

#include <QString>

class QTableWidget;
class QWidget;

// What a string grid whose column 0 holds row numbers gives its export and its print: every column but that one,
// with its caption and width.

// The captions, then each row's texts, as a workbook of one sheet named `sheet`; false with the reason (none when
// the user stopped it).
bool ExportNumberedStringGrid(const QTableWidget& grid, const QString& sheet, QString& err);
// The grid's print preview under `title`.
void PrintNumberedStringGrid(const QTableWidget& grid, const QString& title, QWidget* parent);
