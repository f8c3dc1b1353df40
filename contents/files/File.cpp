/*
 * Keeps files in memory, found by path, and gives File objects a C-style read, write and seek view
 * of them. Ordinary files own their bytes; fixed files only point at bytes registered by a caller.
 * Opening an ordinary file shares its bytes, so several File objects on one path see each other's
 * writes while each has its own position. One mutex guards the tables and the contents, so code
 * holding it must not call a method that locks it again. DataFile loads a whole file into a Data
 * object and stores it back on close.
 */
#include "contents/files/File.h"

#include "contents/files/Data.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace ContSrv_tollan {

namespace {

using Bytes = std::vector<UINT8>;

// Largest file the tables hold; a write past it is refused.
constexpr UINT64 MaxFileSize = 0x7FFFFF00u;

// Paths are looked up as they come (no key is built for a look-up), by hash: most
// callers hold hundreds of paths under one folder, whose shared prefix an ordered
// table would compare again at every level.
struct FilePathHash {
    using is_transparent = void;
    // Deliberately not noexcept: the standard library then keeps each key's hash in
    // its node, and a look-up walking a bucket compares those instead of hashing the
    // neighbours' keys again (which are cold after a large copy).
    size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
};
template <class T> using PathTable = std::unordered_map<std::string, T, FilePathHash, std::equal_to<>>;

// A path can stand in both tables once a fixed file has been opened for writing. Look-ups try
// virtualFiles first, so the edited copy then hides the fixed one.
struct Tables {
    std::mutex mutex;
    // Shared with the File objects open on it, so removing or replacing an entry does not take the
    // bytes from under them.
    PathTable<std::shared_ptr<Bytes>> virtualFiles;
    // Pointer and length as registered; the bytes are not copied and must outlive their use.
    PathTable<std::pair<UINT8 const*, UINT32>> virtualFixedFiles;
    // Moves on with every call that may change which file a path names, so that
    // what a look-up found stays usable until then.
    UINT64 generation = 1;
};

Tables& tables() {
    static Tables t;
    return t;
}

// Built when the library is loaded, so the first user finds them ready.
[[maybe_unused]] Tables& tablesAtLoad = tables();

// Whether `n` bytes at `bytes` lie inside the file's own storage (a write of part
// of a file into itself), which growing it may move.
bool overlaps(Bytes const& file, UINT8 const* bytes, UINT64 n) {
    // Compared as integers because the pointers may belong to unrelated blocks. The whole capacity
    // counts: with storage from 1000 to 1100, 20 bytes at 1090 overlap, while bytes starting at
    // 1100 do not.
    auto const begin = reinterpret_cast<std::uintptr_t>(file.data());
    auto const at = reinterpret_cast<std::uintptr_t>(bytes);
    return at < begin + file.capacity() && at + n > begin;
}

std::string_view pathOf(char const* path) { return path ? std::string_view(path) : std::string_view(); }

// The file at `key`, ordinary or fixed; false when there is none. The caller holds
// the tables' lock.
bool findFileLocked(Tables& t, std::string_view key, File::Found& found) {
    if (auto it = t.virtualFiles.find(key); it != t.virtualFiles.end()) {
        found = File::Found{it->second.get(), nullptr, 0, t.generation};
        return true;
    }
    if (auto it = t.virtualFixedFiles.find(key); it != t.virtualFixedFiles.end()) {
        found = File::Found{nullptr, it->second.first, it->second.second, t.generation};
        return true;
    }
    found = File::Found{};
    return false;
}

} // namespace

File::File(char const* path, UINT32 mode, bool create) : openMode_(mode) {
    open(path, mode, create);
}

File::~File() = default;

