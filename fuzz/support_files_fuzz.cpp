// Names and avatars the support correspondence receives: whatever the server sends, the safe form of a file name
// we write under is one plain component (no separators, no "." or "..", no drive colon or control characters), and a
// passport line either normalises to digits or is refused with a message.
#include "fuzz/FuzzCheck.h"
#include "access/support/SupportModel.h"

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

namespace {

void CheckPlainName(const QString& name)
{
    Check(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."));
    for (const QChar c : name)
        Check(c != u'/' && c != u'\\' && c != u':' && c.category() != QChar::Other_Control);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = support::Utf8OrAsIs(bytes);
    CheckPlainName(support::SafeFileName(text, QStringLiteral("attachment")));

    QByteArray picture;
    QString fileName;
    // The avatar's name comes back as sent; it is written only under its safe form.
    if (support::DecodeAvatar(text, picture, fileName)) {
        Check(!picture.isEmpty());
        CheckPlainName(support::SafeFileName(fileName, QStringLiteral("avatar.png")));
    }

    QString normalised, error;
    if (support::PrepairData(text, normalised, error)) {
        for (const QChar c : normalised)
            Check(c.isDigit() || c == u' ');
    } else {
        Check(!error.isEmpty());
    }
    return 0;
}
