#include "settlement/paysystems/PaySystemsOpeners.h"

#include "settlement/charts/StDiagram.h"
#include "settlement/dbfexport/StMunicipalDBF.h"
#include "settlement/paysystems/AdmPaySystemList.h"
#include "settlement/paysystems/AdmReestr.h"
#include "settlement/paysystems/OpProgramOperation.h"
#include "shell/Openers.h"

namespace {

template <typename TScreen>
void Screen(const char* name)
{
    Openers().RegisterScreen(QLatin1String(name), [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
        return new TScreen(owner, sheet);
    });
}

} // namespace

void RegisterPaySystemsOpeners()
{
    Screen<TfmStDiagram>("TfmStDiagram");
    Screen<TfmAdmReestr>("TfmAdmReestr");
    Screen<TfmAdmPaySystemList>("TfmAdmPaySystemList");
    Screen<TfmOpProgramOperation>("TfmOpProgramOperation");
    Openers().RegisterDialog(QStringLiteral("TfmStMunicipalDBF"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowStMunicipalDBF(parent); });
}
