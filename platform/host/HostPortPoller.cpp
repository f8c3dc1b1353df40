/*
 * Drives the host's port check from a Qt timer that stays idle until start() and needs a running
 * event loop.
 */
#include "platform/host/HostPortPoller.h"

#include "platform/host/HostObject.h"

namespace tollan_host {

HostPortPoller::HostPortPoller(HostObject* host, int intervalMilliseconds) : m_host(host) {
    if (m_host != nullptr) m_host->AddRef();
    m_timer.setInterval(intervalMilliseconds);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
}

HostPortPoller::~HostPortPoller() {
    // Stopped before the reference goes, so no timeout can poll a released host.
    m_timer.stop();
    if (m_host != nullptr) m_host->Release();
}

void HostPortPoller::start() {
    m_timer.start();
}

void HostPortPoller::stop() {
    m_timer.stop();
}

bool HostPortPoller::poll() {
    return m_host != nullptr && m_host->pollPorts();
}

} // namespace tollan_host
