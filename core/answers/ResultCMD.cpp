/*
 * Keeps the answer to one command in memory: its header fields, named values, tables and source
 * text. The typed value getters all go through one text lookup, which takes an index from the
 * answer list, and then convert the text they got. The table getters find a data set by name or
 * index and scan its "key" and "value" columns. The source is held either as text or as received
 * bytes, and setting one form drops the other. The functions at the end make the objects and hand
 * over the bytes.
 */
#include "core/answers/ResultCMD.h"

#include "core/answers/AnswerText.h"
#include "core/channel/CMD.h"
#include "core/text/TextUtils.h"
#include "core/text/VariantText.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

class TResultAnswer final : public IResultAnswerItem
{
public:
    TResultAnswer(const QString& name, const QString& value) : FName(name), FValue(value) {}
    QString GetName() const override { return FName; }
    QString GetValue() const override { return FValue; }
    void SetName(const QString& name) override { FName = name; }
    void SetValue(const QString& value) override { FValue = value; }

private:
    QString FName;
    QString FValue;
};

class TResultAnswerCollection final : public IResultAnswerCollection
{
public:
    // A step below 1 is raised to 1, so reserveFor always asks for some growth.
    explicit TResultAnswerCollection(int growStep) : FSteepGrow(std::max(growStep, 1)) {}
    void Add(const IResultAnswerItemPtr& item) override
    {
        reserveFor(1);
        FList.push_back(item);
    }
    void Add(int count) override
    {
        // Besides skipping useless work, this keeps a negative count from turning into a huge
        // size_t below.
        if (count <= 0)
            return;
        reserveFor(size_t(count));
        // Each pass makes its own object, so naming one of the new items later leaves the others
        // empty.
        for (int i = 0; i < count; ++i)
            FList.push_back(std::make_shared<TResultAnswer>(QString(), QString()));
    }
    int Count() const override { return int(FList.size()); }
    void Clear() override { FList.clear(); }
    // A bad index throws std::out_of_range from at(); a negative one does too, because as size_t
    // it lies far past the end.
    IResultAnswerItemPtr GetItems(int index) const override { return FList.at(size_t(index)); }
    void SetItems(int index, const IResultAnswerItemPtr& item) override { FList.at(size_t(index)) = item; }
    int IndexOf(const QString& name) const override
    {
        // Searching from the end makes the later of two equal names win, while both stay reachable
        // by index.
        for (int i = int(FList.size()) - 1; i >= 0; --i)
            if (SameText(FList[size_t(i)]->GetName(), name))
                return i;
        return -1;
    }

private:
    // Makes room before an append. The fixed step serves short lists; the half-again term takes
    // over in long ones, so they aren't copied every few items. With a step of 5, an empty list
    // with no capacity asks for max(1, 5, 0) = 5 slots, and a full one of 20 asks for max(21, 25,
    // 30) = 30.
    void reserveFor(size_t more)
    {
        const size_t needed = FList.size() + more;
        if (needed > FList.capacity())
            FList.reserve(std::max({needed, FList.capacity() + size_t(FSteepGrow), FList.capacity() + FList.capacity() / 2}));
    }

    std::vector<IResultAnswerItemPtr> FList;
    int FSteepGrow;
};

class TResultCMD final : public IResultCMD
{
public:
    TResultCMD(const QString& cmd, const QString& script)
        : FAnswer(CreateResultAnswerCollection(5)), FTables(CreateDataSetCollection(2)), FCmd(cmd), FScript(script),
          FDateTimeEnd(QDateTime::currentDateTime())
    {
    }

    QString GetSourceXML() const override { return GetAll(); }
    QString GetIdentifer() const override { return FIdentifer; }
    IResultAnswerCollectionPtr GetAnswer() const override { return FAnswer; }
    QDateTime GetDateLabel() const override { return FDate; }
    qint64 GetExt_transact() const override { return FExt_transact; }
    qint32 GetResult() const override { return FResult; }
    QString GetResult_text() const override { return FResult_text; }
    QString GetStatus_text() const override { return FStatus_text; }
    // Null bytes mean the text form is in use; received bytes that are empty but not null still
    // count as the byte form. Nothing decoded is stored, so each call decodes, and if need be
    // unpacks, the whole answer again: keep the returned text rather than calling this in a loop.
    QString GetAll() const override
    {
        if (FAllBytes.isNull())
            return FAll;
        if (!FAllPacked)
            return AnswerText(FAllBytes);
        // It unpacked once within the channel's limit when it came.
        QByteArray bytes;
        QString err;
        // The packing is passed as a header because that is how DecodeHTTPData is told of it. The
        // largest qint64 as the limit keeps a re-read from being refused for its size.
        DecodeHTTPData({{"Content-Encoding", "gzip"}}, FAllBytes, bytes, err, std::numeric_limits<qint64>::max());
        return AnswerText(bytes);
    }
    QString GetCmd() const override { return FCmd; }
    qint32 GetStatus() const override { return FStatus; }
    IDataSetCollectionPtr GetTables() const override { return FTables; }
    qint64 GetTransact() const override { return FTransact; }

