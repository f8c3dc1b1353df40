#pragma once
// What the receive dispatcher's tests share: an IMemAPI object that records the
// calls the dispatcher makes into operations other parts supply (voice change,
// bulk steps, sync-ready flag, compare, stop-send), a dispatcher that records
// what reaches the model (scripted or passed on to the real one), messages in
// buffers of exactly their size, and a suite that shares one object. The
// sync-ready flag and the automatic synchronisation are the object's real ones.
#include "CompanionTestSupport.h"

#include "console/IdentityRequest.h"
#include "console/MidiReceive.h"
#include "console/SyncManager.h"
#include "framework/memapi/SimpleNotifier.h"

#include <gtest/gtest.h>

#include <QTime>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace midi_receive_test {

using companion_test::Bytes;

inline std::string midiReceiveFlag(bool on) {
    return on ? "true" : "false";
}

// The object with the later operations recorded on its call list.
class MidiReceiveTestObject : public companion_test::CompanionTestObject {
public:
    using VornIMemAPI_tollan::MAPI_prepareBulk;

    HRESULT MAPI_voiceChange(int part, unsigned msb, unsigned lsb, unsigned program, bool wait,
                             bool force) override {
        record("voiceChange(" + std::to_string(part) + "," + std::to_string(msb) + "," + std::to_string(lsb) + "," +
               std::to_string(program) + "," + midiReceiveFlag(wait) + "," + midiReceiveFlag(force) + ")" +
               (isStopSend() ? " sending stopped here" : ""));
        return S_OK;
    }
    bool isExecuteVoiceChange(int part) override {
        record("isExecuteVoiceChange(" + std::to_string(part) + ")");
        return m_executeVoiceChange.load();
    }
    HRESULT MAPI_initialVoiceParam(int part) override {
        record("initialVoiceParam(" + std::to_string(part) + ")");
        return S_OK;
    }
    bool MAPI_trySetSyncReadyFlag() override {
        bool const taken = VornIMemAPI_tollan::MAPI_trySetSyncReadyFlag();
        record("trySetSyncReadyFlag=" + midiReceiveFlag(taken));
        return taken;
    }
    void MAPI_resetSyncReadyFlag() override {
        record("resetSyncReadyFlag");
        VornIMemAPI_tollan::MAPI_resetSyncReadyFlag();
    }
    HRESULT MAPI_cancelCompare() override {
        record("cancelCompare");
        return VornIMemAPI_tollan::MAPI_cancelCompare();
    }
    HRESULT MAPI_prepareBulk(Bulk::BulkType type) override {
        record("prepareBulk(" + std::to_string(int(type)) + ")");
        return m_prepareResult.load();
    }
    HRESULT MAPI_requestNextBulk() override {
        record("requestNextBulk");
        return m_requestNextResult.load();
    }
    HRESULT MAPI_sendNextBulk() override {
        record("sendNextBulk");
        return S_OK;
    }
    void MAPI_setStopSendMidi(bool stop) override {
        record("setStopSendMidi(" + midiReceiveFlag(stop) + ")");
        VornIMemAPI_tollan::MAPI_setStopSendMidi(stop);
    }
    // No MIDI ports exist here: a test that starts a synchronisation says the
    // editor port is connected.
    int MAPI_isEditorPortConnection() override {
        return m_editorPortConnected.load() ? 1 : VornIMemAPI_tollan::MAPI_isEditorPortConnection();
    }

    void setExecuteVoiceChange(bool execute) { m_executeVoiceChange.store(execute); }
    void setPrepareResult(HRESULT result) { m_prepareResult.store(result); }
    void setRequestNextResult(HRESULT result) { m_requestNextResult.store(result); }
    void setEditorPortConnected(bool connected) { m_editorPortConnected.store(connected); }

    int countCalls(const std::string& call) const {
        int n = 0;
        for (const std::string& made : calls())
            if (made == call) ++n;
        return n;
    }

private:
    std::atomic<bool> m_executeVoiceChange{true};
    std::atomic<HRESULT> m_prepareResult{S_OK};
    std::atomic<HRESULT> m_requestNextResult{S_OK};
    std::atomic<bool> m_editorPortConnected{false};
};

// A dispatcher whose way into the model is recorded. The model's answer is
// scripted, or (unset) the real model is asked.
class TestDispatcher : public CMidiReceive {
public:
    struct Delivery {
        Bytes bytes;
        bool updatesEnabled;
    };

