// Key files of any content: Open either fails with a reason or gives an ID that is a
// plain folder name, and never writes outside the data folder.
#include "fuzz/FuzzCheck.h"
#include "core/local/UserKey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    static const QString keyFile = dir.filePath("key.dat");
    static const QString dataFolder = dir.filePath("data/");
    static const bool made = QDir().mkpath(dataFolder);
    Check(made);

    // The input fills the record from its start (key text, then certificate); the first
    // byte may also cut the file short.
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    qsizetype length = TParamsFileKey::Size;
    if (!bytes.isEmpty() && uint8_t(bytes[0]) == 0xFF)
        length = TParamsFileKey::Size - 1;
    bytes = bytes.left(length);
    bytes.append(QByteArray(length - bytes.size(), '\0'));
    {
        QFile f(keyFile);
        Check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        Check(f.write(bytes) == bytes.size());
    }

    TUserKeyEnvironment env;
    env.DataFolder = dataFolder;
    const IUserKeyPtr key = CreateUserKey(env);
    QString reason;
    if (!key->Open(keyFile, reason)) {
        Check(!reason.isEmpty());
        return 0;
    }
    const QString id = key->GetID();
    Check(!id.isEmpty() && id.size() <= MaxKeyIdLength);
    for (QChar c : id)
        Check(c.isDigit() || (c.unicode() < 128 && c.isLetter()));
    Check(key->GetKeyFile() == dataFolder + "users_cms/" + id + "/global.key");
    Check(QDir(dataFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) == QStringList({"users_cms"}));
    Check(key->GetDEKEY(key->GetParamsFileKey()).size() <= 16 * 255);
    return 0;
}
