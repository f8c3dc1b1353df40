// The receive dispatcher: notes, the handler chain of the instrument's messages
// with the editor state it writes, bulk replies and edit-buffer requests, the
// heart-beat of the pre-stage, and messages too short for their kind.
#include "MidiReceiveTestSupport.h"
#include "console/VornSyncEntry.h"

#include "console/LeafMapTables.h"
#include "console/MidiReceiveThread.h"

#include <QThread>

#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using companion_test::Bytes;
using companion_test::SignalRecord;
using companion_test::waitUntil;
using midi_receive_test::bulkAcknowledge;
using midi_receive_test::bulkDump;
using midi_receive_test::ExactMessage;
using midi_receive_test::MidiReceiveSuite;
using midi_receive_test::parameterChange;
using VornEditorMidi_tollan::Address;

using Calls = std::vector<std::string>;

// A parameter request: the high half of the third byte, 3, marks the request and the low half is
// the device number; 0A 00 01 is the address of the mode. For device 9 the third byte is 39.
const Bytes kModeRequestDevice0 = {0xF0, 0x43, 0x30, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0xF7};
// The universal MIDI identity request, 06 01 after the device byte; the answer carries 06 02
// instead.
const Bytes kMidiReceiveIdentityRequest = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};

// The version sits at index 10. Awaited and unawaited replies are tested with these same bytes, so
// only the state of the identity request tells the two cases apart.
Bytes identityReply(UINT8 version) {
    return {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x43, 0x00, 0x41, 0x39, 0x06, version, 0x00, 0x00, 0x00, 0xF7};
}

// The calls of the list that are among the names given, in order.
Calls only(const Calls& calls, std::initializer_list<std::string> names) {
    // Names are matched as prefixes: "prepareBulk" keeps "prepareBulk(0)" as well as
    // "prepareBulk(4)". This lets a test compare the order of a few calls without listing the
    // unrelated ones.
    Calls kept;
    for (const std::string& call : calls)
        for (const std::string& name : names)
            if (call.rfind(name, 0) == 0) {
                kept.push_back(call);
                // Without this a call that fits two of the names would be kept twice.
                break;
            }
    return kept;
}

// ---- the editor-state numbers are those of the tables ----------------------------------------

TEST(MidiReceiveEditorState, TheParameterNumbersNameTheTablesEntries) {
    // The dispatcher has its own constants for block and parameter numbers. A change to the tables
    // that shifts a number would make it write another state without an error, so each constant is
    // tied to its name here.
    struct Row {
        short block;
        short parameter;
        const char* blockName;
        const char* name;
    };
    Row const rows[] = {
        {CMidiReceive::kBlockEditorState, CMidiReceive::kStateMode, "kEditorState", "kMode"},
        {CMidiReceive::kBlockEditorState, CMidiReceive::kStateModeOnHardwareSide, "kEditorState",
         "kModeOnHardwareSide"},
        {CMidiReceive::kBlockEditorState, CMidiReceive::kStateOnline, "kEditorState", "kOnline"},
        {CMidiReceive::kBlockEditorState, CMidiReceive::kStateTempoInternalExternal, "kEditorState",
         "kTempoInternalExternal"},
        {CMidiReceive::kBlockEditorState, CMidiReceive::kStateSelectQuickSetup, "kEditorState", "kSelectQuickSetup"},
        {CMidiReceive::kBlockEditorState, CMidiReceive::kStateSelectAudioSetup, "kEditorState", "kSelectAudioSetup"},
        {CMidiReceive::kBlockEditFlag, CMidiReceive::kEditFlagAll, "kEditFlag", "kAll"},
    };
    for (const Row& row : rows) {
        const Vorn_LeafMaps::LeafMapBlock* found = nullptr;
        for (const auto& block : Vorn_LeafMaps::leafMapBlocks)
            if (block.block == row.block) found = &block;
        ASSERT_NE(found, nullptr) << row.block;
        EXPECT_STREQ(found->name, row.blockName);
        // position() turns a parameter number into an index of the block's name array. It must not
        // be negative, hence the assertion before the array is read.
        int const position = found->position(row.parameter);
        ASSERT_GE(position, 0) << row.name;
        EXPECT_STREQ(found->parameters[std::size_t(position)], row.name);
    }
}

// ---- notes -------------------------------------------------------------------------------------

class MidiReceiveTest : public MidiReceiveSuite {};

TEST_F(MidiReceiveTest, NotesReachTheCompanionAndOtherChannelMessagesDoNothing) {
    SignalRecord<int, int, int> on(companion.get(), &VornQObject_tollan::noteOn);
    SignalRecord<int, int, int> off(companion.get(), &VornQObject_tollan::noteOff);
    // The low half of the status byte is the channel: 0x92 is a note on for channel 2, with note
    // 60 and velocity 100.
    EXPECT_TRUE(receive({0x92, 60, 100}, true));
    // A note on with velocity 0 counts as a note off, by MIDI convention, and keeps its velocity 0
    // in the signal.
    EXPECT_TRUE(receive({0x92, 61, 0}, true));
    EXPECT_TRUE(receive({0x85, 62, 64}, true));
    // A control change is accepted with true but raises no signal and reaches no part of the
    // model.
    EXPECT_TRUE(receive({0xB0, 7, 100}, true));
    // Two bytes of a note: nothing is read past them.
    EXPECT_TRUE(receive({0x93, 63}, true));

    ASSERT_EQ(on.count(), 1);
    EXPECT_EQ(on.at(0), std::make_tuple(2, 60, 100));
    ASSERT_EQ(off.count(), 2);
    EXPECT_EQ(off.at(0), std::make_tuple(2, 61, 0));
    EXPECT_EQ(off.at(1), std::make_tuple(5, 62, 64));
    // The record also fixes the order and shows that each note is passed on once; the two-byte
    // note left no trace.
    EXPECT_EQ(object().calls(), (Calls{"receiveNoteOn(2,60,100)", "receiveNoteOff(2,61,0)", "receiveNoteOff(5,62,64)"}));
    EXPECT_TRUE(dispatcher->modelMessages().empty());
}

// ---- device number ---------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, OwnDeviceNumberNeedsTheFrameAndThePreference) {
    // The preference is read anew for a message, so the tests can change it without building
    // another dispatcher.
    object().prefs().setValue(CMidiReceive::kPrefDeviceNumber, 5);
    struct Row {
        Bytes bytes;
        bool own;
    };
    // The low half of the third byte must be 5, while the high half, the kind of message, is free:
    // 15, 65 and 35 pass. The shortest accepted frame has four bytes, F0 43 35 F7.
    Row const rows[] = {
        {{0xF0, 0x43, 0x15, 0x7F, 0x03, 0x70, 0x07, 0x00, 0x01, 0xF7}, true},
        {{0xF0, 0x43, 0x65, 0x02, 0xF7}, true},
        {{0xF0, 0x43, 0x35, 0xF7}, true},
        {{0xF0, 0x43, 0x15}, false},                                            // too short
        {{0xF0, 0x43, 0x14, 0x7F, 0x03, 0x70, 0x07, 0x00, 0x01, 0xF7}, false}, // device 4
        {{0xF0, 0x44, 0x15, 0x7F, 0xF7}, false},                               // another maker
        {{0xF0, 0x43, 0x15, 0x7F, 0x03, 0x70, 0x07, 0x00, 0x01, 0x00}, false}, // no F7 at the end
        {{0xF1, 0x43, 0x15, 0xF7}, false},
    };
    for (const Row& row : rows) {
        ExactMessage message(row.bytes);
        EXPECT_EQ(dispatcher->isOwnDeviceNumber(message.length(), message.data()), row.own) << row.bytes.size();
    }
    // Without preferences there is no number to compare with, so even the first row, accepted
    // above, is refused.
    object().setWithPrefs(false);
    ExactMessage message(rows[0].bytes);
    EXPECT_FALSE(dispatcher->isOwnDeviceNumber(message.length(), message.data()));
}

