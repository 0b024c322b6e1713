#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "platform/Currency.h"

#include <QDate>
#include <QString>

#include <optional>

// The day list of an account's balance history as the day check reads it: each day's date with its starting
// and ending balance, and the days in ascending order, so that a day finds the nearest earlier day of the list.
class TListHistory
{
public:
    TListHistory();

    // Reads the day rows in answer order until a row whose "date" is not a "yyyy-mm-dd" date.
    void InitiallSource(const IDataSetPtr& table);
    // Puts the dates read in ascending order.
    void SortedDateArray();
    // The entry ("date;balance_starting;balance_ending") of the nearest earlier day in the list; empty for the
    // first day and for a date the list does not hold.
    QString GetPreviousDay(const QDate& date) const;
    // The previous day's ending balance rounded to 3 decimals; none without an earlier day or with an
    // unreadable entry.
    std::optional<Currency> GetEndBalance(const QString& date) const;

    int Count() const { return FSource->GetCount(); }

private:
    IHybridArrayPtr FSource;       // "0", "1", ...: the joined texts in answer order
    IHybridArrayPtr FSortedArray;  // "0", "1", ...: the dates, ascending
};
