/*
 * Copies the columns offered by a list's latest answer into the caller's strings, then applies the
 * stored column choice to the grid, each step only when its answer or table exists.
 */
#include "operations/finstat/OfferedColumns.h"

#include "operations/finstat/Fields.h"
#include "shell/lists/ListScreen.h"

namespace OperationList {

void TakeOfferedColumns(TListScreen& list, const QString& gridKey, QString& allFields, QString& allCaptions)
{
    if (const IResultCMDPtr answer = list.ListAnswer()) {
        allFields = answer->GetAnswerValue(QStringLiteral("all_fields"));
        allCaptions = answer->GetAnswerValue(QStringLiteral("all_captions"));
    }
    if (list.ListTable())
        Fields::GetVisibleFields(*list.Grid(), gridKey);
}

} // namespace OperationList
