// The editor program as tollan-editor runs it, with a test's hand on the mouse:
// once the window is up it turns to the edit screen (the tree's slide
// button), clicks the widgets named in TOLLAN_LIST_DRIVER_ENTRIES (object
// names, comma-separated, "parent/name" where a name is not unique: tree
// entries, tabs) in turn, moves onto the list control named
// TOLLAN_LIST_DRIVER_LIST on what is then shown, opens it, clicks another
// value, and clicks File > Quit (Ctrl+Q's action: the offscreen platform's
// key scheme has no Quit key). The unsaved-changes question is answered
// Discard.
// Standard output: "list changed: <name> <old> -> <new>", "asked: <title>".
// It ends with 3 when a step cannot be done.
#include "platform/host/HostApplication.h"
#include "platform/host/HostProgram.h"
#include "platform/host/tests/quit/ReachableWidgets.h"
#include "widgets/VPopup.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kStepMs = test_deadline::kMustComeMs;

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "list driver: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::exit(3);
}

using tollan_drive::reachable;
using tollan_drive::reachableNamed;
using tollan_drive::shownArea;

template <typename T = QWidget> T* waitForNamed(QWidget* window, const QString& name) {
    T* found = tollan_drive::waitForReachable<T>(window, name, kStepMs);
    if (found == nullptr)
        fail(QStringLiteral("no %1 to reach; list controls in reach: %2")
                 .arg(name, tollan_drive::reachableNames<CVPopup_tollan>(window).join(u' ')));
    return found;
}

void click(QWidget* window, QWidget* widget, QPoint at) {
    tollan_drive::clickThroughWindow(window, widget, &at);
}

void toEditScreen(QWidget* window) {
    auto* slide = waitForNamed<QAbstractButton>(window, QStringLiteral("slideScreenButton"));
    if (!tollan_drive::slideToEditScreen(window, slide, kStepMs))
        fail(QStringLiteral("the edit screen did not come"));
}

void changeList(QWidget* window, const QString& name) {
    auto* control = waitForNamed<CVPopup_tollan>(window, name);
    const int before = control->value();
    // Onto the control first: it shows its information, as under a user's mouse.
    click(window, control, shownArea(control).center());
    CVPopupPrivatePopup_tollan* list = nullptr;
    QTest::qWaitFor(
        [&] {
            list = dynamic_cast<CVPopupPrivatePopup_tollan*>(QApplication::activePopupWidget());
            return list != nullptr && list->isVisible();
        },
        kStepMs);
    if (list == nullptr) fail(QStringLiteral("the list of %1 did not open").arg(name));
    int row = list->firstDrawnRow();
    while (row <= list->lastDrawnRow() && (list->itemAtRow(row) < 0 || list->itemAtRow(row) == list->currentIndex()))
        ++row;
    if (row > list->lastDrawnRow()) fail(QStringLiteral("the list of %1 has no other value").arg(name));
    const QPoint at = list->rowRect(row).center();
    QTest::mouseMove(list->windowHandle(), at);
    QTest::mouseClick(list->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    if (!QTest::qWaitFor([&] { return control->value() != before && QApplication::activePopupWidget() == nullptr; },
                         kStepMs))
        fail(QStringLiteral("%1 kept its value").arg(name));
    std::printf("list changed: %s %d -> %d\n", qPrintable(name), before, control->value());
    std::fflush(stdout);
}

void quitByMenu(tollan_host::HostApplication& editor) {
    QMainWindow* window = editor.window();
    QAction* quit = editor.action(QStringLiteral("fileQuit"));
    QMenu* file = nullptr;
    for (QAction* entry : window->menuBar()->actions())
        if (entry->menu() != nullptr && entry->menu()->actions().contains(quit)) file = entry->menu();
    if (quit == nullptr || file == nullptr) fail(QStringLiteral("no File > Quit"));
    file->popup(window->mapToGlobal(QPoint(0, window->menuBar()->height())));
    if (!QTest::qWaitForWindowExposed(file, test_deadline::kMustComeMs)) fail(QStringLiteral("the File menu did not show"));
    QTest::mouseClick(file->windowHandle(), Qt::LeftButton, Qt::NoModifier, file->actionGeometry(quit).center());
}

} // namespace

int main(int argc, char** argv) {
    tollan_host::HostProgramHooks hooks;
    hooks.shown = [](tollan_host::HostApplication& editor) {
        editor.setAskHook([](const QString& title, const QString&) {
            std::printf("asked: %s\n", qPrintable(title));
            std::fflush(stdout);
            return tollan_host::HostUnsavedAnswer::Discard;
        });
        QMainWindow* window = editor.window();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, test_deadline::kMustComeMs)) fail(QStringLiteral("the window is not active"));
        toEditScreen(window);
        const QStringList entries = qEnvironmentVariable("TOLLAN_LIST_DRIVER_ENTRIES").split(u',', Qt::SkipEmptyParts);
        for (const QString& entry : entries) {
            QWidget* widget = waitForNamed(window, entry);
            click(window, widget, shownArea(widget).center());
        }
        changeList(window, qEnvironmentVariable("TOLLAN_LIST_DRIVER_LIST"));
        quitByMenu(editor);
    };
    return tollan_host::hostProgramRun(argc, argv, hooks);
}
