#pragma once
// File-system helpers of the content server and its clients: each answers a content
// result instead of a system error number, and leaves the error number at 0.
#include "contents/files/ContTypes.h"

#include <dirent.h>
#include <sys/stat.h>

#include <functional>
#include <string>

namespace Utility_tollan {

using ContSrv_tollan::_ContSrvResult;

// Defaults of the operations, used when the error number maps to nothing.
inline constexpr _ContSrvResult DefaultResult_Rename = 46;
inline constexpr _ContSrvResult DefaultResult_Open = 41;
inline constexpr _ContSrvResult DefaultResult_CloseDirectory = 38;
inline constexpr _ContSrvResult DefaultResult_Write = 44;
inline constexpr _ContSrvResult DefaultResult_Remove = 45;
inline constexpr _ContSrvResult DefaultResult_Status = 51;

// Block size of a copy.
inline constexpr unsigned CopyBlockSize = 4096;

// The result for the calling thread's error number (or the default); clears it.
_ContSrvResult getError(_ContSrvResult defaultResult);

_ContSrvResult rename(char const* oldPath, char const* newPath);
DIR* opendir(char const* path, _ContSrvResult& result);
_ContSrvResult closedir(DIR* directory);
// Stops at the first read or write failure; the destination then holds what was
// copied so far. onBlock, when given, hears the byte count of every block written.
_ContSrvResult copy(char const* source, char const* destination,
                    std::function<void(unsigned)> const& onBlock = {});
_ContSrvResult remove(char const* path);
_ContSrvResult lstat(char const* path, struct stat* buffer);
// Follows links.
_ContSrvResult stat(char const* path, struct stat* buffer);

// Makes and opens a unique file in the folder part of `path` (what stands in front of
// its last "/"; the root when there is no "/") from the pattern "<folder>/XXXXXX".
// On success `path` names the new file (mode 0600) and its descriptor is returned,
// opened close-on-exec so no child inherits it; on failure -1, `path` unchanged.
int mkstemp(std::string& path);

// The path without one trailing "/".
std::string withoutTrailingSlash(char const* path);

// The path made of its components, "." and empty ones dropped and ".." applied ("/"
// for the root); false when ".." climbs above the root.
bool normalisePath(std::string const& path, std::string& out);

} // namespace Utility_tollan
