// The editor core's threads against each other: user edits while instrument
// messages arrive, sending stopped on one thread while another writes, note
// callbacks cleared while notes are delivered. Run under the thread sanitizer
// build as well, where a missing lock is a report.
#include "console/SyncManager.h"
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "host/shell/TMIDIProxyInOut.h"

#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using Message = std::vector<UINT8>;

// The ports as the instrument sees them. No lock of its own: the object's API
// mutex serialises every write, as it does for the shell's proxies.
class ThreadsRecordingProxy : public TMIDIProxyInOut {
public:
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int length, const unsigned char* data) override {
        written.emplace_back(data, data + length);
        return true;
    }
    QUuid currentPort(int) const override { return {}; }
    int setPorts(const QUuid[2], int) override { return 0; }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return false; }

    std::vector<Message> written;
};

// A multi part's parameter (37 pp 0E): the user edits part 6, the instrument
// reports parts 5 and 7.
constexpr short kPartBlock = 47;
constexpr short kPartParameter = 12;

class ThreadsSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_channelProxyOwned = new ThreadsRecordingProxy;
        s_editorProxyOwned = new ThreadsRecordingProxy;
        s_prefsOwned = new CScriptedPrefs;
        s_object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        if (VornQObject_tollan* c = s_object->companion()) c->stopThreads();
        prefs().setValue(0, 0);
        prefs().setValue(521, 0);
        s_object->MAPI_associate(&channelProxy(), &prefs(), 0, nullptr);
        s_object->MAPI_associate(&editorProxy(), &prefs(), 1, nullptr);
    }
    static void TearDownTestSuite() {
        s_object->Release();
        s_object = nullptr;
        delete s_prefsOwned;
        delete s_editorProxyOwned;
        delete s_channelProxyOwned;
    }
    void SetUp() override {
        write(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0, 2);
        editorProxy().written.clear();
        channelProxy().written.clear();
    }
    void TearDown() override { write(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0, 0); }

    static HRESULT write(short block, short parameter, short part, int value) {
        return s_object->MAPI_setIndParam(block, parameter, part, value, 0xFFFFFFFFu, IMemAPI::EPostAction_Default);
    }
    static int read(short block, short parameter, short part) {
        SINT32 result = 0;
        return s_object->MAPI_getIndParam(block, parameter, part, false, &result);
    }
    // The parameter change the editor sends for an edit of the part's volume.
    static Message sentChangeOf(short part, int value) {
        if (read(kPartBlock, kPartParameter, part) == value) write(kPartBlock, kPartParameter, part, value + 1);
        editorProxy().written.clear();
        EXPECT_EQ(write(kPartBlock, kPartParameter, part, value), S_OK);
        EXPECT_EQ(editorProxy().written.size(), 1u) << "part " << part;
        Message const m = editorProxy().written.empty() ? Message{} : editorProxy().written.back();
        editorProxy().written.clear();
        return m;
    }
    // Messages to the same three-byte address as the given parameter change.
    static bool sameAddress(const Message& a, const Message& b) {
        return a.size() >= 8 && b.size() >= 8 && a[5] == b[5] && a[6] == b[6] && a[7] == b[7];
    }

    // Made and freed with the suite: nothing of Qt's is left for the exit handlers.
    static inline VornIMemAPI_tollan* s_object = nullptr;
    static inline ThreadsRecordingProxy* s_channelProxyOwned = nullptr;
    static inline ThreadsRecordingProxy* s_editorProxyOwned = nullptr;
    static inline CScriptedPrefs* s_prefsOwned = nullptr;
    static ThreadsRecordingProxy& channelProxy() { return *s_channelProxyOwned; }
    static ThreadsRecordingProxy& editorProxy() { return *s_editorProxyOwned; }
    static CScriptedPrefs& prefs() { return *s_prefsOwned; }
};

