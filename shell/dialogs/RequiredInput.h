#pragma once

#include "core/service/FieldCaption.h"

#include <QString>

class QWidget;

// What a screen marks required ("*") or sized ("15 цифр") is checked before anything is sent: the input left
// empty or malformed is named in a warning, the focus goes to it, and the caller sends nothing. The screen's
// other input stays as the user typed it.

// True when `input` holds more than blanks; otherwise the warning "Заполните поле "<caption>"."
bool RequireFilled(QWidget* input, const QString& caption);
// True when `input` holds exactly `digits` digits (or nothing, when `optional`); otherwise the warning
// "Поле "<caption>" должно содержать <digits> цифр.".
bool RequireDigits(QWidget* input, const QString& caption, int digits, bool optional = false);

class QLineEdit;
// A telephone number is typed as people write one: digits, "+", blanks, "-" and brackets; a letter or any
// other sign is not taken, typed or pasted. A search field may keep the wildcards "%" and "?" besides.
void SetPhoneInput(QLineEdit* edit, bool wildcards = false);
