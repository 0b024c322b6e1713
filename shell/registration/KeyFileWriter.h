#pragma once

#include "core/local/UserKey.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A number drawn uniformly below `bound` (bound > 0).
using TRandomBelow = std::function<quint32(quint32 bound)>;

// Writes the files of a newly issued key: the ".dat" key file (the record, then padding that only
// makes the file's length say nothing) and the certificate and private key beside it. Every file is
// written through a temporary file and made readable by the owner only before any byte goes in, so
// that an existing key file is never left half replaced.
class TKeyFileWriter
{
public:
    static constexpr qint64 MinPadding = 1048577;
    static constexpr qint64 MaxPadding = 6291456;

    // `random` empty: the program's generator.
    explicit TKeyFileWriter(TRandomBelow random = {});

    // N + 1 bytes, N uniform in 1,048,576 .. 6,291,455.
    qint64 DrawPaddingLength();
    // `length` bytes, each uniform in 0 .. 254; `progress` (0..100) at every hundredth of the length.
    QByteArray MakePadding(qint64 length, const std::function<void(int percent)>& progress = {});

    // The record, then the padding (made between `beforePadding` and `afterPadding`). False with the
    // reason; the file is then as it was.
    bool WriteKeyFile(const QString& path, const TParamsFileKey& record, QString& reason,
                      const std::function<void()>& beforePadding = {},
                      const std::function<void(int percent)>& progress = {},
                      const std::function<void()>& afterPadding = {});
    // The bytes as they are (certificate, private key).
    static bool WriteOwnerOnly(const QString& path, const QByteArray& bytes, QString& reason);

private:
    TRandomBelow FRandom;
};
