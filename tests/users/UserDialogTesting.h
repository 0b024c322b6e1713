#pragma once

// What the tests of the users list's per-user dialogs share: answers to build, the request's own
// parameters, the boxes shown.

#include "platform/ui/RecordingMessageService.h"
#include "tests/standin/StandinServer.h"
#include "tests/support/ServiceFixture.h"
#include "tests/support/StandinRequests.h"
#include "tests/users/StandinHelpers.h"

#include <QStringList>

namespace usertest {

using standin::Answer;
using standin::AnswerTable;
using standin::RecordedRequest;

// What every request of a logged-in session carries besides the command's own parameters.
inline const QStringList kSessionParams = kChannelParams + QStringList{"lang", "program", "semtra_protocol_version"};

// The command's own parameters as "name=value", in wire order.
inline QStringList OwnSessionParams(const RecordedRequest& request) { return OwnParams(request, kSessionParams); }

using testsupport::RequestsOf;

using testsupport::Boxes;

inline QString Lang(const testsupport::ServiceFixture& f, const char* name)
{
    return f.api->LangMsg.GetMessage(QLatin1String(name));
}

} // namespace usertest