    TestDispatcher(VornIMemAPI_tollan* memApi, VornQObject_tollan* companion)
        : CMidiReceive(memApi, companion), m_memApi(memApi) {}

    void setModelAnswer(std::optional<bool> answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_modelAnswer = answer;
    }
    void setDeliveryAnswer(bool answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deliveryAnswer = answer;
    }
    // A fixed clock for the 3-second rule; null: the real one.
    void setClock(const QTime& now) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clock = now;
    }

    std::vector<Bytes> modelMessages() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_model;
    }
    std::vector<Delivery> deliveries() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_deliveries;
    }

protected:
    bool modelReceiveSysEx(int length, const unsigned char* message) override {
        std::optional<bool> answer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_model.emplace_back(message, message + length);
            answer = m_modelAnswer;
        }
        return answer ? *answer : CMidiReceive::modelReceiveSysEx(length, message);
    }
    bool modelDeliverBulkBlock(int length, const unsigned char* message) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deliveries.push_back({Bytes(message, message + length), m_memApi->MAPI_isUpdatesEnabled()});
        return m_deliveryAnswer;
    }
    QTime currentTime() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_clock.isNull() ? CMidiReceive::currentTime() : m_clock;
    }

private:
    VornIMemAPI_tollan* m_memApi;
    mutable std::mutex m_mutex;
    std::optional<bool> m_modelAnswer;
    bool m_deliveryAnswer = true;
    QTime m_clock;
    std::vector<Bytes> m_model;
    std::vector<Delivery> m_deliveries;
};

// A received message in a heap buffer of exactly its size: a read past its end
// is a sanitizer finding, not a quiet read of the next byte.
class ExactMessage {
public:
    explicit ExactMessage(const Bytes& bytes) : m_length(int(bytes.size())), m_bytes(new unsigned char[bytes.size()]) {
        std::copy(bytes.begin(), bytes.end(), m_bytes.get());
    }
    int length() const { return m_length; }
    const unsigned char* data() const { return m_bytes.get(); }

private:
    int m_length;
    std::unique_ptr<unsigned char[]> m_bytes;
};

// F0 43 1n 7F 03 aH aM aL data... F7
inline Bytes parameterChange(UINT8 high, UINT8 mid, UINT8 low, std::vector<UINT8> data, int device = 0) {
    Bytes message = {0xF0, 0x43, UINT8(0x10 | (device & 0x0F)), 0x7F, 0x03, high, mid, low};
    message.insert(message.end(), data.begin(), data.end());
    message.push_back(0xF7);
    return message;
}

// A bulk dump with its count and checksum: F0 43 0n 7F 03 cH cL aH aM aL data sum F7.
inline Bytes bulkDump(UINT8 high, UINT8 mid, UINT8 low, std::vector<UINT8> data, int device = 0) {
    VornEditorMidi_tollan::CBulkDump dump;
    dump.setAddress(VornEditorMidi_tollan::Address(high, mid, low));
    dump.setDeviceNumber(device);
    for (UINT8 byte : data) dump.insertData(byte);
    return Bytes(dump.message(), dump.message() + dump.length());
}

inline Bytes bulkAcknowledge(int device = 0) {
    return {0xF0, 0x43, UINT8(0x60 | (device & 0x0F)), 0x02, 0xF7};
}

// The instrument's identity reply, F0 7E 0n 06 02 43 00 41 39 06 vv 00 00 7F F7.
inline Bytes identityReply(UINT8 machineVersion, int device = 0) {
    return {0xF0, 0x7E, UINT8(device & 0x0F), 0x06, 0x02, 0x43, 0x00, 0x41,
            0x39, 0x06, machineVersion, 0x00, 0x00, 0x7F, 0xF7};
}

