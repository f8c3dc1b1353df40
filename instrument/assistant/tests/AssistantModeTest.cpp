/*
 * Drives an Assistant through changeState between the voice, multi and demo states and checks what
 * a transition sends and what it leaves in the models. The tests that leave a state enter it
 * first, plant values the exit or entry has to change, and then make the transition under test.
 * Outgoing traffic is read from the bridge's records, so those have to be cleared before the step
 * being measured. The order of writes within one transition is read from ValueTrail objects
 * subscribed to single blocks.
 */
#include "AssistantTestSupport.h"

#include "instrument/controller/BankSelectManagementTool.h"
#include "instrument/controller/TgMidiCommand.h"
#include "instrument/jobs/VoiceJobs.h"
#include "instrument/receive/ChannelMessageReceiver.h"
#include "services/statemachine/StateTypes.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace cma_assistant_test;
using namespace CMA_tollan;
using StmcSrv_tollan::StateTyp_GeneralDemo;
using StmcSrv_tollan::StateTyp_GeneralMain;
using StmcSrv_tollan::StateTyp_GeneralMulti;
using StmcSrv_tollan::StateTyp_GeneralVoice;

// The mode-change message at device number 0 ("all").
Bytes const modeChangePrefix = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x0A, 0x00, 0x01};

class AssistantMode : public AssistantFixture {
protected:
    // A mode message is ten bytes: the eight of the prefix, the mode at index 8 and a closing
    // byte. One of any other length is reported as 0xFF instead of being dropped, so it still
    // breaks the caller's comparison.
    std::vector<UINT8> modeMessages() const {
        std::vector<UINT8> out;
        for (auto const& m : sentStartingWith(modeChangePrefix))
            out.push_back(m.size() == 10 ? m[8] : 0xFF);
        return out;
    }
    ModelParams<UINT8>& addMulti() { return additional().multi.param8; }
    ModelParams<UINT8>& addVoicePart(UINT32 part) { return additional().voice.parts[part].param8; }
    ModelParams<UINT8>& addVoice() { return additional().voice.param8; }
    // A compare mode is reached only through edit (1) from off.
    static void enterMode(ModelParams<UINT8>& block, UINT32 index, UINT8 mode) {
        // Mode 2 is written as 1 and then 2. Mode 0 writes nothing, so the check below then
        // demands that the block was already off.
        for (UINT8 step = 1; step <= mode; ++step)
            block.set(step, index, false);
        // A fatal assertion in a helper ends only the helper; the calling test continues and is
        // still marked as failed.
        ASSERT_EQ(read(block, index), mode);
    }
};

// Records the values a block hands to a parameter, in order.
class ValueTrail : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    // The block is kept by reference and has to outlive the trail, because the destructor
    // unsubscribes from it.
    ValueTrail(ModelParams<UINT8>& block, UINT32 index) : block_(block), index_(index) {
        block_.subscribe(this, false, ModelSrv_tollan::ModelPartIndex_All);
    }
    ~ValueTrail() override { block_.unsubscribe(this); }
    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart*, UINT8 const& value, UINT32 index) override {
        // The subscription covers the whole block, so changes of its other parameters are filtered
        // out here.
        if (index == index_) values.push_back(value);
    }
    std::vector<UINT8> values;

private:
    ModelParams<UINT8>& block_;
    UINT32 index_;
};

