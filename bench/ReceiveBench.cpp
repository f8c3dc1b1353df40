// The receive side of the message layer: received parameter changes dispatched by
// the receive tree into the live model, whose send updaters run as for any other
// change (TG records and parameter changes handed to a bridge that only counts),
// in the group the controller runs received system-exclusive messages in (37).
// The mix addresses multi, part, part EQ, effect, arpeggio, voice (behind a
// part-set control), element, system and micro-tuning blocks.
//
// Baselines in the same run: a bare std::map lookup of the mix's addresses among
// as many keys as the tree has handlers, and the wire: a byte takes 10 bits on a
// 31.25 kbit/s MIDI cable (a 10-byte message 3.2 ms, about 300 a second), so the
// counter "wire_headroom" says how many times faster than the cable can carry the
// mix it is dispatched into the model.
// Counter "ratio": each dispatch of the mix over the map lookups of the whole mix.
#include "BenchRatio.h"

#include "instrument/controller/SendMessageBridge.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/convert/tests/ConvertTestSupport.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/ReceiveBases.h"
#include "instrument/receive/SystemExclusiveHolder.h"

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

using namespace CMA_tollan;

namespace {

constexpr double WireSecondsPerByte = 10 / 31250.0;
// Table-driven handlers in the tree: the baseline map holds as many keys.
constexpr UINT32 ReceiveBenchHandlerSum = 915;
constexpr UINT8 MultiBenchPart = 3;

using Message = std::vector<UINT8>; // from the address high byte to F7

class CountingBridge : public SendMessageBridge {
public:
    void sendTgCommand(UINT32, const unsigned char*) override { ++records; }
    void sendMIDIChannelMessage(EvtSrv_tollan::MemoryHolder&, UINT32) override { ++messages; }
    void sendMIDICommonMessage(EvtSrv_tollan::MemoryHolder&) override { ++messages; }
    UINT64 records = 0;
    UINT64 messages = 0;
};

// The live model in multi state, with every send updater subscribed, and the
// receive tree over it.
struct Receiver {
    Receiver() : side(StmcSrv_tollan::StateTyp_GeneralMulti) {
        side.setDeviceSetting(0);
        side.core.multi()->initialize(false);
        side.core.voice()->initialize();
        side.core.arpeggio()->initialize(false, false, true);
        // A reverb type with parameters, so that the reverb parameter is stored.
        side.core.multi()->reverb.param16.set(1, 0, true);
        side.core.multi()->reverb.param16.set(0, 1, true);
        assistant.setSendMessageTools(&tools);
    }
    UINT32 dispatch(Message const& m) {
        return holder.receivedParameterChange(&receive, m.data(), static_cast<UINT32>(m.size()));
    }

