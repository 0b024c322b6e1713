/*
 * Sets the amount separator, the C library's number form and Qt's default locale together.
 */
#include "core/text/ProgramLocale.h"

#include "core/text/TextUtils.h"

#include <clocale>

QLocale ProgramLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

void ApplyProgramLocale()
{
    InitGSxBigInt();
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(ProgramLocale());
}
