#include "services/forms/FormsOpeners.h"

#include "services/forms/ControlTransact.h"
#include "services/forms/MnTransactCurr.h"
#include "services/forms/MnTransactList.h"
#include "shell/Openers.h"

void RegisterFormsOpeners()
{
    Openers().RegisterScreen(QStringLiteral("TfmMnTransactList"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmMnTransactList(owner, sheet);
                             });
    // Reached from items of the forms list that are never shown: args "form" and "name".
    Openers().RegisterDialog(QStringLiteral("TfmMnTransactCurr"), [](QWidget* parent, const TOpenArgs& args) {
        ShowTransactCurr(args.value(QStringLiteral("form")).toInt(), args.value(QStringLiteral("name")).toString(),
                         parent);
        return true;
    });
    // A new payment form, as the forms list's "Добавить" opens it (the registration wizard's last step).
    Openers().RegisterDialog(QStringLiteral("TfmMnTransactAdd"), [](QWidget* parent, const TOpenArgs&) {
        return TfmMnTransactList::EditorOpener()(QString(), otAdd, parent);
    });
    // args "form": the form's code.
    Openers().RegisterDialog(QStringLiteral("TfmControlTransact"), [](QWidget* parent, const TOpenArgs& args) {
        ShowControlTransact(args.value(QStringLiteral("form")).toString(), parent);
        return true;
    });
}
