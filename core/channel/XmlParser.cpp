#include "core/channel/XmlParser.h"

#include "core/text/TextUtils.h"

#include <QtGlobal>

namespace {

const QString kTableOpen = QStringLiteral("<table ");
const QString kTableClose = QStringLiteral("</table>");

QString closingTag(const QString& name)
{
    return QStringLiteral("</") + name + QLatin1Char('>');
}

// The value of one attribute searched from Pos, which moves past its closing quote; an
// attribute that is not there gives an empty text and leaves Pos where it was.
QString attributeValue(QStringView attributes, qsizetype& pos, const QString& key)
{
    const qsizetype at = attributes.indexOf(key, pos);
    if (at < 0)
        return {};
    const qsizetype start = at + key.size();
    const qsizetype quote = attributes.indexOf(QLatin1Char('"'), start);
    if (quote < 0)
        return {};
    pos = quote + 1;
    return attributes.mid(start, quote - start).toString();
}

} // namespace

QString GetXmlElement(QStringView Text, const QString& Name)
{
    qsizetype pos = 0;
    return GetCutElement(Text, pos, Name);
}

QString GetCutElement(QStringView Text, qsizetype& Pos, const QString& Name)
{
    const QString open = QLatin1Char('<') + Name + QLatin1Char('>');
    const qsizetype at = Text.indexOf(open, Pos);
    if (at < 0)
        return {};
    const qsizetype start = at + open.size();
    const QString close = closingTag(Name);
    const qsizetype end = Text.indexOf(close, start);
    if (end < 0)
        return {};
    Pos = end + close.size();
    return Text.mid(start, end - start).toString();
}

bool GetXmlSubElement(QStringView Text, qsizetype& Pos, QString& Name, QString& Value)
{
    const qsizetype open = Text.indexOf(QLatin1Char('<'), Pos);
    if (open < 0)
        return false;
    const qsizetype gt = Text.indexOf(QLatin1Char('>'), open + 1);
    if (gt < 0)
        return false;
    QString name = Text.mid(open + 1, gt - open - 1).toString();
    if (name.trimmed().isEmpty())
        return false;
    if (name.endsWith(QLatin1Char('/'))) {
        // An empty child written in the short form still holds its place.
        name.chop(1);
        name = name.trimmed();
        if (name.isEmpty())
            return false;
        Name = name;
        Value.clear();
        Pos = gt + 1;
        return true;
    }
    const QString close = closingTag(name);
    const qsizetype end = Text.indexOf(close, gt + 1);
    if (end < 0)
        return false;
    Name = name;
    Value = Text.mid(gt + 1, end - gt - 1).toString();
    Pos = end + close.size();
    return true;
}

bool GetXmlTableElement(QStringView Text, qsizetype& Pos, uCMD_::TResultFields& Table)
{
    Table = uCMD_::TResultFields();
    const qsizetype at = Text.indexOf(kTableOpen, Pos);
    if (at < 0)
        return false;
    const qsizetype attrStart = at + kTableOpen.size();
    const qsizetype gt = Text.indexOf(QLatin1Char('>'), attrStart);
    if (gt < 0)
        return false;
    const qsizetype end = Text.indexOf(kTableClose, gt + 1);
    if (end < 0)
        return false;
    Pos = end + kTableClose.size();
    const QStringView attributes = Text.mid(attrStart, gt - attrStart);
    const QStringView body = Text.mid(gt + 1, end - gt - 1);
    if (body.trimmed().isEmpty())
        return false;

    // Each search starts where the previous one ended: the attributes must come in this order.
    qsizetype a = 0;
    const QString row = attributeValue(attributes, a, QStringLiteral("row=\""));
    attributeValue(attributes, a, QStringLiteral(" col=\""));
    Table.Name = attributeValue(attributes, a, QStringLiteral(" name=\""));
    const qint32 rowCount = qint32(StrToBigInt(row));

    const QString colnames = GetXmlElement(body, QStringLiteral("colnames"));
    qsizetype c = 0;
    QString name, value;
    while (GetXmlSubElement(colnames, c, name, value)) {
        Table.ColName.append(name);
        Table.ColRName.append(value);
    }
    if (rowCount <= 0) {
        Table.ColName.clear();
        Table.ColRName.clear();
        return true;
    }
    Table.ColCount = qint32(Table.ColName.size());

    // Missing children are padded with empty cells. A real row spells out every cell in at
    // least four characters, so cells beyond one per character of the body come only from a
    // flood of empty rows under many columns, which must not exhaust the memory.
    const qsizetype cellLimit = body.size();
    qsizetype cells = 0;
    qsizetype r = 0;
    for (qint32 i = 0; i < rowCount; ++i) {
        const qsizetype before = r;
        const QString values = GetCutElement(body, r, QStringLiteral("colvalues"));
        if (r == before)
            break;
        cells += Table.ColCount;
        if (cells > cellLimit)
            break;
        QStringList line;
        line.reserve(Table.ColCount);
        qsizetype v = 0;
        while (line.size() < Table.ColCount && GetXmlSubElement(values, v, name, value))
            line.append(value);
        while (line.size() < Table.ColCount)
            line.append(QString());
        Table.Data.append(line);
    }
    Table.RowCount = qint32(Table.Data.size());
    return true;
}
