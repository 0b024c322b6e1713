#pragma once

#include "platform/report/ReportDataSource.h"
#include "shell/dialogs/AmountField.h"
#include "shell/lists/ListScreen.h"

#include <QList>
#include <QString>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

// The ATMs of the logged-in dealer or of the subdealers of the filter: registration, editing, deletion and
// acceptance, the point commission, the current counters, the remote-desktop program, the prints of the
// list and of the balances, and the export.
class TfmListBankomat : public TListScreen
{
    Q_OBJECT
public:
    // Shared with the terminal list.
    static inline const QString GridKeyName = QStringLiteral("getlist_payterm");
    // The command number that shows the acceptance toggle.
    static constexpr int AcceptCommand = 73525;

    TfmListBankomat(QWidget* owner, QWidget* tabSheet);
    explicit TfmListBankomat(QWidget* owner);

    int FCodeGroup = 0;

    void SubdealerFilterClick();
    void RegisterOwnClick();
    void RegisterSubdealerClick();
    void EditClick();
    void DeleteClick();
    void AcceptClick();
    void CommissionClick();
    void CountersClick();
    void RemoteControlClick();
    // Balances (true) or the list (false).
    void PrintClick(bool balances);
    void PrintGridClick();
    QList<TReportDataSourcePtr> PrintSources(bool balances) const;

    TAmountField* edtId = nullptr;
    QToolButton* btnFindSubdealers = nullptr;
    QCheckBox* cbActiveOnly = nullptr;
    QToolButton* btnRegister = nullptr;
    QPushButton *btnEdit = nullptr, *btnDelete = nullptr, *btnPrintMoney = nullptr, *btnCounters = nullptr,
                *btnPrintList = nullptr;
    QMenu* pmRegister = nullptr;
    QMenu* pmGrid = nullptr;
    QAction *miRefresh = nullptr, *miRegOwn = nullptr, *miRegSub = nullptr, *miEdit = nullptr,
            *miCommission = nullptr, *miCounters = nullptr, *miDelete = nullptr, *miAccept = nullptr,
            *miRemote = nullptr, *miExport = nullptr, *miPrint = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void PrepareTable(const IDataSetPtr& table) override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;

private:
    void build();
    // A request of this screen behind the wait window; the failure shown. False then.
    bool Send(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params,
              IResultCMDPtr& res);
    QString OwnId() const;
};
