// The operation handlers on the live model: mode change and part-set control,
// mute, solo and part selection, the voice change of voice mode, stores through
// the job dispatcher, the editor-state switches and their requests.
#include "ReceiveBasesTestSupport.h"

#include "instrument/controller/JobEventTypes.h"
#include "instrument/controller/SendMessageTools.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/ReceivedOperations.h"
#include "services/statemachine/StateMachine.h"
#include "services/statemachine/StateMachineManager.h"
#include "services/testsupport/InProcessManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace receive_op_test {

using namespace CMA_tollan;
using cma_receive_test::ask;
using cma_receive_test::Bytes;
using cma_receive_test::change;
using cma_receive_test::Demo;
using cma_receive_test::message;
using cma_receive_test::Multi;
using cma_receive_test::rawMessage;
using cma_receive_test::RecordingUpdater;
using cma_receive_test::requestMessage;
using cma_receive_test::SentKind;
using cma_receive_test::Voice;

// A fourth general state beside voice, multi and demo. It has no mode number, so a mode request in
// it is left unanswered, and voice stores in it are turned away with 25.
constexpr UINT32 Main = StmcSrv_tollan::StateTyp_GeneralMain;

// A parameter change of the instrument as the send tools build it (device 1).
Bytes sysEx(UINT8 high, UINT8 mid, UINT8 low, std::initializer_list<UINT8> data) {
    // The eight leading bytes end with the three address bytes. sysEx(0x0D, 0, 0, {3}) gives F0 43
    // 10 7F 03 0D 00 00 03 F7, the full form in which the tests expect answers.
    Bytes m{0xF0, 0x43, 0x10, 0x7F, 0x03, high, mid, low};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0xF7);
    return m;
}

// Records what a block hands its updaters while subscribed.
template <class T> struct Watch {
    // The block is given the address of the updater inside this object, which is why a Watch can't
    // be copied. The group tool lets each recorded call be checked for the group it ran in.
    Watch(ModelParams<T>& b, GroupIdManagementTool* group) : block(b), updater(group) {
        block.subscribe(&updater);
    }
    // The updater has to leave the block before it is destroyed. A Watch must therefore be
    // declared after the side that owns the block, so that it goes first.
    ~Watch() { block.unsubscribe(&updater); }
    Watch(Watch const&) = delete;
    Watch& operator=(Watch const&) = delete;

    // Keeps order and repeats, so a test can check both which entry was written first and whether
    // a forced write of an equal value ran the updaters again.
    std::vector<UINT32> indexes() const {
        std::vector<UINT32> out;
        for (auto const& c : updater.calls)
            out.push_back(c.index);
        return out;
    }

    ModelParams<T>& block;
    RecordingUpdater<T> updater;
};

// The value starts at 0, so that is what comes back if get writes nothing.
UINT8 read8(ModelParams<UINT8>& block, UINT32 index) {
    UINT8 v = 0;
    block.get(v, index, false);
    return v;
}
// Sets up a starting value. Tests call it before they subscribe a Watch, so that the record holds
// just what the handler does.
void write8(ModelParams<UINT8>& block, UINT32 index, UINT8 value) {
    block.setToServer(&value, index, block.getRoot(), true);
}

// Job payload fields: each in a 4-byte slot, the value at its start.
UINT32 slot(Bytes const& payload, UINT32 i) {
    // Gives 0 when the payload is too short for the slot, so the tests assert the payload size
    // before they trust a 0. Copying bytes avoids any demand on alignment.
    UINT32 v = 0;
    if (payload.size() >= 4 * (i + 1)) std::memcpy(&v, payload.data() + 4 * i, 4);
    return v;
}

// The live model and tools of the convert fixture with a receive assistant over them.
struct OpSide : cma_convert_test::ConvertSide {
    explicit OpSide(UINT32 mode = Multi) : ConvertSide(mode) {}
    // Goes through the assistant, while the tests read the result back from received, the object
    // both share.
    void setPartSetControl(UINT8 part) { receive.setPartSetControl(part); }
    // Must run before the handler under test, since the voice type of the part decides which banks
    // a store may go to.
    void makeDrum(UINT32 part) { core.voice(part)->initialize(VoiceParameterModel::VoiceType_Drum, false); }
    AdditionalParameterModel& add() { return *core.additional(); }
    MultiParameterModel& multi() { return *core.multi(); }
    std::vector<Bytes> sent() const { return bridge.messages(); }

    // Declared in the derived struct, so the assistant, state and received tools of the base are
    // already built when it takes them.
    ReceiveAssistant receive{assistant, &state, &received};
};

// ---- data count ------------------------------------------------------------------

TEST(ReceivedOperationData, CountStopsAtF7AndAtTheMessageEnd) {
    // The size is kept apart from the bytes, because the last row gives a size that ends before
    // the F7: four bytes with size 2 count 2.
    struct Row {
        Bytes bytes;
        UINT32 size;
        UINT32 count;
    };
    Row const rows[] = {
        {{}, 0, 0},
        {{0xF7}, 1, 0},
        {{0x01, 0xF7}, 2, 1},
        {{0x01, 0x02, 0xF7}, 3, 2},
        // A byte of 0x80 or more other than F7 still counts (a program byte 200).
        {{0xC8, 0xF7}, 2, 1},
        // No F7 within the size: the size bounds the count.
        {{0x01, 0x02, 0x03, 0xF7}, 2, 2},
    };
    for (auto const& row : rows)
        EXPECT_EQ(receive::operationDataCount(row.bytes.data(), row.size), row.count) << row.size;
    // A null pointer counts as no data even with a size of 4, so it has to be tested before the
    // first byte is read.
    EXPECT_EQ(receive::operationDataCount(nullptr, 4), 0u);
}

// ---- mode change ----------------------------------------------------------------

TEST(ReceivedOperationMode, ChangeToTheCurrentModeAnswersWithTheGeneralOperateMessage) {
    struct Row {
        UINT32 state;
        UINT8 mode;
    };
    // Mode numbers are 0 for voice, 5 for multi and 6 for demo. When the mode is already current,
    // the answer goes to address 70 06 00 and not back to the 0A 00 01 the change came in on.
    for (Row row : {Row{Multi, 5}, Row{Voice, 0}, Row{Demo, 6}}) {
        OpSide side(row.state);
        ReceiveModeChange handler(&side.state);
        EXPECT_EQ(change(handler, side.receive, message(0x0A, 0x00, 0x01, {row.mode})), ReceiveResult_Done);
        EXPECT_EQ(side.sent(), (std::vector<Bytes>{sysEx(0x70, 0x06, 0x00, {row.mode})})) << int(row.mode);
        EXPECT_EQ(side.state.current(), row.state);
    }
}

// A general-state manager in this process, and a machine that joins it.
class ModeMachine : public StmcSrv_tollan::StateMachine {
public:
    // The machine finds its manager by name, so getManagerName has to return the name under which
    // ModeStation makes the manager public.
    explicit ModeMachine(EvtSrv_tollan::EventPortManager* m) : StateMachine(m, nullptr) {}
    char const* getManagerName() override { return StmcSrv_tollan::StateMachine_GeneralManager; }
};

// Members are built in this order: the event manager first, since both others take it, then the
// manager, which is public before the machine exists and can therefore be found when it registers.
struct ModeStation {
    std::unique_ptr<EvtSrv_tollan::EventPortManager> events = tollan_test::makeInProcessManager("receive");
    std::unique_ptr<StmcSrv_tollan::StateMachineManager> manager = makeManager();
    ModeMachine machine{events.get()};

