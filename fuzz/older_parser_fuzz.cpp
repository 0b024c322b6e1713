// Feeds arbitrary bytes to the older text-search parser and checks that every table it
// builds is consistent: one caption per field name and one cell per column in every row.
#include "core/channel/GatewaySend.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(const uCMD_::TResultFields& t)
{
    if (t.ColName.size() != t.ColRName.size() || t.RowCount != t.Data.size() || t.RowCount < 0)
        std::abort();
    if (t.RowCount > 0 && t.ColCount != t.ColName.size())
        std::abort();
    for (const QStringList& row : t.Data)
        if (row.size() != t.ColCount)
            std::abort();
    for (int r = 0; r < t.RowCount; ++r)
        for (const QString& name : t.ColName)
            (void)t.GetFieldValue(name, r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    uCMD_::TResultCMDPtr res;
    try {
        res = _ParseXML(text);
    } catch (const EConvertError&) {
        return 0; // a malformed answer date: the documented refusal
    }
    if (res->Table)
        check(*res->Table);
    for (const uCMD_::TResultFields& t : res->advTables)
        check(t);
    (void)res->GetAnswerValue(QStringLiteral("num"));
    return 0;
}
