/*
 * Holds the texts in a vector behind one recursive mutex and hands out copies, so no reference
 * into the vector outlives the lock. Public methods lock on entry, and the recursion matters where
 * one of them calls others, as FromString calls Clear and Add. A sequence of calls is not one
 * step: between GetCount and GetItem another thread may shorten the list.
 */
#include "core/answers/StringCollection.h"

#include "core/answers/HybridArray.h"
#include "core/text/TextUtils.h"

#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

class TStringCollection : public IStringCollection
{
public:
    explicit TStringCollection(int growStep) : FGrowStep(growStep < 1 ? 1 : growStep) {}

    QString GetItem(int index) const override
    {
        std::lock_guard lock(FCS);
        check(index);
        return FItems[size_t(index)];
    }

    void SetItem(int index, const QString& text) override
    {
        std::lock_guard lock(FCS);
        check(index);
        FItems[size_t(index)] = text;
    }

    void Add(const QString& text) override
    {
        std::lock_guard lock(FCS);
        // Growth goes by FGrowStep instead of the vector's own factor: with a step of 4 the first
        // Add asks for 4 places and, if it gets exactly those, the fifth asks for 8.
        if (FItems.size() == FItems.capacity())
            FItems.reserve(FItems.capacity() + size_t(FGrowStep));
        FItems.push_back(text);
    }

    int GetCount() const override
    {
        std::lock_guard lock(FCS);
        return int(FItems.size());
    }

    int IndexOf(const QString& text) const override
    {
        std::lock_guard lock(FCS);
        for (int i = int(FItems.size()) - 1; i >= 0; --i)
            if (SameText(FItems[size_t(i)], text))
                return i;
        return -1;
    }

    void RemoveLast() override
    {
        std::lock_guard lock(FCS);
        if (!FItems.empty())
            FItems.pop_back();
    }

    QString GetLastItem() const override
    {
        std::lock_guard lock(FCS);
        return FItems.empty() ? QString() : FItems.back();
    }

    QString ToString(const QString& separator) const override
    {
        std::lock_guard lock(FCS);
        QString result;
        for (const QString& item : FItems) {
            // The test is on the joined text, not the position, so the items "", "a", "", "b"
            // joined by "," give "a,,b".
            if (result.isEmpty())
                result = item;
            else
                result += separator + item;
        }
        return result;
    }

    void FromString(const QString& text, const QString& separator) override
    {
        std::lock_guard lock(FCS);
        Clear();
        QString s = text;
        // Blanks and control characters off both ends.
        qsizetype b = 0;
        qsizetype e = s.size();
        while (b < e && s.at(b).unicode() <= 32)
            ++b;
        while (e > b && s.at(e - 1).unicode() <= 32)
            --e;
        s = s.mid(b, e - b);
        if (s.isEmpty() || separator.size() != 1)
            return;
        const QChar sep = separator.at(0);
        // The loop stores a piece only on meeting a separator, so the last piece needs one after
        // it. "a;;b" becomes "a;;b;" and gives "a", "" and "b"; "a;" is left as it is and gives
        // just "a".
        if (!s.endsWith(sep))
            s += sep;
        QString piece;
        for (QChar c : s) {
            if (c == sep) {
                Add(piece);
                piece.clear();
            } else {
                piece += c;
            }
        }
    }

    void Clear() override
    {
        std::lock_guard lock(FCS);
        FItems.clear();
    }

    IHybridArrayPtr Curtail(bool caseSensitive) const override;

private:
    void check(int index) const
    {
        if (index < 0 || size_t(index) >= FItems.size())
            throw std::out_of_range("В списке строк нет строки с номером " + std::to_string(index));
    }

    mutable std::recursive_mutex FCS;
    const int FGrowStep;
    std::vector<QString> FItems;
};

IHybridArrayPtr TStringCollection::Curtail(bool caseSensitive) const
{
    std::lock_guard lock(FCS);
    IHybridArrayPtr counts = CreateHybridArray();
    for (const QString& item : FItems) {
        const QString key = caseSensitive ? item : UpperCaseLatin(item);
        // An invalid value means the key has not been counted yet. Without caseSensitive, "Ab",
        // "AB", "c" end as AB with 2 and C with 1.
        const QVariant seen = counts->GetItems(key);
        counts->SetItems(key, seen.isValid() ? seen.toInt() + 1 : 1);
    }
    return counts;
}

} // namespace

IStringCollectionPtr CreateStringCollection(int growStep)
{
    return std::make_shared<TStringCollection>(growStep);
}

IStringCollectionPtr CreateStringCollection(const QStringList& items)
{
    // The item count as growth step lets the first Add reserve room for the whole list; the 0 of
    // an empty list becomes 1 in the constructor.
    auto c = std::make_shared<TStringCollection>(int(items.size()));
    for (const QString& item : items)
        c->Add(item);
    return c;
}