    ModeStation(UINT32 state) {
        // The starting state is set before the machine joins, so the machine enters a manager that
        // is already in that state.
        EXPECT_EQ(manager->changeState(state, false), 1u);
        EXPECT_EQ(machine.registerToManager(nullptr, "ReceiveModeMachine"), 1u);
    }
    std::unique_ptr<StmcSrv_tollan::StateMachineManager> makeManager() {
        auto m = std::make_unique<StmcSrv_tollan::StateMachineManager>(events.get());
        m->makePublic(StmcSrv_tollan::StateMachine_GeneralManager);
        return m;
    }
};

// The handler here asks the manager for the new state. The manager moves, the tool does not yet,
// and no message goes out, unlike a change to the mode that is already current.
TEST(ReceivedOperationMode, ChangeToAnotherModeAsksTheStateManagerAndSendsNothing) {
    struct Row {
        UINT32 from;
        UINT8 mode;
        UINT32 to;
    };
    for (Row row : {Row{Voice, 5, Multi}, Row{Multi, 0, Voice}, Row{Voice, 6, Demo}}) {
        ModeStation station(row.from);
        OpSide side(row.from);
        // This tool is joined to the station's machine and replaces side.state in both the
        // assistant and the handler. All of them start from the same state, so the change is a
        // real one.
        GeneralStateManagementTool tool(station.events.get(), &station.machine, row.from);
        ReceiveAssistant rx(side.assistant, &tool, &side.received);
        ReceiveModeChange handler(&tool);
        EXPECT_EQ(change(handler, rx, message(0x0A, 0x00, 0x01, {row.mode})), ReceiveResult_Done);
        EXPECT_EQ(station.manager->getState(), row.to) << int(row.mode);
        EXPECT_TRUE(side.sent().empty());
        // The tool keeps its state until the change reaches it.
        EXPECT_EQ(tool.current(), row.from);
    }
}

// Only 0, 5 and 6 are modes that can be asked for. 0x85 is in the list because it would become 5
// if the top bit were masked off, and it must not.
TEST(ReceivedOperationMode, OtherModesAndAddressesAreIgnored) {
    ModeStation station(Voice);
    OpSide side(Voice);
    GeneralStateManagementTool tool(station.events.get(), &station.machine, Voice);
    ReceiveAssistant rx(side.assistant, &tool, &side.received);
    ReceiveModeChange handler(&tool);
    for (UINT8 mode : {1, 2, 3, 4, 7, 0x7F, 0x85})
        EXPECT_EQ(change(handler, rx, message(0x0A, 0x00, 0x01, {mode})), ReceiveResult_Done) << int(mode);
    // These carry mode 5, which would be a valid change from voice mode, so nothing but the wrong
    // low or mid byte can be the reason they are ignored.
    EXPECT_EQ(change(handler, rx, message(0x0A, 0x00, 0x02, {5})), ReceiveResult_Done);
    EXPECT_EQ(change(handler, rx, message(0x0A, 0x00, 0x03, {5})), ReceiveResult_Done);
    EXPECT_EQ(change(handler, rx, message(0x0A, 0x05, 0x01, {5})), ReceiveResult_Done);
    EXPECT_EQ(ask(handler, rx, requestMessage(0x0A, 0x7F, 0x7F)), ReceiveResult_Done);
    EXPECT_EQ(station.manager->getState(), Voice);
    EXPECT_TRUE(side.sent().empty());
}

// A missing mode byte is reported as not handled, while an unknown mode in a complete message
// counts as done. In both cases nothing is sent.
TEST(ReceivedOperationMode, AModeChangeWithoutItsDataByteIsNotHandled) {
    OpSide side(Multi);
    ReceiveModeChange handler(&side.state);
    EXPECT_EQ(change(handler, side.receive, message(0x0A, 0x00, 0x01, {})), ReceiveResult_NotHandled);
    EXPECT_EQ(change(handler, side.receive, rawMessage(0x0A, 0x00, 0x01, {})), ReceiveResult_NotHandled);
    EXPECT_TRUE(side.sent().empty());
}

// The request is answered at its own address with 0, 5 or 6. The main state has no such number, so
// nothing is sent although the result is still done.
TEST(ReceivedOperationMode, RequestAnswersTheModeOfTheState) {
    struct Row {
        UINT32 state;
        std::vector<Bytes> answer;
    };
    Row const rows[] = {
        {Voice, {sysEx(0x0A, 0x00, 0x01, {0})}},
        {Multi, {sysEx(0x0A, 0x00, 0x01, {5})}},
        {Demo, {sysEx(0x0A, 0x00, 0x01, {6})}},
        {Main, {}},
    };
    for (auto const& row : rows) {
        OpSide side(row.state);
        ReceiveModeChange handler(&side.state);
        EXPECT_EQ(ask(handler, side.receive, requestMessage(0x0A, 0x00, 0x01)), ReceiveResult_Done);
        EXPECT_EQ(side.sent(), row.answer) << row.state;
    }
}

// The answer is 1 when the mode entry is 2 or the store flag is 1, so mode 1 with flag 1 still
// gives 1, and mode 1 with flag 0 gives 0. Demo mode sends no answer even with both set.
TEST(ReceivedOperationMode, CompareRequestAnswersTheCompareFlag) {
    struct Row {
        char const* name;
        UINT32 state;
        UINT8 mode;      // "Mode Edit/Compare" of the state's block
        UINT8 storeFlag; // "Store Compare Flag" of the state's block
        std::vector<Bytes> answer;
    };
    Row const rows[] = {
        {"voice compare", Voice, 2, 0, {sysEx(0x0A, 0x00, 0x02, {1})}},
        {"voice store flag", Voice, 0, 1, {sysEx(0x0A, 0x00, 0x02, {1})}},
        {"voice edit", Voice, 1, 0, {sysEx(0x0A, 0x00, 0x02, {0})}},
        {"voice neither", Voice, 0, 0, {sysEx(0x0A, 0x00, 0x02, {0})}},
        {"multi compare", Multi, 2, 0, {sysEx(0x0A, 0x00, 0x02, {1})}},
        {"multi store flag", Multi, 1, 1, {sysEx(0x0A, 0x00, 0x02, {1})}},
        {"multi neither", Multi, 0, 0, {sysEx(0x0A, 0x00, 0x02, {0})}},
        {"demo", Demo, 2, 1, {}},
    };
    for (auto const& row : rows) {
        OpSide side(row.state);
        bool const voice = row.state == Voice;
        // Voice mode keeps the pair in entries 0 and 1 of its part block, multi mode in entries 5
        // and 6 of the common block. The demo row fills the multi block to show that it is not
        // read.
        ModelParams<UINT8>& block = voice ? static_cast<ModelParams<UINT8>&>(side.add().voice.parts[0].param8)
                                          : static_cast<ModelParams<UINT8>&>(side.add().multi.param8);
        UINT32 const modeIndex = voice ? 0 : 5;
        // The mode moves one step at a time.
        for (UINT8 m = 1; m <= row.mode; ++m)
            write8(block, modeIndex, m);
        write8(block, modeIndex + 1, row.storeFlag);
        // Checks that the steps were taken. For mode 2 the loop writes 1 and then 2, and a refused
        // step would make the answer below meaningless.
        ASSERT_EQ(read8(block, modeIndex), row.mode) << row.name;
        // The writes above may have left entries in the log, so it is emptied to leave just the
        // handler's answer for the comparison.
        side.bridge.log.clear();
        ReceiveModeChange handler(&side.state);
        EXPECT_EQ(ask(handler, side.receive, requestMessage(0x0A, 0x00, 0x02)), ReceiveResult_Done);
        EXPECT_EQ(side.sent(), row.answer) << row.name;
    }
}

// The multi block is put in compare mode with its store flag set, while the voice block is left as
// built. An answer of 0 in voice mode proves that the multi entries were not consulted.
TEST(ReceivedOperationMode, CompareRequestReadsOnlyTheCurrentModesBlock) {
    OpSide side(Voice);
    write8(side.add().multi.param8, 5, 1);
    write8(side.add().multi.param8, 5, 2);
    write8(side.add().multi.param8, 6, 1);
    side.bridge.log.clear();
    ReceiveModeChange handler(&side.state);
    ask(handler, side.receive, requestMessage(0x0A, 0x00, 0x02));
    EXPECT_EQ(side.sent(), (std::vector<Bytes>{sysEx(0x0A, 0x00, 0x02, {0})}));
}

