#pragma once
// One editor core, main window and page for a whole page benchmark program,
// offscreen: the page is made as the trees make it, then placed by the caller.
#include "addons/maineditor/shell/MainEditorWindow.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/appserver/AppServer.h"

#include <QApplication>
#include <QImage>

#include <memory>

namespace tollan_bench {

inline constexpr double kFrameSeconds = 1.0 / 60.0;

template <typename Page> struct PageBenchFixture {
    template <typename Place> explicit PageBenchFixture(Place place) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv); // lives to the process's end
        server = CAppServertollan::Instance();
        core = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        // No heart-beat poll: nothing answers it here.
        if (VornQObject_tollan* companion = core->companion()) companion->stopThreads();
        window = std::make_unique<MainEditorIEditorExtensions_tollan>(false, nullptr, nullptr, nullptr,
                                                                      "bench", Qt::WindowFlags(0x00100000));
        window->attachMemAPI(core);
        page = std::make_unique<Page>(window.get());
        page->setMemAPI(core);
        place(*page);
        page->resize(515, 540);
        QCoreApplication::processEvents();
    }

    CAppServertollan* server = nullptr;
    VornIMemAPI_tollan* core = nullptr;
    std::unique_ptr<MainEditorIEditorExtensions_tollan> window;
    std::unique_ptr<Page> page;
    QImage image{515, 540, QImage::Format_ARGB32_Premultiplied};
};

} // namespace tollan_bench
