#pragma once
// Finding a widget of the running window the way a user's pointer would:
// shown, enabled and wholly inside the window. For the programs that drive the
// real editor (the quit driver, the stall benchmark's driver, the manual's
// maker).
#include <QAbstractButton>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <utility>

namespace tollan_drive {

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

// The object names of what is in reach, for a driver's failure message.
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
    QTest::qWaitFor([&] { return (found = reachableNamed<T>(window, name)) != nullptr; }, timeoutMs);
    return found;
}

// Through the window, as the window system delivers a click: at `at` in the
// widget, its shown area's centre when null.
inline void clickThroughWindow(QWidget* window, QWidget* widget, const QPoint* at = nullptr) {
    const QPoint point = widget->mapTo(window, at != nullptr ? *at : shownArea(widget).center());
    QTest::mouseMove(window->windowHandle(), point);
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
}

// Clicks the tree's slide button and waits for the edit screen: the button
// stays disabled while the screen slides. False when it did not come.
inline bool slideToEditScreen(QWidget* window, QAbstractButton* slide, int timeoutMs) {
    clickThroughWindow(window, slide);
    return QTest::qWaitFor([&] { return slide->isChecked() && slide->isEnabled(); }, timeoutMs);
}

} // namespace tollan_drive
