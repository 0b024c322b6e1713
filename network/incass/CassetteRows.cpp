#include "network/incass/CassetteRows.h"

#include "network/incass/Incass2RestCassete.h"
#include "platform/MemTable.h"

namespace incass {

void StoreCassette(TMemTable& table, int row, const TfmIncass2RestCassete& d)
{
    table.SetRecNo(row);
    table.Edit();
    const auto set = [&table](const char* field, const QString& value) {
        const int f = table.FindField(QLatin1String(field));
        if (f >= 0)
            table.SetValue(f, value);
    };
    set("nominal", QString::number(d.GetNominal()));
    set("load_count", QString::number(d.GetCount()));
    set("server_count", QString::number(d.GetLastCount()));
    set("bankomat_count", QString::number(d.GetCountDevice()));
    set("fact_count", QString::number(d.GetCountFact()));
    set("cassette_id", d.GetCasseteID());
    set("comment", d.GetComment());
    table.Post();
}

} // namespace incass
