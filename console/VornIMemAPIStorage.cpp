// The instrument object's library files, favourites and store commands.
#include "console/VornIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include "console/DocumentRefusal.h"
#include "console/EditorMidiMessages.h"
#include "console/EmbeddedContent.h"
#include "console/VornAssistant.h"
#include "console/VornPreferences.h"
#include "console/VornStorageAssistant.h"
#include "contents/files/File.h"
#include "framework/memapi/ApiMutexScope.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {
constexpr char kStorageFavoriteTail[] = "/contents/current/favorite.fvt";

// kEditFlag: 1 everything the editor holds (the user voices and favourites among it),
// 2 the system, 3 the current multi (the mixer's multi mark).
constexpr short kStorageEditFlagBlock = 215;
constexpr short kStorageEditFlagVoices = 1;
constexpr short kStorageEditFlagSystem = 2;
constexpr short kStorageEditFlagMulti = 3;
constexpr unsigned int kStorageAllDirty = 0xFFFFFFFFu;
// The store commands' addresses.
constexpr VornEditorMidi_tollan::Address kStorageStoreSystem{0x70, 0x00, 0x07};
constexpr VornEditorMidi_tollan::Address kStorageStoreMulti{0x70, 0x00, 0x08};
constexpr unsigned kStorageBankSum = 16;
constexpr unsigned kStorageProgramLast = 127;
} // namespace

QString VornIMemAPI_tollan::favoriteFilePath() const {
    return m_contentRoot + QLatin1String(Vorn_EmbeddedContent::UserTemplateFolder) +
           QLatin1String(kStorageFavoriteTail);
}

int VornIMemAPI_tollan::getFavoriteData(std::vector<UINT8>& bytes) const {
    // Through the content library's files, so that its in-memory files are seen.
    VornAssistant_tollan::readFavoritesFile(favoriteFilePath(), bytes);
    return 1;
}

int VornIMemAPI_tollan::setFavoriteData(std::vector<UINT8> const& bytes) {
    QByteArray const path = favoriteFilePath().toLocal8Bit();
    if (bytes.empty())
        ContSrv_tollan::File::remove(path.constData());
    else
        ContSrv_tollan::File::setFile(path.constData(), bytes.data(), static_cast<UINT32>(bytes.size()));
    if (VornAssistant_tollan* assistant = vornAssistant()) assistant->reloadAllConfiguration();
    return 1;
}

int VornIMemAPI_tollan::getFileType(const QString& fileName) {
    static const QRegularExpression kinds[] = {
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(Q0E|q0e)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(Q1E|q1e)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(Q0A|Q0V|q0a|q0v)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(K7E|k7e)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(J4E|j4e|J2E|j2e)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(K9E|k9e)"))),
        QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("..*\\.(J3E|j3e)"))),
    };
    for (int i = 0; i < 7; ++i)
        if (kinds[i].match(fileName).hasMatch()) return i + 1;
    return 0;
}

// ---- library files ---------------------------------------------------------------------------------

namespace {

bool storageIsEditorDocument(int kind) {
    return kind == CVornStorageAssistant::kKindDocument || kind == CVornStorageAssistant::kKindSiblingDocument;
}

// A library file read whole, as an Open reads a document: an editor document
// (ours or the sibling's) is checked whole as the Open checks it before
// anything of it is listed. Null, with the ending that says why, when the file
// cannot be read, is empty, or is a damaged document.
std::unique_ptr<VornOpenedDocument> storageOpenLibraryFile(VornAssistant_tollan& assistant, const QString& path,
                                                           int kind, Transfer::Ending& ending) {
    using Fault = Vorn_Document::Fault;
    ending = Transfer::Ending{Transfer::Kind::ImportFile, Transfer::Outcome::Failed, Transfer::Reason::FileUnreadable};
    ending.target = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ending.detail = file.errorString();
        return nullptr;
    }
    const qint64 size = file.size();
    auto opened = std::make_unique<VornOpenedDocument>(file);
    Fault fault;
    if (storageIsEditorDocument(kind)) {
        if (assistant.checkDocument(*opened, kind == CVornStorageAssistant::kKindSiblingDocument)) return opened;
        fault = opened->fault;
    } else {
        if (opened->holder) return opened;
        fault = opened->readFault;
        if (!fault) fault.kind = opened->tooLarge ? Fault::Kind::TooLarge : Fault::Kind::Empty;
    }
    if (fault.kind == Fault::Kind::TooLarge) {
        // Never read: its size is the file's. No library file of another kind is that large.
        fault.present = UINT64(std::max<qint64>(size, 0));
        if (!storageIsEditorDocument(kind)) {
            ending.reason = Transfer::Reason::NotALibraryFile;
            return nullptr;
        }
    }
    ending = Vorn_Document::refusal(Transfer::Kind::ImportFile, path, fault, opened->readError);
    return nullptr;
}

