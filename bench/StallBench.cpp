// The event loop's longest stall in each of a user's first actions on the real
// window (offscreen, MIDI off): the edit screen, the first page of each kind,
// the first list pop-up, the first Open (with MIDI off a load only: no
// port offers a synchronisation), a mode switch, a later Open of the same session back
// in multi mode, the Open of another session ("open-other": every part's voice,
// the effects and the user voices' names changed) and of the same session again
// ("open-same"), as the driver program (bench/stall) takes them after the first
// paint. Baseline: one 60 Hz frame.
// Counters: "<action>_frames", the longest stall over 16.7 ms (median over the
// runs); "worst_frames", the largest of them; "<action>_cpu_frames", the
// user-interface thread's longest processor time between two beats, which
// other programs on the same core do not lengthen. Goal: none above 3 frames.
#include "platform/siminstrument/testing/SimProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using tollan_sim_testing::PrivateFolder;
using tollan_sim_testing::SimProgram;

constexpr double kFrameMs = 1000.0 / 60.0;

std::string stallBesideThisProgram(char const* name) {
    std::error_code failed;
    std::filesystem::path const self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string(name) : (self.parent_path() / name).string();
}

// One run of the driver: the stall of each action in milliseconds; empty with
// the reason in *error when it did not finish.
std::map<std::string, double> stallRun(PrivateFolder const& config, PrivateFolder const& data, std::string* error) {
    std::map<std::string, double> stalls;
    auto process = SimProgram::start({stallBesideThisProgram("bench_stall_driver"),
                                      {},
                                      {"QT_QPA_PLATFORM=offscreen", "TOLLAN_MIDI_SYSTEM=off",
                                       "XDG_CONFIG_HOME=" + config.path().string(),
                                       "XDG_DATA_HOME=" + data.path().string()}},
                                     *error);
    if (!process) return {};
    if (!process->waitForLine([](std::string const& l) { return l == "stall: done"; }, std::chrono::seconds(300))) {
        *error = "the driver stopped: " + process->errors();
        return {};
    }
    for (std::string const& line : process->lines()) {
        if (line == "stall: done") continue;
        // The thread's own time comes as "<action>_cpu".
        bool const cpu = line.rfind("stall-cpu: ", 0) == 0;
        if (!cpu && line.rfind("stall: ", 0) != 0) continue;
        std::string const rest = line.substr(cpu ? 11 : 7);
        std::size_t const space = rest.rfind(' ');
        if (space != std::string::npos)
            stalls[rest.substr(0, space) + (cpu ? "_cpu" : "")] = std::stod(rest.substr(space + 1));
    }
    process->terminate(std::chrono::seconds(60));
    return stalls;
}

double stallMedian(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t const middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void FirstActionsLongestStall(benchmark::State& state) {
    PrivateFolder config("tollan-stall-config"), data("tollan-stall-data");
    if (!config.ok() || !data.ok()) {
        state.SkipWithError("no private folders");
        return;
    }
    // An untimed first run writes the user folder and warms the page cache.
    std::string error;
    if (stallRun(config, data, &error).empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::map<std::string, std::vector<double>> runs;
    for (auto _ : state) {
        auto const begin = std::chrono::steady_clock::now();
        std::map<std::string, double> const stalls = stallRun(config, data, &error);
        if (stalls.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        for (auto const& [action, ms] : stalls) runs[action].push_back(ms);
    }
    double worst = 0;
    for (auto const& [action, values] : runs) {
        double const frames = stallMedian(values) / kFrameMs;
        state.counters[action + "_frames"] = frames;
        bool const own = action.size() > 4 && action.compare(action.size() - 4, 4, "_cpu") == 0;
        if (action != "after-show" && !own) worst = std::max(worst, frames);
    }
    state.counters["worst_frames"] = worst;
}
BENCHMARK(FirstActionsLongestStall)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

} // namespace
