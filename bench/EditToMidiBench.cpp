// An edit from MAPI_setIndParam to the write of the editor port: the model, its
// send updater, the send bridge and the object's MIDI output. Against a plain
// virtual call, and against the wire: 10 bytes at 31,250 baud take 3.2 ms.
// Counter "ratio": the edit over the plain virtual call.
#include "BenchRatio.h"

#include "BenchApplication.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "IPrefsQuery.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QMap>
#include <QVariant>


namespace {

class BenchPort : public TMIDIProxyInOut {
public:
    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int length, const unsigned char* data) override {
        bytes += length;
        benchmark::DoNotOptimize(data);
        return true;
    }
    QUuid currentPort(int) const override { return {}; }
    int setPorts(const QUuid[2], int) override { return 0; }
    void setChannelMessagesEnabled(bool) override {}
    bool channelMessagesEnabled() const override { return false; }
    long bytes = 0;
};

class BenchPrefs : public IPrefsQuery {
public:
    QVariant value(int key) override { return key == 521 ? 0 : 0; }
    QUuid portPreference(bool) override { return {}; }
    int setValue(int, const QVariant&) override { return 0; }
    HRESULT hostPreferences(void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    int saveToStream(QDataStream&) override { return 0; }
    int loadFromStream(QDataStream&) override { return 0; }
    int loadFromSettings(QSettings&) override { return 0; }
    int saveToSettings(QSettings&) override { return 0; }
    int selectStore(bool) override { return 0; }
};

} // namespace

// The baseline's sink has external linkage and is reached through a pointer the
// compiler cannot see through, as the editor's port is: a real virtual call.
namespace edit_to_midi_bench {
class BenchSink {
public:
    virtual ~BenchSink() = default;
    virtual bool write(int length, const unsigned char* data) = 0;
};
class BenchCountingSink : public BenchSink {
public:
    bool write(int length, const unsigned char* data) override;
    long bytes = 0;
};
[[gnu::noinline]] bool BenchCountingSink::write(int length, const unsigned char* data) {
    bytes += length;
    benchmark::DoNotOptimize(data);
    return true;
}
} // namespace edit_to_midi_bench

namespace {
using edit_to_midi_bench::BenchCountingSink;
using edit_to_midi_bench::BenchSink;

// The wire's time for the message, as a counter to read the ratio against.
constexpr double kWireMicroseconds = 10 * 10 * 1e6 / 31250.0;

void BM_PlainVirtualCall(benchmark::State& state) {
    BenchCountingSink counting;
    BenchSink* sink = &counting;
    unsigned char const message[10] = {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0x21, 0xF7};
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sink);
        benchmark::DoNotOptimize(sink->write(10, message));
    }
    tollan_bench::recordBaseline(state, "virtual", benchClock);
    state.counters["wire_us"] = kWireMicroseconds;
}
BENCHMARK(BM_PlainVirtualCall);

void BM_EditToEditorPort(benchmark::State& state) {
    tollan_bench::benchApplication();
    auto* object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    if (object->companion()) object->companion()->stopThreads();
    BenchPort port;
    BenchPrefs prefs;
    object->MAPI_associate(&port, &prefs, 1, nullptr);
    object->MAPI_setIndParam(216, 3, 0, 2, 0, IMemAPI::EPostAction_Default);
    int value = 0;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        value ^= 1;
        object->MAPI_setIndParam(47, 12, 5, 0x20 + value, 0, IMemAPI::EPostAction_Default);
    }
    tollan_bench::setRatio(state, "virtual", benchClock);
    state.counters["wire_us"] = kWireMicroseconds;
    state.counters["bytes_per_edit"] =
        benchmark::Counter(static_cast<double>(port.bytes) / static_cast<double>(state.iterations()));
    object->Release();
}
BENCHMARK(BM_EditToEditorPort);

} // namespace
