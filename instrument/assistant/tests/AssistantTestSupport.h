#pragma once
// The assistant as the editor core builds it (the editor's model dimensions, no
// state machine), over a real content server in a temporary folder, with a bridge
// that records everything the controller sends. The models are initialised once
// after construction and the bridge's records are cleared again.
#include "instrument/assistant/Assistant.h"
#include "instrument/assistant/tests/AssistantModels.h"
#include "instrument/jobs/tests/VoiceMultiTestSupport.h"

#include "instrument/controller/EffectMonitorTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/JobReceiver.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"
#include "services/events/MemoryHolder.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cma_assistant_test {

namespace cs = ContSrv_tollan;
using cma_jobs_test::Bytes;
using cma_jobs_test::RecordingBridge;
using CMA_tollan::Assistant;

// A receiver with a scripted answer that counts its runs and its destruction.
class ScriptedJob : public CMA_tollan::JobReceiver {
public:
    ScriptedJob(UINT32 event, UINT32 answer, int* destroyed = nullptr)
        : JobReceiver(nullptr, event), answer_(answer), destroyed_(destroyed) {}
    ~ScriptedJob() override {
        if (destroyed_) ++*destroyed_;
    }
    UINT32 execEvent(EvtSrv_tollan::MemoryHolder*, EvtSrv_tollan::MemoryHolder*) override {
        ++runs;
        return answer_;
    }
    int runs = 0;

private:
    UINT32 answer_;
    int* destroyed_;
};

class AssistantFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (char const* sub : {"template", "voice", "waveform", "arpeggio", "pattern", "song", "backup"})
            std::filesystem::create_directories(userRoot + "/contents/current/" + sub);
        std::filesystem::create_directories(presetRoot + "/contents/voice");
        server = std::make_unique<cma_vmd_test::VmdServer>(manager.get(), presetRoot, userRoot);
        server->script(cs::EvtTyp_OverwriteConfig, {1});
        for (cs::_ContType t : {cs::ContType_Multi, cs::ContType_Master, cs::ContType_Performance,
                                cs::ContType_Arpeggio, cs::ContType_Pattern, cs::ContType_Song})
            ASSERT_EQ(server->Interface::removeContent(t, cs::ContentNumber_Void), 1u);
        assistant = std::make_unique<Assistant>(manager.get(), cma_vmd_test::vmdEditorSpec(), &bridge, nullptr, false);
        initializeModels();
        clearSent();
    }
    void TearDown() override {
        assistant.reset();
        server.reset();
    }

    void initializeModels() { cma_assistant_test::initializeAssistantModels(*assistant); }
    void clearSent() {
        bridge.common.clear();
        bridge.tg.clear();
        bridge.notices.clear();
    }

    CMA_tollan::MultiParameterModel& multi() { return *assistant->coreModel.multi(); }
    CMA_tollan::VoiceParameterModel& voice(UINT32 part) { return *assistant->coreModel.voice(part); }
    CMA_tollan::SystemParameterModel& system() { return *assistant->coreModel.system(); }
    CMA_tollan::AdditionalParameterModel& additional() { return *assistant->coreModel.additional(); }
    CMA_tollan::ModelParams<UINT8>& dialogResult() { return additional().dialogResult.param8; }

    template <class T> static T read(CMA_tollan::ModelParams<T>& block, UINT32 index) {
        T v{};
        block.get(v, index, false);
        return v;
    }

    // The system-exclusive messages sent since the last clear that start with prefix.
    std::vector<Bytes> sentStartingWith(Bytes const& prefix) const {
        std::vector<Bytes> out;
        for (auto const& m : bridge.common)
            if (m.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), m.begin())) out.push_back(m);
        return out;
    }

    // Hands a message over as the editor core does, in a buffer of exactly its
    // length (a read past it is a sanitizer finding).
    UINT32 receive(Bytes const& message, UINT32 group = 7) {
        auto exact = std::make_unique<unsigned char[]>(message.empty() ? 1 : message.size());
        std::copy(message.begin(), message.end(), exact.get());
        return assistant->receiveSystemExclusive(static_cast<UINT32>(message.size()), exact.get(), group, 255);
    }

    contenttest::TempDir dir;
    std::string presetRoot = dir / "preset";
    std::string userRoot = dir / "user";
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = cma_jobs_test::makeManager();
    std::unique_ptr<cma_vmd_test::VmdServer> server;
    RecordingBridge bridge;
    std::unique_ptr<Assistant> assistant;
};

} // namespace cma_assistant_test
