#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// What the payout dialogs share.

// The bold, larger heading at the top of a dialog.
QLabel* NewPayoutHeader(const QString& text, QWidget* parent);

// The user's accounts of every status, loaded in the background; a failure is only written to the program log.
void LoadUserAccounts(QComboBox* combo);

// Row n (from 0) of a requisites panel: the caption 8 pixels in at n × 24 + 10 from the top, and an edit from
// `editLeft`, 2 pixels higher, ending 8 pixels before the panel's right edge. The panel's height for rows 0 to n is
// RequisitePanelHeight(n).
QLineEdit* AddRequisiteRow(QWidget* panel, int n, const QString& caption, int editLeft);
int RequisitePanelHeight(int lastRow);

// Runs a handler of a dialog: the older path's silent abort ends it quietly, any other error is shown.
void GuardedCall(const std::function<void()>& handler);

// The answer's status 2 with result 0.
template <typename Answer>
bool Succeeded(const Answer& answer)
{
    return answer && answer->status == 2 && answer->result == 0;
}
