// The main receive stage, fed with the instrument's messages, against the user
// interface's writes of what the same messages touch: the mark the arpeggio link
// leaves on a part when it chooses the part's voice, and whole arpeggio blocks
// pasted or read while the instrument changes a type in them. Every model access
// holds the API mutex; under the thread sanitizer build a missing lock here is a
// report, and a lost arpeggio link a failure in any build.
#include "console/EditorMidiMessages.h"
#include "console/MidiReceive.h"
#include "console/SyncManager.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "host/shell/TMIDIProxyInOut.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using ApiLockMessage = std::vector<UINT8>;

// The ports as the instrument sees them; the API mutex serialises every write.
class ApiLockProxy : public TMIDIProxyInOut {
public:
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int, const unsigned char*) override { return true; }
    QUuid currentPort(int) const override { return {}; }
    int setPorts(const QUuid[2], int) override { return 0; }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return false; }
};

// Part 6 follows its arpeggio types with voices; its first selection is active.
constexpr short kApiLockPart = 6;
constexpr short kApiLockArpTypeToVoiceSwitch[3] = {47, 20, kApiLockPart};
constexpr short kApiLockReflect[3] = {55, 1, 0};
constexpr short kApiLockArpeggioIndex[3] = {51, 7, 0};
// (54, 1, 6): part 6's first arpeggio type; the instrument reports it at 38 06 38.
constexpr short kApiLockTypeBlock = 54;
constexpr short kApiLockTypeParameter = 1;
// (45, 3, 6): part 6's program number; the instrument echoes it at 37 06 03.
constexpr short kApiLockVoiceBlock = 45;
constexpr short kApiLockProgramParameter = 3;

// A parameter change as the instrument sends it (device number 0).
ApiLockMessage apiLockChange(const VornEditorMidi_tollan::Address& address, std::vector<UINT8> const& data) {
    VornEditorMidi_tollan::CParameterChange change;
    change.initialize();
    change.setDeviceNumber(0);
    change.setAddress(address);
    for (UINT8 byte : data) change.insertData(byte);
    return ApiLockMessage(change.message(), change.message() + change.length());
}

ApiLockMessage apiLockProgramEcho(int program) {
    return apiLockChange({0x37, UINT8(kApiLockPart), 0x03}, {UINT8(program & 0x7F)});
}

ApiLockMessage apiLockTypeChange(int type) {
    return apiLockChange({0x38, UINT8(kApiLockPart), 0x38}, {UINT8((type >> 7) & 0x7F), UINT8(type & 0x7F)});
}

class ApiLockSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_channelProxy = new ApiLockProxy;
        s_editorProxy = new ApiLockProxy;
        s_prefs = new CScriptedPrefs;
        s_object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        // The test's own thread is the main receive stage.
        if (VornQObject_tollan* c = s_object->companion()) c->stopThreads();
        s_prefs->setValue(0, 0);
        s_prefs->setValue(521, 0);
        s_object->MAPI_associate(s_channelProxy, s_prefs, 0, nullptr);
        s_object->MAPI_associate(s_editorProxy, s_prefs, 1, nullptr);
    }
    static void TearDownTestSuite() {
        s_object->Release();
        s_object = nullptr;
        delete s_prefs;
        delete s_editorProxy;
        delete s_channelProxy;
    }
    void SetUp() override {
        write(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0, 2);
        ASSERT_EQ(write(kApiLockArpTypeToVoiceSwitch, 1), S_OK);
        ASSERT_EQ(write(kApiLockReflect, 0), S_OK);
        ASSERT_EQ(write(kApiLockArpeggioIndex, 0), S_OK);
        s_object->isExecuteVoiceChange(kApiLockPart);
    }
    void TearDown() override {
        write(kApiLockArpTypeToVoiceSwitch, 0);
        s_object->isExecuteVoiceChange(kApiLockPart);
        write(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0, 0);
    }

    static HRESULT write(short block, short parameter, short part, int value) {
        return s_object->MAPI_setIndParam(block, parameter, part, value, 0xFFFFFFFFu, IMemAPI::EPostAction_Default);
    }
    static HRESULT write(const short (&address)[3], int value) {
        return write(address[0], address[1], address[2], value);
    }
    static int read(short block, short parameter, short part) {
        SINT32 result = 0;
        return s_object->MAPI_getIndParam(block, parameter, part, false, &result);
    }
    static int type() { return read(kApiLockTypeBlock, kApiLockTypeParameter, kApiLockPart); }
    static HRESULT setType(int value) {
        return write(kApiLockTypeBlock, kApiLockTypeParameter, kApiLockPart, value);
    }
    static int program() { return read(kApiLockVoiceBlock, kApiLockProgramParameter, kApiLockPart); }
    // The main stage's handling of one message, as its thread does it.
    static void receive(const ApiLockMessage& message) {
        s_object->midiReceive()->receiveMessage(int(message.size()), message.data(), false);
    }
    static QByteArray arpeggioPart() {
        QByteArray image;
        EXPECT_EQ(s_object->MAPI_getArpeggioPartParam(image, kApiLockPart), S_OK);
        return image;
    }

    static inline VornIMemAPI_tollan* s_object = nullptr;
    static inline ApiLockProxy* s_channelProxy = nullptr;
    static inline ApiLockProxy* s_editorProxy = nullptr;
    static inline CScriptedPrefs* s_prefs = nullptr;
};