TEST_F(AssistantMode, TheFirstChangeSendsTheModeMessageOfTheNewState) {
    struct Row {
        UINT32 state;
        UINT8 mode;
    };
    for (Row row : {Row{StateTyp_GeneralVoice, 0}, Row{StateTyp_GeneralMulti, 5}, Row{StateTyp_GeneralDemo, 6}}) {
        // A fresh assistant each time: only the first change after construction counts.
        assistant.reset();
        // The old assistant is destroyed before this line; assigning straight over it would have
        // two of them alive on the same manager and bridge while the new one is built.
        assistant = std::make_unique<Assistant>(manager.get(), cma_vmd_test::vmdEditorSpec(), &bridge, nullptr, false);
        initializeModels();
        // Construction and initialisation may have left records, and only the state change is to
        // be counted.
        clearSent();
        assistant->changeState(row.state, StateTyp_GeneralMain);
        EXPECT_EQ(assistant->currentState(), row.state);
        EXPECT_EQ(assistant->coreModel.currentState(), row.state);
        EXPECT_EQ(modeMessages(), (std::vector<UINT8>{row.mode})) << row.state;
        // Group 37 is the one current outside any setup, so finding it again shows that the change
        // gave back each group it set up.
        EXPECT_EQ(assistant->groupId.current(), 37u);
    }
}

TEST_F(AssistantMode, LaterChangesSendNoModeMessageAndTheSameStateSendsNothing) {
    assistant->changeState(StateTyp_GeneralMulti, StateTyp_GeneralMain);
    // The change above used up the one mode message, so whatever is recorded from here on belongs
    // to later changes.
    clearSent();
    assistant->changeState(StateTyp_GeneralMulti, StateTyp_GeneralMain);
    EXPECT_TRUE(bridge.common.empty());
    EXPECT_TRUE(bridge.tg.empty());

    // The caller's own group has to survive the change: 12 is set up here, still current
    // afterwards, and returned by the test itself.
    assistant->groupId.setup(12);
    assistant->changeState(StateTyp_GeneralVoice, StateTyp_GeneralMain);
    EXPECT_EQ(assistant->groupId.current(), 12u);
    assistant->groupId.returns();
    EXPECT_TRUE(modeMessages().empty());
    EXPECT_TRUE(assistant->isStateVoice());
}

// Index 5 of the multi block and index 0 of a part block hold modes: 0 is off, 1 edit and 2
// compare.
TEST_F(AssistantMode, LeavingMultiPassesTheCompareModesThroughEditAndClearsTheName) {
    struct Row {
        UINT8 start;
        std::vector<UINT8> first; // what the exit writes first
    };
    // From compare (2) the exit has to write 1 and then 0, from edit (1) just 0. From off (0) no
    // write is required, but one that does happen may only be 0.
    for (Row const& row : {Row{2, {1, 0}}, Row{1, {0}}, Row{0, {}}}) {
        assistant->changeState(StateTyp_GeneralMulti, StateTyp_GeneralMain);
        // enterMode has to start from off. Each pass ends with both modes checked to be 0, which
        // is what the next pass relies on.
        enterMode(addMulti(), 5, row.start);
        enterMode(addVoicePart(3), 0, row.start);
        char name[MultiParameterModel::NameSize] = "Some Multi";
        multi().common.name.setToServer(name, ModelSrv_tollan::ModelPartIndex_All, multi().common.name.getRoot(),
                                        false);
        // The trails are created after the modes are entered, so the setup steps 1 and 2 don't
        // appear in them.
        ValueTrail multiTrail(addMulti(), 5);
        ValueTrail partTrail(addVoicePart(3), 0);

        assistant->changeState(StateTyp_GeneralVoice, StateTyp_GeneralMain);
        for (auto const* trail : {&multiTrail, &partTrail}) {
            // std::equal reads as many trail entries as the row expects, so the length is asserted
            // first. Entries beyond those are allowed.
            ASSERT_GE(trail->values.size(), row.first.size()) << int(row.start);
            EXPECT_TRUE(std::equal(row.first.begin(), row.first.end(), trail->values.begin())) << int(row.start);
            // Never into a comparison or back to edit from a mode that was off.
            if (row.start == 0) {
                EXPECT_EQ(std::count(trail->values.begin(), trail->values.end(), UINT8{0}),
                          static_cast<long>(trail->values.size()));
            }
        }
        EXPECT_EQ(read(addMulti(), 5), 0);
        EXPECT_EQ(read(addVoicePart(3), 0), 0);

        char after[MultiParameterModel::NameSize];
        // The filler is not zero, so the zeros counted below must have come from the model and not
        // from the array.
        std::memset(after, 0x55, sizeof after);
        multi().common.name.getFromServer(after, ModelSrv_tollan::ModelPartIndex_All, multi().common.name.getRoot(),
                                          false);
        EXPECT_EQ(std::count(after, after + sizeof after, 0), static_cast<long>(sizeof after)) << int(row.start);
    }
}

