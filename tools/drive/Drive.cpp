/*
 * Sends mouse events to the real window and waits with deadlines; a wait that runs out ends the
 * process through fail, except in slideToEditScreen, which leaves that choice to its caller.
 */
#include "tools/drive/Drive.h"

#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace tollan_drive {

void fail(const QString& what) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, qPrintable(what));
    std::fflush(stderr);
    std::exit(3);
}

void click(QWidget* window, QWidget* widget, const QPoint* at) {
    // Both points are in the widget's own coordinates, so window must be its ancestor or itself; a
    // shown area of 100 by 20 at 0,0 gives 49,9.
    const QPoint point = widget->mapTo(window, at != nullptr ? *at : shownArea(widget).center());
    QTest::mouseMove(window->windowHandle(), point);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
}

bool slideToEditScreen(QWidget* window, QAbstractButton* slide, int timeoutMs) {
    click(window, slide);
    // Checked alone is not enough, since the button may still be disabled mid-slide.
    return QTest::qWaitFor([&] { return slide->isChecked() && slide->isEnabled(); }, timeoutMs);
}

void toEditScreen(QWidget* window) {
    // Not null here: waitForNamed ends the program instead of returning null.
    auto* slide = waitForNamed<QAbstractButton>(window, QStringLiteral("slideScreenButton"));
    if (!slideToEditScreen(window, slide, kStepMs)) fail(QStringLiteral("the edit screen did not come"));
}

void waitForActive(QWidget* window) {
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) fail(QStringLiteral("the window is not active"));
}

} // namespace tollan_drive
