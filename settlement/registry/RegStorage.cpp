#include "settlement/registry/RegStorage.h"

#include "core/ConfigKRV.h"
#include "core/TextUtils.h"
#include "core/UserFolders.h"
#include "core/dmApi.h"
#include "platform/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace regstorage {

namespace {

// All missing levels, each reported by its own name.
bool MakeFolders(const QString& folder, QString& error)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (QDir().mkpath(folder))
        return true;
    const int code = errno;
    error = QStringLiteral("Cant create dir: ") + folder + QStringLiteral(". Error code: ") + QString::number(code);
    return false;
}

} // namespace

bool IsStepValid(const QString& step)
{
    if (step.isEmpty() || step.size() > 9)
        return false;
    for (QChar c : step)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

QString StorageRoot(const TSignOpt* sign)
{
    if (!sign && dmApi && dmApi->ConfigKRV)
        sign = dmApi->ConfigKRV->Sign.get();
    QString root = sign ? sign->StorageRegistry().trimmed() : QString();
    if (root.isEmpty())
        root = PathData() + QStringLiteral("Registers");
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    return root;
}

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
    if (!CheckAndFixDirectory(root, error))
        return false;
    const QString folder = root + u'/' + day.toString(QStringLiteral("yyyy-MM-dd")) + u'/' + MessagePartFolder(part);
    if (!MakeFolders(folder, error))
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

QString SignFlag(const QString& signType)
{
    if (signType.compare(QLatin1String("SignalCom"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("1");
    if (signType.compare(QLatin1String("SimpleHash"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("0");
    return QString();
}

bool WriteDescription(const QString& path, const QList<TRegFileDescription>& files, QString& error)
{
    TIniDocument doc;
    for (int i = 0; i < files.size(); ++i) {
        const QString section = QStringLiteral("File_") + QString::number(i);
        const QList<std::pair<QString, QString>> keys{{QStringLiteral("file_name"), files[i].FileName},
                                                      {QStringLiteral("file_rows_count"), files[i].RowsCount},
                                                      {QStringLiteral("file_name_for_interface"),
                                                       files[i].NameForInterface}};
        for (const auto& [key, value] : keys) {
            if (!TIniDocument::CheckEntry(section, key, value, error))
                return false;
            doc.WriteString(section, key, value);
        }
    }
    return ReplaceFile(path, doc.Serialize(), error);
}

QList<TRegFileDescription> ReadDescription(const QString& path)
{
    QList<TRegFileDescription> out;
    if (!QFileInfo(path).isFile())
        return out;
    const TIniFile ini(path);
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

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString() + QStringLiteral(" (") + path + u')';
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace regstorage
