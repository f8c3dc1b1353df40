/*
 * Converts preset content records to and from event payloads and text, builds the model's tree of
 * content tables, and follows the voices in a content list. Encoding and decoding share one field
 * order: number, favourite flag, content name, file name. The decoders fill a local record and
 * copy it out only once it is complete. The voice watcher subscribes to the content number of each
 * voice that joins the list, passes changes to its owner, and unsubscribes before the voice
 * leaves.
 */
#include "contents/interface/ContentsServiceModel.h"

#include "contents/interface/Interface.h"
#include "services/events/Convertor.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace ContSrv_tollan {

using ModelSrv_tollan::ModelPart;
using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;
using ModelSrv_tollan::ModelResult_NotFound;

Content::Content(ModelPart* parent, char const* name) : ModelNode(parent, name) {}

Content::~Content() = default;

// ---- preset records --------------------------------------------------------

namespace {

// Size of both text fields and the length word sent with them. decodeText accepts only arrays of
// exactly this size, so a changed field fails to compile there; encodeText takes a plain pointer
// and has no such check.
constexpr UINT32 PresetTextSize = 32;

// Copies the full 32 bytes whatever the text's length, so `text` must point at a whole field and
// not at a shorter string. With its length word each text takes 36 bytes.
void encodeText(EvtSrv_tollan::MemoryHolder& holder, char const* text) {
    EvtSrv_tollan::Convertor::encodeBase<UINT32>(holder, PresetTextSize);
    UINT32 at = holder.getCurrentOffset(PresetTextSize);
    std::memcpy(holder.convertToPointer(at), text, PresetTextSize);
}

// On a short payload nothing is consumed and `value` stays as it was.
bool decodeWord(EvtSrv_tollan::MemoryHolder& holder, UINT32& value) {
    if (holder.getRestSize() < 4) return false;
    EvtSrv_tollan::Convertor::decodeBase<UINT32>(holder, value);
    return true;
}

// A stated length larger than the field still copies only the field's bytes; the
// field keeps a terminator.
bool decodeText(EvtSrv_tollan::MemoryHolder& holder, char (&field)[PresetTextSize]) {
    UINT32 length = 0;
    // The stated length is held against the bytes left before anything is copied, so the copy
    // below cannot run past the payload.
    if (!decodeWord(holder, length) || length > holder.getRestSize()) return false;
    UINT8 const* in = holder.convertToPointer(holder.tell());
    UINT32 copied = std::min(length, PresetTextSize);
    std::memset(field, 0, PresetTextSize);
    std::memcpy(field, in, copied);
    field[PresetTextSize - 1] = 0;
    // A text occupies a slot rounded up to four bytes: length 5 takes 8. The limit to the rest
    // accepts a last text that arrives without its padding. The step uses the stated length, not
    // the copied one, so a text of 40 bytes is passed over whole and the next field starts at the
    // right place.
    UINT32 slot = std::min(ModelSrv_tollan::roundUp4(length), holder.getRestSize());
    holder.currentOffset(slot);
    return true;
}

// Logs how much was left and returns the result, so a decoder can leave with it in one statement.
UINT32 cutShort(EvtSrv_tollan::MemoryHolder& holder) {
    UDEBUG_LOCATION();
    UDebug::dumpError("PresetContentsTable::decode:: record cut short. / rest [%u]\n", holder.getRestSize());
    return ModelResult_NotFound;
}

} // namespace

UINT32 PresetContentsTable::encodeChild(EvtSrv_tollan::MemoryHolder& holder, void const* element) {
    _PresetContentInfo record;
    // The element is untyped memory; copying it into a local record avoids relying on its
    // alignment.
    std::memcpy(&record, element, sizeof record);
    EvtSrv_tollan::Convertor::encodeBase<SINT32>(holder, record.contentNumber);
    EvtSrv_tollan::Convertor::encodeBase<SINT32>(holder, record.favoriteFlag);
    encodeText(holder, record.contentName);
    encodeText(holder, record.fileName);
    return ModelResult_Done;
}

