#pragma once

#include <QString>

class QWidget;

// Completes one operation by hand: sends the operator's success flag, result, comment and completion time.
// True when the completion was sent and accepted.
bool GetDlgStatus(const QString& FTransact, QWidget* parent = nullptr);
