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
#include "tools/drive/Drive.h"
#include "widgets/VPopup.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <cstdio>

using tollan_drive::click;
using tollan_drive::fail;
using tollan_drive::waitForNamed;

namespace {

void changeList(QWidget* window, const QString& name) {
    auto* control = waitForNamed<CVPopup_tollan>(window, name);
    const int before = control->value();
    // Onto the control first: it shows its information, as under a user's mouse.
    click(window, control);
    CVPopupPrivatePopup_tollan* list = nullptr;
    tollan_drive::waitUntil(
        [&] {
            list = dynamic_cast<CVPopupPrivatePopup_tollan*>(QApplication::activePopupWidget());
            return list != nullptr && list->isVisible();
        },
        QStringLiteral("the list of %1 did not open").arg(name));
    int row = list->firstDrawnRow();
    while (row <= list->lastDrawnRow() && (list->itemAtRow(row) < 0 || list->itemAtRow(row) == list->currentIndex()))
        ++row;
    if (row > list->lastDrawnRow()) fail(QStringLiteral("the list of %1 has no other value").arg(name));
    const QPoint at = list->rowRect(row).center();
    QTest::mouseMove(list->windowHandle(), at);
    QTest::mouseClick(list->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    tollan_drive::waitUntil([&] { return control->value() != before && QApplication::activePopupWidget() == nullptr; },
                            QStringLiteral("%1 kept its value").arg(name));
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
    if (!QTest::qWaitForWindowExposed(file)) fail(QStringLiteral("the File menu did not show"));
    QTest::mouseClick(file->windowHandle(), Qt::LeftButton, Qt::NoModifier, file->actionGeometry(quit).center());
}

} // namespace

extern const char* const tollan_drive::kProgramName = "list driver";

int main(int argc, char** argv) {
    tollan_host::HostProgramHooks hooks;
    hooks.shown = [](tollan_host::HostApplication& editor) {
        editor.setAskHook([](const QString& title, const QString&) {
            std::printf("asked: %s\n", qPrintable(title));
            std::fflush(stdout);
            return tollan_host::HostUnsavedAnswer::Discard;
        });
        QMainWindow* window = editor.window();
        tollan_drive::waitForActive(window);
        tollan_drive::toEditScreen(window);
        const QStringList entries = qEnvironmentVariable("TOLLAN_LIST_DRIVER_ENTRIES").split(u',', Qt::SkipEmptyParts);
        for (const QString& entry : entries) {
            click(window, waitForNamed(window, entry));
        }
        changeList(window, qEnvironmentVariable("TOLLAN_LIST_DRIVER_LIST"));
        quitByMenu(editor);
    };
    return tollan_host::hostProgramRun(argc, argv, hooks);
}
