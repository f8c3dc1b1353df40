/*
 * Cuts raw MIDI input into messages and looks up or lists ports through the accessor. read() works
 * under m_inputLock: a channel status sends the rest of the chunk straight to the readers, while
 * other bytes gather in m_collecting until an end byte. The finished message goes to the push
 * thread, which calls back into doEvent() to deliver it. The same lock guards m_pushThread, and
 * startPusherThread() has to run before input arrives, or complete system-exclusive messages are
 * discarded.
 */
#include "framework/transport/TMIDITransport.h"
#include "framework/utilities/ThreadJoin.h"

#include "framework/transport/IMIDIPortAccessor_tollan.h"
#include "framework/transport/TMIDIEvent.h"
#include "framework/transport/TMIDIEventPushThread.h"
#include "framework/utilities/ComSupport.h"

#include <QStringList>
#include <QtGlobal>

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes of a message by the high four bits of its status byte; 0xF is the
// system messages, whose length the low four bits select.
constexpr std::array<int, 16> kLengthByStatus{1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 2, 2, 3, 0};
constexpr std::array<int, 16> kLengthBySystemStatus{1, 1, 3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
static_assert(kLengthByStatus.size() == 16 && kLengthBySystemStatus.size() == 16);

constexpr unsigned char kSysExStart = 0xF0;
constexpr unsigned char kSysExEnd = 0xF7;

bool isChannelStatus(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xEF;
}

// The number field of an entry text: what comes before the first ';'.
int entryNumber(const QString& entry) {
    const qsizetype semicolon = entry.indexOf(QLatin1Char(';'));
    // "12;Synth" gives 12; a text without a semicolon or without a valid number before it gives 0.
    return semicolon < 0 ? 0 : entry.left(semicolon).toInt();
}

QString entryName(const QString& entry) {
    const qsizetype semicolon = entry.indexOf(QLatin1Char(';'));
    // Only the first semicolon separates, so "3;A;B" gives "A;B".
    return semicolon < 0 ? QString() : entry.mid(semicolon + 1);
}

// Positions start at 1, which leaves 0 free to mean that the accessor, its map or the identity is
// absent.
int numberOfPort(const IMIDIPortAccessor_tollan* accessor, bool output, const QUuid& identity) {
    if (accessor == nullptr) return 0;
    const QMap<QUuid, QString>* ports = accessor->plugs(output);
    if (ports == nullptr) return 0;
    const auto found = ports->constFind(identity);
    return found == ports->cend() ? 0 : entryNumber(found.value());
}

Z_GUID guidOf(const QUuid& identity) {
    return Z_GUID(identity.data1, identity.data2, identity.data3, identity.data4[0], identity.data4[1],
                  identity.data4[2], identity.data4[3], identity.data4[4], identity.data4[5], identity.data4[6],
                  identity.data4[7]);
}

} // namespace

TMIDITransport::TMIDITransport(IMIDIPortAccessor_tollan* accessor) : m_accessor(accessor) {}

// The flag makes a read() in progress leave its loop at the next check. The push thread must be
// joined here, while the members its deliveries use still exist.
TMIDITransport::~TMIDITransport() {
    m_closing = true;
    stopPusherThread();
}

SINT32 TMIDITransport::AddRef() {
    // InterlockedExchangeAdd returns the value before the addition, hence the + 1.
    return InterlockedExchangeAdd(&m_refCount, 1) + 1;
}

SINT32 TMIDITransport::Release() {
    const SINT32 before = InterlockedExchangeAdd(&m_refCount, -1);
    // The count was 1 before the decrement, so this was the last reference. The return below uses
    // only the local copy, because the object is gone by then.
    if (before == 1) {
        m_closing = true;
        delete this;
    }
    return before - 1;
}

void TMIDITransport::registerMIDIobserver(TMIDIReaderRefConInterface* reader) {
    // A reader listed twice would get every message twice.
    if (reader != nullptr && !m_readers.contains(reader)) m_readers.append(reader);
}

