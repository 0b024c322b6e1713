#pragma once

#include <QString>
#include <QtGlobal>

// A size limit as a refusal names it: whole megabytes as such, anything else in bytes.
inline QString SizeLimitText(qint64 bytes)
{
    constexpr qint64 mb = 1 << 20;
    return bytes % mb == 0 ? QString::number(bytes / mb) + QStringLiteral(" МБ")
                           : QString::number(bytes) + QStringLiteral(" байт");
}
