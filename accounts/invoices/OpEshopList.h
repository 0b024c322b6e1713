#pragma once

#include "accounts/payments/OwnItemListScreen.h"

class QAction;
class QPushButton;

// "Электронные магазины": the user's e-shops with adding, editing and deleting, a shop's example payment
// form and the description of the merchant interface.
class TfmOpEshopList : public TOwnItemListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_eshop");

    TfmOpEshopList(QWidget* owner, QWidget* tabSheet);
    // A window of its own (tests, screenshots).
    explicit TfmOpEshopList(QWidget* owner);

    void btnShowClick() override;
    // The number of the shop in the grid's current row; empty without one.
    QString SelectedShop() const;

    void btnRegClick();
    void btnEditClick();
    void btnDelClick();
    void miExampleCodeClick();
    void miDescriptionClick();

    QPushButton* btnReg = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDel = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miAdd = nullptr;
    QAction* miEdit = nullptr;
    QAction* miDelete = nullptr;
    QAction* miExampleCode = nullptr;
    QAction* miDescription = nullptr;

private:
    void build();
};