TEST_F(AssistantMode, LeavingMultiClearsTheStoreCompareFlagAndSwitchesModelUpdatesOn) {
    assistant->changeState(StateTyp_GeneralMulti, StateTyp_GeneralMain);
    addMulti().set(UINT8{1}, 6, false);
    // Updates are switched off by hand in the multi and in one voice other than the first, so the
    // switches found on at the end were turned on by the exit.
    multi().enableUpdate(false);
    voice(7).enableUpdate(false);
    assistant->changeState(StateTyp_GeneralVoice, StateTyp_GeneralMain);
    EXPECT_EQ(read(addMulti(), 6), 0);
    EXPECT_TRUE(multi().common.param8.updateSwitch);
    EXPECT_TRUE(voice(7).common.param8.updateSwitch);
}

TEST_F(AssistantMode, LeavingVoiceKeepsThePartsSelectionAndEndsItsComparison) {
    assistant->changeState(StateTyp_GeneralVoice, StateTyp_GeneralMain);
    // Indices 0, 1 and 2 of a part's voice block are bank MSB, bank LSB and program number. The
    // exit is expected to copy 63, 2 and 17 to the same indices of the additional voice block.
    multi().parts[0].voice.set(UINT8{63}, 0, false);
    multi().parts[0].voice.set(UINT8{2}, 1, false);
    multi().parts[0].voice.set(UINT8{17}, 2, false);
    enterMode(addVoicePart(0), 0, 2);
    addVoicePart(0).set(UINT8{1}, 1, false);
    voice(0).enableUpdate(false);
    ValueTrail trail(addVoicePart(0), 0);

    assistant->changeState(StateTyp_GeneralMulti, StateTyp_GeneralMain);
    // The two entries are indexed right after this, so a shorter trail has to end the test here.
    ASSERT_GE(trail.values.size(), 2u);
    EXPECT_EQ(trail.values[0], 1);
    EXPECT_EQ(trail.values[1], 0);
    EXPECT_EQ(read(addVoicePart(0), 0), 0);
    EXPECT_EQ(read(addVoicePart(0), 1), 0);
    EXPECT_EQ(read(addVoice(), 0), 63);
    EXPECT_EQ(read(addVoice(), 1), 2);
    EXPECT_EQ(read(addVoice(), 2), 17);
    EXPECT_TRUE(voice(0).common.param8.updateSwitch);
}

TEST_F(AssistantMode, EnteringMultiResetsControllersOnEveryChannelAndTheBankSelects) {
    ChannelMessageReceiver* channel = assistant->getChannelMessageReceiver();
    ASSERT_NE(channel, nullptr);
    // Bank selects are kept in two places, one in the channel receiver and one for system
    // exclusive messages. Both get 63, so that 0xFF afterwards proves a reset of each.
    channel->setPartBankSelectMsb(4, 63);
    assistant->getSysExBankSelectTools(9).setMsb(63);
    additional().multi.param8.set(UINT8{7}, 3, false);

    assistant->changeState(StateTyp_GeneralMulti, StateTyp_GeneralMain);
    std::vector<Bytes> resets;
    // Picks out control change 121, reset all controllers, on any channel. The length is tested
    // before the bytes are read, and just the three message bytes are kept, so padding in the
    // block doesn't matter.
    for (auto const& t : bridge.tg)
        if (t.command == (tgMidiInterfaceCommand | 3) && t.block.size() >= 3 && (t.block[0] & 0xF0) == 0xB0 &&
            t.block[1] == 0x79)
            resets.push_back(Bytes(t.block.begin(), t.block.begin() + 3));
    ASSERT_EQ(resets.size(), 16u);
    // The order matters too: entry 3, for example, has to be B3 79 00.
    for (UINT8 ch = 0; ch < 16; ++ch)
        EXPECT_EQ(resets[ch], (Bytes{static_cast<UINT8>(0xB0 | ch), 0x79, 0x00})) << int(ch);
    EXPECT_EQ(channel->getPartBankSelectMsb(4), 0xFF);
    EXPECT_EQ(assistant->getSysExBankSelectTools(9).getMsb(), 0xFF);
    EXPECT_EQ(read(additional().multi.param8, 3), 0);
    EXPECT_EQ(read(additional().multi.param8, 4), 1);
}

