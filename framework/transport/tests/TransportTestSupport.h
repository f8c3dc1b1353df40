#pragma once
// Shared pieces of the transport tests: a reader that records what it gets
// and on which thread, and a port accessor with fixed lists.
#include "framework/transport/IMIDIPortAccessor_tollan.h"
#include "framework/transport/TMIDIReaderRefConInterface.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace transport_test {

// Only the in-process endpoints: no test depends on a sequencer.
inline const bool g_systemMIDIOff = [] {
    setenv("TOLLAN_MIDI_SYSTEM", "off", 1);
    return true;
}();

struct Delivery {
    QByteArray bytes;
    std::thread::id thread;
    bool strictStart;
};

class RecordingReader : public TMIDIReaderRefConInterface {
public:
    int read(int length, const void* data, bool strictStart, bool) override {
        std::lock_guard guard(m_lock);
        m_got.push_back({QByteArray(static_cast<const char*>(data), length), std::this_thread::get_id(), strictStart});
        m_changed.notify_all();
        return length;
    }

    // Waits until count deliveries arrived or the deadline passed.
    bool waitFor(std::size_t count, std::chrono::milliseconds limit = test_deadline::kMustCome) {
        std::unique_lock guard(m_lock);
        return m_changed.wait_for(guard, limit, [&] { return m_got.size() >= count; });
    }

    std::vector<Delivery> got() {
        std::lock_guard guard(m_lock);
        return m_got;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Delivery> m_got;
};

class FixedPortAccessor : public IMIDIPortAccessor_tollan {
public:
    void Release() override {}
    QUuid portIdentity(const QString&, bool) const override { return QUuid(); }
    QString portName(const QUuid&) const override { return QString(); }
    int numberOfPlugs(bool output) const override {
        return claimed >= 0 ? claimed : static_cast<int>(plugs(output)->size());
    }
    const QMap<QUuid, QString>* plugs(bool output) const override { return output ? &outputs : &inputs; }

    QMap<QUuid, QString> inputs;
    QMap<QUuid, QString> outputs;
    int claimed = -1; // a count that differs from the maps, when set
};

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (int value : values) result.append(static_cast<char>(value));
    return result;
}

} // namespace transport_test
