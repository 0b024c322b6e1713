#pragma once

// What the payout tests share: the demo set on the stand-in with the key-file login, the recording message
// service, the modal runner that works dialogs without a loop, a scripted stand-in for the status dialog, and the
// readers of what was sent.

#include "core/dictionaries/LocalData.h"
#include "core/local/ConfigKRV.h"
#include "core/service/dmApi.h"
#include "settlement/payouts/PayoutsOpeners.h"
#include "shell/Openers.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/DemoSession.h"
#include "tests/support/SessionKit.h"
#include "tests/support/StandinRequests.h"

#include <QDir>
#include <QFile>
#include <QQueue>
#include <QTest>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace payouttest {

using standin::RecordedRequest;
using testsupport::OwnParams;

// The status dialog in its returning mode as the operator would answer it: each Show takes the next scripted
// answer (an empty result stands for a cancel).
struct StatusDialogScript
{
    struct Answer
    {
        QString result;
        QString comment;
    };
    QQueue<Answer> answers;
    int created = 0;
    QStringList transacts;
};

class ScriptedStatusBack : public IDlgStatusBack
{
public:
    explicit ScriptedStatusBack(StatusDialogScript& script) : FScript(script) {}
    bool Show(QString& Result, QString& Comment) override
    {
        const StatusDialogScript::Answer a = FScript.answers.isEmpty() ? StatusDialogScript::Answer{}
                                                                       : FScript.answers.dequeue();
        Result = a.result;
        Comment = a.result.isEmpty() ? QString() : a.comment;
        return !a.result.isEmpty();
    }

private:
    StatusDialogScript& FScript;
};

struct Session
{
    Session()
    {
        if (!demo.error.isEmpty())
            throw std::runtime_error(demo.error.toStdString());
        QString why;
        if (!demo.LogIn(why))
            throw std::runtime_error(why.toStdString());
        Openers().SetDlgStatusBack([this](const QString& transact, QWidget*) -> std::unique_ptr<IDlgStatusBack> {
            ++status.created;
            status.transacts.append(transact);
            return std::make_unique<ScriptedStatusBack>(status);
        });
    }

    QList<RecordedRequest> Sent(const QString& cmd) const { return testsupport::RequestsOf(*demo.f.server, cmd); }
    QStringList LastParams(const QString& cmd) const
    {
        const auto sent = Sent(cmd);
        return sent.isEmpty() ? QStringList() : OwnParams(sent.last());
    }
    QStringList Boxes() const { return testsupport::Boxes(*demo.messages); }
    void ClearBoxes() { demo.messages->shown.clear(); }
    // The next answers to `cmd` come from a variant of the settlement set.
    void Answer(const QString& cmd, const QString& variant)
    {
        demo.f.server->onCommandFixture(cmd, QStringLiteral("standin/settlement/variants/") + variant
                                                 + QStringLiteral(".xml"));
    }
    // The demo's answer to `cmd` again.
    void Demo(const QString& cmd, const QString& file)
    {
        demo.f.server->onCommandFixture(cmd, QStringLiteral("standin/") + file + QStringLiteral(".xml"));
    }
    // The territory dictionaries of the cache.
    bool LoadTerritories()
    {
        QString err;
        return TLocalData::UpdateCountries(err) && TLocalData::UpdateRegions(err) && TLocalData::UpdateCities(err);
    }
    // The main window signed in on the demo set and shown, as a user meets it; false when it did not appear.
    bool ShowSignedIn(TfmMain& window)
    {
        demo.SignIn(window);
        window.resize(1200, 700);
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // Our report templates in the user's report folder.
    void CopyReport(const QString& name) const
    {
        QDir().mkpath(dmApi->PathReport);
        QFile::remove(dmApi->PathReport + name);
        QFile::copy(QStringLiteral(BREVANTO_SOURCE_DIR "/resources/Template/Reports/") + name, dmApi->PathReport + name);
    }

    testsupport::DemoSession demo;
    testsupport::DialogScript dialogs;
    StatusDialogScript status;
};

using testsupport::Shot;

} // namespace payouttest
