#pragma once

#include "core/answers/DataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The text form of answer tables: the comma-text rule and the cell conversions by column
// type. The IDataSet members SaveToCSV*/LoadFromCSV* are built on these.

// Items joined by commas; an item holding a blank, a control character, a comma or a
// quotation mark is quoted with inner quotation marks doubled. A single empty item is
// written as "" so that it reads back.
QString CommaTextJoin(const QStringList& items);
// The reverse: splits at commas and at blanks outside quotation marks, removing the marks.
QStringList CommaTextSplit(const QString& text);

// A cell as text for a column of `type`: Numeric in general notation with 15 significant
// digits and ".", Stream as its bytes (Base64 when `encodeStream`), the rest the standard
// conversion.
QString CellToCSVText(const QVariant& cell, TColumnItemType type, bool encodeStream);
// The cell a text gives for a column of `type`. Throws std::runtime_error with the
// conversion's message for a text that is no integer, number or Boolean.
QVariant CSVTextToCell(const QString& text, TColumnItemType type, bool encodeStream);

// The lines of a file written by SaveToCSVFile: CR, LF and CRLF end a line, except inside
// a quoted item, so that a text cell holding a line break reads back whole.
QStringList SplitCSVFileLines(const QString& content);
