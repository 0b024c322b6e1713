/*
 * Translates codes to names and back. A comma list is split by SplitItems and each item looked up
 * by FindValues, which the two command conversions call with the columns swapped; an item without
 * a counterpart goes to a handler, by default an error box. For single codes, the words are
 * gathered in TCodeWords from the dictionary or a choice, and a grid column or a combo box shows
 * them.
 */
#include "shell/dialogs/CodeNames.h"

#include "core/dictionaries/LocalData.h"
#include "core/service/MessageBoxes.h"
#include "core/text/CodeWords.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace codenames {

QString ReportMissingCode(const QString& item)
{
    ShowError(QStringLiteral("Для команды \"") + item + QStringLiteral("\" не найден код!"));
    return QString();
}

// A quote groups only at the start of an item: ab"c d" gives ab"c and d". An unclosed quote takes
// the rest of the text, and "" gives no item.
QStringList SplitItems(const QString& text)
{
    QStringList items;
    const auto separates = [](QChar c) { return c == QLatin1Char(',') || c.isSpace(); };
    int i = 0;
    const int n = text.size();
    while (i < n) {
        while (i < n && separates(text.at(i)))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    // The doubled quote is tested before the closing one: "a""b" gives a"b, not
                    // the two items a and b.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item.append(QLatin1Char('"'));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.append(text.at(i++));
            }
        } else {
            while (i < n && !separates(text.at(i)))
                item.append(text.at(i++));
        }
        if (!item.isEmpty())
            items.append(item);
    }
    return items;
}

QString FindValues(TMemTable* table, const QString& values, const QString& keyField, const QString& resultField,
                   const TMissHandler& onMiss)
{
    if (!table || !table->Active())
        return QString();
    const int key = table->FieldByName(keyField);
    const int result = table->FieldByName(resultField);
    QStringList found;
    for (const QString& item : SplitItems(values)) {
        QString value;
        for (int row = 0; row < table->RecordCount(); ++row) {
            if (table->Cell(row, key).toString().compare(item, Qt::CaseInsensitive) == 0) {
                // The first matching row decides: when its result is empty, later rows with the
                // same key are not tried and the item counts as a miss.
                value = table->Cell(row, result).toString();
                break;
            }
        }
        if (value.isEmpty() && onMiss)
            value = onMiss(item);
        if (!value.isEmpty())
            found.append(value);
    }
    table->First();
    return found.join(QLatin1Char(','));
}

QString CodesToCommands(TMemTable* table, const QString& codes)
{
    return FindValues(table, codes, QStringLiteral("code"), QStringLiteral("cmd"));
}

QString CommandsToCodes(TMemTable* table, const QString& names)
{
    return FindValues(table, names, QStringLiteral("cmd"), QStringLiteral("code"));
}

void ShowCodeWords(TGrid& grid, const QString& field, const TCodeWords& words)
{
    grid.SetColumnWords(field, words.Map(), words.OtherWord());
}

void ShowKeywordWords(TGrid& grid, const QString& field, const QString& cmd, const QString& param)
{
    TCodeWords words;
    QString err;
    // Both ways to fail, false and an exception, end quietly and leave the column as it was; `err`
    // is not shown.
    try {
        if (!TLocalData::LoadKeywordWords(words, cmd, param, err))
            return;
    } catch (const std::exception&) {
        return;
    }
    ShowCodeWords(grid, field, words);
}

TCodeWords ChoiceWords(const QComboBox* combo, const QString& allValue)
{
    TCodeWords words;
    for (int i = 0; i < combo->count(); ++i) {
        const QString code = combo->itemData(i).toString();
        if (code != allValue)
            words.Add(code, combo->itemText(i));
    }
    return words;
}

void FillCodeChoice(QComboBox* combo, const TCodeWords& words)
{
    // Listeners are not told of the clearing or of the first item becoming current, so a caller
    // has to refresh what depends on the choice itself.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const TCodeWords::TItem& item : words.Items())
        ComboAddItem(combo, item.second, item.first);
}

} // namespace codenames
