// Notes the instrument plays, shown on the on-screen keyboard: a producer
// thread (the MIDI receive thread) hands the keyboard 10,000 note-ons, each
// released again, against the floor of any hand-over between threads: as many
// relaxed atomic stores (one per note-on and one per note-off) from a thread.
// Both are timed in wall time from the thread's start to its end; the posted
// repaints are delivered outside the timing. Counter "ratio": subject / baseline.
#include "BenchRatio.h"

#include "widgets/Keyboard.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using tollan_bench::LoopClock;

namespace {

constexpr int KeyboardNoteCount = 10000;

QApplication* keyboardNoteApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance());
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// The panel's keyboard: keys 21 to 108.
void keyboardNoteForm(CKeyboard_tollan& keyboard) {
    keyboard.resize(677, 59);
    keyboard.setNoteNumMin(21);
    keyboard.setNoteNumMax(108);
    keyboard.setOctaveWidth(91);
    keyboard.setWhiteKeySize(QSize(13, 55));
    keyboard.setBlackKeySize(QSize(10, 32));
    keyboard.ensurePolished();
}

void AtomicStoreBaseline(benchmark::State& state) {
    std::array<std::atomic<bool>, 128> held{};
    LoopClock clock(LoopClock::Wall);
    for (auto _ : state) {
        std::thread producer([&held] {
            for (int i = 0; i < KeyboardNoteCount; ++i) {
                const int note = 21 + i % 88;
                held[note].store(true, std::memory_order_relaxed);
                held[note].store(false, std::memory_order_relaxed);
            }
        });
        producer.join();
    }
    tollan_bench::recordBaseline(state, "AtomicStoreBaseline", clock);
    benchmark::DoNotOptimize(held[60].load());
}
BENCHMARK(AtomicStoreBaseline)->UseRealTime()->Unit(benchmark::kMicrosecond);

void ReceivedNotesFromProducerThread(benchmark::State& state) {
    keyboardNoteApplication();
    CKeyboard_tollan keyboard;
    keyboardNoteForm(keyboard);
    double seconds = 0;
    for (auto _ : state) {
        // Timed by hand: the paused delivery of the repaints stays out.
        const auto begin = std::chrono::steady_clock::now();
        std::thread producer([&keyboard] {
            for (int i = 0; i < KeyboardNoteCount; ++i) {
                const int note = 21 + i % 88;
                keyboard.receiveNoteOn(0, note, 100);
                keyboard.receiveNoteOff(0, note, 0);
            }
        });
        producer.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(&keyboard, 0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * KeyboardNoteCount);
    if (state.iterations() > 0)
        tollan_bench::setRatioSeconds(state, "AtomicStoreBaseline", seconds / double(state.iterations()));
}
BENCHMARK(ReceivedNotesFromProducerThread)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
