// The work area's frame: construction, the voice number map, content resolution,
// the server's notifications, the contents-update callbacks and the plain requests.
#include "contents/server/Work.h"

#include "contents/server/Server.h"
#include "contents/server/WorkPayload.h"
#include "services/events/Convertor.h"
#include "services/events/UDebug.h"

#include <algorithm>

#include <unistd.h>

namespace ContSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::EventResult;
using EvtSrv_tollan::MemoryHolder;

namespace {

// Both ends belong to the range: 0x3F0800 to 0x3F087F holds 128 numbers.
struct VoiceRange {
    UINT32 first;
    UINT32 last;
    constexpr bool holds(UINT32 n) const { return n >= first && n <= last; }
};

// The first three ranges hold 128 numbers each, the last one only 32. A number in any of them is
// also recorded in presetVoiceIds, which later decides whether eraseVoiceMapLocked may drop it.
constexpr VoiceRange userBanks[] = {
    {0x3F0800, 0x3F087F}, {0x3F0900, 0x3F097F}, {0x3F0A00, 0x3F0A7F}, {0x3F2800, 0x3F281F}};
static_assert(sizeof userBanks / sizeof userBanks[0] == 4, "three normal banks and the drum bank");

// Click voices are numbered 0xFF00xx.
constexpr UINT32 ClickVoiceMask = 0xFFFF00u;
constexpr UINT32 ClickVoicePage = 0xFF0000u;

// The preset table of a preset type, by resolution rule.
struct PresetTypeRow {
    _ContType type;
    PresetContentsTable ContentsServiceModel::*table;
};
// Types whose number is already the zero-based index into their table. Preset voices and preset
// arpeggios are absent because getContentId has to convert their numbers first.
constexpr PresetTypeRow presetTypeRows[] = {
    {ContType_PresetWaveform, &ContentsServiceModel::presetWaveforms},
    {ContType_PresetSong, &ContentsServiceModel::presetSongs},
    {ContType_PresetSongMulti, &ContentsServiceModel::presetSongs},
    {ContType_PresetPattern, &ContentsServiceModel::presetPatterns},
    {ContType_PresetMulti, &ContentsServiceModel::presetMultiTemplates},
    {ContType_InitialMulti, &ContentsServiceModel::initialMultiTemplates},
};
static_assert(sizeof presetTypeRows / sizeof presetTypeRows[0] == 6, "preset types resolved by index");

// Only logs; the caller still has to leave its handler or choose a result itself.
void logCutShort(char const* what, UINT32 event) {
    UDEBUG_LOCATION();
    UDebug::dumpError("Work::%s:: payload of event [%u] cut short.\n", what, event);
}

} // namespace

// ---- construction ----------------------------------------------------------------

Work::Work(EvtSrv_tollan::EventPortManager* manager, char const* clientName, bool holdNotices)
    : Interface(manager, true, clientName, true) {
    // Without a model there are no preset tables or user voices to read, so the directories are
    // not fetched and the map is not filled.
    if (model) {
        Interface::getWorkDirectory(workDirectory);
        Interface::getPresetDirectory(presetDirectory);
        fillVoiceNumberMap();
    }
    // Comes last so that the directories and the voice map are in place before any notice is let
    // through; receiveMain builds file paths from workDirectory.
    if (!holdNotices) releaseHeldNotices();
}

Work::~Work() {
    std::lock_guard callbacks(callbackMutex_);
    callbackList.clear();
}

bool Work::isUserBankVoice(UINT32 number) {
    return std::any_of(std::begin(userBanks), std::end(userBanks),
                       [number](VoiceRange const& r) { return r.holds(number); });
}

