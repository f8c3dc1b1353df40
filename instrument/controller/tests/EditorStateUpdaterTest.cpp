// The editor-state updaters on the live core model: compare modes with their jobs
// and the models' message updates, store-compare flags, solo and mute with the
// parameters they re-send under group 39, assign switches, effect bypass, the
// mutes of the inputs, quick setup, tempo and favourites, down to the bytes.
#include "instrument/controller/CoreModelServer.h"
#include "instrument/controller/CoreModelSpec.h"
#include "instrument/controller/EditorStateUpdaters.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/RecevedMidiCtrlManagementTool.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/controller/TgInterfaceCodes.h"
#include "instrument/convert/tests/ConvertTestSupport.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelUpdater.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace cma_editor_state_test {

using namespace CMA_tollan;
using cma_convert_test::Bytes;
using cma_convert_test::ConvertSide;
using cma_convert_test::SentKind;
using ModelSrv_tollan::ModelPart;

// Short names for the general states that the tests feed to setMode and list in their tables.
// Tests that never call setMode rely on the side starting out in multi state, as the voice part
// compare test for that state does.
constexpr UINT32 VoiceState = StmcSrv_tollan::StateTyp_GeneralVoice;
constexpr UINT32 MultiState = StmcSrv_tollan::StateTyp_GeneralMulti;
constexpr UINT32 DemoState = StmcSrv_tollan::StateTyp_GeneralDemo;
constexpr UINT32 MainState = StmcSrv_tollan::StateTyp_GeneralMain;

// A parameter change of device 1 (status 0x10).
Bytes change(std::initializer_list<UINT8> addressAndData) {
    // The five leading bytes and the closing F7 are the same for every expected message, so a
    // caller gives three address bytes followed by the data. compareMode(1) therefore yields ten
    // bytes: five of header, 0A 00 02, the mode 1 and F7.
    Bytes b{0xF0, 0x43, 0x10, 0x7F, 0x03};
    b.insert(b.end(), addressAndData);
    b.push_back(0xF7);
    return b;
}
// One message serves the multi compare, the voice part compare and both store-compare flags. The
// bytes alone can't tell which of them sent it, so the compare tests also look at the job's event
// type and payload.
Bytes compareMode(UINT8 mode) {
    return change({0x0A, 0x00, 0x02, mode});
}

// What a block hands its first updater: value and index with the group id of
// that moment; initialise events are entered with index InitMark.
template <class T> class Recorder : public ModelSrv_tollan::ModelUpdater<T> {
public:
    // All bits set, far above the parameter indexes used here, so initialise events can sit in the
    // same list as value updates and keep their place in the order.
    static constexpr UINT32 InitMark = 0xFFFFFFFF;
    // The value is widened to 32 bits, so one layout serves both 8-bit and 16-bit blocks. The
    // defaulted comparison lets a test check a whole list of calls with a single EXPECT_EQ.
    struct Call {
        UINT32 value;
        UINT32 index;
        UINT32 group;
        bool operator==(Call const&) const = default;
    };

    // Only a reference to the group tool is kept, so the tool has to outlive the recorder.
    explicit Recorder(GroupIdManagementTool& group) : group_(group) {}
    using ModelSrv_tollan::ModelUpdater<T>::update;
    void update(ModelPart*, T const& value, UINT32 index) override {
        // The group id has to be read inside the callback. An updater switches to the derived
        // group just for its re-send and gives it back before set() returns, so a later reading
        // would show the edit group.
        calls.push_back({value, index, group_.current()});
        if (probe) probe();
    }
    void initialize(ModelPart*) override { calls.push_back({0, InitMark, group_.current()}); }

    // For tests where only which parameters came, and in what order, matters. Initialise events
    // appear as InitMark.
    std::vector<UINT32> indexes() const {
        std::vector<UINT32> v;
        for (auto const& c : calls)
            v.push_back(c.index);
        return v;
    }

    std::vector<Call> calls;
    // Optional hook run at the end of each value update, not for initialise events. It lets a test
    // look at state that exists only while the re-send is under way.
    std::function<void()> probe;

private:
    GroupIdManagementTool& group_;
};

// Subscriptions undone in reverse order when it goes; declare it after every
// updater it attaches.
class Attachments {
public:
    Attachments() = default;
    // Copying is ruled out because two objects would hold the same undo list and unsubscribe every
    // updater twice.
    Attachments(Attachments const&) = delete;
    Attachments& operator=(Attachments const&) = delete;
    ~Attachments() {
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
            (*it)();
    }
    template <class Block, class U> void attach(Block& block, U* updater) {
        block.subscribe(updater);
        // The undo step keeps a reference to the block and a bare pointer to the updater. Both
        // must still be alive when this object is destroyed; nothing here owns them.
        undo_.push_back([&block, updater] { block.unsubscribe(updater); });
    }

private:
    std::vector<std::function<void()>> undo_;
};

// Fixture with a full model side, one updater of each kind and helpers to observe them. No updater
// is attached at the start: a test attaches the ones it needs, or calls update() directly to drive
// an updater without changing the stored value.
class EditorStateUpdaters : public ::testing::Test {
protected:
    // The device setting is made before any test body runs, because all expected messages are
    // built by change() with the status byte 0x10.
    EditorStateUpdaters() { side.setDeviceSetting(0); }

    AdditionalParameterModel& add() { return *side.core.additional(); }
    MultiParameterModel& multiModel() { return *side.core.multi(); }
    VoiceParameterModel& voiceModel(UINT32 part) { return *side.core.voice(part); }

    // Reads the current value back from the block, widened to match Recorder::Call. Tests use it
    // to expect whatever the model holds instead of repeating its defaults.
    template <class T> static UINT32 storedOf(ModelParams<T>& block, UINT32 index) {
        T value{};
        block.get(value, index, false);
        return value;
    }
    template <class T> Recorder<T>& record(ModelParams<T>& block) {
        Recorder<T>* r = nullptr;
        // The size of the value type picks the list, so this works for UINT8 and UINT16 blocks.
        // Growing a deque at its end leaves the existing elements where they are, which keeps both
        // the returned reference and the subscribed pointer valid.
        if constexpr (sizeof(T) == 1)
            r = &rec8.emplace_back(side.group);
        else
            r = &rec16.emplace_back(side.group);
        attachments.attach(block, r);
        return *r;
    }
    std::vector<Bytes> messages() const { return side.bridge.messages(); }
    // The core model starts with the parts whose insertion switch is on holding units.
    void freeAllUnits() {
        InsertionUnitManagementTool& units = *side.core.insUnitTool();
        // use(unit, part) assigns a unit, and the free mark in place of a part releases it. After
        // this a test decides alone who holds what: use(0, 3) and use(1, 5) leave parts 3 and 5 as
        // the only holders.
        for (UINT32 u = 0; u < units.sum(); ++u)
            units.use(static_cast<UINT8>(u), units.freeMark());
    }
    // Empties what was sent and which jobs ran, but not the recorders. A test that counts re-sent
    // parameters has to clear those separately.
    void clearLog() {
        side.bridge.log.clear();
        side.assistant.mainCalls.clear();
    }

    // The message-update switches of the models.
    bool multiOn() {
        // Samples the common block and part index 7 to stand for the whole multi. True needs both
        // switches on; false means at least one of them is off.
        return multiModel().common.param8.updateSwitch && multiModel().parts[7].param8.updateSwitch;
    }
    bool arpeggioOn() { return side.core.arpeggio()->parts[0].param8.updateSwitch; }
    bool voiceOn(UINT32 part) { return voiceModel(part).common.param8.updateSwitch; }
    // Lists the parts in ascending order, so the result can be compared directly with an expected
    // list. An empty list means every voice still takes message updates.
    std::vector<UINT32> voicesOff() {
        std::vector<UINT32> off;
        for (UINT32 p = 0; p < side.core.voice()->getPartSum(); ++p)
            if (!voiceOn(p)) off.push_back(p);
        return off;
    }

