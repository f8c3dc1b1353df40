/*
 * Puts test doubles behind the virtual getters and bulk steps of the instrument's object, so the
 * code under test runs unchanged while its calls end up as strings in a log. The object and the
 * client services keep separate logs, both behind a mutex, because bulk steps run on the sender's
 * thread while the test reads on its own. Answers are chosen beforehand through setters. The suite
 * shares one object between its tests, so SetUp restores its state and empties its log last, and
 * TearDown takes the raw pointers out of it before the doubles are destroyed.
 */
#pragma once
// What the synchronisation entry-point and bulk-sender tests share: client
// services that record the window lookups and openings, an automatic
// synchronisation manager that records its start, and the instrument's object
// with the bulk steps recorded and the services, preferences and manager of the
// test.
#include "CompanionTestSupport.h"

#include "IClientServices.h"
#include "console/SyncManager.h"
#include "console/SynchronousBulkSender.h"
#include "framework/memapi/SimpleNotifier.h"

#include <QRect>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sync_entry_test {

// The shell's services as far as the dialog uses them: one window, which exists
// from the start or is made by the first successful opening.
class RecordingClientServices : public IClientServices {
public:
    HRESULT mainWidget(QWidget** out) override {
        if (out) *out = nullptr;
        return E_FAIL;
    }
    HRESULT addOnDirectory(IGenericEditorPluginInterface*, QString*) override { return E_FAIL; }
    HRESULT addOnByClassId(const QUuid&, IGenericEditorPluginInterface**) override { return E_FAIL; }
    // The call is logged before its arguments are checked, so a refused lookup shows in the log
    // too. From another thread the entry ends in " off-ui", and a comparison with the plain text
    // fails.
    HRESULT editorWindow(const QUuid& classId, int command, QWidget** out) override {
        record("editorWindow(" + classId.toString().toStdString() + "," + std::to_string(command) + ")" +
               (onUiThread() ? "" : " off-ui"));
        if (!out || command < 1) return E_FAIL;
        // Locked only after record has returned: record takes the same mutex, and one thread
        // cannot lock a std::mutex twice.
        std::lock_guard<std::mutex> lock(m_mutex);
        *out = window.get();
        return S_OK;
    }
    HRESULT embedEditor(QWidget*, QWidget*, const QPoint&, bool) override { return E_FAIL; }
    // Hands out the one window whatever the class id and command. With openSucceeds false the
    // caller gets E_FAIL and a null widget, and no window is made.
    HRESULT openEditor(const QUuid& classId, int command, QWidget** out, const QRect*,
                       bool inMainWindow) override {
        record("openEditor(" + classId.toString().toStdString() + "," + std::to_string(command) + "," +
               (inMainWindow ? "true" : "false") + ")" + (onUiThread() ? "" : " off-ui"));
        if (!out) return E_FAIL;
        *out = nullptr;
        if (!openSucceeds) return E_FAIL;
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second opening gives the same widget again. It stays owned by this object, so the
        // pointer lasts as long as the services do.
        if (!window) window = std::make_unique<QWidget>();
        *out = window.get();
        return S_OK;
    }

    void record(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // The calls that opened (or tried to open) a window.
    int openCount() const {
        int n = 0;
        // Runs over a copy, so the lock is not held here. Searching backwards from position 0 can
        // match at the start alone, which makes it a prefix test.
        for (const std::string& call : calls())
            if (call.rfind("openEditor(", 0) == 0) ++n;
        return n;
    }
    static bool onUiThread() {
        return QCoreApplication::instance() &&
               QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    std::unique_ptr<QWidget> window;
    bool openSucceeds = true;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// The automatic synchronisation as far as the dialog starts it.
class RecordingAutoSync : public CAutoSyncManager {
public:
    explicit RecordingAutoSync(VornIMemAPI_tollan* memApi) : CAutoSyncManager(memApi) {}
    // The base is not called, so no version wait and no transfer follow; the caller just sees a
    // successful start.
    bool start() override {
        ++starts;
        return true;
    }
    std::atomic<int> starts{0};
};

// The overridden steps log and answer without calling the base, while parameters are still read
// and written through the real object. A const method such as MAPI_writeMIDI logs as well, which
// is why the log and its mutex are mutable.
class SyncEntryTestObject : public VornIMemAPI_tollan {
public:
    SyncEntryTestObject() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    using VornIMemAPI_tollan::MAPI_prepareBulk;
    IClientServices* MAPI_cs() const override { return m_services.load(); }
    IPrefsQuery* MAPI_prefs() const override { return m_withPrefs.load() ? &m_prefs : nullptr; }
    CAutoSyncManager* MAPI_getAutoSyncManager() override { return m_autoSyncOverride.load(); }
    HRESULT MAPI_writeMIDI(const void*, int) const override {
        record("writeMIDI");
        return S_OK;
    }
    // Bank 2 with number 7 is logged as "prepareBulk(2,7)". The failing number is compared without
    // the bank, so it fails in whichever bank it is asked for.
    HRESULT MAPI_prepareBulk(VoiceBank::Bank bank, int number) override {
        record("prepareBulk(" + std::to_string(int(bank)) + "," + std::to_string(number) + ")");
        return number == m_failingPrepare.load() ? E_FAIL : S_OK;
    }
    HRESULT MAPI_sendNextBulk() override {
        record("sendNextBulk");
        std::function<void()> action;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Copied under the lock and run outside it, as the action may itself call record,
            // calls or setOnSend, which lock the same mutex.
            action = m_onSend;
        }
        if (action) action();
        // Read after the action has run, so an action that calls setSendResult decides the answer
        // to this very call.
        return m_sendResult.load();
    }
    HRESULT MAPI_abortBulk() override {
        record("abortBulk");
        return S_OK;
    }
    void MAPI_allReceivedBulkProcess() override { record("allReceivedBulkProcess"); }
    int MAPI_isEditorPortConnection() override { return m_portConnected.load() ? 1 : 0; }

    void record(const std::string& call) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Drops the send action together with the log, so it must be set after this call. The send
    // result and the failing number stay.
    void resetRecords() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
        m_onSend = nullptr;
    }
    // What MAPI_sendNextBulk does besides answering (on the sender's thread).
    void setOnSend(std::function<void()> action) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_onSend = std::move(action);
    }
    void setSendResult(HRESULT result) { m_sendResult.store(result); }
    // The voice number whose preparation fails; -1: none.
    void setFailingPrepare(int number) { m_failingPrepare.store(number); }
    // The object does not own the services or the manager given to it; whoever sets them must set
    // null before destroying them.
    void setServices(IClientServices* services) { m_services.store(services); }
    void setWithPrefs(bool with) { m_withPrefs.store(with); }
    void setAutoSync(CAutoSyncManager* manager) { m_autoSyncOverride.store(manager); }
    // The editor's ports to the instrument are open.
    void setPortConnected(bool connected) { m_portConnected.store(connected); }
    companion_test::CompanionPrefs& prefs() { return m_prefs; }

