#pragma once

#include "shell/dialogs/AmountField.h"

// What the parameter dialogs of a credit and of a deposit share: the contract's client and the caption of a
// contract type's period.

#include <QString>

class QFormLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

// The contract's client: its ID (15 digits at most) with the subdealer picker beside it, and its name.
struct TContractClient
{
    TAmountField* Id = nullptr;
    QToolButton* Pick = nullptr;
    QLabel* Name = nullptr;
};

// The rows "ID клиента:" and "Название клиента:" added to `form`, their controls ("edtIDClient",
// "btnPickClient", "lblClientNameVal") made over `parent`.
TContractClient AddContractClientRows(QFormLayout* form, QWidget* parent);

// The subdealer picker: the chosen ID into the field and the name, on one line, into the label; nothing changes
// when the picker is left without a choice.
void PickContractClient(const TContractClient& client, QWidget* parent);

// The caption of the period type `code` from the period types the local data keeps for `cmd` (empty for a code
// it does not list); false after the error box when the list cannot be had.
bool PeriodTypeCaption(const QString& cmd, const QString& code, QString& caption);
