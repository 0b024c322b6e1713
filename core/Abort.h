#pragma once

#include <exception>

// The silent abort: an operation that has already told the user why it stops (an error or an
// information box) throws this to unwind the calling handler without a further message.
// Every screen handler that reaches the older command path must let it pass or catch it and
// show nothing; the shell catches it at the top of every action.
class EAbort : public std::exception
{
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort()
{
    throw EAbort();
}
