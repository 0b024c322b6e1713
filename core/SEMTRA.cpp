/*
 * Makes an XML response in memory that reports success. The constructor writes the fixed fields,
 * GetTable finds or adds a named table directly under the root, and ToString writes the document
 * out. GetTable returns a handle into the same document, so what a caller adds through it appears
 * in the next ToString.
 */
#include "core/SEMTRA.h"

#include <QDateTime>

#include <cstring>

namespace {
// Ignores case for the letters a to z alone; other bytes, such as those of Cyrillic letters in
// UTF-8, must match exactly.
bool sameLatin(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
        // Both characters are equal here, so a zero means that both strings ended together.
        if (x == 0)
            return true;
    }
}

void addText(pugi::xml_node parent, const char* name, const QString& text)
{
    parent.append_child(name).text().set(text.toUtf8().constData());
}
} // namespace

TSEMTRA::TSEMTRA(qint64 extTransact)
{
    pugi::xml_node decl = FXMLDoc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = FXMLDoc.append_child("response");
    addText(root, "status", QStringLiteral("2"));
    addText(root, "result_text", QStringLiteral("Операция успешно завершена."));
    addText(root, "result", QStringLiteral("0"));
    addText(root, "date", QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    addText(root, "transact", QStringLiteral("0"));
    addText(root, "status_text", QStringLiteral("Команда выполнена"));
    addText(root, "ext_transact", QString::number(extTransact));
    root.append_child("advanced");
}

pugi::xml_node TSEMTRA::GetTable(const QString& name)
{
    pugi::xml_node root = FXMLDoc.document_element();
    const QByteArray n = name.toUtf8();
    // A table found keeps its first spelling: after "Cards" was added, asking for "CARDS" returns
    // that same node.
    for (pugi::xml_node t = root.child("table"); t; t = t.next_sibling("table"))
        if (sameLatin(t.attribute("name").value(), n.constData()))
            return t;
    pugi::xml_node t = root.append_child("table");
    t.append_attribute("name").set_value(n.constData());
    return t;
}

QString TSEMTRA::ToString() const
{
    struct Writer : pugi::xml_writer {
        QByteArray out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
    } w;
    FXMLDoc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromUtf8(w.out);
}
