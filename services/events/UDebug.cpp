/*
 * Formats diagnostic messages and passes them to a replaceable sink, which is syslog unless
 * another is set. The dump calls go through three helpers that return at once while the stdout
 * flag is set, as it is at start; in that state nothing is printed, not even to stdout. useSyslog
 * clears the flag and opens whichever sink is current, so a test sink must be set before it to see
 * the open call.
 */
#include "services/events/UDebug.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <syslog.h>

namespace {

class SyslogSink final : public UDebug::Sink {
public:
    void open(char const* ident, int option, int facility) override { openlog(ident, option, facility); }
    // The message is passed as an argument, so a percent sign left in the formatted text is not
    // read as a conversion.
    void write(int priority, char const* text) override { syslog(priority, "%s", text); }
};

SyslogSink& defaultSink() {
    static SyslogSink sink;
    return sink;
}

timeval systemClock() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    return tv;
}

std::atomic<bool> useStdoutFlg{true};
std::atomic<UDebug::Sink*> currentSink{nullptr};
std::atomic<UDebug::Clock> currentClock{&systemClock};

UDebug::Sink& sink() {
    UDebug::Sink* s = currentSink.load();
    return s ? *s : defaultSink();
}

void vwrite(int priority, char const* format, va_list args) {
    if (useStdoutFlg.load(std::memory_order_relaxed)) return;
    char buffer[2048];
    vsnprintf(buffer, sizeof buffer, format, args);
    sink().write(priority, buffer);
}

void writeTime(int priority) {
    if (useStdoutFlg.load(std::memory_order_relaxed)) return;
    timeval tv = currentClock.load()();
    // Minutes wrap at the hour: 3725 seconds and 42 microseconds give "02m05.000042s / ".
    char buffer[64];
    snprintf(buffer, sizeof buffer, "%02dm%02d.%06ds / ", static_cast<int>((tv.tv_sec / 60) % 60),
             static_cast<int>(tv.tv_sec % 60), static_cast<int>(tv.tv_usec));
    sink().write(priority, buffer);
}

void writeErrno(int priority, int error) {
    if (useStdoutFlg.load(std::memory_order_relaxed)) return;
    char text[256];
    char buffer[300];
    // The returned pointer is printed because this form of strerror_r may return a fixed string
    // and leave text unwritten.
    snprintf(buffer, sizeof buffer, "%s\n", strerror_r(error, text, sizeof text));
    sink().write(priority, buffer);
}

} // namespace

void UDebug::useSyslog(char const* ident) {
    useStdoutFlg = false;
    sink().open(ident, LOG_PID | LOG_ODELAY, LOG_USER);
}

void UDebug::useStdout() { useStdoutFlg = true; }

bool UDebug::isSilent() { return useStdoutFlg.load(); }

void UDebug::dumpError(char const* format, ...) {
    va_list args;
    va_start(args, format);
    vwrite(LOG_ERR, format, args);
    va_end(args);
}

void UDebug::dumpTrace(char const* format, ...) {
    va_list args;
    va_start(args, format);
    vwrite(LOG_DEBUG, format, args);
    va_end(args);
}

void UDebug::dumpErrorTime() { writeTime(LOG_ERR); }
void UDebug::dumpTraceTime() { writeTime(LOG_DEBUG); }
void UDebug::dumpErrorError(int error) { writeErrno(LOG_ERR, error); }
void UDebug::dumpTraceError(int error) { writeErrno(LOG_DEBUG, error); }

void UDebug::setSink(Sink* s) { currentSink = s; }
void UDebug::setClock(Clock clock) { currentClock = clock ? clock : &systemClock; }
