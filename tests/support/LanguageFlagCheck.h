#pragma once

#include "shell/dialogs/LanguageFlags.h"

#include <QIcon>
#include <QImage>
#include <QToolButton>

namespace testsupport {

// The button shows the language picture of this image number.
inline bool ShowsLanguageFlag(const QToolButton* button, int ImageIndex)
{
    return button && !button->icon().isNull()
           && button->icon().pixmap(24, 16).toImage() == LanguageFlag(ImageIndex).pixmap(24, 16).toImage();
}

} // namespace testsupport
