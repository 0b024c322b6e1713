/*
 * Sets up the program's working folders and hands out their paths. InitGlobalVars fills one shared
 * TFolders, which the Path functions read, so it must run before them; until then they return
 * empty strings. Each folder it needs is taken as found, copied from the Template folder beside
 * the program, or created empty. Setup failures are thrown as std::runtime_error, while the
 * copying and creating functions return false.
 */
#include "core/local/UserFolders.h"

#include "core/text/TextUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cstring>
#include <stdexcept>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Once set, each path ends in a slash, so callers can append a name directly.
struct TFolders
{
    QString program, data, parameters, temporary, images;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
TFolders& Folders()
{
    static TFolders folders;
    return folders;
}

QString WithSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

QString WithoutSlash(QString path)
{
    // The size check keeps the root "/" from becoming an empty path.
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

[[noreturn]] void Fail(const QString& reason)
{
    throw std::runtime_error(reason.toStdString());
}

constexpr QFile::Permissions OwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool CopyTree(const QString& from, const QString& to)
{
    // mkdir fails on an existing folder, so a tree is never merged into another. After a failure
    // the part already copied stays for CopyFolder to remove.
    if (!QDir().mkdir(to, OwnerOnlyFolder))
        return false;
    const QDir source(from);
    // Without Hidden, files whose names begin with a dot would be missing from the copy.
    const auto entries = source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir()) {
            // A linked folder could lead back into the tree; the seed has no reason for one.
            if (entry.isSymLink())
                continue;
            if (!CopyTree(entry.filePath(), target))
                return false;
        } else {
            if (!QFile::copy(entry.filePath(), target))
                return false;
            // A read-only seed must not give read-only working files, nor a seed readable by all shared ones.
            const QFile::Permissions owner = QFile::permissions(target) & (QFile::ExeOwner | QFile::ReadOwner);
            // A seed file of mode 0444 becomes 0600, and one of 0555 becomes 0700, keeping its
            // execute right.
            QFile::setPermissions(target, owner | QFile::WriteOwner | QFile::ReadOwner);
        }
    }
    return true;
}

// Group's and others' rights off one entry; links are left alone, an entry not ours stays as it is.
void OwnerOnly(const QByteArray& path, const struct stat& st)
{
    // 077 covers the group's and others' bits. A file of mode 0644 becomes 0600; one already at
    // 0600 needs no call.
    if ((st.st_mode & 077) == 0)
        return;
    ::chmod(path.constData(), S_ISDIR(st.st_mode) ? 0700 : (st.st_mode & 0700));
}

void OwnerOnlyTree(const QByteArray& folder)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        // Following "." would recurse without end, and ".." would climb out of the folder.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        struct stat st {};
        // lstat describes the link itself, where stat would describe its target; chmod follows
        // links, so they must be skipped before it.
        if (::lstat(path.constData(), &st) != 0 || S_ISLNK(st.st_mode))
            continue;
        OwnerOnly(path, st);
        if (S_ISDIR(st.st_mode))
            OwnerOnlyTree(path);
    }
    ::closedir(dir);
}

} // namespace

void KeepOwnerOnly(const QString& folder)
{
    // With a trailing slash lstat would follow a link to a folder, and the check below would not
    // notice it.
    const QByteArray native = QFile::encodeName(WithoutSlash(folder));
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    OwnerOnly(native, st);
    OwnerOnlyTree(native);
}

const QString& PathProgram() { return Folders().program; }
const QString& PathData() { return Folders().data; }
const QString& PathParameters() { return Folders().parameters; }
const QString& PathTemporary() { return Folders().temporary; }
const QString& PathImages() { return Folders().images; }

bool DoCreateFolder(const QString& folder, QString& reason)
{
    const QString path = WithoutSlash(folder);
    // Noted before the call, which may create the folder: only a new one gets its rights here, an
    // existing one keeps its own.
    const bool existed = QFileInfo(path).isDir();
    if (!CheckAndFixDirectory(path, reason))
        return false;
    if (!existed)
        QFile::setPermissions(path, OwnerOnlyFolder);
    return true;
}

bool CopyFolder(const QString& from, const QString& to)
{
    const QString source = WithoutSlash(from);
    const QString target = WithoutSlash(to);
    if (!QFileInfo(source).isDir() || QFileInfo::exists(target))
        return false;
    // The copy grows under a name beside the target and is renamed when complete, so the target
    // never appears half filled. The random part keeps a leftover from an interrupted run out of
    // the way.
    const QString partial = target + QStringLiteral(".partial-")
                            + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    if (!CopyTree(source, partial) || !QDir().rename(partial, target)) {
        QDir(partial).removeRecursively();
        return false;
    }
    return true;
}

