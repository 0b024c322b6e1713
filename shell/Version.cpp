/*
 * Turns a dotted version text into four numbers, and four numbers into the caption for the user.
 */
#include "shell/Version.h"

#include <QStringList>

std::array<int, 4> ParseVersion(const QString& text)
{
    std::array<int, 4> out{0, 0, 0, 0};
    const QStringList parts = text.split(QLatin1Char('.'));
    // Parts after the fourth are dropped and unreadable ones become 0: "2.5.x" gives 2, 5, 0, 0.
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        out[size_t(i)] = parts.at(i).trimmed().toInt();
    return out;
}

QString VersionText(const std::array<int, 4>& version)
{
    return QStringLiteral("Версия: %1.%2.%3.%4").arg(version[0]).arg(version[1]).arg(version[2]).arg(version[3]);
}

QString ProgramVersionText()
{
    return VersionText(ParseVersion(QStringLiteral(BREVANTO_VERSION)));
}
