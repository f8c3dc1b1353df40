#pragma once
// The hand on the mouse of a program that drives the real editor window (the
// manual's maker, the quit drivers, the stall benchmark's driver): widgets are
// found as a user's pointer finds them (shown, enabled, wholly inside the
// window), clicked through the window as the window system delivers a click,
// and waited for on conditions with a deadline. A step that cannot be done
// ends the program with 3 and says why on standard error, after the program's
// name, which each program defines:
//   extern const char* const tollan_drive::kProgramName = "tollan_manual";
#include <QAbstractButton>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <utility>

namespace tollan_drive {

extern const char* const kProgramName;

// What one step may take on a loaded two-core machine.
constexpr int kStepMs = 20000;

// "<program>: <what>" on standard error, and the program ends with 3.
[[noreturn]] void fail(const QString& what);

// The event loop runs until condition holds; fails with failure when it did not within kStepMs.
template <typename Condition> void waitUntil(Condition condition, const QString& failure) {
    if (!QTest::qWaitFor(condition, kStepMs)) fail(failure);
}

// The part of a widget that its parents and siblings leave to be seen.
inline QRect shownArea(QWidget* widget) {
    return widget->visibleRegion().boundingRect();
}

inline bool reachable(QWidget* window, QWidget* widget) {
    if (widget == nullptr || !widget->isVisible() || !widget->isEnabled() || shownArea(widget).isEmpty())
        return false;
    const QRect inWindow(widget->mapTo(window, shownArea(widget).topLeft()), shownArea(widget).size());
    return window->rect().contains(inWindow);
}

// name, or parent/name where a name is not unique.
template <typename T = QWidget> T* reachableNamed(QWidget* window, const QString& name) {
    const QStringList path = name.split(u'/');
    QList<QWidget*> roots{window};
    for (const QString& parent : path.first(path.size() - 1)) {
        QList<QWidget*> found;
        for (QWidget* root : std::as_const(roots)) found += root->findChildren<QWidget*>(parent);
        roots = found;
    }
    for (QWidget* root : std::as_const(roots))
        for (T* widget : root->findChildren<T*>(path.last()))
            if (reachable(window, widget)) return widget;
    return nullptr;
}

// The object names of what is in reach, for a failure message.
template <typename T = QWidget> QStringList reachableNames(QWidget* window) {
    QStringList names;
    for (T* widget : window->findChildren<T*>())
        if (!widget->objectName().isEmpty() && reachable(window, widget)) names.append(widget->objectName());
    names.removeDuplicates();
    return names;
}

// The event loop runs until such a widget is in reach; null when none came
// within timeoutMs.
template <typename T = QWidget> T* waitForReachable(QWidget* window, const QString& name, int timeoutMs) {
    T* found = nullptr;
    return QTest::qWaitFor([&] { return (found = reachableNamed<T>(window, name)) != nullptr; }, timeoutMs) ? found
                                                                                                            : nullptr;
}

// The widget so named once it is in reach; fails, naming what is in reach, when it did not come.
template <typename T = QWidget> T* waitForNamed(QWidget* window, const QString& name) {
    T* found = waitForReachable<T>(window, name, kStepMs);
    if (found == nullptr)
        fail(QStringLiteral("no %1 to reach; in reach: %2").arg(name, reachableNames<T>(window).join(u' ')));
    return found;
}

// Through the window, as the window system delivers a click: at `at` in the
// widget, its shown area's centre when null.
void click(QWidget* window, QWidget* widget, const QPoint* at = nullptr);

// Clicks the tree's slide button and waits for the edit screen: the button
// stays disabled while the screen slides. False when it did not come.
bool slideToEditScreen(QWidget* window, QAbstractButton* slide, int timeoutMs);

// The same from the screen the window shows first; fails when it did not come.
void toEditScreen(QWidget* window);

// Activates the window and waits until it is active; fails when it is not.
void waitForActive(QWidget* window);

} // namespace tollan_drive
