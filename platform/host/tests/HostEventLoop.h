#pragma once
// Runs the application's event loop until a condition holds or a deadline passes.
#include "framework/utilities/testing/TestDeadline.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace host_test {

inline bool runEventsUntil(const std::function<bool()>& done, int deadlineMs = test_deadline::kMustComeMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::yieldCurrentThread();
    }
    return true;
}

} // namespace host_test
