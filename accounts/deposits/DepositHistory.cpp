/*
 * Sets up the shared history window for one deposit: the base gets the titles, the list command
 * and the name of the key parameter, and LoadDepositsHistory hands the finished dialog to
 * ShowHistoryWindow.
 */
#include "accounts/deposits/DepositHistory.h"

// DBGridHistory is a second name for the base's HistoryGridView, read after the base constructor
// has run.
TFmDepositHistory::TFmDepositHistory(const QString& deposit, QWidget* parent)
    : THistoryWindow({.ObjectName = "FmDepositHistory",
                      .Title = QStringLiteral("История вклада"),
                      .HistoryGridName = "DBGridHistory",
                      .SplitterSizes = {1, 1},
                      .ExportFilter = QStringLiteral("Таблицы Excel (*.xls)"),
                      .CommandTitle = QStringLiteral("Просмотр истории вклада"),
                      .Command = QStringLiteral("getlist_deposit_history"),
                      .Script = QStringLiteral("semtra/velmora.py"),
                      .KeyParam = QStringLiteral("deposit")},
                     deposit, parent)
    , DBGridHistory(HistoryGridView)
{
}

bool LoadDepositsHistory(const QString& Deposit, QWidget* parent)
{
    TFmDepositHistory dialog(Deposit, parent);
    return ShowHistoryWindow(dialog);
}