// Registers a copy. A path that already has an ordinary file keeps its old content, and a fixed
// file at that path is dropped. Null bytes make an empty file.
bool File::setFile(char const* path, UINT8 const* bytes, UINT32 length) {
    std::string_view key = pathOf(path);
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    ++t.generation;
    if (t.virtualFiles.find(key) == t.virtualFiles.end())
        t.virtualFiles.emplace(std::string(key), std::make_shared<Bytes>(bytes, bytes + (bytes ? length : 0)));
    if (auto it = t.virtualFixedFiles.find(key); it != t.virtualFixedFiles.end()) t.virtualFixedFiles.erase(it);
    return true;
}

// Like setFile but without the copy, so the caller's memory has to stay valid. A fixed file
// already there keeps its old pointer; an ordinary one is dropped, since it would otherwise be
// found first.
bool File::setFixedFile(char const* path, UINT8 const* bytes, UINT32 length) {
    std::string_view key = pathOf(path);
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    ++t.generation;
    if (t.virtualFixedFiles.find(key) == t.virtualFixedFiles.end())
        t.virtualFixedFiles.emplace(std::string(key), std::make_pair(bytes, bytes ? length : 0));
    if (auto it = t.virtualFiles.find(key); it != t.virtualFiles.end()) t.virtualFiles.erase(it);
    return true;
}

bool File::exists(char const* path) {
    UINT32 size = 0;
    return sizeOf(pathOf(path), size);
}

UINT32 File::filesize(char const* path) {
    UINT32 size = 0;
    sizeOf(pathOf(path), size);
    return size;
}

bool File::sizeOf(std::string_view path, UINT32& size, Found* found) {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    Found here;
    bool const exists = findFileLocked(t, path, here);
    size = exists ? (here.bytes ? static_cast<UINT32>(here.bytes->size()) : here.fixedLength) : 0;
    if (found) *found = here;
    return exists;
}

// Copies the first n bytes to where place(context, n) says. place runs after the size check, so
// nothing is prepared for a file that is too short. It runs with the lock held and must not call
// anything that takes it, as std::mutex is not recursive.
_ContSrvResult File::readFront(std::string_view path, UINT32 n, UINT8* (*place)(void*, UINT32), void* context,
                               Found const* found) {
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    Found here;
    // Calls that can drop or swap an entry advance the generation under this lock, so an equal
    // number means the pointers still hold. Otherwise the path is looked up again.
    if (found && found->generation == t.generation)
        here = *found;
    else if (!findFileLocked(t, path, here))
        return ContSrvResult_BadFile;
    UINT8 const* bytes = here.bytes ? here.bytes->data() : here.fixedBytes;
    UINT32 const length = here.bytes ? static_cast<UINT32>(here.bytes->size()) : here.fixedLength;
    if (length < n) return ContSrvResult_BadFormat;
    UINT8* to = place(context, n);
    if (n) std::memcpy(to, bytes, n);
    return ContSrvResult_Success;
}

bool File::remove(char const* path) {
    std::string_view key = pathOf(path);
    if (key.empty()) return false;
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    ++t.generation;
    if (key.back() != '*') {
        if (auto it = t.virtualFiles.find(key); it != t.virtualFiles.end()) t.virtualFiles.erase(it);
        if (auto it = t.virtualFixedFiles.find(key); it != t.virtualFixedFiles.end()) t.virtualFixedFiles.erase(it);
        return true;
    }
    std::string_view const prefix = key.substr(0, key.size() - 1);
    bool removed = false;
    auto sweep = [&](auto& table) {
        for (auto it = table.begin(); it != table.end();) {
            if (std::string_view(it->first).substr(0, prefix.size()) == prefix) {
                it = table.erase(it);
                removed = true;
            } else {
                ++it;
            }
        }
    };
    sweep(t.virtualFiles);
    sweep(t.virtualFixedFiles);
    return removed;
}

