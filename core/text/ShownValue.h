#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// What a text shown by the program's rule (AmountFormat, DateText) is, read back for a spreadsheet cell: an amount
// or a percent shown with its decimal mark ("1 500,00", "-0,7525") is a number, a date "15.01.2024" a date, a date
// with its time "15.01.2024 09:10:00" a date and time; anything else is a text. Whole digit runs ("100200300",
// "00123") stay texts: codes, accounts and counts look alike, and a code must keep its leading zeros.
struct TShownValue
{
    enum class TKind { Text, Number, Date, DateTime };
    TKind Kind = TKind::Text;
    double Number = 0;
    // The decimals the number was shown with.
    int Decimals = 0;
    QDateTime When;

    // The cell's value: the number, the date (a QDate for a day), or the text as it came.
    QVariant CellValue(const QString& shown) const;
    // The spreadsheet format that shows the cell as the program showed it ("#,##0.00", "dd.mm.yyyy",
    // "dd.mm.yyyy hh:mm:ss"); empty for a text.
    QString SheetFormat() const;
};

TShownValue ReadShownValue(const QString& shown);
