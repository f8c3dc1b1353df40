#pragma once
// The bulk-dump assistant as the editor core builds it: next to a real model
// controller (CMA_tollan::Assistant) over a real content server in a folder of its
// own, with the six jobs the editor core collects, the controller's bulk receivers,
// job tools and work area, a served "Model_BDAMessage" whose ids are recorded, and
// a bridge built with the assistant. The assistant records every message it is
// handed; the bridge records every message it sends and may pass each on.
#include "BulkTestSupport.h"

#include "bulk/BulkDumpAssistant.h"
#include "bulk/BulkTable.h"
#include "bulk/JobBulkBDA.h"
#include "bulk/MessageModelInterfaceWrapper.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/assistant/tests/AssistantModels.h"
#include "instrument/controller/ClientInterface.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/MessageModel.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/tests/VoiceMultiTestSupport.h"
#include "services/events/EventPort.h"
#include "services/events/MemoryHolder.h"
#include "services/statemachine/StateTypes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bda_assistant_test {

using bda_test::Bytes;
namespace cs = ContSrv_tollan;
namespace ids = CMA_tollan::BDA_tollan;

// Every id published on the model, in order.
class IdLog : public CMA_tollan::MessageReceiver {
public:
    explicit IdLog(EvtSrv_tollan::EventPortManager* manager)
        : MessageReceiver(manager, ::BDA_tollan::ModelName) {}
    void updateMessageId(UINT16 id) override { ids.push_back(id); }
    std::vector<UINT16> ids;
};

// Records what the editor core (or a job) hands over, then does what the assistant does.
class ObservedBulkDumpAssistant : public BDA_tollan::BulkDumpAssistant {
public:
    using BulkDumpAssistant::BulkDumpAssistant;
    struct Call {
        Bytes bytes;
        BDA_tollan::DevicePortNum port;
        BDA_tollan::BulkMsgType result;
    };
    BDA_tollan::BulkMsgType receiveBulkDump(UINT8* message, UINT32 length,
                                            BDA_tollan::DevicePortNum port) override {
        std::size_t const at = calls.size();
        calls.push_back({Bytes(message, message + length), port, 0});
        BDA_tollan::BulkMsgType const r = BulkDumpAssistant::receiveBulkDump(message, length, port);
        calls[at].result = r;
        return r;
    }
    std::vector<Call> calls;
};

// The recording bridge with a hook that sees each message as it is sent.
class HookedBulkBridge : public bda_test::RecordingBulkBridge {
public:
    explicit HookedBulkBridge(BDA_tollan::BulkDumpAssistant* assistant) : RecordingBulkBridge(assistant) {}
    UINT32 sendBulkMessage(UINT8 const* message, UINT32 length, BDA_tollan::DevicePortNum port) override {
        RecordingBulkBridge::sendBulkMessage(message, length, port);
        if (hook) hook(Bytes(message, message + length), port);
        return 1;
    }
    std::function<void(Bytes const&, BDA_tollan::DevicePortNum)> hook;
};

