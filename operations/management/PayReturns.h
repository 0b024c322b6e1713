#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/ResultCMD.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Возвраты...": the money returned through a gateway, loaded by the gateway's return account, from which the
// returned operations are booked.
class TfmPayReturns : public QDialog
{
    Q_OBJECT
public:
    explicit TfmPayReturns(QWidget* parent = nullptr);
    ~TfmPayReturns() override;

    // Fills the gateways; false (the failure shown, or no active gateway) when the dialog must not be shown.
    bool Prepare();
    // Prepare, then shows it modally; true when it closed with OK.
    bool Execute();

    void btnLoadClick();
    void btnReturnClick();

    IResultCMDPtr FResHows;
    IResultCMDPtr FResReturns;

    QComboBox* cbGateways = nullptr;
    QTableWidget* lvReturns = nullptr;
    QGroupBox* gbReturned = nullptr;
    QTableWidget* lvReturned = nullptr;
    QPushButton* btnReturn = nullptr;
    QLabel* lblNoReturned = nullptr;
    QPushButton* btnLoad = nullptr;

private:
    void fillReturns(const IDataSetPtr& table);
    void clearReturned();
    void updateReturnButton();
};
