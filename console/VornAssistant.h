#pragma once
// The editor's instrument assistant: the model-service assistant through which
// the instrument's IMemAPI object reads and writes the model, and the owner of the
// model itself (the model core: event services, station server, model controller
// and its content work area). Leaf writes it makes for the object run as the
// editor's own changes (group 37), so the model sends them to the instrument. It
// also names what the generic assistant cannot (drum keys, the editor's node
// names, parameter names) and offers whole-block access, content names and lists,
// favourites and mode switching.
//
// It owns the job, bulk and storage assistants, built after the model and
// destroyed before it.
#include "console/DocumentFault.h"
#include "framework/modelservice/ModelServiceAssistant.h"
#include "tollan_types.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <typeinfo>
#include <memory>
#include <vector>

class QIODevice;

class VornIMemAPI_tollan;
class VornAssistant_tollan;
class CVornBulkAssistant;
class CVornJobAssistant;
class CVornStorageAssistant;
class CBridgeToIMemAPI;
class CEditorProjectFile;

namespace EvtSrv_tollan {
class EventPortManager;
}
namespace ContSrv_tollan {
class Data;
class StationServer;
class Work;
} // namespace ContSrv_tollan
namespace CMA_tollan {
class Assistant;
struct CoreModelSpec;
class SendMessageBridge;
} // namespace CMA_tollan
namespace ModelSrv_tollan {
class ModelPart;
}

// The model of the editor and the services it runs on. Owns the event-port
// manager, the station server and the model controller (which owns the send
// bridge); destroyed in the order controller, station server, manager.
class VornModelCore {
public:
    VornModelCore(VornAssistant_tollan* owner, VornIMemAPI_tollan* memApi, char const* presetFolder,
                  char const* userFolder);
    ~VornModelCore();

    VornModelCore(const VornModelCore&) = delete;
    VornModelCore& operator=(const VornModelCore&) = delete;

    // The dimensions the editor's model is built with.
    static CMA_tollan::CoreModelSpec editorSpec();

    VornAssistant_tollan* owner() const { return m_owner; }
    EvtSrv_tollan::EventPortManager* manager() const { return m_manager.get(); }
    CMA_tollan::Assistant* assistant() const { return m_assistant.get(); }
    ContSrv_tollan::StationServer* station() const { return m_station.get(); }
    ContSrv_tollan::Work* work() const { return m_work; }
    CMA_tollan::SendMessageBridge* sendBridge() const { return m_sendBridge; }

private:
    VornAssistant_tollan* m_owner;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> m_manager;
    std::unique_ptr<CMA_tollan::Assistant> m_assistant;
    std::unique_ptr<ContSrv_tollan::StationServer> m_station;
    ContSrv_tollan::Work* m_work = nullptr;
    // Owned by the model controller once it exists.
    CMA_tollan::SendMessageBridge* m_sendBridge = nullptr;
};

// A document's bytes copied into a holder once, and its container as a check
// opened it: a document checked and then loaded is copied and opened once. The
// load still checks it whole before anything changes.
struct VornOpenedDocument {
    explicit VornOpenedDocument(const QByteArray& document);
    // The rest of a device's bytes, read once into the holder: a buffer's bytes
    // are copied from where they lie, without a read of their own. No holder when
    // nothing is left, a read fails or the device gives less than it holds;
    // readFault says which of the last two it was.
    explicit VornOpenedDocument(QIODevice& device);
    ~VornOpenedDocument();
    VornOpenedDocument(const VornOpenedDocument&) = delete;
    VornOpenedDocument& operator=(const VornOpenedDocument&) = delete;

    // No holder either when the document is more than a holder takes.
    bool tooLarge = false;
    // Why reading the device gave no holder: a failed read (readError holds
    // the device's words) or a short one (the bytes it holds and those it gave).
    Vorn_Document::Fault readFault;
    QString readError;
    std::unique_ptr<ContSrv_tollan::Data> holder;
    std::unique_ptr<CEditorProjectFile> checked; // set by a check that took it
    Vorn_Document::Fault fault;                  // set by a check that refused it
};

class VornAssistant_tollan : public ModelServiceAssistant_tollan {
public:
    // Modes of setModelMode.
    static constexpr int kModeVoice = 0;
    static constexpr int kModeMulti = 5;

    VornAssistant_tollan(VornIMemAPI_tollan* memApi, char const* presetFolder, char const* userFolder);
    ~VornAssistant_tollan() override;

