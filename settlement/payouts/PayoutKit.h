#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QWidget;

// What the payout dialogs share.

// The bold, larger heading at the top of a dialog.
QLabel* NewPayoutHeader(const QString& text, QWidget* parent);

// The user's accounts of every status, loaded in the background; a failure is only written to the program log.
void LoadUserAccounts(QComboBox* combo);

// Runs a handler of a dialog: the older path's silent abort ends it quietly, any other error is shown.
void GuardedCall(const std::function<void()>& handler);

// The answer's status 2 with result 0.
template <typename Answer>
bool Succeeded(const Answer& answer)
{
    return answer && answer->status == 2 && answer->result == 0;
}
