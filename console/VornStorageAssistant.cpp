#include "console/VornStorageAssistant.h"

#include "console/EditorProjectFile.h"
#include "console/EditorSendMessage.h"
#include "console/VornAssistant.h"
#include "contents/files/Data.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

using ContSrv_tollan::_ContSrvResult;
using ContSrv_tollan::_ContType;

constexpr _ContSrvResult kStorageDocOk = ContSrv_tollan::ContSrvResult_Success;
constexpr _ContSrvResult kStorageDocNone = ContSrv_tollan::ContSrvResult_OutOfRange;

// The model types of a document in the order they are declared and loaded.
constexpr UINT32 kStorageDocTypes[] = {23, 24, 25, 29, 30, 31, 26, 28, 32, 33, 34, 35, 36};
// What the sibling editor's documents carry of them.
constexpr UINT32 kStorageSiblingTypes[] = {23, 24, 25, 29, 30, 31, 28};
// The sibling's voice images lack the last 8 bytes of ours; these fill them.
constexpr UINT8 kStorageSiblingVoiceTail[] = {0x40, 0x40, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00};
constexpr SINT32 kStorageSiblingVoiceInsert = SINT32(sizeof(kStorageSiblingVoiceTail));

void storageDocLog(char const* what, UINT32 value) {
    UDEBUG_LOCATION();
    UDebug::dumpError("editor document: %s (%u)\n", what, value);
}

// Removing all user voices: none to remove is fine.
bool storageDocRemoveVoices(ContSrv_tollan::Work* work) {
    _ContSrvResult const r = work->removeContent(ContSrv_tollan::ContType_Voice, ContSrv_tollan::ContentNumber_All);
    return r == kStorageDocOk || r == kStorageDocNone;
}

// Payload bytes of a holder (behind its header) into a fresh holder whose read
// offset stands at the payload's start.
// A document bigger than a holder takes is refused with a line naming it: the
// holder would end the program instead (files of 2 to 4 GiB).
bool storageDocFits(qint64 size, QString const& source, bool* tooLarge = nullptr) {
    if (size <= qint64(EvtSrv_tollan::MemoryHolderLargestPayload)) return true;
    if (tooLarge) *tooLarge = true;
    UDEBUG_LOCATION();
    UDebug::dumpError("editor document: %s refused: %lld bytes, more than a document holds (%u)\n",
                      qUtf8Printable(source), static_cast<long long>(size),
                      unsigned(EvtSrv_tollan::MemoryHolderLargestPayload));
    return false;
}

// What a device's document is called in a message: its file, else its kind.
QString storageDocSourceOf(QIODevice const& device) {
    if (auto const* file = qobject_cast<QFileDevice const*>(&device)) return file->fileName();
    return device.isSequential() ? QStringLiteral("a stream") : QStringLiteral("a device");
}

std::unique_ptr<ContSrv_tollan::Data> storageDocHolderOf(QByteArray const& bytes,
                                                         QString const& source = QStringLiteral("a document"),
                                                         bool* tooLarge = nullptr) {
    if (!storageDocFits(bytes.size(), source, tooLarge)) return nullptr;
    return std::make_unique<ContSrv_tollan::Data>(
        ContSrv_tollan::OpenMode_Read, reinterpret_cast<UINT8 const*>(bytes.constData()), UINT32(bytes.size()));
}

// What went wrong reading a device: a read it refused, or one that gave fewer
// bytes than it holds.
struct StorageDocReadFault {
    bool tooLarge = false;
    Vorn_Document::Fault fault;
    QString error;
};

void storageDocReadFailed(QIODevice const& device, StorageDocReadFault* failed) {
    if (!failed) return;
    failed->fault.kind = Vorn_Document::Fault::Kind::Unreadable;
    failed->error = device.errorString();
}

