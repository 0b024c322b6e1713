#pragma once

#include "core/answers/HybridArray.h"

#include <QList>
#include <QString>

// A request refused for a character 1251 cannot hold: the field (the name as it goes out), the text that holds
// the character (the value as the body writes it, or the name itself), and the character, a surrogate pair as
// one. All empty when nothing was refused.
struct TRefusedCharacter
{
    QString field;
    QString value;
    QString character;
};

// The request body the channel sends: HybridArrayToStringURLEncodeFormated's form, but no character is lost on
// the way. In a value that is an XML document each character without a 1251 byte goes as its character
// reference, which the server's reader turns back into it; any other name or value holding such a character
// refuses the whole request. False then, with `body` empty, `refusal` naming the field and the character, and
// `refused` (when given) holding them. Each text is converted once, and the refusal comes from that conversion.
// The body is written once, in a buffer of its final size: a file's bytes are encoded straight into it.
bool RequestBody(const IHybridArrayPtr& bag, QByteArray& body, QString& refusal, int decimals = 2,
                 QChar decimalSeparator = QLatin1Char('.'), TRefusedCharacter* refused = nullptr);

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

// RequestBody's form as parts to read while sending; the same refusals. A long text goes in as its 1251 bytes and
// is URL-encoded while it is read, as a file is.
bool RequestFormBody(const IHybridArrayPtr& bag, TFormBody& body, QString& refusal, int decimals = 2,
                     QChar decimalSeparator = QLatin1Char('.'), TRefusedCharacter* refused = nullptr);

// The text a value goes out as in 1251: itself when 1251 holds every character, its character-reference form
// when it is an XML document that reads back the same with them; false otherwise, with `character` the first
// character 1251 cannot hold.
bool RequestText1251(const QString& text, QString& sent, QString& character);

// The message of a request refused for a character: names the field and the character with its code.
QString UnencodableCharacterMessage(const QString& field, const QString& character);
