#pragma once

#include "core/answers/ResultCMD.h"

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Баланс шлюза": the remote balance the gateway reports and the figures of its credit and debit accounts.
class TFmGatewayBalance : public QDialog
{
    Q_OBJECT
public:
    explicit TFmGatewayBalance(QWidget* parent = nullptr);

    // Reads the answers of the two parallel requests, fetches the accounts and fills the dialog; false
    // (after the error box) when it must not be shown.
    bool Fill(const QString& how, const QString& protocol, IResultCMDPtr params, IResultCMDPtr info);

    // An amount of an answer as the dialog shows it: "." read as the decimal separator, thousands
    // separated, right-aligned in 14 characters; `decimals` < 0 keeps as many as the text has. A text
    // that is no number is shown as it came.
    static QString FormatAmount(const QString& text, int decimals);

    QLabel* lblHeader = nullptr;
    QLabel* lblHow = nullptr;
    QLabel* lblProtocol = nullptr;
    QLabel* lblRemote = nullptr;
    QLineEdit* edtRemote = nullptr;
    QGroupBox* gbOut = nullptr;   // the credit account, left
    QLineEdit* edtOutSumm = nullptr;
    QLineEdit* edtOutReserved = nullptr;
    QLineEdit* edtOutExpected = nullptr;
    QGroupBox* gbIn = nullptr;    // the debit account, right
    QLineEdit* edtInSumm = nullptr;
    QLineEdit* edtInReserved = nullptr;
    QLineEdit* edtInExpected = nullptr;
    QPushButton* btnClose = nullptr;

    QString FHow, FProtocol, FZenkOut, FZenkIn;

private:
    QGroupBox* makeGroup(const char* name, QLineEdit*& summ, QLineEdit*& reserved, QLineEdit*& expected);
    static void fillGroup(QGroupBox* group, QLineEdit* summ, QLineEdit* reserved, QLineEdit* expected,
                          const QString& zenk, const QString& s, const QString& r, const QString& e);
};
