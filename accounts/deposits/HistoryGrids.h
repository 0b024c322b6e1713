#pragma once

#include "core/ResultCMD.h"

#include <QString>

class QWidget;
class TGrid;
class TMemTable;

// A read-only grid over a history table, its columns sharing the width.
TGrid* HistoryGrid(TMemTable* table, const char* name, QWidget* parent);

// Copies the answer's table into the grid with the answer's captions; false after the error box.
bool FillHistoryGrid(const IResultCMDPtr& res, const QString& name, TMemTable& table, TGrid& grid);