UINT32 PresetContentsTable::decodeChild(EvtSrv_tollan::MemoryHolder& holder, void* element) {
    // Starts zeroed and reaches `element` only after every field was read. A record cut short
    // leaves the element unchanged, though the holder has already moved past the fields that were
    // read.
    _PresetContentInfo record{};
    UINT32 number = 0, flag = 0;
    if (!decodeWord(holder, number) || !decodeWord(holder, flag)) return cutShort(holder);
    record.contentNumber = static_cast<SINT32>(number);
    record.favoriteFlag = static_cast<SINT32>(flag);
    if (!decodeText(holder, record.contentName) || !decodeText(holder, record.fileName))
        return cutShort(holder);
    std::memcpy(element, &record, sizeof record);
    return ModelResult_Done;
}

UINT32 PresetContentsTable::toStringChild(std::ostringstream& stream, void const* element, UINT32) {
    _PresetContentInfo record;
    std::memcpy(&record, element, sizeof record);
    stream << record.contentNumber << ModelSrv_tollan::delmtr << record.favoriteFlag
           << ModelSrv_tollan::delmtr;
    // A field with all 32 bytes in use has no terminator, so the length is bounded by the field
    // size.
    stream.write(record.contentName,
                 static_cast<std::streamsize>(strnlen(record.contentName, PresetTextSize)));
    stream << ModelSrv_tollan::delmtr;
    stream.write(record.fileName, static_cast<std::streamsize>(strnlen(record.fileName, PresetTextSize)));
    stream << ModelSrv_tollan::delmtr;
    return ModelResult_Done;
}

// Takes the fields in the order toStringChild writes them. If one is missing, the element stays
// untouched.
UINT32 PresetContentsTable::fromStringChild(std::istringstream& stream, void* element, UINT32) {
    _PresetContentInfo record{};
    std::string name, file;
    if (!(stream >> record.contentNumber >> record.favoriteFlag >> name >> file)) return ModelResult_NotFound;
    // At most 31 bytes are copied; the zeroed record supplies the terminator.
    std::memcpy(record.contentName, name.data(), std::min<std::size_t>(name.size(), PresetTextSize - 1));
    std::memcpy(record.fileName, file.data(), std::min<std::size_t>(file.size(), PresetTextSize - 1));
    std::memcpy(element, &record, sizeof record);
    return ModelResult_Done;
}

// Swaps the byte order of the two leading 32-bit words of each record and leaves the texts alone,
// so a second call restores the image. A null image changes nothing and only yields the size in
// bytes. For a single index, `image` must point at that record itself, since the index is not used
// as an offset.
UINT32 PresetContentsTable::invert(void* image, UINT32 index) {
    UINT32 n = index == ModelPartIndex_All ? getElementSum() : 1;
    if (auto* base = static_cast<unsigned char*>(image)) {
        for (UINT32 i = 0; i < n; ++i) {
            unsigned char* record = base + std::size_t(i) * sizeof(_PresetContentInfo);
            std::reverse(record, record + 4);
            std::reverse(record + 4, record + 8);
        }
    }
    return n * static_cast<UINT32>(sizeof(_PresetContentInfo));
}

// ---- the model ---------------------------------------------------------------

ContentsServiceModel::ContentsServiceModel(EvtSrv_tollan::EventPortManager* manager,
                                           _ContentsSizeTable const& sizes)
    : ModelRoot(manager), clickVoices(this, "ClickVoices", sizes[SizeIndex_ClickVoices]),
      presetVoices(this, "PresetVoices", sizes[SizeIndex_PresetVoices]),
      presetWaveforms(this, "PresetWavefoms", sizes[SizeIndex_PresetWaveforms]),
      presetArpeggios(this, "PresetArpeggios", sizes[SizeIndex_PresetArpeggios]),
      presetPatterns(this, "PresetPatterns", sizes[SizeIndex_PresetPatterns]),
      presetSongs(this, "PresetSongs", sizes[SizeIndex_PresetSongs]),
      presetMultiTemplates(this, "PresetMultiTemplates", sizes[SizeIndex_PresetMultiTemplates]),
      initialMultiTemplates(this, "InitialMultiTemplates", sizes[SizeIndex_InitialMultiTemplates]),
      userMultiTemplates(this, "UserMultiTemplates", sizes[SizeIndex_UserMultiTemplates]),
      userMasters(this, "UserMasters", sizes[SizeIndex_UserMasters]),
      userPerformances(this, "UserPerformances", sizes[SizeIndex_UserPerformances]),
      userWaveforms(this, "UserWaveforms", sizes[SizeIndex_UserWaveforms]),
      userArpeggios(this, "UserArpeggios", sizes[SizeIndex_UserArpeggios]),
      userPatterns(this, "UserPatterns", sizes[SizeIndex_UserPatterns]),
      userSongs(this, "UserSongs", sizes[SizeIndex_UserSongs]), userVoices(this, "UserVoices"),
      voiceOffset(this, "VoiceOffset", nullptr, 2), workDirectoryName(this, "WorkDirectoryName"),
      presetDirectoryName(this, "PresetDirectoryName"), storageDirectoryName(this, "StorageDirectoryName"),
      firmwareVersion(this, "FirmwareVersion"), kernelVersion(this, "KernelVersion"),
      contentsVersion(this, "ContentsVersion"), identifyVersion(this, "IdentifyVersion"),
      messageId(this, "MessageID") {}

