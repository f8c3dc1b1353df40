/*
 * Tests how hostCheckDisplay turns a set of display variables into a verdict, a Qt platform name
 * and a message. The first two tests hand it a fake probe that answers from a fixed set of names
 * and notes each attempt, so they need no display and can also check what was tried. The last test
 * swaps in the system probe and a real Unix socket in a temporary folder.
 */
#include "platform/host/HostDisplayCheck.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTemporaryDir>

#include <cstring>
#include <set>

namespace {

using tollan_host::HostDisplayEnvironment;
using tollan_host::HostDisplayProbe;

struct DisplayCase {
    const char* name;
    HostDisplayEnvironment environment;
    bool found;
    // Empty both when no display is found and when the platform was already chosen, so `found` is
    // what tells those two apart.
    std::string platform;
};

// Sockets and TCP endpoints that accept, by name ("host:port" for TCP).
HostDisplayProbe fakeProbe(std::set<std::string> accepting, std::vector<std::string>* tried) {
    // Both lambdas copy the accepting set but keep only a pointer to `tried`, so the caller's
    // vector must outlive the probe.
    return HostDisplayProbe{
        [accepting, tried](const std::string& path) {
            // Noted before the answer is known, so refused attempts are listed too.
            tried->push_back(path);
            return accepting.count(path) != 0;
        },
        [accepting, tried](const std::string& host, int port) {
            tried->push_back(host + ":" + std::to_string(port));
            return accepting.count(host + ":" + std::to_string(port)) != 0;
        }};
}

// An unset variable is nullopt and differs from one set to an empty string. The default runtime
// folder matches the wayland-0 socket in the table below.
HostDisplayEnvironment environment(std::optional<std::string> display, std::optional<std::string> wayland,
                                   std::optional<std::string> qpa = std::nullopt,
                                   std::optional<std::string> runtime = "/run/user/1000") {
    HostDisplayEnvironment result;
    result.display = std::move(display);
    result.waylandDisplay = std::move(wayland);
    result.qpaPlatform = std::move(qpa);
    result.runtimeDir = std::move(runtime);
    return result;
}

TEST(HostDisplayCheck, TableOfEnvironments) {
    // Display 2 accepts only under its "@" name, so ":2" is found only if that name is tried as
    // well. "remote:6010" answers display 10 on that host, as 6000 + 10.
    const std::set<std::string> accepting = {"/tmp/.X11-unix/X0", "@/tmp/.X11-unix/X2", "/run/user/1000/wayland-0",
                                             "/tmp/sock-wl", "remote:6010"};
    const std::vector<DisplayCase> cases = {
        {"nothing set", environment(std::nullopt, std::nullopt), false, ""},
        {"empty values", environment("", "", ""), false, ""},
        {"X reachable", environment(":0", std::nullopt), true, "xcb"},
        {"X with screen", environment(":0.1", std::nullopt), true, "xcb"},
        {"X unix host", environment("unix:0", std::nullopt), true, "xcb"},
        {"X on the abstract socket", environment(":2", std::nullopt), true, "xcb"},
        {"X not running", environment(":1", std::nullopt), false, ""},
        {"X over TCP", environment("remote:10", std::nullopt), true, "xcb"},
        {"X over TCP unreachable", environment("other:10", std::nullopt), false, ""},
        {"malformed DISPLAY", environment("nonsense", std::nullopt), false, ""},
        {"malformed number", environment(":x", std::nullopt), false, ""},
        {"Wayland only", environment(std::nullopt, "wayland-0"), true, "wayland"},
        {"Wayland absolute path", environment(std::nullopt, "/tmp/sock-wl"), true, "wayland"},
        {"Wayland without runtime folder", environment(std::nullopt, "wayland-0", std::nullopt, std::nullopt), false,
         ""},
        {"Wayland not running", environment(std::nullopt, "wayland-9"), false, ""},
        {"both: X wins", environment(":0", "wayland-0"), true, "xcb"},
        {"both, X unreachable: Wayland", environment(":1", "wayland-0"), true, "wayland"},
        {"both unreachable", environment(":1", "wayland-9"), false, ""},
        {"platform chosen counts", environment(std::nullopt, std::nullopt, "offscreen"), true, ""},
        {"platform chosen over X", environment(":0", std::nullopt, "offscreen"), true, ""},
    };
    for (const DisplayCase& each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh list for each row, or attempts from earlier rows would break the check for no
        // probing.
        std::vector<std::string> tried;
        const auto result = tollan_host::hostCheckDisplay(each.environment, fakeProbe(accepting, &tried));
        EXPECT_EQ(result.found, each.found);
        EXPECT_EQ(result.platform, each.platform);
        if (each.found) {
            EXPECT_TRUE(result.message.empty());
        } else {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            EXPECT_EQ(result.message.rfind("tollan-editor: no display found", 0), 0u) << result.message;
            EXPECT_EQ(result.message.find('\n'), std::string::npos);
        }
        // An empty platform counts as not chosen: the "empty values" row expects no display.
        if (each.environment.qpaPlatform && !each.environment.qpaPlatform->empty()) {
            EXPECT_TRUE(tried.empty()); // nothing is probed when the platform is chosen
        }
    }
}

TEST(HostDisplayCheck, TcpPortFollowsTheDisplayNumber) {
    std::vector<std::string> tried;
    // Nothing accepts, yet the whole list must equal one entry, so an extra attempt at a socket
    // path would fail too. The port is 6000 + 3; the screen after the dot adds nothing.
    tollan_host::hostCheckDisplay(environment("somehost:3.0", std::nullopt), fakeProbe({}, &tried));
    EXPECT_EQ(tried, std::vector<std::string>{"somehost:6003"});
}

TEST(HostDisplayCheck, RealProbeConnectsToAListeningSocket) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/X5";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the copy below also writes the terminating null.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening is enough: a connection completes from the backlog, so the test never has to
    // accept.
    ASSERT_EQ(::listen(listener, 4), 0);

    // Wayland and the platform stay unset, so only the X socket can make the check succeed.
    HostDisplayEnvironment env = environment(":5", std::nullopt);
    env.x11SocketDir = dir.path().toStdString();
    const auto probe = tollan_host::hostSystemDisplayProbe();
    EXPECT_TRUE(tollan_host::hostCheckDisplay(env, probe).found);
    env.display = ":6"; // no such socket
    EXPECT_FALSE(tollan_host::hostCheckDisplay(env, probe).found);
    ::close(listener);
}

} // namespace
