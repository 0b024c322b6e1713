#pragma once

#include "cards/stock/CardNumberListScreen.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class TDateField;
class QLineEdit;
class QPushButton;

// The list inside the cards-for-sale picker: cards that can be handed out for sale by state, number, the
// collection order they are bound to and the period they were given to an agent.
class TVarnelCardToTradeList : public TCardNumberListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_varnel_card_to_trade");

    TVarnelCardToTradeList(QWidget* owner, QWidget* sheet);

    QCheckBox* chkOrder = nullptr;
    TAmountField* edtOrder = nullptr;
    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
};

// "Список карт на продажу": picks cards for sale (for example to load into an ATM) and gives back their numbers.
class TfmVarnelCardList : public QDialog
{
    Q_OBJECT
public:
    explicit TfmVarnelCardList(QWidget* parent = nullptr);

    // Presets the status filter; the first list asks for that state.
    void SetStatus(const QString& status);
    // Fetches and shows the picker modally; true when closed by "Выбрать" with at least one card.
    bool Execute();
    void btnSelectClick();
    // The picked numbers joined by ";" in list order; empty until "Выбрать" succeeded.
    const QString& ResultValue() const { return FResultValue; }

    TVarnelCardToTradeList* List = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString FResultValue;
};
