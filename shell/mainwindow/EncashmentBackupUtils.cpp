/*
 * Checks that a folder exists and makes it with its missing parents if not, turning a failure into
 * a text that ends in the system's error number.
 */
#include "shell/mainwindow/EncashmentBackupUtils.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace uEncashmentBackupUtils {

namespace {

// Makes the folder and its missing parents; the error number of the first step that failed, or 0.
int MakePath(const QString& folder)
{
    QString path = QFileInfo(folder).absoluteFilePath();
    if (QFileInfo(path).isDir())
        return 0;
    const QString parent = QFileInfo(path).path();
    if (parent != path) {
        // Parents come first, as mkdir makes one level at a time; the root is its own parent,
        // which ends the recursion.
        if (const int code = MakePath(parent))
            return code;
    }
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return 0;
    const int code = errno;
    // Something else may have made the folder since the check, so EEXIST on a folder counts as
    // success.
    if (code == EEXIST && QFileInfo(path).isDir())
        return 0;
    return code;
}

} // namespace

bool CheckAndFixDirectory(const QString& folder, QString& error)
{
    error.clear();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    const int code = folder.isEmpty() ? ENOENT : MakePath(folder);
    if (code == 0)
        return true;
    error = QStringLiteral("Cant create dir: ") + folder + QStringLiteral(". Error code: ") + QString::number(code);
    return false;
}

} // namespace uEncashmentBackupUtils
