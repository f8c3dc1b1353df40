#pragma once
// Sends a MIDI message to the instrument and waits, with a time limit, for
// the receiving side to report the matching response. It is installed as the
// memory's response handler from construction to the end of its wait.
#include "IMemAPI.h"

#include <QObject>

#include <condition_variable>
#include <mutex>

class TResponseHandler : public QObject {
    Q_OBJECT

public:
    // The answer of a wait that saw no response in time.
    static constexpr SINT32 kTimedOut = 1460;
    // No wait lasts longer than this, whatever the caller asks for.
    static constexpr int kMaxWaitMs = 30000;

    // Installs itself with MAPI_setIncomingMidiMsgParamChangeHandle.
    explicit TResponseHandler(IMemAPI& api);
    // Removes itself from the memory when its wait never ran.
    ~TResponseHandler() override;

    // Sends length bytes (nothing when length is 0) and waits up to timeout
    // ms (clamped to 0 .. kMaxWaitMs) for msgReceived. Answers a failed send's
    // code at once; else 0 when a response arrived, kTimedOut when none did,
    // and the reported code instead whenever that is not 0. Removes the
    // handler from the memory before it returns.
    virtual int wait(const void* data, int length, int timeout);
    // Hooks for a subclass that recognises its response (a raw message or a
    // parameter change) and then calls msgReceived; nothing here.
    virtual void match(const unsigned char* data, int length);
    virtual void match(short block, short parameter, short part);

    // Called by the receiving side with the response's code; a response that
    // comes before the wait has begun is kept for it.
    void msgReceived(SINT32 code);

private:
    void uninstall();

    IMemAPI* m_api;
    SINT32 m_responseCode = kTimedOut;
    // Standard primitives: their waits are visible to the thread checker.
    std::condition_variable m_condition;
    std::mutex m_mutex;
    bool m_received = false;
    bool m_installed = false;
};