// What a run's failure is told from: whole answers of the own device number,
// answers cut short (a dump shorter than its byte count among them), and the
// device number other answers of this maker name; and, for the heart-beat,
// whether another number answered since the last answer of the own one.
TEST_F(MidiReceiveTest, TheRunsAnswersCountOwnCutAndOtherDevices) {
    object().prefs().setValue(CMidiReceive::kPrefDeviceNumber, 5);
    // For the two device columns, -1 means that no other number was heard. They differ in what
    // clears them: otherDevice lasts for the run, otherSinceOwn ends with the next answer of the
    // own number.
    struct Row {
        const char* name;
        std::vector<Bytes> messages;
        int own;
        int cut;
        int otherDevice;
        int otherSinceOwn;
    };
    const Bytes reply5 = {0xF0, 0x43, 0x15, 0x7F, 0x03, 0x70, 0x00, 0x06, 0x00, 0xF7};
    const Bytes reply2 = {0xF0, 0x43, 0x12, 0x7F, 0x03, 0x70, 0x00, 0x06, 0x00, 0xF7};
    // It starts with F0, carries the own device number and ends with F7, but has no address or
    // value, so it counts as cut and not as own.
    const Bytes cutReply5 = {0xF0, 0x43, 0x15, 0x7F, 0xF7};
    const Bytes acknowledge5 = {0xF0, 0x43, 0x65, 0x02, 0xF7};
    const Bytes otherMaker = {0xF0, 0x44, 0x12, 0x7F, 0xF7};
    const Bytes dump5 = bulkDump(0x0A, 0x00, 0x00, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 5);
    // Half of it, then its end byte: what a link that loses bytes leaves.
    Bytes cutDump5(dump5.begin(), dump5.begin() + std::ptrdiff_t((dump5.size() - 1) / 2));
    // The end byte is put back so that the frame looks finished; what gives the dump away is that
    // it holds less data than its byte count announces.
    cutDump5.push_back(0xF7);
    // Row by row: "another number, then the own" keeps otherDevice at 2 but has otherSinceOwn back
    // at -1, and an answer of another maker changes none of the counts.
    const Row rows[] = {
        {"nothing", {}, 0, 0, -1, -1},
        {"own answers", {reply5, reply5, acknowledge5}, 3, 0, -1, -1},
        {"another device number", {reply2, reply2}, 0, 0, 2, 2},
        {"another number, then the own", {reply2, reply5}, 1, 0, 2, -1},
        {"cut short", {cutReply5}, 0, 1, -1, -1},
        {"a whole dump", {dump5}, 1, 0, -1, -1},
        {"a dump cut short", {cutDump5}, 0, 1, -1, -1},
        {"another maker", {otherMaker}, 0, 0, -1, -1},
    };
    // Twelve bytes is the length of a dump without data, as the closing dump further down shows.
    // Below that the message would be rejected as too short, and the byte count would not be what
    // is tested.
    ASSERT_GE(cutDump5.size(), 12u); // long enough to pass for a dump
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // This own answer wipes the other number that an earlier row may have left. It comes
        // before markRun(), so the run's own count still starts at 0, as the row "nothing" shows.
        dispatcher->preReceiveMessage(int(reply5.size()), reply5.data(), false); // before the run
        dispatcher->markRun();
        for (const Bytes& bytes : row.messages) {
            ExactMessage message(bytes);
            dispatcher->preReceiveMessage(message.length(), message.data(), false);
        }
        const Bulk::RunAnswers answers = dispatcher->runAnswers();
        EXPECT_EQ(answers.own, row.own);
        EXPECT_EQ(answers.cut, row.cut);
        EXPECT_EQ(answers.otherDevice, row.otherDevice);
        EXPECT_EQ(answers.editorDevice, 5);
        // Asked separately from the run's answers, because this value is not tied to a run but to
        // the last own answer.
        EXPECT_EQ(dispatcher->otherDeviceSinceOwn(), row.otherSinceOwn);
    }
}

// An instrument set to another device number ignores the polls but answers
// the identity request: its reply is kept, with the device and the model it
// names, until an answer of the editor's own number comes.
TEST_F(MidiReceiveTest, AnIdentityReplyIsKeptUntilTheOwnNumberAnswers) {
    object().prefs().setValue(CMidiReceive::kPrefDeviceNumber, 0);
    // The device byte is at index 2 and the model byte at index 8; the remaining bytes are the
    // same for each row.
    auto identity = [](UINT8 device, UINT8 model) {
        return Bytes{0xF0, 0x7E, device, 0x06, 0x02, 0x43, 0x00, 0x41, model, 0x06, 0x12, 0x00, 0x00, 0x7F, 0xF7};
    };
    const Bytes own = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x06, 0x00, 0xF7};
    Bytes cutIdentity = identity(0x01, 0x39);
    // Taking out the byte at index 10 leaves 14 bytes of 15, still framed by F0 and F7, so that
    // only the length is wrong.
    cutIdentity.erase(cutIdentity.begin() + 10);
    // Differs from a reply in its fifth byte, 01 in place of 02; the editor's own kind of question
    // coming back must not pass for an instrument.
    Bytes request = {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    struct Row {
        const char* name;
        std::vector<Bytes> messages;
        bool heard;
        int device;
        bool ours;
    };
    // A device byte of 7F is heard but names no device, so device stays -1. A model other than 39
    // is heard with its device but is not ours. An own answer after a reply clears it, while one
    // before it does not.
    const Row rows[] = {
        {"nothing", {}, false, -1, false},
        {"device 2's reply", {identity(0x01, 0x39)}, true, 1, true},
        {"a reply naming no device", {identity(0x7F, 0x39)}, true, -1, true},
        {"another model's reply", {identity(0x03, 0x37)}, true, 3, false},
        {"a reply, then the own number", {identity(0x01, 0x39), own}, false, -1, false},
        {"the own number, then a reply", {own, identity(0x02, 0x39)}, true, 2, true},
        {"a reply cut short", {cutIdentity}, false, -1, false},
        {"a request, not a reply", {request}, false, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An own answer clears whatever the row before has left, so the rows do not depend on
        // their order.
        dispatcher->preReceiveMessage(int(own.size()), own.data(), false); // a fresh start
        for (const Bytes& bytes : row.messages) {
            ExactMessage message(bytes);
            dispatcher->preReceiveMessage(message.length(), message.data(), false);
        }
        const CMidiReceive::IdentityHeard heard = dispatcher->identitySinceOwn();
        EXPECT_EQ(heard.heard, row.heard);
        EXPECT_EQ(heard.device, row.device);
        EXPECT_EQ(heard.ours, row.ours);
    }
}

TEST_F(MidiReceiveTest, TempoSourceIsSetEvenOfflineButOnlyFromTheOwnDevice) {
    // Offline is the starting state; the tempo source is one of the few things the dispatcher
    // accepts in it.
    ASSERT_EQ(state(CMidiReceive::kStateOnline), 0);
    // The third byte 11 means device 1, while the editor listens to 0. The message is answered
    // with true but changes nothing.
    EXPECT_TRUE(receive({0xF0, 0x43, 0x11, 0x7F, 0x03, 0x70, 0x07, 0x00, 0x01, 0xF7}));
    EXPECT_EQ(state(CMidiReceive::kStateTempoInternalExternal), 0);
    EXPECT_TRUE(dispatcher->modelMessages().empty());

    EXPECT_TRUE(receive({0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x07, 0x00, 0x01, 0xF7}));
    EXPECT_EQ(state(CMidiReceive::kStateTempoInternalExternal), 1);
    // The dispatcher writes this editor state itself, and the message ends there without going to
    // the model.
    EXPECT_TRUE(dispatcher->modelMessages().empty());

    // From the next message on the editor listens to device 1, and value 0 switches the state
    // back.
    object().prefs().setValue(CMidiReceive::kPrefDeviceNumber, 1);
    EXPECT_TRUE(receive(parameterChange(0x70, 0x07, 0x00, {0x00}, 1)));
    EXPECT_EQ(state(CMidiReceive::kStateTempoInternalExternal), 0);
}

TEST_F(MidiReceiveTest, AnotherDevicesMessageGoesNowhereButIsStillAnnounced) {
    // Being online rules out the other reason for which the model would hear nothing, so the
    // device number alone decides here.
    goOnline();
    SignalRecord<Address, int> announced(dispatcher.get(), &CMidiReceive::parameterChangeReceive);
    EXPECT_TRUE(receive(parameterChange(0x37, 0x05, 0x0E, {0x2A}, 3)));
    EXPECT_TRUE(dispatcher->modelMessages().empty());
    ASSERT_EQ(announced.count(), 1);
    EXPECT_EQ(announced.at(0), std::make_tuple(Address(0x37, 0x05, 0x0E), 0x2A));
}

// ---- ignore list ------------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, IgnoreListKeepsEachAddressOnceAndCountsWhatGoes) {
    Address const a(0x37, 0x05, 0x0E);
    Address const b(0x70, 0x07, 0x00);
    // The answer is the number of entries removed, so adding returns 0, also for an address that
    // is already there.
    EXPECT_EQ(dispatcher->setIgnoredAddress(a, true), 0);
    EXPECT_EQ(dispatcher->setIgnoredAddress(a, true), 0);
    EXPECT_EQ(dispatcher->setIgnoredAddress(b, true), 0);
    EXPECT_TRUE(dispatcher->isIgnoredAddress(a));
    // One removal after two additions returns 1 and leaves nothing behind, which shows that the
    // address was kept once.
    EXPECT_EQ(dispatcher->setIgnoredAddress(a, false), 1);
    EXPECT_FALSE(dispatcher->isIgnoredAddress(a));
    EXPECT_EQ(dispatcher->setIgnoredAddress(a, false), 0);
    EXPECT_TRUE(dispatcher->isIgnoredAddress(b));
}

TEST_F(MidiReceiveTest, AnIgnoredAddressChangesNothingButIsAnnounced) {
    goOnline();
    SignalRecord<Address, int> announced(dispatcher.get(), &CMidiReceive::parameterChangeReceive);
    // Two addresses of different fate: the first is one the dispatcher handles itself, the second
    // would go on to the model. Ignoring must stop both.
    dispatcher->setIgnoredAddress(Address(0x70, 0x07, 0x00), true);
    dispatcher->setIgnoredAddress(Address(0x37, 0x05, 0x0E), true);

    EXPECT_TRUE(receive(parameterChange(0x70, 0x07, 0x00, {0x01})));
    EXPECT_TRUE(receive(parameterChange(0x37, 0x05, 0x0E, {0x2A})));
    EXPECT_EQ(state(CMidiReceive::kStateTempoInternalExternal), 0);
    EXPECT_TRUE(dispatcher->modelMessages().empty());
    ASSERT_EQ(announced.count(), 2);
    EXPECT_EQ(announced.at(0), std::make_tuple(Address(0x70, 0x07, 0x00), 1));
    EXPECT_EQ(announced.at(1), std::make_tuple(Address(0x37, 0x05, 0x0E), 0x2A));

    // Once the address is off the list the same message works again, so nothing was remembered
    // about the ignored one.
    dispatcher->setIgnoredAddress(Address(0x70, 0x07, 0x00), false);
    EXPECT_TRUE(receive(parameterChange(0x70, 0x07, 0x00, {0x01})));
    EXPECT_EQ(state(CMidiReceive::kStateTempoInternalExternal), 1);
}

