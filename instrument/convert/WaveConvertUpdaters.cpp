/*
 * Turns a change in a user-wave block into one tone generator record addressed by the wave model's
 * current selection. Each updater looks up the code for the changed index in its own table, and
 * the helpers climb from the changed block to the model root to find that selection. The draw
 * methods append the record to the shared buffer, while the command option supplies the part.
 * Nothing of the selection is cached here, so it has to stay the same across both calls for a
 * record to address one consistent target.
 */
#include "instrument/convert/WaveConvertUpdaters.h"

#include "instrument/model/WaveParameterModel.h"

namespace CMA_tollan {

namespace wave_convert {

// The cast is checked at run time, so a null part, a null root or a root of another model type all
// come back as null. The caller borrows the pointer and does not own it.
WaveParameterModel* waveModelOf(ModelSrv_tollan::ModelPart* part) {
    return part ? dynamic_cast<WaveParameterModel*>(part->getRoot()) : nullptr;
}

// The fallback value alone does not tell a caller that the model was missing; the draw methods
// test for that themselves and return false.
UINT32 currentPartOf(ModelSrv_tollan::ModelPart* part) {
    WaveParameterModel* wave = waveModelOf(part);
    return wave ? wave->getCurrentPart() : 0;
}

} // namespace wave_convert

namespace {

// Appends the key-bank record of the current element and key bank.
template <class V>
bool waveConvertDrawUpKeybank(TGInterfaceBuffer* buffer, const unsigned char* code,
                              ModelSrv_tollan::ModelPart* part, V value) {
    WaveParameterModel* wave = wave_convert::waveModelOf(part);
    // All three checks come before the append, so a false return leaves the buffer untouched.
    if (!buffer || !code || !wave) return false;
    UINT8 const element = wave->getCurrentElement();
    UINT16 const keybank = wave->getCurrentKeybank();
    // The 16-bit key bank is split over two code bytes: 300 (0x012C) gives 0x01, then 0x2C. Only
    // byte 3 of the table code is used, as the selection takes the place of bytes 0 to 2. The
    // value keeps its type V up to this call, so nothing is narrowed on the way.
    buffer->addParameInterface(element, static_cast<unsigned char>(keybank >> 8),
                               static_cast<unsigned char>(keybank & 0xFF), code[3], value);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

WaveCommonParam16ConvertUpdater::WaveCommonParam16ConvertUpdater(UpdaterAssistant* assistant,
                                                                 TGInterfaceBuffer* tgBuffer)
    : UpdaterToSendTGInterface(assistant, tgBuffer) {}

WaveCommonParam16ConvertUpdater::~WaveCommonParam16ConvertUpdater() = default;

bool WaveCommonParam16ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part,
                                                             unsigned short value, UINT32 index) {
    const unsigned char* code = tgiWaveCommonParam16Table.code(index);
    WaveParameterModel* wave = wave_convert::waveModelOf(part);
    if (!tgBuffer_ || !code || !wave) return false;
    // Unlike the key-bank records, this one keeps table bytes 1 to 3, and no key bank goes into
    // it.
    tgBuffer_->addParameInterface(wave->getCurrentElement(), code[1], code[2], code[3], value);
    return true;
}

UINT32 WaveCommonParam16ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return wave_convert::currentPartOf(part);
}

// ---------------------------------------------------------------------------

WaveKeybankParam8ConvertUpdater::WaveKeybankParam8ConvertUpdater(UpdaterAssistant* assistant,
                                                                 TGInterfaceBuffer* tgBuffer)
    : UpdaterToSendTGInterface(assistant, tgBuffer) {}

WaveKeybankParam8ConvertUpdater::~WaveKeybankParam8ConvertUpdater() = default;

bool WaveKeybankParam8ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part,
                                                             unsigned char value, UINT32 index) {
    return waveConvertDrawUpKeybank(tgBuffer_, tgiWaveKeybankParam8Table.code(index), part, value);
}

UINT32 WaveKeybankParam8ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return wave_convert::currentPartOf(part);
}

WaveKeybankParam16ConvertUpdater::WaveKeybankParam16ConvertUpdater(UpdaterAssistant* assistant,
                                                                   TGInterfaceBuffer* tgBuffer)
    : UpdaterToSendTGInterface(assistant, tgBuffer) {}

WaveKeybankParam16ConvertUpdater::~WaveKeybankParam16ConvertUpdater() = default;

bool WaveKeybankParam16ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part,
                                                              unsigned short value, UINT32 index) {
    return waveConvertDrawUpKeybank(tgBuffer_, tgiWaveKeybankParam16Table.code(index), part, value);
}

UINT32 WaveKeybankParam16ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return wave_convert::currentPartOf(part);
}

WaveKeybankParam32ConvertUpdater::WaveKeybankParam32ConvertUpdater(UpdaterAssistant* assistant,
                                                                   TGInterfaceBuffer* tgBuffer)
    : UpdaterToSendTGInterface(assistant, tgBuffer) {}

WaveKeybankParam32ConvertUpdater::~WaveKeybankParam32ConvertUpdater() = default;

bool WaveKeybankParam32ConvertUpdater::drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, UINT32 value,
                                                              UINT32 index) {
    // The table has to be the one for this width, since its byte 3 is what tells apart parameters
    // of the same element and key bank.
    return waveConvertDrawUpKeybank(tgBuffer_, tgiWaveKeybankParam32Table.code(index), part, value);
}

UINT32 WaveKeybankParam32ConvertUpdater::tgCommandOption(ModelSrv_tollan::ModelPart* part) {
    return wave_convert::currentPartOf(part);
}

} // namespace CMA_tollan
