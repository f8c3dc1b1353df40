// Content lists, names, sizes, ids, sample-voice numbers and bank arithmetic.
#include "contents/server/Server.h"
#include "contents/server/ServerConfigurationSupport.h"

#include "contents/files/Data.h"
#include "contents/server/WaveformFile.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace ContSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

// These 128 numbers are not compared with the stored voices directly: getUnusedSampleVoiceNumber
// turns each into a content number with getVoiceContentNumber first.
constexpr UINT32 SampleVoiceAliasFirst = 0x3F3200;
constexpr UINT32 SampleVoiceAliasLast = 0x3F327F;
// With 64 contents of 256 voices, songs take 0x3F8000 to 0x3FBFFF and patterns 0x3FC000 to
// 0x3FFFFF. Together they fill exactly the range that isSequencerVoice accepts, so a change here
// must be matched there.
constexpr UINT32 SongVoiceBase = 0x3F8000;
constexpr UINT32 PatternVoiceBase = 0x3FC000;
// Songs and patterns each have 0x4000 voice numbers, 256 per content.
constexpr UINT32 PagedContentLimit = 0x4000 / 256;

// One user bank: where its voices and its performances start and how many of each it has. A size
// of 0 means the bank has none of that kind, and getUserProgramNumber then ignores the base.
struct BankRow {
    UINT32 bank;
    UINT32 voiceBase;
    UINT32 voiceSize;
    UINT32 performanceBase;
    UINT32 performanceSize;
};
// Performances of the three banks follow each other without a gap, 0 to 127, 128 to 255 and 256 to
// 383, while the voice banks start 0x100 apart. The drum bank has 32 voices, 0x3F2800 to 0x3F281F,
// and no performances.
constexpr BankRow bankRows[] = {
    {ContentNumber_Bank1, 0x3F0800, 128, 0, 128},
    {ContentNumber_Bank2, 0x3F0900, 128, 128, 128},
    {ContentNumber_Bank3, 0x3F0A00, 128, 256, 128},
    {ContentNumber_BankDrum, 0x3F2800, 32, 0, 0},
};
static_assert(sizeof bankRows / sizeof bankRows[0] == 4, "three user banks and the drum bank");

// Null says that the number is not a bank; isSingleContentNumber relies on this to tell banks from
// single contents.
BankRow const* bankRowOf(UINT32 bank) {
    for (auto const& row : bankRows)
        if (row.bank == bank) return &row;
    return nullptr;
}

} // namespace

// Voices are kept in a table of their own, userVoices, so they are answered before the range
// check. Other types must lie between ContType_Multi and ContType_Song and have a user table; the
// check comes first so that userTable is not asked about a type outside that range.
_ContSrvResult Server::getContentInfoList(_ContType type, std::vector<_ContentInfo>& list) {
    if (!model) return ContSrvResult_NoModel;
    if (type == ContType_Voice) {
        Interface::getContentInfoList(model->userVoices, list);
        return ContSrvResult_Success;
    }
    if (type < ContType_Multi || type > ContType_Song) return ContSrvResult_OutOfRange;
    UserContentsTable* table = model->userTable(type);
    if (!table) return ContSrvResult_OutOfRange;
    Interface::getContentInfoList(*table, list, false, 0);
    return ContSrvResult_Success;
}

// For voices the children are searched one by one for the number they carry, and the first match
// gives the id. ModelPartId_Void stands for "not found" as well as "no model", and callers test
// for it before they use the id.
UINT32 Server::getContentId(_ContType type, UINT32 number) {
    if (type != ContType_Voice) return Interface::getContentId(type, number);
    if (!model) return ModelPartId_Void;
    for (ModelSrv_tollan::ModelPart* child : model->userVoices.getChildren()) {
        UINT32 n = ContentNumber_Void;
        static_cast<Content*>(child)->contentNumber.get(n, false);
        if (n == number) return child->getId();
    }
    return ModelPartId_Void;
}

// Collects the numbers in use once, then tries the 128 candidates in rising order and returns the
// first free one. When none is free, number holds the last candidate tried, so the result must be
// checked before number is used.
_ContSrvResult Server::getUnusedSampleVoiceNumber(UINT32& number) {
    if (!model) return ContSrvResult_NoModel;
    std::set<UINT32> used;
    for (ModelSrv_tollan::ModelPart* child : model->userVoices.getChildren()) {
        UINT32 n = ContentNumber_Void;
        static_cast<Content*>(child)->contentNumber.get(n, false);
        used.insert(n);
    }
    for (UINT32 k = SampleVoiceAliasFirst; k <= SampleVoiceAliasLast; ++k) {
        number = getVoiceContentNumber(k);
        if (!used.count(number)) return ContSrvResult_Success;
    }
    return 40;
}

