/*
 * Writes key material through TOwnerOnlyFile in the fixed order open, write, commit, stopping at
 * the first step that fails. The key file gets its record first and then random padding, whose
 * length and bytes both come from FRandom. Certificate and private key take the short path without
 * padding.
 */
#include "shell/registration/KeyFileWriter.h"

#include "core/local/PrivateFiles.h"

#include <QFile>
#include <QRandomGenerator>

namespace {

constexpr quint32 PaddingSpread = 5242880;  // N = draw below this + 1,048,576
constexpr quint32 ByteValues = 255;         // a padding byte is never 255

} // namespace

TKeyFileWriter::TKeyFileWriter(TRandomBelow random) : FRandom(std::move(random))
{
    if (!FRandom)
        FRandom = [](quint32 bound) { return QRandomGenerator::global()->bounded(bound); };
}

qint64 TKeyFileWriter::DrawPaddingLength()
{
    // The remainder keeps the draw in range even if a supplied FRandom returns too much: 0 gives
    // 1,048,577 bytes, 5,242,879 gives 6,291,456, which are MinPadding and MaxPadding.
    const quint32 drawn = FRandom(PaddingSpread) % PaddingSpread;
    return qint64(drawn) + MinPadding;
}

QByteArray TKeyFileWriter::MakePadding(qint64 length, const std::function<void(int percent)>& progress)
{
    QByteArray bytes(length, Qt::Uninitialized);
    // At least 1, or lengths below 100 would divide by zero in the loop. Length 250 gives step 2,
    // and its last call, 250 / 2 = 125, is capped at 100.
    const qint64 step = std::max<qint64>(1, length / 100);
    for (qint64 i = 0; i < length; ++i) {
        bytes[i] = char(FRandom(ByteValues) % ByteValues);
        if (progress && (i + 1) % step == 0)
            progress(int(std::min<qint64>(100, (i + 1) / step)));
    }
    return bytes;
}

bool TKeyFileWriter::WriteKeyFile(const QString& path, const TParamsFileKey& record, QString& reason,
                                  const std::function<void()>& beforePadding,
                                  const std::function<void(int percent)>& progress,
                                  const std::function<void()>& afterPadding)
{
    reason.clear();
    TOwnerOnlyFile file(path);
    if (!file.Open(reason) || !file.Write(record.ToBytes(), reason))
        return false;
    // Reached only once the record is written, so a failure before this point calls neither
    // beforePadding nor afterPadding.
    if (beforePadding)
        beforePadding();
    const QByteArray padding = MakePadding(DrawPaddingLength(), progress);
    if (afterPadding)
        afterPadding();
    return file.Write(padding, reason) && file.Commit(reason);
}

bool TKeyFileWriter::WriteOwnerOnly(const QString& path, const QByteArray& bytes, QString& reason)
{
    reason.clear();
    TOwnerOnlyFile file(path);
    return file.Open(reason) && file.Write(bytes, reason) && file.Commit(reason);
}
