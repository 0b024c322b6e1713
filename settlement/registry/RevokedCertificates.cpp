/*
 * Fetches the list of revoked certificates from the server and puts it as a ".crl" file into the
 * folder that ParamCrl gives. RefreshRevokedCertificates does so in the caller's thread and
 * reports through message boxes, while StartThreadCRL does it on a background thread with its own
 * channel and reports to a log. Both decode the same base64 answer and hand the bytes to
 * WriteList, which swaps them in for the older ".crl" files.
 */
#include "settlement/registry/RevokedCertificates.h"

#include "core/ThreadLog.h"
#include "core/answers/HybridArray.h"
#include "core/answers/ResultCMD.h"
#include "core/channel/CMDOruma.h"
#include "core/channel/SessionStamp.h"
#include "core/local/ConfigKRV.h"
#include "core/local/PrivateFiles.h"
#include "core/service/MessageBoxes.h"
#include "core/service/dmApi.h"
#include "platform/ErrorTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <stdexcept>

namespace revoked {

namespace {

const QString kCmd = QStringLiteral("getparams_revoked_certificates");
const QString kScript = QStringLiteral("semtra/direct.py");
const QString kTitle = QStringLiteral("Получение списка отозванных сертификатов");

} // namespace

// The hour has no leading zero, so a list taken at 9:05:07 ends in "_9_05_07.crl" and the names do
// not sort by time.
QString WorkerFileName(const QDateTime& time)
{
    return QStringLiteral("RevokedCertificates_") + time.toString(QStringLiteral("dd_MM_yyyy_H_mm_ss"))
           + QStringLiteral(".crl");
}

bool WriteList(const QString& folder, const QString& fileName, const QByteArray& list, QString& reason)
{
    const QDir dir(folder);
    const QString target = dir.filePath(fileName);
    const QString part = target + QStringLiteral(".part");
    if (!WriteDataFile(part, list, reason)) {
        QFile::remove(part);
        return false;
    }
    // The pattern does not match the ".crl.part" file just written. Clearing comes before the
    // rename because QFile::rename refuses an existing target, and the target itself is among the
    // old files when the same fixed name is used each time.
    for (const QString& old : dir.entryList({QStringLiteral("*.crl")}, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(old));
    if (!QFile::rename(part, target)) {
        reason = QStringLiteral("Не удалось переименовать ") + part;
        QFile::remove(part);
        return false;
    }
    return true;
}

bool RefreshRevokedCertificates()
{
    if (!dmApi || !dmApi->ConfigKRV)
        return false;
    IResultCMDPtr res;
    QString err;
    bool sent = false;
    try {
        sent = dmApi->SendCMDUI(kTitle, kCmd, kScript, CreateHybridArray(), 2, 100, res, err);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
    }
    // An exception leaves `sent` false, so it takes the same path as a refused request.
    if (!sent) {
        ShowError(err);
        return false;
    }
    const QByteArray list = QByteArray::fromBase64(res->GetAnswerValue(QStringLiteral("mespro")).toLatin1());
    // From here on the request has succeeded, so an empty answer, a missing folder setting or a
    // failed write shows its box and still returns true.
    if (list.isEmpty()) {
        ShowError(QStringLiteral("Empty post param mespro value"));
        return true;
    }
    const QString folder = dmApi->ConfigKRV->Sign->ParamCrl();
    if (folder.isEmpty()) {
        ShowInfo(QStringLiteral("Не удалось загрузить список отозванных сертификатов. В Настройках не указано место "
                                "хранения сертификатов"));
        return true;
    }
    if (!QFileInfo(folder).isDir()) {
        ShowError(QStringLiteral("Не удалось сохранить список отозванных сертификатов.\n\rПапка \"") + folder
                  + QStringLiteral("\" не найдена."));
        return true;
    }
    QString reason;
    if (!WriteList(folder, QStringLiteral("RevokedCertificates.crl"), list, reason))
        ShowError(reason);
    return true;
}

QThread* StartThreadCRL()
{
    if (!dmApi || !dmApi->ConfigKRV)
        return nullptr;
    const QString type = dmApi->ConfigKRV->Sign->SignType();
    if (type.compare(QLatin1String("SimpleHash"), Qt::CaseInsensitive) == 0)
        return nullptr;
    if (!dmApi->CMD() || !dmApi->UserKey)
        return nullptr;
    // Everything the worker reads is taken here, on the user-interface thread.
    const TWorkerChannelValues values = TakeWorkerChannelValues(true);
    const QString folder = dmApi->ConfigKRV->Sign->ParamCrl();
    const QString logFile = dmApi->LogDir() + QStringLiteral("SignalCom.log");
    const TSessionStamp session;
    // The values are captured by copy, since this function's locals are gone while the worker
    // still runs.
    QThread* thread = QThread::create([values, folder, logFile, session] {
        TThreadLog log(logFile);
        // A std::exception leaving the thread function would end the program, so it is logged
        // here.
        try {
            if (folder.isEmpty())
                return;
            const ICMDPtr channel = CreateWorkerCMD(values, &log);
            IResultCMDPtr res;
            QString err;
            if (!channel->SendCMDUI(kTitle, kCmd, kScript, CreateHybridArray(), 2, 100, res, err,
                                    channel->GetExtTransact(), nullptr, true, false, false)) {
                log.WriteError(err + QStringLiteral(" \"cmd=") + kCmd + u'"');
                return;
            }
            if (res->GetStatus() != 2 || res->GetResult() != 0) {
                log.WriteError(res->GetResult_text() + QStringLiteral(" \"cmd=") + kCmd + u'"');
                return;
            }
            const QByteArray list = QByteArray::fromBase64(res->GetAnswerValue(QStringLiteral("mespro")).toLatin1());
            // A list fetched for an earlier login is not written after another one.
            if (list.isEmpty() || !session.Current())
                return;
            QString reason;
            if (!WriteList(folder, WorkerFileName(QDateTime::currentDateTime()), list, reason))
                log.WriteError(reason);
        } catch (const std::exception& e) {
            log.WriteError(QString::fromUtf8(e.what()));
        }
    });
    // The object frees itself after the run, so a caller must not use the returned pointer once
    // the thread has finished.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::NormalPriority);
    return thread;
}

} // namespace revoked
