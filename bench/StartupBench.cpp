// The editor's start as a user waits for it: the host program started with MIDI
// off, until it says its main window was first painted (the line it prints when
// TOLLAN_STARTUP_LINES asks for it), against a minimal Qt
// Widgets program that shows and paints one QMainWindow of the editor's size the
// same way, both started by turns in the same run (wall time: a start is several
// processes' threads, the disk and the loader). Offscreen, or on the platform
// this program's QT_QPA_PLATFORM names (xcb: under the X server of DISPLAY).
// Each program's resident memory is read from /proc once its window is painted,
// and the editor's again once it has settled (what it decodes ahead after the
// paint done), outside the timing.
// Counters: "ratio" (editor / minimal window), "editor_ms", "window_ms",
// "editor_rss_mb", "editor_settled_rss_mb", "window_rss_mb" (medians over the
// iterations), "window_width", "window_height" (the editor's, which the minimal
// window takes).
#include "platform/siminstrument/testing/SimProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using tollan_sim_testing::PrivateFolder;
using tollan_sim_testing::SimProgram;

std::string startupBesideThisProgram(char const* name) {
    std::error_code failed;
    std::filesystem::path const self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string(name) : (self.parent_path() / name).string();
}

// VmRSS of the process in MB; 0 when it cannot be read.
double startupResidentMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// The platform both programs run on.
std::string startupPlatform() {
    char const* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && *platform ? platform : "offscreen";
}

struct StartupResult {
    bool shown = false;
    // The window's size, from the line before the first-paint line.
    int width = 0;
    int height = 0;
    double seconds = 0;
    double residentMegabytes = 0;
    double settledMegabytes = 0;
    std::string errors;
};

// One start: from the spawn to the program's line saying its window was first painted.
// The program is ended afterwards, outside the timing.
StartupResult startupRun(std::string const& program, std::string const& shownLine, PrivateFolder const& config,
                         PrivateFolder const& data, std::vector<std::string> const& arguments = {}) {
    StartupResult result;
    std::string error;
    auto const begin = std::chrono::steady_clock::now();
    auto process = SimProgram::start({program,
                                      arguments,
                                      {"QT_QPA_PLATFORM=" + startupPlatform(), "TOLLAN_MIDI_SYSTEM=off", "TOLLAN_STARTUP_LINES=1",
                                       "XDG_CONFIG_HOME=" + config.path().string(),
                                       "XDG_DATA_HOME=" + data.path().string()}},
                                     error);
    if (!process) {
        result.errors = error;
        return result;
    }
    result.shown = process
                       ->waitForLine([&shownLine](std::string const& line) { return line == shownLine; },
                                     std::chrono::seconds(120))
                       .has_value();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    result.residentMegabytes = startupResidentMegabytes(process->pid());
    for (std::string const& line : process->lines())
        if (line.rfind(shownLine + " at ", 0) == 0)
            std::sscanf(line.c_str() + shownLine.size() + 4, "%dx%d", &result.width, &result.height);
    // Settled: a second of readings within 0.2 MB of each other (15 s at most).
    std::vector<double> readings{result.residentMegabytes};
    for (int i = 0; i < 75 && result.shown; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        readings.push_back(startupResidentMegabytes(process->pid()));
        if (readings.size() < 6) continue;
        auto const last = readings.end() - 6;
        auto const [low, high] = std::minmax_element(last, readings.end());
        if (*high - *low < 0.2) break;
    }
    result.settledMegabytes = readings.back();
    if (!result.shown) result.errors = process->errors();
    process->terminate(std::chrono::seconds(60));
    return result;
}

double startupMedian(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    std::size_t const middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void EditorStartToFirstPaint(benchmark::State& state) {
    std::string const editor = startupBesideThisProgram("tollan-editor");
    std::string const window = startupBesideThisProgram("bench_minimal_window");
    PrivateFolder editorConfig("tollan-startup-config"), editorData("tollan-startup-data");
    PrivateFolder windowConfig("tollan-startup-window-config"), windowData("tollan-startup-window-data");
    if (!editorConfig.ok() || !editorData.ok() || !windowConfig.ok() || !windowData.ok()) {
        state.SkipWithError("no private folders");
        return;
    }
    // Untimed first starts: the editor's first start writes the user folder, and
    // both programs' files come into the page cache, as on a user's machine. The
    // editor's tells the size the minimal window takes.
    StartupResult const firstEditor = startupRun(editor, "tollan-editor: first paint", editorConfig, editorData);
    if (!firstEditor.shown || firstEditor.width <= 0 || firstEditor.height <= 0) {
        state.SkipWithError(("the editor showed no window or no size: " + firstEditor.errors).c_str());
        return;
    }
    std::vector<std::string> const windowArguments{"--size=" + std::to_string(firstEditor.width) + "x" +
                                                   std::to_string(firstEditor.height)};
    StartupResult const firstWindow =
        startupRun(window, "minimal window: first paint", windowConfig, windowData, windowArguments);
    if (!firstWindow.shown || firstWindow.width != firstEditor.width || firstWindow.height != firstEditor.height) {
        state.SkipWithError(("the minimal window was not shown at the editor's size: " + firstWindow.errors).c_str());
        return;
    }
    std::vector<double> editorSeconds, windowSeconds, editorMegabytes, editorSettledMegabytes, windowMegabytes;
    double editorTotal = 0, windowTotal = 0;
    for (auto _ : state) {
        StartupResult const baseline =
            startupRun(window, "minimal window: first paint", windowConfig, windowData, windowArguments);
        StartupResult const subject = startupRun(editor, "tollan-editor: first paint", editorConfig, editorData);
        if (!baseline.shown || !subject.shown) {
            state.SkipWithError((baseline.shown ? "the editor showed no window: " + subject.errors
                                                : "the minimal window was not shown: " + baseline.errors)
                                    .c_str());
            return;
        }
        state.SetIterationTime(subject.seconds);
        editorTotal += subject.seconds;
        windowTotal += baseline.seconds;
        editorSeconds.push_back(subject.seconds);
        windowSeconds.push_back(baseline.seconds);
        editorMegabytes.push_back(subject.residentMegabytes);
        editorSettledMegabytes.push_back(subject.settledMegabytes);
        windowMegabytes.push_back(baseline.residentMegabytes);
    }
    state.counters["ratio"] = windowTotal > 0 ? editorTotal / windowTotal : 0.0;
    state.counters["editor_ms"] = startupMedian(editorSeconds) * 1e3;
    state.counters["window_ms"] = startupMedian(windowSeconds) * 1e3;
    state.counters["editor_rss_mb"] = startupMedian(editorMegabytes);
    state.counters["editor_settled_rss_mb"] = startupMedian(editorSettledMegabytes);
    state.counters["window_rss_mb"] = startupMedian(windowMegabytes);
    state.counters["window_width"] = firstEditor.width;
    state.counters["window_height"] = firstEditor.height;
}
// Manual time: the iteration's time is the editor's start alone.
BENCHMARK(EditorStartToFirstPaint)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace
