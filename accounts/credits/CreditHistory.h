#pragma once

#include "accounts/deposits/HistoryWindow.h"

// "История кредита": the events of one credit above and the transactions on its account below; the history as
// a spreadsheet, the server's full report as a PDF file.
class TFmCreditHistory : public THistoryWindow
{
    Q_OBJECT
public:
    explicit TFmCreditHistory(const QString& credit, QWidget* parent = nullptr);

    TGrid* DBGrid = nullptr;
};

// Shows the window; its result is false after it is closed too (it has no OK button).
bool LoadCreditHistory(const QString& Credit, QWidget* parent = nullptr);
