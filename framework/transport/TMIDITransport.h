#pragma once
// The platform-neutral half of the MIDI transport: turns raw input into whole
// messages, passes channel messages to the readers at once and hands
// system-exclusive messages to a high-priority push thread. The platform
// supplies the ports.
#include "framework/transport/TMIDIReaderRefConInterface.h"
#include "tollan_types.h"

#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QUuid>

#include <atomic>
#include <cstddef>
#include <memory>

#include "Z_GUID.h"

class IMIDIPortAccessor_tollan;
class TMIDIEventPushThread;
struct TMIDIEvent;

// One port as MIDIPorts lists it. The 32-bit original packed it in 24 bytes;
// here the name pointer is 8 bytes and sits after 4 bytes of padding.
struct TMIDIPortRecord {
    SINT32 number;
    Z_GUID identity; // the QUuid's fields, so the record reads back as a QUuid
    unsigned short* name; // CreateOLEString, freed by the caller with free()
};
static_assert(sizeof(TMIDIPortRecord) == 32);
static_assert(offsetof(TMIDIPortRecord, identity) == 4 && offsetof(TMIDIPortRecord, name) == 24);

// The list MIDIPorts fills: the array comes from malloc and, with every name,
// belongs to the caller.
struct TMIDIPortList {
    SINT32 count;
    TMIDIPortRecord* ports;
};
static_assert(sizeof(TMIDIPortList) == 16 && offsetof(TMIDIPortList, ports) == 8);

class TMIDITransport : public QObject, public TMIDIReaderRefConInterface {
    Q_OBJECT

public:
    explicit TMIDITransport(IMIDIPortAccessor_tollan* accessor);
    ~TMIDITransport() override;

    virtual int numberOfInputs() const = 0;
    virtual int numberOfOutputs() const = 0;
    virtual QUuid getInpPortDescriptor(int number) const = 0;
    virtual QUuid getOutPortDescriptor(int number) const = 0;
    virtual UINT32 openInput(int number) = 0;
    virtual UINT32 closeInput() = 0;
    virtual UINT32 openOutput(int number) = 0;
    virtual UINT32 closeOutput() = 0;
    virtual bool outputData(int length, const void* data) = 0;
    int read(int length, const void* data, bool strictStart, bool unused) override;

    SINT32 AddRef();
    // Deletes the transport when the last reference goes.
    SINT32 Release();

    // Readers must be registered before input is opened; never removed.
    void registerMIDIobserver(TMIDIReaderRefConInterface* reader);
    // Hands one system-exclusive message to every reader, in order.
    void doEvent(TMIDIEvent& event);

    void startPusherThread();
    // Stops the push thread and waits for it; undelivered messages are freed.
    void stopPusherThread();
    bool hasPusherThread() const;

    int getOutDescriptorPort(const QUuid& identity) const;
    int getInpDescriptorPort(const QUuid& identity) const;
    QString friendlyName(const QUuid& identity) const;

    // Fills list (a TMIDIPortList) with the accessor's ports of a direction.
    static void MIDIPorts(IMIDIPortAccessor_tollan* accessor, bool output, void* list);

    int midi_msg_length(unsigned char status) const;

    // Longest system-exclusive message collected; a longer one is dropped.
    static constexpr int kMaxMessageBytes = 1 << 20;

protected:
    IMIDIPortAccessor_tollan* accessor() const { return m_accessor; }
    bool closing() const { return m_closing; }

private:
    IMIDIPortAccessor_tollan* m_accessor; // not owned
    SINT32 m_refCount = 1;
    std::atomic<bool> m_closing{false};
    QList<TMIDIReaderRefConInterface*> m_readers; // not owned
    std::unique_ptr<TMIDIEvent> m_collecting;     // the message being collected
    bool m_skippingOversize = false;              // until the end of a dropped message
    std::unique_ptr<TMIDIEventPushThread> m_pushThread;
    mutable QRecursiveMutex m_inputLock;
};
