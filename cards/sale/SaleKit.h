#pragma once

#include "core/channel/OlderCMD.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QWidget;

// What the card-sale, cheque and gift-card dialogs share.
namespace cardsale {

// Sends a change command on the older path and shows its result text: the information box when the server
// took it, the error box when it refused. Nothing comes back when the delivery failed (the path showed why).
uCMD_::TResultCMDPtr SendShowingResult(const uCMD_::TFormFields& fields, const QString& command);

// An edit that takes digits only.
void DigitsOnly(QLineEdit* edit);
// An edit whose letters are turned to upper case as they are typed.
void UpperCase(QLineEdit* edit);

// A price as the server sends it shown as a whole number, rounded, with a negative one in parentheses ("1 235",
// "(150)"); a text that does not read as an amount is shown as it came.
QString WholePriceText(const QString& wire);

} // namespace cardsale
