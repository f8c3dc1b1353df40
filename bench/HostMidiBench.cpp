// An incoming 10-byte system-exclusive message in the host program: from the
// port's delivery (a virtual source, as a driver thread would hand it over)
// through the splitting and the host's MIDI thread to the event filter's call,
// against a memcpy of the 10 bytes. The wire itself needs 3.2 ms for 10 bytes
// at 31250 baud (10 bits a byte), reported as a counter for comparison.
#include "host/shell/MPClientInterfaces.h"
#include "platform/coremidi/MIDIServices.h"
#include "platform/host/HostObject.h"
#include "platform/host/HostPortNames.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr double kWireMilliseconds = 10.0 * 10.0 / 31250.0 * 1000.0;
constexpr UINT8 kSysEx[10] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x00, 0xF7};

// Takes every event and counts the system-exclusive ones.
class CountingFilter final : public IMPEventFilter {
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT filterEvents(IMPEventQueue* queue, const void*) override {
        UINT32 delivered = 0;
        UINT32 more = 0;
        MPMidiEvent event{};
        HRESULT result = queue->MPFirstEvent(&delivered, &event, &more, kMPEventQueueMask);
        while (result == S_OK && delivered != 0) {
            if (event.kind == kMPEventSysEx) {
                std::free(event.sysexData);
                received.fetch_add(1, std::memory_order_release);
            }
            if (more == 0) break;
            result = queue->MPNextEvent(&delivered, &event, &more, kMPEventQueueMask);
        }
        return S_OK;
    }
    HRESULT filterInfo(UINT32*, UINT32*, UINT32*) override { return S_OK; }
    HRESULT wantsEvents(UINT32) override { return S_OK; }

    std::atomic<UINT64> received{0};
};

void BM_HostSysExToFilter(benchmark::State& state) {
    setenv("TOLLAN_MIDI_SYSTEM", "off", 1);
    MIDIClientRef client = 0;
    MIDIEndpointRef source = 0;
    MIDIClientCreate("bench instrument", nullptr, nullptr, &client);
    MIDISourceCreate(client, "Bench Out", &source);
    tollan_host::HostObject* host = tollan_host::HostObject::create();
    CountingFilter filter;
    host->setEventFilter(&filter);
    const CFUUIDBytes port = tollan_host::hostUuidToBytes(tollan_host::hostPortIdentity(false, "Bench Out"));
    if (host->MPConnectPort(kMPPortConnect, &port, nullptr, &port, host->unknown(), -1) != S_OK) {
        state.SkipWithError("the virtual source is not among the host's ports");
        host->setEventFilter(nullptr);
        host->Release();
        MIDIClientDispose(client);
        return;
    }

    std::vector<UINT8> storage(64);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    const auto size = static_cast<UINT32>(storage.size());
    MIDIPacketListAdd(list, size, MIDIPacketListInit(list, size), 0, sizeof kSysEx, kSysEx);
    const UINT32 used = MIDIPacketListUsedBytes(list, size);

    for (auto _ : state) {
        const UINT64 before = filter.received.load(std::memory_order_acquire);
        MIDIReceived(source, list, used);
        while (filter.received.load(std::memory_order_acquire) == before) std::this_thread::yield();
    }
    state.counters["wire_ms"] = kWireMilliseconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sizeof kSysEx));

    host->setEventFilter(nullptr);
    host->Release();
    MIDIClientDispose(client);
}
BENCHMARK(BM_HostSysExToFilter)->UseRealTime();

void BM_Memcpy10(benchmark::State& state) {
    UINT8 target[sizeof kSysEx];
    for (auto _ : state) {
        benchmark::DoNotOptimize(kSysEx);
        std::memcpy(target, kSysEx, sizeof kSysEx);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    state.counters["wire_ms"] = kWireMilliseconds;
}
BENCHMARK(BM_Memcpy10);

} // namespace