// The rest of a device's bytes into a fresh holder, read once; null when none
// are left, a read fails, fewer arrive than the device holds, or more than a
// holder takes.
std::unique_ptr<ContSrv_tollan::Data> storageDocHolderOf(QIODevice& device, StorageDocReadFault* failed) {
    bool* tooLarge = failed ? &failed->tooLarge : nullptr;
    if (auto* buffer = qobject_cast<QBuffer*>(&device)) {
        QByteArray const& all = buffer->data();
        qint64 const at = buffer->pos();
        if (at < 0 || at >= all.size() || !storageDocFits(all.size() - at, storageDocSourceOf(device), tooLarge))
            return nullptr;
        // Copied straight from the buffer: the holder's bytes are not cleared first.
        auto holder = std::make_unique<ContSrv_tollan::Data>(
            ContSrv_tollan::OpenMode_Read, reinterpret_cast<UINT8 const*>(all.constData() + at), UINT32(all.size() - at));
        if (!buffer->seek(all.size())) return nullptr;
        return holder;
    }
    if (device.isSequential()) {
        // Read in pieces, and no further than a holder takes.
        QByteArray rest;
        qint64 const largest = qint64(EvtSrv_tollan::MemoryHolderLargestPayload);
        // As readAll does: until a read gives nothing (atEnd and bytesAvailable
        // say nothing of a sequential device that buffers nothing yet); a read
        // that fails is no end.
        for (;;) {
            qint64 const room = std::min<qint64>(qint64(1) << 20, largest + 1 - rest.size());
            qint64 const had = rest.size();
            rest.resize(had + room);
            qint64 const got = device.read(rest.data() + had, room);
            rest.resize(had + std::max<qint64>(got, 0));
            if (got < 0) {
                storageDocReadFailed(device, failed);
                return nullptr;
            }
            if (got == 0) break;
            if (rest.size() > largest) break;
        }
        return rest.isEmpty() ? nullptr : storageDocHolderOf(rest, storageDocSourceOf(device), tooLarge);
    }
    qint64 const left = device.size() - device.pos();
    if (left <= 0 || !storageDocFits(left, storageDocSourceOf(device), tooLarge)) return nullptr;
    auto holder = std::make_unique<ContSrv_tollan::Data>(ContSrv_tollan::OpenMode_Read, UINT32(left));
    // Until all the device holds is there, a read fails, or one gives nothing.
    qint64 got = 0;
    while (got < left) {
        qint64 const n = device.read(reinterpret_cast<char*>(holder->getPointer()) + got, left - got);
        if (n < 0) {
            storageDocReadFailed(device, failed);
            return nullptr;
        }
        if (n == 0) break;
        got += n;
    }
    if (got != left) {
        if (failed) {
            failed->fault.kind = Vorn_Document::Fault::Kind::ReadShort;
            failed->fault.announced = UINT64(left);
            failed->fault.present = UINT64(got);
        }
        return nullptr;
    }
    holder->rewind();
    return holder;
}

QByteArray storageDocPayloadOf(ContSrv_tollan::Data const& holder) {
    return QByteArray(reinterpret_cast<char const*>(holder.getPointer()), qsizetype(holder.getSize()));
}

// Room the container writer starts with before the first document; it grows as
// it writes.
constexpr UINT32 kStorageDocRoom = 64 * 1024;

} // namespace

CVornStorageAssistant::CVornStorageAssistant(ContSrv_tollan::Server* server, CMA_tollan::Assistant* assistant,
                                             CBridgeToIMemAPI* bridge)
    : m_server(server), m_assistant(assistant), m_bridge(bridge), m_documentRoom(kStorageDocRoom) {}

CVornStorageAssistant::~CVornStorageAssistant() = default;

// ---- the editor document --------------------------------------------------------------------

int CVornStorageAssistant::saveDocument(ContSrv_tollan::Data* holder, ContSrv_tollan::Work* work,
                                        std::vector<UINT8> const& editorState) {
    (void)work;
    if (!holder || !m_server || !m_assistant) return 0;
    _ContSrvResult opened = 0;
    CEditorProjectFile file(holder, ContSrv_tollan::OpenMode_Write, m_server, 1, opened, m_assistant, m_bridge);
    if (opened != kStorageDocOk) return 0;
    std::vector<ContSrv_tollan::_ContentInfo> voices;
    if (m_server->getContentInfoList(ContSrv_tollan::ContType_Voice, voices) != kStorageDocOk) return 0;
    if (file.saveContentData(ContSrv_tollan::ContType_Voice, voices) != kStorageDocOk) return 0;
    for (UINT32 type : kStorageDocTypes)
        if (file.addModelEntry(_ContType(type)) != kStorageDocOk) {
            storageDocLog("model type not declared", type);
            return 0;
        }
    if (file.addEditorData(editorState) != kStorageDocOk) return 0;
    std::vector<UINT8> favorites;
    if (m_bridge) m_bridge->getFavoriteData(favorites);
    if (file.addFavoriteData(favorites) != kStorageDocOk) return 0;
    // Written now rather than in the destructor, which would not tell a short write.
    _ContSrvResult const written = file.flush();
    if (written != kStorageDocOk) {
        storageDocLog("container not written", written);
        return 0;
    }
    m_documentRoom = std::max(kStorageDocRoom, holder->getSize());
    return 1;
}