// Gathers the presets and user voices into local lists first and takes mapMutex_ only for the
// insertion, so the lock is not held during the model reads.
void Work::fillVoiceNumberMap() {
    std::vector<std::pair<UINT32, UINT32>> presets;
    for (UINT32 i = 0; i < model->presetVoices.getElementSum(); ++i) {
        _PresetContentInfo entry{};
        // A skipped entry does not shift the others: the stored value is the table index itself,
        // marked with PresetVoiceIndexFlag to tell it from a user voice id.
        if (!readPresetEntry(model->presetVoices, i, entry)) continue;
        presets.emplace_back(static_cast<UINT32>(entry.contentNumber), i | PresetVoiceIndexFlag);
    }
    std::vector<UINT32> ids;
    model->userVoices.getChildIds(ids);
    std::vector<std::pair<UINT32, UINT32>> users;
    for (UINT32 id : ids) {
        UINT32 number = ContentNumber_Void;
        Interface::getContentNumber(ContType_Voice, id, number);
        users.emplace_back(number, id);
    }
    std::lock_guard lock(mapMutex_);
    // emplace keeps an entry that already exists, so the order matters: presets go in first and
    // win over a user voice with the same number.
    for (auto const& [number, value] : presets)
        voiceNumberMap.emplace(number, value);
    for (auto const& [number, id] : users) {
        voiceNumberMap.emplace(number, id);
        if (isUserBankVoice(number)) presetVoiceIds.emplace(number, id);
    }
}

// When this answers false, entry must not be used: the index was past the end or the table did not
// deliver.
bool Work::readPresetEntry(PresetContentsTable& table, UINT32 index, _PresetContentInfo& entry) {
    if (index >= table.getElementSum()) return false;
    return table.get(entry, index, false) == ModelSrv_tollan::ModelResult_Done;
}

// ---- voice number map ---------------------------------------------------------------

void Work::updateVoiceIncrease(UINT32 id, UINT32 number) {
    // A voice without a number cannot be looked up by number, so it gets no entry.
    if (number == ContentNumber_Void) return;
    std::lock_guard lock(mapMutex_);
    // A number that is already mapped keeps its present value; emplace does not overwrite it.
    voiceNumberMap.emplace(number, id);
    if (isUserBankVoice(number)) presetVoiceIds.emplace(number, id);
}

// The map is keyed by number, so finding an id takes a walk through it. The walk ends at the first
// match, which also means the erased iterator is not used again.
void Work::updateVoiceDecrease(UINT32 id) {
    std::lock_guard lock(mapMutex_);
    for (auto it = voiceNumberMap.begin(); it != voiceNumberMap.end(); ++it) {
        if (it->second == id) {
            voiceNumberMap.erase(it);
            return;
        }
    }
}

bool Work::needContentNumber() {
    return false;
}

// The caller must hold mapMutex_. A number for which presetVoiceIds holds an id other than
// ModelPartId_Void stays mapped; other numbers are erased, and an unknown one changes nothing.
void Work::eraseVoiceMapLocked(UINT32 number) {
    auto user = presetVoiceIds.find(number);
    if (user == presetVoiceIds.end() || user->second == ModelPartId_Void) voiceNumberMap.erase(number);
}

void Work::eraseVoiceMap(UINT32 number) {
    std::lock_guard lock(mapMutex_);
    if (number != ContentNumber_All) {
        eraseVoiceMapLocked(number);
        return;
    }
    // Every voice but the preset entries, each by the single-number rule.
    std::vector<UINT32> numbers;
    // The numbers are collected before erasing, because erasing the current element inside this
    // loop would invalidate its iterator.
    for (auto const& [n, value] : voiceNumberMap)
        if (!(value & PresetVoiceIndexFlag)) numbers.push_back(n);
    for (UINT32 n : numbers)
        eraseVoiceMapLocked(n);
}

// Returns a copy made under the lock, so the caller may walk it freely but does not see later
// changes.
std::map<UINT32, UINT32> Work::getVoiceNumberMap() const {
    std::lock_guard lock(mapMutex_);
    return voiceNumberMap;
}

std::map<UINT32, UINT32> Work::getUserVoiceMap() const {
    std::lock_guard lock(mapMutex_);
    return presetVoiceIds;
}

// value is written only when the number is found.
bool Work::findVoiceNumber(UINT32 number, UINT32& value) const {
    std::lock_guard lock(mapMutex_);
    auto it = voiceNumberMap.find(number);
    if (it == voiceNumberMap.end()) return false;
    value = it->second;
    return true;
}

// ---- content resolution ----------------------------------------------------------

