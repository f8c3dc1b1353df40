// The start-up benchmark's baseline: the least a Qt Widgets program does to show
// a main window, shown and announced the way the editor's host program does it.
// "--size=<width>x<height>": the window's size (the editor's, so that both
// paint as many pixels); Qt's default size without it.
#include <QApplication>
#include <QMainWindow>

#include "platform/host/FirstPaintLine.h"

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    for (int i = 1; i < argc; ++i) {
        int width = 0, height = 0;
        if (std::sscanf(argv[i], "--size=%dx%d", &width, &height) == 2 && width > 0 && height > 0)
            window.resize(width, height);
    }
    FirstPaintLine firstPaint(&window, "minimal window: first paint");
    window.show();
    std::printf("minimal window: shown\n");
    std::fflush(stdout);
    return application.exec();
}
