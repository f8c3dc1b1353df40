/*
 * Turns directory entries into elements of a wire list and reads such a list back. Encoding takes
 * the entry's status, derives a kind from the file type or the name's ending, and appends the
 * kind, the name and seven 32-bit values. It writes no end mark, so the list's builder must close
 * it with a 0. Decoding reads the same fields in the same order until that 0, so a change to one
 * side needs the same change in the other.
 */
#include "contents/server/FileList.h"

#include "contents/server/Utility.h"
#include "services/events/Convertor.h"
#include "services/events/UDebug.h"

#include <cctype>
#include <cstring>

#include <sys/stat.h>

namespace ContSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

namespace {

// The comparison is exact, so the extension must be spelled in the case that the flag names:
// ".Q0A" with true, ".wav" with false.
struct KindRow {
    UINT32 kind;
    char const* extension;
    bool upperCase; // the name's ending is compared upper-cased, else lower-cased
};

constexpr KindRow kindRows[] = {
    {1, ProjectExtension_All, true},         {2, ProjectExtension_Voice, true},
    {3, ProjectExtension_Waveform, true},    {4, ProjectExtension_Arpeggio, true},
    {5, ProjectExtension_Pattern, true},     {6, ProjectExtension_Song, true},
    {7, ProjectExtension_VoiceEditor, true}, {8, ProjectExtension_Wave, false},
    {9, ProjectExtension_Aiff, false},       {10, ProjectExtension_Smf, false},
};
static_assert(sizeof kindRows / sizeof kindRows[0] == 10, "ten file kinds by extension");

constexpr bool kindsInOrder() {
    for (UINT32 i = 0; i < sizeof kindRows / sizeof kindRows[0]; ++i)
        if (kindRows[i].kind != i + 1) return false;
    return true;
}
static_assert(kindsInOrder(), "row i is kind i + 1");

} // namespace

UINT32 fileKindOfName(char const* name) {
    if (!name) return FileKind_None;
    std::size_t n = std::strlen(name);
    // Without this check the unsigned n - 4 below would wrap around for a short name.
    if (n < 4) return FileKind_None;
    // The fifth byte stays 0 and ends the string for strcmp. "take.WAV" gives ".wav" in lower and
    // so kind 8, while "take.aiff" ends in "aiff" and matches nothing.
    char upper[5] = {}, lower[5] = {};
    for (int i = 0; i < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(name[n - 4 + i]);
        upper[i] = static_cast<char>(std::toupper(c));
        lower[i] = static_cast<char>(std::tolower(c));
    }
    for (auto const& row : kindRows)
        if (!std::strcmp(row.upperCase ? upper : lower, row.extension)) return row.kind;
    return FileKind_None;
}

_ContSrvResult encodeFileListElement(MemoryHolder& payload, std::string const& folder, char const* name) {
    if (!name) return ContSrvResult_OutOfRange;
    // The two are joined as they are, so the folder has to bring its own closing slash.
    std::string path = folder + name;
    struct stat status {};
    _ContSrvResult r = Utility_tollan::lstat(path.c_str(), &status);
    if (r != ContSrvResult_Success) return r;
    UINT32 kind = FileKind_None;
    if (S_ISDIR(status.st_mode))
        kind = FileKind_Directory;
    else if (S_ISLNK(status.st_mode))
        kind = FileKind_SymbolicLink;
    else if (S_ISREG(status.st_mode))
        kind = fileKindOfName(name);
    // Sockets, devices and files of unknown ending stop here, before the first write. A kind of 0
    // inside the list would be read as its end mark.
    if (kind == FileKind_None) return ContSrvResult_OutOfRange;

    Convertor::encode(payload, kind);
    Convertor::encode(payload, name, static_cast<UINT32>(std::strlen(name)));
    Convertor::encode(payload, static_cast<UINT32>(status.st_mode & 0777));
    Convertor::encode(payload, static_cast<UINT32>(status.st_uid));
    Convertor::encode(payload, static_cast<UINT32>(status.st_gid));
    Convertor::encode(payload, static_cast<UINT32>(static_cast<UINT64>(status.st_size) & 0xFFFFFFFFu));
    Convertor::encode(payload, static_cast<UINT32>(status.st_atime));
    Convertor::encode(payload, static_cast<UINT32>(status.st_mtime));
    Convertor::encode(payload, static_cast<UINT32>(status.st_ctime));
    return ContSrvResult_Success;
}

_ContSrvResult decodeFileList(MemoryHolder& reply, std::vector<_FileListElement>& list) {
    // Elements gather here first, so a reply that breaks off halfway leaves the caller's list as
    // it was.
    std::vector<_FileListElement> read;
    for (;;) {
        if (reply.getRestSize() < 4) {
            UDEBUG_LOCATION();
            UDebug::dumpError("decodeFileList:: list without its end mark. / elements [%u]\n",
                              static_cast<UINT32>(read.size()));
            return ContSrvResult_BadFile;
        }
        UINT32 kind = 0;
        Convertor::decode(reply, kind);
        if (kind == FileKind_None) break;
        _FileListElement e;
        e.kind = kind;
        // Seven 32-bit values follow the name: mode, two owners, size and three times. Checking
        // for all 28 bytes at once lets the decodes below go without checks of their own.
        if (!Convertor::decode(reply, e.name) || reply.getRestSize() < 7 * 4) {
            UDEBUG_LOCATION();
            UDebug::dumpError("decodeFileList:: element cut short. / element [%u]\n",
                              static_cast<UINT32>(read.size()));
            return ContSrvResult_BadFile;
        }
        UINT32 mode = 0, size = 0;
        Convertor::decode(reply, mode);
        e.mode = static_cast<UINT16>(mode & 0xFFFFu);
        Convertor::decode(reply, e.ownerUser);
        Convertor::decode(reply, e.ownerGroup);
        Convertor::decode(reply, size);
        e.size = static_cast<SINT64>(static_cast<SINT32>(size));
        Convertor::decode(reply, e.accessTime);
        Convertor::decode(reply, e.modificationTime);
        Convertor::decode(reply, e.changeTime);
        read.push_back(std::move(e));
    }
    list.insert(list.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return ContSrvResult_Success;
}

} // namespace ContSrv_tollan
