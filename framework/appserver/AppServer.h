#pragma once
// The application server: runs Qt inside the host program. It makes the one Qt
// application object of the process when the first editor needs it (unless
// the host made one), removes it when the last editor lets go, and owns the
// dispatcher through which any thread runs calls on the user-interface thread.
#include "tollan_types.h"

#include <QApplication>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <memory>

class QEvent;
class QTimer;
class TMarshallEvent_tollan;

// Runs the marshal events posted to it; lives on the user-interface thread.
class CMarshallDispatcher_tollan : public QObject {
    Q_OBJECT
public:
    CMarshallDispatcher_tollan();

    // True from the moment the application left its event loop until the
    // dispatcher runs an event again; synchronous callers stop waiting then.
    static bool eventLoopLeft();
    static void setEventLoopLeft(bool left);

protected:
    void customEvent(QEvent* event) override;

private:
    static std::atomic<bool> s_eventLoopLeft;
};

// An event of the host's own event loop, as the host hands it over before Qt
// sees it: the event's four-character class, its kind, and where it belongs.
struct THostEvent_tollan {
    UINT32 eventClass = 0;
    UINT32 kind = 0;
    bool frontWindowModal = false; // the host's front window is system- or application-modal
    bool inFrontWindow = true;     // the event belongs to the front window
};

inline constexpr UINT32 hostEventClass(const char (&code)[5])
{
    return (UINT32(UINT8(code[0])) << 24) | (UINT32(UINT8(code[1])) << 16) | (UINT32(UINT8(code[2])) << 8)
        | UINT32(UINT8(code[3]));
}

// The answer of a host handler that left an event alone.
inline constexpr SINT32 kHostEventNotHandled = -9874;

class CApplication_tollan : public QApplication {
    Q_OBJECT
public:
    // argc must live as long as the application.
    CApplication_tollan(int& argc, char** argv);
    ~CApplication_tollan() override;

    // The next handler in the host's chain for the event being filtered.
    using NextHandler = SINT32 (*)(void* context);

    // Decides whether Qt must leave a host event alone: true when the event is
    // handled (by the host, or swallowed) and Qt must not process it. Closes
    // open Qt pop-ups on menu and window-activation events.
    static bool hostEventFilter(const THostEvent_tollan& event, NextHandler next, void* context);

private:
    // Delivers every posted Qt event while the host, not Qt, runs the loop.
    static void pumpPostedEvents();

    std::unique_ptr<QTimer> m_hostLoopTimer;
};

class CAppServertollan {
public:
    // The server, counted once more; starts Qt on first use.
    static CAppServertollan* Instance();

    void use();
    SINT32 usageCount() const;
    // Gives one use back. The last one, on the user-interface thread, removes
    // the server and the application object it made; elsewhere the server
    // stays for a later Instance. A release without a use is refused.
    void release();

    QApplication* app() const;

    // On the user-interface thread: wait cursor until control returns to the
    // event loop.
    static void PrepareForBusyAction();

    // Serialises the start and end of Qt inside the host.
    static QRecursiveMutex s_lock;
    // Where marshal events go; null until the first Instance and after the
    // application object has gone. TMarshallEvent_tollan::post checks it under
    // the dispatcher lock, so posting never races the dispatcher's deletion.
    static std::atomic<CMarshallDispatcher_tollan*> s_marshallDispatcher;

    CAppServertollan(const CAppServertollan&) = delete;
    CAppServertollan& operator=(const CAppServertollan&) = delete;

private:
    friend class TMarshallEvent_tollan;

    CAppServertollan();
    ~CAppServertollan();

    static void startQt();
    static void removeDispatcher();
    static QMutex& dispatcherLock();

    SINT32 m_useCount = 1;

    static CAppServertollan* s_server;
    // The application object the server made itself; null when the host made one.
    static CApplication_tollan* s_ownApplication;
};
