// Payloads of the state-machine protocol as a machine or the manager receives them:
// the first input byte picks the payload's byte order (bit 0), the rest is the
// payload, exactly as long as the peer made it. Each decoder reads it from the
// start: a state action, a registration (into a list that already holds states,
// as the manager keeps them), a registration reply. A refusal leaves what it would
// have filled as it was; what is accepted is encoded again and decodes to the same.
#include "FuzzSupport.h"

#include "services/events/EventDefs.h"
#include "services/events/MemoryHolder.h"
#include "services/statemachine/StateActionCodec.h"

#include <cstring>
#include <vector>

namespace {

using namespace StmcSrv_tollan;
using EvtSrv_tollan::MemoryHolder;
using tollan_fuzz::check;

// Taken once, before the first decoder runs, and shared by all three, so a size or capacity that
// one decoder changes shows up right after that decoder.
struct Frame {
    UINT32 end;
    UINT32 capacity;
};

// The cursor is counted from the start of the header, so its lowest legal value is the header
// size; standing exactly at the end is legal too, when everything was read.
void checkFrame(MemoryHolder const& h, Frame const& f) {
    check(h.getSizeIncludeHeader() == f.end, "a decoder changed the size of the payload it read");
    check(h.getCapacity() == f.capacity, "a decoder grew the payload it read");
    check(h.tell() >= EvtSrv_tollan::EventHeaderSize && h.tell() <= f.end, "cursor outside the payload");
}

// Takes no byte order from the input, so values decoded from a reversed payload must also survive
// a trip through a holder built without that choice.
MemoryHolder written() { return MemoryHolder(EvtSrv_tollan::EventPayloadSizeDefault); }

// Order counts: the same states in another sequence are not equal. The size test comes first and
// keeps b[i] in range.
bool sameSelectors(std::vector<StateSelector> const& a, std::vector<StateSelector> const& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].state != b[i].state || a[i].selector != b[i].selector) return false;
    return true;
}

void stateAction(MemoryHolder& h, Frame const& f) {
    h.rewind();
    StateActionPayload action;
    // Marker values set before decoding: a refusal must leave all three, so even a partly filled
    // action is noticed.
    action.id = 0x11111111u;
    action.state = 0x22222222u;
    action.flag = true;
    UINT32 const r = decodeStateAction(h, action);
    // Runs before the result is looked at, so refusals are held to the same frame as successes.
    checkFrame(h, f);
    if (r != StateDecode_Done) {
        check(r == StateDecode_Refused, "a state action answered an unknown result");
        check(action.id == 0x11111111u && action.state == 0x22222222u && action.flag,
              "a refused state action changed the action");
        return;
    }
    MemoryHolder out = written();
    encodeStateAction(out, action.id, action.state, action.flag);
    out.rewind();
    StateActionPayload back;
    // isEnd is asked only of the re-encoded copy; the input itself may carry bytes after the
    // action.
    check(decodeStateAction(out, back) == StateDecode_Done && out.isEnd(), "an encoded state action did not decode whole");
    check(back.id == action.id && back.state == action.state && back.flag == action.flag,
          "a state action decoded back as another");
}

void registration(MemoryHolder& h, Frame const& f) {
    h.rewind();
    std::vector<StateSelector> const held = {{7, 1}, {9, 6}};
    std::vector<StateSelector> states = held;
    // Read after the rewind and before decoding, because decoding moves the cursor.
    UINT32 const rest = h.getRestSize();
    UINT32 const r = decodeRegistration(h, states);
    checkFrame(h, f);
    if (r != StateDecode_Done) {
        check(r == StateDecode_Refused, "a registration answered an unknown result");
        check(sameSelectors(states, held), "a refused registration changed the states held");
        return;
    }
    // The size test must stay first: begin() + 2 is valid only with two or more states. The 2 is
    // the number of entries in held.
    check(states.size() >= held.size() && sameSelectors({states.begin(), states.begin() + 2}, held),
          "a registration changed the states held before it");
    std::vector<StateSelector> const added(states.begin() + 2, states.end());
    // A count of 4 bytes plus 8 per state, with up to 3 bytes of the last word allowed to be
    // missing. With rest 17, two states give 20 <= 20 and pass; with rest 16, 20 > 19 fails. The
    // 64-bit sum cannot wrap.
    check(4 + 8 * UINT64(added.size()) <= UINT64(rest) + 3, "a registration holds more states than its payload");
    MemoryHolder out = written();
    encodeRegistration(out, added);
    out.rewind();
    // Starts empty because decoding appends, so the result compares directly with added, without
    // the held states.
    std::vector<StateSelector> back;
    check(decodeRegistration(out, back) == StateDecode_Done && out.isEnd(), "an encoded registration did not decode whole");
    check(sameSelectors(back, added), "a registration decoded back as another");
}

void registerReply(MemoryHolder& h, Frame const& f) {
    h.rewind();
    UINT32 state = 0x33333333u;
    UINT32 phase = 0x44444444u;
    UINT32 const r = decodeRegisterReply(h, state, phase);
    checkFrame(h, f);
    if (r != StateDecode_Done) {
        check(r == StateDecode_Refused, "a registration reply answered an unknown result");
        check(state == 0x33333333u && phase == 0x44444444u, "a refused registration reply changed its values");
        return;
    }
    MemoryHolder out = written();
    encodeRegisterReply(out, state, phase);
    out.rewind();
    UINT32 backState = 0, backPhase = 0;
    check(decodeRegisterReply(out, backState, backPhase) == StateDecode_Done && out.isEnd(),
          "an encoded registration reply did not decode whole");
    check(backState == state && backPhase == phase, "a registration reply decoded back as another");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    // One byte is enough: n is then 0 and each decoder meets an empty payload.
    if (size < 1 || size > 1 << 20) return 0;
    UINT32 const n = static_cast<UINT32>(size - 1);
    MemoryHolder payload(data[0] & 1 ? EvtSrv_tollan::MemoryEndianReversed : EvtSrv_tollan::MemoryEndianDefault, n);
    payload.setUsed(n);
    if (n) std::memcpy(payload.getPointer(), data + 1, n);
    // Must follow setUsed, which settles the size recorded here.
    Frame const frame{payload.getSizeIncludeHeader(), payload.getCapacity()};

    stateAction(payload, frame);
    registration(payload, frame);
    registerReply(payload, frame);
    // Compared after all three decoders, so one that swapped bytes in place would be caught.
    check(n == 0 || std::memcmp(payload.getPointer(), data + 1, n) == 0, "reading a payload changed its bytes");
    return 0;
}
