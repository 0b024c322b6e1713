#pragma once

#include <QDateTime>
#include <QString>

// A date as the server writes it in a text: "yyyy-MM-dd", optionally a blank and "hh:mm" or "hh:mm:ss" (surrounding
// blanks ignored). True with the value, and in `hasTime` whether the text had a time.
bool ReadWireDate(const QString& text, QDateTime& value, bool* hasTime = nullptr);
// Such a text shown "dd.MM.yyyy", with " hh:mm:ss" when the server wrote a time; any other text comes back as it is.
QString WireDateShown(const QString& text);
