#pragma once
// The part of a widget or notifier that binds it to one parameter: the
// interface it is bound to, its named address and what that resolved to, the
// address it shows now, and copy, paste, reset and information support.
#include "IMemAPI.h"

#include <QList>
#include <QString>

#include <atomic>

class QDataStream;
class QMouseEvent;
class QWidget;

// Operation codes of process().
enum EMemProxyOperation : int {
    kMemProxyNotify = 0,
    kMemProxyReset = 1,
    kMemProxyPaste = 2,
    kMemProxyCopy = 3,
    kMemProxyResetAlt = 4,
};

class TMemProxyBasic_tollan {
public:
    TMemProxyBasic_tollan() = default;
    virtual ~TMemProxyBasic_tollan();

    TMemProxyBasic_tollan(const TMemProxyBasic_tollan&) = delete;
    TMemProxyBasic_tollan& operator=(const TMemProxyBasic_tollan&) = delete;

    // rawData is a QDataStream* for paste (2) and copy (3), else unused.
    virtual void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) = 0;
    virtual bool autoUndoDisabled() const { return false; }

    // Null until the model service binds the proxy; not owned.
    IMemAPI* memAPI = nullptr;
    // Marshalled deliveries pending for this proxy; other threads raise it.
    std::atomic<SINT32> pendingDeliveries{0};
    // An address entry was found for the current channel.
    bool connected = false;
    // The model service installed its event filter on the widget already.
    bool eventFilterInstalled = false;
};

class TMemProxy_tollan : public TMemProxyBasic_tollan, public IMemAPI::TSingleAddress {
public:
    TMemProxy_tollan();
    ~TMemProxy_tollan() override;

    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override = 0;
    bool autoUndoDisabled() const override { return false; }
    // Hook for widgets that forward mouse events.
    virtual QMouseEvent* realMemoryProxy(QMouseEvent* event) { return event; }
    // Registers with the observer(s) of the current address.
    virtual void connectMemAPI() = 0;
    // Unregisters from the observer of the current address; clears connected.
    virtual void disconnectMemAPI();
    virtual void copyParameters(QDataStream& stream, unsigned int extra);
    virtual void pasteParameters(const QDataStream& stream, unsigned int extra);
    virtual void reset2defaults(unsigned int extra);
    virtual void reset2AltDefaults(unsigned int extra);
    // Value, minimum and maximum of the current address; false when not ready.
    virtual bool getInformation(double& value, double& minimum, double& maximum, bool& valid);
    // Writes the value truncated toward zero; false when not ready or the
    // value is not a number.
    virtual bool setInformation(const double& value);
    // Called by the model service after it picked the address for channel.
    virtual void applyConnection(int channel);
    virtual bool disableAutoHide() const { return false; }
    virtual QString namedAddress() const;
    // Stores the name and, with an interface, parses it into the address
    // list (MAPI_parse's answer); 0 without an interface.
    virtual HRESULT setNamedAddress(const QString& name);
    virtual bool isUndoEnable() const;
    virtual void setUndoEnable(bool enable);
    virtual int numDefaultKind() const;
    virtual void setNumDefaultKind(int kind);
    virtual bool disabledUI() const;
    virtual void setDisabledUI(bool disabled);
    // The current address when bound, connected and ready; else empty.
    virtual QList<IMemAPI::TSingleAddress*> getAddressList();

    // Disconnects, then sets block and parameter; channel -1 keeps the channel.
    void setMemAPIaddress(short block, short parameter, short channel);
    // Block, parameter and channel are all 0 or more.
    bool memAPIReady() const;
    void showInformation();
    void hideInformation();
    // Applies the edit state of the current address when the memory has one.
    void setWidgetShowState(QWidget* widget);

    // Filled by MAPI_parse; the array is released here with delete[].
    IMemAPI::TCompleteAddress addressList{0, nullptr};
    // While not 0, values set from a notification are not written back.
    UINT8 silenceCounter = 0;
    // The information display is open for this proxy.
    bool informationShown = false;

protected:
    void releaseAddressList();
    // The observer key of the current address; false when it has none.
    bool currentObserverKey(UINT32& key) const;

private:
    QString m_namedAddress;
    bool m_disabledUI = false;
    bool m_undo = true;
    SINT32 m_defaultKind = 1;
};

// Raises a silence counter for the scope of a notification (operation 0), so
// that the value update it causes is not written back to the memory.
class TMemSilentHelper {
public:
    TMemSilentHelper(UINT8& counter, int operation)
        : m_counter(counter), m_active(operation == kMemProxyNotify) {
        if (m_active)
            ++m_counter;
    }
    ~TMemSilentHelper() {
        if (m_active)
            --m_counter;
    }
    TMemSilentHelper(const TMemSilentHelper&) = delete;
    TMemSilentHelper& operator=(const TMemSilentHelper&) = delete;

private:
    UINT8& m_counter;
    bool m_active;
};