TEST_F(AssistantMode, EnteringVoiceSwitchesPartOneOnAndReflectsTheSelectedVoiceOnce) {
    // A stored voice with a name of its own.
    assistant->changeState(StateTyp_GeneralVoice, StateTyp_GeneralMain);
    cma_vmd_test::vmdSetName(voice(0).common.name, "Stored One");
    std::vector<JobReceiver*> store;
    ASSERT_TRUE(assistant->getJobReceiver(EvtTyp_StoreOfVoice, store));
    auto* job = dynamic_cast<JobVoiceStore*>(store[0]);
    ASSERT_NE(job, nullptr);
    // MSB, LSB and program number packed into one word: 63, 2 and 17 give 0x3F0211. The same three
    // values are selected below.
    constexpr UINT32 number = (63u << 16) | (2u << 8) | 17u;
    ASSERT_EQ(job->storeVoiceContents(number, 0), 1u);

    assistant->changeState(StateTyp_GeneralMulti, StateTyp_GeneralMain);
    // The name in the model now differs from the stored one, so reading "Stored One" at the end
    // proves that the voice was loaded on entry.
    cma_vmd_test::vmdSetName(voice(0).common.name, "Something Else");
    addVoice().set(UINT8{63}, 0, false);
    addVoice().set(UINT8{2}, 1, false);
    addVoice().set(UINT8{17}, 2, false);
    // The three part parameters start at the opposite of what entering voice has to leave: 0, 0
    // and 1 here against 1, 1 and 0 below.
    multi().parts[0].param8.set(UINT8{0}, 0, false);
    multi().parts[0].param8.set(UINT8{0}, 30, false);
    multi().parts[0].param8.set(UINT8{1}, 19, false);

    assistant->changeState(StateTyp_GeneralVoice, StateTyp_GeneralMain);
    char name[VoiceParameterModel::NameSize] = {};
    voice(0).common.name.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All, voice(0).common.name.getRoot(),
                                       false);
    EXPECT_STREQ(name, "Stored One");
    EXPECT_EQ(read(multi().parts[0].param8, 0), 1);  // "Part Switch"
    EXPECT_EQ(read(multi().parts[0].param8, 30), 1); // a receive switch
    EXPECT_EQ(read(multi().parts[0].param8, 19), 0); // "Voice with ARP"
    // Parts 2 to 16 are damped.
    EXPECT_GE(bridge.tg.size(), 15u);
}

// One call moves the flags of all the effect blocks. The off pass samples the second insertion
// block and the on pass the first, so both are covered.
TEST_F(AssistantMode, TheMultiCorrectionsAndTheirTypeResetsSwitchTogether) {
    assistant->enableMultiParamCorrectAndProgramChange(false);
    EXPECT_FALSE(multi().reverb.spec16.isInitAtChangeType());
    EXPECT_FALSE(multi().chorus.spec16.isInitAtChangeType());
    EXPECT_FALSE(multi().masterEffect.spec16.isInitAtChangeType());
    EXPECT_FALSE(multi().insertion.blocks[1].spec16.isInitAtChangeType());
    assistant->enableMultiParamCorrectAndProgramChange(true);
    EXPECT_TRUE(multi().reverb.spec16.isInitAtChangeType());
    EXPECT_TRUE(multi().insertion.blocks[0].spec16.isInitAtChangeType());
}

} // namespace
