// The work area's operations on single contents: names with their category prefix,
// favourite flags, content information and lists, copies, renames, removals, the
// current multi number and the waveform files of a voice.
#include "contents/server/Work.h"

#include "contents/server/Server.h"
#include "contents/server/Utility.h"
#include "contents/server/WorkPayload.h"
#include "services/events/Convertor.h"
#include "services/events/UDebug.h"

#include <cstring>

namespace ContSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::EventResult;
using EvtSrv_tollan::MemoryHolder;

namespace {

// Longest text renameContent copies into its 32-byte buffer. A 40-byte name keeps its first 31
// bytes, and the last byte stays zero, so the text is always terminated.
constexpr UINT32 NameLimit = 31;
// Marks an absent category for addCategoryString: an absent sub category counts as 0, and an
// absent second main category drops the whole second prefix.
constexpr UINT32 NoCategory = 0xFFFFFFFFu;

// The field need not hold a terminator. One filled to its last byte gives 32 characters, and one
// that starts with a zero gives an empty string.
std::string presetText(char const (&field)[32]) {
    return std::string(field, strnlen(field, sizeof field));
}

} // namespace

// ---- names ----------------------------------------------------------------------------------

_ContSrvResult Work::getContentName(_ContType type, UINT32 number, std::string& name) {
    // The meaning of id depends on table: when table is set, id is an index into that preset
    // table, otherwise a model part id. Every branch below has to keep the two apart.
    PresetContentsTable* table = nullptr;
    UINT32 id = getContentId(type, number, &table);
    if (id == ModelPartId_Void) {
        // A voice number without a record still gets a placeholder name, so callers must look at
        // the result, not at the name, to learn whether the voice exists.
        if (type == ContType_Voice) {
            name = getEmptyContnetName(ContType_Voice, number);
            return ContSrvResult_UnusedRecord;
        }
        // The dummy waveform number does not resolve to an id here, so its name is read straight
        // from element 0 of the user waveforms.
        if (type == ContType_Waveform && number == ContentNumber_DummyWaveform && model &&
            model->userWaveforms.getElementCount() > 0) {
            char buffer[32] = {};
            model->userWaveforms[0].contentName.getFromServer(buffer, ModelSrv_tollan::ModelPartIndex_All,
                                                              model, true);
            name = presetText(buffer);
            return ContSrvResult_Success;
        }
        return ContSrvResult_OutOfRange;
    }
    if (table) {
        _PresetContentInfo entry{};
        if (!readPresetEntry(*table, id, entry)) return ContSrvResult_OutOfRange;
        name = presetText(entry.contentName);
        return ContSrvResult_Success;
    }
    _ContSrvResult r = Interface::getContentName(type, id, name, type == ContType_Performance);
    // Only an unused record is replaced by the placeholder, which is built from the number as
    // getContentId left it; success and other errors go back unchanged.
    if (r != ContSrvResult_UnusedRecord) return r;
    name = getEmptyContnetName(type, number);
    return ContSrvResult_UnusedRecord;
}

// Three cases are told apart: a voice without a record gets a new one, preset contents are
// refused, and a user record is renamed in place or, when it is marked unused, filled by
// addRecord.
_ContSrvResult Work::setContentName(_ContType type, UINT32 number, char const* name, bool save) {
    PresetContentsTable* table = nullptr;
    UINT32 id = getContentId(type, number, &table);
    _ContSrvResult result = ContSrvResult_OutOfRange;
    // Works on the number after getContentId may have rewritten it. The file name is made first,
    // so a failure there returns before any record is added.
    auto addRecord = [&](bool enterInMap) -> _ContSrvResult {
        _ContentInfo info;
        info.contentNumber = number;
        info.contentName = name ? name : "";
        _ContSrvResult made = createDataFilename(type, number, info.fileName);
        if (made != ContSrvResult_Success) return made;
        _ContSrvResult added = ContSrvResult_OutOfRange;
        // The interface reads the user-voice map while it adds a voice.
        std::lock_guard lock(mapMutex_);
        UINT32 newId = addContentInformation(type, info, added);
        // The lock still covers this step, so readers that take it cannot see the new record
        // without its map entry. A void id means nothing was added and the map stays as it was.
        if (enterInMap && newId != ModelPartId_Void) updateVoiceIncrease(newId, number);
        return added;
    };
    if (id == ModelPartId_Void) {
        if (type != ContType_Voice) return ContSrvResult_OutOfRange;
        result = addRecord(true);
    } else if (table) {
        return ContSrvResult_OutOfRange;
    } else {
        result = Interface::setContentName(type, id, name);
        // The number already resolved to an id in this case, so the record is added without a
        // further map entry from here.
        if (result == ContSrvResult_UnusedRecord) result = addRecord(false);
    }
    if (result != ContSrvResult_Success) return result;
    // Reached only after the name or record was accepted; with save false the configuration file
    // is not asked to be rewritten.
    return save ? requestOverWriteConfig(type) : ContSrvResult_Success;
}

