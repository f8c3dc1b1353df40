#pragma once
// Typed values in event payloads. Each value takes a slot of its length rounded up
// to 4 bytes, written in the writer's byte order; a reader byte-reverses only when
// the holder's endian byte is 1. Strings are a 4-byte length and the bytes.
#include "services/events/MemoryHolder.h"

#include <cstring>
#include <string>
#include <type_traits>

namespace EvtSrv_tollan {

inline void cvn_reverse_copy(UINT8 const* source, UINT8* destination, int n) {
    for (int i = 0; i < n; ++i) destination[i] = source[n - 1 - i];
}

class Convertor {
public:
    template <class T> static void encodeBase(MemoryHolder& h, T value) {
        static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
        UINT32 at = h.getCurrentOffset(sizeof(T));
        std::memcpy(h.convertToPointer(at), &value, sizeof(T));
    }
    template <class T> static void encodeBase(MemoryHolder& h, T const* values, UINT32 count) {
        for (UINT32 i = 0; i < count; ++i) encodeBase<T>(h, values[i]);
    }
    // A value whose bytes are not all there decodes as 0 and leaves the cursor at the end.
    template <class T> static void decodeBase(MemoryHolder& h, T& value) {
        static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
        if (h.getRestSize() < sizeof(T)) {
            value = T{};
            h.seek(0, 2);
            return;
        }
        UINT8 const* slot = take(h, sizeof(T));
        if (sizeof(T) > 1 && h.getEndian() == MemoryEndianReversed) {
            UINT8 bytes[sizeof(T)];
            cvn_reverse_copy(slot, bytes, sizeof(T));
            std::memcpy(&value, bytes, sizeof(T));
        } else {
            std::memcpy(&value, slot, sizeof(T));
        }
    }
    template <class T> static void decodeBase(MemoryHolder& h, T* values, UINT32 count) {
        for (UINT32 i = 0; i < count; ++i) decodeBase<T>(h, values[i]);
    }

    static void encode(MemoryHolder& h, bool v) { encodeBase<UINT8>(h, v ? 1 : 0); }
    static void encode(MemoryHolder& h, char v) { encodeBase(h, v); }
    static void encode(MemoryHolder& h, UINT8 v) { encodeBase(h, v); }
    static void encode(MemoryHolder& h, SINT16 v) { encodeBase(h, v); }
    static void encode(MemoryHolder& h, UINT16 v) { encodeBase(h, v); }
    static void encode(MemoryHolder& h, SINT32 v) { encodeBase(h, v); }
    static void encode(MemoryHolder& h, UINT32 v) { encodeBase(h, v); }

    static void encode(MemoryHolder& h, bool const* v, UINT32 n) {
        for (UINT32 i = 0; i < n; ++i) encode(h, v[i]);
    }
    static void encode(MemoryHolder& h, UINT8 const* v, UINT32 n) { encodeBase(h, v, n); }
    static void encode(MemoryHolder& h, SINT16 const* v, UINT32 n) { encodeBase(h, v, n); }
    static void encode(MemoryHolder& h, UINT16 const* v, UINT32 n) { encodeBase(h, v, n); }
    static void encode(MemoryHolder& h, SINT32 const* v, UINT32 n) { encodeBase(h, v, n); }
    static void encode(MemoryHolder& h, UINT32 const* v, UINT32 n) { encodeBase(h, v, n); }

    // A character string: length, then the bytes (no terminator).
    static void encode(MemoryHolder& h, char const* s, UINT32 n) {
        encodeBase<UINT32>(h, n);
        if (n == 0) return;
        UINT32 at = h.getCurrentOffset(n);
        std::memcpy(h.convertToPointer(at), s, n);
    }
    static void encode(MemoryHolder& h, std::string const& s) {
        encode(h, s.data(), static_cast<UINT32>(s.size()));
    }

    // One scalar's whole 4-byte slot (a word) when the holder still has it; false
    // (nothing read) when not, also for a last slot that was never padded.
    template <class T> static bool decodeWord(MemoryHolder& h, T& v) {
        static_assert(std::is_integral_v<T> && sizeof(T) <= 4);
        if (h.getRestSize() < 4) return false;
        decode(h, v);
        return true;
    }
    static void decode(MemoryHolder& h, bool& v) {
        UINT8 b = 0;
        decodeBase(h, b);
        v = b != 0;
    }
    static void decode(MemoryHolder& h, char& v) { decodeBase(h, v); }
    static void decode(MemoryHolder& h, UINT8& v) { decodeBase(h, v); }
    static void decode(MemoryHolder& h, SINT16& v) { decodeBase(h, v); }
    static void decode(MemoryHolder& h, UINT16& v) { decodeBase(h, v); }
    static void decode(MemoryHolder& h, SINT32& v) { decodeBase(h, v); }
    static void decode(MemoryHolder& h, UINT32& v) { decodeBase(h, v); }

    static void decode(MemoryHolder& h, bool* v, UINT32 n) {
        for (UINT32 i = 0; i < n; ++i) decode(h, v[i]);
    }
    static void decode(MemoryHolder& h, UINT8* v, UINT32 n) { decodeBase(h, v, n); }
    static void decode(MemoryHolder& h, SINT16* v, UINT32 n) { decodeBase(h, v, n); }
    static void decode(MemoryHolder& h, UINT16* v, UINT32 n) { decodeBase(h, v, n); }
    static void decode(MemoryHolder& h, SINT32* v, UINT32 n) { decodeBase(h, v, n); }
    static void decode(MemoryHolder& h, UINT32* v, UINT32 n) { decodeBase(h, v, n); }

    // A character string into a buffer of `capacity` bytes; no terminator is added.
    // Refused (false, length 0, cursor at the end) when the stored length exceeds the
    // bytes left in the holder or the buffer's capacity.
    static bool decode(MemoryHolder& h, char* buffer, UINT32 capacity, UINT32& length) {
        UINT32 n = 0;
        if (!decodeLength(h, n) || n > capacity) {
            refuse(h, length);
            return false;
        }
        length = n;
        if (n) std::memcpy(buffer, take(h, n), n);
        return true;
    }
    static bool decode(MemoryHolder& h, std::string& s) {
        UINT32 n = 0;
        if (!decodeLength(h, n)) {
            UINT32 ignored;
            refuse(h, ignored);
            s.clear();
            return false;
        }
        s.assign(n ? reinterpret_cast<char const*>(take(h, n)) : "", n);
        return true;
    }

private:
    // The n bytes at the cursor (the caller checked they are there); the cursor moves
    // past their slot, or to the end when an unpadded last slot is cut short. Reading
    // never reserves: that would grow the holder being read.
    static UINT8 const* take(MemoryHolder& h, UINT32 n) {
        UINT8 const* p = h.convertToPointer(h.tell());
        UINT32 const slot = (n + 3u) & ~3u;
        if (slot <= h.getRestSize())
            h.seek(static_cast<SINT32>(slot), 1);
        else
            h.seek(0, 2);
        return p;
    }
    static bool decodeLength(MemoryHolder& h, UINT32& n) {
        if (h.getRestSize() < 4) return false;
        decodeBase(h, n);
        return n <= h.getRestSize();
    }
    static void refuse(MemoryHolder& h, UINT32& length) {
        length = 0;
        h.seek(0, 2);
    }
};

} // namespace EvtSrv_tollan
