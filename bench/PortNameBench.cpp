// The port name manager's refresh over 64 ports (32 inputs, 32 outputs: four
// instruments, network ports and other programs' ports, listed shuffled)
// against sorting the same 64 names as text, the baseline benchmark run just
// before it (counter "ratio": refresh / sort).
#include "BenchRatio.h"

#include "console/MidiPortNameManager.h"
#include "framework/transport/IMIDIPortAccessor_tollan.h"

#include <benchmark/benchmark.h>

#include <QMap>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <random>

namespace {

// Serves port lists from two maps that the benchmark fills beforehand, so no real MIDI ports are
// involved. Only the two plug queries carry data; the identity and name lookups return null
// values.
class PortNameBenchAccessor : public IMIDIPortAccessor_tollan {
public:
    // The accessor is a local variable of the benchmark, so releasing it must not delete it.
    void Release() override {}
    QUuid portIdentity(const QString&, bool) const override { return QUuid(); }
    QString portName(const QUuid&) const override { return QString(); }
    int numberOfPlugs(bool output) const override { return int(plugs(output)->size()); }
    const QMap<QUuid, QString>* plugs(bool output) const override { return output ? &outputs : &inputs; }

    QMap<QUuid, QString> inputs;
    QMap<QUuid, QString> outputs;
};

// Hands the accessor to the base class through the portAccessor override. The base constructor
// runs before m_accessor is set, and a virtual call made there would not reach this override. The
// accessor is not owned and must outlive the manager.
class PortNameBenchManager : public CMidiPortNameManager {
public:
    explicit PortNameBenchManager(IMIDIPortAccessor_tollan* accessor) : CMidiPortNameManager(nullptr), m_accessor(accessor) {}

protected:
    IMIDIPortAccessor_tollan* portAccessor() const override { return m_accessor; }

private:
    IMIDIPortAccessor_tollan* m_accessor;
};

// Builds 4 x 4 device ports, 8 network ports and 8 buses, 32 names. The first device and network
// port carry no number. Only the bus names depend on the direction, so 24 names occur in both
// lists.
QStringList portNameBenchNames(bool output) {
    QStringList names;
    for (int device = 1; device <= 4; ++device) {
        const QString prefix = device == 1 ? QStringLiteral("VELKOR NEBLA-T QE") : QStringLiteral("VELKOR NEBLA-T QE %1").arg(device);
        for (int port = 1; port <= 4; ++port)
            names.append(prefix + QStringLiteral(" Port%1").arg(port));
    }
    for (int n = 1; n <= 8; ++n)
        names.append(n == 1 ? QStringLiteral("NEBLA-TOLLAN") : QStringLiteral("NEBLA-TOLLAN %1").arg(n));
    for (int n = 1; n <= 8; ++n)
        names.append(QStringLiteral("%1 Bus %2").arg(output ? QStringLiteral("Out") : QStringLiteral("In")).arg(n));
    // Fixed seeds, one for each direction, repeat the same order from run to run.
    std::mt19937 shuffle(output ? 7 : 11);
    std::shuffle(names.begin(), names.end(), shuffle);
    return names;
}

// The id is derived from the name, so names must differ within a map or a later one replaces an
// earlier one. QMap iterates by id, so the list position survives only in the value's prefix:
// index 0 gives "01;" and index 31 gives "32;" before the name.
void portNameBenchFill(QMap<QUuid, QString>& map, const QStringList& names) {
    for (qsizetype i = 0; i < names.size(); ++i)
        map.insert(QUuid::createUuidV5(QUuid(), names.at(i)), QStringLiteral("%1;%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(names.at(i)));
}

void BM_SortPortNames64(benchmark::State& state) {
    const QStringList all = portNameBenchNames(false) + portNameBenchNames(true);
    tollan_bench::LoopClock clock;
    for (auto _ : state) {
        // The copy shares its data until sort detaches it, so all stays shuffled and no pass sorts
        // an already sorted list.
        QStringList copy = all;
        copy.sort();
        benchmark::DoNotOptimize(copy.constData());
    }
    tollan_bench::recordBaseline(state, "name-sort", clock);
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_SortPortNames64)->Unit(benchmark::kMicrosecond);

void BM_RefreshPortLists64(benchmark::State& state) {
    PortNameBenchAccessor accessor;
    const QStringList inputs = portNameBenchNames(false);
    const QStringList outputs = portNameBenchNames(true);
    portNameBenchFill(accessor.inputs, inputs);
    portNameBenchFill(accessor.outputs, outputs);
    PortNameBenchManager manager(&accessor);

    tollan_bench::LoopClock clock;
    for (auto _ : state) {
        // The maps stay the same between passes, so later passes refresh over unchanged ports.
        manager.refreshPortLists();
        benchmark::DoNotOptimize(manager.getPortSetNames());
    }
    tollan_bench::setRatio(state, "name-sort", clock);
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_RefreshPortLists64)->Unit(benchmark::kMicrosecond);


} // namespace