bool Server::isSingleContentNumber(UINT32 number) {
    return number != ContentNumber_All && !bankRowOf(number);
}

// 0 covers an unknown bank, a bank without that kind of content, such as the drum bank for
// performances, and types other than voice and performance.
UINT32 Server::getUserBankSize(_ContType type, UINT32 bank) {
    BankRow const* row = bankRowOf(bank);
    if (!row) return 0;
    if (type == ContType_Voice) return row->voiceSize;
    if (type == ContType_Performance) return row->performanceSize;
    return 0;
}

// Bank start plus index. Performance 5 of ContentNumber_Bank2 is 128 + 5 = 133, and index 200 is
// held at 127, which gives 255. The test for size 0 has to come before size - 1, which would wrap
// to the largest UINT32.
UINT32 Server::getUserProgramNumber(_ContType type, UINT32 bank, UINT32 index) {
    BankRow const* row = bankRowOf(bank);
    UINT32 size = getUserBankSize(type, bank);
    if (!row || size == 0) return ContentNumber_Void;
    // An index past the bank stands for its last program, never the next bank's first.
    UINT32 p = std::min(index, size - 1);
    return (type == ContType_Voice ? row->voiceBase : row->performanceBase) + p;
}

// Songs and patterns are added up whichever of the two is asked about, because they share the
// sequencer memory. With 300 of songs, 200 of patterns and an addedKiB of 0xFFFFFF9C, which is
// minus 100, the sum wraps to 400. A sum equal to the capacity still fits.
_ContSrvResult Server::checkSequencerMemorySize(_ContType type, UINT32 addedKiB) {
    // 32-bit on purpose: a load takes a size off by passing its two's complement.
    UINT32 sum = getContentsSize(ContType_Song, getWorkFolder()) + addedKiB +
                 getContentsSize(ContType_Pattern, getWorkFolder());
    return sum > getContentsCapacity(type) ? 28 : ContSrvResult_Success;
}

// Replaces from the last dot on, the dot included, so extension has to bring its own dot: "A.B.X"
// with ".Y" becomes "A.B.Y". A null extension cuts the old one off; a path without a dot is left
// alone.
void Server::changeFileExtension(std::string& path, char const* extension) {
    std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return;
    path.replace(dot, std::string::npos, extension ? extension : "");
}

// Gives the block of voice numbers that belongs to a song or pattern, or the whole range of the
// type for ContentNumber_All: for songs 0x3F8000 to 0x3FBFFF. On false, first and last are not
// set.
bool Server::getContentVoiceRange(_ContType type, UINT32 number, UINT32& first, UINT32& last) {
    UINT32 base = type == ContType_Song ? SongVoiceBase : PatternVoiceBase;
    if (type != ContType_Song && type != ContType_Pattern) return false;
    if (number == ContentNumber_All) {
        first = base;
        last = base + PagedContentLimit * 256 - 1;
        return true;
    }
    // Content 64 would start 64 * 256 = 0x4000 past the base: for a song that is already the first
    // pattern voice, for a pattern it is past the last sequencer voice.
    if (number >= PagedContentLimit) return false;
    getVoiceContentNumberLimit(type == ContType_Song ? VoiceType_Song : VoiceType_Pattern, number, first, last);
    return true;
}

// Joins work folder, the type's subfolder and the name. The name is checked before joining, so
// that the result stays inside that subfolder; path is unchanged when the name is refused.
_ContSrvResult Server::getDataFilePath(_ContType type, std::string const& fileName, std::string& path) const {
    if (!isSafeFileName(fileName) || fileName.find('*') != std::string::npos) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server:: data file name is not one name of the folder. / [%s]\n", fileName.c_str());
        return ContSrvResult_IsDirectory;
    }
    path = getWorkFolder() + getSubDirectoryName(type) + fileName;
    return ContSrvResult_Success;
}

// ---- requests ---------------------------------------------------------------------------

