/*
 * Talks to the exchange server about registries and brings a received one into local storage.
 * Commands go through SendRegistryCommand, which turns a missing service object or a thrown
 * standard exception into false with a text. ReceiveRegistry runs the whole path: request, Base64
 * decoding, archive check, overwrite question, signature check on temporary copies, and then one
 * joint replacement of archive, signature and description. The order matters, because stored files
 * are touched after the signature has been accepted. The service object dmApi is shared by the
 * functions here and may be null, so they test it before use.
 */
#include "settlement/registry/RegExchangeUtils.h"

#include "core/ThreadLog.h"
#include "core/local/ConfigKRV.h"
#include "core/local/PrivateFiles.h"
#include "core/service/MessageBoxes.h"
#include "core/service/WaitWindow.h"
#include "core/service/dmApi.h"
#include "platform/ErrorTexts.h"
#include "platform/ui/DesktopService.h"
#include "settlement/registry/FmShowDialog.h"
#include "settlement/registry/RegArchive.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace regexchange {

const QString kScript = QStringLiteral("semtra/registry.py");

namespace {

// Empty when the service object or its settings are absent. regstorage::SignFlag maps that to an
// empty flag, so the request then carries no "sign_flag".
QString SignType()
{
    return dmApi && dmApi->ConfigKRV ? dmApi->ConfigKRV->Sign->SignType() : QString();
}

void Log(const QString& text)
{
    if (dmApi)
        dmApi->WriteError(text);
}

// Removes the temporary files it was given when it goes.
struct TTemporaryFiles
{
    QStringList Paths;
    ~TTemporaryFiles()
    {
        for (const QString& p : Paths)
            if (!p.isEmpty())
                QFile::remove(p);
    }
};

bool WriteBytes(const QString& path, const QByteArray& bytes, QString& error)
{
    return WriteDataFile(path, bytes, error);
}

// Writes both parts under temporary names and lets the configured signer compare the two files.
// The caller owns `temp`, so the files stay until the caller's scope ends, whatever this returns.
// A false result covers naming, writing, a missing signer and a rejected signature alike; `reason`
// tells them apart.
bool VerifyTemporary(const QByteArray& archive, const QByteArray& sign, TTemporaryFiles& temp, QString& reason)
{
    QString zipName, signName;
    if (!regstorage::BuildTemporaryFileName(QStringLiteral("Registry-In"), QStringLiteral(".zip"), u'~', zipName,
                                            reason)
        || !regstorage::BuildTemporaryFileName(QStringLiteral("Registry-In"), QStringLiteral(".sign"), u'~',
                                               signName, reason))
        return false;
    // Both names are registered before anything is written, so a write that fails halfway still
    // has its partial file removed by the destructor.
    temp.Paths << zipName << signName;
    if (!WriteBytes(zipName, archive, reason) || !WriteBytes(signName, sign, reason))
        return false;
    TDigitalSignaturePtr signer = MakeSigner(reason);
    if (!signer)
        return false;
    return signer->VerifyFile(zipName, signName, reason);
}

} // namespace

bool SendRegistryCommand(const QString& title, const QString& cmd, const IHybridArrayPtr& params, int tries,
                         int waitMs, IResultCMDPtr& res, QString& err)
{
    if (!dmApi) {
        err = QStringLiteral("CMD is empty");
        return false;
    }
    // Callers get a false result with the exception's text in `err`, the same shape as an ordinary
    // failure. Exceptions not derived from std::exception still pass through.
    try {
        return dmApi->SendCMDUI(title, cmd, kScript, params, tries, waitMs, res, err);
    } catch (const std::exception& e) {
        err = QString::fromUtf8(e.what());
        return false;
    }
}

