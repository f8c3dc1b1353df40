#pragma once
// The model service's address tables. An address (block, parameter, channel)
// is packed into one 64-bit key, so that a table is one flat map instead of
// three levels of hashes; the leaves, some 160,000 of them, sit in one dense
// grid per block. Read through a sorted view of nested ranges (block, then
// parameter, then channel), as a table of tables reads, for inspection.
#include "framework/modelservice/MemLeaf.h"
#include "tollan_types.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace ModelServiceAddress_tollan {

// Every SINT16 of each field keeps its value: the fields are stored as their
// 16-bit patterns side by side.
constexpr UINT64 packAddress(SINT16 block, SINT16 parameter, SINT16 channel) {
    return (UINT64(UINT16(block)) << 32) | (UINT64(UINT16(parameter)) << 16) | UINT64(UINT16(channel));
}
constexpr SINT16 addressBlock(UINT64 key) {
    return static_cast<SINT16>(UINT16(key >> 32));
}
constexpr SINT16 addressParameter(UINT64 key) {
    return static_cast<SINT16>(UINT16(key >> 16));
}
constexpr SINT16 addressChannel(UINT64 key) {
    return static_cast<SINT16>(UINT16(key));
}

// One entry of a sorted view.
template <typename V> struct TAddressEntry {
    SINT16 block;
    SINT16 parameter;
    SINT16 channel;
    V value;
    friend bool operator<(const TAddressEntry& a, const TAddressEntry& b) {
        if (a.block != b.block) return a.block < b.block;
        if (a.parameter != b.parameter) return a.parameter < b.parameter;
        return a.channel < b.channel;
    }
};

// A run of sorted entries seen at one level: level 0 steps over blocks, 1 over
// the parameters of a block, 2 over the channels of a parameter. An iterator's
// key() is the field of its level; below the last level it leads to the next
// level's range.
template <typename V, int Level> class TAddressRange {
public:
    using Entry = TAddressEntry<V>;

    TAddressRange(const Entry* begin, const Entry* end) : m_begin(begin), m_end(end) {}

    class const_iterator {
    public:
        const_iterator(const Entry* at, const Entry* end) : m_at(at), m_end(end) {}
        SINT16 key() const { return field(*m_at); }
        const_iterator& operator++() {
            m_at = runEnd();
            return *this;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.m_at != b.m_at; }
        decltype(auto) operator*() const {
            if constexpr (Level == 2)
                return static_cast<const V&>(m_at->value);
            else
                return TAddressRange<V, Level + 1>(m_at, runEnd());
        }
        auto operator->() const {
            if constexpr (Level == 2) {
                return &m_at->value;
            } else {
                struct Arrow {
                    TAddressRange<V, Level + 1> range;
                    const TAddressRange<V, Level + 1>* operator->() const { return &range; }
                };
                return Arrow{TAddressRange<V, Level + 1>(m_at, runEnd())};
            }
        }

    private:
        static SINT16 field(const Entry& entry) {
            if constexpr (Level == 0)
                return entry.block;
            else if constexpr (Level == 1)
                return entry.parameter;
            else
                return entry.channel;
        }
        const Entry* runEnd() const {
            const Entry* next = m_at + 1;
            if constexpr (Level < 2) {
                const SINT16 own = field(*m_at);
                while (next != m_end && field(*next) == own)
                    ++next;
            }
            return next;
        }
        const Entry* m_at;
        const Entry* m_end;
    };

    const_iterator constBegin() const { return const_iterator(m_begin, m_end); }
    const_iterator constEnd() const { return const_iterator(m_end, m_end); }

private:
    const Entry* m_begin;
    const Entry* m_end;
};

// The sorted view a table keeps for inspection: made when first asked for
// after a change, and kept until the next change, so that an iteration's
// begin and end come from one view. Not for the lookup paths.
template <typename V> class TAddressSnapshot {
public:
    using Entry = TAddressEntry<V>;

    template <typename Fill> TAddressRange<V, 0> view(Fill fill) const {
        if (m_stale) {
            m_entries.clear();
            fill(m_entries);
            std::sort(m_entries.begin(), m_entries.end());
            m_stale = false;
        }
        return TAddressRange<V, 0>(m_entries.data(), m_entries.data() + m_entries.size());
    }
    void invalidate() {
        if (!m_stale) {
            m_stale = true;
            m_entries = {};
        }
    }

private:
    mutable std::vector<Entry> m_entries;
    mutable bool m_stale = true;
};

