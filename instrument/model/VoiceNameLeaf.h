#pragma once
// The name leaf of the voice and multi models: a text leaf of N bytes (N - 1
// characters and a terminating zero) with the update and reflect switches of the
// parameter blocks. With the update switch off a name image written in memory
// form is skipped; with the reflect switch on it goes to the first updater
// instead of being stored.
#include "services/model/ModelLeaf.h"

namespace CMA_tollan {

template <UINT32 N> class VoiceNameLeaf : public ModelSrv_tollan::ModelLeafString<N> {
public:
    using Base = ModelSrv_tollan::ModelLeafString<N>;

    explicit VoiceNameLeaf(ModelSrv_tollan::ModelPart* parent = nullptr, char const* name = nullptr)
        : Base(parent, name) {}
    ~VoiceNameLeaf() override = default;

    using Base::deserialize;
    UINT32 deserialize(void const* source, UINT32 index, ModelSrv_tollan::ModelRoot* root, bool force) override {
        if (!updateSwitch) return N;
        if (reflectSwitch) {
            bool handed = false;
            this->forEachUpdater([&](typename Base::Updater* u) {
                if (handed) return;
                handed = true;
                u->update(this, static_cast<char const*>(source), 0);
            });
            return N;
        }
        return Base::deserialize(source, index, root, force);
    }

    void enableReflect(bool on) { reflectSwitch = on; }
    void enableUpdate(bool on) { updateSwitch = on; }

    bool reflectSwitch = false;
    bool updateSwitch = true;
};

} // namespace CMA_tollan
