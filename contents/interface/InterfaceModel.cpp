// Construction, connection, the version and directory leaves and the content records
// of the content interface.
#include "contents/interface/Interface.h"

#include "services/events/Convertor.h"
#include "services/events/EventPortManager.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace ContSrv_tollan {

using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;
using ModelSrv_tollan::ModelRoot;

namespace {

// The connection reply: the fifteen sizes, then the block-count flag in its slot.
constexpr UINT32 ConnectionReplySize = 15 * 4 + 4;

// The length is checked before anything is decoded, so a short reply leaves table and sizeByBlocks
// untouched. The order of reading must match the order in which receiveConnection writes.
bool decodeConnectionReply(EvtSrv_tollan::MemoryHolder& reply, _ContentsSizeTable& table,
                           bool& sizeByBlocks) {
    reply.rewind();
    if (reply.getRestSize() < ConnectionReplySize) return false;
    for (UINT32& entry : table)
        EvtSrv_tollan::Convertor::decode(reply, entry);
    UINT8 flag = 0;
    EvtSrv_tollan::Convertor::decode(reply, flag);
    sizeByBlocks = flag != 0;
    return true;
}

struct PresetBank {
    UINT32 first;
    UINT32 count;
};
// 416 slots in all. The spans agree with the preset ranges that getEmptyContnetName tests, for
// example 0x3F0800 + 128 - 1 = 0x3F087F, so every slot gets an initialised name.
constexpr PresetBank presetBanks[] = {{0x3F0800, 128}, {0x3F0900, 128}, {0x3F0A00, 128}, {0x3F2800, 32}};

struct PresetConfiguration {
    UINT32 sizeIndex;
    char const* name;
};
// Each row names its target entry, so the order of rows is free. Together with the seven user
// capacities they fill all fifteen entries.
constexpr PresetConfiguration presetConfigurations[] = {
    {SizeIndex_ClickVoices, ConfigName_ClickVoice},
    {SizeIndex_PresetVoices, ConfigName_Voice},
    {SizeIndex_PresetWaveforms, ConfigName_Waveform},
    {SizeIndex_PresetArpeggios, ConfigName_Arpeggio},
    {SizeIndex_PresetPatterns, ConfigName_Pattern},
    {SizeIndex_PresetSongs, ConfigName_Song},
    {SizeIndex_PresetMultiTemplates, ConfigName_Multi},
    {SizeIndex_InitialMultiTemplates, ConfigName_InitialMulti},
};
static_assert(sizeof presetConfigurations / sizeof presetConfigurations[0] == 8, "entries 7 to 14");

// Leaves one byte for the terminator in the 32-byte text leaves of a record.
constexpr UINT32 NameLimit = 31;

} // namespace

// ---- construction ------------------------------------------------------------------

void Interface::releaseHeldNotices() {
    // A call without a hold does nothing, so derived constructors can call this whether or not
    // they asked for one. The hold is tested again after the release, and the waiting events run
    // only once the port is really free.
    if (!isHold()) return;
    releaseReceive();
    if (!isHold())
        if (EvtSrv_tollan::EventPortManager* m = getEventPortManager()) m->executeSuspendEvent();
}