    cma_convert_test::ConvertSide side;
    CountingBridge counting;
    SendMessageTools tools{&counting, &side.action, &side.received, &side.device};
    UpdaterAssistant assistant{side.group, side.action, &side.device, &side.state, &side.core, &counting};
    SendUpdaterSets sets{&assistant, &tools, &side.sysEx};
    ReceiveAssistant receive{assistant, &side.state, &side.received};
    SystemExclusiveHolder holder{&side.state};
};

// The change of one index of a table: its address (the instance's mid byte when
// given) and the value in as many 7-bit groups as the count table says.
template <std::size_t N, std::size_t C>
Message changeOf(SysExAddressTable<N> const& table, SysExByteCountTable<C> const& counts, UINT32 index,
                 UINT32 value, int mid = -1) {
    SysExAddress a{};
    if (mid < 0)
        sysExAddressOf(table, index, a);
    else
        sysExAddressOf(table, index, static_cast<UINT8>(mid), a);
    Message m{a.high, a.mid, a.low};
    UINT8 const groups = sysExByteCountAt(counts, index);
    for (int g = groups - 1; g >= 0; --g)
        m.push_back(static_cast<UINT8>((value >> (7 * g)) & 0x7F));
    m.push_back(0xF7);
    return m;
}

// One data byte a name character.
constexpr SysExByteCountTable<24> nameCounts = [] {
    SysExByteCountTable<24> c{};
    for (auto& v : c)
        v = 1;
    return c;
}();

// The mix, with every value moved by `step` (0 or 1) so that consecutive passes
// write other values.
std::vector<Message> mixOf(UINT32 step) {
    return {
        changeOf(sysExMultiCommonParam8Table, sysExSpecMultiCommonParam8Table, 26, 100 + step),
        changeOf(sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 11, 90 + step, 0),
        changeOf(sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 11, 80 + step, 9),
        changeOf(sysExMultiPartParam8Table, sysExSpecMultiPartParam8Table, 12, 60 + step, 15),
        changeOf(sysExMultiPartEqParam8Table, sysExSpecMultiPartEqParam8Table, 1, 70 + step, 4),
        changeOf(sysExMultiReverbParam16Table, sysExSpecMultiReverbParam16Table, 7, 100 + step),
        changeOf(sysExMultiArpPartParam8Table, sysExSpecArpPartParam8Table, 26, 150 + step, 2),
        {0x0D, 0x00, 0x00, MultiBenchPart, 0xF7}, // part-set control
        changeOf(sysExNormalVoiceCommonParam8Table, sysExSpecVoiceCommonParam8Table, 23, 77 + step),
        changeOf(sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 33, 90 + step, 2),
        changeOf(sysExNormalVoiceElementParam8Table, sysExSpecVoiceElementParam8Table, 54, 200 + step, 5),
        changeOf(sysExSystemParam8Table, sysExSpecSystemParam8Table, 0, 100 + step),
        changeOf(sysExSystemMicroTuningParam8Table, sysExSpecMicroTuningParam8Table, 0, 140 + step, 0x31),
        changeOf(sysExMultiNameTable, nameCounts, 4, 'A' + step),
    };
}

UINT32 keyOf(Message const& m) {
    return (UINT32(m[0]) << 16) | (UINT32(m[1]) << 8) | m[2];
}

double wireSecondsOf(std::vector<Message> const& mix) {
    double bytes = 0;
    // Each message goes out with its five header bytes.
    for (Message const& m : mix)
        bytes += static_cast<double>(m.size() + 5);
    return bytes * WireSecondsPerByte;
}

void setWireHeadroom(benchmark::State& state, std::vector<Message> const& mix) {
    state.counters["wire_headroom"] =
        benchmark::Counter(wireSecondsOf(mix), benchmark::Counter::kIsIterationInvariantRate);
    state.SetItemsProcessed(static_cast<SINT64>(state.iterations() * mix.size()));
}

} // namespace

static void BM_MapLookupBaseline(benchmark::State& state) {
    std::vector<Message> const mix = mixOf(0);
    std::map<UINT32, UINT32> handlers;
    for (Message const& m : mix)
        handlers.emplace(keyOf(m), keyOf(m));
    // The other keys spread over the address space as the tree's are.
    for (UINT32 k = 0; handlers.size() < ReceiveBenchHandlerSum; ++k)
        handlers.emplace((k * 2654435761u) & 0x7F7F7Fu, k);
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        for (Message const& m : mix) {
            auto it = handlers.find(keyOf(m));
            benchmark::DoNotOptimize(it);
        }
    }
    tollan_bench::recordBaseline(state, "map", benchClock);
    setWireHeadroom(state, mix);
}
BENCHMARK(BM_MapLookupBaseline);

// The tree alone: addresses that pass the high node and find no handler.
static void BM_ReceivedDispatchWithoutHandler(benchmark::State& state) {
    Receiver receiver;
    std::vector<Message> mix;
    for (Message m : mixOf(0)) {
        if (m[0] == 0x0D) continue; // the part-set control takes any address
        m[2] = 0x7F;                // no block has a parameter at low 7F
        mix.push_back(m);
    }
    UINT32 handled = 0;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        for (Message const& m : mix)
            handled += receiver.dispatch(m) == ReceiveResult_Done;
    }
    tollan_bench::setRatio(state, "map", benchClock);
    if (handled != 0) state.SkipWithError("a message without a handler was handled");
    setWireHeadroom(state, mix);
}
BENCHMARK(BM_ReceivedDispatchWithoutHandler);

// Dispatch into the model, with its send updaters running.
static void BM_ReceivedParameterChangeIntoModel(benchmark::State& state) {
    Receiver receiver;
    std::vector<Message> const mixes[2] = {mixOf(0), mixOf(1)};
    UINT32 pass = 0;
    UINT64 notHandled = 0;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        for (Message const& m : mixes[pass & 1])
            notHandled += receiver.dispatch(m) != ReceiveResult_Done;
        ++pass;
    }
    tollan_bench::setRatio(state, "map", benchClock);
    if (notHandled != 0) state.SkipWithError("a message of the mix was not handled");
    VoiceParameterModel* voice = receiver.side.core.voice(MultiBenchPart);
    UINT8 volume = 0;
    voice->common.param8.get(volume, 23, false);
    if (volume != 77 && volume != 78)
        state.SkipWithError("the voice change did not reach the part-set control's part");
    setWireHeadroom(state, mixes[0]);
}
BENCHMARK(BM_ReceivedParameterChangeIntoModel);
