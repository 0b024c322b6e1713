#pragma once

#include "core/answers/HybridArray.h"

#include <QList>
#include <QString>

// The request body the channel sends: HybridArrayToStringURLEncodeFormated's form, but no character is lost on
// the way. In a value that is an XML document each character without a 1251 byte goes as its character
// reference, which the server's reader turns back into it; any other name or value holding such a character
// refuses the whole request. False then, with `body` empty and `refusal` naming the field and the character.
// The body is written once, in a buffer of its final size: a file's bytes are encoded straight into it.
bool RequestBody(const IHybridArrayPtr& bag, QByteArray& body, QString& refusal, int decimals = 2,
                 QChar decimalSeparator = QLatin1Char('.'));

// A form body as it goes out: names and short values encoded at once, each byte value (a file, a document) kept
// as it is, shared with its caller, and URL-encoded piece by piece while it is read, so that a large value is
// never held a second time as its encoded form.
class TFormBody
{
public:
    qint64 Size() const { return FSize; }
    // Starts the reading over, for a second send of the same body.
    void Rewind();
    // Up to `room` bytes of the body from where the reading stands; 0 at its end. `room` of 3 or more always
    // takes at least one byte while any is left.
    qsizetype Read(char* out, qsizetype room);
    // The whole body in one buffer.
    QByteArray Bytes() const;

    void AddEncoded(const QByteArray& encoded);
    void AddToEncode(const QByteArray& bytes);

private:
    struct TPart
    {
        QByteArray bytes;
        bool encode = false;
    };
    QList<TPart> FParts;
    qint64 FSize = 0;
    qsizetype FPart = 0, FOffset = 0;
};

// RequestBody's form as parts to read while sending; the same refusals.
bool RequestFormBody(const IHybridArrayPtr& bag, TFormBody& body, QString& refusal, int decimals = 2,
                     QChar decimalSeparator = QLatin1Char('.'));

// The text a value goes out as in 1251: itself when 1251 holds every character, its character-reference form
// when it is an XML document that reads back the same with them; false otherwise, with `character` the first
// character 1251 cannot hold.
bool RequestText1251(const QString& text, QString& sent, QString& character);

// The message of a request refused for a character: names the field and the character with its code.
QString UnencodableCharacterMessage(const QString& field, const QString& character);

// The first parameter of `bag` that RequestBody would refuse for a character: its name, its text and the
// character. False when every name and text value can go.
bool FirstUnsendableCharacter(const IHybridArrayPtr& bag, QString& field, QString& value, QString& character);
