#pragma once
// The program tollan-editor around the host application: the display check,
// the signals, the arguments, the window and the one way out. Quit from the
// menu, its shortcut, closing the window, SIGTERM and SIGINT all end through
// hostProgramEnd, which runs after the event that asked for it has returned,
// so no widget is torn down while it still handles that event.
#include <functional>

namespace tollan_host {

// Standard output carries nothing unless asked: with this variable set to 1,
// or with this option, the program says when its window is shown and first
// painted ("tollan-editor: editor shown", "tollan-editor: first paint"), for
// a script, a test or the start-up benchmark that waits for it.
inline constexpr char kHostStartupLinesVariable[] = "TOLLAN_STARTUP_LINES";
inline constexpr char kHostStartupLinesOption[] = "--startup-lines";

class HostApplication;

struct HostProgramHooks {
    // Called once the window is up, from the event loop (not before exec).
    std::function<void(HostApplication&)> shown;
};

// Runs the program; the exit code (0 when it ended as asked).
int hostProgramRun(int argc, char** argv, const HostProgramHooks& hooks = {});

} // namespace tollan_host
