#include "core/answers/AnswerText.h"

#include "core/answers/LogRedaction.h"
#include "platform/Codepage.h"

#include <QStringDecoder>

namespace {

const QByteArrayView kBom("\xEF\xBB\xBF");

} // namespace

bool AnswerDeclaresCp1251(QByteArrayView body)
{
    const QByteArray head = body.first(qMin<qsizetype>(200, body.size())).toByteArray().toLower();
    return head.startsWith("<?xml") && head.left(head.indexOf("?>")).contains("1251");
}

QString AnswerText(const QByteArray& body)
{
    if (AnswerDeclaresCp1251(body))
        return Cp1251::toUnicode(body);
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(body);
    if (decoder.hasError())
        return QString::fromLatin1(body);
    return text;
}

void RedactedAnswerUtf8(const QByteArray& body, const QString& cmd, qsizetype pieceBytes,
                        const std::function<void(QByteArrayView)>& utf8)
{
    if (AnswerDeclaresCp1251(body)) {
        // One byte a character: every piece converts alone.
        LogRedaction::RedactAnswerPieces(body, cmd, pieceBytes, [&](QByteArrayView piece) {
            utf8(Cp1251::toUnicode(QByteArray::fromRawData(piece.data(), piece.size())).toUtf8());
        });
        return;
    }
    // Masking cuts only next to markup and puts in ASCII, so a UTF-8 answer stays UTF-8, and UTF-8 read and written
    // again is the same bytes but for the byte order mark the reading drops.
    if (QByteArrayView(body).isValidUtf8()) {
        qsizetype skip = QByteArrayView(body).startsWith(kBom) ? kBom.size() : 0;
        LogRedaction::RedactAnswerPieces(body, cmd, pieceBytes, [&](QByteArrayView piece) {
            const qsizetype dropped = qMin(skip, piece.size());
            skip -= dropped;
            if (piece.size() > dropped)
                utf8(piece.sliced(dropped));
        });
        return;
    }
    // One that is not may read as UTF-8 once masked, which only a first pass over the masked text tells.
    bool readable = false;
    {
        QStringDecoder decoder(QStringDecoder::Utf8);
        LogRedaction::RedactAnswerPieces(body, cmd, pieceBytes, [&](QByteArrayView piece) { (void)QString(decoder(piece)); });
        readable = !decoder.hasError();
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    LogRedaction::RedactAnswerPieces(body, cmd, pieceBytes, [&](QByteArrayView piece) {
        utf8((readable ? QString(decoder(piece)) : QString::fromLatin1(piece)).toUtf8());
    });
}
