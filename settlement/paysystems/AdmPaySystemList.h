#pragma once

#include "shell/lists/OlderListScreen.h"

class QAction;
class QPushButton;

// "Лимиты ПС": the outside payment systems with their sums and limits; a system is shown in the editor or
// deleted.
class TfmAdmPaySystemList : public TOlderListScreen
{
    Q_OBJECT
public:
    TfmAdmPaySystemList(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmPaySystemList(QWidget* owner);

    static constexpr const char* GridKeyName = "adm_getlist_pay_system";

    // "Обновить".
    void btnShowClick() override;
    void btnAddClick();
    // Only once a list was shown.
    void btnEditClick();
    void btnDeleteClick();

    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miAdd = nullptr;
    QAction* miEdit = nullptr;
    QAction* miDelete = nullptr;

private:
    void build();
};
