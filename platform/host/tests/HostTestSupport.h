/*
 * Lets tests watch both sides of the host: what it hands to its client interfaces and what passes
 * through its MIDI endpoints. RecordingFilter drains an event queue into TakenEvent records, which
 * a test waits for and copies out under a lock, while RecordingSink simply appends notifications.
 * For MIDI, sendToSource packs bytes into a packet list for a virtual source, and
 * DestinationLog::read unpacks the lists that reach a destination. The interface objects count
 * references but do not delete themselves, so the test must keep them alive for as long as
 * anything holds a pointer to them.
 */
#pragma once
// Recording stand-ins of the shell's event filter and notification sink, and
// virtual endpoints that play an instrument's ports.
#include "HostInterfaces.h"
#include "host/shell/MPClientInterfaces.h"
#include "platform/coremidi/MIDIServices.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace host_test {

inline bool sameBytes(const CFUUIDBytes& a, const CFUUIDBytes& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline constexpr CFUUIDBytes kUnknownBytes = NS_HostIds_tollan::uuidBytes("00000000-0000-0000-C000-000000000046");
inline constexpr CFUUIDBytes kFilterBytes = NS_HostIds_tollan::uuidBytes("0958ECA3-6709-4267-9696-33D56FEC4F6A");

// An event as the filter took it; SysEx data copied (and the original freed).
struct TakenEvent {
    // For SysEx whose bytes were copied, sysexData is null here; read them from data instead.
    MPMidiEvent record;
    std::vector<UINT8> data;
    // Taken once per filterEvents call, so all events of one call carry the same value.
    UINT8 infoByte24;
};

class RecordingFilter final : public IMPEventFilter {
public:
    HRESULT QueryInterface(CFUUIDBytes id, void** out) override {
        if (sameBytes(id, kUnknownBytes) || sameBytes(id, kFilterBytes)) {
            *out = this;
            // The pointer handed out carries its own reference, which the caller gives back with
            // Release.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; } // lives on the test's stack

    // Empties the queue into a local list first and publishes it in one go, so a waiting test sees
    // all events of a call together. An error from the queue only ends the loop; what was taken
    // before it is kept.
    HRESULT filterEvents(IMPEventQueue* queue, const void* messageInfo) override {
        const UINT8 info = static_cast<const UINT8*>(messageInfo)[kMPMessageInfoFlagsOffset];
        UINT32 delivered = 0;
        UINT32 more = 0;
        MPMidiEvent event{};
        std::vector<TakenEvent> taken;
        HRESULT result = queue->MPFirstEvent(&delivered, &event, &more, kMPEventQueueMask);
        while (result == S_OK && delivered != 0) {
            TakenEvent each{event, {}, info};
            // kind is tested as a bit mask, and the pointer as well, because only an event with a
            // buffer has something to copy and free.
            if ((event.kind & kMPEventHostDataKinds) != 0 && event.sysexData != nullptr) {
                each.data.assign(event.sysexData, event.sysexData + event.length);
                std::free(event.sysexData); // the taker's to free
                // The buffer is gone, so the stored record must not keep its address.
                each.record.sysexData = nullptr;
            }
            taken.push_back(std::move(each));
            if (more == 0) break;
            result = queue->MPNextEvent(&delivered, &event, &more, kMPEventQueueMask);
        }
        {
            // Held only for the append; the calls into the queue above run without it.
            std::lock_guard guard(lock);
            events.insert(events.end(), taken.begin(), taken.end());
            // Counts calls that brought no events too.
            ++calls;
        }
        changed.notify_all();
        return S_OK;
    }
    HRESULT filterInfo(UINT32*, UINT32*, UINT32*) override { return S_OK; }
    HRESULT wantsEvents(UINT32) override { return S_OK; }

    // Waits (with a deadline) until at least count events were taken.
    bool waitForEvents(std::size_t count) {
        // count is the total since construction, not the number of new events: with 3 already
        // taken, waiting for 5 needs two more. Returns false when the deadline passes first.
        std::unique_lock guard(lock);
        return changed.wait_for(guard, test_deadline::kMustCome, [&] { return events.size() >= count; });
    }
    // Returns a copy, so the test can inspect it while further events arrive.
    std::vector<TakenEvent> taken() {
        std::lock_guard guard(lock);
        return events;
    }

    // Starts at 1 for the test's own hold, so a balanced client brings it back to 1.
    std::atomic<int> references{1};
    std::mutex lock;
    std::condition_variable changed;
    std::vector<TakenEvent> events;
    int calls = 0;
};

class RecordingSink final : public IMPNotificationSink {
public:
    HRESULT QueryInterface(CFUUIDBytes id, void** out) override {
        if (sameBytes(id, kUnknownBytes) || sameBytes(id, kIMPNotificationSinkPointBytes)) {
            *out = static_cast<IMPNotificationSink*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT MPNotify(const tagMPMSG& message) override {
        messages.push_back(message);
        return S_OK;
    }

    std::atomic<int> references{1};
    // No lock guards this, so reading it must not overlap with MPNotify.
    std::vector<tagMPMSG> messages;
};

// An object that answers only IUnknown.
class PlainUnknown final : public IUnknown {
public:
    HRESULT QueryInterface(CFUUIDBytes id, void** out) override {
        if (sameBytes(id, kUnknownBytes)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    std::atomic<int> references{1};
};

// What a virtual destination received, as one byte string per packet list.
struct DestinationLog {
    std::mutex lock;
    std::vector<std::vector<UINT8>> lists;

    // self must be the DestinationLog. Packets of 3 and 2 bytes in one list become a single string
    // of 5 bytes, so packet borders are not kept.
    static void read(const MIDIPacketList* list, UINT32 listBytes, void* self, void*) {
        auto* log = static_cast<DestinationLog*>(self);
        std::vector<UINT8> bytes;
        const auto* base = reinterpret_cast<const UINT8*>(list);
        UINT32 count = 0;
        std::memcpy(&count, base, 4);
        std::size_t offset = kMIDIPacketListHeaderBytes;
        for (UINT32 i = 0; i < count && offset + kMIDIPacketHeaderBytes <= listBytes; ++i) {
            UINT16 length = 0;
            // The length follows the 8-byte time stamp. It is copied out because packets lie end
            // to end and may start at an unaligned address.
            std::memcpy(&length, base + offset + 8, 2);
            bytes.insert(bytes.end(), base + offset + kMIDIPacketHeaderBytes,
                         base + offset + kMIDIPacketHeaderBytes + length);
            offset += kMIDIPacketHeaderBytes + length;
        }
        std::lock_guard guard(log->lock);
        log->lists.push_back(std::move(bytes));
    }
};

// Feeds bytes into a virtual source as one packet per piece.
inline OSStatus sendToSource(MIDIEndpointRef source, const std::vector<std::vector<UINT8>>& pieces) {
    std::vector<UINT8> storage(65536);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    const auto size = static_cast<UINT32>(storage.size());
    MIDIPacket* packet = MIDIPacketListInit(list, size);
    for (const auto& piece : pieces)
        packet = MIDIPacketListAdd(list, size, packet, 0, static_cast<UINT32>(piece.size()), piece.data());
    // A null packet means the pieces did not fit into the storage; nothing is sent then.
    if (packet == nullptr) return kMIDIInvalidArgument;
    return MIDIReceived(source, list, MIDIPacketListUsedBytes(list, size));
}

} // namespace host_test
