#pragma once

#include <QString>

class QWidget;

// Asks for one line that must not be seen while typed (a password) in the one-value input dialog, its
// characters hidden, shown through ExecModal. False when cancelled; `value` is set only on OK.
bool InputSecret(const QString& title, const QString& prompt, QString& value, QWidget* parent = nullptr);
