#pragma once

#include <QChar>

// The marks that may group the digits of a typed or received number: every Unicode space separator (space,
// no-break, thin, figure, ideographic ...). Tabs, line breaks and other characters never group digits.
inline bool IsDigitGroupMark(QChar c)
{
    return c.category() == QChar::Separator_Space;
}
