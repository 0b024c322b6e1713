#pragma once

#include <QString>
#include <QStringList>

class QTableView;
class QTableWidget;
class QTreeWidget;

// Columns of a grid whose column 0 holds row numbers and whose column c holds fields[c - 1]: until the user
// stored a width for a field under `key`, its column fits its caption and texts within sensible bounds; the
// row numbers stay narrow. Nothing happens without a session (there is no settings folder to read).
void FitUnstoredWidths(QTableWidget* grid, const QStringList& fields, const QString& key);

// The fields of a string grid filled from an answer (GridFill::ShowResInGrid): each caption cell of row 0 names
// its field, from column 1.
QStringList FieldsOfCaptions(const QTableWidget* grid);

// Widens a column, never narrows it, to what its header caption and its texts (row 0 of a string grid among them)
// need to be read whole.
void WidenToContents(QTableWidget* grid, int column);

// Widens each shown column of a table, never narrows it, to what its header caption needs (with the sort mark's
// room where the header shows one).
void WidenToCaptions(QTableView* view);

// Widens each shown column of a list view, never narrows it, to what its caption (with the sort mark's room) and
// its texts need, up to the widest a fit goes.
void WidenToContents(QTreeWidget* list);

// The columns of a list view filled from an answer (GridFill::ShowResInListView) that have no stored width under
// `key` ("Column.<n>.Width") fit their caption and texts within sensible bounds.
void FitUnstoredWidths(QTreeWidget* list, const QString& key);

// The field of each data column (from column 1) of a grid filled from an answer table, found by its caption
// (in the header, or in row 0 of a string grid) among the table's `captions` (the field names are `names`, in the same order); empty where none matches.
QStringList FieldsByCaption(const QTableWidget* grid, const QStringList& names, const QStringList& captions);
