#pragma once

// Codes shown by name and sent by code. Lists of codes (commands, points, currencies): each item of a comma list
// is looked up in a reference table and replaced by the other column of its row. Single codes (statuses, types,
// yes/no flags): a grid column or a choice shows the words of TCodeWords and keeps the codes.

#include "core/text/CodeWords.h"

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class TGrid;
class TMemTable;

namespace codenames {

// What an item without a counterpart becomes: the text put in its place, empty to leave it out.
using TMissHandler = std::function<QString(const QString& item)>;

// The error box "Для команды "<item>" не найден код!"; the item is left out.
QString ReportMissingCode(const QString& item);

// The items of a comma list as the lists are typed: commas and blanks separate, double quotes group
// (a doubled quote inside stands for one), empty items are skipped.
QStringList SplitItems(const QString& text);

// Each item of `values` looked up, ignoring case, in `keyField` of the table from its first row; the
// first matching row's `resultField` is appended, the results joined by ",". An item whose row is
// missing, or whose result is empty, goes to `onMiss` and the conversion goes on. Without a table, or
// with a closed one, the result is empty and nothing is reported. The table is left at its first row.
QString FindValues(TMemTable* table, const QString& values, const QString& keyField, const QString& resultField,
                   const TMissHandler& onMiss = ReportMissingCode);

// Over a commands table ("code", "cmd"): codes to command names and back, misses in the error box.
QString CodesToCommands(TMemTable* table, const QString& codes);
QString CommandsToCodes(TMemTable* table, const QString& names);

// The grid's column `field` shows the words of its codes, on screen and in the export; the cells keep the codes.
// The words are kept by the field's name, so a later fill or table that brings the column shows them too.
void ShowCodeWords(TGrid& grid, const QString& field, const TCodeWords& words);
// As ShowCodeWords, with the words of the keyword dictionary's group for (cmd, param). A dictionary without the
// group leaves the column showing its codes: the list is still worth showing.
void ShowKeywordWords(TGrid& grid, const QString& field, const QString& cmd, const QString& param);
// The words of a choice's items by their values, the "all" item (value `allValue`) left out: a column of the
// codes a filter offers shows the filter's words.
TCodeWords ChoiceWords(const QComboBox* combo, const QString& allValue = QStringLiteral("-1"));
// The choice lists the words in their order, each item holding its code as its value (ComboGetValue).
void FillCodeChoice(QComboBox* combo, const TCodeWords& words);

} // namespace codenames
