#pragma once

#include <QString>

class TListScreen;

// "Столбцы" of a list screen whose columns are chosen by field name under `key`: fetches the list first when
// none was shown (nothing more when that fails), then shows the chooser and fetches again when it was saved.
void ChooseListColumns(TListScreen& screen, const QString& key);
