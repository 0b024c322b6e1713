#pragma once

#include "shell/lists/OlderListScreen.h"

class QCheckBox;
class QComboBox;
class TDateField;

// "Заявки на карты": the dealer's own orders of cards for resale, by status and period; new orders are placed
// from here.
class TfmVarnelOrderList : public TOlderListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_varnelcard_order");

    TfmVarnelOrderList(QWidget* owner, QWidget* tabSheet);
    explicit TfmVarnelOrderList(QWidget* owner);

    void btnShowClick() override;
    uCMD_::TFormFields ListFields() const;
    // The order dialog; the list comes again after an order was placed.
    void AddOrderClick();

    QComboBox* cbStatus = nullptr;
    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QPushButton* btnAdd = nullptr;
    QAction* miRefresh = nullptr;
    QAction* miParams = nullptr;

private:
    void build();
};
