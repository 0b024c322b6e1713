/*
 * Registers factories with the shell under string names: four screens, built new by their lambda
 * whenever it is called, and two dialogs, whose lambda runs the dialog and returns its result.
 * Nothing is constructed at registration.
 */
#include "operations/reports/ReportsOpeners.h"

#include "operations/reports/BookFSFM.h"
#include "operations/reports/ReportElectronMoney.h"
#include "operations/reports/ReportFree.h"
#include "operations/reports/StMunicipal.h"
#include "operations/reports/StNoPay.h"
#include "operations/reports/StRepDealer.h"
#include "shell/Openers.h"

void RegisterReportsOpeners()
{
    // The name is the key by which the shell finds the factory. The lambda passes owner and sheet
    // on to the constructor, and none of the factories here uses the TOpenArgs.
    Openers().RegisterScreen(QStringLiteral("TfmBookFSFM"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmBookFSFM(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmStNoPay"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmStNoPay(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmStMunicipal"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmStMunicipal(owner, sheet);
                             });
    Openers().RegisterScreen(QStringLiteral("TfmStRepDealer"),
                             [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
                                 return new TfmStRepDealer(owner, sheet);
                             });
    // One parameters dialog for the whole run keeps its file, period and unit between openings.
    Openers().RegisterDialog(QStringLiteral("TfmFormReportFree"), [](QWidget* parent, const TOpenArgs&) {
        // The parent matters when this call creates the dialog; later openings reuse it, and
        // Execute refills its currency lists each time.
        return TfmFormReportFree::Instance(parent)->Execute();
    });
    // The lambda just adapts ShowDateBeginEnd to the registry's signature.
    Openers().RegisterDialog(QStringLiteral("GetDateBeginEnd"),
                             [](QWidget* parent, const TOpenArgs&) { return ShowDateBeginEnd(parent); });
}