// Known contents are renamed by the server, which replies with a result. The dummy waveform has no
// resolvable record, so its name is set in the model here and the server is only notified.
_ContSrvResult Work::renameContent(_ContType type, UINT32 number, char const* name, bool flag) {
    std::string text = name ? name : "";
    // Both paths build the same message: type, number, text, then the flag as one byte. A given
    // reply is rewound so that reading starts at its first field.
    auto send = [&](UINT32 resolved, MemoryHolder* reply) {
        MemoryHolder payload(EvtSrv_tollan::EventPayloadSizeDefault);
        Convertor::encode(payload, static_cast<UINT32>(type));
        Convertor::encode(payload, resolved);
        Convertor::encode(payload, text);
        Convertor::encode(payload, static_cast<UINT8>(flag ? 1 : 0));
        EventResult r = sendServerPort(EvtTyp_RenameContent, &payload, reply);
        if (reply) reply->rewind();
        return r;
    };
    // A copy is resolved because getContentId may rewrite its argument, while the dummy waveform
    // test further down needs the caller's number.
    UINT32 resolved = number;
    if (getContentId(type, resolved, nullptr) != ModelPartId_Void) {
        MemoryHolder reply(EvtSrv_tollan::EventPayloadSizeDefault);
        EventResult sent = send(resolved, &reply);
        // A failed send is answered with the send result itself, so the returned value can be an
        // event result instead of one the server reported.
        if (!sendSucceeded(sent)) return sent;
        UINT32 result = 0;
        if (!workpayload::Reader(&reply).read(result).ok()) return ContSrvResult_ReplyCutShort;
        return result;
    }
    if (type != ContType_Waveform || number != ContentNumber_DummyWaveform || !model ||
        model->userWaveforms.getElementCount() == 0)
        return ContSrvResult_OutOfRange;
    char buffer[32] = {};
    // Copying at most NameLimit bytes into the zeroed buffer leaves a terminator however long the
    // name is. The message still carries the full text.
    std::memcpy(buffer, text.data(), std::min<std::size_t>(text.size(), NameLimit));
    model->userWaveforms[0].contentName.setToServer(buffer, ModelSrv_tollan::ModelPartIndex_All, model,
                                                    false);
    // The name is set and the port flushed before the event below goes out; keep this order so
    // that the notice follows the change.
    static_cast<EvtSrv_tollan::EventPort*>(model)->flush(0);
    // No reply is requested, so the answer tells only whether the event was taken, not how the
    // server dealt with it.
    return send(number, nullptr);
}

// Replaces the category prefix of a name. With main1 2 and sub1 3 the category is 2 * 16 + 3 = 35,
// so "17:Piano" becomes "35:Piano"; adding main2 4 without a sub gives "35:64:Piano".
_ContSrvResult Work::addCategoryString(std::string& name, UINT32 main1, UINT32 sub1, UINT32 main2,
                                       UINT32 sub2) {
    auto category = [](UINT32 main, UINT32 sub) { return main * 16u + (sub == NoCategory ? 0u : sub); };
    std::string text = std::to_string(category(main1, sub1)) + ":";
    if (main2 != NoCategory) text += std::to_string(category(main2, sub2)) + ":";
    // Everything up to the last colon counts as the old prefix, one category or two, so repeated
    // calls replace the prefix and do not stack it.
    std::size_t colon = name.rfind(':');
    text += colon == std::string::npos ? name : name.substr(colon + 1);
    name = std::move(text);
    return ContSrvResult_Success;
}

