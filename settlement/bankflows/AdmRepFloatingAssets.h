#pragma once

#include "core/channel/OlderCMD.h"
#include "platform/Currency.h"
#include "settlement/cashdesk/SheetReport.h"
#include "settlement/cashdesk/SheetTable.h"

class TAmountField;
class QComboBox;
class QLineEdit;

// "Оборотные средства": what the processing centre holds (gateways, agents, the cash desk, another asset)
// against what it owes (users' balances, e-cheques, cards, operations in process, another debt), block by block
// in the template "FloatingAssets", converted into the system currency.
class TfmAdmRepFloatingAssets : public TSheetReportScreen
{
    Q_OBJECT
public:
    static inline const QString TemplateName = QStringLiteral("FloatingAssets");
    static constexpr int kKeywordRows = 111;
    static constexpr int kKeywordCols = 7; // A-G

    TfmAdmRepFloatingAssets(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmRepFloatingAssets(QWidget* owner);

    static TSheetPageSetup FloatingAssetsPageSetup();

    // What the user adds on either side.
    struct TOther
    {
        Currency activeSum;
        QString activeContent;
        Currency debtSum;
        QString debtContent;
    };
    // The figures of a build, unrounded.
    struct TFigures
    {
        Currency gate, agent, cash, user, echeck, card, process;
        Currency Active(const TOther& o) const { return gate + agent + o.activeSum; }
        Currency Debt(const TOther& o) const { return user + echeck + card + process + o.debtSum; }
    };
    // Fills the seven blocks, then the keywords; false when it stopped (its message shown): a missing table or
    // a marker not found in the first `searchedRows` rows (90; more only to measure long blocks).
    static bool FillReport(TBiffSheet& sheet, uCMD_::TResultCMD& answer, const QString& processingName,
                           const TOther& other, TFigures* figures = nullptr,
                           int searchedRows = TTablePart::SearchedRows);

    void btnShowClick();
    // The answer of the last build (kept until the next one).
    const uCMD_::TResultCMD* LastAnswer() const { return FAnswer.get(); }

    QComboBox* cbProcessing = nullptr;
    TAmountField* edtOtherActive = nullptr;
    QLineEdit* edtOtherActiveContent = nullptr;
    TAmountField* edtOtherDebt = nullptr;
    QLineEdit* edtOtherDebtContent = nullptr;

private:
    void build();

    uCMD_::TResultCMDPtr FAnswer;
};
