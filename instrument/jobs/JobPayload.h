#pragma once
// Fields of a job event: each takes its own 4-byte slot, the value at the start of
// the slot. A reader reverses 16- and 32-bit values when the holder's byte-order
// mark is 1; a field missing from the holder reads as 0 and leaves the cursor at
// the end, so a short request never reads past what it holds.
#include "services/events/Convertor.h"
#include "services/events/MemoryHolder.h"
#include "tollan_types.h"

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

// The job events' payloads, one record per event, written by the client side and
// read by the jobs with the same functions. Each field takes its own slot, in the
// order of the record's members; read() reads exactly these fields.
namespace CMA_tollan::jobpayload {

// 11: the multi to store and whether its part voices go with it.
struct StoreMixRequest {
    UINT8 multi = 0;
    UINT8 withVoices = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU8(h, multi);
        writeU8(h, withVoices);
    }
    static StoreMixRequest read(EvtSrv_tollan::MemoryHolder& h) {
        StoreMixRequest r;
        r.multi = readU8(h);
        r.withVoices = readU8(h);
        return r;
    }
};

// 13: the bank and program a voice is stored to.
struct StoreVoiceRequest {
    UINT8 msb = 0;
    UINT8 lsb = 0;
    UINT8 program = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU8(h, msb);
        writeU8(h, lsb);
        writeU8(h, program);
    }
    static StoreVoiceRequest read(EvtSrv_tollan::MemoryHolder& h) {
        StoreVoiceRequest r;
        r.msb = readU8(h);
        r.lsb = readU8(h);
        r.program = readU8(h);
        return r;
    }
};

// 12: a multi part's voice stored to a bank and program.
struct StoreMixVoiceRequest {
    UINT32 part = 0;
    UINT8 msb = 0;
    UINT8 lsb = 0;
    UINT8 program = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU32(h, part);
        writeU8(h, msb);
        writeU8(h, lsb);
        writeU8(h, program);
    }
    static StoreMixVoiceRequest read(EvtSrv_tollan::MemoryHolder& h) {
        StoreMixVoiceRequest r;
        r.part = readU32(h);
        r.msb = readU8(h);
        r.lsb = readU8(h);
        r.program = readU8(h);
        return r;
    }
};

// 16: a multi content (type and number) into the live model.
struct ReflectMultiRequest {
    UINT32 contentType = 0;
    UINT32 number = 0;
    UINT8 flag = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU32(h, contentType);
        writeU32(h, number);
        writeU8(h, flag);
    }
    static ReflectMultiRequest read(EvtSrv_tollan::MemoryHolder& h) {
        ReflectMultiRequest r;
        r.contentType = readU32(h);
        r.number = readU32(h);
        r.flag = readU8(h);
        return r;
    }
};

// 17: a voice content into a part.
struct ReflectVoiceRequest {
    UINT32 contentsNumber = 0;
    UINT32 part = 0;
    UINT8 flag = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU32(h, contentsNumber);
        writeU32(h, part);
        writeU8(h, flag);
    }
    static ReflectVoiceRequest read(EvtSrv_tollan::MemoryHolder& h) {
        ReflectVoiceRequest r;
        r.contentsNumber = readU32(h);
        r.part = readU32(h);
        r.flag = readU8(h);
        return r;
    }
};

// 18: one element's waveform.
struct ReflectWaveformRequest {
    UINT32 part = 0;
    UINT32 element = 0;
    UINT16 waveNumber = 0;
    UINT8 waveSelect = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU32(h, part);
        writeU32(h, element);
        writeU16(h, waveNumber);
        writeU8(h, waveSelect);
    }
    static ReflectWaveformRequest read(EvtSrv_tollan::MemoryHolder& h) {
        ReflectWaveformRequest r;
        r.part = readU32(h);
        r.element = readU32(h);
        r.waveNumber = readU16(h);
        r.waveSelect = readU8(h);
        return r;
    }
};

// 19: the multi shown as a store's destination.
struct ReflectMultiAtPreStoreRequest {
    UINT32 number = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const { writeU32(h, number); }
    static ReflectMultiAtPreStoreRequest read(EvtSrv_tollan::MemoryHolder& h) {
        ReflectMultiAtPreStoreRequest r;
        r.number = readU32(h);
        return r;
    }
};

// 20: the voice at a store's destination into a part; the last slot is written
// as 1 and not read.
struct ReflectVoiceAtPreStoreRequest {
    UINT8 msb = 0;
    UINT8 lsb = 0;
    UINT8 program = 0;
    UINT32 part = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU8(h, msb);
        writeU8(h, lsb);
        writeU8(h, program);
        writeU32(h, part);
        writeU8(h, 1);
    }
    static ReflectVoiceAtPreStoreRequest read(EvtSrv_tollan::MemoryHolder& h) {
        ReflectVoiceAtPreStoreRequest r;
        r.msb = readU8(h);
        r.lsb = readU8(h);
        r.program = readU8(h);
        r.part = readU32(h);
        return r;
    }
};

// 25 and 27: a multi's common block (27 carries flag A only).
struct ReflectMultiCommonRequest {
    UINT32 number = 0;
    UINT8 flagA = 0;
    UINT8 flagB = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU32(h, number);
        writeU8(h, flagA);
        writeU8(h, flagB);
    }
    static ReflectMultiCommonRequest read(EvtSrv_tollan::MemoryHolder& h) {
        ReflectMultiCommonRequest r;
        r.number = readU32(h);
        r.flagA = readU8(h);
        r.flagB = readU8(h);
        return r;
    }
};