void Server::requestContentsList(char const*, MemoryHolder* request, MemoryHolder* reply) {
    UINT32 projectId = 0, type = 0;
    upkeep::FieldReader in(request);
    bool complete = in.word(projectId) && in.word(type);
    // This reply has no result word. A request cut short, an unknown project and a project without
    // entries all answer with an empty list, which is the end mark alone.
    if (!reply) return;
    reply->clear();
    auto project = openProjects_.end();
    if (complete)
        project = openProjects_.find(projectId);
    else {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::requestContentsList:: request cut short.\n");
    }
    ProjectFile::EntryList entries;
    if (project != openProjects_.end() && project->second)
        project->second->getEntryList(entries, static_cast<_ContType>(type), ContentNumber_All);
    encodeContentsList(*reply, entries);
}

// No count is sent. A reader takes six fields per entry until it meets ContentNumber_Void where
// the next content number would be, so the order of the fields and the closing mark are part of
// the format.
void Server::encodeContentsList(MemoryHolder& reply, ProjectFile::EntryList const& entries) {
    for (auto const& entry : entries) {
        Convertor::encode(reply, entry.contentNumber);
        Convertor::encode(reply, entry.contentName);
        Convertor::encode(reply, entry.ownerUserId);
        Convertor::encode(reply, entry.ownerGroupId);
        Convertor::encode(reply, entry.dataSize);
        Convertor::encode(reply, entry.dataOffset);
    }
    Convertor::encode(reply, ContentNumber_Void);
}

void Server::requestContentsSize(char const*, MemoryHolder* request, MemoryHolder* reply) {
    UINT32 type = 0;
    upkeep::FieldReader in(request);
    if (!in.word(type)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::requestContentsSize:: request without a content type.\n");
    }
    _ContType t = static_cast<_ContType>(type);
    UINT32 capacity = getContentsCapacity(t);
    UINT64 size = 0;
    // Songs and patterns share one memory, so either type reports the sum of both. A type with a
    // capacity of 0 is not measured.
    if (capacity) {
        size = getContentsSize(t, getWorkFolder());
        if (t == ContType_Song) size += getContentsSize(ContType_Pattern, getWorkFolder());
        if (t == ContType_Pattern) size += getContentsSize(ContType_Song, getWorkFolder());
    }
    UINT32 result = capacity && size ? ContSrvResult_Success : ContSrvResult_OutOfRange;
    if (!upkeep::startReply(reply, result)) return;
    // The sum is kept in 64 bits and held at the capacity, so the cast to 32 bits loses nothing.
    // With 300, 900 and a capacity of 1000 the client is told 1000.
    Convertor::encode(*reply, static_cast<UINT32>(std::min<UINT64>(size, capacity)));
    Convertor::encode(*reply, capacity);
}

void Server::getSequencerVoiceSum(char const*, MemoryHolder*, MemoryHolder* reply) {
    UINT32 mixing = 0, sample = 0;
    _ContSrvResult r = Interface::getSequencerVoiceSum(mixing, sample, ContentNumber_Void);
    if (!upkeep::startReply(reply, r)) return;
    // The reply carries the sample count before the mixing count, the reverse of the order in
    // which the call above returns them.
    Convertor::encode(*reply, sample);
    Convertor::encode(*reply, mixing);
}

void Server::setCurrentMultiNumber(char const*, MemoryHolder* request, MemoryHolder* reply) {
    UINT32 type = 0, number = 0;
    upkeep::FieldReader in(request);
    _ContSrvResult r = ContSrvResult_OutOfRange;
    if (!in.word(type) || !in.word(number)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::setCurrentMultiNumber:: request cut short.\n");
    } else {
        // The type in the request selects which current number is set. A type without a case keeps
        // ContSrvResult_OutOfRange as its answer.
        switch (type) {
        case ContType_Multi: r = Interface::setCurrentMultiNumber(number); break;
        case ContType_Pattern: r = setCurrentPatternNumber(number); break;
        case ContType_Song: r = setCurrentSongNumber(number); break;
        case ContType_PresetSong: r = setCurrentPresetSongNumber(number); break;
        case ContType_PresetMulti: r = setCurrentPresetMultiNumber(number); break;
        case ContType_InitialMulti: r = setCurrentInitialMultiNumber(number); break;
        default: break;
        }
    }
    upkeep::startReply(reply, r);
}

