#pragma once

#include "core/answers/ResultCMD.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QPushButton;
class QSplitter;
class TGrid;
class TMemTable;

// What tells one account history window from another: its names, its command and how it reads the answer.
struct THistoryWindowSetup
{
    const char* ObjectName;
    QString Title;
    const char* HistoryGridName;
    QList<int> SplitterSizes;
    QString ExportFilter;
    QString CommandTitle;
    QString Command;
    QString Script;
    QString KeyParam;
    int Tries = 1;
    int Interval = 0;
    // The window opens when either table could be shown (else only with the transactions).
    bool EitherTableShows = false;
    // "Получить PDF файл с полной информацией" asks the same command for its "pdf" document.
    bool PdfDocument = false;
};

// The events of one deposit or credit above and the transactions that moved its money below; the history as
// a spreadsheet and, where the server has one, the full report as a PDF file.
class THistoryWindow : public QDialog
{
    Q_OBJECT
public:
    THistoryWindow(THistoryWindowSetup setup, const QString& key, QWidget* parent = nullptr);
    ~THistoryWindow() override;

    // Both tables from the server; false after the error box when the window has nothing to show.
    bool LoadHistory();

    std::unique_ptr<TMemTable> FDataSet;
    std::unique_ptr<TMemTable> FDataSetTrn;
    TGrid* HistoryGridView = nullptr;
    TGrid* DBGridTrn = nullptr;
    QSplitter* Splitter = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnPdf = nullptr;

    // The history grid, every row of it, as a spreadsheet; the transactions never go with it.
    void btnExportClick();
    void btnPdfClick();

private:
    bool Fetch(bool pdf, IResultCMDPtr& res);

    THistoryWindowSetup FSetup;
    QString FKey;
};

// Shows the window; false when the history could not be loaded, and false after it is closed too (it has no
// OK button).
bool ShowHistoryWindow(THistoryWindow& window);