bool SetRegistryStatus(const QDate& day, const QString& step, int status, const QString* comment,
                       const QString& title, QString& err, int tries, int waitMs)
{
    // The values travel as text: 5 March 2024 with status 4 is sent as date "2024-03-05" and
    // status "4". The answer object is dropped, since callers need just success or the error.
    IHybridArrayPtr params = CreateHybridArray();
    params->SetItems(QStringLiteral("date"), day.toString(QStringLiteral("yyyy-MM-dd")));
    params->SetItems(QStringLiteral("step"), step);
    params->SetItems(QStringLiteral("status"), QString::number(status));
    // A null pointer leaves the key out, while a pointer to an empty string sends an empty
    // comment; the two are different requests.
    if (comment)
        params->SetItems(QStringLiteral("comment"), *comment);
    IResultCMDPtr res;
    return SendRegistryCommand(title, QStringLiteral("set_registry_status"), params, tries, waitMs, res, err);
}

TDigitalSignaturePtr MakeSigner(QString& reason)
{
    // Two failures are kept apart: no settings at all, and settings whose type yields no signer.
    // The second message quotes the configured type so that the user can correct it.
    if (!dmApi || !dmApi->ConfigKRV) {
        reason = QStringLiteral("Нет настроек подписи");
        return nullptr;
    }
    TDigitalSignaturePtr signer = TdmApi::MakeSigner(*dmApi->ConfigKRV->Sign);
    if (!signer)
        reason = QStringLiteral("Неизвестный тип подписи: \"") + SignType() + u'"';
    return signer;
}

bool VerifyRegistry(const QByteArray& archive, const QByteArray& sign, QString& reason)
{
    // Declared here so that the temporary files outlive the check and are removed on return, after
    // the signer has finished reading them.
    TTemporaryFiles temp;
    return VerifyTemporary(archive, sign, temp, reason);
}

TWaitScope::TWaitScope(const QString& text)
{
    // Does nothing without a service object or its wait form, so the scope can be used before
    // either exists. The destructor repeats the test for the same reason.
    if (dmApi && dmApi->fmWaitMiniApi)
        dmApi->fmWaitMiniApi->FormWaitMiniStart(text);
}

TWaitScope::~TWaitScope()
{
    if (dmApi && dmApi->fmWaitMiniApi)
        dmApi->fmWaitMiniApi->FormWaitMiniHide();
}

