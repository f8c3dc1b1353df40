#pragma once
// Convert updaters of the user-wave blocks: TG records only (never a
// system-exclusive change). One block in the model stands for whichever part,
// element and key bank the wave model currently selects, so the records carry
// that selection: the part in the command word, element and key bank in the code.
#include "instrument/convert/TgTables.h"
#include "instrument/message/SendUpdaters.h"
#include "tollan_types.h"

namespace CMA_tollan {

class WaveParameterModel;

namespace wave_convert {

// The wave model that holds the block, or null.
WaveParameterModel* waveModelOf(ModelSrv_tollan::ModelPart* part);
// The wave model's current part; 0 without a wave model.
UINT32 currentPartOf(ModelSrv_tollan::ModelPart* part);

} // namespace wave_convert

// ---------------------------------------------------------------------------
// Code byte 0 is the current element.
class WaveCommonParam16ConvertUpdater
    : public UpdaterToSendTGInterface<unsigned short, 2, &tgiWaveCommonParam16Table> {
public:
    WaveCommonParam16ConvertUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer);
    ~WaveCommonParam16ConvertUpdater() override;

    // Nothing outside a wave model: the element would be unknown.
    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, unsigned short value,
                                UINT32 index) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
};

// ---------------------------------------------------------------------------
// Code bytes: current element, key bank high and low byte, the table code's last
// byte; data of the block's width (32-bit high byte first).
class WaveKeybankParam8ConvertUpdater
    : public UpdaterToSendTGInterface<unsigned char, 19, &tgiWaveKeybankParam8Table> {
public:
    WaveKeybankParam8ConvertUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer);
    ~WaveKeybankParam8ConvertUpdater() override;

    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, unsigned char value, UINT32 index) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
};

class WaveKeybankParam16ConvertUpdater
    : public UpdaterToSendTGInterface<unsigned short, 6, &tgiWaveKeybankParam16Table> {
public:
    WaveKeybankParam16ConvertUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer);
    ~WaveKeybankParam16ConvertUpdater() override;

    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, unsigned short value,
                                UINT32 index) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
};

class WaveKeybankParam32ConvertUpdater
    : public UpdaterToSendTGInterface<UINT32, 9, &tgiWaveKeybankParam32Table> {
public:
    WaveKeybankParam32ConvertUpdater(UpdaterAssistant* assistant, TGInterfaceBuffer* tgBuffer);
    ~WaveKeybankParam32ConvertUpdater() override;

    bool drawUpTgIParameterCode(ModelSrv_tollan::ModelPart* part, UINT32 value, UINT32 index) override;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart* part) override;
};

} // namespace CMA_tollan