// ---- announcements -------------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, EveryParameterChangeIsAnnouncedWithItsFirstDataByteAndNothingElseIs) {
    SignalRecord<Address, int> announced(dispatcher.get(), &CMidiReceive::parameterChangeReceive);
    receive(parameterChange(0x70, 0x07, 0x00, {0x01}));       // handled
    // Two data bytes, of which the first, 0x40, is announced. The model does not get this change
    // while the editor is offline, but listeners still do.
    receive(parameterChange(0x37, 0x02, 0x0E, {0x40, 0x11})); // offline: dropped
    receive(bulkAcknowledge());
    receive(bulkDump(0x00, 0x20, 0x00, {0x01, 0x02}));
    receive({0xF0, 0x43, 0x30, 0x7F, 0x03, 0x70, 0x00, 0x06, 0xF7}); // a request, not a change
    ASSERT_EQ(announced.count(), 2);
    EXPECT_EQ(announced.at(0), std::make_tuple(Address(0x70, 0x07, 0x00), 1));
    EXPECT_EQ(announced.at(1), std::make_tuple(Address(0x37, 0x02, 0x0E), 0x40));
}

// ---- identity reply -------------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, AnAwaitedIdentityReplyIsTakenAndGoesNoFurther) {
    // The request belongs to the object and not to the dispatcher, which asks it whether a reply
    // is awaited.
    CIdentityRequest* identity = object().MAPI_getIdentityRequest();
    ASSERT_NE(identity, nullptr);
    SignalRecord<Address, int> announced(dispatcher.get(), &CMidiReceive::parameterChangeReceive);
    // Not awaited: the chain has it (another device's universal message: dropped).
    EXPECT_TRUE(receive(identityReply(0)));
    // Sending the request is what makes the next reply an awaited one; the same bytes were passed
    // over a moment ago.
    identity->sendIdentityRequest();
    EXPECT_TRUE(receive(identityReply(0)));
    // The version is read from the reply's byte at index 10, which is 0 here, and the waiting ends
    // with it.
    EXPECT_EQ(identity->machineVersion(), 0);
    EXPECT_FALSE(identity->isWaitingForReply());
    EXPECT_TRUE(dispatcher->modelMessages().empty());
    EXPECT_EQ(announced.count(), 0);
}

// ---- bulk replies --------------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, TheAcknowledgementThatCompletesTheBatchSendsTheNextOneOnce) {
    // The expected count and the kind of reply are set together at the start of a step; both are
    // needed for a reply to count.
    dispatcher->setExpectedReplyNum(3, CMidiReceive::ReplyKind::Acknowledgements);
    std::vector<int> sends;
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(receive(bulkAcknowledge()));
        sends.push_back(object().countCalls("sendNextBulk"));
    }
    // The step moves on when the count equals the expected number: nothing after replies 1 and 2,
    // one call after reply 3, and no second call after reply 4.
    EXPECT_EQ(sends, (std::vector<int>{0, 0, 1, 1}));
    // Counting goes on past the expected number, which is why a surplus reply cannot meet the
    // condition again.
    EXPECT_EQ(dispatcher->receivedReplyNum(), 4);

    dispatcher->setExpectedReplyNum(1, CMidiReceive::ReplyKind::Acknowledgements);
    // A new expectation starts again from 0; otherwise the four old replies would already exceed
    // it and the step would never end.
    EXPECT_EQ(dispatcher->receivedReplyNum(), 0);
    receive(bulkAcknowledge());
    EXPECT_EQ(object().countCalls("sendNextBulk"), 2);
}

TEST_F(MidiReceiveTest, PreStageCountsTheAwaitedDumpsAndRequestsTheNextBatch) {
    dispatcher->setExpectedReplyNum(3, CMidiReceive::ReplyKind::Dumps);
    // Of the four messages up to the count, two are taken: this dump with 0C and the one with 00
    // 30 00. The parameter change and the dump with 0A leave the count alone.
    EXPECT_TRUE(preReceive(bulkDump(0x0C, 0x31, 0x05, {0x01})));
    EXPECT_TRUE(preReceive(parameterChange(0x37, 0x02, 0x0E, {0x01}))); // not a reply
    EXPECT_TRUE(preReceive(bulkDump(0x00, 0x30, 0x00, {0x01})));         // a system block
    EXPECT_TRUE(preReceive(bulkDump(0x0A, 0x00, 0x00, {0x01})));         // not awaited
    EXPECT_EQ(dispatcher->receivedReplyNum(), 2);
    EXPECT_EQ(object().countCalls("requestNextBulk"), 0);
    // The third counted dump carries no data at all; its address is enough, and it starts the next
    // request.
    EXPECT_TRUE(preReceive(bulkDump(0x0F, 0x00, 0x00, {})));
    EXPECT_EQ(object().countCalls("requestNextBulk"), 1);

    // The answer is that of the request.
    dispatcher->setExpectedReplyNum(1, CMidiReceive::ReplyKind::Dumps);
    // The failure of the next request comes back as the answer of the pre-stage, although the dump
    // itself was counted.
    object().setRequestNextResult(E_FAIL);
    EXPECT_FALSE(preReceive(bulkDump(0x71, 0x00, 0x00, {0x01})));
    EXPECT_EQ(object().countCalls("requestNextBulk"), 2);
}

// A step that sent waits for acknowledgements, one that asked for dumps: the
// answers of an earlier step still arriving (a dump while blocks go out, an
// acknowledgement while requests do) count for neither and move nothing on.
TEST_F(MidiReceiveTest, EachReplyCountsOnlyForAStepThatWaitsForItsKind) {
    using Kind = CMidiReceive::ReplyKind;
    // Kind and count awaited, the message that arrives, and what must follow from it: the count
    // and at most one call that starts the next step.
    struct Case {
        const char* name;
        Kind awaited;
        int expected;
        bool acknowledgement; // else the dump of a voice of the current multi's part 16
        int counted;
        const char* continued; // the step it starts, or none
    };
    // In the two late cases the count awaited is 1, so a reply of the wrong kind that counted
    // would at once start the next step. The last row has a count but no kind, which awaits
    // nothing.
    Case const cases[] = {
        {"acknowledgement of a block sent", Kind::Acknowledgements, 1, true, 1, "sendNextBulk"},
        {"late dump while a block goes out", Kind::Acknowledgements, 1, false, 0, nullptr},
        {"dump answering a request", Kind::Dumps, 1, false, 1, "requestNextBulk"},
        {"late acknowledgement while requests go out", Kind::Dumps, 1, true, 0, nullptr},
        {"acknowledgement after the end", Kind::None, -1, true, 0, nullptr},
        {"dump after the end", Kind::None, -1, false, 0, nullptr},
        {"nothing awaited, count one", Kind::None, 1, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The records run on over all cases, so each case looks only at the calls made after this
        // point.
        std::size_t const before = object().calls().size();
        dispatcher->setExpectedReplyNum(c.expected, c.awaited);
        // A negative count means that nothing is awaited, whatever kind is given with it.
        EXPECT_EQ(dispatcher->expectedReplyKind(), c.expected < 0 ? Kind::None : c.awaited);
        // Each message reaches both stages, as the receive threads hand it on.
        Bytes const message = c.acknowledgement ? bulkAcknowledge() : bulkDump(0x0C, 0x31, 0x0F, {0x01});
        // The message passes through both stages, so one that was counted in each of them would
        // give 2, or a second call.
        EXPECT_TRUE(preReceive(message));
        receive(message);
        EXPECT_EQ(dispatcher->receivedReplyNum(), c.counted);
        Calls const all = object().calls();
        Calls const steps = only(Calls(all.begin() + std::ptrdiff_t(before), all.end()), {"sendNextBulk", "requestNextBulk"});
        // An empty list is as much a requirement as a call: a late reply must not push the
        // transfer on.
        EXPECT_EQ(steps, c.continued ? Calls{c.continued} : Calls{});
    }
}

TEST_F(MidiReceiveTest, PreStageTakesChannelMessagesAndRefusesOtherDevices) {
    ExactMessage note(Bytes{0x90, 0x3C, 0x40});
    // A note carries no device number, so the check for the own device must not apply to messages
    // of the channel port.
    EXPECT_TRUE(dispatcher->preReceiveMessage(note.length(), note.data(), true));
    // Device 2 against the editor's 0: refused with false, and not counted as a reply.
    EXPECT_FALSE(preReceive(bulkDump(0x0C, 0x31, 0x05, {0x01}, 2)));
    EXPECT_EQ(dispatcher->receivedReplyNum(), 0);
}

// Messages of the dispatcher's category while a test runs.
std::vector<QString>* g_midiReceiveLines = nullptr;
void midiReceiveMessages(QtMsgType, const QMessageLogContext& context, const QString& text) {
    // Lines of other categories are dropped, so that unrelated output cannot make the test fail.
    if (g_midiReceiveLines && context.category && QLatin1String(context.category) == QLatin1String("tollan.console.midireceive"))
        g_midiReceiveLines->push_back(text);
}

// Reported to the transfer, whose end tells the user; no line on standard
// error per dump (a faulty link drops hundreds), unless the debug log is asked for.
TEST_F(MidiReceiveTest, ADumpWithAWrongChecksumIsReportedAndNeverDelivered) {
    SignalRecord<Bulk::Error> errors(companion.get(), &VornQObject_tollan::bulkError);
    Bytes dump = bulkDump(0x0C, 0x31, 0x05, {0x01, 0x02});
    // The checksum is the byte before F7. Flipping its lowest bit spoils the sum and leaves
    // length, address and data as they were.
    dump[dump.size() - 2] ^= 0x01;
    std::vector<QString> lines;
    g_midiReceiveLines = &lines;
    // Installed just around the one call and put back straight after it, so the rest of the test
    // and later tests log as usual.
    const QtMessageHandler previous = qInstallMessageHandler(midiReceiveMessages);
    EXPECT_TRUE(receive(dump));
    qInstallMessageHandler(previous);
    g_midiReceiveLines = nullptr;
    // The streamed text is worked out only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(lines.empty()) << lines.front().toStdString();
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(std::get<0>(errors.at(0)), Bulk::kErrorCheckSum);
    EXPECT_TRUE(dispatcher->deliveries().empty());
    EXPECT_TRUE(dispatcher->modelMessages().empty());
    // An intact dump with 0C leaves a closing dump to be delivered later; a broken one must not
    // leave that behind.
    EXPECT_FALSE(dispatcher->isDeferredClosing());
}

// Delivery is bracketed: updates go off, the dump is handed over, and the earlier setting returns.
// The follow-ups depend on the address, the edit flag for 71 and the compare image for 0F.
TEST_F(MidiReceiveTest, ADumpIsDeliveredWithUpdatesHeldAndItsFollowUps) {
    goOnline();
    Bytes const multiDump = bulkDump(0x71, 0x00, 0x00, {0x01, 0x02});
    EXPECT_TRUE(receive(multiDump));
    auto deliveries = dispatcher->deliveries();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].bytes, multiDump);
    // Recorded at the moment of delivery, so this shows the setting the model saw, while the next
    // line shows the one after it.
    EXPECT_FALSE(deliveries[0].updatesEnabled);
    EXPECT_TRUE(object().MAPI_isUpdatesEnabled());
    EXPECT_EQ(editFlagAll(), 1);

    // A voice dump of part 5 takes the part's compare image again.
    EXPECT_TRUE(receive(bulkDump(0x0F, 0x30, 0x05, {0x00})));
    // The part number is the last byte of the dump's address, 05.
    EXPECT_EQ(object().countCalls("initialVoiceParam(5)"), 1);
    EXPECT_FALSE(dispatcher->isDeferredClosing());

    // Updates that were off stay off.
    object().MAPI_setUpdatesEnabled(false);
    // What comes back is the setting from before and not simply "on"; otherwise a dump during a
    // longer hold would end that hold early.
    EXPECT_TRUE(receive(bulkDump(0x00, 0x20, 0x00, {0x00})));
    EXPECT_FALSE(object().MAPI_isUpdatesEnabled());
}

