// The library list's search filter over a large list: 4,096 entries in 17
// folders, each with a name and two column texts, filtered by a search word
// (the filter also counts rows, places the cursor and clamps the scroll
// position), against a plain loop of case-insensitive QString::contains over
// the same texts with the same short cut (a matching name skips its columns).
// Counter "ratio": subject / baseline.
#include "BenchRatio.h"

#include "addons/librarylist/LibraryList.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <vector>

using tollan_bench::LoopClock;

namespace {

constexpr int kEntries = 4096;
constexpr int kFolders = 17;

QApplication* libraryListApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return qobject_cast<QApplication*>(QCoreApplication::instance());
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

struct BenchEntry {
    QString folder;
    QString name;
    QStringList columns;
};

const std::vector<BenchEntry>& benchEntries() {
    static const std::vector<BenchEntry> entries = [] {
        static const char* const kinds[] = {"Piano", "Organ", "Strings", "Brass", "Reed", "Pipe",
                                            "Synth Lead", "Synth Pad", "Bass", "Guitar", "Choir",
                                            "Drum Kit", "Percussion", "Chromatic", "Ethnic",
                                            "Sound FX", "Combination"};
        static_assert(sizeof(kinds) / sizeof(kinds[0]) == kFolders);
        std::vector<BenchEntry> result;
        result.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            const QString kind = QString::fromLatin1(kinds[i % kFolders]);
            result.push_back({kind, QStringLiteral("%1 Voice %2").arg(kind).arg(i),
                              {QStringLiteral("Bank %1").arg(i / 128), QStringLiteral("%1").arg(i % 128 + 1, 3, 10, QLatin1Char('0'))}});
        }
        return result;
    }();
    return entries;
}

// Matches a sixteenth of the names and no column: most entries test all three texts.
const QString kWord = QStringLiteral("voice 1");

void SearchContainsLoopBaseline(benchmark::State& state) {
    const auto& entries = benchEntries();
    LoopClock clock;
    for (auto _ : state) {
        int shown = 0;
        for (const BenchEntry& entry : entries) {
            bool match = entry.name.contains(kWord, Qt::CaseInsensitive);
            for (qsizetype column = 0; !match && column < entry.columns.size(); ++column)
                match = entry.columns[column].contains(kWord, Qt::CaseInsensitive);
            shown += match ? 1 : 0;
        }
        benchmark::DoNotOptimize(shown);
    }
    tollan_bench::recordBaseline(state, "contains", clock);
}
BENCHMARK(SearchContainsLoopBaseline);

void LibraryListSearch4096(benchmark::State& state) {
    libraryListApplication();
    CLibraryList_tollan list(nullptr, QStringLiteral("Name"), 135, Qt::AlignLeft | Qt::AlignVCenter, true, -1,
                             true, true);
    list.resize(300, 461);
    list.addColumn(QStringLiteral("Bank"), 60, Qt::AlignLeft);
    list.addColumn(QStringLiteral("No"), 30, Qt::AlignRight);
    list.beginRefill();
    for (const BenchEntry& entry : benchEntries())
        list.addEntry(entry.folder, entry.name, entry.columns, 0, false, false, false);
    list.endRefill();
    list.allOpen();
    LoopClock clock;
    for (auto _ : state) {
        list.search(kWord);
        benchmark::DoNotOptimize(list.rowCount());
    }
    tollan_bench::setRatio(state, "contains", clock);
    state.counters["rows"] = list.rowCount();
}
BENCHMARK(LibraryListSearch4096);

} // namespace
