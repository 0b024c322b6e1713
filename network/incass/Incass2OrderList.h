#pragma once

#include "platform/Currency.h"
#include "platform/report/ReportDataSource.h"
#include "core/text/CodeWords.h"
#include "shell/lists/ListScreen.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class TDateField;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TMemTable;

// The background of an order row by its status text: none (invalid) for an empty status; a selected row
// gets the colour darkened by $333333.
QColor IncassStatusColor(const QString& status, bool selected);

// The totals of the list: amount and comment count of its waiting, all and out-of-turn orders, and of the
// marked ones.
struct TIncassOrderTotals
{
    Currency WaitAmount, WaitCount;       // status below 40
    Currency AllAmount, AllCount;
    Currency OutAmount, OutCount;         // out-of-turn loading
    Currency MarkedAmount, MarkedCount;
    int Marked = 0;
};

// The comment read as a count from its digits alone ("a5b0c0d3" counts 5003; none counts 0).
Currency CommentCount(const QString& comment);
// What each row adds to the totals, read once per fill so that a change of the marking only sums (by storage row).
struct TIncassRowFigure
{
    Currency Amount, Count;
    bool Waiting = false;
    bool OutOfTurn = false;
};
std::vector<TIncassRowFigure> IncassRowFigures(const TMemTable& table);
// Computed over the table's rows, the marked group over the rows marked now.
TIncassOrderTotals IncassOrderTotals(const TMemTable& table, const std::vector<TIncassRowFigure>& figures);
TIncassOrderTotals IncassOrderTotals(const TMemTable& table);

// The collectors of the act: every blank removed, split at "," and each piece trimmed; an empty text gives one
// empty name.
QStringList ActCollectors(const QString& collectorsText);

// The ATM incassation orders by status, ATM and period, coloured by status, with the totals of the marked
// orders; orders are added, edited, their status changed, the ATM's counters and rests opened, and the
// loading order and the act printed from here.
class TfmIncass2OrderList : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_Incass2OrderList");

    TfmIncass2OrderList(QWidget* owner, QWidget* tabSheet);
    explicit TfmIncass2OrderList(QWidget* owner);

    void LoadStatuses();
    void LoadAtms();
    void RecalcTotals();

    void btnAddClick();
    void EditClick();
    void ChangeStatusClick();
    void CountersClick();
    void RestsClick();
    // Loading order (false) or act (true).
    void PrintClick(bool act);
    // What the print offers the template, built from the order's answers; the order's second request may fail
    // (the data sets are then empty).
    QList<TReportDataSourcePtr> PrintSources(bool act);
    QList<QPair<QString, QVariant>> PrintVariables() const;

    const TIncassOrderTotals& Totals() const { return FTotals; }
    // A status code as the list shows it: by its name in the status dictionary, or as it came when the dictionary
    // lacks it.
    QString StatusShown(const QString& code) const { return FStatusWords.Word(code.trimmed()); }

    QComboBox* cbStatus = nullptr;
    QToolButton* btnRefreshStatus = nullptr;
    QComboBox* cbNumPoint = nullptr;
    QToolButton* btnRefreshAtms = nullptr;
    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QCheckBox* chkNoArchive = nullptr;
    QCheckBox* chkNoCanceled = nullptr;
    QPushButton *btnPrintOrder = nullptr, *btnPrintAct = nullptr, *btnCounters = nullptr, *btnAdd = nullptr,
                *btnRests = nullptr;
    QLabel *lblWaitAmount = nullptr, *lblWaitCount = nullptr, *lblAllAmount = nullptr, *lblAllCount = nullptr,
           *lblOutAmount = nullptr, *lblOutCount = nullptr, *lblMarkedAmount = nullptr, *lblMarkedCount = nullptr,
           *lblListRows = nullptr, *lblListMarked = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;

private:
    void build();
    void updateActions();
    void showTotals();

    QMenu* FPopup = nullptr;
    TIncassOrderTotals FTotals;
    std::vector<TIncassRowFigure> FFigures;
    TCodeWords FStatusWords;
};
