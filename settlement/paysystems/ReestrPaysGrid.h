#pragma once

#include "core/channel/OlderCMD.h"

#include <QString>

#include <memory>

class QWidget;
class TGrid;
class TMemTable;

// The banded grid of registry payments, filled from an answer by column position: transaction, date,
// direction, sum, currency, correspondent ID, account, note, inner transaction, then the row number, with the
// marks of the check column where payments are chosen.
class TReestrPaysGrid
{
public:
    TReestrPaysGrid(QWidget* parent, const QString& name, bool marks);
    ~TReestrPaysGrid();

    enum TColumn { cTransact, cDate, cInOut, cSum, cCurr, cCorrId, cAccount, cNote, cInTransact, cNumber };

    // One row per answer row; the marks cleared.
    void Fill(const uCMD_::TResultCMD* answer);
    int RowCount() const;
    QString Cell(int row, TColumn column) const;
    void SetNote(int row, const QString& note);
    // The current row (-1 without one).
    int CurrentRow() const;
    void SetCurrentRow(int row);
    // "<count text>: n <sum text>: total curr" over the answer's "sum" and the first row's "curr".
    QString Totals(const QString& countText, const QString& sumText) const;

    TGrid* Grid = nullptr;
    TMemTable* Table() const { return FTable.get(); }

private:
    std::unique_ptr<TMemTable> FTable;
    QString FTotal;
    QString FCurr;
};

// A total in the shortest general form with the program's decimal separator.
QString ShortestNumber(const QString& decimal);
