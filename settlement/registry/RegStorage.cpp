/*
 * Decides where registry files live and replaces them as a set. Paths are built from root, day,
 * part and step, and building one also creates its folders. The description file is written and
 * read here in the same layout of numbered sections, so both sides must change together.
 * ReplaceFiles prepares new contents and backups first and swaps names last, which lets a failure
 * restore the previous files. Settings come from dmApi when present, with fallbacks otherwise.
 */
#include "settlement/registry/RegStorage.h"

#include "core/local/ConfigKRV.h"
#include "core/local/PrivateFiles.h"
#include "core/local/UserFolders.h"
#include "core/service/dmApi.h"
#include "core/text/TextUtils.h"
#include "platform/ErrorTexts.h"
#include "platform/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace regstorage {

namespace {

// The execute bit is needed because on a folder it grants entry; without it the owner could not
// open the files inside.
constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// All missing levels, each reported by its own name; the folders given are made or kept owner-only, since bank
// registries lie in them.
bool MakeFolders(const QStringList& folders, QString& error)
{
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
            const int code = errno;
            error = QStringLiteral("Cant create dir: ") + folder + QStringLiteral(". Error code: ")
                    + QString::number(code);
            return false;
        }
        // Applied to existing folders too, so one that was made with wider rights is narrowed the
        // next time a path is built.
        QFile::setPermissions(folder, kOwnerOnly);
    }
    return true;
}

bool Rename(const QString& from, const QString& to)
{
    // On POSIX systems rename replaces an existing target in one step, so a reader sees either the
    // old or the new file. It works within one file system, which is why temporary files and
    // backups are placed beside their targets.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A second name of the file that stays when the file itself is replaced or removed.
bool KeepOld(const QString& path, const QString& backup)
{
    // link() refuses an existing name, so a backup left by an interrupted run has to go first.
    QFile::remove(backup);
    if (::link(QFile::encodeName(path).constData(), QFile::encodeName(backup).constData()) == 0)
        return true;
    // Some file systems have no hard links; a real copy then serves as the backup. Its error text
    // is dropped, because ReplaceFiles reports its own.
    QString ignored;
    return CopyDataFile(path, backup, ignored);
}

} // namespace