UINT32 Work::getContentId(_ContType type, UINT32& number, PresetContentsTable** table) {
    // The answer has two forms: a model id with *table left alone, or an index with *table set to
    // the preset table it belongs to. A caller that passes a pointer set to null can tell them
    // apart afterwards. number is in and out: voices and preset arpeggios may have it rewritten.
    if (number == ContentNumber_Void) return ModelPartId_Void;
    if (type == ContType_Voice) {
        number = getVoiceContentNumber(number);
        UINT32 value = 0;
        if (findVoiceNumber(number, value)) {
            if (!(value & PresetVoiceIndexFlag)) return value;
            // A preset is only an index and means nothing without its table, so a caller that
            // passes no table gets ModelPartId_Void for it.
            if (!table || !model) return ModelPartId_Void;
            *table = &model->presetVoices;
            return value & ~PresetVoiceIndexFlag;
        }
        // Click voices are not in the map; the number itself holds the index. 0xFF0005 masked with
        // 0xFFFF00 gives 0xFF0000, so it matches, and the low byte gives index 5.
        if ((number & ClickVoiceMask) != ClickVoicePage || !table || !model) return ModelPartId_Void;
        *table = &model->clickVoices;
        return number & ~ClickVoiceMask;
    }
    for (auto const& row : presetTypeRows) {
        if (row.type != type) continue;
        if (!table || !model) return ModelPartId_Void;
        PresetContentsTable& found = model->*row.table;
        if (number >= found.getElementSum()) return ModelPartId_Void;
        *table = &found;
        return number;
    }
    if (type == ContType_PresetArpeggio) {
        // Preset arpeggios are numbered from 1.
        if (!table || !model || number == 0) return ModelPartId_Void;
        // Zero was turned away above, since it would wrap round here. With 100 arpeggios, 100
        // becomes index 99 and 101 becomes 100, which is refused. The caller's number stays
        // lowered even then.
        --number;
        if (number >= model->presetArpeggios.getElementSum()) return ModelPartId_Void;
        *table = &model->presetArpeggios;
        return number;
    }
    return Interface::getContentId(type, number);
}

// ---- notifications ----------------------------------------------------------------------

EventResult Work::receiveMain(char const*, UINT32 event, MemoryHolder* payload, MemoryHolder*) {
    // Fields must be read in the order they were sent. A handler is called only when its fields
    // have all been read; a short payload is logged and dropped. The event is answered with
    // EvtResult_Done in either case, and so is an unknown one.
    workpayload::Reader in(payload);
    switch (event) {
    case EvtTyp_LoadSongFromSmf:
    case EvtTyp_SaveSongToSmf: {
        UINT32 port = 0, jobId = 0, value = 0;
        std::string path;
        // The fifth field is always void; it is read so that the payload is consumed.
        in.read(port).read(jobId).read(path).read(value).skip();
        if (!in.ok()) {
            logCutShort("receiveMain", event);
            break;
        }
        if (event == EvtTyp_LoadSongFromSmf)
            loadSongFromSmf(port, jobId, path.c_str(), value);
        else
            saveSongToSmf(port, jobId, path.c_str(), value);
        break;
    }
    case EvtTyp_LoadPatternFromSmf:
    case EvtTyp_SavePatternToSmf: {
        UINT32 port = 0, jobId = 0, value1 = 0, value2 = 0;
        std::string path;
        // Unlike the song events, the pattern events use their fifth field, so it is passed on as
        // value2.
        in.read(port).read(jobId).read(path).read(value1).read(value2);
        if (!in.ok()) {
            logCutShort("receiveMain", event);
            break;
        }
        if (event == EvtTyp_LoadPatternFromSmf)
            loadPatternFromSmf(port, jobId, path.c_str(), value1, value2);
        else
            savePatternToSmf(port, jobId, path.c_str(), value1, value2);
        break;
    }
    case EvtTyp_UpdateContents: {
        UINT32 type = 0;
        if (!in.read(type).ok()) {
            logCutShort("receiveMain", event);
            break;
        }
        dispatchUpdateContents(static_cast<_ContType>(type));
        break;
    }
    case EvtTyp_PostLoadSystem: {
        UINT32 type = 0;
        if (!in.read(type).ok()) {
            logCutShort("receiveMain", event);
            break;
        }
        // The joined path is a temporary that lives only until the call returns; a handler that
        // needs it longer has to copy it.
        postLoadSystem((workDirectory + DataFileName_System).c_str(), type);
        break;
    }
    case EvtTyp_PostLoadSongChain:
        postLoadSongChain((workDirectory + DataFileName_SongChain).c_str());
        break;
    case EvtTyp_PostLoadSongPattern: {
        UINT32 type = 0;
        if (!in.read(type).ok()) {
            logCutShort("receiveMain", event);
            break;
        }
        postLoadSongPattern(type);
        break;
    }
    case EvtTyp_PostLoadWaveform:
        postLoadWaveform();
        break;
    case EvtTyp_PostLoadArpeggio:
        postLoadArpeggio();
        break;
    case EvtTyp_CheckCopyVoiceInMultiStore:
        postCopyVoiceInMultiStore();
        break;
    default:
        break;
    }
    return EvtSrv_tollan::EvtResult_Done;
}

