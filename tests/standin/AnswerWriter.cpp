/*
 * Turns an Answer into its XML document and reads such a document back. Both directions use the
 * same element names, so a change to one needs the same change in the other. The round trip is not
 * complete: the reader does not take over the transaction numbers and the date, which keep their
 * defaults and are filled anew on writing.
 */
#include "tests/standin/AnswerWriter.h"

#include <QDateTime>
#include <QFile>

#include <pugixml.hpp>

#include <sstream>

namespace standin {

namespace {

std::string u8(const QString& s) { return s.toStdString(); }

void textChild(pugi::xml_node parent, const char* name, const QString& text)
{
    parent.append_child(name).text().set(u8(text).c_str());
}

} // namespace

QByteArray writeAnswer(const Answer& a)
{
    pugi::xml_document doc;
    auto decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    auto root = doc.append_child("response");
    textChild(root, "transact", QString::number(a.transact));
    textChild(root, "ext_transact", a.extTransact);
    // An empty date is replaced by the moment of writing, so two writings of the same answer can
    // differ.
    textChild(root, "date", a.date.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
                                             : a.date);
    textChild(root, "status", QString::number(a.status));
    textChild(root, "result", QString::number(a.result));
    textChild(root, "result_text", a.resultText);
    textChild(root, "status_text", a.statusText);
    auto adv = root.append_child("advanced");
    // The name of each value becomes an element name, so it has to be a valid XML name.
    for (const auto& [name, value] : a.advanced)
        textChild(adv, u8(name).c_str(), value);
    for (const AnswerTable& t : a.tables) {
        auto table = root.append_child("table");
        table.append_attribute("name") = u8(t.name).c_str();
        table.append_attribute("col") = int(t.columns.size());
        table.append_attribute("row") = int(t.rows.size());
        auto names = table.append_child("colnames");
        for (const AnswerColumn& c : t.columns) {
            auto col = names.append_child(u8(c.name).c_str());
            col.append_attribute("type") = u8(c.type).c_str();
            if (!c.display.isEmpty())
                col.append_attribute("display") = u8(c.display).c_str();
            col.text().set(u8(c.caption).c_str());
        }
        for (const QStringList& row : t.rows) {
            auto values = table.append_child("colvalues");
            // Runs over the columns and not over the row: a short row is filled up with empty
            // elements, and values beyond the last column are left out.
            for (int i = 0; i < t.columns.size(); ++i)
                textChild(values, u8(t.columns[i].name).c_str(), row.value(i));
        }
    }
    std::ostringstream out;
    // Raw format adds no indents or line breaks between elements. The encoding is given here to
    // match the one in the declaration.
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

bool readAnswerFile(const QString& path, Answer& a, QString* error)
{
    // Puts the path before the reason and returns false, so each failed check can leave in one
    // statement. The caller may pass no error text.
    const auto fail = [&](const QString& why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())))
        return fail(QStringLiteral("not well-formed XML"));
    const pugi::xml_node root = doc.child("response");
    if (!root)
        return fail(QStringLiteral("no <response>"));
    const auto text = [](pugi::xml_node n) { return QString::fromUtf8(n.text().get()); };
    // Reset only after the document is accepted, so a failed read leaves the caller's answer as it
    // was.
    a = Answer();
    // A missing status counts as 2 and a missing result as 0, but missing texts become empty and
    // do not keep the default wording of Answer.
    a.status = root.child("status").text().as_int(2);
    a.result = root.child("result").text().as_int(0);
    a.resultText = text(root.child("result_text"));
    a.statusText = text(root.child("status_text"));
    for (pugi::xml_node v = root.child("advanced").first_child(); v; v = v.next_sibling())
        a.advanced.append({QString::fromUtf8(v.name()), text(v)});
    for (pugi::xml_node t = root.child("table"); t; t = t.next_sibling("table")) {
        AnswerTable table;
        table.name = QString::fromUtf8(t.attribute("name").value());
        // A column without a type is read as "str". One without a display stays empty instead of
        // taking the default "show", so that writing it again leaves the attribute out.
        for (pugi::xml_node c = t.child("colnames").first_child(); c; c = c.next_sibling())
            table.columns.append({QString::fromUtf8(c.name()), text(c), QString::fromUtf8(c.attribute("type").as_string("str")),
                                  QString::fromUtf8(c.attribute("display").value())});
        for (pugi::xml_node r = t.child("colvalues"); r; r = r.next_sibling("colvalues")) {
            QStringList row;
            // Cells are fetched by column name, so their order in the file does not matter. A
            // missing cell becomes an empty text, and every row is as long as the column list.
            for (const AnswerColumn& c : table.columns)
                row.append(text(r.child(c.name.toUtf8().constData())));
            table.rows.append(row);
        }
        a.tables.append(table);
    }
    return true;
}

} // namespace standin
