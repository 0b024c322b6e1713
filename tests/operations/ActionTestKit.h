#pragma once

// What the tests of the operation action dialogs share: a logged-in session against the stand-in, the
// recording message service, and readers of what was sent and shown.

#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "tests/shell/DialogScript.h"
#include "tests/support/SessionKit.h"

#include <QStringList>

namespace actiontest {

using standin::RecordedRequest;

using testsupport::RequestsOf;

using testsupport::OwnParams;

struct Session : testsupport::SessionKit
{
    Session()
    {
        f.LogIn();
        RecordMessages();
    }
    ~Session() { Openers().Clear(); }

    // "E:text" for error boxes, "I:text" for the others, in order.
    QStringList Boxes() const
    {
        QStringList out;
        for (const auto& s : messages->shown)
            out << (s.kind == ui::MessageKind::Error ? QStringLiteral("E:") : QStringLiteral("I:")) + s.text;
        return out;
    }
    void Fixture(const QString& cmd)
    {
        f.server->onCommandFixture(cmd, QStringLiteral("standin/operations/") + cmd + QStringLiteral(".xml"));
    }
};

using testsupport::Shot;

} // namespace actiontest