    // Declared first, hence built first and destroyed last: the updaters below take pointers into
    // it and the recorders hold a reference to its group tool.
    ConvertSide side;
    // The specifications stand ahead of the updaters because they are passed to the updaters'
    // constructors, and members are built in order of declaration.
    set_spec::AddMulti8 multiSpec;
    set_spec::AddMultiPart8 multiPartSpec;
    set_spec::AddAudition8 auditionSpec;
    set_spec::AddFxBypass8 bypassSpec;
    set_spec::AddAsgnSw8 asgnSwSpec;
    set_spec::AddTempo8 tempo8Spec;

    AdditionalVoiceParam8Updater voice{&side.assistant};
    AdditionalVoicePartParam8Updater voicePart{&side.assistant};
    AdditionalVoiceElementParam8Updater voiceElement{&side.assistant};
    AdditionalMultiParam8Updater multi{multiSpec, &side.assistant, &side.sysEx};
    AdditionalMultiPartParam8Updater multiPart{multiPartSpec, &side.assistant, &side.sysEx};
    AdditionalAuditionParam8Updater audition{auditionSpec, &side.assistant, &side.sysEx};
    // The only updater here that is given the insertion unit table. Tests change the same table
    // through side.core.insUnitTool(), which is how they decide the parts an insertion bypass
    // reaches.
    AdditionalEfBypassParam8Updater bypass{bypassSpec,
                                           &side.assistant,
                                           &side.sysEx,
                                           &side.core.additional()->multi,
                                           &side.core.additional()->voice.parts[0],
                                           side.core.insUnitTool(),
                                           &side.tools};
    AdditionalAsgnSwParam8Updater asgnSw{asgnSwSpec, &side.assistant, &side.sysEx};
    AdditionalTempoParam8Updater tempo8{tempo8Spec, &side.assistant, &side.sysEx};
    AdditionalSystemParam8Updater system{&side.tools};
    AdditionalUtilityParam8Updater utility{&side.tools};
    AdditionalTempoParam16Updater tempo16{&side.tools};
    AdditionalFavoriteParam8Updater favorite{&side.tools};

    // Deques and not vectors, because blocks hold the recorders' addresses and a vector would move
    // its elements when it grows.
    std::deque<Recorder<UINT8>> rec8;
    std::deque<Recorder<UINT16>> rec16;
    // Must stay the last member. Members are destroyed in reverse order, so the unsubscribing runs
    // first, while recorders, updaters and model blocks all still exist.
    Attachments attachments;
};

// Derived is the group expected during a re-send; Edit is the one expected again as soon as the
// triggering set() has returned.
constexpr UINT32 Derived = GroupId_Derived;
constexpr UINT32 Edit = GroupId_Edit;

// ---- store-compare flags --------------------------------------------------------------

TEST_F(EditorStateUpdaters, MultiStoreCompareFlagSendsTheCompareModeOncePerChange) {
    auto& block = add().multi.param8;
    attachments.attach(block, &multi);
    // The third argument true makes the block tell its updater even when the value is unchanged.
    // All five values therefore arrive, and the updater itself must drop repeats: 1, 1, 0, 0, 1
    // gives messages for the first, third and fifth.
    for (UINT8 v : {1, 1, 0, 0, 1})
        block.set(v, AdditionalMultiParam8Updater::Index_StoreCompareFlag, true);
    EXPECT_EQ(messages(), (std::vector<Bytes>{compareMode(1), compareMode(0), compareMode(1)}));
    EXPECT_EQ(multi.storeCompareFlag(), 1);
}

TEST_F(EditorStateUpdaters, VoicePartStoreCompareFlagIsRememberedPerPart) {
    for (UINT32 p : {3u, 4u})
        attachments.attach(add().voice.parts[p].param8, &voicePart);
    UINT32 const flag = AdditionalVoicePartParam8Updater::Index_StoreCompareFlag;
    add().voice.parts[3].param8.set(1, flag, true);
    add().voice.parts[3].param8.set(1, flag, true); // the same again: nothing
    add().voice.parts[4].param8.set(1, flag, true); // another part has its own flag
    add().voice.parts[3].param8.set(0, flag, true);
    // Three messages from four sets. With one flag shared by all parts, the 1 for part 4 would
    // count as a repeat and the list would be just 1, 0.
    EXPECT_EQ(messages(), (std::vector<Bytes>{compareMode(1), compareMode(1), compareMode(0)}));
    EXPECT_EQ(voicePart.storeCompareFlag(3), 0);
    EXPECT_EQ(voicePart.storeCompareFlag(4), 1);
}

// ---- multi compare mode -------------------------------------------------------------

TEST_F(EditorStateUpdaters, MultiCompareIsEnteredOnlyFromEditAndLeftOnlyToEdit) {
    // The steps go straight to update(), so the value stored in the block never changes. What
    // happens depends on the mode the updater remembers from the step before.
    auto* block = &add().multi.param8;
    UINT32 const mode = AdditionalMultiParam8Updater::Index_ModeEditCompare;
    struct Step {
        UINT8 value;
        std::vector<UINT8> jobModes; // event 30 runs, by their payload
        std::vector<Bytes> sent;
        bool updatesOn;
    };
    // The job and message belong to two transitions only, 1 to 2 with payload 1 and 2 to 1 with
    // payload 0. Leaving compare through 0 doesn't switch the message updates back on: they stay
    // off through 0, 1 and the second compare until a direct 2 to 1.
    Step const steps[] = {
        {2, {}, {}, true},                 // 0 -> 2: only remembered
        {0, {}, {}, true},                 // 2 -> 0: only remembered
        {1, {}, {}, true},                 // 0 -> 1: edit
        {2, {1}, {compareMode(1)}, false}, // 1 -> 2: compare
        {0, {}, {}, false},                // 2 -> 0: remembered, updates stay off
        {1, {}, {}, false},
        {2, {1}, {compareMode(1)}, false},
        {1, {0}, {compareMode(0)}, true}, // 2 -> 1: back to edit
    };
    UINT8 previous = 0;
    for (auto const& step : steps) {
        clearLog();
        multi.update(block, step.value, mode);
        std::vector<UINT8> jobModes;
        for (auto const& call : side.assistant.mainCalls) {
            EXPECT_EQ(call.eventType, EvtTyp_RecallCompareOfMulti);
            // An 8-bit argument still takes a slot of four bytes. The voice job, with mode and
            // part, accordingly has a payload of eight.
            ASSERT_EQ(call.payload.size(), 4u); // one 8-bit slot
            jobModes.push_back(call.payload[0]);
        }
        std::string const what = std::to_string(previous) + " -> " + std::to_string(step.value);
        EXPECT_EQ(jobModes, step.jobModes) << what;
        EXPECT_EQ(messages(), step.sent) << what;
        EXPECT_EQ(multiOn(), step.updatesOn) << what;
        EXPECT_EQ(arpeggioOn(), step.updatesOn) << what;
        // A multi compare holds every voice, so the expected count is the full number of parts. A
        // voice part compare, tested further down, holds a single one.
        EXPECT_EQ(voicesOff().size(), step.updatesOn ? 0u : side.core.voice()->getPartSum()) << what;
        EXPECT_EQ(multi.modeEditCompare(), step.value);
        previous = step.value;
    }
}

