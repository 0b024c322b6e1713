#pragma once

// Typed entry points to pickers and dialogs of one subsystem that screens of other subsystems use: the
// owning subsystem sets them at start (the users subsystem: RegisterUserPickers), the others call the
// functions below and never include its forms. While an entry point is unset its call shows the
// information box that the screen is not available yet and returns false; one that shows the screen of a
// main-window command the user's key does not grant does nothing and returns false. Outputs change only on
// true (the user pickers clear theirs first, whatever comes).

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace pickers {

struct TEntryPoints
{
    // The users list as a modal picker: one user (`many` false: ID and name) or several (the marked
    // users' IDs joined by ",", names empty). True when confirmed with "Выбрать".
    std::function<bool(bool many, QString& ids, QString& names, QWidget* parent)> GetSubdialer;
    // The field-definition list ("Выбор поля"): true with the chosen field's number and national name.
    std::function<bool(QString& FieldNumber, QString& FieldName, QWidget* parent)> SelectField;
    // The address editor: on "Ок" the house code, its one-line text and the flat or office.
    std::function<bool(QString& AddressCode, QString& FullAddress, QString& HomeOrOffice, bool EnableHomeOrOffice,
                       const QString& Script, QWidget* parent)>
        GetAddressFromUser;
    // The one-line text of a house code; false (text unchanged) when nothing could be built.
    std::function<bool(const QString& AddressCode, const QString& Script, QString& FullAddress)> GetFastFullAddress;
    // The trust level of the users; true after a successful apply.
    std::function<bool(const QStringList& Uids, QWidget* parent)> SetLevelTrust;
    // The digital passports of several users (MultiSet: the several-users mode) and of one user (the
    // information text heads the dialog); true after a successful apply.
    std::function<bool(bool MultiSet, const QStringList& Uids, QWidget* parent)> SetUsersDigitalParssport;
    std::function<bool(const QString& UserId, const QString& PassportSerial, const QString& Info, QWidget* parent)>
        SetUserDigitalParssport;
};

// The program's entry points (assign `{}` to forget them all).
TEntryPoints& EntryPoints();

// One user or several; both outputs are cleared first and set only when the user confirmed.
bool GetSubdialer(bool many, QString& ids, QString& names, QWidget* parent = nullptr);
// Several users: their IDs joined by ",".
bool GetSubdialers(QString& ids, QWidget* parent = nullptr);
bool SelectField(QString& FieldNumber, QString& FieldName, QWidget* parent = nullptr);
bool GetAddressFromUser(QString& AddressCode, QString& FullAddress, QString& HomeOrOffice, bool EnableHomeOrOffice,
                        const QString& Script, QWidget* parent = nullptr);
bool GetFastFullAddress(const QString& AddressCode, const QString& Script, QString& FullAddress);
bool SetLevelTrust(const QStringList& Uids, QWidget* parent = nullptr);
bool SetUsersDigitalParssport(bool MultiSet, const QStringList& Uids, QWidget* parent = nullptr);
bool SetUsersDigitalParssport(const QString& UserId, const QString& PassportSerial, const QString& Info,
                              QWidget* parent = nullptr);

} // namespace pickers
