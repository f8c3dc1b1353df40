#pragma once
// What happens to each message the instrument sends. The pre-stage receive thread
// asks preReceiveMessage (signs of life, counting the dumps a bulk request waits
// for); the main-stage thread asks receiveMessage for everything else: notes to
// the pages, the editor's own protocol messages to editor state, bulk dumps and
// parameter changes to the model, meter data to the meters. Every received
// parameter change is announced through parameterChangeReceive, whatever its
// device number, once the model has taken it.
//
// Every read of a received message is bounded by its length: a message too short
// for what its kind carries is dropped, never read past its end.
#include "console/EditorMidiMessages.h"
#include "console/VornBulkError.h"
#include "tollan_types.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QTime>

#include <atomic>
#include <mutex>
#include <vector>

class VornIMemAPI_tollan;
class VornQObject_tollan;

class CMidiReceive : public QObject {
    Q_OBJECT
public:
    static constexpr int kMeterBytes = 11;

    // What the running bulk step waits for: the acknowledgements of the blocks
    // it sent, or the dumps that answer its requests. Each kind counts only for
    // a step that waits for it, so the answers of an earlier step still on
    // their way never move a step on, nor turn one that sends into one that asks.
    enum class ReplyKind : int { None = 0, Acknowledgements = 1, Dumps = 2 };
    Q_ENUM(ReplyKind)

    // The editor-state values the dispatcher writes (block, parameter; part 0).
    static constexpr short kBlockEditFlag = 215;
    static constexpr short kEditFlagAll = 1;
    static constexpr short kBlockEditorState = 216;
    static constexpr short kStateMode = 1;
    static constexpr short kStateModeOnHardwareSide = 2;
    static constexpr short kStateOnline = 3;
    static constexpr short kStateTempoInternalExternal = 4;
    static constexpr short kStateSelectQuickSetup = 12;
    static constexpr short kStateSelectAudioSetup = 13;

    // Preferences read here: the device number, and whether a synchronisation
    // starts by itself when the instrument is found.
    static constexpr int kPrefDeviceNumber = 0;
    static constexpr int kPrefAutoSyncOnConnect = 516;

    // A notice of a changed multi or voice within this many seconds after the
    // synchronisation parameter sender finished is its own echo.
    static constexpr int kParameterSendQuietSecs = 3;

    // Neither pointer is owned; both may be null (then nothing reaches them).
    CMidiReceive(VornIMemAPI_tollan* memApi, VornQObject_tollan* companion);
    ~CMidiReceive() override;

    // Main stage: true when the message was handled. Virtual so that the receive
    // threads can be driven without a whole editor core behind them.
    virtual bool receiveMessage(int length, const unsigned char* message, bool channelMessage);
    // Pre-stage.
    virtual bool preReceiveMessage(int length, const unsigned char* message, bool channelMessage);
    // Main stage, once its queue has drained: delivers the closing dump a 0C dump
    // left pending.
    virtual void completeDeferredBulk();

    // Bytes F0 43 .n .. F7 of at least 4 bytes whose n is the editor's device
    // number (preference 0); false without a preference interface.
    bool isOwnDeviceNumber(int length, const unsigned char* message) const;
    // With add, listed once; without, every equal entry goes: how many went.
    int setIgnoredAddress(const VornEditorMidi_tollan::Address& address, bool add);
    bool isIgnoredAddress(const VornEditorMidi_tollan::Address& address) const;
    // Bulk type 0 (the current multi) or 4 (the current voice) fetched from the
    // instrument, or remembered when another transfer holds the sync-ready flag.
    // A request that fails to start lets go of the wait and the flag at once.
    bool requestEditBufferBulk(int bulkType);

    // Written by the synchronisation parameter sender when it finishes a list.
    void setParameterSendTime(const QTime& time);
    QTime parameterSendTime() const;

    int expectedReplyNum() const { return m_expectedReplies.load(); }
    int receivedReplyNum() const { return m_receivedReplies.load(); }
    ReplyKind expectedReplyKind() const { return ReplyKind(m_expectedKind.load()); }
    bool isBulkWaiting() const { return m_bulkWaiting.load() != 0; }
    bool isPending(int bulkType) const {
        return bulkType == 0 ? m_pending0.load() != 0 : bulkType == 4 && m_pending4.load() != 0;
    }
    bool isDeferredClosing() const { return m_deferredClosing.load() != 0; }

    // What the instrument sent since the last mark (a run's start), for the
    // words of a failure: any thread.
    void markRun();
    Bulk::RunAnswers runAnswers() const;
    // The device number (0 to 15) another message of this maker named since the
    // last one of the editor's own number came, or -1: an instrument set to
    // another number answers every poll so (any thread).
    int otherDeviceSinceOwn() const { return m_otherDeviceSinceOwn.load(); }
    // An identity reply that came since the last message of the editor's own
    // number (an instrument set to another number answers the identity
    // request, not the polls): the device it names (0 to 15, or -1), and
    // whether it names this instrument's model. Any thread.
    struct IdentityHeard {
        bool heard = false;
        int device = -1;
        bool ours = false;
    };
    IdentityHeard identitySinceOwn() const;

