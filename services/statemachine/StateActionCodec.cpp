/*
 * Turns the values that state machines and their manager exchange into holder bytes and back. Each
 * encoder and its decoder handle the same fields in the same order, so a change to one has to be
 * made in the other as well. The decoders measure the bytes left before they read the fields, and
 * a refused payload leaves the output arguments untouched.
 */
#include "services/statemachine/StateActionCodec.h"

#include "services/events/Convertor.h"

#include <cstring>

namespace StmcSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {
// The sizes count a full slot for the one-byte fields too, so an action takes 12 bytes and a
// selector entry 8. The length checks below depend on these numbers matching what Convertor reads.
constexpr UINT32 SlotSize = 4;
constexpr UINT32 ActionSize = 3 * SlotSize;
constexpr UINT32 SelectorSize = 2 * SlotSize;
} // namespace

void encodeStateAction(MemoryHolder& holder, UINT32 id, UINT32 state, bool flag) {
    Convertor::encode(holder, id);
    Convertor::encode(holder, state);
    Convertor::encode(holder, static_cast<UINT8>(flag ? 1 : 0));
}

UINT32 decodeStateAction(MemoryHolder& holder, StateActionPayload& out) {
    if (holder.getRestSize() < ActionSize) return StateDecode_Refused;
    UINT8 flag = 0;
    Convertor::decode(holder, out.id);
    Convertor::decode(holder, out.state);
    Convertor::decode(holder, flag);
    out.flag = flag != 0;
    return StateDecode_Done;
}

void encodeRegistration(MemoryHolder& holder, std::vector<StateSelector> const& states) {
    Convertor::encode(holder, static_cast<UINT32>(states.size()));
    for (auto const& s : states) {
        Convertor::encode(holder, s.state);
        Convertor::encode(holder, s.selector);
    }
}

UINT32 decodeRegistration(MemoryHolder& holder, std::vector<StateSelector>& out) {
    if (holder.getRestSize() < SlotSize) return StateDecode_Refused;
    UINT32 count = 0;
    Convertor::decode(holder, count);
    // The count must fit the bytes that follow; checked by division to avoid overflow.
    if (count > holder.getRestSize() / SelectorSize) return StateDecode_Refused;
    // Twenty bytes after the count leave room for 20 / 8 = 2 entries, so a count of 3 does not get
    // this far. Entries are appended to whatever out already holds.
    out.reserve(out.size() + count);
    for (UINT32 i = 0; i < count; ++i) {
        StateSelector s;
        Convertor::decode(holder, s.state);
        Convertor::decode(holder, s.selector);
        out.push_back(s);
    }
    return StateDecode_Done;
}

void encodeRegisterReply(MemoryHolder& holder, UINT32 state, UINT32 phase) {
    Convertor::encode(holder, state);
    Convertor::encode(holder, phase);
}

UINT32 decodeRegisterReply(MemoryHolder& holder, UINT32& state, UINT32& phase) {
    if (holder.getRestSize() < 2 * SlotSize) return StateDecode_Refused;
    Convertor::decode(holder, state);
    Convertor::decode(holder, phase);
    return StateDecode_Done;
}

void encodeDebugName(MemoryHolder& holder, char const* name) {
    // strlen must not be given null, so a missing name is replaced first.
    char const* text = name ? name : "";
    Convertor::encode(holder, text, static_cast<UINT32>(std::strlen(text)));
}

} // namespace StmcSrv_tollan
