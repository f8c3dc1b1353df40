#pragma once
// Fields of a job event: each takes its own 4-byte slot, the value at the start of
// the slot. A reader reverses 16- and 32-bit values when the holder's byte-order
// mark is 1; a field missing from the holder reads as 0 and leaves the cursor at
// the end, so a short request never reads past what it holds.
#include "services/events/Convertor.h"
#include "services/events/MemoryHolder.h"

namespace CMA_tollan::jobpayload {

inline UINT8 readU8(EvtSrv_tollan::MemoryHolder& holder) {
    UINT8 v = 0;
    EvtSrv_tollan::Convertor::decodeBase<UINT8>(holder, v);
    return v;
}
inline UINT16 readU16(EvtSrv_tollan::MemoryHolder& holder) {
    UINT16 v = 0;
    EvtSrv_tollan::Convertor::decodeBase<UINT16>(holder, v);
    return v;
}
inline UINT32 readU32(EvtSrv_tollan::MemoryHolder& holder) {
    UINT32 v = 0;
    EvtSrv_tollan::Convertor::decodeBase<UINT32>(holder, v);
    return v;
}

inline void writeU8(EvtSrv_tollan::MemoryHolder& holder, UINT8 v) {
    EvtSrv_tollan::Convertor::encodeBase<UINT8>(holder, v);
}
inline void writeU16(EvtSrv_tollan::MemoryHolder& holder, UINT16 v) {
    EvtSrv_tollan::Convertor::encodeBase<UINT16>(holder, v);
}
inline void writeU32(EvtSrv_tollan::MemoryHolder& holder, UINT32 v) {
    EvtSrv_tollan::Convertor::encodeBase<UINT32>(holder, v);
}

} // namespace CMA_tollan::jobpayload
