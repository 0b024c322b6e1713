#pragma once

#include "platform/workbook/Workbook.h"

#include <QList>

#include <cstdint>
#include <unordered_map>
#include <vector>

// The merged ranges of a sheet: a range added over earlier ones replaces those it overlaps, and the
// survivors keep the order they were added in. Overlaps are found through a grid of blocks of the sheet,
// so adding costs what the neighbourhood of the range holds, not what the whole sheet does. A range over
// many blocks is kept in a short list of its own instead: few of them fit on a sheet side by side.
class TMergeSet
{
public:
    void Add(const TCellRange& range);
    // The survivors, in the order they were added.
    QList<TCellRange> List() const;
    qsizetype Size() const { return qsizetype(m_live); }
    void Clear();

private:
    static constexpr int BlockRows = 16;
    static constexpr int BlockCols = 16;
    static constexpr int MaxBlocksOfSmall = 64;
    static int BlocksOf(const TCellRange& r)
    {
        return (r.lastRow / BlockRows - r.firstRow / BlockRows + 1) * (r.lastCol / BlockCols - r.firstCol / BlockCols + 1);
    }
    template <typename F> static void ForEachBlock(const TCellRange& r, F f);
    void Index(uint32_t id);
    void Unindex(uint32_t id);
    void Compact();

    std::vector<TCellRange> m_ranges;  // in the order added; a replaced one has firstRow -1
    std::unordered_map<uint32_t, std::vector<uint32_t>> m_blocks;  // small ranges touching each block
    std::vector<uint32_t> m_large;     // ranges over more blocks than a small one
    std::vector<uint32_t> m_seen;      // the query that last met each range
    uint32_t m_query = 0;
    size_t m_live = 0;
    mutable QList<TCellRange> m_list;
    mutable bool m_listValid = true;
};