// ---- favourites ----------------------------------------------------------------------------

_ContSrvResult Work::setFavorite(_ContType type, UINT32 number, _ContFavoriteFlag flag, bool save) {
    // Preset and user contents keep their flags in different places: a preset flag is written into
    // the preset table and saved by its own event, a user flag goes through the interface and the
    // type's configuration.
    PresetContentsTable* table = nullptr;
    UINT32 id = getContentId(type, number, &table);
    if (id == ModelPartId_Void) return ContSrvResult_OutOfRange;
    if (table) {
        // Voices are the only preset contents whose flag can be changed; other preset types are
        // refused before anything is read or written.
        if (type != ContType_Voice) return ContSrvResult_OutOfRange;
        _PresetContentInfo entry{};
        if (!readPresetEntry(*table, id, entry)) return ContSrvResult_OutOfRange;
        // The whole entry was read first, so writing it back changes the flag and keeps its
        // number, name and file name.
        entry.favoriteFlag = static_cast<SINT32>(flag);
        table->set(entry, id, false);
        static_cast<EvtSrv_tollan::EventPort*>(model)->flush(0);
        if (!save) return ContSrvResult_Success;
        // Sent without a reply holder, so the caller gets the send result and no result from the
        // file write.
        return sendRequest(EvtTyp_OverwriteFavoriteFile, {}, nullptr);
    }
    _ContSrvResult r = Interface::setContentFavoriteFlag(type, id, flag);
    if (r != ContSrvResult_Success) return r;
    return save ? requestOverWriteConfig(type) : ContSrvResult_Success;
}

_ContSrvResult Work::setContentFavoriteFlag(_ContType type, UINT32 number, _ContFavoriteFlag flag,
                                            bool save) {
    return setFavorite(type, number, flag, save);
}

// The form without a flag stores 1, and clearContentFavoriteFlag stores 0. Both share setFavorite,
// so the preset rule and the saving are the same.
_ContSrvResult Work::setContentFavoriteFlag(_ContType type, UINT32 number, bool save) {
    return setFavorite(type, number, 1, save);
}

_ContSrvResult Work::clearContentFavoriteFlag(_ContType type, UINT32 number, bool save) {
    return setFavorite(type, number, 0, save);
}

// ---- information and lists -------------------------------------------------------------

_ContSrvResult Work::getContentInformation(_ContType type, UINT32 number, _ContentInfo& info) {
    // Fills info from a preset entry or a user record, and otherwise describes an unused number
    // with a placeholder name and the result UnusedRecord.
    PresetContentsTable* table = nullptr;
    UINT32 id = getContentId(type, number, &table);
    if (id != ModelPartId_Void && table) {
        _PresetContentInfo entry{};
        if (!readPresetEntry(*table, id, entry)) return ContSrvResult_OutOfRange;
        info.contentNumber = static_cast<UINT32>(entry.contentNumber);
        info.contentName = presetText(entry.contentName);
        info.fileName = presetText(entry.fileName);
        info.favoriteFlag = static_cast<UINT32>(entry.favoriteFlag);
        // The caller may pass an info that was used before, and a preset entry brings no related
        // files, so old ones must be dropped.
        info.relatedFiles.clear();
        return ContSrvResult_Success;
    }
    if (id != ModelPartId_Void) {
        _ContSrvResult r = Interface::getContentInformation(type, id, info, type == ContType_Performance);
        if (r != ContSrvResult_UnusedRecord) return r;
    } else if (type != ContType_Voice) {
        // Only a voice may go on without an id; its number is then described as unused, as in
        // getContentName.
        return ContSrvResult_OutOfRange;
    }
    info.contentName = getEmptyContnetName(type, number);
    // A performance gets here only through an unused record, and just its name is replaced; the
    // other fields stay as the interface call left them.
    if (type != ContType_Performance) {
        info.contentNumber = number;
        info.fileName.clear();
        // The file name is cleared first and the result is not looked at, since the answer is
        // UnusedRecord either way.
        createDataFilename(type, number, info.fileName);
        info.favoriteFlag = 0;
        info.relatedFiles.clear();
    }
    return ContSrvResult_UnusedRecord;
}

