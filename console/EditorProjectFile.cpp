/*
 * Moves an editor document between a chunked container file and the assistant's models. For
 * writing, the add methods just declare entries in chunkMap_; the destructor then has the base
 * class write the container, which calls back into writeModelDataChunk for the bytes. For reading,
 * layoutFault judges the raw bytes, checkWholeDocument and checkEntries judge the parsed chunk map
 * against the models, and loadModelType applies one type's entries. The multi and voice modes
 * share the same model nodes, so the current mode decides whether an image belongs to the live
 * node or to the bridge's saved copy.
 */
#include "console/EditorProjectFile.h"

#include "console/EditorSendMessage.h"
#include "console/VornIMemAPI.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/server/Server.h"
#include "contents/server/Work.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/events/UDebug.h"
#include "services/model/ModelDefs.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using ContSrv_tollan::_ContSrvResult;
using ContSrv_tollan::_ContType;
using ModelSrv_tollan::ModelPartIndex_All;

constexpr _ContSrvResult kEpfSuccess = ContSrv_tollan::ContSrvResult_Success;
constexpr _ContSrvResult kEpfNotHandled = ContSrv_tollan::ContSrvResult_NotAvailable;
constexpr _ContSrvResult kEpfNoVoices = ContSrv_tollan::ContSrvResult_OutOfRange;
constexpr _ContSrvResult kEpfBadFormat = ContSrv_tollan::ContSrvResult_BadFormat;
constexpr _ContSrvResult kEpfNoModel = ContSrv_tollan::ContSrvResult_NoModel;
// Also returned when an entry's node is gone, its image cannot be filled or its size no longer
// matches the declaration, not just when the write itself comes up short.
constexpr _ContSrvResult kEpfShortWrite = ContSrv_tollan::ContSrvResult_WriteRefused;
constexpr _ContSrvResult kEpfReadOnly = ContSrv_tollan::ContSrvResult_Permission;

// Ties a content type to the name its entries carry and to the number of nodes it has.
struct EpfTypeRow {
    UINT32 type;
    char const* name;
    // addModelEntry declares this many entries, checkEntries takes it as the upper limit, and
    // checkWholeDocument demands the exact number where it is above one.
    UINT32 count;
};

// A type without a row here has a null name and a count of 0, which checkEntries reads as "no
// limit" rather than "none allowed".
constexpr EpfTypeRow kEpfTypes[] = {
    {23, "MultiModel", 1},          {24, "ArpeggioModel", 1},          {25, "VoiceModel", 16},
    {26, "SystemModel", 1},         {27, "EditorData", 1},             {28, "MicroTuningModel", 8},
    {29, "VoiceModeMultiModel", 1}, {30, "VoiceModeArpeggioModel", 1}, {31, "VoiceModeVoiceModel", 1},
    {32, "MasterModel", 1},         {33, "AudioInputModel", 2},        {34, "AssignableSwitchModel", 1},
    {35, "EffectBypassModel", 1},   {36, "AdditionalMultiModel", 1},   {37, "FavoriteData", 1},
};
// The types run from 23 to 37 without a gap, and 37 - 23 + 1 = 15, so a row dropped by mistake
// stops the build.
static_assert(sizeof(kEpfTypes) / sizeof(kEpfTypes[0]) == 15);

// Gives null for a type that has no row; callers have to test for it.
EpfTypeRow const* epfRow(UINT32 type) {
    for (EpfTypeRow const& row : kEpfTypes)
        if (row.type == type) return &row;
    return nullptr;
}

// These two types are plain bytes of free length: they have no model node, no expected size and no
// byte order to turn.
bool epfIsByteType(UINT32 type) { return type == 27 || type == 37; }

// 27 lies inside the model range but holds plain bytes, so it has to be taken out by hand.
bool epfIsModelType(UINT32 type) { return type >= 23 && type <= 36 && type != 27; }

// The container's layout as the document's bytes carry it.
constexpr UINT64 kEpfHeaderSize = ContSrv_tollan::ProjectFile::HeaderSize;
// The header starts with two such fields, the magic at 0 and the format version at 16, followed by
// the directory's size word at 32.
constexpr UINT64 kEpfTextField = 16;
constexpr UINT64 kEpfDirectoryRecord = 8; // identifier, offset
constexpr UINT64 kEpfChunkHead = 8;       // identifier, size
// With the chunk head this puts a data chunk's first record 8 + 4 = 12 bytes after the chunk's
// start.
constexpr UINT64 kEpfChunkCount = 4;      // a data chunk's record count, after its head
constexpr UINT64 kEpfRecordHead = 8;      // "Data", size

