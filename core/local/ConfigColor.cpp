#include "core/local/ConfigColor.h"

#include <iterator>

namespace {

struct TColorName
{
    TColor color;
    const char* name;
};

// The names Options.ini files use for colours.
constexpr TColorName ColorNames[] = {
    {0x000000, "clBlack"},     {0x000080, "clMaroon"},   {0x008000, "clGreen"},
    {0x008080, "clOlive"},     {0x800000, "clNavy"},     {0x800080, "clPurple"},
    {0x808000, "clTeal"},      {0x808080, "clGray"},     {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},       {0x00FF00, "clLime"},     {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},      {0xFF00FF, "clFuchsia"},  {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},     {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},     {0xA4A0A0, "clMedGray"},
    {0x80000000, "clScrollBar"},          {0x80000001, "clBackground"},
    {0x80000002, "clActiveCaption"},      {0x80000003, "clInactiveCaption"},
    {0x80000004, "clMenu"},               {0x80000005, "clWindow"},
    {0x80000006, "clWindowFrame"},        {0x80000007, "clMenuText"},
    {0x80000008, "clWindowText"},         {0x80000009, "clCaptionText"},
    {0x8000000A, "clActiveBorder"},       {0x8000000B, "clInactiveBorder"},
    {0x8000000C, "clAppWorkSpace"},       {0x8000000D, "clHighlight"},
    {0x8000000E, "clHighlightText"},      {0x8000000F, "clBtnFace"},
    {0x80000010, "clBtnShadow"},          {0x80000011, "clGrayText"},
    {0x80000012, "clBtnText"},            {0x80000013, "clInactiveCaptionText"},
    {0x80000014, "clBtnHighlight"},       {0x80000015, "cl3DDkShadow"},
    {0x80000016, "cl3DLight"},            {0x80000017, "clInfoText"},
    {0x80000018, "clInfoBk"},             {0x8000001A, "clHotLight"},
    {0x8000001B, "clGradientActiveCaption"}, {0x8000001C, "clGradientInactiveCaption"},
    {0x8000001D, "clMenuHighlight"},      {0x8000001E, "clMenuBar"},
    {clNone, "clNone"},                   {clDefault, "clDefault"},
};

} // namespace

QString ColorToString(TColor color)
{
    for (const TColorName& entry : ColorNames)
        if (entry.color == color)
            return QString::fromLatin1(entry.name);
    return QStringLiteral("$%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

bool StringToColor(const QString& text, TColor& color)
{
    const QString t = text.trimmed();
    for (const TColorName& entry : ColorNames) {
        if (t.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            color = entry.color;
            return true;
        }
    }
    bool ok = false;
    if (t.startsWith(u'$')) {
        const QString digits = t.mid(1);
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        const uint value = digits.toUInt(&ok, 16);
        if (ok)
            color = value;
        return ok;
    }
    const int value = t.toInt(&ok, 10);
    if (ok)
        color = TColor(value);
    return ok;
}

QColor ColorToQColor(TColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}