TEST_F(MidiReceiveTest, ARefusedDumpMarksNothingAsEdited) {
    // Both ways into the model are refused, so the false below cannot be covered up by the other
    // way answering true.
    dispatcher->setDeliveryAnswer(false);
    dispatcher->setModelAnswer(false);
    goOnline();
    EXPECT_FALSE(receive(bulkDump(0x71, 0x00, 0x00, {0x01})));
    // The dump was offered once. The refusal therefore comes from the delivery, and the edit flag
    // stays off because of it.
    EXPECT_EQ(dispatcher->deliveries().size(), 1u);
    EXPECT_EQ(editFlagAll(), 0);
    // The hold on the updates ends on the failing path as well; otherwise the editor would stop
    // redrawing after one bad dump.
    EXPECT_TRUE(object().MAPI_isUpdatesEnabled());
}

TEST_F(MidiReceiveTest, TheClosingDumpOfA0CDumpIsDeliveredOnceWhenTheQueueDrains) {
    object().prefs().setValue(CMidiReceive::kPrefDeviceNumber, 3);
    // The dump itself goes out at once, and its closing dump is only noted; completeDeferredBulk()
    // delivers that one later.
    EXPECT_TRUE(receive(bulkDump(0x0C, 0x31, 0x05, {0x01, 0x02}, 3)));
    EXPECT_TRUE(dispatcher->isDeferredClosing());
    ASSERT_EQ(dispatcher->deliveries().size(), 1u);

    // Without preferences it waits.
    object().setWithPrefs(false);
    // The closing dump needs the device number for its third byte. Without preferences it is
    // neither built nor given up.
    dispatcher->completeDeferredBulk();
    EXPECT_EQ(dispatcher->deliveries().size(), 1u);
    EXPECT_TRUE(dispatcher->isDeferredClosing());

    object().setWithPrefs(true);
    dispatcher->completeDeferredBulk();
    // The first call delivers and clears the note, so a second call finds nothing to do.
    dispatcher->completeDeferredBulk();
    auto const deliveries = dispatcher->deliveries();
    ASSERT_EQ(deliveries.size(), 2u);
    // Device number 3 is the low half of the third byte. The byte before F7 is the checksum: 0x11
    // + 0x6F = 0x80, whose low seven bits are zero.
    EXPECT_EQ(deliveries[1].bytes, (Bytes{0xF0, 0x43, 0x03, 0x7F, 0x03, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7}));
    EXPECT_FALSE(dispatcher->isDeferredClosing());
}

TEST_F(MidiReceiveTest, TheClosingDumpForDevice0IsTheGoldenBytes) {
    receive(bulkDump(0x0C, 0x31, 0x05, {0x00}));
    // The device number was not set in this test, so the bytes carry number 0. The checksum is the
    // same as for device 3, as it does not cover the device byte.
    dispatcher->completeDeferredBulk();
    auto const deliveries = dispatcher->deliveries();
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].bytes, (Bytes{0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x11, 0x00, 0x00, 0x6F, 0xF7}));
}

// ---- the instrument's mode ------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, ModeReportsFollowTheInstrumentAsOnlineAndBulkAllow) {
    // A mode report is judged by the online state, by whether a bulk is running and by the mode
    // the editor is in. The last three columns before the default hold the result.
    struct Row {
        const char* name;
        Address address;
        int value;
        int online;
        bool transmitting;
        int mode;
        int onlineAfter;
        Calls calls;
        int modeBefore = 5;
    };
    // Two addresses lead to the same treatment, the answer to the editor's own request and the
    // instrument's own report, and the rows use them in turn.
    Address const request(0x0A, 0x00, 0x01);
    Address const report(0x70, 0x06, 0x00);
    // The states are 0 offline, 1 connected and 2 online; mode 0 is voice and 5 is multi. When an
    // online editor learns of a new mode among these two it follows, falls back to 1 and opens the
    // dialogue. Any other mode, such as 3, leaves the editor's mode alone and cancels a compare.
    // During a bulk the mode is followed without a dialogue.
    std::vector<Row> const rows = {
        {"offline", request, 0, 0, false, 5, 0, {}},
        {"connected", report, 0, 1, false, 5, 1, {}},
        {"online voice", request, 0, 2, false, 0, 1, {"openSyncDialog(false,false)"}},
        {"online multi", report, 5, 2, false, 5, 1, {"openSyncDialog(false,false)"}, 0},
        // The mode the editor is in (a late answer to its own request): still in step.
        {"online same multi", request, 5, 2, false, 5, 2, {}},
        {"online same voice", report, 0, 2, false, 0, 2, {}, 0},
        {"online other", request, 3, 2, false, 5, 1, {"cancelCompare"}},
        {"bulk voice", request, 0, 0, true, 0, 0, {}},
        {"bulk other", report, 3, 0, true, 5, 1, {"cancelCompare"}},
        {"bulk online voice", report, 0, 2, true, 0, 2, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setState(CMidiReceive::kStateMode, row.modeBefore);
        // 6 is a value that no row reports, so the check below proves that the report was written
        // and not already there.
        setState(CMidiReceive::kStateModeOnHardwareSide, 6);
        setState(CMidiReceive::kStateOnline, row.online);
        // Named with its class, the call goes straight to the base class. It frees the flag that a
        // row with a bulk running has left taken.
        object().VornIMemAPI_tollan::MAPI_resetSyncReadyFlag();
        // A taken flag is what the dispatcher sees as a bulk in progress.
        if (row.transmitting) takeSyncReadyFlag();
        object().resetRecords();
        EXPECT_TRUE(receive(parameterChange(row.address.high, row.address.mid, row.address.low, {UINT8(row.value)})));
        EXPECT_EQ(state(CMidiReceive::kStateModeOnHardwareSide), row.value);
        EXPECT_EQ(state(CMidiReceive::kStateMode), row.mode);
        EXPECT_EQ(state(CMidiReceive::kStateOnline), row.onlineAfter);
        EXPECT_EQ(only(object().calls(), {"openSyncDialog", "cancelCompare"}), row.calls);
        if (!only(object().calls(), {"openSyncDialog"}).empty()) {
            EXPECT_EQ(object().syncDialogReason(), int(Vorn_SyncEntry::OpenReason::InstrumentModeChanged));
        }
        EXPECT_TRUE(dispatcher->modelMessages().empty());
    }
}

// ---- while a bulk is being transmitted -------------------------------------------------------------------

TEST_F(MidiReceiveTest, DuringABulkTheBulkTimeParametersAndSystemParametersReachTheModel) {
    // With a refusing model, a true from receive() shows that the dispatcher does not pass the
    // model's answer on for these messages.
    dispatcher->setModelAnswer(false);
    std::vector<Address> const bulkTime = {{0x64, 0x01, 0x00}, {0x64, 0x00, 0x00}, {0x70, 0x03, 0x00},
                                           {0x70, 0x04, 0x00}, {0x70, 0x05, 0x00}, {0x65, 0x00, 0x00},
                                           {0x65, 0x00, 0x01}, {0x65, 0x00, 0x02}};
    // Offline and no bulk: the chain stops before the model.
    for (const Address& a : bulkTime) EXPECT_TRUE(receive(parameterChange(a.high, a.mid, a.low, {0x01})));
    // None of the messages was taken to the model, so a taken flag is the only difference between
    // this pass and the next.
    EXPECT_TRUE(dispatcher->modelMessages().empty());

    takeSyncReadyFlag();
    for (const Address& a : bulkTime) EXPECT_TRUE(receive(parameterChange(a.high, a.mid, a.low, {0x01})));
    // The editor is still offline; the running bulk alone opens the way to the model.
    EXPECT_EQ(dispatcher->modelMessages().size(), bulkTime.size());
    // These messages must not start a request for an edit buffer, which would cut into the
    // transfer that is going on.
    EXPECT_EQ(object().countCalls("prepareBulk(0)") + object().countCalls("prepareBulk(4)"), 0);

    // A system parameter (address high byte 00), whatever the model answers.
    Bytes const system = parameterChange(0x00, 0x00, 0x05, {0x40});
    EXPECT_TRUE(receive(system));
    // The message is compared whole, so the model gets it unchanged.
    EXPECT_EQ(dispatcher->modelMessages().back(), system);
}

