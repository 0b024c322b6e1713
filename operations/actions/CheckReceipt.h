#pragma once

#include <QList>
#include <QPair>
#include <QString>

// What the receipt of an instant payment is filled with: the values of the last successful payment.
struct TLastPayment
{
    QString Transact, ExtTransact, Date, Oper, SummPay, SummEnd, Persent, Comiss, SysPersent, SysComiss, Params;
    QString Curr;   // the operator's currency text
};

// The receipt template of a language in the data folder: "report/check_<lang>.dat" (code page 1251).
QString CheckTemplateFile(const QString& dataFolder, const QString& lang);

// The markers of the template ("<%chek%>" …) and their values, in the order they are replaced.
QList<QPair<QString, QString>> CheckMarkers(const TLastPayment& last);

// The template filled line by line, each line followed by a line feed; markers are matched in their exact
// letter case. False with "File not exist: <file>" or the read failure.
bool FillCheck(const QString& file, const TLastPayment& last, QString& value, QString& err);