// Reads a big-endian word byte by byte, so neither the host's byte order nor alignment matters: 00
// 00 01 10 gives 272. The casts come before the shifts to keep the top byte out of a signed int's
// sign bit. The caller guarantees four readable bytes.
UINT32 epfWord(UINT8 const* p) {
    return (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | UINT32(p[3]);
}

// A NUL-padded header text that is one of the known ones.
bool epfKnownText(UINT8 const* field, std::initializer_list<char const*> known) {
    // A text may fill its field without a NUL, so the scan also stops at 16. Bytes after the first
    // NUL are not compared.
    std::size_t n = 0;
    while (n < kEpfTextField && field[n]) ++n;
    std::string const text(reinterpret_cast<char const*>(field), n);
    return std::find(known.begin(), known.end(), text) != known.end();
}

// Logs only; the caller still has to return its own result. The last number is whatever explains
// the refusal: an offset, a count, a size or an entry number. Type 0 stands for a refusal that
// concerns the layout as a whole.
void epfLogRefusal(char const* what, UINT32 type, UINT32 value) {
    UDEBUG_LOCATION();
    UDebug::dumpError("editor document refused: %s (type %u, %u)\n", what, type, value);
}

// The element blocks of a voice stop correcting their ranges while a whole image
// is set, so that values arriving in layout order are not corrected against each
// other; nor does an EQ type write its type's EQ values, which the image brings
// right after it (nothing is sent while a document loads, so the instrument
// misses nothing: the synchronisation after the Open offers it the whole image).
class EpfElementCorrectionOff {
public:
    // The voice is dereferenced at once and must not be null; the assistant may be.
    EpfElementCorrectionOff(CMA_tollan::VoiceParameterModel* voice, CMA_tollan::Assistant* assistant)
        : m_voice(voice), m_assistant(assistant) {
        set(false);
    }
    // Correction is switched on again whatever it was before, so two of these must not overlap on
    // the same voice: the inner one would end the outer one's protection early.
    ~EpfElementCorrectionOff() { set(true); }
    EpfElementCorrectionOff(EpfElementCorrectionOff const&) = delete;
    EpfElementCorrectionOff& operator=(EpfElementCorrectionOff const&) = delete;

private:
    void set(bool on) {
        for (UINT32 i = 0; i < m_voice->elements.getElementCount(); ++i)
            m_voice->elements[i].param8.changeCorrectType(on);
        if (m_assistant) m_assistant->coreModel.enableVoiceElementParamCorrect(on);
    }
    CMA_tollan::VoiceParameterModel* m_voice;
    CMA_tollan::Assistant* m_assistant;
};

// Holds off the assistant's multi correction and program changes while a multi image is set, until
// the end of the scope. It needs an assistant, which applyImage can count on because modelPart
// finds no node without one.
class EpfMultiCorrectionOff {
public:
    explicit EpfMultiCorrectionOff(CMA_tollan::Assistant* assistant) : m_assistant(assistant) {
        m_assistant->enableMultiParamCorrectAndProgramChange(false);
    }
    ~EpfMultiCorrectionOff() { m_assistant->enableMultiParamCorrectAndProgramChange(true); }
    EpfMultiCorrectionOff(EpfMultiCorrectionOff const&) = delete;
    EpfMultiCorrectionOff& operator=(EpfMultiCorrectionOff const&) = delete;

private:
    CMA_tollan::Assistant* m_assistant;
};

// This constructor makes a deep copy, so the result does not depend on the image staying alive.
QByteArray epfBytes(std::vector<UINT8> const& image) {
    return QByteArray(reinterpret_cast<char const*>(image.data()), qsizetype(image.size()));
}

} // namespace

char const* CEditorProjectFile::entryName(_ContType type) {
    EpfTypeRow const* row = epfRow(type);
    return row ? row->name : nullptr;
}

UINT32 CEditorProjectFile::entryCount(_ContType type) {
    EpfTypeRow const* row = epfRow(type);
    return row ? row->count : 0;
}

// The assistant and the bridge are borrowed, not owned, and either may be null. Without an
// assistant modelPart finds no node; without a bridge the mode counts as multi and no saved copies
// exist.
CEditorProjectFile::CEditorProjectFile(ContSrv_tollan::Data* data, UINT32 mode, ContSrv_tollan::Server* server,
                                       UINT32 jobId, _ContSrvResult& result, CMA_tollan::Assistant* assistant,
                                       CBridgeToIMemAPI* bridge)
    : ProjectFile(data, mode, server, jobId, result), m_assistant(assistant), m_bridge(bridge) {}

// Model values are read at this moment, not when addModelEntry was called, so the models, the
// bridge and the data object have to outlive this object.
CEditorProjectFile::~CEditorProjectFile() {
    // Written here, while the override of writeModelDataChunk is still in force;
    // the base destructor must not write a second time.
    if (writeOnDestruction_) {
        writeOnDestruction_ = false;
        writeQTLBubeFile(chunkMap_);
    }
}

bool CEditorProjectFile::voiceMode() const { return m_bridge && m_bridge->isVoiceMode(); }

bool CEditorProjectFile::savedParam() const { return m_bridge && m_bridge->isSavedParam(); }

// Finds the live node behind an entry, or null when there is no assistant, no such model or no
// such number. The multi and voice-mode types of a kind lead to the same node; fillImage and
// applyImage decide afterwards whether the node or the saved copy is meant.
ModelSrv_tollan::ModelPart* CEditorProjectFile::modelPart(_ContType type, UINT32 number) {
    if (!m_assistant) return nullptr;
    CMA_tollan::CoreModelServer& core = m_assistant->coreModel;
    switch (UINT32(type)) {
    case 23:
    case 29: return core.multi();
    case 24:
    case 30: return core.arpeggio();
    case 25: return number < 16 ? core.voice(number) : nullptr;
    // Voice mode has a single voice, held in the first slot; the number is ignored here, and
    // loadModelData passes over entries with a number other than 0.
    case 31: return core.voice(0);
    case 26: return core.system() ? &core.system()->system : nullptr;
    case 28: {
        CMA_tollan::SystemParameterModel* s = core.system();
        // The bound is the model's own element count, not the count in kEpfTypes.
        return s && number < s->microTunings.getElementCount() ? &s->microTunings[number] : nullptr;
    }
    case 32: return core.system() ? &core.system()->master : nullptr;
    case 33: {
        CMA_tollan::SystemParameterModel* s = core.system();
        return s && number < s->audioInputParts.getElementCount() ? &s->audioInputParts[number] : nullptr;
    }
    case 34: return core.additional() ? &core.additional()->asgnSw : nullptr;
    case 35: return core.additional() ? &core.additional()->efSwitch : nullptr;
    case 36: return core.additional() ? &core.additional()->multi : nullptr;
    default: return nullptr;
    }
}