// Moves an ordinary file over whatever is at the target, where rename refuses a taken target. A
// source that is only a fixed file fails here before anything changes.
bool File::replace(char const* from, char const* to) {
    std::string const src(pathOf(from)), dst(pathOf(to));
    if (src.empty() || dst.empty()) return false;
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    auto it = t.virtualFiles.find(src);
    if (it == t.virtualFiles.end()) return false;
    ++t.generation;
    if (src == dst) return true;
    auto bytes = it->second;
    t.virtualFiles.erase(it);
    if (auto fixed = t.virtualFixedFiles.find(dst); fixed != t.virtualFixedFiles.end()) t.virtualFixedFiles.erase(fixed);
    t.virtualFiles.insert_or_assign(dst, std::move(bytes));
    return true;
}

bool File::rename(char const* from, char const* to) {
    std::string const src(pathOf(from)), dst(pathOf(to));
    Tables& t = tables();
    std::lock_guard lock(t.mutex);
    ++t.generation;
    // Both tables count, and the check comes before the source is erased, so a refused rename
    // moves nothing. Renaming an existing path to itself is refused too, as its target is then
    // taken.
    bool targetTaken = t.virtualFiles.count(dst) || t.virtualFixedFiles.count(dst);
    if (auto it = t.virtualFiles.find(src); it != t.virtualFiles.end()) {
        if (targetTaken) return false;
        auto bytes = it->second;
        t.virtualFiles.erase(it);
        t.virtualFiles.emplace(dst, std::move(bytes));
        return true;
    }
    if (auto it = t.virtualFixedFiles.find(src); it != t.virtualFixedFiles.end()) {
        if (targetTaken) return false;
        auto entry = it->second;
        t.virtualFixedFiles.erase(it);
        t.virtualFixedFiles.emplace(dst, entry);
        return true;
    }
    return false;
}

bool File::open(char const* path, UINT32 mode, bool /*create*/) {
    // Built once: the path is also the key of the tables. assign copes with a path
    // that is this file's own.
    path_.assign(path ? path : "");
    std::string const& key = path_;
    openMode_ = mode;
    // Cleared first, so a failed open leaves the object closed and detached from its previous
    // file.
    isOpen_ = false;
    isFixed_ = false;
    entry_.reset();
    fixed_ = FixedEntry{};
    created_ = false;
    position_ = 0;
    Tables& t = tables();
    {
        std::lock_guard lock(t.mutex);
        if (mode == OpenMode_ReadWrite || mode == OpenMode_Write) ++t.generation;
        auto ordinary = t.virtualFiles.find(key);
        switch (mode) {
        case OpenMode_Read:
            if (ordinary != t.virtualFiles.end()) {
                entry_ = ordinary->second;
            } else if (auto fixed = t.virtualFixedFiles.find(key); fixed != t.virtualFixedFiles.end()) {
                isFixed_ = true;
                fixed_ = FixedEntry{fixed->second.first, fixed->second.second};
            }
            break;
        case OpenMode_ReadWrite:
            if (ordinary != t.virtualFiles.end()) {
                entry_ = ordinary->second;
            } else if (auto fixed = t.virtualFixedFiles.find(key); fixed != t.virtualFixedFiles.end()) {
                // A factory file edited in place starts from its own content.
                auto [bytes, length] = fixed->second;
                // From here on the path finds this copy; the registered bytes stay as they are.
                entry_ = std::make_shared<Bytes>(bytes, bytes + length);
                t.virtualFiles.emplace(key, entry_);
            } else {
                entry_ = std::make_shared<Bytes>();
                t.virtualFiles.emplace(key, entry_);
                created_ = true;
            }
            break;
        case OpenMode_Write:
            if (ordinary != t.virtualFiles.end()) {
                entry_ = ordinary->second;
                // Emptied in place, so other File objects open on these bytes see the file empty
                // too.
                entry_->clear();
            } else {
                entry_ = std::make_shared<Bytes>();
                t.virtualFiles.emplace(key, entry_);
            }
            created_ = true;
            break;
        default:
            break;
        }
    }
    if (!entry_ && !isFixed_) {
        result_ = ContSrvResult_NotRegistered;
        return false;
    }
    isOpen_ = true;
    result_ = ContSrvResult_Success;
    return true;
}

