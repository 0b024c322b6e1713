#pragma once

#include <QString>

class IUserKey;
class QAction;
class QMenu;
class QToolBar;
class QObject;

// Toolbar buttons, menu items and tabs carry their command number in this property.
inline constexpr const char* kCommandNumberProperty = "commandNumber";
void SetCommandNumber(QObject* control, int command);
int CommandNumber(const QObject* control);

// Before any login (no key) only negative numbers are available; afterwards the key decides.
bool IsEnable(int command, const IUserKey* key);
// The item, then each sub-item depth first.
void EnableMenu(QAction* item, const IUserKey* key);
void EnableMenu(QMenu* menu, const IUserKey* key);
// Every action of the toolbar, and the top items of a button's drop-down menu.
void SetEnablePanel(QToolBar* panel, const IUserKey* key);

// Each byte as two upper-case hexadecimal digits followed by the separator (after the last too).
QString StrToHex(const QByteArray& data, const QString& separator);
// Pairs of hexadecimal digits to bytes; a trailing odd character is ignored.
// Throws std::invalid_argument on a pair that is not hexadecimal.
QByteArray HexToStr(const QString& hex);

// Deletes every file directly inside the folder; subfolders stay.
void ClearTempDirectory(const QString& folder);
// Deletes every file directly inside the folder that is not hidden.
void ClearDir(const QString& folder);
// Removes the folder with everything in it; failures on single entries are ignored. Always true.
bool _RemoveDir(const QString& folder);
