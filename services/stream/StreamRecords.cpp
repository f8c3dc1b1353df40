/*
 * Writes and reads length-prefixed stream records in a MemoryHolder, and sorts MIDI messages into
 * kinds by their first byte. Both append functions write the length first and pass the data
 * through appendBytes. Both readers start at the holder's cursor and check the length against what
 * is left before takeBytes hands out a pointer and moves on.
 */
#include "services/stream/StreamRecords.h"

#include "services/events/Convertor.h"
#include "services/stream/StreamTables.h"

#include <cstring>

namespace StrmSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

// Adds 3 and clears the two low bits: 5 gives 8, and 8 stays 8. MaxRecordLength keeps the sum from
// wrapping when records are written.
constexpr UINT32 roundUp4(UINT32 n) { return (n + 3u) & ~3u; }

// Larger records could not be framed in 32 bits with their header and padding.
constexpr UINT32 MaxRecordLength = 0x7FFFFFF0u;

// Reserves the padded run and writes the bytes, zeroing the padding.
void appendBytes(MemoryHolder& holder, UINT8 const* bytes, UINT32 n) {
    if (n == 0) return;
    // Only n is passed, yet the last memset writes up to 3 bytes past it, so the reservation has
    // to cover the rounded size.
    UINT32 at = holder.getCurrentOffset(n);
    UINT8* p = holder.convertToPointer(at);
    // Null data still yields n zero bytes, so the length already written stays true.
    if (bytes) std::memcpy(p, bytes, n);
    else std::memset(p, 0, n);
    std::memset(p + n, 0, roundUp4(n) - n);
}

// Takes n bytes at the cursor and skips the padding as far as the holder has it.
UINT8 const* takeBytes(MemoryHolder& holder, UINT32 n) {
    UINT8 const* p = holder.convertToPointer(holder.tell());
    UINT32 rest = holder.getRestSize();
    // With n = 5 and 6 bytes left the skip is 6, not 8, so a last record without its full padding
    // can still be read.
    UINT32 skip = roundUp4(n) < rest ? roundUp4(n) : rest;
    holder.seek(static_cast<SINT32>(holder.tell() + skip), 0);
    return p;
}

} // namespace

void appendStreamRecord(MemoryHolder& holder, void const* data, UINT32 length) {
    if (length > MaxRecordLength) return;
    Convertor::encode(holder, length);
    appendBytes(holder, static_cast<UINT8 const*>(data), length);
}

void appendMIDIRecord(MemoryHolder& holder, UINT32 groupId, UINT8 const* message, UINT32 n) {
    if (n > MaxRecordLength) return;
    // The length counts the group id but not the padding: 3 message bytes give a length of 7 and
    // 12 bytes in all.
    Convertor::encode(holder, n + 4);
    Convertor::encode(holder, groupId);
    appendBytes(holder, message, n);
}

RecordRead readStreamRecord(MemoryHolder& holder, StreamRecord& out) {
    if (holder.isEnd()) return RecordRead::End;
    if (holder.getRestSize() < 4) return RecordRead::Truncated;
    UINT32 length = 0;
    Convertor::decode(holder, length);
    // On failure out keeps its old values, but the cursor has already passed the length word.
    if (length > holder.getRestSize()) return RecordRead::Truncated;
    out.length = length;
    out.groupId = 0;
    out.data = takeBytes(holder, length);
    return RecordRead::Record;
}

RecordRead readMIDIRecord(MemoryHolder& holder, StreamRecord& out) {
    if (holder.isEnd()) return RecordRead::End;
    if (holder.getRestSize() < 8) return RecordRead::Truncated;
    UINT32 length = 0;
    UINT32 group = 0;
    Convertor::decode(holder, length);
    Convertor::decode(holder, group);
    // Testing for less than 4 first keeps length - 4 from wrapping round to a huge number.
    if (length < 4 || length - 4 > holder.getRestSize()) return RecordRead::Truncated;
    out.length = length - 4;
    out.groupId = group;
    out.data = takeBytes(holder, out.length);
    return RecordRead::Record;
}

MIDIClass classifyMIDIMessage(UINT8 const* m, UINT32 n) {
    if (!m || n == 0) return {};
    UINT8 first = m[0];
    // The whole byte is compared, so a status with low bits set, such as 0x91, is Unknown.
    switch (first) {
    case 0x80: return n >= 3 ? MIDIClass{MIDIKind::NoteOff, MIDIFilter_Note} : MIDIClass{};
    case 0x90: return n >= 3 ? MIDIClass{MIDIKind::NoteOn, MIDIFilter_Note} : MIDIClass{};
    case 0xA0: return n >= 3 ? MIDIClass{MIDIKind::PolyAfter, MIDIFilter_Poly} : MIDIClass{};
    case 0xB0:
        // The controller number is read only once the length is known to be enough; 7 gives 0x0004
        // and 123 gives 0x0008.
        return n >= 3 ? MIDIClass{MIDIKind::ControlChange, controlChangeFilter(m[1])} : MIDIClass{};
    case 0xC0: return n >= 2 ? MIDIClass{MIDIKind::ProgramChange, MIDIFilter_Patch} : MIDIClass{};
    case 0xD0: return n >= 2 ? MIDIClass{MIDIKind::AfterTouch, MIDIFilter_After} : MIDIClass{};
    case 0xE0: return n >= 3 ? MIDIClass{MIDIKind::PitchBend, MIDIFilter_Pitch} : MIDIClass{};
    case 0xF0:
    case 0xF7: return {MIDIKind::SystemExclusive, MIDIFilter_SysEx};
    case 0xF1:
    case 0xF2:
    case 0xF3:
    case 0xF6: return {MIDIKind::SystemCommon, systemCommonFilter(first)};
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE: return {MIDIKind::RealTime, realTimeFilter(first)};
    case 0xFF: return n == 1 ? MIDIClass{MIDIKind::RealTime, 0} : MIDIClass{MIDIKind::MetaEvent, 0};
    default: return {};
    }
}

} // namespace StrmSrv_tollan
