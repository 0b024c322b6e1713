#pragma once

#include <cstdlib>

namespace fuzz {

// A property the target holds for every input; a broken one stops the run, so that the fuzzer keeps the input.
inline void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace fuzz
