/*
 * Translates between content types, their three-letter codes, the four-letter chunk identifiers
 * built from those codes, and system error numbers. One table of types and codes drives the
 * lookups, and the identifiers are derived from it at compile time under the same index. The
 * returned strings have static storage, so callers may keep the pointers.
 */
#include "contents/files/ContTypes.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace ContSrv_tollan {

namespace {

// The fourth character is the terminating NUL, which lets contentTypeCode return the array as a
// string.
struct TypeCode {
    _ContType type;
    char code[4];
};

// The void type, the preset types and the initial multi have no row, so looking them up gives an
// empty string.
constexpr TypeCode typeCodes[] = {
    {ContType_Multi, "MLT"},        {ContType_Master, "MST"},        {ContType_Performance, "PFM"},
    {ContType_Voice, "VCE"},        {ContType_Waveform, "WFM"},      {ContType_Arpeggio, "ARP"},
    {ContType_Pattern, "PTN"},      {ContType_Song, "SNG"},          {ContType_System, "SYS"},
    {ContType_Favorite, "FVT"},     {ContType_SongChain, "SCH"},     {ContType_PatternChain, "PCH"},
    {ContType_PatternMulti, "PMT"}, {ContType_SongMulti, "SMT"},     {ContType_WaveImage, "WIM"},
    {_ContType(23), "MLM"},         {_ContType(24), "ARM"},          {_ContType(25), "VCM"},
    {_ContType(26), "SYM"},         {_ContType(27), "EDT"},          {_ContType(28), "MTM"},
    {_ContType(29), "MLV"},         {_ContType(30), "ARV"},          {_ContType(31), "VCV"},
    {_ContType(32), "MAM"},         {_ContType(33), "AIM"},          {_ContType(34), "ASM"},
    {_ContType(35), "EBM"},         {_ContType(36), "AMM"},          {_ContType(37), "FDT"},
};
constexpr std::size_t typeCodeCount = sizeof typeCodes / sizeof typeCodes[0];
static_assert(typeCodeCount == 30, "fifteen content types and fifteen model-data types carry a code");

struct ChunkIds {
    char entry[5];
    char data[5];
};

// Builds both identifiers of a row, for example "EVCE" and "DVCE" from "VCE". Value-initialisation
// supplies the closing NUL.
constexpr std::array<ChunkIds, typeCodeCount> makeChunkIds() {
    std::array<ChunkIds, typeCodeCount> ids{};
    for (std::size_t i = 0; i < typeCodeCount; ++i) {
        ids[i].entry[0] = 'E';
        ids[i].data[0] = 'D';
        for (int c = 0; c < 3; ++c) {
            ids[i].entry[c + 1] = typeCodes[i].code[c];
            ids[i].data[c + 1] = typeCodes[i].code[c];
        }
    }
    return ids;
}
constexpr auto chunkIds = makeChunkIds();

int indexOf(_ContType type) {
    for (std::size_t i = 0; i < typeCodeCount; ++i)
        if (typeCodes[i].type == type) return static_cast<int>(i);
    return -1;
}

struct ErrorMap {
    int error;
    _ContSrvResult result;
};

// Several errors may share a result: EEXIST and ENOTEMPTY both give ContSrvResult_Exists.
constexpr ErrorMap errorMap[] = {
    {EIO, ContSrvResult_IoError},        {ENOSPC, ContSrvResult_NoSpace},      {EROFS, ContSrvResult_ReadOnly},
    {ENOENT, ContSrvResult_NoEntry},     {ENOTDIR, ContSrvResult_NotDirectory}, {EISDIR, ContSrvResult_IsDirectory},
    {EEXIST, ContSrvResult_Exists},      {ENOTEMPTY, ContSrvResult_Exists},    {EPERM, ContSrvResult_Permission},
    {EACCES, ContSrvResult_Permission},  {ENAMETOOLONG, ContSrvResult_NameTooLong}, {EBADF, ContSrvResult_BadFile},
    {EINVAL, ContSrvResult_BadFile},
};

} // namespace

_ContSrvResult resultFromSystemError(int error) {
    for (auto const& row : errorMap)
        if (row.error == error) return row.result;
    // Zero differs from ContSrvResult_Success, which is 1, so an unmapped error cannot pass for
    // success.
    return 0;
}

// Compares four characters and needs no NUL after them. A shorter string stops at its own NUL,
// since the comparisons run left to right. "EWIM" and "DWIM" give the same type.
_ContType contentTypeFromChunkId(char const* chunkId) {
    if (!chunkId || (chunkId[0] != 'D' && chunkId[0] != 'E')) return ContType_Void;
    for (auto const& row : typeCodes)
        if (chunkId[1] == row.code[0] && chunkId[1] && chunkId[2] == row.code[1] && chunkId[2] &&
            chunkId[3] == row.code[2])
            return row.type;
    return ContType_Void;
}

char const* entryChunkIdOf(_ContType type) {
    int i = indexOf(type);
    // The index is valid for chunkIds too, because both tables run in the same order.
    return i < 0 ? "" : chunkIds[i].entry;
}

char const* dataChunkIdOf(_ContType type) {
    int i = indexOf(type);
    return i < 0 ? "" : chunkIds[i].data;
}

char const* contentTypeCode(_ContType type) {
    int i = indexOf(type);
    return i < 0 ? "" : typeCodes[i].code;
}

bool isSafeFileName(std::string const& name) {
    // "." and ".." would name the directory itself or its parent, and a slash would make more than
    // one component. The dots count only as whole names: "..a" passes, "a/b" does not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace ContSrv_tollan
