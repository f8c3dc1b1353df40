#pragma once
// Bringing the editor and the instrument into step, feature by feature: the
// instrument's mode, its setup parameters, the global settings, the current voice
// or multi and the user voice banks, each fetched from the instrument or sent to
// it, as a bulk transfer or as a list of single parameters. One combined progress
// comes out of fixed weights per feature.
//
// The automatic synchronisation asks for the instrument's identity first; the
// data synchronisation starts at once. Both hold the object's sync-ready flag from
// their start until they end, and each run ends exactly once: syncAbort(percent)
// (100 means success, less a cancel) or syncError(error); the same end goes to
// the companion as a Transfer::Ending.
#include "console/EditorMidiMessages.h"
#include "console/TransferEnding.h"
#include "console/VornBulkError.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class IPrefsQuery;
class VornIMemAPI_tollan;
class VornQObject_tollan;
class CSyncParamSender;
class CTimerThread_tollan;

class ISyncManager {
public:
    virtual ~ISyncManager() = default;
    virtual bool start() = 0;
    virtual void cancelRemaining() = 0;
    virtual void finishSync(bool success) = 0;
};

class CSyncManager : public QObject, public ISyncManager {
    Q_OBJECT
public:
    enum SyncFeature : SINT32 {
        kFeatureMode = 0,
        kFeatureSetup = 1,
        kFeatureSystemBulk = 2,
        kFeatureGlobalBulk = 3,
        kFeatureGlobalParams = 4,
        kFeatureCurrentBulk = 5,
        kFeatureCurrentParams = 6,
        kFeatureVoices = 7,
        kFeature8 = 8,
        kFeature9 = 9,
        kFeature10 = 10,
        kFeature11 = 11,
        kFeature12 = 12,
    };
    static constexpr int kFeatureCount = 13;

    // The groups a dialog switches, in the order of their settings.
    enum SyncGroup : int {
        kGroupGlobal = 0,
        kGroupCurrent = 1,
        kGroupVoices = 2,
        kGroupFeature8 = 3,
        kGroupFeature9 = 4,
        kGroupFeature10 = 5,
        kGroupFeature11 = 6,
        kGroupFeature12 = 7,
    };
    static constexpr int kGroupCount = 8;
    // A direction no dialog has written yet.
    static constexpr int kDirectionUnset = 2;

    struct GroupSetting {
        // 0 to the instrument, 1 from it; anything else reads as 1.
        std::atomic<int> direction{kDirectionUnset};
        std::atomic<int> enable{0};
    };

    // The editor state the synchronisation reads and writes (block, parameter).
    static constexpr short kBlockEditorState = 216;
    static constexpr short kStateMode = 1;
    static constexpr short kStateOnline = 3;
    static constexpr int kOnline = 2;
    static constexpr int kConnected = 1;
    static constexpr short kBlockMultiPart = 45;
    static constexpr short kMultiPartVoice = 3;

    explicit CSyncManager(VornIMemAPI_tollan* memApi);
    ~CSyncManager() override;

    bool start() override;
    void cancelRemaining() override;
    void finishSync(bool success) override;
    virtual void onSyncFinished(int percent) = 0;

    // Any thread: aborts the running synchronisation with error 3.
    void forceError();

    // Settings the dialogs and the recall write before start.
    std::array<GroupSetting, kGroupCount> groups;
    std::atomic<int> deviceNumber{0};

    // The editor preferences of the groups' settings.
    static constexpr int kPrefDeviceNumber = 0;
    static constexpr int kPrefCurrentEnable = 512;
    static constexpr int kPrefCurrentFetch = 513;
    static constexpr int kPrefVoicesEnable = 514;
    static constexpr int kPrefVoicesFetch = 515;
    static constexpr int kPrefGlobalEnable = 538;
    static constexpr int kPrefGlobalFetch = 539;
    // Directions and device number from the preferences; the enables too, or all
    // of them off.
    void configureFromPreferences(IPrefsQuery* prefs, bool withEnables);