    void SetSourceXML(const QString& text) override { SetAll(text); }
    // Not part of IResultCMD, so it is reached through SetAnswerBytes and SetAnswerPackedBytes.
    // QByteArray shares its buffer, so storing the bytes makes no copy of them.
    void SetSourceBytes(const QByteArray& bytes, bool packed)
    {
        FAllBytes = bytes;
        FAllPacked = packed;
        FAll.clear();
    }
    void SetIdentifer(const QString& identifer) override { FIdentifer = identifer; }
    void SetAnswer(const IResultAnswerCollectionPtr& answer) override { FAnswer = answer; }
    void SetDateLabel(const QDateTime& date) override { FDate = date; }
    void SetExt_transact(qint64 value) override { FExt_transact = value; }
    void SetResult(qint32 value) override { FResult = value; }
    void SetResult_text(const QString& text) override { FResult_text = text; }
    void SetStatus_text(const QString& text) override { FStatus_text = text; }
    void SetAll(const QString& text) override
    {
        FAll = text;
        // This has to be a null array, not just an empty one: GetAll tests isNull and would
        // otherwise ignore the text just set.
        FAllBytes = QByteArray();
    }
    void SetCmd(const QString& cmd) override { FCmd = cmd; }
    void SetStatus(qint32 value) override { FStatus = value; }
    void SetTransact(qint64 value) override { FTransact = value; }

    QString GetAnswerValue(const QString& name) const override
    {
        QString v;
        // The success flag can be dropped, since the called overload clears the text before it
        // searches.
        GetAnswerValue(name, v);
        return v;
    }
    bool GetAnswerValue(const QString& name, QString& value) const override
    {
        value.clear();
        // SetAnswer may have stored a null list; every name then counts as absent.
        const int i = FAnswer ? FAnswer->IndexOf(name) : -1;
        if (i < 0)
            return false;
        value = FAnswer->GetItems(i)->GetValue();
        return true;
    }
    // The typed overloads below start here, so they share its "not exist" message and its clearing
    // of an old error.
    bool GetAnswerValue(const QString& name, QString& value, QString& error) const override
    {
        error.clear();
        if (GetAnswerValue(name, value))
            return true;
        error = "Answer name not exist: " + name;
        return false;
    }
    // The match is exact, without trimming: " 1" and "true" are both errors, whereas the integer
    // overload accepts spaces around its digits.
    bool GetAnswerValue(const QString& name, bool& value, QString& error) const override
    {
        QString text;
        if (!GetAnswerValue(name, text, error))
            return false;
        if (text == QLatin1String("1")) {
            value = true;
            return true;
        }
        if (text == QLatin1String("0")) {
            value = false;
            return true;
        }
        error = "Wrong boolean value:" + text;
        return false;
    }
    bool GetAnswerValue(const QString& name, qint32& value, QString& error) const override
    {
        QString text;
        if (!GetAnswerValue(name, text, error))
            return false;
        bool ok = false;
        // The conversion must use up the whole trimmed text and fit 32 bits: " 42 " gives 42,
        // while "", "1.5" and "2147483648" fail. The caller's value is written only after success.
        const int v = text.trimmed().toInt(&ok, 10);
        if (!ok) {
            error = "Wrong integer value:" + text;
            return false;
        }
        value = v;
        return true;
    }
    bool GetAnswerValue(const QString& name, QDateTime& value, QString& error) const override
    {
        QString text;
        if (!GetAnswerValue(name, text, error))
            return false;
        // Parsed into a local first, so a text that fails leaves the caller's value as it was.
        QDateTime dt;
        if (!TrySQLFormatToDateTime(text, dt)) {
            error = "Wrong datetime value:" + text;
            return false;
        }
        value = dt;
        return true;
    }

