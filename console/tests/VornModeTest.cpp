// Voice and multi mode and the program changes of the IMemAPI object: the blocks
// a mode switch keeps and brings back, the voice, arpeggio, multi, setup and
// mode messages as the instrument receives them, the voice-change wait on an
// injected clock, and the mode queries.
#include "CompanionTestSupport.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/AdditionalParameterModel.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QCursor>
#include <QGuiApplication>
#include <QMap>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using ModeBytes = std::vector<UINT8>;

// The editor port as the instrument sees it: every message written to it.
class ModeRecordingProxy : public TMIDIProxyInOut {
public:
    // Answers as if the whole length had been read and leaves the buffer alone, as the tests look
    // at outgoing messages only.
    int read(int length, const void*, bool, bool) override { return length; }
    // Copies the bytes, so a recorded message stays valid after the caller's buffer is gone.
    // Answering true reports the message as written, which lets the sending code carry on as with
    // a working port.
    bool write(int length, const unsigned char* data) override {
        written.emplace_back(data, data + length);
        return true;
    }
    QUuid currentPort(int) const override { return {}; }
    int setPorts(const QUuid[2], int) override { return 0; }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return false; }

    std::vector<ModeBytes> written;
};

// The object with its voice-change wait on a test clock (each slice of waiting
// advances it 100 ms), the synchronisation calls recorded, and its preference
// store removable.
class ModeTestObject : public VornIMemAPI_tollan {
public:
    ModeTestObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    // With withPrefs off the object behaves as one that has no preference store. The tests use
    // this to reach the failure paths of the calls that need a device number or a preference.
    IPrefsQuery* MAPI_prefs() const override { return withPrefs ? VornIMemAPI_tollan::MAPI_prefs() : nullptr; }
    // Records the call instead of opening a dialog, with both flags as digits: automatic false and
    // ignoreState false give "openSyncDialog(00)".
    HRESULT MAPI_openSyncDialog(bool automatic, bool ignoreState) override {
        calls.push_back(std::string("openSyncDialog(") + (automatic ? "1" : "0") + (ignoreState ? "1" : "0") + ")");
        return S_OK;
    }
    void MAPI_preventOpenSyncDialog(bool prevent) override {
        calls.push_back(std::string("preventOpenSyncDialog(") + (prevent ? "1" : "0") + ")");
    }

    // Gives back the value alone; the status in result is dropped, so a test compares the value it
    // expects and cannot ask whether the read succeeded.
    int read(short block, short parameter, short part) const {
        SINT32 result = 0;
        return MAPI_getIndParam(block, parameter, part, false, &result);
    }
    HRESULT write(short block, short parameter, short part, int value) {
        return MAPI_setIndParam(block, parameter, part, value, 0xFFFFFFFFu, IMemAPI::EPostAction_Default);
    }
    // A value in the parameter's range other than the one it has.
    int otherValue(short block, short parameter, short part, int seed) const {
        // The seed is folded into the range, and a hit on the current value moves on by one,
        // wrapping at the top. With range 0 to 127, current value 5 and seed 5, the first pick is
        // 5 and the answer 6. The seed must not be negative, and a range of a single value has no
        // other value to give.
        SINT32 result = 0;
        int const low = MAPI_getIndParamMin(block, parameter, part, &result);
        int const high = MAPI_getIndParamMax(block, parameter, part, &result);
        int const current = read(block, parameter, part);
        int const span = high - low + 1;
        int value = low + seed % span;
        if (value == current) value = low + (seed + 1) % span;
        return value;
    }

    // Changes of leaves in progress, one inside the other. A change that keeps
    // causing itself is cut off here, deep enough for any honest nesting.
    void updateLeaf(void* node, int index) override {
        // At the limit the base class is not called, so the chain of changes unwinds instead of
        // exhausting the stack. The flag stays set until a test resets it, which is how a test
        // sees afterwards that the limit was met.
        if (leafDepth >= kLeafDepthLimit) {
            leafDepthExceeded = true;
            return;
        }
        ++leafDepth;
        VornIMemAPI_tollan::updateLeaf(node, index);
        --leafDepth;
    }
    static constexpr int kLeafDepthLimit = 200;
    int leafDepth = 0;
    bool leafDepthExceeded = false;

    bool withPrefs = true;
    qint64 clock = 1000;
    int slices = 0;
    // Called at each slice of the voice-change wait.
    std::function<void(int part)> duringWait;
    std::vector<std::string> calls;

protected:
    // Protected, so the object cannot be deleted from outside; the suite gives it up through
    // Release().
    ~ModeTestObject() override = default;
    // The wait measures its time with this clock, so a full timeout costs the test no real time.
    qint64 voiceChangeWaitClock() const override { return clock; }
    void voiceChangeWaitSlice(int part) override {
        // The count and the clock move before the callback runs: during the first slice duringWait
        // sees slices at 1 and the clock already 100 ms on.
        ++slices;
        clock += 100;
        if (duringWait) duringWait(part);
    }
};

// The instrument's confirmation as the model hands it on: the part's
// change-execute value set again, forced.
void confirmVoiceChange(ModeTestObject& o, int part) {
    // The part indexes the model directly and must be 0 to 15. Reading the value first and writing
    // the same one back means the confirmation alters no data; the forced set is what makes it
    // count as an event.
    CMA_tollan::AdditionalParameterModel* additional = o.vornAssistant()->cmaAssistant()->coreModel.additional();
    auto& block = additional->voice.parts[UINT32(part)].param8;
    UINT8 value = 0;
    block.get(value, CMA_tollan::AdditionalParameterModel::VoiceNode::PartNode::ExceptionalParam8::Index_ChangeExecute,
              false);
    block.set(value, CMA_tollan::AdditionalParameterModel::VoiceNode::PartNode::ExceptionalParam8::Index_ChangeExecute,
              true);
}

// Parameters are addressed by block, parameter and part. This block with kVoiceFlag holds one edit
// flag for each part.
constexpr short kEditFlag = 215;
constexpr short kVoiceFlag = 4;
constexpr short kEditorState = 216;
// Value 0 is voice mode. The suite writes 5 for multi mode, though changeMode takes other non-zero
// values as multi too.
constexpr short kModeParam = 1;
// The tests write 2 to be online and 0 to be offline.
constexpr short kOnlineParam = 3;
// Parameters 1, 2 and 3 of this block are a part's bank MSB, bank LSB and program; voice 63/0/9 is
// stored as 63, 0 and 9.
constexpr short kMultiPartVoice = 45;

