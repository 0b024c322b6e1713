#pragma once

#include "network/incass/IncassKit.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The counters of one ATM as the server has them now: the cassettes by the order and now, the reject and
// retract boxes, the bill acceptor and the card reader. Nothing is sent back.
class TfrmInfoBankomat : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInfoBankomat(QWidget* parent = nullptr);

    // Chooses the ATM, loads its counters and, when that worked, shows the dialog modally. True only when it
    // closed with OK, which its one button never gives.
    bool Execute(const QString& numPoint);
    // Loads the counters of the chosen ATM; false (the reason shown) when the request failed. The cassettes
    // of the previous ATM stay when the answer has no table.
    bool LoadCounters();

    const incass::TMoneyData& Moneys() const { return FMoneys; }

    QComboBox* cbNumPoint = nullptr;
    QGroupBox *gbReject = nullptr, *gbRetract = nullptr, *gbCash = nullptr, *gbCards = nullptr, *gbDispenser = nullptr;
    QLineEdit *edtRejectCount = nullptr, *edtRejectSum = nullptr, *edtRetractCount = nullptr,
              *edtRetractSum = nullptr, *edtCashCount = nullptr, *edtCashSum = nullptr,
              *edtLastCardCount = nullptr, *edtRejectCardCount = nullptr;
    QTableWidget* grdCassettes = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void ShowCassettes();

    incass::TMoneyData FMoneys;
    bool FStarted = false;
};
