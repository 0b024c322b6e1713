#pragma once

#include <QString>

class QWidget;

// Builds the regulator notice for the operations (numbers joined by ",") and saves the file; always false.
bool GetTransactNotice(const QString& FTransactNum, QWidget* parent = nullptr);
