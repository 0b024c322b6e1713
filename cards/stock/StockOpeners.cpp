#include "cards/stock/StockOpeners.h"

#include "cards/stock/AdmVarnelCardList.h"
#include "cards/stock/AdmVarnelCardOrderList.h"
#include "shell/Openers.h"

namespace {

template <class TScreen>
void Screen(const char* name)
{
    Openers().RegisterScreen(QLatin1String(name), [](QWidget* owner, QWidget* sheet, const TOpenArgs&) -> TChildForm* {
        return new TScreen(owner, sheet);
    });
}

} // namespace

void RegisterStockOpeners()
{
    Screen<TfmAdmVarnelCardList>("TfmAdmVarnelCardList");
    Screen<TfmAdmVarnelCardOrderList>("TfmAdmVarnelCardOrderList");
}
