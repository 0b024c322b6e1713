#pragma once

// The three small dialogs the card stock list opens for the current card or its owner.

#include <QString>

class QWidget;

namespace cards {

// The status dialog for one card number or several joined by ","; true when a status was set.
bool SetStatusCard(const QString& cardNumbers, QWidget* parent = nullptr);
// The duplicate cards of an owner. No control of the dialog closes it with OK: always false, the changes it
// sent are its effect.
bool ShowRipCards(const QString& ownerId, QWidget* parent = nullptr);
// The change history of one card; closed only with Cancel: always false.
bool GetHistCardState(const QString& cardNumber, QWidget* parent = nullptr);

} // namespace cards