// A small table of values by address (inside values, marks).
template <typename V> class TAddressMap {
public:
    const V* find(SINT16 block, SINT16 parameter, SINT16 channel) const {
        const auto found = m_values.find(packAddress(block, parameter, channel));
        return found == m_values.end() ? nullptr : &found->second;
    }
    // The value at the address, made (value-initialised) when absent.
    V& operator()(SINT16 block, SINT16 parameter, SINT16 channel) {
        const auto [at, made] = m_values.try_emplace(packAddress(block, parameter, channel));
        if (made) {
            m_snapshot.invalidate();
            SINT16& highest = m_highestChannel.try_emplace(block, channel).first->second;
            highest = std::max(highest, channel);
        }
        return at->second;
    }
    std::size_t size() const { return m_values.size(); }
    bool containsBlock(SINT16 block) const { return m_highestChannel.count(block) != 0; }
    // The highest channel of any of the block's addresses; -1 for a block without any.
    int highestChannel(SINT16 block) const {
        const auto found = m_highestChannel.find(block);
        return found == m_highestChannel.end() ? -1 : found->second;
    }

    TAddressRange<V, 0> sorted() const {
        return m_snapshot.view([this](std::vector<TAddressEntry<V>>& entries) {
            entries.reserve(m_values.size());
            for (const auto& [key, value] : m_values)
                entries.push_back({addressBlock(key), addressParameter(key), addressChannel(key), value});
        });
    }
    auto constBegin() const { return sorted().constBegin(); }
    auto constEnd() const { return sorted().constEnd(); }

private:
    std::unordered_map<UINT64, V> m_values;
    std::unordered_map<SINT16, SINT16> m_highestChannel;
    TAddressSnapshot<V> m_snapshot;
};

// The leaves by address. A block's leaves sit in one grid over the rectangle
// of its parameters and channels, channel by channel, a node stored as its
// number among the distinct nodes; an address far outside its block's grid
// (one that would leave most of the grid empty) goes to a hash instead.
class TLeafTable {
public:
    TLeafTable() = default;
    TLeafTable(const TLeafTable&) = delete;
    TLeafTable& operator=(const TLeafTable&) = delete;

    // Null for an address without a leaf.
    TMemLeaf find(SINT16 block, SINT16 parameter, SINT16 channel) const;
    // A later leaf of the same address replaces the earlier one.
    void set(SINT16 block, SINT16 parameter, SINT16 channel, TMemLeaf leaf);

    // Blocks with at least one leaf.
    std::size_t blockCount() const { return m_blocks.size(); }
    bool containsBlock(SINT16 block) const { return m_blocks.count(block) != 0; }
    // Distinct parameters of the block with a leaf; -1 for a block without any.
    // Counted over the block's grid: asked for rarely.
    int parameterCount(SINT16 block) const;
    // The highest channel of the block's leaves; -1 for a block without any.
    int highestChannel(SINT16 block) const;
    // Addresses with a leaf.
    std::size_t size() const { return m_size; }

    TAddressRange<TMemLeaf, 0> sorted() const;
    auto constBegin() const { return sorted().constBegin(); }
    auto constEnd() const { return sorted().constEnd(); }

private:
    struct Cell {
        UINT32 node = 0; // the node's number + 1; 0: no leaf
        UINT32 index = 0;
    };
    struct Grid {
        int parameterBase = 0;
        int parameterSpan = 0;
        int channelBase = 0;
        int channelSpan = 0;
        std::vector<Cell> cells; // channel by channel: [(channel - base) * parameterSpan + parameter - base]
        int highestChannel = -1;
        std::size_t filled = 0;
        const Cell* cell(int parameter, int channel) const;
    };

    UINT32 nodeNumber(void* node);
    TMemLeaf leafOf(const Cell& cell) const;
    // Makes the grid cover the address; false when that would leave most of it empty.
    static bool cover(Grid& grid, int parameter, int channel);

    std::unordered_map<SINT16, Grid> m_blocks;
    std::unordered_map<UINT64, TMemLeaf> m_sparse;
    std::vector<void*> m_nodes;
    std::unordered_map<void*, UINT32> m_nodeNumbers;
    void* m_lastNode = nullptr;
    UINT32 m_lastNodeNumber = 0;
    SINT16 m_lastBlock = 0;
    Grid* m_lastGrid = nullptr;
    std::size_t m_size = 0;
    TAddressSnapshot<TMemLeaf> m_snapshot;
};

} // namespace ModelServiceAddress_tollan
