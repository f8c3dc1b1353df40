#pragma once
// The editor's model as the editor core builds it (a core model server started
// as local servers and initialised), a model service over it with a plain
// assistant, and the leaf maps filled by the registration pass. The service
// reads the leaf maps in its address lookups the way the instrument's object
// does, and opens its tables to the tests.
#include "console/LeafMaps.h"
#include "framework/modelservice/ModelServiceAssistant.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelPart.h"
#include "services/testsupport/InProcessManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace leafmaps_test {

// Multi: 16 parts, 2 audio-input parts, 2 insertion blocks; voices: 16 parts, 2
// insertion blocks, 73 elements; one waveform; system: 2 audio-input parts, 8
// micro tunings, 3 quick setups; local servers.
inline CMA_tollan::CoreModelSpec editorSpec() {
    return CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1};
}

class LeafMapsTestAssistant : public ModelServiceAssistant_tollan {
public:
    using ModelServiceAssistant_tollan::ModelServiceAssistant_tollan;
    void initializeAssistant() override {}
};

using Address = std::tuple<SINT16, SINT16, SINT16>; // block, parameter, part

class LeafMapsTestService : public ModelServiceIMemAPI_tollan {
public:
    LeafMapsTestService() {
        initialize();
        setAssistant(std::make_unique<LeafMapsTestAssistant>(this));
        // Changes queue instead of reaching observers: the tests read the model.
        MAPI_setUpdatesEnabled(false);
    }
    ~LeafMapsTestService() override { terminate(); }

    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    int MAPI_incDecMode() const override { return 0; }

    // As the instrument's object looks addresses up: the service's leaf, in
    // voice mode replaced by its voice-mode twin.
    TMemLeaf leafFromAddress(short block, short parameter, short channel) const override {
        return maps.leafInMode(ModelServiceIMemAPI_tollan::leafFromAddress(block, parameter, channel),
                               voiceMode);
    }
    // The lookup without the mode.
    TMemLeaf registeredLeaf(short block, short parameter, short channel) const {
        return ModelServiceIMemAPI_tollan::leafFromAddress(block, parameter, channel);
    }

    void updateLeaf(void* node, int index) override {
        updated.emplace_back(node, index);
        ModelServiceIMemAPI_tollan::updateLeaf(node, index);
    }

    // Every address the service knows, leaf or inside value.
    std::set<Address> addresses() const {
        std::set<Address> all;
        collect(m_leaves, all);
        collect(m_insideCurrent, all);
        return all;
    }
    std::set<Address> indexUsedAddresses() const {
        std::set<Address> all;
        collect(m_indexUsed, all);
        return all;
    }
    std::set<Address> forceUpdateAddresses() const {
        std::set<Address> all;
        collect(m_forceUpdate, all);
        return all;
    }
    std::vector<std::pair<Address, TMemLeaf>> leaves() const {
        std::vector<std::pair<Address, TMemLeaf>> all;
        for (auto b = m_leaves.constBegin(); b != m_leaves.constEnd(); ++b)
            for (auto p = b->constBegin(); p != b->constEnd(); ++p)
                for (auto c = p->constBegin(); c != p->constEnd(); ++c)
                    all.emplace_back(Address{b.key(), p.key(), c.key()}, *c);
        return all;
    }
    QList<QString> blockNames() const { return m_blockNames.keys(); }
    SINT16 blockNumber(const QString& name) const { return m_blockNames.value(name, -1); }
    const QList<void*>& updaterNodes() const { return m_updaterNodes; }

    VornLeafMaps maps;
    bool voiceMode = false;
    std::vector<std::pair<void*, int>> updated;
    ULONG references = 1;

private:
    template <typename Table> static void collect(const Table& table, std::set<Address>& all) {
        for (auto b = table.constBegin(); b != table.constEnd(); ++b)
            for (auto p = b->constBegin(); p != b->constEnd(); ++p)
                for (auto c = p->constBegin(); c != p->constEnd(); ++c)
                    all.emplace(b.key(), p.key(), c.key());
    }
};

// The model as the editor runs it, every model initialised.
struct LeafMapsCore {
    LeafMapsCore()
        : manager(tollan_test::makeInProcessManager("leafmaps")),
          core(std::make_unique<CMA_tollan::CoreModelServer>(manager.get(), editorSpec())) {
        core->multi()->initialize(false);
        core->arpeggio()->initialize(false, false, true);
        for (UINT32 p = 0; p < 16; ++p)
            core->voice(p)->initialize(CMA_tollan::VoiceParameterModel::VoiceType_Normal, false);
    }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<CMA_tollan::CoreModelServer> core;
};

inline void* handle(ModelSrv_tollan::ModelPart& part) {
    return static_cast<void*>(&part);
}

inline TMemLeaf leafAt(ModelSrv_tollan::ModelPart& part, UINT32 index) {
    return TMemLeaf{handle(part), index};
}

// A model and a service with the pass run over them.
struct LeafMapsState {
    LeafMapsState() { Vorn_LeafMaps::registerLeafMaps(service, *model.core, service.maps); }

    // The model comes first, so the service lets go of its leaves before it goes.
    LeafMapsCore model;
    LeafMapsTestService service;
};

// Accessors of the model's parts for the fixtures below.
class LeafMapsModelAccess {
protected:
    explicit LeafMapsModelAccess(LeafMapsCore& model) : m_model(model) {}

    CMA_tollan::SystemParameterModel& system() { return *m_model.core->system(); }
    CMA_tollan::MultiParameterModel& multi() { return *m_model.core->multi(); }
    CMA_tollan::ArpeggioParameterModel& arpeggio() { return *m_model.core->arpeggio(); }
    CMA_tollan::AdditionalParameterModel& additional() { return *m_model.core->additional(); }
    CMA_tollan::VoiceParameterModel& voice(UINT32 part) { return *m_model.core->voice(part); }

private:
    LeafMapsCore& m_model;
};

// A fresh model and service for each test: for tests that write.
class LeafMapsFixture : public ::testing::Test, protected LeafMapsModelAccess {
protected:
    LeafMapsFixture() : LeafMapsModelAccess(m_state.model), service(m_state.service) {}

private:
    LeafMapsState m_state;

protected:
    LeafMapsTestService& service;
};

// One model and service for the whole suite, which only reads them: the
// service is reachable as const only.
class LeafMapsReadOnly : public ::testing::Test, protected LeafMapsModelAccess {
protected:
    static void SetUpTestSuite() { s_state = std::make_unique<LeafMapsState>(); }
    static void TearDownTestSuite() { s_state.reset(); }

    LeafMapsReadOnly() : LeafMapsModelAccess(s_state->model), service(s_state->service) {}

    const LeafMapsTestService& service;

private:
    static inline std::unique_ptr<LeafMapsState> s_state;
};

} // namespace leafmaps_test