    // Parameter changes and dumps of the editor's device number that arrived cut
    // short, counted by the pre-stage since the dispatcher was made: any thread.
    int cutMessagesHeard() const { return m_cutMessagesHeard.load(); }

    // A parameter change as heard, for the stores that wait for their answers;
    // `offline`: the editor was off line when it came, so the model did not get it.
    struct HeardChange {
        VornEditorMidi::Address address;
        int device = -1;
        std::vector<UINT8> data;
        bool offline = false;
    };
    // While on, every parameter change heard is kept for the user-interface
    // thread, which the companion's takeStoreAnswers tells to take them.
    void keepHeardChanges(bool on);
    // The changes kept since the last call (any thread; under m_heardMutex).
    std::vector<HeardChange> takeHeardChanges();

signals:
    // The address, the first data byte and the device number (0 to 15) the
    // message names.
    void parameterChangeReceive(VornEditorMidi::Address address, int value, int device = -1);

public slots:
    // n replies of that kind, none received yet; kind None (or n -1) awaits
    // nothing. Called by the bulk steps under the object's API mutex, which
    // the counting takes too.
    void setExpectedReplyNum(int n, CMidiReceive::ReplyKind kind);
    void bulkEnded();

protected:
    // The model's side: a message into the instrument model, and a bulk dump into
    // the bulk check and the model; true when taken. A test overrides them to see
    // what reaches the model.
    virtual bool modelReceiveSysEx(int length, const unsigned char* message);
    virtual bool modelDeliverBulkBlock(int length, const unsigned char* message);
    // Compare was switched on at the instrument: a running automatic
    // synchronisation is aborted (error 3); true when there was one.
    virtual bool abortRunningAutoSync();
    // The clock of the 3-second rule.
    virtual QTime currentTime() const;

private:
    bool dispatchSystemExclusive(int length, const unsigned char* message);
    // Handlers of the chain; true ends it (handled), false lets the next try.
    bool handleBulkAcknowledge(int length, const unsigned char* message);
    bool handleBulkDump(int length, const unsigned char* message);
    bool handleMode(int length, const unsigned char* message);
    bool handleCompare(int length, const unsigned char* message);
    bool handleMeter(int length, const unsigned char* message);
    bool handleVoiceChangeReport(int length, const unsigned char* message);
    // Whether the synchronisation parameter sender finished long enough ago.
    bool isParameterSendQuiet() const;
    void handleHeartBeat();
    int deviceNumber() const;
    bool isOnline() const;
    bool isBulkTransmitting() const;
    void writeEditorState(short block, short parameter, int value);
    // Lets go of the edit-buffer wait: the end of the bulk, or a request that failed.
    void releaseBulkWait();

    VornIMemAPI_tollan* m_memApi;
    VornQObject_tollan* m_companion;
    // Filled by the receive thread, emptied by the user-interface thread: one
    // lock for both, a standard one, so the thread checker sees the hand-over.
    std::mutex m_heardMutex;
    std::vector<HeardChange> m_heardChanges;
    std::atomic<bool> m_keepHeardChanges{false};
    // Whether the message the main stage dispatches now stopped short of the
    // model because the editor was off line: the main stage's thread only.
    bool m_dispatchedOffline = false;
    // The user-interface thread's: a receive thread passes its meter replies in copies.
    unsigned char m_meterBuffer[kMeterBytes] = {};
    // The reply counts and their kind: written by the bulk steps and counted
    // by both stages (acknowledgements on the main stage, dumps on the
    // pre-stage), each under the object's API mutex; atomic for the readers
    // that look without it.
    std::atomic<SINT32> m_expectedReplies{0};
    std::atomic<SINT32> m_receivedReplies{0};
    std::atomic<int> m_expectedKind{int(ReplyKind::None)};
    // Milliseconds since midnight; -1 until the sender finished once.
    std::atomic<SINT32> m_parameterSendMs{-1};
    std::atomic<SINT32> m_deferredClosing{0};
    // Written under the object's API mutex.
    std::atomic<SINT32> m_bulkWaiting{0};
    std::atomic<SINT32> m_pending0{0};
    std::atomic<SINT32> m_pending4{0};
    // Counted by the pre-stage, cleared by markRun on any thread.
    std::atomic<SINT32> m_runOwnMessages{0};
    std::atomic<SINT32> m_runCutMessages{0};
    std::atomic<SINT32> m_runOtherDevice{-1};
    // Written by the pre-stage, read by the heart-beat's tick and the off-line reason.
    std::atomic<SINT32> m_otherDeviceSinceOwn{-1};
    // Likewise: -1, or the identity reply's device byte, with kIdentityOurs
    // when it named this instrument's model.
    std::atomic<SINT32> m_identitySinceOwn{-1};
    static constexpr SINT32 kIdentityOurs = 0x100;
    // Counted by the pre-stage, never cleared.
    std::atomic<SINT32> m_cutMessagesHeard{0};
    // The synchronisation managers change the list on the user-interface thread
    // while the main stage reads it.
    mutable std::mutex m_ignoredMutex;
    QList<VornEditorMidi_tollan::Address> m_ignored;
};

Q_DECLARE_METATYPE(VornEditorMidi_tollan::Address)
