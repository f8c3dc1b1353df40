#include "widgets/FocusFrame.h"

#include <QApplication>

CFocusFrame_tollan::CFocusFrame_tollan(QWidget* parent, const char* name) : QFrame(parent, Qt::WindowFlags()) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &CFocusFrame_tollan::focusChange);
}

CFocusFrame_tollan::~CFocusFrame_tollan() {
    // A frame that goes with the focus inside it hears the focus leave while it
    // is only a QWidget any more: stop listening first.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        disconnect(app, &QApplication::focusChanged, this, &CFocusFrame_tollan::focusChange);
}

void CFocusFrame_tollan::focusChange(QWidget*, QWidget* now) {
    for (QWidget* widget = now; widget; widget = widget->parentWidget()) {
        if (widget == this) {
            emit hadFocus(true);
            return;
        }
    }
}
