// The start-up benchmark's baseline: the least a Qt Widgets program does to show
// a main window, shown and announced the way the editor's host program does it.
#include <QApplication>
#include <QMainWindow>

#include "platform/host/FirstPaintLine.h"

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    FirstPaintLine firstPaint(&window, "minimal window: first paint");
    window.show();
    std::printf("minimal window: shown\n");
    std::fflush(stdout);
    return application.exec();
}
