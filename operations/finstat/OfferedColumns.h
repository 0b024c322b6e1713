#pragma once

#include <QString>

class TListScreen;

namespace OperationList {

// After an operation list was filled: the columns its answer offers ("all_fields", "all_captions") kept for
// "Столбцы" (see EditColumns), and, once a table came, the grid's columns shown or hidden as the chooser
// stored them under `gridKey`. A fill without an answer leaves the kept columns as they were.
void TakeOfferedColumns(TListScreen& list, const QString& gridKey, QString& allFields, QString& allCaptions);

} // namespace OperationList