// Measures node 0 on behalf of the whole type. Zero means the type is no model type or its node is
// missing, and checkEntry turns that into a "no model" result.
UINT32 CEditorProjectFile::modelImageSize(_ContType type) {
    if (!epfIsModelType(type)) return 0;
    ModelSrv_tollan::ModelPart* part = modelPart(type, 0);
    return part ? part->getMemorySize(ModelPartIndex_All) : 0;
}

// ---------------------------------------------------------------- writing

_ContSrvResult CEditorProjectFile::addModelEntry(_ContType type) {
    if (openMode_ == ContSrv_tollan::OpenMode_Read) return result_ = kEpfReadOnly;
    if (!epfIsModelType(type)) return result_ = kEpfNotHandled;
    // Set before the type is looked at further, so the document is still written when this type
    // ends up left out.
    writeOnDestruction_ = true;
    _DataFileInfo& info = chunkMap_[type];
    // Starting from an empty record means that adding a type twice replaces its entries instead of
    // doubling them.
    info = _DataFileInfo{};
    info.modified = true;
    // In voice mode without saved copies, types 23 to 25 are left out while 29 to 31 are written
    // from the live nodes; in multi mode it is the other way round. The remaining model types do
    // not depend on the mode.
    bool const multiSide = type == Type_Multi || type == Type_Arpeggio || type == Type_Voice;
    bool const voiceSide = type == Type_VoiceModeMulti || type == Type_VoiceModeArpeggio || type == Type_VoiceModeVoice;
    // The other mode's models exist only as saved copies; without them the type is
    // left out of the document altogether.
    if ((multiSide && voiceMode() && !savedParam()) || (voiceSide && !voiceMode() && !savedParam())) {
        // The lookup above has already created the record, so it must be removed again or the
        // writer would find a type without entries.
        chunkMap_.erase(type);
        return result_ = kEpfSuccess;
    }
    // Every entry of a type takes the size of its first node.
    ModelSrv_tollan::ModelPart* part = modelPart(type, 0);
    if (!part) {
        chunkMap_.erase(type);
        return result_ = kEpfNoModel;
    }
    // This size is a promise: writeModelDataChunk measures the node again when the document is
    // written and refuses the entry if the two differ.
    UINT32 const size = part->getMemorySize(ModelPartIndex_All);
    // The voice type gets 16 entries numbered 0 to 15. They share one name, so the number alone
    // tells them apart.
    for (UINT32 n = 0; n < entryCount(type); ++n) {
        EntryElement e;
        e.contentName = entryName(type);
        e.fileName = std::string("::") + e.contentName;
        e.contentNumber = n;
        e.dataSize = size;
        info.entries.push_back(std::move(e));
    }
    return result_ = kEpfSuccess;
}

// Keeps a copy of the bytes, because they are written in the destructor, when the caller's vector
// may be gone. A second call for the same type replaces both the bytes and the entry.
_ContSrvResult CEditorProjectFile::addByteEntry(_ContType type, std::vector<UINT8> const& bytes) {
    if (openMode_ == ContSrv_tollan::OpenMode_Read) return result_ = kEpfReadOnly;
    writeOnDestruction_ = true;
    (type == Type_EditorData ? m_editorData : m_favoriteData) = bytes;
    _DataFileInfo& info = chunkMap_[type];
    info = _DataFileInfo{};
    info.modified = true;
    EntryElement e;
    e.contentName = entryName(type);
    e.fileName = std::string("::") + e.contentName;
    e.contentNumber = 0;
    e.dataSize = static_cast<UINT32>(bytes.size());
    info.entries.push_back(std::move(e));
    return result_ = kEpfSuccess;
}

_ContSrvResult CEditorProjectFile::addEditorData(std::vector<UINT8> const& bytes) {
    return addByteEntry(Type_EditorData, bytes);
}

_ContSrvResult CEditorProjectFile::addFavoriteData(std::vector<UINT8> const& bytes) {
    return addByteEntry(Type_FavoriteData, bytes);
}

