/*
 * Reads a family project file into a directory of content entries, keyed by content type, and
 * never writes one back. Both constructors run the same path: check the header, collect chunk
 * offsets from the directory, read every entry list, then walk the data chunks to settle names,
 * offsets and sizes. The entry lists come first because voices and sample voices look up file
 * names in the lists of other types. Methods share one read position in data_ and report failures
 * through result_, so a method that jumps elsewhere has to restore the position its caller was
 * walking. Waveforms also need a companion file, whose path is derived from the project's own.
 */
#include "appservices/reader/NeblaProjectFile.h"

#include "appservices/reader/NeblaCategoryConversion.h"
#include "appservices/reader/NeblaWaveformFile.h"
#include "contents/files/Data.h"
#include "contents/files/File.h"
#include "contents/server/Server.h"

#include <cstring>
#include <unistd.h>

namespace ContSrv_tollan {

namespace {

// Links a content type to its two chunk identifiers: the entry chunk lists the records, the data
// chunk holds what they describe. Both identifiers are the three-letter code behind an 'E' or a
// 'D'.
struct FamilyChunk {
    char code[4];
    UINT32 type;
    char entryId[5];
    char dataId[5];
};

// Builds the identifiers at compile time, so "SYS" gives "ESYS" and "DSYS". The value-initialised
// struct supplies the terminating nulls, which sameId needs for its strlen.
constexpr FamilyChunk makeChunk(char const (&code)[4], UINT32 type) {
    FamilyChunk c{};
    for (int i = 0; i < 3; ++i) {
        c.code[i] = code[i];
        c.entryId[i + 1] = code[i];
        c.dataId[i + 1] = code[i];
    }
    c.entryId[0] = 'E';
    c.dataId[0] = 'D';
    c.type = type;
    return c;
}

// Both lookup directions scan this table: getContentType goes from identifier to type, chunkOfType
// from type to identifiers. A type without a row cannot be read from a chunk of its own.
constexpr FamilyChunk familyChunks[] = {
    makeChunk("SYS", ContType_System),      makeChunk("SCH", ContType_SongChain),
    makeChunk("MST", ContType_Master),      makeChunk("NVC", ContType_Voice),
    makeChunk("DVC", ContType_DrumVoice),   makeChunk("MXV", ContType_MixingVoice),
    makeChunk("WFM", ContType_Waveform),    makeChunk("PFM", ContType_Performance),
    makeChunk("ARP", ContType_Arpeggio),    makeChunk("PTN", ContType_Pattern),
    makeChunk("PCH", ContType_PatternChain), makeChunk("PMT", ContType_PatternMulti),
    makeChunk("SNG", ContType_Song),        makeChunk("SMT", ContType_SongMulti),
    makeChunk("PPT", ContType_PatternSampleVoice), makeChunk("PST", ContType_SongSampleVoice),
};
static_assert(sizeof familyChunks / sizeof familyChunks[0] == 16, "sixteen chunk codes in a family file");

// Returns null for a type without a row; the two getters below turn that into "", which sameId
// refuses.
FamilyChunk const* chunkOfType(_ContType type) {
    for (auto const& row : familyChunks)
        if (row.type == type) return &row;
    return nullptr;
}

// Five characters count in the comparison and the sixth holds the terminator. A leading space is
// part of the code.
struct ModelCode {
    char code[6];
    NeblaProjectFile::_ModelType type;
};

constexpr ModelCode modelCodes[] = {
    {"B2951", NeblaProjectFile::ModelType_NeblaKv},
    {"B3162", NeblaProjectFile::ModelType_NeblaKvII},
    {" 6D31", NeblaProjectFile::ModelType_NeblaJq},
};

// This instrument's main category for each family arpeggio category.
constexpr UINT8 valOfCategory[] = {13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 16};
static_assert(sizeof valOfCategory == 18, "eighteen family arpeggio categories");
// Stands in for a category byte beyond the table: byte 3 maps to 0 through valOfCategory, while
// byte 18 or higher becomes 17.
constexpr UINT8 categoryNoAssign = 17;
constexpr UINT8 arpeggioSubCategory = 15;

// Distances from the start of an entry's data to its category: two bytes, main then sub, for
// voices and a single byte for performances.
constexpr UINT32 voiceCategoryOffset = 12;
constexpr UINT32 performanceCategoryOffset = 12;

// A chunk identifier read from the file against the one a type expects ("" for none).
bool sameId(UINT8 const* id, char const* expected) {
    // The length test comes first so that "" matches nothing, and memcmp never reads past a
    // shorter expected string.
    return std::strlen(expected) == 4 && std::memcmp(id, expected, 4) == 0;
}

// Words in the file are big-endian: bytes 00 00 01 02 give 258.
UINT32 wordAt(UINT8 const* p) { return (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | p[3]; }

} // namespace

// ---------------------------------------------------------------- construction

NeblaProjectFile::NeblaProjectFile(Data* data, UINT32 mode, Server* server, UINT32 jobId, _ContSrvResult& result,
                                   NeblaCategoryConversion const* categories)
    : ProjectFile(data, mode, server, jobId, result), categories_(categories) {
    // Has to run before any reading, since it clears what the base constructor left in the
    // directory and in result_.
    prepare();
    if (mode == OpenMode_Write) {
        result = ContSrvResult_NoEntry;
        return;
    }
    result = readQTLBubeFile(chunkMap_, "");
    // A refused file leaves no half-read directory behind.
    if (result != ContSrvResult_Success) chunkMap_.clear();
}

// Opens the file itself and otherwise reads like the buffer constructor. The path is passed on
// because the companion waveform file is found from it.
NeblaProjectFile::NeblaProjectFile(char const* path, UINT32 mode, Server* server, UINT32 jobId,
                                   _ContSrvResult& result, NeblaCategoryConversion const* categories)
    : ProjectFile(path, mode, server, jobId, result), modelType_(ModelType_NeblaKvII), categories_(categories) {
    // As in the buffer constructor, prepare() comes before the mode check, so a refused write mode
    // also leaves an empty directory and no write on destruction.
    prepare();
    if (mode == OpenMode_Write) {
        result = ContSrvResult_NoEntry;
        return;
    }
    DataFile file(path, OpenMode_Read);
    image_ = file.openData();
    if (!image_) {
        result_ = file.getResult();
        result = result_;
        return;
    }
    // data_ only borrows the buffer that image_ holds, so image_ must not be released while
    // entries are still being read through data_.
    data_ = image_.get();
    result = readQTLBubeFile(chunkMap_, path ? path : "");
    if (result != ContSrvResult_Success) chunkMap_.clear();
}

void NeblaProjectFile::prepare() {
    // Whatever the base made of the buffer is not ours: a family file is never written
    // back, and its directory is built here alone.
    writeOnDestruction_ = false;
    chunkMap_.clear();
    result_ = ContSrvResult_Success;
}

// The body runs before the base destructor, which therefore finds writeOnDestruction_ false even
// if something set it after construction.
NeblaProjectFile::~NeblaProjectFile() {
    waveformFile_.reset();
    writeOnDestruction_ = false;
}

// ---------------------------------------------------------------- image access

bool NeblaProjectFile::seekTo(UINT64 offset) {
    // The position is absolute, counted from the start. Anything above 0x7FFFFFFF, the largest
    // signed 32-bit value, is refused before position() is called. On success result_ keeps its
    // earlier value, so callers look at the returned bool first.
    if (offset > 0x7FFFFFFFu || !position(static_cast<SINT64>(offset), 0)) {
        result_ = ContSrvResult_SeekFailed;
        return false;
    }
    return true;
}

// Moves forward from the current position. The parameter is 64 bits wide so that a count from the
// file times RecordSize arrives unwrapped and can be refused here.
bool NeblaProjectFile::skip(UINT64 n) {
    if (n > 0x7FFFFFFFu || !position(static_cast<SINT64>(n), 1)) {
        result_ = ContSrvResult_SeekFailed;
        return false;
    }
    return true;
}

// Takes all n bytes or none: the remaining size is checked before anything is copied, so a short
// file leaves the caller's buffer untouched.
bool NeblaProjectFile::readBytes(UINT8* bytes, UINT32 n) {
    if (!data_ || data_->getRestSize() < n) {
        result_ = data_ ? ContSrvResult_ShortRead : ContSrvResult_BadFile;
        return false;
    }
    data_->read(bytes, n);
    result_ = ContSrvResult_Success;
    return true;
}

bool NeblaProjectFile::readWords(UINT32* words, UINT32 n) {
    // Dividing the remaining size avoids multiplying n: with n = 0x40000001, n * 4 would wrap to 4
    // in 32 bits and pass the test.
    if (!data_ || data_->getRestSize() / 4 < n) {
        result_ = data_ ? ContSrvResult_ShortRead : ContSrvResult_BadFile;
        return false;
    }
    return fread<UINT32>(words, n) == n;
}

bool NeblaProjectFile::readWord(UINT32& word) { return readWords(&word, 1); }

// Adds in 64 bits, because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32. Sums from
// DataOffset_Arpeggio upward are refused, since arpeggio entries carry that value as a marker in
// place of a file offset. On failure out is unchanged; base is passed by value, so out may be the
// same variable.
bool NeblaProjectFile::composeOffset(UINT32 base, UINT32 offset, UINT32& out) {
    UINT64 sum = UINT64(base) + offset;
    if (sum >= DataOffset_Arpeggio) return false;
    out = static_cast<UINT32>(sum);
    return true;
}

// The sum is taken in 64 bits, and data that ends exactly at the end of the file still fits.
bool NeblaProjectFile::fitsImage(UINT32 offset, UINT32 size) const {
    return data_ && UINT64(offset) + size <= data_->getSize();
}

// ---------------------------------------------------------------- tables

_ContType NeblaProjectFile::getContentType(char const* chunkId) {
    // Entry and data identifiers give the same type: "ENVC" and "DNVC" are both ContType_Voice.
    // The comparisons below stop at the first mismatch, so a terminated string shorter than four
    // characters is not read past its end.
    if (!chunkId || (chunkId[0] != 'E' && chunkId[0] != 'D')) return ContType_Void;
    for (auto const& row : familyChunks)
        if (chunkId[1] == row.code[0] && chunkId[2] == row.code[1] && chunkId[3] == row.code[2])
            return static_cast<_ContType>(row.type);
    return ContType_Void;
}

char const* NeblaProjectFile::getEntryChunkId(_ContType type) {
    FamilyChunk const* row = chunkOfType(type);
    return row ? row->entryId : "";
}

char const* NeblaProjectFile::getDataChunkId(_ContType type) {
    FamilyChunk const* row = chunkOfType(type);
    return row ? row->dataId : "";
}

// Packs the pair into one decimal number: main 16, sub 0 gives "256", and main 7, sub 0 gives
// "112". From 10000 up the text is left as it was, which the name methods here cannot reach: two
// byte values give at most 255 * 16 + 255 = 4335.
void NeblaProjectFile::getCategoryCode(UINT32 main, UINT32 sub, std::string& text) {
    UINT64 value = UINT64(main) * 16 + sub;
    if (value < 10000) text = std::to_string(value);
}

// Turns a fixed-width name field into a string: trailing spaces and nulls go, and a null further
// inside ends the name. A field of nothing but padding gives an empty string.
std::string NeblaProjectFile::cleanName(UINT8 const* field, UINT32 size) {
    UINT32 end = size;
    while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == 0)) --end;
    std::string name;
    for (UINT32 i = 0; i < end && field[i] != 0; ++i) {
        char c = static_cast<char>(field[i]);
        // The colon separates the category prefix from the name in contentName, so one inside the
        // name would blur that split. "A/B:C" becomes "A_B_C".
        name += (c == '/' || c == ':') ? '_' : c;
    }
    return name;
}