bool IsStepValid(const QString& step)
{
    // The step becomes part of a file name, so just ASCII digits pass, which rules out separators
    // and dots. Nine digits at most, up to 999999999, also fit a 32-bit int.
    if (step.isEmpty() || step.size() > 9)
        return false;
    for (QChar c : step)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A given `sign` takes precedence over the configured one. A blank setting falls back to the
// "Registers" folder in the data path.
QString StorageRoot(const TSignOpt* sign)
{
    if (!sign && dmApi && dmApi->ConfigKRV)
        sign = dmApi->ConfigKRV->Sign.get();
    QString root = sign ? sign->StorageRegistry().trimmed() : QString();
    if (root.isEmpty())
        root = PathData() + QStringLiteral("Registers");
    // "/data/reg//" becomes "/data/reg", so that appending "/" later gives no doubled separator. A
    // lone "/" is kept.
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    return root;
}

// Example: step "12", outgoing, separator '-', archive part, 5 March 2024 gives
// "<root>/2024-03-05/archive/R-12-OUT~20240305.zip". Opening and storing both rely on this form,
// so changing it would hide files already stored. On failure `path` is left empty.
bool BuildFileName(const QString& step, TExchangeDirection direction, QChar separator, TMessagePartType part,
                   const QDate& day, QString& path, QString& error)
{
    path.clear();
    error.clear();
    if (!IsStepValid(step)) {
        error = QStringLiteral("Неверный номер реестра: ") + step;
        return false;
    }
    if (!day.isValid()) {
        error = QStringLiteral("Неверная дата реестра");
        return false;
    }
    const QString root = StorageRoot();
    // Noted before the root is created: a new root is made owner-only, while one that already
    // existed keeps the rights it was given.
    const bool newRoot = !QFileInfo(root).isDir();
    if (!CheckAndFixDirectory(root, error))
        return false;
    if (newRoot)
        QFile::setPermissions(root, kOwnerOnly);
    const QString dayFolder = root + u'/' + day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString folder = dayFolder + u'/' + MessagePartFolder(part);
    if (!MakeFolders({dayFolder, folder}, error))
        return false;
    const QString dir = direction == TExchangeDirection::edOut ? QStringLiteral("OUT") : QStringLiteral("IN");
    path = folder + QStringLiteral("/R") + separator + step + separator + dir + u'~'
           + day.toString(QStringLiteral("yyyyMMdd")) + MessagePartExtension(part);
    return true;
}

bool BuildTemporaryFileName(const QString& prefix, const QString& extension, QChar separator, QString& name,
                            QString& error)
{
    name.clear();
    error.clear();
    const QString folder = PathTemporary();
    if (!DoCreateFolder(folder, error))
        return false;
    QString base = folder;
    if (!base.endsWith(u'/'))
        base += u'/';
    // Gives names such as "Registry-In~20240305143000.zip". The file itself is not created, and
    // the time has a resolution of one second.
    name = base + prefix + separator + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"))
           + extension;
    return true;
}

bool UnpackFolder(QString& folder, QString& error)
{
    error.clear();
    QString base = PathTemporary();
    if (!DoCreateFolder(base, error))
        return false;
    if (!base.endsWith(u'/'))
        base += u'/';
    folder = base + QStringLiteral("registry");
    if (!DoCreateFolder(folder, error))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

regarchive::TArchiveLimits RegistryLimits()
{
    regarchive::TArchiveLimits limits;
    if (dmApi && dmApi->ConfigKRV && dmApi->ConfigKRV->Main) {
        // Megabytes become bytes by shifting 20 bits: 50 gives 52428800. The cast to 64 bits comes
        // first, since 4096 MB would not fit in 32 bits. Without settings the limits keep their
        // defaults.
        limits.EntryBytes = qint64(dmApi->ConfigKRV->Main->MaxRegistryMB()) << 20;
        limits.TotalBytes = qint64(dmApi->ConfigKRV->Main->MaxRegistryArchiveMB()) << 20;
    }
    return limits;
}

QString SignFlag(const QString& signType)
{
    if (signType.compare(QLatin1String("SignalCom"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (signType.compare(QLatin1String("SimpleHash"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return QString();
}

namespace {

const QString kSignerSection = QStringLiteral("Signer");
const QString kSignerName = QStringLiteral("name");

} // namespace

bool DescriptionText(const QList<TRegFileDescription>& files, QByteArray& text, QString& error, const QString& signer)
{
    TIniDocument doc;
    for (int i = 0; i < files.size(); ++i) {
        // Sections are numbered from 0 without gaps, because ReadDescription stops at the first
        // missing number.
        const QString section = QStringLiteral("File_") + QString::number(i);
        const QList<std::pair<QString, QString>> keys{{QStringLiteral("file_name"), files[i].FileName},
                                                      {QStringLiteral("file_rows_count"), files[i].RowsCount},
                                                      {QStringLiteral("file_name_for_interface"),
                                                       files[i].NameForInterface}};
        for (const auto& [key, value] : keys) {
            QString why;
            // An unsuitable value fails the whole description, and `text` is left untouched. The
            // message counts from 1, so a bad value in "File_0" is reported for file 1.
            if (!TIniDocument::CheckEntry(section, key, value, why)) {
                error = QStringLiteral("Описание реестра не записано: значение ") + key + QStringLiteral(" файла ")
                        + QString::number(i + 1) + QStringLiteral(" содержит перевод строки");
                return false;
            }
            doc.WriteString(section, key, value);
        }
    }
    // A name that cannot stand on one line is left out: the print then keeps its placeholder.
    QString why;
    if (!signer.trimmed().isEmpty() && TIniDocument::CheckEntry(kSignerSection, kSignerName, signer, why))
        doc.WriteString(kSignerSection, kSignerName, signer.trimmed());
    text = doc.Serialize();
    return true;
}

bool WriteDescription(const QString& path, const QList<TRegFileDescription>& files, QString& error)
{
    QByteArray text;
    // No signer is passed, so a description written this way replaces any earlier one without
    // keeping its signer.
    return DescriptionText(files, text, error) && ReplaceFile(path, text, error);
}

QString ReadSigner(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QString();
    return TIniFile(path).ReadString(kSignerSection, kSignerName, QString()).trimmed();
}

QList<TRegFileDescription> ReadDescription(const QString& path)
{
    QList<TRegFileDescription> out;
    if (!QFileInfo(path).isFile())
        return out;
    const TIniFile ini(path);
    // Ends at the first absent section: with File_0, File_1 and File_3 present, two descriptions
    // are returned. A missing key gives an empty field, not an error.
    for (int i = 0;; ++i) {
        const QString section = QStringLiteral("File_") + QString::number(i);
        if (!ini.SectionExists(section))
            break;
        out.append({ini.ReadString(section, QStringLiteral("file_name"), QString()),
                    ini.ReadString(section, QStringLiteral("file_rows_count"), QString()),
                    ini.ReadString(section, QStringLiteral("file_name_for_interface"), QString())});
    }
    return out;
}

// Works in three passes: write all new contents to temporary files, back up the existing targets,
// then swap. Targets are not changed before the third pass, so earlier failures just need cleaning
// up. A part without bytes means that its target is to be removed.
bool ReplaceFiles(const QList<TStoredPart>& parts, QString& error)
{
    struct TStep
    {
        QString Temporary, Backup;
        // True once the part's target has been replaced or removed; the rollback uses it to tell
        // whether the target needs restoring.
        bool Placed = false;
    };
    std::vector<TStep> steps(size_t(parts.size()));
    // Undoes the work in reverse order. If the second of three renames fails, the first target
    // gets its backup back, the other backups are dropped because their originals are still in
    // place, and the remaining temporaries are deleted. A placed part without a backup had no
    // earlier file, so its target is removed.
    const auto fail = [&](const QString& text) {
        error = text;
        for (size_t i = steps.size(); i-- > 0;) {
            const TStep& step = steps[i];
            const QString& path = parts[qsizetype(i)].Path;
            if (step.Placed) {
                if (!step.Backup.isEmpty())
                    Rename(step.Backup, path);
                else
                    QFile::remove(path);
            } else if (!step.Backup.isEmpty()) {
                QFile::remove(step.Backup);
            }
            if (!step.Temporary.isEmpty())
                QFile::remove(step.Temporary);
        }
        return false;
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!parts[i].Bytes)
            continue;
        QTemporaryFile file(parts[i].Path + QStringLiteral(".XXXXXX"));   // made owner-only
        // The object ends with this loop turn, but its file is needed in the third pass, so
        // `steps` takes over the clean-up.
        file.setAutoRemove(false);
        if (!file.open())
            return fail(FileErrorText(file) + QStringLiteral(" (") + parts[i].Path + u')');
        steps[size_t(i)].Temporary = file.fileName();
        const QByteArray& bytes = *parts[i].Bytes;
        // flush() hands Qt's buffer to the system and fsync() pushes it to the disk. Both come
        // before the rename, so that the final name does not point to unwritten data after a
        // crash.
        if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0)
            return fail(FileErrorText(file) + QStringLiteral(" (") + parts[i].Path + u')');
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& path = parts[i].Path;
        if (!QFileInfo::exists(path))
            continue;
        const QString backup = path + QStringLiteral(".old~");
        if (!KeepOld(path, backup))
            return fail(QStringLiteral("Не удалось сохранить прежний файл ") + path);
        steps[size_t(i)].Backup = backup;
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& path = parts[i].Path;
        TStep& step = steps[size_t(i)];
        if (parts[i].Bytes) {
            if (!Rename(step.Temporary, path))
                return fail(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ")
                            + SystemErrorText(errno));
            // After the rename the temporary name no longer exists; clearing it keeps the rollback
            // from trying to delete it.
            step.Temporary.clear();
        } else if (QFileInfo::exists(path) && !QFile::remove(path)) {
            return fail(QStringLiteral("Не удалось удалить файл ") + path);
        }
        step.Placed = true;
    }
    // Backups go after the last part is in place, since until then the rollback may need them. A
    // failed removal is ignored: the new set is already complete.
    for (const TStep& step : steps)
        if (!step.Backup.isEmpty())
            QFile::remove(step.Backup);
    return true;
}

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString& error)
{
    return ReplaceFiles({{path, bytes}}, error);
}

} // namespace regstorage