// Every failure on the way is logged and leaves model null while the object itself is still
// constructed. Methods that test model then report ContSrvResult_NoModel or ModelPartId_Void, so a
// caller that needs to know must look at getModel().
Interface::Interface(EvtSrv_tollan::EventPortManager* manager, bool watchVoices, char const* clientName,
                     bool holdUntilBuilt)
    : EventPort(manager) {
    // Must come before connect, because notices can arrive from the moment the connection stands.
    if (holdUntilBuilt) holdReceive();
    EvtSrv_tollan::MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    EvtSrv_tollan::EventResult r = connect(PortName_ContentsService, clientName, &reply);
    if (r != EvtSrv_tollan::EvtResult_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Interface:: can't connect to the content server. / result [%u]\n", r);
        return;
    }
    // Without the sizes the client could not build tables that match the server's, so the
    // connection is given up rather than kept with a guess.
    if (!decodeConnectionReply(reply, contentsSizeTable, sizeByBlocks)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Interface:: connection reply cut short. / bytes [%u]\n", reply.getSize());
        disconnect(PortName_ContentsService);
        contentsSizeTable.fill(0);
        sizeByBlocks = false;
        return;
    }
    // A root found here has to be given back with releaseModel: at once if it turns out to be of
    // another type, otherwise in the destructor.
    if (ModelRoot* root = ModelRoot::getModelClientProxy(manager, ModelName_ContentsService)) {
        model = dynamic_cast<ContentsServiceModel*>(root);
        if (!model) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Interface:: the port [%s] is not a content model.\n",
                              ModelName_ContentsService);
            ModelRoot::releaseModel(root);
        }
    } else {
        // The tree is built with the sizes the server sent, which gives both sides the same
        // element counts. The unique_ptr lets go only after a successful start, so a model that
        // failed to start is destroyed here.
        auto created = std::make_unique<ContentsServiceModel>(manager, contentsSizeTable);
        UINT32 started = created->startAsClient(ModelName_ContentsService);
        if (started == ModelResult_Done) {
            model = created.release();
        } else {
            UDEBUG_LOCATION();
            UDebug::dumpError("Interface:: can't start the content model as a client. / result [%u]\n",
                              started);
        }
    }
    if (model && watchVoices) {
        auto updater = std::make_unique<VoiceContentUpdater>(this);
        // The raw pointer is taken before the move, which empties updater. It is kept because the
        // destructor needs it to end the subscription.
        voiceUpdater = updater.get();
        model->userVoices.subscribe(std::move(updater), false, ModelPartIndex_All);
    }
}

// The steps build on each other: sizes first, then the port, the model, the voice updater and
// finally the preset voice slots. A failed publish is logged and the model is still started,
// whereas a failed model start ends the construction with model null and no slots.
Interface::Interface(EvtSrv_tollan::EventPortManager* manager, UINT32 multiTemplates, UINT32 masters,
                     UINT32 performances, UINT32 waveforms, UINT32 arpeggios, UINT32 patterns, UINT32 songs,
                     char const* presetDirectory, bool local)
    : EventPort(manager), isServer(true) {
    // The order must follow SizeIndex_UserMultiTemplates to SizeIndex_UserSongs, since the values
    // are copied to entries 0 to 6 by position.
    UINT32 const capacities[7] = {multiTemplates, masters,  performances, waveforms,
                                  arpeggios,      patterns, songs};
    std::copy(std::begin(capacities), std::end(capacities), contentsSizeTable.begin());
    // A directory "/data" leads to "/data/contents/voice.cfg"; a null directory counts as empty
    // and gives "/contents/voice.cfg".
    std::string base = std::string(presetDirectory ? presetDirectory : "") + "/contents/";
    for (auto const& row : presetConfigurations)
        contentsSizeTable[row.sizeIndex] = getPresetContentsSize(base + row.name);

    // The table has to be complete by now, because receiveConnection sends it to each client that
    // connects.
    EvtSrv_tollan::EventResult published = makePublic(PortName_ContentsService);
    if (published != EvtSrv_tollan::EvtResult_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Interface:: can't publish [%s]. / result [%u]\n", PortName_ContentsService,
                          published);
    }

    auto created = std::make_unique<ContentsServiceModel>(manager, contentsSizeTable);
    UINT32 started = local ? created->startAsLocalServer(ModelName_ContentsService, true)
                           : created->startAsServer(ModelName_ContentsService, true);
    if (started != ModelResult_Done) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Interface:: can't start the content model. / result [%u]\n", started);
        return;
    }
    model = created.release();

    // Subscribed before the slots are made, so that the updater sees each new voice and can start
    // it as unused until its record is written.
    auto updater = std::make_unique<ServerVoiceContentUpdater>(this);
    voiceUpdater = updater.get();
    model->userVoices.subscribe(std::move(updater), false, ModelPartIndex_All);

    for (auto const& bank : presetBanks) {
        for (UINT32 n = bank.first; n < bank.first + bank.count; ++n) {
            UINT32 id = model->userVoices.increaseChild();
            // The new voice is the last child; looking it up by id would walk them all.
            auto const& voices = model->userVoices.getChildren();
            // The shortcut is taken only when the last child really carries the new id; otherwise
            // the vector's own look-up decides.
            Content* voice = id == ModelPartId_Void || voices.empty() || voices.back()->getId() != id
                                 ? model->userVoices[id]
                                 : static_cast<Content*>(voices.back());
            if (!voice) {
                UDEBUG_LOCATION();
                UDebug::dumpError("Interface:: can't add the preset voice slot. / number [%06X]\n", n);
                // A number skipped here gets no entry in presetVoiceIds, so a later
                // addContentInformation treats it like an ordinary voice.
                continue;
            }
            // The file name is not set, so setContentInformation derives it from the number, for
            // example "3F0800-Voice.vce".
            _ContentInfo record;
            record.contentNumber = n;
            record.contentName = getEmptyContnetName(ContType_Voice, n);
            setContentInformation(ContType_Voice, *voice, record);
            // This map does two jobs: addContentInformation finds the slot to reuse through it,
            // and removeVoiceContent takes its keys as the voices to reset instead of remove.
            presetVoiceIds.emplace(n, id);
        }
    }
}