// ---- part-set control -------------------------------------------------------------

TEST(ReceivedOperationPartSet, ChangeSetsThePartAndAnswersIt) {
    // A change is confirmed with the part now in force, in the same form a request would be
    // answered in.
    OpSide side(Multi);
    ReceivePartSetControl handler;
    EXPECT_EQ(change(handler, side.receive, message(0x0D, 0x00, 0x00, {3})), ReceiveResult_Done);
    EXPECT_EQ(side.received.getPartSetCtrl(), 3u);
    EXPECT_EQ(side.sent(), (std::vector<Bytes>{sysEx(0x0D, 0x00, 0x00, {3})}));
}

// The part is stored as 3 but reported as 0, since voice mode has a single part. The stored value
// is kept, so what is answered and what is remembered can differ here.
TEST(ReceivedOperationPartSet, VoiceModeAnswersPart0) {
    OpSide side(Voice);
    ReceivePartSetControl handler;
    EXPECT_EQ(change(handler, side.receive, message(0x0D, 0x00, 0x00, {3})), ReceiveResult_Done);
    EXPECT_EQ(side.received.getPartSetCtrl(), 3u);
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x0D, 0x00, 0x00)), ReceiveResult_Done);
    EXPECT_EQ(side.sent(), (std::vector<Bytes>{sysEx(0x0D, 0x00, 0x00, {0}), sysEx(0x0D, 0x00, 0x00, {0})}));
}

// Part 16 is the first one past the sixteen. The handler leaves the stored part alone and still
// answers, so the sender learns that 3 is in force.
TEST(ReceivedOperationPartSet, APartBeyondTheModelKeepsTheOldOne) {
    OpSide side(Multi);
    side.setPartSetControl(3);
    ReceivePartSetControl handler;
    for (UINT8 part : {16, 0x7F}) {
        side.bridge.log.clear();
        EXPECT_EQ(change(handler, side.receive, message(0x0D, 0x00, 0x00, {part})), ReceiveResult_Done);
        EXPECT_EQ(side.received.getPartSetCtrl(), 3u);
        EXPECT_EQ(side.sent(), (std::vector<Bytes>{sysEx(0x0D, 0x00, 0x00, {3})}));
    }
}

// A wrong low or mid byte is done without effect, even for a request, while the right address
// without a part byte is not handled. The stored part is 0 throughout.
TEST(ReceivedOperationPartSet, OtherAddressesAndShortMessages) {
    OpSide side(Multi);
    ReceivePartSetControl handler;
    EXPECT_EQ(change(handler, side.receive, message(0x0D, 0x00, 0x01, {3})), ReceiveResult_Done);
    EXPECT_EQ(change(handler, side.receive, message(0x0D, 0x01, 0x00, {3})), ReceiveResult_Done);
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x0D, 0x00, 0x01)), ReceiveResult_Done);
    EXPECT_EQ(change(handler, side.receive, message(0x0D, 0x00, 0x00, {})), ReceiveResult_NotHandled);
    EXPECT_EQ(side.received.getPartSetCtrl(), 0u);
    EXPECT_TRUE(side.sent().empty());
}

// ---- mute, solo, selected part ------------------------------------------------------

TEST(ReceivedOperationMute, MuteClearsTheSoloFirstThenSetsThePartsMute) {
    // The data are the switch and then the part, so {1, 4} mutes part 4. Entry 7 of the common
    // block is the solo, and entry 0 of a part's block its mute.
    OpSide side(Multi);
    write8(side.add().multi.param8, 7, 1);
    Watch<UINT8> common(side.add().multi.param8, &side.group);
    Watch<UINT8> part4(side.add().multi.parts[4].param8, &side.group);
    ReceiveMultiOperateMute handler;
    EXPECT_EQ(change(handler, side.receive, message(0x64, 0x00, 0x00, {1, 4})), ReceiveResult_Done);
    EXPECT_EQ(read8(side.add().multi.param8, 7), 0);
    EXPECT_EQ(read8(side.add().multi.parts[4].param8, 0), 1);
    // The solo is written once, by the first message. The second finds it at 0 and leaves it,
    // which is why this list stays the same below while the forced mute shows up twice.
    EXPECT_EQ(common.indexes(), (std::vector<UINT32>{7}));
    // Forced: the same value again still runs the updaters.
    change(handler, side.receive, message(0x64, 0x00, 0x00, {1, 4}));
    EXPECT_EQ(part4.indexes(), (std::vector<UINT32>{0, 0}));
    EXPECT_EQ(common.indexes(), (std::vector<UINT32>{7}));
}

// The part has to be checked before the solo is cleared. Otherwise a message for part 16 would
// mute nothing and still switch the solo off.
TEST(ReceivedOperationMute, APartOutsideTheSixteenIsIgnored) {
    OpSide side(Multi);
    write8(side.add().multi.param8, 7, 1);
    ReceiveMultiOperateMute handler;
    for (UINT8 part : {16, 0x40, 0x7F}) {
        EXPECT_EQ(change(handler, side.receive, message(0x64, 0x00, 0x00, {1, part})), ReceiveResult_Done);
    }
    EXPECT_EQ(read8(side.add().multi.param8, 7), 1);
    for (UINT32 p = 0; p < 16; ++p)
        EXPECT_EQ(read8(side.add().multi.parts[p].param8, 0), 0) << p;
}

// With one data byte the part is unknown, so the handler gives up before it touches anything: the
// solo stays on and part 0 is not muted by default.
TEST(ReceivedOperationMute, AMuteWithoutItsPartIsNotHandled) {
    OpSide side(Multi);
    write8(side.add().multi.param8, 7, 1);
    ReceiveMultiOperateMute handler;
    EXPECT_EQ(change(handler, side.receive, message(0x64, 0x00, 0x00, {1})), ReceiveResult_NotHandled);
    EXPECT_EQ(read8(side.add().multi.param8, 7), 1);
    EXPECT_EQ(read8(side.add().multi.parts[0].param8, 0), 0);
}

// The answer does not go out directly. The handler runs the updaters of all sixteen parts, each
// under the answer group, and part 9 is muted so that a mix-up of parts would show in the values.
TEST(ReceivedOperationMute, RequestAnswersEveryPartsMuteUnderGroup40) {
    OpSide side(Multi);
    write8(side.add().multi.parts[9].param8, 0, 1);
    std::vector<std::unique_ptr<Watch<UINT8>>> parts;
    for (UINT32 p = 0; p < 16; ++p)
        parts.push_back(std::make_unique<Watch<UINT8>>(side.add().multi.parts[p].param8, &side.group));
    ReceiveMultiOperateMute handler;
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x64, 0x00, 0x00)), ReceiveResult_Done);
    for (UINT32 p = 0; p < 16; ++p) {
        auto const& calls = parts[p]->updater.calls;
        ASSERT_EQ(calls.size(), 1u) << p;
        EXPECT_EQ(calls[0].index, 0u);
        EXPECT_EQ(calls[0].value, p == 9 ? 1 : 0);
        EXPECT_EQ(calls[0].group, GroupId_AnswerRequest);
    }
    // The answer group holds just for the length of the request. If it stayed in force, later
    // edits would run as though they were answers.
    EXPECT_EQ(side.group.current(), GroupId_Edit);
}

