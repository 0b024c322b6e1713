/*
 * Builds an answer document as a pugixml tree. The constructor writes the declaration, the header
 * elements and an empty "advanced"; GetTable finds or adds tables after them, and ToString writes
 * the tree out. The name checks stand apart: the builder doesn't call them, so code that turns
 * column names into elements has to do so itself.
 */
#include "core/answers/SEMTRA.h"

#include <QDateTime>

#include <cstring>

namespace {
// Folds only a-z, so "Table" equals "TABLE", but UTF-8 letters outside ASCII must match byte for
// byte. Comparing before the end test makes "ab" and "abc" differ at the third byte.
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
        if (x == 0)
            return true;
    }
}

void addText(pugi::xml_node parent, const char* name, const QString& text)
{
    // The temporary UTF-8 array lives until the statement ends, which is enough because pugixml
    // copies the text.
    parent.append_child(name).text().set(text.toUtf8().constData());
}
bool isNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6)
           || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
           || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
           || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
           || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isXmlNameChar(char32_t c)
{
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
           || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}
} // namespace

bool IsElementName(const QString& name)
{
    // Whole code points are tested, since a character above 0xFFFF takes two QChars. The
    // replacement character is refused by hand because the last range below 0x10000 would admit
    // it. "a1" passes; "1a" fails on its first character.
    const QList<uint> codes = name.toUcs4();
    if (codes.isEmpty() || name.contains(QChar::ReplacementCharacter) || !isNameStart(codes.first()))
        return false;
    for (uint c : codes)
        if (!isXmlNameChar(c))
            return false;
    return true;
}

bool CheckElementNames(const QStringList& names, QString& error)
{
    for (const QString& name : names)
        if (!IsElementName(name)) {
            error = QStringLiteral("Имя столбца \"%1\" не может быть именем элемента XML; таблица не отправлена.")
                        .arg(name);
            return false;
        }
    return true;
}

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

// The returned node is a handle into FXMLDoc and is valid only while this object lives.
pugi::xml_node TSEMTRA::GetTable(const QString& name)
{
    pugi::xml_node root = FXMLDoc.document_element();
    const QByteArray n = name.toUtf8();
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
    // Raw format adds no indents or line breaks between the elements.
    FXMLDoc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromUtf8(w.out);
}
