#pragma once
// Tests of the callers of a wait on the user-interface thread (InterfaceWait.h):
// what a window closed inside the wait does to them, brought about the way the
// wait brings it about.
#include "console/InterfaceWait.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

namespace wait_test {

// A wait of the kind `api`'s operations run, until `gone` says so or the
// deadline passed; true when it said so.
inline bool waitUntil(const StdIMemAPI* api, const std::function<bool()>& gone) {
    TInterfaceWait waiting(api);
    QElapsedTimer clock;
    clock.start();
    return waiting.until(gone, [&clock] { return clock.elapsed(); }, test_deadline::kMustComeMs, 10);
}

// `object` deleted later, as a window closed with Qt::WA_DeleteOnClose is, and
// a wait run until the wait's own loop deleted it; true when it did.
inline bool freedInAWait(const StdIMemAPI* api, QObject* object) {
    QPointer<QObject> const watched(object);
    object->deleteLater();
    return waitUntil(api, [&watched] { return watched.isNull(); });
}

} // namespace wait_test
