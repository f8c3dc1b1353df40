#pragma once
// The Qt companion of the instrument's IMemAPI object (MAPI_qself): the editor
// core's signals, which pages and add-ons connect to by signature text; the
// heart-beat that takes the editor offline when the instrument falls silent; the
// bulk time-out and the bulk reports, which reach the user-interface thread
// however they start; the undo timer; the bindings of the editor mode and the
// edit flag; the event filter of every parameter-bound widget; and the editor
// document's save/load state.
#include "console/TransferEnding.h"
#include "console/VornBulkError.h"
#include "framework/modelservice/ModelServiceQObject.h"
#include "IMemAPI.h"
#include "tollan_types.h"

#include <QIODevice>
#include <QList>
#include <QPointer>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class ActiveSenseRequest;
class CTimerThread_tollan;
class QEvent;
class QTimer;
class VornIMemAPI_tollan;
struct VornOpenedDocument;

// The byte type of the meter signal's signature.
using BYTE = UINT8;

class VornQObject_tollan : public ModelServiceQObject_tollan {
    Q_OBJECT
public:
    static constexpr int kHeartBeatIntervalMs = 3000;
    static constexpr int kBulkTimeOutMs = 10000;

    // The document kinds, in the order of their extensions (the kind is the index).
    static constexpr const char* kDocumentExtensions[4] = {".Q1E", ".Q0E", ".J4E", ".J3E"};
    static constexpr const char* kDocumentDescriptions[4] = {
        "NEBLA-TOLLAN Editor Files", "NEBLA QE Editor Files",
        "NEBLA KV6/7/8 & JQ6/JQ8 Multi Part Editor Files", "NEBLA-VARDO Multi Part Editor Files"};

    // Starts the heart-beat at once; the bulk timer's thread runs, unarmed.
    explicit VornQObject_tollan(VornIMemAPI_tollan* memApi);
    ~VornQObject_tollan() override;

    // On the user-interface thread: the mode and edit-flag bindings, the undo
    // timer, the heart-beat poll. The poll starts here when the object is whole;
    // run from the object's constructor it waits for startPoll.
    void initialize();
    // Marshal-event callback: initialize on the user-interface thread.
    static void initializeBridge(QObject* object);

    // Any thread: starts the heart-beat poll once the object is whole (the
    // object calls it when it is given its port or preferences). Before
    // initialize the start waits for it; after stopThreads it does nothing.
    void startPoll();

    // Ends the heart-beat poll and the timer threads. The object's teardown calls
    // it before the API mutex goes and while no one holds it: the poll takes it.
    void stopThreads();

    // Any thread: restarts the heart-beat's period.
    void startHeartBeatTimer();
    // Any thread (the receive side): a message with the editor's device number
    // arrived; counted for the off-line reason, and the heart-beat restarts.
    void ownAnswerHeard();
    void stopHeartBeatTimer();
    void startBulkTimer();
    void stopBulkTimer();
    // Restarts the undo timer with half the cursor flash time plus 1 ms.
    void startUndoTimer();

    // True while the object's sync-ready flag is taken.
    bool isBulkTransmitting() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    void emitNoteOn(int part, int note, int velocity);
    void emitNoteOff(int part, int note, int velocity);

    // Any thread; the signals come on the user-interface thread.
    void emitBulkTypeChange(Bulk::BulkType type);
    void emitBulkError(Bulk::Error error);
    void emitBulkEnd(bool complete);
    void emitBulkProgress(int percent);
    // Any thread: how a transfer (or a request the instrument takes) ended;
    // transferEnded comes on the user-interface thread.
    void emitTransferEnded(const Transfer::Ending& ending);

    void clearInsEffArpSw();
    void clearAllEditFlags();
    void initialAllCompareData();

    // Null once the object let go of its companion.
    VornIMemAPI_tollan* memApi() const;
    QTimer* undoTimer() const { return m_undoTimer.get(); }
    ActiveSenseRequest* activeSense() const;
    CTimerThread_tollan* heartBeatTimer() const { return m_heartBeatTimer.get(); }
    CTimerThread_tollan* bulkTimer() const { return m_bulkTimer.get(); }
    int lastBulkProgress() const { return m_lastProgress.load(); }
    Bulk::Error pendingBulkError() const { return Bulk::Error(m_pendingError.load()); }
    bool isNewDocument() const { return m_newDocument; }
    void setNewDocument(bool isNew) { m_newDocument = isNew; }
    bool heartBeatFlag() const { return m_heartBeatFlag.load(); }

