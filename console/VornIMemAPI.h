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
#include "console/LeafMaps.h"
#include "console/VornBankTypes.h"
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
#include <QWaitCondition>
#include <QHash>
#include <QList>
#include <QPair>

#include <array>
#include <atomic>
#include <vector>

class QBuffer;
class QDataStream;
class QPixmap;
class QTranslator;
class TMemProxy_tollan;
class VornAssistant_tollan;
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
    int MAPI_proxiesNeeded() const override;
    // 1 while sending is stopped (nothing leaves), 0 sent, 0x80000008 not sent.
    HRESULT MAPI_writeMIDI(const void* data, int length) const override;
    HRESULT MAPI_readMIDIFromPort(int port, const void* data, int length, bool lacksStart,
                                  bool channelMessage) override;
    bool isStopSend() const { return m_stopSend.load(); }

    // Resolves every proxy below the object, children before their parents.
    void assignServerAddress(QObject* object, int firstOffset, int secondOffset, int part) const;

    // ---- leaf updates -------------------------------------------------------------------
    void updateLeaf(void* node, int index) override;
    void initializeLeaves(void* node) override;
    // 0 while a whole voice is written: effect-type changes then notify as usual.
    void setTypeChangeSignalling(bool on) { m_typeChangeSignalling = on; }
    // 0 while a whole arpeggio block is written: no voice follows its types.
    void setArpeggioLink(bool on) { m_arpeggioLink = on; }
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
    bool isSyncReady() const { return m_syncReady; }
    // kEditorState/kOnline reads 2: connected and in step.
    bool isOnline() const;
    bool isVoiceModeFlag() const { return m_voiceMode; }
    bool preventDialog() const { return m_preventDialog; }

    // ---- the object's own operations, in their published order -------------------------
#include "console/VornIMemAPIPublished.inc"

protected:
    // Only Destroy_VornIMemAPI deletes the object.
    ~VornIMemAPI_tollan() override;

private:
    std::atomic<SINT32> m_refCount{1};
    IUnknown* m_outer = nullptr;
    HRESULT (VornIMemAPI_tollan::*m_nonDelegating)(IUnknown*, CFUUIDBytes, void**) = nullptr;
    bool m_factoryRegistered = false;
    CFUUIDBytes m_factoryId{};
    // The companion is the base's companion QObject (deleted by terminate).
    Vorn_LeafMaps::VornLeafMaps m_leafMaps;
    QTranslator* m_translator = nullptr;
    bool m_voiceMode = false;
    bool m_blockWriteInitial = false;
    bool m_blockWriteCompare = false;
    TMIDIProxyInOut* m_editorProxy = nullptr;
    CAsyncManager* m_asyncManager = nullptr;
    // Per part: a voice change asked for and not yet executed, and the wait for it.
    std::array<bool, 16> m_voiceChangeWaits{};
    std::array<QWaitCondition, 16> m_voiceChangeDone;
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
    bool m_syncReady = false;
    std::atomic<bool> m_stopSend{false};
    bool m_preventDialog = false;
    bool m_dialogPending = false;
    // The first argument of a dialog request deferred until the transfer ends.
    bool m_dialogAutomatic = false;
    QString m_contentRoot;
    bool m_stopReceiveNoteOn = false;
    SINT32 m_menuBarLock = 0;
    std::array<QTime, 16> m_partClocks{};
    std::array<QUuid, 4> m_portIds{};
    UINT64 m_networkDevice = 0;
    UINT32 m_networkPort = 0;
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
