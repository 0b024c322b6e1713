#pragma once

#include <QString>
#include <QStringList>

namespace ui {

// The look of the whole program: a skin name picks a Qt style and a palette preset. Names of the built-in
// presets end in " (internal)", as the settings store them.
class SkinManager
{
public:
    static QStringList SkinNames();
    // The name as a list shows it: " (internal)" removed.
    static QString DisplayName(const QString& name);

    // Switches skinning on with that skin for every window at once; false for an unknown name.
    static bool Apply(const QString& name);
    // Back to the desktop's own style and palette.
    static void SwitchOff();
    static bool Active();
    static QString Current();
};

} // namespace ui
