#pragma once

#include <cstdint>

// The login a background worker belongs to. Every login that installs a session begins a new one; a worker
// takes a stamp when it starts and hands its result on only while that login is still the current one, so a
// later user never sees what was fetched for an earlier one. Safe to read on any thread.
class TSessionStamp
{
public:
    // The session logged in now.
    TSessionStamp();

    // True while no other session has begun since the stamp was taken.
    bool Current() const;

    // Called by the login when it installs a new session.
    static void BeginSession();

private:
    std::uint64_t FNumber;
};
