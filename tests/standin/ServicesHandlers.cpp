/*
 * Answers one command by merging two XML fixtures: the row of the forms list that matches the
 * requested form is written over the named values of a single detail fixture, so one detail file
 * serves all listed forms. The installed handler calls formDetail, which loads both files with
 * readAnswer, finds the row with rowOf and returns the patched Answer for the server to write.
 * Both fixtures are read again on each request, so nothing is kept between requests.
 */
#include "tests/standin/ServicesHandlers.h"

#include "tests/standin/AnswerWriter.h"
#include "tests/standin/StandinServer.h"

#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <pugixml.hpp>

namespace standin {

namespace {

// Shared by servicesHandles and installServicesHandlers, so the command reported as handled is the
// one registered.
const QString kFormDetail = QStringLiteral("getparams_transact");
const char* const kFormsList = "standin/services/getlist_transact.xml";
const char* const kFormDetailFile = "standin/services/getparams_transact.xml";

// pugixml gives an empty string for a missing node, so callers need not test for absent elements.
QString text(const pugi::xml_node& node)
{
    return QString::fromUtf8(node.text().get());
}

// A fixture answer read back into the writer's shape: named values and tables with their columns.
bool readAnswer(const char* relativePath, Answer& answer)
{
    pugi::xml_document doc;
    const QByteArray path = QDir(Server::fixturesFolder()).filePath(QString::fromLatin1(relativePath)).toLocal8Bit();
    // Returns before answer is touched, so a failed load leaves the caller's object as it was.
    if (!doc.load_file(path.constData()))
        return false;
    const pugi::xml_node root = doc.child("response");
    answer = Answer::success();
    answer.date = text(root.child("date"));
    for (pugi::xml_node v = root.child("advanced").first_child(); v; v = v.next_sibling())
        if (v.type() == pugi::node_element)
            answer.value(QString::fromUtf8(v.name()), text(v));
    for (pugi::xml_node t = root.child("table"); t; t = t.next_sibling("table")) {
        AnswerTable table;
        table.name = QString::fromUtf8(t.attribute("name").value());
        for (pugi::xml_node c = t.child("colnames").first_child(); c; c = c.next_sibling())
            table.columns.append(AnswerColumn{QString::fromUtf8(c.name()), text(c),
                                              QString::fromUtf8(c.attribute("type").value()),
                                              QString::fromUtf8(c.attribute("display").value())});
        // One colvalues element is one row. Cells are fetched by column name, so their order in
        // the file does not matter, and a missing cell becomes an empty string, which keeps the
        // row as long as the column list.
        for (pugi::xml_node r = t.child("colvalues"); r; r = r.next_sibling("colvalues")) {
            QStringList row;
            for (const AnswerColumn& c : table.columns)
                row.append(text(r.child(c.name.toUtf8().constData())));
            table.rows.append(row);
        }
        answer.tables.append(table);
    }
    return true;
}

// The row of the first table whose column `column` holds `value`, by column name; empty when none does.
QHash<QString, QString> rowOf(const Answer& answer, const QString& column, const QString& value)
{
    if (answer.tables.isEmpty())
        return {};
    const AnswerTable& t = answer.tables.first();
    for (const QStringList& row : t.rows) {
        QHash<QString, QString> cells;
        // value(i) yields an empty string past the end of a short row, where at(i) would assert.
        for (int i = 0; i < t.columns.size(); ++i)
            cells.insert(t.columns.at(i).name, row.value(i));
        if (cells.value(column) == value)
            return cells;
    }
    return {};
}

Answer formDetail(const QString& form)
{
    Answer list, detail;
    if (!readAnswer(kFormsList, list) || !readAnswer(kFormDetailFile, detail))
        return Answer::refusal(1, QStringLiteral("Нет данных демонстрационного набора"));
    // Blanks around the requested form are ignored for the lookup only; the refusal below quotes
    // the text as it came.
    const QHash<QString, QString> row = rowOf(list, QStringLiteral("form"), form.trimmed());
    if (row.isEmpty())
        return Answer::refusal(1, QStringLiteral("Форма ") + form + QStringLiteral(" не найдена"));
    const QString name = row.value(QStringLiteral("name"));
    // The detail holds the name as JSON text with one entry per language, while the list has a
    // single name, so the same string goes under both keys: {"en":"X","ru":"X"}.
    const QHash<QString, QString> replaced{
        {QStringLiteral("name"),
         QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("en"), name}, {QStringLiteral("ru"), name}})
                               .toJson(QJsonDocument::Compact))},
        {QStringLiteral("active"), row.value(QStringLiteral("active"))},
        {QStringLiteral("accept"), row.value(QStringLiteral("accept"))},
        {QStringLiteral("validation_status"), row.value(QStringLiteral("validation_status"))}};
    // Only names the detail fixture already carries are overwritten; a value missing there is not
    // added.
    for (auto& [key, value] : detail.advanced)
        if (replaced.contains(key))
            value = replaced.value(key);
    return detail;
}

} // namespace

bool servicesHandles(const QString& cmd)
{
    return cmd == kFormDetail;
}

void installServicesHandlers(Server& server)
{
    server.onCommand(kFormDetail, [](const RecordedRequest& r) { return formDetail(r.param(QStringLiteral("form"))); });
}

} // namespace standin