// ---- setups -------------------------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, SetupSelectionsAreShownOneHigherOnlineOrDuringABulk) {
    struct Row {
        Address address;
        UINT8 value;
        short parameter;
    };
    // The value is stored one higher than received, which leaves 0 free: audio setup 2 is shown as
    // 3, and quick setup 1 as 2. Two different addresses lead to the audio setup.
    Row const rows[] = {{{0x00, 0x00, 0x27}, 2, CMidiReceive::kStateSelectAudioSetup},
                        {{0x70, 0x02, 0x01}, 0, CMidiReceive::kStateSelectAudioSetup},
                        {{0x70, 0x02, 0x00}, 1, CMidiReceive::kStateSelectQuickSetup}};
    for (const Row& row : rows) {
        setState(row.parameter, 0);
        // Back to offline for the first half of each row, as the row before has left the editor
        // online.
        setState(CMidiReceive::kStateOnline, 0);
        EXPECT_TRUE(receive(parameterChange(row.address.high, row.address.mid, row.address.low, {row.value})));
        EXPECT_EQ(state(row.parameter), 0);
        goOnline();
        EXPECT_TRUE(receive(parameterChange(row.address.high, row.address.mid, row.address.low, {row.value})));
        EXPECT_EQ(state(row.parameter), row.value + 1);
    }
    // Offline again, but now with the flag taken, to test the bulk apart from the online state:
    // value 2 gives 3.
    setState(CMidiReceive::kStateOnline, 0);
    takeSyncReadyFlag();
    EXPECT_TRUE(receive(parameterChange(0x70, 0x02, 0x00, {0x02})));
    EXPECT_EQ(state(CMidiReceive::kStateSelectQuickSetup), 3);
    EXPECT_TRUE(dispatcher->modelMessages().empty());
}

// ---- compare --------------------------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, CompareOnTheInstrumentIsShownOnlineAndAbortsARunningAutoSync) {
    // The object's own companion carries the editor's signals.
    SignalRecord<bool> own(object().companion(), &VornQObject_tollan::selfCompare);
    // Should a compare message get as far as the model, receive() would return the model's false.
    // The trues below therefore also show that it stops before.
    dispatcher->setModelAnswer(false);

    // Offline the message is used up without a signal and without going to the model.
    EXPECT_TRUE(receive(parameterChange(0x0A, 0x00, 0x02, {0x01})));
    EXPECT_EQ(own.count(), 0);
    EXPECT_TRUE(dispatcher->modelMessages().empty());

    goOnline();
    EXPECT_TRUE(receive(parameterChange(0x0A, 0x00, 0x02, {0x01})));
    EXPECT_TRUE(receive(parameterChange(0x0A, 0x00, 0x02, {0x00})));
    ASSERT_EQ(own.count(), 2);
    EXPECT_TRUE(std::get<0>(own.at(0)));
    EXPECT_FALSE(std::get<0>(own.at(1)));

    CAutoSyncManager* sync = object().MAPI_getAutoSyncManager();
    ASSERT_NE(sync, nullptr);
    SignalRecord<Bulk::Error> errors(sync, &CSyncManager::syncError);
    SignalRecord<int> aborts(sync, &CSyncManager::syncAbort);
    // The synchronisation must have got past the identity and be fetching data; the test after
    // this one covers the earlier state, where a compare does not abort.
    ASSERT_TRUE(bringAutoSyncToSyncing());
    EXPECT_FALSE(object().isSyncReady());
    EXPECT_TRUE(receive(parameterChange(0x0A, 0x00, 0x02, {0x01})));
    // The abort is waited for and not expected at once, since the signal may arrive through the
    // event loop.
    ASSERT_TRUE(waitUntil([&] { return errors.count() > 0; }));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(std::get<0>(errors.at(0)), Bulk::kErrorAborted);
    // The end is reported as an error with the reason "aborted"; the separate abort signal stays
    // silent, so a listener hears of it once.
    EXPECT_EQ(aborts.count(), 0);
    EXPECT_NE(sync->state(), CAutoSyncManager::kStateSyncing);
    // An abort gives the flag back; if it did not, no later transfer could start.
    EXPECT_TRUE(object().isSyncReady());
    // The message that broke off the synchronisation is not shown as a compare as well: the count
    // stays at the two from before.
    EXPECT_EQ(own.count(), 2);
    // The broken-off synchronisation left the editor out of step: no longer on line.
    EXPECT_NE(object().MAPI_getIndParam(216, 3, 0, false, nullptr), 2);
    // Brought back by hand, because a compare message is shown only online and the abort has ended
    // that state.
    goOnline();
    // Switched off: nothing to abort, the editor shows it.
    EXPECT_TRUE(receive(parameterChange(0x0A, 0x00, 0x02, {0x00})));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(own.count(), 3);
    EXPECT_FALSE(std::get<0>(own.at(2)));
    EXPECT_TRUE(dispatcher->modelMessages().empty());
}

TEST_F(MidiReceiveTest, CompareOnTheInstrumentLeavesASynchronisationWaitingForTheIdentityAlone) {
    SignalRecord<bool> own(object().companion(), &VornQObject_tollan::selfCompare);
    CAutoSyncManager* sync = object().MAPI_getAutoSyncManager();
    ASSERT_NE(sync, nullptr);
    SignalRecord<Bulk::Error> errors(sync, &CSyncManager::syncError);
    goOnline();
    object().setEditorPortConnected(true);
    ASSERT_TRUE(sync->start());
    // Start has taken the flag but no data is moving yet; the manager is waiting for the
    // instrument's version.
    ASSERT_EQ(sync->state(), CAutoSyncManager::kStateWaitVersion);
    EXPECT_TRUE(receive(parameterChange(0x0A, 0x00, 0x02, {0x01})));
    // Lets queued signals arrive first, so that the count of 0 below means "no error" and not "not
    // delivered yet".
    QCoreApplication::processEvents();
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(sync->state(), CAutoSyncManager::kStateWaitVersion);
    EXPECT_FALSE(object().isSyncReady()) << "the synchronisation still holds the flag";
    ASSERT_EQ(own.count(), 1);
    EXPECT_TRUE(std::get<0>(own.at(0)));

    // Ended before the identity came: the late reply only settles the manager.
    sync->cancelRemaining();
    sync->finishSync(false);
    EXPECT_TRUE(object().isSyncReady());
    // Makes the identity request wait again, so that the reply in the next line is taken as an
    // answer and not passed over.
    object().MAPI_getIdentityRequest()->restartIdentity();
    receive(identityReply(0));
    EXPECT_EQ(sync->state(), CAutoSyncManager::kStateIdle);
    EXPECT_EQ(errors.count(), 0);
}

// ---- online only ------------------------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, OfflineTheModelHearsNothingOnlineItTakesTheChange) {
    int const before = object().read(47, 12, 5);
    // Chosen to differ from the present value: with 0x2A already stored, a change to 0x2A would
    // prove nothing, so 0x2B is used then.
    UINT8 const value = UINT8(before == 0x2A ? 0x2B : 0x2A);
    EXPECT_TRUE(receive(parameterChange(0x37, 0x05, 0x0E, {value})));
    EXPECT_TRUE(dispatcher->modelMessages().empty());
    // The stored value is read back as well, so a write that went past the recorded way to the
    // model would also be noticed.
    EXPECT_EQ(object().read(47, 12, 5), before);

    goOnline();
    EXPECT_TRUE(receive(parameterChange(0x37, 0x05, 0x0E, {value})));
    EXPECT_EQ(dispatcher->modelMessages().size(), 1u);
    // Online the same message is taken once and the new value is in the model.
    EXPECT_EQ(object().read(47, 12, 5), value);

    dispatcher->setModelAnswer(false);
    // For an ordinary change the model's answer is the dispatcher's answer, unlike the messages it
    // handles on its own.
    EXPECT_FALSE(receive(parameterChange(0x37, 0x05, 0x0E, {value})));
}

TEST_F(MidiReceiveTest, AnEditFlagMessageThatTheModelTakesMarksEverythingEdited) {
    goOnline();
    // The refusal comes first, while the flag is still 0; after the accepted message it is 1 and
    // could no longer show a wrong write.
    dispatcher->setModelAnswer(false);
    EXPECT_FALSE(receive(parameterChange(0x71, 0x00, 0x01, {0x05})));
    EXPECT_EQ(editFlagAll(), 0);

    dispatcher->setModelAnswer(true);
    EXPECT_TRUE(receive(parameterChange(0x71, 0x00, 0x01, {0x05})));
    EXPECT_EQ(editFlagAll(), 1);
    // The message itself also reached the model unchanged; setting the flag comes on top of that
    // and does not replace it.
    EXPECT_EQ(dispatcher->modelMessages().back(), parameterChange(0x71, 0x00, 0x01, {0x05}));
}

// ---- meters -------------------------------------------------------------------------------------------------------

class MeterRecord {
public:
    // The signal hands over a bare pointer. The direct connection runs the copy inside the emit,
    // so the bytes are taken before the sender can reuse them.
    explicit MeterRecord(VornQObject_tollan* companion) {
        QObject::connect(
            companion, &VornQObject_tollan::meterLevelReceived, &m_context,
            [this](int length, BYTE* data) { received.push_back(Bytes(data, data + length)); },
            Qt::DirectConnection);
    }
    // Each entry is one whole signal, in the order of arrival.
    std::vector<Bytes> received;

private:
    // Declared last and so destroyed first, which cuts the connection while the vector that the
    // lambda writes to still exists.
    QObject m_context;
};

