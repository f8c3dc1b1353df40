/*
 * Reads and writes configuration files made of a header chunk with an entry count, followed by one
 * chunk per content. The free functions readConfiguration and writeConfiguration do the work on an
 * open File, and the classes add ownership of the list or of the file around them. Reading builds
 * a separate list and swaps it in at the end, while a failure empties the caller's list. Writing
 * sends the header first and corrects its count afterwards if entries were left out.
 */
#include "contents/files/Configuration.h"

#include "contents/files/Data.h"
#include "services/events/UDebug.h"

#include <cstring>
#include <utility>

namespace ContSrv_tollan {

namespace {

constexpr char HeaderChunkId[4] = {'P', 'C', 'h', 'd'};
constexpr char EntryChunkId[4] = {'E', 'n', 't', 'r'};
constexpr UINT32 HeaderBodySize = 4;
constexpr UINT32 EntryHeadSize = 8;   // identifier and body size
// The entry number takes 4 bytes and the favourite flag 1; the texts follow them.
constexpr UINT32 ConfigEntryFixedBody = 5;  // number and flag

// Shifts put the highest byte first whatever the host's byte order, so 4 is written as 00 00 00
// 04.
bool writeWord(File& file, UINT32 value) {
    UINT8 b[4] = {UINT8(value >> 24), UINT8(value >> 16), UINT8(value >> 8), UINT8(value)};
    return file.fwrite(b, 1, 4) == 4;
}

// Returns false so that a caller can log, clear and leave in one statement. The list ends up
// empty, not with its earlier contents.
bool failRead(File& file, ContentInfoList& list) {
    UDebug::dumpError("can't read data from configuration file[%s].\n", file.getPath().c_str());
    list.clear();
    return false;
}

bool failChunk(File& file, ContentInfoList& list) {
    UDebug::dumpError("Configuration file [%s] has a bad chunk ID.\n", file.getPath().c_str());
    list.clear();
    return false;
}

UINT64 remainingOf(File& file) {
    UINT64 size = file.getSize();
    // A position at or past the end gives 0 instead of a wrapped unsigned difference.
    return file.ftell() < size ? size - file.ftell() : 0;
}

// One entry body, parsed within its own bytes.
class EntryBody {
public:
    // Borrows the bytes, which must outlive the cursor. The end comes from the entry's own size,
    // because the shared buffer may still hold the tail of a longer entry behind it.
    EntryBody(UINT8 const* bytes, UINT32 size) : at_(bytes), end_(bytes + size) {}
    bool isEnd() const { return at_ == end_; }
    bool word(UINT32& value) {
        // With fewer than four bytes left the cursor and value stay untouched.
        if (end_ - at_ < 4) return false;
        value = (UINT32(at_[0]) << 24) | (UINT32(at_[1]) << 16) | (UINT32(at_[2]) << 8) | UINT32(at_[3]);
        at_ += 4;
        return true;
    }
    bool byte(UINT8& value) {
        if (at_ == end_) return false;
        value = *at_++;
        return true;
    }
    // The NUL-terminated text at the cursor; false (the rest taken) without a NUL.
    bool text(std::string& value) {
        // At the end of the body the search length is 0, so a missing text fails, whereas a lone
        // NUL is a valid empty text.
        auto const* nul = static_cast<UINT8 const*>(std::memchr(at_, 0, std::size_t(end_ - at_)));
        UINT8 const* stop = nul ? nul : end_;
        value.assign(reinterpret_cast<char const*>(at_), std::size_t(stop - at_));
        at_ = nul ? nul + 1 : end_;
        return nul != nullptr;
    }

private:
    UINT8 const* at_;
    UINT8 const* end_;
};

bool parseEntry(EntryBody body, _ContentInfo& info) {
    // Filled aside and moved into info at the end, so a body that fails halfway leaves info
    // unchanged.
    _ContentInfo parsed;
    UINT8 flag = 0;
    if (!body.word(parsed.contentNumber) || !body.byte(flag)) return false;
    parsed.favoriteFlag = flag;
    if (!body.text(parsed.contentName) || !body.text(parsed.fileName)) return false;
    // Whatever follows the two names is a run of related file names up to the end of the body;
    // there is no count for them.
    while (!body.isEnd()) {
        std::string related;
        if (!body.text(related)) return false;
        parsed.relatedFiles.push_back(std::move(related));
    }
    info = std::move(parsed);
    return true;
}

// Must match what writeConfiguration puts in the body. For the names "Piano" and "p.bin" without
// related files it is 5 + 6 + 6 = 17, each text counted with its NUL.
UINT32 entryBodySize(_ContentInfo const& info) {
    UINT64 b = ConfigEntryFixedBody + info.contentName.size() + 1 + info.fileName.size() + 1;
    for (auto const& r : info.relatedFiles) b += r.size() + 1;
    return static_cast<UINT32>(b);
}

} // namespace

bool readConfiguration(File& file, ContentInfoList& list) {
    char id[4];
    if (file.fread(id, 1, 4) != 4) return failRead(file, list);
    if (std::memcmp(id, HeaderChunkId, 4) != 0) return failChunk(file, list);
    UINT32 head[2];
    if (file.fread<UINT32>(head, 2) != 2) return failRead(file, list);
    // The first word is the header's body size, the second the entry count. The count is held
    // against the bytes left before the list is resized, so a damaged one cannot request a huge
    // allocation: 1000 entries need at least 8000 bytes.
    UINT32 count = head[1];
    // Every entry takes at least its identifier and size word.
    if (UINT64(count) * EntryHeadSize > remainingOf(file)) return failRead(file, list);
    // Starts as a copy of the current list, so an entry with an empty body keeps the old record at
    // its index, or a default one past the old end.
    ContentInfoList read(list.begin(), list.end());
    read.resize(count);
    // One buffer serves every entry's body.
    std::vector<UINT8> body;
    for (UINT32 i = 0; i < count; ++i) {
        if (file.fread(id, 1, 4) != 4) return failRead(file, list);
        if (std::memcmp(id, EntryChunkId, 4) != 0) return failChunk(file, list);
        UINT32 b = 0;
        if (file.fread<UINT32>(&b, 1) != 1) return failRead(file, list);
        if (b == 0) continue;
        if (b > remainingOf(file)) return failRead(file, list);
        // The buffer only grows, which is why parsing is given b and not the vector's size.
        if (body.size() < b) body.resize(b);
        if (file.fread(body.data(), 1, b) != b) return failRead(file, list);
        if (!parseEntry(EntryBody(body.data(), b), read[i])) return failRead(file, list);
    }
    list.swap(read);
    return true;
}

bool writeConfiguration(File& file, ContentInfoList const& list) {
    file.fseek(0, 0);
    auto fail = [&file] {
        UDebug::dumpError("can't write data to configuration file[%s].\n", file.getPath().c_str());
        return false;
    };
    // A closed or fixed file refuses the first write with 61.
    UINT32 written = 0;
    bool skipped = false;
    if (file.fwrite(HeaderChunkId, 1, 4) != 4 || !writeWord(file, HeaderBodySize) ||
        !writeWord(file, static_cast<UINT32>(list.size())))
        return fail();
    for (auto const& info : list) {
        // Void records are left out, which makes the count already written in the header too high.
        if (info.contentNumber == ContentNumber_Void) {
            skipped = true;
            continue;
        }
        // The size precedes the body in the chunk, so it is computed first and compared with the
        // assembled body before anything of this entry reaches the file.
        UINT32 b = entryBodySize(info);
        Data body(OpenMode_Write, b);
        UINT8 flag = static_cast<UINT8>(info.favoriteFlag);
        body.write(info.contentNumber);
        body.write(&flag, 1);
        body.write(info.contentName.c_str(), 0xFFFFFFFFu);
        body.write(info.fileName.c_str(), 0xFFFFFFFFu);
        for (auto const& r : info.relatedFiles) body.write(r.c_str(), 0xFFFFFFFFu);
        if (body.getSize() != b) return fail(); // a name with an embedded NUL
        if (file.fwrite(EntryChunkId, 1, 4) != 4 || !writeWord(file, b) || file.fwrite(body.getPointer(), 1, b) != b)
            return fail();
        ++written;
    }
    // Offset 8 is the count word, behind the identifier and the size word. With five records of
    // which two are void, the header first says 5 and is then set to 3.
    if (skipped && (file.fseek(8, 0) != 0 || !writeWord(file, written))) return fail();
    return true;
}

Configuration_tollan::Configuration_tollan(char const* path, UINT32 mode, ContentInfoList const* list)
    : File(path, mode, false) {
    // A given list is copied and takes precedence over the file's contents. If the file is read
    // instead and that fails, contents_ is left empty.
    if (list)
        contents_ = *list;
    else if (!isCreated())
        readConfigurationFile();
}

Configuration_tollan::Configuration_tollan(char const* path, UINT32 mode, ContentInfoList&& list)
    : File(path, mode, false), contents_(std::move(list)) {}

Configuration_tollan::~Configuration_tollan() = default;

_ContSrvResult Configuration_tollan::getContentInfo(ContentInfoList*& list) {
    // The pointer refers to the member itself: it stays valid while this object lives, and
    // setContentInfo changes what it shows.
    list = &contents_;
    return ContSrvResult_Success;
}

_ContSrvResult Configuration_tollan::setContentInfo(ContentInfoList* list) {
    // A null list means the present contents are written again.
    if (list) list->swap(contents_);
    writeConfigurationFile();
    return ContSrvResult_Success;
}

bool Configuration_tollan::readConfigurationFile() { return readConfiguration(*this, contents_); }

bool Configuration_tollan::writeConfigurationFile() {
    if (writeConfiguration(*this, contents_)) return true;
    // A failed write empties the list in memory, as a failed read does.
    contents_.clear();
    return false;
}

Configuration_tollan::Temporary::~Temporary() = default;

bool Configuration_tollan::Temporary::write(ContentInfoList& list) {
    if (writeConfiguration(*this, list)) return true;
    // This is the caller's own list, so a caller that needs the records after a failure must keep
    // a copy.
    list.clear();
    return false;
}

ConfigurationEntrySum_tollan::ConfigurationEntrySum_tollan(char const* path, UINT32& count)
    : File(path, OpenMode_Read, false) {
    char id[4];
    if (fread(id, 1, 4) != 4) {
        // Marks a file that opened but holds fewer than four bytes; for one that did not open,
        // result_ is left as it was.
        if (isOpen()) result_ = ContSrvResult_BadFormat;
        return;
    }
    if (std::memcmp(id, HeaderChunkId, 4) != 0) return;
    // Size word and entry count; the entries themselves are not read, so the count is the header's
    // claim.
    UINT32 head[2];
    if (fread<UINT32>(head, 2) == 2) count = head[1];
}

ConfigurationEntrySum_tollan::~ConfigurationEntrySum_tollan() = default;

} // namespace ContSrv_tollan
