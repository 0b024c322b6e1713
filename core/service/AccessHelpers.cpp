/*
 * Decides which commands a user may reach and greys out the rest, and adds hexadecimal and
 * folder-clearing helpers. A control carries its command number as a property; IsEnable puts that
 * number to the key, and the menu and toolbar functions walk their actions applying the answer.
 */
#include "core/service/AccessHelpers.h"

#include "core/local/UserKey.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <stdexcept>

void SetCommandNumber(QObject* control, int command)
{
    control->setProperty(kCommandNumberProperty, command);
}

int CommandNumber(const QObject* control)
{
    // A control without the property gives 0. That is disabled while there is no key, but enabled
    // with one whose HasAccess passes every number below 1.
    return control->property(kCommandNumberProperty).toInt();
}

bool IsEnable(int command, const IUserKey* key)
{
    if (!key)
        return command < 0;
    return key->HasAccess(command);
}

void EnableMenu(QAction* item, const IUserKey* key)
{
    item->setEnabled(IsEnable(CommandNumber(item), key));
    // Sub-items are set by their own numbers, whether or not the parent was enabled.
    if (QMenu* sub = item->menu())
        EnableMenu(sub, key);
}

void EnableMenu(QMenu* menu, const IUserKey* key)
{
    for (QAction* a : menu->actions()) {
        if (!a->isSeparator())
            EnableMenu(a, key);
    }
}

void SetEnablePanel(QToolBar* panel, const IUserKey* key)
{
    for (QAction* a : panel->actions()) {
        if (a->isSeparator())
            continue;
        a->setEnabled(IsEnable(CommandNumber(a), key));
        QMenu* menu = a->menu();
        if (!menu) {
            // A drop-down may hang on the button widget instead of the action, so the button is
            // asked when the action has no menu.
            if (auto* button = qobject_cast<QToolButton*>(panel->widgetForAction(a)))
                menu = button->menu();
        }
        if (menu)
            EnableMenu(menu, key);
    }
}

QString StrToHex(const QByteArray& data, const QString& separator)
{
    QString out;
    out.reserve(data.size() * (2 + separator.size()));
    static const char digits[] = "0123456789ABCDEF";
    for (const char c : data) {
        const uint8_t b = uint8_t(c);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 15]);
        out += separator;
    }
    return out;
}

QByteArray HexToStr(const QString& hex)
{
    QByteArray out;
    out.reserve(hex.size() / 2);
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const int b = hex.mid(i, 2).toInt(&ok, 16);
        // toInt alone would accept a sign or a space, as in "+5" or " 5", so both characters must
        // also be letters or digits.
        if (!ok || !hex.at(i).isLetterOrNumber() || !hex.at(i + 1).isLetterOrNumber())
            throw std::invalid_argument(("'" + hex.mid(i, 2) + "' не является шестнадцатеричным байтом").toStdString());
        out.append(char(b));
    }
    return out;
}

void ClearTempDirectory(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
}

void ClearDir(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        QFile::remove(dir.filePath(name));
}

bool _RemoveDir(const QString& folder)
{
    QDir dir(folder);
    // Read-only entries are made writable first, as the removal must not stop on them.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // setPermissions follows links, so without this skip the rights of files outside the
        // folder could change.
        if (it.fileInfo().isSymLink())
            continue; // never touch what a link points at
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner | QFile::ExeOwner);
    }
    dir.removeRecursively();
    return true;
}