// Collecting state outlives the call, so a system-exclusive message may span several chunks. With
// strictStart and nothing being collected, the chunk F0 01 F7 05 06 completes one message of three
// bytes, stops at 05 and returns 2.
int TMIDITransport::read(int length, const void* data, bool strictStart, bool) {
    if (length <= 0 || data == nullptr) return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    QMutexLocker locker(&m_inputLock);
    int position = 0;
    while (!m_closing && position < length) {
        const unsigned char status = bytes[position];
        // Tested only where a piece begins; a status byte further inside a piece is collected with
        // it.
        if (isChannelStatus(status)) {
            // The rest of the chunk belongs to the readers, on this thread.
            for (TMIDIReaderRefConInterface* reader : std::as_const(m_readers)) {
                if (m_closing) break;
                reader->read(length - position, bytes + position, true, false);
            }
            position = length;
            break;
        }
        // A piece runs through the first end byte, or to the end of the chunk.
        const auto* end = static_cast<const unsigned char*>(
            std::memchr(bytes + position, kSysExEnd, static_cast<std::size_t>(length - position)));
        // The end byte belongs to the piece: in F0 01 02 F7 90 it lies at offset 3, so the piece
        // is 4 bytes long and the next round starts at 90.
        const int piece = end != nullptr ? static_cast<int>(end - (bytes + position)) + 1 : length - position;
        const bool complete = end != nullptr;

        // Remaining pieces of an oversized message are passed over up to its end byte. A new start
        // byte ends the skipping too, so a lost end byte does not swallow the next message.
        if (m_skippingOversize && status != kSysExStart) {
            if (complete) m_skippingOversize = false;
            position += piece;
            continue;
        }
        m_skippingOversize = false;
        if (!m_collecting) {
            if (strictStart && status != kSysExStart) break; // the rest of the chunk is dropped
            m_collecting = std::make_unique<TMIDIEvent>();
        }
        // Checked before appending, so the buffer never exceeds the limit; a message of exactly
        // kMaxMessageBytes still passes.
        if (m_collecting->bytes.size() + piece > kMaxMessageBytes) {
            qWarning("TMIDITransport: system-exclusive message longer than %d bytes dropped", kMaxMessageBytes);
            m_collecting.reset();
            // When this piece already held the end byte, nothing of the message is left to skip.
            m_skippingOversize = !complete;
            position += piece;
            continue;
        }
        m_collecting->bytes.append(reinterpret_cast<const char*>(bytes + position), piece);
        if (complete) {
            // Moving it out empties m_collecting, so the next piece begins a new message.
            std::unique_ptr<TMIDIEvent> message = std::move(m_collecting);
            if (m_pushThread) m_pushThread->push(std::move(message));
            // Without a push thread nobody would deliver it: it goes.
        }
        position += piece;
    }
    return position < length ? length - position : length;
}

// Called by the push thread without m_inputLock, so a slow reader does not hold up read().
void TMIDITransport::doEvent(TMIDIEvent& event) {
    const int length = static_cast<int>(event.bytes.size());
    for (TMIDIReaderRefConInterface* reader : std::as_const(m_readers))
        reader->read(length, event.bytes.constData(), true, false);
}

void TMIDITransport::startPusherThread() {
    QMutexLocker locker(&m_inputLock);
    // A second start keeps the running thread.
    if (m_pushThread) return;
    auto thread = std::make_unique<TMIDIEventPushThread>(*this);
    thread->start(QThread::TimeCriticalPriority);
    m_pushThread = std::move(thread);
}

void TMIDITransport::stopPusherThread() {
    std::unique_ptr<TMIDIEventPushThread> thread;
    {
        // Once taken out, the reading side sees no thread to push to.
        QMutexLocker locker(&m_inputLock);
        thread = std::move(m_pushThread);
    }
    if (!thread) return;
    // Must precede the join: it wakes the thread from its wait, which would otherwise last until
    // another message came.
    thread->stop();
    if (QThread::currentThread() == thread.get()) {
        // A reader closing the input from inside a delivery: a thread cannot
        // join itself. It ends after this delivery and is joined by the next
        // stop from another thread (at the latest the transport's end).
        qWarning("TMIDITransport: push thread asked to stop from inside a delivery; joined later");
        QMutexLocker locker(&m_inputLock);
        if (!m_pushThread) m_pushThread = std::move(thread);
        return;
    }
    // Joined with m_inputLock released, because a delivery in progress may call a method that
    // takes it, and both threads would then wait forever.
    Tollan_Threads::join(thread.get());
}