// ---- contents-update callbacks ---------------------------------------------------------

void Work::registerCallbackFunction(void (*function)(_ContType, void*), void* user) {
    // Nothing checks for duplicates: a function registered twice with the same user is called
    // twice per update.
    std::lock_guard lock(callbackMutex_);
    callbackList.push_back({function, user});
}

// Goes by the user pointer alone, so every function registered with that pointer is removed at
// once.
void Work::deregisterCallbackFunction(void* user) {
    std::lock_guard lock(callbackMutex_);
    callbackList.erase(std::remove_if(callbackList.begin(), callbackList.end(),
                                      [user](_callback_func_t const& e) { return e.user == user; }),
                       callbackList.end());
}

// Calls a copy of the list with callbackMutex_ released, so a callback may register or deregister
// without locking itself out. Such changes count from the next update on; an entry removed
// meanwhile is still called in this round.
void Work::dispatchUpdateContents(_ContType type) {
    std::vector<_callback_func_t> copy;
    {
        std::lock_guard lock(callbackMutex_);
        copy = callbackList;
    }
    for (auto const& entry : copy)
        if (entry.function) entry.function(type, entry.user);
}

// ---- plain requests -----------------------------------------------------------------

EventResult Work::sendRequest(UINT32 event, std::vector<UINT32> const& fields, MemoryHolder* reply) {
    // Each field goes out as a 32-bit value in the order given, which is the order the receiver
    // has to read them in.
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    for (UINT32 field : fields)
        Convertor::encode(payload, field);
    EventResult r = sendServerPort(event, &payload, reply);
    // Puts the reply back to its start so that callers can read from the first field.
    if (reply) reply->rewind();
    return r;
}

// Keeps two outcomes apart: the return value tells how the sending went, result what the server
// answered. A failed send leaves result untouched; a reply that is too short sets
// ContSrvResult_ReplyCutShort although the send counts as successful.
EventResult Work::sendRequest(UINT32 event, std::vector<UINT32> const& fields, _ContSrvResult& result) {
    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    EventResult sent = sendRequest(event, fields, &reply);
    if (!sendSucceeded(sent)) return sent;
    if (!workpayload::Reader(&reply).read(result).ok()) {
        logCutShort("sendRequest", event);
        result = ContSrvResult_ReplyCutShort;
    }
    return sent;
}

// Folds both outcomes into one value: the send error if the request did not get through, otherwise
// the server's own result.
_ContSrvResult Work::requestResult(UINT32 event, std::vector<UINT32> const& fields) {
    _ContSrvResult result = ContSrvResult_OutOfRange;
    EventResult sent = sendRequest(event, fields, result);
    return sendSucceeded(sent) ? result : sent;
}

EventResult Work::checkCopyVoiceInMultiStore() {
    return sendRequest(EvtTyp_CheckCopyVoiceInMultiStore, {}, nullptr);
}

// Takes a port and job id like the pair receiveMain hands to the load handlers. The outcome of the
// send is dropped, so the caller does not learn whether the message arrived.
void Work::finishSmfLoad(UINT32 port, UINT32 jobId, _ContSrvResult result) {
    sendRequest(EvtTyp_FinishSmfLoad, {port, jobId, result}, nullptr);
}

void Work::finishSmfSave(UINT32 port, UINT32 jobId, _ContSrvResult result) {
    sendRequest(EvtTyp_FinishSmfSave, {port, jobId, result}, nullptr);
}

