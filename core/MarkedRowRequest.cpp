/*
 * Builds the XML text of a request made of rows, each an element that carries only attributes.
 * Values are escaped on the way in, but attribute names are written as given, so they must already
 * be valid XML names.
 */
#include "core/MarkedRowRequest.h"

namespace {

// The servers expect " />" after the last attribute. A row request has no line breaks, so breaks and tabs
// inside values go as character references, which a reader turns back into the same characters.
QString writeRow(const TRowAttributes& attributes)
{
    QString text = QStringLiteral("<row");
    for (const auto& [name, value] : attributes) {
        QString escaped = EscapeXmlAttribute(value);
        // Has to follow the escaping: done earlier, the "&" of each reference would itself be
        // turned into "&amp;".
        escaped.replace(QLatin1Char('\n'), QLatin1String("&#10;"))
            .replace(QLatin1Char('\r'), QLatin1String("&#13;"))
            .replace(QLatin1Char('\t'), QLatin1String("&#9;"));
        text += QLatin1Char(' ') + name + QLatin1String("=\"") + escaped + QLatin1Char('"');
    }
    return text + QLatin1String(" />");
}

} // namespace

void AppendXmlAttribute(QString& out, QStringView value)
{
    // Marks the start of the text not yet copied, so plain runs are appended whole. For "a<b", i =
    // 1 appends "a" and "&lt;" and moves from to 2; the append after the loop adds "b".
    qsizetype from = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        QLatin1String entity;
        switch (value[i].unicode()) {
        case '&': entity = QLatin1String("&amp;"); break;
        case '<': entity = QLatin1String("&lt;"); break;
        case '>': entity = QLatin1String("&gt;"); break;
        case '"': entity = QLatin1String("&quot;"); break;
        default: continue;
        }
        out.append(value.mid(from, i - from));
        out.append(entity);
        from = i + 1;
    }
    out.append(value.mid(from));
}

QString EscapeXmlAttribute(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    AppendXmlAttribute(out, value);
    return out;
}

QString WriteMarkedRowRequest(const QList<TRowAttributes>& rows, TRequestDeclaration declaration)
{
    QString text;
    if (declaration == TRequestDeclaration::Windows1251)
        text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
    text += QLatin1String("<request>");
    for (const TRowAttributes& row : rows)
        text += writeRow(row);
    text += QLatin1String("</request>");
    return text;
}