// The solo is written in every case but one: when it is on, stays on and the part changes. There
// the new selected part carries it along, as in the first row, where 2 becomes 5.
TEST(ReceivedOperationSolo, TheSoloFollowsANewPartOnlyWhenItStaysOn) {
    struct Row {
        char const* name;
        UINT8 selected, solo; // before
        UINT8 dataSwitch, dataPart;
        UINT8 selectedAfter, soloAfter;
        bool soloWritten;
    };
    Row const rows[] = {
        {"on, another part", 2, 1, 1, 5, 5, 1, false},
        {"on, the same part", 2, 1, 1, 2, 2, 1, true},
        {"off to on, the same part", 5, 0, 1, 5, 5, 1, true},
        {"on to off", 2, 1, 0, 5, 5, 0, true},
        {"off stays off", 2, 0, 0, 7, 7, 0, true},
    };
    for (auto const& row : rows) {
        OpSide side(Multi);
        ModelParams<UINT8>& block = side.add().multi.param8;
        // The starting part and solo are written before the Watch is subscribed, so the list
        // compared below holds the handler's own writes.
        write8(block, 3, row.selected);
        write8(block, 7, row.solo);
        Watch<UINT8> watch(block, &side.group);
        ReceiveMultiOperateSolo handler;
        EXPECT_EQ(change(handler, side.receive, message(0x64, 0x01, 0x00, {row.dataSwitch, row.dataPart})),
                  ReceiveResult_Done);
        EXPECT_EQ(read8(block, 3), row.selectedAfter) << row.name;
        EXPECT_EQ(read8(block, 7), row.soloAfter) << row.name;
        std::vector<UINT32> expected;
        // The selected part is written before the solo, and an equal part runs no updater. So off
        // to on with part 5 unchanged gives {7}, and on to off from part 2 to 5 gives {3, 7}.
        if (row.selected != row.dataPart) expected.push_back(3); // not forced
        if (row.soloWritten) expected.push_back(7);
        EXPECT_EQ(watch.indexes(), expected) << row.name;
    }
}

TEST(ReceivedOperationSolo, RequestAnswersTheSoloSwitch) {
    OpSide side(Multi);
    write8(side.add().multi.param8, 7, 1);
    Watch<UINT8> watch(side.add().multi.param8, &side.group);
    ReceiveMultiOperateSolo handler;
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x64, 0x01, 0x00)), ReceiveResult_Done);
    ASSERT_EQ(watch.updater.calls.size(), 1u);
    EXPECT_EQ(watch.updater.calls[0].index, 7u);
    EXPECT_EQ(watch.updater.calls[0].value, 1);
    EXPECT_EQ(watch.updater.calls[0].group, GroupId_AnswerRequest);
    // A switch without a part can't be applied, since the handler needs both bytes, so it is not
    // handled.
    EXPECT_EQ(change(handler, side.receive, message(0x64, 0x01, 0x00, {1})), ReceiveResult_NotHandled);
}

TEST(ReceivedOperationSelectedPart, WritesThePartUnforcedAndAnswersIt) {
    OpSide side(Multi);
    Watch<UINT8> watch(side.add().multi.param8, &side.group);
    ReceiveMultiOperateSelectedPart handler;
    EXPECT_EQ(change(handler, side.receive, message(0x64, 0x03, 0x00, {7})), ReceiveResult_Done);
    // The same part a second time changes nothing and runs no updater, unlike the mute, which is
    // forced. The request afterwards does run it, which makes the second recorded call.
    EXPECT_EQ(change(handler, side.receive, message(0x64, 0x03, 0x00, {7})), ReceiveResult_Done);
    EXPECT_EQ(read8(side.add().multi.param8, 3), 7);
    EXPECT_EQ(watch.indexes(), (std::vector<UINT32>{3}));
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x64, 0x03, 0x00)), ReceiveResult_Done);
    ASSERT_EQ(watch.updater.calls.size(), 2u);
    EXPECT_EQ(watch.updater.calls[1].value, 7);
    EXPECT_EQ(watch.updater.calls[1].group, GroupId_AnswerRequest);
    EXPECT_EQ(change(handler, side.receive, message(0x64, 0x03, 0x00, {})), ReceiveResult_NotHandled);
}

// Even an empty message counts as done here, where the other multi operations report a missing
// data byte as not handled.
TEST(ReceivedOperationSetup, TakesEverythingAndDoesNothing) {
    OpSide side(Multi);
    ReceiveMultiOperateSetup handler;
    EXPECT_EQ(change(handler, side.receive, message(0x64, 0x02, 0x00, {1, 2, 3})), ReceiveResult_Done);
    EXPECT_EQ(change(handler, side.receive, message(0x64, 0x02, 0x00, {})), ReceiveResult_Done);
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x64, 0x02, 0x00)), ReceiveResult_Done);
    EXPECT_TRUE(side.bridge.log.empty());
}

// ---- voice change -------------------------------------------------------------------

// The three values of a part's voice block.
struct Selection {
    // Held as int, because UINT8 values would be streamed as characters and a failed comparison
    // would print unreadable text.
    int msb, lsb, program;
    bool operator==(Selection const&) const = default;
};
// Lets the test library print a selection in a failure message, for example 63/8/10.
std::ostream& operator<<(std::ostream& out, Selection const& s) {
    return out << s.msb << "/" << s.lsb << "/" << s.program;
}

// Sends one byte at a time to address 65 00 low: 0 for the bank MSB, 1 for the LSB and 2 for the
// program. The bank tools in the assistant keep state between sends, so one instance serves a
// whole test.
struct VoiceChange {
    OpSide side{Voice};
    ReceiveVoiceOperateVoiceChange handler;
    // Even in voice mode the selection is kept in the multi model, in the voice block of part 0.
    ModelParams<UINT8>& voice() { return side.multi().parts[0].voice; }
    UINT32 send(UINT8 low, UINT8 value) {
        return change(handler, side.receive, message(0x65, 0x00, low, {value}));
    }
    Selection selection() { return {read8(voice(), 0), read8(voice(), 1), read8(voice(), 2)}; }
};

TEST(ReceivedOperationVoiceChange, MsbLsbAndProgramSelectTheVoice) {
    VoiceChange v;
    EXPECT_EQ(v.send(0, 0x3F), ReceiveResult_Done);
    EXPECT_EQ(v.send(1, 0x08), ReceiveResult_Done);
    // Nothing is written before the program number.
    EXPECT_NE(v.selection(), (Selection{0x3F, 0x08, 10}));
    // The pair waits in the bank tool of part 0 and counts as effective once both halves have
    // arrived. The program number then applies it and clears both halves.
    EXPECT_TRUE(v.side.receive.getSysExBankSelectTools(0).isEffective());
    EXPECT_EQ(v.send(2, 10), ReceiveResult_Done);
    EXPECT_EQ(v.selection(), (Selection{0x3F, 0x08, 10}));
    EXPECT_FALSE(v.side.receive.getSysExBankSelectTools(0).isMsbEffective());
    EXPECT_FALSE(v.side.receive.getSysExBankSelectTools(0).isLsbEffective());
}

TEST(ReceivedOperationVoiceChange, AProgramBeyondTheBankIsCorrected) {
    VoiceChange v;
    v.send(0, 0x3F);
    v.send(1, 0x08);
    // The limit depends on the bank: program 200 becomes 127 in user bank 1 with its 128 voices.
    v.send(2, 200);
    EXPECT_EQ(v.selection(), (Selection{0x3F, 0x08, 127}));
    // The drum preset bank has 64 voices; a program alone keeps the bank.
    v.send(0, 0x3F);
    v.send(1, 0x20);
    v.send(2, 0);
    // No new bank came before this program, so the drum preset bank set just above still holds and
    // 100 is cut to its last voice, 63.
    v.send(2, 100);
    EXPECT_EQ(v.selection(), (Selection{0x3F, 0x20, 63}));
}

