#pragma once
// Buffers of a copy baseline, placed the same way to each other in every run.
// How fast a copy of a few KB or more runs depends on where its two buffers lie
// to each other within a 4 KiB page (4 KiB aliasing: a load whose address
// matches an earlier store's in the low twelve bits waits for it; a 16 KB copy
// took 275 ns or 6-7.6 us by where the allocator had put the buffers). Every
// source starts on a page, every target half a page into one.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace tollan_bench {

inline constexpr std::size_t kCopyPage = 4096;
inline constexpr std::size_t kCopySourceOffset = 0;
inline constexpr std::size_t kCopyTargetOffset = kCopyPage / 2;

// size bytes that start offset bytes into a page; zeroed.
class PlacedBytes {
public:
    PlacedBytes(std::size_t size, std::size_t offset)
        : m_size(size),
          m_block(static_cast<unsigned char*>(std::aligned_alloc(kCopyPage, roundUp(offset + size + 1)))) {
        if (!m_block) throw std::bad_alloc();
        std::memset(m_block.get(), 0, roundUp(offset + size + 1));
        m_data = m_block.get() + offset;
    }
    // A copy of bytes, placed as above.
    PlacedBytes(void const* bytes, std::size_t size, std::size_t offset) : PlacedBytes(size, offset) {
        if (size) std::memcpy(m_data, bytes, size);
    }

    unsigned char* data() { return m_data; }
    unsigned char const* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    static std::size_t roundUp(std::size_t n) { return (n + kCopyPage - 1) / kCopyPage * kCopyPage; }
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::size_t m_size;
    std::unique_ptr<unsigned char, Free> m_block;
    unsigned char* m_data = nullptr;
};

// A source and a target of the same size.
struct CopyBuffers {
    explicit CopyBuffers(std::size_t size) : source(size, kCopySourceOffset), target(size, kCopyTargetOffset) {}
    CopyBuffers(void const* bytes, std::size_t size)
        : source(bytes, size, kCopySourceOffset), target(size, kCopyTargetOffset) {}
    PlacedBytes source;
    PlacedBytes target;
};

// Newly allocated memory for a target, where a baseline copies into new memory
// as its subject does: placed as every target, not zeroed.
class FreshTarget {
public:
    explicit FreshTarget(std::size_t size)
        : m_block(static_cast<unsigned char*>(
              std::aligned_alloc(kCopyPage, (kCopyTargetOffset + size + kCopyPage) / kCopyPage * kCopyPage))) {
        if (!m_block) throw std::bad_alloc();
    }
    unsigned char* data() { return m_block.get() + kCopyTargetOffset; }

private:
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, Free> m_block;
};

} // namespace tollan_bench
