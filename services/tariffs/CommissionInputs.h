#pragma once

#include <QString>

class QRadioButton;

// What the commission settings of the tariff plans and of the gateways share.

// What happens when the export commission goes beyond its bound, as three radio buttons: raise the
// commission ("1"), book the loss ("0") or refuse with an error ("2").
struct TExcessChoice
{
    QRadioButton* Up = nullptr;
    QRadioButton* Loss = nullptr;
    QRadioButton* Error = nullptr;

    // Checks the button of a loaded code; no code checks `whenNone` instead, an unknown one changes nothing.
    void Show(const QString& code, QRadioButton* whenNone) const;
    // The code of the checked button ("1" when none of the other two is checked).
    QString Code() const;
};
