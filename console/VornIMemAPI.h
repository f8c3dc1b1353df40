#pragma once
// The instrument's parameter memory: the one IMemAPI object through which the
// host shell, the pages and the widgets reach the instrument model, the MIDI
// ports and the editor's own state. Its constructor runs the whole start-up: the
// content root with the embedded content, the model and its services (through
// the instrument assistant) and the maps of every address. The last Release tears
// everything down again.
//
// Operations of the parts that are not built yet answer their failure value
// (0x80000008, false, null or 0); the objects those parts own stay null.
#include "console/ConnectionState.h"
#include "console/LeafMaps.h"
#include "console/StoreAnswers.h"
#include "console/TransferEnding.h"
#include "console/VornBankTypes.h"
#include "console/VornSyncEntry.h"
#include "framework/modelservice/ModelServiceFactory.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "tollan_types.h"

#include <QByteArray>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUuid>
#include <QMetaObject>
#include <QHash>
#include <QList>
#include <QPair>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

class QBuffer;
class QDataStream;
class QEvent;
class QPixmap;
class QTranslator;
class TInterfaceWait;
class TMemProxy_tollan;
class VornAssistant_tollan;
struct VornOpenedDocument;
class VornQObject_tollan;
class CMidiPortNameManager;
class CAsyncManager;
class CMidiReceive;
class CAutoSyncManager;
class CDataSyncManager;
class CFullsnap;
class CMidiReceiveThread;
class CPreMidiReceiveThread;
class CSynchronousBulkSender;
class CIdentityRequest;
namespace VornEditorMidi_tollan {
class Address;
}

// Raw bytes passed between the object and its assistant: either the caller's
// (not owned) or a buffer of its own, freed with the record.
struct TVornByteBlock {
    UINT32 owned = 0;
    void* data = nullptr;
    UINT32 size = 0;

    TVornByteBlock() = default;
    ~TVornByteBlock() { release(); }
    TVornByteBlock(const TVornByteBlock&) = delete;
    TVornByteBlock& operator=(const TVornByteBlock&) = delete;

    void clear();
    void wrap(void* bytes, UINT32 length);
    // A buffer of its own of that size (grown in place later); false when the
    // memory was not there, and the block keeps what it had.
    bool allocate(UINT32 length);
    bool copyIn(const void* bytes, UINT32 length);

private:
    void release();
};

// Threads: the API mutex (recursive, the base's) guards the model, the maps, the
// compare and mode images, the undo stacks and the receive objects' pointers;
// the receive threads, timers and user-interface thread all take it, and every
// operation that reads or writes the model (single values and whole blocks)
// holds it. Flags that any thread reads are atomic; the note callbacks have
// their own lock (below).
class VornIMemAPI_tollan : public ModelServiceIMemAPI_tollan {
public:
    // The IUnknown identifier, 00000000-0000-0000-C000-000000000046.
    static constexpr CFUUIDBytes kIUnknownInterfaceBytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                         0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    static constexpr char kContentRootBase[] = "/NEBLA-TOLLAN";

    // The outer object is for aggregation (null here); with registerFactory the
    // object registers with the plug-in factory of factoryId.
    VornIMemAPI_tollan(IUnknown* outer, CFUUIDBytes factoryId, bool registerFactory);