TEST(ReceivedOperationVoiceChange, ARefusedOrHalfPairLeavesTheBankAndIsDropped) {
    VoiceChange v;
    v.send(0, 0x3F);
    v.send(1, 0x28); // drum user bank, 32 voices
    v.send(2, 5);
    ASSERT_EQ(v.selection(), (Selection{0x3F, 0x28, 5}));
    // The mixing-voice bank exists only for multi parts.
    v.send(0, 0x3F);
    v.send(1, 0x3C);
    // The pair 3F/3C is refused, so the program applies to the bank still in force. That is the
    // drum user bank with 32 voices, and 40 becomes 31.
    v.send(2, 40);
    EXPECT_EQ(v.selection(), (Selection{0x3F, 0x28, 31}));
    EXPECT_FALSE(v.side.receive.getSysExBankSelectTools(0).isMsbEffective());
    // An MSB alone is not a pair; it does not survive the program number.
    v.send(0, 0x3F);
    v.send(2, 3);
    EXPECT_EQ(v.selection(), (Selection{0x3F, 0x28, 3}));
    EXPECT_FALSE(v.side.receive.getSysExBankSelectTools(0).isMsbEffective());
    // If the lone MSB had survived, this LSB would complete the pair 3F/08 and the program would
    // switch to user bank 1. The bank stays 3F/28, so the MSB was dropped and this LSB is only
    // half a pair.
    v.send(1, 0x08);
    v.send(2, 3);
    EXPECT_EQ(v.selection(), (Selection{0x3F, 0x28, 3}));
}

TEST(ReceivedOperationVoiceChange, ShortMessagesAndRequests) {
    VoiceChange v;
    v.send(0, 0x3F);
    // A missing value must not disturb a pair that is being collected. The MSB sent before is
    // still waiting after both short messages.
    EXPECT_EQ(change(v.handler, v.side.receive, message(0x65, 0x00, 0x01, {})), ReceiveResult_NotHandled);
    EXPECT_EQ(change(v.handler, v.side.receive, message(0x65, 0x00, 0x02, {})), ReceiveResult_NotHandled);
    EXPECT_TRUE(v.side.receive.getSysExBankSelectTools(0).isMsbEffective());

    // A 9 in the LSB makes the answers distinguishable: the low byte of the request picks the
    // entry, so the second recorded call has to carry this value.
    write8(v.voice(), 1, 9);
    Watch<UINT8> watch(v.voice(), &v.side.group);
    for (UINT8 low : {0, 1, 2})
        EXPECT_EQ(ask(v.handler, v.side.receive, requestMessage(0x65, 0x00, low)), ReceiveResult_Done);
    ASSERT_EQ(watch.indexes(), (std::vector<UINT32>{0, 1, 2}));
    EXPECT_EQ(watch.updater.calls[1].value, 9);
    EXPECT_EQ(watch.updater.calls[1].group, GroupId_AnswerRequest);
}

// ---- stores -------------------------------------------------------------------------

struct StoreRow {
    char const* name;
    UINT32 state;
    bool drumPart; // the part whose voice is stored holds a drum voice
    Bytes data;
    // 1 when the store's job runs, 24 when the voice type, bank, part or program does not fit, 25
    // in a state that stores no voices, 15 when the message ends before the program.
    UINT32 result;
};

// Drum voices go to the drum user bank with 32 places, normal voices to the user banks, and in
// multi mode also to the mixing bank with 16. So program 31 fits the drum user bank and 32 does
// not.
TEST(ReceivedOperationStore, VoiceStoresAreCheckedAgainstTypeBankPartAndProgram) {
    StoreRow const rows[] = {
        {"voice: normal into user 1", Voice, false, {0, 0x08, 5}, 1},
        {"voice: normal into user 3", Voice, false, {0, 0x0A, 127}, 1},
        {"voice: normal into the mixing bank", Voice, false, {0, 0x3C, 5}, 24},
        {"voice: normal into the drum user bank", Voice, false, {0, 0x28, 5}, 24},
        {"voice: normal into a preset bank", Voice, false, {0, 0x00, 5}, 24},
        {"voice: drum into the drum user bank", Voice, true, {0, 0x28, 31}, 1},
        {"voice: drum into user 1", Voice, true, {0, 0x08, 5}, 24},
        {"voice: part byte other than 0", Voice, false, {1, 0x08, 5}, 24},
        {"voice: program beyond 128", Voice, false, {0, 0x08, 0x80}, 24},
        {"voice: program beyond the drum user bank", Voice, true, {0, 0x28, 32}, 24},
        {"multi: normal into the mixing bank", Multi, false, {2, 0x3C, 15}, 1},
        {"multi: normal into user 2", Multi, false, {2, 0x09, 0}, 1},
        {"multi: program beyond the mixing bank", Multi, false, {2, 0x3C, 16}, 24},
        {"multi: drum into the mixing bank", Multi, true, {2, 0x3C, 5}, 24},
        {"multi: drum into the drum user bank", Multi, true, {2, 0x28, 5}, 1},
        {"multi: part 16", Multi, false, {16, 0x08, 5}, 24},
        {"multi: part 127", Multi, false, {0x7F, 0x08, 5}, 24},
        {"demo", Demo, false, {0, 0x08, 5}, 25},
        {"main", Main, false, {0, 0x08, 5}, 25},
        {"voice: no program", Voice, false, {0, 0x08}, 15},
        {"multi: part only", Multi, false, {2}, 15},
    };
    for (auto const& row : rows) {
        OpSide side(row.state);
        // Must match the part byte of the drum rows, since the voice type is looked up for the
        // part the message names: 2 in multi mode, 0 in voice mode.
        UINT32 const part = row.state == Multi ? 2 : 0;
        if (row.drumPart) side.makeDrum(part);
        ReceiveGeneralOperateStoreInformationMessage handler;
        // The first row becomes 70 00 00 00 08 05 F7. Rows with fewer data bytes place the F7
        // early, which is how the handler sees that the program is missing.
        Bytes m{0x70, 0x00, 0x00};
        m.insert(m.end(), row.data.begin(), row.data.end());
        m.push_back(0xF7);
        EXPECT_EQ(change(handler, side.receive, m), row.result) << row.name;
        // An accepted store runs exactly one job and any other result none, so a refusal must come
        // before the job is handed over.
        EXPECT_EQ(side.assistant.mainCalls.size(), row.result == 1 ? 1u : 0u) << row.name;
    }
}

// The message gives LSB 08 and program 5, and the handler adds the MSB 3F. Three values in 4-byte
// slots make 12 bytes; the part is left out, as voice mode has just one.
TEST(ReceivedOperationStore, VoiceModeStoreEventCarriesBankAndProgram) {
    OpSide side(Voice);
    ReceiveGeneralOperateStoreInformationMessage handler;
    ASSERT_EQ(change(handler, side.receive, message(0x70, 0x00, 0x00, {0, 0x08, 5})), ReceiveResult_Done);
    ASSERT_EQ(side.assistant.mainCalls.size(), 1u);
    auto const& call = side.assistant.mainCalls[0];
    EXPECT_EQ(call.eventType, EvtTyp_StoreOfVoice);
    // The number is checked beside the name, so renumbering the event types would fail here and
    // not go unnoticed by whoever receives the event.
    EXPECT_EQ(call.eventType, 13u);
    ASSERT_EQ(call.payload.size(), 12u);
    EXPECT_EQ(slot(call.payload, 0), 0x3Fu);
    EXPECT_EQ(slot(call.payload, 1), 0x08u);
    EXPECT_EQ(slot(call.payload, 2), 5u);
}