    // The return value has no room for an error, so a missing table throws; a missing key only
    // gives empty text.
    QString GetTableValue(const QString& key, const QString& tableName) const override
    {
        IDataSetPtr t;
        QString error;
        if (!GetTableByName(tableName, t, error))
            throw std::runtime_error(error.toStdString());
        return keyValue(t, key);
    }
    QString GetTableValue(const QString& key, int tableIndex) const override
    {
        IDataSetPtr t;
        QString error;
        if (!GetTableByIndex(tableIndex, t, error))
            throw std::runtime_error(error.toStdString());
        return keyValue(t, key);
    }
    bool GetTableByIndex(int index, IDataSetPtr& table, QString& error) const override
    {
        error.clear();
        // The order of the checks decides the message. With no tables, index 0 reports an empty
        // result and not a range error; with two tables, index 2 reports "Index out of range:2".
        // On failure the table argument is left untouched.
        if (index < 0) {
            error = "Wrong table index: " + QString::number(index);
            return false;
        }
        if (FTables->GetCount() == 0) {
            error = QStringLiteral("Empty result table count");
            return false;
        }
        if (index >= FTables->GetCount()) {
            error = "Index out of range:" + QString::number(index);
            return false;
        }
        table = FTables->GetItemByIndex(index);
        return true;
    }
    bool GetTableByName(const QString& name, IDataSetPtr& table, QString& error) const override
    {
        error.clear();
        const int i = FTables->IndexOf(name);
        if (i < 0) {
            error = "Table not exist: " + name;
            return false;
        }
        table = FTables->GetItemByIndex(i);
        return true;
    }
    IDataSetPtr GetDefaultTable() const override
    {
        IDataSetPtr t;
        QString error;
        if (!GetTableByIndex(0, t, error))
            throw std::runtime_error(error.toStdString());
        return t;
    }
    QDateTime GetTime() const override { return FDateTimeEnd; }
    void SetParams(const IHybridArrayPtr& params) override { FParams = params; }
    IHybridArrayPtr GetParams() const override { return FParams; }
    void SetScript(const QString& script) override { FScript = script; }
    QString GetScript() const override { return FScript; }

private:
    // Moves the row cursor of the data set and leaves it past the last row, so don't call it on a
    // table that is being walked with Next. The scan doesn't stop at a match: rows a=1, a=2 give
    // "2", and a later empty value replaces an earlier full one.
    static QString keyValue(const IDataSetPtr& t, const QString& key)
    {
        QString result;
        t->ResetRowCur();
        while (t->Next())
            if (SameText(VarToStr(t->GetFieldByName(QStringLiteral("key"))), key))
                result = VarToStr(t->GetFieldByName(QStringLiteral("value")));
        return result;
    }

    qint64 FTransact = 0;
    qint64 FExt_transact = 0;
    QDateTime FDate;
    qint32 FStatus = 0;
    qint32 FResult = 0;
    QString FResult_text;
    QString FStatus_text;
    IResultAnswerCollectionPtr FAnswer;
    // Made in the constructor and without a setter, which is why the table getters use it without
    // a null test, unlike FAnswer.
    IDataSetCollectionPtr FTables;
    QString FAll;
    QByteArray FAllBytes;   // the answer as received, gzip-packed or not; FAll is then empty
    // Has meaning only while FAllBytes is not null; SetAll leaves it as it was.
    bool FAllPacked = false;
    QString FCmd;
    QString FScript;
    IHybridArrayPtr FParams;
    QString FIdentifer;
    QDateTime FDateTimeEnd;
};

} // namespace

IResultAnswerItemPtr CreateResultAnswerItem(const QString& name, const QString& value)
{
    return std::make_shared<TResultAnswer>(name, value);
}

IResultAnswerCollectionPtr CreateResultAnswerCollection(int growStep)
{
    return std::make_shared<TResultAnswerCollection>(growStep);
}

IResultCMDPtr CreateResultCMD(const QString& cmd, const QString& script)
{
    return std::make_shared<TResultCMD>(cmd, script);
}

// The interface has no setter for bytes, hence the cast. This file's own class keeps them and puts
// off decoding until GetAll; any other implementation gets the decoded text at once.
void SetAnswerBytes(IResultCMD& res, const QByteArray& bytes)
{
    if (auto* own = dynamic_cast<TResultCMD*>(&res))
        own->SetSourceBytes(bytes, false);
    else
        res.SetSourceXML(AnswerText(bytes));
}

// Takes the same answer in both forms: `packed` is stored by this file's own class, `bytes` serves
// only other implementations. `packed` must be gzip data, because GetAll unpacks it as such
// without looking at it.
void SetAnswerPackedBytes(IResultCMD& res, const QByteArray& packed, const QByteArray& bytes)
{
    if (auto* own = dynamic_cast<TResultCMD*>(&res))
        own->SetSourceBytes(packed, true);
    else
        res.SetSourceXML(AnswerText(bytes));
}
