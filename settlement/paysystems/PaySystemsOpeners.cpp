/*
 * Ties five names to the code that opens them: four screens are registered by their class through
 * RegisterScreenOf, and the municipal export as a dialog whose lambda passes on the parent and
 * ignores the open arguments.
 */
#include "settlement/paysystems/PaySystemsOpeners.h"

#include "settlement/charts/StDiagram.h"
#include "settlement/dbfexport/StMunicipalDBF.h"
#include "settlement/paysystems/AdmPaySystemList.h"
#include "settlement/paysystems/AdmReestr.h"
#include "settlement/paysystems/OpProgramOperation.h"
#include "shell/ScreenOpener.h"
#include "shell/Openers.h"

void RegisterPaySystemsOpeners()
{
    RegisterScreenOf<TfmStDiagram>("TfmStDiagram");
    RegisterScreenOf<TfmAdmReestr>("TfmAdmReestr");
    RegisterScreenOf<TfmAdmPaySystemList>("TfmAdmPaySystemList");
    RegisterScreenOf<TfmOpProgramOperation>("TfmOpProgramOperation");
    Openers().RegisterDialog(QStringLiteral("TfmStMunicipalDBF"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowStMunicipalDBF(parent); });
}
