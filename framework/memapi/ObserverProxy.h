#pragma once
// The observer of one observer key: every proxy bound to the key's address
// is connected to its trigger signal, so one activate reaches them all.
#include "IMemAPI.h"

#include <QEvent>
#include <QObject>

// The event an observer answers: type 1000 with a data word whose low 16
// bits reach the proxies.
class TObserverProxyEvent : public QEvent {
public:
    static constexpr int kType = 1000;

    explicit TObserverProxyEvent(void* data) : QEvent(static_cast<QEvent::Type>(kType)), m_data(data) {}

    void* data() const { return m_data; }

private:
    void* m_data;
};

class TObserverProxy : public QObject {
    Q_OBJECT

public:
    // Without a Qt parent: the observer registry of the memory owns it.
    TObserverProxy();

    // Emits trigger(data, 0, 0); every connected proxy processes it.
    virtual void activate(const uchar* data);

signals:
    void trigger(const Q_UINT8* pMsg, int operation, Q_UINT32 extra);

protected:
    // A TObserverProxyEvent emits trigger with a pointer to the low 16 bits of
    // its data word and counts as handled; other custom events are not
    // handled, the toolkit's own take the usual way.
    bool event(QEvent* event) override;

private:
    // The 16-bit word the last event handed out; it lives with the observer
    // so that a queued receiver does not read a dead stack slot.
    UINT16 m_eventWord = 0;
};
