// An incoming 10-byte system-exclusive message in the host program: from the
// port's delivery (a virtual source, as a driver thread would hand it over)
// through the splitting and the host's MIDI thread to the event filter's call,
// against a memcpy of the 10 bytes. The wire itself needs 3.2 ms for 10 bytes
// at 31250 baud (10 bits a byte), reported as a counter for comparison.
//
// The second measurement goes all the way into the editor: the shell's event
// filter with a MIDI proxy connected through the host's port connections, up
// to the memory's MAPI_readMIDIFromPort; memcpy_ratio is its time over that of
// a memcpy of the 10 bytes timed in the same run.
#include "host/shell/CompIMPEventFilter.h"
#include "host/shell/MPClientInterfaces.h"
#include "host/shell/TInputOutput.h"
#include "host/shell/tests/FakeMidiHost.h"
#include "platform/coremidi/MIDIServices.h"
#include "platform/host/HostObject.h"
#include "platform/host/HostPortNames.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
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

// The memory at the end of the path: counts the system-exclusive reads.
class HostBenchCountingMemory final : public tollan_test::TestMemAPI {
public:
    HRESULT MAPI_readMIDIFromPort(int, const void*, int length, bool systemExclusive, bool) override {
        if (systemExclusive) {
            lastLength.store(length, std::memory_order_relaxed);
            reads.fetch_add(1, std::memory_order_release);
        }
        return S_OK;
    }
    std::atomic<UINT64> reads{0};
    std::atomic<int> lastLength{0};
};

// Nanoseconds of one memcpy of the message, timed here for a ratio in the same run.
double hostBenchMemcpyNanoseconds() {
    constexpr int kCopies = 1 << 20;
    // The source is copied out of the constant and marked changed each time,
    // so the copy loads it instead of storing folded constants.
    UINT8 source[sizeof kSysEx];
    std::memcpy(source, kSysEx, sizeof kSysEx);
    UINT8 target[sizeof kSysEx];
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCopies; ++i) {
        benchmark::DoNotOptimize(source);
        std::memcpy(target, source, sizeof source);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           kCopies;
}

void BM_HostSysExToReadMIDIFromPort(benchmark::State& state) {
    setenv("TOLLAN_MIDI_SYSTEM", "off", 1);
    MIDIClientRef client = 0;
    MIDIEndpointRef source = 0;
    MIDIClientCreate("bench instrument", nullptr, nullptr, &client);
    MIDISourceCreate(client, "Bench Out", &source);
    tollan_host::HostObject* host = tollan_host::HostObject::create();

    HostBenchCountingMemory memory;
    tollan_test::FakeOwner owner;
    owner.memory = &memory;
    owner.host = host->unknown();
    // The proxy finds the source among the host's inputs and connects to it
    // through the host's connection service, as the shell's proxies do.
    tollan_test::ProxyPtr proxy = tollan_test::makeProxy(owner, host->midiOutput(), 0);
    proxy->setMemoryInterface(&memory);
    owner.proxies.push_back(proxy.get());
    const QUuid ports[2] = {tollan_host::hostPortIdentity(false, "Bench Out"), QUuid()};
    proxy->setPorts(ports, 0);
    auto* filter = new CompIMPEventFilter(nullptr, &owner);
    filter->setProxyCount(1);
    filter->setProxy(0, proxy.get());
    host->setEventFilter(filter);

    const auto finish = [&] {
        host->setEventFilter(nullptr);
        filter->clearProxies();
        proxy.reset();
        filter->Release();
        host->Release();
        MIDIClientDispose(client);
    };
    if (proxy->currentPort(NS_ShellMidi_tollan::kInput).isNull() ||
        proxy->portHandle(NS_ShellMidi_tollan::kInput) == 0) {
        state.SkipWithError("the proxy is not connected to the virtual source");
        finish();
        return;
    }

    std::vector<UINT8> storage(64);
    auto* list = reinterpret_cast<MIDIPacketList*>(storage.data());
    const auto size = static_cast<UINT32>(storage.size());
    MIDIPacketListAdd(list, size, MIDIPacketListInit(list, size), 0, sizeof kSysEx, kSysEx);
    const UINT32 used = MIDIPacketListUsedBytes(list, size);

    const double memcpyNs = hostBenchMemcpyNanoseconds();
    std::chrono::steady_clock::duration inMessages{};
    bool lost = false;
    for (auto _ : state) {
        const auto sent = std::chrono::steady_clock::now();
        const UINT64 before = memory.reads.load(std::memory_order_acquire);
        MIDIReceived(source, list, used);
        // A lost message must not hang the run.
        const auto deadline = sent + std::chrono::seconds(5);
        while (memory.reads.load(std::memory_order_acquire) == before) {
            if (std::chrono::steady_clock::now() > deadline) {
                lost = true;
                break;
            }
            std::this_thread::yield();
        }
        if (lost) {
            state.SkipWithError("MAPI_readMIDIFromPort was not called within 5 s");
            break;
        }
        inMessages += std::chrono::steady_clock::now() - sent;
    }
    if (!lost && state.iterations() > 0) {
        // The bytes after F0 reach the memory.
        if (memory.lastLength.load() != int(sizeof kSysEx) - 1)
            state.SkipWithError("the memory read a wrong length");
        const double perMessageNs = std::chrono::duration<double, std::nano>(inMessages).count() /
                                    static_cast<double>(state.iterations());
        state.counters["wire_ms"] = kWireMilliseconds;
        state.counters["memcpy_ns"] = memcpyNs;
        state.counters["memcpy_ratio"] = perMessageNs / memcpyNs;
        state.counters["wire_ratio"] = kWireMilliseconds * 1e6 / perMessageNs;
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                static_cast<int64_t>(sizeof kSysEx));
    }
    finish();
}
BENCHMARK(BM_HostSysExToReadMIDIFromPort)->UseRealTime();

void BM_Memcpy10(benchmark::State& state) {
    UINT8 source[sizeof kSysEx];
    std::memcpy(source, kSysEx, sizeof kSysEx);
    UINT8 target[sizeof kSysEx];
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        std::memcpy(target, source, sizeof source);
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
    state.counters["wire_ms"] = kWireMilliseconds;
}
BENCHMARK(BM_Memcpy10);

} // namespace
