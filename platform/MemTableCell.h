#pragma once

// The stored form of a grid table's cells, shared by the table and its adopted rows. Private to platform.
#include "platform/MemTable.h"

#include <QMetaType>
#include <QStringView>
#include <QVariant>

// A date-time cell: the wall clock in milliseconds since the start of Julian day 0. Making a local QDateTime asks the
// time-zone rules, far too slow for every cell of a big fill.
struct TWallClock
{
    qint64 Ms;
};
Q_DECLARE_METATYPE(TWallClock)

namespace MemTableCell {

constexpr qint64 kMsPerDay = 86400000;

// The value of a Largeint, Decimal, Boolean or DateTime field read from a text that is not blank, as one number: the
// integer, the decimal's raw units, 0 or 1, the wall-clock milliseconds. False with the conversion message.
bool TypedFromText(TFieldType type, QStringView text, qint64& value, QString& error);
// The stored cell of that number.
QVariant TypedCell(TFieldType type, qint64 value);
// The number of a stored cell of a typed field; false for null.
bool TypedValue(TFieldType type, const QVariant& cell, qint64& value);
inline bool IsTyped(TFieldType type)
{
    return type == TFieldType::Largeint || type == TFieldType::Decimal || type == TFieldType::Boolean ||
           type == TFieldType::DateTime;
}

} // namespace MemTableCell
