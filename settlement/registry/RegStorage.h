#pragma once

#include "settlement/registry/RegArchive.h"
#include "settlement/registry/RegStatus.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class TSignOpt;

// Where the registries of the exchange lie: <root>/<yyyy-mm-dd>/archive|sign|ini/R-<step>-OUT|IN~<yyyymmdd>.<ext>,
// the root being [Sign] storage_registry or the data folder's "Registers".
namespace regstorage {

// The step becomes part of every stored name; only digits are taken.
bool IsStepValid(const QString& step);

// The storage root of the settings given (the service object's when null).
QString StorageRoot(const TSignOpt* sign = nullptr);

// The path of a stored part, its folders made when missing. False with the reason (a step that is not a
// number, a folder that cannot be made).
bool BuildFileName(const QString& step, TExchangeDirection direction, QChar separator, TMessagePartType part,
                   const QDate& day, QString& path, QString& error);

// A name in the per-user temporary folder: prefix, "~", the current time as yyyymmddhhnnss, extension. The
// folder is made when missing; false with the reason when it cannot be.
bool BuildTemporaryFileName(const QString& prefix, const QString& extension, QChar separator, QString& name,
                            QString& error);

// The per-user folder the preview unpacks into (owner only), made when missing.
bool UnpackFolder(QString& folder, QString& error);

// What a registry archive and one registry file may hold, from [Main] MaxRegistryMB and MaxRegistryArchiveMB
// of the service object's settings (the defaults without them).
regarchive::TArchiveLimits RegistryLimits();

// "1" for SignalCom, "0" for SimpleHash (any case); empty for another type, which sends no "sign_flag".
QString SignFlag(const QString& signType);

// One file of a registry as its description file tells it.
struct TRegFileDescription
{
    QString FileName;           // "file_name"
    QString RowsCount;          // "file_rows_count"
    QString NameForInterface;   // "file_name_for_interface"
};

// The description file's text (sections "File_0", "File_1", ... in the order given, then the signer's name when
// given and writable); false with the reason for a file's value that would break the file's lines. Only this
// workstation's own sending knows who signed: a registry received from the server is described without one.
bool DescriptionText(const QList<TRegFileDescription>& files, QByteArray& text, QString& error,
                     const QString& signer = QString());
// Writes the description file as a whole new file, replacing an older one only once the new one is complete.
// False with the reason, as DescriptionText.
bool WriteDescription(const QString& path, const QList<TRegFileDescription>& files, QString& error);
// The sections from "File_0" up to the first missing one.
QList<TRegFileDescription> ReadDescription(const QString& path);
// The signer's name kept in the description file; empty when none was kept (or there is no file).
QString ReadSigner(const QString& path);

// One file of a stored set: the bytes it is to hold, or none when an older file there must go.
struct TStoredPart
{
    QString Path;
    std::optional<QByteArray> Bytes;
};

// Replaces the files of a set together: each new file is written beside its place under a temporary name, then
// all take their places; when any step fails, what was written is removed and the older files stay as they
// were, every one of them. Written files are readable by the owner only. False with the reason.
bool ReplaceFiles(const QList<TStoredPart>& parts, QString& error);
// ReplaceFiles for one file.
bool ReplaceFile(const QString& path, const QByteArray& bytes, QString& error);

} // namespace regstorage
