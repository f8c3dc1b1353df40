// Whole parameter blocks through the object: the multi, a multi part, the
// arpeggio and its parts, a voice; and the operations that return parameters to
// their defaults.
//
// Each operation holds the API mutex for its whole run: the receive stage writes
// the same nodes under it, and the flags a block write clears are then off for
// that write alone, never for a change the instrument makes meanwhile.
#include "console/VornIMemAPI.h"

#include "console/VornAssistant.h"
#include "framework/memapi/ApiMutexScope.h"

#include <cstring>

namespace {

constexpr int kBlockPartSum = 16;
// The part parameters a multi part takes from its voice (kMultiPartParam8).
constexpr short kBlockMultiPart = 47;
// Parameter numbers in image order, four bytes apiece, so a position here fixes the byte offset:
// parameter 9 is third and sits at offset 8. Get and set share the table; reordering it changes
// the layout of the image.
constexpr short kBlockMultiWithVoice[18] = {3, 8, 9, 18, 21, 22, 23, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54};
// 72 bytes. The 18 is repeated in the table and in both loops, and they must change together.
constexpr int kBlockMultiWithVoiceSize = 18 * 4;
constexpr unsigned int kBlockAllDirty = 0xFFFFFFFFu;

// Accepts 0 to 15. Callers test it before the part is handed on.
bool blockPart(int part) {
    return part >= 0 && part < kBlockPartSum;
}

// A get: the array takes the node's size and its image. The model leaves the
// padding between its nodes unwritten: zeros there, not what the array held.
template <class Read> HRESULT blockGet(QByteArray& data, UINT32 size, Read const& read) {
    // A size of 0 fails before the array is touched. If the read itself fails, the array has
    // already been resized and cleared, so its old contents are gone.
    if (size == 0) return E_FAIL;
    data.fill('\0', static_cast<qsizetype>(size));
    return read(data.data()) ? S_OK : E_FAIL;
}

// A set: only an image of the node's size is written.
template <class Write> HRESULT blockSet(const QByteArray& data, UINT32 size, Write const& write) {
    // A short or long image is refused before the write starts, so the size check never leaves a
    // block half written.
    if (size == 0 || data.size() != static_cast<qsizetype>(size)) return E_FAIL;
    return write(data.constData()) ? S_OK : E_FAIL;
}

} // namespace

// The lock comes before the assistant is fetched and lasts until the block is copied. The other
// block operations that go through the assistant follow the same order.
HRESULT VornIMemAPI_tollan::MAPI_getMultiParam(QByteArray& data) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a) return E_FAIL;
    return blockGet(data, a->multiBlockSize(), [&](void* b) { return a->readMultiBlock(b); });
}

HRESULT VornIMemAPI_tollan::MAPI_setMultiParam(QByteArray& data) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a) return E_FAIL;
    return blockSet(data, a->multiBlockSize(), [&](const void* b) { return a->writeMultiBlock(b); });
}

HRESULT VornIMemAPI_tollan::MAPI_getMultiPartParam(QByteArray& data, int part) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a || !blockPart(part)) return E_FAIL;
    return blockGet(data, a->multiPartBlockSize(), [&](void* b) { return a->readMultiPartBlock(b, part); });
}

HRESULT VornIMemAPI_tollan::MAPI_setMultiPartParam(QByteArray& data, int part) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a || !blockPart(part)) return E_FAIL;
    return blockSet(data, a->multiPartBlockSize(), [&](const void* b) { return a->writeMultiPartBlock(b, part); });
}

// Built value by value through MAPI_getIndParam instead of from a node image, so no assistant is
// needed here. The return value reflects the part check alone.
HRESULT VornIMemAPI_tollan::MAPI_getMultiWithVoiceParam(QByteArray& data, int part) {
    ApiMutexScope lock(m_apiMutex.get());
    if (!blockPart(part)) return E_FAIL;
    // The new bytes need no clearing, since the loop fills the whole array: the last value starts
    // at 17 * 4 = 68 and ends at 72.
    data.resize(kBlockMultiWithVoiceSize);
    for (int i = 0; i < 18; ++i) {
        SINT32 result = 0;
        SINT32 const value =
            MAPI_getIndParam(kBlockMultiPart, kBlockMultiWithVoice[i], static_cast<short>(part), false, &result);
        // Copied bytewise because the array's data need not be aligned for a SINT32; the byte
        // order is the machine's own.
        std::memcpy(data.data() + i * 4, &value, 4);
    }
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_setMultiWithVoiceParam(QByteArray& data, int part) {
    ApiMutexScope lock(m_apiMutex.get());
    // The exact size is needed before the loop, which reads up to byte 72 without further checks.
    if (!blockPart(part) || data.size() != kBlockMultiWithVoiceSize) return E_FAIL;
    for (int i = 0; i < 18; ++i) {
        SINT32 value = 0;
        std::memcpy(&value, data.constData() + i * 4, 4);
        // Each value takes the ordinary single-parameter path, with every bit of the dirty mask
        // set.
        MAPI_setIndParam(kBlockMultiPart, kBlockMultiWithVoice[i], static_cast<short>(part), value, kBlockAllDirty,
                         IMemAPI::EPostAction_Default);
    }
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getArpeggioParam(QByteArray& data) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a) return E_FAIL;
    return blockGet(data, a->arpeggioBlockSize(), [&](void* b) { return a->readArpeggioBlock(b); });
}

HRESULT VornIMemAPI_tollan::MAPI_setArpeggioParam(QByteArray& data) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a) return E_FAIL;
    // No voice follows the arpeggio types while the whole block is written.
    m_arpeggioLink = false;
    // The result is held in a local so that the link is back on before returning, also when the
    // size is refused.
    HRESULT const r = blockSet(data, a->arpeggioBlockSize(), [&](const void* b) { return a->writeArpeggioBlock(b); });
    m_arpeggioLink = true;
    return r;
}