// Errors reach the user in two ways. Paths ending in Failed have already shown a message box,
// while Damaged and Internal show none and leave the text in `reason` for the caller. Local texts
// therefore go to `err`, not to `reason`.
TReceiveResult ReceiveRegistry(const QString& step, const QDate& day, TExchangeDirection direction,
                               QString& reason, QWidget* parent)
{
    reason.clear();
    try {
        if (!regstorage::IsStepValid(step)) {
            ShowError(QStringLiteral("Неверный номер реестра: ") + step);
            return TReceiveResult::Failed;
        }
        IHybridArrayPtr params = CreateHybridArray();
        params->SetItems(QStringLiteral("date"), day.toString(QStringLiteral("yyyy-MM-dd")));
        params->SetItems(QStringLiteral("step"), step);
        // "SignalCom" gives 1 and "SimpleHash" gives 0, in any letter case. For another type the
        // key is omitted instead of sending a number that would name the wrong kind of signature.
        const QString flag = regstorage::SignFlag(SignType());
        if (!flag.isEmpty())
            params->SetItems(QStringLiteral("sign_flag"), flag.toInt());
        IResultCMDPtr res;
        QString err;
        if (!SendRegistryCommand(QStringLiteral("Загрузка реестра с сервера"), QStringLiteral("get_registry"), params,
                                 1, 0, res, err)) {
            ShowError(QStringLiteral("Транспортная система: ") + err);
            return TReceiveResult::Failed;
        }
        // Both parts arrive as Base64 text. An answer that decodes to no bytes is treated below
        // like an absent one.
        const QByteArray archive = QByteArray::fromBase64(res->GetAnswerValue(QStringLiteral("registry")).toLatin1());
        const QByteArray sign = QByteArray::fromBase64(res->GetAnswerValue(QStringLiteral("sign")).toLatin1());
        if (archive.isEmpty() || sign.isEmpty()) {
            ShowError(QStringLiteral("Empty post param value"));
            return TReceiveResult::Failed;
        }
        // Checked in memory against the configured size limits, before any path is built or the
        // user is asked about overwriting.
        if (!regarchive::IsArhiveCorrect(archive, regstorage::RegistryLimits(), reason))
            return TReceiveResult::Damaged;

        // What the archive's files are, kept until the archive itself is stored.
        QList<regstorage::TRegFileDescription> files;
        // Separates "the server sent a table", even one with no rows, from "no table". An empty
        // table still leads to a new description file, whereas a missing one leads to removal of
        // the old file.
        bool described = false;
        IDataSetPtr table;
        if (res->GetTableByName(QStringLiteral("file_name_to_count_row"), table, err)) {
            described = true;
            const IColumnHeadCollectionPtr head = table->GetHeader();
            // Columns are found by heading, so their order is free. A negative index means the
            // column is absent, and its field stays empty instead of failing the whole receipt.
            const int name = head->IndexOf(QStringLiteral("file_name"));
            const int rows = head->IndexOf(QStringLiteral("file_rows_count"));
            const int shown = head->IndexOf(QStringLiteral("file_name_for_interface"));
            for (int r = 0; r < table->GetRowCount(); ++r)
                files.append({name < 0 ? QString() : table->GetItem(r, name).toString(),
                              rows < 0 ? QString() : table->GetItem(r, rows).toString(),
                              shown < 0 ? QString() : table->GetItem(r, shown).toString()});
        } else {
            ShowError(err);
        }

        QString zipPath, signPath, iniPath;
        if (!regstorage::BuildFileName(step, direction, u'-', TMessagePartType::mptArchive, day, zipPath, err)
            || !regstorage::BuildFileName(step, direction, u'-', TMessagePartType::mptSign, day, signPath, err)
            || !regstorage::BuildFileName(step, direction, u'-', TMessagePartType::mptIni, day, iniPath, err)) {
            ShowError(QStringLiteral("Файловая система: ") + err);
            return TReceiveResult::Failed;
        }
        // A leftover description file alone does not raise the question. Any answer other than 1
        // keeps what is stored.
        if ((QFile::exists(zipPath) || QFile::exists(signPath))
            && ShowConfirm(QStringLiteral("Файл ") + zipPath + QStringLiteral(" существует. Перезаписать?")) != 1)
            return TReceiveResult::Declined;

        // Lives to the end of the try block, so the temporary copies are removed on success, on
        // failure and when an exception is thrown. What gets stored below is the in-memory bytes,
        // not these copies.
        TTemporaryFiles temp;
        if (!VerifyTemporary(archive, sign, temp, err)) {
            ShowError(err);
            return TReceiveResult::Failed;
        }
        // The three files are stored together; without a description an older one goes, since it would name
        // another archive's files.
        std::optional<QByteArray> description;
        // A description that cannot be written is reported but does not stop the receipt:
        // `description` stays unset, and the archive and signature are still stored.
        if (described) {
            QByteArray text;
            if (regstorage::DescriptionText(files, text, err))
                description = text;
            else
                ShowError(err);
        }
        QString copyErr;
        // An unset description asks ReplaceFiles to delete the file at that path. If one of the
        // three steps fails, the earlier ones are rolled back, so the old set is not mixed with
        // the new one.
        if (!regstorage::ReplaceFiles({{zipPath, archive}, {signPath, sign}, {iniPath, description}}, copyErr)) {
            Log(copyErr);
            ShowError(QStringLiteral("Ошибка при копировании временного файла. Код ошибки: ") + copyErr);
            return TReceiveResult::Failed;
        }
        ShowOpen(QStringLiteral("Файл скачен. Цифровая подпись корректна.\n") + zipPath, zipPath, parent);
        return TReceiveResult::Received;
    } catch (const std::exception& e) {
        reason = QStringLiteral("Внутренняя ошибка: ") + QString::fromUtf8(e.what());
        return TReceiveResult::Internal;
    }
}

bool RegistryShowInFolder(const QString& step, TExchangeDirection direction, const QDate& day, QString& reason)
{
    QString path;
    if (!regstorage::BuildFileName(step, direction, u'-', TMessagePartType::mptArchive, day, path, reason))
        return false;
    if (!ui::desktop().revealFile(path)) {
        reason = QStringLiteral("Не удалось открыть папку с файлом ") + path;
        return false;
    }
    return true;
}

} // namespace regexchange
