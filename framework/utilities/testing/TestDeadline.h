#pragma once
// How long a test waits for what must come: a reply, another thread's turn, a
// window's paint, a program's line. Far beyond what a two-core machine, loaded
// and running the sanitized tests, takes, so that only what never comes reaches
// it: a passing test never waits this long, and a slow machine never fails one.
// Waits for what must not come stay short, and no test bounds how long
// something takes (the benchmarks measure that).
#include <chrono>

namespace test_deadline {

inline constexpr std::chrono::milliseconds kMustCome{60000};
inline constexpr int kMustComeMs = int(kMustCome.count());

} // namespace test_deadline