// The image goes before the children, so no child outlives its memory; the members
// then go in reverse order of construction.
ContentsServiceModel::~ContentsServiceModel() {
    stop();
}

// Several types share a table: the pattern chain and pattern multi use the patterns, the song
// multi uses the songs. Other types have no table here and give null, which callers must expect.
// The table belongs to the model and lives as long as it does.
UserContentsTable* ContentsServiceModel::userTable(_ContType type) {
    switch (type) {
    case ContType_Multi:
        return &userMultiTemplates;
    case ContType_Master:
        return &userMasters;
    case ContType_Performance:
        return &userPerformances;
    case ContType_Waveform:
        return &userWaveforms;
    case ContType_Arpeggio:
        return &userArpeggios;
    case ContType_Pattern:
    case ContType_PatternChain:
    case ContType_PatternMulti:
        return &userPatterns;
    case ContType_Song:
    case ContType_SongMulti:
        return &userSongs;
    default:
        return nullptr;
    }
}

// ---- voice watchers --------------------------------------------------------------

void VoiceContentUpdater::ContentNumberUpdater::update(ModelPart* part, UINT32 const& value, UINT32) {
    // The part that changed is the content number; its parent is the voice, whose id the owner
    // needs. One updater serves all voices, so this is the only way to tell them apart.
    ModelPart* voice = part ? part->getParentNode() : nullptr;
    if (voice && owner_) owner_->updateVoiceIncrease(voice->getId(), value);
}

// Children that are not contents are passed over, and without an owner nothing is subscribed.
void VoiceContentUpdater::postIncrease(ModelPart* newChild, UINT32) {
    auto* voice = dynamic_cast<Content*>(newChild);
    if (!voice || !owner_) return;
    voice->contentNumber.subscribe(&numberUpdater, owner_->needContentNumber(), ModelPartIndex_All);
}

void VoiceContentUpdater::preDecrease(ModelPart* child, UINT32 id) {
    auto* voice = dynamic_cast<Content*>(child);
    // Without an owner postIncrease subscribed nothing, so there is nothing to undo.
    if (!owner_) return;
    ContentsServiceModel* model = owner_->getModel();
    if (voice) {
        // The voice is going away: its unsubscription stays local.
        if (model) model->enableSendEventToServer(false);
        voice->contentNumber.unsubscribe(&numberUpdater, false);
        if (model) model->enableSendEventToServer(true);
    }
    // The owner hears of the removal last, when the voice is already unsubscribed, and also for a
    // child that is not a content.
    owner_->updateVoiceDecrease(id);
}

// Detaches the updater from all voices still in the list. Unlike preDecrease it does not report
// them to the owner as removed.
void VoiceContentUpdater::unsubscribe(ContentVector& voices) {
    for (ModelPart* child : voices.getChildren())
        if (auto* voice = dynamic_cast<Content*>(child))
            voice->contentNumber.unsubscribe(&numberUpdater, false);
}

// Gives a new voice the void content number as its starting value and subscribes to nothing.
void ServerVoiceContentUpdater::postIncrease(ModelPart* newChild, UINT32) {
    if (auto* voice = dynamic_cast<Content*>(newChild)) voice->contentNumber.set(ContentNumber_Void, false);
}

// Empty because postIncrease above leaves no subscription to take back.
void ServerVoiceContentUpdater::preDecrease(ModelPart*, UINT32) {}

} // namespace ContSrv_tollan
