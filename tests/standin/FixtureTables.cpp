#include "tests/standin/FixtureTables.h"

#include "tests/standin/StandinServer.h"

#include <QDir>

namespace standin {

namespace {

// The answer file read by the stand-in's one reader of answer documents; an unreadable file reads as an
// answer without values or tables.
Answer Load(const QString& relativePath)
{
    Answer answer;
    if (!readAnswerFile(QDir(Server::fixturesFolder()).filePath(relativePath), answer))
        return Answer();
    return answer;
}

} // namespace

QList<QPair<QString, QString>> fixtureValues(const QString& relativePath)
{
    return Load(relativePath).advanced;
}

AnswerTable fixtureTable(const QString& relativePath, const QString& name)
{
    for (const AnswerTable& table : Load(relativePath).tables)
        if (name.isEmpty() || table.name == name)
            return table;
    return AnswerTable();
}

int columnIndex(const AnswerTable& table, const QString& name)
{
    for (int i = 0; i < table.columns.size(); ++i)
        if (table.columns.at(i).name == name)
            return i;
    return -1;
}

} // namespace standin
