#pragma once
// What the tests of the companion, the identity request and the heart-beat poll
// share: an IMemAPI object that records what leaves for the instrument and the
// calls of operations that other parts supply, a scripted instrument that
// answers the heart-beat poll, and waiting on the event loop with a deadline.
#include "console/TimerThread.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/appserver/AppServer.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "IPrefsQuery.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QPointer>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QVariant>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace companion_test {

using Bytes = std::vector<UINT8>;

// Runs the event loop until the condition holds or the deadline passes; the
// loop sleeps between events, so the wait costs no processor time.
template <typename Condition>
bool waitUntil(Condition condition, int timeoutMs = test_deadline::kMustComeMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop for a while: for checks that something does not happen.
inline void runEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The emissions of one signal with their arguments, from whatever thread.
template <typename... Args>
class SignalRecord {
public:
    template <typename Sender, typename Signal>
    SignalRecord(Sender* sender, Signal signal) {
        QObject::connect(
            sender, signal, &m_context,
            [this](Args... args) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_emissions.emplace_back(args...);
            },
            Qt::DirectConnection);
    }
    int count() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return int(m_emissions.size());
    }
    std::tuple<Args...> at(int index) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_emissions.at(std::size_t(index));
    }

private:
    QObject m_context;
    mutable std::mutex m_mutex;
    std::vector<std::tuple<Args...>> m_emissions;
};

inline bool onUiThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Preferences as the shell answers them: what the test set, else invalid.
using CompanionPrefs = CScriptedPrefs;

// The instrument's object with the output and the operations of other parts
// recorded. Thread-safe: the heart-beat poll writes from its own thread.
class CompanionTestObject : public VornIMemAPI_tollan {
public:
    CompanionTestObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    HRESULT MAPI_writeMIDI(const void* data, int length) const override {
        auto const* bytes = static_cast<const UINT8*>(data);
        Bytes message(bytes, bytes + length);
        std::function<void(const Bytes&)> answer;
        {
            std::lock_guard<std::mutex> lock(m_recordMutex);
            m_written.push_back(message);
            m_writeTimes.push_back(m_clock.elapsed());
            answer = m_instrument;
        }
        if (answer) answer(message);
        return writeResult.load();
    }
    // What a write answers: a port that takes nothing fails it.
    std::atomic<HRESULT> writeResult{S_OK};
    IPrefsQuery* MAPI_prefs() const override { return m_withPrefs ? &m_prefs : nullptr; }
    HRESULT MAPI_abortBulk() override {
        record("abortBulk");
        return S_OK;
    }
    HRESULT MAPI_sendModeChange() override {
        record("sendModeChange");
        return m_sendModeChangeResult;
    }
    HRESULT MAPI_openSyncDialog(bool automatic, bool ignoreState) override {
        record(std::string("openSyncDialog(") + (automatic ? "true" : "false") + "," +
               (ignoreState ? "true" : "false") + ")");
        return S_OK;
    }
    void MAPI_preventOpenSyncDialog(bool prevent) override {
        record(std::string("preventOpenSyncDialog(") + (prevent ? "true" : "false") + ")");
    }
    HRESULT MAPI_initialMultiParam() override {
        record("initialMultiParam");
        return S_OK;
    }

    // Makes the companion the object's MAPI_qself until restoreCompanion.
    void installCompanion(QObject* companion) {
        if (!m_savedCompanion) m_savedCompanion = m_companion.data();
        m_companion = companion;
    }
    void restoreCompanion() {
        if (m_savedCompanion) m_companion = m_savedCompanion.data();
        m_savedCompanion = nullptr;
    }