TEST_F(MidiReceiveTest, MetersArePassedOnOnlyOnlineWithTheReceivedLength) {
    MeterRecord meters(companion.get());
    // Eleven bytes: F0 43 10 7F 03, the address, two level bytes and F7. The listener gets the
    // message with its frame, not just the levels.
    Bytes const master = parameterChange(0x61, 0x00, 0x00, {0x10, 0x02});
    Bytes const insertionB = parameterChange(0x63, 0x03, 0x00, {0x7F, 0x00});
    EXPECT_TRUE(receive(master));
    // Offline the message is accepted but not shown.
    EXPECT_TRUE(meters.received.empty());

    goOnline();
    EXPECT_TRUE(receive(master));
    EXPECT_TRUE(receive(insertionB));
    ASSERT_EQ(meters.received.size(), 2u);
    EXPECT_EQ(meters.received[0], master);
    EXPECT_EQ(meters.received[1], insertionB);
    // Meter data ends with the signal and is not offered to the model.
    EXPECT_TRUE(dispatcher->modelMessages().empty());

    // A request for a meter address is no meter data.
    dispatcher->setModelAnswer(true);
    // A 3 in the high half of the third byte makes this a request. It shares the address with
    // meter data but has none, so it takes the usual way to the model.
    EXPECT_TRUE(receive({0xF0, 0x43, 0x30, 0x7F, 0x03, 0x62, 0x00, 0x00, 0xF7}));
    EXPECT_EQ(meters.received.size(), 2u);
    EXPECT_EQ(dispatcher->modelMessages().size(), 1u);
}

TEST_F(MidiReceiveTest, AMeterMessageLongerThanTheBufferIsPassedAsFarAsTheBufferHoldsIt) {
    MeterRecord meters(companion.get());
    goOnline();
    // Two data bytes more than the meters of the test above. What does not fit is cut off at the
    // end, and the message is still passed on.
    Bytes const longer = parameterChange(0x62, 0x01, 0x00, {0x10, 0x02, 0x33, 0x44});
    EXPECT_TRUE(receive(longer));
    ASSERT_EQ(meters.received.size(), 1u);
    // The length in the signal is the number of bytes copied, not the length of the message, so
    // the listener does not read beyond the buffer.
    EXPECT_EQ(meters.received[0], Bytes(longer.begin(), longer.begin() + CMidiReceive::kMeterBytes));
}

// Replies that follow each other on a receive thread: each reaches a listener
// on the user-interface thread with its own bytes, not with those of the reply
// that came after it.
TEST_F(MidiReceiveTest, MetersFromAReceiveThreadReachTheListenerEachWithItsOwnBytes) {
    goOnline();
    std::vector<Bytes> received;
    QObject listener;
    // No connection type is given: as the listener lives on the test's thread and the signal comes
    // from another, Qt queues the call. The bytes are read later, when the event loop runs.
    QObject::connect(companion.get(), &VornQObject_tollan::meterLevelReceived, &listener,
                     [&received](int length, BYTE* data) { received.push_back(Bytes(data, data + length)); });
    Bytes const first = parameterChange(0x61, 0x00, 0x00, {0x10, 0x02});
    Bytes const second = parameterChange(0x61, 0x00, 0x00, {0x7F, 0x01});
    // Plain results that are checked after the join, so that the checks themselves run on the
    // test's thread.
    bool handled[2] = {false, false};
    std::thread receiveThread([&] {
        handled[0] = receive(first);
        handled[1] = receive(second);
    });
    // Joined before the event loop runs: both messages are through before the first is delivered.
    // A buffer shared by the two would now hold the second one and give it to the listener twice.
    receiveThread.join();
    EXPECT_TRUE(handled[0]);
    EXPECT_TRUE(handled[1]);
    // The wait lets the queued calls run on this thread.
    ASSERT_TRUE(waitUntil([&] { return received.size() >= 2; }));
    EXPECT_EQ(received, (std::vector<Bytes>{first, second}));
}

// ---- edit-buffer requests ----------------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, AChangedMultiIsFetchedWithTheUpdatesHeld) {
    SignalRecord<bool> wait(companion.get(), &VornQObject_tollan::waitBulk);
    goOnline();
    EXPECT_TRUE(receive(parameterChange(0x70, 0x00, 0x03, {0x00})));
    // The order is part of the contract: the flag is won first, then the bulk is prepared, then
    // asked for. Asking without the flag could run into another transfer.
    EXPECT_EQ(only(object().calls(), {"trySetSyncReadyFlag", "prepareBulk", "requestNextBulk"}),
              (Calls{"trySetSyncReadyFlag=true", "prepareBulk(0)", "requestNextBulk"}));
    EXPECT_TRUE(dispatcher->isBulkWaiting());
    // The updates stay off and the flag stays taken for as long as the request runs, beyond the
    // return of receive().
    EXPECT_FALSE(object().MAPI_isUpdatesEnabled());
    EXPECT_FALSE(object().isSyncReady());
    ASSERT_EQ(wait.count(), 1);
    EXPECT_TRUE(std::get<0>(wait.at(0)));

    // The bulk's end lets go of everything.
    companion->emitBulkEnd(true);
    EXPECT_FALSE(dispatcher->isBulkWaiting());
    EXPECT_TRUE(object().MAPI_isUpdatesEnabled());
    EXPECT_TRUE(object().isSyncReady());
    // And only once: the end of another bulk is none of the dispatcher's business,
    // nor is the flag the next transfer took.
    object().resetRecords();
    // Stands for a later transfer of somebody else, whose flag the dispatcher must leave alone.
    takeSyncReadyFlag();
    companion->emitBulkEnd(true);
    EXPECT_EQ(object().countCalls("resetSyncReadyFlag"), 0);
    EXPECT_FALSE(object().isSyncReady());
}

TEST_F(MidiReceiveTest, NoticesOfASelectedMultiOrVoiceWithinThreeSecondsOfTheSenderAreItsEcho) {
    goOnline();
    struct Row {
        const char* name;
        // The time of the editor's last sending and the present time, both set by the test, so
        // that nothing depends on the real clock.
        QTime sent;
        QTime now;
        bool requested;
    };
    // Whole clock seconds are compared: 0.900 to 2.999 counts as two and is an echo, while 0.900
    // to 3.000 counts as three and is fetched, though only 2.1 seconds have passed. Across
    // midnight the difference is negative and the notice is fetched.
    std::vector<Row> const rows = {
        {"never sent", QTime(), QTime(10, 0, 0), true},
        {"just now", QTime(10, 0, 0, 100), QTime(10, 0, 0, 900), false},
        {"two clock seconds", QTime(10, 0, 0, 900), QTime(10, 0, 2, 999), false},
        {"three clock seconds", QTime(10, 0, 0, 900), QTime(10, 0, 3, 0), true},
        {"long ago", QTime(9, 0, 0), QTime(10, 0, 0), true},
        {"before midnight", QTime(23, 59, 59), QTime(0, 0, 1), true},
    };
    // 70 00 04 announces a selected multi and leads to prepareBulk(0), 70 00 05 a voice and leads
    // to prepareBulk(4).
    for (UINT8 low : {UINT8(0x04), UINT8(0x05)}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (low == 0x04 ? " multi" : " voice"));
            dispatcher->setParameterSendTime(row.sent);
            dispatcher->setClock(row.now);
            object().resetRecords();
            EXPECT_TRUE(receive(parameterChange(0x70, 0x00, low, {0x00})));
            std::string const expected = low == 0x04 ? "prepareBulk(0)" : "prepareBulk(4)";
            EXPECT_EQ(object().countCalls(expected), row.requested ? 1 : 0);
            // Ends the request this row has started; otherwise the next row's notice would only be
            // noted for later.
            if (row.requested) companion->emitBulkEnd(true);
            EXPECT_FALSE(dispatcher->isBulkWaiting());
        }
    }
    // A changed multi is fetched whenever it comes.
    dispatcher->setParameterSendTime(QTime(10, 0, 0));
    // One second after sending, which would make the other two notices an echo, but not this one.
    dispatcher->setClock(QTime(10, 0, 1));
    object().resetRecords();
    receive(parameterChange(0x70, 0x00, 0x03, {0x00}));
    EXPECT_EQ(object().countCalls("prepareBulk(0)"), 1);
}

TEST_F(MidiReceiveTest, ParameterSendTimeReadsBackAsWritten) {
    // An invalid time stands for "nothing sent yet", and writing one brings that state back.
    EXPECT_FALSE(dispatcher->parameterSendTime().isValid());
    dispatcher->setParameterSendTime(QTime(12, 34, 56, 789));
    // The milliseconds must survive as well, in whatever form the time is kept.
    EXPECT_EQ(dispatcher->parameterSendTime(), QTime(12, 34, 56, 789));
    dispatcher->setParameterSendTime(QTime());
    EXPECT_FALSE(dispatcher->parameterSendTime().isValid());
}

TEST_F(MidiReceiveTest, TwoVoiceNoticesDuringARequestLeadToExactlyOneMore) {
    goOnline();
    // The first notice finds the flag free and starts at once; it is the later ones that have to
    // wait.
    receive(parameterChange(0x70, 0x00, 0x05, {0x00}));
    EXPECT_EQ(object().countCalls("prepareBulk(4)"), 1);
    receive(parameterChange(0x70, 0x00, 0x05, {0x00}));
    // Waiting requests are marked per kind and not counted: one more fetch brings the newest
    // state, however many notices came.
    receive(parameterChange(0x70, 0x00, 0x05, {0x00}));
    EXPECT_EQ(object().countCalls("prepareBulk(4)"), 1);
    EXPECT_TRUE(dispatcher->isPending(4));

    // The end of the first request starts the waiting one in the same call, so isBulkWaiting() is
    // true again right after it.
    companion->emitBulkEnd(true);
    EXPECT_EQ(object().countCalls("prepareBulk(4)"), 2);
    EXPECT_FALSE(dispatcher->isPending(4));
    EXPECT_TRUE(dispatcher->isBulkWaiting());

    // This end finds nothing marked, and only now are the flag and the updates released.
    companion->emitBulkEnd(true);
    EXPECT_EQ(object().countCalls("prepareBulk(4)"), 2);
    EXPECT_FALSE(dispatcher->isBulkWaiting());
    EXPECT_TRUE(object().isSyncReady());
    EXPECT_TRUE(object().MAPI_isUpdatesEnabled());
}