// One object, port and preference store serve every test of the suite, so a test that changes
// lasting state must put it back or rely on SetUp to do so.
class ModeSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_object = new ModeTestObject();
        if (VornQObject_tollan* c = s_object->companion()) c->stopThreads();
        // Ties the object to the recording port and the test preferences, which have to outlive
        // it; both are static members, so they do.
        s_object->MAPI_associate(&s_proxy, &s_prefs, 1, nullptr);
        // Voices from the content, as an instrument has them (offline: the model loads
        // them), each written whole once: a voice the model built itself keeps zeros
        // in the element slots it does not use, which a whole write fills.
        for (int p = 0; p < 16; ++p) {
            // Part p gets program p of bank 63/0, so the sixteen parts start with sixteen
            // different programs.
            s_object->MAPI_voiceChange(p, 63, 0, unsigned(p), false, false);
            QByteArray voice;
            s_object->MAPI_getVoiceParam(voice, p);
            s_object->MAPI_setVoiceParam(voice, p);
        }
    }
    static void TearDownTestSuite() {
        s_object->Release();
        s_object = nullptr;
    }
    // Brings the shared object back to multi mode, offline, with nothing put aside and nothing
    // recorded, whatever the test before left behind, including one that stopped at a failed
    // assertion.
    void SetUp() override {
        ModeTestObject& o = object();
        o.withPrefs = true;
        // Preference 0 is the device number that goes into the low half of a message's third byte:
        // 5 turns 0x10 into 0x15.
        s_prefs.setValue(0, 0);
        s_prefs.setValue(521, 0);
        o.write(kEditorState, kOnlineParam, 0, 0);
        if (o.MAPI_isVoiceMode()) {
            o.write(kEditorState, kModeParam, 0, 5);
            o.changeMode(5);
        }
        o.write(kEditorState, kModeParam, 0, 5);
        // Must come after the return to multi mode, because changeMode itself puts the mode it
        // leaves aside and would fill the buffers again.
        o.clearAllModeParamBuffer();
        o.MAPI_setStopSendMidi(false);
        o.MAPI_lockMenuBarReset();
        o.duringWait = nullptr;
        o.slices = 0;
        o.calls.clear();
        // Last, as the steps above may themselves write to the port or record calls.
        s_proxy.written.clear();
    }
    void TearDown() override {
        // No part is left waiting for a confirmation: its edits would not mark it.
        for (int p = 0; p < 16; ++p)
            if (object().isVoiceChangePending(p)) confirmVoiceChange(object(), p);
        // The preferences come back and the callback goes before the next test; a callback left
        // behind would refer to locals of a test that has ended.
        object().withPrefs = true;
        object().duringWait = nullptr;
        object().write(kEditorState, kOnlineParam, 0, 0);
    }
    static ModeTestObject& object() { return *s_object; }
    static std::vector<ModeBytes>& sent() { return s_proxy.written; }
    static void goOnline() { object().write(kEditorState, kOnlineParam, 0, 2); }
    // Puts one record on the undo stack. Its content is never replayed here, only counted, so any
    // bytes will do.
    static void pushAnyUndoRecord() {
        auto* record = new QBuffer;
        record->setData(QByteArray("any record"));
        object().pushUndoObject(record, true, true, false);
    }

    static inline ModeTestObject* s_object = nullptr;
    static inline ModeRecordingProxy s_proxy;
    static inline companion_test::CompanionPrefs s_prefs;
};

// The data a mode switch has to preserve, as byte images, so that two states can be compared whole
// instead of parameter by parameter.
struct ModeImages {
    QByteArray multi;
    QByteArray arpeggio;
    std::array<QByteArray, 16> voices;
    std::array<int, 16> voiceFlags{};
};

// Uses EXPECT and not ASSERT because a function that returns a value cannot contain a fatal
// assertion. A failed read is reported and leaves an empty or partial image for the comparison.
ModeImages takeImages(ModeTestObject& o) {
    ModeImages images;
    EXPECT_EQ(o.MAPI_getMultiParam(images.multi), S_OK);
    EXPECT_EQ(o.MAPI_getArpeggioParam(images.arpeggio), S_OK);
    for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(o.MAPI_getVoiceParam(images.voices[p], p), S_OK);
        images.voiceFlags[p] = o.read(kEditFlag, kVoiceFlag, short(p));
    }
    return images;
}

// ---- the mode switch ---------------------------------------------------------------------------

TEST_F(ModeSuite, MultiToVoiceToMultiRestoresEveryBlockAndVoiceFlagAndEmptiesTheUndoHistory) {
    ModeTestObject& o = object();
    // Sixteen voices, each with an edit of its own, and a pattern of edit flags.
    for (short p = 0; p < 16; ++p) {
        // The part number as seed spreads the edits, so a restore that mixed up two parts would
        // show in the images.
        ASSERT_EQ(o.write(63, 3, p, o.otherValue(63, 3, p, p)), S_OK);
        ASSERT_EQ(o.write(47, 18, p, o.otherValue(47, 18, p, 40 + p)), S_OK);
    }
    // Written after the edits, since an edit marks its part and would overwrite the pattern. Parts
    // 0, 3, 6, 9, 12 and 15 end at 1, the others at 0.
    for (short p = 0; p < 16; ++p)
        ASSERT_EQ(o.write(kEditFlag, kVoiceFlag, p, p % 3 == 0 ? 1 : 0), S_OK);
    ModeImages const before = takeImages(o);
    pushAnyUndoRecord();
    ASSERT_EQ(o.undoStackSize(), 1);

    // Records each modeChanging signal: true when a switch begins and false when it ends, so the
    // two switches below must give four.
    companion_test::SignalRecord<bool> changing(o.companion(), &VornQObject_tollan::modeChanging);
    ASSERT_EQ(o.changeMode(0), 1);
    EXPECT_TRUE(o.MAPI_isVoiceMode());
    // The multi mode is put aside whole.
    EXPECT_TRUE(o.MAPI_isSavedParam());
    // The set put aside can be read while voice mode is active; part 9 stands for the sixteen.
    QByteArray kept;
    ASSERT_EQ(o.MAPI_getSavedVoiceParam(kept, 9), S_OK);
    EXPECT_EQ(kept, before.voices[9]);
    EXPECT_EQ(o.undoStackSize(), 0);

    // Edits in voice mode stay with voice mode.
    ASSERT_EQ(o.write(63, 3, 0, o.otherValue(63, 3, 0, 7)), S_OK);
    // Flips part 0's flag against its multi mode value, here from 1 to 0, so a switch back that
    // failed to restore the flag would be seen.
    ASSERT_EQ(o.write(kEditFlag, kVoiceFlag, 0, before.voiceFlags[0] ? 0 : 1), S_OK);
    // A second record, so that the way back is shown to empty the history as well and not merely
    // to find it empty.
    pushAnyUndoRecord();

    ASSERT_EQ(o.changeMode(5), 1);
    EXPECT_FALSE(o.MAPI_isVoiceMode());
    ModeImages const after = takeImages(o);
    EXPECT_EQ(after.multi, before.multi);
    EXPECT_EQ(after.arpeggio, before.arpeggio);
    for (int p = 0; p < 16; ++p) {
        EXPECT_EQ(after.voices[p], before.voices[p]) << "part " << p;
        EXPECT_EQ(after.voiceFlags[p], before.voiceFlags[p]) << "part " << p;
    }
    EXPECT_EQ(o.undoStackSize(), 0);
    EXPECT_EQ(o.redoStackSize(), 0);
    // Now the voice mode is the one put aside.
    EXPECT_TRUE(o.MAPI_isSavedParam());

    // Each switch was announced and its end told; nothing was left stopped or suspended.
    ASSERT_EQ(changing.count(), 4);
    EXPECT_EQ(std::get<0>(changing.at(0)), true);
    EXPECT_EQ(std::get<0>(changing.at(1)), false);
    EXPECT_FALSE(o.isStopSend());
    EXPECT_TRUE(o.MAPI_isUpdatesEnabled());
    // The test stays offline, so neither the edits nor the restored blocks may reach the port.
    EXPECT_TRUE(sent().empty());
}

