#pragma once

#include "core/service/FieldCaption.h"

#include <QString>

class QFormLayout;
class QLayout;
class QWidget;

// What a screen marks required ("*") or sized ("15 цифр") is checked before anything is sent: the input left
// empty or malformed is named in the error box, the focus goes to it, and the caller sends nothing. The screen's
// other input stays as the user typed it.

// Marks `input` required, or no longer required: the caption that names it (the label or group box beside or
// above it, or `caption` when given) gets its "*" or loses it, and RequiredFilled refuses the input while it is
// empty. The star is drawn only here, so a caption never promises what the accept does not check: the accept
// asks RequiredFilled after its own checks, and the one-command dialogs' send asks it again before anything
// goes out. Mark an input after it is laid out beside its caption (one marked earlier is named once shown).
void MarkRequired(QWidget* input, bool required = true, QWidget* caption = nullptr);
// The same for the input of a row laid out in a form's field (an amount and its currency, a list and its buttons):
// the first control in `row` that is not a caption or a button.
void MarkRequired(QLayout* row, bool required = true);
// A form row of a required input: the caption, the input beside it, and the mark.
void AddRequiredRow(QFormLayout* form, const QString& caption, QWidget* input);
void AddRequiredRow(QFormLayout* form, const QString& caption, QLayout* row);
// Names a marked input in its refusal where its caption alone does not tell it from another of the window (the
// "Счет" of a posting's debit and the one of its credit): the refusal says `name`, the caption keeps its text.
void SetRequiredName(QWidget* input, const QString& name);
bool IsMarkedRequired(const QWidget* input);
// The caption a refusal of the marked input names, as the window shows it.
QString RequiredCaption(QWidget* input);
// The label or group box that shows the marked input's caption and its star; null when none does.
QWidget* RequiredCaptionWidget(const QWidget* input);

// Whether `input` holds nothing a request could use: blanks, a choice with no item made (a drop-down, a radio
// group, a picker field), or a list still loading.
bool IsEmptyInput(const QWidget* input);

// What every accept asks first: true when each input marked required under `window` that the user can reach
// (shown and enabled) is filled. Otherwise the one refusal: the error box naming the first empty input by its
// caption as shown ("Заполните поле "<caption>"."), or, for a list still loading, the text its loader left
// ("Список счетов ещё загружается"); the focus goes to that input and nothing else changes.
bool RequiredFilled(QWidget* window);

// True when `input` holds more than blanks (IsEmptyInput); otherwise the error box "Заполните поле "<caption>"."
bool RequireFilled(QWidget* input, const QString& caption);
// The same refusal where what is missing is not one input (a list of rows with none added): the error box naming
// `caption`, the focus on `focus` (the button that adds what is missing). Always false.
bool RefuseMissing(QWidget* focus, const QString& caption);
// True when `input` holds exactly `digits` digits (or nothing, when `optional`); otherwise the warning
// "Поле "<caption>" должно содержать <digits> цифр." in the error box.
bool RequireDigits(QWidget* input, const QString& caption, int digits, bool optional = false);

class QLineEdit;
// A telephone number is typed as people write one: digits, "+", blanks, "-" and brackets; a letter or any
// other sign is not taken, typed or pasted. A search field may keep the wildcards "%" and "?" besides.
void SetPhoneInput(QLineEdit* edit, bool wildcards = false);