// Takes things down in the reverse of their dependence. The port goes first so that no further
// connection is served, then the updater, then the model.
Interface::~Interface() {
    if (isServer)
        makeLocal();
    else
        disconnect(PortName_ContentsService);
    // The updater holds a pointer to this object, and a shared model can live on after it, so the
    // subscription must end here. It must also end before releaseModel, because userVoices belongs
    // to the model. The client form first stops watching the number of each voice.
    if (model && voiceUpdater) {
        if (!isServer) voiceUpdater->unsubscribe(model->userVoices);
        model->userVoices.unsubscribe(voiceUpdater, true);
    }
    voiceUpdater = nullptr;
    if (model) ModelRoot::releaseModel(model);
    model = nullptr;
    presetVoiceIds.clear();
}

// Runs on the server for each connecting client and writes what decodeConnectionReply reads on the
// other side. The index hook is called even when there is no reply to fill.
void Interface::receiveConnection(char const* clientName, EvtSrv_tollan::MemoryHolder* reply) {
    EventPort::receiveConnection(clientName, reply);
    if (!isServer) return;
    SINT32 index = getClientPortIndex(clientName);
    // The cast turns a negative index into a large unsigned one, -1 into 0xFFFFFFFF, so an
    // override should compare with that and not test for below zero.
    setClientPortIndex(static_cast<UINT32>(index), clientName);
    if (!reply) return;
    // The position in the reply is the only label an entry has, so a change to the table's size or
    // order must be made on both sides, along with ConnectionReplySize.
    for (UINT32 entry : contentsSizeTable)
        EvtSrv_tollan::Convertor::encode(*reply, entry);
    EvtSrv_tollan::Convertor::encode(*reply, static_cast<UINT8>(sizeByBlocks ? 1 : 0));
}

// Empty defaults for derived classes to override. Calls that arrive while this base is being
// constructed or destroyed end here even if the derived class has its own version.
void Interface::updateVoiceIncrease(UINT32, UINT32) {}
void Interface::updateVoiceDecrease(UINT32) {}
bool Interface::needContentNumber() {
    return false;
}
void Interface::setClientPortIndex(UINT32, char const*) {}

// ---- versions and directories ---------------------------------------------------

namespace {

// A zeroed text buffer of `size` bytes: the text leaves (at most 256 bytes) on the
// stack, as they are set and read for every record of a configuration reload.
class TextBuffer {
public:
    explicit TextBuffer(UINT32 size) {
        // A size of 256 still fits the array; 257 goes to the vector. Because the vector is filled
        // only for larger sizes, data() can tell from its emptiness which storage is in use.
        if (size > local_.size()) large_.assign(size, 0);
        else std::memset(local_.data(), 0, size);
    }
    char* data() { return large_.empty() ? local_.data() : large_.data(); }

private:
    std::array<char, 256> local_;
    std::vector<char> large_;
};

} // namespace

// Writes a leaf as one block of limit + 1 bytes. No length goes along with the pointer, so limit +
// 1 must match the leaf's size: 31 for a 32-byte leaf, 63 for 64 and 255 for 256. Longer text is
// cut at limit, null text writes an empty string, and the zeroed rest provides the terminator and
// clears what an earlier, longer text left behind.
_ContSrvResult Interface::setText(ModelSrv_tollan::ModelPart& leaf, char const* text, UINT32 limit,
                                  bool force) {
    TextBuffer buffer(limit + 1);
    if (text) std::memcpy(buffer.data(), text, strnlen(text, limit));
    leaf.setToServer(buffer.data(), ModelPartIndex_All, model, force);
    return ContSrvResult_Success;
}

// Here size is the whole leaf including its terminator, one more than the limit given to setText.
// The length search stops at size, so a leaf filled to its last byte doesn't lead past the buffer.
_ContSrvResult Interface::getText(ModelSrv_tollan::ModelPart& leaf, std::string& text, UINT32 size) {
    TextBuffer buffer(size);
    leaf.getFromServer(buffer.data(), ModelPartIndex_All, model, false);
    text.assign(buffer.data(), strnlen(buffer.data(), size));
    return ContSrvResult_Success;
}

