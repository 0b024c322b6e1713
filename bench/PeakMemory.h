#pragma once

// The process's resident memory from /proc (Linux): unlike ru_maxrss, VmHWM can be started over, so a benchmark
// reads the peak of one step against what it held before the step.
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

// A "Vm…:" line of /proc/self/status in bytes; -1 when it cannot be read.
inline long long StatusBytes(const char* key)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long kb = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0)
            kb = std::atoll(line + n);
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}

inline long long ResidentBytes() { return StatusBytes("VmRSS:"); }
inline long long PeakBytes() { return StatusBytes("VmHWM:"); }

// Starts the peak over from what is resident now; false when the kernel would not take it.
inline bool ResetPeak()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
}

// What a step adds at its peak to what was resident before it, against `bytes`; printed as one line.
class PeakOver
{
public:
    PeakOver() : FBefore(ResidentBytes()) { ResetPeak(); }
    long long Before() const { return FBefore; }
    long long Added() const { return PeakBytes() - FBefore; }
    void Print(const char* what, double bytes, double goal) const
    {
        const long long added = Added();
        if (FBefore > 0 && added > 0)
            std::printf("%s: peak %.1f MB over the %.1f MB held before, %.2f x the answer's %.1f MB (goal <= %g)\n", what,
                        double(added) / 1e6, double(FBefore) / 1e6, double(added) / bytes, bytes / 1e6, goal);
    }

private:
    long long FBefore;
};

} // namespace bench