TEST_F(MidiReceiveTest, PendingRequestsRunMultiFirstThenVoice) {
    goOnline();
    // The first voice notice starts a request. The second one and the multi notice find it running
    // and are both marked.
    receive(parameterChange(0x70, 0x00, 0x05, {0x00}));
    receive(parameterChange(0x70, 0x00, 0x05, {0x00}));
    receive(parameterChange(0x70, 0x00, 0x03, {0x00}));
    companion->emitBulkEnd(true);
    companion->emitBulkEnd(true);
    // Three requests need three ends. The multi comes before the second voice although its notice
    // arrived later.
    companion->emitBulkEnd(true);
    EXPECT_EQ(only(object().calls(), {"prepareBulk"}), (Calls{"prepareBulk(4)", "prepareBulk(0)", "prepareBulk(4)"}));
    EXPECT_FALSE(dispatcher->isBulkWaiting());
}

TEST_F(MidiReceiveTest, ANoticeWhileAnotherTransferHoldsTheFlagIsKeptForLater) {
    goOnline();
    takeSyncReadyFlag();
    // The flag is taken, so a bulk is being transmitted: the notice is a bulk-time
    // parameter then; 70 00 03 is not one of those.
    EXPECT_TRUE(receive(parameterChange(0x70, 0x00, 0x03, {0x00})));
    EXPECT_EQ(object().countCalls("prepareBulk(0)"), 0);
    // The notice is kept although the dispatcher has no request of its own running; being marked
    // and waiting for a bulk are separate states.
    EXPECT_TRUE(dispatcher->isPending(0));
    EXPECT_FALSE(dispatcher->isBulkWaiting());

    // The transfer's owner ends it through the dispatcher's slot.
    dispatcher->bulkEnded();
    // The end starts the kept request, clears its mark and makes the dispatcher wait for its own
    // bulk.
    EXPECT_EQ(object().countCalls("prepareBulk(0)"), 1);
    EXPECT_FALSE(dispatcher->isPending(0));
    EXPECT_TRUE(dispatcher->isBulkWaiting());
    companion->emitBulkEnd(true);
    EXPECT_TRUE(object().isSyncReady());
}

TEST_F(MidiReceiveTest, ARequestThatFailsToStartLetsGoAtOnce) {
    // Two places where a start can fail, with the calls that are made up to that point.
    struct Row {
        const char* name;
        HRESULT prepare;
        HRESULT requestNext;
        Calls calls;
    };
    std::vector<Row> const rows = {
        {"prepare fails", E_FAIL, S_OK, {"prepareBulk(4)"}},
        {"request fails", S_OK, E_FAIL, {"prepareBulk(4)", "requestNextBulk"}},
    };
    goOnline();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new recorder for each row, so the count of two signals holds for each failure alone.
        SignalRecord<bool> wait(companion.get(), &VornQObject_tollan::waitBulk);
        object().setPrepareResult(row.prepare);
        object().setRequestNextResult(row.requestNext);
        object().resetRecords();
        // The request is called directly, as the false is wanted here and no message is involved.
        EXPECT_FALSE(dispatcher->requestEditBufferBulk(4));
        EXPECT_EQ(only(object().calls(), {"prepareBulk", "requestNextBulk"}), row.calls);
        EXPECT_FALSE(dispatcher->isBulkWaiting());
        EXPECT_TRUE(object().MAPI_isUpdatesEnabled());
        EXPECT_TRUE(object().isSyncReady());
        // The flag goes back exactly once: not at all would block later transfers, and twice might
        // release a flag that someone else has taken in between.
        EXPECT_EQ(object().countCalls("resetSyncReadyFlag"), 1);
        ASSERT_EQ(wait.count(), 2);
        // The waiting sign was already shown when the start failed, so it has to be withdrawn by a
        // second signal with false.
        EXPECT_TRUE(std::get<0>(wait.at(0)));
        EXPECT_FALSE(std::get<0>(wait.at(1)));
        // No longer tied to the companion's bulk end: a flag taken since stays taken.
        takeSyncReadyFlag();
        companion->emitBulkEnd(false);
        EXPECT_EQ(object().countCalls("resetSyncReadyFlag"), 1);
        EXPECT_FALSE(object().isSyncReady());
        // Gives back the flag taken a few lines above, so that the next row's request can start;
        // the base class is called directly.
        object().VornIMemAPI_tollan::MAPI_resetSyncReadyFlag();
    }
    // The next notice starts afresh.
    object().setPrepareResult(S_OK);
    object().setRequestNextResult(S_OK);
    EXPECT_TRUE(dispatcher->requestEditBufferBulk(4));
    EXPECT_TRUE(dispatcher->isBulkWaiting());
    companion->emitBulkEnd(true);
    EXPECT_FALSE(dispatcher->isBulkWaiting());
}

TEST_F(MidiReceiveTest, ABulkEndFromAnotherThreadReachesTheDispatcherOnItsOwnThread) {
    goOnline();
    ASSERT_TRUE(dispatcher->requestEditBufferBulk(0));
    EXPECT_FALSE(object().isSyncReady());
    object().resetRecords();
    // The raw signal is emitted here from a second thread, while the dispatcher belongs to the
    // test's thread.
    std::thread emitter([this] { emit companion->bulkEnd(true); });
    emitter.join();
    // The end is handled when this thread's event loop runs, which the wait takes care of; right
    // after the join it may still be queued.
    ASSERT_TRUE(waitUntil([&] { return !dispatcher->isBulkWaiting(); }));
    // Released once, although the signal came from another thread than the request.
    EXPECT_EQ(only(object().calls(), {"resetSyncReadyFlag"}), (Calls{"resetSyncReadyFlag"}));
    EXPECT_TRUE(object().isSyncReady());
}

// ---- voice changes ----------------------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, AVoiceChangeReportChangesTheVoiceWithSendingStopped) {
    goOnline();
    dispatcher->setModelAnswer(true);
    // The three data bytes 02 01 07 come back in the recorded call as its first, third and fourth
    // arguments: 2, 1 and 7.
    EXPECT_TRUE(receive(parameterChange(0x70, 0x00, 0x00, {0x02, 0x01, 0x07})));
    // Stopped for this thread only: the user interface goes on sending meanwhile.
    EXPECT_EQ(only(object().calls(), {"setStopSendMidi", "voiceChange"}),
              (Calls{"voiceChange(2,63,1,7,true,false) sending stopped here"}));
    // The switch for the whole object is untouched; only the receiving thread is held back, so
    // that the change is not sent back to the instrument.
    EXPECT_FALSE(object().isStopSend());

    object().resetRecords();
    // The model is asked first. If it refuses the report, no voice change is made and the refusal
    // is returned.
    dispatcher->setModelAnswer(false);
    EXPECT_FALSE(receive(parameterChange(0x70, 0x00, 0x00, {0x02, 0x01, 0x07})));
    EXPECT_EQ(only(object().calls(), {"setStopSendMidi", "voiceChange"}), Calls{});
}

TEST_F(MidiReceiveTest, AVoiceNumberTheEditorJustSetIsDropped) {
    goOnline();
    dispatcher->setModelAnswer(true);
    // The object's answer "do not carry this out" makes the dispatcher drop the message; it still
    // returns true, as the message is dealt with.
    object().setExecuteVoiceChange(false);
    // The middle byte of the address names the part that is asked about, 4 here; for 65 00 02 the
    // question is about 0.
    EXPECT_TRUE(receive(parameterChange(0x37, 0x04, 0x03, {0x10})));
    EXPECT_TRUE(receive(parameterChange(0x65, 0x00, 0x02, {0x10})));
    EXPECT_TRUE(dispatcher->modelMessages().empty());
    EXPECT_EQ(only(object().calls(), {"isExecuteVoiceChange"}),
              (Calls{"isExecuteVoiceChange(4)", "isExecuteVoiceChange(0)"}));

    // The same message goes through as soon as the object allows it, so the drop depends on that
    // question alone.
    object().setExecuteVoiceChange(true);
    Bytes const voiceNumber = parameterChange(0x37, 0x04, 0x03, {0x10});
    EXPECT_TRUE(receive(voiceNumber));
    ASSERT_EQ(dispatcher->modelMessages().size(), 1u);
    EXPECT_EQ(dispatcher->modelMessages()[0], voiceNumber);
}