// Multi mode uses a different event and needs the part to find the voice, so the payload has a
// fourth slot in front: part 2, 3F, 3C, 5, in all 16 bytes.
TEST(ReceivedOperationStore, MultiModeStoreEventCarriesThePartFirst) {
    OpSide side(Multi);
    ReceiveGeneralOperateStoreInformationMessage handler;
    ASSERT_EQ(change(handler, side.receive, message(0x70, 0x00, 0x00, {2, 0x3C, 5})), ReceiveResult_Done);
    ASSERT_EQ(side.assistant.mainCalls.size(), 1u);
    auto const& call = side.assistant.mainCalls[0];
    EXPECT_EQ(call.eventType, EvtTyp_StoreOfMixVoice);
    EXPECT_EQ(call.eventType, 12u);
    ASSERT_EQ(call.payload.size(), 16u);
    EXPECT_EQ(slot(call.payload, 0), 2u);
    EXPECT_EQ(slot(call.payload, 1), 0x3Fu);
    EXPECT_EQ(slot(call.payload, 2), 0x3Cu);
    EXPECT_EQ(slot(call.payload, 3), 5u);
}

// The mix operations belong to multi mode and give 25 elsewhere, while a store request is also
// accepted in voice mode. Whatever the result, no job runs and no message is sent.
TEST(ReceivedOperationStore, StoreRequestAndMixOperationsAnswerByMode) {
    struct Row {
        UINT32 state;
        UINT32 storeRequest, mix;
    };
    for (Row row : {Row{Voice, 1, 25}, Row{Multi, 1, 1}, Row{Demo, 25, 25}, Row{Main, 25, 25}}) {
        OpSide side(row.state);
        ReceiveGeneralOperateStoreInformationMessage store;
        ReceiveGeneralOperateCopyMixVoice copy;
        ReceiveGeneralOperateChangeMix changeMix;
        EXPECT_EQ(ask(store, side.receive, requestMessage(0x70, 0x00, 0x00)), row.storeRequest) << row.state;
        EXPECT_EQ(change(copy, side.receive, message(0x70, 0x00, 0x03, {})), row.mix) << row.state;
        EXPECT_EQ(ask(copy, side.receive, requestMessage(0x70, 0x00, 0x03)), row.mix) << row.state;
        EXPECT_EQ(change(changeMix, side.receive, message(0x70, 0x00, 0x04, {1})), row.mix) << row.state;
        EXPECT_EQ(ask(changeMix, side.receive, requestMessage(0x70, 0x00, 0x04)), row.mix) << row.state;
        EXPECT_TRUE(side.assistant.mainCalls.empty());
        EXPECT_TRUE(side.bridge.log.empty());
    }
}

// The system store is bound to no mode and needs no data, so its event has an empty payload. The
// request is answered with done but must not store again, which the unchanged count of 1 shows.
TEST(ReceivedOperationStore, StoreSystemRunsItsJobWithoutPayloadInEveryMode) {
    for (UINT32 state : {Voice, Multi, Demo}) {
        OpSide side(state);
        ReceiveGeneralOperateStoreSystem handler;
        EXPECT_EQ(change(handler, side.receive, message(0x70, 0x00, 0x07, {})), ReceiveResult_Done);
        ASSERT_EQ(side.assistant.mainCalls.size(), 1u);
        EXPECT_EQ(side.assistant.mainCalls[0].eventType, EvtTyp_StoreOfSystem);
        EXPECT_EQ(side.assistant.mainCalls[0].eventType, 10u);
        EXPECT_TRUE(side.assistant.mainCalls[0].payload.empty());
        EXPECT_EQ(ask(handler, side.receive, requestMessage(0x70, 0x00, 0x07)), ReceiveResult_Done);
        EXPECT_EQ(side.assistant.mainCalls.size(), 1u);
    }
}

// Notices, with the number of job events run before each.
class NoticeBridge : public cma_message_test::RecordingBridge {
public:
    explicit NoticeBridge(cma_receive_test::RecordingAssistant& assistant) : assistant_(assistant) {}
    struct Notice {
        unsigned short id;
        std::size_t jobsBefore;
    };
    // Notices and jobs are recorded in two different places. Noting the number of jobs so far with
    // each notice is what makes their order testable.
    void sendBdaMessage(unsigned short id) override { notices.push_back({id, assistant_.mainCalls.size()}); }
    std::vector<Notice> notices;

private:
    cma_receive_test::RecordingAssistant& assistant_;
};

TEST(ReceivedOperationStore, StoreCurrentMultiRunsItsJobBetweenThePopups) {
    OpSide side(Multi);
    NoticeBridge notices(side.assistant);
    // Sends the notices to the recording bridge above, while the jobs still go through the same
    // assistant.
    SendMessageTools tools(&notices, &side.action, &side.received, &side.device);
    side.assistant.setSendMessageTools(&tools);
    // Entry 1 is the number of the current multi. The value 37 has to turn up in the first slot of
    // the payload, since the message itself carries no number.
    write8(side.add().multi.param8, 1, 37);
    ReceiveGeneralOperateStoreMultiCurrent handler;
    EXPECT_EQ(change(handler, side.receive, message(0x70, 0x00, 0x08, {})), ReceiveResult_Done);
    ASSERT_EQ(side.assistant.mainCalls.size(), 1u);
    EXPECT_EQ(side.assistant.mainCalls[0].eventType, EvtTyp_StoreOfMix);
    EXPECT_EQ(side.assistant.mainCalls[0].eventType, 11u);
    ASSERT_EQ(side.assistant.mainCalls[0].payload.size(), 8u);
    EXPECT_EQ(slot(side.assistant.mainCalls[0].payload, 0), 37u);
    EXPECT_EQ(slot(side.assistant.mainCalls[0].payload, 1), 1u);
    // The first notice comes with no job run and the second after one, so the popup is shown
    // before the store starts and hidden when it is over.
    ASSERT_EQ(notices.notices.size(), 2u);
    EXPECT_EQ(notices.notices[0].id, SendMessageTools::Notice_KeepPowerOnShow);
    EXPECT_EQ(notices.notices[0].jobsBefore, 0u);
    EXPECT_EQ(notices.notices[1].id, SendMessageTools::Notice_KeepPowerOnHide);
    EXPECT_EQ(notices.notices[1].jobsBefore, 1u);
    EXPECT_EQ(side.add().multi.param8.getCurrentIndex(), 1u);
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x70, 0x00, 0x08)), ReceiveResult_Done);
    // The local tools and bridge are destroyed before side is, so the assistant gets its own tools
    // back and keeps no pointer to them.
    side.assistant.setSendMessageTools(&side.tools);
}

TEST(ReceivedOperationStore, StoreCurrentMultiOutsideMultiModeIsRefused) {
    for (UINT32 state : {Voice, Demo}) {
        OpSide side(state);
        NoticeBridge notices(side.assistant);
        SendMessageTools tools(&notices, &side.action, &side.received, &side.device);
        side.assistant.setSendMessageTools(&tools);
        ReceiveGeneralOperateStoreMultiCurrent handler;
        // The mode is checked before the popup is shown. Refusing later would leave the notice to
        // keep the power on without a store behind it.
        EXPECT_EQ(change(handler, side.receive, message(0x70, 0x00, 0x08, {})), ReceiveResult_OtherState);
        EXPECT_TRUE(side.assistant.mainCalls.empty());
        EXPECT_TRUE(notices.notices.empty());
        side.assistant.setSendMessageTools(&side.tools);
    }
}

// ---- single switches of the editor's state ------------------------------------------

struct SwitchRow {
    char const* name;
    std::function<std::unique_ptr<MIDIBase>()> make;
    UINT8 mid, low;
    // Looks the block up in the side it is given, because each test run builds a new model. It has
    // to return a reference, as the Watch subscribes to the block itself.
    std::function<ModelParams<UINT8>&(OpSide&)> block;
    UINT32 index;
    UINT8 value;
};

