#include "framework/transport/TMacMIDI.h"

#include "framework/transport/IMIDIPortAccessor_tollan.h"
#include "platform/coremidi/MIDIServices.h"

#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

// The entry number of a port: the field before the first ';'.
int plugEntryNumber(const QString& entry) {
    const qsizetype semicolon = entry.indexOf(QLatin1Char(';'));
    return semicolon < 0 ? 0 : entry.left(semicolon).toInt();
}

QUuid descriptorOf(const IMIDIPortAccessor_tollan* accessor, bool output, int number) {
    if (accessor == nullptr) return QUuid();
    const QMap<QUuid, QString>* ports = accessor->plugs(output);
    if (ports == nullptr) return QUuid();
    for (auto it = ports->cbegin(); it != ports->cend(); ++it) {
        if (plugEntryNumber(it.value()) == number) return it.key();
    }
    return QUuid();
}

qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void readPackets(const MIDIPacketList* list, UINT32 listBytes, void* readProcRefCon, void* connRefCon) {
    TMacMIDI::readProc(list, listBytes, readProcRefCon, connRefCon);
}

} // namespace

TMacMIDI::TMacMIDI(IMIDIPortAccessor_tollan* accessor)
    : TMIDITransport(accessor), m_handles(std::make_unique<Handles>()), m_nowMs(&steadyMs),
      m_sleepMs([](qint64 ms) { QThread::msleep(static_cast<unsigned long>(ms)); }) {
    MIDIClientRef client = 0;
    if (MIDIClientCreate("MIDI Client", nullptr, nullptr, &client) != noErr) {
        qWarning("TMacMIDI: MIDI client not created; no port can be opened");
        client = 0;
    }
    m_handles->client = client;
}

TMacMIDI::~TMacMIDI() {
    closeInput();
    m_handles->destination = 0;
    if (m_handles->client != 0) MIDIClientDispose(m_handles->client);
    m_handles.reset();
}

void TMacMIDI::setPacing(std::function<qint64()> nowMs, std::function<void(qint64)> sleepMs) {
    if (nowMs) m_nowMs = std::move(nowMs);
    if (sleepMs) m_sleepMs = std::move(sleepMs);
}

int TMacMIDI::numberOfInputs() const {
    return accessor() != nullptr ? accessor()->numberOfPlugs(false) : 0;
}

int TMacMIDI::numberOfOutputs() const {
    return accessor() != nullptr ? accessor()->numberOfPlugs(true) : 0;
}

QUuid TMacMIDI::getInpPortDescriptor(int number) const {
    return descriptorOf(accessor(), false, number);
}

QUuid TMacMIDI::getOutPortDescriptor(int number) const {
    return descriptorOf(accessor(), true, number);
}

UINT32 TMacMIDI::openInput(int number) {
    Handles& handles = *m_handles;
    if (handles.client == 0) return 0;
    if (handles.inputPort == 0) {
        MIDIPortRef port = 0;
        if (MIDIInputPortCreate(handles.client, "Input port", &readPackets, this, &port) != noErr) {
            qWarning("TMacMIDI: input port not created");
            return 0;
        }
        handles.inputPort = port;
    }
    if (number < 1) return 0;
    const MIDIEndpointRef source = MIDIGetSource(static_cast<ItemCount>(number - 1));
    if (source == 0) return 0;
    // One input at a time: the previous source would otherwise keep feeding.
    if (handles.source != 0) closeInput();

    startPusherThread();
    const OSStatus status =
        MIDIPortConnectSource(handles.inputPort, source, static_cast<TMIDIReaderRefConInterface*>(this));
    if (status != noErr) {
        qWarning("TMacMIDI: input %d not connected (%d)", number, status);
        handles.source = 0;
        closeInput();
        return 0;
    }
    handles.source = source;
    return source;
}

UINT32 TMacMIDI::closeInput() {
    Handles& handles = *m_handles;
    if (handles.source != 0) {
        // Returns only once no delivery from the source is running.
        MIDIPortDisconnectSource(handles.inputPort, handles.source);
        handles.source = 0;
    }
    stopPusherThread();
    return 0;
}

