#pragma once
// The field encodings of the bulk block layouts. Each takes the bytes of its
// field (the caller has checked they lie inside the block) and gives the value,
// or takes the value and gives the bytes.
#include "tollan_types.h"

namespace BDA_tollan {

enum BulkFieldEncoding : UINT8 {
    BulkField_Byte,
    BulkField_Split8,
    BulkField_14Bit,
    BulkField_BitK,
    BulkField_Nibbles,
    BulkField_Nibbles16,
};

// Bytes that a field of the encoding takes (a bit-k field shares its byte).
inline constexpr UINT32 bulkFieldSize(BulkFieldEncoding encoding) {
    switch (encoding) {
    case BulkField_Split8:
    case BulkField_14Bit:
    case BulkField_Nibbles:
        return 2;
    case BulkField_Nibbles16:
        return 4;
    case BulkField_Byte:
    case BulkField_BitK:
        break;
    }
    return 1;
}

// split8: an 8-bit value as its top bit and its low seven bits.
inline constexpr UINT8 decodeSplit8(UINT8 first, UINT8 second) {
    return static_cast<UINT8>((static_cast<UINT32>(first) << 7) | second);
}
inline constexpr void encodeSplit8(UINT8 value, UINT8* out) {
    out[0] = static_cast<UINT8>((value >> 7) & 1);
    out[1] = static_cast<UINT8>(value & 0x7F);
}

// 14-bit: a 16-bit value as two 7-bit bytes, high part first.
inline constexpr UINT16 decode14Bit(UINT8 first, UINT8 second) {
    return static_cast<UINT16>((static_cast<UINT32>(first) << 7) | second);
}
inline constexpr void encode14Bit(UINT16 value, UINT8* out) {
    out[0] = static_cast<UINT8>((value >> 7) & 0x7F);
    out[1] = static_cast<UINT8>(value & 0x7F);
}

// bit k: one switch in bit k of a byte shared with others.
inline constexpr UINT8 decodeBitK(UINT8 byte, UINT32 k) { return static_cast<UINT8>((byte >> k) & 1); }
// Sets the bit when the value is 1; otherwise leaves the byte as it is.
inline constexpr void encodeBitK(UINT8 value, UINT32 k, UINT8* byte) {
    if (value == 1) *byte = static_cast<UINT8>(*byte | (1u << k));
}

// nibbles: an 8-bit value as two 4-bit halves, high half first.
inline constexpr UINT8 decodeNibbles(UINT8 first, UINT8 second) {
    return static_cast<UINT8>((static_cast<UINT32>(first) << 4) | second);
}
inline constexpr void encodeNibbles(UINT8 value, UINT8* out) {
    out[0] = static_cast<UINT8>(value >> 4);
    out[1] = static_cast<UINT8>(value & 0x0F);
}

// nibbles16: a 16-bit value as four 4-bit parts, most significant first.
inline constexpr UINT16 decodeNibbles16(const UINT8* in) {
    return static_cast<UINT16>((static_cast<UINT32>(in[0]) << 12) | ((in[1] & 0x0Fu) << 8) | ((in[2] & 0x0Fu) << 4) |
                               (in[3] & 0x0Fu));
}
inline constexpr void encodeNibbles16(UINT16 value, UINT8* out) {
    out[0] = static_cast<UINT8>(value >> 12);
    out[1] = static_cast<UINT8>((value >> 8) & 0x0F);
    out[2] = static_cast<UINT8>((value >> 4) & 0x0F);
    out[3] = static_cast<UINT8>(value & 0x0F);
}

// Any encoding: the value of a field, and a value into its bytes (bit is the bit
// of a bit-k field).
inline constexpr UINT32 decodeBulkField(BulkFieldEncoding encoding, UINT32 bit, const UINT8* field) {
    switch (encoding) {
    case BulkField_Split8: return decodeSplit8(field[0], field[1]);
    case BulkField_14Bit: return decode14Bit(field[0], field[1]);
    case BulkField_BitK: return decodeBitK(field[0], bit);
    case BulkField_Nibbles: return decodeNibbles(field[0], field[1]);
    case BulkField_Nibbles16: return decodeNibbles16(field);
    case BulkField_Byte: break;
    }
    return field[0];
}
inline constexpr void encodeBulkField(BulkFieldEncoding encoding, UINT32 bit, UINT32 value, UINT8* field) {
    switch (encoding) {
    case BulkField_Split8: encodeSplit8(static_cast<UINT8>(value), field); return;
    case BulkField_14Bit: encode14Bit(static_cast<UINT16>(value), field); return;
    case BulkField_BitK: encodeBitK(static_cast<UINT8>(value), bit, field); return;
    case BulkField_Nibbles: encodeNibbles(static_cast<UINT8>(value), field); return;
    case BulkField_Nibbles16: encodeNibbles16(static_cast<UINT16>(value), field); return;
    case BulkField_Byte: break;
    }
    field[0] = static_cast<UINT8>(value);
}

// One field of a block layout: where it lies, which parameter it carries, how.
struct BulkFieldRow {
    UINT8 offset;
    UINT8 parameter;
    BulkFieldEncoding encoding;
};

// True when every field of the layout lies inside size bytes.
template <class Rows> constexpr bool bulkLayoutFits(Rows const& rows, UINT32 size) {
    for (BulkFieldRow const& row : rows)
        if (row.offset + bulkFieldSize(row.encoding) > size) return false;
    return true;
}

} // namespace BDA_tollan
