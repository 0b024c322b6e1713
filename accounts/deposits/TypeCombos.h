#pragma once

#include "core/answers/DataSet.h"

#include <QString>

class QComboBox;

// Asks for the types of credits or deposits the `active` filter lets through and takes the answer's table;
// false with the reason in err.
bool FetchTypes(const QString& title, const QString& cmd, const QString& script, const QString& active, int tries,
                int waitMs, IDataSetPtr& table, QString& err);

// Fills a type filter from the active types the command answers: the "all" entry first, then one entry a type,
// valued by its number. On success the types table is handed back; otherwise false with the reason in err.
bool LoadTypeFilter(QComboBox* combo, const QString& title, const QString& cmd, const QString& script,
                    IDataSetPtr& types, QString& err);

// Fills an editor's type choice, its signals held, with no type picked: the user picks it, and nothing is asked
// of the server before that. A new contract takes active types only; an existing one of a type switched off
// since must still show its type, so it takes them all. False after the error box.
bool LoadTypeChoice(QComboBox* combo, const QString& title, const QString& cmd, const QString& script,
                    bool newContract, int tries, int waitMs);
