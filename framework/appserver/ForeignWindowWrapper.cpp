#include "framework/appserver/ForeignWindowWrapper.h"

#include "tollan_types.h"

#include <QColor>
#include <QKeyEvent>
#include <QMutexLocker>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <array>

namespace {

// How long the transparent cover stays after a size change.
constexpr int kCoverMs = 10;

constexpr std::array<QPalette::ColorGroup, 3> kColourGroups{QPalette::Active, QPalette::Inactive,
                                                            QPalette::Disabled};

WId nativeHandle(int hostWindow)
{
    // Host window handles are 32-bit values (X11 window ids are).
    return static_cast<WId>(static_cast<UINT32>(hostWindow));
}

} // namespace

CForeignWindowWrapper_tollan::CForeignWindowWrapper_tollan(int hostWindow, const QPoint* position, const QSize* size)
    : QMainWindow(nullptr, Qt::FramelessWindowHint)
{
    // Qt 4's compatibility window flags for deletion on close and static
    // contents are widget attributes now.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StaticContents);
    {
        QMutexLocker locker(&m_mutex);
        mySetParent(hostWindow, position, size, true);
    }
    setAcceptDrops(false);
    setAcceptDrops(true);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CForeignWindowWrapper_tollan::hideDummyWidget);
}

CForeignWindowWrapper_tollan::~CForeignWindowWrapper_tollan()
{
    // The host frame must let go of our native window before either goes.
    dropHostFrame();
    delete m_dummy;
    delete m_timer;
}

std::unique_ptr<QWindow> CForeignWindowWrapper_tollan::createHostFrame(int hostWindow)
{
    // Qt 6 cannot build a widget on a native handle. A foreign QWindow on the
    // host's window stands for the host frame, and the wrapper's own native
    // window is placed inside it.
    return std::unique_ptr<QWindow>(QWindow::fromWinId(nativeHandle(hostWindow)));
}

void CForeignWindowWrapper_tollan::dropHostFrame()
{
    if (!m_hostFrame)
        return;
    // Deleting the frame would take our native window with it: detach first,
    // which makes the wrapper a window of its own again.
    if (QWindow* own = windowHandle(); own && own->parent() == m_hostFrame.get())
        own->setParent(nullptr);
    m_hostFrame.reset();
}

void CForeignWindowWrapper_tollan::mySetParent(int hostWindow, const QPoint* position, const QSize* size, bool)
{
    QMutexLocker locker(&m_mutex);
    if (hostWindow == m_hostWindow)
        return;
    const QPoint place = position ? *position : QPoint(0, 0);
    const QSize extent = size ? *size : QSize(0, 0);

    if (hostWindow != 0) {
        QWidget* owner = QWidget::find(nativeHandle(hostWindow));
        if (owner && owner != this) {
            // A window of this process: become a plain child widget of it.
            dropHostFrame();
            m_hostWindow = 0;
            const QSize current = QWidget::size();
            setParent(owner, (windowFlags() & ~Qt::WindowType_Mask) | Qt::Widget);
            setGeometry(QRect(QPoint(0, 0), current));
            return;
        }
    }

    m_hostWindow = hostWindow;
    dropHostFrame();
    if (hostWindow == 0)
        return;

    if (!isWindow())
        setParent(nullptr, (windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    // The host window's title is the host's to show; a foreign window keeps its own.
    m_hostFrame = createHostFrame(hostWindow);
    if (m_hostFrame) {
        const QRect content = m_hostFrame->geometry();
        m_hostFrame->setGeometry(QRect(content.topLeft(), extent));
        const QSize current = QWidget::size();
        winId(); // the native window that goes inside the host's
        if (QWindow* own = windowHandle())
            own->setParent(m_hostFrame.get());
        setGeometry(QRect(QPoint(0, 0), current));
        show();
    }
    // Without a frame (the platform cannot wrap the host's window) the
    // wrapper stays a top-level window of its own at the requested place.
    move(place);
    QMainWindow::resize(extent);
    raise();
}

bool CForeignWindowWrapper_tollan::dummyTimerActive() const
{
    return m_timer && m_timer->isActive();
}

void CForeignWindowWrapper_tollan::resize(const QSize& size)
{
    resize(size.width(), size.height());
}

void CForeignWindowWrapper_tollan::resize(int width, int height)
{
    QMutexLocker locker(&m_mutex);
    const QSize newSize(width, height);
    const QRect content = m_hostFrame ? m_hostFrame->geometry() : QRect();

    if (!m_dummy) {
        m_dummy = new QWidget(this);
        m_dummy->setGeometry(QRect(QPoint(0, 0), newSize));
        m_dummy->setAutoFillBackground(true);
        QPalette palette = m_dummy->palette();
        for (QPalette::ColorGroup group : kColourGroups)
            palette.setColor(group, QPalette::Window, QColor(0, 0, 0, 0));
        m_dummy->setPalette(palette);
        if (m_hostFrame && m_dummy->geometry() != content) {
            m_dummy->show();
            m_timer->start(kCoverMs);
        }
    }

    if (m_timer->isActive())
        m_timer->stop();
    if (newSize == m_dummy->size()) {
        m_dummy->hide();
    } else {
        // The cover hides the redraw after the size change until the next tick.
        m_timer->start(kCoverMs);
        m_dummy->show();
        m_dummy->resize(newSize);
    }

    if (m_hostFrame)
        m_hostFrame->setGeometry(QRect(content.topLeft(), newSize));
    QMainWindow::resize(newSize);
}

void CForeignWindowWrapper_tollan::hide()
{
    emit aboutToHide();
    QMainWindow::hide();
}

void CForeignWindowWrapper_tollan::hideDummyWidget()
{
    if (m_dummy)
        m_dummy->hide();
}

void CForeignWindowWrapper_tollan::keyPressEvent(QKeyEvent* event)
{
    // Keys go on to the host.
    event->ignore();
}
