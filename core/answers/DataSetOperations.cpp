/*
 * Converts table cells to and from text, and breaks such text into lines and items. On the way out
 * CellToCSVText turns a cell into text by its column type and CommaTextJoin puts items on one
 * line, quoting where needed. On the way in SplitCSVFileLines cuts the content at line breaks
 * outside quotes, CommaTextSplit undoes the joining and CSVTextToCell rebuilds a typed value or
 * throws std::runtime_error. The functions share no state, so the column type and the encodeStream
 * flag must be the same in both directions.
 */
#include "core/answers/DataSetOperations.h"

#include "core/text/TextUtils.h"
#include "core/text/VariantText.h"
#include "platform/Codepage.h"
#include "platform/Variant.h"

#include <charconv>
#include <stdexcept>

QString CommaTextJoin(const QStringList& items)
{
    // A lone empty item needs visible quotes, because an empty result already stands for an empty
    // list.
    if (items.size() == 1 && items.at(0).isEmpty())
        return QStringLiteral("\"\"");
    QString out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        const QString& s = items.at(i);
        bool quote = false;
        // Blanks force quotes as well as commas do, since CommaTextSplit also ends an unquoted
        // item at a blank: a b would come back as two items.
        for (const QChar c : s)
            if (c.unicode() <= 32 || c == QLatin1Char('"') || c == QLatin1Char(',')) {
                quote = true;
                break;
            }
        if (!quote) {
            out += s;
            continue;
        }
        out += QLatin1Char('"');
        // A quote inside the item is doubled, so a"b is written as "a""b".
        for (const QChar c : s) {
            if (c == QLatin1Char('"'))
                out += QLatin1Char('"');
            out += c;
        }
        out += QLatin1Char('"');
    }
    return out;
}

