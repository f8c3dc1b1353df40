// A mode switch multi -> voice -> multi of the IMemAPI object (offline, after the
// first round: both modes come back from their kept images) against a plain
// memcpy of the images it keeps and brings back: the multi, the arpeggio and the
// sixteen voices of multi mode, the multi, the arpeggio and the voice of voice
// mode, each out and in again.
// Counter "ratio": the switch over the memcpy. ModeSwitchMultiVoiceMulti finds
// both modes as they were left, so each restored value compares equal;
// ModeSwitchBetweenDifferentStates keeps another multi, arpeggio and voices in
// multi mode than in voice mode, so that every switch changes most bytes of the
// images the modes do not share (the multi, the arpeggio and the first part's
// voice; "changed_bytes" counts them both ways).
#include "BenchCopy.h"
#include "BenchRatio.h"

#include "BenchApplication.h"
#include "EditorStateBench.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>

#include <cstring>
#include <vector>

namespace {

QCoreApplication* modeBenchApplication() {
    return tollan_bench::benchApplication();
}

VornIMemAPI_tollan* modeBenchObject() {
    modeBenchApplication();
    auto* object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    if (object->companion()) object->companion()->stopThreads();
    return object;
}

// The bytes of the images one round keeps: both modes' sets.
std::vector<qsizetype> modeBenchImageSizes(VornIMemAPI_tollan& object) {
    QByteArray multi, arpeggio, voice;
    object.MAPI_getMultiParam(multi);
    object.MAPI_getArpeggioParam(arpeggio);
    object.MAPI_getVoiceParam(voice, 0);
    std::vector<qsizetype> sizes{multi.size(), arpeggio.size()};
    for (int p = 0; p < 16; ++p)
        sizes.push_back(voice.size());
    sizes.insert(sizes.end(), {multi.size(), arpeggio.size(), voice.size()});
    return sizes;
}

void BM_MemcpyKeptImages(benchmark::State& state) {
    VornIMemAPI_tollan* object = modeBenchObject();
    std::vector<qsizetype> const sizes = modeBenchImageSizes(*object);
    object->Release();
    std::vector<tollan_bench::CopyBuffers> images;
    qsizetype total = 0;
    for (qsizetype size : sizes) {
        images.emplace_back(std::size_t(size));
        std::memset(images.back().source.data(), 0x11, std::size_t(size));
        total += size;
    }
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        for (tollan_bench::CopyBuffers& image : images) {
            unsigned char* model = image.source.data();
            unsigned char* kept = image.target.data();
            benchmark::DoNotOptimize(model);
            benchmark::DoNotOptimize(kept);
            std::memcpy(kept, model, image.source.size());
            benchmark::ClobberMemory();
            std::memcpy(model, kept, image.source.size());
        }
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "memcpy", benchClock);
    state.counters["kept_bytes"] = double(total);
}
BENCHMARK(BM_MemcpyKeptImages);

void BM_ModeSwitchMultiVoiceMulti(benchmark::State& state) {
    VornIMemAPI_tollan* object = modeBenchObject();
    std::vector<qsizetype> const sizes = modeBenchImageSizes(*object);
    qsizetype total = 0;
    for (qsizetype size : sizes)
        total += size;
    // The first round initialises voice mode; from then on both modes are kept.
    object->changeMode(0);
    object->changeMode(5);
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object->changeMode(0));
        benchmark::DoNotOptimize(object->changeMode(5));
    }
    tollan_bench::setRatio(state, "memcpy", benchClock);
    state.counters["kept_bytes"] = double(total);
    object->Release();
}
BENCHMARK(BM_ModeSwitchMultiVoiceMulti)->Unit(benchmark::kMillisecond);

void BM_ModeSwitchBetweenDifferentStates(benchmark::State& state) {
    VornIMemAPI_tollan* object = modeBenchObject();
    std::vector<qsizetype> const sizes = modeBenchImageSizes(*object);
    qsizetype total = 0;
    for (qsizetype size : sizes)
        total += size;
    object->changeMode(0);
    object->changeMode(5);
    tollan_bench::setAnotherEditorState(*object, 16);
    // What changes on a switch: the images of multi mode against voice mode's.
    QByteArray multiImages, voiceImages, image;
    for (int mode : {0, 5}) {
        object->changeMode(mode);
        QByteArray& images = mode == 0 ? voiceImages : multiImages;
        object->MAPI_getMultiParam(image);
        images += image;
        object->MAPI_getArpeggioParam(image);
        images += image;
        object->MAPI_getVoiceParam(image, 0);
        images += image;
    }
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object->changeMode(0));
        benchmark::DoNotOptimize(object->changeMode(5));
    }
    tollan_bench::setRatio(state, "memcpy", benchClock);
    state.counters["kept_bytes"] = double(total);
    state.counters["changed_bytes"] =
        2.0 * tollan_bench::differingShare(multiImages, voiceImages) * double(multiImages.size());
    object->Release();
}
BENCHMARK(BM_ModeSwitchBetweenDifferentStates)->Unit(benchmark::kMillisecond);

} // namespace
