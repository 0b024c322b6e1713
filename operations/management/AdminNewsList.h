#pragma once

#include "core/answers/ResultCMD.h"
#include "shell/lists/ListScreen.h"

class QCheckBox;
class QPushButton;
class TCheckListCombo;

// "Новости": the user's own news, with their editor.
class TfmAdminNewsList : public TListScreen
{
    Q_OBJECT
public:
    explicit TfmAdminNewsList(QWidget* owner);
    TfmAdminNewsList(QWidget* owner, QWidget* tabSheet);

    // The passport series and the importance filter; what fails is shown.
    void LoadDictionaries();

    void btnAddClick();
    void btnEditClick();
    void btnCloneClick();
    void btnDeleteClick();
    void btnColumnsClick();

    // The series answer every editor gets (null when it could not be loaded).
    IResultCMDPtr SeriesAnswer() const { return FSeries; }

    TCheckListCombo* cbImportance = nullptr;
    QCheckBox* chkActive = nullptr;
    QPushButton* btnColumns = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnDelete = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void PrepareTable(const IDataSetPtr& table) override;
    void RowDoubleClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void updateActions();
    void edit(const QString& code, bool isEdit);

    IResultCMDPtr FSeries;
    bool FShownOnce = false;
};
