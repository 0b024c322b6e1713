#pragma once

#include "core/channel/OlderCMD.h"
#include "shell/dialogs/AmountField.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// "Оплата "До востребования"": finds an invoice marked poste restante by its number and pays it from one of the
// user's accounts.
class TfmPosteRestante : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPosteRestante(QWidget* parent = nullptr);
    ~TfmPosteRestante() override;

    void Prepare();
    void btnSearchClick();
    void btnGoPayClick();
    void btnPayClick();
    // A permission as the dialog keeps it: -1 (allowed) when absent or not a whole number.
    static int Permission(const QString& text);
    // Whether the sum may be paid for an invoice of `amount` under the two permissions; the refusal's language
    // message otherwise.
    static bool SumAllowed(double sum, double amount, int canLess, int canMore, QString& message);

    QString FNumber;
    int FCanMore = -1;
    int FCanLess = -1;
    QString FAmount;

    QLabel* lblHeading;
    QLineEdit* edtNumber;
    QPushButton* btnSearch;
    QWidget* pnlInvoice;
    QLineEdit* edtShopId;
    QLineEdit* edtShopZenk;
    QLineEdit* edtDateIn;
    QLineEdit* edtActualDay;
    QLineEdit* edtAmount;
    QLabel* lblAmountCurr;
    QLineEdit* edtDescription;
    QPushButton* btnGoPay;
    QWidget* pnlPay;
    QComboBox* cbZenk;
    TAmountField* edtSum;
    QLabel* lblSumCurr;
    QPushButton* btnPay;
    QPushButton* btnCancel;

private:
    void SetPanelShown(QWidget* panel, bool shown);
};

bool ShowPosteRestante(QWidget* parent);
