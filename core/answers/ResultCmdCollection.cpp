/*
 * Keeps command results in lists that only grow, and finds them by command name from the newest
 * back. The vector is sized to the capacity, so FCount and not FItems.size() ends the used slots,
 * and every read stops there. The cache wraps such a list in a lock and forwards to it.
 */
#include "core/answers/ResultCmdCollection.h"

#include "core/text/TextUtils.h"

#include <stdexcept>

namespace {

class TResultCmdEnumerator : public IResultCmdEnumerator
{
public:
    explicit TResultCmdEnumerator(std::vector<IResultCMDPtr> items) : FItems(std::move(items)) {}

    bool MoveNext() override
    {
        // The index stops at the size, so further calls past the end keep returning false.
        if (FIndex < int(FItems.size()))
            ++FIndex;
        return FIndex < int(FItems.size());
    }

    IResultCMDPtr GetCurrent() const override
    {
        if (FIndex < 0 || FIndex >= int(FItems.size()))
            throw std::out_of_range("Перебор ответов не стоит ни на одном ответе");
        return FItems[size_t(FIndex)];
    }

private:
    // A snapshot, so that adding to the list while walking it cannot invalidate the walk.
    std::vector<IResultCMDPtr> FItems;
    int FIndex = -1;
};

} // namespace

TResultCmdCollectionCollection::TResultCmdCollectionCollection(int GrowStep)
    : FGrowStep(GrowStep > 0 ? GrowStep : 1)
{
}

IResultCMDPtr TResultCmdCollectionCollection::GetItemByIndex(int Index) const
{
    if (Index < 0 || Index >= FCount)
        throw std::out_of_range("Index out of range:" + std::to_string(Index));
    return FItems[size_t(Index)];
}

IResultCMDPtr TResultCmdCollectionCollection::GetItemByName(const QString& Cmd) const
{
    const int index = IndexOf(Cmd);
    if (index < 0)
        throw std::runtime_error(
            (QStringLiteral("IResultCMD [") + Cmd + QStringLiteral("] not exist in collection.")).toStdString());
    return FItems[size_t(index)];
}

int TResultCmdCollectionCollection::Add(const IResultCMDPtr& Result)
{
    // With a step of 3, the fourth Add grows 3 slots to 6; the two left over hold null until used.
    if (FCount == FMaxCount) {
        FMaxCount += FGrowStep;
        FItems.resize(size_t(FMaxCount));
    }
    FItems[size_t(FCount)] = Result;
    return FCount++;
}

IResultCmdEnumeratorPtr TResultCmdCollectionCollection::GetEnumerator() const
{
    // Copies the used slots only, or the walk would end in nulls.
    return std::make_shared<TResultCmdEnumerator>(
        std::vector<IResultCMDPtr>(FItems.begin(), FItems.begin() + FCount));
}

int TResultCmdCollectionCollection::IndexOf(const QString& Cmd) const
{
    for (int i = FCount - 1; i >= 0; --i) {
        const IResultCMDPtr& item = FItems[size_t(i)];
        // Add accepts a null result, so the search steps over it.
        if (item && SameText(item->GetCmd(), Cmd))
            return i;
    }
    return -1;
}

IResultCmdCollectionPtr CreateResultCmdCollection(int GrowStep)
{
    return std::make_shared<TResultCmdCollectionCollection>(GrowStep);
}

TCmdCache::TCmdCache() : FCollections(CreateResultCmdCollection(1)) {}

IResultCMDPtr TCmdCache::GetItems(const QString& Cmd) const
{
    // The lock covers the lookup only; the result handed out is shared with the cache and other
    // callers.
    std::lock_guard<std::recursive_mutex> lock(FCS);
    return FCollections->GetItemByName(Cmd);
}

void TCmdCache::SetItems(const QString& /*Cmd*/, const IResultCMDPtr& Result)
{
    std::lock_guard<std::recursive_mutex> lock(FCS);
    FCollections->Add(Result);
}

ICmdCachePtr CreateCmdCache()
{
    return std::make_shared<TCmdCache>();
}
