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
