/*
 * Gives each job test its own in-memory rig: an event manager, a core model, the state tools and
 * the send tools, wired together into one JobTools. Data leaving through the send tools ends in
 * the bridge's vectors, and values changing inside a block reach the updater subscribed on it,
 * which notes them with the group id and action flags in force. The recorders only append, so a
 * test that wants the output of one action clears them first. The tools hold pointers to one
 * another and to the model, so the order in which the fixture builds them matters.
 */
#pragma once
// The job tools over a private core model of editor size (16 parts, models
// started as local servers and initialised), with send tools whose bridge records
// what leaves, and an updater that records what a block hands its first updater.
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
#include "services/events/MemoryHolder.h"
#include "services/model/ModelUpdater.h"
#include "services/statemachine/StateTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cma_jobs_test {

// Matches the function type a transport row stores, so it hands the port back through its base
// type. The port receives the owner's address, which means the owner has to outlive it.
inline std::unique_ptr<EvtSrv_tollan::PortEntityManager> createDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

inline std::unique_ptr<EvtSrv_tollan::EventPortManager> makeManager() {
    // The options carry only a pointer to this table, so it has static storage and stays valid
    // after the function returns.
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {{"EVTSRV_STOP_DIRECT", &createDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.transports = rows;
    options.transportsCount = 1;
    options.sleep = [](SINT32) {};
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

using Bytes = std::vector<UINT8>;

// Keeps a copy of everything the send tools hand over.
class RecordingBridge : public CMA_tollan::SendMessageBridge {
public:
    struct Tg {
        UINT32 command;
        Bytes block; // the first four bytes handed over
    };
    void sendTgCommand(UINT32 command, const unsigned char* data) override {
        // With data present exactly four bytes are read, so the caller must supply at least that
        // many. A null pointer is recorded as an empty block, which keeps it distinct from four
        // zero bytes.
        tg.push_back({command, data ? Bytes(data, data + 4) : Bytes{}});
    }
    void sendMIDICommonMessage(EvtSrv_tollan::MemoryHolder& message) override {
        UINT32 const end = message.getSizeIncludeHeader();
        UINT8 const* base = message.getHeaderPointer();
        // The payload starts at byte 36 of the message. A shorter message still adds an empty
        // entry, so the number of entries stays equal to the number of messages sent.
        if (end < 36) {
            common.push_back({});
            return;
        }
        // The length word sits at byte 28 and also counts four bytes that are not payload. A
        // length of 12 gives n = 8 and copies bytes 36 to 43; a length below 4 gives 0 instead of
        // wrapping round.
        UINT32 length = 0;
        std::memcpy(&length, base + 28, 4);
        UINT32 n = length >= 4 ? length - 4 : 0;
        // Clamps to what the holder contains: with 40 bytes in all and n = 8, 44 exceeds 40 and n
        // becomes 4.
        if (36 + n > end) n = end - 36;
        common.emplace_back(base + 36, base + 36 + n);
    }
    void sendBdaMessage(unsigned short id) override { notices.push_back(id); }

    std::vector<Tg> tg;
    std::vector<Bytes> common;
    std::vector<unsigned short> notices;
};

// The temporary core model of the controller with the rule switches recorded.
class RecordingCoreModel : public CMA_tollan::TemporaryCoreModel {
public:
    using TemporaryCoreModel::TemporaryCoreModel;
    // None of these overrides calls the base class, so a switch requested through them changes no
    // rule in the model and leaves only its name and state, in the order of the requests.
    void enableMultiChange(bool on) override { record("MultiChange", on); }
    void enableDemoChange(bool on) override { record("DemoChange", on); }
    void enableProgramChange(bool on) override { record("ProgramChange", on); }
    void enableWaveformChange(bool on) override { record("WaveformChange", on); }
    void enableMultiCommonParamCorrect(bool on) override { record("MultiCommonParamCorrect", on); }
    void enableMultiPartParamCorrect(bool on) override { record("MultiPartParamCorrect", on); }
    void enableVoiceCommonParamCorrect(bool on) override { record("VoiceCommonParamCorrect", on); }
    void enableVoiceElementParamCorrect(bool on) override { record("VoiceElementParamCorrect", on); }
    void enableSystemParamCorrect(bool on) override { record("SystemParamCorrect", on); }

    std::vector<std::string> switches;

private:
    void record(char const* what, bool on) { switches.push_back(std::string(what) + (on ? " on" : " off")); }
};

// What a block hands its first updater, with the group id and the action status
// of that moment.
class RecordingUpdater : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    struct Call {
        UINT32 index;
        UINT8 value;
        UINT32 group;
        bool sendTgiBulk;
        bool asgnValFromPC;
        // Compares index and value alone; the group and the two status flags are left out, so a
        // test that cares about them has to check those fields itself.
        bool operator==(Call const& o) const { return index == o.index && value == o.value; }
    };

    RecordingUpdater(CMA_tollan::GroupIdManagementTool& group, CMA_tollan::ActionStateManagementTool& status)
        : group_(group), status_(status) {}

    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    // Samples the group and flags while the write is in progress, because a job may have reset
    // them by the time the test looks. Both vectors grow together, so parts[i] belongs to
    // calls[i].
    void update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override {
        parts.push_back(part);
        calls.push_back({index, value, group_.current(), status_.check(CMA_tollan::ActionStatus_Execut_SendTgiBulk),
                         status_.check(CMA_tollan::ActionStatus_Execut_AsgnValFromPC)});
    }
    std::vector<std::pair<UINT32, UINT8>> pairs() const {
        std::vector<std::pair<UINT32, UINT8>> out;
        for (auto const& c : calls) out.emplace_back(c.index, c.value);
        return out;
    }

    std::vector<Call> calls;
    std::vector<ModelSrv_tollan::ModelPart*> parts;

private:
    CMA_tollan::GroupIdManagementTool& group_;
    CMA_tollan::ActionStateManagementTool& status_;
};

// Editor dimensions: multi 16 parts, 2 audio inputs, 2 insertion blocks; 16 voices
// of 2 insertion blocks and 8 elements; system 2 audio inputs, 8 tunings, 3 setups.
inline CMA_tollan::CoreModelSpec jobsEditorSpec() {
    return CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 8}, {1, 1, 1}, {0, 2, 8, 3}, 1};
}

