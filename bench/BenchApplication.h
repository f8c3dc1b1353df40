#pragma once
// The Qt application the editor-core benchmarks need, made once per program.
#include <QCoreApplication>

namespace tollan_bench {

inline QCoreApplication* benchApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app;
}

} // namespace tollan_bench
