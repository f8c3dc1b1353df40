#pragma once
// Effect nodes: a model node holding one 16-bit effect block ("param16") whose
// meaning follows the effect type the block itself selects, and for the reverb,
// chorus and master effect an 8-bit block ("param8") beside it.
#include "instrument/effects/EffectParam8Specs.h"
#include "instrument/effects/EffectParameterSpecTableInterface.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/ParamSpecInterface.h"
#include "services/model/ModelNode.h"

namespace CMA_tollan {

// An effect block. Rewriting the effect parameters after a type or preset change
// forces every write, so each parameter is announced even when it kept its value.
template <class T> class EffectNodelParams : public ModelParams<T> {
public:
    using Spec = typename ModelParams<T>::Spec;

    EffectNodelParams(Spec* spec, ModelSrv_tollan::ModelPart* parent, char const* name)
        : ModelParams<T>(parent, name, spec) {}
    ~EffectNodelParams() override = default;

    // The result of the last write; last when first is above last.
    UINT32 initilalize(ModelSrv_tollan::ModelRoot* root, UINT32 first, UINT32 last) override {
        UINT32 result = last;
        Spec* spec = this->getSpecification();
        if (!spec) return result;
        for (UINT32 index = first; index <= last && index < this->count_; ++index) {
            T value = spec->initial(index);
            result = this->setToServer(&value, index, root, true);
            if (index == last) break;
        }
        return result;
    }
};

template <class T, EffectTypeEntry const* SpecTable, UINT32 Types, UINT32 Parameters, EffectBankPair const* TypeTable,
          EffectCategoryEntry const* CategoryTable, UINT32 Categories, UINT32 DefaultType>
class EffectNodeBase : public ModelSrv_tollan::ModelNode {
public:
    using Interface = EffectParameterSpecTableInterface<T, SpecTable, Types, Parameters, TypeTable, CategoryTable,
                                                        Categories, DefaultType>;

    class ExceptionalParams : public EffectNodelParams<UINT16> {
    public:
        ExceptionalParams(Spec* spec, ModelSrv_tollan::ModelPart* parent, char const* name)
            : EffectNodelParams<UINT16>(spec, parent, name) {}
        ~ExceptionalParams() override = default;
    };

    EffectNodeBase(ModelSrv_tollan::ModelPart* parent, char const* name)
        : ModelSrv_tollan::ModelNode(parent, name), param16(&spec16, this, "param16") {}
    ~EffectNodeBase() override = default;

    // The block's switches (see ModelParams); the concrete nodes add their 8-bit block.
    void enableReflect(bool on) { param16.reflectSwitch = on; }
    void enableUpdate(bool on) { param16.updateSwitch = on; }

    // Declared in construction order: the interface before the block it describes.
    Interface spec16;
    ExceptionalParams param16;

protected:
    // MSB, then LSB: the LSB write selects the type and rewrites the parameters.
    UINT32 initializeEffect(bool force) {
        UINT16 msb = spec16.initial(EffectSpecTableBase::Index_Msb);
        UINT16 lsb = spec16.initial(EffectSpecTableBase::Index_Lsb);
        param16.set(msb, EffectSpecTableBase::Index_Msb, force);
        return param16.set(lsb, EffectSpecTableBase::Index_Lsb, force);
    }
    template <class Block, class Spec> static void initializeBlock(Block& block, Spec& spec, bool force) {
        UINT32 n = spec.parameterSum();
        for (UINT32 i = 0; i < n; ++i) block.set(spec.initial(i), i, force);
    }
};

// An insertion block (A or B of a voice, or of an audio-input part).
using InsertionEffectNodeBase = EffectNodeBase<UINT16, insertionParameterSpecTable, insertionTypeSum, EffectParameterSum,
                                               insertionTypeTable, insertionCategoryTable, insertionCategorySum,
                                               insertionDefaultType>;
using ReverbEffectNodeBase = EffectNodeBase<UINT16, reverbParameterSpecTable, reverbTypeSum, EffectParameterSum,
                                            reverbTypeTable, reverbCategoryTable, reverbCategorySum, reverbDefaultType>;
using ChorusEffectNodeBase = EffectNodeBase<UINT16, chorusParameterSpecTable, chorusTypeSum, EffectParameterSum,
                                            chorusTypeTable, chorusCategoryTable, chorusCategorySum, chorusDefaultType>;
using MasterEffectNodeBase = EffectNodeBase<UINT16, masterParameterSpecTable, masterTypeSum, EffectParameterSum,
                                            masterTypeTable, masterCategoryTable, masterCategorySum, masterDefaultType>;

class BlockNode : public InsertionEffectNodeBase {
public:
    BlockNode(ModelSrv_tollan::ModelPart* parent = nullptr, char const* name = nullptr);
    ~BlockNode() override;
    UINT32 initialize(bool force);
};

// An effect node with an 8-bit block beside its effect block; initialising writes
// the 8-bit block first, then the effect type.
template <class Base, ParamSpecEntry8 const* Param8Table, UINT32 Param8Sum>
class EffectNodeWithParam8 : public Base {
public:
    using Param8Spec = ParamSpecInterface<UINT8, Param8Table, Param8Sum>;
    EffectNodeWithParam8(ModelSrv_tollan::ModelPart* parent, char const* name)
        : Base(parent, name), param8(this, "param8", &spec8) {}
    ~EffectNodeWithParam8() override = default;
    UINT32 initialize(bool force) {
        Base::initializeBlock(param8, spec8, force);
        return this->initializeEffect(force);
    }
    void enableReflect(bool on) {
        Base::enableReflect(on);
        param8.reflectSwitch = on;
    }
    void enableUpdate(bool on) {
        Base::enableUpdate(on);
        param8.updateSwitch = on;
    }

    Param8Spec spec8;
    ModelParams<UINT8> param8;
};

class ReverbNode
    : public EffectNodeWithParam8<ReverbEffectNodeBase, effectReverbParam8Spec, effectReverbParam8SpecSum> {
public:
    using EffectNodeWithParam8::EffectNodeWithParam8;
    ~ReverbNode() override;
};

class ChorusNode
    : public EffectNodeWithParam8<ChorusEffectNodeBase, effectChorusParam8Spec, effectChorusParam8SpecSum> {
public:
    using EffectNodeWithParam8::EffectNodeWithParam8;
    ~ChorusNode() override;
};

class MasterEffectNode
    : public EffectNodeWithParam8<MasterEffectNodeBase, effectMasterParam8Spec, effectMasterParam8SpecSum> {
public:
    using EffectNodeWithParam8::EffectNodeWithParam8;
    ~MasterEffectNode() override;
};

} // namespace CMA_tollan