namespace {

// The insert sizes the check must allow: the sibling's voice images are short.
std::vector<SINT32> storageDocInserts(bool sibling) {
    std::vector<SINT32> inserts;
    if (sibling) {
        inserts.assign(31 - 23 + 1, 0);
        inserts[25 - 23] = kStorageSiblingVoiceInsert;
        inserts[31 - 23] = kStorageSiblingVoiceInsert;
    }
    return inserts;
}

// A document's container opened and checked as a whole, the layout of its bytes
// first: the first fault, or none with the container in `opened`.
Vorn_Document::Fault storageDocOpen(ContSrv_tollan::Server* server, CMA_tollan::Assistant* assistant,
                                    CBridgeToIMemAPI* bridge, ContSrv_tollan::Data* holder, bool sibling,
                                    std::unique_ptr<CEditorProjectFile>& opened) {
    opened.reset();
    Vorn_Document::Fault fault = CEditorProjectFile::layoutFault(holder->getPointer(), holder->getSize());
    if (fault) return fault;
    _ContSrvResult result = 0;
    auto file = std::make_unique<CEditorProjectFile>(holder, ContSrv_tollan::OpenMode_Read, server, 1, result,
                                                     assistant, bridge);
    if (result != kStorageDocOk) {
        storageDocLog("not a readable container", result);
        fault.kind = Vorn_Document::Fault::Kind::Damaged;
        fault.present = holder->getSize();
        return fault;
    }
    fault = file->checkWholeDocument(sibling, storageDocInserts(sibling));
    if (!fault) opened = std::move(file);
    return fault;
}

// One document load: the file is opened and checked as a whole before anything
// in the editor changes.
int storageDocLoad(ContSrv_tollan::Server* server, CMA_tollan::Assistant* assistant, CBridgeToIMemAPI* bridge,
                   ContSrv_tollan::Data* holder, ContSrv_tollan::Work* work, std::vector<UINT8>& editorState,
                   bool sibling, CEditorProjectFile* opened) {
    if (!holder || !server || !assistant || !work) return 0;
    std::unique_ptr<CEditorProjectFile> own;
    if (opened) {
        // Opened by a check of its kind; checked again as this load's kind.
        if (opened->checkWholeDocument(sibling, storageDocInserts(sibling))) {
            storageDocLog("refused before loading", 0);
            return 0;
        }
    } else if (storageDocOpen(server, assistant, bridge, holder, sibling, own)) {
        storageDocLog("refused before loading", 0);
        return 0;
    }
    CEditorProjectFile& file = opened ? *opened : *own;

    // The user voices: renamed in place when only their names differ (a session
    // saved from this one, or this one again), otherwise all loaded again.
    std::vector<ContSrv_tollan::_ContentInfo> held;
    _ContSrvResult r = kStorageDocOk;
    if (server->getContentInfoList(ContSrv_tollan::ContType_Voice, held) != kStorageDocOk ||
        !file.renameHeldVoices(held, *work)) {
        if (!storageDocRemoveVoices(work)) return 0;
        r = file.loadVoiceEntries();
        if (r != kStorageDocOk && r != kStorageDocNone) return 0;
    }
    server->overwriteConfiguration(ContSrv_tollan::ContType_Voice, true);
    if (work->setCurrentMultiNumber(ContSrv_tollan::ContType_Multi, 0) != kStorageDocOk) return 0;

    std::vector<UINT8> const tail(std::begin(kStorageSiblingVoiceTail), std::end(kStorageSiblingVoiceTail));
    if (sibling) {
        for (UINT32 type : kStorageSiblingTypes) {
            bool const voice = type == 25 || type == 31;
            r = voice ? file.loadModelType(_ContType(type), kStorageSiblingVoiceInsert, -1, tail)
                      : file.loadModelType(_ContType(type));
            if (r != kStorageDocOk) return 0;
        }
        return file.readEditorData(editorState) == kStorageDocOk ? 1 : 0;
    }
    for (UINT32 type : kStorageDocTypes)
        if (file.loadModelType(_ContType(type)) != kStorageDocOk) return 0;
    if (file.readEditorData(editorState) != kStorageDocOk) return 0;
    std::vector<UINT8> favorites;
    if (file.readFavoriteData(favorites) != kStorageDocOk) return 0;
    if (bridge) bridge->setFavoriteData(favorites);
    return 1;
}

} // namespace

int CVornStorageAssistant::loadDocument(ContSrv_tollan::Data* holder, ContSrv_tollan::Work* work,
                                        std::vector<UINT8>& editorState, CEditorProjectFile* checked) {
    return storageDocLoad(m_server, m_assistant, m_bridge, holder, work, editorState, false, checked);
}

