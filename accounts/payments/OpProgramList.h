#pragma once

#include "accounts/payments/OwnItemListScreen.h"

class QAction;
class QPushButton;

// "Программные продукты": the software products of the logged-in partner, with registering, editing and
// deleting.
class TfmOpProgramList : public TOwnItemListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_program");

    TfmOpProgramList(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmOpProgramList(QWidget* owner);

    void btnShowClick() override;
    // The current row's product number (the list's first column) and name (its third); empty without a row.
    QString SelectedNumber() const;
    QString SelectedName() const;

    void btnRegisterClick();
    void btnEditClick();
    void btnDelClick();

    QPushButton* btnRegister = nullptr;
    QPushButton* btnDel = nullptr;
    QPushButton* btnEdit = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miRegister = nullptr;
    QAction* miEdit = nullptr;
    QAction* miDelete = nullptr;

private:
    void build();
    QString SelectedColumn(int column) const;
    QString Lang(const QString& name) const;
};