// The same promise in the other direction: the voice mode put aside on leaving comes back on the
// next visit.
TEST_F(ModeSuite, VoiceToMultiToVoiceBringsBackTheKeptVoiceAndItsFlag) {
    ModeTestObject& o = object();
    ASSERT_EQ(o.changeMode(0), 1);
    ASSERT_EQ(o.write(63, 3, 0, o.otherValue(63, 3, 0, 11)), S_OK);
    ASSERT_EQ(o.write(kEditFlag, kVoiceFlag, 0, 1), S_OK);
    QByteArray voice, multi, arpeggio;
    ASSERT_EQ(o.MAPI_getVoiceParam(voice, 0), S_OK);
    ASSERT_EQ(o.MAPI_getMultiParam(multi), S_OK);
    ASSERT_EQ(o.MAPI_getArpeggioParam(arpeggio), S_OK);
    ASSERT_EQ(o.changeMode(5), 1);
    EXPECT_TRUE(o.MAPI_isSavedParam());
    // Part 0's voice and flag are changed in multi mode, so the values checked below can only come
    // from the kept voice mode.
    ASSERT_EQ(o.write(63, 3, 0, o.otherValue(63, 3, 0, 12)), S_OK);
    ASSERT_EQ(o.write(kEditFlag, kVoiceFlag, 0, 0), S_OK);

    ASSERT_EQ(o.changeMode(0), 1);
    QByteArray back;
    ASSERT_EQ(o.MAPI_getVoiceParam(back, 0), S_OK);
    EXPECT_EQ(back, voice);
    ASSERT_EQ(o.MAPI_getMultiParam(back), S_OK);
    EXPECT_EQ(back, multi);
    ASSERT_EQ(o.MAPI_getArpeggioParam(back), S_OK);
    EXPECT_EQ(back, arpeggio);
    EXPECT_EQ(o.read(kEditFlag, kVoiceFlag, 0), 1);
}

TEST_F(ModeSuite, TheFirstSwitchIntoVoiceModeSelectsVoice63_0_0OnPart0AndWaitsNoLongerThan5000Ms) {
    ModeTestObject& o = object();
    // Starts part 0 on 0/1/9, which differs from 63/0/0 in all three numbers, so each check below
    // proves a write.
    ASSERT_EQ(o.write(kMultiPartVoice, 1, 0, 0), S_OK);
    ASSERT_EQ(o.write(kMultiPartVoice, 2, 0, 1), S_OK);
    ASSERT_EQ(o.write(kMultiPartVoice, 3, 0, 9), S_OK);
    qint64 const start = o.clock;
    ASSERT_EQ(o.changeMode(0), 1);
    EXPECT_EQ(o.read(kMultiPartVoice, 1, 0), 63);
    EXPECT_EQ(o.read(kMultiPartVoice, 2, 0), 0);
    EXPECT_EQ(o.read(kMultiPartVoice, 3, 0), 0);
    // The limit and the slice count say the same thing twice: fifty slices of 100 ms are 5000 ms.
    EXPECT_LE(o.clock - start, VornIMemAPI_tollan::kVoiceChangeWaitMs);
    EXPECT_LE(o.slices, 50);
    // Sending is stopped throughout the switch: the selection went into the model only.
    EXPECT_TRUE(sent().empty());
    // A fresh voice mode has no edits.
    EXPECT_EQ(o.read(kEditFlag, kVoiceFlag, 0), 0);
}

// A change to the mode already set returns before any work: no set is put aside, and the undo
// history, which a real switch empties, stays.
TEST_F(ModeSuite, AChangeToTheCurrentModeAnswers1AndChangesNothing) {
    ModeTestObject& o = object();
    QByteArray voice;
    ASSERT_EQ(o.MAPI_getVoiceParam(voice, 3), S_OK);
    pushAnyUndoRecord();
    // 3 and 6 count as multi mode as well, because any value but 0 does; from multi mode none of
    // the three is a change.
    for (int mode : {5, 3, 6}) {
        EXPECT_EQ(o.changeMode(mode), 1) << mode;
        EXPECT_FALSE(o.MAPI_isVoiceMode());
    }
    EXPECT_EQ(o.undoStackSize(), 1);
    EXPECT_FALSE(o.MAPI_isSavedParam());
    QByteArray same;
    ASSERT_EQ(o.MAPI_getVoiceParam(same, 3), S_OK);
    EXPECT_EQ(same, voice);

    ASSERT_EQ(o.changeMode(0), 1);
    // The switch just made emptied the history, so this record is the one counted after the
    // repeated changeMode(0).
    pushAnyUndoRecord();
    EXPECT_EQ(o.changeMode(0), 1);
    EXPECT_TRUE(o.MAPI_isVoiceMode());
    EXPECT_EQ(o.undoStackSize(), 1);
}