    // ---- identity ------------------------------------------------------------------------
    HRESULT QueryInterface(CFUUIDBytes interfaceId, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT NonDelegatingQueryInterface(IUnknown* outer, CFUUIDBytes interfaceId, void** out);
    SINT32 referenceCount() const { return m_refCount.load(); }

    // ---- start-up and teardown --------------------------------------------------------
    // 0; runs initialize and ignores its result.
    HRESULT Init_VornIMemAPI();
    HRESULT initialize() override;
    // Tears the object down and deletes it.
    void Destroy_VornIMemAPI();
    // Loads and installs the translation (user-interface thread).
    void installTranslator();
    static void installTranslator_bridge(QObject* object);
    // Replaces whatever is under the user folder with the shipped user templates
    // and has the station server reload its configuration: false (the files are
    // rewritten all the same) without an instrument assistant.
    bool initUserDataDir();
    // The Resources folder of the editor's bundle.
    static QString bundleFolder();
    // The translation file for a locale text ("en_US"): "<bundle>/tollan_en_US.qm".
    static QString translatorFileName(const QString& locale);

    int MAPI_incDecMode() const override;

    // ---- MIDI: proxy 0 the channel port, proxy 1 the editor port ------------------------
    HRESULT MAPI_associate(TMIDIProxyInOut* proxy, IPrefsQuery* prefs, int index,
                           IClientServices* services) override;
    TMIDIProxyInOut* MAPI_ioProxy(int index) const override;
    // The channel port's proxy and the editor port's; known before an object is
    // made, so the shell can start the proxies' port-list loads while it makes one.
    static constexpr int kProxiesNeeded = 2;
    int MAPI_proxiesNeeded() const override;
    // 0 sent, 0x80000008 not sent: also while sending is stopped for the calling
    // thread, except note-offs, which always leave (a note must not stick).
    HRESULT MAPI_writeMIDI(const void* data, int length) const override;
    HRESULT MAPI_readMIDIFromPort(int port, const void* data, int length, bool lacksStart,
                                  bool channelMessage) override;
    // Sending is stopped for the calling thread: by a scope of any thread
    // (MAPI_setStopSendMidi, counted) or by one of this thread's own.
    bool isStopSend() const;
    // This thread's own stop (the receive side's echo of what the instrument did):
    // counted, other threads keep sending. Use TStopSendScope.
    void stopSendOnThisThread(bool stop);
    // The ports named by the preferences, none excluded.
    HRESULT MAPI_setPortsFromPreferences() override;

    // Resolves every proxy below the object, children before their parents.
    void assignServerAddress(QObject* object, int firstOffset, int secondOffset, int part) const;

    // The model service's write; a part's insertion switch the model refuses
    // (the instrument takes eight at most) is reported as refused, with why.
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction action) override;

    // ---- leaf updates -------------------------------------------------------------------
    void updateLeaf(void* node, int index) override;
    void initializeLeaves(void* node) override;
    // 0 while a whole voice is written: effect-type changes then notify as usual.
    void setTypeChangeSignalling(bool on);
    // 0 while a whole arpeggio block is written: no voice follows its types.
    void setArpeggioLink(bool on);
    bool typeChangeSignalling() const;
    bool arpeggioLink() const;
    bool isVoiceChangePending(int part) const;
    // When the arpeggio link last changed the part's voice (null before).
    QTime voiceChangeTime(int part) const;
    // Blocks until the instrument executed the part's voice change or the time ran out.
    bool waitVoiceChange(int part, unsigned long milliseconds);
    void setVoiceModeFlag(bool on) { m_voiceMode = on; }
    // The voice that goes with an arpeggio type (1 to 6633): MSB, LSB and program
    // (1 to 128); false for a type outside.
    struct TArpeggioTypeVoice {
        UINT32 msb;
        UINT32 lsb;
        UINT32 program;
    };
    static bool arpeggioTypeVoice(UINT32 type, TArpeggioTypeVoice& voice);

    // The model service's leaf of the address, replaced in voice mode by its
    // voice-mode twin.
    TMemLeaf leafFromAddress(short block, short parameter, short channel) const override;

