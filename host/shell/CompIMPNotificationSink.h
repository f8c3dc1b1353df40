#pragma once
// Receives the host's notifications. The one that says the host's MIDI set-up
// changed re-reads the host's ports and re-connects every MIDI proxy, on the
// user-interface thread; every other one goes to the parameter memory. Always
// an inner component of the initialisation component.
#include "host/shell/MPClientInterfaces.h"
#include "host/shell/ShellComponent.h"

#include <QObject>

#include <memory>

class IShellOwner_tollan;

class CompIMPNotificationSink : public TShellComponent_tollan<IMPNotificationSink, CompIMPNotificationSink> {
public:
    static constexpr const TComponentTrace_tollan& kTrace = shellComponentTrace("CompIMPNotificationSink");
    static constexpr CFUUIDBytes kOwnInterface = kIMPNotificationSinkBytes;

    // The most proxies a refresh walks; the owner's list is never longer.
    static constexpr int kMaxProxies = 16;

    // Count 1, owned by the creator. owner is the initialisation component
    // behind outer; null when there is none.
    CompIMPNotificationSink(TComponentCore_tollan* outer, IShellOwner_tollan* owner);

    HRESULT MPNotify(const tagMPMSG& message) override;

    // Renews every proxy's ports: 0 when at least one proxy was refreshed, else 1.
    int refreshPorts();

    // Lives while the sink does; a deferred refresh checks it first.
    std::weak_ptr<void> lifeToken() const { return m_lifeToken; }

protected:
    ~CompIMPNotificationSink() override;

private:
    friend class TShellComponent_tollan<IMPNotificationSink, CompIMPNotificationSink>;

    IShellOwner_tollan* m_owner;
    std::shared_ptr<void> m_lifeToken;
};

// Carries an object to the user-interface thread in a marshal event. Holds it
// without a reference, together with the object's life token: an object gone
// before the event runs is not touched.
template <class T> class TObjWrapper : public QObject {
public:
    TObjWrapper(T* object, std::weak_ptr<void> life) : m_object(object), m_life(std::move(life)) {}
    // The object while it lives, else null.
    T* object() const { return m_life.expired() ? nullptr : m_object; }

private:
    T* m_object;
    std::weak_ptr<void> m_life;
};

namespace NS_ShellNotify_tollan {

// True when the message says the host's MIDI set-up changed (the identifier
// compared as its 16 bytes).
bool isMidiSetupMessage(const tagMPMSG& message);

} // namespace NS_ShellNotify_tollan
