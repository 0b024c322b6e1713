#pragma once

#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace regtext {

// Where the lines of a registry text begin, in order: 16 bits a line over a 32-bit place for each block of lines,
// so that a file of short lines holds less than its own size in starts. A block whose lines reach past 64 KB from
// its first start makes every start 32 bits.
class TLineStarts
{
public:
    void Reserve(size_t count)
    {
        FBases.reserve((count + kBlock - 1) / kBlock);
        FOffsets.reserve(count);
    }
    // The next start, never before the last one.
    void Append(quint32 start)
    {
        if (!FWide.empty()) {
            FWide.push_back(start);
            ++FCount;
            return;
        }
        if (FCount % kBlock == 0)
            FBases.push_back(start);
        const quint32 offset = start - FBases.back();
        if (offset > 0xFFFF) {
            widen();
            FWide.push_back(start);
            ++FCount;
            return;
        }
        FOffsets.push_back(quint16(offset));
        ++FCount;
    }
    quint32 operator[](size_t i) const
    {
        return !FWide.empty() ? FWide[i] : FBases[i / kBlock] + FOffsets[i];
    }
    size_t size() const { return FCount; }
    bool empty() const { return FCount == 0; }
    qint64 HeldBytes() const
    {
        return qint64(FWide.capacity() * sizeof(quint32) + FBases.capacity() * sizeof(quint32)
                      + FOffsets.capacity() * sizeof(quint16));
    }

private:
    static constexpr size_t kBlock = 64;

    void widen()
    {
        std::vector<quint32> wide;
        wide.reserve(FOffsets.capacity() > FCount ? FOffsets.capacity() : FCount + 1);
        for (size_t i = 0; i < FCount; ++i)
            wide.push_back((*this)[i]);
        FWide = std::move(wide);
        FBases = {};
        FOffsets = {};
    }

    std::vector<quint32> FBases;
    std::vector<quint16> FOffsets;
    std::vector<quint32> FWide; // every start, once one block is too long
    size_t FCount = 0;
};

} // namespace regtext