// The lambdas spell out their return type, since without it they would return a copy of the block.
// The network monitor switch is entry 30 of the system model; the other two lie in the additional
// model.
std::vector<SwitchRow> switchRows() {
    return {
        {"quick setup", [] { return std::make_unique<ReceiveGeneralOperateQuickSetupNumber>(); }, 0x02, 0x00,
         [](OpSide& s) -> ModelParams<UINT8>& { return s.add().utility.param8; }, 0, 2},
        {"network monitor setup", [] { return std::make_unique<ReceiveGeneralOperateVNetMonitorSetup>(); },
         0x02, 0x01, [](OpSide& s) -> ModelParams<UINT8>& { return s.core.system()->system.param8; }, 30, 1},
        {"audition", [] { return std::make_unique<ReceiveGeneralOperateAuditionSw>(); }, 0x04, 0x00,
         [](OpSide& s) -> ModelParams<UINT8>& { return s.add().audition.param8; }, 0, 1},
    };
}

TEST(ReceivedOperationSwitch, ChangesWriteTheLeafForcedAndRequestsAnswerIt) {
    for (auto const& row : switchRows()) {
        // These switches are not tied to a mode, so every row has to behave the same in all three.
        for (UINT32 state : {Voice, Multi, Demo}) {
            OpSide side(state);
            auto handler = row.make();
            ModelParams<UINT8>& block = row.block(side);
            Watch<UINT8> watch(block, &side.group);
            EXPECT_EQ(change(*handler, side.receive, message(0x70, row.mid, row.low, {row.value})),
                      ReceiveResult_Done);
            EXPECT_EQ(read8(block, row.index), row.value) << row.name;
            // Forced: the same value runs the updaters again.
            change(*handler, side.receive, message(0x70, row.mid, row.low, {row.value}));
            // One call for each of the two changes, although the second brought no new value. Both
            // run in the edit group that was current, in contrast to the answer below.
            ASSERT_EQ(watch.updater.calls.size(), 2u) << row.name;
            EXPECT_EQ(watch.updater.calls[1].index, row.index);
            EXPECT_EQ(watch.updater.calls[1].group, GroupId_Edit);

            EXPECT_EQ(ask(*handler, side.receive, requestMessage(0x70, row.mid, row.low)),
                      ReceiveResult_Done);
            ASSERT_EQ(watch.updater.calls.size(), 3u) << row.name;
            EXPECT_EQ(watch.updater.calls[2].index, row.index);
            EXPECT_EQ(watch.updater.calls[2].value, row.value);
            EXPECT_EQ(watch.updater.calls[2].group, GroupId_AnswerRequest);

            EXPECT_EQ(change(*handler, side.receive, message(0x70, row.mid, row.low, {})),
                      ReceiveResult_NotHandled)
                << row.name;
            // The count is still three, so a message without its value neither wrote the entry nor
            // ran an updater with a made-up one.
            EXPECT_EQ(watch.updater.calls.size(), 3u) << row.name;
        }
    }
}

// ---- effect bypass -----------------------------------------------------------------

TEST(ReceivedOperationFxBypass, BitsSetReverbChorusAndInsertionAndLeaveTheMasterEffect) {
    // Bit 04 is the reverb, 08 the chorus and 01 the insertion. So 0D = 08 + 04 + 01 sets all
    // three, while 02 belongs to none of them and clears all three.
    struct Row {
        UINT8 bits;
        UINT8 reverb, chorus, insertion;
    };
    Row const rows[] = {
        {0x0D, 1, 1, 1}, {0x02, 0, 0, 0}, {0x04, 1, 0, 0}, {0x08, 0, 1, 0}, {0x01, 0, 0, 1}, {0x7F, 1, 1, 1},
    };
    for (auto const& row : rows) {
        OpSide side(Multi);
        ModelParams<UINT8>& block = side.add().efSwitch.param8;
        // Entry 3 starts at 0, so that bit 02, or all bits in 7F, would be seen if it reached the
        // master effect.
        write8(block, 3, 0);
        Watch<UINT8> watch(block, &side.group);
        ReceiveGeneralOperateFxBypassSw handler;
        EXPECT_EQ(change(handler, side.receive, message(0x70, 0x03, 0x00, {row.bits})), ReceiveResult_Done);
        EXPECT_EQ(read8(block, 0), row.reverb) << int(row.bits);
        EXPECT_EQ(read8(block, 1), row.chorus) << int(row.bits);
        EXPECT_EQ(read8(block, 2), row.insertion) << int(row.bits);
        EXPECT_EQ(read8(block, 3), 0) << int(row.bits);
        // Reverb and chorus in group 38, the insertion (the message of the byte) in the caller's.
        ASSERT_EQ(watch.updater.calls.size(), 3u);
        EXPECT_EQ(watch.updater.calls[0].index, 0u);
        EXPECT_EQ(watch.updater.calls[0].group, GroupId_Received);
        EXPECT_EQ(watch.updater.calls[1].index, 1u);
        EXPECT_EQ(watch.updater.calls[1].group, GroupId_Received);
        EXPECT_EQ(watch.updater.calls[2].index, 2u);
        EXPECT_EQ(watch.updater.calls[2].group, GroupId_Edit);
        // The group is switched for the first two writes alone. It must be back before the third
        // one and remain so after the handler returns.
        EXPECT_EQ(side.group.current(), GroupId_Edit);
    }
}

TEST(ReceivedOperationFxBypass, RequestAnswersTheReverbSwitch) {
    OpSide side(Multi);
    ModelParams<UINT8>& block = side.add().efSwitch.param8;
    write8(block, 0, 0);
    Watch<UINT8> watch(block, &side.group);
    ReceiveGeneralOperateFxBypassSw handler;
    // One request gives one answer, for entry 0, although a change writes three entries.
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x70, 0x03, 0x00)), ReceiveResult_Done);
    ASSERT_EQ(watch.updater.calls.size(), 1u);
    EXPECT_EQ(watch.updater.calls[0].index, 0u);
    EXPECT_EQ(watch.updater.calls[0].value, 0);
    EXPECT_EQ(watch.updater.calls[0].group, GroupId_AnswerRequest);
    EXPECT_EQ(change(handler, side.receive, message(0x70, 0x03, 0x00, {})), ReceiveResult_NotHandled);
    EXPECT_EQ(watch.updater.calls.size(), 1u);
}

// ---- assign function switches ------------------------------------------------------

std::vector<Bytes> tgBlocks(cma_message_test::RecordingBridge const& bridge) {
    // Picks the messages to the tone generator out of the log and keeps their three leading bytes,
    // so other traffic of the handler does not disturb the comparison.
    std::vector<Bytes> out;
    for (auto const& s : bridge.log) {
        if (s.kind != SentKind::Tg) continue;
        // Checked with EXPECT because an ASSERT can't be used in a function that returns a value.
        EXPECT_EQ(s.word, 0x01000007u);
        out.push_back(Bytes(s.bytes.begin(), s.bytes.begin() + 3));
    }
    return out;
}

