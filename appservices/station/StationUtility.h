#pragma once
// Small helpers of the station: where its folders are, and unique temporary files.
#include <string>

namespace ContSrv_tollan {

// The station's user folder: NEBLA_QE_EDITOR_USER, or "/Users/kvd" when it is not set
// (or set to nothing).
std::string getStationUserDirectory();
// The current contents folder below it, with its trailing "/"; temporary files of the
// station's commands are made here.
std::string getStationTemporaryDirectory();

} // namespace ContSrv_tollan

namespace Utility_tollan {

// Makes and opens a unique file in the folder part of `path` (what stands in front of
// its last "/"; the root when there is no "/") from the pattern "<folder>/XXXXXX".
// On success `path` names the new file (mode 0600) and its descriptor is returned,
// opened close-on-exec so no other child inherits it; on failure -1, `path` unchanged.
int mkstemp(std::string& path);

} // namespace Utility_tollan