EventResult Work::reflectNetworkSetup() {
    MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
    // The payload is a single byte, not a 32-bit field, which is why sendRequest cannot be used
    // here.
    Convertor::encode(payload, static_cast<UINT8>(1));
    return sendServerPort(EvtTyp_ReflectNetworkSetup, &payload, nullptr);
}

// A failed send and a short reply also answer false, so false does not prove that the server's
// flag is clear.
bool Work::getLoadSaveFlag() {
    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    if (!sendSucceeded(sendRequest(EvtTyp_RequestLoadSaveFlag, {}, &reply))) return false;
    UINT8 flag = 0;
    if (!workpayload::Reader(&reply).read(flag).ok()) {
        logCutShort("getLoadSaveFlag", EvtTyp_RequestLoadSaveFlag);
        return false;
    }
    return flag != 0;
}

_ContSrvResult Work::requestOverWriteConfig(_ContType type) {
    if (model) static_cast<EvtSrv_tollan::EventPort*>(model)->flush(0);
    // No reply is asked for, so the value returned tells only how the sending went.
    return sendRequest(EvtTyp_OverwriteConfig, {type}, nullptr);
}

namespace {
// Undo exists for patterns and songs alone; the three undo requests refuse other types before
// anything is sent.
bool hasUndo(_ContType type) {
    return type == ContType_Pattern || type == ContType_Song;
}
} // namespace

_ContSrvResult Work::destroyUndoContent(_ContType type) {
    if (!hasUndo(type)) return ContSrvResult_OutOfRange;
    return sendRequest(EvtTyp_DestroyUndoContent, {type}, nullptr);
}

_ContSrvResult Work::executeUndoContent(_ContType type, UINT32 number) {
    if (!hasUndo(type)) return ContSrvResult_OutOfRange;
    return requestResult(EvtTyp_ExecuteUndoContent, {type, number});
}

_ContSrvResult Work::moveContentToUndo(_ContType type, UINT32 number) {
    if (!hasUndo(type)) return ContSrvResult_OutOfRange;
    // ContentNumber_All names no single content and skips the lookup. Any other number must
    // resolve to an id. The lookup works on a copy because getContentId may change its argument,
    // and the request has to carry the number as given.
    if (number != ContentNumber_All) {
        UINT32 resolved = number;
        if (getContentId(type, resolved, nullptr) == ModelPartId_Void) return ContSrvResult_OutOfRange;
    }
    return requestResult(EvtTyp_MoveContentToUndo, {type, number});
}

_ContSrvResult Work::setLastSampleVoice(UINT32 number) {
    return sendRequest(EvtTyp_SetLastSampleVoice, {number}, nullptr);
}

// number changes only when a complete reply has arrived.
_ContSrvResult Work::getLastSampleVoice(UINT32& number) {
    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    EventResult sent = sendRequest(EvtTyp_RequestLastSampleVoice, {}, &reply);
    if (!sendSucceeded(sent)) return sent;
    UINT32 value = 0;
    if (!workpayload::Reader(&reply).read(value).ok()) {
        logCutShort("getLastSampleVoice", EvtTyp_RequestLastSampleVoice);
        return ContSrvResult_ReplyCutShort;
    }
    number = value;
    return sent;
}

_ContSrvResult Work::getMixingVoiceSumSync(UINT32& sum, UINT32& capacity) {
    // Set locally before the request, so capacity is filled in even when the request fails,
    // whereas sum is written only after a complete reply.
    capacity = getMixingVoiceCapacity(ContType_Void);
    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    EventResult sent = sendRequest(EvtTyp_GetSequencerVoiceSum, {}, &reply);
    if (!sendSucceeded(sent)) return sent;
    UINT32 result = 0, mixing = 0;
    workpayload::Reader in(&reply);
    if (!in.read(result).skip().read(mixing).ok()) {
        logCutShort("getMixingVoiceSumSync", EvtTyp_GetSequencerVoiceSum);
        return ContSrvResult_ReplyCutShort;
    }
    sum = mixing;
    return result;
}

