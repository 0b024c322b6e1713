/*
 * Splits at each comma and drops blank pieces: " a,, b c" gives "a" and "b c".
 */
#include "core/text/CommaList.h"

QStringList SplitCommaList(const QString& text)
{
    QStringList out;
    for (const QString& item : text.split(QLatin1Char(','))) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            out.append(trimmed);
    }
    return out;
}