bool TMIDITransport::hasPusherThread() const {
    QMutexLocker locker(&m_inputLock);
    return m_pushThread != nullptr;
}

int TMIDITransport::getOutDescriptorPort(const QUuid& identity) const {
    return numberOfPort(m_accessor, true, identity);
}

int TMIDITransport::getInpDescriptorPort(const QUuid& identity) const {
    return numberOfPort(m_accessor, false, identity);
}

QString TMIDITransport::friendlyName(const QUuid& identity) const {
    if (m_accessor != nullptr) {
        // Outputs are searched first, so an identity present in both directions gets its output
        // name.
        for (const bool output : {true, false}) {
            const QMap<QUuid, QString>* ports = m_accessor->plugs(output);
            if (ports == nullptr) continue;
            const auto found = ports->constFind(identity);
            if (found == ports->cend()) continue;
            QString name = entryName(found.value());
            name.remove(QStringLiteral("<[Inp]>"));
            name.remove(QStringLiteral("<[Out]>"));
            // A name made up of nothing but the removed markers falls back to the identity text.
            return name.isEmpty() ? identity.toString() : name;
        }
    }
    return identity.toString();
}

void TMIDITransport::MIDIPorts(IMIDIPortAccessor_tollan* accessor, bool output, void* list) {
    auto* ports = static_cast<TMIDIPortList*>(list);
    // A list that already has an array is left alone, since overwriting the pointer would leak it.
    if (ports == nullptr || ports->ports != nullptr || accessor == nullptr) return;

    // The count and the map are separate answers of the accessor. Records beyond the map's entries
    // keep number 0, a null identity and an empty name; entries beyond the count are left out.
    const int count = std::max(accessor->numberOfPlugs(output), 0);
    QStringList texts;
    if (const QMap<QUuid, QString>* plugs = accessor->plugs(output)) {
        for (auto it = plugs->cbegin(); it != plugs->cend(); ++it)
            texts.append(it.value() + QStringLiteral("<;>") + it.key().toString());
    }
    texts.sort(); // as text: a port numbered 10 comes before one numbered 2

    // Stays 0 if the allocation fails, so the caller sees an empty list.
    ports->count = 0;
    if (count == 0) return;
    auto* records = static_cast<TMIDIPortRecord*>(std::calloc(static_cast<std::size_t>(count), sizeof(TMIDIPortRecord)));
    if (records == nullptr) {
        qWarning("TMIDITransport::MIDIPorts: no memory for %d port records", count);
        return;
    }
    for (int index = 0; index < count; ++index) {
        TMIDIPortRecord& record = records[index];
        record.number = 0;
        record.identity = guidOf(QUuid());
        QString name;
        if (index < texts.size()) {
            // The identity text never holds the separator; a name might.
            const QString& text = texts.at(index);
            // "2;Synth<;>{...}" has its separator at 7: the identity starts at 10, and the entry
            // "2;Synth" gives number 2 and name "Synth".
            const qsizetype separator = text.lastIndexOf(QStringLiteral("<;>"));
            if (separator >= 0) {
                record.identity = guidOf(QUuid::fromString(QStringView(text).mid(separator + 3)));
                const QString entry = text.left(separator);
                const qsizetype semicolon = entry.indexOf(QLatin1Char(';'));
                // Both fields need at least one character; otherwise the record keeps its identity
                // but has number 0 and an empty name.
                if (semicolon > 0 && semicolon + 1 < entry.size()) {
                    record.number = entry.left(semicolon).toInt();
                    name = entry.mid(semicolon + 1);
                }
            }
        }
        record.name = CreateOLEString(name);
    }
    ports->count = count;
    ports->ports = records;
}

int TMIDITransport::midi_msg_length(unsigned char status) const {
    // 0x90 finds 3 in the first table. 0xF2 finds 0 there, which defers to its low bits, and entry
    // 2 of the system table gives 3.
    const int byHigh = kLengthByStatus[status >> 4];
    return byHigh != 0 ? byHigh : kLengthBySystemStatus[status & 0x0F];
}
