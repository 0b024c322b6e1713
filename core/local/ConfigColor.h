#pragma once

#include <QColor>
#include <QString>

#include <cstdint>

// A colour as the settings store it: 0x00BBGGRR for a plain colour, 0x80000000 + index
// for a colour of the desktop scheme (clBtnFace), and the two special values below.
using TColor = uint32_t;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBtnFace = 0x8000000F;

// The colour's name ("clBtnFace", "clRed") when it has one, else "$" and eight
// upper-case hexadecimal digits ("$00C4FFC4").
QString ColorToString(TColor color);
// A colour name (any case) or a number: "$" and up to eight hexadecimal digits, or a
// decimal integer. False for anything else.
bool StringToColor(const QString& text, TColor& color);
// A plain colour (0x00BBGGRR) as red, green and blue; the high byte is not looked at.
QColor ColorToQColor(TColor color);
