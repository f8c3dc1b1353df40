#pragma once
// Ratios against a baseline benchmark of the same program: the baseline records
// its time per iteration under a name, and a subject registered after it divides
// its own time by that. Both are timed around the benchmark loop itself, in the
// calling thread's CPU time: the machines are shared, and wall time there counts
// other programs' turns. (For single-threaded work only.)
#include <benchmark/benchmark.h>

#include <time.h>
#include <map>
#include <string>

namespace tollan_bench {

class LoopClock {
public:
    // Wall time instead, for work spread over threads.
    enum Kind { Thread, Wall };
    explicit LoopClock(Kind kind = Thread) : kind_(kind), start_(now()) {}
    // Seconds per iteration since construction.
    double secondsPerIteration(benchmark::State const& state) const {
        double elapsed = now() - start_;
        return state.iterations() ? elapsed / double(state.iterations()) : 0.0;
    }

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
};

inline std::map<std::string, double>& baselineSeconds() {
    static std::map<std::string, double> table;
    return table;
}

inline void recordBaseline(benchmark::State& state, char const* name, LoopClock const& clock) {
    baselineSeconds()[name] = clock.secondsPerIteration(state);
}

// Sets counter "ratio" (subject / baseline); absent when the baseline did not run
// first (filtered out), so that no made-up figure is printed.
inline void setRatio(benchmark::State& state, char const* baseline, LoopClock const& clock,
                     double baselineIterationsPerSubject = 1.0) {
    auto found = baselineSeconds().find(baseline);
    if (found == baselineSeconds().end() || found->second <= 0) return;
    state.counters["ratio"] = clock.secondsPerIteration(state) / (found->second * baselineIterationsPerSubject);
}

} // namespace tollan_bench
