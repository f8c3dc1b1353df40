#pragma once
// A model root for tests: a port manager with only the in-process transport, and
// a root that builds its nodes as members and runs as a local server, as every
// model does inside the editor.
#include "instrument/model/CustomModelRoot.h"
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/model/ModelUpdater.h"

#include <memory>
#include <vector>

namespace cma_test {

inline std::unique_ptr<EvtSrv_tollan::PortEntityManager> createDirect(EvtSrv_tollan::EventPortManager& owner) {
    return std::make_unique<EvtSrv_tollan::DirectPortManager>(&owner);
}

inline std::unique_ptr<EvtSrv_tollan::EventPortManager> makeManager() {
    static constexpr EvtSrv_tollan::EventPortManager::TransportRow rows[] = {{"EVTSRV_STOP_DIRECT", &createDirect}};
    EvtSrv_tollan::EventPortManager::Options options;
    options.transports = rows;
    options.transportsCount = 1;
    return std::make_unique<EvtSrv_tollan::EventPortManager>(std::move(options));
}

// Members are built (and so added to the tree) before the root starts.
template <class Node> class LocalModel : public CMA_tollan::CustomModelRoot {
public:
    template <class... Args>
    explicit LocalModel(EvtSrv_tollan::EventPortManager* manager, Args&&... args)
        : CustomModelRoot(manager), node(this, std::forward<Args>(args)...) {
        started = startAsLocalServer("Model_Test");
    }
    ~LocalModel() override { stop(); }

    Node node;
    UINT32 started = 0;
};

// Records every update it is given.
template <class T> class RecordingUpdater : public ModelSrv_tollan::ModelUpdater<T> {
public:
    struct Call {
        UINT32 index;
        T value;
    };
    void update(ModelSrv_tollan::ModelPart*, T const& value, UINT32 index) override { calls.push_back({index, value}); }
    void initialize(ModelSrv_tollan::ModelPart*) override { ++initializeCalls; }
    std::vector<Call> calls;
    int initializeCalls = 0;
};

} // namespace cma_test