    // ---- the model-service assistant ----------------------------------------------------
    // Builds the editor's leaf maps; run once by the IMemAPI object at start-up.
    void initializeAssistant() override { registerLeafMaps(); }
    void registerLeafMaps();
    // Both as the editor's own change (group 37).
    void setCurrent(const TMemLeaf& leaf, UINT32 value, bool force) override;
    void setString(const TMemLeaf& leaf, const QByteArray& text) override;
    bool getNameFromValue(const TMemLeaf& leaf, UINT32 value, QByteArray& text) override;
    void getParamName(const TMemLeaf& leaf, QByteArray& text, bool* valid) override;
    void getParamNodeName(void* node, QByteArray& text) override;

    // ---- the model ----------------------------------------------------------------------
    VornIMemAPI_tollan* memApi() const { return m_memApi; }
    VornModelCore* modelCore() const { return m_core.get(); }
    CMA_tollan::Assistant* cmaAssistant() const;
    ContSrv_tollan::Work* work() const;

    // ---- modes and multi selection ------------------------------------------------------
    // 1, or 0 for a mode other than voice (0) and multi (5).
    int setModelMode(int mode);
    bool reflectMulti(int number);
    int initializeModeParameters();
    int initializeMicroTuning();
    // 0 for a number outside 0 to 7.
    int initializeMicroTuning(int number);
    // 0 for a part outside 0 to 15 or an element outside 0 to 72.
    int changeCorrectType(int part, int element, bool on);

    // ---- whole blocks: 1, or 0 for a part outside 0 to 15 (or without a model) ----------
    UINT32 voiceBlockSize() const;
    int readVoiceBlock(void* buffer, int part) const;
    int writeVoiceBlock(const void* buffer, int part);
    UINT32 multiBlockSize() const;
    int readMultiBlock(void* buffer) const;
    int writeMultiBlock(const void* buffer);
    UINT32 multiPartBlockSize() const;
    int readMultiPartBlock(void* buffer, int part) const;
    int writeMultiPartBlock(const void* buffer, int part);
    UINT32 arpeggioBlockSize() const;
    int readArpeggioBlock(void* buffer) const;
    int writeArpeggioBlock(const void* buffer);
    UINT32 arpeggioPartBlockSize() const;
    int readArpeggioPartBlock(void* buffer, int part) const;
    int writeArpeggioPartBlock(const void* buffer, int part);
    UINT32 arpeggioPartFlagBlockSize() const;
    int readArpeggioPartFlagBlock(void* buffer, int part) const;
    int writeArpeggioPartFlagBlock(const void* buffer, int part);

    // ---- names, lists and favourites ------------------------------------------------------
    QString getVoiceName(UINT32 number) const;
    // "---" for a number above 8191.
    QString getArpeggioName(UINT32 number) const;
    // Only kind 0 has names.
    QString getWaveName(int kind, UINT32 number) const;
    void getVoiceList(QMap<UINT32, QString>& list) const;
    void getInitializeList(QMap<int, QString>& list) const;
    void getArpeggioList(QMap<int, QString>& list) const;
    void getWaveList(QMap<int, QString>& list) const;
    void getMultiList(QMap<int, QString>& list) const;
    // Flags 0 to 3 as two switches; another flag leaves both alone.
    bool getVoiceFavoritesFlag(UINT32 number, bool& first, bool& second) const;
    bool setVoiceFavoritesFlag(UINT32 number, bool first, bool second);
    void clearAllVoiceFavoritesFlag(bool notify);
    // An unreadable file leaves the bytes empty.
    static void readFavoritesFile(const QString& path, std::vector<UINT8>& bytes);
    // The category of an effect type in an effect node; 0 for any other part.
    static UINT16 getCategoryFromType(ModelSrv_tollan::ModelPart* part, UINT16 type);
    // The part whose voice model holds the part, or -1.
    int partOfLeaf(ModelSrv_tollan::ModelPart* part) const;

    // ---- messages ---------------------------------------------------------------------------
    bool receiveSysEx(UINT32 length, const UINT8* bytes);
    // A received bulk dump into the model: true when it passed the bulk check.
    // Runs under the object's API mutex: the bulk library takes one caller at a time.
    bool deliverBulkBlock(const UINT8* bytes, UINT32 length);
    void receiveProgramChange(int channel, int program);

    // ---- bulk transfers (the bulk assistant's; failure values without it) ---------------
    CVornBulkAssistant* bulkAssistant() const { return m_bulk.get(); }
    void setBulkDeviceNumber(int number);
    int prepareBulk(int type);
    int prepareVoiceBulk(int bank, int number);
    int sendNextBulk();
    int requestNextBulk();
    void abortBulk();
    int bulkProgress() const;
    int sendClosingDump();
    // 1 (requesting) without a bulk assistant: an abort then sends nothing.
    int bulkDirection() const;

