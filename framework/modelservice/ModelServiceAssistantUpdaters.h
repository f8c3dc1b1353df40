#pragma once
// The updaters the assistant subscribes to model nodes: each hands a stored
// change to its owner's updateLeaf and an initialisation to its
// initializeLeaves, through the exported forwarding functions, so that the
// editor core's overrides receive them.
#include "services/model/ModelUpdater.h"
#include "tollan_types.h"

class ModelServiceIMemAPI_tollan;

class ModelServiceAssistantUpdaterLeafUINT8 : public ModelSrv_tollan::ModelUpdater<unsigned char> {
public:
    explicit ModelServiceAssistantUpdaterLeafUINT8(ModelServiceIMemAPI_tollan* owner) : m_owner(owner) {}
    void update(ModelSrv_tollan::ModelPart* node, const unsigned char& value, UINT32 index) override;
    void update(ModelSrv_tollan::ModelPart* node, const char* text, UINT32 index) override;
    void initialize(ModelSrv_tollan::ModelPart* node) override;
    void postIncrease(ModelSrv_tollan::ModelPart*, UINT32) override {}
    void preDecrease(ModelSrv_tollan::ModelPart*, UINT32) override {}

private:
    ModelServiceIMemAPI_tollan* m_owner;
};

class ModelServiceAssistantUpdaterLeavesUINT8 : public ModelSrv_tollan::ModelUpdater<unsigned char> {
public:
    explicit ModelServiceAssistantUpdaterLeavesUINT8(ModelServiceIMemAPI_tollan* owner) : m_owner(owner) {}
    void update(ModelSrv_tollan::ModelPart* node, const unsigned char& value, UINT32 index) override;
    void update(ModelSrv_tollan::ModelPart* node, const char* text, UINT32 index) override;
    void initialize(ModelSrv_tollan::ModelPart* node) override;
    void postIncrease(ModelSrv_tollan::ModelPart*, UINT32) override {}
    void preDecrease(ModelSrv_tollan::ModelPart*, UINT32) override {}

private:
    ModelServiceIMemAPI_tollan* m_owner;
};

class ModelServiceAssistantUpdaterLeafUINT16 : public ModelSrv_tollan::ModelUpdater<unsigned short> {
public:
    explicit ModelServiceAssistantUpdaterLeafUINT16(ModelServiceIMemAPI_tollan* owner) : m_owner(owner) {}
    void update(ModelSrv_tollan::ModelPart* node, const unsigned short& value, UINT32 index) override;
    void update(ModelSrv_tollan::ModelPart* node, const char* text, UINT32 index) override;
    void initialize(ModelSrv_tollan::ModelPart* node) override;
    void postIncrease(ModelSrv_tollan::ModelPart*, UINT32) override {}
    void preDecrease(ModelSrv_tollan::ModelPart*, UINT32) override {}

private:
    ModelServiceIMemAPI_tollan* m_owner;
};

class ModelServiceAssistantUpdaterLeavesUINT16 : public ModelSrv_tollan::ModelUpdater<unsigned short> {
public:
    explicit ModelServiceAssistantUpdaterLeavesUINT16(ModelServiceIMemAPI_tollan* owner) : m_owner(owner) {}
    void update(ModelSrv_tollan::ModelPart* node, const unsigned short& value, UINT32 index) override;
    void update(ModelSrv_tollan::ModelPart* node, const char* text, UINT32 index) override;
    void initialize(ModelSrv_tollan::ModelPart* node) override;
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
