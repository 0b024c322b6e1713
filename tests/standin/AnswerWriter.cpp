#include "tests/standin/AnswerWriter.h"

#include <QDateTime>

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
    textChild(root, "date", a.date.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
                                             : a.date);
    textChild(root, "status", QString::number(a.status));
    textChild(root, "result", QString::number(a.result));
    textChild(root, "result_text", a.resultText);
    textChild(root, "status_text", a.statusText);
    auto adv = root.append_child("advanced");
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
            for (int i = 0; i < t.columns.size(); ++i)
                textChild(values, u8(t.columns[i].name).c_str(), row.value(i));
        }
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

} // namespace standin
