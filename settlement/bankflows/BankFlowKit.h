#pragma once

#include "core/channel/OlderCMD.h"
#include "platform/Currency.h"

#include <QString>

class QComboBox;
class QHBoxLayout;
class QToolButton;
class QWidget;

// What the bank and gateway screens share: the centre's own bank accounts with their refresh and dictionary
// buttons, the gateways and the service providers, and the number texts of the reports.
namespace bankflows {

// The own bank accounts row: the list, "Обновить список банковских счетов" and "..." ("Список банков").
struct TBankAccountRow
{
    QComboBox* combo = nullptr;
    QToolButton* refresh = nullptr;
    QToolButton* dictionary = nullptr;
    QHBoxLayout* layout = nullptr;
};
// Made over `parent` and filled (`addAll`: "==ВСЕ==" with "-1" first and chosen; otherwise nothing chosen).
TBankAccountRow NewBankAccountRow(QWidget* parent, bool addAll);

// The gateways of "adm_getlist_how" ("out" = "1"): text "name", value "num"; with `addAll` the "all" entry
// first and chosen. A refusal shows its text and ends the caller (the older path's silent abort).
void LoadGateways(QComboBox* combo, bool addAll);
// "adm_getlist_provider", with the result checked.
uCMD_::TResultCMDPtr LoadProviders();
// "ID: <id>, счет: <zenk> (<balance> <curr>)" of one provider row.
QString ProviderDetails(const uCMD_::TResultFields& providers, int row);

// The text of a figure as the reports write it: the general number form (no trailing zeros, no grouping)
// with the local decimal separator.
QString GeneralNumber(Currency value);
// Rounded to the hundredth, a half to the even one.
Currency RoundHalfEven(Currency value);

} // namespace bankflows