// Appends to the list without clearing it. Entries that cannot be read are skipped, so a position
// in the list need not equal the table index.
_ContSrvResult Work::getPresetContentInfoList(PresetContentsTable& table, std::vector<_ContentInfo>& list) {
    for (UINT32 i = 0; i < table.getElementSum(); ++i) {
        _PresetContentInfo entry{};
        if (!readPresetEntry(table, i, entry)) continue;
        _ContentInfo info;
        info.contentNumber = static_cast<UINT32>(entry.contentNumber);
        info.contentName = presetText(entry.contentName);
        info.fileName = presetText(entry.fileName);
        info.favoriteFlag = static_cast<UINT32>(entry.favoriteFlag);
        list.push_back(std::move(info));
    }
    return ContSrvResult_Success;
}

// Voices are handled apart because they come from two tables; every other type is looked up in one
// of the two row sets, and a type in neither is out of range.
_ContSrvResult Work::getContentInfoList(_ContType type, std::vector<_ContentInfo>& list) {
    if (!model) return ContSrvResult_NoModel;
    struct UserRow {
        _ContType type;
        UserContentsTable ContentsServiceModel::*table;
        bool includeEmpty;
        UINT32 first;
    };
    // The last two columns are handed to the interface's listing as they stand. Waveforms start at
    // 1, the same start getUnusedWaveformNumber uses, which leaves out the element 0 that serves
    // the dummy waveform.
    static constexpr UserRow userRows[] = {
        {ContType_Multi, &ContentsServiceModel::userMultiTemplates, false, 0},
        {ContType_Master, &ContentsServiceModel::userMasters, false, 0},
        {ContType_Performance, &ContentsServiceModel::userPerformances, true, 0},
        {ContType_Waveform, &ContentsServiceModel::userWaveforms, true, 1},
        {ContType_Arpeggio, &ContentsServiceModel::userArpeggios, true, 0},
        {ContType_Pattern, &ContentsServiceModel::userPatterns, false, 0},
        {ContType_Song, &ContentsServiceModel::userSongs, false, 0},
    };
    struct PresetRow {
        _ContType type;
        PresetContentsTable ContentsServiceModel::*table;
    };
    static constexpr PresetRow presetRows[] = {
        {ContType_PresetWaveform, &ContentsServiceModel::presetWaveforms},
        {ContType_PresetArpeggio, &ContentsServiceModel::presetArpeggios},
        {ContType_PresetSong, &ContentsServiceModel::presetSongs},
        {ContType_PresetPattern, &ContentsServiceModel::presetPatterns},
        {ContType_PresetMulti, &ContentsServiceModel::presetMultiTemplates},
        {ContType_InitialMulti, &ContentsServiceModel::initialMultiTemplates},
    };
    // Counts 7 user rows and 6 preset rows. Adding or removing a row means changing the 13 too; a
    // wrong type or a duplicate row is not noticed here.
    static_assert(sizeof userRows / sizeof userRows[0] + sizeof presetRows / sizeof presetRows[0] == 13,
                  "every listed type but the voices");

    if (type == ContType_Voice) {
        // Preset voices are appended before user voices, so callers see them in that order.
        getPresetContentInfoList(model->presetVoices, list);
        getVoiceInfoList(model->userVoices, list);
        return ContSrvResult_Success;
    }
    for (auto const& row : userRows) {
        if (row.type != type) continue;
        Interface::getContentInfoList(model->*row.table, list, row.includeEmpty, row.first);
        return ContSrvResult_Success;
    }
    for (auto const& row : presetRows) {
        if (row.type != type) continue;
        return getPresetContentInfoList(model->*row.table, list);
    }
    return ContSrvResult_OutOfRange;
}