TEST_F(EditorStateUpdaters, MultiCompareRunsItsJobOnlyInMultiOrDemoState) {
    auto* block = &add().multi.param8;
    UINT32 const mode = AdditionalMultiParam8Updater::Index_ModeEditCompare;
    struct Row {
        UINT32 state;
        bool job;
    };
    // The state decides about the job and its message, but not about the update switches: those go
    // off and on in all four rows. Without a job there is no message either, so voice and main
    // state expect an empty list.
    for (Row const row :
         {Row{VoiceState, false}, Row{MainState, false}, Row{DemoState, true}, Row{MultiState, true}}) {
        side.setMode(row.state);
        clearLog();
        // Puts the updater into edit before each row. The first row comes from 0 and later ones
        // from the 1 that ended the row before; neither step runs a job, so each row counts just
        // one entry and one exit.
        multi.update(block, UINT8{1}, mode);
        multi.update(block, UINT8{2}, mode);
        EXPECT_FALSE(multiOn()) << row.state;
        EXPECT_FALSE(arpeggioOn()) << row.state;
        multi.update(block, UINT8{1}, mode);
        EXPECT_TRUE(multiOn()) << row.state;
        EXPECT_TRUE(voicesOff().empty()) << row.state;
        EXPECT_EQ(side.assistant.mainCalls.size(), row.job ? 2u : 0u) << row.state;
        std::vector<Bytes> const expected =
            row.job ? std::vector<Bytes>{compareMode(1), compareMode(0)} : std::vector<Bytes>{};
        EXPECT_EQ(messages(), expected) << row.state;
    }
}

TEST_F(EditorStateUpdaters, MultiCompareThroughTheModelRunsTheJobBeforeSwitchingOff) {
    auto& block = add().multi.param8;
    attachments.attach(block, &multi);
    UINT32 const mode = AdditionalMultiParam8Updater::Index_ModeEditCompare;
    // Edit has to come first: a direct step from 0 to 2 would only be remembered and no job would
    // run.
    block.set(1, mode);
    block.set(2, mode);
    ASSERT_EQ(side.assistant.mainCalls.size(), 1u);
    // Written as a plain number on purpose of pinning the event's value, where the other tests
    // compare with the named constant.
    EXPECT_EQ(side.assistant.mainCalls[0].eventType, 30u);
    EXPECT_EQ(side.assistant.mainCalls[0].payload, (Bytes{1, 0, 0, 0}));
    EXPECT_FALSE(multiOn());
    block.set(1, mode);
    ASSERT_EQ(side.assistant.mainCalls.size(), 2u);
    EXPECT_EQ(side.assistant.mainCalls[1].payload, (Bytes{0, 0, 0, 0}));
    EXPECT_TRUE(multiOn());
}

// ---- voice part compare mode --------------------------------------------------------

TEST_F(EditorStateUpdaters, VoicePartCompareInVoiceStateHoldsMultiArpeggioAndThePartsVoice) {
    side.setMode(VoiceState);
    auto& block = add().voice.parts[3].param8;
    attachments.attach(block, &voicePart);
    UINT32 const mode = AdditionalVoicePartParam8Updater::Index_ModeEditCompare;
    block.set(1, mode);
    EXPECT_TRUE(side.assistant.mainCalls.empty());

    block.set(2, mode);
    ASSERT_EQ(side.assistant.mainCalls.size(), 1u);
    EXPECT_EQ(side.assistant.mainCalls[0].eventType, EvtTyp_RecallCompareOfVoice);
    // Two slots of four bytes: the mode, 1 for entering compare, then the part number 3. Leaving
    // sends the same part with mode 0.
    EXPECT_EQ(side.assistant.mainCalls[0].payload, (Bytes{1, 0, 0, 0, 3, 0, 0, 0}));
    EXPECT_FALSE(multiOn());
    EXPECT_FALSE(arpeggioOn());
    // Only the voice of the part being compared is held. The multi and the arpeggio are off as a
    // whole, yet the other voices keep taking updates.
    EXPECT_EQ(voicesOff(), (std::vector<UINT32>{3}));
    EXPECT_EQ(messages(), (std::vector<Bytes>{compareMode(1)}));

    clearLog();
    block.set(1, mode);
    ASSERT_EQ(side.assistant.mainCalls.size(), 1u);
    EXPECT_EQ(side.assistant.mainCalls[0].eventType, EvtTyp_RecallCompareOfVoice);
    EXPECT_EQ(side.assistant.mainCalls[0].payload, (Bytes{0, 0, 0, 0, 3, 0, 0, 0}));
    EXPECT_TRUE(multiOn());
    EXPECT_TRUE(arpeggioOn());
    EXPECT_TRUE(voicesOff().empty());
    EXPECT_EQ(messages(), (std::vector<Bytes>{compareMode(0)}));
}

TEST_F(EditorStateUpdaters, VoicePartCompareInMultiStateHoldsOnlyThePartsVoiceSelection) {
    auto& block = add().voice.parts[5].param8;
    attachments.attach(block, &voicePart);
    UINT32 const mode = AdditionalVoicePartParam8Updater::Index_ModeEditCompare;
    block.set(1, mode);
    block.set(2, mode);
    ASSERT_EQ(side.assistant.mainCalls.size(), 1u);
    EXPECT_EQ(side.assistant.mainCalls[0].payload, (Bytes{1, 0, 0, 0, 5, 0, 0, 0}));
    // In multi state the multi keeps running, so just the voice selection of part 5 is held along
    // with its voice. The ordinary parameters of part 5 are checked by name because multiOn()
    // looks at part index 7 and wouldn't notice them.
    EXPECT_FALSE(multiModel().parts[5].voice.updateSwitch);
    EXPECT_TRUE(multiModel().parts[4].voice.updateSwitch);
    EXPECT_TRUE(multiModel().parts[5].param8.updateSwitch);
    EXPECT_TRUE(multiOn());
    EXPECT_TRUE(arpeggioOn());
    EXPECT_EQ(voicesOff(), (std::vector<UINT32>{5}));

    block.set(1, mode);
    EXPECT_TRUE(multiModel().parts[5].voice.updateSwitch);
    EXPECT_TRUE(voicesOff().empty());
    EXPECT_EQ(messages(), (std::vector<Bytes>{compareMode(1), compareMode(0)}));
}

TEST_F(EditorStateUpdaters, VoicePartCompareIsRememberedPerPart) {
    UINT32 const mode = AdditionalVoicePartParam8Updater::Index_ModeEditCompare;
    auto* part2 = &add().voice.parts[2].param8;
    auto* part6 = &add().voice.parts[6].param8;
    voicePart.update(part2, UINT8{1}, mode);
    voicePart.update(part2, UINT8{2}, mode);
    // Part 6 was never in edit: 0 -> 2 only remembers, 2 -> 0 too.
    voicePart.update(part6, UINT8{2}, mode);
    voicePart.update(part6, UINT8{0}, mode);
    EXPECT_EQ(side.assistant.mainCalls.size(), 1u);
    // The remembered modes are what prove the separation. With one shared mode, part 6 would step
    // 2 to 2 and 2 to 0, which runs no job either, but part 2 would then read 0 instead of 2.
    EXPECT_EQ(voicePart.modeEditCompare(2), 2);
    EXPECT_EQ(voicePart.modeEditCompare(6), 0);
    EXPECT_EQ(voicesOff(), (std::vector<UINT32>{2}));
}

