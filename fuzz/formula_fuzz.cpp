// Compile-and-compute of arbitrary formula texts under every switch combination.
// The first byte picks the switches; run with -dict=fuzz/formula.dict to reach the functions.
#include "users/formula/ArtFormula.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no switch byte: data[0] would read past its end and size - 1 below would
    // wrap round.
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    TArtFormula f;
    f.SetExternGetVar(flags & 1);
    f.SetUnQuotedString(flags & 2);
    f.SetNoLeadZero(flags & 4);
    f.SetZeroEmptyString(flags & 8);
    f.SetCaseSensitive(flags & 16);
    // Bit 32 is inverted, so a zero first byte leaves this switch on and the others off.
    f.SetCaseSensitiveString(!(flags & 32));
    f.SetTestUsedVars(flags & 128);
    f.SetStepLimit(200000);
    // A fixed clock and a fixed random number make the same input give the same result on every
    // run.
    f.SetClock([] { return QDateTime(QDate(2026, 12, 15), QTime(4, 30)); });
    f.SetRandom([] { return 0.5; });
    f.SetOnGetVarValue([](const QString& name, int index, QString& value, bool) {
        static const char* const values[] = {"", "5", "9.5", "abc", "-1,25e3", "\xD0\x96\xD1\x83\xD0\xBA", "1e308"};
        // The cast to size_t keeps the remainder within 0..6 even for a negative sum; "ab" with
        // index 1 gives 3, "abc".
        value = QString::fromUtf8(values[size_t(name.size() + index) % 7]);
    });
    if (flags & 64)
        f.SetOnGetVarsCount([](const QString& name, int& count, bool) { count = int(name.size() % 4); });

    QStringList values{"1", "x"};
    try {
        f.ComputeStr(text, values, {"p", "q"});
    } catch (const FormulaError&) {
    }
    return 0;
}