class JobToolsFixture : public ::testing::Test {
protected:
    JobToolsFixture()
        : manager(makeManager()), core(std::make_unique<RecordingCoreModel>(manager.get(), jobsEditorSpec())),
          generalState(manager.get(), nullptr, StmcSrv_tollan::StateTyp_GeneralMain), received(16, 0),
          deviceId(nullptr), sendTools(&bridge, &actionState, &received, &deviceId),
          tools(core.get(), &sendTools, &generalState, &actionState, &groupId, &received, nullptr, manager.get()) {
        core->multi()->initialize(false);
        // The loop bound matches the 16 voices of jobsEditorSpec and has to follow it if the spec
        // changes.
        for (UINT32 p = 0; p < 16; ++p) core->voice(p)->initialize(0);
        core->arpeggio()->initialize(false, false, false);
        core->system()->initialize(false);
        core->additional()->initialize(false);
    }

    CMA_tollan::MultiParameterModel& multi() { return *core->multi(); }
    CMA_tollan::VoiceParameterModel& voice(UINT32 part) { return *core->voice(part); }
    CMA_tollan::AdditionalParameterModel& additional() { return *core->additional(); }
    CMA_tollan::ArpeggioParameterModel& arpeggio() { return *core->arpeggio(); }
    CMA_tollan::SystemParameterModel& system() { return *core->system(); }
    CMA_tollan::ModelParams<UINT8>& partBlock(UINT32 part) { return multi().parts[part].param8; }
    CMA_tollan::ModelParams<UINT8>& voiceCommon(UINT32 part) { return voice(part).common.param8; }

    static UINT8 read(CMA_tollan::ModelParams<UINT8>& block, UINT32 index) {
        UINT8 v = 0;
        block.get(v, index, false);
        return v;
    }
    static void write(CMA_tollan::ModelParams<UINT8>& block, UINT32 index, UINT8 value) {
        block.set(value, index, false);
    }
    static Bytes snapshot(CMA_tollan::ModelParams<UINT8>& block) {
        Bytes out;
        for (UINT32 i = 0; i < block.getElementSum(); ++i) out.push_back(read(block, i));
        return out;
    }

    // Members are built in this order, whatever the initialiser list says, and destroyed in
    // reverse. The manager comes before the core that takes its pointer, and tools comes last
    // because it points at the members above it.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<RecordingCoreModel> core;
    RecordingBridge bridge;
    CMA_tollan::ActionStateManagementTool actionState;
    CMA_tollan::GroupIdManagementTool groupId;
    CMA_tollan::GeneralStateManagementTool generalState;
    CMA_tollan::RecevedMidiCtrlManagementTool received;
    CMA_tollan::DeviceIdManagementTool deviceId;
    CMA_tollan::SendMessageTools sendTools;
    CMA_tollan::JobTools tools;
};

// Subscribes a recording updater as a block's first updater for a test.
class FirstUpdater {
public:
    FirstUpdater(CMA_tollan::ModelParams<UINT8>& block, CMA_tollan::GroupIdManagementTool& group,
                 CMA_tollan::ActionStateManagementTool& status)
        : block_(block), recorder(group, status) {
        block_.subscribe(&recorder, false, ModelSrv_tollan::ModelPartIndex_All);
    }
    // The block holds the recorder's address, so the subscription has to end before the recorder
    // is destroyed; the destructor body runs ahead of the members' destruction.
    ~FirstUpdater() { block_.unsubscribe(&recorder); }
    FirstUpdater(FirstUpdater const&) = delete;
    FirstUpdater& operator=(FirstUpdater const&) = delete;

private:
    CMA_tollan::ModelParams<UINT8>& block_;

public:
    RecordingUpdater recorder;
};

} // namespace cma_jobs_test