// ---- pre-stage: the heart-beat ---------------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, AHeartBeatBringsAnOfflineEditorToConnectedAndAsksForTheMode) {
    struct Row {
        Address reply;
        int autoSync;
        int device;
        Bytes request;
        std::string dialog;
    };
    // Either of two addresses counts as a heart-beat. The preference for automatic synchronisation
    // becomes the dialogue's first argument, and the device number appears in the request: 9 gives
    // 39.
    std::vector<Row> const rows = {
        {{0x70, 0x01, 0x00}, 1, 0, kModeRequestDevice0, "openSyncDialog(true,false)"},
        {{0x70, 0x00, 0x06}, 0, 0, kModeRequestDevice0, "openSyncDialog(false,false)"},
        {{0x70, 0x01, 0x00}, 0, 9, {0xF0, 0x43, 0x39, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0xF7},
         "openSyncDialog(false,false)"},
    };
    for (const Row& row : rows) {
        // Offline again for each row, because only the step from offline to connected sends the
        // request and opens the dialogue.
        setState(CMidiReceive::kStateOnline, 0);
        object().prefs().setValue(CMidiReceive::kPrefAutoSyncOnConnect, row.autoSync);
        object().prefs().setValue(CMidiReceive::kPrefDeviceNumber, row.device);
        object().resetRecords();
        EXPECT_TRUE(preReceive(parameterChange(row.reply.high, row.reply.mid, row.reply.low, {0x00}, row.device)));
        EXPECT_EQ(state(CMidiReceive::kStateOnline), 1);
        // Exactly one message is written, the question for the instrument's mode.
        EXPECT_EQ(object().written(), std::vector<Bytes>{row.request});
        EXPECT_EQ(only(object().calls(), {"openSyncDialog"}), Calls{row.dialog});
    }
    // Already connected: nothing more.
    object().resetRecords();
    // Device 9 is still set from the last row. The heart-beat is accepted, but a connected editor
    // neither asks nor opens anything.
    EXPECT_TRUE(preReceive(parameterChange(0x70, 0x01, 0x00, {0x00}, 9)));
    EXPECT_EQ(state(CMidiReceive::kStateOnline), 1);
    EXPECT_TRUE(object().written().empty());
    EXPECT_TRUE(object().calls().empty());
}

TEST_F(MidiReceiveTest, AHeartBeatDuringTheActiveSensePhaseAsksForTheIdentity) {
    CIdentityRequest* identity = object().MAPI_getIdentityRequest();
    ASSERT_NE(identity, nullptr);
    // Offline and online: the phase decides what is asked, and the state only whether the editor
    // moves up to connected.
    for (int online : {0, 2}) {
        SCOPED_TRACE(online);
        setState(CMidiReceive::kStateOnline, online);
        identity->startActiveSense();
        ASSERT_TRUE(identity->isActiveSensePhase());
        object().resetRecords();
        EXPECT_TRUE(preReceive(parameterChange(0x70, 0x00, 0x06, {0x00})));
        // An online editor stays at 2; a heart-beat may raise the state but must not lower it.
        EXPECT_EQ(state(CMidiReceive::kStateOnline), online == 0 ? 1 : 2);
        // The identity is asked for in place of the mode, and no dialogue opens.
        EXPECT_EQ(object().written(), std::vector<Bytes>{kMidiReceiveIdentityRequest});
        EXPECT_TRUE(only(object().calls(), {"openSyncDialog"}).empty());
        EXPECT_FALSE(identity->isActiveSensePhase());
        EXPECT_TRUE(identity->isWaitingForReply());
        // The instrument answers: the identity request is idle again.
        ExactMessage reply(identityReply(0));
        // Completes the request, so that the second pass starts with one that is not waiting any
        // more.
        EXPECT_TRUE(identity->receiveIdentityReply(reply.length(), reply.data()));
    }
}

TEST_F(MidiReceiveTest, EveryOwnMessageRestartsTheHeartBeat) {
    companion->heartBeatTimeOut(); // a tick with a reply since the last one sets the flag
    ASSERT_TRUE(companion->heartBeatFlag());
    // A message of device 4 is refused and leaves the flag set: another instrument on the line is
    // no sign of life of this one.
    EXPECT_FALSE(preReceive(parameterChange(0x37, 0x01, 0x0E, {0x00}, 4)));
    EXPECT_TRUE(companion->heartBeatFlag());
    // An ordinary parameter change of the own device is enough to clear the flag; it need not be a
    // heart-beat.
    EXPECT_TRUE(preReceive(parameterChange(0x37, 0x01, 0x0E, {0x00})));
    EXPECT_FALSE(companion->heartBeatFlag());
    // Clearing the flag causes no traffic of its own.
    EXPECT_TRUE(object().written().empty());
}

// ---- messages too short for their kind ----------------------------------------------------------------------------------

TEST_F(MidiReceiveTest, ShortMessagesAreDroppedWithoutReadingPastTheirEnd) {
    MeterRecord meters(companion.get());
    // Five of the twelve messages have 10 as their third byte and at least nine bytes, so a byte
    // follows the address: the last two meters and the three voice reports. In three phases that
    // makes the 15 checked below, one per message from receive() alone.
    SignalRecord<Address, int> announced(dispatcher.get(), &CMidiReceive::parameterChangeReceive);
    // The model takes everything, so that nothing stops a handler from reading on.
    dispatcher->setModelAnswer(true);
    // Each message stops just short of what some handler needs: the address, the level bytes, the
    // three data bytes of a voice report, the frame of a dump or the final F7.
    std::vector<Bytes> const shortOnes = {
        {0xF0, 0x43, 0x10, 0xF7},
        {0xF0, 0x43, 0x10, 0x61, 0xF7},
        {0xF0, 0x43, 0x10, 0x7F, 0x03, 0xF7},
        {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x71, 0xF7},
        {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x61, 0x00, 0xF7},              // meter without level
        {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x61, 0x00, 0x00, 0xF7},        // meter, no data
        {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x62, 0x00, 0x00, 0x10, 0xF7},  // meter, one level byte
        {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x00, 0xF7},        // voice report, no data
        {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x00, 0x02, 0xF7},  // voice report, part only
        {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x70, 0x00, 0x00, 0x02, 0x01, 0xF7},
        {0xF0, 0x43, 0x00, 0x7F, 0x03, 0x00, 0x00, 0x0C, 0x31, 0xF7},  // dump, no room for its frame
        {0xF0, 0x43, 0x60, 0x02},                                     // acknowledgement without F7
    };
    // Offline, online and during a bulk, because each of these states opens other handlers: 0 is
    // plain offline, 1 sets online, 2 takes the flag.
    for (int phase = 0; phase < 3; ++phase) {
        SCOPED_TRACE(phase);
        setState(CMidiReceive::kStateOnline, phase == 1 ? 2 : 0);
        object().VornIMemAPI_tollan::MAPI_resetSyncReadyFlag();
        if (phase == 2) takeSyncReadyFlag();
        for (const Bytes& bytes : shortOnes) {
            // The answers are not checked, since a short message may be accepted or refused; what
            // counts is that it has no effect.
            receive(bytes);
            preReceive(bytes);
        }
    }
    // No meter signal with missing levels, and below that no voice change, no next step of a
    // transfer and no delivery.
    EXPECT_TRUE(meters.received.empty());
    EXPECT_EQ(only(object().calls(), {"voiceChange", "setStopSendMidi", "sendNextBulk", "requestNextBulk"}), Calls{});
    EXPECT_TRUE(dispatcher->deliveries().empty());
    EXPECT_EQ(dispatcher->receivedReplyNum(), 0);
    // Of the short ones only the five long enough to carry a value are changes.
    EXPECT_EQ(announced.count(), 3 * 5);
    // Nothing of the voice report reached the model: too short to be one.
    for (const Bytes& message : dispatcher->modelMessages())
        EXPECT_FALSE(message.size() >= 8 && message[5] == 0x70 && message[6] == 0x00 && message[7] == 0x00);
}

// ---- through the object's own threads -----------------------------------------------------------------------------

TEST_F(MidiReceiveTest, MessagesFromThePortReachTheObjectsOwnDispatcherThroughBothStages) {
    // The object's own dispatcher this time, not the one the other tests call directly, so the
    // path through the two threads is covered as well.
    CMidiReceive* own = object().midiReceive();
    ASSERT_NE(own, nullptr);
    ASSERT_NE(object().receiveThread(), nullptr);
    ASSERT_NE(object().preReceiveThread(), nullptr);
    SignalRecord<Address, int> announced(own, &CMidiReceive::parameterChangeReceive);
    SignalRecord<int, int, int> notes(object().companion(), &VornQObject_tollan::noteOn);

    // The main stage: the tempo source, even offline; the F0 came separately.
    Bytes const tempo = {0x43, 0x10, 0x7F, 0x03, 0x70, 0x07, 0x00, 0x01, 0xF7};
    // The message is handed over without its F0, so the byte has to be put back before the
    // dispatcher sees it; otherwise its check of the frame would fail.
    EXPECT_EQ(object().MAPI_readMIDIFromPort(1, tempo.data(), int(tempo.size()), true, false), S_OK);
    // The call above returns before the message is handled on the receive thread, so the effects
    // are waited for.
    EXPECT_TRUE(waitUntil([&] { return state(CMidiReceive::kStateTempoInternalExternal) == 1; }));
    EXPECT_TRUE(waitUntil([&] { return announced.count() == 1; }));
    EXPECT_EQ(announced.at(0), std::make_tuple(Address(0x70, 0x07, 0x00), 1));

    // The pre-stage: a heart-beat brings the editor to connected.
    Bytes const heartBeat = parameterChange(0x70, 0x01, 0x00, {0x00});
    // Complete with its F0 this time. The pre-stage handles it on its own thread and sets the
    // state to connected.
    EXPECT_EQ(object().MAPI_readMIDIFromPort(1, heartBeat.data(), int(heartBeat.size()), false, false), S_OK);
    EXPECT_TRUE(waitUntil([&] { return state(CMidiReceive::kStateOnline) == 1; }));
    // The state changes before the request has necessarily been written, hence a second wait
    // before the bytes are compared.
    EXPECT_TRUE(waitUntil([&] { return object().writtenCount() >= 1; }));
    EXPECT_EQ(object().written().front(), kModeRequestDevice0);

    // A note of the channel port reaches the pages.
    UINT8 const noteOn[3] = {0x91, 0x40, 0x50};
    // The last argument marks channel data; such a message has no frame and no device number.
    EXPECT_EQ(object().MAPI_readMIDIFromPort(0, noteOn, 3, false, true), S_OK);
    EXPECT_TRUE(waitUntil([&] { return notes.count() == 1; }));
    // 0x91 is a note on for channel 1, and note 0x40 and velocity 0x50 arrive unchanged.
    EXPECT_EQ(notes.at(0), std::make_tuple(1, 0x40, 0x50));
}

} // namespace
