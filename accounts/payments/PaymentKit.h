#pragma once

#include "core/OlderCMD.h"
#include "shell/OrderInput.h"

#include <QString>

#include <initializer_list>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QWidget;

// The bold, slightly larger caption ("lblHeader") at the top of the payment and registration dialogs.
QLabel* NewDialogHeader(const QString& text, QWidget* parent);

// The user's own accounts into `combo`. A failed load is only written to the main log: the dialog still opens,
// with the box empty.
void LoadOwnAccounts(QComboBox* combo);

// "auto_rate" of a payment: whether the server converts the currency by itself (0 without a session).
QString AutoRateText();

// The protected-deal inputs of a transfer: the switch, and in a box that follows it the code with its generator
// (10 distinct letters and digits) and the days the recipient has to collect the money (3 at first).
struct TProtectDeal
{
    QCheckBox* check = nullptr;
    QGroupBox* box = nullptr;
    QLineEdit* code = nullptr;
    QToolButton* generate = nullptr;
    QSpinBox* days = nullptr;

    // "protect", "protect_code" and "protect_day", in that order.
    void AddFields(uCMD_::TFormFields& fields) const;
};

// Made over `parent` with the captions of the box's two rows and the longest term. The switch, the box and the
// code are named "chkProtect", "gbProtect" and "edtProtectCode"; the dialog names the generator and the days
// and places the switch and the box.
TProtectDeal NewProtectDeal(QWidget* parent, const QString& codeCaption, const QString& daysCaption, int maxDays);
