#pragma once

#include "core/channel/OlderCMD.h"

#include <QString>

#include <initializer_list>

class QWidget;

// What the entry dialogs of the older kind share: an order that keeps the dialog's input when it is refused,
// and their input checks as one ordered list of rules.

// Sends an order the user confirmed with a button. Nothing comes back when there is no session, when the
// delivery failed (the command path showed why) or when the server refused (its text is shown as an error here):
// the dialog then keeps its input for another try. The answer comes back only when the server took the order.
uCMD_::TResultCMDPtr SendOrder(const uCMD_::TFormFields& fields, const QString& command);

// One check of a dialog's input: when it failed, the language message `message` is shown and `focus` gets
// the focus.
struct TInputRule
{
    bool failed;
    const char* message;
    QWidget* focus;
};

// Only the first failed rule speaks: the error box with its message, the focus on its control (its page of tabs
// brought forward). True when one failed. An input left empty is not a rule here: the required mark refuses it.
bool InputRuleFailed(std::initializer_list<TInputRule> rules);