Transfer::Ending storageNotALibraryFile(const QString& path) {
    Transfer::Ending ending{Transfer::Kind::ImportFile, Transfer::Outcome::Failed, Transfer::Reason::NotALibraryFile};
    ending.target = path;
    return ending;
}

} // namespace

HRESULT VornIMemAPI_tollan::MAPI_getVoiceListFromFile(const QString& path, QMap<unsigned, QString>& list) {
    ApiMutexScope lock(m_apiMutex.get());
    list.clear();
    m_lastLibraryFileEnding = storageNotALibraryFile(path);
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return E_FAIL;
    int const kind = getFileType(QFileInfo(path).fileName());
    std::unique_ptr<VornOpenedDocument> file = storageOpenLibraryFile(*assistant, path, kind, m_lastLibraryFileEnding);
    if (!file) return E_FAIL;
    m_lastLibraryFileEnding = storageNotALibraryFile(path);
    if (!assistant->getVoiceListFromFile(kind, *file, list)) return E_FAIL;
    m_lastLibraryFileEnding = Transfer::done(Transfer::Kind::ImportFile);
    m_lastLibraryFileEnding.target = path;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getVoiceDataFromFile(const QString& path, unsigned number, QByteArray& data) {
    ApiMutexScope lock(m_apiMutex.get());
    m_lastLibraryFileEnding = storageNotALibraryFile(path);
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return E_FAIL;
    int const kind = getFileType(QFileInfo(path).fileName());
    // Read and checked again: the file may have changed since it was listed.
    std::unique_ptr<VornOpenedDocument> file = storageOpenLibraryFile(*assistant, path, kind, m_lastLibraryFileEnding);
    if (!file) return E_FAIL;
    m_lastLibraryFileEnding = storageNotALibraryFile(path);
    QByteArray voice;
    if (!assistant->getVoiceDataFromFile(kind, *file, UINT32(number), voice)) return E_FAIL;
    m_lastLibraryFileEnding = Transfer::done(Transfer::Kind::ImportFile);
    m_lastLibraryFileEnding.target = path;
    data = voice;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_getSongListFromFile(const QByteArray& bytes, QStringList& list) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornAssistant();
    QStringList songs;
    if (!assistant || !assistant->getMultiListFromFile(bytes, songs)) return E_FAIL;
    list = songs;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_loadAllSongFile(const QByteArray& bytes, int multiNumber) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant || multiNumber < 0) return E_FAIL;
    if (!assistant->loadSongFile(bytes)) return E_FAIL;
    // The chosen song becomes multi 0, the one the editor shows.
    if (multiNumber != 0 && !assistant->replaceMulti(multiNumber, 0)) return E_FAIL;
    return assistant->reflectMulti(0) ? S_OK : E_FAIL;
}

// ---- store commands --------------------------------------------------------------------------------

namespace {

// The instrument's mode as it last reported it (editor state 2): 5 is the multi mode.
constexpr short kStorageEditorState = 216;
constexpr short kStorageModeOnHardwareSide = 2;
constexpr int kStorageMultiMode = 5;

} // namespace

