#pragma once

#include "accounts/zenks/HistoryBalanceData.h"
#include "accounts/zenks/ListHistory.h"
#include "shell/lists/ListScreen.h"

#include <QDate>
#include <QTabBar>

#include <memory>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class TFrameDateFilter;

// The day tabs under the entries: each tab filled with its own colour, the current one in bold.
class THistoryDayTabs : public QTabBar
{
    Q_OBJECT
public:
    explicit THistoryDayTabs(QWidget* parent = nullptr);
    void SetTabColor(int index, const QColor& color);
    QColor TabColor(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;
};

// "История баланса": an account's day turnover over a period with the day check, and its entries on one tab
// per day, coloured by whether the day's successful entries add up to the day's turnover.
class TfmHistoryBalance : public TListScreen
{
    Q_OBJECT
public:
    explicit TfmHistoryBalance(QWidget* owner);
    TfmHistoryBalance(QWidget* owner, QWidget* tabSheet);
    ~TfmHistoryBalance() override;

    // "Показать": the day list of the account edit's account over the frame's period.
    void btnRefrashClick();
    void btnLoadDayClick();
    void btnLoadAllClick();
    void btnCorrectHistoryClick();
    void btnExportHistoryClick();
    void btnExportEntriesClick();
    void edtAccountChange();
    // The entries of the active tab's day; the totals follow.
    void ApplyEntriesFilter();

    // The mark of a day row (shown order).
    history::TDrawVerification DayVerdict(int row) const;
    // Whether the logged-in user is the root user of the settings.
    static bool IsRootUser();

    TMemTable* DataSetDays() const { return DataSet(); }
    TMemTable* DataSetEntries() const { return FDataSetEntries; }
    const TListHistory& ListHistory() const { return *FListHistory; }
    Currency SummArrival() const { return FSummArrival; }
    Currency SummExpense() const { return FSummExpense; }
    Currency SummDebit() const { return FSummDebit; }
    Currency SummCredit() const { return FSummCredit; }
    const QString& TabSheetActive() const { return FTabSheetActive; }
    // A day's tab caption; the tab of a day (-1 when none).
    static QString DayCaption(const QDate& day);
    int TabOfDay(const QDate& day) const;

    TFrameDateFilter* FDFilter = nullptr;
    QLineEdit* edtAccount = nullptr;
    QPushButton* btnCorrectHistory = nullptr;
    QPushButton* btnCorrectBalance = nullptr;
    QPushButton* btnExportHistory = nullptr;
    QPushButton* btnLoadDay = nullptr;
    QPushButton* btnLoadAll = nullptr;
    QPushButton* btnExportEntries = nullptr;
    QCheckBox* cbOnlySuccess = nullptr;
    THistoryDayTabs* tcDays = nullptr;
    TGrid* DBGridEh = nullptr;
    QMenu* pmEntries = nullptr;
    QAction* miCopyTransact = nullptr;
    QAction* miCopyPurpose = nullptr;
    QAction* miCopyZenkCorr = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    // Sends the entries request for first..last and builds their tabs; `emptyMessage` when none are held.
    bool LoadEntries(const QDate& first, const QDate& last, const QString& emptyMessage);
    void BuildTabs(const QDate& first, const QDate& last);
    void DropLists();
    void SaveEntriesLayout();
    void FitNewEntryColumns();
    void UpdateDaysFooter();
    void UpdateEntriesFooter();
    QString CurrentEntryValue(const QString& field) const;

    TMemTable* FDataSetEntries = nullptr;
    IDataSetPtr FTableEntries;
    std::unique_ptr<TListHistory> FListHistory;
    QString FAccount;
    QString FTabSheetActive;
    Currency FSummArrival, FSummExpense, FSummDebit, FSummCredit;
    QSplitter* FSplitter = nullptr;
    bool FShownOnce = false;
};

// The screen for one account as a window of its own, shown modally without fetching.
bool ViewHistoryBalanceDialog(const QString& account, QWidget* parent = nullptr);

// Registers "TfmHistoryBalance" and "ViewHistoryBalance".
void RegisterHistoryBalanceOpeners();