    void record(const std::string& call) const {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        m_calls.push_back(call + (onUiThread() ? "" : " off-ui"));
    }
    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        return m_calls;
    }
    std::vector<Bytes> written() const {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        return m_written;
    }
    std::vector<qint64> writeTimes() const {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        return m_writeTimes;
    }
    std::size_t writtenCount() const {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        return m_written.size();
    }
    // What the scripted instrument does with each message written to it (on the
    // writer's thread); null: nothing.
    void setInstrument(std::function<void(const Bytes&)> instrument) {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        m_instrument = std::move(instrument);
    }
    void resetRecords() {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        m_calls.clear();
        m_written.clear();
        m_writeTimes.clear();
        m_instrument = nullptr;
        m_clock.start();
    }
    qint64 elapsed() const {
        std::lock_guard<std::mutex> lock(m_recordMutex);
        return m_clock.elapsed();
    }

    CompanionPrefs& prefs() { return m_prefs; }
    void setWithPrefs(bool with) { m_withPrefs = with; }
    void setSendModeChangeResult(HRESULT result) { m_sendModeChangeResult = result; }

    int read(short block, short parameter, short part) const {
        return MAPI_getIndParam(block, parameter, part, false, nullptr);
    }
    HRESULT write(short block, short parameter, short part, int value) {
        return MAPI_setIndParam(block, parameter, part, value, MAPI_dirtyAllFlags(nullptr),
                                IMemAPI::EPostAction_Default);
    }

private:
    mutable std::mutex m_recordMutex;
    mutable std::vector<std::string> m_calls;
    mutable std::vector<Bytes> m_written;
    mutable std::vector<qint64> m_writeTimes;
    std::function<void(const Bytes&)> m_instrument;
    QElapsedTimer m_clock;
    mutable CompanionPrefs m_prefs;
    bool m_withPrefs = true;
    HRESULT m_sendModeChangeResult = S_OK;
    QPointer<QObject> m_savedCompanion;
};

// A companion whose calls into the object's later operations are recorded on
// the object's list.
class RecordingCompanion : public VornQObject_tollan {
public:
    explicit RecordingCompanion(CompanionTestObject* object) : VornQObject_tollan(object), m_object(object) {}

    bool filterType(QEvent::Type type) const { return m_filtered == type; }
    void setFilteredType(QEvent::Type type) { m_filtered = type; }

protected:
    int objectChangeMode(int mode) override {
        m_object->record("changeMode(" + std::to_string(mode) + ")");
        return 1;
    }
    bool objectEventFilter(QObject*, QEvent* event) override {
        m_object->record("eventFilter(" + std::to_string(int(event->type())) + ")");
        return event->type() == m_filtered;
    }
    void objectNewUndoAction() override { m_object->record("newUndoAction"); }
    void objectReceiveNoteOn(int channel, int note, int velocity) override {
        m_object->record("receiveNoteOn(" + std::to_string(channel) + "," + std::to_string(note) + "," +
                         std::to_string(velocity) + ")");
    }
    void objectReceiveNoteOff(int channel, int note, int velocity) override {
        m_object->record("receiveNoteOff(" + std::to_string(channel) + "," + std::to_string(note) + "," +
                         std::to_string(velocity) + ")");
    }
    void objectBulkSenderEnded(bool complete) override {
        m_object->record(std::string("bulkSenderEnded(") + (complete ? "true" : "false") + ")");
    }
    void objectClearSavedEditFlags() override { m_object->record("clearSavedEditFlags"); }
    void objectStartNetworkOutput() override { m_object->record("startNetworkOutput"); }

private:
    CompanionTestObject* m_object;
    QEvent::Type m_filtered = QEvent::None;
};

// One object for a whole test suite (making one takes about a second under the
// sanitizers); each test gets it back with the records empty, offline, in multi
// mode, the edit flags clear, time at its normal pace, and with its own
// companion (if it is the editor's) quiet.
class CompanionSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = CAppServertollan::Instance();
        s_object = new CompanionTestObject();
        if (auto* own = qobject_cast<VornQObject_tollan*>(s_object->MAPI_qself())) own->stopThreads();
    }
    static void TearDownTestSuite() {
        s_object->restoreCompanion();
        s_object->Release();
        s_object = nullptr;
        if (s_server) s_server->release();
        s_server = nullptr;
    }
    void SetUp() override {
        Vorn_Timing::setTimeScale(1.0);
        object().setWithPrefs(true);
        object().prefs().setValue(0, 0);
        object().setSendModeChangeResult(S_OK);
        object().write(216, 3, 0, 0);
        object().write(215, 1, 0, 0);
        object().resetRecords();
    }
    void TearDown() override {
        object().setInstrument(nullptr);
        object().restoreCompanion();
        Vorn_Timing::setTimeScale(1.0);
    }

    static CompanionTestObject& object() { return *s_object; }

    static inline CAppServertollan* s_server = nullptr;
    static inline CompanionTestObject* s_object = nullptr;
};

} // namespace companion_test