// size and capacity are assigned together, after all three fields have been read. They are then
// filled in even if the server's result is an error, so check the returned value before using
// them.
_ContSrvResult Work::getContentsSize(_ContType type, UINT32& size, UINT32& capacity) {
    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    EventResult sent = sendRequest(EvtTyp_RequestContentsSize, {type}, &reply);
    if (!sendSucceeded(sent)) return sent;
    UINT32 result = 0, gotSize = 0, gotCapacity = 0;
    if (!workpayload::Reader(&reply).read(result).read(gotSize).read(gotCapacity).ok()) {
        logCutShort("getContentsSize", EvtTyp_RequestContentsSize);
        return ContSrvResult_ReplyCutShort;
    }
    size = gotSize;
    capacity = gotCapacity;
    return result;
}

_ContSrvResult Work::getKeybankList(UINT32 waveformNumber, std::vector<_KeybankListElement>& list) {
    MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
    EventResult sent = sendRequest(EvtTyp_RequestKeybankList, {waveformNumber}, &reply);
    if (!sendSucceeded(sent)) return sent;
    // Ten slots per keybank: six bytes, two words, two flags.
    constexpr UINT32 SlotsPerKeybank = 10;
    workpayload::Reader in(&reply);
    UINT32 result = 0;
    UINT16 count = 0;
    in.read(result).read(count).skip();
    // Checks the count against the bytes left before the list is touched. A slot takes 4 bytes, so
    // 80 bytes make 20 slots or 2 keybanks, and a count of 3 is refused. The reads in the loop
    // rely on this and check nothing themselves.
    if (!in.ok() || in.rest() / 4 / SlotsPerKeybank < count) {
        logCutShort("getKeybankList", EvtTyp_RequestKeybankList);
        return ContSrvResult_ReplyCutShort;
    }
    list.clear();
    for (UINT16 k = 0; k < count; ++k) {
        _KeybankListElement element;
        for (UINT8& value : element.values)
            in.read(value);
        for (UINT32& word : element.words)
            in.read(word);
        for (bool& flag : element.flags) {
            UINT8 byte = 0;
            in.read(byte);
            flag = byte != 0;
        }
        list.push_back(element);
    }
    return result;
}

// ---- local operations -----------------------------------------------------------------

void Work::sync() const {
    ::sync();
}

// Stops at the first failure; strings fetched before it stay filled in and later ones are
// untouched.
_ContSrvResult Work::getVersionStrings(std::string& firmware, std::string& kernel, std::string& contents) {
    _ContSrvResult r = getFirmwareVersion(firmware);
    if (r != ContSrvResult_Success) return r;
    r = getKernelVersion(kernel);
    if (r != ContSrvResult_Success) return r;
    return getContentsVersion(contents);
}

_ContSrvResult Work::getVersionValue(UINT8& value) {
    return getIdentifyVersion(value);
}

// ---- registry -----------------------------------------------------------------------------

WorkManager& WorkManager::master() {
    // Built at the first call, which the language makes safe against several threads arriving at
    // once, and destroyed at program exit.
    static WorkManager registry;
    return registry;
}

WorkManager::~WorkManager() {
    std::lock_guard lock(mutex_);
    for (auto& [manager, work] : works_)
        work.reset();
    works_.clear();
}

bool WorkManager::registerWork(EvtSrv_tollan::EventPortManager* manager, std::unique_ptr<Work> work) {
    std::lock_guard lock(mutex_);
    // The first work registered for a manager stays. For a second one the answer is false, and the
    // work passed in is destroyed, since this method already owns it.
    return works_.try_emplace(manager, std::move(work)).second;
}

// The registry keeps ownership: the pointer is good only until the work is released or the
// registry is destroyed.
Work* WorkManager::find(EvtSrv_tollan::EventPortManager* manager) {
    std::lock_guard lock(mutex_);
    auto it = works_.find(manager);
    return it == works_.end() ? nullptr : it->second.get();
}

std::unique_ptr<Work> WorkManager::release(EvtSrv_tollan::EventPortManager* manager) {
    std::lock_guard lock(mutex_);
    auto it = works_.find(manager);
    if (it == works_.end()) return nullptr;
    // Ownership moves to the caller, so the work is destroyed when the caller lets go of it, not
    // under mutex_ here.
    std::unique_ptr<Work> work = std::move(it->second);
    works_.erase(it);
    return work;
}

} // namespace ContSrv_tollan