// One editor's controller and bulk-dump assistant over a folder.
class AssistantPair {
public:
    explicit AssistantPair(std::string const& root, bool withMessageModel = true)
        : manager(cma_jobs_test::makeManager()) {
        std::string const preset = root + "/preset";
        std::string const user = root + "/user";
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(user + "/contents/current/" + sub);
        std::filesystem::create_directories(preset + "/contents/voice");
        server = std::make_unique<cma_vmd_test::VmdServer>(manager.get(), preset, user);
        server->script(cs::EvtTyp_OverwriteConfig, {1});
        for (cs::_ContType t : {cs::ContType_Multi, cs::ContType_Master, cs::ContType_Performance,
                                cs::ContType_Arpeggio, cs::ContType_Pattern, cs::ContType_Song})
            server->Interface::removeContent(t, cs::ContentNumber_Void);
        // The editor core serves the message model; the bulk-dump assistant attaches.
        messageServer =
            std::make_unique<CMA_tollan::MessageModelInterface>(manager.get(), ::BDA_tollan::ModelName, true);
        idLog = std::make_unique<IdLog>(manager.get());
        assistant = std::make_unique<CMA_tollan::Assistant>(manager.get(), cma_vmd_test::vmdEditorSpec(),
                                                            &cmaBridge, nullptr, false);
        initializeModels();
        for (UINT32 event : {CMA_tollan::EvtTyp_ReflectOfVoice, CMA_tollan::EvtTyp_ReflectOfMulti,
                             CMA_tollan::EvtTyp_ReflectOfSystem, CMA_tollan::EvtTyp_StoreOfVoice,
                             CMA_tollan::EvtTyp_StoreOfMix, CMA_tollan::EvtTyp_StoreOfMixVoice})
            assistant->getJobReceiver(event, jobs);
        bda = std::make_unique<ObservedBulkDumpAssistant>(manager.get(), &jobs, &assistant->getBulkReceiver(),
                                                          assistant->getJobTools(), assistant->getWork(),
                                                          !withMessageModel);
        bridge = std::make_unique<HookedBulkBridge>(bda.get());
        // Every job waits nothing in a test.
        bda->allJob()->setSleeper([this] {
            ++sleeps;
            return true;
        });
        idLog->ids.clear();
    }
    // The editor core's order: the bridge, the bulk-dump assistant, the controller.
    ~AssistantPair() {
        bridge.reset();
        bda.reset();
        assistant.reset();
        idLog.reset();
        messageServer.reset();
        server.reset();
    }
    AssistantPair(AssistantPair const&) = delete;
    AssistantPair& operator=(AssistantPair const&) = delete;

    void initializeModels() { cma_assistant_test::initializeAssistantModels(*assistant); }

    CMA_tollan::SystemParameterModel& system() { return *assistant->coreModel.system(); }
    CMA_tollan::MultiParameterModel& multi() { return *assistant->coreModel.multi(); }
    CMA_tollan::VoiceParameterModel& voice(UINT32 part) { return *assistant->coreModel.voice(part); }
    CMA_tollan::AdditionalParameterModel& additional() { return *assistant->coreModel.additional(); }
    CMA_tollan::JobTools& tools() { return *assistant->getJobTools(); }

    static UINT8 read(CMA_tollan::ModelParams<UINT8>& block, UINT32 index) {
        UINT8 v = 0;
        block.get(v, index, false);
        return v;
    }
    void setDeviceNumber(UINT8 setting) {
        system().system.param8.set(setting, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber, false);
    }
    void setReceiveSwitch(UINT8 on) {
        system().system.param8.set(on, BDA_tollan::BulkDumpAssistant::BulkReceiveSwitch_Index, false);
    }
    UINT8 receiveSwitch() {
        return read(system().system.param8, BDA_tollan::BulkDumpAssistant::BulkReceiveSwitch_Index);
    }
    UINT8 allBulkFlag() {
        return read(additional().utility.param8, BDA_tollan::JobAllBulkBDA::Index_AllBulkTransmissionFlag);
    }
    void setAllBulkFlag(UINT8 value) {
        additional().utility.param8.set(value, BDA_tollan::JobAllBulkBDA::Index_AllBulkTransmissionFlag,
                                        false);
    }
    void toVoiceState() { assistant->changeState(StmcSrv_tollan::StateTyp_GeneralVoice, 0); }
    void toMultiState() { assistant->changeState(StmcSrv_tollan::StateTyp_GeneralMulti, 0); }

    // Hands a message over as the editor core does, in a buffer of exactly its
    // length (a read past it is a sanitizer finding).
    BDA_tollan::BulkMsgType receive(Bytes const& message,
                                    BDA_tollan::DevicePortNum port = BDA_tollan::DevicePort_Editor) {
        auto exact = std::make_unique<UINT8[]>(message.empty() ? 1 : message.size());
        std::copy(message.begin(), message.end(), exact.get());
        return bda->receiveBulkDump(exact.get(), static_cast<UINT32>(message.size()), port);
    }
    BDA_tollan::BulkMsgType check(Bytes const& message) {
        auto exact = std::make_unique<UINT8[]>(message.empty() ? 1 : message.size());
        std::copy(message.begin(), message.end(), exact.get());
        return bda->checkBulkDumpMessage(exact.get(), static_cast<UINT32>(message.size()));
    }
    // The messages that answer the editor's own request, taken from the bridge.
    std::vector<Bytes> answer(UINT8 hi, UINT8 mid, UINT8 lo, UINT8 device = 0) {
        bridge->sent.clear();
        receive(bda_test::bulkRequestMessage(hi, mid, lo, device));
        std::vector<Bytes> out = bridge->messages();
        bridge->sent.clear();
        return out;
    }
    // A job event through the controller's port, as a client sends it: the job's result.
    std::optional<UINT8> dispatch(UINT32 event) {
        EvtSrv_tollan::EventPort client(manager.get());
        if (client.connect(CMA_tollan::CmaEventPortName, "BulkJobTestClient") != 1) return std::nullopt;
        EvtSrv_tollan::MemoryHolder reply(CMA_tollan::JobEventHolderSize);
        UINT32 const delivered = client.sendServerPort(event, nullptr, &reply);
        client.finish();
        if (delivered != 1) return std::nullopt;
        return CMA_tollan::jobpayload::readResult(reply);
    }

