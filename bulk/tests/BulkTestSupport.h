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

namespace bda_test {

// The data bytes of a whole bulk dump message: between the address and the checksum.
inline Bytes bulkPayloadOf(Bytes const& message) {
    if (message.size() < 12) return {};
    return Bytes(message.begin() + 10, message.end() - 2);
}

} // namespace bda_test

// ---- the library over a whole side: models, content, creator, table, receivers ----

#include "bulk/BulkDumpAssistant.h"
#include "bulk/BulkDumpBridge.h"
#include "bulk/BulkExecuterCreator.h"
#include "bulk/BulkReceivers.h"
#include "bulk/BulkTable.h"
#include "contents/files/Configuration.h"
#include "contents/files/File.h"
#include "contents/interface/tests/ContentTestSupport.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"

#include <filesystem>

namespace bda_test {

// Keeps every message the library sends, with its port. Built without an
// assistant it is handed to the receivers directly; built with one, it registers
// itself there as the editor core's bridge does.
class RecordingBulkBridge : public BDA_tollan::BulkDumpBridge {
public:
    RecordingBulkBridge() = default;
    explicit RecordingBulkBridge(BDA_tollan::BulkDumpAssistant* assistant) : BulkDumpBridge(assistant) {}

    struct Sent {
        Bytes bytes;
        BDA_tollan::DevicePortNum port;
    };
    UINT32 sendBulkMessage(UINT8 const* message, UINT32 length, BDA_tollan::DevicePortNum port) override {
        sent.push_back({Bytes(message, message + length), port});
        return 1;
    }
    std::vector<Bytes> messages() const {
        std::vector<Bytes> out;
        for (Sent const& s : sent)
            out.push_back(s.bytes);
        return out;
    }
    std::vector<Sent> sent;
};

// F0 43 2n 7F 03 hi mid lo F7.
inline Bytes bulkRequestMessage(UINT8 hi, UINT8 mid, UINT8 lo, UINT8 device = 0) {
    return {0xF0, 0x43, static_cast<UINT8>(0x20 | device), 0x7F, 0x03, hi, mid, lo, 0xF7};
}

// A bulk dump framed from the message layout alone.
inline Bytes bulkDumpMessage(UINT8 hi, UINT8 mid, UINT8 lo, Bytes const& data, UINT8 device = 0) {
    Bytes m = {0xF0,
               0x43,
               device,
               0x7F,
               0x03,
               static_cast<UINT8>((data.size() >> 7) & 0x7F),
               static_cast<UINT8>(data.size() & 0x7F),
               hi,
               mid,
               lo};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(independentCheckSum(m, 10, data.size()));
    m.push_back(0xF7);
    return m;
}

// The editor's dimensions: 16 parts, voices of 73 elements (every drum key).
inline CMA_tollan::CoreModelSpec bulkSideSpec() {
    return CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1};
}

