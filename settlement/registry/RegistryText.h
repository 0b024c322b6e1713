#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TMemTable;

// The tab-separated registry text of the exchange: code page 1251 lines, the first one naming the columns;
// TAB alone separates fields, a field in single quotes may hold a TAB; the data end at the first empty line or
// at a line whose first field is "#END#".
namespace regtext {

// The fields of one line.
QStringList SplitLine(const QString& line);

// A field with "." that reads as a number once every "." is the local decimal separator is kept that way;
// anything else stays as it is.
QString LocalNumber(const QString& field, QChar decimalSeparator);

struct TRegistryText
{
    QStringList Columns;
    // Row after row, Columns.size() cells each (a short line leaves null cells).
    std::vector<QVariant> Cells;
    int RowCount = 0;
};

// Reads the text; false with the reason (no column line, a line with more fields than columns).
bool Parse(const QByteArray& bytes, QChar decimalSeparator, TRegistryText& out, QString& error);

// The file into the table: one text field (250 characters) per column, the rows in the file's order.
bool LoadFile(const QString& path, TMemTable& table, QString& error);

} // namespace regtext
