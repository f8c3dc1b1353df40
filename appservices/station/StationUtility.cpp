/*
 * Builds the station's folder paths as strings, reading the environment again on every call, so
 * nothing is cached between calls.
 */
#include "appservices/station/StationUtility.h"

#include <cstdlib>


namespace ContSrv_tollan {

namespace {
constexpr char UserDirectoryVariable[] = "NEBLA_QE_EDITOR_USER";
constexpr char DefaultUserDirectory[] = "/Users/kvd";
constexpr char CurrentContentsSubdirectory[] = "/contents/current/";
} // namespace

std::string getStationUserDirectory() {
    char const* set = std::getenv(UserDirectoryVariable);
    // getenv gives null for an unset variable, so the pointer is tested before its first
    // character.
    return set && *set ? std::string(set) : std::string(DefaultUserDirectory);
}

std::string getStationTemporaryDirectory() {
    return getStationUserDirectory() + CurrentContentsSubdirectory;
}

} // namespace ContSrv_tollan
