#pragma once

#include "tests/standin/AnswerWriter.h"

#include <QString>

namespace standin {

// The table `name` (the first table when empty) of the answer file tests/fixtures/<relativePath>, with its
// columns (name, caption, type, display) and its rows by column name, so that a handler can answer a part of
// the rows a fixture lists. An unreadable file or a missing table gives a table without columns.
AnswerTable fixtureTable(const QString& relativePath, const QString& name = QString());

// The named answer values ("advanced") of the answer file tests/fixtures/<relativePath>, in file order.
QList<QPair<QString, QString>> fixtureValues(const QString& relativePath);

// The rows of `table` for which `keep` (given the table and a row) is true.
template <typename Keep>
AnswerTable filteredRows(const AnswerTable& table, Keep keep)
{
    AnswerTable out{table.name, table.columns, {}};
    for (const QStringList& row : table.rows)
        if (keep(row))
            out.rows.append(row);
    return out;
}

// The position of the column `name`; -1 when the table has none.
int columnIndex(const AnswerTable& table, const QString& name);

} // namespace standin