    // The direction a group's transfer and caption use: an unset one fetches.
    VornEditorMidi::SyncDirection groupDirection(int group) const;
    // The group a feature belongs to; -1 for features 0 to 2.
    static int groupOfFeature(int feature);
    // The direction a feature runs in with the settings of the moment.
    VornEditorMidi::SyncDirection featureDirection(int feature) const;
    static int featureWeight(int feature);
    // The bulk types of a bulk feature in the order they are prepared (empty for
    // parameter features).
    static QList<int> bulkTypesOf(int feature, bool voiceMode);
    // The addresses of a parameter feature (empty for bulk features and for
    // feature 6 in multi mode).
    static QList<VornEditorMidi::Address> addressesOf(int feature, bool voiceMode);
    static bool isBulkFeature(int feature);
    // What a feature transfers, as the dialogs and the recall's progress name
    // it ("Global", "Current Mix", "Normal User 1", ...); empty for features
    // 0 to 2.
    static QString featureName(int feature, bool voiceMode);

    // The kind of transfer this manager runs.
    virtual Transfer::Kind transferKind() const = 0;
    // The run about to start is the host's recall: its end is the recall's to
    // report. Cleared when the run ends (and by clearRecallRun when it did not start).
    void markRecallRun() { m_recallRun.store(true); }
    void clearRecallRun() { m_recallRun.store(false); }

    QList<SyncFeature> queue() const { return m_queue; }
    int totalWeight() const { return m_totalWeight; }
    int progress() const { return m_progress; }
    int currentFeature() const { return m_currentFeature; }
    bool isRunning() const { return m_running.load(); }
    CSyncParamSender* paramSender() const { return m_sender.get(); }
    // What the instrument sent since this manager last started (any thread).
    Bulk::RunAnswers runAnswers() const;

signals:
    void syncNext(CSyncManager::SyncFeature feature, VornEditorMidi::SyncDirection direction);
    void syncProgress(int percent);
    void syncError(Bulk::Error error);
    void syncAbort(int percent);
    void forceSyncError();

public slots:
    void progressed(int percent);
    void errorOccured(Bulk::Error error);
    void slotBulkEnd(bool success);
    void slotSyncError();

protected:
    bool isVoiceMode() const;
    // Takes the object's sync-ready flag for this manager; false when taken.
    bool takeSyncFlag();
    // Gives the flag back, when this manager holds it.
    void releaseSyncFlag();
    void connectCompanion(bool on);
    // Empties the queue, queues the features of the enabled groups (data
    // synchronisation order) after `leading`, and sums the weights.
    void queueFeatures(const QList<SyncFeature>& features);
    // Keeps the echoes of the current voice's parameters away while they are sent.
    void registerIgnoredAddresses();
    void removeIgnoredAddresses();
    bool startNextFeature();

    VornQObject_tollan* m_companion;
    VornIMemAPI_tollan* m_memApi;
    // The run's state (queue, weights, progress, current feature) belongs to
    // the user-interface thread: an end or cancel called on another thread
    // (the abort thread) is posted there.
    QList<SyncFeature> m_queue;
    int m_totalWeight = 0;
    int m_progress = 0;
    int m_currentFeature = 0;
    std::unique_ptr<CSyncParamSender> m_sender;
    QMap<int, int> m_weights;
    std::atomic<int> m_bulkRunning{0};
    std::atomic<int> m_ignoreRegistered{0};
    // This manager holds the sync-ready flag: its synchronisation runs.
    std::atomic<bool> m_running{false};
    // Set by the recall before it starts this manager, taken by the run's end.
    std::atomic<bool> m_recallRun{false};

    // Hands the run's end to the companion (user-interface thread).
    void reportEnding(const Transfer::Ending& ending);
    // Hands the step the run is at and its share done to the companion, for the
    // status bar while it runs (user-interface thread).
    void reportUnderWay();

private:
    static void errorOccuredBridge(QObject* target, int error);
    static void finishSyncBridge(QObject* target, int success);
    static void cancelRemainingBridge(QObject* target);
    void finishAfterError(Bulk::Error error);
};

class CAutoSyncManager : public CSyncManager {
    Q_OBJECT
public:
    enum State : int { kStateWaitVersion = 0, kStateSyncing = 1, kStateFinished = 2, kStateAborted = 3, kStateIdle = 4 };

