#include "tests/standin/FixtureTables.h"

#include "tests/standin/StandinServer.h"

#include <QDir>
#include <QFile>

#include <pugixml.hpp>

namespace standin {

namespace {

QString Text(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.text().get());
}

bool Load(const QString& relativePath, pugi::xml_document& doc)
{
    QFile file(QDir(Server::fixturesFolder()).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return bool(doc.load_buffer(bytes.constData(), size_t(bytes.size())));
}

} // namespace

QList<QPair<QString, QString>> fixtureValues(const QString& relativePath)
{
    QList<QPair<QString, QString>> values;
    pugi::xml_document doc;
    if (!Load(relativePath, doc))
        return values;
    for (pugi::xml_node v : doc.child("response").child("advanced").children())
        values.append({QString::fromUtf8(v.name()), Text(v)});
    return values;
}

AnswerTable fixtureTable(const QString& relativePath, const QString& name)
{
    AnswerTable table;
    pugi::xml_document doc;
    if (!Load(relativePath, doc))
        return table;
    pugi::xml_node found;
    for (pugi::xml_node t : doc.child("response").children("table"))
        if (name.isEmpty() || QString::fromUtf8(t.attribute("name").value()) == name) {
            found = t;
            break;
        }
    if (!found)
        return table;
    table.name = QString::fromUtf8(found.attribute("name").value());
    for (pugi::xml_node c : found.child("colnames").children()) {
        AnswerColumn column;
        column.name = QString::fromUtf8(c.name());
        column.caption = Text(c);
        column.type = QString::fromUtf8(c.attribute("type").as_string("str"));
        column.display = QString::fromUtf8(c.attribute("display").value());
        table.columns.append(column);
    }
    for (pugi::xml_node r : found.children("colvalues")) {
        QStringList row;
        row.reserve(table.columns.size());
        for (const AnswerColumn& c : table.columns)
            row << Text(r.child(c.name.toUtf8().constData()));
        table.rows.append(row);
    }
    return table;
}

int columnIndex(const AnswerTable& table, const QString& name)
{
    for (int i = 0; i < table.columns.size(); ++i)
        if (table.columns.at(i).name == name)
            return i;
    return -1;
}

} // namespace standin
