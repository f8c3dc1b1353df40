// tollan-editor: the host program a user runs. It checks for a display before
// Qt starts (Qt aborts without one), then loads the editor's shell from the
// bundle and shows it; Quit, closing the window, SIGTERM and SIGINT close the
// editor in order.
//
//   tollan-editor [--recall] [document]
#include "platform/host/HostProgram.h"

int main(int argc, char** argv) {
    return tollan_host::hostProgramRun(argc, argv);
}
