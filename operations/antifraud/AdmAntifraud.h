#pragma once

#include "core/answers/DataSet.h"
#include "core/channel/SEMTRAOperation.h"
#include "shell/dialogs/EditorDialog.h"
#include "shell/lists/ListScreen.h"

#include <memory>

class QAction;
class QMenu;
class QPushButton;
class TMemTable;

// "Антифрод": the antifraud rules of the server and the entry to the rule editor. The lookup tables the
// editor needs are fetched once per opening, in one parallel batch.
class TfmAdmAntifraud : public TListScreen
{
    Q_OBJECT
public:
    TfmAdmAntifraud(QWidget* owner, QWidget* tabSheet);
    ~TfmAdmAntifraud() override;

    // Takes the batch's answers over (gateways, points, commands, tariff plans, trust levels); a command the
    // batch brought no answer for is sent on its own.
    void ApplyLookups(const ICollectionOperationPtr& batch);

    void btnAddClick();
    void btnEditClick();
    void btnCloneClick();
    void btnColumnsClick();

    QPushButton* btnColumns = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnClone = nullptr;
    QMenu* pmAntifraud = nullptr;
    QAction* miEdit = nullptr;
    QAction* miClone = nullptr;

    std::unique_ptr<TMemTable> FDSListCmd;
    std::unique_ptr<TMemTable> FDSListPoints;
    std::unique_ptr<TMemTable> FDSListTariffs;
    IDataSetPtr FTableLevelTrust;

protected:
    bool BuildRequest(TListRequest& request) override;
    void AfterFill() override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void LoadLookups();
    void setRowActions();
    bool openEditor(TOperationType mode, const QString& code);

    bool FShownOnce = false;
};
