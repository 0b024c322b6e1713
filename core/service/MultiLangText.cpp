/*
 * Keeps one text per language in a JSON object and converts it to and from JSON text. Reading and
 * writing an entry both go through keyOf, which finds the stored spelling of a language code.
 * ToJson passes the writer's output through DecodeJsonUnicodeEscapes, and ShownText reads a grid
 * cell through the same class.
 */
#include "core/service/MultiLangText.h"

#include "core/service/ServiceHelpers.h"
#include "platform/ErrorTexts.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

TMultiLangText TMultiLangText::WithLanguages(const QStringList& languages)
{
    // SetText lowers each new code, so "RU" and "ru" in the list end as one entry.
    TMultiLangText t;
    for (const QString& language : languages)
        t.SetText(language, QString());
    return t;
}

bool TMultiLangText::Parse(const QString& json, QString& error)
{
    // Cleared first, so an object that is parsed again never keeps languages of its former text.
    FObject = QJsonObject();
    error.clear();
    if (json.trimmed().isEmpty())
        return true;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = JsonErrorText(parseError);
        return false;
    }
    if (!doc.isObject()) {
        error = QStringLiteral("Текст не является объектом JSON");
        return false;
    }
    FObject = doc.object();
    return true;
}

TMultiLangText TMultiLangText::FromJson(const QString& json)
{
    TMultiLangText t;
    QString error;
    t.Parse(json, error);
    return t;
}

QString TMultiLangText::keyOf(const QString& language) const
{
    // QJsonObject looks keys up by exact case, hence the scan; if two keys differ only in case,
    // the first in key order is used.
    for (auto it = FObject.constBegin(); it != FObject.constEnd(); ++it)
        if (it.key().compare(language, Qt::CaseInsensitive) == 0)
            return it.key();
    // A null string means "no such key"; callers test isNull, since an empty key is still a key.
    return QString();
}

bool TMultiLangText::HasLanguage(const QString& language) const { return !keyOf(language).isNull(); }

QString TMultiLangText::Text(const QString& language) const
{
    const QString key = keyOf(language);
    if (key.isNull())
        return QString();
    // Going through QVariant makes a number or boolean entry readable too: 5 gives "5".
    return FObject.value(key).toVariant().toString();
}

void TMultiLangText::SetText(const QString& language, const QString& text)
{
    const QString key = keyOf(language);
    FObject.insert(key.isNull() ? language.toLower() : key, text);
}

QString TMultiLangText::ToJson() const
{
    return DecodeJsonUnicodeEscapes(QString::fromUtf8(QJsonDocument(FObject).toJson(QJsonDocument::Compact)));
}

namespace {
bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
} // namespace

QString DecodeJsonUnicodeEscapes(const QString& json)
{
    QString out;
    out.reserve(json.size());
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar c = json.at(i);
        if (c != u'\\' || i + 1 >= json.size()) {
            out += c;
            continue;
        }
        const QChar next = json.at(i + 1);
        if (next == u'u' && i + 6 <= json.size()) {
            const QString escape = json.mid(i, 6);
            bool hex = true;
            for (int k = 2; k < 6; ++k)
                hex = hex && isHex(escape.at(k));
            if (hex && escape.mid(2).toInt(nullptr, 16) >= 0x20) {
                out += UTF16Decode(escape);
                i += 5;
                continue;
            }
        }
        // Any other escape (a quote, a backslash, a control character) is copied as it is.
        out += c;
        out += next;
        ++i;
    }
    return out;
}

QString ShownText(const QString& cell, const QString& language)
{
    // A cell with both braces that is not a JSON object shows as empty, not as its raw text.
    if (!cell.contains(u'{') || !cell.contains(u'}'))
        return cell;
    return TMultiLangText::FromJson(cell).Text(language);
}
