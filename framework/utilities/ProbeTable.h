#pragma once
// A map asked for on every changed value, for keys that are or hold a pointer:
// open-addressed with linear probing in a power-of-two array kept at most half
// full, so a find is one multiply and a short probe. Keys are never taken out.
// A default-made key marks a free entry: it is never held (a find of one
// fails, a put of one does nothing).
//
// Traits: static std::uint64_t spread(const Key&) mixes a key into 64 bits
// (the table's multiply then takes the product's top bits).
#include <cstddef>
#include <cstdint>
#include <vector>

template <class Key, class Value, class Traits, std::size_t FirstSize = 64>
class ProbeTable {
public:
    const Value* find(const Key& key) const {
        if (m_entries.empty() || key == Key{})
            return nullptr;
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t at = home(key);; at = (at + 1) & mask) {
            const Entry& entry = m_entries[at];
            if (entry.key == key)
                return &entry.value;
            if (entry.key == Key{})
                return nullptr;
        }
    }
    // A key put again keeps its place and takes the new value.
    void put(const Key& key, const Value& value) {
        if (key == Key{})
            return;
        if ((m_count + 1) * 2 > m_entries.size())
            grow();
        const std::size_t mask = m_entries.size() - 1;
        for (std::size_t at = home(key);; at = (at + 1) & mask) {
            Entry& entry = m_entries[at];
            if (entry.key == key) {
                entry.value = value;
                return;
            }
            if (entry.key == Key{}) {
                entry = Entry{key, value};
                ++m_count;
                return;
            }
        }
    }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

private:
    static_assert((FirstSize & (FirstSize - 1)) == 0 && FirstSize >= 2, "a power of two");
    struct Entry {
        Key key{};
        Value value{};
    };
    std::size_t home(const Key& key) const {
        // Fibonacci hashing: keys that lie apart by allocation sizes spread
        // over the product's top bits.
        return std::size_t((Traits::spread(key) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void grow() {
        std::vector<Entry> old = std::move(m_entries);
        const std::size_t size = old.empty() ? FirstSize : old.size() * 2;
        m_entries.assign(size, Entry{});
        m_shift = 64;
        for (std::size_t s = size; s > 1; s >>= 1)
            --m_shift;
        m_count = 0;
        for (const Entry& entry : old)
            if (!(entry.key == Key{}))
                put(entry.key, entry.value);
    }

    std::vector<Entry> m_entries;
    std::size_t m_count = 0;
    unsigned m_shift = 64;
};
