#pragma once

// A form a test builds itself has its first fetch run as a road runs it once the rights check lets the form
// open: building alone sends nothing.
#include "shell/ScreenRight.h"

#include <QObject>

namespace testsupport {

// True when the key lets the form open and its first fetch ran; false after the refusal box or a failed load.
inline bool Loaded(QObject& form)
{
    return CheckRightAndLoad(&form);
}

} // namespace testsupport
