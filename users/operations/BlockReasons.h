#pragma once

#include "core/answers/DataSet.h"

#include <QString>

class QComboBox;

// The reasons of blocking a user, an amount or an account ("getlist_fin_reasons_blocking"), shared by the
// blocking dialogs: "code" is a reason's value, "name" its text.
// False with the reason (a failed request or an answer without the table) in `err`.
bool GetFinReasonsBlocking(IDataSetPtr& table, QString& err);

// Replaces the combo's entries by the table's reasons; nothing is chosen.
void FillReasonList(QComboBox* combo, const IDataSetPtr& table);

// The text of a cell of an answer table; empty for a missing column or row.
QString AnswerCell(const IDataSetPtr& table, int row, const QString& column);
// The first row whose cell in `column` has exactly the text `value`; -1 when none (or no such column).
int AnswerRow(const IDataSetPtr& table, const QString& column, const QString& value);
