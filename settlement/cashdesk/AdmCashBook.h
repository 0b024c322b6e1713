#pragma once

#include "core/channel/OlderCMD.h"
#include "settlement/cashdesk/SheetReport.h"
#include "settlement/cashdesk/SheetTable.h"

#include <QDateTime>
#include <QStringList>

class QComboBox;
class TDateField;
class QToolButton;

// "Кассовая книга": the cash-desk entries of a period with the balance before and after each and the totals
// of income and expense, filled into the template "CashBook".
class TfmAdmCashBook : public TSheetReportScreen
{
    Q_OBJECT
public:
    static inline const QString TemplateName = QStringLiteral("CashBook");

    TfmAdmCashBook(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmAdmCashBook(QWidget* owner);

    static TSheetPageSetup CashBookPageSetup();
    // The columns A-L of an entry, dashed cells in a thin frame.
    static TTableLayout TableLayout();
    // The report's name after its movement type: all, income or expense.
    static QString ReportName(const QString& type);
    // The text of a purpose: its language message, or the value as received.
    static QString PurposeText(const QString& purpose);
    // Fills the sheet from the answer; false when it stopped (its message shown).
    static bool FillReport(TBiffSheet& sheet, const uCMD_::TResultCMD& answer, const QDateTime& begin,
                           const QDateTime& end, const QString& type, const QDateTime& now);

    void btnShowClick();
    // Builds the report from a received answer and shows it; a failed build keeps the last report.
    void ShowReport(uCMD_::TResultCMDPtr answer, const QDateTime& begin, const QDateTime& end, const QString& type);

    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QComboBox* cbType = nullptr;
    QComboBox* cbCurr = nullptr;
    QToolButton* btnAllCurr = nullptr;
    QToolButton* btnUpdateCurr = nullptr;
    QComboBox* cbPeriod = nullptr;

private:
    void build();
    // The entries of the answer from `firstRow` on, with the totals of income and expense.
    static bool FillRows(TBiffSheet& sheet, const uCMD_::TResultFields& table, int rows, int firstRow);
};
