/*
 * A window for one credit's history, made entirely by describing it to THistoryWindow: the base
 * gets the command, the script and the credit as the "zenk" parameter.
 */
#include "accounts/credits/CreditHistory.h"

TFmCreditHistory::TFmCreditHistory(const QString& credit, QWidget* parent)
    : THistoryWindow({.ObjectName = "FmCreditHistory",
                      .Title = QStringLiteral("История кредита"),
                      .HistoryGridName = "DBGrid",
                      .SplitterSizes = {40, 60},
                      .ExportFilter = QStringLiteral("Таблицы Excel (*.xls *.xlsx)"),
                      .CommandTitle = QStringLiteral("Получение истории кредита"),
                      .Command = QStringLiteral("getlist_borrow_history"),
                      .Script = QStringLiteral("semtra/borrow.py"),
                      .KeyParam = QStringLiteral("zenk"),
                      .Tries = 2,
                      .Interval = 100,
                      .EitherTableShows = true,
                      .PdfDocument = true},
                     credit, parent)
    , DBGrid(HistoryGridView)
{
}

// The dialog lives on the stack, so it must be shown modally and is gone on return.
bool LoadCreditHistory(const QString& Credit, QWidget* parent)
{
    TFmCreditHistory dialog(Credit, parent);
    return ShowHistoryWindow(dialog);
}
