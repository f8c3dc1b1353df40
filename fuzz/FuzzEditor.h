#pragma once
// The editor object the editor-core targets drive: made once in
// LLVMFuzzerInitialize and never destroyed (Qt's own statics go before any of
// ours would), with Qt's and the library's messages formatted and dropped, only
// the in-process transport as inside the editor, and the companion's threads
// stopped: no heart-beat poll and no time-outs, so what happens is what the
// input says.
#include "FuzzQt.h"
#include "FuzzSupport.h"

#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/appserver/AppServer.h"

#include <QApplication>

#include <type_traits>

namespace tollan_fuzz {

// Core: the editor object, or a subclass of it a target records calls with.
template <class Core = VornIMemAPI_tollan>
struct EditorUnderFuzz {
    QApplication* app = nullptr;
    CAppServertollan* server = nullptr;
    Core* object = nullptr;
};

template <class Core = VornIMemAPI_tollan>
EditorUnderFuzz<Core> startEditor() {
    formatQtMessagesIntoNothing();
    formatLogsIntoNothing();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("EVTSRV_STOP_THREAD", "1");
    qputenv("EVTSRV_STOP_FIFO", "1");
    qputenv("EVTSRV_STOP_SOCKET", "1");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    EditorUnderFuzz<Core> e;
    e.app = new QApplication(argc, argv);
    e.server = CAppServertollan::Instance();
    if constexpr (std::is_same_v<Core, VornIMemAPI_tollan>)
        e.object = new Core(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    else
        e.object = new Core;
    if (auto* companion = qobject_cast<VornQObject_tollan*>(e.object->MAPI_qself())) companion->stopThreads();
    return e;
}

} // namespace tollan_fuzz
