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

namespace tollan_fuzz {

struct EditorUnderFuzz {
    QApplication* app = nullptr;
    CAppServertollan* server = nullptr;
    VornIMemAPI_tollan* object = nullptr;
};

inline EditorUnderFuzz startEditor() {
    formatQtMessagesIntoNothing();
    formatLogsIntoNothing();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("EVTSRV_STOP_THREAD", "1");
    qputenv("EVTSRV_STOP_FIFO", "1");
    qputenv("EVTSRV_STOP_SOCKET", "1");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    EditorUnderFuzz e;
    e.app = new QApplication(argc, argv);
    e.server = CAppServertollan::Instance();
    e.object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    if (auto* companion = qobject_cast<VornQObject_tollan*>(e.object->MAPI_qself())) companion->stopThreads();
    return e;
}

} // namespace tollan_fuzz