    // ---- the instrument's answers as the off-line reason reads them
    // Heart-beat periods without an answer after which the instrument is no
    // longer being looked for (the second one follows the identity request
    // sent at the first).
    static constexpr int kLookingPeriods = 2;
    // Any thread. The instrument answered since the start, or since the ports
    // or the device number last changed.
    bool answeredSincePortsChanged() const;
    // Nothing answered since then, and fewer silent periods than kLookingPeriods.
    bool stillLooking() const;
    // User-interface thread: the editor was on line since the instrument was
    // last found (answering now means the editor left the on-line state).
    bool leftOnlineSinceFound() const { return m_leftOnline; }
    // Any thread: something the off-line reason reads changed, and
    // connectionChanged follows on this object's thread. With anew the ports
    // or the device number changed: the instrument's answers count from now.
    void connectionInputsChanged(bool anew);
    // How the heart-beat says the instrument was lost: it stopped answering,
    // never answered, or answers only as another device number.
    static Transfer::Ending connectionLoss(VornIMemAPI_tollan& api);

    // The editor document: kind = index of its extension; only kind 0 is written.
    HRESULT DSL_newSession() override;
    HRESULT DSL_saveViaStream(QDataStream& stream, int typeIndex) override;
    HRESULT DSL_loadViaStream(QDataStream& stream, int typeIndex) override;
    // A file the Open cannot read is refused in the editor's own words.
    HRESULT DSL_okToLoad(QWidget* parent, int flags, QFile& file) override;
    // Ours and the sibling's documents are checked whole here, before the
    // Open lets go of the current one: a refused one is named with what is
    // wrong (non-zero), a sound one is kept for the read that follows.
    int DSL_loadTest(QDataStream& stream, int typeIndex) override;
    void DSL_eraseCurrentDocument(int typeIndex) override;
    void DSL_documentSaved() override;
    void DSL_updateDocumentStatus(QString& fileName) override;

signals:
    void performedUndoRedo(bool doUndo, QList<IMemAPI::TSingleBaseAddress> list);
    void updateUndoRedoStatus();
    void beforeTypeChange();
    void cancelCompare();
    void cancelLibrary();
    void bulkTypeChange(Bulk::BulkType type);
    void bulkProgress(int percent);
    void bulkError(Bulk::Error error);
    void bulkEnd(bool complete);
    void waitBulk(bool on);
    void voiceChanged(int part);
    void meterLevelReceived(int nBytes, BYTE* pData);
    void selfCompare(bool on);
    void selfAudition(bool on);
    void selfJob(bool on);
    void disableMenuBar();
    void enableMenuBar();
    void syncDialogStart();
    void syncDialogRestart();
    // The synchronisation dialog went away (with or without a run).
    void syncDialogClosed();
    void noteOn(int ch, int key, int velocity);
    void noteOff(int ch, int key, int velocity);
    void noteAllOff();
    void modeChanging(bool);
    void portReconfigured();
    // The end of a synchronisation, bulk transfer, store or refused request,
    // for whoever tells the user (the host's status bar).
    void transferEnded(const Transfer::Ending& ending);
    // User-interface thread: what the off-line reason reads may have changed
    // (ports, answers, the on-line state, the MIDI system); read it again.
    void connectionChanged();

public slots:
    void newUndoAction();
    void changingMode(int mode);
    void bulkTimeOut();
    void heartBeatTimeOut();
    void editFlagChanged(int flag);
    void callOffPreventOpenSyncDialog();
    // The receive side kept parameter changes the stores wait for: take them.
    void takeStoreAnswers();
    // The instrument found during a hold or a recall: offer it if it still stands.
    void offerHeldFound();
    // The editor state's on-line value changed (its notifier calls by name).
    void onlineStateSeen(int online);

protected:
    // The object's operations that other parts of the editor core supply. Until
    // they are there these answer failure (or do nothing); a test overrides them
    // to see the calls.
    // The object's changeMode: 0 when the mode was not changed.
    virtual int objectChangeMode(int mode);
    // The object's eventFilter: true when the event is taken.
    virtual bool objectEventFilter(QObject* watched, QEvent* event);
    virtual void objectNewUndoAction();
    virtual void objectReceiveNoteOn(int channel, int note, int velocity);
    virtual void objectReceiveNoteOff(int channel, int note, int velocity);
    // bulkEnded of the object's synchronous bulk sender, when it has one.
    virtual void objectBulkSenderEnded(bool complete);
    // The saved edit flags of the object (16 per part and one more).
    virtual void objectClearSavedEditFlags();
    // Starts the output thread of the object's network port manager.
    virtual void objectStartNetworkOutput();

private:
    static void emitBulkTypeChangeBridge(QObject* target, int type);
    static void emitBulkErrorBridge(QObject* target, int error);
    static void emitBulkEndBridge(QObject* target, int complete);
    // Emits, on the user-interface thread, the endings other threads reported.
    Q_INVOKABLE void takeEndingsElsewhere();
    // Takes the poll away for good and ends its thread.
    void endPoll();
    // A period without an answer: the identity request goes out, which an
    // instrument set to another device number answers.
    void askIdentity(VornIMemAPI_tollan& api);
    // Writes an inside value or a leaf with every dirty flag.
    void writeParameter(short block, short parameter, short part, int value);
    int readParameter(short block, short parameter, short part) const;
    // A document of ours (kind 0) or the sibling's (1) from the rest of the
    // device, checked whole; null when refused, with the refusal said if asked.
    std::unique_ptr<VornOpenedDocument> openCheckedDocument(QIODevice& device, int typeIndex, bool sayRefusal);

