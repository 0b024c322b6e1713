#pragma once

#include <QString>

class QWidget;

// Moves a payment to another gateway or marks a payment in processing successful; true when either succeeded.
bool GetDataFromReHow(const QString& FTransact, QWidget* parent = nullptr);