TEST_F(ModeSuite, ClearingTheKeptSetsMakesTheNextMultiModeAFreshOne) {
    ModeTestObject& o = object();
    // All flags are set so that a restored multi mode would show ones; a fresh one shows zeros.
    for (short p = 0; p < 16; ++p)
        ASSERT_EQ(o.write(kEditFlag, kVoiceFlag, p, 1), S_OK);
    ASSERT_EQ(o.changeMode(0), 1);
    ASSERT_TRUE(o.MAPI_isSavedParam());
    o.clearAllModeParamBuffer();
    EXPECT_FALSE(o.MAPI_isSavedParam());
    QByteArray image;
    // With the buffers cleared there is no image to hand out, and the query fails instead of
    // answering with an empty success.
    EXPECT_EQ(o.MAPI_getSavedMultiParam(image), E_FAIL);
    ASSERT_EQ(o.changeMode(5), 1);
    for (short p = 0; p < 16; ++p)
        EXPECT_EQ(o.read(kEditFlag, kVoiceFlag, p), 0) << "part " << p;
}

TEST_F(ModeSuite, TheCompanionSwitchesOnAModeWriteAndOnlineSendsTheModeAndOpensTheSyncDialog) {
    ModeTestObject& o = object();
    // Device number 2 makes the third byte of the expected message 0x12.
    s_prefs.setValue(0, 2);
    goOnline();
    // Drops what going online itself may have sent.
    sent().clear();
    ASSERT_EQ(o.write(kEditorState, kModeParam, 0, 0), S_OK);
    // The write only stores the mode value; the companion carries out the switch afterwards, so
    // the test has to wait for it.
    ASSERT_TRUE(companion_test::waitUntil([&] { return o.MAPI_isVoiceMode(); }));
    ModeBytes const modeMessage{0xF0, 0x43, 0x12, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0x00, 0xF7};
    // Looks at the last message only, so others may go out ahead of the mode message.
    ASSERT_TRUE(companion_test::waitUntil([&] { return !sent().empty() && sent().back() == modeMessage; }));
    // The order matters: the dialog is first allowed again and then opened.
    EXPECT_EQ(o.calls, (std::vector<std::string>{"preventOpenSyncDialog(0)", "openSyncDialog(00)"}));
}

// ---- the mode message and the preferences ---------------------------------------------------

