#pragma once

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"

#include <QDateTime>
#include <QString>

#include <memory>

class IResultAnswerItem;
class IResultAnswerCollection;
class IResultCMD;
using IResultAnswerItemPtr = std::shared_ptr<IResultAnswerItem>;
using IResultAnswerCollectionPtr = std::shared_ptr<IResultAnswerCollection>;
using IResultCMDPtr = std::shared_ptr<IResultCMD>;

// One named value of the answer's "advanced" element.
class IResultAnswerItem
{
public:
    virtual ~IResultAnswerItem() = default;
    virtual QString GetName() const = 0;
    virtual QString GetValue() const = 0;
    virtual void SetName(const QString& name) = 0;
    virtual void SetValue(const QString& value) = 0;
};

IResultAnswerItemPtr CreateResultAnswerItem(const QString& name, const QString& value);

// The named answer values in the order they were added (duplicates kept).
class IResultAnswerCollection
{
public:
    virtual ~IResultAnswerCollection() = default;
    virtual void Add(const IResultAnswerItemPtr& item) = 0;
    // Appends `count` items with empty name and value.
    virtual void Add(int count) = 0;
    virtual int Count() const = 0;
    virtual void Clear() = 0;
    virtual IResultAnswerItemPtr GetItems(int index) const = 0;
    virtual void SetItems(int index, const IResultAnswerItemPtr& item) = 0;
    // The last item whose name equals `name` ignoring Latin case; -1 when none.
    virtual int IndexOf(const QString& name) const = 0;
};

IResultAnswerCollectionPtr CreateResultAnswerCollection(int growStep);

// The answer to one command. A command succeeded when GetStatus() == 2 and
// GetResult() == 0; callers make that test. Not thread-safe: a result belongs to one
// thread at a time.
class IResultCMD
{
public:
    virtual ~IResultCMD() = default;

    // The answer's text as the channel stores it (GetSourceXML and GetAll are one field): empty unless the call
    // asked for it to be kept (TAnswerSourceKept in core/channel/CMD.h) or a text was set.
    virtual QString GetSourceXML() const = 0;
    // A label the caller may set (a batch tells its results apart by it).
    virtual QString GetIdentifer() const = 0;
    virtual IResultAnswerCollectionPtr GetAnswer() const = 0;
    // The server's date of the answer.
    virtual QDateTime GetDateLabel() const = 0;
    virtual qint64 GetExt_transact() const = 0;
    virtual qint32 GetResult() const = 0;
    virtual QString GetResult_text() const = 0;
    virtual QString GetStatus_text() const = 0;
    virtual QString GetAll() const = 0;
    virtual QString GetCmd() const = 0;
    virtual qint32 GetStatus() const = 0;
    virtual IDataSetCollectionPtr GetTables() const = 0;
    virtual qint64 GetTransact() const = 0;

    virtual void SetSourceXML(const QString& text) = 0;
    virtual void SetIdentifer(const QString& identifer) = 0;
    virtual void SetAnswer(const IResultAnswerCollectionPtr& answer) = 0;
    virtual void SetDateLabel(const QDateTime& date) = 0;
    virtual void SetExt_transact(qint64 value) = 0;
    virtual void SetResult(qint32 value) = 0;
    virtual void SetResult_text(const QString& text) = 0;
    virtual void SetStatus_text(const QString& text) = 0;
    virtual void SetAll(const QString& text) = 0;
    virtual void SetCmd(const QString& cmd) = 0;
    virtual void SetStatus(qint32 value) = 0;
    virtual void SetTransact(qint64 value) = 0;

    // Answer values by name, ignoring Latin case; of two values of one name the later wins.
    // Empty text when absent.
    virtual QString GetAnswerValue(const QString& name) const = 0;
    // False with empty text when absent.
    virtual bool GetAnswerValue(const QString& name, QString& value) const = 0;
    // False with "Answer name not exist: <name>" when absent.
    virtual bool GetAnswerValue(const QString& name, QString& value, QString& error) const = 0;
    // "1" true, "0" false; anything else false with "Wrong boolean value:<text>" (value untouched).
    virtual bool GetAnswerValue(const QString& name, bool& value, QString& error) const = 0;
    // A 32-bit decimal integer; otherwise false with "Wrong integer value:<text>".
    virtual bool GetAnswerValue(const QString& name, qint32& value, QString& error) const = 0;
    // "yyyy-mm-dd" with an optional " hh:mm" or " hh:mm:ss"; otherwise false with
    // "Wrong datetime value:<text>".
    virtual bool GetAnswerValue(const QString& name, QDateTime& value, QString& error) const = 0;

    // The text of column "value" in the last row whose column "key" equals `key` ignoring
    // Latin case; empty when none. A missing table throws std::runtime_error with the text
    // of GetTableByName / GetTableByIndex.
    virtual QString GetTableValue(const QString& key, const QString& tableName) const = 0;
    virtual QString GetTableValue(const QString& key, int tableIndex) const = 0;
    // "Wrong table index: <i>", "Empty result table count", "Index out of range:<i>".
    virtual bool GetTableByIndex(int index, IDataSetPtr& table, QString& error) const = 0;
    // The last table of that name ignoring Latin case; "Table not exist: <name>".
    virtual bool GetTableByName(const QString& name, IDataSetPtr& table, QString& error) const = 0;
    // Table 0; std::runtime_error with the text of GetTableByIndex when there is none.
    virtual IDataSetPtr GetDefaultTable() const = 0;
    // The local time at which the result was made.
    virtual QDateTime GetTime() const = 0;
    // The request's bag as the caller passed it (without the channel's defaults).
    virtual void SetParams(const IHybridArrayPtr& params) = 0;
    virtual IHybridArrayPtr GetParams() const = 0;
    virtual void SetScript(const QString& script) = 0;
    virtual QString GetScript() const = 0;
};

IResultCMDPtr CreateResultCMD(const QString& cmd, const QString& script);