// ---- solo ---------------------------------------------------------------------------

class MultiSolo : public EditorStateUpdaters {
protected:
    // One recorder per multi part, added in part order, so a position in the list is also the part
    // number. The updater under test is attached last, once everything that can be re-sent is
    // being watched.
    void SetUp() override {
        for (UINT32 p = 0; p < multiModel().parts.getElementCount(); ++p)
            parts.push_back(&record(multiModel().parts[p].param8));
        attachments.attach(add().multi.param8, &multi);
    }
    // Parts whose stored "Part Switch" was re-sent, each under group 39.
    std::vector<UINT32> resentParts() {
        // A part without calls is skipped. One that was called must have had exactly one update:
        // parameter 0 with its stored value, under the derived group. A mismatch is reported with
        // the part number but doesn't stop the walk, so the returned list is still complete.
        std::vector<UINT32> resent;
        for (UINT32 p = 0; p < parts.size(); ++p) {
            if (parts[p]->calls.empty()) continue;
            UINT32 const stored = storedOf(multiModel().parts[p].param8, editor_state::Index_PartSwitch);
            EXPECT_EQ(parts[p]->calls, (std::vector<Recorder<UINT8>::Call>{{stored, 0, Derived}})) << p;
            resent.push_back(p);
        }
        return resent;
    }
    void clearParts() {
        for (auto* r : parts)
            r->calls.clear();
    }
    std::vector<Recorder<UINT8>*> parts;
};

TEST_F(MultiSolo, SoloSendsSoloTimes128PlusTheCurrentPart) {
    auto& block = add().multi.param8;
    // Selecting the part sends a message of its own, which is why the log is emptied before solo
    // is switched. Solo then gives 1 * 128 + 5 = 133, and switching it off below gives 0 * 128 +
    // 5, sent as 00 05.
    block.set(5, AdditionalMultiParam8Updater::Index_CurrentSelectPart);
    clearLog();
    block.set(1, AdditionalMultiParam8Updater::Index_SoloSwitch);
    // 133 in two 7-bit groups.
    EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x64, 0x01, 0x00, 0x01, 0x05})}));
    std::vector<UINT32> all;
    for (UINT32 p = 0; p < multiModel().parts.getElementCount(); ++p)
        all.push_back(p);
    // Each recorder must hold exactly one call here, although they weren't cleared after part 5
    // was selected. This also shows that selecting a part with solo off re-sends nothing.
    EXPECT_EQ(resentParts(), all);
    EXPECT_EQ(side.group.current(), Edit);

    clearLog();
    clearParts();
    block.set(0, AdditionalMultiParam8Updater::Index_SoloSwitch);
    EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x64, 0x01, 0x00, 0x00, 0x05})}));
    EXPECT_EQ(resentParts(), all);
}

TEST_F(MultiSolo, PartsReSentFollowTheState) {
    struct Row {
        UINT32 state;
        std::vector<UINT32> parts;
    };
    std::vector<UINT32> all;
    for (UINT32 p = 0; p < multiModel().parts.getElementCount(); ++p)
        all.push_back(p);
    // Voice state reaches part 0 alone and main state no part, while multi and demo state cover
    // all of them. The message is the same in each row, since the current part stays 0: 1 * 128 +
    // 0 goes out as 01 00.
    Row const rows[] = {{VoiceState, {0}}, {MultiState, all}, {DemoState, all}, {MainState, {}}};
    for (auto const& row : rows) {
        side.setMode(row.state);
        clearParts();
        clearLog();
        multi.updateToSoloSwitch(&add().multi.param8, 1);
        EXPECT_EQ(resentParts(), row.parts) << row.state;
        // The message step follows after group 39 is given back.
        EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x64, 0x01, 0x00, 0x01, 0x00})})) << row.state;
    }
}

TEST_F(MultiSolo, ReceivedSoloReSendsButSendsNoMessage) {
    // The received group is in force only between setup and returns, as if the change had come in
    // from outside. The re-send still runs under the derived group, which resentParts() checks,
    // while the solo message is held back.
    side.group.setup(GroupId_Received);
    add().multi.param8.set(1, AdditionalMultiParam8Updater::Index_SoloSwitch, true);
    side.group.returns();
    EXPECT_EQ(resentParts().size(), multiModel().parts.getElementCount());
    EXPECT_TRUE(messages().empty());
}

TEST_F(MultiSolo, CurrentSelectPartSendsItselfAndTheSoloWhenSoloIsOn) {
    auto& block = add().multi.param8;
    block.set(9, AdditionalMultiParam8Updater::Index_CurrentSelectPart);
    EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x64, 0x03, 0x00, 0x09})}));
    EXPECT_TRUE(resentParts().empty());

    block.set(1, AdditionalMultiParam8Updater::Index_SoloSwitch);
    clearLog();
    clearParts();
    // With solo on, a new current part changes the solo value as well. Both messages are expected,
    // the part first and then 1 * 128 + 5 as 01 05, along with one re-send of every part.
    block.set(5, AdditionalMultiParam8Updater::Index_CurrentSelectPart);
    EXPECT_EQ(messages(),
              (std::vector<Bytes>{change({0x64, 0x03, 0x00, 0x05}), change({0x64, 0x01, 0x00, 0x01, 0x05})}));
    EXPECT_EQ(resentParts().size(), multiModel().parts.getElementCount());
}

TEST_F(EditorStateUpdaters, MultiIdsWithoutARuleDoNothing) {
    auto& block = add().multi.param8;
    attachments.attach(block, &multi);
    // Each set is forced, so the updater is called for every id. An empty log then means the id
    // has no rule, not that the block kept the change to itself.
    for (UINT32 id : {0u, 1u, 2u, 4u, 8u})
        block.set(1, id, true);
    EXPECT_TRUE(side.bridge.log.empty());
    EXPECT_TRUE(side.assistant.mainCalls.empty());
}

TEST_F(EditorStateUpdaters, VoicePartSoloReSendsTheFirstEightElementSwitches) {
    // Gives one element its own switch value, so a re-send has to read each element's stored
    // switch. It is done before the recorders are attached, which keeps this set out of their
    // lists.
    voiceModel(4).elements[2].param8.set(1, editor_state::Index_ElementSwitch);
    std::vector<Recorder<UINT8>*> elements;
    // All elements are watched, including any from SoloElementSum upwards, because the test must
    // also show that those stay untouched.
    for (UINT32 e = 0; e < voiceModel(4).elements.getElementCount(); ++e)
        elements.push_back(&record(voiceModel(4).elements[e].param8));
    auto& other = record(voiceModel(3).elements[0].param8);
    attachments.attach(add().voice.parts[4].param8, &voicePart);

    add().voice.parts[4].param8.set(1, AdditionalVoicePartParam8Updater::Index_SoloSwitch);
    for (UINT32 e = 0; e < elements.size(); ++e) {
        UINT32 const on = storedOf(voiceModel(4).elements[e].param8, editor_state::Index_ElementSwitch);
        if (e < editor_state::SoloElementSum)
            EXPECT_EQ(elements[e]->calls, (std::vector<Recorder<UINT8>::Call>{{on, 0, Derived}})) << e;
        else
            EXPECT_TRUE(elements[e]->calls.empty()) << e;
    }
    EXPECT_TRUE(other.calls.empty());
    // Unlike the solo of the multi, a voice part solo sends no message of its own; its whole
    // effect is the re-sent element switches.
    EXPECT_TRUE(side.bridge.log.empty());
    EXPECT_EQ(side.group.current(), Edit);
}