TEST_F(ThreadsSuite, UserEditsGoOutOnceEachWhileReceivedChangesOfNeighboursGoNowhere) {
    VornAssistant_tollan* assistant = s_object->vornAssistant();
    ASSERT_NE(assistant, nullptr);
    // The messages of both neighbours, learnt from the editor's own edits; as
    // received they carry the instrument's device byte, which is the same.
    Message const user = sentChangeOf(6, 20);
    Message const below = sentChangeOf(5, 20);
    Message const above = sentChangeOf(7, 20);
    ASSERT_GE(user.size(), 10u);
    ASSERT_FALSE(sameAddress(user, below));
    ASSERT_FALSE(sameAddress(user, above));

    constexpr int kRounds = 10000;
    std::atomic<bool> go{false};
    std::thread edits([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) write(kPartBlock, kPartParameter, 6, 30 + i % 2);
    });
    std::thread received([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            Message m = (i % 2) ? above : below;
            m[8] = UINT8(40 + (i / 2) % 2);
            assistant->receiveSysEx(UINT32(m.size()), m.data());
        }
    });
    go.store(true);
    edits.join();
    received.join();

    // Every user edit changed the value, so every one left exactly once, in order.
    std::vector<int> userValues;
    int neighbours = 0;
    for (const Message& m : editorProxy().written) {
        if (sameAddress(m, user))
            userValues.push_back(m[8]);
        else if (sameAddress(m, below) || sameAddress(m, above))
            ++neighbours;
    }
    ASSERT_EQ(userValues.size(), std::size_t(kRounds));
    for (int i = 0; i < kRounds; ++i) ASSERT_EQ(userValues[std::size_t(i)], 30 + i % 2) << "edit " << i;
    EXPECT_EQ(neighbours, 0);
    // The received values reached the model.
    EXPECT_EQ(read(kPartBlock, kPartParameter, 5), 40 + ((kRounds - 2) / 2) % 2);
    EXPECT_EQ(read(kPartBlock, kPartParameter, 7), 40 + ((kRounds - 1) / 2) % 2);
    EXPECT_EQ(read(kPartBlock, kPartParameter, 6), 30 + (kRounds - 1) % 2);
}

// The receive side changes a part's voice as the instrument reported it, with its
// own echo held back, while the user interface edits another part: every user
// edit leaves (none is swallowed by the receive side's stop), nothing of the
// voice change goes back.
TEST_F(ThreadsSuite, AReceivedVoiceChangeHoldsBackOnlyItsOwnEchoWhileTheUserInterfaceWrites) {
    Message const user = sentChangeOf(5, 20);
    ASSERT_GE(user.size(), 10u);
    constexpr int kEdits = 2000;
    constexpr int kVoiceChanges = 50;
    std::atomic<bool> go{false};
    std::atomic<int> receiveSideSent{0};
    std::thread receiveSide([&] {
        while (!go.load()) std::this_thread::yield();
        for (int i = 0; i < kVoiceChanges; ++i) {
            TStopSendScope stopped(s_object, TStopSendScope::Reach::ThisThread);
            s_object->MAPI_voiceChange(6, 63, 0, unsigned(i % 100), false, false);
            // Held back here: a write of this thread reports that it did not leave.
            Message const probe = user;
            if (s_object->MAPI_writeMIDI(probe.data(), int(probe.size())) != E_FAIL) ++receiveSideSent;
        }
    });
    int failed = 0;
    go.store(true);
    for (int i = 0; i < kEdits; ++i)
        if (write(kPartBlock, kPartParameter, 5, 30 + i % 2) != S_OK) ++failed;
    receiveSide.join();

    int userSent = 0;
    int other = 0;
    for (const Message& m : editorProxy().written) {
        if (sameAddress(m, user))
            ++userSent;
        else
            ++other;
    }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(userSent, kEdits);
    EXPECT_EQ(other, 0) << "the received voice change went back to the instrument";
    EXPECT_EQ(receiveSideSent.load(), 0);
    EXPECT_FALSE(s_object->isStopSend());
    EXPECT_EQ(read(45, 3, 6), (kVoiceChanges - 1) % 100);
}

// The window's destructor clears the callbacks and then frees what they use: the
// clear waits for a callback that is running, and none runs after it.
TEST_F(ThreadsSuite, ClearingTheNoteCallbacksWaitsForARunningCallback) {
    struct Receiver : QObject {
        std::atomic<int> calls{0};
        std::atomic<bool> freed{false};
        std::atomic<int> afterFree{0};
    };
    auto* receiver = new Receiver;
    auto onNote = [](QObject* r, int, int, int) {
        auto* self = static_cast<Receiver*>(r);
        if (self->freed.load()) ++self->afterFree;
        ++self->calls;
    };
    ASSERT_EQ(s_object->MAPI_setNoteOnCallback(onNote, receiver), S_OK);
    ASSERT_EQ(s_object->MAPI_setNoteOffCallback(onNote, receiver), S_OK);
    std::atomic<bool> stop{false};
    std::thread producer([&] {
        for (int n = 0; !stop.load(); n = (n + 1) % 128) {
            s_object->receiveNoteOn(0, n, 100);
            s_object->receiveNoteOff(0, n, 0);
        }
    });
    while (receiver->calls.load() < 1000) std::this_thread::yield();
    EXPECT_EQ(s_object->MAPI_clearNoteOnCallback(), S_OK);
    EXPECT_EQ(s_object->MAPI_clearNoteOffCallback(), S_OK);
    receiver->freed.store(true);
    int const callsAtClear = receiver->calls.load();
    // The producer goes on delivering: nothing reaches the receiver any more.
    for (int i = 0; i < 1000; ++i) s_object->receiveNoteOn(1, 60, 100);
    stop.store(true);
    producer.join();
    EXPECT_EQ(receiver->afterFree.load(), 0);
    EXPECT_EQ(receiver->calls.load(), callsAtClear);
    delete receiver;
}

} // namespace
