/*
 * Turns a document the server sends as Base64 text into a PDF on disk. SaveDocumentAsPdf drives
 * the other functions in a fixed order: ask for a name, fetch, decode, add the suffix, write, then
 * offer to open. A step runs only when the one before it succeeded, and the failure text carries
 * the reason of the step that stopped.
 */
#include "shell/dialogs/DocumentFile.h"

#include "core/local/PrivateFiles.h"
#include "core/service/MessageBoxes.h"
#include "platform/ErrorTexts.h"
#include "platform/ui/DesktopService.h"
#include "platform/ui/MessageService.h"


bool DecodeBase64Document(const QString& base64, QByteArray& body, QString& err)
{
    body.clear();
    QByteArray text = base64.toLatin1();
    // The strict decoding below aborts on a character outside the Base64 alphabet, so folded lines
    // have to be joined first.
    text.replace(' ', QByteArray()).replace('\r', QByteArray()).replace('\n', QByteArray()).replace('\t', QByteArray());
    if (text.isEmpty()) {
        err = QStringLiteral("Сервер не прислал документ");
        return false;
    }
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Latin-1 turns anything outside it into "?", which the strict decoder refuses as well.
    if (!decoded || decoded.decoded.isEmpty()) {
        err = QStringLiteral("Документ в ответе сервера поврежден");
        return false;
    }
    body = decoded.decoded;
    return true;
}

QString WithPdfSuffix(const QString& FileName)
{
    if (FileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return FileName;
    return FileName + QStringLiteral(".pdf");
}

bool WriteDocumentFile(const QString& path, const QByteArray& body, QString& err)
{
    return WriteDataFile(path, body, err);
}

QString DocumentSaveError(const QString& reason)
{
    return QStringLiteral("Произошла ошибка при сохранении файла: ") + reason;
}

bool SaveDocumentAsPdf(const TDocumentSave& save, const TDocumentFetch& fetch, QWidget* parent, QString* written)
{
    const QString chosen = ui::messages().chooseFile(save.Caption, save.ProposedName, save.Filter, true, parent);
    if (chosen.isEmpty())
        return false;
    QString base64, err;
    QByteArray body;
    // A failed fetch skips the decoding, so err still holds the fetch's own reason.
    if (!fetch(base64, err) || !DecodeBase64Document(base64, body, err)) {
        ShowError(DocumentSaveError(err));
        return false;
    }
    // "a" is written as "a.pdf", while "a.PDF" keeps its name.
    const QString path = WithPdfSuffix(chosen);
    if (!WriteDocumentFile(path, body, err)) {
        ShowError(DocumentSaveError(err));
        return false;
    }
    if (written)
        *written = path;
    // The file is already on disk here, so declining to open it still returns true.
    if (ShowConfirm(save.Saved + path + QStringLiteral(")\n\r") + save.Question) == 1)
        ui::desktop().openFile(path);
    return true;
}