    // ---- jobs (the job assistant's; failure values without it) --------------------------
    CVornJobAssistant* jobAssistant() const { return m_job.get(); }
    bool storeVoice(int bank, int number);
    bool storeMixVoice(int part, int bank, int number);
    bool reflectPresetMulti(UINT16 number, bool wantReply);
    bool reflectInitialMulti(UINT16 number, bool wantReply);
    // Removes stored multi storeNumber, reflects reflectNumber and stores the edit
    // buffer under storeNumber.
    bool replaceMulti(int reflectNumber, int storeNumber);
    bool mixInit(bool all, bool gm, bool common, const bool* partFlags, const bool* audioInputFlags);
    bool voiceInitNormal(int part, bool all, bool wave, bool common, const bool* elementFlags);
    bool voiceInitDrum(int part, bool all, bool wave, bool common, const bool* keyFlags);
    // A bank voice's content bytes (behind the content header); a voice without a
    // file gives none. The bytes change only on success.
    int getBankVoiceData(QByteArray& bytes, int bank, int number);
    // The bytes become the bank voice's content, named name; none remove it.
    int setBankVoiceData(const char* name, const QByteArray& bytes, int bank, int number);

    // ---- documents and library files (the storage assistant's; 0 without it) -------------
    // Each copies the bytes into a content data holder, runs the storage assistant
    // and copies an output holder's payload back.
    CVornStorageAssistant* storageAssistant() const { return m_storage.get(); }
    int saveDocument(QByteArray& document, std::vector<UINT8> const& editorState);
    int loadDocument(const QByteArray& document, std::vector<UINT8>& editorState);
    int loadSiblingDocument(const QByteArray& document, std::vector<UINT8>& editorState, int kind);
    // 1 when the document would be taken whole (its editor-state bytes into
    // editorState, if given); nothing changes.
    int checkDocument(const QByteArray& document, bool sibling, std::vector<UINT8>* editorState = nullptr);
    using OpenedDocument = VornOpenedDocument;
    int checkDocument(OpenedDocument& document, bool sibling, std::vector<UINT8>* editorState = nullptr);
    int loadDocument(OpenedDocument& document, std::vector<UINT8>& editorState);
    int loadSiblingDocument(OpenedDocument& document, std::vector<UINT8>& editorState, int kind);
    int loadSongFile(const QByteArray& file);
    int getMultiListFromFile(const QByteArray& file, QStringList& list);
    int getVoiceListFromFile(int kind, const QByteArray& file, QMap<unsigned, QString>& list);
    int getVoiceDataFromFile(int kind, const QByteArray& file, UINT32 number, QByteArray& voice);
    // The same over a file's bytes as an Open reads them (its holder, read from
    // its start).
    int getVoiceListFromFile(int kind, OpenedDocument& file, QMap<unsigned, QString>& list);
    int getVoiceDataFromFile(int kind, OpenedDocument& file, UINT32 number, QByteArray& voice);
    int importVoicesFromImage(const QByteArray& image);
    int importVoicesFromDoubleImage(const QByteArray& file);

    // ---- content files -------------------------------------------------------------------
    void reloadAllConfiguration();
    static void registerVirtualFile(const char* path, const UINT8* data, UINT32 size, bool fixed);

    // The pair of switches of a favourite flag, and back.
    static bool favoriteFlagToSwitches(UINT32 flag, bool& first, bool& second);
    static UINT32 favoriteFlagFromSwitches(bool first, bool second);
    // "Drum Key C#1" for key 13.
    static QByteArray drumKeyName(UINT32 key);
    // The editor's form of a model node name.
    static QByteArray editorNodeName(const QByteArray& name);

private:
    void writeFavoriteNode(UINT32 number, UINT8 flag, bool notify);

    VornIMemAPI_tollan* m_memApi;
    std::unique_ptr<VornModelCore> m_core;
    // Built over the model's jobs: goes before the model core.
    std::unique_ptr<CVornJobAssistant> m_job;
    // Goes before the model core: its library's jobs sit in the model's lists.
    std::unique_ptr<CVornBulkAssistant> m_bulk;
    // The storage assistant's bridge to the object, and the assistant itself.
    std::unique_ptr<CBridgeToIMemAPI> m_storageBridge;
    std::unique_ptr<CVornStorageAssistant> m_storage;
    // The part partOfLeaf found last, tried first next time (a document's
    // changes come voice by voice); checked against the voice map before use,
    // so a stale value costs one look-up. Any thread.
    mutable std::atomic<int> m_lastLeafPart{-1};
    // The class of the last root partOfLeaf found not to be a voice model (a class
    // stays what it is, so the answer holds for good). Any thread.
    mutable std::atomic<std::type_info const*> m_lastOtherRootType{nullptr};
};