// Maps the number in a family record into this instrument's numbering, mostly by keeping the low
// bits and adding the base of a bank. A voice numbered 0x80005 becomes 0x3F0805, while 0x90005
// lands in the next bank as 0x3F0905.
UINT32 NeblaProjectFile::contentNumberOf(_ContType type, UINT32 n) {
    switch (static_cast<UINT32>(type)) {
    case ContType_Voice: return n < 0x90000u ? 0x3F0800u + (n & 0x7F) : 0x3F0900u + (n & 0x7F);
    case ContType_DrumVoice: return 0x3F2800u + (n & 0x7F);
    // The mask 0x3F7F clears bit 7 and the base sets it again: 0x105 gives 0x3F8080 + 0x105 =
    // 0x3F8185.
    case ContType_MixingVoice: return n < 0x1000000u ? 0x3F8080u + (n & 0x3F7F) : 0x3FC080u + (n & 0x3F7F);
    case ContType_Performance:
        // Three ranges: below 0x400000 the number is kept, from there to 0x40FFFF its low seven
        // bits give 0 to 127, and above that they give 128 to 255. So 0x400003 becomes 3 and
        // 0x410003 becomes 0x83.
        if (n < 0x410000u) return n > 0x3FFFFFu ? (n & 0x7F) : n;
        return 0x80u + (n & 0x7F);
    // Shifts to numbering from one. readQTLBubeSampleVoiceTable relies on this when it looks up
    // wave w as content number w + 1.
    case ContType_Waveform: return n + 1;
    default: return n;
    }
}

