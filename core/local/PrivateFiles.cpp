/*
 * Writes, copies and creates files and folders, choosing their access rights by whether the path
 * lies under PathData. UnderDataFolder makes that choice for all of them, so PathData must be set
 * first; while it is empty, nothing counts as inside. WriteDataFile runs the whole path: missing
 * folders, then Open, Write and Commit of a TOwnerOnlyFile, where the first failure ends the chain
 * and leaves its reason.
 */
#include "core/local/PrivateFiles.h"

#include "core/local/UserFolders.h"
#include "platform/ErrorTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

constexpr QFile::Permissions kOwnerFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kOwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString Absolute(const QString& path)
{
    // Resolves "." and ".." in the text, so "/d/x/../y" compares as "/d/y"; the path need not
    // exist yet.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

bool UnderDataFolder(const QString& path)
{
    const QString data = PathData();
    if (data.isEmpty() || path.isEmpty())
        return false;
    const QString root = Absolute(data);
    const QString target = Absolute(path);
    // The added slash keeps "/a/data2" from counting as inside "/a/data".
    return target == root || target.startsWith(root + QLatin1Char('/'));
}

TOwnerOnlyFile::TOwnerOnlyFile(const QString& path, bool ownerOnly) : FFile(path), FOwnerOnly(ownerOnly) {}

bool TOwnerOnlyFile::Open(QString& reason)
{
    if (!FFile.open(QIODevice::WriteOnly)) {
        reason = FileErrorWithName(FFile);
        return false;
    }
    if (FOwnerOnly && !FFile.setPermissions(kOwnerFile)) {
        reason = FileErrorWithName(FFile);
        // After cancelWriting, commit fails and the target stays untouched.
        FFile.cancelWriting();
        return false;
    }
    return true;
}

bool TOwnerOnlyFile::Write(const QByteArray& bytes, QString& reason)
{
    if (FFile.write(bytes) == bytes.size())
        return true;
    reason = FileErrorWithName(FFile);
    FFile.cancelWriting();
    return false;
}

bool TOwnerOnlyFile::Commit(QString& reason)
{
    if (FFile.commit())
        return true;
    reason = FileErrorWithName(FFile);
    return false;
}

bool MakeDataFolders(const QString& folder, QString& reason)
{
    const QString target = Absolute(folder);
    if (QFileInfo(target).isDir())
        return true;
    // The levels that are missing, made from the outermost in, so that each is the owner's from its start.
    QStringList missing;
    // With only /d present, /d/a/b yields the list /d/a, /d/a/b.
    for (QString level = target; !level.isEmpty() && !QFileInfo::exists(level);
         level = QFileInfo(level).path()) {
        missing.prepend(level);
        // The root is its own parent; without this the loop would not end.
        if (QFileInfo(level).path() == level)
            break;
    }
    const bool data = UnderDataFolder(target);
    for (const QString& level : missing) {
        // A failed mkdir is no error if the folder has meanwhile been made by someone else.
        if (!QDir().mkdir(level) && !QFileInfo(level).isDir()) {
            reason = QStringLiteral("Не удалось создать папку: ") + level;
            return false;
        }
        if (data)
            QFile::setPermissions(level, kOwnerFolder);
    }
    return true;
}

bool WriteDataFile(const QString& path, const QByteArray& bytes, QString& reason)
{
    reason.clear();
    const bool data = UnderDataFolder(path);
    // QSaveFile puts its temporary file beside the target, so the folder must exist before Open.
    if (data && !MakeDataFolders(QFileInfo(path).absolutePath(), reason))
        return false;
    TOwnerOnlyFile file(path, data);
    return file.Open(reason) && file.Write(bytes, reason) && file.Commit(reason);
}

bool CopyDataFile(const QString& from, const QString& to, QString& reason)
{
    reason.clear();
    QFile source(from);
    if (!source.copy(to)) {
        reason = FileErrorWithName(source);
        return false;
    }
    KeepDataFilePrivate(to);
    return true;
}

void KeepDataFilePrivate(const QString& path)
{
    // A folder needs the execute right as well, or its owner could not enter it.
    if (UnderDataFolder(path))
        QFile::setPermissions(path, QFileInfo(path).isDir() ? kOwnerFolder : kOwnerFile);
}
