#pragma once
// Polls the host's MIDI ports on the thread that owns it (the program's
// user-interface thread), so the sinks hear of a changed set-up there.
#include <QTimer>

namespace tollan_host {

class HostObject;

inline constexpr int kHostPortPollMilliseconds = 2000;

class HostPortPoller {
public:
    // Holds a reference on the host while it lives.
    explicit HostPortPoller(HostObject* host, int intervalMilliseconds = kHostPortPollMilliseconds);
    ~HostPortPoller();
    HostPortPoller(const HostPortPoller&) = delete;
    HostPortPoller& operator=(const HostPortPoller&) = delete;

    void start();
    void stop();
    bool active() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    // What each timeout runs; returns whether the ports changed.
    bool poll();

private:
    HostObject* m_host;
    QTimer m_timer;
};

} // namespace tollan_host
