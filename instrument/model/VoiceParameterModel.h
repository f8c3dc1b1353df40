#pragma once
// The voice of one part: its common block, insertion effects, elements (drum keys
// in a drum voice) and audition settings, and the map that holds the voice model
// of every part.
#include "instrument/effects/VoiceInsertionNode.h"
#include "instrument/model/CustomModelRoot.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/VoiceNameLeaf.h"
#include "instrument/model/VoiceSpecInterfaces.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelNode.h"

#include <map>
#include <memory>
#include <vector>

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace CMA_tollan {

// Counts of the voice models, in this order.
struct VoiceModelSpec {
    UINT32 partSum;
    UINT32 insBlockSum;
    UINT32 elementSum;
};

inline constexpr UINT32 voiceParameterModelsNameSum = 16;
// The server names of the parts' voice models, by part number.
extern char const* const voiceParameterModelsName[voiceParameterModelsNameSum];

class VoiceParameterModel : public CustomModelRoot {
public:
    using TypeLeaf = ModelSrv_tollan::ModelLeafBase<UINT8>;

    static constexpr UINT8 VoiceType_Normal = 0;
    static constexpr UINT8 VoiceType_Drum = 1;
    // A normal voice sounds at most this many elements.
    static constexpr UINT32 NormalVoiceElementSum = 8;
    static constexpr UINT32 NameSize = 21;

    class CommonNode : public ModelSrv_tollan::ModelNode {
    public:
        CommonNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~CommonNode() override;
        // Name, type, then every parameter the new type uses.
        void initialize(UINT8 voiceType, bool notify);

        CommonParam8SpecInterface spec;
        VoiceNameLeaf<NameSize> name;
        ModelSrv_tollan::ModelLeafLimit<UINT8, 0, 1> type;
        ModelParams<UINT8> param8;
    };

    using InsertionNode = VoiceInsertionNode;

    class ElementNode : public ModelSrv_tollan::ModelNode {
    public:
        // The element block keeps the break points of the level and filter scaling
        // ascending and the EQ low frequency inside the range of the EQ type.
        class ExceptionalParam8 : public CorrectableParam8 {
        public:
            static constexpr UINT32 Index_LevelBreakPoint1 = 50;
            static constexpr UINT32 Index_FilterBreakPoint1 = 108;
            static constexpr UINT32 Index_EqType = 118;
            static constexpr UINT32 Index_EqLowFrequency = 120;
            static constexpr UINT8 EqLowFrequencyMaxOf2Band = 182;
            static constexpr UINT8 EqLowFrequencyMinOfPeq = 83;

            ExceptionalParam8(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec);
            ~ExceptionalParam8() override;

            bool correctMemoryChild(void* element, UINT32 index) override;
            // "Element Switch" starts on in the first element only.
            UINT8 initial() override;
            // True when an unforced store of this whole image would store nothing
            // and call nobody: every value equals the stored one and its correction
            // keeps it or refuses it. False whenever that is not known.
            bool storesNothingOf(void const* image);

        protected:
            ElementStore elementStore() const override { return correctedStoreIfExactly<ExceptionalParam8>(); }
            // With the element spec exactly its own class, each value's correction is
            // called directly instead of through two virtual calls.
            UINT32 storeCorrectedImage(void const* source, ModelSrv_tollan::ModelRoot* root) override;

        private:
            UINT8 stored(UINT32 index);
            // The block's own steps ahead of the spec's: break points and EQ low
            // frequency; storedAt(i) reads the block's value i.
            template <class StoredAt> UINT8 correctOwnSteps(UINT8 incoming, UINT32 index, StoredAt&& storedAt);
            // The spec if it is exactly the element spec, else null.
            ElementParam8SpecInterface* exactSpec();
            // Marks in kept the values of the image whose store would do nothing.
            template <class Kept>
            void markKept(Kept& kept, ElementParam8SpecInterface* spec, UINT8 const* incoming, UINT8 const* memory);
        };

        ElementNode(ModelSrv_tollan::ModelPart* parent, char const* name, ElementParam8SpecInterface* spec8,
                    VoiceElementParam16SpecInterface* spec16);
        ~ElementNode() override;
        // Every parameter the voice type uses, with the break-point correction off.
        void initialize(bool notify);

        using ModelSrv_tollan::ModelNode::deserialize;
        // An unforced image that would store nothing in either block is passed
        // over here; any other goes the node's way.
        UINT32 deserialize(void const* source, UINT32 index, ModelSrv_tollan::ModelRoot* root, bool force) override;
        // The node's size from its two blocks directly while they are its children.
        UINT32 getMemorySize(UINT32 index) override;

        ExceptionalParam8 param8;
        ModelParams<UINT16> param16;

    private:
        // Its children are its two blocks, in order (nothing moved them).
        bool holdsOwnBlocks() const;
    };

    class ElementNodeArray : public ModelSrv_tollan::ModelNode {
    public:
        ElementNodeArray(ModelSrv_tollan::ModelPart* parent, char const* name, UINT32 count);
        ~ElementNodeArray() override;

        // An index at or beyond the count gets a detached stand-in on which every
        // store and read is refused.
        ElementNode& operator[](UINT32 index);
        UINT32 getElementCount() const { return static_cast<UINT32>(elements_.size()); }
        void bindVoiceType(TypeLeaf* leaf);

        ElementParam8SpecInterface spec8;
        VoiceElementParam16SpecInterface spec16;

    private:
        std::vector<std::unique_ptr<ElementNode>> elements_;
        std::unique_ptr<ElementNode> outside_;
    };

    class AuditionNode : public ModelSrv_tollan::ModelNode {
    public:
        AuditionNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~AuditionNode() override;
        // The voice type does not matter: both variants hold the same values.
        void initialize(UINT8 voiceType, bool notify);

        VoiceAuditionParam8SpecInterface spec8;
        VoiceAuditionParam16SpecInterface spec16;
        ModelParams<UINT8> param8;
        ModelParams<UINT16> param16;
    };

    // Built unstarted; the creator starts it.
    VoiceParameterModel(EvtSrv_tollan::EventPortManager* manager, UINT32 part, VoiceModelSpec const& spec);
    ~VoiceParameterModel() override;

    void initialize(UINT8 voiceType, bool notify);
    void initialize(UINT8 voiceType) { initialize(voiceType, false); }
    void enableUpdate(bool on);
    void enableReflect(bool on);

    UINT32 getElementSum() const override { return elementSum_; }
    UINT32 getPart() const { return part_; }
    UINT32 getInsBlockSum() const { return insBlockSum_; }

    CommonNode common;
    InsertionNode insertion;
    ElementNodeArray elements;
    AuditionNode audition;

private:
    template <class F> void forEachSwitchedBlock(F const& f);

    UINT32 part_;
    UINT32 elementSum_;
    UINT32 insBlockSum_;
};

// The voice models of the parts, by part number. Owns its models: each is stopped
// and released when the map goes.
class VoiceParameterModelMap {
public:
    VoiceParameterModelMap(EvtSrv_tollan::EventPortManager* manager, VoiceModelSpec const& spec, bool createAll);
    ~VoiceParameterModelMap();
    VoiceParameterModelMap(VoiceParameterModelMap const&) = delete;
    VoiceParameterModelMap& operator=(VoiceParameterModelMap const&) = delete;

    // The model of the part; one is created, entered and started as a local server
    // when the map holds none.
    VoiceParameterModel* parts(UINT32 part);
    // The model of the part, or null; creates nothing.
    VoiceParameterModel* find(UINT32 part) const;

    UINT32 getPartSum() const { return partSum_; }
    UINT32 getElementSum() const { return elementSum_; }
    UINT32 getInsBlockSum() const { return insBlockSum_; }
    UINT32 getModelSum() const { return static_cast<UINT32>(models_.size()); }

    // Parts the map does not hold, and parts without a name among the nameSum names,
    // are skipped.
    void startAsServer(char const* const* names, bool flag, UINT32 nameSum = voiceParameterModelsNameSum);
    void startAsLocalServer(char const* const* names, bool flag, UINT32 nameSum = voiceParameterModelsNameSum);
    void start();
    void initialize();

private:
    struct Release {
        void operator()(VoiceParameterModel* model) const;
    };
    using Owned = std::unique_ptr<VoiceParameterModel, Release>;

    // Enters a model in models_ and in byPart_.
    VoiceParameterModel* enter(UINT32 part, Owned model);

    std::map<UINT32, Owned> models_;
    // models_ by part for parts below partSum_ (null where it holds none): find runs
    // per changed value of a voice, and a walk of the map cost more than the rest.
    std::vector<VoiceParameterModel*> byPart_;
    EvtSrv_tollan::EventPortManager* manager_;
    UINT32 partSum_;
    UINT32 elementSum_;
    UINT32 insBlockSum_;
};

} // namespace CMA_tollan