    // ---- what the object's parts share ------------------------------------------------
    const QString& contentRoot() const { return m_contentRoot; }
    VornAssistant_tollan* vornAssistant() const;
    Vorn_LeafMaps::VornLeafMaps& leafMaps() { return m_leafMaps; }
    const Vorn_LeafMaps::VornLeafMaps& leafMaps() const { return m_leafMaps; }
    QTranslator* translator() const { return m_translator; }
    // The Qt companion (null once terminate let go of it).
    VornQObject_tollan* companion() const;
    // A bulk dump is being transmitted (the companion's bulk timer runs).
    bool isBulkTransmitting() const;
    bool isSyncReady() const { return m_syncReady.load(); }
    // kEditorState/kOnline reads 2: connected and in step.
    bool isOnline() const;
    // How the editor reaches the instrument now.
    Vorn_SyncEntry::EditorPorts editorPorts();
    // The host could not reach the system's MIDI, and says why (empty: it
    // could). User-interface thread, as the readers.
    void setMidiSystemMissing(const QString& words);
    bool midiSystemMissing(QString* words = nullptr) const;
    // What is so now of the link to the instrument, and the reason the editor
    // gives for it (Transfer::connectionEnding). User-interface thread.
    Transfer::ConnectionState connectionState();
    Transfer::Ending connectionEnding();
    bool isVoiceModeFlag() const { return m_voiceMode; }
    bool preventDialog() const { return m_preventDialog; }
    // MAPI_openSyncDialog(automatic, false) with the reason the dialog shows;
    // a refused request leaves the reason of the last one that went through.
    HRESULT openSyncDialogFor(int reason, bool automatic);
    // Vorn_SyncEntry::OpenReason of the dialog's last request (any thread).
    int syncDialogReason() const { return m_dialogReason.load(); }
    // The instrument was found while the dialog was held back: offered once
    // the hold and any recall under way have ended, if the editor is still
    // connected and not in step.
    bool hasHeldFoundOffer() const { return m_heldFoundOffer.load() >= 0; }
    void offerHeldFound();
    // offerHeldFound on the user-interface thread's next turn; any thread.
    void offerHeldFoundLater();
    // The editor went on line: the instrument found needs no offer any more.
    void forgetHeldFoundOffer() { m_heldFoundOffer.store(-1); }
    // The synchronisation that holds the sync-ready flag is the host's recall:
    // a dialog asked for meanwhile is dropped when the flag is given back, as
    // the recall has brought editor and instrument into step itself.
    void markSyncForRecall();
    // The favourites file ("<content root>/UserTemplate/contents/current/favorite.fvt")
    // as bytes: an unreadable file gives none. Setting none removes the file; the
    // content server then reloads its configuration. Both answer 1.
    int getFavoriteData(std::vector<UINT8>& bytes) const;
    int setFavoriteData(std::vector<UINT8> const& bytes);
    QString favoriteFilePath() const;
    // The kind of a library file by its whole name (1 to 7), 0 for none.
    static int getFileType(const QString& fileName);
    // Why the last MAPI_getVoiceListFromFile or MAPI_getVoiceDataFromFile
    // failed, as the import of that file ending (an editor document is checked
    // whole as the Open checks it; a library file of another kind by its own
    // reader); Done after one that succeeded.
    const Transfer::Ending& lastLibraryFileEnding() const { return m_lastLibraryFileEnding; }

    // ---- the receive side ---------------------------------------------------------------
    CMidiReceive* midiReceive() const { return m_midiReceive; }
    CMidiReceiveThread* receiveThread() const { return m_receiveThread; }
    CPreMidiReceiveThread* preReceiveThread() const { return m_preReceiveThread; }
    CSynchronousBulkSender* bulkSender() const { return m_bulkSender; }
    CAsyncManager* asyncManager() const { return m_asyncManager; }
    // A received program selection of the part goes through unless the editor
    // changed the part's voice itself within the last 5 s; the mark is used up.
    virtual bool isExecuteVoiceChange(int part);
    void emitSelfCompare(bool on);
    void emitSelfAudition(bool on);
    void emitSelfJob(bool on);
    // The bulk type MAPI_prepareBulk prepares in the object's mode: type 12 (the
    // edit buffer) resolved, others unchanged.
    Bulk::BulkType bulkTypeChecker(Bulk::BulkType type) const;

    // ---- names and display strings --------------------------------------------------------
    // The model service's text, replaced or adjusted for the parameters the editor
    // names itself (master tune, categories, controller sets, effect types, ...).
    HRESULT MAPI_getDisplayStringForValue(short part, int tableId, QString* text, QPixmap* pixmap, int value,
                                          int extra, short block, short parameter) const override;
    // Codes the instrument's font draws differently become the characters it shows.
    static void convertDisplayCharacters(QString& text);

    // ---- undo and redo, the widgets' event filter, the note callbacks --------------------
    // Undo (true) or redo (false) of the newest record; 0x80000008 on an empty stack.
    HRESULT MAPI_performUndoRedo(bool undo) override;
    HRESULT MAPI_save4undo(TMemProxy_tollan* proxy) override;
    // Takes the record (null or empty: nothing pushed); always 0.
    HRESULT MAPI_pushUndoObject(QBuffer* buffer) override;
    HRESULT MAPI_flushUndoBuffers() override;
    // Recomputes the undo- and redo-available flags: true when either changed.
    bool updateUndoRedoStatus();
    // The next keyboard or wheel change starts a new undo record (the undo timer's expiry).
    void newUndoAction();
    // The bound widgets' events (user-interface thread): true when the event was taken.
    bool eventFilter(QObject* watched, QEvent* event);
    // Any thread: the stored callback, unless notes are stopped or its receiver is gone.
    void receiveNoteOn(int channel, int note, int velocity);
    void receiveNoteOff(int channel, int note, int velocity);
    // The widgets' current parameters in the copy format, in order up to the first null.
    static QByteArray undoRecordOf(const QList<TMemProxy_tollan*>& proxies);
    int undoStackSize() const;
    int redoStackSize() const;
    static constexpr int kUndoStackLimit = 1024;

