#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
class QWidget;

// What the payout dialogs share beyond the shell's dialog kit.

// Row n (from 0) of a requisites panel: the caption 8 pixels in at n × 24 + 10 from the top, and an edit from
// `editLeft`, 2 pixels higher, ending 8 pixels before the panel's right edge. The panel's height for rows 0 to n is
// RequisitePanelHeight(n).
QLineEdit* AddRequisiteRow(QWidget* panel, int n, const QString& caption, int editLeft);
int RequisitePanelHeight(int lastRow);
// Refills a requisites panel: the previous rows freed, one row per caption in order, and the panel as high as
// its rows; without rows it becomes `emptyHeight` high, or keeps its height when that is negative.
QList<QLineEdit*> FillRequisitePanel(QWidget* panel, const QStringList& captions, int editLeft, int emptyHeight);

// The answer's status 2 with result 0.
template <typename Answer>
bool Succeeded(const Answer& answer)
{
    return answer && answer->status == 2 && answer->result == 0;
}
