// Payloads of the stream services as a peer sends them: the first input byte picks
// the payload's byte order (bit 0), the rest is the payload, exactly as long as the
// peer made it (a direct transport need not pad the last slot). Every reader of the
// stream services takes it in turn, each from the payload's start:
//   the patcher's group notices (with and without port count) and group lists,
//   a stream data event's records, a MIDI data event's records, each MIDI message
//   classified the way the receiving port dispatches it.
// A refusal leaves what it would have filled as it was; what is accepted is encoded
// again and decodes to the same.
#include "FuzzSupport.h"

#include "services/events/EventDefs.h"
#include "services/events/MemoryHolder.h"
#include "services/stream/PatcherCodec.h"
#include "services/stream/StreamRecords.h"

#include <cstring>
#include <vector>

namespace {

using namespace StrmSrv_tollan;
using EvtSrv_tollan::MemoryHolder;
using tollan_fuzz::check;

// The holder's cursor never leaves its payload, and reading never grows it.
struct Frame {
    UINT32 end;
    UINT32 capacity;
};

void checkFrame(MemoryHolder const& h, Frame const& f) {
    check(h.getSizeIncludeHeader() == f.end, "a decoder changed the size of the payload it read");
    check(h.getCapacity() == f.capacity, "a decoder grew the payload it read");
    check(h.tell() >= EvtSrv_tollan::EventHeaderSize && h.tell() <= f.end, "cursor outside the payload");
}

// A payload written by this machine, as an encoder leaves it.
MemoryHolder written() { return MemoryHolder(EvtSrv_tollan::EventPayloadSizeDefault); }

void groupNotice(MemoryHolder& h, Frame const& f, bool withCount) {
    h.rewind();
    GroupNotice notice;
    notice.sink = true;
    notice.groupId = 0xA5A5A5A5u;
    notice.portCount = 0x5A5A5A5Au;
    UINT32 const r = decodeGroupNotice(h, notice, withCount);
    checkFrame(h, f);
    if (r != PatcherDecode_Done) {
        check(r == PatcherDecode_Refused, "a group notice answered an unknown result");
        check(notice.sink && notice.groupId == 0xA5A5A5A5u && notice.portCount == 0x5A5A5A5Au,
              "a refused group notice changed the notice");
        return;
    }
    check(withCount || notice.portCount == 0, "a remove notice kept a port count");
    MemoryHolder out = written();
    encodeGroupNotice(out, notice, withCount);
    out.rewind();
    GroupNotice back;
    check(decodeGroupNotice(out, back, withCount) == PatcherDecode_Done && out.isEnd(),
          "an encoded group notice did not decode whole");
    check(back.sink == notice.sink && back.groupId == notice.groupId && back.portCount == notice.portCount,
          "a group notice decoded back as another");
}

void groupLists(MemoryHolder& h, Frame const& f) {
    h.rewind();
    std::vector<PatcherPortInfo> const staleSources = {{1, 2}};
    std::vector<PatcherPortInfo> const staleSinks = {{3, 4}, {5, 6}};
    std::vector<PatcherPortInfo> sources = staleSources;
    std::vector<PatcherPortInfo> sinks = staleSinks;
    UINT32 const r = decodeGroupLists(h, sources, sinks);
    checkFrame(h, f);
    if (r != PatcherDecode_Done) {
        check(r == PatcherDecode_Refused, "group lists answered an unknown result");
        check(sources == staleSources && sinks == staleSinks, "refused group lists changed the lists");
        return;
    }
    UINT64 const needed = 8 + 8 * (UINT64(sources.size()) + sinks.size());
    check(needed <= f.end - EvtSrv_tollan::EventHeaderSize, "group lists hold more than their payload");
    MemoryHolder out = written();
    encodeGroupLists(out, sources, sinks);
    out.rewind();
    std::vector<PatcherPortInfo> backSources, backSinks;
    check(decodeGroupLists(out, backSources, backSinks) == PatcherDecode_Done && out.isEnd(),
          "encoded group lists did not decode whole");
    check(backSources == sources && backSinks == sinks, "group lists decoded back as others");
}

struct Kept {
    std::vector<UINT8> bytes;
    UINT32 groupId;
};

// Reads every record; each lies inside the payload and the cursor moves on.
template <class Read>
std::vector<Kept> records(MemoryHolder& h, Frame const& f, Read read, RecordRead& last) {
    h.rewind();
    std::vector<Kept> kept;
    UINT8 const* const begin = h.getPointer();
    UINT8 const* const end = h.getEndPointer();
    for (;;) {
        UINT32 const at = h.tell();
        StreamRecord record;
        last = read(h, record);
        checkFrame(h, f);
        if (last != RecordRead::Record) break;
        check(h.tell() > at, "a record took no bytes");
        check(record.data >= begin && record.data <= end && UINT32(end - record.data) >= record.length,
              "a record's bytes lie outside its payload");
        kept.push_back({std::vector<UINT8>(record.data, record.data + record.length), record.groupId});
    }
    if (last == RecordRead::End) check(h.isEnd(), "records ended before the payload did");
    return kept;
}

// What a receiving port reads of a message of each kind.
UINT32 bytesReadFor(MIDIKind kind) {
    switch (kind) {
    case MIDIKind::NoteOff:
    case MIDIKind::NoteOn:
    case MIDIKind::PolyAfter:
    case MIDIKind::ControlChange:
    case MIDIKind::PitchBend: return 3;
    case MIDIKind::ProgramChange:
    case MIDIKind::AfterTouch: return 2;
    case MIDIKind::Unknown: return 0;
    default: return 1;
    }
}

void streamRecords(MemoryHolder& h, Frame const& f) {
    RecordRead last;
    std::vector<Kept> const kept = records(h, f, &readStreamRecord, last);
    MemoryHolder out = written();
    for (Kept const& k : kept) appendStreamRecord(out, k.bytes.data(), static_cast<UINT32>(k.bytes.size()));
    RecordRead again;
    Frame const outFrame{out.getSizeIncludeHeader(), out.getCapacity()};
    std::vector<Kept> const back = records(out, outFrame, &readStreamRecord, again);
    check(again == RecordRead::End, "written stream records did not read to their end");
    check(back.size() == kept.size(), "stream records read back as another number");
    for (std::size_t i = 0; i < kept.size(); ++i)
        check(back[i].bytes == kept[i].bytes, "a stream record read back as another");
}

void midiRecords(MemoryHolder& h, Frame const& f) {
    RecordRead last;
    std::vector<Kept> const kept = records(h, f, &readMIDIRecord, last);
    MemoryHolder out = written();
    for (Kept const& k : kept) {
        UINT8 const* m = k.bytes.empty() ? nullptr : k.bytes.data();
        UINT32 const n = static_cast<UINT32>(k.bytes.size());
        MIDIClass const c = classifyMIDIMessage(m, n);
        check(n >= bytesReadFor(c.kind), "a message shorter than its kind was classified as that kind");
        check(n > 0 || c.kind == MIDIKind::Unknown, "an empty message was given a kind");
        appendMIDIRecord(out, k.groupId, m, n);
    }
    RecordRead again;
    Frame const outFrame{out.getSizeIncludeHeader(), out.getCapacity()};
    std::vector<Kept> const back = records(out, outFrame, &readMIDIRecord, again);
    check(again == RecordRead::End, "written MIDI records did not read to their end");
    check(back.size() == kept.size(), "MIDI records read back as another number");
    for (std::size_t i = 0; i < kept.size(); ++i)
        check(back[i].bytes == kept[i].bytes && back[i].groupId == kept[i].groupId, "a MIDI record read back as another");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    UINT32 const n = static_cast<UINT32>(size - 1);
    MemoryHolder payload(data[0] & 1 ? EvtSrv_tollan::MemoryEndianReversed : EvtSrv_tollan::MemoryEndianDefault, n);
    payload.setUsed(n);
    if (n) std::memcpy(payload.getPointer(), data + 1, n);
    Frame const frame{payload.getSizeIncludeHeader(), payload.getCapacity()};

    groupNotice(payload, frame, true);
    groupNotice(payload, frame, false);
    groupLists(payload, frame);
    streamRecords(payload, frame);
    midiRecords(payload, frame);
    check(n == 0 || std::memcmp(payload.getPointer(), data + 1, n) == 0, "reading a payload changed its bytes");
    return 0;
}