    // ---- modes and program changes -------------------------------------------------------
    // Voice mode (0) or multi mode (any other value): keeps the blocks of the mode
    // it leaves and brings back (or initialises) those of the mode it enters; the
    // model follows into voice or multi mode alike. 1 done or nothing to change; 0
    // without the instrument assistant (nothing changed) or when the model refuses.
    virtual int changeMode(int mode);
    // The first multi (multi mode) or voice 63/0/0 on part 0 (voice mode): 1, or 0.
    int initializeModeParam();
    // Both kept sets of the other mode: invalid and empty, every kept kVoice 0.
    void clearAllModeParamBuffer();
    // The saved kVoice values alone (the companion's edit-flag reset).
    void clearSavedEditFlags() { m_savedEditFlags.fill(false); }
    // Parts whose bank select names no bank get voice 63/0/0.
    void checkSelectedBank();
    // The network output of a part (multiPart) or an audio-input part, and all of them.
    void setOutputSelectVNET(int index, bool multiPart);
    void setOutputSelectVNETAll();
    int MAPI_guideMode() const override;
    int MAPI_knobMode() const override;
    int MAPI_sliderMode() const override;
    // The voice-change wait gives up after this long.
    static constexpr int kVoiceChangeWaitMs = 5000;

    // ---- the editor document in the host's project: the preferences, then the document
    HRESULT MAPI_saveViaStream(QDataStream& stream) override;
    HRESULT MAPI_loadViaStream(QDataStream& stream) override;

    // ---- stores the instrument confirms -----------------------------------------------------
    // On line a store goes to the instrument as a change request; its answer (the
    // same store, sent back) confirms it, and the data is then stored in the
    // editor as the instrument did, so the editor never shows as stored what the
    // instrument did not take. Whether a store is asked on line is decided once,
    // at its start, from the on-line state the status bar shows. The wait runs
    // the event loop, user input held back, up to this long (times the timers'
    // scale, TimerThread.h).
    static constexpr int kStoreConfirmWaitMs = 3000;
    // The answer of a store the instrument did not confirm or would refuse.
    static constexpr HRESULT kStoreNotConfirmed = HRESULT(0x80000008);
    // How the last store ended (user-interface thread); also handed to the
    // companion's transferEnded.
    const Transfer::Ending& lastStoreEnding() const { return m_lastStoreEnding; }
    // Where a voice store goes, as the user reads it ("USER1:006").
    static QString storeTarget(unsigned bank, int number);

    // ---- the host's recall ----------------------------------------------------------------
    // The recall driver, whose ending the host reads.
    CFullsnap* recallDriver() const { return fullsnapDriver(); }
    // Hands the handler to the recall driver (the other arguments are not used): 0,
    // or 0x80000008 before start-up made the driver.
    HRESULT MAPI_fullsnap(void* data, bool flag, unsigned int selection, IMPClientProgressHandler* progress,
                          SINT32* result) override;
    // Fills each output given: all features, "According to Editor Setting"; 0.
    HRESULT MAPI_recallFeatureSet(UINT32* count, unsigned short** description, UINT32* selection, bool* offline,
                                  UINT32* reserved) override;
    void MAPI_cancelRecall() override;

    // ---- the object's own operations, in their published order -------------------------
#include "console/VornIMemAPIPublished.inc"

    // As the byte forms, on a document already copied (and perhaps checked) by the
    // caller: one copy serves the caller's check and the load.
    int setVornEditorFileData(VornOpenedDocument& document);
    int setOtherVornEditorFileData(VornOpenedDocument& document, int kind);

    // The network port the editor's connection uses now (0, 0 for none).
    void currentNetworkPort(UINT64& device, UINT32& port) const;

