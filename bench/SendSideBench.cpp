// The send side of one edit: a leaf write that becomes a tone-generator record, a
// system-exclusive parameter change and the voice's edit flag, handed to a bridge
// that only counts. Baselines in the same run: a 10-byte copy (the message itself)
// and the wire: a 10-byte message takes 3.2 ms on a 31.25 kbit/s MIDI cable, so
// the counter "wire_headroom" says how many times faster than the cable the edit
// is turned into its messages.
// Counter "ratio": each edit over the 10-byte copy.
#include "BenchRatio.h"

#include "instrument/controller/SendMessageBridge.h"
#include "instrument/convert/UpdaterSetSpecs.h"
#include "instrument/convert/TgTables.h"
#include "instrument/convert/VoiceConvertUpdaters.h"
#include "instrument/convert/tests/ConvertTestSupport.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

using namespace CMA_tollan;

namespace {

constexpr double WireSecondsOf10Bytes = 10 * 10 / 31250.0;
constexpr UINT32 ElementLevel = 33;

class CountingBridge : public SendMessageBridge {
public:
    void sendTgCommand(UINT32, const unsigned char*) override { ++records; }
    void sendMIDIChannelMessage(EvtSrv_tollan::MemoryHolder&, UINT32) override { ++messages; }
    void sendMIDICommonMessage(EvtSrv_tollan::MemoryHolder&) override { ++messages; }
    UINT64 records = 0;
    UINT64 messages = 0;
};

struct Edit {
    explicit Edit(UINT32 mode) : side(mode) {
        side.setDeviceSetting(0);
        side.group.setup(37);
    }
    cma_convert_test::ConvertSide side;
    CountingBridge counting;
    UpdaterAssistant assistant{side.group, side.action, &side.device, &side.state, &side.core, &counting};
};

void setWireHeadroom(benchmark::State& state, double messagesPerIteration) {
    state.counters["wire_headroom"] =
        benchmark::Counter(WireSecondsOf10Bytes * messagesPerIteration, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

static void BM_Copy10BytesBaseline(benchmark::State& state) {
    std::array<unsigned char, 10> from{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x41, 0x00, 0x21, 0x40, 0xF7};
    std::array<unsigned char, 10> to{};
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        // Both buffers escape: the copy must load the source and store the
        // destination each time, as the edit's message really is.
        benchmark::DoNotOptimize(from);
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "copy", benchClock);
}
BENCHMARK(BM_Copy10BytesBaseline);

// Voice state: TG record, parameter change, edit flag of part 0.
static void BM_ElementLevelEdit(benchmark::State& state) {
    Edit edit(StmcSrv_tollan::StateTyp_GeneralVoice);
    set_spec::VoiceElement8 spec;
    VoiceElementParam8ConvertUpdater updater(spec, &tgiVoiceElementParam8Table, &edit.assistant,
                                             edit.side.tools.voiceTgiBuffer(), &edit.side.sysEx,
                                             &edit.side.core.additional()->voice);
    auto& block = edit.side.core.voice(0)->elements[0].param8;
    block.subscribe(&updater);
    UINT8 value = 0;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        value = static_cast<UINT8>((value + 1) & 0x7F);
        block.set(value, ElementLevel, false);
    }
    tollan_bench::setRatio(state, "copy", benchClock);
    block.unsubscribe(&updater);
    UINT64 const edits = static_cast<UINT64>(state.iterations());
    if (edit.counting.messages != edits || edit.counting.records != edits)
        state.SkipWithError("each edit must give one record and one message");
    setWireHeadroom(state, 1);
}
BENCHMARK(BM_ElementLevelEdit);

// Multi state: a 20-character name gives 40 messages (part-set control, character).
static void BM_VoiceNameEditInMultiMode(benchmark::State& state) {
    Edit edit(StmcSrv_tollan::StateTyp_GeneralMulti);
    set_spec::VoiceName spec;
    VoiceCommonNameConvertUpdater updater(spec, &edit.assistant, &edit.side.sysEx, &edit.side.core.additional()->voice);
    auto& name = edit.side.core.voice(0)->common.name;
    name.subscribe(&updater);
    char text[VoiceParameterModel::NameSize] = "Name of the voice 00";
    UINT32 n = 0;
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        text[18] = static_cast<char>('0' + (n / 10) % 10);
        text[19] = static_cast<char>('0' + n % 10);
        ++n;
        name.setToServer(text, ModelSrv_tollan::ModelPartIndex_All, name.getRoot(), true);
    }
    tollan_bench::setRatio(state, "copy", benchClock);
    name.unsubscribe(&updater);
    if (edit.counting.messages != 40 * static_cast<UINT64>(state.iterations()))
        state.SkipWithError("each name edit must give 40 messages");
    setWireHeadroom(state, 40);
}
BENCHMARK(BM_VoiceNameEditInMultiMode);
