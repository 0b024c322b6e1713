#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// A text kept in several languages: a JSON object keyed by language codes ("ru", "en"), as payment
// forms, their fields and news carry them. Keys are matched ignoring letter case; a language without
// an entry reads as an empty text.
class TMultiLangText
{
public:
    TMultiLangText() = default;
    // An object with an empty text for each of `languages` (lowered).
    static TMultiLangText WithLanguages(const QStringList& languages);
    // The object of a JSON text; an empty text gives an empty object. False with the reason for text
    // that is not a JSON object (the object is then left empty).
    bool Parse(const QString& json, QString& error);
    // Parse without the reason: anything unreadable gives an empty object.
    static TMultiLangText FromJson(const QString& json);

    bool IsEmpty() const { return FObject.isEmpty(); }
    bool HasLanguage(const QString& language) const;
    // The entry of the language, empty when there is none.
    QString Text(const QString& language) const;
    // Replaces the entry of the language (whatever the case of its key), or adds it under the
    // lowered code.
    void SetText(const QString& language, const QString& text);
    QStringList Languages() const { return FObject.keys(); }

    // Compact JSON with every character as itself: the writer's Unicode escapes are turned back into
    // characters, while the escapes of the quotation mark, the backslash and the control characters
    // stay as written.
    QString ToJson() const;

private:
    QString keyOf(const QString& language) const;
    QJsonObject FObject;
};

// JSON text with its "\uXXXX" escapes turned into characters, except those of control characters
// (below U+0020), which would break the JSON if written raw. A doubled backslash is an escaped
// backslash and the "u" after it is plain text.
QString DecodeJsonUnicodeEscapes(const QString& json);

// What a grid cell shows in `language`: a text holding "{" and "}" is read as a multilingual object
// and gives that language's entry; any other text is shown as it is.
QString ShownText(const QString& cell, const QString& language);
