#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
class QSplitter;
class TGrid;
class TMemTable;

// "История вклада": the events of one deposit above and the transactions that moved its money below.
class TFmDepositHistory : public QDialog
{
    Q_OBJECT
public:
    explicit TFmDepositHistory(const QString& deposit, QWidget* parent = nullptr);
    ~TFmDepositHistory() override;

    // Both tables from the server; false after the error box when the transactions are missing.
    bool LoadHistory();

    QString FDeposit;
    std::unique_ptr<TMemTable> FDataSet;
    std::unique_ptr<TMemTable> FDataSetTrn;
    TGrid* DBGridHistory = nullptr;
    TGrid* DBGridTrn = nullptr;
    QSplitter* Splitter = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPdf = nullptr;

public slots:
    // The history grid, every row of it, as a spreadsheet; the transactions never go with it.
    void btnExportClick();
};

// Shows the dialog; false when the history could not be loaded, and false after it is closed too.
bool LoadDepositsHistory(const QString& Deposit, QWidget* parent = nullptr);
