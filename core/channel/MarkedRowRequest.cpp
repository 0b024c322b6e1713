/*
 * Builds the XML text of a row request in memory, from the optional declaration through one
 * element per row to the closing tag. The writer that takes only a declaration forwards to the one
 * with options, which calls writeRow for each row, and writeRow puts each value through the shared
 * attribute escaping. Nothing is kept between calls, and an empty row list gives an empty request
 * element.
 */
#include "core/channel/MarkedRowRequest.h"

#include "platform/Codepage.h"

namespace {

// Most servers expect " />" after the last attribute. A row request has no line breaks, so breaks and tabs
// inside values go as character references, which a reader turns back into the same characters.
QString writeRow(const TRowAttributes& attributes, const TRowRequestOptions& options)
{
    QString text = QStringLiteral("<row");
    for (const auto& [name, value] : attributes) {
        QString escaped = EscapeXmlAttribute(value, options.EscapeApostrophe);
        // Has to follow the escaping: done before it, the ampersand of "&#10;" would itself be
        // escaped and the reader would get those five characters instead of a line break.
        escaped.replace(QLatin1Char('\n'), QLatin1String("&#10;"))
            .replace(QLatin1Char('\r'), QLatin1String("&#13;"))
            .replace(QLatin1Char('\t'), QLatin1String("&#9;"));
        // The transport sends 1251, which would turn such characters into "?".
        if (options.Declaration == TRequestDeclaration::Windows1251)
            escaped = Cp1251::withCharacterReferences(escaped);
        // Only the value is escaped; the name goes out as given, so it must already be a valid XML
        // attribute name.
        text += QLatin1Char(' ') + name + QLatin1String("=\"") + escaped + QLatin1Char('"');
    }
    return text + (options.TightClose ? QLatin1String("/>") : QLatin1String(" />"));
}

} // namespace

void AppendXmlAttribute(QString& out, QStringView value, bool apostrophe)
{
    // Start of the run not yet copied. For a<b the loop appends "a" and "&lt;" at index 1 and sets
    // this to 2; the append after the loop adds "b".
    qsizetype from = 0;
    for (qsizetype i = 0; i < value.size(); ++i) {
        QLatin1String entity;
        switch (value[i].unicode()) {
        case '&': entity = QLatin1String("&amp;"); break;
        case '<': entity = QLatin1String("&lt;"); break;
        case '>': entity = QLatin1String("&gt;"); break;
        case '"': entity = QLatin1String("&quot;"); break;
        case '\'':
            // This continues the for loop, so the apostrophe stays in the pending run.
            if (!apostrophe)
                continue;
            entity = QLatin1String("&apos;");
            break;
        default: continue;
        }
        out.append(value.mid(from, i - from));
        out.append(entity);
        from = i + 1;
    }
    out.append(value.mid(from));
}

QString EscapeXmlAttribute(const QString& value, bool apostrophe)
{
    QString out;
    out.reserve(value.size() + 8);
    AppendXmlAttribute(out, value, apostrophe);
    return out;
}

QString WriteMarkedRowRequest(const QList<TRowAttributes>& rows, TRequestDeclaration declaration)
{
    TRowRequestOptions options;
    options.Declaration = declaration;
    return WriteMarkedRowRequest(rows, options);
}

QString WriteMarkedRowRequest(const QList<TRowAttributes>& rows, const TRowRequestOptions& options)
{
    QString text;
    if (options.Declaration == TRequestDeclaration::Windows1251)
        text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>");
    text += QLatin1String("<request>");
    for (const TRowAttributes& row : rows)
        text += writeRow(row, options);
    text += QLatin1String("</request>");
    return text;
}
