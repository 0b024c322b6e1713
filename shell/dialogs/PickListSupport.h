#pragma once

// What the shared pick-lists have in common: language texts, one request through the service
// object's gateway, and the tables of its answer.

#include "core/answers/DataSet.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"

#include <QString>

#include <exception>

namespace picklists {

inline QString LangText(const QString& name)
{
    return LangMessage(name);
}

// One request with the result checked; false with the reason (a failure of the channel itself
// included) in `err`.
inline bool Send(const QString& title, const QString& cmd, const QString& script, const IHybridArrayPtr& params,
                 int tries, int waitMs, IResultCMDPtr& res, QString& err)
{
    if (!dmApi) {
        err = QStringLiteral("CMD is empty");
        return false;
    }
    try {
        return dmApi->SendCMDUI(title, cmd, script, params, tries, waitMs, res, err);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
        return false;
    }
}

// The answer's table of that name, or its first table when `name` is empty; null with the
// reason when the answer has none.
inline IDataSetPtr AnswerTable(const IResultCMDPtr& res, const QString& name, QString& err)
{
    const IDataSetCollectionPtr tables = res ? res->GetTables() : nullptr;
    const int index = !tables ? -1 : name.isEmpty() ? (tables->GetCount() > 0 ? 0 : -1) : tables->IndexOf(name);
    if (index < 0) {
        err = LangText(QStringLiteral("message654")) + (name.isEmpty() ? QStringLiteral("0") : name);
        return nullptr;
    }
    return tables->GetItemByIndex(index);
}

// The text of a cell; empty for a missing field.
inline QString CellText(const TMemTable& table, int row, const QString& field)
{
    const int f = table.FindField(field);
    return f < 0 || row < 0 || row >= table.RecordCount() ? QString() : table.Cell(row, f).toString();
}

// Single choice on a grid of row check boxes: a newly checked row is the only checked one and
// becomes current.
inline void KeepOnlyMark(TMemTable& table, int row)
{
    for (int other : table.MarkedRows())
        if (other != row)
            table.SetMarked(other, false);
    if (row >= 0 && row < table.RecordCount())
        table.SetRecNo(row);
}

} // namespace picklists
