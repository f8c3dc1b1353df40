#pragma once
// A port manager with only the in-process transport, as the editor runs the
// models, and a holder that starts a model as a local server for one test.
#include "services/events/DirectPortManager.h"
#include "services/events/EventPortManager.h"
#include "services/model/ModelDefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace cma_controller_test {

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

// A model started under the empty name (no port), initialised without
// notification, and stopped when the test ends.
template <class Model> class LocalServedModel {
public:
    template <class Counts> explicit LocalServedModel(Counts const& counts) : manager_(makeManager()) {
        model_ = std::make_unique<Model>(manager_.get(), counts);
        started_ = model_->startAsLocalServer("", false);
        model_->initialize(false);
    }
    ~LocalServedModel() { model_->stop(); }
    LocalServedModel(LocalServedModel const&) = delete;
    LocalServedModel& operator=(LocalServedModel const&) = delete;

    Model& operator*() { return *model_; }
    Model* operator->() { return model_.get(); }
    Model* get() { return model_.get(); }
    UINT32 started() const { return started_; }

private:
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager_;
    std::unique_ptr<Model> model_;
    UINT32 started_ = 0;
};

} // namespace cma_controller_test
