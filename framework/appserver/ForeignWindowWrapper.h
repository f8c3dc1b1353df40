#pragma once
// A main window that lives inside a window of the host program, given by its
// native handle. Editor pages are built into it; it follows the host window
// and hides the flicker of a size change under a transparent cover.
#include <QMainWindow>
#include <QPointer>
#include <QRecursiveMutex>

#include <memory>

class QKeyEvent;
class QPoint;
class QSize;
class QTimer;
class QWidget;
class QWindow;

class CForeignWindowWrapper_tollan : public QMainWindow {
    Q_OBJECT
public:
    // A missing position or size counts as (0, 0).
    CForeignWindowWrapper_tollan(int hostWindow, const QPoint* position, const QSize* size);
    ~CForeignWindowWrapper_tollan() override;

    // Moves the wrapper into another host window, or out of any with 0. Does
    // nothing when the handle is the current one.
    void mySetParent(int hostWindow, const QPoint* position, const QSize* size, bool);

    void resize(int width, int height);
    void resize(const QSize& size);

    int hostWindow() const { return m_hostWindow; }
    QWindow* hostFrame() const { return m_hostFrame.get(); }
    QWidget* dummyWidget() const { return m_dummy; }
    bool dummyTimerActive() const;

signals:
    void aboutToHide();

public slots:
    void hide();
    void hideDummyWidget();

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // The host window as a Qt window; null when the platform cannot wrap
    // foreign windows (offscreen, Wayland) or the handle is not a window.
    virtual std::unique_ptr<QWindow> createHostFrame(int hostWindow);

private:
    void dropHostFrame();

    int m_hostWindow = 0;
    std::unique_ptr<QWindow> m_hostFrame;
    QRecursiveMutex m_mutex;
    QPointer<QWidget> m_dummy;  // a child: Qt's parent deletes it
    QPointer<QTimer> m_timer;   // a child as well
};
