// Saving and loading the whole editor document (every model image in both modes,
// the user voices, the favourites) against the physical floor of the same bytes:
// a memcpy of them, and an atomic file write (QSaveFile) of the same size.
// Counter "ratio": save or load over the memcpy. DocumentLoad reloads the
// document the editor holds, so every value compares equal and nothing changes;
// DocumentLoadOther loads two documents of different editor states by turns, so
// that most values change on every load ("differing": the share of the
// documents' bytes that differ). DocumentOpenOther opens the same two as the
// editor opens a file, through its document stream. Each load's alerts, which
// the editor delivers in the event loop's next pass, are delivered and timed
// with it.
#include "BenchCopy.h"
#include "BenchRatio.h"

#include "BenchApplication.h"
#include "EditorStateBench.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDataStream>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstring>
#include <vector>

namespace {

// The alerts a load left for the next pass of the event loop.
void deliverAlerts() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

struct DocumentBenchSetup {
    VornIMemAPI_tollan* object = nullptr;
    QByteArray document;
    // The same editor with most values changed.
    QByteArray other;
};

DocumentBenchSetup& documentBench() {
    static DocumentBenchSetup setup = [] {
        tollan_bench::benchApplication();
        DocumentBenchSetup s;
        s.object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        if (s.object->companion()) s.object->companion()->stopThreads();
        s.object->getVornEditorFileData(s.document);
        tollan_bench::setAnotherEditorState(*s.object, 16);
        s.object->getVornEditorFileData(s.other);
        s.object->setVornEditorFileData(s.document);
        deliverAlerts();
        return s;
    }();
    return setup;
}

void BM_DocumentMemcpy(benchmark::State& state) {
    DocumentBenchSetup& s = documentBench();
    tollan_bench::CopyBuffers copy(s.document.constData(), std::size_t(s.document.size()));
    unsigned char* source = copy.source.data();
    unsigned char* target = copy.target.data();
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        std::memcpy(target, source, copy.target.size());
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "memcpy", benchClock);
    state.SetBytesProcessed(state.iterations() * s.document.size());
}
BENCHMARK(BM_DocumentMemcpy);

void BM_DocumentAtomicFileWrite(benchmark::State& state) {
    DocumentBenchSetup& s = documentBench();
    QTemporaryDir folder;
    QString const path = folder.filePath(QStringLiteral("bench.Q1E"));
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(s.document) != s.document.size() || !file.commit()) {
            state.SkipWithError("the temporary folder refused the write");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * s.document.size());
}
BENCHMARK(BM_DocumentAtomicFileWrite);

void BM_DocumentSave(benchmark::State& state) {
    DocumentBenchSetup& s = documentBench();
    if (s.document.isEmpty()) {
        state.SkipWithError("the editor wrote no document");
        return;
    }
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        QByteArray bytes;
        if (!s.object->getVornEditorFileData(bytes)) {
            state.SkipWithError("save failed");
            return;
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
    tollan_bench::setRatio(state, "memcpy", benchClock);
    state.SetBytesProcessed(state.iterations() * s.document.size());
}
BENCHMARK(BM_DocumentSave);

void BM_DocumentLoad(benchmark::State& state) {
    DocumentBenchSetup& s = documentBench();
    if (s.document.isEmpty()) {
        state.SkipWithError("the editor wrote no document");
        return;
    }
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        if (!s.object->setVornEditorFileData(s.document)) {
            state.SkipWithError("load failed");
            return;
        }
        deliverAlerts();
    }
    tollan_bench::setRatio(state, "memcpy", benchClock);
    state.SetBytesProcessed(state.iterations() * s.document.size());
}
BENCHMARK(BM_DocumentLoad);

// The two documents loaded by turns, two loads an iteration.
template <class Load> void loadBothByTurns(benchmark::State& state, DocumentBenchSetup& s, Load load) {
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        if (!load(s.other) || !load(s.document)) {
            state.SkipWithError("load failed");
            return;
        }
    }
    tollan_bench::setRatio(state, "memcpy", benchClock, 2.0);
    state.counters["differing"] = tollan_bench::differingShare(s.document, s.other);
    state.SetBytesProcessed(state.iterations() * (s.document.size() + s.other.size()));
}

void BM_DocumentLoadOther(benchmark::State& state) {
    DocumentBenchSetup& s = documentBench();
    if (s.document.isEmpty() || s.other.isEmpty()) {
        state.SkipWithError("the editor wrote no document");
        return;
    }
    loadBothByTurns(state, s,
                    [&](QByteArray const& bytes) {
                        bool const loaded = s.object->setVornEditorFileData(bytes) != 0;
                        deliverAlerts();
                        return loaded;
                    });
}
BENCHMARK(BM_DocumentLoadOther);

// The same two documents opened as the editor opens a file: through the document
// stream, which checks the whole document first and writes its blocks with the
// arpeggio link and the type-change signals off.
void BM_DocumentOpenOther(benchmark::State& state) {
    DocumentBenchSetup& s = documentBench();
    VornQObject_tollan* companion = s.object->companion();
    if (s.document.isEmpty() || s.other.isEmpty() || !companion) {
        state.SkipWithError("the editor wrote no document or has no document stream");
        return;
    }
    loadBothByTurns(state, s, [&](QByteArray const& bytes) {
        QDataStream stream(bytes);
        bool const loaded = companion->DSL_loadViaStream(stream, 0) == S_OK;
        deliverAlerts();
        return loaded;
    });
}
BENCHMARK(BM_DocumentOpenOther);

} // namespace