// One side of a transfer: live models of the editor's size, a content server and
// work area over a folder of its own, job tools that reach both, and the creator,
// table and receivers over them with a recording bridge. Preset voices (with
// their favourite flags) are written before the server starts.
class BulkSide {
public:
    explicit BulkSide(std::string const& root, ContSrv_tollan::ContentInfoList const& presetVoices = {})
        : manager(bdaMakeManager()),
          core(std::make_unique<CMA_tollan::TemporaryCoreModel>(manager.get(), bulkSideSpec())),
          generalState(manager.get(), nullptr, StmcSrv_tollan::StateTyp_GeneralVoice), received(16, 0),
          deviceId(nullptr), sendTools(&cmaBridge, &actionState, &received, &deviceId) {
        std::string const preset = root + "/preset";
        std::string const user = root + "/user";
        std::filesystem::create_directories(preset + "/contents");
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(user + "/contents/current/" + sub);
        if (!presetVoices.empty()) {
            ContSrv_tollan::ContentInfoList list = presetVoices;
            ContSrv_tollan::Configuration_tollan file((preset + "/contents/voice.cfg").c_str(),
                                                      ContSrv_tollan::OpenMode_Write, &list);
            file.setContentInfo(nullptr);
        }
        // Every user waveform and arpeggio slot, as the editor name blocks read them.
        server = std::make_unique<ContSrv_tollan::Server>(manager.get(), 128, 2, 4, 1025, 256, 4, 4,
                                                          preset.c_str(), user.c_str(), true);
        work = std::make_unique<ContSrv_tollan::Work>(manager.get(), ContSrv_tollan::cmsName);
        // Flags as the editor sets them; the configuration does not carry them.
        for (ContSrv_tollan::_ContentInfo const& info : presetVoices)
            work->setContentFavoriteFlag(ContSrv_tollan::ContType_Voice, info.contentNumber,
                                         info.favoriteFlag, false);
        tools = std::make_unique<CMA_tollan::JobTools>(core.get(), &sendTools, &generalState, &actionState,
                                                       &groupId, &received, work.get(), manager.get());
        initializeModels();
        creator = std::make_unique<BDA_tollan::BulkExecuterCreator>(manager.get(), &jobs, tools.get(),
                                                                    &temporary, work.get());
        table = std::make_unique<BDA_tollan::BulkTable>(creator.get(), nullptr, tools.get());
        dump = std::make_unique<BDA_tollan::BulkDumpReceiver>(table.get(), tools.get(), nullptr, nullptr);
        request =
            std::make_unique<BDA_tollan::BulkRequestReceiver>(table.get(), tools.get(), nullptr, work.get());
        dump->registerBulkDumpBridge(&bridge);
        request->registerBulkDumpBridge(&bridge);
    }
    ~BulkSide() {
        request.reset();
        dump.reset();
        table.reset();
        creator.reset();
        tools->destroyTemporaryModel(temporary);
        temporary = nullptr;
        tools.reset();
        work.reset();
        server.reset();
    }
    BulkSide(BulkSide const&) = delete;
    BulkSide& operator=(BulkSide const&) = delete;

    // Every live model at its initial values, device number 0.
    void initializeModels() {
        core->multi()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p)
            core->voice(p)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
        core->arpeggio()->initialize(false, false, false);
        core->system()->initialize(false);
        core->additional()->initialize(false);
        setDeviceNumber(0);
    }
    void setDeviceNumber(UINT8 setting) {
        core->system()->system.param8.set(setting, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber,
                                          false);
    }
    // The bank select of a multi part's voice.
    void setPartBank(UINT32 part, UINT8 msb, UINT8 lsb) {
        core->multi()->parts[part].voice.set(msb, 0, false);
        core->multi()->parts[part].voice.set(lsb, 1, false);
    }

    BDA_tollan::BDAErr requestBlocks(UINT8 hi, UINT8 mid, UINT8 lo, BDA_tollan::DevicePortNum port = 0) {
        Bytes m = bulkRequestMessage(hi, mid, lo);
        return request->receiveBulkRequest(m.data(), static_cast<UINT32>(m.size()), port);
    }
    BDA_tollan::BDAErr receive(Bytes m, BDA_tollan::DevicePortNum port = 0) {
        return dump->receiveBulkDump(m.data(), static_cast<UINT32>(m.size()), port);
    }
    // Takes what the bridge holds, leaving it empty.
    std::vector<Bytes> takeSent() {
        std::vector<Bytes> out = bridge.messages();
        bridge.sent.clear();
        return out;
    }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<CMA_tollan::TemporaryCoreModel> core;
    CMA_tollan::SendMessageBridge cmaBridge;
    CMA_tollan::ActionStateManagementTool actionState;
    CMA_tollan::GroupIdManagementTool groupId;
    CMA_tollan::GeneralStateManagementTool generalState;
    CMA_tollan::RecevedMidiCtrlManagementTool received;
    CMA_tollan::DeviceIdManagementTool deviceId;
    CMA_tollan::SendMessageTools sendTools;
    std::unique_ptr<ContSrv_tollan::Server> server;
    std::unique_ptr<ContSrv_tollan::Work> work;
    std::unique_ptr<CMA_tollan::JobTools> tools;
    std::vector<CMA_tollan::JobReceiver*> jobs;
    CMA_tollan::TemporaryCoreModel* temporary = nullptr;
    std::unique_ptr<BDA_tollan::BulkExecuterCreator> creator;
    std::unique_ptr<BDA_tollan::BulkTable> table;
    std::unique_ptr<BDA_tollan::BulkDumpReceiver> dump;
    std::unique_ptr<BDA_tollan::BulkRequestReceiver> request;
    RecordingBulkBridge bridge;
};

} // namespace bda_test
