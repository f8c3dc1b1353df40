#pragma once
// The parameter block of the instrument's models: a model parameter block with two
// switches. With the update switch off the block keeps its values whatever arrives
// (set events, memory images, saved text) and only consumes the input; with the
// reflect switch on, incoming values in memory form go to the block's first
// updater instead of being stored.
#include "services/model/ModelParameters.h"

#include <typeinfo>

namespace CMA_tollan {

template <class T> class ModelParams : public ModelSrv_tollan::ModelParameters<T> {
public:
    using Base = ModelSrv_tollan::ModelParameters<T>;
    using Spec = ModelSrv_tollan::ParameterSpecInterface<T>;

    // Built as every block is: added to its parent node with id ModelPartId_Void
    // replaced by the node's next id, sized by the spec's parameterSum, bound to
    // the spec with init; reflect off, update on.
    ModelParams(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec);
    ~ModelParams() override;

    using Base::deserialize;
    UINT32 deserialize(void const* source, UINT32 index, ModelSrv_tollan::ModelRoot* root, bool force) override;
    UINT32 deserialize(EvtSrv_tollan::MemoryHolder& holder, UINT32 index, ModelSrv_tollan::ModelRoot* root,
                       bool force) override;
    UINT32 deserialize(std::istringstream& stream, UINT32 index, ModelSrv_tollan::ModelRoot* root,
                       bool force) override;

    bool reflectSwitch = false;
    bool updateSwitch = true;

    void enableReflect(bool on) { reflectSwitch = on; }
    void enableUpdate(bool on) { updateSwitch = on; }

    // The updater that subscribed first (the block's message updater, where it has
    // one), or null.
    typename Base::Updater* firstUpdater() {
        typename Base::Updater* first = nullptr;
        this->forEachUpdater([&first](typename Base::Updater* u) {
            if (!first) first = u;
        });
        return first;
    }

protected:
    using ElementStore = typename Base::ElementStore;

    // The block itself adds nothing to how a value is corrected, compared or copied.
    ElementStore elementStore() const override { return correctedStoreIfExactly<ModelParams>(); }

    // For a block class whose own steps are only correctMemoryChild, initial or
    // copyMemory: the corrected whole-image store calls those itself, element by
    // element in the same order, so it has the element-wise outcome. Exact, so a
    // further subclass goes the general way until it says otherwise.
    template <class Exact> ElementStore correctedStoreIfExactly() const {
        return typeid(*this) == typeid(Exact) ? ElementStore::Corrected : ElementStore::Custom;
    }

private:
    UINT32 valueCount(UINT32 index) const { return index == ModelSrv_tollan::ModelPartIndex_All ? this->count_ : 1; }
};

// An 8-bit block with a correction of its own that can be switched off, so a
// whole image can be written without one value being corrected against another.
class CorrectableParam8 : public ModelParams<UINT8> {
public:
    using ModelParams<UINT8>::ModelParams;

    void changeCorrectType(bool on) { correctSwitch_ = on; }
    bool isCorrectType() const { return correctSwitch_; }

private:
    bool correctSwitch_ = true;
};

extern template class ModelParams<UINT8>;
extern template class ModelParams<UINT16>;
extern template class ModelParams<UINT32>;

} // namespace CMA_tollan
