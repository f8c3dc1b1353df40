/*
 * Runs a wait either as slices of a local event loop or, where no events run, as plain sleeps. The
 * constructor builds the loop and a single-shot timer that quits it; until() repeats slices,
 * testing the condition before each one and measuring the limit on the caller's clock. m_woken
 * carries a wake over to the next slice.
 */
#include "console/InterfaceWait.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

TInterfaceWait::TInterfaceWait(const StdIMemAPI* api) : m_cursor(runsEvents()) {
    if (api) m_released.emplace(*api);
    if (!runsEvents()) return;
    m_loop = std::make_unique<QEventLoop>();
    m_slice = std::make_unique<QTimer>();
    m_slice->setSingleShot(true);
    QObject::connect(m_slice.get(), &QTimer::timeout, m_loop.get(), &QEventLoop::quit);
}

TInterfaceWait::~TInterfaceWait() = default;

bool TInterfaceWait::runsEvents() {
    return NS_Utilities_tollan::mainThreadRunning();
}

void TInterfaceWait::wake() {
    m_woken = true;
    if (m_loop) m_loop->quit();
}

void TInterfaceWait::slice(int milliseconds) {
    milliseconds = std::max(milliseconds, 0);
    if (!m_loop) {
        QThread::msleep(static_cast<unsigned long>(milliseconds));
        return;
    }
    // A wake between two slices ends the next one at once.
    if (m_woken) {
        m_woken = false;
        return;
    }
    m_slice->start(milliseconds);
    m_loop->exec(QEventLoop::ExcludeUserInputEvents);
    // A loop ended by wake() leaves the timer running; stopped here, it cannot cut a later slice
    // short.
    m_slice->stop();
    m_woken = false;
}

bool TInterfaceWait::until(const std::function<bool()>& done, const std::function<qint64()>& clock,
                           qint64 limitMs, int sliceMs, const std::function<void()>& ownSlice) {
    qint64 const start = clock();
    for (;;) {
        if (done()) return true;
        // done() comes first, so success at the limit still counts.
        qint64 const left = limitMs - (clock() - start);
        if (left <= 0) return false;
        // Without an application nothing is delivered that could bring it about.
        if (!QCoreApplication::instance()) return false;
        if (ownSlice)
            ownSlice();
        else
            slice(int(std::min<qint64>(left, sliceMs)));
    }
}