// The instrument echoes part 6's program number while the user interface keeps
// switching the arpeggio selection (each switch marks the part): the mark is
// asked for and cleared as one step, so afterwards it still works as made: a
// fresh mark swallows the next echo, and the echo after it goes through.
TEST_F(ApiLockSuite, ProgramEchoesAskForThePartsMarkWhileTheArpeggioLinkSetsIt) {
    ASSERT_NE(s_object->midiReceive(), nullptr);
    ASSERT_TRUE(s_object->isOnline());
    // Type 0 in both selections: a switch marks the part and chooses no voice, so
    // the user interface's writes are short and many.
    ASSERT_EQ(write(kApiLockTypeBlock, 1, kApiLockPart, 0), S_OK);
    ASSERT_EQ(write(kApiLockTypeBlock, 2, kApiLockPart, 0), S_OK);
    ASSERT_EQ(write(kApiLockArpeggioIndex, 1), S_OK);
    ASSERT_FALSE(s_object->voiceChangeTime(kApiLockPart).isNull());
    s_object->isExecuteVoiceChange(kApiLockPart);

    // The echoes carry the part's program as it is; each one that goes through
    // runs a program change in the model, so they are few, and the user interface
    // switches for as long as they arrive.
    ApiLockMessage const echo = apiLockProgramEcho(program());
    constexpr int kEchoes = 600;
    std::atomic<bool> go{false};
    std::atomic<bool> done{false};
    std::thread receiveStage([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < kEchoes; ++i) receive(echo);
        done.store(true);
    });
    int switches = 0;
    int failed = 0;
    go.store(true);
    while (!done.load())
        if (write(kApiLockArpeggioIndex, ++switches % 2) != S_OK) ++failed;
    receiveStage.join();
    EXPECT_EQ(failed, 0);
    EXPECT_GT(switches, 0);

    s_object->isExecuteVoiceChange(kApiLockPart);
    ASSERT_TRUE(s_object->voiceChangeTime(kApiLockPart).isNull());
    ASSERT_EQ(write(kApiLockArpeggioIndex, 1 - read(kApiLockArpeggioIndex[0], kApiLockArpeggioIndex[1], 0)), S_OK);
    ASSERT_FALSE(s_object->voiceChangeTime(kApiLockPart).isNull());
    int const chosen = program();
    int const echoed = chosen == 20 ? 21 : 20;
    receive(apiLockProgramEcho(echoed));
    EXPECT_EQ(program(), chosen) << "the echo of the voice the arpeggio chose went through";
    EXPECT_TRUE(s_object->voiceChangeTime(kApiLockPart).isNull());
    receive(apiLockProgramEcho(echoed));
    EXPECT_EQ(program(), echoed) << "a later program change was swallowed";
}

// The user interface pastes part 6's arpeggio block again and again (no voice
// follows a pasted type) while the instrument changes the part's first type:
// every received type still chooses the part's voice, since the link is off only
// inside the paste, which the receive stage waits for.
TEST_F(ApiLockSuite, EveryReceivedTypeChoosesAVoiceWhileArpeggioBlocksArePasted) {
    // Two pasted images that differ in the type, and two received types unlike both.
    ASSERT_EQ(setType(200), S_OK);
    QByteArray const first = arpeggioPart();
    ASSERT_EQ(setType(201), S_OK);
    QByteArray const second = arpeggioPart();
    ASSERT_NE(first, second);
    int const received[2] = {300, 301};
    s_object->isExecuteVoiceChange(kApiLockPart);

    constexpr int kRounds = 400;
    std::atomic<bool> go{false};
    std::atomic<int> unfollowed{0};
    std::thread receiveStage([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            receive(apiLockTypeChange(received[i % 2]));
            // Nothing else marks the part: the paste chooses no voice.
            if (s_object->voiceChangeTime(kApiLockPart).isNull()) ++unfollowed;
            s_object->isExecuteVoiceChange(kApiLockPart);
        }
    });
    int failed = 0;
    go.store(true);
    for (int i = 0; i < kRounds; ++i) {
        QByteArray image = i % 2 ? first : second;
        if (s_object->MAPI_setArpeggioPartParam(image, kApiLockPart) != S_OK) ++failed;
    }
    receiveStage.join();

    EXPECT_EQ(failed, 0);
    EXPECT_EQ(unfollowed.load(), 0) << "received types that chose no voice";
    EXPECT_TRUE(s_object->arpeggioLink());
    // After the last paste the link works for the user's own change as well.
    ASSERT_EQ(setType(type() == 202 ? 203 : 202), S_OK);
    EXPECT_FALSE(s_object->voiceChangeTime(kApiLockPart).isNull());
}

// The user interface reads part 6's arpeggio block while the instrument switches
// the part's first type back and forth: every image read is one of the two states
// the block was in, never a mix.
TEST_F(ApiLockSuite, ArpeggioBlocksReadWhileTypesArriveAreWholeStates) {
    int const received[2] = {400, 401};
    receive(apiLockTypeChange(received[0]));
    ASSERT_EQ(type(), received[0]);
    QByteArray const first = arpeggioPart();
    receive(apiLockTypeChange(received[1]));
    ASSERT_EQ(type(), received[1]);
    QByteArray const second = arpeggioPart();
    ASSERT_NE(first, second);

    constexpr int kRounds = 400;
    std::atomic<bool> go{false};
    std::thread receiveStage([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) receive(apiLockTypeChange(received[i % 2]));
    });
    int mixed = 0;
    go.store(true);
    for (int i = 0; i < kRounds; ++i) {
        QByteArray image;
        if (s_object->MAPI_getArpeggioPartParam(image, kApiLockPart) != S_OK || (image != first && image != second))
            ++mixed;
    }
    receiveStage.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(arpeggioPart(), second);
}

} // namespace
