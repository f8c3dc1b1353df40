#include "framework/appserver/AppServer.h"
#include "framework/utilities/ThreadJoin.h"

#include "framework/appserver/MarshallEvent.h"
#include "framework/utilities/ComSupport.h"
#include "framework/utilities/Utilities.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <array>
#include <utility>

// ---- Dispatcher -----------------------------------------------------------------

std::atomic<bool> CMarshallDispatcher_tollan::s_eventLoopLeft{false};

CMarshallDispatcher_tollan::CMarshallDispatcher_tollan()
    : QObject(nullptr)
{
}

bool CMarshallDispatcher_tollan::eventLoopLeft()
{
    return s_eventLoopLeft.load();
}

void CMarshallDispatcher_tollan::setEventLoopLeft(bool left)
{
    s_eventLoopLeft.store(left);
}

void CMarshallDispatcher_tollan::customEvent(QEvent* event)
{
    // Posted from any thread: what the poster wrote into it is ours now.
    Tollan_Threads::takeOver(event);
    if (!isMarshallEventType(event->type()))
        return;
    // Delivering again means the loop runs again.
    setEventLoopLeft(false);
    static_cast<TMarshallEvent_tollan*>(event)->process();
}

// ---- Application ------------------------------------------------------------------

namespace {

// The pump's period: the host's loop timer ran every millisecond.
constexpr int kPumpIntervalMs = 1;

enum class HostEventAction {
    NotOurs,          // Qt may process it
    PassToHost,       // the host's chain handles it
    ClosePopupsThenPass,
    ClosePopups,      // and Qt may still process it
    MouseOutsideModal // checked against the modal front window
};

struct HostEventRule {
    char eventClass[5];
    SINT32 kind; // -1: every kind
    HostEventAction action;
};

// Class value 1 has no four-character name; it is given as its number below.
constexpr std::array<HostEventRule, 8> kHostEventRules{{
    {"cmds", -1, HostEventAction::PassToHost},
    {"appl", -1, HostEventAction::PassToHost},
    {"appr", -1, HostEventAction::PassToHost},
    {"eppc", -1, HostEventAction::PassToHost},
    {"menu", -1, HostEventAction::ClosePopupsThenPass},
    {"wind", 6, HostEventAction::ClosePopups},
    {"wind", -1, HostEventAction::NotOurs},
    {"mous", -1, HostEventAction::MouseOutsideModal},
}};
constexpr UINT32 kHostEventClassOne = 1;

HostEventAction hostEventAction(const THostEvent_tollan& event)
{
    if (event.eventClass == kHostEventClassOne)
        return HostEventAction::PassToHost;
    for (const HostEventRule& rule : kHostEventRules)
        if (hostEventClass(rule.eventClass) == event.eventClass
            && (rule.kind < 0 || static_cast<UINT32>(rule.kind) == event.kind))
            return rule.action;
    return HostEventAction::NotOurs;
}

bool passToHost(CApplication_tollan::NextHandler next, void* context)
{
    return !next || next(context) != kHostEventNotHandled;
}

void closeQtPopups()
{
    if (!NS_Utilities_tollan::mainThreadRunning() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Closing one may open none, but never loop on a popup that refuses to close.
    for (int guard = 0; guard < 64; ++guard) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup || !popup->close())
            break;
    }
}

} // namespace

