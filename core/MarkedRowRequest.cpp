#include "core/MarkedRowRequest.h"

#include <QXmlStreamWriter>

namespace {

// One element through the stream writer, so the escaping is the XML library's; the writer closes an empty
// element with "/>", the servers expect " />".
QString writeRow(const TRowAttributes& attributes)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeEmptyElement(QStringLiteral("row"));
    for (const auto& [name, value] : attributes)
        writer.writeAttribute(name, value);
    writer.writeEndDocument(); // also ends the text with a line break
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.endsWith(QLatin1String("/>")))
        text.insert(text.size() - 2, QLatin1Char(' '));
    return text;
}

} // namespace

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
