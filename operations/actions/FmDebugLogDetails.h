#pragma once

#include <QString>

class QWidget;

// Shows one exchange record formatted by its kind (XML, JSON or HTML); nothing for an empty text. True.
bool PreviewLogDetails(const QString& Text, QWidget* parent = nullptr);
