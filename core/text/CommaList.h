#pragma once

#include <QString>
#include <QStringList>

// The entries of a comma list, trimmed, empty ones skipped (names of points hold blanks, so blanks inside an
// entry stay).
QStringList SplitCommaList(const QString& text);
