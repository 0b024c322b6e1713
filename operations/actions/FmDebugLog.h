#pragma once

#include <QString>

class QWidget;

// The gateway exchange log of one operation, one tab per processing step; always false.
bool GetDebugLog(const QString& FTransact, QWidget* parent = nullptr);
