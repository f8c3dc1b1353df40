/*
 * Wraps the C library's file calls so that a caller gets a content result in place of errno. On
 * failure, the operations that answer a result call getError, which looks errno up in one table
 * and falls back on the operation's own default. remove, lstat and stat first drop a trailing
 * slash, and copy streams one file into another in fixed blocks. normalisePath works on the text
 * alone, while mkstemp returns a descriptor. No state is kept apart from the thread's errno.
 */
#include "contents/server/Utility.h"

#include <vector>

#include "services/events/UDebug.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace Utility_tollan {

namespace {

struct ErrorRow {
    int error;
    _ContSrvResult result;
};

// Each errno stands here once, so the order of the rows does not matter. Several share a result:
// EPERM and EACCES both give 59.
constexpr ErrorRow errorRows[] = {
    {EPERM, 59},     {EACCES, 59},  {ENOENT, 55}, {EIO, 52},    {EBADF, 61}, {EINVAL, 61},       {EEXIST, 58},
    {ENOTEMPTY, 58}, {ENOTDIR, 56}, {EISDIR, 57}, {ENOSPC, 53}, {EROFS, 54}, {ENAMETOOLONG, 60},
};
static_assert(sizeof errorRows / sizeof errorRows[0] == 13, "thirteen mapped error numbers");

struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, CloseFile>;

} // namespace

// Must run before another call can change errno. ENOSPC gives 53 whatever the default is; an errno
// without a row gives the default, which is 46 after a failed rename.
_ContSrvResult getError(_ContSrvResult defaultResult) {
    _ContSrvResult result = defaultResult;
    for (auto const& row : errorRows) {
        if (row.error == errno) {
            result = row.result;
            break;
        }
    }
    errno = 0;
    return result;
}

std::string withoutTrailingSlash(char const* path) {
    std::string p = path ? path : "";
    if (!p.empty() && p.back() == '/') p.pop_back();
    return p;
}

_ContSrvResult rename(char const* oldPath, char const* newPath) {
    if (::rename(oldPath, newPath) == 0) return ContSrv_tollan::ContSrvResult_Success;
    return getError(DefaultResult_Rename);
}

DIR* opendir(char const* path, _ContSrvResult& result) {
    DIR* directory = ::opendir(path);
    if (!directory) result = getError(DefaultResult_Open);
    return directory;
}

_ContSrvResult closedir(DIR* directory) {
    if (directory && ::closedir(directory) == 0) return ContSrv_tollan::ContSrvResult_Success;
    // A null directory has set no errno, so EBADF is put in to give 61 rather than the default.
    if (!directory) errno = EBADF;
    return getError(DefaultResult_CloseDirectory);
}

_ContSrvResult copy(char const* source, char const* destination,
                    std::function<void(unsigned)> const& onBlock) {
    FileHandle in(std::fopen(source, "rb"));
    if (!in) return getError(DefaultResult_Open);
    FileHandle out(std::fopen(destination, "wb"));
    if (!out) return getError(DefaultResult_Open);
    unsigned char block[CopyBlockSize];
    _ContSrvResult result = ContSrv_tollan::ContSrvResult_Success;
    while (true) {
        std::size_t got = std::fread(block, 1, sizeof block, in.get());
        if (got == 0) {
            // Either the end or a read failure; a failure must not be read again.
            if (std::ferror(in.get())) {
                UDEBUG_LOCATION();
                UDebug::dumpError("Utility_tollan::copy:: can't read [%s].\n", source);
                result = getError(DefaultResult_Write);
            }
            break;
        }
        if (onBlock) onBlock(static_cast<unsigned>(got));
        if (std::fwrite(block, 1, got, out.get()) < got) {
            UDEBUG_LOCATION();
            UDebug::dumpError("Utility_tollan::copy:: can't write [%s].\n", destination);
            result = getError(DefaultResult_Write);
            break;
        }
    }
    in.reset();
    // Buffered bytes may reach the file only at this close, so a full disk can show up here first.
    // release keeps the handle from closing the file a second time, and the result of an earlier
    // failure is kept.
    if (std::fclose(out.release()) != 0 && result == ContSrv_tollan::ContSrvResult_Success)
        result = getError(DefaultResult_Write);
    ::sync();
    return result;
}

_ContSrvResult remove(char const* path) {
    std::string p = withoutTrailingSlash(path);
    if (::remove(p.c_str()) == 0) {
        // Removing a folder tries unlink first, which leaves its error behind.
        errno = 0;
        return ContSrv_tollan::ContSrvResult_Success;
    }
    return getError(DefaultResult_Remove);
}

_ContSrvResult lstat(char const* path, struct stat* buffer) {
    // With a trailing slash the system would follow a link to a folder; without it the link itself
    // is described.
    std::string p = withoutTrailingSlash(path);
    if (::lstat(p.c_str(), buffer) == 0) return ContSrv_tollan::ContSrvResult_Success;
    return getError(DefaultResult_Status);
}

_ContSrvResult stat(char const* path, struct stat* buffer) {
    std::string p = withoutTrailingSlash(path);
    if (::stat(p.c_str(), buffer) == 0) return ContSrv_tollan::ContSrvResult_Success;
    return getError(DefaultResult_Status);
}

// A path made of its components, "." and empty ones dropped and ".." applied; false
// when ".." climbs above the root.
bool normalisePath(std::string const& path, std::string& out) {
    // For "/a/./b//../c" the parts grow to a, b, shrink to a at "..", and end as a, c, giving
    // "/a/c". Links are not looked up, and a relative "a/b" comes out as "/a/b".
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    out.clear();
    for (auto const& part : parts) {
        out += '/';
        out += part;
    }
    if (out.empty()) out.assign(1, '/');
    return true;
}

int mkstemp(std::string& path) {
    std::string::size_type slash = path.rfind('/');
    std::string pattern = (slash == std::string::npos ? std::string() : path.substr(0, slash)) + "/XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd >= 0) path.assign(buffer.data());
    return fd;
}

} // namespace Utility_tollan
