#pragma once
// Whether the program can reach a display, decided before Qt starts (Qt
// aborts when its platform plug-in finds none), and which Qt platform to use.
// Pure given the environment and a probe that tries the connections.
#include <functional>
#include <optional>
#include <string>

namespace tollan_host {

struct HostDisplayEnvironment {
    std::optional<std::string> display;        // DISPLAY
    std::optional<std::string> waylandDisplay; // WAYLAND_DISPLAY
    std::optional<std::string> qpaPlatform;    // QT_QPA_PLATFORM
    std::optional<std::string> runtimeDir;     // XDG_RUNTIME_DIR
    std::string x11SocketDir = "/tmp/.X11-unix";
};

// Tries a connection; true when it was accepted.
struct HostDisplayProbe {
    std::function<bool(const std::string& path)> unixSocket;
    std::function<bool(const std::string& host, int port)> tcp;
};

struct HostDisplayResult {
    bool found = false;
    // The Qt platform to select ("xcb", "wayland"), or empty to leave Qt's
    // choice (QT_QPA_PLATFORM is set).
    std::string platform;
    // The line for the standard error when nothing was found.
    std::string message;
};

// Exit code of the program when no display is found.
inline constexpr int kHostNoDisplayExitCode = 2;

HostDisplayResult hostCheckDisplay(const HostDisplayEnvironment& environment, const HostDisplayProbe& probe);

// The process's environment, and a probe with real sockets (TCP with a short
// time-out).
HostDisplayEnvironment hostDisplayEnvironmentOfProcess();
HostDisplayProbe hostSystemDisplayProbe();

} // namespace tollan_host
