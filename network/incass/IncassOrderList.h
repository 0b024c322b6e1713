#pragma once

// The order list of the older ATM cash collection: orders by status, ATM, period, archive and cancellation,
// coloured by status, with the running totals of all, waiting, out-of-turn and selected orders.

#include "core/channel/OlderCMD.h"
#include "network/incass/IncassKit.h"
#include "platform/Currency.h"
#include "platform/report/ReportDataSource.h"
#include "shell/lists/ChildForm.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class TDateField;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TfrmIncassOrder;
class TfrmIncassRest;

// Amounts and comment figures of each group of the older order totals.
struct TOlderOrderTotals
{
    Currency WaitAmount, WaitCount;     // status below 40
    Currency MarkedAmount, MarkedCount; // the selected rows
    Currency OutAmount, OutCount;       // out-of-turn loading
    Currency AllAmount, AllCount;
    int Rows = 0;
    int Marked = 0;
};

// The totals over the answer's rows; `selected` holds the selected rows' indexes.
TOlderOrderTotals OlderOrderTotals(const uCMD_::TResultFields* table, const QList<int>& selected);

class TfmIncassOrderList : public TChildForm
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_incass_bankomat_orders");

    TfmIncassOrderList(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmIncassOrderList(QWidget* owner);
    ~TfmIncassOrderList() override;

    void LoadStatuses();
    void LoadAtms();
    // The list request's fields, in the order they are sent.
    uCMD_::TFormFields ListFields() const;
    void Refresh();
    void RecalcTotals();
    void ToggleOutOfTurn();
    bool ShowOutOfTurn() const { return FShowOutOfTurn; }

    void AddClick();
    void EditClick();
    void RestsClick();
    // The order's cassettes and cards for the loading order (false) or the act (true); empty when the order could
    // not be read.
    QList<TReportDataSourcePtr> PrintSources();
    QList<QPair<QString, QVariant>> PrintVariables() const;
    void PrintClick(bool act);

    bool WasShow() const { return FWasShow; }
    uCMD_::TResultCMD* Answer() const { return FResShow.get(); }
    // The answer row of the current list row; -1 without one.
    int CurrentRow() const;
    QString CurrentValue(const QString& field) const;
    const TOlderOrderTotals& Totals() const { return FTotals; }
    TfrmIncassOrder* KeptEditor() const { return FEditor.get(); }
    TfrmIncassRest* KeptRests() const { return FRests.get(); }

    QComboBox *cbStatus = nullptr, *cbNumPoint = nullptr;
    QToolButton *btnRefreshStatus = nullptr, *btnRefreshAtms = nullptr;
    QCheckBox *chkPeriod = nullptr, *chkNoArchive = nullptr, *chkNoCanceled = nullptr;
    TDateField *dtpBegin = nullptr, *dtpEnd = nullptr;
    QPushButton *btnPrintOrder = nullptr, *btnPrintAct = nullptr, *btnRests = nullptr, *btnRefresh = nullptr,
                *btnAdd = nullptr;
    QTreeWidget* lvList = nullptr;
    QLabel *lblWaitAmount = nullptr, *lblWaitCount = nullptr, *lblMarkedAmount = nullptr, *lblMarkedCount = nullptr,
           *lblOutAmount = nullptr, *lblOutCount = nullptr, *lblAllAmount = nullptr, *lblAllCount = nullptr,
           *lblListRows = nullptr, *lblListMarked = nullptr;
    QMenu* pmList = nullptr;
    QAction *miRefresh = nullptr, *miAdd = nullptr, *miEdit = nullptr, *miRests = nullptr, *miPrintOrder = nullptr,
            *miPrintAct = nullptr, *miOutOfTurn = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void SaveWidths();
    void FitUnstoredWidths();
    void PaintRows();
    void UpdateActions();
    void ShowTotals();

    uCMD_::TResultCMDPtr FResShow;
    bool FWasShow = false;
    bool FShowOutOfTurn = false;
    TOlderOrderTotals FTotals;
    std::unique_ptr<TfrmIncassOrder> FEditor;
    std::unique_ptr<TfrmIncassRest> FRests;
    // The order being printed.
    incass::TMoneyData FMoneys;
    incass::TCardData FCards;
    QString OrderNumber;
};
