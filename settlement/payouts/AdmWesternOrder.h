#pragma once

#include "shell/lists/OlderListScreen.h"

#include <memory>

class TfmAdmWesternOrderParams;

// "Заказы на денежные переводы": the staff's list of money-transfer orders coloured by status; a double click
// opens the order in the editor, which the list makes once and keeps.
class TfmAdmWesternOrder : public TOlderListScreen
{
    Q_OBJECT
public:
    static constexpr const char* GridKeyName = "adm_getlist_western_order";

    TfmAdmWesternOrder(QWidget* owner, QWidget* tabSheet);
    explicit TfmAdmWesternOrder(QWidget* owner);
    ~TfmAdmWesternOrder() override;

    void btnShowClick() override;
    // The editor for the current row's order, made on first use; true when saved.
    bool OpenOrder();
    TfmAdmWesternOrderParams* Editor() const { return FEditor; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();

    TfmAdmWesternOrderParams* FEditor = nullptr;
};
