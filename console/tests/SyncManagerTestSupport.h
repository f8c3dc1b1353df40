#pragma once
// What the synchronisation managers' tests share: an object that records the
// bulk steps, the sync-ready flag and the other calls the managers make, with a
// scripted editor port connection and an identity request of the test's own; and
// a suite that shares one object and gives each test fresh managers on a fresh
// companion.
#include "MidiReceiveTestSupport.h"

#include "console/IdentityRequest.h"
#include "console/SyncManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace sync_manager_test {

using companion_test::Bytes;

class SyncTestObject : public midi_receive_test::MidiReceiveTestObject {
public:
    int MAPI_isEditorPortConnection() override { return m_portConnection.load() ? 1 : 0; }
    CIdentityRequest* MAPI_getIdentityRequest() override { return m_identity.load(); }
    CAutoSyncManager* MAPI_getAutoSyncManager() override { return m_autoSync.load(); }
    HRESULT MAPI_flushUndoBuffers() override {
        record("flushUndoBuffers");
        return S_OK;
    }
    HRESULT MAPI_sendCompareAuditionRequest() override {
        record("sendCompareAuditionRequest");
        return S_OK;
    }
    void MAPI_allReceivedBulkProcess() override { record("allReceivedBulkProcess"); }

    void setPortConnection(bool connected) { m_portConnection.store(connected); }
    void setIdentity(CIdentityRequest* identity) { m_identity.store(identity); }
    void setAutoSync(CAutoSyncManager* manager) { m_autoSync.store(manager); }
    // The recall driver the host's recall reaches (the object's own when unset).
    void setFullsnap(CFullsnap* driver) { m_fullsnap.store(driver); }
    CFullsnap* fullsnapDriver() const override {
        CFullsnap* driver = m_fullsnap.load();
        return driver ? driver : VornIMemAPI_tollan::fullsnapDriver();
    }

    // The calls whose name starts with the prefix, in order.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& call : calls())
            if (call.rfind(prefix, 0) == 0) out.push_back(call);
        return out;
    }

private:
    std::atomic<bool> m_portConnection{true};
    std::atomic<CIdentityRequest*> m_identity{nullptr};
    std::atomic<CAutoSyncManager*> m_autoSync{nullptr};
    std::atomic<CFullsnap*> m_fullsnap{nullptr};
};

// A parameter request F0 43 3n 7F 03 aH aM aL F7.
inline Bytes syncParameterRequest(const VornEditorMidi::Address& a, int device = 0) {
    return {0xF0, 0x43, UINT8(0x30 | (device & 0x0F)), 0x7F, 0x03, a.high, a.mid, a.low, 0xF7};
}

// A parameter-change request F0 43 4n 7F 03 aH aM aL v F7.
inline Bytes syncChangeRequest(const VornEditorMidi::Address& a, UINT8 value, int device = 0) {
    return {0xF0, 0x43, UINT8(0x40 | (device & 0x0F)), 0x7F, 0x03, a.high, a.mid, a.low, value, 0xF7};
}

class SyncManagerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = CAppServertollan::Instance();
        s_object = new SyncTestObject();
        if (auto* own = qobject_cast<VornQObject_tollan*>(s_object->MAPI_qself())) {
            own->stopThreads();
            // The editor's companion would follow kMode with mode changes of its own.
            for (CSimpleNotifier_tollan* notifier : own->findChildren<CSimpleNotifier_tollan*>()) delete notifier;
        }
    }
    static void TearDownTestSuite() {
        s_object->restoreCompanion();
        s_object->Release();
        s_object = nullptr;
        if (s_server) s_server->release();
        s_server = nullptr;
    }

    void SetUp() override {
        SyncTestObject& o = object();
        o.setWithPrefs(true);
        o.prefs().setValue(0, 0);
        o.setPortConnection(true);
        o.setPrepareResult(S_OK);
        o.setRequestNextResult(S_OK);
        o.VornIMemAPI_tollan::MAPI_resetSyncReadyFlag();
        o.VornIMemAPI_tollan::MAPI_setStopSendMidi(false);
        o.write(CSyncManager::kBlockEditorState, CSyncManager::kStateOnline, 0, 0);
        if (CMidiReceive* dispatcher = o.midiReceive()) dispatcher->setParameterSendTime(QTime());
        setMode(5);
        companion = std::make_unique<companion_test::RecordingCompanion>(&o);
        companion->stopThreads();
        o.installCompanion(companion.get());
        identity = std::make_unique<CIdentityRequest>(&o);
        o.setIdentity(identity.get());
        autoSync = std::make_unique<CAutoSyncManager>(&o);
        dataSync = std::make_unique<CDataSyncManager>(&o);
        o.setAutoSync(autoSync.get());
        o.resetRecords();
    }
    void TearDown() override {
        SyncTestObject& o = object();
        o.setAutoSync(nullptr);
        autoSync.reset();
        dataSync.reset();
        o.setIdentity(nullptr);
        identity.reset();
        o.restoreCompanion();
        companion.reset();
        o.VornIMemAPI_tollan::MAPI_resetSyncReadyFlag();
        if (CMidiReceive* dispatcher = o.midiReceive())
            for (UINT8 low = 0; low < 3; ++low) dispatcher->setIgnoredAddress({0x65, 0x00, low}, false);
    }

    static SyncTestObject& object() { return *s_object; }
    // 0 voice mode, anything else multi mode.
    static void setMode(int mode) { object().write(CSyncManager::kBlockEditorState, CSyncManager::kStateMode, 0, mode); }

    // The instrument's answer to the awaited parameter, as the dispatcher announces it.
    static void answer(const VornEditorMidi::Address& address, int value) {
        emit object().midiReceive()->parameterChangeReceive(address, value);
    }
    // Answers every awaited parameter of the current list with 0.
    static void answerList(CSyncParamSender* sender) {
        int const n = sender->listSize();
        for (int i = 0; i < n; ++i) answer(sender->awaited(), 0);
    }

    std::unique_ptr<companion_test::RecordingCompanion> companion;
    std::unique_ptr<CIdentityRequest> identity;
    std::unique_ptr<CAutoSyncManager> autoSync;
    std::unique_ptr<CDataSyncManager> dataSync;

    static inline CAppServertollan* s_server = nullptr;
    static inline SyncTestObject* s_object = nullptr;
};

} // namespace sync_manager_test
