#pragma once
// The channel-message receiver on the live core model: every model at its
// initial values, a plain assistant that forwards its control changes to the
// receiver, the send tools and the recording bridge of the convert tests, and
// small readers and writers of the values the receiver touches.
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/TgMidiCommand.h"
#include "ReceiveTestStates.h"
#include "instrument/convert/tests/ConvertTestSupport.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/ChannelMessageReceiver.h"
#include "instrument/receive/ControlChangeHandlers.h"
#include "services/model/ModelUpdater.h"

#include <memory>
#include <ostream>
#include <vector>

namespace cma_receive_test {



// A tone-generator hand-over as the recording bridge keeps it: the command word
// and the first three bytes (a MIDI message).
struct TgCommand {
    UINT32 command;
    UINT8 status;
    UINT8 data1;
    UINT8 data2;
    bool operator==(TgCommand const&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, TgCommand const& c) {
    return os << std::hex << "{0x" << c.command << ", 0x" << int(c.status) << ", 0x" << int(c.data1) << ", 0x"
              << int(c.data2) << "}" << std::dec;
}

// Every update a block hands its updaters, with the group and the action status
// of the moment.
class UpdateRecorder : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    struct Call {
        UINT32 index;
        UINT8 value;
        UINT32 group;
        bool fromControlChange;
    };

    UpdateRecorder(CMA_tollan::GroupIdManagementTool* group = nullptr,
                   CMA_tollan::ActionStateManagementTool* action = nullptr)
        : group_(group), action_(action) {}

    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart*, UINT8 const& value, UINT32 index) override {
        calls.push_back({index, value, group_ ? group_->current() : 0,
                         action_ && action_->check(CMA_tollan::ActionStatus_Execut_AsgnValFromCC)});
    }
    std::vector<UINT32> indexes() const {
        std::vector<UINT32> v;
        for (auto const& c : calls)
            v.push_back(c.index);
        return v;
    }

    std::vector<Call> calls;

private:
    CMA_tollan::GroupIdManagementTool* group_;
    CMA_tollan::ActionStateManagementTool* action_;
};

// The live models at their initial values.
struct LiveModels {
    explicit LiveModels(UINT32 state) : side(state) {
        side.core.multi()->initialize(false);
        side.core.voice()->initialize();
        side.core.arpeggio()->initialize(false, false, true);
        side.setDeviceSetting(16);
    }

    CMA_tollan::MultiParameterModel& multi() { return *side.core.multi(); }
    CMA_tollan::SystemParameterModel& system() { return *side.core.system(); }
    CMA_tollan::ArpeggioParameterModel& arpeggio() { return *side.core.arpeggio(); }
    CMA_tollan::AdditionalParameterModel& additional() { return *side.core.additional(); }

    CMA_tollan::ModelParams<UINT8>& partBlock(UINT32 part) { return multi().parts[part].param8; }
    CMA_tollan::ModelParams<UINT8>& partVoice(UINT32 part) { return multi().parts[part].voice; }
    CMA_tollan::ModelParams<UINT8>& voiceBlock(UINT32 part) { return side.core.voice(part)->common.param8; }
    CMA_tollan::ModelParams<UINT8>& systemBlock() { return system().system.param8; }
    CMA_tollan::ModelParams<UINT8>& asgnSwBlock(UINT32 part) {
        return additional().asgnSw.parts[part].param8;
    }
    CMA_tollan::ModelParams<UINT8>& arpCommonBlock() { return arpeggio().common.param8; }
    CMA_tollan::ModelParams<UINT8>& arpPartBlock(UINT32 part) { return arpeggio().parts[part].param8; }
    CMA_tollan::ModelParams<UINT8>& multiCommonBlock() { return multi().common.param8; }
    CMA_tollan::ModelParams<UINT8>& additionalMultiBlock() { return additional().multi.param8; }

    static UINT8 read(CMA_tollan::ModelParams<UINT8>& block, UINT32 index) {
        UINT8 v = 0xEE;
        block.get(v, index, false);
        return v;
    }
    static void write(CMA_tollan::ModelParams<UINT8>& block, UINT32 index, UINT8 value) {
        block.set(value, index, true);
    }

    UINT8 part8(UINT32 part, UINT32 index) { return read(partBlock(part), index); }
    UINT8 voice8(UINT32 part, UINT32 index) { return read(voiceBlock(part), index); }
    UINT8 system8(UINT32 index) { return read(systemBlock(), index); }
    void setPart8(UINT32 part, UINT32 index, UINT8 v) { write(partBlock(part), index, v); }
    void setVoice8(UINT32 part, UINT32 index, UINT8 v) { write(voiceBlock(part), index, v); }
    void setSystem8(UINT32 index, UINT8 v) { write(systemBlock(), index, v); }
    void setChangeDisturb(UINT8 v) { write(additionalMultiBlock(), 8, v); }
    void setMode(UINT32 mode) { side.setMode(mode); }

    // Tone-generator hand-overs so far.
    std::vector<TgCommand> tg() const {
        std::vector<TgCommand> out;
        for (Sent const& s : side.bridge.log)
            if (s.kind == SentKind::Tg && s.bytes.size() >= 3)
                out.push_back({s.word, s.bytes[0], s.bytes[1], s.bytes[2]});
        return out;
    }
    void clearLog() { side.bridge.log.clear(); }

    cma_convert_test::ConvertSide side;
};

// The receiver as the assistant will hold it: built on the live models, and
// the assistant's control changes forwarded to it.
struct ReceiveSide : LiveModels {
    explicit ReceiveSide(UINT32 state = Multi) : LiveModels(state) {
        assistant.setSendMessageTools(&side.tools);
    }

    UINT32 cc(unsigned char control, unsigned char value, unsigned char part,
              UINT32 group = CMA_tollan::GroupId_Edit) {
        return receiver->receiveControlChange(control, value, group, part);
    }
    // One table entry, as the receiver calls it.
    UINT32 entry(unsigned char control, unsigned char value, unsigned char part,
                 unsigned char group = CMA_tollan::GroupId_Edit) {
        return CMA_tollan::convertControlChangeToModel[control](value, group, part, receiver.get());
    }

    CMA_tollan::UpdaterAssistant assistant{side.group,  side.action, &side.device,
                                           &side.state, &side.core,  &side.bridge};
    std::unique_ptr<CMA_tollan::ChannelMessageReceiver> receiver =
        std::make_unique<CMA_tollan::ChannelMessageReceiver>(assistant);
};

} // namespace cma_receive_test
