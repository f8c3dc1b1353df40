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
constexpr _ContSrvResult kEpfShortWrite = ContSrv_tollan::ContSrvResult_WriteRefused;
constexpr _ContSrvResult kEpfReadOnly = ContSrv_tollan::ContSrvResult_Permission;

struct EpfTypeRow {
    UINT32 type;
    char const* name;
    UINT32 count;
};

constexpr EpfTypeRow kEpfTypes[] = {
    {23, "MultiModel", 1},          {24, "ArpeggioModel", 1},          {25, "VoiceModel", 16},
    {26, "SystemModel", 1},         {27, "EditorData", 1},             {28, "MicroTuningModel", 8},
    {29, "VoiceModeMultiModel", 1}, {30, "VoiceModeArpeggioModel", 1}, {31, "VoiceModeVoiceModel", 1},
    {32, "MasterModel", 1},         {33, "AudioInputModel", 2},        {34, "AssignableSwitchModel", 1},
    {35, "EffectBypassModel", 1},   {36, "AdditionalMultiModel", 1},   {37, "FavoriteData", 1},
};
static_assert(sizeof(kEpfTypes) / sizeof(kEpfTypes[0]) == 15);

EpfTypeRow const* epfRow(UINT32 type) {
    for (EpfTypeRow const& row : kEpfTypes)
        if (row.type == type) return &row;
    return nullptr;
}

bool epfIsByteType(UINT32 type) { return type == 27 || type == 37; }

bool epfIsModelType(UINT32 type) { return type >= 23 && type <= 36 && type != 27; }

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
    EpfElementCorrectionOff(CMA_tollan::VoiceParameterModel* voice, CMA_tollan::Assistant* assistant)
        : m_voice(voice), m_assistant(assistant) {
        set(false);
    }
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

CEditorProjectFile::CEditorProjectFile(ContSrv_tollan::Data* data, UINT32 mode, ContSrv_tollan::Server* server,
                                       UINT32 jobId, _ContSrvResult& result, CMA_tollan::Assistant* assistant,
                                       CBridgeToIMemAPI* bridge)
    : ProjectFile(data, mode, server, jobId, result), m_assistant(assistant), m_bridge(bridge) {}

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

