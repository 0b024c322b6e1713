#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Everything the program writes under its data folder (PathData: dictionaries, settings, the registry editor's
// copies, documents opened from the server, keys) is its user's only: a file 0600, a folder 0700, set before any
// byte goes in. A file written where the user chose to save it elsewhere gets the system's usual rights.

// True for a path inside the data folder (the folder itself too).
bool UnderDataFolder(const QString& path);

// A file written whole or not at all, through a temporary file beside it; `ownerOnly` makes it readable and
// writable by its owner alone before the first byte. Each step returns false with the reason (the file named)
// and leaves the file as it was.
class TOwnerOnlyFile
{
public:
    explicit TOwnerOnlyFile(const QString& path, bool ownerOnly = true);

    bool Open(QString& reason);
    bool Write(const QByteArray& bytes, QString& reason);
    bool Commit(QString& reason);

private:
    QSaveFile FFile;
    bool FOwnerOnly;
};

// `bytes` as the whole file at `path` through TOwnerOnlyFile, the owner's only under the data folder, where every
// missing folder on the way is made 0700 too; elsewhere the folder must exist.
bool WriteDataFile(const QString& path, const QByteArray& bytes, QString& reason);

// The folder with every missing level; under the data folder each level made here is 0700.
bool MakeDataFolders(const QString& folder, QString& reason);

// A copy of `from` at `to` (which must not exist), the owner's only under the data folder.
bool CopyDataFile(const QString& from, const QString& to, QString& reason);

// Takes the group's and others' rights from a file written some other way (a library's own writer) under the data
// folder; elsewhere nothing changes.
void KeepDataFilePrivate(const QString& path);
