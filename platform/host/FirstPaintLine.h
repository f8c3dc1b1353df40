#pragma once
// Prints a line once a window has first been painted, for a script or
// benchmark that waits for what a user first sees, after a line with the
// window's size ("<line> at <width>x<height>"), so that a baseline can be shown
// at the same size. Header only: the start-up benchmark's minimal window
// program uses it as the host program does.
#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <string>

class FirstPaintLine : public QObject {
public:
    FirstPaintLine(QWidget* window, std::string line) : m_window(window), m_line(std::move(line)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_seen) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || m_window.isNull() || widget->window() != m_window) return false;
        m_seen = true;
        qApp->removeEventFilter(this);
        // Queued: the whole paint pass and its flush end before the line.
        QTimer::singleShot(0, this, [this] {
            if (!m_window.isNull())
                std::printf("%s at %dx%d\n", m_line.c_str(), m_window->width(), m_window->height());
            std::printf("%s\n", m_line.c_str());
            std::fflush(stdout);
        });
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::string m_line;
    bool m_seen = false;
};