// Reads type, number, name and the flag for writing the configuration, in that order, before
// anything is changed: a request cut short at its last field renames nothing.
void Server::renameContent(char const*, MemoryHolder* request, MemoryHolder* reply) {
    UINT32 type = 0, number = 0;
    UINT8 writeConfiguration = 0;
    std::string name;
    upkeep::FieldReader in(request);
    _ContSrvResult r = ContSrvResult_OutOfRange;
    if (!in.word(type) || !in.word(number) || !in.text(name) || !in.byte(writeConfiguration)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("Server::renameContent:: request cut short.\n");
        upkeep::startReply(reply, r);
        return;
    }
    _ContType t = static_cast<_ContType>(type);
    UINT32 id = getContentId(t, number);
    if (id != ModelPartId_Void) {
        r = setContentName(t, id, name.c_str());
        // The number has a place in the model but no content yet, so renaming makes it one: a
        // record with the new name and a file name built from the number. addContentInformation
        // puts its own result into r, which then decides about the configuration below.
        if (r == ContSrvResult_UnusedRecord) {
            _ContentInfo info;
            info.contentNumber = number;
            info.contentName = name;
            info.favoriteFlag = 0;
            r = createDataFilename(t, number, info.fileName);
            if (r == ContSrvResult_Success) addContentInformation(t, info, r);
        }
        if (r == ContSrvResult_Success && writeConfiguration) overwriteConfiguration(t, false);
    }
    upkeep::startReply(reply, r);
}

void Server::requestKeybankList(char const*, MemoryHolder* request, MemoryHolder* reply) {
    UINT32 number = 0;
    upkeep::FieldReader in(request);
    // A refusal still carries the two 16-bit fields, as zeros, so the start of the reply has the
    // same layout whether or not the waveform could be read.
    auto refuse = [&](_ContSrvResult r) {
        if (!upkeep::startReply(reply, r)) return;
        Convertor::encode(*reply, UINT16(0));
        Convertor::encode(*reply, UINT16(0));
    };
    if (!in.word(number)) return refuse(ContSrvResult_OutOfRange);
    UINT32 id = getContentId(ContType_Waveform, number);
    if (id == ModelPartId_Void) return refuse(ContSrvResult_OutOfRange);
    std::string fileName;
    _ContSrvResult r = getFilename(ContType_Waveform, id, fileName);
    if (r != ContSrvResult_Success) return refuse(r);
    std::string path;
    r = getDataFilePath(ContType_Waveform, fileName, path);
    if (r != ContSrvResult_Success) return refuse(r);
    WaveformFile file(path.c_str(), OpenMode_Read);
    std::unique_ptr<WaveformData> data = file.openWaveformData();
    if (!data) return refuse(file.getResult());
    UINT32 count = data->getKeybankSum();
    UINT32 table = data->getPitchOffsetTableNumber();
    // Only the records the file really holds are listed, so the count matches them.
    std::vector<WaveformData::Keybank> keybanks;
    for (UINT32 i = 0; i < count && i < WaveformData::KeybankMax; ++i) {
        WaveformData::Keybank keybank{};
        // The first record that can't be read ends the list; those before it are still sent.
        if (data->getKeybank(keybank, i) != ContSrvResult_Success) break;
        keybanks.push_back(keybank);
    }
    // The keybanks were copied out above, so the file can be closed before the reply is written,
    // and it is closed even when there is no reply.
    file.closeData(std::move(data));
    if (!upkeep::startReply(reply, ContSrvResult_Success)) return;
    Convertor::encode(*reply, static_cast<UINT16>(keybanks.size()));
    Convertor::encode(*reply, static_cast<UINT16>(table));
    for (auto const& keybank : keybanks) {
        UINT8 raw[WaveformData::KeybankSize];
        // The record is taken apart by byte offset in a plain byte array: six single bytes, the
        // words at 32 and 48, and two flags. memcpy reads the words without asking for any
        // alignment.
        std::memcpy(raw, &keybank, sizeof raw);
        for (UINT32 at : {0u, 1u, 2u, 3u, 8u, 11u})
            Convertor::encode(*reply, raw[at]);
        UINT32 word = 0;
        std::memcpy(&word, raw + 32, 4);
        Convertor::encode(*reply, word);
        std::memcpy(&word, raw + 48, 4);
        Convertor::encode(*reply, word);
        // Bits 0 and 1 of byte 6 are sent as separate bytes: a value of 2 goes out as 0 and then
        // 1.
        Convertor::encode(*reply, static_cast<UINT8>(raw[6] & 1));
        Convertor::encode(*reply, static_cast<UINT8>((raw[6] >> 1) & 1));
    }
}

} // namespace ContSrv_tollan