    explicit CAutoSyncManager(VornIMemAPI_tollan* memApi);
    ~CAutoSyncManager() override;

    bool start() override;
    void onSyncFinished(int percent) override;
    Transfer::Kind transferKind() const override { return Transfer::Kind::Synchronization; }

    int state() const { return m_state.load(); }

public slots:
    void recieveMachineVer(int version);
    void receiveIncorrectHardware();

private:
    std::atomic<int> m_state{kStateIdle};
};

class CDataSyncManager : public CSyncManager {
    Q_OBJECT
public:
    explicit CDataSyncManager(VornIMemAPI_tollan* memApi);
    ~CDataSyncManager() override;

    bool start() override;
    void onSyncFinished(int percent) override;
    Transfer::Kind transferKind() const override { return Transfer::Kind::BulkTransfer; }
};

// Sends or fetches a list of single parameters, one at a time, each waiting for
// the instrument's answer (the receive dispatcher's parameterChangeReceive, on the
// main-stage receive thread). A request or answer lost on the way (a busy MIDI
// link drops messages) is asked again after kResendMs, up to kMaxResends times;
// the companion's bulk timer, armed by the first request, ends a wait that still
// gets no answer.
class CSyncParamSender : public QObject {
    Q_OBJECT
public:
    using Pair = VornEditorMidi::AddressHasBulktype; // address and direction

    static constexpr VornEditorMidi::Address kModeAddress{0x0A, 0x00, 0x01};
    static constexpr VornEditorMidi::Address kModeReplyAddress{0x70, 0x06, 0x00};
    static constexpr VornEditorMidi::Address kPartVoiceAddress{0x65, 0x00, 0x02};
    static constexpr int kResendMs = 1000;
    static constexpr int kMaxResends = 3;

    CSyncParamSender(VornIMemAPI_tollan* memApi, VornQObject_tollan* companion);
    ~CSyncParamSender() override;

    void setAddressList(const QList<Pair>& list);
    void setDeviceNumber(int number) { m_deviceNumber.store(number); }
    bool startSending();
    bool sendNext();
    void reportProgress();
    // Ends the list: a late answer sends nothing more.
    void stop();
    // The resend timer's work (any thread): the request of the awaited answer
    // goes out again, unless the answer came or the resends are used up.
    bool resendAwaited();

    QList<Pair> pending() const;
    VornEditorMidi::Address awaited() const;
    int listSize() const { return m_listSize.load(); }
    int resendCount() const { return m_resends.load(); }
    CTimerThread_tollan* resendTimer() const { return m_resendTimer.get(); }

signals:
    void progress(int percent);

public slots:
    void parameterChangeReceived(VornEditorMidi::Address address, int value);
    void parameterChangeError(Bulk::Error error);

private:
    // The parameter-change request that sets the instrument's parameter to the editor's value.
    bool writeChangeRequest(const VornEditorMidi::Address& address);
    int readParameter(short block, short parameter, short part) const;
    // Writes a request whose answer is awaited, kept for resending.
    bool writeAwaitedRequest(const UINT8* message, int length);

    VornIMemAPI_tollan* m_memApi;
    VornQObject_tollan* m_companion;
    // The UI thread sets the list; the main-stage receive thread works it off.
    mutable std::mutex m_mutex;
    QList<Pair> m_pending;
    VornEditorMidi::Address m_awaited;
    std::atomic<int> m_listSize{0};
    std::atomic<int> m_deviceNumber{0};
    // The request of the awaited answer, under the mutex. A deep copy, not
    // Qt's shared array: the resend timer's thread copies it, and a count shared
    // with a copy freed inside Qt is out of the thread checker's sight.
    std::vector<UINT8> m_awaitedRequest;
    std::atomic<int> m_resends{0};
    // Last: its thread ends before the rest goes.
    std::unique_ptr<CTimerThread_tollan> m_resendTimer;
};

Q_DECLARE_METATYPE(CSyncManager::SyncFeature)
Q_DECLARE_METATYPE(VornEditorMidi::SyncDirection)
