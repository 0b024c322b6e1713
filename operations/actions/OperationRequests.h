#pragma once

// The one-request actions on an operation that the lists start: each sends its command for one
// transaction number through the service object and gives back the text to show.

#include <QString>

namespace operations {

// "repay_momental_quick": the payment posted again at once with its old parameters ("date_pay" now,
// "auto_rate" from the settings, "transact_old"), one try. True on success; `text` is the answer's result
// text then, the error text otherwise.
bool QuickRepay(const QString& transactOld, QString& text);

// "cancel_payment": false with the error text.
bool CancelPayment(const QString& transact, QString& err);

// "request_status_transact": true with the answer's result text, false with the error text.
bool RequestStatusTransact(const QString& transact, QString& resultText, QString& err);

} // namespace operations
