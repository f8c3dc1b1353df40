#pragma once
// What every fuzz target shares: the diagnostic channel switched on into a sink
// that drops the text, so every refusal's message is really formatted (a bad
// argument to a log line is a finding too) without flooding the output.
#include "services/events/UDebug.h"

#include <cstdio>
#include <cstdlib>

namespace tollan_fuzz {

class DroppingSink final : public UDebug::Sink {
public:
    void open(char const*, int, int) override {}
    void write(int, char const* text) override {
        // Touch the whole text so a formatting fault shows up here.
        std::size_t n = 0;
        while (text[n]) ++n;
        sink_ += n;
    }

private:
    std::size_t sink_ = 0;
};

inline void formatLogsIntoNothing() {
    static DroppingSink sink;
    UDebug::setSink(&sink);
    UDebug::useSyslog("tollan-fuzz");
}

// A broken invariant of a reader: reported like a crash.
[[noreturn]] inline void fail(char const* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

inline void check(bool ok, char const* what) {
    if (!ok) fail(what);
}

} // namespace tollan_fuzz
