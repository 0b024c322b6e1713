#pragma once

#include "core/channel/OlderCMD.h"
#include "settlement/cashdesk/SheetReport.h"
#include "settlement/cashdesk/SheetTable.h"

#include <QDateTime>

class QCheckBox;
class QComboBox;
class TDateField;
class QTreeWidget;
class TAmountField;

// The reports over the logged-in dealer's subdealers: a side panel with the subdealer tree and "Все
// субдилеры", the period, and the report's own keyword pass over its fixed area.
class TDealerReportScreen : public TSheetReportScreen
{
    Q_OBJECT
public:
    static inline const QString Marker = QStringLiteral("<TablePart>");
    static constexpr int kKeywordCols = 11; // A-K

    static TSheetPageSetup DealerPageSetup();
    // Thin cells of size 8 in the template's vertical alignment, a medium left edge on A and right edge on M.
    static TTableLayout BaseLayout();
    // "all" while "Все субдилеры" is checked, else the chosen node's ID (the first 15 characters of its text);
    // empty when no node is chosen.
    QString Subdealer() const;

    QTreeWidget* tvSubdealers = nullptr;
    QCheckBox* chkAllSub = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;

protected:
    TDealerReportScreen(QWidget* owner, QWidget* tabSheet);
    explicit TDealerReportScreen(QWidget* owner);

    // The keywords over rows 1..`lastRow` and columns A-K; `zenkAndTerm` for the funds-credited report.
    static void ReplaceKeywords(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, int rows, bool zenkAndTerm,
                                const QDateTime& begin, const QDateTime& end, const QDateTime& now);
    // Sends the report's command (result checked), loads `templateName` and runs `fill`; the report is shown
    // when `fill` went through.
    void Build(const QString& command, const uCMD_::TFormFields& fields, const QString& templateName,
               const std::function<bool(TBiffSheet&, const uCMD_::TResultCMD&)>& fill);
    // The period's fields and "subdealer", in the order the server reads them; false (its message shown)
    // when no subdealer is chosen.
    bool PeriodFields(uCMD_::TFormFields& fields) const;

private:
    void build();
    uCMD_::TResultCMDPtr FTree;
};

// "Отчет по зачислению средств субагентам": every crediting of a subdealer's account in the period, with the
// total and its split into what came without overdraft and the overdraft ("DealerIn").
class TfmSubReportDealerIn : public TDealerReportScreen
{
    Q_OBJECT
public:
    static inline const QString TemplateName = QStringLiteral("DealerIn");
    static constexpr int kKeywordRows = 13;

    TfmSubReportDealerIn(QWidget* owner, QWidget* tabSheet);
    explicit TfmSubReportDealerIn(QWidget* owner);

    static bool FillReport(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, const QDateTime& begin,
                           const QDateTime& end, const QDateTime& now);
    uCMD_::TFormFields ReportFields(bool& ok) const;
    void btnShowClick();

    QComboBox* cbType = nullptr;
    QComboBox* cbPeriod = nullptr;

private:
    void build();
};

// "Оборот по процессингу": each subdealer's incomes and outgoings by kind with the real, expected and differing
// balance ("DealerProc").
class TfmSubReportDealerProc : public TDealerReportScreen
{
    Q_OBJECT
public:
    static inline const QString TemplateName = QStringLiteral("DealerProc");
    static constexpr int kKeywordRows = 18;

    TfmSubReportDealerProc(QWidget* owner, QWidget* tabSheet);
    explicit TfmSubReportDealerProc(QWidget* owner);

    // The 25 amounts of E-AC in column order.
    static const QStringList& AmountColumns();
    // `nonEmptyOnly`: rows whose amounts are all zero are left out.
    static bool FillReport(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, bool nonEmptyOnly,
                           const QDateTime& begin, const QDateTime& end, const QDateTime& now);
    uCMD_::TFormFields ReportFields(bool& ok) const;
    void btnShowClick();

    QCheckBox* chkWithSub = nullptr;
    QCheckBox* chkNotEmpty = nullptr;
    QCheckBox* chkLimit = nullptr;
    TAmountField* seLimitCount = nullptr;
    TAmountField* seLimitFrom = nullptr;

private:
    void build();
};
