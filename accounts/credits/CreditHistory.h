#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QPushButton;
class QSplitter;
class TGrid;
class TMemTable;

// "История кредита": the events of one credit above and the transactions on its account below; the history as
// a spreadsheet, the server's full report as a PDF file.
class TFmCreditHistory : public QDialog
{
    Q_OBJECT
public:
    explicit TFmCreditHistory(const QString& credit, QWidget* parent = nullptr);
    ~TFmCreditHistory() override;

    // Both tables from the server; false when the window has nothing to show.
    bool LoadHistory();

    QString FTransact;
    std::unique_ptr<TMemTable> FDataSet;
    std::unique_ptr<TMemTable> FDataSetTrn;
    TGrid* DBGrid = nullptr;
    TGrid* DBGridTrn = nullptr;
    QSplitter* Splitter = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPdf = nullptr;

    void btnExportClick();
    void btnPdfClick();
};

// Shows the window; its result is false after it is closed too (it has no OK button).
bool LoadCreditHistory(const QString& Credit, QWidget* parent = nullptr);