std::string NeblaProjectFile::getWaveformFilePath(std::string const& path) {
    // Only the file name is looked at: a folder that happens to hold ".K7" in its name
    // must not send the reader to another folder.
    std::size_t nameStart = path.rfind('/');
    // Without a slash the whole path is the file name, so the search starts at 0.
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    std::size_t at = path.find(".K7", nameStart);
    if (at == std::string::npos) at = path.find(".k7", nameStart);
    // Handing back the path unchanged is how the caller learns that there is no companion.
    if (at == std::string::npos) return path;
    std::string companion = path;
    // Index at is the dot, so at + 2 is the digit: "/set.K7/a.K7" becomes "/set.K7/a.K8". The case
    // of the letter is kept.
    companion[at + 2] = '8';
    return companion;
}

// ---------------------------------------------------------------- names

_ContSrvResult NeblaProjectFile::getVoiceCategoryName(UINT32 position, std::string& text) {
    if (!data_) return ContSrvResult_BadFile;
    UINT32 saved = data_->tell();
    UINT8 category[2];
    bool read = seekTo(UINT64(position) + voiceCategoryOffset) && readBytes(category, 2);
    // Restored before the outcome is tested, so the caller's position is put back on failure too.
    // result_ still holds the error from the failed seek or read.
    data_->seek(static_cast<SINT32>(saved), 0);
    if (!read) return result_;
    // Without a converter the fixed unknown category gives "256". The bytes have been read by
    // then, so a short file is refused either way.
    UINT16 c = categories_ ? categories_->getVoiceCategory(category[0], category[1]) : NeblaVoiceCategory_Unknown;
    getCategoryCode(c & 0xFFu, c >> 8, text);
    return ContSrvResult_Success;
}

