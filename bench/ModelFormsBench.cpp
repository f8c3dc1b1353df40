// The holder and text forms of a voice model (the drum voice's size: 73 elements),
// saved and loaded back (forced) as a round trip. Holder form against each byte
// of the flat image written as a 32-bit word (the holder form's width per value)
// and read back with a range clamp; text form against
// the image's bytes written as decimal numbers into the same string stream and
// read back from it. Counter "ratio": subject / baseline.
#include "BenchRatio.h"

#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/tests/ModelTestSupport.h"
#include "services/events/MemoryHolder.h"
#include "services/model/ModelPart.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

using namespace CMA_tollan;
using tollan_bench::LoopClock;

namespace {

constexpr VoiceModelSpec formsBenchSpec{1, 2, 73};

// The model keeps working with the manager it was given as a raw pointer, so manager is declared
// first: it is built before the model and destroyed after it. The destructor stops the model while
// both still exist.
struct FormsVoice {
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = cma_test::makeManager();
    VoiceParameterModel model{manager.get(), 0, formsBenchSpec};
    FormsVoice() {
        model.startAsLocalServer("", false);
        model.initialize(VoiceParameterModel::VoiceType_Drum, false);
    }
    ~FormsVoice() { model.stop(); }
    // createMemoryImage reports the length through size, so the call has to finish before the
    // vector is built from it. The bytes are copied out because the block goes back through
    // destroyMemoryImage, and the caller gets a vector that stays valid when the model changes.
    std::vector<UINT8> image() {
        UINT32 size = 0;
        void* flat = model.createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All);
        std::vector<UINT8> bytes(static_cast<UINT8*>(flat), static_cast<UINT8*>(flat) + size);
        ModelSrv_tollan::ModelPart::destroyMemoryImage(flat);
        return bytes;
    }
};

} // namespace

static void BM_ImageCopyClampBaseline(benchmark::State& state) {
    FormsVoice voice;
    std::vector<UINT8> image = voice.image();
    std::vector<UINT8> const before = image;
    std::vector<UINT8> out(image.size() * 4);
    LoopClock clock;
    for (auto _ : state) {
        for (size_t i = 0; i < image.size(); ++i) {
            UINT32 word = image[i];
            // Each image byte takes four bytes of out: byte 3 of the image lands in out[12] to
            // out[15]. memcpy avoids accessing the byte buffer through a UINT32 pointer.
            std::memcpy(out.data() + 4 * i, &word, 4);
        }
        benchmark::ClobberMemory();
        for (size_t i = 0; i < image.size(); ++i) {
            UINT32 word;
            std::memcpy(&word, out.data() + 4 * i, 4);
            // Each word was widened from one byte, so the clamp never changes a value here and
            // only adds its cost. A word of 300 would become 255, where the bare cast would give
            // 44.
            image[i] = UINT8(std::min<UINT32>(word, 255));
        }
        benchmark::DoNotOptimize(image.data());
    }
    tollan_bench::recordBaseline(state, "image-copy", clock);
    // image is both source and target of each pass, so a wrong byte is carried into the following
    // passes and still shows in this one comparison after the loop.
    if (image != before) state.SkipWithError("image read back wrong");
    state.counters["image_bytes"] = double(image.size());
}
// Benchmarks run in the order they are registered, so this one comes before the benchmark that
// asks for its ratio under the same "image-copy" name.
BENCHMARK(BM_ImageCopyClampBaseline);

static void BM_VoiceHolderSaveLoad(benchmark::State& state) {
    FormsVoice voice;
    std::vector<UINT8> const before = voice.image();
    EvtSrv_tollan::MemoryHolder holder(EvtSrv_tollan::EventPayloadSizeDefault);
    LoopClock clock;
    for (auto _ : state) {
        holder.clear();
        if (voice.model.save(holder, ModelSrv_tollan::ModelPartIndex_All) != ModelSrv_tollan::ModelResult_Done)
            state.SkipWithError("save failed");
        // The save leaves the holder at its end; the load has to start again at the first saved
        // byte.
        holder.rewind();
        if (voice.model.load(holder, true, ModelSrv_tollan::ModelPartIndex_All) != ModelSrv_tollan::ModelResult_Done)
            state.SkipWithError("load failed");
    }
    tollan_bench::setRatio(state, "image-copy", clock);
    state.counters["holder_bytes"] = double(holder.getSize());
    if (voice.image() != before) state.SkipWithError("the voice changed on the round trip");
}
BENCHMARK(BM_VoiceHolderSaveLoad);

static void BM_NumbersTextBaseline(benchmark::State& state) {
    FormsVoice voice;
    std::vector<UINT8> image = voice.image();
    std::vector<UINT8> back(image.size());
    LoopClock clock;
    for (auto _ : state) {
        std::ostringstream out;
        // Without the cast a UINT8 would be streamed as a character, 65 as "A" instead of "65".
        // The space keeps neighbours apart: 6 and 5 would otherwise read back as 65.
        for (UINT8 v : image) out << unsigned(v) << ' ';
        std::istringstream in(out.str());
        for (UINT8& v : back) {
            unsigned n = 0;
            in >> n;
            // The number is read as unsigned because >> into a UINT8 would take a single
            // character. What was written is at most 255, so narrowing loses nothing.
            v = UINT8(n);
        }
        benchmark::DoNotOptimize(back.data());
    }
    tollan_bench::recordBaseline(state, "numbers-text", clock);
    if (back != image) state.SkipWithError("numbers read back wrong");
}
BENCHMARK(BM_NumbersTextBaseline);

static void BM_VoiceTextSaveLoad(benchmark::State& state) {
    FormsVoice voice;
    std::vector<UINT8> const before = voice.image();
    size_t textBytes = 0;
    LoopClock clock;
    for (auto _ : state) {
        // Both streams are made anew in each pass, as in the numbers baseline, so their set-up
        // counts on both sides of the ratio.
        std::ostringstream out;
        if (voice.model.save(out, ModelSrv_tollan::ModelPartIndex_All) != ModelSrv_tollan::ModelResult_Done)
            state.SkipWithError("save failed");
        std::istringstream in(out.str());
        textBytes = in.str().size();
        if (voice.model.load(in, true, ModelSrv_tollan::ModelPartIndex_All) != ModelSrv_tollan::ModelResult_Done)
            state.SkipWithError("load failed");
    }
    tollan_bench::setRatio(state, "numbers-text", clock);
    state.counters["text_bytes"] = double(textBytes);
    if (voice.image() != before) state.SkipWithError("the voice changed on the round trip");
}
BENCHMARK(BM_VoiceTextSaveLoad);
