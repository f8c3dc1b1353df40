// The Import dialog's list filled from a library file's catalogue of 1,024
// voices: both views (bank and category) rebuilt, each text split into its
// codes and name and every category and bank name looked up in the core, as
// opening a file does. Baseline: QString::split of the same 1,024 texts at ":"
// (the simplest reading of them). Counter "ratio": fill / split. Offscreen, on
// the real editor core.
#include "BenchCore.h"
#include "BenchRatio.h"

#include "addons/importstore/ImportList.h"

#include <benchmark/benchmark.h>

#include <QMap>
#include <QStringList>

namespace {

constexpr int kImportBenchVoices = 1024;

// Keys of the eight preset banks (MSB 63, LSB 0 to 7), codes over all
// categories, every eighth voice with one field only.
QMap<unsigned, QString> importBenchCatalogue() {
    QMap<unsigned, QString> catalogue;
    for (int i = 0; i < kImportBenchVoices; ++i) {
        const unsigned key = 0x3F0000u + unsigned(i / 128) * 0x100u + unsigned(i % 128);
        const int main = (i * 7) % 272;
        const int second = (i * 13) % 272;
        catalogue.insert(key, i % 8 == 7 ? QStringLiteral("Plain %1").arg(i)
                                         : QStringLiteral("%1:%2:Voice %3").arg(main).arg(second).arg(i));
    }
    return catalogue;
}

struct ImportBenchFixture : tollan_bench::BenchCore {
    ImportBenchFixture() {
        list = new ImportList(nullptr, core, ImportList::kCategoryView, 1);
        catalogue = importBenchCatalogue();
    }
    ImportList* list = nullptr;
    QMap<unsigned, QString> catalogue;
};

ImportBenchFixture& fixture() {
    // Left to the process's end: the core's threads outlive a static's destructor order.
    static ImportBenchFixture* made = new ImportBenchFixture();
    return *made;
}

} // namespace

static void BM_ImportCatalogueSplitBaseline(benchmark::State& state) {
    const QMap<unsigned, QString>& catalogue = fixture().catalogue;
    tollan_bench::LoopClock clock;
    for (auto _ : state) {
        qsizetype fields = 0;
        for (const QString& text : catalogue) {
            const QStringList parts = text.split(QLatin1Char(':'));
            fields += parts.size();
            benchmark::DoNotOptimize(parts.constData());
        }
        benchmark::DoNotOptimize(fields);
    }
    tollan_bench::recordBaseline(state, "catalogue_split", clock);
    state.SetItemsProcessed(state.iterations() * kImportBenchVoices);
}
BENCHMARK(BM_ImportCatalogueSplitBaseline);

static void BM_ImportListFill1024(benchmark::State& state) {
    ImportBenchFixture& f = fixture();
    tollan_bench::LoopClock clock;
    for (auto _ : state) {
        f.list->fill(f.catalogue);
        if (f.list->records(ImportList::kBankView).size() != kImportBenchVoices) {
            state.SkipWithError("not every voice was listed");
            break;
        }
        benchmark::DoNotOptimize(f.list->records(ImportList::kCategoryView).constData());
    }
    tollan_bench::setRatio(state, "catalogue_split", clock);
    state.SetItemsProcessed(state.iterations() * kImportBenchVoices);
}
BENCHMARK(BM_ImportListFill1024)->Unit(benchmark::kMillisecond);
