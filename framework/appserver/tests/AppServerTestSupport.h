#pragma once
// Shared helpers of the application server's tests: bounded event pumping and
// a server handle that gives every use back on the user-interface thread.
#include "framework/appserver/AppServer.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>
#include <thread>

namespace tollan_test {

// Processes events until done() holds or the deadline passes; true when done.
// Does not sleep: it spins on the event queue, which worker threads fill.
inline bool processEventsUntil(const std::function<bool()>& done, int deadlineMs = test_deadline::kMustComeMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs)
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::yield();
    }
    return true;
}

// Runs the events posted so far (and those they post) a few times over.
inline void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents(nullptr, 0);
}

// Takes the server for one test and gives back whatever is left of it.
class ServerUse {
public:
    ServerUse()
        : m_server(CAppServertollan::Instance())
    {
    }
    ~ServerUse()
    {
        while (m_server && m_server->usageCount() > 1)
            m_server->release();
        if (m_server)
            m_server->release();
    }
    ServerUse(const ServerUse&) = delete;
    ServerUse& operator=(const ServerUse&) = delete;

    CAppServertollan* operator->() const { return m_server; }
    CAppServertollan* get() const { return m_server; }

private:
    CAppServertollan* m_server;
};

} // namespace tollan_test
