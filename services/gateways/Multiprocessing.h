#pragma once

#include "shell/lists/ListScreen.h"

#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// "Шлюзы": the gateways the user sees, filtered by activity and affiliation, and the entry to adding,
// configuring and cloning one, its balance and its dictionary refresh. Gateways are never deleted here.
class TfmMultiprocessing : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_multiprocessing");

    TfmMultiprocessing(QWidget* owner, QWidget* tabSheet);
    ~TfmMultiprocessing() override;

    // Fetches the list; the gateway that was current stays current, or the last row when it is gone.
    bool RefreshKeeping();

    void btnColumnsClick();
    void btnAddClick();
    void btnCloneClick();
    void btnEditClick();
    void btnBalanceClick();
    void miUpdateDictClick();

    QLabel* lblActive = nullptr;
    QComboBox* cbActive = nullptr;
    QLabel* lblExport = nullptr;
    QComboBox* cbExport = nullptr;
    QPushButton* btnColumns = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnBalance = nullptr;
    QToolButton* btnUpdateDict = nullptr;
    QMenu* pmUpdateDict = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* miEdit = nullptr;
    QAction* miBalance = nullptr;
    QAction* miUpdateDict = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void ApplyColumnRules() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    void updateActions();

    bool FFirstShown = false;
};

// The modal balance dialog of one gateway; its result is not used.
void ShowGatewayBalance(const QString& how, const QString& protocol, QWidget* parent = nullptr);
// The modal dictionary dialog of one gateway; true when its request succeeded.
bool DoUpdateDict(const QString& how, QWidget* parent = nullptr);
