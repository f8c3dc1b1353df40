#include "appservices/station/StationUtility.h"

#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>

namespace ContSrv_tollan {

namespace {
constexpr char UserDirectoryVariable[] = "NEBLA_QE_EDITOR_USER";
constexpr char DefaultUserDirectory[] = "/Users/kvd";
constexpr char CurrentContentsSubdirectory[] = "/contents/current/";
} // namespace

std::string getStationUserDirectory() {
    char const* set = std::getenv(UserDirectoryVariable);
    return set && *set ? std::string(set) : std::string(DefaultUserDirectory);
}

std::string getStationTemporaryDirectory() {
    return getStationUserDirectory() + CurrentContentsSubdirectory;
}

} // namespace ContSrv_tollan

namespace Utility_tollan {

int mkstemp(std::string& path) {
    std::string::size_type slash = path.rfind('/');
    std::string pattern = (slash == std::string::npos ? std::string() : path.substr(0, slash)) + "/XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd >= 0) path.assign(buffer.data());
    return fd;
}

} // namespace Utility_tollan