// Fills the buffer with the node's image in host byte order, from the live node or from the saved
// copy. The buffer must already have the node's full size, since serialize is given a pointer and
// no length.
bool CEditorProjectFile::fillImage(_ContType type, UINT32 number, std::vector<UINT8>& buffer) {
    ModelSrv_tollan::ModelPart* part = modelPart(type, number);
    if (!part) return false;
    // Types that do not belong to a mode, such as the system and effect ones, keep this value and
    // are read from the live node.
    bool live = true;
    if (type == Type_Multi || type == Type_Arpeggio || type == Type_Voice)
        live = !voiceMode();
    else if (type == Type_VoiceModeMulti || type == Type_VoiceModeArpeggio || type == Type_VoiceModeVoice)
        live = voiceMode();
    if (live) {
        part->serialize(buffer.data(), ModelPartIndex_All);
        return true;
    }
    // From here on the type belongs to the mode that is not active, and its values can come only
    // from the bridge.
    VornIMemAPI_tollan* memApi = m_bridge ? m_bridge->memApi() : nullptr;
    if (!memApi) return false;
    QByteArray saved;
    if (type == Type_Multi || type == Type_VoiceModeMulti)
        memApi->MAPI_getSavedMultiParam(saved);
    else if (type == Type_Arpeggio || type == Type_VoiceModeArpeggio)
        memApi->MAPI_getSavedArpeggioParam(saved);
    else
        memApi->MAPI_getSavedVoiceParam(saved, type == Type_Voice ? int(number) : 0);
    // Copies the shorter of the two lengths. A saved copy of 96 bytes in a buffer of 100 leaves
    // the last 4 at the zeros the caller put there; a longer one is cut.
    std::memcpy(buffer.data(), saved.constData(), std::min<std::size_t>(buffer.size(), std::size_t(saved.size())));
    return true;
}

// Writes the content bytes of one entry at the current position. It refuses when they would not
// match the declared size, because the records after it would then be out of place.
_ContSrvResult CEditorProjectFile::writeModelDataChunk(_ContType type, EntryElement& entry) {
    if (epfIsByteType(type)) {
        std::vector<UINT8> const& bytes = type == Type_EditorData ? m_editorData : m_favoriteData;
        // The record's size was written from the declaration: the bytes must match it.
        if (bytes.size() != entry.dataSize) return result_ = kEpfShortWrite;
        // An empty vector is a valid entry with a record of size 0; nothing has to be written for
        // it.
        if (bytes.empty()) return result_ = kEpfSuccess;
        return result_ = data_->write(bytes.data(), UINT32(bytes.size())) == bytes.size() ? kEpfSuccess
                                                                                           : kEpfShortWrite;
    }
    if (!epfIsModelType(type)) return result_ = kEpfNotHandled;
    ModelSrv_tollan::ModelPart* part = modelPart(type, entry.contentNumber);
    if (!part) return result_ = kEpfShortWrite;
    UINT32 const size = part->getMemorySize(ModelPartIndex_All);
    if (size != entry.dataSize) return result_ = kEpfShortWrite;
    // Zero-filled on purpose: fillImage may cover just the front when a saved copy is short.
    std::vector<UINT8> buffer(size, 0);
    if (!fillImage(type, entry.contentNumber, buffer)) return result_ = kEpfShortWrite;
    // Turns the copy, not the model, into the document's byte order. applyImage makes the same
    // call in the other direction on loading.
    part->invertMemoryImageEndian(buffer.data(), ModelPartIndex_All);
    if (size && data_->write(buffer.data(), size) != size) return result_ = kEpfShortWrite;
    return result_ = kEpfSuccess;
}

// ---------------------------------------------------------------- reading

_ContSrvResult CEditorProjectFile::checkEntry(_ContType type, EntryElement const& entry, SINT32 insertSize) {
    // On success the cursor stands at the entry's data and all its bytes are present; the loading
    // code relies on both.
    _ContSrvResult r = seekToData(entry);
    if (r != kEpfSuccess) return r;
    // Byte types may have any length, so finding their data is enough.
    if (!epfIsModelType(type)) return kEpfSuccess;
    UINT32 const count = entryCount(type);
    // The number is tested just for types with several nodes; for the others it selects nothing.
    if (count > 1 && entry.contentNumber >= count) {
        epfLogRefusal("entry number outside its type", type, entry.contentNumber);
        return kEpfBadFormat;
    }
    UINT32 const expected = modelImageSize(type);
    if (expected == 0) return kEpfNoModel;
    // Compares the size after the adjustment, in signed 64-bit so that a negative insertSize
    // works: a stored 100 with an insertSize of -4 fits a model of 96.
    if (SINT64(entry.dataSize) + insertSize != SINT64(expected)) {
        epfLogRefusal("model image of the wrong size", type, entry.dataSize);
        return kEpfBadFormat;
    }
    return kEpfSuccess;
}

// Checks the entries of the chunk map without changing a model. faultType, when given, is set
// before each type is tested, so it names the culprit after a failure; after a success it is just
// the last type visited and means nothing.
_ContSrvResult CEditorProjectFile::checkEntries(std::vector<SINT32> const& insertSizes, UINT32* faultType) {
    if (openMode_ != ContSrv_tollan::OpenMode_Read) return result_ = ContSrv_tollan::ContSrvResult_ShortRead;
    for (auto const& [type, info] : chunkMap_) {
        if (faultType) *faultType = type;
        UINT32 const count = entryCount(type);
        if (count && info.entries.size() > count) {
            epfLogRefusal("more entries than the type holds", type, UINT32(info.entries.size()));
            return result_ = kEpfBadFormat;
        }
        SINT32 insert = 0;
        // The list is indexed from type 23, so the voice type, 25, takes insertSizes[2]. A shorter
        // list leaves the remaining types unadjusted, and the lower bound keeps the unsigned
        // subtraction from wrapping.
        if (type >= 23 && std::size_t(type - 23) < insertSizes.size()) insert = insertSizes[type - 23];
        for (EntryElement const& e : info.entries) {
            _ContSrvResult r = checkEntry(type, e, insert);
            if (r != kEpfSuccess) return result_ = r;
        }
    }
    return result_ = kEpfSuccess;
}

