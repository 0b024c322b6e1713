#pragma once

#include "core/answers/ResultCMD.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

// Walks a result list from before its first entry.
class IResultCmdEnumerator
{
public:
    virtual ~IResultCmdEnumerator() = default;
    // Steps to the next entry; false once past the last.
    virtual bool MoveNext() = 0;
    // The entry stepped to; std::out_of_range before the first MoveNext or past the end.
    virtual IResultCMDPtr GetCurrent() const = 0;
};
using IResultCmdEnumeratorPtr = std::shared_ptr<IResultCmdEnumerator>;

// A growable list of command results, looked up by command name ignoring Latin case. No lock:
// a list belongs to one thread at a time.
class IResultCmdCollection
{
public:
    virtual ~IResultCmdCollection() = default;
    virtual int GetCount() const = 0;
    // std::out_of_range outside 0 .. GetCount() - 1.
    virtual IResultCMDPtr GetItemByIndex(int Index) const = 0;
    // The entry at IndexOf(Cmd); std::runtime_error "IResultCMD [<Cmd>] not exist in collection."
    // when there is none.
    virtual IResultCMDPtr GetItemByName(const QString& Cmd) const = 0;
    // Returns the new entry's index.
    virtual int Add(const IResultCMDPtr& Result) = 0;
    virtual IResultCmdEnumeratorPtr GetEnumerator() const = 0;
    // The index of the last entry of that command; -1 when none.
    virtual int IndexOf(const QString& Cmd) const = 0;
};
using IResultCmdCollectionPtr = std::shared_ptr<IResultCmdCollection>;

class TResultCmdCollectionCollection : public IResultCmdCollection
{
public:
    // A step of 0 or less counts as 1.
    explicit TResultCmdCollectionCollection(int GrowStep);

    int GetCount() const override { return FCount; }
    IResultCMDPtr GetItemByIndex(int Index) const override;
    IResultCMDPtr GetItemByName(const QString& Cmd) const override;
    int Add(const IResultCMDPtr& Result) override;
    IResultCmdEnumeratorPtr GetEnumerator() const override;
    int IndexOf(const QString& Cmd) const override;

    // The slots held, used or not (grows by the step when full).
    int Capacity() const { return FMaxCount; }

private:
    int FGrowStep;
    int FMaxCount = 0;
    std::vector<IResultCMDPtr> FItems;
    int FCount = 0;
};

IResultCmdCollectionPtr CreateResultCmdCollection(int GrowStep);

// The service object's answer cache: results by command name, the newest of a command wins.
// Guards its list with its own lock.
class ICmdCache
{
public:
    virtual ~ICmdCache() = default;
    // The newest result of that command; throws like IResultCmdCollection::GetItemByName.
    virtual IResultCMDPtr GetItems(const QString& Cmd) const = 0;
    // Appends Result; lookups go by the result's own command name, not by Cmd.
    virtual void SetItems(const QString& Cmd, const IResultCMDPtr& Result) = 0;
};
using ICmdCachePtr = std::shared_ptr<ICmdCache>;

class TCmdCache : public ICmdCache
{
public:
    TCmdCache();
    IResultCMDPtr GetItems(const QString& Cmd) const override;
    void SetItems(const QString& Cmd, const IResultCMDPtr& Result) override;

private:
    mutable std::recursive_mutex FCS;
    IResultCmdCollectionPtr FCollections;
};

ICmdCachePtr CreateCmdCache();