    // The parameter changes the receive side kept since the last call, heard in
    // turn as the stores' answers (user-interface thread; the companion calls it).
    void takeStoreAnswers();

protected:
    // Only Destroy_VornIMemAPI deletes the object.
    ~VornIMemAPI_tollan() override;
    // The voice-change wait: the clock its limit is measured on (ms), and one slice
    // of waiting (up to 100 ms, the event loop running, user input held back).
    virtual qint64 voiceChangeWaitClock() const;
    virtual void voiceChangeWaitSlice(int part);
    // The recall driver the host's recall reaches.
    virtual CFullsnap* fullsnapDriver() const { return m_fullsnap; }

private:
    // Sends the store's change request, says in the status bar that the editor
    // waits, and waits for the instrument's own answer (its device number,
    // address and data): the store (kind and target) done, or failed with why.
    Transfer::Ending askInstrument(const Transfer::Ending& store, const VornEditorMidi_tollan::Address& address,
                                   const std::vector<UINT8>& data);
    // A parameter change the receive side took (`offline`: the editor was off
    // line then, and the model did not get it): a store's answer, perhaps late.
    void storeAnswerHeard(const VornEditorMidi_tollan::Address& address, int device, const std::vector<UINT8>& data,
                          bool offline);
    // A store is asked on line and stays so to its end: on line the receive side
    // gives its answer to the model, which stores the data here as the
    // instrument did; an answer that came once the editor was off line is given
    // to the model here, so that what the status bar calls stored is in the
    // editor too.
    void storeAnswerIntoModel(const VornEditorMidi_tollan::Address& address, int device,
                              const std::vector<UINT8>& data);
    // Why a store's request did not go out: sending stopped, or the ports.
    Transfer::Reason unsentReason();
    // Keeps and hands on how a store ended; answers S_OK for done (in the editor
    // only, off line), else kStoreNotConfirmed.
    HRESULT endStore(const Transfer::Ending& ending);
    // A voice store in voice mode (part -1) or of a part in multi mode.
    HRESULT storeVoiceOf(int part, VoiceBank::Bank bank, int number);
    // Store Global and Store Mixing: sent on line, confirmed, the edit flag cleared.
    HRESULT storeOnInstrument(Transfer::Kind kind, const VornEditorMidi_tollan::Address& address, short editFlag);