_ContSrvResult CEditorProjectFile::checkDocument(std::vector<SINT32> const& insertSizes) {
    return checkEntries(insertSizes, nullptr);
}

// Judges the raw bytes alone, without a parsed chunk map, and returns a default Fault when the
// layout holds. The tests build on each other: each one makes the bytes read by the next known to
// be present. "announced" carries the length the document claims for itself, where that is known.
Vorn_Document::Fault CEditorProjectFile::layoutFault(UINT8 const* bytes, UINT64 size) {
    using Fault = Vorn_Document::Fault;
    auto fault = [&](Fault::Kind kind, UINT64 announced = 0) {
        Fault f;
        f.kind = kind;
        f.announced = announced;
        f.present = size;
        return f;
    };
    if (size == 0 || !bytes) return fault(Fault::Kind::Empty);
    // The magic first: a file that starts otherwise is no container, however long.
    UINT64 const magicLength = std::strlen(ContSrv_tollan::ProjectFileMagic);
    // Compares no more bytes than there are, so a file that breaks off inside a correct magic gets
    // past this and is reported as cut short.
    if (std::memcmp(bytes, ContSrv_tollan::ProjectFileMagic, std::size_t(std::min(size, magicLength))) != 0)
        return fault(Fault::Kind::NotADocument);
    if (size < kEpfHeaderSize) return fault(Fault::Kind::CutShort, kEpfHeaderSize);
    // Now the whole field counts: a text that merely begins with the magic is turned away here, as
    // is an unknown version.
    if (!epfKnownText(bytes, {ContSrv_tollan::ProjectFileMagic}) ||
        !epfKnownText(bytes + kEpfTextField, {ContSrv_tollan::formatVersion_200, ContSrv_tollan::formatVersion_101,
                                              ContSrv_tollan::formatVersion_100}))
        return fault(Fault::Kind::NotADocument);

    // Held in 64 bits, so that even the largest size word cannot wrap when the header size is
    // added.
    UINT64 const directory = epfWord(bytes + 32);
    UINT64 const chunksStart = kEpfHeaderSize + directory;
    // A size of 24 is three records; 20 would leave the loop below reading half a record.
    if (directory % kEpfDirectoryRecord != 0) {
        epfLogRefusal("directory size not whole records", 0, UINT32(directory));
        return fault(Fault::Kind::Damaged);
    }
    // After this test every directory record lies inside the file, so the loop can read them
    // without further checks.
    if (chunksStart > size) return fault(Fault::Kind::CutShort, chunksStart);

    // Every chunk the directory lists, with where it ends by its own size word.
    struct Chunk {
        UINT64 at;
        UINT64 end;
    };
    std::vector<Chunk> chunks;
    std::vector<std::string> ids;
    // Grows to the furthest end any chunk claims. With an empty directory it stays at the end of
    // the header and directory.
    UINT64 announced = chunksStart;
    bool cut = false;
    for (UINT64 at = kEpfHeaderSize; at < chunksStart; at += kEpfDirectoryRecord) {
        // The fifth byte stays zero and ends the four-letter identifier as a C string.
        char id[5] = {};
        std::memcpy(id, bytes + at, 4);
        UINT64 const offset = epfWord(bytes + at + 4);
        // An identifier may appear once. A second record for it could lead two directory records
        // to the same chunk.
        if (ContSrv_tollan::ProjectFile::getContentType(id) == ContSrv_tollan::ContType_Void ||
            std::find(ids.begin(), ids.end(), id) != ids.end()) {
            epfLogRefusal("directory names no chunk of a document", 0, UINT32(at));
            return fault(Fault::Kind::Damaged);
        }
        ids.emplace_back(id);
        if (offset < chunksStart) {
            epfLogRefusal("chunk inside the header or directory", 0, UINT32(offset));
            return fault(Fault::Kind::Damaged);
        }
        if (offset + kEpfChunkHead > size) {
            // Its size word is past the end: all that is known is that it was there.
            cut = true;
            announced = std::max(announced, offset + kEpfChunkHead);
            // Goes on with the remaining records, since a later one may announce a still greater
            // length.
            continue;
        }
        if (std::memcmp(bytes + offset, id, 4) != 0) {
            epfLogRefusal("chunk of another identifier than its directory record", 0, UINT32(offset));
            return fault(Fault::Kind::Damaged);
        }
        // The size word does not count the chunk's own head: a chunk at 200 with a size of 100
        // ends at 200 + 8 + 100 = 308.
        UINT64 const end = offset + kEpfChunkHead + epfWord(bytes + offset + 4);
        announced = std::max(announced, end);
        chunks.push_back({offset, end});
    }
    // Missing bytes are reported before the order of the chunks is examined; the loop below can
    // then take each chunk's end as lying inside the file.
    if (cut || announced > size) return fault(Fault::Kind::CutShort, announced);
    // Laid end to end from the directory on, as the writer lays them: no byte is
    // in two chunks and none is in no chunk.
    std::sort(chunks.begin(), chunks.end(), [](Chunk const& a, Chunk const& b) { return a.at < b.at; });
    // Where the next chunk has to start. If one ends at 150, a following chunk at 140 overlaps it
    // and one at 160 leaves a gap; both are damage.
    UINT64 next = chunksStart;
    for (Chunk const& chunk : chunks) {
        if (chunk.at != next) {
            epfLogRefusal(chunk.at < next ? "chunks overlap" : "bytes between chunks", 0, UINT32(chunk.at));
            return fault(Fault::Kind::Damaged);
        }
        next = chunk.end;
    }
    // The chunks are now known to join up, so the announced length is exact and anything beyond it
    // is surplus at the end.
    if (announced < size) return fault(Fault::Kind::TooLong, announced);
    return Fault{};
}