QStringList CommaTextSplit(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype p = 0;
    // NUL is kept out of the blanks so that the check at the end of the loop can stop on it; an
    // unquoted item does not move past a NUL either.
    auto isBlank = [&](qsizetype i) { return i < n && text.at(i).unicode() >= 1 && text.at(i).unicode() <= 32; };
    while (isBlank(p))
        ++p;
    while (p < n) {
        QString s;
        if (text.at(p) == QLatin1Char('"')) {
            ++p;
            // Inside quotes everything is taken literally, line breaks included; without a closing
            // quote the item runs to the end of the text.
            while (p < n) {
                if (text.at(p) == QLatin1Char('"')) {
                    if (p + 1 < n && text.at(p + 1) == QLatin1Char('"')) {
                        s += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += text.at(p++);
            }
        } else {
            const qsizetype start = p;
            while (p < n && text.at(p).unicode() > 32 && text.at(p) != QLatin1Char(','))
                ++p;
            s = text.mid(start, p - start);
        }
        items.append(s);
        while (isBlank(p))
            ++p;
        // The comma is optional after an item, so blanks alone also separate. A comma as the very
        // last character adds an empty item: "a," gives a and an empty text, while "a, " with a
        // blank after the comma gives only a.
        if (p < n && text.at(p) == QLatin1Char(',')) {
            if (p + 1 == n)
                items.append(QString());
            do
                ++p;
            while (isBlank(p));
        } else if (p < n && text.at(p).unicode() == 0) {
            break; // a NUL ends the text, as it ends a C string
        }
    }
    return items;
}

QStringList SplitCSVFileLines(const QString& content)
{
    QStringList lines;
    QString line;
    bool quoted = false;
    for (qsizetype i = 0; i < content.size(); ++i) {
        const QChar c = content.at(i);
        // A doubled quote flips the flag twice and leaves it as it was, so escaped quotes need no
        // case of their own.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char('\r') || c == QLatin1Char('\n'))) {
            // CR LF counts as one break; otherwise each Windows line end would add an empty line.
            if (c == QLatin1Char('\r') && i + 1 < content.size() && content.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines.append(line);
            line.clear();
            continue;
        }
        line += c;
    }
    // Empty lines between breaks are kept, but a final break adds none: "a", CR LF gives one line.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

QString CellToCSVText(const QVariant& cell, TColumnItemType type, bool encodeStream)
{
    switch (type) {
    case ctNumeric:
        if (Variant::isUnassigned(cell) || Variant::isNull(cell))
            return QString();
        if (VarIsText(cell))
            return cell.toString();
        // The decimal point is fixed, because CSVTextToCell parses numbers with a point whatever
        // the locale.
        return FloatToStrGeneral(Variant::isCurrency(cell) ? cell.value<Currency>().toDouble() : cell.toDouble(),
                                 QLatin1Char('.'), 15);
    case ctStream: {
        if (cell.metaType().id() != QMetaType::QByteArray)
            return VarToStr(cell);
        if (encodeStream)
            return QString::fromLatin1(cell.toByteArray().toBase64());
        return VariantArrayToString(cell);
    }
    default:
        return VarToStr(cell);
    }
}

QVariant CSVTextToCell(const QString& text, TColumnItemType type, bool encodeStream)
{
    switch (type) {
    case ctInteger: {
        bool ok = false;
        const qlonglong v = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw std::runtime_error("'" + text.toStdString() + "' не является целым числом");
        // Values that fit 32 bits become int and larger ones qlonglong: 2147483647 is an int,
        // 2147483648 is not.
        if (v >= INT32_MIN && v <= INT32_MAX)
            return QVariant(int(v));
        return QVariant(v);
    }
    case ctNumeric: {
        if (text.isEmpty())
            return QVariant();
        const QByteArray b = text.trimmed().toLatin1();
        double d = 0;
        const char* first = b.constData();
        // std::from_chars does not accept a leading plus, so it is stepped over by hand.
        const char* last = first + b.size();
        if (first != last && *first == '+')
            ++first;
        const auto r = std::from_chars(first, last, d);
        // Parsing must reach the end of the text, so "1.5x" and "1,5" are refused instead of being
        // read as a shorter number.
        if (b.isEmpty() || r.ec != std::errc() || r.ptr != last)
            throw std::runtime_error("'" + text.toStdString() + "' не является числом");
        return QVariant(d);
    }
    case ctStream:
        if (encodeStream) {
            const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                throw std::runtime_error("'" + text.toStdString() + "' не является текстом Base64");
            return QVariant(*decoded);
        }
        {
            // The cell is the text's 1251 bytes: a character without one would be stored as "?".
            const QString character = Cp1251::firstUnencodable(QString(text).remove(QChar::ReplacementCharacter));
            if (!character.isEmpty())
                throw std::runtime_error(
                    Cp1251::unencodableText(QStringLiteral("Ячейка двоичного столбца"), character).toStdString());
        }
        // U+FFFD was left out of the check above because this call turns it into byte 0x98.
        return StringToVariantArray(text);
    case ctBoolean:
        if (text.isEmpty())
            return QVariant();
        if (SameText(text, QStringLiteral("True")))
            return QVariant(true);
        if (SameText(text, QStringLiteral("False")))
            return QVariant(false);
        throw std::runtime_error("'" + text.toStdString() + "' не является логическим значением");
    case ctNull:
        return Variant::null();
    case ctNone:
    case ctText:
    default:
        // Empty text stays an empty text here, whereas numeric and Boolean columns read it as an
        // unassigned value.
        return QVariant(text);
    }
}

QString VariantArrayToString(const QVariant& bytes)
{
    if (bytes.metaType().id() != QMetaType::QByteArray)
        return QString();
    return Cp1251::toUnicode(bytes.toByteArray());
}

QVariant StringToVariantArray(const QString& text)
{
    // The one byte 1251 leaves undefined (0x98) is read as U+FFFD: it is given back, so that bytes written as text
    // and read again are the same bytes.
    QByteArray bytes = Cp1251::fromUnicodeLossy(text);
    // Position i in the text points at byte i only when there is one byte per UTF-16 unit, hence
    // the size comparison before patching.
    if (text.contains(QChar::ReplacementCharacter) && bytes.size() == text.size())
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i) == QChar::ReplacementCharacter)
                bytes[i] = char(0x98);
    return QVariant(bytes);
}
