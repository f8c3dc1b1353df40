#pragma once
// The private per-user folder that holds the FIFO transport's files: each
// manager's FIFO and key file, and the per-name links that point to them.
// Only this user may enter it (mode 0700, owner checked), and every link is
// checked before it is followed or removed.
#include "tollan_types.h"

#include <string>
#include <sys/types.h>

namespace EvtSrv_tollan {

class FifoFolder {
public:
    // Longest port name that may name a link.
    static constexpr UINT32 MaxPortNameLength = 128;

    // EVTSRV_FIFO_DIR when set, else "/tmp/evtsrv-<uid>".
    static std::string defaultPath();

    explicit FifoFolder(std::string path);

    // Creates the folder (0700) when missing; true when it exists as a real
    // directory owned by this user that nobody else may enter.
    bool prepare();
    bool isReady() const { return ready_; }
    std::string const& path() const { return path_; }

    // A name may become a file name: not empty, no '/', no "..", not too long.
    static bool isValidName(char const* name);

    std::string managerFifo(SINT32 pid, SINT32 number) const;
    std::string managerKey(SINT32 pid, SINT32 number) const;
    std::string portLink(char const* name) const { return path_ + "/" + name + ".fifo"; }
    std::string keyLink(char const* name) const { return path_ + "/" + name + ".key"; }

    // Replaces whatever link of ours is at `link` by a symbolic link to `target`.
    bool replaceLink(std::string const& link, std::string const& target) const;
    // Removes a symbolic link of ours; anything else is left alone.
    bool removeLink(std::string const& link) const;
    // Removes a FIFO or regular file of ours.
    bool removeOwnFile(std::string const& file) const;
    // Follows a link of ours to a file of ours inside the folder whose type
    // (S_IFIFO or S_IFREG) matches, and opens it; -1 when any check fails.
    int openThroughLink(std::string const& link, int flags, mode_t type) const;
    // The same checks without opening.
    bool isLinkUsable(std::string const& link, mode_t type) const;

private:
    bool resolveLink(std::string const& link, mode_t type, std::string& target) const;
    std::string path_;
    bool ready_ = false;
};

} // namespace EvtSrv_tollan