// Works like getVoiceCategoryName with a single category byte; without a converter the code is
// "112".
_ContSrvResult NeblaProjectFile::getPerformanceCategoryName(UINT32 position, std::string& text) {
    if (!data_) return ContSrvResult_BadFile;
    UINT32 saved = data_->tell();
    UINT8 category = 0;
    bool read = seekTo(UINT64(position) + performanceCategoryOffset) && readBytes(&category, 1);
    data_->seek(static_cast<SINT32>(saved), 0);
    if (!read) return result_;
    UINT16 c = categories_ ? categories_->getPerformanceCategory(category) : NeblaPerformanceCategory_Unknown;
    getCategoryCode(c & 0xFFu, c >> 8, text);
    return ContSrvResult_Success;
}

_ContSrvResult NeblaProjectFile::getArpeggioCategoryName(UINT32 position, std::string& text) {
    if (!data_) return ContSrvResult_BadFile;
    UINT32 saved = data_->tell();
    // Byte 0 is the category and bytes 3 to 10 are the name; the two between them are not used.
    UINT8 header[11];
    bool read = seekTo(position) && readBytes(header, sizeof header);
    data_->seek(static_cast<SINT32>(saved), 0);
    if (!read) return result_;
    UINT8 main = header[0] < sizeof valOfCategory ? valOfCategory[header[0]] : categoryNoAssign;
    std::string code;
    // Category byte 0 maps to main 13, and 13 * 16 + 15 gives "223", so the finished text reads
    // "223:" followed by the name.
    getCategoryCode(main, arpeggioSubCategory, code);
    text = code + ":" + cleanName(header + 3, 8);
    return ContSrvResult_Success;
}

// Returns the first entry with this number, or an empty string when the type or the number is
// absent.
std::string NeblaProjectFile::getContentFileName(_ContType type, UINT32 contentNumber) const {
    auto it = chunkMap_.find(type);
    if (it == chunkMap_.end()) return {};
    for (auto const& e : it->second.entries)
        if (e.contentNumber == contentNumber) return e.fileName;
    return {};
}

// The index is only a hint and the key decides. Entries without data are erased in
// readQTLBubeDataInformation, which moves later ones forward, so a stored index may point at the
// wrong entry; the scan by key then finds the right one.
std::string NeblaProjectFile::getContentFileName(_ContType type, UINT32 key, UINT32 index) const {
    auto it = chunkMap_.find(type);
    if (it == chunkMap_.end()) return {};
    EntryList const& entries = it->second.entries;
    if (index < entries.size() && getEntryKey(entries[index]) == key) return entries[index].fileName;
    for (auto const& e : entries)
        if (getEntryKey(e) == key) return e.fileName;
    return {};
}

// Without a server, or when it gives no name, fileName stays empty. Lookups then return an empty
// string, and callers add no related file for it.
void NeblaProjectFile::nameEntry(_ContType type, EntryElement& entry) {
    entry.fileName.clear();
    std::string name;
    if (server_ && server_->createDataFilename(type, entry.contentNumber, name) == ContSrvResult_Success)
        entry.fileName = name;
}

// ---------------------------------------------------------------- reading

