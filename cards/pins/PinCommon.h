#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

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

// Whether an amount in the wire form is above zero.
bool Positive(const QString& wire);

// The value of the chosen item; empty without one.
QString Value(const QComboBox* combo);
// The list made to hold exactly one item, chosen.
void SetOne(QComboBox* combo, const QString& text, const QString& value);

QPushButton* Button(QWidget* parent, const char* name, const QString& caption);
// The narrow "..." button that opens a picker beside its list.
QPushButton* PickerButton(QWidget* parent, const char* name);
// A box for amounts with two decimals, preset "0,00", or for whole numbers, which may stay empty; `caption`
// names it in its refusals.
TAmountField* AmountEdit(QWidget* parent, const char* name, const QString& caption);
TAmountField* NumberEdit(QWidget* parent, const char* name, const QString& caption);

// The loads' lists filled at opening: the shops of the settings' country and the user's accounts; then the
// language file over `form`.
void FillShopsAndAccounts(QWidget* form, QComboBox* shops, QComboBox* accounts);

// A change command's answer told the way the older screens tell it: the result text in an information box on
// success, in the error box on a refusal. True on success.
bool ReportAnswer(const uCMD_::TResultCMD& answer);

} // namespace pins
