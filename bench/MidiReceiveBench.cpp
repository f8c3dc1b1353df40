// A parameter change the instrument sends, from the editor port's delivery
// (MAPI_readMIDIFromPort) through both receive stages and the dispatcher into the
// model, measured until the model shows the value: a multi common value,
// F0 43 10 7F 03 36 00 3E vv F7, alternating between two values.
//
// Baselines in the same run: a std::deque push and pop of the same ten bytes (a
// queue hand-over with nothing behind it), and the wire: ten bytes at 31,250 baud
// take 3.2 ms, given as the counter wire_us; wire_ratio says how many such
// messages the editor takes into its model in the time the cable carries one.
#include "BenchApplication.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/appserver/AppServer.h"
#include "IPrefsQuery.h"
#include "console/tests/ScriptedPrefs.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>
#include <QVariant>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

namespace {

constexpr double kReceiveBenchWireMicroseconds = 10 * 10 * 1e6 / 31250.0;
// kMultiCommonParam8/kAssignableKnob2Value: 36 00 3E on the instrument.
constexpr short kReceiveBenchBlock = 37;
constexpr short kReceiveBenchParameter = 28;
constexpr std::array<UINT8, 2> kReceiveBenchValues = {0x21, 0x5E};
// Long enough for any one message; a model that never shows it ends the run.
constexpr int kReceiveBenchDeadlineMs = 2000;
// The model's change notices queue up for the user-interface thread meanwhile.
constexpr int kReceiveBenchEventsEvery = 256;

using ReceiveBenchMessage = std::array<UINT8, 10>;

ReceiveBenchMessage receiveBenchChange(UINT8 value) {
    return {0xF0, 0x43, 0x10, 0x7F, 0x03, 0x36, 0x00, 0x3E, value, 0xF7};
}

// Device number 0 (set where it is made); every other preference unset.
using ReceiveBenchPrefs = CScriptedPrefs;

void receiveBenchApplication() {
    tollan_bench::benchApplication();
    static CAppServertollan* server = CAppServertollan::Instance();
    (void)server;
}

void BM_DequeOfTheSameBytes(benchmark::State& state) {
    std::deque<std::vector<UINT8>> queue;
    ReceiveBenchMessage const message = receiveBenchChange(kReceiveBenchValues[0]);
    for (auto _ : state) {
        queue.emplace_back(message.begin(), message.end());
        std::vector<UINT8> taken = std::move(queue.front());
        queue.pop_front();
        benchmark::DoNotOptimize(taken.data());
    }
    state.counters["wire_us"] = kReceiveBenchWireMicroseconds;
}
BENCHMARK(BM_DequeOfTheSameBytes);

void BM_ReceivedChangeIntoTheModel(benchmark::State& state) {
    receiveBenchApplication();
    auto* object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    // No heart-beat poll or time-out runs beside the measured path.
    if (object->companion()) object->companion()->stopThreads();
    ReceiveBenchPrefs prefs;
    prefs.setValue(0, 0);
    object->MAPI_associate(nullptr, &prefs, 1, nullptr);
    // Received changes reach the model only while the editor is online.
    object->MAPI_setIndParam(216, 3, 0, 2, object->MAPI_dirtyAllFlags(nullptr), IMemAPI::EPostAction_Default);

    std::array<ReceiveBenchMessage, 2> const messages = {receiveBenchChange(kReceiveBenchValues[0]),
                                                         receiveBenchChange(kReceiveBenchValues[1])};
    std::size_t turn = 0;
    std::int64_t count = 0;
    bool failed = false;
    // The time of the messages alone, for the ratio to the wire.
    std::chrono::steady_clock::duration inMessages{};
    for (auto _ : state) {
        auto const sent = std::chrono::steady_clock::now();
        // The first value may stand in the model already: the other one goes first.
        turn ^= 1;
        int const wanted = kReceiveBenchValues[turn];
        object->MAPI_readMIDIFromPort(1, messages[turn].data(), int(messages[turn].size()), false, false);
        QDeadlineTimer const deadline(kReceiveBenchDeadlineMs);
        while (object->MAPI_getIndParam(kReceiveBenchBlock, kReceiveBenchParameter, 0, false, nullptr) != wanted) {
            if (deadline.hasExpired()) {
                failed = true;
                break;
            }
            QThread::yieldCurrentThread();
        }
        if (failed) {
            state.SkipWithError("the model never showed the received value");
            break;
        }
        inMessages += std::chrono::steady_clock::now() - sent;
        if (++count % kReceiveBenchEventsEvery == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    if (!failed && count > 0) {
        double const perMessageUs =
            std::chrono::duration<double, std::micro>(inMessages).count() / static_cast<double>(count);
        state.counters["wire_us"] = kReceiveBenchWireMicroseconds;
        state.counters["wire_ratio"] = kReceiveBenchWireMicroseconds / perMessageUs;
    }
    QCoreApplication::processEvents();
    object->Release();
}
BENCHMARK(BM_ReceivedChangeIntoTheModel)->UseRealTime();

} // namespace
