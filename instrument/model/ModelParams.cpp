/*
 * Reads values into a parameter block from a memory image, an event payload or saved text, and
 * honours the block's update and reflect switches on the way. With updates off, each form still
 * works through its input so that the caller's position moves on as if the values had been stored.
 * The memory form reports progress as a byte count, the other two as a result code. Normal storing
 * is left to the base classes.
 */
#include "instrument/model/ModelParams.h"

#include "instrument/model/ExactClass.h"
#include "instrument/model/ParamSpecTableInterface.h"
#include "instrument/model/VoiceSpecInterfaces.h"

#include "services/model/ModelScratch.h"

#include <cstring>
#include <typeinfo>

namespace CMA_tollan {

using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;
using ModelSrv_tollan::ModelResult_NotHandled;

namespace {

// The spec's voice-type holder, or null. The element specs, met once per element
// of every voice image, are told by their exact class before the cross-cast.
VoiceTypeHolder* typeHolderOf(ModelSrv_tollan::ParameterSpecInterface<UINT8>* spec) {
    // The exact-class test is the cheap path for the common case; other specs pay for the
    // cross-cast, which yields null when the spec holds no voice type.
    if (auto* element = exactly<ElementParam8SpecInterface>(spec)) return element;
    return dynamic_cast<VoiceTypeHolder*>(spec);
}
VoiceTypeHolder* typeHolderOf(ModelSrv_tollan::ParameterSpecInterface<UINT16>* spec) {
    if (auto* element = exactly<VoiceElementParam16SpecInterface>(spec)) return element;
    return dynamic_cast<VoiceTypeHolder*>(spec);
}
VoiceTypeHolder* typeHolderOf(ModelSrv_tollan::ParameterSpecInterface<UINT32>* spec) {
    return dynamic_cast<VoiceTypeHolder*>(spec);
}

} // namespace

template <class T>
ModelParams<T>::ModelParams(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec)
    : Base(parent, name, spec) {}

template <class T> ModelParams<T>::~ModelParams() = default;

template <class T>
UINT32 ModelParams<T>::deserialize(void const* source, UINT32 index, ModelSrv_tollan::ModelRoot* root, bool force) {
    // An index beyond the block names no value: nothing is consumed or handed on.
    if (index != ModelPartIndex_All && index >= this->count_) return 0;
    // Bytes taken from the source: a whole block of three UINT16 values takes 6, a single index
    // takes 2.
    UINT32 const size = valueCount(index) * static_cast<UINT32>(sizeof(T));
    // Tested before the reflect switch, so a block with updates off hands nothing to its updater
    // either. The size is still returned, which lets the caller step over the skipped bytes.
    if (!updateSwitch) return size;
    if (reflectSwitch) {
        UINT32 const first = index == ModelPartIndex_All ? 0 : index;
        UINT32 const n = valueCount(index);
        for (UINT32 k = 0; k < n; ++k) {
            T value;
            // Copied bytewise because the source may not be aligned for T.
            std::memcpy(&value, static_cast<unsigned char const*>(source) + std::size_t(k) * sizeof(T), sizeof(T));
            bool handed = false;
            // The loop visits every updater, so the flag limits the hand-over to the first one.
            // Without an updater the value is dropped, yet its bytes count as consumed.
            this->forEachUpdater([&](typename Base::Updater* u) {
                if (handed) return;
                handed = true;
                u->update(this, value, first + k);
            });
        }
        return size;
    }
    // A whole block finds the voice type its spec reads once, not once per value.
    VoiceTypeHold const typeHold(index == ModelPartIndex_All ? typeHolderOf(this->getSpecification()) : nullptr);
    return Base::deserialize(source, index, root, force);
}

template <class T>
UINT32 ModelParams<T>::deserialize(EvtSrv_tollan::MemoryHolder& holder, UINT32 index, ModelSrv_tollan::ModelRoot* root,
                                   bool force) {
    if (updateSwitch) {
        // The qualified call bypasses virtual dispatch and so does not come back into this
        // override.
        if (index != ModelPartIndex_All) return ModelSrv_tollan::ModelPart::deserialize(holder, index, root, force);
        // Values go in one by one in index order. When one fails, those before it are not rolled
        // back here.
        for (UINT32 i = 0; i < this->count_; ++i) {
            UINT32 r = ModelSrv_tollan::ModelPart::deserialize(holder, i, root, force);
            // A payload cut short is refused, not reported as applied.
            if (r != ModelResult_Done) return r;
        }
        return ModelResult_Done;
    }
    if (index == ModelPartIndex_All && this->count_ == 0) return ModelResult_NotHandled;
    UINT32 const n = valueCount(index);
    for (UINT32 k = 0; k < n; ++k) {
        // Decoded into a throwaway value: the holder moves past the input while the block's memory
        // stays untouched.
        T scratch{};
        UINT32 r = this->decodeChild(holder, &scratch);
        if (r != ModelResult_Done) return r;
    }
    return ModelResult_Done;
}

template <class T>
UINT32 ModelParams<T>::deserialize(std::istringstream& stream, UINT32 index, ModelSrv_tollan::ModelRoot* root,
                                   bool force) {
    if (updateSwitch) {
        if (index != ModelPartIndex_All) return ModelSrv_tollan::ModelPart::deserialize(stream, index, root, force);
        for (UINT32 i = 0; i < this->count_; ++i) {
            UINT32 r = ModelSrv_tollan::ModelPart::deserialize(stream, i, root, force);
            if (r != ModelResult_Done) return r;
        }
        return ModelResult_Done;
    }
    if (index == ModelPartIndex_All && this->count_ == 0) return ModelResult_NotHandled;
    UINT32 const first = index == ModelPartIndex_All ? 0 : index;
    UINT32 const n = valueCount(index);
    for (UINT32 k = 0; k < n; ++k) {
        T scratch{};
        // The real index goes along with the text, although the result is discarded, because
        // fromStringChild parses for a given parameter.
        UINT32 r = this->fromStringChild(stream, &scratch, first + k);
        if (r != ModelResult_Done) return r;
    }
    return ModelResult_Done;
}

// The member bodies live in this source file, so a block of another value type needs its own line
// here and a matching extern template in the header.
template class ModelParams<UINT8>;
template class ModelParams<UINT16>;
template class ModelParams<UINT32>;

} // namespace CMA_tollan