UINT32 File::getSize() const {
    if (!isOpen_) return 0;
    if (isFixed_) return fixed_.length;
    std::lock_guard lock(tables().mutex);
    return static_cast<UINT32>(entry_->size());
}

// All or nothing: on failure dst and position_ are unchanged. The file must be open. position_ is
// tested first because another File may have shortened the content, and the subtraction would then
// wrap.
bool File::readExactly(UINT8* dst, UINT32 n) {
    std::lock_guard lock(tables().mutex);
    UINT64 size = isFixed_ ? fixed_.length : entry_->size();
    if (position_ > size || size - position_ < n) return false;
    if (n) std::memcpy(dst, (isFixed_ ? fixed_.bytes : entry_->data()) + position_, n);
    position_ += n;
    return true;
}

// A short read still delivers what is there. With size 4, count 3 and 10 bytes left, 10 bytes are
// copied, the position goes to the end, result_ becomes BadFormat and 2 whole items are returned.
UINT32 File::fread(void* buffer, UINT32 size, UINT32 count) {
    if (!isOpen_) {
        result_ = ContSrvResult_BadFile;
        return 0;
    }
    result_ = ContSrvResult_Success;
    if (size == 0) return 0;
    UINT64 n = UINT64(size) * count;
    std::lock_guard lock(tables().mutex);
    UINT64 total = isFixed_ ? fixed_.length : entry_->size();
    UINT64 remaining = position_ < total ? total - position_ : 0;
    UINT64 copied = n <= remaining ? n : remaining;
    if (copied) std::memcpy(buffer, (isFixed_ ? fixed_.bytes : entry_->data()) + position_, copied);
    if (n <= remaining) {
        position_ += n;
        return count;
    }
    result_ = ContSrvResult_BadFormat;
    position_ += remaining;
    return static_cast<UINT32>(remaining / size);
}

// Big-endian words, all or none: with count 3 and 10 bytes left nothing is stored, the position
// goes to the end and 0 is returned with ShortRead.
template <> UINT32 File::fread<UINT32>(UINT32* words, UINT32 count) {
    if (!isOpen_) {
        result_ = ContSrvResult_BadFile;
        return 0;
    }
    result_ = ContSrvResult_Success;
    if (count == 0) return 0;
    std::lock_guard lock(tables().mutex);
    UINT64 total = isFixed_ ? fixed_.length : entry_->size();
    UINT64 remaining = position_ < total ? total - position_ : 0;
    if (remaining < UINT64(count) * 4) {
        position_ = total;
        result_ = ContSrvResult_ShortRead;
        return 0;
    }
    UINT8 const* p = (isFixed_ ? fixed_.bytes : entry_->data()) + position_;
    for (UINT32 i = 0; i < count; ++i, p += 4)
        words[i] = (UINT32(p[0]) << 24) | (UINT32(p[1]) << 16) | (UINT32(p[2]) << 8) | UINT32(p[3]);
    position_ += UINT64(count) * 4;
    return count;
}