bool RefreshSeededFiles(const QString& seedFolder, const QString& folder, bool replaceOlder, QString& reason)
{
    const QDir seed(seedFolder);
    // Having no seed or no folder to refresh counts as success.
    if (!seed.exists() || !QFileInfo(folder).isDir())
        return true;
    QStringList failed;
    for (const QFileInfo& source : seed.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (source.isSymLink())
            continue;
        const QString target = WithSlash(folder) + source.fileName();
        const QFileInfo present(target);
        // A missing file is copied. A present one is replaced only if replaceOlder is set, it is a
        // plain file and the seed is strictly newer; equal times keep it.
        if (present.exists() && !(replaceOlder && present.isFile() && !present.isSymLink()
                                  && source.lastModified() > present.lastModified()))
            continue;
        // Copied beside the file and renamed over it, so a failed copy never leaves half a file.
        const QString partial = target + QStringLiteral(".partial-")
                                + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
        if (!QFile::copy(source.filePath(), partial)) {
            // One failure does not stop the others; the names are gathered for the reason.
            failed << source.fileName();
            continue;
        }
        QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner);
        // QFile::rename does not overwrite, so the target has to be gone first.
        if (present.exists())
            QFile::remove(target);
        if (!QFile::rename(partial, target)) {
            QFile::remove(partial);
            failed << source.fileName();
        }
    }
    if (failed.isEmpty())
        return true;
    reason = QStringLiteral("Не удается копировать из ") + seedFolder + QStringLiteral(" в ") + folder
             + QStringLiteral(": ") + failed.join(QStringLiteral(", "));
    return false;
}

QString GetTemplateDirictory(const QString& base, const QString& sub)
{
    const QString folder = WithSlash(base + sub);
    if (QFileInfo(folder).isDir())
        return folder;
    // Only sub selects the seed, not base: "Lang/" under the parameters folder is looked up as
    // Template/Lang/. A copy of Template/parameters/ that already holds Lang/ therefore wins, as
    // the check above finds it.
    const QString seed = WithSlash(PathProgram() + QStringLiteral("Template/") + sub);
    if (QFileInfo(seed).isDir()) {
        if (!CopyFolder(seed, folder))
            Fail(QStringLiteral("Не удается копировать папку ") + seed + QStringLiteral(" в ") + folder);
        return folder;
    }
    QString reason;
    if (!DoCreateFolder(folder, reason))
        Fail(QStringLiteral("Не удается создать директорию: ") + reason);
    return folder;
}

void InitGlobalVars(const QString& programFolder, const QString& appDataFolder)
{
    TFolders& f = Folders();
    // A repeated call starts from empty paths.
    f = TFolders();
    // Must be set before the first GetTemplateDirictory, which finds the seeds through
    // PathProgram.
    f.program = WithSlash(programFolder);

    QString reason;
    QString data = WithSlash(appDataFolder) + QStringLiteral("Zentavo/");
    // The two levels are created one after the other so that each new one gets the owner's rights.
    if (!DoCreateFolder(data, reason))
        Fail(reason);
    data += QStringLiteral("Brevanto/");
    if (!DoCreateFolder(data, reason))
        Fail(reason);
    f.data = data;

    // Comes before "Lang/" and "Img/", which lie inside it; made first, they would keep its seed
    // from being copied.
    f.parameters = GetTemplateDirictory(f.data, QStringLiteral("parameters/"));
    f.temporary = GetTemplateDirictory(f.data, QStringLiteral("temporary/"));
    GetTemplateDirictory(f.data, QStringLiteral("Logs/"));
    GetTemplateDirictory(f.parameters, QStringLiteral("Lang/"));
    f.images = GetTemplateDirictory(f.parameters, QStringLiteral("Img/"));
    // Settings with enciphered passwords, logs and keys: folders and files an earlier version made
    // readable by every local user become the owner's only.
    KeepOwnerOnly(f.data);
}

// applicationDirPath needs an existing QCoreApplication object, so call this after creating it.
void InitGlobalVars()
{
    InitGlobalVars(QCoreApplication::applicationDirPath(), GetSpecialPathOrAppData(26));
}
