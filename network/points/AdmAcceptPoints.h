#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/lists/ListScreen.h"

class QAction;
class QCheckBox;
class QComboBox;
class TDateField;
class QLineEdit;
class QMenu;
class QToolButton;

// The administrator's view of the agents' points, terminals and ATMs, filtered by agent, country, region,
// device type and period, where each one's acceptance is set or withdrawn.
class TfmAdmAcceptPoints : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_adm_accept_points");

    TfmAdmAcceptPoints(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmAcceptPoints(QWidget* owner);

    void FindUserClick();
    void CountryChanged();
    // Accept (true) or withdraw the acceptance of the current row.
    void SetAcceptClick(bool accept);

    TAmountField* edtAgentID = nullptr;
    QToolButton* btnFindUser = nullptr;
    QComboBox *cbCountry = nullptr, *cbRegion = nullptr, *cbDeviceType = nullptr;
    QCheckBox* chkDate = nullptr;
    TDateField *dtpBegin = nullptr, *dtpEnd = nullptr;
    QMenu* pmGrid = nullptr;
    QAction *miAccept = nullptr, *miWithdraw = nullptr, *miRefresh = nullptr, *miExport = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    QMenu* PopupMenu() override;

private:
    void build();
    void updateActions();
};