    std::atomic<SINT32> m_refCount{1};
    IUnknown* m_outer = nullptr;
    HRESULT (VornIMemAPI_tollan::*m_nonDelegating)(IUnknown*, CFUUIDBytes, void**) = nullptr;
    bool m_factoryRegistered = false;
    CFUUIDBytes m_factoryId{};
    // The companion is the base's companion QObject (deleted by terminate).
    Vorn_LeafMaps::VornLeafMaps m_leafMaps;
    QTranslator* m_translator = nullptr;
    bool m_voiceMode = false;
    // User-interface thread only: how the last store ended, the stores asked of
    // the instrument with the connection that hears their answers, and the wait
    // for the answer under way.
    Transfer::Ending m_lastStoreEnding;
    // User-interface thread only: how the last read of a library file ended.
    Transfer::Ending m_lastLibraryFileEnding{Transfer::Kind::ImportFile, Transfer::Outcome::Done};
    CStoreAnswers m_storeAnswers;
    TInterfaceWait* m_storeWait = nullptr;
    // The voice-change wait under way on the user-interface thread (its thread only).
    TInterfaceWait* m_voiceChangeWait = nullptr;
    bool m_blockWriteInitial = false;
    bool m_blockWriteCompare = false;
    TMIDIProxyInOut* m_editorProxy = nullptr;
    CAsyncManager* m_asyncManager = nullptr;
    // Per part: a voice change asked for and not yet executed. Read anywhere;
    // written under m_voiceChangeMutex, the mutex of the condition a blocking
    // wait for it waits on (taken after the API mutex, never before it).
    std::array<std::atomic<bool>, 16> m_voiceChangeWaits{};
    mutable std::mutex m_voiceChangeMutex;
    std::condition_variable m_voiceChangeDone;
    // Sets a part's mark and wakes the waits when it goes down.
    void setVoiceChangePending(int part, bool pending);
    // Remembered raises of the edit flags (block 215: flags 1-3 of channel 0, the
    // voice flag per part) and the remembered online state; under the API mutex.
    std::array<TInsideMemo, 4> m_editFlagMemos{};
    std::array<TInsideMemo, 16> m_partEditFlagMemos{};
    // The part of the block whose whole image is being stored, found at its first
    // changed value and kept for the rest (the store's serial); under the API mutex.
    std::uint64_t m_storePartSerial = 0;
    int m_storePart = -1;
    // The assistant as the Vorn assistant, cast once per installed assistant
    // (its serial); under the API mutex.
    mutable UINT64 m_castAssistantSerial = 0;
    mutable VornAssistant_tollan* m_castAssistant = nullptr;
    VornAssistant_tollan* vornAssistantLocked() const;
    mutable TInsideMemo m_onlineMemo{};
    // isOnline's answer and the generation it holds for, read without the lock;
    // written under it.
    mutable std::atomic<UINT64> m_onlineKnownFor{0};
    mutable std::atomic<bool> m_onlineKnown{false};
    // Read by updateLeaf on the thread that changed the model; under the API mutex.
    bool m_typeChangeSignalling = true;
    bool m_arpeggioLink = true;
    // Proxy -> the (receiver, slot) pairs told before its effect type changes.
    QHash<TMemProxy_tollan*, QList<QPair<QPointer<const QObject>, QByteArray>>> m_beforeTypeChange;
    std::array<bool, 17> m_savedEditFlags{};
    // Images of the parameter memory for compare and for the mode that is not active.
    struct TVornImages {
        QByteArray multi;
        QByteArray arpeggio;
        std::array<QByteArray, 16> voices;
    };
    TVornImages m_multiBaseline;            // what multi compare shows
    std::array<QByteArray, 16> m_voiceBaselines; // multi mode: what a part's voice compare shows
    TVornImages m_voiceModeBaseline;        // voice mode: voice 0, multi and arpeggio
    TVornImages m_multiStash;               // the edited state while multi compare is on
    std::array<int, 16> m_multiStashFlags{};
    std::array<QByteArray, 16> m_voiceStash; // multi mode, while a part's voice compare is on
    std::array<int, 16> m_voiceStashFlags{};
    TVornImages m_voiceModeStash;           // voice mode, while voice compare is on
    int m_voiceModeStashFlag = 0;
    TVornImages m_savedMultiMode;           // in voice mode: the multi mode put aside
    bool m_savedMultiModeValid = false;
    TVornImages m_savedVoiceMode;           // in multi mode: the voice mode put aside
    bool m_savedVoiceModeValid = false;
    bool m_multiCompare = false;
    bool m_voiceCompare = false;
    int m_compareMode = 0;
    void recomputeSavedValid();
    CMidiReceive* m_midiReceive = nullptr;
    CAutoSyncManager* m_autoSync = nullptr;
    CDataSyncManager* m_dataSync = nullptr;
    CFullsnap* m_fullsnap = nullptr;
    CMidiReceiveThread* m_receiveThread = nullptr;
    CPreMidiReceiveThread* m_preReceiveThread = nullptr;
    CSynchronousBulkSender* m_bulkSender = nullptr;
    CMidiPortNameManager* m_portNameManager = nullptr;
    CIdentityRequest* m_identityRequest = nullptr;
    // Read by the receive threads and the companion's reports on any thread.
    std::atomic<bool> m_syncReady{false};
    // Scopes that stopped sending everywhere, any thread (MAPI_setStopSendMidi counts).
    std::atomic<int> m_stopSendCount{0};
    // The threads that stopped their own sending, once per open scope; guarded by
    // m_stoppedThreadsMutex.
    mutable std::mutex m_stoppedThreadsMutex;
    std::vector<std::thread::id> m_stoppedThreads;
    std::atomic<bool> m_preventDialog{false};
    bool m_dialogPending = false;
    // The first argument of a dialog request deferred until the transfer ends.
    bool m_dialogAutomatic = false;
    // Set while the recall holds the sync-ready flag; with m_dialogPending and
    // m_dialogAutomatic guarded by the API mutex.
    bool m_recallHoldsSync = false;
    // Read by the dialog, written by whichever thread asks for it.
    std::atomic<int> m_dialogReason{0};
    // A refused request for the instrument found: -1 none, else its automatic
    // flag (0 or 1). Set by any thread, taken on the user-interface thread.
    std::atomic<int> m_heldFoundOffer{-1};
    void holdFoundOffer(bool automatic);
    // The host's recall runs, or its synchronisation still holds the sync-ready flag.
    bool recallUnderWay();
    QString m_contentRoot;
    // ---- undo and redo, the widgets' event filter, the note callbacks ------------------
    // Records are kept as their bytes, oldest first; guarded by the API mutex.
    QList<QByteArray> m_undoStack;
    QList<QByteArray> m_redoStack;
    bool m_undoAvailable = false;
    bool m_redoAvailable = false;
    // Automatic recording: the widget of the last keyboard or wheel change, the record
    // taken before a change with its widget, and the retake mark of an undo or redo.
    QPointer<QObject> m_undoKeyWidget;
    QByteArray m_undoPending;
    bool m_undoPendingTaken = false;
    QPointer<QObject> m_undoPendingWidget;
    std::atomic<bool> m_undoRetake{false};
    // The note callbacks: set and cleared on the user-interface thread, called on the
    // receive side's thread; guarded by m_noteCallbackMutex, held shared across a
    // call, so a clear waits for a running callback. Callbacks set or clear none.
    mutable std::shared_mutex m_noteCallbackMutex;
    void (*m_noteOnCallback)(QObject*, int, int, int) = nullptr;
    QPointer<QObject> m_noteOnReceiver;
    void (*m_noteOffCallback)(QObject*, int, int, int) = nullptr;
    QPointer<QObject> m_noteOffReceiver;
    std::atomic<bool> m_stopReceiveNoteOn{false};
    // Pushes the record's bytes (see pushUndoObject) under the API mutex; 1 pushed,
    // 0 dropped (empty or the same as the newest undo record).
    int pushUndoRecord(QByteArray record, bool toUndoStack, bool clearRedo);
    // Recomputes the flags and tells the companion when they changed.
    void undoStatusUpdate();
    // The widget's record, or compares it after the event and pushes the one before.
    void takeUndoPending(QObject* watched, TMemProxy_tollan* proxy);
    void comparePushUndoPending(QObject* watched, TMemProxy_tollan* proxy);
    SINT32 m_menuBarLock = 0;
    // Per part: when the arpeggio link last chose its voice (null: no mark). Set by
    // updateLeaf on the user-interface thread, read and cleared by the main receive
    // stage (isExecuteVoiceChange); under the API mutex.
    std::array<QTime, 16> m_partClocks{};
    std::array<QUuid, 4> m_portIds{};
    // The device number the ports were last set with (-1: not yet), under the
    // API mutex: a change counts as a change of ports for the instrument's answers.
    int m_linkDevice = -1;
    // User-interface thread only: why the host could not reach the system's MIDI.
    QString m_midiSystemWords;
    UINT64 m_networkDevice = 0;
    UINT32 m_networkPort = 0;
    // ---- MIDI port preferences: each takes the API mutex before the process-wide
    // port registry's lock.
    HRESULT setMIDIPortsFromPref(bool excludeTaken);
    HRESULT setEditorPortsFromPref(bool excludeTaken);
    void portChange(const QUuid ids[2], int proxy);
    void asyncChange(UINT64 deviceId, UINT32 portId);
    bool portPrefsAlreadySet() const;
    bool isUserPrefsPort() const;
    QUuid findPortGUID(const QString& name, bool output) const;
    bool portPrefsAutoSettting_USB();
    bool portPrefsAutoSettting_VNET();
    // ---- modes and program changes: the voice-mode pairs (multi-mode leaf, twin) with
    // an address, collected at the first mode change (the maps do not change later).
    std::vector<std::pair<TMemLeaf, TMemLeaf>> m_modeTwinPairs;
    bool m_modeTwinPairsCollected = false;
};

// Sending stopped for as long as the scope lives: everywhere (the scopes of all
// threads are counted, the last one to end lets sending go on) or only for the
// writes of the thread that opened it.
class TStopSendScope {
public:
    enum class Reach { Everywhere, ThisThread };
    TStopSendScope(VornIMemAPI_tollan* object, Reach reach);
    ~TStopSendScope();
    TStopSendScope(const TStopSendScope&) = delete;
    TStopSendScope& operator=(const TStopSendScope&) = delete;

private:
    VornIMemAPI_tollan* m_object;
    Reach m_reach;
};

// The factory the host obtains the memory objects from.
class VornFactory : public ModelServiceFactory {
public:
    VornFactory();
    ~VornFactory() override;
    void* createModelServiceIMemAPI() override;
    SINT32 referenceCount() const { return m_cRef; }
};

// The library's entry point: the process-wide factory, one more reference per call.
extern "C" VornFactory* MemAPI_Factory();