HRESULT VornIMemAPI_tollan::storeOnInstrument(Transfer::Kind kind, const VornEditorMidi_tollan::Address& address,
                                              short editFlag) {
    m_lastStoreEnding = {};
    // Off line there is nothing to store into: nothing is sent, and the user
    // hears why. Decided once, here, from the state the status bar shows.
    if (!isOnline()) {
        endStore({kind, Transfer::Outcome::NotStarted, Transfer::Reason::EditorOffline});
        return S_OK;
    }
    // The instrument keeps a multi only in its multi mode: asked in the voice
    // mode it would refuse it without a word, and the edits would look stored.
    if (kind == Transfer::Kind::StoreMixing &&
        MAPI_getIndParam(kStorageEditorState, kStorageModeOnHardwareSide, 0, false, nullptr) != kStorageMultiMode)
        return endStore({kind, Transfer::Outcome::Refused, Transfer::Reason::InstrumentInVoiceMode});
    // One data byte (0): the answer then carries it back as a whole parameter change.
    Transfer::Ending const asked = askInstrument({kind, Transfer::Outcome::Done}, address, {0});
    if (asked.outcome != Transfer::Outcome::Done) return endStore(asked);
    // Stored: the data no longer differs from what the instrument keeps.
    MAPI_setIndParam(kStorageEditFlagBlock, editFlag, 0, 0, kStorageAllDirty, IMemAPI::EPostAction_Default);
    return endStore(Transfer::done(kind));
}

HRESULT VornIMemAPI_tollan::MAPI_storeSystem() {
    return storeOnInstrument(Transfer::Kind::StoreGlobal, kStorageStoreSystem, kStorageEditFlagSystem);
}

HRESULT VornIMemAPI_tollan::MAPI_storeCurrentMulti() {
    return storeOnInstrument(Transfer::Kind::StoreMixing, kStorageStoreMulti, kStorageEditFlagMulti);
}

// ---- favourites ------------------------------------------------------------------------------------

namespace {

// The voice number of a bank's program, or false.
bool storageFavoriteNumber(const VornIMemAPI_tollan& object, unsigned bank, unsigned program, UINT32& number) {
    if (bank >= kStorageBankSum || program > kStorageProgramLast) return false;
    unsigned msb = 0, lsb = 0;
    if (FAILED(object.MAPI_getVoiceMSBLSBFromBank(bank, &msb, &lsb)) || msb > 0x7F || lsb > 0x7F) return false;
    number = (UINT32(msb) << 16) | (UINT32(lsb) << 8) | UINT32(program);
    return true;
}

} // namespace

HRESULT VornIMemAPI_tollan::MAPI_getVoiceFavoritesFlag(unsigned bank, unsigned number, bool* first, bool* second) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornAssistant();
    UINT32 voice = 0;
    if (!assistant || !first || !second || !storageFavoriteNumber(*this, bank, number, voice)) return E_FAIL;
    bool a = false, b = false;
    if (!assistant->getVoiceFavoritesFlag(voice, a, b)) return E_FAIL;
    *first = a;
    *second = b;
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_setVoiceFavoritesFlag(unsigned bank, unsigned number, bool first, bool second) {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornAssistant();
    UINT32 voice = 0;
    if (!assistant || !storageFavoriteNumber(*this, bank, number, voice)) return E_FAIL;
    if (!assistant->setVoiceFavoritesFlag(voice, first, second)) return E_FAIL;
    MAPI_setIndParam(kStorageEditFlagBlock, kStorageEditFlagVoices, 0, 1, kStorageAllDirty,
                     IMemAPI::EPostAction_Default);
    return S_OK;
}

HRESULT VornIMemAPI_tollan::MAPI_clearAllVoiceFavoritesFlag() {
    ApiMutexScope lock(m_apiMutex.get());
    VornAssistant_tollan* assistant = vornAssistant();
    if (!assistant) return E_FAIL;
    {
        NS_Utilities_tollan::TWaitCursor cursor;
        assistant->clearAllVoiceFavoritesFlag(!isStopSend());
    }
    MAPI_setIndParam(kStorageEditFlagBlock, kStorageEditFlagVoices, 0, 1, kStorageAllDirty,
                     IMemAPI::EPostAction_Default);
    return S_OK;
}