ModelSrv_tollan::ModelPart* CEditorProjectFile::modelPart(_ContType type, UINT32 number) {
    if (!m_assistant) return nullptr;
    CMA_tollan::CoreModelServer& core = m_assistant->coreModel;
    switch (UINT32(type)) {
    case 23:
    case 29: return core.multi();
    case 24:
    case 30: return core.arpeggio();
    case 25: return number < 16 ? core.voice(number) : nullptr;
    case 31: return core.voice(0);
    case 26: return core.system() ? &core.system()->system : nullptr;
    case 28: {
        CMA_tollan::SystemParameterModel* s = core.system();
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

UINT32 CEditorProjectFile::modelImageSize(_ContType type) {
    if (!epfIsModelType(type)) return 0;
    ModelSrv_tollan::ModelPart* part = modelPart(type, 0);
    return part ? part->getMemorySize(ModelPartIndex_All) : 0;
}

// ---------------------------------------------------------------- writing

_ContSrvResult CEditorProjectFile::addModelEntry(_ContType type) {
    if (openMode_ == ContSrv_tollan::OpenMode_Read) return result_ = kEpfReadOnly;
    if (!epfIsModelType(type)) return result_ = kEpfNotHandled;
    writeOnDestruction_ = true;
    _DataFileInfo& info = chunkMap_[type];
    info = _DataFileInfo{};
    info.modified = true;
    bool const multiSide = type == Type_Multi || type == Type_Arpeggio || type == Type_Voice;
    bool const voiceSide = type == Type_VoiceModeMulti || type == Type_VoiceModeArpeggio || type == Type_VoiceModeVoice;
    // The other mode's models exist only as saved copies; without them the type is
    // left out of the document altogether.
    if ((multiSide && voiceMode() && !savedParam()) || (voiceSide && !voiceMode() && !savedParam())) {
        chunkMap_.erase(type);
        return result_ = kEpfSuccess;
    }
    // Every entry of a type takes the size of its first node.
    ModelSrv_tollan::ModelPart* part = modelPart(type, 0);
    if (!part) {
        chunkMap_.erase(type);
        return result_ = kEpfNoModel;
    }
    UINT32 const size = part->getMemorySize(ModelPartIndex_All);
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

bool CEditorProjectFile::fillImage(_ContType type, UINT32 number, std::vector<UINT8>& buffer) {
    ModelSrv_tollan::ModelPart* part = modelPart(type, number);
    if (!part) return false;
    bool live = true;
    if (type == Type_Multi || type == Type_Arpeggio || type == Type_Voice)
        live = !voiceMode();
    else if (type == Type_VoiceModeMulti || type == Type_VoiceModeArpeggio || type == Type_VoiceModeVoice)
        live = voiceMode();
    if (live) {
        part->serialize(buffer.data(), ModelPartIndex_All);
        return true;
    }
    VornIMemAPI_tollan* memApi = m_bridge ? m_bridge->memApi() : nullptr;
    if (!memApi) return false;
    QByteArray saved;
    if (type == Type_Multi || type == Type_VoiceModeMulti)
        memApi->MAPI_getSavedMultiParam(saved);
    else if (type == Type_Arpeggio || type == Type_VoiceModeArpeggio)
        memApi->MAPI_getSavedArpeggioParam(saved);
    else
        memApi->MAPI_getSavedVoiceParam(saved, type == Type_Voice ? int(number) : 0);
    std::memcpy(buffer.data(), saved.constData(), std::min<std::size_t>(buffer.size(), std::size_t(saved.size())));
    return true;
}

_ContSrvResult CEditorProjectFile::writeModelDataChunk(_ContType type, EntryElement& entry) {
    if (epfIsByteType(type)) {
        std::vector<UINT8> const& bytes = type == Type_EditorData ? m_editorData : m_favoriteData;
        // The record's size was written from the declaration: the bytes must match it.
        if (bytes.size() != entry.dataSize) return result_ = kEpfShortWrite;
        if (bytes.empty()) return result_ = kEpfSuccess;
        return result_ = data_->write(bytes.data(), UINT32(bytes.size())) == bytes.size() ? kEpfSuccess
                                                                                           : kEpfShortWrite;
    }
    if (!epfIsModelType(type)) return result_ = kEpfNotHandled;
    ModelSrv_tollan::ModelPart* part = modelPart(type, entry.contentNumber);
    if (!part) return result_ = kEpfShortWrite;
    UINT32 const size = part->getMemorySize(ModelPartIndex_All);
    if (size != entry.dataSize) return result_ = kEpfShortWrite;
    std::vector<UINT8> buffer(size, 0);
    if (!fillImage(type, entry.contentNumber, buffer)) return result_ = kEpfShortWrite;
    part->invertMemoryImageEndian(buffer.data(), ModelPartIndex_All);
    if (size && data_->write(buffer.data(), size) != size) return result_ = kEpfShortWrite;
    return result_ = kEpfSuccess;
}

// ---------------------------------------------------------------- reading

_ContSrvResult CEditorProjectFile::checkEntry(_ContType type, EntryElement const& entry, SINT32 insertSize) {
    _ContSrvResult r = seekToData(entry);
    if (r != kEpfSuccess) return r;
    if (!epfIsModelType(type)) return kEpfSuccess;
    UINT32 const count = entryCount(type);
    if (count > 1 && entry.contentNumber >= count) {
        epfLogRefusal("entry number outside its type", type, entry.contentNumber);
        return kEpfBadFormat;
    }
    UINT32 const expected = modelImageSize(type);
    if (expected == 0) return kEpfNoModel;
    if (SINT64(entry.dataSize) + insertSize != SINT64(expected)) {
        epfLogRefusal("model image of the wrong size", type, entry.dataSize);
        return kEpfBadFormat;
    }
    return kEpfSuccess;
}

_ContSrvResult CEditorProjectFile::checkDocument(std::vector<SINT32> const& insertSizes) {
    if (openMode_ != ContSrv_tollan::OpenMode_Read) return result_ = ContSrv_tollan::ContSrvResult_ShortRead;
    for (auto const& [type, info] : chunkMap_) {
        UINT32 const count = entryCount(type);
        if (count && info.entries.size() > count) {
            epfLogRefusal("more entries than the type holds", type, UINT32(info.entries.size()));
            return result_ = kEpfBadFormat;
        }
        SINT32 insert = 0;
        if (type >= 23 && std::size_t(type - 23) < insertSizes.size()) insert = insertSizes[type - 23];
        for (EntryElement const& e : info.entries) {
            _ContSrvResult r = checkEntry(type, e, insert);
            if (r != kEpfSuccess) return result_ = r;
        }
    }
    return result_ = kEpfSuccess;
}

_ContSrvResult CEditorProjectFile::applyImage(_ContType type, UINT32 number, std::vector<UINT8>& image) {
    ModelSrv_tollan::ModelPart* part = modelPart(type, number);
    if (!part) return kEpfNoModel;
    UINT32 const length = UINT32(image.size());
    part->invertMemoryImageEndian(image.data(), ModelPartIndex_All);
    bool const voice = voiceMode();
    VornIMemAPI_tollan* memApi = m_bridge ? m_bridge->memApi() : nullptr;
    auto setLiveVoice = [&](CMA_tollan::VoiceParameterModel* model) {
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

_ContSrvResult CEditorProjectFile::loadModelData(_ContType type, EntryElement& entry, SINT32 insertSize,
                                                 SINT32 insertOffset, std::vector<UINT8> const& insertBytes) {
    if (!epfIsModelType(type)) return result_ = kEpfNotHandled;
    _ContSrvResult r = checkEntry(type, entry, insertSize);
    if (r != kEpfSuccess) return result_ = r;
    if (server_) {
        r = server_->setEntryInformation(type, entry);
        if (r != kEpfSuccess) return result_ = r;
        // Naming does not move the cursor, but the record is found again to be sure.
        r = seekToData(entry);
        if (r != kEpfSuccess) return result_ = r;
    }
    // seekToData checked that all dataSize bytes are present at the cursor.
    UINT8 const* src = data_->convertToPointer(data_->tell());
    SINT64 const size = entry.dataSize;
    SINT64 const n = insertSize;
    SINT64 const at = insertOffset;
    std::vector<UINT8> image;
    if (n == 0) {
        image.assign(src, src + size);
    } else if (n > 0) {
        if (SINT64(insertBytes.size()) < n || at > size) return result_ = kEpfBadFormat;
        SINT64 const split = at < 0 ? size : at;
        image.reserve(std::size_t(size + n));
        image.insert(image.end(), src, src + split);
        image.insert(image.end(), insertBytes.begin(), insertBytes.begin() + n);
        image.insert(image.end(), src + split, src + size);
    } else {
        SINT64 const drop = -n;
        SINT64 const split = at < 0 ? size - drop : at;
        if (drop > size || split < 0 || split + drop > size) return result_ = kEpfBadFormat;
        image.assign(src, src + split);
        image.insert(image.end(), src + split + drop, src + size);
    }
    // An entry of the one voice-mode voice with another number has nothing to set.
    if (type == Type_VoiceModeVoice && entry.contentNumber != 0) return result_ = kEpfSuccess;
    return result_ = applyImage(type, entry.contentNumber, image);
}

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
        _ContSrvResult r = loadModelData(type, e, insertSize, insertOffset, insertBytes);
        if (r != kEpfSuccess) return r;
    }
    return result_ = kEpfSuccess;
}

_ContSrvResult CEditorProjectFile::loadVoiceEntries() {
    EntryList entries;
    getEntryList(entries, ContSrv_tollan::ContType_Voice, ContSrv_tollan::ContentNumber_All);
    if (entries.empty()) return result_ = kEpfNoVoices;
    return result_ = loadContentData(ContSrv_tollan::ContType_Voice, entries);
}

bool CEditorProjectFile::renameHeldVoices(std::vector<ContSrv_tollan::_ContentInfo> const& held,
                                          ContSrv_tollan::Work& work) {
    EntryList entries;
    getEntryList(entries, ContSrv_tollan::ContType_Voice, ContSrv_tollan::ContentNumber_All);
    if (entries.empty() || entries.size() != held.size()) return false;
    std::string const folder = workDirectory(ContSrv_tollan::ContType_Voice);
    std::vector<UINT8> stored;
    auto place = [](void* context, UINT32 n) {
        auto* bytes = static_cast<std::vector<UINT8>*>(context);
        bytes->resize(n);
        return bytes->data();
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EntryElement const& entry = entries[i];
        ContSrv_tollan::_ContentInfo const& voice = held[i];
        if (entry.contentNumber != voice.contentNumber || entry.favoriteFlag != voice.favoriteFlag ||
            entry.relatedFiles != voice.relatedFiles || entry.dataSize == 0 || voice.fileName.empty())
            return false;
        std::string const path = folder + voice.fileName;
        UINT32 size = 0;
        ContSrv_tollan::File::Found found;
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

_ContSrvResult CEditorProjectFile::readByteEntries(_ContType type, std::vector<UINT8>& out) {
    EntryList entries;
    getEntryList(entries, type, ContSrv_tollan::ContentNumber_All);
    if (entries.empty()) return result_ = kEpfSuccess;
    std::vector<UINT8> bytes;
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
