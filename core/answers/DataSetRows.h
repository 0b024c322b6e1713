#pragma once

#include "core/answers/DataSet.h"
#include "platform/MemTable.h"

// The rows of an answer table for a grid table to read in place (TMemTable::AdoptRows): they share the table's texts
// without a copy and stay as they are now, whatever is later done to the table.
IMemTableRowsPtr ShareRows(const IDataSet& table);
