/*
 * Lets a test run a dialog against a real editor core whose surroundings it can change. The
 * overrides forward a call to the model, write it to the call log or answer with what the test has
 * set, some of them combining these. A test derives from the fixture, sets switches through
 * core(), drives its dialog and then compares the logged strings. The core outlives the single
 * test, so SetUp puts switches back and empties the log last.
 */
#pragma once
// One editor core per test program for the add-on's dialogs: the real core
// with the test's preference store, its companion's threads stopped, and the
// calls the dialogs make into it recorded.
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/ScriptedPrefs.h"
#include "addons/common/tests/CallLog.h"
#include "framework/appserver/AppServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <QMap>

#include <cstdio>

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>
#include <string>
#include <vector>

namespace sync_test {

class DialogCore : public VornIMemAPI_tollan, public common_test::CallLog {
public:
    DialogCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    IPrefsQuery* MAPI_prefs() const override {
        // A false withPrefs wins over otherPrefs, so a test can take the store away even after
        // giving one.
        if (!withPrefs) return nullptr;
        return otherPrefs ? otherPrefs : &prefs;
    }
    CMidiPortNameManager* MAPI_getMidiPortNameManager() override {
        return withPortNames ? VornIMemAPI_tollan::MAPI_getMidiPortNameManager() : nullptr;
    }
    HRESULT MAPI_getAsyncPortNameList(QStringList& names) override {
        // On the failing path names is left as the caller passed it.
        if (asyncListFails) return E_FAIL;
        return VornIMemAPI_tollan::MAPI_getAsyncPortNameList(names);
    }
    HRESULT MAPI_setPortsFromPreferences(bool excludeTaken) override {
        // Logged before forwarding, so whatever the model's own work records comes after this
        // entry.
        record("setPorts");
        return VornIMemAPI_tollan::MAPI_setPortsFromPreferences(excludeTaken);
    }
    CAutoSyncManager* MAPI_getAutoSyncManager() override {
        return withManager ? VornIMemAPI_tollan::MAPI_getAutoSyncManager() : nullptr;
    }
    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction post) override {
        // Channel, flags and post are not in the entry: block 216, parameter 1, value 5 gives "set
        // 216/1=5" on any channel.
        record("set " + std::to_string(block) + "/" + std::to_string(parameter) + "=" + std::to_string(value));
        return VornIMemAPI_tollan::MAPI_setIndParam(block, parameter, channel, value, flags, post);
    }
    void MAPI_preventOpenSyncDialog(bool prevent) override {
        record(prevent ? "prevent 1" : "prevent 0");
        VornIMemAPI_tollan::MAPI_preventOpenSyncDialog(prevent);
    }

    // Values a test puts in front of the model's (editor state, part
    // channels, voice type); everything else is the model's.
    int MAPI_getIndParam(short block, short parameter, short channel, bool useDefault, SINT32* flags) const override {
        // The channel is part of the key, so a value faked for one channel leaves the others to
        // the model. A hit ignores useDefault and does not write flags, and a later
        // MAPI_setIndParam does not change the faked value.
        auto it = fakeParams.find({block, parameter, channel});
        if (it != fakeParams.end()) return it->second;
        return VornIMemAPI_tollan::MAPI_getIndParam(block, parameter, channel, useDefault, flags);
    }
    HRESULT MAPI_getInitializeList(QMap<unsigned, QString>& list) override {
        if (!fakeTemplates) return VornIMemAPI_tollan::MAPI_getInitializeList(list);
        list = templates;
        return S_OK;
    }
    HRESULT MAPI_mixInit(bool allParts, bool gm, bool common, bool* partFlags, bool* audioInputFlags,
                         bool setOutputSelect, bool fromPresetMulti, int presetMultiNumber) override {
        // Only logged; the model's mix is not touched. Bools print as 0 or 1, so allParts and
        // common without gm, all 16 parts, the first audio input, fromPresetMulti and number 3
        // give "mixInit 101 1111111111111111 10 01 3". The caller's arrays must hold at least 16
        // and 2 flags.
        std::string call = "mixInit " + std::to_string(allParts) + std::to_string(gm) + std::to_string(common) + " ";
        for (int i = 0; i < 16; ++i) call += partFlags[i] ? '1' : '0';
        call += " " + std::to_string(audioInputFlags[0]) + std::to_string(audioInputFlags[1]) + " " +
                std::to_string(setOutputSelect) + std::to_string(fromPresetMulti) + " " +
                std::to_string(presetMultiNumber);
        record(call);
        return S_OK;
    }
    HRESULT MAPI_voiceInitNormal(int part, bool all, bool wave, bool common, bool* elementFlags) override {
        std::string call = "voiceInitNormal " + std::to_string(part) + " " + std::to_string(all) +
                           std::to_string(wave) + std::to_string(common) + " ";
        // Reads exactly 8 flags, so elementFlags must point to that many even when all is set.
        for (int i = 0; i < 8; ++i) call += elementFlags[i] ? '1' : '0';
        record(call);
        return S_OK;
    }
    HRESULT MAPI_voiceInitDrum(int part, bool all, bool wave, bool common, bool* keyFlags) override {
        std::string call = "voiceInitDrum " + std::to_string(part) + " " + std::to_string(all) +
                           std::to_string(wave) + std::to_string(common) + " ";
        // One digit for each of 73 keys, in index order; keyFlags must be that long.
        for (int i = 0; i < 73; ++i) call += keyFlags[i] ? '1' : '0';
        record(call);
        return S_OK;
    }
    HRESULT MAPI_writeMIDI(const void* data, int length) const override {
        std::string call = "midi";
        // Room for a space, two hex digits and the terminating zero.
        char hex[4];
        for (int i = 0; i < length; ++i) {
            // The unsigned cast keeps bytes from 0x80 up from being sign-extended: f0 43 is logged
            // as "midi f0 43". A length of 0 logs just "midi".
            std::snprintf(hex, sizeof hex, " %02x", static_cast<const unsigned char*>(data)[i]);
            call += hex;
        }
        // The interface makes this method const while logging changes the object; the fixture
        // creates the core non-const, so the cast is legal.
        const_cast<DialogCore*>(this)->record(call);
        return S_OK;
    }
    CDataSyncManager* MAPI_getDataSyncManager() override {
        return withDataManager ? VornIMemAPI_tollan::MAPI_getDataSyncManager() : nullptr;
    }
    void MAPI_allReceivedBulkProcess() override {
        record("allReceivedBulkProcess");
        VornIMemAPI_tollan::MAPI_allReceivedBulkProcess();
    }
    HRESULT MAPI_storeSystem() override {
        record("storeSystem");
        // Runs on the calling thread after the entry is logged and before the caller gets S_OK;
        // the model's store is not called.
        if (duringStore) duringStore();
        return S_OK;
    }

