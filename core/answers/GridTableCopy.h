#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/StringCollection.h"
#include "platform/MemTable.h"

#include <QStringList>

// An answer table into the in-memory table of a grid: one field per chosen column, typed by
// the column's type text. The grid table shares the answer's rows rather than copying their
// cells: texts are read where they lie, typed cells converted once; what is later done to the
// answer table is not seen.
//   "str"          variant field (texts as they came; "None" stays a text)
//   "int"          64-bit integer
//   "decimal"      exact decimal, read straight from the answer's "." text
//   "date"         variant field
//   "datetime"     date-time from "yyyy-mm-dd[ hh:mm[:ss]]"
//   "internal_str" text field
//   empty text     Boolean for a ctBoolean column, variant otherwise
//   any other text variant field, so that no column is lost
// An empty cell and the server's "None" are null in every field but the text ones.

// Replaces the fields and rows of `memTable` by the columns named in `columnNames` (every
// column when empty or null) and all rows of `table`. False with the reason in `error`
// ("Empty column names" or the conversion met); rows copied before a failure stay.
bool CopyTo(const IDataSetPtr& table, TMemTable& memTable, const IStringCollectionPtr& columnNames, QString& error);
// The same; with `allAsText` every chosen column's type text in `table` is first set to
// "internal_str", so every field is a text field.
bool CopyTo(const IDataSetPtr& table, TMemTable& memTable, const IStringCollectionPtr& columnNames, bool allAsText,
            QString& error);

// The steps of the copy.
// The chosen column names in the table's column order; the collection's order does not matter.
QStringList CreateWorkColumnNames(const IDataSetPtr& table, const IStringCollectionPtr& columnNames);
// Drops the rows and defines one field per name; false with "Empty column names".
bool AddColumns(const IDataSetPtr& table, TMemTable& memTable, const QStringList& names, QString& error);
// The field type and size of a column; `known` is false for an unknown type text.
TFieldType GetFieldType(const IColumnHeadItemPtr& column, int& size, bool& known);
// Only the Boolean case decides anything; other column types give a variant field.
TFieldType ItemTypeToFieldType(TColumnItemType type);
// The exact decimal of a cell's text; false with the conversion message.
bool GetDecimalValue(const QVariant& cell, QVariant& value, QString& error);
