#pragma once
// The offscreen application and the real editor core of a benchmark program.
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/appserver/AppServer.h"

#include <QApplication>

namespace tollan_bench {

// The offscreen application and the real editor core, without its heart-beat
// poll (nothing answers it here).
struct BenchCore {
    BenchCore() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv); // lives to the process's end
        server = CAppServertollan::Instance();
        core = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        if (VornQObject_tollan* companion = core->companion()) companion->stopThreads();
    }

    CAppServertollan* server = nullptr;
    VornIMemAPI_tollan* core = nullptr;
};

} // namespace tollan_bench
