#pragma once

#include "cards/stock/CardNumberListScreen.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMemTable;

// The free cards (without an owner) by state and number, to tick and attach to a card order.
class TFreeCardList : public TCardNumberListScreen
{
    Q_OBJECT
public:
    TFreeCardList(QWidget* owner, QWidget* sheet);

    QLabel* lblMarked = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    void ApplyColumnRules() override;
    void AfterFill() override;

private:
    void showMarked();
};

// "Выбор карт из списка...": the card picker of the order editor.
class TfmIncassAddCardList : public QDialog
{
    Q_OBJECT
public:
    explicit TfmIncassAddCardList(QWidget* parent = nullptr);

    TFreeCardList* List = nullptr;
    QPushButton* btnApply = nullptr;
    QPushButton* btnCancel = nullptr;
};

// Opens the picker; when cards were ticked and "Применить" pressed, appends one row per ticked card (column
// "card_num", list order) to `cards` and gives true.
bool GetListCards(TMemTable& cards, QWidget* parent = nullptr);
