#pragma once

#include <QString>

// An account as the account pickers show it: "curr zenk (balance)", the balance by the program's amount rule
// (a balance that is no number stays as it came); with a name, the name follows after one blank.
QString AccountItemText(const QString& curr, const QString& zenk, const QString& balance);
QString AccountItemText(const QString& curr, const QString& zenk, const QString& balance, const QString& name);