    int read(short block, short parameter, short part) const {
        return MAPI_getIndParam(block, parameter, part, false, nullptr);
    }
    void write(short block, short parameter, short part, int value) {
        MAPI_setIndParam(block, parameter, part, value, MAPI_dirtyAllFlags(nullptr),
                         IMemAPI::EPostAction_Default);
    }
    void setOnline(bool online) { write(216, 3, 0, online ? 2 : 0); }

private:
    mutable std::mutex m_mutex;
    mutable std::vector<std::string> m_calls;
    std::function<void()> m_onSend;
    std::atomic<HRESULT> m_sendResult{S_OK};
    std::atomic<int> m_failingPrepare{-1};
    std::atomic<IClientServices*> m_services{nullptr};
    std::atomic<bool> m_withPrefs{true};
    std::atomic<CAutoSyncManager*> m_autoSyncOverride{nullptr};
    std::atomic<bool> m_portConnected{true};
    mutable companion_test::CompanionPrefs m_prefs;
};

// One object per suite; each test gets it offline, with the sync-ready flag
// free, no dialog pending or prevented, fresh services and a recording manager.
class SyncEntrySuite : public ::testing::Test {
protected:
    // The server is fetched before the object is made, and TearDownTestSuite lets them go in the
    // opposite order.
    static void SetUpTestSuite() {
        s_server = CAppServertollan::Instance();
        s_object = new SyncEntryTestObject();
        if (VornQObject_tollan* own = s_object->companion()) {
            own->stopThreads();
            // The companion would follow kMode and the edit flags with work of its own.
            for (CSimpleNotifier_tollan* notifier : own->findChildren<CSimpleNotifier_tollan*>())
                delete notifier;
        }
    }
    static void TearDownTestSuite() {
        s_object->Release();
        s_object = nullptr;
        if (s_server) s_server->release();
        s_server = nullptr;
    }
    // The doubles are made anew and handed to the shared object before its state is written, so
    // nothing from the previous test's doubles is reached.
    void SetUp() override {
        Vorn_Timing::setTimeScale(1.0);
        services = std::make_unique<RecordingClientServices>();
        autoSync = std::make_unique<RecordingAutoSync>(s_object);
        object().setServices(services.get());
        object().setAutoSync(autoSync.get());
        object().setWithPrefs(true);
        object().setSendResult(S_OK);
        object().setFailingPrepare(-1);
        for (int key : {0, 512, 513, 514, 515, 538, 539})
            object().prefs().setValue(key, 0);
        object().setOnline(false);
        object().setPortConnected(true);
        object().write(215, 1, 0, 0);
        object().MAPI_preventOpenSyncDialog(false);
        object().MAPI_resetSyncReadyFlag();
        if (VornQObject_tollan* own = object().companion()) own->setNewDocument(false);
        // Anything a previous test left queued for the user-interface thread.
        QCoreApplication::processEvents();
        // Last, because the writes above and the events just processed may have been logged and
        // would otherwise count as the test's own calls.
        object().resetRecords();
    }
    void TearDown() override {
        // The object outlives both doubles, so its pointers go first. Events still queued then
        // find null services and no manager instead of destroyed ones.
        object().setServices(nullptr);
        object().setAutoSync(nullptr);
        object().MAPI_resetSyncReadyFlag();
        QCoreApplication::processEvents();
        autoSync.reset();
        services.reset();
        Vorn_Timing::setTimeScale(1.0);
    }

    static SyncEntryTestObject& object() { return *s_object; }

    std::unique_ptr<RecordingClientServices> services;
    std::unique_ptr<RecordingAutoSync> autoSync;
    static inline CAppServertollan* s_server = nullptr;
    static inline SyncEntryTestObject* s_object = nullptr;
};

} // namespace sync_entry_test
