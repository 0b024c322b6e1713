#pragma once

#include "shell/lists/ListScreen.h"

class QComboBox;
class QLineEdit;

// The card lists picked from by state and card number: "Статус:" ("cbState") over "По номеру карты:"
// ("edtNumber", masks allowed) in the first two columns of the filter grid, and the number in the request.
class TCardNumberListScreen : public TListScreen
{
    Q_OBJECT
public:
    using TListScreen::TListScreen;

    QComboBox* cbState = nullptr;
    QLineEdit* edtNumber = nullptr;

protected:
    // Both filters into the filter grid; the screen adds its own beside them.
    QGridLayout* AddStateAndNumber();
    // "to_number" when a number or mask is typed.
    void AddNumberParam(const IHybridArrayPtr& params) const;
};
