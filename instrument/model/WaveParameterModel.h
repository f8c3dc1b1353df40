#pragma once
// The parameters of the instrument's user waveforms: per part and element a
// common block and the keybanks' sample parameters. Three selection leaves say
// which part, element and keybank of the instrument the blocks stand for.
// Published as "Model_WaveParameter".
#include "instrument/model/CustomModelRoot.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/ParamSpecEntry.h"
#include "instrument/model/ParamSpecInterface.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelNode.h"
#include "services/model/ModelNodeArray.h"

#include <memory>
#include <utility>
#include <vector>

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace CMA_tollan {

inline constexpr UINT32 waveCommonParam16SpecSum = 2;
inline constexpr UINT32 waveKeybankParam8SpecSum = 19;
inline constexpr UINT32 waveKeybankParam16SpecSum = 6;
inline constexpr UINT32 waveKeybankParam32SpecSum = 9;

extern const ParamSpecEntry16 waveCommonParam16Spec[waveCommonParam16SpecSum];
extern const ParamSpecEntry8 waveKeybankParam8Spec[waveKeybankParam8SpecSum];
extern const ParamSpecEntry16 waveKeybankParam16Spec[waveKeybankParam16SpecSum];
extern const ParamSpecEntry32 waveKeybankParam32Spec[waveKeybankParam32SpecSum];

// Construction record: parts, elements of each part, keybanks of each element.
struct WaveformModelSpec {
    UINT32 partSum;
    UINT32 elementSum;
    UINT32 keybankSum;
};

// A node owning a counted array of children built with the same arguments; the
// children are reached by position.
template <class Node> class WaveNodeArray : public ModelSrv_tollan::ModelNode {
public:
    template <class... Args>
    WaveNodeArray(ModelSrv_tollan::ModelPart* parent, char const* name, UINT32 count, Args&&... args)
        : ModelNode(parent, name) {
        nodes_.reserve(count);
        for (UINT32 i = 0; i < count; ++i)
            nodes_.push_back(std::make_unique<Node>(this, "", args...));
    }
    ~WaveNodeArray() override {
        while (!nodes_.empty())
            nodes_.pop_back();
    }
    UINT32 getNodeSum() const { return static_cast<UINT32>(nodes_.size()); }
    // Null for a position beyond the array.
    Node* nodeAt(UINT32 position) { return position < nodes_.size() ? nodes_[position].get() : nullptr; }

private:
    std::vector<std::unique_ptr<Node>> nodes_;
};

template <class Node> class WavePartNodeArray : public WaveNodeArray<Node> {
    using WaveNodeArray<Node>::WaveNodeArray;
};
template <class Node> class WaveElementNodeArray : public WaveNodeArray<Node> {
    using WaveNodeArray<Node>::WaveNodeArray;
};

class WaveParameterModel : public CustomModelRoot {
public:
    static constexpr char const* ModelName = "Model_WaveParameter";

    class PartNode : public ModelSrv_tollan::ModelNode {
    public:
        class ElementNode : public ModelSrv_tollan::ModelNode {
        public:
            class CommonNode : public ModelSrv_tollan::ModelNode {
            public:
                using Spec = ParamSpecInterface<UINT16, waveCommonParam16Spec, waveCommonParam16SpecSum>;
                CommonNode(ModelSrv_tollan::ModelPart* parent, char const* name);
                ~CommonNode() override;

                Spec spec16;
                ModelParams<UINT16> param16;
            };

            class KeybankNode : public ModelSrv_tollan::ModelNode {
            public:
                using Spec8 = ParamSpecInterface<UINT8, waveKeybankParam8Spec, waveKeybankParam8SpecSum>;
                using Spec16 = ParamSpecInterface<UINT16, waveKeybankParam16Spec, waveKeybankParam16SpecSum>;
                using Spec32 = ParamSpecInterface<UINT32, waveKeybankParam32Spec, waveKeybankParam32SpecSum>;
                KeybankNode(ModelSrv_tollan::ModelPart* parent, char const* name);
                ~KeybankNode() override;

                Spec8 spec8;
                Spec16 spec16;
                Spec32 spec32;
                ModelParams<UINT8> param8;
                ModelParams<UINT16> param16;
                ModelParams<UINT32> param32;
            };

            using Keybanks = ModelSrv_tollan::ModelNodeArray<KeybankNode, 0>;

            ElementNode(ModelSrv_tollan::ModelPart* parent, char const* name, UINT32 keybankSum);
            ~ElementNode() override;

            CommonNode common;
            Keybanks keybanks;
        };

        using Elements = WaveElementNodeArray<ElementNode>;

        PartNode(ModelSrv_tollan::ModelPart* parent, char const* name, UINT32 elementSum, UINT32 keybankSum);
        ~PartNode() override;

        Elements elements;
    };

    using Parts = WavePartNodeArray<PartNode>;

    // Built unstarted; the owner starts it under ModelName.
    WaveParameterModel(EvtSrv_tollan::EventPortManager* manager, WaveformModelSpec const& spec);
    ~WaveParameterModel() override;

    // Writes nothing: callers write the values they need.
    void initialize() {}

    UINT32 getPartSum() const { return partSum_; }
    UINT32 getElementSum() const override { return elementSum_; }
    UINT32 getKeybankSum() const { return keybankSum_; }

    UINT8 getCurrentPart();
    UINT8 getCurrentElement();
    UINT16 getCurrentKeybank();
    // Keep the low 8 (16) bits; no test against the counts.
    UINT32 setCurrentPart(UINT32 number);
    UINT32 setCurrentElement(UINT32 number);
    UINT32 setCurrentKeybank(UINT32 number);

    void enableReflect(bool on);
    void enableUpdate(bool on);

    // Element e of part p; null beyond the counts.
    PartNode::ElementNode* element(UINT32 part, UINT32 element);

    Parts parts;
    ModelSrv_tollan::ModelLeaf<UINT8> currentPart;
    ModelSrv_tollan::ModelLeaf<UINT8> currentElement;
    ModelSrv_tollan::ModelLeaf<UINT16> currentKeybank;

private:
    template <class F> void forEachBlockSet(F const& f);

    UINT32 partSum_;
    UINT32 elementSum_;
    UINT32 keybankSum_;
};

} // namespace CMA_tollan
