#pragma once
// Ratios against a baseline benchmark of the same program: the baseline records
// its time per iteration under a name, and a subject registered after it divides
// its own time by that. Both are timed around the benchmark loop itself, in the
// calling thread's CPU time: the machines are shared, and wall time there counts
// other programs' turns. (For single-threaded work only.)
// With --benchmark_repetitions each repetition of a subject is divided by the
// same repetition of its baseline, not by the baseline's last.
#include <benchmark/benchmark.h>

#include <time.h>
#include <algorithm>
#include <map>
#include <source_location>
#include <string>
#include <vector>

namespace tollan_bench {

class LoopClock {
public:
    // Wall time instead, for work spread over threads.
    enum Kind { Thread, Wall };
    explicit LoopClock(Kind kind = Thread) : kind_(kind), start_(now()) {}
    // Seconds per iteration since construction, less the paused stretches.
    double secondsPerIteration(benchmark::State const& state) const {
        double elapsed = now() - start_ - paused_;
        return state.iterations() ? elapsed / double(state.iterations()) : 0.0;
    }
    // Set-up inside the loop that is not measured: called beside the state's
    // PauseTiming and ResumeTiming.
    void pause() { pausedAt_ = now(); }
    void resume() { paused_ += now() - pausedAt_; }

    static double threadSeconds() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

private:
    double now() const {
        if (kind_ == Thread) return threadSeconds();
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    }

    Kind kind_;
    double start_;
    double pausedAt_ = 0.0;
    double paused_ = 0.0;
};

// Every run of a benchmark function is recorded: the library first grows the
// iteration count over runs that it does not report, then keeps the count it
// found for every further repetition. So the runs of one repetition each are
// the trailing ones with the last run's count, in their order.
struct MeasuredRun {
    benchmark::IterationCount iterations;
    double seconds;
};

inline std::map<std::string, std::vector<MeasuredRun>>& baselineRuns() {
    static std::map<std::string, std::vector<MeasuredRun>> table;
    return table;
}

// The iteration counts of each subject's runs, by the place that measures it.
inline std::map<std::string, std::vector<benchmark::IterationCount>>& subjectRuns() {
    static std::map<std::string, std::vector<benchmark::IterationCount>> table;
    return table;
}

// How many runs before the last one had its count, in an unbroken row.
inline std::size_t trailingRepeats(std::vector<benchmark::IterationCount> const& counts) {
    std::size_t repeats = 0;
    for (std::size_t i = counts.size(); i >= 2 && counts[i - 2] == counts.back(); --i) ++repeats;
    return repeats;
}

// For a loop timed by hand: its seconds per iteration.
inline void recordBaselineSeconds(benchmark::State& state, char const* name, double secondsPerIteration) {
    baselineRuns()[name].push_back({state.iterations(), secondsPerIteration});
}

inline void recordBaseline(benchmark::State& state, char const* name, LoopClock const& clock) {
    recordBaselineSeconds(state, name, clock.secondsPerIteration(state));
}

// The baseline's time in the given repetition (its last run when it ran fewer).
inline double baselineSecondsOf(char const* name, std::size_t repetition) {
    auto found = baselineRuns().find(name);
    if (found == baselineRuns().end() || found->second.empty()) return 0.0;
    std::vector<MeasuredRun> const& runs = found->second;
    std::size_t first = runs.size() - 1;
    while (first > 0 && runs[first - 1].iterations == runs.back().iterations) --first;
    std::size_t const index = std::min(first + repetition, runs.size() - 1);
    return runs[index].seconds;
}

// Sets counter "ratio" (subject / baseline, each repetition over the
// baseline's same repetition); absent when the baseline did not run first
// (filtered out), so that no made-up figure is printed.
// The same for a loop timed by hand, with its seconds per iteration, into the
// counter named.
inline void setRatioSeconds(benchmark::State& state, char const* baseline, double secondsPerIteration,
                            char const* counter = "ratio",
                            std::source_location where = std::source_location::current()) {
    std::vector<benchmark::IterationCount>& runs =
        subjectRuns()[std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" + baseline];
    runs.push_back(state.iterations());
    double const base = baselineSecondsOf(baseline, trailingRepeats(runs));
    if (base <= 0 || state.iterations() == 0) return;
    state.counters[counter] = secondsPerIteration / base;
}

inline void setRatio(benchmark::State& state, char const* baseline, LoopClock const& clock,
                     double baselineIterationsPerSubject = 1.0,
                     std::source_location where = std::source_location::current()) {
    setRatioSeconds(state, baseline, clock.secondsPerIteration(state) / baselineIterationsPerSubject, "ratio",
                    where);
}

} // namespace tollan_bench
