#pragma once
// Finding a widget of the running window the way a user's pointer would:
// shown, enabled and wholly inside the window. For the programs that drive the
// real editor (the quit driver, the stall benchmark's driver).
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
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

} // namespace tollan_drive
