#pragma once

// What the card tests share: the stand-in answering every command of the card folder from its files, a logged-in
// session whose key carries the operator's name, and dialogs worked through the modal runner.

#include "platform/MemTable.h"
#include "platform/ui/RecordingMessageService.h"
#include "shell/ModalRunner.h"
#include "shell/OneValueDialogs.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"

#include <QDialog>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QQueue>
#include <QTest>

#include <functional>
#include <memory>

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

struct Session
{
    Session()
    {
        messages = std::make_shared<ui::RecordingMessageService>();
        ui::setMessageService(messages);
        QString reason;
        if (!f.LogInWithKeyFile(reason))
            qFatal("login: %s", qPrintable(reason));
    }
    ~Session()
    {
        SetModalRunner({});
        ui::setMessageService(nullptr);
    }
    QList<standin::RecordedRequest> sent(const QString& cmd) const { return testsupport::RequestsOf(*f.server, cmd); }
    QStringList boxes() const { return testsupport::Boxes(*messages); }

    testsupport::ServiceFixture f;
    std::shared_ptr<ui::RecordingMessageService> messages;
};

// Modal dialogs answered in turn: each handler works the dialog and returns its result code; a dialog with no
// handler left is cancelled.
class ModalScript
{
public:
    ModalScript()
    {
        SetModalRunner([this](QDialog& dialog) {
            ++shown;
            if (FSteps.isEmpty())
                return int(QDialog::Rejected);
            return FSteps.dequeue()(dialog);
        });
    }
    ~ModalScript() { SetModalRunner({}); }
    void then(std::function<int(QDialog&)> step) { FSteps.enqueue(std::move(step)); }
    // The one-value input: types `text` and confirms.
    void type(const QString& text)
    {
        then([text](QDialog& d) {
            auto* input = qobject_cast<TFmInput*>(&d);
            if (!input)
                return int(QDialog::Rejected);
            input->edtInput->setText(text);
            return int(QDialog::Accepted);
        });
    }
    int shown = 0;

private:
    QQueue<std::function<int(QDialog&)>> FSteps;
};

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
