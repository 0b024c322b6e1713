#include "shell/lists/TitleSortWait.h"

#include "core/service/ServiceHelpers.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/grid/Grid.h"

namespace {

// The small wait window of the service object, when there is one.
void ShowSortWait(bool show, const QString& caption)
{
    TfmWaitMini* wait = dmApi ? dmApi->fmWaitMiniApi.data() : nullptr;
    if (!wait)
        return;
    if (show)
        wait->FormWaitMiniStart(caption);
    else
        wait->FormWaitMiniHide();
}

} // namespace

void SortTitlesWithWait(TGrid& grid)
{
    grid.SetTitleSorter([](TGrid& g, int field) { DBGridTitleBtnClick(g, field, ShowSortWait); });
}
