#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// The OLE compound file around a workbook stream, through libgsf.

// Writes `fill`'s bytes as the stream "Workbook" of a new compound file. The file is written under
// a temporary name beside `fileName` and replaces it only when complete, so a failed write leaves an
// existing file as it was. `fill` gets a seekable device open for writing.
using TStreamFiller = std::function<bool(QIODevice& stream, QString& error)>;
bool WriteCompoundFile(const QString& fileName, const TStreamFiller& fill, QString& error);
// The same compound file in memory.
bool WriteCompoundBytes(const TStreamFiller& fill, QByteArray& file, QString& error);

// The stream "Workbook" of a compound file held in memory or on disk; false with the reason otherwise.
bool ReadWorkbookStream(const QByteArray& file, QByteArray& stream, QString& error);
bool ReadWorkbookStreamFromFile(const QString& fileName, QByteArray& stream, QString& error);
