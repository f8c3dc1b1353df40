/*
 * Decides whether an X or Wayland server answers, and which Qt platform goes with it.
 * hostCheckDisplay works only on the environment values and the probe it is given: it turns the
 * values into a socket path or a host and port, and hands these to the probe's functions. The
 * process's own values and the real sockets come from the two functions at the end, so the
 * decision can also run on made-up ones. Nothing is kept between calls, and each socket is closed
 * as soon as its outcome is known.
 */
#include "platform/host/HostDisplayCheck.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace tollan_host {

namespace {

// An empty variable counts as unset, so code behind this check may dereference the optional and
// read its first character.
bool hostDisplaySet(const std::optional<std::string>& value) {
    return value.has_value() && !value->empty();
}

// "[host]:number[.screen]": true with the parts when it has that form.
bool hostParseXDisplay(const std::string& display, std::string* host, int* number) {
    // The last colon separates the number, so a host with colons of its own stays whole: "::1:0"
    // gives host "::1" and number 0.
    const auto colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    *host = display.substr(0, colon);
    std::string rest = display.substr(colon + 1);
    const auto dot = rest.find('.');
    if (dot != std::string::npos) rest.resize(dot);
    // Five digits at most keep value at 99999 or below, so the loop cannot overflow an int. For
    // "localhost:10.0" rest is "10" here and the number becomes 10.
    if (rest.empty() || rest.size() > 5) return false;
    int value = 0;
    for (char digit : rest) {
        if (digit < '0' || digit > '9') return false;
        value = value * 10 + (digit - '0');
    }
    *number = value;
    return true;
}

bool hostXReachable(const HostDisplayEnvironment& environment, const HostDisplayProbe& probe) {
    std::string host;
    int number = 0;
    if (!hostParseXDisplay(*environment.display, &host, &number)) return false;
    if (!host.empty() && host[0] == '/') return probe.unixSocket && probe.unixSocket(host); // a socket path
    if (host.empty() || host == "unix") {
        // The server listens on the socket file and on the abstract name of the same path.
        const std::string path = environment.x11SocketDir + "/X" + std::to_string(number);
        return probe.unixSocket && (probe.unixSocket(path) || probe.unixSocket("@" + path));
    }
    // Display n listens on TCP port 6000 + n, so display 10 is tried at 6010. 59535 is the largest
    // n that still gives a valid port, 65535.
    return number <= 59535 && probe.tcp && probe.tcp(host, 6000 + number);
}

bool hostWaylandReachable(const HostDisplayEnvironment& environment, const HostDisplayProbe& probe) {
    const std::string& name = *environment.waylandDisplay;
    std::string path;
    // An absolute name is the socket path itself and needs no runtime directory; a relative one
    // such as "wayland-0" is looked up in runtimeDir and counts as unreachable without it.
    if (name[0] == '/') {
        path = name;
    } else {
        if (!hostDisplaySet(environment.runtimeDir)) return false;
        path = *environment.runtimeDir + "/" + name;
    }
    return probe.unixSocket && probe.unixSocket(path);
}

bool hostConnectUnix(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminator must both fit in sun_path, as the copy below takes size() + 1
    // bytes.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    // "@path" names the abstract socket: a leading 0 byte, no terminator.
    const bool abstract = path[0] == '@';
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    socklen_t size = sizeof address;
    if (abstract) {
        address.sun_path[0] = '\0';
        // The length passed to connect is part of an abstract name. The 0 byte replaces the "@",
        // so "@/tmp/.X11-unix/X0" takes 18 bytes of sun_path; the size of the whole structure
        // would name a different socket.
        size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), size) == 0;
    ::close(fd);
    return connected;
}

bool hostConnectTcp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool connected = false;
    // Addresses are tried in the order getaddrinfo gives them until one accepts. The wait below
    // applies to each address, so a host with several silent ones takes a multiple of it.
    for (addrinfo* each = found; each != nullptr && !connected; each = each->ai_next) {
        const int fd = ::socket(each->ai_family, each->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, each->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, each->ai_addr, each->ai_addrlen) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd wait{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            // POLLOUT also wakes when the attempt has failed, so SO_ERROR is what tells a refused
            // connection from an established one. On a time-out poll returns 0, which counts as
            // not connected.
            connected = ::poll(&wait, 1, 2000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                        error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return connected;
}

std::optional<std::string> hostEnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

} // namespace

HostDisplayResult hostCheckDisplay(const HostDisplayEnvironment& environment, const HostDisplayProbe& probe) {
    HostDisplayResult result;
    // This comes before any probing: a chosen platform is taken as it is, and the empty platform
    // in the result leaves the variable to Qt.
    if (hostDisplaySet(environment.qpaPlatform)) {
        result.found = true; // the user chose the platform (offscreen among them)
        return result;
    }
    const bool x = hostDisplaySet(environment.display) && hostXReachable(environment, probe);
    const bool wayland = hostDisplaySet(environment.waylandDisplay) && hostWaylandReachable(environment, probe);
    if (x) {
        // Also when Wayland is there: the editor embeds foreign windows, which needs X.
        result.found = true;
        result.platform = "xcb";
    } else if (wayland) {
        result.found = true;
        result.platform = "wayland";
    } else {
        std::string detail;
        if (!hostDisplaySet(environment.display) && !hostDisplaySet(environment.waylandDisplay))
            detail = "DISPLAY and WAYLAND_DISPLAY are not set";
        else
            detail = "cannot connect to " +
                     (hostDisplaySet(environment.display) ? "DISPLAY=" + *environment.display : std::string()) +
                     (hostDisplaySet(environment.display) && hostDisplaySet(environment.waylandDisplay) ? " or " : "") +
                     (hostDisplaySet(environment.waylandDisplay) ? "WAYLAND_DISPLAY=" + *environment.waylandDisplay
                                                                 : std::string());
        result.message = "tollan-editor: no display found (" + detail +
                         "); set QT_QPA_PLATFORM=offscreen to run without one";
    }
    return result;
}

HostDisplayEnvironment hostDisplayEnvironmentOfProcess() {
    HostDisplayEnvironment environment;
    environment.display = hostEnvironmentValue("DISPLAY");
    environment.waylandDisplay = hostEnvironmentValue("WAYLAND_DISPLAY");
    environment.qpaPlatform = hostEnvironmentValue("QT_QPA_PLATFORM");
    environment.runtimeDir = hostEnvironmentValue("XDG_RUNTIME_DIR");
    return environment;
}

HostDisplayProbe hostSystemDisplayProbe() {
    return HostDisplayProbe{&hostConnectUnix, &hostConnectTcp};
}

} // namespace tollan_host
