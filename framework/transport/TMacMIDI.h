#pragma once
// The transport over the MIDI services: one input and one output endpoint
// through a client, data sent in packets.
#include "framework/transport/TMIDITransport.h"

#include <functional>
#include <memory>

class TMacMIDI : public TMIDITransport {
    Q_OBJECT

public:
    // The handles, all 0 until made.
    struct Handles {
        UINT32 client = 0;
        UINT32 outputPort = 0;
        UINT32 destination = 0;
        UINT32 inputPort = 0;
        UINT32 source = 0;
    };

    static constexpr int kMaxPacketBytes = 4096;
    static constexpr qint64 kPacketPauseMs = 100;

    explicit TMacMIDI(IMIDIPortAccessor_tollan* accessor);
    ~TMacMIDI() override;

    int numberOfInputs() const override;
    int numberOfOutputs() const override;
    QUuid getInpPortDescriptor(int number) const override;
    QUuid getOutPortDescriptor(int number) const override;
    // Numbers are 1-based positions among the system's sources/destinations.
    UINT32 openInput(int number) override;
    UINT32 closeInput() override;
    UINT32 openOutput(int number) override;
    UINT32 closeOutput() override;
    bool outputData(int length, const void* data) override;
    // Sends a prefix byte (when not 0) and the data, in packets of at most
    // kMaxPacketBytes with at least kPacketPauseMs between two packets.
    bool outputData(int length, const unsigned char* data, unsigned int prefix);
    // One packet of length bytes: the prefix (when not 0) and length - 1 data
    // bytes, else length data bytes.
    bool outputData2(int length, const unsigned char* data, unsigned int prefix);

    const Handles& handles() const { return *m_handles; }

    // The clock (milliseconds) and the sleep used between packets.
    void setPacing(std::function<qint64()> nowMs, std::function<void(qint64)> sleepMs);

    // The input port's read procedure: hands every non-empty packet of the
    // list to the connection's reader. Reads nothing beyond listBytes.
    static void readProc(const void* list, UINT32 listBytes, void* readProcRefCon, void* connRefCon);

private:
    std::unique_ptr<Handles> m_handles;
    std::function<qint64()> m_nowMs;
    std::function<void(qint64)> m_sleepMs;
};
