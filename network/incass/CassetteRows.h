#pragma once

class QWidget;
class TMemTable;
class TfmIncass2RestCassete;

namespace incass {

// Writes what the cassette dialog holds back into the cassette's row; fields the table lacks are passed over.
void StoreCassette(TMemTable& table, int row, const TfmIncass2RestCassete& d);
// Opens the cassette dialog over a row of the table (its counts and ID; with `withNotes` also its comment and
// the load and unload texts) and stores what was confirmed. False when there is no such row or it was cancelled.
bool EditCassetteRow(QWidget* parent, TMemTable& table, int row, bool withNotes);

} // namespace incass