// Defines a setter and getter pair for one text leaf of the model. The single limit serves both:
// the setter cuts at limit, and the getter reads limit + 1 bytes.
#define TOLLAN_TEXT_LEAF(setter, getter, member, limit)                                                      \
    _ContSrvResult Interface::setter(char const* text) {                                                     \
        if (!model) return ContSrvResult_NoModel;                                                            \
        return setText(model->member, text, limit);                                                          \
    }                                                                                                        \
    _ContSrvResult Interface::getter(std::string& text) {                                                    \
        if (!model) return ContSrvResult_NoModel;                                                            \
        return getText(model->member, text, limit + 1);                                                      \
    }

// Each limit is the member's ModelLeafString size minus one. If a leaf changes size in the model,
// the number here has to change with it.
TOLLAN_TEXT_LEAF(setContentsVersion, getContentsVersion, contentsVersion, 63)
TOLLAN_TEXT_LEAF(setFirmwareVersion, getFirmwareVersion, firmwareVersion, 63)
TOLLAN_TEXT_LEAF(setKernelVersion, getKernelVersion, kernelVersion, 63)
TOLLAN_TEXT_LEAF(setWorkDirectory, getWorkDirectory, workDirectoryName, 255)
TOLLAN_TEXT_LEAF(setPresetDirectory, getPresetDirectory, presetDirectoryName, 255)
TOLLAN_TEXT_LEAF(setStorageDirectory, getStorageDirectory, storageDirectoryName, 255)
#undef TOLLAN_TEXT_LEAF

_ContSrvResult Interface::setIdentifyVersion(UINT8 version) {
    if (!model) return ContSrvResult_NoModel;
    model->identifyVersion.set(version, false);
    return ContSrvResult_Success;
}

_ContSrvResult Interface::getIdentifyVersion(UINT8& version) {
    if (!model) return ContSrvResult_NoModel;
    model->identifyVersion.get(version, false);
    return ContSrvResult_Success;
}

_ContSrvResult Interface::setMessageId(UINT16 id) {
    if (!model) return ContSrvResult_NoModel;
    model->messageId.set(id, true);
    return ContSrvResult_Success;
}

// ---- content records -------------------------------------------------------------------

Content* Interface::addressContent(_ContType type, UINT32 number) {
    if (!model || type < ContType_Multi || type > ContType_Song) return nullptr;
    if (type == ContType_Voice) return voiceById(model->userVoices, number);
    if (type == ContType_Waveform && number == ContentNumber_DummyWaveform) return nullptr;
    UserContentsTable* table = model->userTable(type);
    if (!table || number >= table->getElementCount()) return nullptr;
    return &(*table)[number];
}

// Copies the whole record whether or not it is in use, so callers that want only used records must
// test the number first.
_ContSrvResult Interface::readContent(Content& node, _ContentInfo& info) {
    node.contentNumber.get(info.contentNumber, false);
    getText(node.contentName, info.contentName, 32);
    getText(node.fileName, info.fileName, 32);
    UINT8 flag = 0;
    node.favoriteFlag.get(flag, false);
    info.favoriteFlag = flag;
    return getRelatedFiles(node, info.relatedFiles);
}

_ContSrvResult Interface::getContentInformation(_ContType type, UINT32 number, _ContentInfo& info,
                                                bool includeUnused) {
    Content* node = addressContent(type, number);
    if (!node) return ContSrvResult_NoModel;
    // The number is read ahead of the rest to decide whether the record is in use. For an unused
    // one, info comes back with just contentNumber changed.
    node->contentNumber.get(info.contentNumber, false);
    if (!includeUnused && info.contentNumber == ContentNumber_Void) return ContSrvResult_UnusedRecord;
    readContent(*node, info);
    return ContSrvResult_Success;
}

_ContSrvResult Interface::getContentName(_ContType type, UINT32 number, std::string& name,
                                         bool includeUnused) {
    Content* node = addressContent(type, number);
    if (!node) return ContSrvResult_NoModel;
    // Starting from ContentNumber_Void means that a read which leaves n alone counts as an unused
    // record. The methods below that test for use rely on the same start value.
    UINT32 n = ContentNumber_Void;
    node->contentNumber.get(n, false);
    if (!includeUnused && n == ContentNumber_Void) return ContSrvResult_UnusedRecord;
    return getText(node->contentName, name, 32);
}

