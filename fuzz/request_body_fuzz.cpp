// Any text as a request value: the body either carries every character, as itself or, in an XML document, as its
// character reference, or the request is refused with a message and nothing goes out. No character becomes "?".
#include "fuzz/FuzzCheck.h"
#include "core/answers/RequestBody.h"
#include "core/answers/RequestNumbers.h"
#include "core/text/AmountFormat.h"
#include "platform/Codepage.h"

#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // A number parameter takes the text exactly when it is a wire number, and names the field otherwise.
    static const QRegularExpression wire(QStringLiteral("\\A-?[0-9]+(\\.[0-9]+)?\\z"));
    const bool number = wire.match(text).hasMatch();
    Check(IsWireNumber(text) == number);
    IHybridArrayPtr limit = CreateHybridArray();
    limit->SetItems(QStringLiteral("num_limit"), text);
    QString numberRefusal;
    Check(RequestNumbers::Check(QStringLiteral("getlist_echeck"), limit, numberRefusal) == number);
    Check(numberRefusal.isEmpty() == number && (number || numberRefusal.contains(QStringLiteral("\"Ограничение\""))));

    // The text as it is, and made long enough to go into the body as its bytes, to be encoded while it is read.
    IHybridArrayPtr bag;
    QString refusal;
    for (const QString& value : {text, text + QString(4096, QLatin1Char(' '))}) {
        bag = CreateHybridArray();
        bag->SetItems(QStringLiteral("v"), value);
        QByteArray body;
        TRefusedCharacter refused;
        if (!RequestBody(bag, body, refusal, 2, QLatin1Char('.'), &refused)) {
            Check(!refusal.isEmpty());
            Check(body.isEmpty());
            Check(!Cp1251::canEncode(value));
            Check(refused.field == QLatin1String("v") && refused.value == value && !refused.character.isEmpty()
                  && !Cp1251::canEncode(refused.character) && value.contains(refused.character));
            return 0;
        }
        Check(refused.field.isEmpty() && refused.character.isEmpty());
        Check(body.startsWith("v="));
        const QString sent = Cp1251::toUnicode(QByteArray::fromPercentEncoding(body.mid(2)));
        if (Cp1251::canEncode(value))
            Check(sent == value);
        else
            Check(sent == Cp1251::withCharacterReferences(value) && value.trimmed().startsWith(QLatin1Char('<')));
        Check(sent.count(QLatin1Char('?')) == value.count(QLatin1Char('?')));
    }

    // The body read piece by piece while it is sent is the same body, in any size of piece, and again after a
    // start over; the value goes once more as bytes, as files and documents do.
    bag->SetItems(QStringLiteral("b"), QVariant(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    TFormBody form;
    Check(RequestFormBody(bag, form, refusal));
    const QByteArray whole = form.Bytes();
    Check(form.Size() == whole.size());
    for (const qsizetype room : {qsizetype(3), qsizetype(4), qsizetype(7 + size % 13)}) {
        form.Rewind();
        QByteArray read;
        char piece[32];
        for (qsizetype n; (n = form.Read(piece, room)) > 0;)
            read.append(piece, n);
        Check(read == whole);
    }
    return 0;
}
