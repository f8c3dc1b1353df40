#pragma once
// The receive tree of the instrument's own system-exclusive parameter messages,
// keyed by the three address bytes and built once from the address tables: the
// high byte picks a high node (state check) or a top-level operation handler, the
// mid byte a mid node, the low byte the handler. Parameter changes and requests are
// routed to the handler registered for their address; the handlers write the model
// or answer from it.
//
// The holder receives each message from its address on, with the number of bytes
// from the address high byte to the end of the message (F7 included), and reads
// nothing beyond them: a message too short for its address, or for the handler it
// reaches, answers 15.
#include "instrument/message/SysExAddressTable.h"
#include "instrument/receive/ReceiveBases.h"
#include "tollan_types.h"

#include <cstddef>
#include <map>
#include <memory>

namespace CMA_tollan {

class GeneralStateManagementTool;

class SystemExclusiveHolder {
public:
    // The state tool is handed to the mode-change handler only.
    explicit SystemExclusiveHolder(GeneralStateManagementTool* generalState);
    virtual ~SystemExclusiveHolder();

    SystemExclusiveHolder(SystemExclusiveHolder const&) = delete;
    SystemExclusiveHolder& operator=(SystemExclusiveHolder const&) = delete;

    // A parameter change (F0 43 1n 7F 03 aH aM aL data F7): address points at aH,
    // size counts the bytes from aH to F7. 1 or the handler's result; 15 without a
    // handler or when the data do not end where the handler expects; 25 when the
    // high node refuses the current state.
    UINT32 receivedParameterChange(ReceiveAssistant* assistant, const UINT8* address, UINT32 size);
    // A parameter request (F0 43 3n 7F 03 aH aM aL F7): as above; F7 must follow the
    // address directly.
    UINT32 receivedRequest(ReceiveAssistant* assistant, const UINT8* address, UINT32 size);

    // True when entry index of the table exists, starts with high and mid, and the
    // node has no child under its low byte yet.
    template <std::size_t N>
    static bool checkSysExTable(MIDIBase* node, UINT8 high, UINT8 mid, const SysExAddressTable<N>& table,
                                UINT32 index) {
        const unsigned char* entry = sysExAddressAt(table, index);
        return node && entry && entry[0] == high && entry[1] == mid && !node->isNext(entry[2]);
    }

    // The top-level node of a high byte, or null (inspection).
    MIDIBase* top(UINT8 high) const;
    UINT32 topSize() const { return static_cast<UINT32>(map_.size()); }

    // ---- builders: each adds its high node(s) ----
    void newSystem();
    void newNormalVoiceCommon();
    void newNormalVoiceElement1();
    void newNormalVoiceElement2();
    void newDrumVoiceCommon();
    void newDrumVoiceElement();
    void newMultiCommon();
    void newMultiPart();
    void newMultiPartAdditional();
    void newMultiAudioInPart();
    void newEditorCmmunication();

    // ---- registration: one handler per table entry that starts with high, mid ----
    void syspmCommonParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void syspmCommonParam16(MIDIBase* node, UINT8 high, UINT8 mid);
    void syspmSeqSetupParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void syspmMasterEqParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void syspmMasterEffParam16(MIDIBase* node, UINT8 high, UINT8 mid);
    void syspmMasterEffParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void syspmMicroTuningParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void syspmPartAudioInParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void syspmMicroTuningName(MIDIBase* node, UINT8 high, UINT8 mid);
    void syspmQuickSetupName(MIDIBase* node, UINT8 high, UINT8 mid);
    void syspmQuickSetupParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmCommonName(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmCommonParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmPartVoice(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmPartParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmPartAudioInParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmMasterEqParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmMasterEffParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmMasterEffParam16(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmReverbParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmReverbParam16(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmChorusParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmChorusParam16(MIDIBase* node, UINT8 high, UINT8 mid);
    void mltpmPartEqParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void vcepmCommonName(MIDIBase* node, UINT8 high, UINT8 mid);
    void vcepmCommonParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void vcepmInsEfParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void vcepmInsAParam16(MIDIBase* node, UINT8 high, UINT8 mid);
    void vcepmInsBParam16(MIDIBase* node, UINT8 high, UINT8 mid);
    void vcepmElementParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void vcepmElementParam16(MIDIBase* node, UINT8 high, UINT8 mid);
    void vcepmAuditionParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void vcepmAuditionParam16(MIDIBase* node, UINT8 high, UINT8 mid);
    void arppmCommonParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void arppmCommonParam16(MIDIBase* node, UINT8 high, UINT8 mid);
    void arppmPartParam8(MIDIBase* node, UINT8 high, UINT8 mid);
    void arppmPartParam16(MIDIBase* node, UINT8 high, UINT8 mid);

private:
    // Adds under the high byte unless it is taken.
    void insert(UINT8 high, std::unique_ptr<MIDIBase> node);

    std::map<UINT8, std::unique_ptr<MIDIBase>> map_;
    GeneralStateManagementTool* generalState_;
};

} // namespace CMA_tollan
