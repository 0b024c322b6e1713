#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QWidget;

// What the payment, voucher and card-sale dialogs share.

// The bold, slightly larger caption ("lblHeader") at the top of the payment and registration dialogs.
QLabel* NewDialogHeader(const QString& text, QWidget* parent);

// The user's own accounts into `combo`, filled in the background. The combo is marked required: until the
// accounts arrive the accept refuses with "Список счетов ещё загружается", and with no account chosen it names
// the combo. A failed load is only written to the main log: the dialog still opens, with the box empty.
void LoadOwnAccounts(QComboBox* combo);

// "auto_rate" of a payment: whether the server converts the currency by itself (0 without a session).
QString AutoRateText();
