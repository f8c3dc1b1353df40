#pragma once
// A wait on the user-interface thread for what another thread, a timer or the
// instrument brings about: a store's answer, a voice change, the end of a bulk
// transfer, the sync-ready flag. Every such wait keeps one rule:
//
// - It runs a local event loop with user input held back
//   (QEventLoop::ExcludeUserInputEvents): timers fire, queued signals and
//   posted events are delivered, windows repaint, and objects deleted later
//   (deleteLater, a window closed with Qt::WA_DeleteOnClose) are deleted
//   inside the wait. Keyboard and mouse input wait until it is over.
// - It lets go of every hold the thread has on the API mutex (MAPI_lock and
//   ApiMutexScope) while it waits, since the receive side that brings the
//   answer takes that mutex: what the caller read under it may have changed
//   when the wait returns.
// - The wait cursor shows while it waits.
// - Its caller guards against its own end inside the wait: whatever closes or
//   frees it (the editor leaving the on-line state, a parent window closed)
//   may run there. It keeps a QPointer to itself (or puts such a close off
//   until the wait is over) and checks it before it touches a member again.
//
// Off the user-interface thread, or without an application, a slice only
// sleeps: no events of that thread run.
#include "framework/memapi/StdIMemAPI.h"
#include "framework/utilities/Utilities.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class TInterfaceWait {
public:
    // The holds of the API mutex of `api` (none when null) are let go while
    // the object lives.
    explicit TInterfaceWait(const StdIMemAPI* api);
    ~TInterfaceWait();
    TInterfaceWait(const TInterfaceWait&) = delete;
    TInterfaceWait& operator=(const TInterfaceWait&) = delete;

    // The slice under way ends early when the sender's signal comes, from any
    // thread; the connection ends with the wait.
    template <typename Sender, typename Signal>
    void wakeOn(const Sender* sender, Signal signal) {
        if (sender && m_loop) QObject::connect(sender, signal, m_loop.get(), [this] { wake(); }, Qt::QueuedConnection);
    }
    // User-interface thread: ends the slice under way, or the next one at once.
    void wake();

    // One slice: the event loop until woken or `milliseconds` passed.
    void slice(int milliseconds);
    // Slices of up to `sliceMs` until done() or `limitMs` passed on the clock
    // since the call; true when done() said so. A slice of the caller's own
    // (a seam of the tests) runs in place of slice().
    bool until(const std::function<bool()>& done, const std::function<qint64()>& clock, qint64 limitMs,
               int sliceMs, const std::function<void()>& ownSlice = {});

    // Whether waits of the calling thread run events: the user-interface thread's do.
    static bool runsEvents();

private:
    std::optional<TOwnLocksReleased> m_released;
    NS_Utilities_tollan::TWaitCursor m_cursor;
    // Only where events run.
    std::unique_ptr<QEventLoop> m_loop;
    std::unique_ptr<QTimer> m_slice;
    bool m_woken = false;
};