TEST(ReceivedOperationAsgnSw, SwitchesAreStoredAndSentAsControllers13And14) {
    struct Row {
        char const* name;
        UINT32 state;
        UINT8 bits, part;
        std::vector<Bytes> tg;
    };
    // The part goes into the low half of the status byte and each switch becomes 7F or 00: bits 02
    // for part 1 give B1 0D 00 and B1 0E 7F. Both controllers are sent even when a switch is off.
    Row const rows[] = {
        {"multi, part 2, both on", Multi, 0x03, 2, {{0xB2, 0x0D, 0x7F}, {0xB2, 0x0E, 0x7F}}},
        {"multi, part 1, switch 2", Multi, 0x02, 1, {{0xB1, 0x0D, 0x00}, {0xB1, 0x0E, 0x7F}}},
        {"multi, part 15, off", Multi, 0x00, 15, {{0xBF, 0x0D, 0x00}, {0xBF, 0x0E, 0x00}}},
        {"voice, part 0, both on", Voice, 0x03, 0, {{0xB0, 0x0D, 0x7F}, {0xB0, 0x0E, 0x7F}}},
        {"demo, part 3, switch 1", Demo, 0x01, 3, {{0xB3, 0x0D, 0x7F}, {0xB3, 0x0E, 0x00}}},
    };
    for (auto const& row : rows) {
        OpSide side(row.state);
        ModelParams<UINT8>& block = side.add().asgnSw.parts[row.part].param8;
        Watch<UINT8> watch(block, &side.group);
        ReceiveGeneralOperateAsgnFuncSw handler;
        EXPECT_EQ(change(handler, side.receive, message(0x70, 0x05, 0x00, {row.bits, row.part})),
                  ReceiveResult_Done);
        EXPECT_EQ(tgBlocks(side.bridge), row.tg) << row.name;
        // Bit 01 is stored in entry 0 and bit 02 in entry 1, the same order in which controllers
        // 13 and 14 go out.
        EXPECT_EQ(read8(block, 0), row.bits & 0x01 ? 1 : 0) << row.name;
        EXPECT_EQ(read8(block, 1), row.bits & 0x02 ? 1 : 0) << row.name;
        ASSERT_EQ(watch.updater.calls.size(), 2u) << row.name;
        // The first switch is written in the received group and the second in the caller's, which
        // is current again afterwards, the same pattern as with the effect bypass.
        EXPECT_EQ(watch.updater.calls[0].group, GroupId_Received);
        EXPECT_EQ(watch.updater.calls[1].group, GroupId_Edit);
        EXPECT_EQ(side.group.current(), GroupId_Edit);
    }
}

TEST(ReceivedOperationAsgnSw, OtherPartsOfVoiceModeAndPartsBeyond15AreIgnored) {
    struct Row {
        UINT32 state;
        UINT8 part;
    };
    // Voice mode takes part 0 alone, and no mode takes 16 or more. The range has to be checked
    // before the part is used as an index into the sixteen blocks.
    for (Row row : {Row{Voice, 2}, Row{Voice, 15}, Row{Multi, 16}, Row{Multi, 0x7F}, Row{Voice, 0x10}}) {
        OpSide side(row.state);
        ReceiveGeneralOperateAsgnFuncSw handler;
        EXPECT_EQ(change(handler, side.receive, message(0x70, 0x05, 0x00, {0x03, row.part})),
                  ReceiveResult_Done);
        EXPECT_TRUE(side.bridge.log.empty()) << int(row.part);
        // All parts are searched, so a write that landed on a wrong part, for instance 0x10
        // wrapped round to 0, would be found.
        for (UINT32 p = 0; p < 16; ++p) {
            EXPECT_EQ(read8(side.add().asgnSw.parts[p].param8, 0), 0) << p;
            EXPECT_EQ(read8(side.add().asgnSw.parts[p].param8, 1), 0) << p;
        }
    }
}

// The switch bits alone are not applied to part 0 by default: nothing is sent and its entry stays
// 0.
TEST(ReceivedOperationAsgnSw, AMessageWithoutItsPartIsNotHandled) {
    OpSide side(Multi);
    ReceiveGeneralOperateAsgnFuncSw handler;
    EXPECT_EQ(change(handler, side.receive, message(0x70, 0x05, 0x00, {0x03})), ReceiveResult_NotHandled);
    EXPECT_TRUE(side.bridge.log.empty());
    EXPECT_EQ(read8(side.add().asgnSw.parts[0].param8, 0), 0);
}

// Demo mode accepts a change of these switches but refuses the request with 25, so the two
// directions have different rules about the mode.
TEST(ReceivedOperationAsgnSw, RequestAnswersPart0InVoiceModeAndEveryPartInMultiMode) {
    struct Row {
        UINT32 state;
        UINT32 result;
        UINT32 partsAnswered;
    };
    for (Row row : {Row{Voice, 1, 1}, Row{Multi, 1, 16}, Row{Demo, 25, 0}}) {
        OpSide side(row.state);
        std::vector<std::unique_ptr<Watch<UINT8>>> parts;
        for (UINT32 p = 0; p < 16; ++p)
            parts.push_back(std::make_unique<Watch<UINT8>>(side.add().asgnSw.parts[p].param8, &side.group));
        ReceiveGeneralOperateAsgnFuncSw handler;
        EXPECT_EQ(ask(handler, side.receive, requestMessage(0x70, 0x05, 0x00)), row.result) << row.state;
        for (UINT32 p = 0; p < 16; ++p) {
            auto const& calls = parts[p]->updater.calls;
            // Parts below the count must each have one answer, for entry 0, and the rest none. In
            // voice mode that is part 0 alone, in demo mode no part at all.
            if (p < row.partsAnswered) {
                ASSERT_EQ(calls.size(), 1u) << row.state << " part " << p;
                EXPECT_EQ(calls[0].index, 0u);
                EXPECT_EQ(calls[0].group, GroupId_AnswerRequest);
            } else {
                EXPECT_TRUE(calls.empty()) << row.state << " part " << p;
            }
        }
    }
}

// ---- tempo source -------------------------------------------------------------------

TEST(ReceivedOperationTempo, AChangeLeavesTheExternalFlagAndARequestAnswersIt) {
    OpSide side(Multi);
    ModelParams<UINT8>& block = side.add().tempo.param8;
    Watch<UINT8> watch(block, &side.group);
    ReceiveFavoriteOperateTempoIntExt handler;
    // The change is taken as done but does not write the flag and runs no updater. The tempo
    // source can be asked for through this address, not set.
    EXPECT_EQ(change(handler, side.receive, message(0x70, 0x07, 0x00, {1})), ReceiveResult_Done);
    EXPECT_EQ(read8(block, 0), 0);
    EXPECT_TRUE(watch.updater.calls.empty());
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x70, 0x07, 0x00)), ReceiveResult_Done);
    ASSERT_EQ(watch.updater.calls.size(), 1u);
    EXPECT_EQ(watch.updater.calls[0].index, 0u);
    EXPECT_EQ(watch.updater.calls[0].group, GroupId_AnswerRequest);
}

// ---- without a core model -------------------------------------------------------------

TEST(ReceivedOperationNoModel, HandlersWithoutACoreModelChangeNothingAndDoNotFail) {
    OpSide side(Multi);
    // The null argument stands where the core model would be. The assistant still shares the
    // side's bridge, so a message sent by mistake would show up in the log checked at the end.
    cma_receive_test::RecordingAssistant bare{side.group,  side.action, &side.device,
                                              &side.state, nullptr,     &side.bridge};
    ReceiveAssistant rx(bare, &side.state, &side.received);
    ReceiveMultiOperateMute mute;
    ReceiveVoiceOperateVoiceChange voice;
    ReceiveGeneralOperateFxBypassSw bypass;
    ReceiveGeneralOperateAsgnFuncSw asgn;
    ReceiveGeneralOperateStoreInformationMessage store;
    EXPECT_EQ(change(mute, rx, message(0x64, 0x00, 0x00, {1, 2})), ReceiveResult_Done);
    EXPECT_EQ(change(voice, rx, message(0x65, 0x00, 0x02, {3})), ReceiveResult_Done);
    EXPECT_EQ(change(bypass, rx, message(0x70, 0x03, 0x00, {0x0D})), ReceiveResult_Done);
    EXPECT_EQ(change(asgn, rx, message(0x70, 0x05, 0x00, {3, 2})), ReceiveResult_Done);
    // The store has to look at the voice before it can run, so without a model it is refused. The
    // others have nothing to write to and end as done.
    EXPECT_EQ(change(store, rx, message(0x70, 0x00, 0x00, {2, 0x08, 1})), ReceiveResult_Refused);
    EXPECT_EQ(ask(mute, rx, requestMessage(0x64, 0x00, 0x00)), ReceiveResult_Done);
    EXPECT_TRUE(side.bridge.log.empty());
    EXPECT_TRUE(bare.mainCalls.empty());
}

} // namespace receive_op_test