UINT32 File::fwrite(void const* buffer, UINT32 size, UINT32 count) {
    if (!isOpen_ || isFixed_) {
        result_ = ContSrvResult_BadFile;
        return 0;
    }
    UINT64 n = UINT64(size) * count;
    std::lock_guard lock(tables().mutex);
    // Refused as a whole, not cut short. The limit also keeps the size within the UINT32 that
    // getSize returns.
    if (position_ + n > MaxFileSize) {
        result_ = ContSrvResult_NoSpace;
        return 0;
    }
    UINT8 const* bytes = static_cast<UINT8 const*>(buffer);
    // Tested before resize and insert because both may move the storage that bytes points into,
    // and insert does not accept a range from the vector itself.
    if (n && overlaps(*entry_, bytes, n)) {
        Bytes const copy(bytes, bytes + n);
        if (position_ + n > entry_->size()) entry_->resize(position_ + n, 0);
        std::memcpy(entry_->data() + position_, copy.data(), n);
    } else if (n && position_ == entry_->size()) {
        // Appended (a file written front to back): copied once, without clearing first.
        entry_->insert(entry_->end(), bytes, bytes + n);
    } else {
        // Grows the file only by what passes the end: 4 bytes at position 8 of 10 make 12. A gap
        // left when another File shortened the content is filled with zeros.
        if (position_ + n > entry_->size()) entry_->resize(position_ + n, 0);
        if (n) std::memcpy(entry_->data() + position_, bytes, n);
    }
    position_ += n;
    result_ = ContSrvResult_Success;
    return count;
}

int File::fseek(SINT64 offset, int origin) {
    if (!isOpen_) {
        result_ = ContSrvResult_BadFile;
        return -1;
    }
    SINT64 base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = static_cast<SINT64>(position_); break;
    case 2: base = getSize(); break;
    default:
        result_ = ContSrvResult_BadFormat;
        return -1;
    }
    SINT64 at = base + offset;
    // The end itself is a valid position: with size 100, offset -10 from origin 2 gives 90, and
    // 100 is accepted but 101 is not. A refused seek leaves position_ alone.
    if (at < 0 || at > SINT64(getSize())) {
        result_ = ContSrvResult_BadFormat;
        return -1;
    }
    position_ = static_cast<UINT64>(at);
    result_ = ContSrvResult_Success;
    return 0;
}

void File::setErrorToResult(_ContSrvResult defaultResult) {
    _ContSrvResult mapped = resultFromSystemError(errno);
    result_ = mapped ? mapped : defaultResult;
    errno = 0;
}

// Takes ownership and frees the data without storing it.
void File::releaseData(std::unique_ptr<Data> data) {
    result_ = data ? ContSrvResult_Success : ContSrvResult_BadFile;
}

bool File::replaceContent(UINT8 const* bytes, UINT32 n) {
    if (!isOpen_ || isFixed_) return false;
    std::lock_guard lock(tables().mutex);
    entry_->assign(bytes, bytes + n);
    position_ = n;
    return true;
}

// ---------------------------------------------------------------- DataFile

DataFile::~DataFile() = default;

std::unique_ptr<Data> DataFile::openData() {
    if (!isOpen_) {
        result_ = ContSrvResult_BadFile;
        return nullptr;
    }
    UINT32 n = getSize();
    position_ = 0;
    auto data = std::make_unique<Data>(openMode_, n);
    if (openMode_ == OpenMode_Write) return data;
    // getSize and readExactly lock separately, so another File can shorten the content in between;
    // that ends here as BadFormat.
    if (!readExactly(data->getPointer(), n)) {
        result_ = ContSrvResult_BadFormat;
        return nullptr;
    }
    return data;
}

// The data is freed on every path. It is stored in modes other than read, and then becomes the
// file's whole content, without the event header.
_ContSrvResult DataFile::closeData(std::unique_ptr<Data> data) {
    if (!data) return ContSrvResult_BadFile;
    if (openMode_ == OpenMode_Read) return ContSrvResult_Success;
    return replaceContent(data->getPointer(), data->getSize()) ? ContSrvResult_Success : ContSrvResult_BadFile;
}

// Stores the content just as closeData does.
_ContSrvResult DataFile::closeDataWithoutSync(std::unique_ptr<Data> data) { return closeData(std::move(data)); }

// ---------------------------------------------------------------- TextFile

TextFile::TextFile(char const* path, UINT32 /*mode*/) : File(path, 0xFFFFFFFFu, false) {}

TextFile::~TextFile() = default;

UINT32 TextFile::fgetc(char* /*buffer*/, UINT32 /*size*/) { return 0; }

} // namespace ContSrv_tollan