_ContSrvResult Interface::getFilename(_ContType type, UINT32 number, std::string& path) {
    Content* node = addressContent(type, number);
    if (!node) return ContSrvResult_NoModel;
    UINT32 n = ContentNumber_Void;
    node->contentNumber.get(n, false);
    if (n == ContentNumber_Void) return ContSrvResult_UnusedRecord;
    std::string file;
    getText(node->fileName, file, 32);
    // Appends to what the caller passed: "song/" becomes "song/007-Song.sng". On failure the path
    // stays as it was.
    path += file;
    return ContSrvResult_Success;
}

_ContSrvResult Interface::getContentNumber(_ContType type, UINT32 number, UINT32& contentNumber) {
    Content* node = addressContent(type, number);
    if (!node) return ContSrvResult_NoModel;
    node->contentNumber.get(contentNumber, false);
    // The number is handed out even when the record is unused; a value of ContentNumber_Void or
    // above counts as unused.
    return contentNumber < ContentNumber_Void ? ContSrvResult_Success : ContSrvResult_UnusedRecord;
}

_ContSrvResult Interface::setContentName(_ContType type, UINT32 number, char const* name) {
    Content* node = addressContent(type, number);
    if (!node) return ContSrvResult_NoModel;
    UINT32 n = ContentNumber_Void;
    node->contentNumber.get(n, false);
    if (n == ContentNumber_Void) return ContSrvResult_UnusedRecord;
    return setText(node->contentName, name, NameLimit);
}

_ContSrvResult Interface::setContentFavoriteFlag(_ContType type, UINT32 number, _ContFavoriteFlag flag) {
    Content* node = addressContent(type, number);
    if (!node) return ContSrvResult_NoModel;
    UINT32 n = ContentNumber_Void;
    node->contentNumber.get(n, false);
    if (n == ContentNumber_Void) return ContSrvResult_UnusedRecord;
    // Keeps the low byte only, so a flag of 0x101 is stored as 1 and 0x100 as 0.
    node->favoriteFlag.set(static_cast<UINT8>(flag & 0xFF), false);
    return ContSrvResult_Success;
}

_ContSrvResult Interface::setRelatedFiles(_ContType type, UINT32 number,
                                          std::vector<std::string> const& files) {
    Content* node = addressContent(type, number);
    if (!node) return ContSrvResult_NoModel;
    UINT32 n = ContentNumber_Void;
    node->contentNumber.get(n, false);
    if (n == ContentNumber_Void) return ContSrvResult_UnusedRecord;
    return setRelatedFiles(*node, files);
}

// Checks whether a number can be addressed, not whether its record is in use. Voices give
// ModelPartId_Void, because userTable has no table for them; the chain and multi types of patterns
// and songs are checked against the pattern or song table.
UINT32 Interface::getContentId(_ContType type, UINT32 number) {
    if (!model || type >= ContType_WaveImage) return ModelPartId_Void;
    switch (type) {
    // These types have one fixed file each, so any number leads to id 0.
    case ContType_System:
    case ContType_Favorite:
    case ContType_SongChain:
        return 0;
    case ContType_Waveform:
        if (number == ContentNumber_DummyWaveform) return ModelPartId_Void;
        [[fallthrough]];
    default: {
        UserContentsTable* table = model->userTable(type);
        return table && number < table->getElementCount() ? number : ModelPartId_Void;
    }
    }
}

UINT32 Interface::getUnusedContentNumber(UserContentsTable& table, UINT32 start) {
    for (UINT32 i = start; i < table.getElementCount(); ++i) {
        // Starting from 0 makes an element whose number can't be read count as taken, so it is not
        // handed out for overwriting.
        UINT32 n = 0;
        table[i].contentNumber.get(n, false);
        if (n == ContentNumber_Void) return i;
    }
    // Equal to ModelPartId_Void and past the end of any table, so the range check in
    // addContentInformation turns a full table into ContSrvResult_OutOfRange.
    return 0xFFFFFFFFu;
}

