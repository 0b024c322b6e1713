#pragma once

#include "core/answers/RequestBody.h"

#include <QString>

class QWidget;

// What the user calls the input a value was typed into, for a message about it: a request knows a parameter by its
// wire name ("comment"), the user by the caption beside the input ("Комментарий").

// The caption of an input: its "caption" property when set, the label that names it as its
// buddy, the label beside it or above it in its layout, or the title of a group box it is the only input of; the
// mnemonic mark, a trailing ":" and a required-field "*" left out. Empty when nothing names it.
QString InputCaption(const QWidget* input);
// The label or group box that shows the caption of an input (the "caption" property aside); null when none does.
// A check box or radio button may stand as the caption of the input it enables.
QWidget* InputCaptionWidget(const QWidget* input);
// The caption a label, group box or button shows, cleaned as InputCaption cleans it.
QString CaptionText(const QWidget* captionWidget);

// The text an input holds: a line, a multi-line text, or a drop-down's chosen entry (empty when none is; an
// editable drop-down's typed text).
QString InputText(const QWidget* input);

// The caption of the one shown input, in the active dialog or else any shown window, whose text holds `character`,
// preferring the one whose text is `value`; empty when there is none or it cannot be told which.
QString ShownInputCaption(const QString& value, const QString& character);

// The refusal of a character that code page 1251 lacks in one of the caller's `params`, naming the input as the
// window shows it (ShownInputCaption), or the parameter where no shown input holds it; empty when `refused` is no
// such refusal (nothing refused, or a name the channel adds itself). Whatever road sent the request (the session
// channel, a worker's, the registration's), the text is made here, on the user-interface thread.
QString InputRefusalText(const IHybridArrayPtr& params, const TRefusedCharacter& refused);

// The property a loader sets on a list it fills in the background, holding what an accept that needs the list says
// until the items arrive ("Список счетов ещё загружается").
inline constexpr const char* kListLoadingProperty = "listLoading";