// One object for a whole suite; each test gets a fresh companion (its threads
// stopped, so no heart-beat tick interferes) and a fresh dispatcher on it, with
// the object offline, in multi mode, device number 0, the sync-ready flag free,
// model updates on and sending not stopped.
class MidiReceiveSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = CAppServertollan::Instance();
        s_object = new MidiReceiveTestObject();
        if (auto* own = qobject_cast<VornQObject_tollan*>(s_object->MAPI_qself())) {
            own->stopThreads();
            // The editor's own companion follows kMode with mode changes of its
            // own; the dispatcher's writes are what these tests look at.
            for (CSimpleNotifier_tollan* notifier : own->findChildren<CSimpleNotifier_tollan*>()) delete notifier;
        }
    }
    static void TearDownTestSuite() {
        s_object->Release();
        s_object = nullptr;
        if (s_server) s_server->release();
        s_server = nullptr;
    }

    void SetUp() override {
        MidiReceiveTestObject& o = object();
        o.setWithPrefs(true);
        o.prefs().setValue(CMidiReceive::kPrefDeviceNumber, 0);
        o.prefs().setValue(CMidiReceive::kPrefAutoSyncOnConnect, 0);
        o.setExecuteVoiceChange(true);
        o.setPrepareResult(S_OK);
        o.setRequestNextResult(S_OK);
        o.VornIMemAPI_tollan::MAPI_resetSyncReadyFlag();
        o.VornIMemAPI_tollan::MAPI_setStopSendMidi(false);
        o.MAPI_setUpdatesEnabled(true);
        setState(CMidiReceive::kStateOnline, 0);
        setState(CMidiReceive::kStateMode, 5);
        setState(CMidiReceive::kStateModeOnHardwareSide, 5);
        setState(CMidiReceive::kStateTempoInternalExternal, 0);
        setState(CMidiReceive::kStateSelectQuickSetup, 0);
        setState(CMidiReceive::kStateSelectAudioSetup, 0);
        o.write(CMidiReceive::kBlockEditFlag, CMidiReceive::kEditFlagAll, 0, 0);
        companion = std::make_unique<companion_test::RecordingCompanion>(&o);
        companion->stopThreads();
        dispatcher = std::make_unique<TestDispatcher>(&o, companion.get());
        o.resetRecords();
    }
    void TearDown() override {
        // A synchronisation a test left running ends here, so no later test meets it.
        if (CAutoSyncManager* sync = object().MAPI_getAutoSyncManager(); sync && sync->isRunning()) {
            sync->cancelRemaining();
            sync->finishSync(false);
        }
        if (VornQObject_tollan* own = object().companion()) own->stopBulkTimer();
        object().setEditorPortConnected(false);
        dispatcher.reset();
        companion.reset();
        object().VornIMemAPI_tollan::MAPI_resetSyncReadyFlag();
        object().MAPI_setUpdatesEnabled(true);
    }

    static MidiReceiveTestObject& object() { return *s_object; }

    static void setState(short parameter, int value) {
        object().write(CMidiReceive::kBlockEditorState, parameter, 0, value);
    }
    static int state(short parameter) { return object().read(CMidiReceive::kBlockEditorState, parameter, 0); }
    static int editFlagAll() { return object().read(CMidiReceive::kBlockEditFlag, CMidiReceive::kEditFlagAll, 0); }
    static void goOnline() { setState(CMidiReceive::kStateOnline, 2); }
    // Another transfer holds the sync-ready flag: a bulk is being transmitted.
    static void takeSyncReadyFlag() { object().VornIMemAPI_tollan::MAPI_trySetSyncReadyFlag(); }

    // The object's automatic synchronisation, started and past the instrument's
    // identity (machine version 0), the way the editor gets there: the heart-beat
    // phase gives way to the identity request, whose reply arrives through the
    // dispatcher. False when it did not reach its syncing state.
    bool bringAutoSyncToSyncing() {
        CAutoSyncManager* sync = object().MAPI_getAutoSyncManager();
        CIdentityRequest* identity = object().MAPI_getIdentityRequest();
        if (!sync || !identity) return false;
        object().setEditorPortConnected(true);
        if (!sync->start()) return false;
        identity->restartIdentity();
        receive(identityReply(0));
        return sync->state() == CAutoSyncManager::kStateSyncing;
    }

    bool receive(const Bytes& bytes, bool channel = false) {
        ExactMessage message(bytes);
        return dispatcher->receiveMessage(message.length(), message.data(), channel);
    }
    bool preReceive(const Bytes& bytes) {
        ExactMessage message(bytes);
        return dispatcher->preReceiveMessage(message.length(), message.data(), false);
    }

    std::unique_ptr<companion_test::RecordingCompanion> companion;
    std::unique_ptr<TestDispatcher> dispatcher;

    static inline CAppServertollan* s_server = nullptr;
    static inline MidiReceiveTestObject* s_object = nullptr;
};

} // namespace midi_receive_test