// ---- changes through the server --------------------------------------------------------

_ContSrvResult Work::copyContent(_ContType type, UINT32 source, UINT32 destination) {
    // Resolving may rewrite source, and the rewritten number is what the server receives.
    if (getContentId(type, source, nullptr) == ModelPartId_Void) return ContSrvResult_OutOfRange;
    if (type == ContType_Voice) {
        // A voice may be copied to an empty number, but never to no number at all.
        if (destination == ContentNumber_Void) return ContSrvResult_OutOfRange;
    } else if (getContentId(type, destination, nullptr) == ModelPartId_Void) {
        return ContSrvResult_OutOfRange;
    }
    return requestResult(EvtTyp_CopyContent, {type, source, destination});
}

_ContSrvResult Work::removeContent(_ContType type, UINT32 number) {
    // Removing everything is allowed for voices, patterns and songs only; the marker skips the
    // resolving step and goes to the server as it is.
    if (number == ContentNumber_All) {
        if (type != ContType_Voice && type != ContType_Pattern && type != ContType_Song)
            return ContSrvResult_OutOfRange;
    } else if (getContentId(type, number, nullptr) == ModelPartId_Void) {
        // The dummy waveform has no record the server could remove, so its file in the work
        // directory is deleted directly and no event is sent.
        if (type != ContType_Waveform || !model || number != ContentNumber_DummyWaveform)
            return ContSrvResult_OutOfRange;
        std::string file;
        _ContSrvResult made = createDataFilename(ContType_Waveform, number, file);
        if (made != ContSrvResult_Success) return made;
        std::string path = workDirectory + getSubDirectoryName(ContType_Waveform) + file;
        return Utility_tollan::remove(path.c_str());
    }
    _ContSrvResult result = requestResult(EvtTyp_RemoveContent, {type, number});
    // The map changes only after the server reported success; a refused or unsent removal leaves
    // the voice findable.
    if (type == ContType_Voice && result == ContSrvResult_Success) eraseVoiceMap(number);
    return result;
}

_ContSrvResult Work::setCurrentMultiNumber(_ContType type, UINT32 number) {
    // Besides refusing unknown numbers, this may rewrite number, so the request carries the
    // resolved one.
    if (getContentId(type, number, nullptr) == ModelPartId_Void) return ContSrvResult_OutOfRange;
    return requestResult(EvtTyp_SetCurrentMultiNumber, {type, number});
}

// ---- waveforms of voices -----------------------------------------------------------------

UINT32 Work::getUnusedWaveformNumber() {
    // Without a model there is nothing to search, and the void number tells the caller that no
    // number is available.
    if (!model) return ContentNumber_Void;
    return getUnusedContentNumber(model->userWaveforms, 1);
}

// Collects all file names before touching the voice, so a failed lookup returns with the voice's
// related files unchanged.
_ContSrvResult Work::setRelatedWaveformFiles(UINT32 voiceNumber, std::vector<UINT32> const& waveformNumbers,
                                             bool save) {
    UINT32 voiceId = getContentId(ContType_Voice, voiceNumber, nullptr);
    if (voiceId == ModelPartId_Void) return ContSrvResult_OutOfRange;
    std::vector<std::string> files;
    for (UINT32 waveform : waveformNumbers) {
        // getContentId takes the number by reference and may rewrite it, so a copy protects the
        // caller's list.
        UINT32 resolved = waveform;
        UINT32 id = getContentId(ContType_Waveform, resolved, nullptr);
        // Numbers that do not resolve are passed over, so the voice can end up with fewer files
        // than numbers given, or with none.
        if (id == ModelPartId_Void) continue;
        std::string file;
        _ContSrvResult r = getFilename(ContType_Waveform, id, file);
        if (r != ContSrvResult_Success) return r;
        files.push_back(std::move(file));
    }
    _ContSrvResult r = setRelatedFiles(ContType_Voice, voiceId, files);
    if (r != ContSrvResult_Success) return r;
    return save ? requestOverWriteConfig(ContType_Voice) : ContSrvResult_Success;
}

} // namespace ContSrv_tollan
