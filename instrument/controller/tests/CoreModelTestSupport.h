#pragma once
// The live core model as the editor builds it (16 parts, started as local servers
// so that tests publish nothing), a job receiver that records the requests the
// change rules hand it, and an updater that records what it is given.
#include "ControllerTestSupport.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/JobReceiver.h"
#include "services/events/Convertor.h"
#include "services/events/MemoryHolder.h"
#include "services/model/ModelUpdater.h"

#include <memory>
#include <vector>

namespace cma_core_test {

// Multi 16 parts, 1 audio input, 2 insertion blocks; voices of 16 parts with 2
// insertion blocks and 8 elements; one waveform element; system 1 audio input,
// 8 micro tunings, 4 quick setups.
inline CMA_tollan::CoreModelSpec editorSpec(UINT32 localServer = 1) {
    return CMA_tollan::CoreModelSpec{{16, 1, 2}, {16, 2, 8}, {1, 1, 1}, {1, 1, 8, 4}, localServer};
}

struct LiveCore {
    explicit LiveCore(CMA_tollan::CoreModelSpec const& spec = editorSpec())
        : manager(cma_controller_test::makeManager()),
          core(std::make_unique<CMA_tollan::CoreModelServer>(manager.get(), spec)) {}

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<CMA_tollan::CoreModelServer> core;
};

// Decodes the request of the event it stands for: 17 (u32 number, u32 part, u8
// flag), 18 (u32 part, u32 element, u16 wave number, u8 wave select), any other
// (u32 number, u8 flag).
class RecordingJobReceiver : public CMA_tollan::JobReceiver {
public:
    struct Call {
        std::vector<UINT32> fields;
        UINT32 inOffset;
        bool withReply;
        UINT32 replyOffset;
    };

    explicit RecordingJobReceiver(UINT32 eventType) : JobReceiver(nullptr, eventType) {}

    UINT32 execEvent(EvtSrv_tollan::MemoryHolder* in, EvtSrv_tollan::MemoryHolder* out) override {
        Call call{{}, in ? in->tell() : 0, out != nullptr, out ? out->tell() : 0};
        if (in) {
            using EvtSrv_tollan::Convertor;
            UINT32 u32 = 0;
            UINT16 u16 = 0;
            UINT8 u8 = 0;
            if (eventType() == CMA_tollan::EvtTyp_ReflectOfVoice) {
                Convertor::decodeBase(*in, u32);
                call.fields.push_back(u32);
                Convertor::decodeBase(*in, u32);
                call.fields.push_back(u32);
                Convertor::decodeBase(*in, u8);
                call.fields.push_back(u8);
            } else if (eventType() == CMA_tollan::EvtTyp_ReflectOfWaveform) {
                Convertor::decodeBase(*in, u32);
                call.fields.push_back(u32);
                Convertor::decodeBase(*in, u32);
                call.fields.push_back(u32);
                Convertor::decodeBase(*in, u16);
                call.fields.push_back(u16);
                Convertor::decodeBase(*in, u8);
                call.fields.push_back(u8);
            } else {
                Convertor::decodeBase(*in, u32);
                call.fields.push_back(u32);
                Convertor::decodeBase(*in, u8);
                call.fields.push_back(u8);
            }
        }
        calls.push_back(call);
        return 1;
    }

    std::vector<Call> calls;
};

// Records each update with the group id current at that moment.
class RecordingUpdater8 : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    struct Call {
        ModelSrv_tollan::ModelPart* block;
        UINT32 index;
        UINT8 value;
        UINT32 groupId;
    };
    explicit RecordingUpdater8(CMA_tollan::GroupIdManagementTool* groupIds = nullptr) : groupIds_(groupIds) {}
    void update(ModelSrv_tollan::ModelPart* block, UINT8 const& value, UINT32 index) override {
        calls.push_back({block, index, value, groupIds_ ? groupIds_->current() : 0});
    }
    std::vector<Call> calls;

private:
    CMA_tollan::GroupIdManagementTool* groupIds_;
};

template <class Block> UINT32 valueOf(Block& block, UINT32 index) {
    typename std::remove_reference_t<decltype(block.initial())> v{};
    block.get(v, index, false);
    return v;
}

} // namespace cma_core_test