UINT32 Interface::addContentInformation(_ContType type, _ContentInfo& info, _ContSrvResult& result) {
    if (!model) {
        result = ContSrvResult_NoModel;
        return ModelPartId_Void;
    }
    // Stands as the result for each early return below and for a number past the table; it changes
    // only when setContentInformation runs.
    result = ContSrvResult_OutOfRange;
    if (type < ContType_Multi || type > ContType_Song) return ModelPartId_Void;
    if (type == ContType_Voice) {
        // Voices have no free-number search, so the caller must bring a real number. Only the
        // tables accept ContentNumber_Unused.
        if (info.contentNumber == ContentNumber_Unused) return ModelPartId_Void;
        // A preset number reuses its slot. Any other number gets a new voice without a search for
        // one that already holds it, so adding the same number twice makes two voices. The client
        // constructor leaves the map empty, which sends its adds down the second path.
        auto preset = presetVoiceIds.find(info.contentNumber);
        UINT32 id = preset != presetVoiceIds.end() ? preset->second : ModelPartId_Void;
        Content* voice = id == ModelPartId_Void ? nullptr : voiceById(model->userVoices, id);
        // A preset slot that another interface took out of the vector gets a new voice.
        if (!voice) {
            id = model->userVoices.increaseChild();
            if (id == ModelPartId_Void) return ModelPartId_Void;
            // The map must follow the replacement, or the next add of this preset number would
            // look for the old id again and make yet another voice.
            if (preset != presetVoiceIds.end()) preset->second = id;
            voice = voiceById(model->userVoices, id);
        }
        if (!voice) return ModelPartId_Void;
        result = setContentInformation(ContType_Voice, *voice, info);
        return result == ContSrvResult_Success ? id : ModelPartId_Void;
    }
    if (type == ContType_Waveform && info.contentNumber == ContentNumber_DummyWaveform)
        return ModelPartId_Void;
    // Not null here: types outside 1 to 8 were turned away above and voices, the one type among
    // them without a table, were handled.
    UserContentsTable* table = model->userTable(type);
    // The number found is written back into info, so the caller sees where the record went. The
    // search for waveforms starts at 1 and so never hands out element 0.
    if (info.contentNumber == ContentNumber_Unused)
        info.contentNumber = getUnusedContentNumber(*table, type == ContType_Waveform ? 1 : 0);
    if (info.contentNumber < table->getElementCount())
        result = setContentInformation(type, (*table)[info.contentNumber], info);
    return result == ContSrvResult_Success ? info.contentNumber : ModelPartId_Void;
}

_ContSrvResult Interface::setContentInformation(_ContType type, Content& node, _ContentInfo& info) {
    // Fills the caller's info as well when the name is empty. createDataFilename is virtual, so a
    // derived class can supply its own naming; while the server constructor makes the preset
    // slots, the version of this class runs.
    if (info.fileName.empty()) createDataFilename(type, info.contentNumber, info.fileName);
    setText(node.contentName, info.contentName.c_str(), NameLimit);
    setText(node.fileName, info.fileName.c_str(), NameLimit);
    node.favoriteFlag.set(static_cast<UINT8>(info.favoriteFlag & 0xFF), false);
    // Watchers of the number are served after the name, file name and flag, so the basic record is
    // in place when they react. The related files follow later.
    node.contentNumber.set(info.contentNumber, true);
    // The result of the whole call is that of this last step.
    return setRelatedFiles(node, info.relatedFiles);
}

// Makes the node's list match files with as few changes to the vector as possible: existing leaves
// are overwritten in order, further names get new leaves and surplus leaves are removed. With a,
// b, c stored and x, y given, a becomes x, b becomes y and c goes.
_ContSrvResult Interface::setRelatedFiles(Content& node, std::vector<std::string> const& files) {
    _ContSrvResult result = ContSrvResult_Success;
    std::vector<UINT32> existing;
    // The ids are fixed before the loop, so leaves added below are not taken for old ones.
    node.relatedFiles.getChildIds(existing);
    std::size_t overwritten = 0;
    for (std::string const& file : files) {
        // Cut first, because stored names have at most 31 characters and an uncut longer name
        // would never compare equal below.
        std::string cut = file.substr(0, NameLimit);
        if (overwritten < existing.size()) {
            if (auto* leaf = node.relatedFiles[existing[overwritten]]) setText(*leaf, cut.c_str(), NameLimit);
            ++overwritten;
            continue;
        }
        // Duplicates are dropped only among names that would need a new leaf. With one leaf stored
        // and x, y, y given, x overwrites it, y is added and the second y is skipped; with two
        // leaves stored, x, x fills both.
        bool present = false;
        for (auto* child : node.relatedFiles.getChildren()) {
            std::string text;
            getText(*child, text, 32);
            if (text == cut) {
                present = true;
                break;
            }
        }
        if (present) continue;
        UINT32 id = node.relatedFiles.increaseChild();
        auto* leaf = id == ModelPartId_Void ? nullptr : node.relatedFiles[id];
        if (!leaf) {
            result = ContSrvResult_NoModel;
            // Adding begins only after the existing leaves are used up, so after this break the
            // loop below finds nothing to remove.
            break;
        }
        setText(*leaf, cut.c_str(), NameLimit);
    }
    for (std::size_t i = overwritten; i < existing.size(); ++i)
        node.relatedFiles.decreaseChild(existing[i]);
    return result;
}

