/*
 * Keeps the FIFO transport's files inside one directory per user and checks a path before it is
 * followed, replaced or removed. prepare() has to succeed first: until it sets ready_, replaceLink
 * and resolveLink refuse to work, while the two remove methods rely on their own checks alone.
 * Peers are reached by name through a symbolic link, and resolveLink holds the shared rules for
 * following one; isLinkUsable only asks it for the answer, and openThroughLink goes on to open the
 * target. The checks by path use lstat, which looks at a link itself and not at what it points to.
 */
#include "services/events/FifoFolder.h"

#include "services/events/UDebug.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EvtSrv_tollan {

namespace {

bool ownedByUs(struct stat const& st) { return st.st_uid == geteuid(); }

} // namespace

std::string FifoFolder::defaultPath() {
    if (char const* dir = std::getenv("EVTSRV_FIFO_DIR"); dir && *dir) return dir;
    char buf[64];
    std::snprintf(buf, sizeof buf, "/tmp/evtsrv-%u", static_cast<unsigned>(geteuid()));
    return buf;
}

// Trailing slashes go, so "/run/ev//" becomes "/run/ev" and the paths built from it match the
// prefix test in resolveLink; a lone "/" stays.
FifoFolder::FifoFolder(std::string path) : path_(std::move(path)) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

bool FifoFolder::prepare() {
    // Cleared first, so a repeated call that fails leaves the folder unusable.
    ready_ = false;
    if (path_.empty() || path_[0] != '/') {
        UDEBUG_LOCATION();
        UDebug::dumpError("FIFO folder [%s] is not an absolute path.\n", path_.c_str());
        return false;
    }
    // An existing entry is accepted here; the checks below decide whether it will do.
    if (mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) {
        UDEBUG_LOCATION();
        UDebug::dumpError("can't create the FIFO folder [%s]: %s.\n", path_.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (lstat(path_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("FIFO folder [%s] is not a directory.\n", path_.c_str());
        return false;
    }
    // Any group or other permission bit is refused: 0750 & 077 leaves 050, while 0700 & 077 leaves
    // 0.
    if (!ownedByUs(st) || (st.st_mode & 077) != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("FIFO folder [%s] is not private (owner %u, mode %o).\n", path_.c_str(),
                          static_cast<unsigned>(st.st_uid), static_cast<unsigned>(st.st_mode & 07777));
        return false;
    }
    ready_ = true;
    return true;
}

bool FifoFolder::isValidName(char const* name) {
    if (!name || !*name) return false;
    size_t n = std::strlen(name);
    if (n > MaxPortNameLength) return false;
    if (std::strchr(name, '/')) return false;
    // Refuses two dots in any place, so "a..b" fails as well as "..".
    if (std::strstr(name, "..")) return false;
    return true;
}

// Process 4321 with number 0 gives "/4321-0.fifo" after the folder path.
std::string FifoFolder::managerFifo(SINT32 pid, SINT32 number) const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "/%d-%d.fifo", static_cast<int>(pid), static_cast<int>(number));
    return path_ + buf;
}

std::string FifoFolder::managerKey(SINT32 pid, SINT32 number) const {
    char buf[48];
    std::snprintf(buf, sizeof buf, "/%d-%d.key", static_cast<int>(pid), static_cast<int>(number));
    return path_ + buf;
}

bool FifoFolder::replaceLink(std::string const& link, std::string const& target) const {
    if (!ready_) return false;
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode) || !ownedByUs(st)) {
            UDEBUG_LOCATION();
            UDebug::dumpError("won't replace [%s]: not a link of ours.\n", link.c_str());
            return false;
        }
        // symlink does not overwrite, so the old link goes first; for a moment the name does not
        // exist.
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        UDEBUG_LOCATION();
        UDebug::dumpError("make symbolic link (%s) failed: %s.\n", link.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool FifoFolder::removeLink(std::string const& link) const {
    struct stat st {};
    if (lstat(link.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode) || !ownedByUs(st)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("won't remove [%s]: not a link of ours.\n", link.c_str());
        return false;
    }
    return unlink(link.c_str()) == 0;
}

bool FifoFolder::removeOwnFile(std::string const& file) const {
    struct stat st {};
    if (lstat(file.c_str(), &st) != 0) return false;
    if (!(S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode)) || !ownedByUs(st)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("won't remove [%s]: not a file of ours.\n", file.c_str());
        return false;
    }
    return unlink(file.c_str()) == 0;
}

bool FifoFolder::resolveLink(std::string const& link, mode_t type, std::string& target) const {
    if (!ready_) return false;
    struct stat st {};
    if (lstat(link.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode) || !ownedByUs(st)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("won't follow [%s]: not a link of ours.\n", link.c_str());
        return false;
    }
    char buf[PATH_MAX];
    // readlink adds no terminator, hence the byte kept free for it.
    ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0) return false;
    buf[n] = '\0';
    // The target must be a plain file name directly inside this folder.
    std::string prefix = path_ + "/";
    if (std::strncmp(buf, prefix.c_str(), prefix.size()) != 0) return false;
    // With the folder "/tmp/evtsrv-1000", the target "/tmp/evtsrv-1000/4321-0.fifo" leaves the
    // leaf "4321-0.fifo".
    char const* leaf = buf + prefix.size();
    if (!*leaf || std::strchr(leaf, '/') || std::strstr(leaf, "..")) return false;
    if (lstat(buf, &st) != 0) return false; // a dangling link counts as absent
    // st now describes the target; a target that is itself a link fails the type test.
    if ((st.st_mode & S_IFMT) != type || !ownedByUs(st)) return false;
    target = buf;
    return true;
}

bool FifoFolder::isLinkUsable(std::string const& link, mode_t type) const {
    std::string target;
    return resolveLink(link, type, target);
}

int FifoFolder::openThroughLink(std::string const& link, int flags, mode_t type) const {
    std::string target;
    if (!resolveLink(link, type, target)) return -1;
    int fd = open(target.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // The file may have changed between the check by path and the open, so the descriptor itself
    // is checked again.
    if (fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != type || !ownedByUs(st)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace EvtSrv_tollan
