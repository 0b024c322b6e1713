#pragma once

#include "platform/report/ReportDataSource.h"
#include "shell/lists/ListScreen.h"

#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class TDateField;
class QLineEdit;
class TAmountField;
class QMenu;
class QPushButton;
class QToolButton;

// The card stock list: every card with its state, owner, agent, account and balance, by state (default "30"),
// owner group, owner, number, agent, period of sale, index and name. Cards and their accounts are blocked and
// unblocked here, marked for confiscation, given a new PIN, an index or a status; their duplicates and history
// are opened from here. The holder's secret word is never shown in the grid nor exported.
class TfmAdmVarnelCardList : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("adm_getlist_varnel_card");

    TfmAdmVarnelCardList(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmVarnelCardList(QWidget* owner);

    // The account-blocking items.
    enum class TBlockSide { In, Out, Both };

    void LoadStates();
    void SearchUserClick();
    void BlockCardClick(bool block);
    void BlockAccountClick(TBlockSide side);
    void ConfiscateClick();
    void NewPinClick();
    void IndexClick();
    void SecretWordClick();
    void SetStatusClick();
    void SetStatusManyClick();
    void DuplicatesClick();
    void HistoryClick();
    void ExportClick();
    void PrintClick();
    // The print's data set: one record per row of the list in list order.
    TReportDataSourcePtr PrintSource() const;
    // The copy items: the current row's value of `field`, through the Russian-layout copy when `russian`.
    void CopyClick(const QString& field, bool russian);
    // The menu a click on a cell shows now: one card while nothing is ticked, many cards otherwise.
    QMenu* CurrentMenu() const;

    // The reason asked before blocking: false when the user gave none. The comment is the user's name,
    // `separator` and the entry as typed.
    static bool AskComment(const QString& caption, const QString& prompt, const QString& separator, QString& comment);

    QComboBox* cbState = nullptr;
    QComboBox* cbOwnerGroup = nullptr;
    TAmountField* edtOwnerId = nullptr;
    QToolButton* btnSearchUser = nullptr;
    QLineEdit* edtNumber = nullptr;
    QCheckBox* chkConfiscate = nullptr;
    TAmountField* edtAgentId = nullptr;
    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QLineEdit* edtIndex = nullptr;
    QLineEdit* edtName = nullptr;
    QPushButton* btnPrint = nullptr;
    QMenu* pmOneCard = nullptr;
    QMenu* pmManyCards = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void PrepareTable(const IDataSetPtr& table) override;
    void ApplyColumnRules() override;
    QMenu* PopupMenu() override;

private:
    void build();
    void buildMenus();
    QString current(const QString& field) const { return CurrentValue(field); }
};