    // A content known to the server by its name alone.
    void addContent(cs::_ContType type, UINT32 number, std::string name) {
        cs::_ContentInfo info;
        info.contentNumber = number;
        info.contentName = std::move(name);
        cs::_ContSrvResult r = 0;
        server->addContentInformation(type, info, r);
        ASSERT_EQ(r, 1u) << type << " " << number;
    }
    // A content as the editor stores it: its name, then its data file.
    bool put(cs::_ContType type, UINT32 number, std::string const& name, Bytes const& bytes) {
        cs::Work& work = *assistant->getWork();
        if (type != cs::ContType_System && work.setContentName(type, number, name.c_str(), false) != 1)
            return false;
        std::string path;
        if (work.getDataFilePath(type, number, path) != 1) return false;
        auto file = work.openDataFile(path.c_str(), cs::OpenMode_Write);
        if (!file) return false;
        auto data = file->openData();
        bool ok = data && data->write(bytes.data(), static_cast<UINT32>(bytes.size())) == bytes.size();
        ok = file->closeData(std::move(data)) == 1 && ok;
        return work.closeDataFile(std::move(file), cs::ContType_Void) == 1 && ok;
    }
    // The data file's bytes; nothing when there is none.
    std::optional<Bytes> stored(cs::_ContType type, UINT32 number) {
        std::string path;
        if (assistant->getWork()->getDataFilePath(type, number, path) != 1 || !cs::File::exists(path.c_str()))
            return std::nullopt;
        cs::DataFile file(path.c_str(), cs::OpenMode_Read);
        auto data = file.openData();
        if (!data) return std::nullopt;
        return Bytes(data->getPointer(), data->getPointer() + data->getSize());
    }
    // The name, or "<27>" for a content that does not exist.
    std::string name(cs::_ContType type, UINT32 number) {
        std::string text;
        cs::_ContSrvResult const r = assistant->getWork()->getContentName(type, number, text);
        if (r == cs::ContSrvResult_UnusedRecord) return "<27>";
        return r == 1 ? text : "<" + std::to_string(r) + ">";
    }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<cma_vmd_test::VmdServer> server;
    std::unique_ptr<CMA_tollan::MessageModelInterface> messageServer;
    std::unique_ptr<IdLog> idLog;
    cma_jobs_test::RecordingBridge cmaBridge;
    std::unique_ptr<CMA_tollan::Assistant> assistant;
    std::vector<CMA_tollan::JobReceiver*> jobs;
    std::unique_ptr<ObservedBulkDumpAssistant> bda;
    std::unique_ptr<HookedBulkBridge> bridge;
    int sleeps = 0;
};

// A bulk dump whose address bytes are replaced, with its checksum made anew.
inline Bytes readdressed(Bytes const& message, UINT8 hi, UINT8 mid, UINT8 lo) {
    Bytes data = bda_test::bulkPayloadOf(message);
    return bda_test::bulkDumpMessage(hi, mid, lo, data, message[2] & 0x0F);
}

class PairFixture : public ::testing::Test {
protected:
    void SetUp() override { pair = std::make_unique<AssistantPair>(dir / "side"); }
    void TearDown() override { pair.reset(); }

    std::vector<UINT16>& ids() { return pair->idLog->ids; }

    contenttest::TempDir dir;
    std::unique_ptr<AssistantPair> pair;
};

} // namespace bda_assistant_test
