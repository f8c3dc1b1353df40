#pragma once
// The file-list wire form: one element per listed entry (kind, name, permissions,
// owner, size, times), closed by a 32-bit 0. The server writes it, the storage
// client reads it back.
#include "contents/files/ContTypes.h"

#include <string>
#include <vector>

namespace EvtSrv_tollan {
class MemoryHolder;
}

namespace ContSrv_tollan {

inline constexpr char ProjectExtension_All[] = ".Q0A";
inline constexpr char ProjectExtension_Voice[] = ".Q0V";
inline constexpr char ProjectExtension_Waveform[] = ".Q0W";
inline constexpr char ProjectExtension_Arpeggio[] = ".Q0G";
inline constexpr char ProjectExtension_Pattern[] = ".Q0P";
inline constexpr char ProjectExtension_Song[] = ".Q0S";
inline constexpr char ProjectExtension_VoiceEditor[] = ".Q0E";
inline constexpr char ProjectExtension_Wave[] = ".wav";
inline constexpr char ProjectExtension_Aiff[] = ".aif";
inline constexpr char ProjectExtension_Smf[] = ".mid";

inline constexpr UINT32 FileKind_None = 0; // also the end mark of a list
inline constexpr UINT32 FileKind_Directory = 11;
inline constexpr UINT32 FileKind_SymbolicLink = 12;

struct _FileListElement {
    std::string name;
    UINT32 kind = FileKind_None;
    UINT16 mode = 0;
    UINT32 ownerUser = 0;
    UINT32 ownerGroup = 0;
    SINT64 size = 0;
    UINT32 accessTime = 0;
    UINT32 modificationTime = 0;
    UINT32 changeTime = 0;
};

// Kind 1 to 10 of a regular file by the last four characters of its name, letter
// case ignored; 0 when none matches (and for names shorter than four characters).
UINT32 fileKindOfName(char const* name);

// Appends the element of folder + name (links not followed): 1; the status failure
// when the entry cannot be read; 15 for an entry of no listed kind. Nothing is
// written unless the answer is 1.
_ContSrvResult encodeFileListElement(EvtSrv_tollan::MemoryHolder& payload, std::string const& folder,
                                     char const* name);

// Reads elements from the holder's current offset up to the end mark and appends
// them to the list. A reply cut short answers 61 and leaves the list unchanged.
_ContSrvResult decodeFileList(EvtSrv_tollan::MemoryHolder& reply, std::vector<_FileListElement>& list);

} // namespace ContSrv_tollan
