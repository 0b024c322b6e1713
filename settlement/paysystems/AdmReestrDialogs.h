#pragma once

#include "core/channel/OlderCMD.h"
#include "settlement/paysystems/ReestrPaysGrid.h"

#include <QDialog>

class QComboBox;
class TDateField;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// "Статус оплаты реестра": paid with the date, bank and payment order, or not paid.
class TfmAdmReestrPaid : public QDialog
{
    Q_OBJECT
public:
    TfmAdmReestrPaid(QWidget* parent, const QString& reestrNum);
    // The banks (done by the opener).
    void LoadBanks();
    void PaidChanged();
    // "ОК": true when the status was sent.
    bool btnOkClick();

    QRadioButton* rbNotPaid;
    QRadioButton* rbPaid;
    TDateField* dtpPay;
    QComboBox* cbBank;
    QLineEdit* edPaymentOrder;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    QString FReestrNum;
};

// "Список платежей реестра № …": a registry's payments with their totals and notes.
class TfmAdmReestrPays : public QDialog
{
    Q_OBJECT
public:
    TfmAdmReestrPays(QWidget* parent, const QString& reestrNum);
    ~TfmAdmReestrPays() override;
    void btnRefreshClick();
    void ChangeNote();

    TReestrPaysGrid Pays;
    QLabel* lblReestr;
    QLabel* lblTotals;
    QPushButton* btnRefresh;
    QPushButton* btnNote;
    QPushButton* btnClose;

private:
    QString FReestrNum;
};

// "Поиск реестра / платежа".
class TfmAdmReestrFind : public QDialog
{
    Q_OBJECT
public:
    explicit TfmAdmReestrFind(QWidget* parent);
    ~TfmAdmReestrFind() override;
    void btnFindPayClick();
    void btnFindReestrClick();

    QTabWidget* pcPages;
    QRadioButton* rbByTransact;
    QRadioButton* rbByParam;
    QLineEdit* edTransact;
    QLineEdit* edParam;
    QPushButton* btnFindPay;
    QTableWidget* sgPays;
    QRadioButton* rbByReestr;
    QRadioButton* rbByOrder;
    QLineEdit* edReestr;
    QLineEdit* edOrder;
    QPushButton* btnFindReestr;
    QTableWidget* sgReestrs;
    QPushButton* btnClose;

private:
    uCMD_::TResultCMDPtr FPays;
    uCMD_::TResultCMDPtr FReestrs;
};

// A payment's note through the one-value question; true (with the grid's cell changed) when the server was
// sent a changed note.
bool ChangePayNote(QWidget* parent, TReestrPaysGrid& pays, const QString& title, const QString& prompt);
