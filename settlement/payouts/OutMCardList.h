#pragma once

#include "shell/lists/OlderListScreen.h"

// "Список заказов на вывод средств": the user's own orders of payouts to plastic cards, coloured by status.
class TfmOutMCardList : public TOlderListScreen
{
    Q_OBJECT
public:
    static constexpr const char* GridKeyName = "getlist_mcard_request";

    TfmOutMCardList(QWidget* owner, QWidget* tabSheet);
    explicit TfmOutMCardList(QWidget* owner);

    void btnShowClick() override;

    QPushButton* btnPrint = nullptr;
    QAction* miRefresh = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
};
