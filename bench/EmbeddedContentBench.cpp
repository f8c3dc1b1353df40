// The embedded content as virtual content files, against memcpy of the user templates'
// 1,007,763 bytes (the one copy every registration makes): the whole registration of
// an editor's root with its removal, and the rewrite of the user templates.
// Counter "ratio": each over the memcpy.
#include "BenchCopy.h"
#include "BenchRatio.h"

#include "console/EmbeddedContent.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <cstring>
#include <vector>

namespace {

namespace ec = Vorn_EmbeddedContent;

constexpr std::size_t UserTemplateBytes = 1007763;

void BM_MemcpyUserTemplateBytes(benchmark::State& state) {
    tollan_bench::CopyBuffers copy(UserTemplateBytes);
    std::memset(copy.source.data(), 0x5A, UserTemplateBytes);
    unsigned char* source = copy.source.data();
    unsigned char* target = copy.target.data();
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        benchmark::DoNotOptimize(target);
        std::memcpy(target, source, UserTemplateBytes);
        benchmark::ClobberMemory();
    }
    tollan_bench::recordBaseline(state, "memcpy", benchClock);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * UserTemplateBytes);
}
BENCHMARK(BM_MemcpyUserTemplateBytes);

// Start-up and end of an editor's files: 1,646 fixed and 417 copied files in, all out.
void BM_RegisterAndRemoveEmbeddedContents(benchmark::State& state) {
    QString const root = QStringLiteral("/bench-embedded/NEBLA-TOLLAN1");
    tollan_bench::LoopClock benchClock;
    for (auto _ : state) {
        ec::registerEmbeddedContents(root);
        ec::removeEmbeddedContents(root);
    }
    tollan_bench::setRatio(state, "memcpy", benchClock);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            (ec::factoryContentsCount + ec::userTemplateContentsCount));
}
BENCHMARK(BM_RegisterAndRemoveEmbeddedContents);

// initUserDataDir's file part: the user folder emptied and the templates copied in.
void BM_RewriteUserTemplates(benchmark::State& state) {
    QString const root = QStringLiteral("/bench-embedded/NEBLA-TOLLAN2");
    ec::registerEmbeddedContents(root);
    tollan_bench::LoopClock benchClock;
    for (auto _ : state)
        ec::rewriteUserTemplates(root);
    tollan_bench::setRatio(state, "memcpy", benchClock);
    ec::removeEmbeddedContents(root);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * ec::userTemplateContentsCount);
}
BENCHMARK(BM_RewriteUserTemplates);

} // namespace