TEST_F(EditorStateUpdaters, CurrentSelectElementReRunsTheSoloOfTheCurrentPart) {
    // The voice part updater is the first updater of every voice part block.
    for (UINT32 p = 0; p < add().voice.parts.getElementCount(); ++p)
        attachments.attach(add().voice.parts[p].param8, &voicePart);
    attachments.attach(add().voice.param8, &voice);
    auto& part0 = record(voiceModel(0).elements[0].param8);
    auto& part6 = record(voiceModel(6).elements[0].param8);
    UINT32 const element = AdditionalVoiceParam8Updater::Index_CurrentSelectElement;
    UINT32 const solo = AdditionalVoicePartParam8Updater::Index_SoloSwitch;

    // The multi updater isn't attached here, so this only stores the current part. The voice
    // updater has to find part 6 from the model when the element changes.
    add().multi.param8.set(6, AdditionalMultiParam8Updater::Index_CurrentSelectPart);
    add().voice.param8.set(2, element);
    EXPECT_TRUE(part6.calls.empty()); // solo of part 6 is off

    add().voice.parts[6].param8.set(1, solo);
    add().voice.parts[0].param8.set(1, solo);
    // Drops whatever switching the two solos on has re-sent, so the next checks see only what the
    // element change causes. The elements chosen, 2, 3 and 4, differ each time, so every set is a
    // real change.
    part0.calls.clear();
    part6.calls.clear();
    add().voice.param8.set(3, element); // multi state: the current part
    EXPECT_EQ(part6.indexes(), (std::vector<UINT32>{0}));
    EXPECT_TRUE(part0.calls.empty());

    side.setMode(VoiceState);
    part6.calls.clear();
    // Part 6 is still the current part and both solos are on, so only the change of state moves
    // the re-send from part 6 to part 0.
    add().voice.param8.set(4, element); // voice state: part 0
    EXPECT_EQ(part0.indexes(), (std::vector<UINT32>{0}));
    EXPECT_TRUE(part6.calls.empty());
}

// ---- mute -----------------------------------------------------------------------------

TEST_F(EditorStateUpdaters, MultiPartMuteReSendsThePartSwitchThenSendsMuteTimes128PlusPart) {
    // Stored as 1 before the recorder is attached, so the expected call shows the part's own
    // switch being re-sent and not the mute value or a fixed number.
    multiModel().parts[2].param8.set(1, editor_state::Index_PartSwitch);
    auto& part2 = record(multiModel().parts[2].param8);
    auto& part3 = record(multiModel().parts[3].param8);
    for (UINT32 p = 0; p < add().multi.parts.getElementCount(); ++p)
        attachments.attach(add().multi.parts[p].param8, &multiPart);

    add().multi.parts[2].param8.set(1, AdditionalMultiPartParam8Updater::Index_MuteSwitch);
    EXPECT_EQ(part2.calls, (std::vector<Recorder<UINT8>::Call>{{1, 0, Derived}}));
    EXPECT_TRUE(part3.calls.empty());
    // 130 in two 7-bit groups.
    EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x64, 0x00, 0x00, 0x01, 0x02})}));
    EXPECT_EQ(side.group.current(), Edit);

    clearLog();
    // Mute on gives 1 * 128 + 3 = 131, sent as 01 03, and mute off gives 3, sent as 00 03. The
    // part stays in the value both times.
    add().multi.parts[3].param8.set(1, 0, true);
    add().multi.parts[3].param8.set(0, 0, true);
    EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x64, 0x00, 0x00, 0x01, 0x03}),
                                              change({0x64, 0x00, 0x00, 0x00, 0x03})}));
}

TEST_F(EditorStateUpdaters, VoiceElementMuteReSendsThatElementsSwitch) {
    auto& target = record(voiceModel(2).elements[5].param8);
    auto& neighbour = record(voiceModel(2).elements[4].param8);
    // Part 5, element 2 is the target with its two numbers swapped, so a mix-up of part and
    // element would show here. The neighbour element in the same part catches an offset of one.
    auto& otherPart = record(voiceModel(5).elements[2].param8);
    auto& block = add().voice.parts[2].elements[5].param8;
    attachments.attach(block, &voiceElement);

    block.set(1, AdditionalVoiceElementParam8Updater::Index_MuteSwitch);
    EXPECT_EQ(target.calls, (std::vector<Recorder<UINT8>::Call>{{0, 0, Derived}}));
    EXPECT_TRUE(neighbour.calls.empty());
    EXPECT_TRUE(otherPart.calls.empty());
    EXPECT_TRUE(side.bridge.log.empty());
    EXPECT_EQ(side.group.current(), Edit);
}

// ---- assign switches --------------------------------------------------------------------

TEST_F(EditorStateUpdaters, AssignSwitchesGoOutWithThePartInOneValue) {
    // One updater serves all the parts, so it has to work out the part number from the block it is
    // called with.
    for (UINT32 p = 0; p < add().asgnSw.parts.getElementCount(); ++p)
        attachments.attach(add().asgnSw.parts[p].param8, &asgnSw);
    struct Row {
        UINT32 part;
        UINT8 sw1;
        UINT8 sw2;
        UINT8 value; // ((sw2 ? 2 : 0) | (sw1 ? 1 : 0)) * 16 + part
        Bytes data;  // high nibble, low nibble
    };
    // Part 4 with both switches on gives (2 + 1) * 16 + 4 = 52, or 0x34, which travels as the
    // nibbles 03 and 04. Part 15 with both off fills the low nibble and leaves the high one at 0.
    Row const rows[] = {
        {4, 1, 0, 20, {0x01, 0x04}},  {4, 1, 1, 52, {0x03, 0x04}}, {4, 0, 1, 36, {0x02, 0x04}},
        {15, 0, 0, 15, {0x00, 0x0F}}, {0, 1, 1, 48, {0x03, 0x00}},
    };
    for (auto const& row : rows) {
        auto& block = add().asgnSw.parts[row.part].param8;
        block.set(row.sw1, AdditionalAsgnSwParam8Updater::Index_Switch1);
        block.set(row.sw2, AdditionalAsgnSwParam8Updater::Index_Switch2);
        EXPECT_EQ(AdditionalAsgnSwParam8Updater::messageValue(&block, 0,
                                                              AdditionalAsgnSwParam8Updater::Index_Switch1),
                  row.value);
        clearLog();
        // Either switch sends the value of both.
        for (UINT32 id :
             {AdditionalAsgnSwParam8Updater::Index_Switch1, AdditionalAsgnSwParam8Updater::Index_Switch2}) {
            // The value is already stored at this point, so the set is forced to reach the
            // updater. Whichever switch is sent, the expected bytes are the same because the other
            // one is read from the block.
            block.set(id == 0 ? row.sw1 : row.sw2, id, true);
            ASSERT_EQ(messages().size(), 1u) << row.part;
            EXPECT_EQ(messages()[0], change({0x70, 0x05, 0x00, row.data[0], row.data[1]}))
                << row.part << " " << id;
            clearLog();
        }
    }
}