CApplication_tollan::CApplication_tollan(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_hostLoopTimer(std::make_unique<QTimer>())
{
    // The host pumps Qt's event dispatcher; this timer delivers the posted
    // events at least every millisecond of that pump, as the host's own loop
    // timer did.
    m_hostLoopTimer->setInterval(kPumpIntervalMs);
    connect(m_hostLoopTimer.get(), &QTimer::timeout, &CApplication_tollan::pumpPostedEvents);
    m_hostLoopTimer->start();
}

CApplication_tollan::~CApplication_tollan()
{
    m_hostLoopTimer->stop();
    m_hostLoopTimer.reset();
}

void CApplication_tollan::pumpPostedEvents()
{
    if (QCoreApplication::instance())
        QCoreApplication::sendPostedEvents(nullptr, 0);
}

bool CApplication_tollan::hostEventFilter(const THostEvent_tollan& event, NextHandler next, void* context)
{
    switch (hostEventAction(event)) {
    case HostEventAction::PassToHost:
        return passToHost(next, context);
    case HostEventAction::ClosePopupsThenPass:
        closeQtPopups();
        return passToHost(next, context);
    case HostEventAction::ClosePopups:
        closeQtPopups();
        return false;
    case HostEventAction::MouseOutsideModal:
        if (!event.frontWindowModal || event.inFrontWindow)
            return false;
        // Mouse down and up still reach the host; Qt ignores every mouse event
        // outside a modal front window.
        if ((event.kind == 1 || event.kind == 2) && next)
            next(context);
        return true;
    case HostEventAction::NotOurs:
        break;
    }
    return false;
}

// ---- Server -------------------------------------------------------------------------

constinit QRecursiveMutex CAppServertollan::s_lock;
std::atomic<CMarshallDispatcher_tollan*> CAppServertollan::s_marshallDispatcher{nullptr};
CAppServertollan* CAppServertollan::s_server = nullptr;
CApplication_tollan* CAppServertollan::s_ownApplication = nullptr;

namespace {

// QApplication keeps a reference to its argument count for its whole life.
int s_argc = 0;
char* s_argv[] = {nullptr};

QtMessageHandler s_previousMessageHandler = nullptr;
bool s_previousDesktopSettingsAware = true;
bool s_previousNoNativeMenuBar = false;

// The host never sees Qt's own messages.
void discardQtMessage(QtMsgType, const QMessageLogContext&, const QString&)
{
}

void restoreCursor(QObject*)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

} // namespace

CAppServertollan::CAppServertollan() = default;
CAppServertollan::~CAppServertollan() = default;

QMutex& CAppServertollan::dispatcherLock()
{
    static QMutex lock;
    return lock;
}

CAppServertollan* CAppServertollan::Instance()
{
    QMutexLocker locker(&s_lock);
    if (s_server) {
        s_server->use();
    } else {
        s_server = new CAppServertollan();
    }
    startQt();
    return s_server;
}

void CAppServertollan::startQt()
{
    if (!QCoreApplication::instance()) {
        // The host made no application object (with ours it always does, and
        // it is used as it is). Qt 6 has no plug-in mode for the application
        // object; the pump of CApplication_tollan stands in for it.
        s_previousDesktopSettingsAware = QGuiApplication::desktopSettingsAware();
        QGuiApplication::setDesktopSettingsAware(false);
        s_previousMessageHandler = qInstallMessageHandler(discardQtMessage);
        s_ownApplication = new CApplication_tollan(s_argc, s_argv);
        s_previousNoNativeMenuBar = QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, true);
    }
    if (s_marshallDispatcher.load())
        return;
    QCoreApplication* application = QCoreApplication::instance();
    auto dispatcher = std::make_unique<CMarshallDispatcher_tollan>();
    // The first Instance may come from a host thread: marshal events must
    // still run on the user-interface thread.
    if (dispatcher->thread() != application->thread())
        dispatcher->moveToThread(application->thread());
    QObject::connect(application, &QCoreApplication::aboutToQuit, dispatcher.get(),
                     [] { CMarshallDispatcher_tollan::setEventLoopLeft(true); });
    CMarshallDispatcher_tollan::setEventLoopLeft(false);
    {
        QMutexLocker dispatcherLocker(&dispatcherLock());
        s_marshallDispatcher.store(dispatcher.release());
    }
    qAddPostRoutine(&CAppServertollan::removeDispatcher);
}

void CAppServertollan::removeDispatcher()
{
    QMutexLocker dispatcherLocker(&dispatcherLock());
    // Deleting drops the events still queued for it, which wakes any caller
    // waiting for one of them.
    std::unique_ptr<CMarshallDispatcher_tollan> dispatcher(s_marshallDispatcher.exchange(nullptr));
    CMarshallDispatcher_tollan::setEventLoopLeft(true);
}

void CAppServertollan::use()
{
    InterlockedExchangeAdd(&m_useCount, 1);
}

SINT32 CAppServertollan::usageCount() const
{
    return InterlockedExchangeAdd(const_cast<SINT32*>(&m_useCount), 0);
}

void CAppServertollan::release()
{
    QMutexLocker locker(&s_lock);
    // Only release lowers the count, and releases are serialised here, so the
    // test and the subtraction cannot be overtaken by another release.
    if (usageCount() <= 0) {
        qWarning("CAppServertollan::release: no use left to give back (count %d); refused", usageCount());
        return;
    }
    if (InterlockedExchangeAdd(&m_useCount, -1) != 1 || !NS_Utilities_tollan::mainThreadRunning())
        return;
    if (s_server == this)
        s_server = nullptr;
    if (CApplication_tollan* application = std::exchange(s_ownApplication, nullptr)) {
        delete application;
        // Process-wide settings made for our application go back as they were.
        qInstallMessageHandler(s_previousMessageHandler);
        QGuiApplication::setDesktopSettingsAware(s_previousDesktopSettingsAware);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, s_previousNoNativeMenuBar);
    }
    delete this;
}

QApplication* CAppServertollan::app() const
{
    return qobject_cast<QApplication*>(QCoreApplication::instance());
}

void CAppServertollan::PrepareForBusyAction()
{
    if (!NS_Utilities_tollan::mainThreadRunning() || QCoreApplication::closingDown()
        || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !s_marshallDispatcher.load())
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    if (!TMarshallEvent_tollan::post(std::make_unique<TMarshallEvent_tollan>(
            nullptr, static_cast<TMarshallEvent_tollan::PlainCallback>(&restoreCursor))))
        QGuiApplication::restoreOverrideCursor();
}