struct ReflectDemoCommonRequest {
    UINT32 number = 0;
    UINT8 flag = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU32(h, number);
        writeU8(h, flag);
    }
    static ReflectDemoCommonRequest read(EvtSrv_tollan::MemoryHolder& h) {
        ReflectDemoCommonRequest r;
        r.number = readU32(h);
        r.flag = readU8(h);
        return r;
    }
};

// 26: one multi part's block.
struct ReflectMultiPartRequest {
    UINT8 part = 0;
    UINT8 flag = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU8(h, part);
        writeU8(h, flag);
    }
    static ReflectMultiPartRequest read(EvtSrv_tollan::MemoryHolder& h) {
        ReflectMultiPartRequest r;
        r.part = readU8(h);
        r.flag = readU8(h);
        return r;
    }
};

// 28: one demo part's block.
struct ReflectDemoPartRequest {
    UINT8 part = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const { writeU8(h, part); }
    static ReflectDemoPartRequest read(EvtSrv_tollan::MemoryHolder& h) {
        ReflectDemoPartRequest r;
        r.part = readU8(h);
        return r;
    }
};

// 30 and 32: the multi compare switch (1 begin or set up, 0 end or cancel).
struct MultiCompareRequest {
    UINT8 on = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const { writeU8(h, on); }
    static MultiCompareRequest read(EvtSrv_tollan::MemoryHolder& h) {
        MultiCompareRequest r;
        r.on = readU8(h);
        return r;
    }
};

// 31 and 33: the voice compare switch of a part.
struct VoiceCompareRequest {
    UINT8 on = 0;
    UINT32 part = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU8(h, on);
        writeU32(h, part);
    }
    static VoiceCompareRequest read(EvtSrv_tollan::MemoryHolder& h) {
        VoiceCompareRequest r;
        r.on = readU8(h);
        r.part = readU32(h);
        return r;
    }
};

// 40: which voice a stored multi's part uses; answered by one u32.
struct VoiceNumberOfMultiPartRequest {
    UINT32 contentType = 0;
    UINT32 multi = 0;
    UINT32 part = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU32(h, contentType);
        writeU32(h, multi);
        writeU32(h, part);
    }
    static VoiceNumberOfMultiPartRequest read(EvtSrv_tollan::MemoryHolder& h) {
        VoiceNumberOfMultiPartRequest r;
        r.contentType = readU32(h);
        r.multi = readU32(h);
        r.part = readU32(h);
        return r;
    }
};

// 80: a normal voice initialised.
struct VoiceInitNormalRequest {
    UINT8 all = 0;
    UINT8 wave = 0;
    UINT8 common = 0;
    UINT8 elementMask = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU8(h, all);
        writeU8(h, wave);
        writeU8(h, common);
        writeU8(h, elementMask);
    }
    static VoiceInitNormalRequest read(EvtSrv_tollan::MemoryHolder& h) {
        VoiceInitNormalRequest r;
        r.all = readU8(h);
        r.wave = readU8(h);
        r.common = readU8(h);
        r.elementMask = readU8(h);
        return r;
    }
};

// 81: a drum voice initialised.
struct VoiceInitDrumRequest {
    UINT8 all = 0;
    UINT8 wave = 0;
    UINT8 common = 0;
    UINT8 keyFlag = 0;
    UINT8 key = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU8(h, all);
        writeU8(h, wave);
        writeU8(h, common);
        writeU8(h, keyFlag);
        writeU8(h, key);
    }
    static VoiceInitDrumRequest read(EvtSrv_tollan::MemoryHolder& h) {
        VoiceInitDrumRequest r;
        r.all = readU8(h);
        r.wave = readU8(h);
        r.common = readU8(h);
        r.keyFlag = readU8(h);
        r.key = readU8(h);
        return r;
    }
};

// 90: a multi initialised; bit p of the part mask is part p, bit 0 of the audio
// mask the analog input, bit 1 the network input.
struct MixInitRequest {
    UINT8 all = 0;
    UINT8 gm = 0;
    UINT8 common = 0;
    UINT16 partMask = 0;
    UINT8 audioMask = 0;
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        writeU8(h, all);
        writeU8(h, gm);
        writeU8(h, common);
        writeU16(h, partMask);
        writeU8(h, audioMask);
    }
    static MixInitRequest read(EvtSrv_tollan::MemoryHolder& h) {
        MixInitRequest r;
        r.all = readU8(h);
        r.gm = readU8(h);
        r.common = readU8(h);
        r.partMask = readU16(h);
        r.audioMask = readU8(h);
        return r;
    }
};

// 0 to 3: the three counts behind the result slot of a model-information reply.
struct ModelInfoReply {
    UINT32 values[3] = {0, 0, 0};
    void write(EvtSrv_tollan::MemoryHolder& h) const {
        for (UINT32 v : values)
            writeU32(h, v);
    }
    // From the holder's cursor; false (values untouched) when the three are not all there.
    bool read(EvtSrv_tollan::MemoryHolder& h) {
        if (h.getRestSize() < 12) return false;
        for (UINT32& v : values)
            v = readU32(h);
        return true;
    }
};

// The job result in the first byte of the reply's first slot; the slot is made
// (zeroed) when the reply does not have it yet, and whatever follows it is kept.
inline void writeResult(EvtSrv_tollan::MemoryHolder& reply, UINT32 result) {
    if (reply.getSizeIncludeHeader() < EvtSrv_tollan::EventHeaderSize + 4) {
        reply.clear();
        writeU32(reply, 0);
    }
    *reply.convertToPointer(EvtSrv_tollan::EventHeaderSize) = static_cast<UINT8>(result);
}
// Reads the result slot from the start of the reply and leaves the cursor behind
// it; an empty reply reads 0.
inline UINT8 readResult(EvtSrv_tollan::MemoryHolder& reply) {
    reply.rewind();
    return readU8(reply);
}

} // namespace CMA_tollan::jobpayload
