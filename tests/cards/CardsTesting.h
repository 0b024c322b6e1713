#pragma once

// What the card tests share: the stand-in answering every command of the card folder from its files, a logged-in
// session whose key carries the operator's name, and dialogs worked through the modal runner.

#include "platform/MemTable.h"
#include "shell/ModalRunner.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/SessionKit.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace cardstest {

inline const QString kFolder = QStringLiteral("standin/cards/");

// Every file of the card folder answers the command of its name; `overrides` maps a command to another file of it.
inline void Serve(standin::Server& server, const QList<QPair<QString, QString>>& overrides = {})
{
    const QDir dir(standin::Server::fixturesFolder() + QLatin1Char('/') + kFolder);
    for (const QString& file : dir.entryList({QStringLiteral("*.xml")}, QDir::Files))
        server.onCommandFixture(QFileInfo(file).completeBaseName(), kFolder + file);
    server.onCommandFixture(QStringLiteral("getlist_mcard_type"), QStringLiteral("standin/network/getlist_mcard_type.xml"));
    for (const auto& [cmd, file] : overrides)
        server.onCommandFixture(cmd, kFolder + file);
}

// The texts of one column of a table, in its shown order.
inline QStringList Column(const TMemTable& table, const QString& field)
{
    QStringList out;
    const int f = table.FindField(field);
    for (int row = 0; f >= 0 && row < table.RecordCount(); ++row)
        out << table.Cell(row, f).toString();
    return out;
}

// The operator's name as the key file gives it.
inline const QString kOperator = QStringLiteral("Иванов Иван");

struct Session : testsupport::SessionKit
{
    Session()
    {
        RecordMessages();
        LogInWithKeyFile();
    }
    ~Session() { SetModalRunner({}); }
    QList<standin::RecordedRequest> sent(const QString& cmd) const { return Sent(cmd); }
    QStringList boxes() const { return Boxes(); }
};

using testsupport::ModalScript;

// With BREVANTO_SHOTS set (a run under a real display) the whole screen, pop-up menus included, is saved as
// /tmp/shot-<name>.png; otherwise nothing happens.
inline void ScreenShot(const QString& name)
{
    if (!qEnvironmentVariableIsSet("BREVANTO_SHOTS"))
        return;
    QApplication::processEvents();
    QTest::qWait(200);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("/tmp/shot-") + name + QStringLiteral(".png"));
}

template <class W>
void ShowAt(W& w, int width, int height)
{
    w.resize(width, height);
    w.move(0, 0);
    w.show();
    QApplication::processEvents();
}

} // namespace cardstest
