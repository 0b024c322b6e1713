#pragma once

#include "core/channel/OlderCMD.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

// What the PIN screens share: the country they ask the server about, amounts and numbers as the server takes
// them, and the small controls they are built of.
namespace pins {

// The settings' country code; 643 while none is set.
QString Country();

// An amount as typed, for the server: group separators and blanks removed, the decimal separator as ".".
QString AmountForServer(const QString& typed);
// A typed amount read as a number (0 when it does not read).
double AmountValue(const QString& typed);
// A received amount with "." shown with the program's decimal separator.
QString AmountShown(const QString& received);

// The value of the chosen item; empty without one.
QString Value(const QComboBox* combo);
// The list made to hold exactly one item, chosen.
void SetOne(QComboBox* combo, const QString& text, const QString& value);

QPushButton* Button(QWidget* parent, const char* name, const QString& caption);
// The narrow "..." button that opens a picker beside its list.
QPushButton* PickerButton(QWidget* parent, const char* name);
// A box for amounts with two decimals, or for whole numbers.
QLineEdit* AmountEdit(QWidget* parent, const char* name);
QLineEdit* NumberEdit(QWidget* parent, const char* name);

// The loads' lists filled at opening: the shops of the settings' country and the user's accounts; then the
// language file over `form`.
void FillShopsAndAccounts(QWidget* form, QComboBox* shops, QComboBox* accounts);

// A change command's answer told the way the older screens tell it: the result text in an information box on
// success, in the error box on a refusal. True on success.
bool ReportAnswer(const uCMD_::TResultCMD& answer);

} // namespace pins
