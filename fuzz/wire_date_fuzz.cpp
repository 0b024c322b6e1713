// A server's date text of any characters: the reader of server dates that the grids ask of every text cell never
// fails; what it reads shows as the same day and time, reads back as itself, and any other text shows as it came.
#include "fuzz/FuzzCheck.h"
#include "platform/WireDate.h"

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QDateTime value;
    bool timed = false;
    const QString shown = WireDateShown(text);
    if (!ReadWireDate(text, value, &timed)) {
        Check(shown == text);
        return 0;
    }
    Check(value.isValid());
    Check(shown == value.toString(timed ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : QStringLiteral("dd.MM.yyyy")));
    const QString canonical = value.toString(timed ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    QDateTime again;
    bool timedAgain = false;
    Check(ReadWireDate(canonical, again, &timedAgain) && again == value && timedAgain == timed);
    return 0;
}