    // Set at construction; read by any thread.
    VornIMemAPI_tollan* m_memApi;
    // User-interface thread only.
    std::unique_ptr<QTimer> m_undoTimer;
    // Guarded by m_pollMutex (taken after the API mutex, never before it): the
    // poll, made by initialize on the user-interface thread and started by
    // whichever thread comes second of initialize and startPoll; a start asked
    // before the poll exists; the stop, after which no poll is made or started.
    mutable std::mutex m_pollMutex;
    std::unique_ptr<ActiveSenseRequest> m_activeSense;
    bool m_pollStartWanted = false;
    bool m_pollEnded = false;
    // Made by the constructor and gone with the destructor; any thread arms and
    // disarms them (the timers lock themselves).
    std::unique_ptr<CTimerThread_tollan> m_heartBeatTimer;
    std::unique_ptr<CTimerThread_tollan> m_bulkTimer;
    // Written by any thread that reports.
    std::atomic<int> m_lastProgress{0};
    // Stored before its marshal event is posted; taken (and so reported) once.
    std::atomic<int> m_pendingError{Bulk::kErrorNone};
    // Endings reported on another thread, in order, until the user-interface
    // thread takes them; guarded by m_endingsMutex.
    std::mutex m_endingsMutex;
    std::vector<Transfer::Ending> m_endingsElsewhere;
    // User-interface thread only.
    bool m_newDocument = true;
    // The document the Open's test took, for its read of the same device and kind.
    std::unique_ptr<VornOpenedDocument> m_testedDocument;
    QPointer<QIODevice> m_testedDevice;
    int m_testedKind = -1;
    // Cleared by the receive thread on each reply, set by the heart-beat tick.
    std::atomic<bool> m_heartBeatFlag{false};
    // The instrument's answers: counted by the receive thread; the count when
    // the ports last changed and the silent periods since, written by the
    // user-interface thread's tick and by whichever thread changes the ports.
    // No lock: each is atomic on its own, and the pair is reset one after the
    // other, so a tick between the two counts at most one silent period after
    // a change (the looking ends one period early), which says nothing false.
    std::atomic<UINT32> m_ownAnswers{0};
    std::atomic<UINT32> m_ownAnswersAtChange{0};
    std::atomic<int> m_silentPeriods{0};
    // User-interface thread only: the count at the last tick; on line since found.
    UINT32 m_ownAnswersAtTick = 0;
    bool m_leftOnline = false;
};

// The name under which the companion is cast and looked up.
using VornQObject = VornQObject_tollan;
