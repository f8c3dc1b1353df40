#pragma once
// Non-visual proxies: Qt objects that turn one parameter (or one parameter
// over a run of channels, or a parameter with a value range) into Qt signals
// and slots, for pages that follow editor states or drive their own logic.
#include "framework/memapi/MemProxy.h"

#include <QObject>
#include <QString>

class CSimpleNotifier_tollan;
// The spelling of the notifier in signal and slot signatures.
using CSimpleNotifier = CSimpleNotifier_tollan;

class CSimpleNotifier_tollan : public QObject, public TMemProxy_tollan {
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool undoEnable READ isUndoEnable WRITE setUndoEnable)
    Q_PROPERTY(int numDefaultKind READ numDefaultKind WRITE setNumDefaultKind)
    Q_PROPERTY(bool alwaysUpdate READ alwaysUpdate WRITE setAlwaysUpdate)

public:
    explicit CSimpleNotifier_tollan(QObject* parent = nullptr, const char* name = nullptr);
    // Unregisters from its observers first, so none keeps a dead receiver.
    ~CSimpleNotifier_tollan() override;

    // Binds a notifier (made with receiver as parent when none is given) to
    // namedAddress and connects it to the receiver's slot: to
    // valueChangedObj(int,CSimpleNotifier*) when the slot's signature names
    // "CSimpleNotifier", else to valueChanged(int). A channel of 0 or more
    // has the memory bind it at once.
    static CSimpleNotifier_tollan* Create(IMemAPI& api, QObject* receiver, const QString& namedAddress, int channel,
                                          const char* slot, CSimpleNotifier_tollan* notifier = nullptr,
                                          void* userData = nullptr);
    // The same for a numeric address: the current address is set from it.
    static CSimpleNotifier_tollan* Create(IMemAPI& api, QObject* receiver, const IMemAPI::TSingleAddress* address,
                                          int channel, const char* slot, CSimpleNotifier_tollan* notifier = nullptr,
                                          void* userData = nullptr);

    void connectMemAPI() override;
    QString namedAddress() const override;
    bool isUndoEnable() const override;
    int numDefaultKind() const override;

    virtual int getValue();
    virtual void triggerValueChanged();
    virtual int clipWithinRange(int value);
    virtual bool inActiveMode();

    bool alwaysUpdate() const { return m_alwaysUpdate; }
    void* userData() const { return m_userData; }

public slots:
    void process(const Q_UINT8* rawData, int operation, Q_UINT32 extra) override;
    HRESULT setNamedAddress(const QString& name) override;
    void setUndoEnable(bool enable) override;
    void setNumDefaultKind(int kind) override;
    void setAlwaysUpdate(bool always) { m_alwaysUpdate = always; }
    virtual void setValue(int value);

signals:
    void valueChanged(int value);
    void valueChangedObj(int value, CSimpleNotifier* notifier);

protected:
    // True when the memory supplies an edit state that differs from the one
    // last seen (which it then becomes).
    bool visibilityChanged();
    SINT32 storedValue() const { return m_value; }

private:
    static CSimpleNotifier_tollan* bind(IMemAPI& api, QObject*& receiver, const char* slot,
                                        CSimpleNotifier_tollan* notifier, void* userData, bool& connectable);

    bool m_lastEnabled = true;
    bool m_lastVisible = true;
    SINT32 m_value = static_cast<SINT32>(0xDEADBEEFu);
    void* m_userData = nullptr;
    bool m_alwaysUpdate = false;
};

// Follows one parameter over channelCount consecutive channels from its own.
class CSimpleNotifierRange : public CSimpleNotifier_tollan {
    Q_OBJECT

public:
    CSimpleNotifierRange(QObject* parent, const char* name, int channelCount);
    ~CSimpleNotifierRange() override;

    void connectMemAPI() override;
    void disconnectMemAPI() override;

    int channelCount() const { return m_channelCount; }

public slots:
    // While connected, moves the registration to the new run of channels.
    void setChannelCount(int count);

private:
    template <typename Call>
    void forEachKey(Call call) const;

    SINT32 m_channelCount;
};

class CProxyNotifier : public CSimpleNotifierRange {
    Q_OBJECT
    Q_CLASSINFO("notifier", "proxy")

public:
    CProxyNotifier(QObject* parent, const char* name, int channelCount)
        : CSimpleNotifierRange(parent, name, channelCount) {}
};

// A notifier whose values are kept within [minimum, maximum].
class CValueRangeProxy : public CSimpleNotifier_tollan {
    Q_OBJECT

public:
    explicit CValueRangeProxy(QObject* parent = nullptr, const char* name = nullptr);

    void connectMemAPI() override;
    int clipWithinRange(int value) override;
    bool inActiveMode() override { return m_activeMode; }

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

public slots:
    void enableActiveMode() { m_activeMode = true; }
    void disableActiveMode() { m_activeMode = false; }
    void incValue();
    void decValue();
    // Values from minimum to end - 1.
    void setRange(int minimum, int end);

private:
    SINT32 m_minimum = 0;
    SINT32 m_maximum = 0;
    bool m_activeMode = true;
    bool m_rangeSet = false;
};
