/*
 * Each picker call takes the same route: its entry point is fetched from one static table, checked
 * by Available, then run with the caller's arguments. Available gives null once it has refused, so
 * the wrappers return false without running anything. The table has to be filled through
 * EntryPoints() before a call can succeed.
 */
#include "shell/Pickers.h"

#include "core/service/MessageBoxes.h"
#include "shell/Openers.h"
#include "shell/ScreenRight.h"

namespace pickers {

namespace {

// The entry point when it is set and the user may open what it shows; the box that says the screen is not there
// yet when it is not set, and the box that says which right is missing without it.
template <typename F>
const F* Available(const F& entry, const QString& name)
{
    // An unset entry is reported before the right is asked, so a user who lacks both sees only the
    // hint. The pointer returned leads into the static table, not to a copy: the entry must not be
    // reassigned while it runs.
    if (!entry) {
        ShowInfo(NotYetAvailableHint());
        return nullptr;
    }
    return CheckRight(name) ? &entry : nullptr;
}

} // namespace

TEntryPoints& EntryPoints()
{
    static TEntryPoints points;
    return points;
}

bool GetSubdialer(bool many, QString& ids, QString& names, QWidget* parent)
{
    ids.clear();
    names.clear();
    const auto* entry = Available(EntryPoints().GetSubdialer, QStringLiteral("GetSubdialer"));
    if (!entry)
        return false;
    // Locals keep a half-filled answer of a cancelled picker from the caller, whose strings then
    // stay empty.
    QString pickedIds, pickedNames;
    if (!(*entry)(many, pickedIds, pickedNames, parent))
        return false;
    ids = pickedIds;
    names = pickedNames;
    return true;
}

bool GetSubdialers(QString& ids, QWidget* parent)
{
    QString names;
    return GetSubdialer(true, ids, names, parent);
}

bool SelectField(QString& FieldNumber, QString& FieldName, QWidget* parent)
{
    const auto* entry = Available(EntryPoints().SelectField, QStringLiteral("SelectField"));
    if (!entry)
        return false;
    QString number, name;
    if (!(*entry)(number, name, parent))
        return false;
    FieldNumber = number;
    FieldName = name;
    return true;
}

bool GetAddressFromUser(QString& AddressCode, QString& FullAddress, QString& HomeOrOffice, bool EnableHomeOrOffice,
                        const QString& Script, QWidget* parent)
{
    // The caller's own strings go to the entry point, which must itself leave them unchanged when
    // it returns false.
    const auto* entry = Available(EntryPoints().GetAddressFromUser, QStringLiteral("GetAddressFromUser"));
    return entry && (*entry)(AddressCode, FullAddress, HomeOrOffice, EnableHomeOrOffice, Script, parent);
}

bool GetFastFullAddress(const QString& AddressCode, const QString& Script, QString& FullAddress)
{
    const auto* entry = Available(EntryPoints().GetFastFullAddress, QStringLiteral("GetFastFullAddress"));
    return entry && (*entry)(AddressCode, Script, FullAddress);
}

bool SetLevelTrust(const QStringList& Uids, QWidget* parent)
{
    const auto* entry = Available(EntryPoints().SetLevelTrust, QStringLiteral("SetLevelTrust"));
    return entry && (*entry)(Uids, parent);
}

bool SetUsersDigitalParssport(bool MultiSet, const QStringList& Uids, QWidget* parent)
{
    const auto* entry = Available(EntryPoints().SetUsersDigitalParssport, QStringLiteral("SetUsersDigitalParssport"));
    return entry && (*entry)(MultiSet, Uids, parent);
}

bool SetUsersDigitalParssport(const QString& UserId, const QString& PassportSerial, const QString& Info,
                              QWidget* parent)
{
    // The one-user overload has its own entry and right name, so setting the several-users entry
    // does not make it available.
    const auto* entry = Available(EntryPoints().SetUserDigitalParssport, QStringLiteral("SetUserDigitalParssport"));
    return entry && (*entry)(UserId, PassportSerial, Info, parent);
}

} // namespace pickers
