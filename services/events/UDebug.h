#pragma once
// The one diagnostic channel of the service libraries. Silent until a program
// calls useSyslog(); the editor never does, so inside it every message is dropped.
#include <sys/time.h>

class UDebug {
public:
    // Where messages go once switched on; the default writes to syslog.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void open(char const* ident, int option, int facility) = 0;
        virtual void write(int priority, char const* text) = 0;
    };
    using Clock = timeval (*)();

    static void useSyslog(char const* ident);
    static void useStdout();
    static bool isSilent();

    static void dumpError(char const* format, ...) __attribute__((format(printf, 1, 2)));
    static void dumpTrace(char const* format, ...) __attribute__((format(printf, 1, 2)));
    static void dumpErrorTime();
    static void dumpTraceTime();
    static void dumpErrorError(int error);
    static void dumpTraceError(int error);
    static void dumpDummy(char const*, ...) {}
    static void dumpDummyError(int) {}

    // Test seams: a null argument restores the default.
    static void setSink(Sink* sink);
    static void setClock(Clock clock);
};

// Location prefix of the components' two-call error convention.
#define UDEBUG_LOCATION() UDebug::dumpError("%s:%d [%s] ", __FILE__, __LINE__, __PRETTY_FUNCTION__)
