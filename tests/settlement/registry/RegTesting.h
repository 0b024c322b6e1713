#pragma once

// What the registry-exchange tests share: the demo set on the stand-in with the key-file login, the
// recording message and desktop services, [Sign] settings pointed at throw-away folders, and readers of what
// was sent and stored.

#include "core/local/ConfigKRV.h"
#include "core/local/UserFolders.h"
#include "core/service/dmApi.h"
#include "platform/ui/DesktopService.h"
#include "settlement/registry/RegStorage.h"
#include "tests/shell/DialogScript.h"
#include "tests/standin/SettlementHandlers.h"
#include "tests/support/DemoSession.h"
#include "tests/support/SessionKit.h"
#include "tests/support/StandinRequests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace regtest {

using standin::RecordedRequest;

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

struct Session
{
    Session()
    {
        if (!demo.error.isEmpty())
            throw std::runtime_error(demo.error.toStdString());
        QString why;
        if (!demo.LogIn(why))
            throw std::runtime_error(why.toStdString());
        // Keep the throws above ahead of this step: a constructor that throws gets no destructor
        // call, and the replaced service would stay in place for the tests that follow.
        desktop = std::make_shared<ui::RecordingDesktopService>();
        ui::setDesktopService(desktop);
        // Registries are signed with the demo's key and stored in a folder of the test.
        signKey = folders.filePath(QStringLiteral("keys/demo_sign.key"));
        WriteBytes(signKey, standin::demoRegistrySigningKey());
        storage = folders.filePath(QStringLiteral("Registers"));
        TSignOpt& sign = Sign();
        sign.SetSignType(QStringLiteral("SimpleHash"));
        sign.SetParamKey(signKey);
        sign.SetStorageRegistry(storage);
    }
    ~Session() { ui::setDesktopService(nullptr); }

    static TSignOpt& Sign() { return *dmApi->ConfigKRV->Sign; }
    QList<RecordedRequest> Sent(const QString& cmd) const { return testsupport::RequestsOf(*demo.f.server, cmd); }
    QStringList Boxes() const { return testsupport::Boxes(*demo.messages); }
    void Answer(const QString& cmd, const QString& variant)
    {
        demo.f.server->onCommandFixture(cmd, QStringLiteral("standin/settlement/variants/") + variant + QStringLiteral(".xml"));
    }
    QString Stored(const QString& step, TExchangeDirection direction, TMessagePartType part, const QDate& day) const
    {
        QString path, err;
        regstorage::BuildFileName(step, direction, u'-', part, day, path, err);
        return path;
    }

    // Declared first, so destroyed last: the folders and the paths go before the session they were
    // set in.
    testsupport::DemoSession demo;
    QTemporaryDir folders;
    QString signKey, storage;
    std::shared_ptr<ui::RecordingDesktopService> desktop;
};

using testsupport::OwnParams;

using testsupport::Shot;

} // namespace regtest
