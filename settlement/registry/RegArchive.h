#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <QString>
#include <QStringList>

// The ZIP container of a registry: flat entries, deflate at level 6, no encryption, built in memory.
namespace regarchive {

// One file to pack: its name in the archive (a base name) and the file on disk.
struct TPackItem
{
    QString Name;
    QString Path;
};

// What one archive from outside may hold: every file and all of them together, unpacked, and the number of
// entries. An archive beyond any of them is refused before anything is unpacked; the sizes are also counted
// while unpacking, since the sizes an archive declares may lie.
struct TArchiveLimits
{
    qint64 EntryBytes = 256ll << 20;
    qint64 TotalBytes = 1024ll << 20;
    qint64 Entries = 100000;
};

// Packs the files; false with the reason ("No files to compress" for none, or two files under one name).
bool Pack(const QList<TPackItem>& items, QByteArray& archive, QString& error);

// The name an entry unpacks under: its last path part; empty for folders and for "." or "..".
QString EntryBaseName(const QString& entryName);

// True when the bytes form a readable archive within the limits whose file entries have distinct base names;
// else false with "Wrong archive content", or "Контейнер реестров поврежден: " and the reader's message, or
// the refusal naming the entry and the limit.
bool IsArhiveCorrect(const QByteArray& archive, const TArchiveLimits& limits, QString& error);

// The base names of the file entries, in the archive's order; false with the reason when the file cannot be
// read as an archive, or is refused as by IsArhiveCorrect.
bool EntryNames(const QString& archivePath, const TArchiveLimits& limits, QStringList& names, QString& error);

// Writes the entries whose base names are listed into `folder` under those names, streaming each one; the
// count written in `written`. False with the reason, and then no file of the call is left behind, 0 written:
// an entry that grows beyond the limits while it is unpacked takes back the ones before it.
bool Extract(const QString& archivePath, const QStringList& names, const QString& folder,
             const TArchiveLimits& limits, int& written, QString& error);

} // namespace regarchive
