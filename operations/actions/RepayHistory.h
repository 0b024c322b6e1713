#pragma once

#include <QString>

class QWidget;

// The re-postings of a payment; the window has no OK, so the result is false whenever it was shown.
bool LoadRePayHistory(const QString& FTransact, QWidget* parent = nullptr);