_ContSrvResult Interface::getRelatedFiles(Content& node, std::vector<std::string>& files) {
    // Cleared first, so a record without related files gives an empty list and not the caller's
    // old entries.
    files.clear();
    std::vector<UINT32> ids;
    node.relatedFiles.getChildIds(ids);
    for (UINT32 id : ids) {
        if (auto* leaf = node.relatedFiles[id]) {
            std::string text;
            getText(*leaf, text, 32);
            files.push_back(text);
        }
    }
    return ContSrvResult_Success;
}

_ContSrvResult Interface::removeRelatedFiles(Content& node) {
    std::vector<UINT32> ids;
    // Works on a copy of the ids because decreaseChild changes the children being walked.
    node.relatedFiles.getChildIds(ids);
    for (UINT32 id : ids)
        node.relatedFiles.decreaseChild(id);
    return ContSrvResult_Success;
}

// ModelPartId_Void as number addresses the whole table or all voices; for a single voice, number
// is its id.
_ContSrvResult Interface::removeContent(_ContType type, UINT32 number) {
    if (!model) return ContSrvResult_NoModel;
    if (type < ContType_Multi || type > ContType_Song) return ContSrvResult_OutOfRange;
    if (type == ContType_Waveform && number == ContentNumber_DummyWaveform) return ContSrvResult_OutOfRange;
    if (type == ContType_Voice) return removeContentFromModel(model->userVoices, number);
    // Only voices have empty names that depend on the number, so any number would serve for the
    // tables here.
    return removeContentFromModel(*model->userTable(type), number,
                                  getEmptyContnetName(type, ContentNumber_All));
}

_ContSrvResult Interface::removeContentFromModel(UserContentsTable& table, UINT32 number,
                                                 char const* emptyName) {
    UINT32 first = number, last = number;
    if (number == ModelPartId_Void) {
        // An empty table must leave here: 0 - 1 would wrap to 0xFFFFFFFF and the loop would run
        // far past the end.
        if (table.getElementCount() == 0) return ContSrvResult_Success;
        first = 0;
        last = table.getElementCount() - 1;
    } else if (number >= table.getElementCount()) {
        return ContSrvResult_OutOfRange;
    }
    // Records are emptied in place, since a table has a fixed number of elements and the index is
    // the content number. Setting the number to ContentNumber_Void is what makes
    // getUnusedContentNumber offer the element again.
    for (UINT32 i = first; i <= last; ++i) {
        Content& record = table[i];
        setText(record.contentName, emptyName, NameLimit);
        setText(record.fileName, "", NameLimit);
        record.favoriteFlag.set(0, false);
        record.contentNumber.set(ContentNumber_Void, false);
        removeRelatedFiles(record);
    }
    return ContSrvResult_Success;
}

_ContSrvResult Interface::removeContentFromModel(ContentVector& voices, UINT32 id) {
    if (id != ModelPartId_Void) {
        Content* voice = voiceById(voices, id);
        if (!voice) return ContSrvResult_OutOfRange;
        // ContSrvResult_OutOfRange is no error here; it says that the voice is no preset slot and
        // should leave the vector. Preset slots have been reset by then and stay.
        if (removeVoiceContent(*voice) == ContSrvResult_OutOfRange) voices.decreaseChild(id);
        return ContSrvResult_Success;
    }
    // Every voice, in the vector's order. The voices are taken from one walk over the
    // children while the vector keeps them; once a voice has gone (or an updater
    // changed the vector), each is looked up again as it comes.
    std::vector<std::pair<UINT32, Content*>> const all = voicesOf(voices);
    bool changed = false;
    for (auto const& [each, walked] : all) {
        // The walked pointer holds only while the vector is unchanged. A look-up by id gives null
        // for a voice that has gone in the meantime, and the loop passes over it.
        Content* voice = changed ? voices[each] : walked;
        if (!voice) continue;
        if (removeVoiceContent(*voice) == ContSrvResult_OutOfRange) {
            voices.decreaseChild(each);
            changed = true;
        }
        // Also notices voices that an updater added or removed during the reset, when that alters
        // the count.
        if (voices.getChildSum() != all.size()) changed = true;
    }
    return ContSrvResult_Success;
}

