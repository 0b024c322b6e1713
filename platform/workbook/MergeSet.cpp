/*
 * Keeps a set of cell ranges in which no two overlap. An id is an index into m_ranges, and the
 * block lists, the large list and the query stamps all go by it. Add finds the ranges the new one
 * overlaps, takes them out of the index, marks them dead in place and appends the new one. Compact
 * drops the dead and renumbers the rest once the dead prevail. List builds its result on demand
 * and keeps it until the next change.
 */
#include "platform/workbook/MergeSet.h"

#include <algorithm>

namespace {

bool overlaps(const TCellRange& a, const TCellRange& b)
{
    // Bounds are inclusive: rows 1 to 3 and 3 to 5 share row 3, so the ranges overlap if their
    // columns meet too.
    return a.firstRow <= b.lastRow && b.firstRow <= a.lastRow && a.firstCol <= b.lastCol && b.firstCol <= a.lastCol;
}

} // namespace

template <typename F> void TMergeSet::ForEachBlock(const TCellRange& r, F f)
{
    // Row 40, column 20 lies in block row 2, block column 1, key 2 * 256 + 1 = 513. Add splits
    // keys the same way, so a block column must stay below 256.
    for (int br = r.firstRow / BlockRows; br <= r.lastRow / BlockRows; ++br)
        for (int bc = r.firstCol / BlockCols; bc <= r.lastCol / BlockCols; ++bc)
            f(uint32_t(br) << 8 | uint32_t(bc));
}

void TMergeSet::Index(uint32_t id)
{
    if (BlocksOf(m_ranges[id]) > MaxBlocksOfSmall)
        m_large.push_back(id);
    else
        ForEachBlock(m_ranges[id], [&](uint32_t block) { m_blocks[block].push_back(id); });
}

// Must run while the range still has its coordinates: they tell which lists hold the id.
void TMergeSet::Unindex(uint32_t id)
{
    if (BlocksOf(m_ranges[id]) > MaxBlocksOfSmall) {
        m_large.erase(std::find(m_large.begin(), m_large.end(), id));
        return;
    }
    ForEachBlock(m_ranges[id], [&](uint32_t block) {
        const auto it = m_blocks.find(block);
        if (it == m_blocks.end())
            return;
        auto& ids = it->second;
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        // Emptied blocks are removed, so m_blocks.size() counts occupied blocks, as the comparison
        // in Add needs.
        if (ids.empty())
            m_blocks.erase(it);
    });
}

void TMergeSet::Add(const TCellRange& range)
{
    // Each earlier range is met once per query, however many blocks the two share.
    if (++m_query == 0) {
        // Once the counter wraps, an old stamp could equal a new query's number, so the stamps
        // return to 0, which no query uses.
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_query = 1;
    }
    std::vector<uint32_t> replaced;
    auto meet = [&](const std::vector<uint32_t>& ids) {
        for (uint32_t id : ids)
            if (m_seen[id] != m_query) {
                m_seen[id] = m_query;
                if (overlaps(m_ranges[id], range))
                    replaced.push_back(id);
            }
    };
    if (size_t(BlocksOf(range)) <= m_blocks.size()) {
        ForEachBlock(range, [&](uint32_t block) {
            if (const auto it = m_blocks.find(block); it != m_blocks.end())
                meet(it->second);
        });
    } else {
        // A range over more blocks than hold anything: the blocks that do are fewer to look at.
        const int r0 = range.firstRow / BlockRows, r1 = range.lastRow / BlockRows;
        const int c0 = range.firstCol / BlockCols, c1 = range.lastCol / BlockCols;
        for (const auto& [block, ids] : m_blocks) {
            const int br = int(block >> 8), bc = int(block & 0xFF);
            if (br >= r0 && br <= r1 && bc >= c0 && bc <= c1)
                meet(ids);
        }
    }
    meet(m_large);
    // The ids were gathered first because Unindex changes the very lists that "meet" walks.
    for (uint32_t id : replaced) {
        Unindex(id);
        m_ranges[id].firstRow = -1;
        --m_live;
    }
    const uint32_t id = uint32_t(m_ranges.size());
    m_ranges.push_back(range);
    m_seen.push_back(0);
    ++m_live;
    Index(id);
    m_listValid = false;
    // With 65 slots, 65 / 2 is 32, so 31 live ranges or fewer set it off.
    if (m_ranges.size() > 64 && m_live < m_ranges.size() / 2)
        Compact();
}

void TMergeSet::Compact()
{
    std::vector<TCellRange> live;
    live.reserve(m_live);
    for (const TCellRange& r : m_ranges)
        if (r.firstRow >= 0)
            live.push_back(r);
    m_ranges = std::move(live);
    m_blocks.clear();
    m_large.clear();
    m_seen.assign(m_ranges.size(), 0);
    m_query = 0;
    // Positions have shifted, so the old ids mean nothing and the index is rebuilt from the
    // ranges.
    for (uint32_t id = 0; id < m_ranges.size(); ++id)
        Index(id);
}

QList<TCellRange> TMergeSet::List() const
{
    if (!m_listValid) {
        m_list.clear();
        m_list.reserve(qsizetype(m_live));
        for (const TCellRange& r : m_ranges)
            if (r.firstRow >= 0)
                m_list << r;
        m_listValid = true;
    }
    return m_list;
}

void TMergeSet::Clear()
{
    m_ranges.clear();
    m_blocks.clear();
    m_large.clear();
    m_seen.clear();
    m_query = 0;
    m_live = 0;
    m_list.clear();
    m_listValid = true;
}
