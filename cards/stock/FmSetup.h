#pragma once

#include "shell/dialogs/OneCommandDialog.h"

#include <QString>

class QComboBox;
class QPushButton;

// "Установка статуса карт": the status of one card or several at once, from the server's list of the statuses
// an administrator may set.
class TFmSetup : public TOneCommandDialog
{
    Q_OBJECT
public:
    TFmSetup(const QString& cardNumbers, QWidget* parent = nullptr);

    // The statuses "getlist_varnel_card_state": none chosen afterwards; a failure is shown, the list stays empty.
    void LoadStatuses();
    void btnOkClick();

    const QString& FListCards() const { return FCards; }

    QComboBox* cbStatus = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString FCards;
};
