#pragma once
// The convert updaters as the controller wires them: the live core model (16
// parts, two audio-input parts, models started as local servers), the group,
// action, device and state tools, the send tools, a bridge that records every
// hand-over, and an assistant that records the control changes and job events
// handed to it.
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/message/SysExMessageBuffer.h"
#include "instrument/message/TGInterfaceBuffer.h"
#include "instrument/message/UpdaterAssistant.h"
#include "instrument/message/tests/SendSideTestSupport.h"
#include "services/events/MemoryHolder.h"

#include <memory>
#include <vector>

namespace cma_convert_test {

using cma_message_test::Bytes;
using cma_message_test::RecordingBridge;
using cma_message_test::Sent;
using cma_message_test::SentKind;

class RecordingAssistant : public CMA_tollan::UpdaterAssistant {
public:
    using UpdaterAssistant::UpdaterAssistant;

    struct ControlChange {
        unsigned char control;
        unsigned char value;
        UINT32 groupId;
        unsigned char part;
        bool operator==(ControlChange const&) const = default;
    };
    struct MainCall {
        UINT32 eventType;
        Bytes payload; // the request's bytes behind its header
    };

    UINT32 receiveControlChange(unsigned char control, unsigned char value, UINT32 groupId,
                                unsigned char part) override {
        controlChanges.push_back({control, value, groupId, part});
        return 1;
    }
    UINT32 receiveMain(char const*, UINT32 eventType, EvtSrv_tollan::MemoryHolder* in,
                       EvtSrv_tollan::MemoryHolder*) override {
        MainCall call{eventType, {}};
        if (in && in->getSizeIncludeHeader() > EvtSrv_tollan::EventHeaderSize) {
            UINT8 const* p = in->convertToPointer(EvtSrv_tollan::EventHeaderSize);
            call.payload.assign(p, p + (in->getSizeIncludeHeader() - EvtSrv_tollan::EventHeaderSize));
        }
        mainCalls.push_back(call);
        return 1;
    }

    std::vector<ControlChange> controlChanges;
    std::vector<MainCall> mainCalls;
};

// Multi of 16 parts with 2 audio-input parts and 2 insertion blocks; voices of 16
// parts with 2 insertion blocks and 8 elements; one waveform part, element and key
// bank; system of 2 audio-input parts, 8 micro tunings and 4 quick setups.
inline CMA_tollan::CoreModelSpec convertSpec() {
    return CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 8}, {1, 1, 1}, {0, 2, 8, 4}, 1};
}

struct ConvertSide {
    explicit ConvertSide(UINT32 mode = StmcSrv_tollan::StateTyp_GeneralMulti) : state(nullptr, nullptr, mode) {
        assistant.setSendMessageTools(&tools);
    }

    void setDeviceSetting(UINT8 setting) {
        device.update(nullptr, setting, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber);
    }
    void setMode(UINT32 mode) { state.changeState(mode); }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = cma_message_test::makePortManager();
    CMA_tollan::CoreModelServer core{manager.get(), convertSpec()};
    CMA_tollan::GroupIdManagementTool group;
    CMA_tollan::ActionStateManagementTool action;
    CMA_tollan::DeviceIdManagementTool device{nullptr};
    CMA_tollan::GeneralStateManagementTool state;
    RecordingBridge bridge;
    CMA_tollan::RecevedMidiCtrlManagementTool received{16, 0};
    CMA_tollan::SendMessageTools tools{&bridge, &action, &received, &device};
    RecordingAssistant assistant{group, action, &device, &state, &core, &bridge};
    CMA_tollan::SysExMessageBuffer sysEx{CMA_tollan::sysExHeaderFormatBulkDump, 128};
    CMA_tollan::TGInterfaceBuffer tg{12};
};

} // namespace cma_convert_test