// Compares an opened document with what the models need, without changing them: first the bytes of
// the data chunks, then the presence of the required parts, then the entry numbers, and last the
// image sizes. "sibling" waives the parts outside the two modes.
Vorn_Document::Fault CEditorProjectFile::checkWholeDocument(bool sibling, std::vector<SINT32> const& insertSizes) {
    using Fault = Vorn_Document::Fault;
    auto fault = [&](Fault::Kind kind, UINT32 type) {
        Fault f;
        f.kind = kind;
        f.type = type;
        f.present = data_ ? data_->getSize() : 0;
        return f;
    };
    if (openMode_ != ContSrv_tollan::OpenMode_Read || !data_) return fault(Fault::Kind::Damaged, 0);
    UINT8 const* const bytes = data_->getPointer();
    UINT64 const size = data_->getSize();

    // Each data chunk holds its entries' records and nothing else.
    for (auto const& [type, info] : chunkMap_) {
        // The reader keeps records of the wave types without chunks of their own.
        if (info.dataChunkOffset == 0 && info.entries.empty()) continue;
        UINT64 const at = info.dataChunkOffset;
        UINT64 const first = at + kEpfChunkHead + kEpfChunkCount;
        // Once this has passed, the size word at at + 4 and the count at at + 8 are readable,
        // since both lie before the first record.
        if (first > size) return fault(Fault::Kind::PartMisfit, type);
        UINT64 const end = at + kEpfChunkHead + epfWord(bytes + at + 4);
        if (epfWord(bytes + at + kEpfChunkHead) != info.entries.size()) {
            epfLogRefusal("data records other than entries", type, epfWord(bytes + at + kEpfChunkHead));
            return fault(Fault::Kind::PartMisfit, type);
        }
        // Adds up what the records take, heads included. Two records of 40 bytes must bring a
        // chunk to 12 + 2 * 48 = 108 bytes; any other total means spare or missing bytes.
        UINT64 used = first;
        for (EntryElement const& e : info.entries) {
            // dataOffset points at the record's head, not its content, so the head is counted in.
            // The sum is made in 64 bits so that a huge offset cannot wrap back into range.
            if (e.dataOffset < first || UINT64(e.dataOffset) + kEpfRecordHead + e.dataSize > end) {
                epfLogRefusal("data record outside its chunk", type, e.dataOffset);
                return fault(Fault::Kind::PartMisfit, type);
            }
            used += kEpfRecordHead + UINT64(e.dataSize);
        }
        if (used != end) {
            epfLogRefusal("data chunk of another size than its records", type, UINT32(end - at));
            return fault(Fault::Kind::PartMisfit, type);
        }
    }

    // The parts a document of the kind always has, each whole.
    auto entriesOf = [&](UINT32 type) -> std::size_t {
        // Uses find because the [] operator would add an empty record for each absent type to the
        // map that is being judged.
        auto const found = chunkMap_.find(_ContType(type));
        return found == chunkMap_.end() ? 0 : found->second.entries.size();
    };
    auto modeWhole = [&](std::initializer_list<UINT32> types) {
        for (UINT32 type : types)
            if (entriesOf(type) == 0) return false;
        return true;
    };
    // One complete mode is enough. If neither is complete, the fault names the first missing
    // multi-side type: a document with 23, 24, 29 and 30 is reported as lacking 25.
    bool const multiSide = modeWhole({23, 24, 25});
    if (!multiSide && !modeWhole({29, 30, 31})) {
        for (UINT32 type : {23u, 24u, 25u})
            if (entriesOf(type) == 0) return fault(Fault::Kind::PartMissing, type);
    }
    // The editor data and the favourites may be left out: a reader keeps what
    // it had without them.
    if (!sibling) {
        for (UINT32 type : {26u, 28u, 32u, 33u, 34u, 35u, 36u})
            if (entriesOf(type) == 0) return fault(Fault::Kind::PartMissing, type);
    }
    for (auto const& [type, info] : chunkMap_) {
        UINT32 const count = entryCount(type);
        // For single-node types the number of entries is limited by checkEntries further down.
        if (count <= 1 || info.entries.empty()) continue;
        // A type of several nodes has each of them once.
        std::vector<bool> seen(count, false);
        for (EntryElement const& e : info.entries) {
            // The range test must come first, as it guards the index into seen.
            if (e.contentNumber >= count || seen[e.contentNumber]) {
                epfLogRefusal("entry number outside its type or twice", type, e.contentNumber);
                return fault(Fault::Kind::PartMisfit, type);
            }
            seen[e.contentNumber] = true;
        }
        // Repeats and foreign numbers are ruled out by now, so a matching total means that no node
        // is missing.
        if (info.entries.size() != count) {
            epfLogRefusal("fewer entries than the type holds", type, UINT32(info.entries.size()));
            return fault(Fault::Kind::PartMisfit, type);
        }
    }
    UINT32 faultType = 0;
    // Runs last because it needs the live models to know the expected sizes, adjusted by
    // insertSizes.
    if (checkEntries(insertSizes, &faultType) != kEpfSuccess) return fault(Fault::Kind::PartMisfit, faultType);
    return Fault{};
}

