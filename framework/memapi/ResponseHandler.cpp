/*
 * Sends a MIDI message and blocks the caller until the matching response is reported or time runs
 * out. The constructor puts the handler in place before anything is sent, so an early answer is
 * not lost. The sending thread sleeps in wait while the receiving side delivers the code through
 * msgReceived; both meet at m_mutex and the condition. One object serves one wait, because wait
 * uninstalls it.
 */
#include "framework/memapi/ResponseHandler.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lcResponseHandler, "tollan.memapi.response")

} // namespace

TResponseHandler::TResponseHandler(IMemAPI& api) : QObject(nullptr), m_api(&api) {
    m_api->MAPI_setIncomingMidiMsgParamChangeHandle(this);
    m_installed = true;
}

TResponseHandler::~TResponseHandler() {
    uninstall();
}

void TResponseHandler::uninstall() {
    if (!m_installed)
        return;
    // Cleared before the call, so the destructor does nothing after a finished wait.
    m_installed = false;
    m_api->MAPI_setIncomingMidiMsgParamChangeHandle(nullptr);
}

int TResponseHandler::wait(const void* data, int length, int timeout) {
    if (length > 0) {
        const HRESULT sent = data ? m_api->MAPI_writeMIDI(data, length) : E_INVALIDARG;
        if (sent != S_OK) {
            qCWarning(lcResponseHandler) << "wait: sending" << length << "bytes failed with" << Qt::hex << UINT32(sent);
            uninstall();
            return sent;
        }
    }

    int result = kTimedOut;
    {
        std::unique_lock locker(m_mutex);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::clamp(timeout, 0, kMaxWaitMs));
        // A wake-up without a response (spurious) waits on for the rest.
        m_condition.wait_until(locker, deadline, [this] { return m_received; });
        if (m_received)
            result = S_OK;
        // Untouched, the code is still kTimedOut; a reported 0 leaves S_OK, a reported 5 is
        // answered as 5.
        if (m_responseCode != 0)
            result = m_responseCode;
    }
    // m_mutex is released by now, so the memory is not called while msgReceived could be blocked
    // on it.
    uninstall();
    return result;
}

void TResponseHandler::match(const unsigned char*, int) {}

void TResponseHandler::match(short, short, short) {}

void TResponseHandler::msgReceived(SINT32 code) {
    std::lock_guard locker(m_mutex);
    m_responseCode = code;
    m_received = true;
    m_condition.notify_all();
}
