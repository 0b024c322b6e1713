/*
 * Plugs the card order list into TListScreen: the overrides supply the request, the context menu
 * and the reaction to a double click, while the public handlers serve the buttons and menu items.
 */
#pragma once

#include "shell/dialogs/AmountField.h"
#include "shell/lists/ListScreen.h"

#include <QString>

class QCheckBox;
class QComboBox;
class TDateField;
class QLineEdit;
class QMenu;
class QToolButton;
class TCellFillDelegate;

// The agents' card orders by status, period and user; an order's status, comment and cards are edited from here.
class TfmAdmVarnelCardOrderList : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("adm_getlist_varnelcard_order");

    TfmAdmVarnelCardOrderList(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmVarnelCardOrderList(QWidget* owner);

    void SearchUserClick();
    void EditClick();

    QComboBox* cbStatus = nullptr;
    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    TAmountField* edtUserId = nullptr;
    QToolButton* btnSearchUser = nullptr;
    QMenu* pmOrders = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    QMenu* PopupMenu() override;
    void RowDoubleClicked() override;

private:
    // Run by both constructors; the control pointers above are null until it has created them.
    void build();

    TCellFillDelegate* FDelegate = nullptr;
};