// Sets one complete image, given in the document's byte order, on the live node or in the bridge's
// saved copy.
_ContSrvResult CEditorProjectFile::applyImage(_ContType type, UINT32 number, std::vector<UINT8>& image) {
    ModelSrv_tollan::ModelPart* part = modelPart(type, number);
    if (!part) return kEpfNoModel;
    UINT32 const length = UINT32(image.size());
    // Turns the caller's buffer in place, so the same vector must not be passed in a second time.
    part->invertMemoryImageEndian(image.data(), ModelPartIndex_All);
    bool const voice = voiceMode();
    VornIMemAPI_tollan* memApi = m_bridge ? m_bridge->memApi() : nullptr;
    auto setLiveVoice = [&](CMA_tollan::VoiceParameterModel* model) {
        // The guard has to live until setMemoryImage has returned, hence the lambda with its own
        // scope.
        EpfElementCorrectionOff off(model, m_assistant);
        model->setMemoryImage(image.data(), length, false, ModelPartIndex_All);
    };
    switch (UINT32(type)) {
    case 26:
    case 28:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36: part->setMemoryImage(image.data(), length, false, ModelPartIndex_All); break;
    case 23:
    case 29:
        // True when the type's mode is the active one. Type 23 in voice mode gives true != true,
        // so its image goes to the saved copy; type 29 in voice mode gives false != true and goes
        // to the live node.
        if ((type == Type_Multi) != voice) {
            EpfMultiCorrectionOff off(m_assistant);
            part->setMemoryImage(image.data(), length, false, ModelPartIndex_All);
        } else if (memApi) {
            QByteArray bytes = epfBytes(image);
            memApi->MAPI_setSavedMultiParam(bytes);
        }
        break;
    case 24:
    case 30:
        if ((type == Type_Arpeggio) != voice) {
            part->setMemoryImage(image.data(), length, false, ModelPartIndex_All);
        } else if (memApi) {
            QByteArray bytes = epfBytes(image);
            memApi->MAPI_setSavedArpeggioParam(bytes);
        }
        break;
    case 25:
    case 31:
        if ((type == Type_Voice) != voice) {
            // The downcast holds because modelPart takes the node for types 25 and 31 from
            // core.voice.
            setLiveVoice(static_cast<CMA_tollan::VoiceParameterModel*>(part));
        } else if (memApi) {
            QByteArray bytes = epfBytes(image);
            memApi->MAPI_setSavedVoiceParam(bytes, type == Type_Voice ? int(number) : 0);
        }
        break;
    default: return kEpfNotHandled;
    }
    return kEpfSuccess;
}

// Loads one entry, bridging a difference between the stored layout and the model's: a positive
// insertSize puts in that many of insertBytes at insertOffset, a negative one takes bytes out
// there. A negative insertOffset means the end of the image.
_ContSrvResult CEditorProjectFile::loadModelData(_ContType type, EntryElement& entry, SINT32 insertSize,
                                                 SINT32 insertOffset, std::vector<UINT8> const& insertBytes) {
    if (!epfIsModelType(type)) return result_ = kEpfNotHandled;
    _ContSrvResult r = checkEntry(type, entry, insertSize);
    if (r != kEpfSuccess) return result_ = r;
    // Comes before the image is applied, so a refusal here leaves this entry's node untouched.
    if (server_) {
        r = server_->setEntryInformation(type, entry);
        if (r != kEpfSuccess) return result_ = r;
        // Naming does not move the cursor, but the record is found again to be sure.
        r = seekToData(entry);
        if (r != kEpfSuccess) return result_ = r;
    }
    // seekToData checked that all dataSize bytes are present at the cursor.
    UINT8 const* src = data_->convertToPointer(data_->tell());
    // Signed 64-bit from here on, because insertSize and insertOffset may be negative and are
    // mixed with the size.
    SINT64 const size = entry.dataSize;
    SINT64 const n = insertSize;
    SINT64 const at = insertOffset;
    std::vector<UINT8> image;
    if (n == 0) {
        image.assign(src, src + size);
    } else if (n > 0) {
        // Surplus insertBytes are ignored. An offset equal to the size is allowed and appends.
        if (SINT64(insertBytes.size()) < n || at > size) return result_ = kEpfBadFormat;
        // With size 100, insertSize 4 and offset 20, the image is 20 stored bytes, 4 inserted ones
        // and the other 80, 104 in all.
        SINT64 const split = at < 0 ? size : at;
        image.reserve(std::size_t(size + n));
        image.insert(image.end(), src, src + split);
        image.insert(image.end(), insertBytes.begin(), insertBytes.begin() + n);
        image.insert(image.end(), src + split, src + size);
    } else {
        // With size 100, insertSize -4 and offset 20, bytes 20 to 23 are dropped and 96 remain; a
        // negative offset drops the last 4 instead.
        SINT64 const drop = -n;
        SINT64 const split = at < 0 ? size - drop : at;
        // The part to drop must lie wholly inside the stored bytes, or the copies below would run
        // outside them.
        if (drop > size || split < 0 || split + drop > size) return result_ = kEpfBadFormat;
        image.assign(src, src + split);
        image.insert(image.end(), src + split + drop, src + size);
    }
    // An entry of the one voice-mode voice with another number has nothing to set.
    if (type == Type_VoiceModeVoice && entry.contentNumber != 0) return result_ = kEpfSuccess;
    // checkEntry has already matched the adjusted length to the model's image size.
    return result_ = applyImage(type, entry.contentNumber, image);
}

