#pragma once
// The updaters the assistant subscribes to model nodes: each hands a stored
// change to its owner's updateLeaf and an initialisation to its
// initializeLeaves, through the exported forwarding functions, so that the
// editor core's overrides receive them.
#include "framework/modelservice/ModelServiceAssistant.h"
#include "framework/modelservice/ModelServiceRegistration.h"
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

// Forwards a change of an 8- or 16-bit block; a single leaf reports index 0, a
// block of leaves the index that changed.
template <class T, bool Indexed> class ModelServiceAssistantNumberUpdater : public ModelSrv_tollan::ModelUpdater<T> {
public:
    explicit ModelServiceAssistantNumberUpdater(ModelServiceIMemAPI_tollan* owner) : m_owner(owner) {}
    void update(ModelSrv_tollan::ModelPart* node, const T&, UINT32 index) override {
        updateLeaf(m_owner, static_cast<void*>(node), Indexed ? index : 0);
    }
    void update(ModelSrv_tollan::ModelPart*, const char*, UINT32) override {}
    void initialize(ModelSrv_tollan::ModelPart* node) override { initializeLeaves(m_owner, static_cast<void*>(node)); }
    void postIncrease(ModelSrv_tollan::ModelPart*, UINT32) override {}
    void preDecrease(ModelSrv_tollan::ModelPart*, UINT32) override {}

private:
    ModelServiceIMemAPI_tollan* m_owner;
};

class ModelServiceAssistantUpdaterLeafString : public ModelSrv_tollan::ModelUpdater<char*> {
public:
    explicit ModelServiceAssistantUpdaterLeafString(ModelServiceIMemAPI_tollan* owner) : m_owner(owner) {}
    void update(ModelSrv_tollan::ModelPart* node, char* const& value, UINT32 index) override;
    void update(ModelSrv_tollan::ModelPart* node, const char* text, UINT32 index) override;
    void initialize(ModelSrv_tollan::ModelPart* node) override;
    void postIncrease(ModelSrv_tollan::ModelPart*, UINT32) override {}
    void preDecrease(ModelSrv_tollan::ModelPart*, UINT32) override {}

private:
    ModelServiceIMemAPI_tollan* m_owner;
};
