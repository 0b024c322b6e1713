/*
 * Keeps the pairs in a list, which holds their order, and a hash from the lower-cased code to the
 * pair's position in that list. Both constructors go through Add, which keeps the two in step.
 * Positions stay valid because pairs are appended or reworded in place and not removed.
 */
#include "core/text/CodeWords.h"

TCodeWords::TCodeWords(std::initializer_list<TItem> items)
{
    for (const TItem& item : items)
        Add(item.first, item.second);
}

TCodeWords::TCodeWords(const QList<TItem>& items)
{
    for (const TItem& item : items)
        Add(item.first, item.second);
}

void TCodeWords::Add(const QString& code, const QString& word)
{
    const auto found = FIndex.constFind(code.toLower());
    if (found != FIndex.cend()) {
        // The pair keeps the spelling of the code it was first added with; only its word changes.
        FItems[*found].second = word;
        return;
    }
    FIndex.insert(code.toLower(), int(FItems.size()));
    FItems.append({code, word});
}

QString TCodeWords::Word(const QString& code) const
{
    const auto found = FIndex.constFind(code.toLower());
    if (found != FIndex.cend())
        return FItems.at(*found).second;
    return FOther.isEmpty() || code.isEmpty() || code == QLatin1String("None") ? code : FOther;
}

QHash<QString, QString> TCodeWords::Map() const
{
    QHash<QString, QString> map;
    // Keys keep their own case here, so a lookup in this map minds case, unlike Word.
    for (const TItem& item : FItems)
        map.insert(item.first, item.second);
    return map;
}

const TCodeWords& TCodeWords::YesNo()
{
    static const TCodeWords words = [] {
        TCodeWords yesNo{{QStringLiteral("1"), QStringLiteral("Да")}, {QStringLiteral("0"), QStringLiteral("Нет")}};
        yesNo.SetOtherWord(QStringLiteral("Нет"));
        return yesNo;
    }();
    return words;
}
