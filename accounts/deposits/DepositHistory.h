#pragma once

#include "accounts/deposits/HistoryWindow.h"

// "История вклада": the events of one deposit above and the transactions that moved its money below.
class TFmDepositHistory : public THistoryWindow
{
    Q_OBJECT
public:
    explicit TFmDepositHistory(const QString& deposit, QWidget* parent = nullptr);

    TGrid* DBGridHistory = nullptr;
};

// Shows the dialog; false when the history could not be loaded, and false after it is closed too.
bool LoadDepositsHistory(const QString& Deposit, QWidget* parent = nullptr);
