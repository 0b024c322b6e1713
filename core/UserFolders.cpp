/*
 * Settles where the program keeps its working folders and hands out their paths from one static
 * record. InitGlobalVars fills that record and has to run first: until then the Path getters
 * return empty strings. A missing folder is copied from a seed under the program folder's
 * Template, or created empty when there is no seed. Failures on the way surface as
 * std::runtime_error.
 */
#include "core/UserFolders.h"

#include "core/TextUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <stdexcept>

namespace {

struct TFolders
{
    QString program, data, parameters, temporary, images;
};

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

// Drops one trailing slash; the size check keeps the root "/" from becoming an empty path.
QString WithoutSlash(QString path)
{
    if (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

[[noreturn]] void Fail(const QString& reason)
{
    throw std::runtime_error(reason.toStdString());
}

// mkdir fails on an existing folder, so `to` must be new. On false the half-made copy stays behind
// for CopyFolder to remove.
bool CopyTree(const QString& from, const QString& to)
{
    if (!QDir().mkdir(to))
        return false;
    const QDir source(from);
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
            // A read-only seed must not give read-only working files.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
        }
    }
    return true;
}

} // namespace

const QString& PathProgram() { return Folders().program; }
const QString& PathData() { return Folders().data; }
const QString& PathParameters() { return Folders().parameters; }
const QString& PathTemporary() { return Folders().temporary; }
const QString& PathImages() { return Folders().images; }

bool DoCreateFolder(const QString& folder, QString& reason)
{
    return CheckAndFixDirectory(WithoutSlash(folder), reason);
}

bool CopyFolder(const QString& from, const QString& to)
{
    const QString source = WithoutSlash(from);
    const QString target = WithoutSlash(to);
    if (!QFileInfo(source).isDir() || QFileInfo::exists(target))
        return false;
    // The copy grows under a temporary name beside the target and is renamed once complete.
    // GetTemplateDirictory accepts any existing folder as ready, so an interrupted copy must not
    // bear the final name.
    const QString partial = target + QStringLiteral(".partial-")
                            + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    if (!CopyTree(source, partial) || !QDir().rename(partial, target)) {
        QDir(partial).removeRecursively();
        return false;
    }
    return true;
}

QString GetTemplateDirictory(const QString& base, const QString& sub)
{
    const QString folder = WithSlash(base + sub);
    if (QFileInfo(folder).isDir())
        return folder;
    // The seed depends on `sub` alone: "Lang/" under the parameters folder is sought in
    // Template/Lang/, not Template/parameters/Lang/. If the parameters seed already brought a Lang
    // folder, the check above returns it first.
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
    f = TFolders();
    // Set before any GetTemplateDirictory call, which reads it through PathProgram to find the
    // seeds.
    f.program = WithSlash(programFolder);

    QString reason;
    QString data = WithSlash(appDataFolder) + QStringLiteral("Zentavo/");
    if (!DoCreateFolder(data, reason))
        Fail(reason);
    data += QStringLiteral("Brevanto/");
    if (!DoCreateFolder(data, reason))
        Fail(reason);
    f.data = data;

    // Parameters comes before Lang and Img, which lie inside it. The Logs and Lang calls only
    // ensure that the folders exist; their paths are not kept.
    f.parameters = GetTemplateDirictory(f.data, QStringLiteral("parameters/"));
    f.temporary = GetTemplateDirictory(f.data, QStringLiteral("temporary/"));
    GetTemplateDirictory(f.data, QStringLiteral("Logs/"));
    GetTemplateDirictory(f.parameters, QStringLiteral("Lang/"));
    f.images = GetTemplateDirictory(f.parameters, QStringLiteral("Img/"));
}

// Needs a living QCoreApplication, since applicationDirPath depends on it.
void InitGlobalVars()
{
    InitGlobalVars(QCoreApplication::applicationDirPath(), GetSpecialPathOrAppData(26));
}