TEST_F(ModeSuite, TheModeMessageCarriesKModeAndTheDeviceNumber) {
    ModeTestObject& o = object();
    s_prefs.setValue(0, 5);
    ASSERT_EQ(o.MAPI_sendModeChange(), S_OK);
    ASSERT_EQ(sent().size(), 1u);
    // The mode is the ninth byte, here 5 for multi mode.
    EXPECT_EQ(sent()[0], (ModeBytes{0xF0, 0x43, 0x15, 0x7F, 0x03, 0x0A, 0x00, 0x01, 0x05, 0xF7}));
    // Without preferences there is no device number to put into the message, so the call fails and
    // nothing is added to the port.
    o.withPrefs = false;
    EXPECT_EQ(o.MAPI_sendModeChange(), E_FAIL);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(ModeSuite, ThePreferenceChoosesTheStartingMode) {
    ModeTestObject& o = object();
    // Preference 567 is not the mode value itself: 0 selects mode 0 and 1 selects mode 5.
    s_prefs.setValue(567, 0);
    ASSERT_EQ(o.MAPI_setModeFromPreferences(), S_OK);
    EXPECT_TRUE(o.MAPI_isVoiceMode());
    EXPECT_EQ(o.read(kEditorState, kModeParam, 0), 0);
    s_prefs.setValue(567, 1);
    ASSERT_EQ(o.MAPI_setModeFromPreferences(), S_OK);
    EXPECT_FALSE(o.MAPI_isVoiceMode());
    EXPECT_EQ(o.read(kEditorState, kModeParam, 0), 5);
    // Already there: nothing to do.
    EXPECT_EQ(o.MAPI_setModeFromPreferences(), S_OK);
    o.withPrefs = false;
    EXPECT_EQ(o.MAPI_setModeFromPreferences(), E_FAIL);
}

TEST_F(ModeSuite, TheUserInterfaceModesComeFromTheirPreferences) {
    ModeTestObject& o = object();
    struct Row {
        int key;
        int value;
        std::function<int()> query;
        int expected;
    };
    // The guide mode is reduced to 0 or 1, so a stored 7 is answered as 1; the other three queries
    // hand back the stored number.
    std::vector<Row> const rows{
        {520, 0, [&] { return o.MAPI_guideMode(); }, 0},  {520, 7, [&] { return o.MAPI_guideMode(); }, 1},
        {517, 2, [&] { return o.MAPI_knobMode(); }, 2},   {518, 0, [&] { return o.MAPI_sliderMode(); }, 0},
        {518, 3, [&] { return o.MAPI_sliderMode(); }, 3}, {540, 1, [&] { return o.MAPI_incDecMode(); }, 1},
    };
    for (const Row& row : rows) {
        s_prefs.setValue(row.key, row.value);
        EXPECT_EQ(row.query(), row.expected) << "preference " << row.key << " = " << row.value;
    }
    // The stored values are now 7, 2, 3 and 1, so the zeros expected below cannot come from the
    // store.
    o.withPrefs = false;
    for (const Row& row : rows)
        EXPECT_EQ(row.query(), 0) << "preference " << row.key << " without a store";
}

// ---- programs ---------------------------------------------------------------------------------

TEST_F(ModeSuite, AVoiceChangeOnlineAsksTheInstrumentAndLeavesTheModelAlone) {
    ModeTestObject& o = object();
    s_prefs.setValue(0, 1);
    // The bank MSB is set to 0 beforehand, so the 63 that is asked for would be visible if the
    // call wrote it into the model.
    ASSERT_EQ(o.write(kMultiPartVoice, 1, 4, 0), S_OK);
    goOnline();
    sent().clear();
    ASSERT_EQ(o.MAPI_voiceChange(4, 63, 8, 17, false, false), S_OK);
    ASSERT_EQ(sent().size(), 3u);
    // One message per number: 63, 8 and 17 are 0x3F, 0x08 and 0x11, sent to addresses 1, 2 and 3
    // of part 4. The third byte 0x41 holds the device number 1.
    EXPECT_EQ(sent()[0], (ModeBytes{0xF0, 0x43, 0x41, 0x7F, 0x03, 0x37, 0x04, 0x01, 0x3F, 0xF7}));
    EXPECT_EQ(sent()[1], (ModeBytes{0xF0, 0x43, 0x41, 0x7F, 0x03, 0x37, 0x04, 0x02, 0x08, 0xF7}));
    EXPECT_EQ(sent()[2], (ModeBytes{0xF0, 0x43, 0x41, 0x7F, 0x03, 0x37, 0x04, 0x03, 0x11, 0xF7}));
    EXPECT_EQ(o.read(kMultiPartVoice, 1, 4), 0);
    // The part counts as waiting for its confirmation even though the call was told not to wait.
    EXPECT_TRUE(o.isVoiceChangePending(4));

    // In voice mode the voice part's addresses.
    sent().clear();
    // Sets the flag alone, without a mode switch. It is taken back before the next fatal
    // assertion, so a failure there cannot leave the shared object in voice mode.
    o.setVoiceModeFlag(true);
    EXPECT_EQ(o.MAPI_voiceChange(0, 1, 2, 3, false, false), S_OK);
    o.setVoiceModeFlag(false);
    ASSERT_EQ(sent().size(), 3u);
    EXPECT_EQ(sent()[0], (ModeBytes{0xF0, 0x43, 0x41, 0x7F, 0x03, 0x65, 0x00, 0x00, 0x01, 0xF7}));
    EXPECT_EQ(sent()[1], (ModeBytes{0xF0, 0x43, 0x41, 0x7F, 0x03, 0x65, 0x00, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(sent()[2], (ModeBytes{0xF0, 0x43, 0x41, 0x7F, 0x03, 0x65, 0x00, 0x02, 0x03, 0xF7}));
}

TEST_F(ModeSuite, AVoiceChangeOfflineOrStoppedWritesTheModelAndForcedAlsoSends) {
    ModeTestObject& o = object();
    struct Row {
        const char* name;
        bool online;
        bool stopped;
        bool force;
        std::size_t messages;
        bool model;
    };
    Row const rows[] = {
        {"offline", false, false, false, 0, true},
        {"online, sending stopped", true, true, false, 0, true},
        {"offline, forced", false, false, true, 3, true},
        {"online, forced", true, false, true, 3, false},
    };
    // Raised before each use, so the rows ask for programs 21 to 24 and no row can pass on the
    // value of an earlier one.
    int program = 20;
    for (const Row& row : rows) {
        o.write(kEditorState, kOnlineParam, 0, row.online ? 2 : 0);
        // Stopped sending lets nothing out, forced or not: the forced rows send.
        o.MAPI_setStopSendMidi(row.stopped);
        sent().clear();
        ++program;
        ASSERT_EQ(o.write(kMultiPartVoice, 3, 6, 0), S_OK);
        ASSERT_EQ(o.write(kMultiPartVoice, 1, 6, 0), S_OK);
        // The two resets above may have been sent in the online rows and must not be counted as
        // part of the voice change.
        sent().clear();
        HRESULT const r = o.MAPI_voiceChange(6, 63, 0, unsigned(program), false, row.force);
        o.MAPI_setStopSendMidi(false);
        EXPECT_EQ(r, S_OK) << row.name;
        // Counts only the messages shaped like a voice request for part 6 from device number 0, so
        // other traffic does not disturb the count.
        std::size_t requests = 0;
        for (const ModeBytes& m : sent())
            if (m.size() == 10 && m[2] == 0x40 && m[5] == 0x37 && m[6] == 0x06) ++requests;
        EXPECT_EQ(requests, row.messages) << row.name;
        EXPECT_EQ(o.read(kMultiPartVoice, 3, 6), row.model ? program : 0) << row.name;
        EXPECT_EQ(o.read(kMultiPartVoice, 1, 6), row.model ? 63 : 0) << row.name;
    }
}

TEST_F(ModeSuite, AVoiceChangeThatMustSendFailsWithoutPreferencesAndWaitsForNothing) {
    ModeTestObject& o = object();
    goOnline();
    o.withPrefs = false;
    sent().clear();
    // The failure comes before the wait starts: no slice passes and the part is not left pending.
    EXPECT_EQ(o.MAPI_voiceChange(2, 63, 0, 1, true, false), E_FAIL);
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(o.isVoiceChangePending(2));
    EXPECT_EQ(o.slices, 0);
    EXPECT_EQ(o.MAPI_voiceChange(16, 63, 0, 1, false, true), E_FAIL);
    EXPECT_EQ(o.MAPI_voiceChange(-1, 63, 0, 1, false, true), E_FAIL);
}

TEST_F(ModeSuite, TheVoiceChangeWaitEndsAtTheConfirmationOrAfter5000Ms) {
    ModeTestObject& o = object();
    goOnline();
    // The instrument stays silent: fifty slices of 100 ms, then the call returns.
    qint64 start = o.clock;
    // On a timeout the call still answers S_OK; the sign that no confirmation came is that the
    // part stays pending.
    EXPECT_EQ(o.MAPI_voiceChange(5, 63, 0, 4, true, false), S_OK);
    EXPECT_EQ(o.slices, 50);
    EXPECT_EQ(o.clock - start, 5000);
    EXPECT_TRUE(o.isVoiceChangePending(5));

    // The instrument confirms during the third slice.
    o.slices = 0;
    start = o.clock;
    // The clock has already moved when the callback runs, so confirming in slice 3 costs 300 ms
    // and the wait ends without a fourth slice.
    o.duringWait = [&](int part) {
        if (o.slices == 3) confirmVoiceChange(o, part);
    };
    EXPECT_EQ(o.MAPI_voiceChange(5, 63, 0, 5, true, false), S_OK);
    EXPECT_EQ(o.slices, 3);
    EXPECT_EQ(o.clock - start, 300);
    EXPECT_FALSE(o.isVoiceChangePending(5));
}

// While the editor waits for the instrument the pointer says so, on every way out
// of the wait; nothing the instrument did not confirm reaches the part.
TEST_F(ModeSuite, WhileTheVoiceChangeWaitsThePointerShowsBusyUntilTheWaitEnds) {
    ModeTestObject& o = object();
    goOnline();
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // 2 confirms during the second slice. 0 never matches, as the count is at least 1 in the
    // callback, so that round runs into the timeout after fifty slices.
    for (int confirmAt : {2, 0}) {
        SCOPED_TRACE(confirmAt);
        std::vector<int> shapes;
        o.slices = 0;
        o.duringWait = [&](int part) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            // The shape is taken before the confirmation, so the last slice is covered too; -1
            // stands for no override cursor and fails the check below.
            shapes.push_back(cursor ? int(cursor->shape()) : -1);
            if (o.slices == confirmAt) confirmVoiceChange(o, part);
        };
        // Asking for the program after the current one makes sure a wrongly applied change would
        // be visible.
        int const program = o.read(kMultiPartVoice, 3, 4);
        EXPECT_EQ(o.MAPI_voiceChange(4, 63, 0, program + 1, true, false), S_OK);
        ASSERT_EQ(shapes.size(), confirmAt ? std::size_t(confirmAt) : std::size_t(50));
        EXPECT_TRUE(std::all_of(shapes.begin(), shapes.end(), [](int s) { return s == int(Qt::WaitCursor); }));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        if (!confirmAt) {
            EXPECT_EQ(o.read(kMultiPartVoice, 3, 4), program) << "no answer: the part keeps its voice";
        }
    }
    o.duringWait = nullptr;
}

// Unconfirmed, the part's voice is asked of the instrument, whose answer the part
// then shows; a confirmed change asks nothing more.
TEST_F(ModeSuite, AnUnconfirmedVoiceChangeAsksTheInstrumentForThePartsVoice) {
    ModeTestObject& o = object();
    s_prefs.setValue(0, 2);
    goOnline();
    sent().clear();
    EXPECT_EQ(o.MAPI_voiceChange(6, 63, 0, 9, true, false), S_OK);
    // Three messages ask for the change and three more, after the timeout, ask for the part's
    // current voice.
    ASSERT_EQ(sent().size(), 6u);
    // The requests for a value have 0x30 plus the device number as third byte and end after the
    // address, with no data byte.
    EXPECT_EQ(sent()[3], (ModeBytes{0xF0, 0x43, 0x32, 0x7F, 0x03, 0x37, 0x06, 0x01, 0xF7}));
    EXPECT_EQ(sent()[4], (ModeBytes{0xF0, 0x43, 0x32, 0x7F, 0x03, 0x37, 0x06, 0x02, 0xF7}));
    EXPECT_EQ(sent()[5], (ModeBytes{0xF0, 0x43, 0x32, 0x7F, 0x03, 0x37, 0x06, 0x03, 0xF7}));

    sent().clear();
    o.duringWait = [&](int part) { confirmVoiceChange(o, part); };
    EXPECT_EQ(o.MAPI_voiceChange(6, 63, 0, 10, true, false), S_OK);
    EXPECT_EQ(sent().size(), 3u);
    // Without waiting there is nothing to miss.
    o.duringWait = nullptr;
    sent().clear();
    EXPECT_EQ(o.MAPI_voiceChange(6, 63, 0, 11, false, false), S_OK);
    EXPECT_EQ(sent().size(), 3u);
    // This call left the part pending, so it is confirmed here by hand.
    confirmVoiceChange(o, 6);
}

TEST_F(ModeSuite, AReceivedProgramChangeGoesThroughUnlessTheArpeggioJustChoseTheVoice) {
    ModeTestObject& o = object();
    // Without a mark the question is answered yes, and asking does not create one.
    EXPECT_TRUE(o.voiceChangeTime(7).isNull());
    EXPECT_TRUE(o.isExecuteVoiceChange(7));
    EXPECT_TRUE(o.voiceChangeTime(7).isNull());

    // The arpeggio of part 7 chooses its voice: the part's mark is set now.
    ASSERT_EQ(o.write(47, 20, 7, 1), S_OK);
    ASSERT_EQ(o.write(55, 1, 0, 0), S_OK);
    // Index 0 goes with slot 1, as the slot is the index plus one, so the type written next is the
    // one in use.
    ASSERT_EQ(o.write(51, 7, 0, 0), S_OK);
    ASSERT_EQ(o.write(54, 1, 7, o.otherValue(54, 1, 7, 100)), S_OK);
    ASSERT_FALSE(o.voiceChangeTime(7).isNull());
    // The mark makes the answer no exactly once; a second program change is let through again.
    EXPECT_FALSE(o.isExecuteVoiceChange(7));
    // The mark is used up by the question.
    EXPECT_TRUE(o.voiceChangeTime(7).isNull());
    EXPECT_TRUE(o.isExecuteVoiceChange(7));
    ASSERT_EQ(o.write(47, 20, 7, 0), S_OK);
}

// The arpeggio select and an assignable knob on one control number (a user can
// set both so): the voice an arpeggio type chooses brings its knob value, the
// knob's control change selects another arpeggio, whose type would choose a
// voice again, and so on for as long as every slot has a type.
TEST_F(ModeSuite, AnArpeggioSelectOnTheKnobsControlNumberChoosesAVoiceOncePerChange) {
    ModeTestObject& o = object();
    ASSERT_EQ(o.changeMode(0), 1);
    goOnline();
    int const selectNumber = o.read(1, 12, 0); // kArp1to5SelectControlNumber
    int const knobNumber = o.read(1, 17, 0);   // kAssign1ControlNumber
    int const index = o.read(51, 7, 0);
    // Six entries so that slots 1 to 5 can index it directly; entry 0 is unused.
    std::array<int, 6> types{};
    for (short slot = 1; slot <= 5; ++slot)
        types[slot] = o.read(54, slot, 0);
    o.leafDepthExceeded = false;

    ASSERT_EQ(o.write(1, 12, 0, 20), S_OK);
    ASSERT_EQ(o.write(1, 17, 0, 20), S_OK);
    ASSERT_EQ(o.write(47, 20, 0, 1), S_OK); // kArpTypeToVoiceSwitch
    // Writing 1 and then 0 makes sure the index really changes on its way to slot 1, whatever it
    // was before.
    ASSERT_EQ(o.write(51, 7, 0, 1), S_OK);  // kIndex
    ASSERT_EQ(o.write(51, 7, 0, 0), S_OK);
    // The last of these gives every slot a type: the one that closed the circle.
    for (short slot = 2; slot <= 5; ++slot)
        ASSERT_EQ(o.write(54, slot, 0, 100), S_OK) << "slot " << slot;
    EXPECT_FALSE(o.leafDepthExceeded);
    // Type 100's voice, sent nowhere, and the link is there for the next change.
    EXPECT_EQ(o.read(kMultiPartVoice, 1, 0), 63);
    // Type 100 brings voice 63/1/100, bank and program together.
    EXPECT_EQ(o.read(kMultiPartVoice, 2, 0), 1);
    EXPECT_EQ(o.read(kMultiPartVoice, 3, 0), 100);
    EXPECT_FALSE(o.isStopSend());
    EXPECT_TRUE(o.arpeggioLink());

    // A select the user changes, now that every slot has a type, ends as well,
    // and the next type still chooses its voice.
    int const selected = o.read(51, 7, 0);
    // Moving on by two of five always gives another index: 4 becomes 1.
    ASSERT_EQ(o.write(51, 7, 0, (selected + 2) % 5), S_OK);
    EXPECT_FALSE(o.leafDepthExceeded);
    EXPECT_TRUE(o.arpeggioLink());
    // The index is read again instead of computed, because the linked knob may have moved it since
    // the write.
    short const slot = short(o.read(51, 7, 0) + 1);
    ASSERT_EQ(o.write(54, slot, 0, 6631), S_OK); // voice 63/0/1
    EXPECT_FALSE(o.leafDepthExceeded);
    EXPECT_EQ(o.read(kMultiPartVoice, 2, 0), 0);
    EXPECT_EQ(o.read(kMultiPartVoice, 3, 0), 0);

    // The switch goes off first, so that putting the old types back chooses no voices.
    ASSERT_EQ(o.write(47, 20, 0, 0), S_OK);
    ASSERT_EQ(o.write(1, 12, 0, selectNumber), S_OK);
    ASSERT_EQ(o.write(1, 17, 0, knobNumber), S_OK);
    for (short s = 1; s <= 5; ++s)
        ASSERT_EQ(o.write(54, s, 0, types[s]), S_OK);
    ASSERT_EQ(o.write(51, 7, 0, index), S_OK);
    o.leafDepthExceeded = false;
}

TEST_F(ModeSuite, AnArpeggioChangeOnlineIsARequestToItsAddressAndOfflineAModelWrite) {
    ModeTestObject& o = object();
    s_prefs.setValue(0, 4);
    goOnline();
    sent().clear();
    ASSERT_EQ(o.MAPI_arpeggioChange(2, 1, 300), S_OK);
    ASSERT_EQ(sent().size(), 1u);
    // The type is sent as two seven-bit bytes: 300 is 2 times 128 plus 44, so 0x02 and 0x2C.
    EXPECT_EQ(sent()[0], (ModeBytes{0xF0, 0x43, 0x44, 0x7F, 0x03, 0x38, 0x02, 0x3A, 0x02, 0x2C, 0xF7}));

    // Voice mode: the normal voice's or the drum voice's arpeggio.
    o.setVoiceModeFlag(true);
    int const type = o.read(58, 2, 0);
    sent().clear();
    EXPECT_EQ(o.MAPI_arpeggioChange(0, 4, 0x81), S_OK);
    o.setVoiceModeFlag(false);
    ASSERT_EQ(sent().size(), 1u);
    // The address depends on the value read above: 0x40 when it is 0, otherwise 0x46. The type
    // 0x81 splits into 0x01 and 0x01.
    UINT8 const high = type != 0 ? 0x46 : 0x40;
    EXPECT_EQ(sent()[0], (ModeBytes{0xF0, 0x43, 0x44, 0x7F, 0x03, high, 0x30, 0x4D, 0x01, 0x01, 0xF7}));

    // The slot runs from 0 to 4 and the part from 0 to 15; one step beyond either is refused.
    EXPECT_EQ(o.MAPI_arpeggioChange(2, 5, 300), E_FAIL);
    EXPECT_EQ(o.MAPI_arpeggioChange(16, 1, 300), E_FAIL);
    o.withPrefs = false;
    EXPECT_EQ(o.MAPI_arpeggioChange(2, 1, 300), E_FAIL);
    o.withPrefs = true;

    // Offline the type goes into the part's assign-type parameter.
    o.write(kEditorState, kOnlineParam, 0, 0);
    sent().clear();
    // The call counts slots from 0 and the parameter from 1, so slot 1 of part 2 is read and
    // written as parameter 2.
    int const value = o.otherValue(54, 2, 2, 300);
    EXPECT_EQ(o.MAPI_arpeggioChange(2, 1, unsigned(value)), S_OK);
    EXPECT_EQ(o.read(54, 2, 2), value);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(o.MAPI_arpeggioChange(2, 5, 300), E_FAIL);
}

TEST_F(ModeSuite, AMultiChangeReflectsThePresetOfItsBank) {
    ModeTestObject& o = object();
    VornAssistant_tollan* assistant = o.vornAssistant();
    ASSERT_NE(assistant, nullptr);
    struct Row {
        unsigned bank;
        unsigned number;
        UINT16 preset;
    };
    // The preset is the bank times 128 plus the number: bank 2, number 5 is 261.
    for (Row const row : {Row{0, 5, 5}, Row{1, 5, 133}, Row{2, 5, 261}}) {
        ASSERT_EQ(o.MAPI_multiChange(row.bank, row.number), S_OK) << row.preset;
        QByteArray viaChange;
        ASSERT_EQ(o.MAPI_getMultiParam(viaChange), S_OK);
        // Another preset first, so the comparison cannot pass by standing still.
        ASSERT_TRUE(assistant->reflectPresetMulti(UINT16(row.preset + 1), false));
        QByteArray other;
        ASSERT_EQ(o.MAPI_getMultiParam(other), S_OK);
        // Proves that the neighbouring preset really replaced the multi, so the last comparison
        // measures a fresh load.
        ASSERT_NE(other, viaChange) << row.preset;
        ASSERT_TRUE(assistant->reflectPresetMulti(row.preset, false));
        QByteArray direct;
        ASSERT_EQ(o.MAPI_getMultiParam(direct), S_OK);
        EXPECT_EQ(direct, viaChange) << row.preset;
    }
    // Banks end at 2 and numbers at 127.
    EXPECT_EQ(o.MAPI_multiChange(3, 0), E_FAIL);
    EXPECT_EQ(o.MAPI_multiChange(0, 128), E_FAIL);
}

TEST_F(ModeSuite, SetupSelectionsGoOutOnlyOnline) {
    ModeTestObject& o = object();
    s_prefs.setValue(0, 9);
    // Offline the answer is 1, which is neither S_OK nor a failure code: there was simply nothing
    // to send.
    EXPECT_EQ(o.MAPI_sendQuickSetup(2), 1);
    EXPECT_EQ(o.MAPI_sendAudioSetup(2), 1);
    EXPECT_TRUE(sent().empty());
    goOnline();
    sent().clear();
    EXPECT_EQ(o.MAPI_sendQuickSetup(2), S_OK);
    EXPECT_EQ(o.MAPI_sendAudioSetup(5), S_OK);
    ASSERT_EQ(sent().size(), 2u);
    // The two setups differ in the eighth byte, 0x00 for the quick setup and 0x01 for the audio
    // setup; the selection follows it.
    EXPECT_EQ(sent()[0], (ModeBytes{0xF0, 0x43, 0x49, 0x7F, 0x03, 0x70, 0x02, 0x00, 0x02, 0xF7}));
    EXPECT_EQ(sent()[1], (ModeBytes{0xF0, 0x43, 0x49, 0x7F, 0x03, 0x70, 0x02, 0x01, 0x05, 0xF7}));
    // One data byte: nothing beyond seven bits.
    EXPECT_EQ(o.MAPI_sendQuickSetup(128), E_FAIL);
    EXPECT_EQ(o.MAPI_sendAudioSetup(-1), E_FAIL);
    o.withPrefs = false;
    EXPECT_EQ(o.MAPI_sendQuickSetup(2), E_FAIL);
    EXPECT_EQ(o.MAPI_sendAudioSetup(2), E_FAIL);
    // The four refused calls added nothing to the two messages above.
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(ModeSuite, APartWithoutAKnownBankGetsVoice63_0_0) {
    ModeTestObject& o = object();
    // Remembers the banks of all parts, so the correction of part 3 can be shown to leave the
    // other fifteen alone.
    std::array<int, 16> msb{}, lsb{};
    for (short p = 0; p < 16; ++p) {
        msb[p] = o.read(kMultiPartVoice, 1, p);
        lsb[p] = o.read(kMultiPartVoice, 2, p);
    }
    // 99/99 serves as a bank the check does not know; it then replaces bank and program together.
    ASSERT_EQ(o.write(kMultiPartVoice, 1, 3, 99), S_OK);
    ASSERT_EQ(o.write(kMultiPartVoice, 2, 3, 99), S_OK);
    o.checkSelectedBank();
    EXPECT_EQ(o.read(kMultiPartVoice, 1, 3), 63);
    EXPECT_EQ(o.read(kMultiPartVoice, 2, 3), 0);
    EXPECT_EQ(o.read(kMultiPartVoice, 3, 3), 0);
    for (short p = 0; p < 16; ++p) {
        if (p == 3) continue;
        EXPECT_EQ(o.read(kMultiPartVoice, 1, p), msb[p]) << "part " << p;
        EXPECT_EQ(o.read(kMultiPartVoice, 2, p), lsb[p]) << "part " << p;
    }
}

TEST_F(ModeSuite, TheNetworkOutputsOfEveryPart) {
    ModeTestObject& o = object();
    o.setOutputSelectVNETAll();
    // Part 0 gets 0, parts 1 to 7 get their number plus one, and parts 8 to 15 get 0.
    int const expected[16] = {0, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0};
    for (short p = 0; p < 16; ++p)
        EXPECT_EQ(o.read(47, 24, p), expected[p]) << "part " << p;
    EXPECT_EQ(o.read(48, 7, 0), 1);
    EXPECT_EQ(o.read(48, 7, 1), 1);
}

// ---- queries ------------------------------------------------------------------------------------

TEST_F(ModeSuite, TheInitialiseListIsTheAssistantsWithTrimmedNames) {
    ModeTestObject& o = object();
    // Starts with a leftover entry, so a call that added to the map instead of replacing it would
    // fail the size check.
    QMap<unsigned, QString> list{{99u, QStringLiteral("stale")}};
    ASSERT_EQ(o.MAPI_getInitializeList(list), S_OK);
    QMap<int, QString> names;
    o.vornAssistant()->getInitializeList(names);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(names.isEmpty());
    ASSERT_EQ(list.size(), names.size());
    for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
        ASSERT_TRUE(list.contains(unsigned(it.key())));
        EXPECT_EQ(list.value(unsigned(it.key())), it.value().trimmed());
    }
}

TEST_F(ModeSuite, MenuBarLocksCountAndAnUnlockAtZeroStaysAtZero) {
    ModeTestObject& o = object();
    std::vector<char> seen;
    // Declared after seen and so destroyed before it: the connections end with this object, and
    // the companion, which outlives the test, cannot call into a vector that is gone.
    QObject context;
    QObject::connect(o.companion(), &VornQObject_tollan::disableMenuBar, &context, [&] { seen.push_back('d'); });
    QObject::connect(o.companion(), &VornQObject_tollan::enableMenuBar, &context, [&] { seen.push_back('e'); });
    o.MAPI_lockMenuBar(true);
    o.MAPI_lockMenuBar(true);
    // Two locks and one unlock leave a count of 1. The signals mark only the steps from 0 to 1 and
    // back to 0, so a single 'd' has been seen so far.
    o.MAPI_lockMenuBar(false);
    EXPECT_TRUE(o.MAPI_isLockMenuBar());
    EXPECT_EQ(seen, (std::vector<char>{'d'}));
    // Drops the whole count at once and tells the unlock a single time.
    o.MAPI_lockMenuBarReset();
    EXPECT_FALSE(o.MAPI_isLockMenuBar());
    EXPECT_EQ(seen, (std::vector<char>{'d', 'e'}));

    // An unlock too many tells nothing and leaves no debt: the next lock locks.
    o.MAPI_lockMenuBar(false);
    EXPECT_FALSE(o.MAPI_isLockMenuBar());
    EXPECT_EQ(seen, (std::vector<char>{'d', 'e'}));
    // Had the surplus unlock taken the count to -1, this lock would only bring it back to 0 and no
    // 'd' would follow.
    o.MAPI_lockMenuBar(true);
    EXPECT_TRUE(o.MAPI_isLockMenuBar());
    EXPECT_EQ(seen, (std::vector<char>{'d', 'e', 'd'}));
    o.MAPI_lockMenuBar(false);
    EXPECT_FALSE(o.MAPI_isLockMenuBar());
    EXPECT_EQ(seen, (std::vector<char>{'d', 'e', 'd', 'e'}));
}

} // namespace
