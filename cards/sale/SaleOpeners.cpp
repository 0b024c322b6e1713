/*
 * Binds dialog names to code that builds and runs them, so a caller can open a sale dialog by its
 * name alone. Most entries need nothing but the type and go through the templates; the two with
 * handlers of their own read the open arguments first. RegisterSaleOpeners has to run before any
 * of these names is requested.
 */
#include "cards/sale/SaleOpeners.h"

#include "cards/sale/CheckingUser.h"
#include "cards/sale/EcheckDialogs.h"
#include "cards/sale/MCardList.h"
#include "cards/sale/McardOrder.h"
#include "cards/sale/OpCreateEcheck.h"
#include "cards/sale/OpListEcheck.h"
#include "cards/sale/PayGift.h"
#include "cards/sale/RegSubUser.h"
#include "cards/sale/VarnelOrderList.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/ScreenOpener.h"

void RegisterSaleOpeners()
{
    RegisterScreenOf<TfmVarnelOrderList>("TfmVarnelOrderList");
    RegisterModalDialogOf<TfmOpCreateEcheck>("TfmOpCreateEcheck");
    RegisterModalDialogOf<TfmOpListEcheck>("TfmOpListEcheck");
    RegisterModalDialogOf<TfmOpCheckEcheck>("TfmOpCheckEcheck");
    RegisterModalDialogOf<TfmPayPecheck>("TfmPayPecheck");
    RegisterModalDialogOf<TfmMCardList>("TfmMCardList");
    RegisterModalDialogOf<TfmMcardOrder>("TfmMcardOrder");
    // The sale to a new client registers the person first.
    Openers().RegisterDialog(QStringLiteral("TfmCheckingUser"), [](QWidget* parent, const TOpenArgs& args) {
        // NewUser picks one wizard or the other: when it is true, registration runs and its
        // outcome is returned, and TfmCheckingUser is not opened by this call.
        if (args.value(QStringLiteral("NewUser")).toBool()) {
            TfmRegSubUser wizard(parent);
            return ExecModal(wizard) == QDialog::Accepted;
        }
        TfmCheckingUser wizard(parent);
        return wizard.Execute();
    });
    Openers().RegisterDialog(QStringLiteral("TfmPayGift"), [](QWidget* parent, const TOpenArgs& args) {
        // The card type goes to the constructor, so it must be read from the arguments before the
        // dialog exists.
        TfmPayGift dialog(args.value(QStringLiteral("card_type")).toString(), parent);
        return ExecModal(dialog) == QDialog::Accepted;
    });
}
