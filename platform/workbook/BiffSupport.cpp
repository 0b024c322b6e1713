#include "platform/workbook/BiffInternal.h"
#include "platform/workbook/BiffRecords.h"

namespace biff {

namespace {
struct BuiltIn {
    int index;
    const char* code;
};
// The formats every spreadsheet knows by index, whatever its locale.
constexpr BuiltIn BuiltIns[] = {
    {1, "0"},          {2, "0.00"},       {3, "#,##0"},       {4, "#,##0.00"},      {9, "0%"},
    {10, "0.00%"},     {11, "0.00E+00"},  {12, "# ?/?"},      {13, "# ?" "?/?" "?"},      {14, "m/d/yy"},
    {15, "d-mmm-yy"},  {16, "d-mmm"},     {17, "mmm-yy"},     {18, "h:mm AM/PM"},   {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},      {21, "h:mm:ss"},   {22, "m/d/yy h:mm"}, {45, "mm:ss"},       {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},   {48, "##0.0E+0"},  {49, "@"},
};
} // namespace

QString BuiltInFormat(int index)
{
    for (const BuiltIn& b : BuiltIns)
        if (b.index == index)
            return QString::fromLatin1(b.code);
    return {};
}

int BuiltInFormatIndex(const QString& code)
{
    if (code.isEmpty())
        return 0;
    for (const BuiltIn& b : BuiltIns)
        if (code == QLatin1String(b.code))
            return b.index;
    return -1;
}

bool FormulaTokensStandAlone(const char* p, int size)
{
    int at = 0;
    while (at < size) {
        const uint8_t ptg = uint8_t(p[at++]);
        int extra;
        if (ptg >= 0x03 && ptg <= 0x16) {
            extra = 0; // operators, parentheses, missing argument
        } else if (ptg == 0x17) { // string constant
            if (at + 2 > size)
                return false;
            const int cch = uint8_t(p[at]);
            extra = 2 + cch * ((p[at + 1] & 1) ? 2 : 1);
        } else if (ptg == 0x19) { // attribute; "choose" carries a jump table
            if (at + 3 > size)
                return false;
            extra = 3;
            if (p[at] & 0x04)
                extra += (GetU16(p + at + 1) + 1) * 2;
        } else if (ptg == 0x1C || ptg == 0x1D) {
            extra = 1;
        } else if (ptg == 0x1E) {
            extra = 2;
        } else if (ptg == 0x1F) {
            extra = 8;
        } else {
            switch (ptg & 0x9F) {
            case 0x01: // function
                extra = 2;
                break;
            case 0x02: // function with a variable number of arguments
                extra = 3;
                break;
            case 0x04: // cell reference
            case 0x0A: // deleted cell reference
                extra = 4;
                break;
            case 0x05: // area
            case 0x0B: // deleted area
                extra = 8;
                break;
            default: // shared or array formulas, names, other sheets, arrays: records we do not keep
                return false;
            }
            if ((ptg & 0x60) == 0) // 0x01 and 0x02 alone: shared and table formulas
                return false;
        }
        at += extra;
    }
    return at == size;
}

} // namespace biff
