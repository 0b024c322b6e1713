#pragma once

// What the corrective credit, the corrective debit and the overdraft write-off share: language texts, the
// subdealer's account table and the typed amount.

#include "core/DataSet.h"
#include "core/ResultCMD.h"
#include "platform/Currency.h"

#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace subcorr {

// A language message, or its name when there is no service object.
QString Lang(const QString& name);
// The language file's texts for the dialog; a file that cannot be applied leaves the built-in ones.
void ApplyLang(QWidget* form);

// The answer's first table; null when it has none.
IDataSetPtr FirstTable(const IResultCMDPtr& res);
// A cell by column name, the name compared without regard to case; empty outside the table.
QString Cell(const IDataSetPtr& table, int row, const QString& column);
// The first row whose "zenk" is `zenk`; -1 when none.
int ZenkRow(const IDataSetPtr& table, const QString& zenk);
// One item per row, "curr zenk (summ)", valued by "zenk"; the first chosen. Without the combo's signals.
void FillZenks(QComboBox* combo, const IDataSetPtr& table);
// "-over curr" of the row; empty for no row.
QString OverdraftText(const IDataSetPtr& table, int row);

// Wide enough for a whole ID.
void FitIdWidth(QLineEdit* edit);

// "0,00" with the program's decimal separator.
QString ZeroAmount();
// The amount as the server gets it: group separators and blanks gone, "." as the decimal separator.
QString AmountForServer(const QLineEdit* edit);
// The typed amount; none when it does not read as a number.
std::optional<Currency> TypedAmount(const QLineEdit* edit);
// A decimal with "." from an answer; none when it does not read.
std::optional<Currency> AnswerAmount(const QString& text);

} // namespace subcorr
