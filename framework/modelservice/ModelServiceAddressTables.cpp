/*
 * Keeps the leaves of the model by address and finds them again. set() stores a leaf in its
 * block's grid, which cover() grows as addresses arrive, and turns to the hash when the grown
 * rectangle would be too empty. An address stays in the place it first went to, so find() tries
 * the grid and then the hash. set() also remembers the block it last wrote, which spares both
 * methods a map lookup while they stay in that block.
 */
#include "framework/modelservice/ModelServiceAddressTables.h"

#include <set>

namespace ModelServiceAddress_tollan {

namespace {

// A grid may be this many times the leaves it holds, plus a little, before an
// address goes to the hash instead: a block's parameters and parts are dense.
constexpr std::size_t kGridSlack = 4;
// The limit is 4 * (filled + 1) + 256 cells: a grid holding one leaf may grow to 264 cells, so a
// second leaf 263 parameters away still fits and one 264 away does not.
constexpr std::size_t kGridSmall = 256;

} // namespace

// Null outside the rectangle, and for a grid not yet started, since its spans are 0. With bases 10
// and 0 and a parameter span of 4, parameter 12 of channel 2 is cell 2 * 4 + 2 = 10.
const TLeafTable::Cell* TLeafTable::Grid::cell(int parameter, int channel) const {
    const int p = parameter - parameterBase;
    const int c = channel - channelBase;
    if (p < 0 || p >= parameterSpan || c < 0 || c >= channelSpan) return nullptr;
    return &cells[std::size_t(c) * std::size_t(parameterSpan) + std::size_t(p)];
}

// Cell numbers start at 1 and m_nodes at 0, hence the subtraction.
TMemLeaf TLeafTable::leafOf(const Cell& cell) const {
    return cell.node == 0 ? TMemLeaf{} : TMemLeaf{m_nodes[cell.node - 1], cell.index};
}

TMemLeaf TLeafTable::find(SINT16 block, SINT16 parameter, SINT16 channel) const {
    const Grid* grid = nullptr;
    if (m_lastGrid && block == m_lastBlock) {
        grid = m_lastGrid;
    } else {
        const auto found = m_blocks.find(block);
        // set() makes the block's entry before it picks grid or hash, so a block unknown here has
        // nothing in the hash either.
        if (found == m_blocks.end()) return TMemLeaf{};
        grid = &found->second;
    }
    // An empty cell does not settle it: the grid may have grown over an address that went to the
    // hash earlier and stays there.
    if (const Cell* cell = grid->cell(parameter, channel); cell && cell->node != 0) return leafOf(*cell);
    if (m_sparse.empty()) return TMemLeaf{};
    const auto found = m_sparse.find(packAddress(block, parameter, channel));
    return found == m_sparse.end() ? TMemLeaf{} : found->second;
}

UINT32 TLeafTable::nodeNumber(void* node) {
    // A block's leaves mostly share one node.
    if (node == m_lastNode && m_lastNodeNumber != 0) return m_lastNodeNumber;
    // The number is the size before the push plus one, so the first node gets 1 and 0 stays free
    // to mean an empty cell.
    const auto [at, made] = m_nodeNumbers.try_emplace(node, UINT32(m_nodes.size() + 1));
    if (made) m_nodes.push_back(node);
    m_lastNode = node;
    m_lastNodeNumber = at->second;
    return at->second;
}

bool TLeafTable::cover(Grid& grid, int parameter, int channel) {
    if (grid.parameterSpan == 0) {
        grid.parameterBase = parameter;
        grid.channelBase = channel;
        grid.parameterSpan = 1;
        grid.channelSpan = 1;
        grid.cells.assign(1, Cell{});
        return true;
    }
    const int pLow = std::min(grid.parameterBase, parameter);
    const int pHigh = std::max(grid.parameterBase + grid.parameterSpan - 1, parameter);
    const int cLow = std::min(grid.channelBase, channel);
    const int cHigh = std::max(grid.channelBase + grid.channelSpan - 1, channel);
    const int pSpan = pHigh - pLow + 1;
    const int cSpan = cHigh - cLow + 1;
    // Equal spans mean the address was inside already, as the joined rectangle can only be larger.
    if (pSpan == grid.parameterSpan && cSpan == grid.channelSpan) return true;
    const std::size_t cells = std::size_t(pSpan) * std::size_t(cSpan);
    // Refused before anything is changed, so the grid stays usable as it was.
    if (cells > kGridSlack * (grid.filled + 1) + kGridSmall) return false;
    if (pLow == grid.parameterBase && cLow == grid.channelBase &&
        (pSpan == grid.parameterSpan || grid.channelSpan == 1)) {
        // Grows at the end (the next parameter of the first part, or the next
        // part): the cells stay where they are. Room doubles, in parameters
        // for the first part, in whole parts after it, so that 16 parts end
        // with no room to spare.
        if (cells > grid.cells.capacity()) {
            const std::size_t rows = std::size_t(grid.channelSpan);
            grid.cells.reserve(pSpan == grid.parameterSpan ? std::max(cells, 2 * rows * std::size_t(pSpan))
                                                           : std::max(cells, 2 * grid.cells.capacity()));
        }
        grid.cells.resize(cells);
    } else {
        // A lower base or a wider row shifts the cells, so each is copied to its new place. If the
        // parameter base falls from 5 to 3, old column 0 becomes column 2.
        std::vector<Cell> moved(cells);
        for (int c = 0; c < grid.channelSpan; ++c)
            for (int p = 0; p < grid.parameterSpan; ++p)
                moved[std::size_t(grid.channelBase + c - cLow) * std::size_t(pSpan) +
                      std::size_t(grid.parameterBase + p - pLow)] =
                    grid.cells[std::size_t(c) * std::size_t(grid.parameterSpan) + std::size_t(p)];
        grid.cells = std::move(moved);
    }
    // The bases and spans change last because the copy above still reads the old ones.
    grid.parameterBase = pLow;
    grid.parameterSpan = pSpan;
    grid.channelBase = cLow;
    grid.channelSpan = cSpan;
    return true;
}

void TLeafTable::set(SINT16 block, SINT16 parameter, SINT16 channel, TMemLeaf leaf) {
    if (leaf.isNull()) return;
    // The kept pointer survives new blocks: an unordered_map does not move its elements when it
    // rehashes, and blocks are not erased.
    Grid* grid = m_lastGrid;
    if (!grid || block != m_lastBlock) {
        grid = &m_blocks[block];
        m_lastGrid = grid;
        m_lastBlock = block;
    }
    const UINT32 node = nodeNumber(leaf.node);
    bool made = false;
    const UINT64 key = packAddress(block, parameter, channel);
    // The hash is asked first, so that an address already there is not stored a second time in a
    // grid that has since grown over it.
    const auto sparse = m_sparse.empty() ? m_sparse.end() : m_sparse.find(key);
    if (sparse != m_sparse.end()) {
        sparse->second = leaf;
    } else if (cover(*grid, parameter, channel)) {
        Cell& cell = const_cast<Cell&>(*grid->cell(parameter, channel));
        made = cell.node == 0;
        cell = Cell{node, leaf.index};
        if (made) ++grid->filled;
    } else {
        m_sparse.emplace(key, leaf);
        made = true;
    }
    if (!made) return;
    ++m_size;
    m_snapshot.invalidate();
    // Leaves in the hash count here too, so highestChannel() needs no scan.
    grid->highestChannel = std::max<int>(grid->highestChannel, channel);
}

int TLeafTable::parameterCount(SINT16 block) const {
    const auto found = m_blocks.find(block);
    if (found == m_blocks.end()) return -1;
    const Grid& grid = found->second;
    const auto used = [&grid](int parameter) {
        for (int c = 0; c < grid.channelSpan; ++c)
            if (const Cell* cell = grid.cell(parameter, grid.channelBase + c); cell && cell->node != 0) return true;
        return false;
    };
    int count = 0;
    for (int p = 0; p < grid.parameterSpan; ++p)
        count += used(grid.parameterBase + p) ? 1 : 0;
    // Parameters found only in the hash are added once each: a grid using parameters 0 and 1, with
    // parameter 500 in the hash on two channels, gives 3.
    std::set<SINT16> sparse;
    for (const auto& [key, leaf] : m_sparse)
        if (addressBlock(key) == block && !used(addressParameter(key))) sparse.insert(addressParameter(key));
    return count + int(sparse.size());
}

int TLeafTable::highestChannel(SINT16 block) const {
    const auto found = m_blocks.find(block);
    return found == m_blocks.end() ? -1 : found->second.highestChannel;
}

// Grid and hash share no address, so no entry comes twice. The range points into the snapshot and
// does not outlive a set() that adds an address.
TAddressRange<TMemLeaf, 0> TLeafTable::sorted() const {
    return m_snapshot.view([this](std::vector<TAddressEntry<TMemLeaf>>& entries) {
        entries.reserve(m_size);
        for (const auto& [block, grid] : m_blocks)
            for (int c = 0; c < grid.channelSpan; ++c)
                for (int p = 0; p < grid.parameterSpan; ++p) {
                    const Cell& cell =
                        grid.cells[std::size_t(c) * std::size_t(grid.parameterSpan) + std::size_t(p)];
                    if (cell.node != 0)
                        entries.push_back({block, SINT16(grid.parameterBase + p),
                                           SINT16(grid.channelBase + c), leafOf(cell)});
                }
        for (const auto& [key, leaf] : m_sparse)
            entries.push_back({addressBlock(key), addressParameter(key), addressChannel(key), leaf});
    });
}

} // namespace ModelServiceAddress_tollan
