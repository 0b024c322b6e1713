/*
 * Registers under string names the functions that open the invoice list, the invoice dialog and
 * the e-shop list, so code holding such a name needs no header of these classes. No window is
 * built here: each lambda makes its own when it is called and reads what it needs from the
 * arguments passed then.
 */
#include "accounts/invoices/OpPayrequestOpeners.h"

#include "accounts/invoices/OpEshopList.h"
#include "accounts/invoices/OpPayrequestCreate.h"
#include "accounts/invoices/OpPayrequestList.h"

#include "shell/Openers.h"

void RegisterPayrequestOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmOpPayrequestList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs& args) -> TChildForm* {
                                 const QString type = args.value(QStringLiteral("type_payrequest")).toString();
                                 // Exactly "out" is passed on; a missing key, an empty string or a
                                 // value such as "OUT" becomes "in", so the list is opened with
                                 // one of two types.
                                 return new TfmOpPayrequestList(owner, sheet,
                                                                type == QLatin1String("out") ? type
                                                                                             : QStringLiteral("in"));
                             });
    Openers().RegisterDialog(QStringLiteral("TfmOpPayrequestCreate"), [](QWidget* parent, const TOpenArgs& args) {
        // Without an "editing" argument the dialog is asked for with editing on, while a missing
        // type or number arrives as an empty string.
        return ShowPayrequestDialog(parent, args.value(QStringLiteral("editing"), true).toBool(),
                                    args.value(QStringLiteral("payrequest_type")).toString(),
                                    args.value(QStringLiteral("payrequest_num")).toString());
    });
    Openers().RegisterScreen(QStringLiteral("TfmOpEshopList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmOpEshopList(owner, sheet);
                             });
}
