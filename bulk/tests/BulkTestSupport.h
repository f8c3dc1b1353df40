#pragma once
// Job tools over a private core model of editor size (16 parts, initialised),
// the executers' shared record and model holder, and an independent checksum.
#include "bulk/BulkExecuter.h"
#include "instrument/controller/ActionStateManagementTool.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/DeviceIdManagementTool.h"
#include "instrument/controller/GeneralStateManagementTool.h"
#include "instrument/controller/GroupIdManagementTool.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageBridge.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/model/ModelParameters.h"
#include "services/statemachine/StateTypes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bda_test {

using Bytes = std::vector<UINT8>;

inline std::unique_ptr<EvtSrv_tollan::PortEntityManager> bdaCreateDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

inline std::unique_ptr<EvtSrv_tollan::EventPortManager> bdaMakeManager() {
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {{"EVTSRV_STOP_DIRECT", &bdaCreateDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.transports = rows;
    options.transportsCount = 1;
    options.sleep = [](SINT32) {};
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

// Written from the message layout alone: the sum of count, address and data
// bytes, two's complement, seven bits.
inline UINT8 independentCheckSum(Bytes const& message, std::size_t firstData, std::size_t dataCount) {
    unsigned sum = 0;
    for (std::size_t i = 5; i < firstData + dataCount; ++i) sum += message[i];
    return static_cast<UINT8>((256u - (sum % 256u)) % 128u);
}

inline std::string hexOf(Bytes const& bytes) {
    std::string s;
    char buffer[4];
    for (UINT8 b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%s%02X", s.empty() ? "" : " ", b);
        s += buffer;
    }
    return s;
}

class BulkFixture : public ::testing::Test {
protected:
    static CMA_tollan::CoreModelSpec editorSpec() {
        return CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 8}, {1, 1, 1}, {0, 2, 8, 3}, 1};
    }

    BulkFixture()
        : manager(bdaMakeManager()), core(std::make_unique<CMA_tollan::TemporaryCoreModel>(manager.get(), editorSpec())),
          generalState(manager.get(), nullptr, StmcSrv_tollan::StateTyp_GeneralVoice), received(16, 0),
          deviceId(nullptr), sendTools(&bridge, &actionState, &received, &deviceId),
          tools(core.get(), &sendTools, &generalState, &actionState, &groupId, &received, nullptr, manager.get()) {
        core->multi()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p) core->voice(p)->initialize(0);
        core->arpeggio()->initialize(false, false, false);
        core->system()->initialize(false);
        core->additional()->initialize(false);
        setDeviceNumber(0);
    }
    ~BulkFixture() override { tools.destroyTemporaryModel(temporary); }

public:

    void setDeviceNumber(UINT8 setting) {
        core->system()->system.param8.set(setting, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber, false);
    }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<CMA_tollan::TemporaryCoreModel> core;
    CMA_tollan::SendMessageBridge bridge;
    CMA_tollan::ActionStateManagementTool actionState;
    CMA_tollan::GroupIdManagementTool groupId;
    CMA_tollan::GeneralStateManagementTool generalState;
    CMA_tollan::RecevedMidiCtrlManagementTool received;
    CMA_tollan::DeviceIdManagementTool deviceId;
    CMA_tollan::SendMessageTools sendTools;
    CMA_tollan::JobTools tools;
    std::vector<CMA_tollan::JobReceiver*> jobs;
    CMA_tollan::TemporaryCoreModel* temporary = nullptr;
    BDA_tollan::CurrentBulkProperty property{0, false};
};

// The memory image of a model part, as bytes (empty when it has none).
inline Bytes imageOf(ModelSrv_tollan::ModelPart& part) {
    UINT32 size = 0;
    void* image = part.createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All);
    Bytes bytes;
    if (image) bytes.assign(static_cast<UINT8*>(image), static_cast<UINT8*>(image) + size);
    ModelSrv_tollan::ModelPart::destroyMemoryImage(image);
    return bytes;
}

template <class T> T getParam(ModelSrv_tollan::ModelParameters<T>& block, UINT32 index) {
    T value{};
    block[index];
    block.get(value, index, false);
    return value;
}

template <class T> void setParam(ModelSrv_tollan::ModelParameters<T>& block, UINT32 index, T value) {
    block[index];
    block.set(value, index, true);
}

// A value other than the initial one: alternately the maximum and the minimum.
template <class T> void scrambleParam(ModelSrv_tollan::ModelParameters<T>& block, UINT32 index) {
    auto* spec = block.getSpecification();
    T const initial = spec->initial(index);
    T value = index % 2 == 0 ? spec->maximum(index) : spec->minimum(index);
    if (value == initial) value = index % 2 == 0 ? spec->minimum(index) : spec->maximum(index);
    setParam(block, index, value);
}

} // namespace bda_test
