#pragma once
// The multi: its name and common settings, reverb, chorus, audio-input insertion
// effects, master EQ and master effect, the parts and the audio input parts. At
// most eight parts have their insertion switch on; the model counts them.
#include "instrument/effects/EffectNodes.h"
#include "instrument/model/BankSelect.h"
#include "instrument/model/CustomModelRoot.h"
#include "instrument/model/MasterEqNode.h"
#include "instrument/model/ModelParams.h"
#include "instrument/model/MultiSpecInterfaces.h"
#include "instrument/model/VoiceNameLeaf.h"
#include "services/model/ModelNode.h"
#include "services/model/ModelNodeArray.h"

namespace EvtSrv_tollan {
class EventPortManager;
}

namespace CMA_tollan {

// Counts of a multi model, in this order.
struct MultiModelSpec {
    UINT32 partSum;
    UINT32 audioInputPartSum;
    UINT32 insertionSum;
};

class MultiParameterModel : public CustomModelRoot {
public:
    static constexpr UINT32 NameSize = 21;
    // Parts that may have their insertion switch on at once.
    static constexpr UINT8 InsertionPartMax = 8;

    class CommonNode : public ModelSrv_tollan::ModelNode {
    public:
        CommonNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~CommonNode() override;
        // "Initialized Multi", then the 41 values.
        void initialize(bool force);

        MultiCommonParam8SpecInterface spec;
        VoiceNameLeaf<NameSize> name;
        ModelParams<UINT8> param8;
    };

    class InsertionNode : public ModelSrv_tollan::ModelNode {
    public:
        using Blocks = ModelSrv_tollan::ModelNodeArray<BlockNode, 0>;
        InsertionNode(ModelSrv_tollan::ModelPart* parent, char const* name, UINT32 blockCount);
        ~InsertionNode() override;
        // Blocks A and B (those the node has of them).
        void initialize(bool force);

        Blocks blocks;
    };

    class PartNode : public ModelSrv_tollan::ModelNode {
    public:
        class EqNode : public ModelSrv_tollan::ModelNode {
        public:
            EqNode(ModelSrv_tollan::ModelPart* parent, char const* name);
            ~EqNode() override;
            void initialize(bool force);

            MultiPartEqParam8SpecInterface spec;
            ModelParams<UINT8> param8;
        };

        // The part block: the receive channel starts at the part number, the
        // insertion switch on in parts 0 to 7, and no more than eight parts keep
        // their insertion switch on.
        class ExceptionalParam8 : public ModelParams<UINT8> {
        public:
            static constexpr UINT32 Index_ReceiveChannel = PartParam8SpecInterface::Index_ReceiveChannel;
            static constexpr UINT32 Index_InsertionSwitch = PartParam8SpecInterface::Index_InsertionSwitch;

            ExceptionalParam8(ModelSrv_tollan::ModelPart* parent, char const* name, Spec* spec);
            ~ExceptionalParam8() override;

            UINT8 initial() override;
            bool correctMemoryChild(void* element, UINT32 index) override;
            // Stores, and has the model recount its insertion parts when an
            // insertion switch was stored.
            UINT32 copyMemory(void* destination, void const* source, UINT32 index) override;

            UINT8 getInsCount();
            void incInsCount();
            void decInsCount();

        protected:
            ElementStore elementStore() const override { return correctedStoreIfExactly<ExceptionalParam8>(); }

        private:
            MultiParameterModel* model();
            UINT32 partNumber() const;
        };

        PartNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~PartNode() override;
        void initialize(bool force);

        // The part's voice selection.
        VoiceSelection currentSelection();
        // Position of the part's bank, or -1 when its pair is no bank.
        SINT32 currentBankSelectIndx(UINT32& count, bool multi);
        // Corrects a received selection in place; writes nothing. Always true.
        bool correctBankSelAndProgramNum(UINT8& msb, UINT8& lsb, UINT8& program, bool multi);
        // Step the part's program, write it and hand it back; false when nothing
        // changed or the part's pair is no bank (then nothing is written).
        bool incrementProgramNumber(UINT8& msb, UINT8& lsb, UINT8& program, UINT16 step, bool multi, bool wrap);
        bool decrementProgramNumber(UINT8& msb, UINT8& lsb, UINT8& program, UINT16 step, bool multi, bool wrap);
        bool incrementProgramNumber(UINT16 step, bool multi, bool wrap);
        bool decrementProgramNumber(UINT16 step, bool multi, bool wrap);
        bool incrementBankSelect(bool multi, bool adjustProgram);
        bool decrementBankSelect(bool multi, bool adjustProgram);

        PartVoiceSpecInterface voiceSpec;
        PartParam8SpecInterface spec8;
        ModelParams<UINT8> voice;
        EqNode eq;
        ExceptionalParam8 param8;

    private:
        using ProgramStep = bool (*)(VoiceSelection&, UINT16, bool, bool);
        void write(VoiceSelection const& selection, bool program);
        // Either direction of the program step: moves, writes and hands back.
        bool stepProgramNumber(ProgramStep step, UINT8& msb, UINT8& lsb, UINT8& program, UINT16 stepSize,
                               bool multi, bool wrap);
    };

    class AudioInputPartNode : public ModelSrv_tollan::ModelNode {
    public:
        AudioInputPartNode(ModelSrv_tollan::ModelPart* parent, char const* name);
        ~AudioInputPartNode() override;
        void initialize(bool force);

        AudioInputPartParam8SpecInterface spec;
        ModelParams<UINT8> param8;
    };

    using Parts = ModelSrv_tollan::ModelNodeArray<PartNode, 0>;
    using AudioInputParts = ModelSrv_tollan::ModelNodeArray<AudioInputPartNode, 0>;

    // Built unstarted; the owner starts it.
    MultiParameterModel(EvtSrv_tollan::EventPortManager* manager, MultiModelSpec const& spec);
    ~MultiParameterModel() override;

    void initialize(bool force);
    void enableUpdate(bool on);
    void enableReflect(bool on);
    void insertionSwitchAllOff();

    static bool checkBankSelect(UINT8 msb, UINT8 lsb, bool multi);
    static bool getBankSelectIndx(UINT8 msb, UINT8 lsb, UINT32& index, UINT32& count, bool multi);

    UINT32 getPartSum() const { return partSum_; }
    UINT32 getAudioInputPartSum() const { return audioInputPartSum_; }
    UINT32 getInsertionSum() const { return insertionSum_; }

    // The count of parts with the insertion switch on.
    UINT8 getInsCount() const { return insCount_; }
    void setInsCount(UINT8 count) { insCount_ = count; }
    void incInsCount() {
        if (insCount_ < 255) ++insCount_;
    }
    void decInsCount() {
        if (insCount_ > 0) --insCount_;
    }
    // Sets the count from the parts' stored insertion switches.
    void recountInsertion();

private:
    template <class F> void forEachSwitchedBlock(F const& f);

    UINT32 partSum_;
    UINT32 audioInputPartSum_;
    UINT32 insertionSum_;
    UINT8 insCount_ = 0;

public:
    CommonNode common;
    ReverbNode reverb;
    ChorusNode chorus;
    InsertionNode insertion;
    MasterEqNode masterEq;
    MasterEffectNode masterEffect;
    Parts parts;
    AudioInputParts audioInputParts;
};

} // namespace CMA_tollan
