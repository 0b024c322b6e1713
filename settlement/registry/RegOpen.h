#pragma once

#include "settlement/registry/RegStatus.h"

#include <QDate>
#include <QString>
#include <QStringList>

class QWidget;
struct TRegistryHeading;

// How opening a stored registry ended.
enum class TOpenResult {
    Opened,         // at least one file was shown
    Failed,         // shown in the error box
    Cancelled,      // the choice was cancelled
    EmptyArchive,   // the archive holds no file; the text in `reason` for the caller
};

// One line of the choice dialog and the archive entry it stands for.
struct TRegChoice
{
    QString Entry;
    QString Line;
    QString ShownName;
};

// The choices for the archive's entries from its description file: outgoing, the ".csv" files whose
// described file name equals the entry; incoming, the files described under the entry's exact name. Entries
// the description does not name are not offered.
QList<TRegChoice> RegistryChoices(const QStringList& entries, const QString& iniPath, TExchangeDirection direction);

// Lists the stored archive of the step and day, lets the user choose among its files, unpacks the chosen ones
// into the per-user unpacking folder (emptied first) and shows each ".csv" file in the preview, titled by the
// registry's name (the journal's).
TOpenResult OpenStoredRegistry(const QString& step, const QString& registryName, const QDate& day,
                               TExchangeDirection direction, QString& reason, QWidget* parent = nullptr);

// Who signed a stored registry, as far as this workstation knows: the name kept in its description file when
// this workstation sent it; empty for any other (received from the server, whoever sent it).
QString RegistrySigner(const QString& step, const QDate& day, TExchangeDirection direction);

// Shows every unpacked ".csv" file of `entries`; false with the last reason when none could be shown.
bool RegistryOpenFile(const QString& folder, const QStringList& entries, const QStringList& captions,
                      const QDate& day, const TRegistryHeading& heading, QString& reason, QWidget* parent = nullptr);
