#pragma once

#include "core/channel/OlderCMD.h"
#include "settlement/cashdesk/SheetReport.h"
#include "settlement/cashdesk/SheetTable.h"
#include "shell/dialogs/AmountField.h"

#include <QDateTime>

class QComboBox;
class TDateField;
class QLineEdit;
class QStackedWidget;
class QToolButton;

// "Отчет по банкам": the bank incomings and outgoings of a period for one or all own bank accounts, narrowed
// by correspondent, with the balances and the totals of amounts and commissions, filled into "BankFlow".
class TfmAdmBankReport : public TSheetReportScreen
{
    Q_OBJECT
public:
    static inline const QString TemplateName = QStringLiteral("BankFlow");

    TfmAdmBankReport(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmBankReport(QWidget* owner);

    static TSheetPageSetup BankFlowPageSetup();
    static TTableLayout TableLayout();
    // Fills the sheet from the answer; false when it stopped (its message shown).
    static bool FillReport(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, const QDateTime& begin,
                           const QDateTime& end, const QString& bankName, const QDateTime& now);

    uCMD_::TFormFields ReportFields() const;
    void btnShowClick();

    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QComboBox* cbType = nullptr;
    QComboBox* cbCorrType = nullptr;
    QComboBox* cbBank = nullptr;
    QToolButton* btnRefreshBank = nullptr;
    QToolButton* btnDictBank = nullptr;
    QStackedWidget* pcSearch = nullptr;
    TAmountField* edtFindSubdealer = nullptr;
    QComboBox* cbFindGate = nullptr;
    QComboBox* cbFindProvider = nullptr;
    QLineEdit* edtFindOther = nullptr;
    QComboBox* cbPeriod = nullptr;

private:
    void build();
    // The rows of the answer from `firstRow` on, with the totals of amounts and commissions below them.
    static bool FillRows(TBiffSheet& sheet, const uCMD_::TResultFields& table, int rows, int firstRow);
    void CorrTypeChanged();

    bool FGatesLoaded = false;
    bool FProvidersLoaded = false;
};
