#pragma once
// Project file extensions of the content server.
#include "contents/files/ContTypes.h"
#include "contents/server/FileList.h"

#include <array>
#include <string_view>

namespace ContSrv_tollan {

// Results of the project, load and sample requests that the content types do not name.
inline constexpr _ContSrvResult ProjectResult_SequencerFull = 28;
inline constexpr _ContSrvResult ProjectResult_NoWaveMemorySpace = 30;
inline constexpr _ContSrvResult ProjectResult_NoWaveformSlot = 32;
inline constexpr _ContSrvResult ProjectResult_MixingVoiceOverflow = 33;
inline constexpr _ContSrvResult ProjectResult_Busy = 38;
inline constexpr _ContSrvResult ProjectResult_NoDestination = 40;
inline constexpr _ContSrvResult ProjectResult_NoWaveMemory = 62;
inline constexpr _ContSrvResult ProjectResult_UserVoiceInPerformance = 65;
inline constexpr _ContSrvResult ProjectResult_KeybankLocked = 66;
inline constexpr _ContSrvResult ProjectResult_WaveformLocked = 67;

inline constexpr char ProjectExtension_KVAll[] = ".K7A";
inline constexpr char ProjectExtension_KVVoice[] = ".K7V";
inline constexpr char ProjectExtension_KVWaveform[] = ".K7W";
inline constexpr char ProjectExtension_KVArpeggio[] = ".K7G";
inline constexpr char ProjectExtension_KVPattern[] = ".K7P";
inline constexpr char ProjectExtension_KVSong[] = ".K7S";
inline constexpr char ProjectExtension_KVVoiceEditor[] = ".K7E";
inline constexpr char ProjectExtension_KVEditor[] = ".K9E";
inline constexpr char ProjectExtension_JQAll[] = ".J7A";

// The extensions whose files this server opens as projects.
inline constexpr std::array<std::string_view, 7> projectExtensions{
    ProjectExtension_All,      ProjectExtension_Voice,   ProjectExtension_Waveform,
    ProjectExtension_Arpeggio, ProjectExtension_Pattern, ProjectExtension_Song,
    ProjectExtension_VoiceEditor,
};

struct PairExtensionRow {
    std::string_view extension;
    std::string_view pair;
};
// An earlier sibling project and the second file beside it.
inline constexpr std::array<PairExtensionRow, 7> pairExtensions{{
    {".K7A", ".K8A"},
    {".K7V", ".K8V"},
    {".K7W", ".K8W"},
    {".K7G", ".K8G"},
    {".K7P", ".K8P"},
    {".K7S", ".K8S"},
    {".K7E", ".K8E"},
}};

} // namespace ContSrv_tollan
