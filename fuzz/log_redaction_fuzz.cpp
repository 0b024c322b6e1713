// Answers of any bytes as the request log writes them: the log's pieces put together are the whole answer masked,
// at any piece size, and no piece is larger than asked, so a secret cut by a piece boundary is masked all the same.
#include "fuzz/FuzzCheck.h"
#include "core/answers/AnswerText.h"
#include "core/answers/LogRedaction.h"

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // The first two bytes pick the piece size, the third the command (one that carries files or cards in named
    // elements, or none); the rest is the answer.
    const qsizetype pieceBytes = 1 + ((qsizetype(data[0]) << 8) | data[1]) % 4096;
    static const QString commands[] = {QStringLiteral("getlist"), QStringLiteral("get_registry"),
                                       QStringLiteral("getlist_mcard"), QStringLiteral("getparams_multiprocessing")};
    const QString& cmd = commands[data[2] % 4];
    const QByteArray body(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    const QByteArray whole = LogRedaction::RedactAnswerBytes(body, cmd);
    QByteArray joined;
    LogRedaction::RedactAnswerPieces(body, cmd, pieceBytes, [&](QByteArrayView piece) {
        Check(piece.size() <= pieceBytes);
        joined.append(piece);
    });
    Check(joined == whole);

    QByteArray logged;
    RedactedAnswerUtf8(body, cmd, pieceBytes, [&](QByteArrayView piece) { logged.append(piece); });
    Check(logged == AnswerText(whole).toUtf8());
    return 0;
}
