#pragma once
// The vocabulary shared by the content files and the content server: content type
// numbers with their three-letter container codes, open modes, the content record
// and the result codes of every content operation.
#include "tollan_types.h"

#include <string>
#include <vector>

namespace ContSrv_tollan {

enum _ContType : UINT32 {
    ContType_Void = 0,
    ContType_Multi = 1,
    ContType_Master = 2,
    ContType_Performance = 3,
    ContType_Voice = 4,
    ContType_Waveform = 5,
    ContType_Arpeggio = 6,
    ContType_Pattern = 7,
    ContType_Song = 8,
    ContType_PresetWaveform = 9,
    ContType_PresetArpeggio = 10,
    ContType_PresetSong = 11,
    ContType_PresetPattern = 12,
    ContType_System = 13,
    ContType_Favorite = 14,
    ContType_SongChain = 15,
    ContType_PatternChain = 16,
    ContType_PatternMulti = 17,
    ContType_SongMulti = 18,
    ContType_WaveImage = 19,
    ContType_PresetSongMulti = 20,
    ContType_PresetMulti = 21,
    ContType_InitialMulti = 22,
    ContType_ModelFirst = 23,
    ContType_ModelLast = 37,
};

inline constexpr bool isModelDataType(_ContType t) { return t >= ContType_ModelFirst && t <= ContType_ModelLast; }

inline constexpr UINT32 OpenMode_Read = 0;
inline constexpr UINT32 OpenMode_ReadWrite = 1;
inline constexpr UINT32 OpenMode_Write = 2;

using _ContSrvResult = UINT32;

inline constexpr _ContSrvResult ContSrvResult_Success = 1;
inline constexpr _ContSrvResult ContSrvResult_NotAvailable = 2;
inline constexpr _ContSrvResult ContSrvResult_OutOfRange = 15;
inline constexpr _ContSrvResult ContSrvResult_UnusedRecord = 27;
inline constexpr _ContSrvResult ContSrvResult_KeybankOverflow = 31;
inline constexpr _ContSrvResult ContSrvResult_NoSampleVoice = 34;
inline constexpr _ContSrvResult ContSrvResult_BadFormat = 35;
inline constexpr _ContSrvResult ContSrvResult_NoModel = 39;
inline constexpr _ContSrvResult ContSrvResult_NotRegistered = 41;
inline constexpr _ContSrvResult ContSrvResult_ShortRead = 42;
inline constexpr _ContSrvResult ContSrvResult_SeekFailed = 43;
inline constexpr _ContSrvResult ContSrvResult_WriteRefused = 44;
inline constexpr _ContSrvResult ContSrvResult_IoError = 52;
inline constexpr _ContSrvResult ContSrvResult_NoSpace = 53;
inline constexpr _ContSrvResult ContSrvResult_ReadOnly = 54;
inline constexpr _ContSrvResult ContSrvResult_NoEntry = 55;
inline constexpr _ContSrvResult ContSrvResult_NotDirectory = 56;
inline constexpr _ContSrvResult ContSrvResult_IsDirectory = 57;
inline constexpr _ContSrvResult ContSrvResult_Exists = 58;
inline constexpr _ContSrvResult ContSrvResult_Permission = 59;
inline constexpr _ContSrvResult ContSrvResult_NameTooLong = 60;
inline constexpr _ContSrvResult ContSrvResult_BadFile = 61;

// Result for a system error number; 0 when the number maps to nothing.
_ContSrvResult resultFromSystemError(int error);

inline constexpr UINT32 ContentNumber_Void = 0xFFFFFFFFu;
inline constexpr UINT32 ContentNumber_All = 0xFFFFFFFEu;
inline constexpr UINT32 ContentNumber_Unused = 0xFFFFFFFDu;
inline constexpr UINT32 ContentNumber_Bank1 = 0xFFFFFFFCu;
inline constexpr UINT32 ContentNumber_Bank2 = 0xFFFFFFFBu;
inline constexpr UINT32 ContentNumber_Bank3 = 0xFFFFFFFAu;
inline constexpr UINT32 ContentNumber_BankDrum = 0xFFFFFFF9u;
inline constexpr UINT32 ContentNumber_Temporary = 0x00FFFFFFu;
inline constexpr UINT32 ContentNumber_DummyWaveform = 0;

struct _ContentInfo {
    UINT32 contentNumber = 0;
    std::string contentName;
    std::string fileName;
    UINT32 favoriteFlag = 0;
    std::vector<std::string> relatedFiles;
};

// Chunk identifiers of the container: "E"/"D" followed by the type's code.
_ContType contentTypeFromChunkId(char const* chunkId);
char const* entryChunkIdOf(_ContType type); // "" for a type without a code
char const* dataChunkIdOf(_ContType type);
char const* contentTypeCode(_ContType type); // three letters, "" without a code

// A name that may be used as one path component inside a content directory.
bool isSafeFileName(std::string const& name);

} // namespace ContSrv_tollan
