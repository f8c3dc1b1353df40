#pragma once
// Turns the logger on into a recorder for the life of the guard, so tests can
// check what was refused and why.
#include "services/events/UDebug.h"

#include <string>
#include <vector>

namespace tollan_test {

class LogCapture : public UDebug::Sink {
public:
    // The sink goes in first: the logger never opens the real syslog.
    LogCapture() {
        UDebug::setSink(this);
        UDebug::useSyslog("tollan-test");
    }
    LogCapture(LogCapture const&) = delete;
    LogCapture& operator=(LogCapture const&) = delete;
    ~LogCapture() override {
        UDebug::useStdout();
        UDebug::setSink(nullptr);
    }
    void open(char const*, int, int) override {}
    void write(int, char const* text) override { lines_.emplace_back(text); }

    // One entry per write, in order.
    std::vector<std::string> const& lines() const { return lines_; }
    // Writes that contain part.
    int count(std::string const& part) const {
        int n = 0;
        for (auto const& l : lines_)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
    // Everything written, joined.
    std::string text() const {
        std::string all;
        for (auto const& l : lines_) all += l;
        return all;
    }
    // Also finds text split over several writes.
    bool contains(std::string const& part) const { return text().find(part) != std::string::npos; }

private:
    std::vector<std::string> lines_;
};

} // namespace tollan_test
