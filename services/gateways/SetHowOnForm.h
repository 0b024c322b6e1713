#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/lists/ListScreen.h"

#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class TCheckListCombo;
class TMemTable;

// "Настройки шлюза на форму": the gateway settings of payment forms, filtered by form, name, operator group
// and gateway; a setting is added to a picked form, edited, cloned or deleted here. The list is fetched
// again only on "Показать".
class TfmSetHowOnForm : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("adm_getlist_how_operator");

    TfmSetHowOnForm(QWidget* owner, QWidget* tabSheet);
    ~TfmSetHowOnForm() override;

    void btnAddClick();
    void btnEditClick();
    void btnCloneClick();
    void btnDeleteClick();
    void btnColumnsClick();

    // The picker's forms, fetched on its first use and kept while the screen lives.
    TMemTable* FormsTable() const { return FForms.get(); }

    QLabel* lblFormNum = nullptr;
    TAmountField* edtFormNum = nullptr;
    QLabel* lblFormName = nullptr;
    QLineEdit* edtFormName = nullptr;
    QLabel* lblGroup = nullptr;
    TCheckListCombo* cbGroup = nullptr;
    QLabel* lblHows = nullptr;
    TCheckListCombo* cbHows = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnClone = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnColumns = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void RowDoubleClicked() override;

private:
    void updateActions();
    void editRow(bool isEdit);

    std::unique_ptr<TMemTable> FForms;
};