_ContSrvResult NeblaProjectFile::readQTLBubeFile(ChunkMap& map, char const* path) {
    // Each stage needs the one before it: the header shows that this is a family file, the
    // directory gives the offsets, and the entry lists give the keys and names the data stage
    // checks and looks up. Both constructors pass chunkMap_ itself as map, so getContentFileName
    // already sees the lists during reading.
    _ContSrvResult r = checkNeblaFileHeader(modelType_);
    if (r != ContSrvResult_Success) return r;
    r = readQTLBubeChunkInformation(map);
    if (r != ContSrvResult_Success) return r;
    for (auto& [type, info] : map) {
        r = readQTLBubeEntryInformation(type, info);
        if (r != ContSrvResult_Success) return r;
    }
    // Types added on the way (wave images, multis) are visited when their turn comes.
    for (auto it = map.begin(); it != map.end(); ++it) {
        _ContType type = it->first;
        _DataFileInfo& info = it->second;
        switch (static_cast<UINT32>(type)) {
        case ContType_Waveform: {
            if (info.entries.empty()) break;
            std::string companion = getWaveformFilePath(path ? path : "");
            // No companion name could be derived, as with a buffer, which is read with an empty
            // path. No images are added, and the count check at the end then refuses the file
            // because it does have waveforms.
            if (companion == (path ? path : "")) break;
            _ContSrvResult opened = ContSrvResult_Success;
            auto file = std::make_unique<NeblaWaveformFile>(companion.c_str(), OpenMode_Read, opened);
            if (opened != ContSrvResult_Success) return opened;
            waveformFile_ = std::move(file);
            // Filled apart from the map and stored only on success.
            _DataFileInfo images;
            r = readQTLBubeWaveformInfo(info, *waveformFile_, images);
            if (r != ContSrvResult_Success) return r;
            map[ContType_WaveImage] = std::move(images);
            break;
        }
        // The two sample voice types share one reader and differ only in the base added to their
        // content numbers.
        case ContType_PatternSampleVoice: r = readQTLBubeSampleVoiceTable(type, info, 0x3FC000u); break;
        case ContType_SongSampleVoice: r = readQTLBubeSampleVoiceTable(type, info, 0x3F8000u); break;
        case ContType_Arpeggio: r = readQTLBubeArpeggioTable(info); break;
        case ContType_System: {
            _DataFileInfo multis;
            r = readQTLBubeSystemData(info, multis);
            if (r == ContSrvResult_Success) map[ContType_Multi] = std::move(multis);
            break;
        }
        case ContType_WaveImage: break;
        default: r = readQTLBubeDataInformation(type, info); break;
        }
        if (r != ContSrvResult_Success) return r;
    }
    auto waveforms = map.find(ContType_Waveform);
    auto images = map.find(ContType_WaveImage);
    std::size_t waveformCount = waveforms == map.end() ? 0 : waveforms->second.entries.size();
    std::size_t imageCount = images == map.end() ? 0 : images->second.entries.size();
    // Each waveform needs its image entry. Types missing from the map count as zero, so a file
    // without waveforms passes.
    if (waveformCount != imageCount) return ContSrvResult_BadFormat;
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

// Two marks must match: a five-character model code at offset 0 and the tag "QTLB" at offset 48.
// modelType is set as soon as the code matches, so it may have changed even when the tag is then
// refused.
_ContSrvResult NeblaProjectFile::checkNeblaFileHeader(_ModelType& modelType) {
    if (!seekTo(0)) return result_;
    UINT8 code[5];
    if (!readBytes(code, 5)) return result_;
    bool known = false;
    for (auto const& row : modelCodes)
        if (std::memcmp(code, row.code, 5) == 0) {
            modelType = row.type;
            known = true;
            break;
        }
    if (!known) return ContSrvResult_BadFormat;
    UINT8 tag[4];
    if (!seekTo(48) || !readBytes(tag, 4)) return result_;
    return std::memcmp(tag, "QTLB", 4) == 0 ? ContSrvResult_Success : ContSrvResult_BadFormat;
}

// Collects chunk offsets from rows of eight bytes, a four-character identifier and a big-endian
// offset. Entry and data chunks of a type arrive in separate rows and meet in the same map
// element; a repeated identifier overwrites the earlier offset.
_ContSrvResult NeblaProjectFile::readQTLBubeChunkInformation(ChunkMap& map) {
    // A file that ends inside its directory is refused like any other short file.
    auto directory = makeData(DirectorySize, DirectoryOffset, 0);
    if (!directory) return result_;
    UINT8 const* p = directory->getPointer();
    for (UINT32 at = 0; at + 8 <= DirectorySize; at += 8) {
        char id[5] = {};
        std::memcpy(id, p + at, 4);
        _ContType type = getContentType(id);
        if (type == ContType_Void) {
            // An identifier starting with a null ends the directory; an unknown one is passed
            // over, so the known chunks after it are still found.
            if (id[0] == 0) break;
            continue;
        }
        UINT32 offset = wordAt(p + at + 4);
        _DataFileInfo& info = map[type];
        (id[0] == 'E' ? info.entryChunkOffset : info.dataChunkOffset) = offset;
    }
    // A type is usable only with both chunks, and an offset of 0 counts as missing. The iterator
    // is taken from erase, because the erased one is no longer valid.
    for (auto it = map.begin(); it != map.end();) {
        it->second.modified = false;
        if (it->second.entryChunkOffset == 0 || it->second.dataChunkOffset == 0)
            it = map.erase(it);
        else
            ++it;
    }
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

// Turns the records of an entry chunk into entries. The offset taken here is provisional for most
// types: their data stage replaces it with the one found in the data chunk.
_ContSrvResult NeblaProjectFile::readQTLBubeEntryInformation(_ContType type, _DataFileInfo& info) {
    if (!seekTo(info.entryChunkOffset)) return result_;
    if (openMode_ != OpenMode_Read) return ContSrvResult_ShortRead;
    UINT8 id[4];
    UINT32 size = 0;
    if (!readBytes(id, 4)) return result_;
    if (!sameId(id, getEntryChunkId(type))) return ContSrvResult_BadFormat;
    if (!readWord(size)) return result_;
    // The size word includes the chunk header, so a size equal to the header means a list without
    // records, which is accepted.
    if (size == ChunkHeaderSize) return ContSrvResult_Success;
    // A chunk smaller than its own header is not a chunk.
    if (size < ChunkHeaderSize) return ContSrvResult_BadFormat;
    // Identifier and size word, eight bytes together, are already consumed, so only the rest of
    // the header is skipped.
    if (!skip(ChunkHeaderSize - 8)) return result_;
    // The records must all be in the file before any is taken.
    auto chunk = makeData(size - ChunkHeaderSize, 0, 1);
    if (!chunk) return result_;
    // The division rounds down, so leftover bytes too few for a whole record are ignored.
    UINT32 count = (size - ChunkHeaderSize) / RecordSize;
    UINT8 const* p = chunk->getPointer();
    for (UINT32 i = 0; i < count; ++i, p += RecordSize) {
        EntryElement e;
        // A record starts with a 16-byte name field, followed by words at 16 (number), 20 (size),
        // 24 (offset) and 28 (key). For waveforms the name begins four bytes in and is 12 long.
        e.contentName = type == ContType_Waveform ? cleanName(p + 4, 12) : cleanName(p, 16);
        UINT32 number = wordAt(p + 16);
        e.contentNumber = contentNumberOf(type, number);
        e.dataSize = wordAt(p + 20);
        if (!composeOffset(info.dataChunkOffset, wordAt(p + 24), e.dataOffset)) return ContSrvResult_BadFormat;
        setEntryKey(e, wordAt(p + 28));
        ProjectFile::setProcessOwner(e);
        e.favoriteFlag = 0;
        nameEntry(type, e);
        info.entries.push_back(std::move(e));
    }
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

// Checks the identifier and leaves the read position on the first record behind the chunk header.
// The callers then read records in sequence from there, so nothing may move the position in
// between.
_ContSrvResult NeblaProjectFile::enterDataChunk(_ContType type, _DataFileInfo const& info) {
    if (!seekTo(info.dataChunkOffset)) return result_;
    if (openMode_ != OpenMode_Read) return ContSrvResult_ShortRead;
    UINT8 id[4];
    if (!readBytes(id, 4)) return result_;
    if (!sameId(id, getDataChunkId(type))) return ContSrvResult_BadFormat;
    if (!skip(ChunkHeaderSize - 4)) return result_;
    return ContSrvResult_Success;
}

// Walks entries and data records side by side, in the same order, and compares keys to notice when
// the two drift apart. Every branch has to consume exactly the records of its entry, or the next
// key is read from the wrong place.
_ContSrvResult NeblaProjectFile::readQTLBubeDataInformation(_ContType type, _DataFileInfo& info) {
    _ContSrvResult r = enterDataChunk(type, info);
    if (r != ContSrvResult_Success) return r;
    for (auto it = info.entries.begin(); it != info.entries.end();) {
        EntryElement& e = *it;
        // An entry without data is dropped from the list, but it still has a record in the data
        // chunk, which must be stepped over to stay aligned.
        if (e.dataSize == 0) {
            it = info.entries.erase(it);
            if (!skip(RecordSize)) return result_;
            continue;
        }
        UINT32 head[3]; // key, sub-record count, offset
        if (!readWords(head, 3)) return result_;
        if (head[0] != getEntryKey(e)) return ContSrvResult_BadFormat;
        // Three words, 12 bytes, of this record have been read; this moves to its end, where the
        // sub-records begin.
        if (!skip(RecordSize - 12)) return result_;
        if (!composeOffset(info.dataChunkOffset, head[2], e.dataOffset)) return ContSrvResult_BadFormat;
        UINT32 type32 = type;
        if (type32 == ContType_PatternMulti || type32 == ContType_SongMulti) {
            // The data proper starts after a header of its own.
            if (e.dataSize < SequencerMultiSkip) return ContSrvResult_BadFormat;
            if (!composeOffset(e.dataOffset, SequencerMultiSkip, e.dataOffset)) return ContSrvResult_BadFormat;
            e.dataSize -= SequencerMultiSkip;
        }
        // An entry's data must lie inside the file before anyone takes it.
        if (!fitsImage(e.dataOffset, e.dataSize)) return ContSrvResult_ShortRead;
        std::string code;
        switch (type32) {
        case ContType_Voice:
        case ContType_DrumVoice:
        case ContType_MixingVoice:
            r = getVoiceCategoryName(e.dataOffset, code);
            if (r != ContSrvResult_Success) return r;
            // The voice prefix has two parts, so a voice "Pad" read without a converter becomes
            // "256:256:Pad". A performance gets only its code, as in "112:Pad".
            e.contentName = code + ":" + "256:" + e.contentName;
            break;
        case ContType_Performance:
            r = getPerformanceCategoryName(e.dataOffset, code);
            if (r != ContSrvResult_Success) return r;
            e.contentName = code + ":" + e.contentName;
            break;
        default: break;
        }
        if (type32 == ContType_Voice) {
            // The sub-records name the contents the voice uses.
            for (UINT32 k = 0; k < head[1]; ++k) {
                char id[5] = {};
                if (!readBytes(reinterpret_cast<UINT8*>(id), 4)) return result_;
                _ContType used = getContentType(id);
                if (used == ContType_Void) {
                    // An unknown identifier still occupies a whole record; four of its bytes are
                    // already read.
                    if (!skip(RecordSize - 4)) return result_;
                    continue;
                }
                UINT32 ref[2]; // key, index
                if (!readWords(ref, 2)) return result_;
                std::string related = getContentFileName(used, ref[0], ref[1]);
                if (!related.empty()) e.relatedFiles.push_back(std::move(related));
                if (!skip(RecordSize - 12)) return result_;
            }
        } else if (!skip(UINT64(head[1]) * RecordSize)) {
            return result_;
        }
        ++it;
    }
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

// Settles the one system entry and derives the multis from the blocks behind it. The walk relies
// on the system data starting right after the sub-records and the multis following it without
// gaps.
_ContSrvResult NeblaProjectFile::readQTLBubeSystemData(_DataFileInfo& systemInfo, _DataFileInfo& multiInfo) {
    _ContSrvResult r = enterDataChunk(ContType_System, systemInfo);
    if (r != ContSrvResult_Success) return r;
    UINT32 head[3]; // key, sub-record count, offset
    if (!readWords(head, 3)) return result_;
    if (systemInfo.entries.empty() || head[0] != getEntryKey(systemInfo.entries.front()))
        return ContSrvResult_BadFormat;
    if (!skip(RecordSize - 12) || !skip(UINT64(head[1]) * RecordSize)) return result_;
    EntryElement& system = systemInfo.entries.front();
    if (!composeOffset(systemInfo.dataChunkOffset, head[2], system.dataOffset)) return ContSrvResult_BadFormat;
    // The fixed size replaces the one from the entry record.
    system.dataSize = SystemDataSize;
    if (!fitsImage(system.dataOffset, system.dataSize)) return ContSrvResult_ShortRead;
    if (!skip(SystemDataSize)) return result_;
    multiInfo.entries.clear();
    // Multis have no row in familyChunks and so no chunks of their own; they borrow the offsets of
    // the system chunks.
    multiInfo.entryChunkOffset = systemInfo.entryChunkOffset;
    multiInfo.dataChunkOffset = systemInfo.dataChunkOffset;
    multiInfo.modified = false;
    for (UINT32 m = 0; m < MultiCount; ++m) {
        UINT8 name[MultiNameSize];
        if (!readBytes(name, MultiNameSize)) return result_;
        EntryElement e;
        e.contentName = cleanName(name, MultiNameSize);
        e.contentNumber = m;
        setEntryKey(e, 0);
        e.dataSize = MultiDataSize;
        // Multi m starts m blocks behind the system data. The sum is made in 64 bits and kept
        // below the arpeggio marker, as composeOffset does for two terms.
        UINT64 offset = UINT64(system.dataOffset) + SystemDataSize + UINT64(m) * MultiDataSize;
        if (offset >= DataOffset_Arpeggio) return ContSrvResult_BadFormat;
        e.dataOffset = static_cast<UINT32>(offset);
        if (!fitsImage(e.dataOffset, e.dataSize)) return ContSrvResult_ShortRead;
        ProjectFile::setProcessOwner(e);
        nameEntry(ContType_Multi, e);
        multiInfo.entries.push_back(std::move(e));
        // The name is the start of the block, so only the remainder is skipped to reach the next
        // multi.
        if (!skip(MultiDataSize - MultiNameSize)) return result_;
    }
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

// Replaces the table entries with one entry per occupied slot. The voices have no data of their
// own here: size 0 and a marker offset show that, and the waveform is named as a related file.
_ContSrvResult NeblaProjectFile::readQTLBubeSampleVoiceTable(_ContType type, _DataFileInfo& info,
                                                             UINT32 baseNumber) {
    _ContSrvResult r = enterDataChunk(type, info);
    if (r != ContSrvResult_Success) return r;
    EntryList tables;
    // The old list is moved out because info.entries is refilled while the tables are still being
    // walked.
    tables.swap(info.entries);
    for (auto const& table : tables) {
        UINT32 head[3]; // key, sub-record count, offset
        if (!readWords(head, 3)) return result_;
        if (head[0] != getEntryKey(table)) return ContSrvResult_BadFormat;
        // The slots lie elsewhere in the chunk, so the place inside the current record is kept. It
        // is 12 bytes in, hence the RecordSize - 12 added when returning.
        UINT32 resume = data_->getPayloadOffset();
        UINT32 at = 0;
        if (!composeOffset(info.dataChunkOffset, head[2], at)) return ContSrvResult_BadFormat;
        if (!seekTo(at)) return result_;
        UINT16 waves[SampleVoiceSlots];
        if (data_->read(waves, SampleVoiceSlots) != SampleVoiceSlots) {
            result_ = ContSrvResult_ShortRead;
            return result_;
        }
        for (UINT32 slot = 0; slot < SampleVoiceSlots; ++slot) {
            UINT32 w = waves[slot];
            // 0xFFFF marks an empty slot, which gets no entry.
            if (w == 0xFFFF) continue;
            EntryElement e;
            // Every table takes a block of 256 numbers: table 2, slot 5 with base 0x3FC000 gives
            // 0x3FC205.
            e.contentNumber = table.contentNumber * 256 + slot + baseNumber;
            if (server_) server_->getSampleVoiceName(e.contentName, w + 1);
            setEntryKey(e, w + 1);
            e.dataSize = 0;
            e.dataOffset = DataOffset_SampleVoice;
            std::string waveform = getContentFileName(ContType_Waveform, w + 1);
            if (!waveform.empty()) e.relatedFiles.push_back(std::move(waveform));
            ProjectFile::setProcessOwner(e);
            nameEntry(type, e);
            info.entries.push_back(std::move(e));
        }
        if (!seekTo(UINT64(resume) + RecordSize - 12)) return result_;
    }
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

UINT32 NeblaProjectFile::arpeggioFilePosition(UINT32 tablePosition, UINT32 address) const {
    // Addresses in the table count from ArpeggioAddressBase, which corresponds to the table's own
    // position: with the table at 0x2000, base + 0x40 means 0x2040. A result that wraps above
    // 0x7FFFFFFF is refused later by seekTo.
    return tablePosition + address - ArpeggioAddressBase; // modulo 2^32
}

// Rebuilds the arpeggio list from a fixed table of ArpeggioCount rows; whatever the entry chunk
// listed is discarded.
_ContSrvResult NeblaProjectFile::readQTLBubeArpeggioTable(_DataFileInfo& info) {
    if (!seekTo(info.dataChunkOffset)) return result_;
    if (openMode_ != OpenMode_Read) return ContSrvResult_ShortRead;
    UINT8 id[4];
    if (!readBytes(id, 4)) return result_;
    if (!sameId(id, getDataChunkId(ContType_Arpeggio))) return ContSrvResult_BadFormat;
    if (!skip(ArpeggioTableOffset - 4)) return result_;
    info.entries.clear();
    UINT32 tablePosition = data_->getPayloadOffset();
    for (UINT32 i = 0; i < ArpeggioCount; ++i) {
        UINT32 addresses[5]; // four tracks, then the header
        if (!readWords(addresses, 5)) return result_;
        bool anyTrack = addresses[0] || addresses[1] || addresses[2] || addresses[3];
        // A row counts as used only with at least one track and a header. Skipped rows still use
        // up their number, because contentNumber is the row index.
        if (!anyTrack || addresses[4] == 0) continue;
        EntryElement e;
        // Reads the name from elsewhere in the file and puts the position back, so the next round
        // continues with the following row.
        _ContSrvResult r = getArpeggioCategoryName(arpeggioFilePosition(tablePosition, addresses[4]), e.contentName);
        if (r != ContSrvResult_Success) return r;
        e.contentNumber = i;
        // All arpeggios share the table position as their key; contentNumber tells them apart.
        setEntryKey(e, tablePosition);
        e.dataSize = 0;
        e.dataOffset = DataOffset_Arpeggio;
        ProjectFile::setProcessOwner(e);
        nameEntry(ContType_Arpeggio, e);
        info.entries.push_back(std::move(e));
    }
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

// Pairs each waveform with an image entry at the same index. Each waveform takes two records in
// the data chunk: the first carries the key, the second starts with the index handed to the
// waveform file.
_ContSrvResult NeblaProjectFile::readQTLBubeWaveformInfo(_DataFileInfo& waveformInfo, NeblaWaveformFile& waveformFile,
                                                         _DataFileInfo& waveImageInfo) {
    // Starting from a copy gives the images the waveforms' names and numbers and keeps both lists
    // equally long, which the final check in readQTLBubeFile requires.
    waveImageInfo = waveformInfo;
    if (!seekTo(waveformInfo.dataChunkOffset)) return result_;
    UINT8 id[4];
    if (!readBytes(id, 4)) return result_;
    if (!sameId(id, getDataChunkId(ContType_Waveform))) return ContSrvResult_BadFormat;
    if (!skip(ChunkHeaderSize - 4)) return result_;
    for (std::size_t k = 0; k < waveformInfo.entries.size(); ++k) {
        UINT32 head[3]; // key, sub-record count, offset
        if (!readWords(head, 3)) return result_;
        if (head[0] != getEntryKey(waveformInfo.entries[k])) return ContSrvResult_BadFormat;
        UINT32 index = 0;
        if (!skip(RecordSize - 12) || !readWord(index)) return result_;
        EntryElement& image = waveImageInfo.entries[k];
        _ContSrvResult r = waveformFile.setWaveInfoList(index, image);
        if (r != ContSrvResult_Success) return r;
        // The waveform takes over the image's offset and size, so both entries describe the same
        // data.
        waveformInfo.entries[k].dataOffset = image.dataOffset;
        waveformInfo.entries[k].dataSize = image.dataSize;
        if (!skip(RecordSize - 4)) return result_;
    }
    result_ = ContSrvResult_Success;
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