TEST_F(EditorStateUpdaters, AssignSwitchesStopDuringATgBulk) {
    auto& block = add().asgnSw.parts[4].param8;
    attachments.attach(block, &asgnSw);
    // Each bulk status is tried by itself and taken back before the next, so either one alone has
    // to be enough to hold the message.
    for (UINT32 bit : {ActionStatus_Execut_SendTgiBulk, ActionStatus_Execut_SendTgiBulkWave}) {
        side.action.on(bit);
        block.set(1, AdditionalAsgnSwParam8Updater::Index_Switch1, true);
        side.action.off(bit);
        EXPECT_TRUE(side.bridge.log.empty()) << bit;
    }
    // A reflect holds it back too (the message step's send mask).
    side.action.on(ActionStatus_Execut_ReflectMulti);
    block.set(1, AdditionalAsgnSwParam8Updater::Index_Switch1, true);
    side.action.off(ActionStatus_Execut_ReflectMulti);
    EXPECT_TRUE(side.bridge.log.empty());
    // The same set with no status active does go out, which shows that the silence before came
    // from the status bits and not from the updater or its attachment.
    block.set(1, AdditionalAsgnSwParam8Updater::Index_Switch1, true);
    EXPECT_EQ(messages().size(), 1u);
}

// ---- effect bypass -----------------------------------------------------------------------

TEST_F(EditorStateUpdaters, BypassDataCarriesInsertionReverbAndChorus) {
    // The updater isn't attached, so these sets only fill the block and the computed byte is
    // checked without any re-send or message.
    auto& block = add().efSwitch.param8;
    struct Row {
        UINT8 reverb, chorus, insertion, master;
        UINT8 data;
    };
    // Insertion counts 1, reverb 4 and chorus 8, so all three on give 13. Master adds nothing, as
    // the second row shows: master alone gives 0.
    Row const rows[] = {
        {1, 1, 1, 1, 13},   {0, 0, 0, 1, 0}, {0, 0, 1, 0, 0x01}, {1, 0, 0, 0, 0x04},
        {0, 1, 0, 0, 0x08}, {0, 0, 0, 0, 0}, {1, 1, 0, 0, 0x0C},
    };
    for (auto const& row : rows) {
        block.set(row.reverb, AdditionalEfBypassParam8Updater::Index_Reverb);
        block.set(row.chorus, AdditionalEfBypassParam8Updater::Index_Chorus);
        block.set(row.insertion, AdditionalEfBypassParam8Updater::Index_Insertion);
        block.set(row.master, AdditionalEfBypassParam8Updater::Index_Master);
        EXPECT_EQ(bypass.getBypassSwData(&block), row.data)
            << int(row.reverb) << int(row.chorus) << int(row.insertion) << int(row.master);
    }
}

TEST_F(EditorStateUpdaters, ReverbAndChorusBypassReSendTheirEffectBlocksThenSendTheData) {
    auto& reverb = record(multiModel().reverb.param16);
    auto& chorus = record(multiModel().chorus.param16);
    struct Row {
        UINT32 id;
        Recorder<UINT16>* effect;
        Recorder<UINT16>* other;
        ModelParams<UINT16>* block;
        UINT8 data; // the switch turned off, the others on
    };
    // All switches start on, which makes 13. Reverb off leaves 13 - 4 = 9 and chorus off leaves 13
    // - 8 = 5.
    Row const rows[] = {
        {AdditionalEfBypassParam8Updater::Index_Reverb, &reverb, &chorus, &multiModel().reverb.param16, 0x09},
        {AdditionalEfBypassParam8Updater::Index_Chorus, &chorus, &reverb, &multiModel().chorus.param16, 0x05},
    };
    auto& bypassBlock = add().efSwitch.param8;
    attachments.attach(bypassBlock, &bypass);
    for (auto const& row : rows) {
        std::vector<UINT32> expected;
        auto* spec = row.block->getSpecification();
        // The expected indexes come from the block's own specification: those below
        // EffectResendSum that it allows to be updated. They are expected in ascending order, each
        // once.
        for (UINT32 i = 0; i < editor_state::EffectResendSum; ++i)
            if (spec->isEnableUpdate(i)) expected.push_back(i);
        // Guards the comparison: with no updatable parameter the test would only check the
        // initialise event.
        ASSERT_FALSE(expected.empty());
        expected.push_back(Recorder<UINT16>::InitMark); // the initialise event comes last

        reverb.calls.clear();
        chorus.calls.clear();
        clearLog();
        bypassBlock.set(0, row.id);
        EXPECT_EQ(row.effect->indexes(), expected) << row.id;
        for (auto const& call : row.effect->calls)
            EXPECT_EQ(call.group, Derived);
        EXPECT_TRUE(row.other->calls.empty()) << row.id;
        EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x70, 0x03, 0x00, row.data})})) << row.id;
        EXPECT_EQ(side.group.current(), Edit);
        // Switched back on so the next row again starts with one switch off and the rest on. This
        // causes another re-send, which is why each row begins by clearing the recorders.
        bypassBlock.set(1, row.id);
    }
}

TEST_F(EditorStateUpdaters, InsertionBypassReSendsOnlyPartsThatHoldAUnit) {
    InsertionUnitManagementTool& units = *side.core.insUnitTool();
    freeAllUnits();
    // Unit 0 goes to part 3 and unit 1 to part 5. Part 4 lies between them without a unit, so it
    // would be reached if the updater simply walked a range of parts.
    units.use(0, 3);
    units.use(1, 5);
    // Every block of parts 3 to 5 has an effect type; part 4 holds no unit.
    std::vector<Recorder<UINT16>*> blocks; // part 3 A, B, part 4 A, B, part 5 A, B
    bool initAtTypeChangeSeen = false;
    for (UINT32 p : {3u, 4u, 5u}) {
        for (UINT32 b = 0; b < 2; ++b) {
            auto& node = voiceModel(p).insertion.blocks[b];
            node.param16.set(UINT16(b + 1), editor_state::Index_EffectTypeSelector);
            UINT16 type = 0;
            node.param16.get(type, editor_state::Index_EffectTypeSelector, false);
            // A block with type 0 isn't re-sent at all. The check makes sure that a quiet part 4
            // is due to its having no unit and not to an empty effect block.
            ASSERT_NE(type, 0) << p << " " << b;
            auto& r = record(node.param16);
            // The setting is given back before set() returns, so it can only be seen from inside
            // an update. One update that finds it on is enough to leave the flag true.
            r.probe = [&node, &initAtTypeChangeSeen] {
                initAtTypeChangeSeen |= node.spec16.isInitAtChangeType();
            };
            blocks.push_back(&r);
        }
    }
    auto& bypassBlock = add().efSwitch.param8;
    attachments.attach(bypassBlock, &bypass);
    bypassBlock.set(0, AdditionalEfBypassParam8Updater::Index_Insertion);

    for (UINT32 i = 0; i < blocks.size(); ++i) {
        // Two blocks per part in order, so i / 2 is 0 for part 3, 1 for part 4 and 2 for part 5.
        // Only the middle pair must stay empty.
        bool const holdsUnit = i / 2 != 1;
        EXPECT_EQ(blocks[i]->calls.empty(), !holdsUnit) << i;
        if (!holdsUnit) continue;
        EXPECT_EQ(blocks[i]->calls.back().index, Recorder<UINT16>::InitMark) << i;
        for (auto const& call : blocks[i]->calls)
            EXPECT_EQ(call.group, Derived) << i;
    }
    // The type is re-sent with the block's own re-initialisation held off, and
    // given back afterwards.
    EXPECT_FALSE(initAtTypeChangeSeen);
    EXPECT_TRUE(voiceModel(3).insertion.blocks[0].spec16.isInitAtChangeType());
    EXPECT_TRUE(voiceModel(5).insertion.blocks[1].spec16.isInitAtChangeType());

    // The box control of each part that held a unit, then the bypass data (reverb
    // and chorus on, insertion off).
    std::vector<cma_convert_test::Sent> tg;
    // The log holds every kind of output in one sequence, so the box control records are picked
    // out before they are counted.
    for (auto const& s : side.bridge.log)
        if (s.kind == SentKind::Tg) tg.push_back(s);
    ASSERT_EQ(tg.size(), 2u);
    for (UINT32 i = 0; i < 2; ++i) {
        EXPECT_EQ(tg[i].word, tgiSetBoxControlValueCommand);
        // The first byte of the record is the part number, here 3 and then 5; the remaining seven
        // bytes are 0.
        EXPECT_EQ(tg[i].bytes, (Bytes{UINT8(i == 0 ? 3 : 5), 0, 0, 0, 0, 0, 0, 0}));
    }
    // The bypass message must be the last entry, after both box controls. Its data is 13 - 1 =
    // 0x0C, with only insertion off.
    EXPECT_EQ(side.bridge.log.back().kind, SentKind::Common);
    EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x70, 0x03, 0x00, 0x0C})}));
}

