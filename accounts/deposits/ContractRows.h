#pragma once

#include <QString>

class TMemTable;

// Shows the row's contract as signed with the given text, without asking for the list again; a row gone or a
// list without the signing column is left alone.
void MarkContractSigned(TMemTable& table, int row, const QString& text);