Content* Interface::voiceById(ContentVector& voices, UINT32 id) {
    // The voices made in one go at the start hold their own index as id: that child
    // is checked first, before the vector walks its children for the id.
    std::vector<ModelSrv_tollan::ModelPart*> const& children = voices.getChildren();
    // With no voice removed, id 5 sits at index 5 and is found at once. When an earlier child has
    // gone, the positions no longer match the ids, the test fails and the full look-up runs.
    if (id < children.size() && children[id] && children[id]->getId() == id)
        if (auto* voice = dynamic_cast<Content*>(children[id])) return voice;
    return voices[id];
}

// The pointers are good only as long as the vector keeps its children. A child that is no Content
// is listed with a null pointer, so callers must test each one.
std::vector<std::pair<UINT32, Content*>> Interface::voicesOf(ContentVector& voices) {
    std::vector<std::pair<UINT32, Content*>> all;
    all.reserve(voices.getChildSum());
    for (ModelSrv_tollan::ModelPart* child : voices.getChildren())
        if (child) all.emplace_back(child->getId(), dynamic_cast<Content*>(child));
    return all;
}

// Resets a preset voice to its empty name without favourite mark and related files. Its content
// number and file name stay, because the slot is recognised by its number. For any other voice
// nothing is changed and ContSrvResult_OutOfRange tells the caller to remove it.
_ContSrvResult Interface::removeVoiceContent(Content& voice) {
    UINT32 n = ContentNumber_Void;
    voice.contentNumber.get(n, false);
    if (presetVoiceIds.find(n) == presetVoiceIds.end()) return ContSrvResult_OutOfRange;
    setText(voice.contentName, getEmptyContnetName(ContType_Voice, n), NameLimit);
    voice.favoriteFlag.set(0, false);
    removeRelatedFiles(voice);
    return ContSrvResult_Success;
}

// Appends to list without clearing it. With includeUnused, each element from start on gives one
// entry; otherwise gaps close up, and the position in the list no longer tells the content number.
void Interface::getContentInfoList(UserContentsTable& table, std::vector<_ContentInfo>& list,
                                   bool includeUnused, UINT32 start) {
    for (UINT32 i = start; i < table.getElementCount(); ++i) {
        UINT32 n = ContentNumber_Void;
        table[i].contentNumber.get(n, false);
        if (!includeUnused && n == ContentNumber_Void) continue;
        _ContentInfo info;
        readContent(table[i], info);
        list.push_back(std::move(info));
    }
}

void Interface::getContentInfoList(ContentVector& voices, std::vector<_ContentInfo>& list) {
    // Reading changes no voice: one walk over the children.
    for (auto const& [id, voice] : voicesOf(voices)) {
        // There is no filter for use here: a voice whose number is ContentNumber_Void is listed as
        // well.
        if (!voice) continue;
        _ContentInfo info;
        readContent(*voice, info);
        list.push_back(std::move(info));
    }
}

UINT32 Interface::addSongPatternInformation(_ContentInfo const&) {
    return 0;
}

// As the empty string marks the end, an empty entry within the list would look like that mark to a
// reader.
void Interface::encodeStringList(EvtSrv_tollan::MemoryHolder& holder, std::vector<std::string> const& list) {
    for (std::string const& s : list)
        EvtSrv_tollan::Convertor::encode(holder, s);
    EvtSrv_tollan::Convertor::encode(holder, "", 0);
}

_ContSrvResult Interface::exchangeExtension(std::string& text, char const* from, char const* to) {
    if (!from || !to) return ContSrvResult_OutOfRange;
    // Searches the whole text, not just its end: "007-Song.sng" with ".sng" and ".smt" gives
    // "007-Song.smt", but an earlier ".sng" in a directory name would be replaced instead. Text
    // without a match stays unchanged.
    std::size_t at = text.find(from);
    if (at == std::string::npos) return ContSrvResult_OutOfRange;
    text.replace(at, std::strlen(from), to);
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
