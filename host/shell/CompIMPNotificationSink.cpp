/*
 * Tests an incoming host message for the MIDI set-up identifier, then either renews the proxies'
 * ports or passes the message to the owner's memory interface. A set-up change arriving on another
 * thread is wrapped with a weak life token, posted as a marshal event and run later by
 * refreshFromWrapper. Both routes end in refreshPorts, which fetches the proxies from the owner by
 * index.
 */
#include "host/shell/CompIMPNotificationSink.h"

#include "IMemAPI.h"
#include "framework/appserver/MarshallEvent.h"
#include "framework/utilities/Utilities.h"
#include "host/shell/ShellOwner.h"
#include "host/shell/TInputOutput.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <cstring>

namespace NS_ShellNotify_tollan {

bool isMidiSetupMessage(const tagMPMSG& message) {
    return std::memcmp(&message.messageId, &kMPMidiSetupMessageBytes, sizeof(CFUUIDBytes)) == 0;
}

} // namespace NS_ShellNotify_tollan

namespace {

// The marshal event's function: runs on the user-interface thread.
void refreshFromWrapper(QObject* target) {
    auto* wrapper = dynamic_cast<TObjWrapper<CompIMPNotificationSink>*>(target);
    if (wrapper == nullptr) return;
    if (CompIMPNotificationSink* sink = wrapper->object())
        sink->refreshPorts();
    else
        qWarning("CompIMPNotificationSink: the sink went away before its port refresh ran");
    // Runs whether or not the sink still lived, since the posting thread gave the wrapper up once
    // its event was queued.
    delete wrapper;
}

} // namespace

CompIMPNotificationSink::CompIMPNotificationSink(TComponentCore_tollan* outer, IShellOwner_tollan* owner)
    : TShellComponent_tollan(outer), m_owner(owner), m_lifeToken(std::make_shared<int>(0)) {}

CompIMPNotificationSink::~CompIMPNotificationSink() = default;

HRESULT CompIMPNotificationSink::MPNotify(const tagMPMSG& message) {
    if (NS_ShellNotify_tollan::isMidiSetupMessage(message)) {
        if (NS_Utilities_tollan::mainThreadRunning()) return refreshPorts();
        auto* wrapper = new TObjWrapper<CompIMPNotificationSink>(this, m_lifeToken);
        // It is used and deleted there; this thread may be gone by then.
        if (QCoreApplication* app = QCoreApplication::instance()) wrapper->moveToThread(app->thread());
        // After a successful post the wrapper belongs to the callback and must not be touched
        // here. After a failed one no callback will run, so this thread deletes it.
        if (!TMarshallEvent_tollan::post(
                std::make_unique<TMarshallEvent_tollan>(wrapper, &refreshFromWrapper))) {
            qWarning("CompIMPNotificationSink::MPNotify: no dispatcher; MIDI set-up change not applied");
            delete wrapper;
            return E_FAIL;
        }
        return 1;
    }
    IMemAPI* memory = m_owner != nullptr ? m_owner->shellMemoryInterface() : nullptr;
    if (memory == nullptr) return 1;
    return memory->MAPI_MPNotify(message);
}

int CompIMPNotificationSink::refreshPorts() {
    if (m_owner == nullptr) return 1;
    int refreshed = 0;
    for (int i = 0; i < kMaxProxies; ++i) {
        TInputOutput* proxy = m_owner->proxy(i);
        // The first empty index ends the walk, so the owner's proxies must be numbered from 0
        // without gaps: with proxies at 0 and 1, index 2 stops the loop and the result is 0.
        if (proxy == nullptr) break;
        proxy->refreshPortLists();
        // The chosen ports, also one that is gone: back under its identity it
        // is connected anew, as choosing it again in Setup does.
        QUuid ports[2];
        ports[NS_ShellMidi_tollan::kOutput] = proxy->chosenPort(NS_ShellMidi_tollan::kOutput);
        ports[NS_ShellMidi_tollan::kInput] = proxy->chosenPort(NS_ShellMidi_tollan::kInput);
        proxy->setPorts(ports, i);
        ++refreshed;
    }
    return refreshed > 0 ? 0 : 1;
}
