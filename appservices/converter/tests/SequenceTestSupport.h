#pragma once
// Byte builders for sequence content: inputs laid out by hand, expected outputs
// spelled out chunk by chunk, and a walker that checks every chunk's size field.
#include "appservices/converter/SequenceRecords.h"
#include "contents/files/Data.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace seqtest {

using Bytes = std::vector<UINT8>;
using ContSrv_tollan::Data;

struct Builder {
    Bytes v;
    Builder& operator()(std::initializer_list<UINT8> bytes) {
        v.insert(v.end(), bytes);
        return *this;
    }
    Builder& add(Bytes const& bytes) {
        v.insert(v.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Builder& text(std::string const& s) {
        v.insert(v.end(), s.begin(), s.end());
        return *this;
    }
    Builder& u16(UINT16 x) { return (*this)({static_cast<UINT8>(x >> 8), static_cast<UINT8>(x)}); }
    Builder& u32(UINT32 x) {
        return (*this)({static_cast<UINT8>(x >> 24), static_cast<UINT8>(x >> 16), static_cast<UINT8>(x >> 8),
                        static_cast<UINT8>(x)});
    }
    // The 7-byte position record: 1, ticks, 480.
    Builder& position(UINT32 ticks) { return (*this)({1}).u32(ticks).u16(480); }
    // A whole chunk around a body whose size the test states by construction.
    Builder& chunk(char const* id, Bytes const& body) {
        text(std::string(id, 4));
        u32(static_cast<UINT32>(body.size()));
        return add(body);
    }
    operator Bytes const&() const { return v; }
};

// A content buffer holding the bytes, open for reading, positioned at its start.
inline std::unique_ptr<Data> input(Bytes const& bytes) {
    auto d = std::make_unique<Data>(ContSrv_tollan::OpenMode_Read, static_cast<UINT32>(bytes.size()));
    if (!bytes.empty()) std::memcpy(d->getPointer(), bytes.data(), bytes.size());
    d->rewind();
    return d;
}

inline std::unique_ptr<Data> output() { return std::make_unique<Data>(ContSrv_tollan::OpenMode_Write, 64); }

inline Bytes seqBytesOf(Data const& data) { return Bytes(data.getPointer(), data.getPointer() + data.getSize()); }

struct Chunk {
    std::string id;
    Bytes body;
};

// Splits content into chunks; false when a size field does not end exactly at the
// next identifier or the end.
inline bool walkChunks(Bytes const& bytes, std::vector<Chunk>& chunks) {
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) return false;
        UINT32 size = (UINT32(bytes[at + 4]) << 24) | (UINT32(bytes[at + 5]) << 16) | (UINT32(bytes[at + 6]) << 8) |
                      UINT32(bytes[at + 7]);
        if (bytes.size() - at - 8 < size) return false;
        chunks.push_back({std::string(bytes.begin() + at, bytes.begin() + at + 4),
                          Bytes(bytes.begin() + at + 8, bytes.begin() + at + 8 + size)});
        at += 8 + size;
    }
    return true;
}

inline std::vector<std::string> chunkIds(std::vector<Chunk> const& chunks) {
    std::vector<std::string> ids;
    for (Chunk const& c : chunks) ids.push_back(c.id);
    return ids;
}

} // namespace seqtest
