// Any text as a request value: the body either carries every character, as itself or, in an XML document, as its
// character reference, or the request is refused with a message and nothing goes out. No character becomes "?".
#include "core/answers/RequestBody.h"
#include "platform/Codepage.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    IHybridArrayPtr bag = CreateHybridArray();
    bag->SetItems(QStringLiteral("v"), text);
    QByteArray body;
    QString refusal;
    if (!RequestBody(bag, body, refusal)) {
        Check(!refusal.isEmpty());
        Check(body.isEmpty());
        Check(!Cp1251::canEncode(text));
        return 0;
    }
    Check(body.startsWith("v="));
    const QString sent = Cp1251::toUnicode(QByteArray::fromPercentEncoding(body.mid(2)));
    if (Cp1251::canEncode(text))
        Check(sent == text);
    else
        Check(sent == Cp1251::withCharacterReferences(text) && text.trimmed().startsWith(QLatin1Char('<')));
    Check(sent.count(QLatin1Char('?')) == text.count(QLatin1Char('?')));
    return 0;
}