TEST_F(EditorStateUpdaters, InsertionBlockWithoutATypeIsNotReSentButTheBoxControlIs) {
    freeAllUnits();
    side.core.insUnitTool()->use(2, 7);
    voiceModel(7).insertion.blocks[0].param16.set(UINT16{1}, editor_state::Index_EffectTypeSelector);
    auto& node = voiceModel(7).insertion.blocks[1];
    auto& a = record(voiceModel(7).insertion.blocks[0].param16);
    auto& b = record(node.param16);
    // Starts at 1 so that the check below really depends on get() writing a 0; a variable that
    // began at 0 would pass even if nothing were read.
    UINT16 type = 1;
    node.param16.get(type, editor_state::Index_EffectTypeSelector, false);
    ASSERT_EQ(type, 0); // no effect in block B
    attachments.attach(add().efSwitch.param8, &bypass);
    add().efSwitch.param8.set(0, AdditionalEfBypassParam8Updater::Index_Insertion);
    EXPECT_FALSE(a.calls.empty());
    EXPECT_TRUE(b.calls.empty());
    ASSERT_FALSE(side.bridge.log.empty());
    // Part 7 holds a unit, so its box control goes out once the typed block A has been re-sent,
    // even though block B was skipped.
    EXPECT_EQ(side.bridge.log[0].word, tgiSetBoxControlValueCommand);
    EXPECT_EQ(side.bridge.log[0].bytes[0], 7);
}

TEST_F(EditorStateUpdaters, MasterBypassReSendsTheMasterEffectSwitchOfTheState) {
    auto& systemMaster = record(side.core.system()->master.effect.param8);
    auto& multiMaster = record(multiModel().masterEffect.param8);
    auto& bypassBlock = add().efSwitch.param8;
    attachments.attach(bypassBlock, &bypass);
    struct Row {
        UINT32 state;
        UINT32 systemCalls;
        UINT32 multiCalls;
    };
    // Flipped at the top of each row, so the switch runs 0, 1, 0, 1 and every set is a real
    // change. The re-send is expected for switching off and on alike.
    UINT8 value = 1; // starts on
    for (Row const row :
         {Row{VoiceState, 1, 0}, Row{MultiState, 0, 1}, Row{DemoState, 0, 0}, Row{MainState, 0, 0}}) {
        side.setMode(row.state);
        systemMaster.calls.clear();
        multiMaster.calls.clear();
        clearLog();
        value ^= 1;
        bypassBlock.set(value, AdditionalEfBypassParam8Updater::Index_Master);
        EXPECT_EQ(systemMaster.calls.size(), row.systemCalls) << row.state;
        EXPECT_EQ(multiMaster.calls.size(), row.multiCalls) << row.state;
        for (auto* r : {&systemMaster, &multiMaster})
            for (auto const& call : r->calls)
                EXPECT_EQ(call, (Recorder<UINT8>::Call{0, 0, Derived}));
        // The master switch is not in the data: all three others on.
        EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x70, 0x03, 0x00, 0x0D})})) << row.state;
    }
}

TEST_F(EditorStateUpdaters, ReceivedBypassReSendsButSendsNoData) {
    auto& reverb = record(multiModel().reverb.param16);
    attachments.attach(add().efSwitch.param8, &bypass);
    // A change under the received group still has to re-send the reverb parameters. Only the
    // outgoing bypass data is suppressed, so the log stays empty.
    side.group.setup(GroupId_Received);
    add().efSwitch.param8.set(0, AdditionalEfBypassParam8Updater::Index_Reverb, true);
    side.group.returns();
    EXPECT_FALSE(reverb.calls.empty());
    EXPECT_TRUE(side.bridge.log.empty());
}

// ---- system mutes, quick setup, tempo, favourite ------------------------------------------

TEST_F(EditorStateUpdaters, SystemMutesSendOneForSoundingAndZeroForMuted) {
    auto& block = add().system.param8;
    attachments.attach(block, &system);
    struct Row {
        UINT32 id;
        UINT8 mute;
        UINT32 command;
        Bytes record;
    };
    // The last byte is the reverse of the mute: 1 becomes 0 and 0 becomes 1. The two audio inputs
    // differ in the command word, while ids 3 and 4 share one command and are told apart by the
    // third byte, 0 or 1.
    Row const rows[] = {
        {1, 1, tgiAudioInPartMuteTable | 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 0, tgiAudioInPartMuteTable | 0, {0, 0, 0, 0, 0, 0, 0, 1}},
        {2, 1, tgiAudioInPartMuteTable | 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {2, 0, tgiAudioInPartMuteTable | 1, {0, 0, 0, 0, 0, 0, 0, 1}},
        {3, 1, tgivNetMonitorInMuteTable, {0, 0, 0, 0, 0, 0, 0, 0}},
        {3, 0, tgivNetMonitorInMuteTable, {0, 0, 0, 0, 0, 0, 0, 1}},
        {4, 1, tgivNetMonitorInMuteTable, {0, 0, 1, 0, 0, 0, 0, 0}},
        {4, 0, tgivNetMonitorInMuteTable, {0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (auto const& row : rows) {
        clearLog();
        // Forced, because a row may write the value that is already stored and a record is
        // expected in any case.
        block.set(row.mute, row.id, true);
        ASSERT_EQ(side.bridge.log.size(), 1u) << row.id;
        EXPECT_EQ(side.bridge.log[0].kind, SentKind::Tg);
        EXPECT_EQ(side.bridge.log[0].word, row.command) << row.id << " " << int(row.mute);
        EXPECT_EQ(side.bridge.log[0].bytes, row.record) << row.id << " " << int(row.mute);
    }
    clearLog();
    for (UINT32 id : {0u, 5u, 6u, 7u})
        block.set(1, id, true);
    EXPECT_TRUE(side.bridge.log.empty());
}

TEST_F(EditorStateUpdaters, QuickSetupSendsItsNumber) {
    auto& block = add().utility.param8;
    attachments.attach(block, &utility);
    block.set(2, AdditionalUtilityParam8Updater::Index_QuickSetup);
    // Two other parameters of the same block, forced so that the updater is called for them. They
    // must add nothing; the log size below covers every kind of output, not only messages.
    block.set(1, 1, true);
    block.set(1, 2, true);
    EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x70, 0x02, 0x00, 0x02})}));
    EXPECT_EQ(side.bridge.log.size(), 1u);
}

