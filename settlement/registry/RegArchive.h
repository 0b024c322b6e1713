#pragma once

#include <QByteArray>
#include <QList>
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

// Packs the files; false with the reason ("No files to compress" for none).
bool Pack(const QList<TPackItem>& items, QByteArray& archive, QString& error);

// The name an entry unpacks under: its last path part; empty for folders and for "." or "..".
QString EntryBaseName(const QString& entryName);

// True when the bytes form a readable archive; else false with "Wrong archive content", or
// "Контейнер реестров поврежден: " and the reader's message.
bool IsArhiveCorrect(const QByteArray& archive, QString& error);

// The base names of the file entries, in the archive's order; false with the reason when the file cannot be
// read as an archive.
bool EntryNames(const QString& archivePath, QStringList& names, QString& error);

// Writes the entries whose base names are listed into `folder` under those names, streaming each one; the
// count written in `written`. False with the reason.
bool Extract(const QString& archivePath, const QStringList& names, const QString& folder, int& written,
             QString& error);

} // namespace regarchive
