#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class IHybridArray;
using IHybridArrayPtr = std::shared_ptr<IHybridArray>;

// A growable list of texts guarded by its own re-entrant lock, so one thread may fill
// it while another reads it. Lookups ignore the case of Latin letters only.
class IStringCollection
{
public:
    virtual ~IStringCollection() = default;

    // Positions run from 0 to GetCount() - 1; others are a programming error (std::out_of_range).
    virtual QString GetItem(int index) const = 0;
    virtual void SetItem(int index, const QString& text) = 0;
    virtual void Add(const QString& text) = 0;
    virtual int GetCount() const = 0;
    // The last position whose text equals `text` ignoring Latin case; -1 when none.
    virtual int IndexOf(const QString& text) const = 0;
    // Does nothing on an empty collection.
    virtual void RemoveLast() = 0;
    // Empty text for an empty collection.
    virtual QString GetLastItem() const = 0;
    // Empty texts before the first non-empty one leave no trace.
    virtual QString ToString(const QString& separator) const = 0;
    // Replaces the content by the pieces of `text`, trimmed at both ends; pieces are kept
    // untrimmed and empty pieces count. Only a one-character separator splits anything.
    virtual void FromString(const QString& text, const QString& separator) = 0;
    virtual void Clear() = 0;
    // A bag of the distinct texts in order of first appearance, each with its count;
    // without `caseSensitive` the keys are the texts with Latin letters upper-cased.
    virtual IHybridArrayPtr Curtail(bool caseSensitive) const = 0;
};
using IStringCollectionPtr = std::shared_ptr<IStringCollection>;

// Growth step below 1 is taken as 1.
IStringCollectionPtr CreateStringCollection(int growStep = 1);
IStringCollectionPtr CreateStringCollection(const QStringList& items);