TEST_F(EditorStateUpdaters, TempoGoesOutAsARecordHighByteFirst) {
    attachments.attach(add().tempo.param16, &tempo16);
    // 1200 is 0x04B0, so the record starts with 04 and B0. These are full 8-bit bytes, 4 * 256 +
    // 176, and not the 7-bit groups that the solo and mute messages use.
    add().tempo.param16.set(1200, AdditionalTempoParam16Updater::Index_Tempo);
    ASSERT_EQ(side.bridge.log.size(), 1u);
    EXPECT_EQ(side.bridge.log[0].word, tgiSetTempoCommand);
    EXPECT_EQ(side.bridge.log[0].bytes, (Bytes{0x04, 0xB0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(EditorStateUpdaters, FavoriteFlagNamesTheVoiceOfTheSameBlock) {
    auto& block = add().favorite.param8;
    attachments.attach(block, &favorite);
    // Bank and program come first because the flag's message takes its address from them. Setting
    // them sends nothing by itself, and the order matters: the flag goes out with whatever the
    // block holds at that moment.
    block.set(63, AdditionalFavoriteParam8Updater::Index_BankSelectMsb);
    block.set(8, AdditionalFavoriteParam8Updater::Index_BankSelectLsb);
    block.set(100, AdditionalFavoriteParam8Updater::Index_ProgramNumber);
    EXPECT_TRUE(side.bridge.log.empty());
    block.set(2, AdditionalFavoriteParam8Updater::Index_FavoriteFlag);
    // Bank 63/8 is the ninth voice bank, at mid address 0x0A.
    EXPECT_EQ(messages(), (std::vector<Bytes>{change({0x71, 0x0A, 100, 0x02})}));
}

TEST_F(EditorStateUpdaters, AuditionAndExternalTempoAreThePlainMessageUpdater) {
    attachments.attach(add().audition.param8, &audition);
    attachments.attach(add().tempo.param8, &tempo8);
    // Both use parameter 0 and differ in their address, 70 04 against 70 07. Neither re-sends
    // anything or runs extra rules, so one set gives one message.
    add().audition.param8.set(1, 0);
    add().tempo.param8.set(1, 0);
    EXPECT_EQ(messages(),
              (std::vector<Bytes>{change({0x70, 0x04, 0x00, 0x01}), change({0x70, 0x07, 0x00, 0x01})}));
    clearLog();
    side.action.on(ActionStatus_Execut_SendTgiBulk);
    add().audition.param8.set(0, 0);
    side.action.off(ActionStatus_Execut_SendTgiBulk);
    EXPECT_TRUE(side.bridge.log.empty());
}

TEST_F(EditorStateUpdaters, WithoutSendToolsNothingIsSent) {
    AdditionalSystemParam8Updater silentSystem{nullptr};
    AdditionalUtilityParam8Updater silentUtility{nullptr};
    AdditionalTempoParam16Updater silentTempo{nullptr};
    AdditionalFavoriteParam8Updater silentFavorite{nullptr};
    // Called directly with values that would otherwise be sent. With a null tools pointer each
    // update has to return without using it, so the test also fails if one of them dereferences
    // it.
    silentSystem.update(&add().system.param8, 1, AdditionalSystemParam8Updater::Index_MuteAdInputPart);
    silentUtility.update(&add().utility.param8, 1, AdditionalUtilityParam8Updater::Index_QuickSetup);
    silentTempo.update(&add().tempo.param16, 500, AdditionalTempoParam16Updater::Index_Tempo);
    silentFavorite.update(&add().favorite.param8, 1, AdditionalFavoriteParam8Updater::Index_FavoriteFlag);
    EXPECT_TRUE(side.bridge.log.empty());
}

// ---- the models' own part counts ----------------------------------------------------------

// A core model of four parts under the additional model's sixteen.
struct FourPartSide {
    // The assistant gets its send tools here, and the device number is set to 0 so that the
    // messages carry the same status byte that change() expects.
    FourPartSide() {
        assistant.setSendMessageTools(&tools);
        device.update(nullptr, UINT8{0}, DeviceIdManagementTool::Index_DeviceNumber);
    }
    // The order of the members matters: the core takes the manager's raw pointer, the tools take
    // the bridge and the three management objects, and the assistant takes nearly all of them.
    // Each must be declared before whatever points to it.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = cma_message_test::makePortManager();
    CoreModelServer core{manager.get(), CoreModelSpec{{4, 2, 2}, {4, 2, 8}, {1, 1, 1}, {0, 2, 8, 4}, 1}};
    GroupIdManagementTool group;
    ActionStateManagementTool action;
    DeviceIdManagementTool device{nullptr};
    // Starts in multi state, so solo reaches all parts of the multi and the compare job is allowed
    // without a change of state.
    GeneralStateManagementTool state{nullptr, nullptr, MultiState};
    cma_convert_test::RecordingBridge bridge;
    RecevedMidiCtrlManagementTool received{16, 0};
    SendMessageTools tools{&bridge, &action, &received, &device};
    cma_convert_test::RecordingAssistant assistant{group, action, &device, &state, &core, &bridge};
    SysExMessageBuffer sysEx{sysExHeaderFormatBulkDump, 128};
};

TEST(EditorStatePartCounts, SoloMuteAndCompareWalkTheModelsParts) {
    FourPartSide side;
    // The whole test rests on these two counts being smaller than the number of parts in the
    // additional model, so it stops at once if they are not four.
    ASSERT_EQ(side.core.multi()->parts.getElementCount(), 4u);
    ASSERT_EQ(side.core.voice()->getPartSum(), 4u);
    set_spec::AddMulti8 multiSpec;
    set_spec::AddMultiPart8 multiPartSpec;
    AdditionalMultiParam8Updater multi{multiSpec, &side.assistant, &side.sysEx};
    AdditionalMultiPartParam8Updater multiPart{multiPartSpec, &side.assistant, &side.sysEx};
    std::deque<Recorder<UINT8>> parts;
    // Declared after the updaters and recorders, so it goes first and unsubscribes them while they
    // still exist.
    Attachments attachments;
    for (UINT32 p = 0; p < 4; ++p)
        attachments.attach(side.core.multi()->parts[p].param8, &parts.emplace_back(side.group));
    AdditionalParameterModel& add = *side.core.additional();

    multi.updateToSoloSwitch(&add.multi.param8, 1);
    // One update for each of the four parts: the walk ends at the multi's own count and not at the
    // sixteen of the additional model.
    for (auto const& r : parts)
        EXPECT_EQ(r.indexes(), (std::vector<UINT32>{0}));

    // A mute of a part the multi does not have re-sends nothing; its message still goes.
    for (auto& r : parts)
        r.calls.clear();
    side.bridge.log.clear();
    // Part index 6 exists in the additional model but not in the multi of four. The message
    // doesn't depend on the multi's part: 1 * 128 + 6 = 134 goes out as 01 06.
    multiPart.update(&add.multi.parts[6].param8, UINT8{1},
                     AdditionalMultiPartParam8Updater::Index_MuteSwitch);
    for (auto const& r : parts)
        EXPECT_TRUE(r.calls.empty());
    EXPECT_EQ(side.bridge.messages(), (std::vector<Bytes>{change({0x64, 0x00, 0x00, 0x01, 0x06})}));

    // Steps through edit first, since compare entered from 0 would only be remembered and would
    // switch nothing off.
    multi.update(&add.multi.param8, UINT8{1}, AdditionalMultiParam8Updater::Index_ModeEditCompare);
    multi.update(&add.multi.param8, UINT8{2}, AdditionalMultiParam8Updater::Index_ModeEditCompare);
    for (UINT32 p = 0; p < 4; ++p)
        EXPECT_FALSE(side.core.voice(p)->common.param8.updateSwitch) << p;
    EXPECT_EQ(side.core.voice()->getModelSum(), 4u); // no voice model was made beyond the map
}

} // namespace cma_editor_state_test
