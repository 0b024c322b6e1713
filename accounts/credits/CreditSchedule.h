#pragma once

#include "core/answers/DataSet.h"
#include "platform/Currency.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TGrid;
class TMemTable;

// A schedule-like answer table in a grid with the totals of its payment columns, exportable as a spreadsheet.
class TFmPreviewTable : public QDialog
{
    Q_OBJECT
public:
    explicit TFmPreviewTable(QWidget* parent = nullptr);
    ~TFmPreviewTable() override;

    // Copies the table; false after the error box.
    bool Prepare(const QString& caption, const IDataSetPtr& table);
    // The three totals and the footer; the table is back on its first row afterwards.
    void CalcTotals();

    Currency FMainDebt{};
    Currency FInterestCharges{};
    Currency FAmountPayment{};

    QLabel* lblInfo = nullptr;
    TGrid* DBGrid = nullptr;
    QPushButton* btnExport = nullptr;
    TMemTable* FTable = nullptr;

public slots:
    void btnExportClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// A schedule cell as its total counts it: the server's "." or the program's separator; anything that is no
// number counts nothing.
Currency ScheduleCellAmount(const QString& text);

// Shows `table` modally under `caption`; a table that cannot be copied shows the error box instead.
void ShowTable(const QString& caption, const IDataSetPtr& table, QWidget* parent = nullptr);