UINT32 TMacMIDI::openOutput(int number) {
    Handles& handles = *m_handles;
    if (handles.client == 0) return 0;
    if (handles.outputPort == 0) {
        MIDIPortRef port = 0;
        if (MIDIOutputPortCreate(handles.client, "Output port", &port) != noErr) {
            qWarning("TMacMIDI: output port not created");
            return 0;
        }
        handles.outputPort = port;
    }
    handles.destination = number < 1 ? 0 : MIDIGetDestination(static_cast<ItemCount>(number - 1));
    return handles.destination != 0 ? handles.outputPort : 0;
}

UINT32 TMacMIDI::closeOutput() {
    m_handles->destination = 0;
    return 0;
}

bool TMacMIDI::outputData(int length, const void* data) {
    return outputData(length, static_cast<const unsigned char*>(data), 0);
}

bool TMacMIDI::outputData(int length, const unsigned char* data, unsigned int prefix) {
    if (m_handles->outputPort == 0 || m_handles->destination == 0) return false;
    const bool hasPrefix = prefix != 0;
    const qint64 total = qint64{length} + (hasPrefix ? 1 : 0);
    if (total <= 0 || length < 0) return false;
    if (length > 0 && data == nullptr) return false;

    qint64 remaining = total;
    qint64 dataDone = 0;
    bool first = true;
    bool sent = false;
    qint64 lastSent = 0;
    while (remaining > 0) {
        if (!first) {
            for (qint64 waited = m_nowMs() - lastSent; waited < kPacketPauseMs; waited = m_nowMs() - lastSent)
                m_sleepMs(kPacketPauseMs - waited);
        }
        const int packet = static_cast<int>(std::min<qint64>(remaining, kMaxPacketBytes));
        const bool withPrefix = first && hasPrefix;
        sent = outputData2(packet, data + dataDone, withPrefix ? prefix : 0);
        lastSent = m_nowMs();
        if (!sent) break;
        dataDone += withPrefix ? packet - 1 : packet;
        remaining -= packet;
        first = false;
    }
    return sent;
}

bool TMacMIDI::outputData2(int length, const unsigned char* data, unsigned int prefix) {
    const bool hasPrefix = prefix != 0;
    const int dataBytes = hasPrefix ? length - 1 : length;
    if (length <= 0 || length > static_cast<int>(kMIDIPacketMaxLength) || dataBytes < 0) return false;
    if (dataBytes > 0 && data == nullptr) return false;

    std::vector<UINT8> bytes;
    bytes.reserve(static_cast<std::size_t>(length));
    if (hasPrefix) bytes.push_back(static_cast<UINT8>(prefix));
    bytes.insert(bytes.end(), data, data + dataBytes);

    const UINT32 listBytes = kMIDIPacketListHeaderBytes + kMIDIPacketHeaderBytes + static_cast<UINT32>(length);
    std::vector<UINT8> storage(listBytes);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    MIDIPacket* packet = MIDIPacketListInit(list, listBytes);
    // Time stamp 0: now.
    if (MIDIPacketListAdd(list, listBytes, packet, 0, static_cast<UINT32>(length), bytes.data()) == nullptr)
        return false;
    const OSStatus status = MIDISend(m_handles->outputPort, m_handles->destination, list, listBytes);
    if (status != noErr) qWarning("TMacMIDI: packet of %d bytes not sent (%d)", length, status);
    return status == noErr;
}

void TMacMIDI::readProc(const void* list, UINT32 listBytes, void*, void* connRefCon) {
    auto* reader = static_cast<TMIDIReaderRefConInterface*>(connRefCon);
    const auto* bytes = static_cast<const UINT8*>(list);
    if (reader == nullptr || bytes == nullptr || listBytes < kMIDIPacketListHeaderBytes) return;
    UINT32 count;
    std::memcpy(&count, bytes, sizeof count);
    UINT32 offset = kMIDIPacketListHeaderBytes;
    for (UINT32 index = 0; index < count; ++index) {
        if (listBytes - offset < kMIDIPacketHeaderBytes) {
            qWarning("TMacMIDI: packet %u of %u lies beyond the list's %u bytes; rest dropped", index, count,
                     listBytes);
            return;
        }
        UINT16 length;
        std::memcpy(&length, bytes + offset + 8, sizeof length);
        const UINT32 data = offset + kMIDIPacketHeaderBytes;
        if (listBytes - data < length) {
            qWarning("TMacMIDI: packet %u claims %u bytes, the list holds %u more; rest dropped", index,
                     unsigned{length}, listBytes - data);
            return;
        }
        if (length > 0) reader->read(length, bytes + data, true, false);
        offset = data + length;
    }
}