int CVornStorageAssistant::loadSiblingDocument(ContSrv_tollan::Data* holder, ContSrv_tollan::Work* work,
                                               std::vector<UINT8>& editorState, int kind,
                                               CEditorProjectFile* checked) {
    if (kind != kKindSiblingDocument) return 0;
    return storageDocLoad(m_server, m_assistant, m_bridge, holder, work, editorState, true, checked);
}

int CVornStorageAssistant::checkDocument(ContSrv_tollan::Data* holder, bool sibling,
                                         std::vector<UINT8>* editorState) {
    std::unique_ptr<CEditorProjectFile> opened;
    return checkDocument(holder, sibling, editorState, opened);
}

int CVornStorageAssistant::checkDocument(ContSrv_tollan::Data* holder, bool sibling,
                                         std::vector<UINT8>* editorState,
                                         std::unique_ptr<CEditorProjectFile>& opened, Vorn_Document::Fault* fault) {
    opened.reset();
    if (fault) *fault = {};
    if (!holder || !m_assistant) return 0;
    std::unique_ptr<CEditorProjectFile> file;
    Vorn_Document::Fault found = storageDocOpen(m_server, m_assistant, m_bridge, holder, sibling, file);
    if (!found && editorState && file->readEditorData(*editorState) != kStorageDocOk) {
        found.kind = Vorn_Document::Fault::Kind::PartMisfit;
        found.type = CEditorProjectFile::Type_EditorData;
    }
    if (fault) *fault = found;
    if (found) return 0;
    opened = std::move(file);
    return 1;
}

// ---- the instrument assistant's wrappers ------------------------------------------------------

int VornAssistant_tollan::saveDocument(QByteArray& document, std::vector<UINT8> const& editorState) {
    if (!m_storage) return 0;
    ContSrv_tollan::Data holder(ContSrv_tollan::OpenMode_Write, m_storage->documentRoom());
    if (!m_storage->saveDocument(&holder, work(), editorState)) return 0;
    document = storageDocPayloadOf(holder);
    return 1;
}

VornOpenedDocument::VornOpenedDocument(const QByteArray& document) : holder(storageDocHolderOf(document)) {}

VornOpenedDocument::VornOpenedDocument(QIODevice& device) {
    StorageDocReadFault failed;
    holder = storageDocHolderOf(device, &failed);
    tooLarge = failed.tooLarge;
    readFault = failed.fault;
    readError = failed.error;
}

VornOpenedDocument::~VornOpenedDocument() = default;

int VornAssistant_tollan::loadDocument(const QByteArray& document, std::vector<UINT8>& editorState) {
    OpenedDocument opened(document);
    return loadDocument(opened, editorState);
}

int VornAssistant_tollan::loadSiblingDocument(const QByteArray& document, std::vector<UINT8>& editorState,
                                              int kind) {
    OpenedDocument opened(document);
    return loadSiblingDocument(opened, editorState, kind);
}

int VornAssistant_tollan::checkDocument(const QByteArray& document, bool sibling,
                                        std::vector<UINT8>* editorState) {
    OpenedDocument opened(document);
    return checkDocument(opened, sibling, editorState);
}

int VornAssistant_tollan::checkDocument(OpenedDocument& document, bool sibling, std::vector<UINT8>* editorState) {
    document.fault = {};
    if (!document.holder) {
        // Nothing to check: why there are no bytes, of which an empty file is
        // only one case.
        if (document.readFault)
            document.fault = document.readFault;
        else
            document.fault.kind = document.tooLarge ? Vorn_Document::Fault::Kind::TooLarge : Vorn_Document::Fault::Kind::Empty;
        return 0;
    }
    if (!m_storage) return 0;
    document.holder->rewind();
    return m_storage->checkDocument(document.holder.get(), sibling, editorState, document.checked, &document.fault);
}

int VornAssistant_tollan::loadDocument(OpenedDocument& document, std::vector<UINT8>& editorState) {
    if (!m_storage || !document.holder) return 0;
    document.holder->rewind();
    // The opened container is the same for either kind; the load checks it as its own kind.
    return m_storage->loadDocument(document.holder.get(), work(), editorState, document.checked.get());
}

int VornAssistant_tollan::loadSiblingDocument(OpenedDocument& document, std::vector<UINT8>& editorState,
                                              int kind) {
    if (!m_storage || !document.holder) return 0;
    document.holder->rewind();
    return m_storage->loadSiblingDocument(document.holder.get(), work(), editorState, kind, document.checked.get());
}
