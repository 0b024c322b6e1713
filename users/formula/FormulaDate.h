#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

// Date numbers: days since 30 December 1899, the time of day as the fraction.
namespace FormulaDate {

struct Parts
{
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
    int dayOfWeek = 0;  // Monday 1 .. Sunday 7
};

// False outside the years 1 to 9999.
bool decode(double date, Parts& out);
// False for an impossible date or a year outside 1 to 9999.
bool encode(int year, int month, int day, double& date);
double fromDateTime(const QDateTime& dt);

// A date and/or time in the local format ("dd.mm.yyyy hh:nn:ss", a time alone, a date alone;
// a two-digit year lies within 50 years of `currentYear`).
bool parse(QStringView text, int currentYear, double& date);

// The date picture of FORMATDATE: d dd ddd dddd ddddd dddddd, m mm mmm mmmm, yy yyyy, h hh,
// n nn, s ss, z zzz, t tt, c, am/pm a/p ampm, "/" and ":" for the separators, quoted literals.
// False when the date number is out of range.
bool format(QStringView picture, double date, QString& out);

} // namespace FormulaDate