// A type without entries counts as success and leaves its nodes as they are. That test comes
// before the type test, so it holds for a type that is no model type too.
_ContSrvResult CEditorProjectFile::loadModelType(_ContType type, SINT32 insertSize, SINT32 insertOffset,
                                                 std::vector<UINT8> const& insertBytes) {
    EntryList entries;
    getEntryList(entries, type, ContSrv_tollan::ContentNumber_All);
    if (entries.empty()) return result_ = kEpfSuccess;
    if (!epfIsModelType(type)) return result_ = kEpfNotHandled;
    if (entries.size() > entryCount(type)) return result_ = kEpfBadFormat;
    // Nothing of the type is applied unless all of it can be.
    for (EntryElement const& e : entries) {
        _ContSrvResult r = checkEntry(type, e, insertSize);
        if (r != kEpfSuccess) return result_ = r;
    }
    for (EntryElement& e : entries) {
        // The entry is checked again in there, which is needed: the pass above left the cursor at
        // the last entry, and the second check moves it back to this one.
        _ContSrvResult r = loadModelData(type, e, insertSize, insertOffset, insertBytes);
        if (r != kEpfSuccess) return r;
    }
    return result_ = kEpfSuccess;
}

// A document without voices gets a result of its own here, while loadModelType takes an empty list
// as success.
_ContSrvResult CEditorProjectFile::loadVoiceEntries() {
    EntryList entries;
    getEntryList(entries, ContSrv_tollan::ContType_Voice, ContSrv_tollan::ContentNumber_All);
    if (entries.empty()) return result_ = kEpfNoVoices;
    return result_ = loadContentData(ContSrv_tollan::ContType_Voice, entries);
}

// Spares a full load when the held voices are byte for byte those of the document and differ at
// most in name. The first loop only compares, so a false from it leaves the work untouched; a
// false from the second loop may come after some names have been set.
bool CEditorProjectFile::renameHeldVoices(std::vector<ContSrv_tollan::_ContentInfo> const& held,
                                          ContSrv_tollan::Work& work) {
    EntryList entries;
    getEntryList(entries, ContSrv_tollan::ContType_Voice, ContSrv_tollan::ContentNumber_All);
    if (entries.empty() || entries.size() != held.size()) return false;
    std::string const folder = workDirectory(ContSrv_tollan::ContType_Voice);
    std::vector<UINT8> stored;
    // Gives the file reader its target: the vector is passed as the context, resized to the
    // requested length, and reused for the next voice.
    auto place = [](void* context, UINT32 n) {
        auto* bytes = static_cast<std::vector<UINT8>*>(context);
        bytes->resize(n);
        return bytes->data();
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EntryElement const& entry = entries[i];
        // Entries and held voices are paired by position, so both lists must be in the same order;
        // a differing number ends the comparison.
        ContSrv_tollan::_ContentInfo const& voice = held[i];
        if (entry.contentNumber != voice.contentNumber || entry.favoriteFlag != voice.favoriteFlag ||
            entry.relatedFiles != voice.relatedFiles || entry.dataSize == 0 || voice.fileName.empty())
            return false;
        std::string const path = folder + voice.fileName;
        UINT32 size = 0;
        ContSrv_tollan::File::Found found;
        // The cheap size test comes first, so a file of another length is not read at all. It also
        // makes size a valid length for comparing against the document's bytes.
        if (!ContSrv_tollan::File::sizeOf(path, size, &found) || size != entry.dataSize) return false;
        if (ContSrv_tollan::File::readFront(path, size, place, &stored, &found) != kEpfSuccess) return false;
        // seekToData checked that all dataSize bytes are at the cursor.
        if (seekToData(entry) != kEpfSuccess ||
            std::memcmp(stored.data(), data_->convertToPointer(data_->tell()), size) != 0)
            return false;
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].contentName == held[i].contentName) continue;
        if (work.setContentName(ContSrv_tollan::ContType_Voice, entries[i].contentNumber,
                                entries[i].contentName.c_str(), false) != kEpfSuccess)
            return false;
    }
    return true;
}

// Without an entry of the type, the caller's vector keeps its content and the result is still
// success.
_ContSrvResult CEditorProjectFile::readByteEntries(_ContType type, std::vector<UINT8>& out) {
    EntryList entries;
    getEntryList(entries, type, ContSrv_tollan::ContentNumber_All);
    if (entries.empty()) return result_ = kEpfSuccess;
    std::vector<UINT8> bytes;
    // If the type has several entries, each replaces the one before, so the last one counts.
    for (EntryElement const& e : entries) {
        _ContSrvResult r = seekToData(e);
        if (r != kEpfSuccess) return result_ = r;
        UINT8 const* src = data_->convertToPointer(data_->tell());
        bytes.assign(src, src + e.dataSize);
    }
    // A failure above leaves the caller's bytes as they were.
    out = std::move(bytes);
    return result_ = kEpfSuccess;
}

_ContSrvResult CEditorProjectFile::readEditorData(std::vector<UINT8>& out) {
    return readByteEntries(Type_EditorData, out);
}

_ContSrvResult CEditorProjectFile::readFavoriteData(std::vector<UINT8>& out) {
    return readByteEntries(Type_FavoriteData, out);
}
