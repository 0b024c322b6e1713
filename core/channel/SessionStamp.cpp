/*
 * Numbers logins with one atomic counter; a stamp is current while its number still matches.
 */
#include "core/channel/SessionStamp.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> gSession{0};

} // namespace

TSessionStamp::TSessionStamp() : FNumber(gSession.load()) {}

bool TSessionStamp::Current() const
{
    return FNumber == gSession.load();
}

void TSessionStamp::BeginSession()
{
    ++gSession;
}
