#pragma once

#include <QString>

class QWidget;

// The one way a typed field refuses what it holds: the error box with `error`, then the field's page of tabs
// brought forward and the focus on the field with its text selected, so the user corrects what they typed
// instead of typing it again.
void RefuseTypedField(QWidget* field, const QString& error);
