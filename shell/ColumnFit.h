#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;

// Columns of a grid whose column 0 holds row numbers and whose column c holds fields[c - 1]: until the user
// stored a width for a field under `key`, its column fits its caption and texts within sensible bounds; the
// row numbers stay narrow. Nothing happens without a session (there is no settings folder to read).
void FitUnstoredWidths(QTableWidget* grid, const QStringList& fields, const QString& key);
