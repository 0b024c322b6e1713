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

// The card operations left unfinished on the server: listed by owner, card, transaction, amount, point and
// period, and completed as successful or refused by hand.
class TfmCardOperationList : public TListScreen
{
    Q_OBJECT
public:
    static inline const QString GridKeyName = QStringLiteral("getlist_card_pending");

    TfmCardOperationList(QWidget* owner, QWidget* tabSheet);
    explicit TfmCardOperationList(QWidget* owner);

    void SearchUserClick();
    // Completes (true) or refuses (false) the current operation after the operator's Yes.
    void DecideClick(bool complete);
    // Completes the current operation for a smaller amount the operator types ("Частичное проведение").
    void PartialClick();

    TAmountField* edtOwnerId = nullptr;
    QToolButton* btnSearchUser = nullptr;
    TAmountField* edtTransact = nullptr;
    QLineEdit* edtCardNumber = nullptr;
    TAmountField* edtSum = nullptr;
    QComboBox* cbNumPoint = nullptr;
    QCheckBox* chkPeriod = nullptr;
    TDateField* dtpBegin = nullptr;
    TDateField* dtpEnd = nullptr;
    QMenu* pmOperations = nullptr;

protected:
    bool BuildRequest(TListRequest& request) override;
    QMenu* PopupMenu() override;

private:
    void build();
    // Sends the completion or the refusal of the current operation (with `amount` when not empty), then
    // fetches the list again and shows the server's text.
    void SendDecision(bool complete, const QString& amount);

    TCellFillDelegate* FDelegate = nullptr;
};
