/*
 * Ties the names of the card stock's screens and dialogs to the code that opens them, through the
 * registry that Openers() gives. The cards-for-sale picker can be reached in two ways, by its
 * dialog name and through a hook of its own, and both end in the same local function.
 */
#include "cards/stock/StockOpeners.h"

#include "cards/stock/AdmVarnelCardList.h"
#include "cards/stock/AdmVarnelCardOrderList.h"
#include "cards/stock/AdmVarnelCardReestr.h"
#include "cards/stock/CardOperationList.h"
#include "cards/stock/FmGenerateCard2.h"
#include "cards/stock/VarnelCardList.h"
#include "shell/Openers.h"
#include "shell/ScreenOpener.h"

namespace {

bool PickCardsForSale(const QString& status, QString& resultValue, QWidget* parent)
{
    TfmVarnelCardList picker(parent);
    // An empty status leaves the filter as the list set it up. A preset has to come before
    // Execute, which loads the list with the filter as it then stands.
    if (!status.isEmpty())
        picker.SetStatus(status);
    const bool ok = picker.Execute();
    resultValue = picker.ResultValue();
    return ok;
}

} // namespace

void RegisterStockOpeners()
{
    RegisterScreenOf<TfmAdmVarnelCardList>("TfmAdmVarnelCardList");
    RegisterScreenOf<TfmAdmVarnelCardOrderList>("TfmAdmVarnelCardOrderList");
    RegisterScreenOf<TfmCardOperationList>("TfmCardOperationList");
    RegisterScreenOf<TfmAdmVarnelCardReestr>("TfmAdmVarnelCardReestr");
    Openers().RegisterDialog(QStringLiteral("GenerateCard2"),
                             [](QWidget* parent, const TOpenArgs&) { return GenerateCard2Dialog(parent); });
    // The hidden menu item opens the picker without a preset; what it picks goes nowhere.
    Openers().RegisterDialog(QStringLiteral("TfmVarnelCardList"), [](QWidget* parent, const TOpenArgs&) {
        QString picked;
        return PickCardsForSale(QString(), picked, parent);
    });
    Openers().SetVarnelCardList(&PickCardsForSale);
}