    IClientServices* MAPI_cs() const override {
        return services ? services : VornIMemAPI_tollan::MAPI_cs();
    }
    // The editor's ports to the instrument are open, when a test says so.
    int MAPI_isEditorPortConnection() override {
        // The switch can only force a connection; false leaves the answer to the model rather than
        // reporting a closed port.
        return portConnected ? 1 : VornIMemAPI_tollan::MAPI_isEditorPortConnection();
    }

    // Mutable because the const MAPI_prefs hands out a non-const pointer to it.
    mutable CScriptedPrefs prefs;
    // The shell's services, when a test gives them.
    IClientServices* services = nullptr;
    IPrefsQuery* otherPrefs = nullptr; // the shell's own store, when a test gives one
    // Turning off one of the with... switches makes the matching getter return null, which is how
    // a test shows a dialog a core lacking that part.
    bool withPrefs = true;
    bool withManager = true;
    bool withPortNames = true;
    bool asyncListFails = false;
    // Set by the test thread while the companion's threads are stopped.
    std::map<std::tuple<short, short, short>, int> fakeParams;
    bool fakeTemplates = false;
    bool withDataManager = true;
    bool portConnected = false;
    // Handed out only while fakeTemplates is true; an empty map then means an empty list, not the
    // model's.
    QMap<unsigned, QString> templates;
    // Runs where a store would wait for the instrument.
    std::function<void()> duringStore;

};

// Shares the core over a test program; each test starts from an empty
// preference store, the manager present and nothing recorded.
class SharedCoreTest : public ::testing::Test {
protected:
    // googletest calls this once per suite, so the tests of one suite share a core. The threads
    // are stopped before the first test, which lets tests set plain fields such as fakeParams
    // without a lock.
    static void SetUpTestSuite() {
        s_server = CAppServertollan::Instance();
        s_core = new DialogCore();
        if (VornQObject_tollan* companion = s_core->companion()) companion->stopThreads();
    }
    static void TearDownTestSuite() {
        // Reverse order of creation: the core is released while the server is still held.
        s_core->Release();
        s_core = nullptr;
        if (s_server) s_server->release();
        s_server = nullptr;
    }
    void SetUp() override {
        core().withPrefs = true;
        core().withManager = true;
        core().otherPrefs = nullptr;
        core().withPortNames = true;
        core().asyncListFails = false;
        core().fakeParams.clear();
        core().fakeTemplates = false;
        core().withDataManager = true;
        core().portConnected = false;
        core().templates.clear();
        {
            // The inner block drops the lock before the core calls and the event pass below, which
            // may read preferences themselves.
            std::unique_lock lock(core().prefs.mutex);
            core().prefs.values.clear();
        }
        core().MAPI_preventOpenSyncDialog(false);
        core().MAPI_resetSyncReadyFlag();
        core().MAPI_lockMenuBarReset();
        // Delivers events still queued from earlier work now, so that they don't arrive in the
        // middle of the test.
        QCoreApplication::processEvents();
        // Has to come last: the MAPI_preventOpenSyncDialog call above has itself logged "prevent
        // 0".
        core().clearCalls();
    }
    void TearDown() override {
        // processEvents does not carry out deleteLater requests made outside an event loop, so
        // they are sent explicitly here, destroying such objects while the core still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        core().MAPI_resetSyncReadyFlag();
    }

    // Valid only between SetUpTestSuite and TearDownTestSuite; outside them the pointer is null.
    static DialogCore& core() { return *s_core; }

    static inline CAppServertollan* s_server = nullptr;
    static inline DialogCore* s_core = nullptr;
};

} // namespace sync_test