HRESULT VornIMemAPI_tollan::MAPI_getArpeggioPartParam(QByteArray& data, int part) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a || !blockPart(part)) return E_FAIL;
    return blockGet(data, a->arpeggioPartBlockSize(), [&](void* b) { return a->readArpeggioPartBlock(b, part); });
}

HRESULT VornIMemAPI_tollan::MAPI_setArpeggioPartParam(QByteArray& data, int part) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a || !blockPart(part)) return E_FAIL;
    // Off for the same reason as in the whole arpeggio block, here around the write of one part.
    m_arpeggioLink = false;
    HRESULT const r = blockSet(data, a->arpeggioPartBlockSize(),
                               [&](const void* b) { return a->writeArpeggioPartBlock(b, part); });
    m_arpeggioLink = true;
    return r;
}

HRESULT VornIMemAPI_tollan::MAPI_getArpeggioPartFlag(QByteArray& data, int part) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a || !blockPart(part)) return E_FAIL;
    return blockGet(data, a->arpeggioPartFlagBlockSize(),
                    [&](void* b) { return a->readArpeggioPartFlagBlock(b, part); });
}

// Unlike the two arpeggio writes above, this one leaves the arpeggio link as it is.
HRESULT VornIMemAPI_tollan::MAPI_setArpeggioPartFlag(QByteArray& data, int part) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a || !blockPart(part)) return E_FAIL;
    return blockSet(data, a->arpeggioPartFlagBlockSize(),
                    [&](const void* b) { return a->writeArpeggioPartFlagBlock(b, part); });
}

HRESULT VornIMemAPI_tollan::MAPI_getVoiceParam(QByteArray& data, int part) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a || !blockPart(part)) return E_FAIL;
    return blockGet(data, a->voiceBlockSize(), [&](void* b) { return a->readVoiceBlock(b, part); });
}

HRESULT VornIMemAPI_tollan::MAPI_setVoiceParam(QByteArray& data, int part) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    if (!a || !blockPart(part)) return E_FAIL;
    // A whole voice: its effect types notify as any other value.
    m_typeChangeSignalling = false;
    // The flag must be cleared before this write and set again after it, whether or not the image
    // is accepted.
    HRESULT const r = blockSet(data, a->voiceBlockSize(), [&](const void* b) { return a->writeVoiceBlock(b, part); });
    m_typeChangeSignalling = true;
    return r;
}

// Waits for a block write running on another thread, so the flag can't change in the middle of it.
void VornIMemAPI_tollan::setTypeChangeSignalling(bool on) {
    ApiMutexScope lock(m_apiMutex.get());
    m_typeChangeSignalling = on;
}

void VornIMemAPI_tollan::setArpeggioLink(bool on) {
    ApiMutexScope lock(m_apiMutex.get());
    m_arpeggioLink = on;
}

// Under the mutex, so another thread doesn't see the value a block write sets for its own
// duration.
bool VornIMemAPI_tollan::typeChangeSignalling() const {
    ApiMutexScope lock(m_apiMutex.get());
    return m_typeChangeSignalling;
}

bool VornIMemAPI_tollan::arpeggioLink() const {
    ApiMutexScope lock(m_apiMutex.get());
    return m_arpeggioLink;
}

// Looks up the default for this block, parameter and part, then writes it like an ordinary change.
HRESULT VornIMemAPI_tollan::MAPI_initializeIndParam(short block, short parameter, short part) {
    int const value = MAPI_getIndParamDefault(block, parameter, part, false, nullptr);
    return MAPI_setIndParam(block, parameter, part, value, kBlockAllDirty, IMemAPI::EPostAction_Default);
}

// Answers 0 when there is no assistant; otherwise the assistant's own result is passed on.
int VornIMemAPI_tollan::MAPI_initializeMicroTuning() {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    return a ? a->initializeMicroTuning() : 0;
}

int VornIMemAPI_tollan::MAPI_initializeMicroTuning(int number) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* a = vornAssistant();
    return a ? a->initializeMicroTuning(number) : 0;
}

// Resets parameters 11 to 23 of block 1, at part 0. A failure doesn't stop the loop, and the first
// one is returned: if 12 and 15 fail, the caller gets the code from 12.
HRESULT VornIMemAPI_tollan::MAPI_initializeControllerAssign() {
    HRESULT result = S_OK;
    for (short n = 11; n <= 23; ++n) {
        HRESULT const r = MAPI_initializeIndParam(1, n, 0);
        if (FAILED(r) && SUCCEEDED(result)) result = r;
    }
    return result;
}

// Writes a fixed 0 to parameters 1 to 3 of block 13 without asking for their defaults. Failures
// are gathered as above.
HRESULT VornIMemAPI_tollan::MAPI_initializeEffectBypass() {
    HRESULT result = S_OK;
    for (short n = 1; n <= 3; ++n) {
        HRESULT const r = MAPI_setIndParam(13, n, 0, 0, kBlockAllDirty, IMemAPI::EPostAction_Default);
        if (FAILED(r) && SUCCEEDED(result)) result = r;
    }
    return result;
}

// Maps sf 0 to 4 onto parameters 1 to 5 of block 54, so sf 2 gives parameter 3.
HRESULT VornIMemAPI_tollan::MAPI_getArpeggioAssignTypeParam(unsigned sf, short* block, short* parameter) {
    if (!block || !parameter) return E_FAIL;
    *block = 54;
    // By now the block is already written; a larger sf fails with the parameter untouched. A
    // negative number turned unsigned is large and ends here too.
    if (sf > 4) return E_FAIL;
    *parameter = static_cast<short>(sf + 1);
    return S_OK;
}
