/*
 * Declares the tariff plan list, a TListScreen whose overrides supply the request, the context
 * menu and the double-click action, while the public click methods do the work shared by buttons
 * and menu.
 */
#pragma once

#include "shell/lists/ListScreen.h"

class QAction;
class QMenu;
class QPushButton;

// "Тарифные планы": the tariff plans held by the server, the entry to the plan editor.
class TfmAdmDealerTariff : public TListScreen
{
    Q_OBJECT
public:
    explicit TfmAdmDealerTariff(QWidget* owner);
    TfmAdmDealerTariff(QWidget* owner, QWidget* tabSheet);

    void btnAddClick();
    void btnCloneClick();
    void btnEditClick();
    void btnDelClick();
    void btnColumnsClick();

    QPushButton* btnColumns = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDel = nullptr;
    QMenu* pmTariffs = nullptr;
    QAction* miClone = nullptr;
    QAction* miEdit = nullptr;
    QAction* miDel = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // Opens the current row's plan, for editing when true, as the start of a new plan when false.
    void openEditor(bool edit);

    bool FShownOnce = false;
};
