#pragma once

#include <QString>

#include <array>

// The program's version, fixed at build time.
#ifndef BREVANTO_VERSION
#define BREVANTO_VERSION "1.0.0.1"
#endif

// The four numbers of a dotted version text; missing or unreadable parts are 0.
std::array<int, 4> ParseVersion(const QString& text);
// "Версия: %d.%d.%d.%d", as the splash window and the about box show it.
QString VersionText(const std::array<int, 4>& version);
// The text of this build's version.
QString ProgramVersionText();
