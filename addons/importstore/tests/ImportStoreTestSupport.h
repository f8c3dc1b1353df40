/*
 * Lets tests steer and watch one long-lived core. A dialog's call arrives in RecordingCore, which
 * may log it, then answers from a field the test has set or passes it on to the base class.
 * SharedCoreTest creates the core for the first suite that needs it and puts those fields, the
 * menu lock and the log back before each test. CoreEnvironment frees it after the last test, and
 * Services plays the shell by handing out a main widget.
 */
#pragma once
// One editor core per test program for the add-on's dialogs: the real core
// with recorded ports and preferences, and the calls the dialogs make into it
// recorded on their way through.
#include "IClientServices.h"
#include "IGenericEditorPlugin.h"
#include "console/tests/EditorCoreTestSupport.h"
#include "addons/common/tests/CallLog.h"
#include "addons/common/tests/OtherPage.h"
#include "framework/appserver/AppServer.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <atomic>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMap>
#include <QMessageBox>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

namespace importstore_test {

// The four store calls end here and return the set result, so nothing is stored by the base class.
// The fields outlive a test because the core is shared: a new one also needs its reset in
// SharedCoreTest::SetUp.
class RecordingCore : public VornIMemAPI_tollan, public common_test::CallLog {
public:
    RecordingCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}

    HRESULT MAPI_setIndParam(short block, short parameter, short channel, int value, unsigned int flags,
                             IMemAPI::EPostAction post) override {
        // Writes to other blocks pass through without a log line. A write of 1 to parameter 3,
        // channel 0 is logged as "set 215/3/0=1".
        if (block == 215)
            record("set " + std::to_string(block) + "/" + std::to_string(parameter) + "/" + std::to_string(channel) +
                   "=" + std::to_string(value));
        return VornIMemAPI_tollan::MAPI_setIndParam(block, parameter, channel, value, flags, post);
    }
    int MAPI_getIndParam(short block, short parameter, short channel, bool useDefault, SINT32* flags) const override {
        // A faked value wins over the real one and stays fixed: MAPI_setIndParam does not change
        // it, and flags is left unwritten.
        auto it = fakeParams.find({block, parameter, channel});
        if (it != fakeParams.end()) return it->second;
        return VornIMemAPI_tollan::MAPI_getIndParam(block, parameter, channel, useDefault, flags);
    }
    HRESULT MAPI_storeVoice(VoiceBank::Bank bank, int number) override {
        record("storeVoice " + std::to_string(int(bank)) + " " + std::to_string(number));
        // The call is logged before the hook runs and the result is read after it, so the hook can
        // see the call and still change the answer.
        waitIn("store");
        return storeVoiceResult;
    }
    HRESULT MAPI_storeMixVoice(int part, VoiceBank::Bank bank, int number) override {
        record("storeMixVoice " + std::to_string(part) + " " + std::to_string(int(bank)) + " " + std::to_string(number));
        waitIn("store");
        return storeVoiceResult;
    }
    bool MAPI_isVoiceMode() const override { return voiceMode < 0 ? VornIMemAPI_tollan::MAPI_isVoiceMode() : voiceMode != 0; }
    HRESULT MAPI_flushUndoBuffers() override {
        record("flushUndo");
        return VornIMemAPI_tollan::MAPI_flushUndoBuffers();
    }
    void MAPI_synchronousBulkSendStart() override {
        record("sendStart");
        // The hook runs before the base class starts the send.
        waitIn("sendStart");
        VornIMemAPI_tollan::MAPI_synchronousBulkSendStart();
    }
    HRESULT MAPI_setBankVoiceParam(const char* name, QByteArray& data, VoiceBank::Bank bank, int number) override {
        // A refused write returns before it is logged, so the log holds just the writes that were
        // passed on.
        if (failWrites || failWriteNumbers.contains(number)) return E_FAIL;
        record("setBankVoice " + std::to_string(int(bank)) + " " + std::to_string(number) + " " + name);
        // Written first, so the hook finds the slot already changed; the result is kept and the
        // hook cannot alter it.
        const HRESULT written = VornIMemAPI_tollan::MAPI_setBankVoiceParam(name, data, bank, number);
        waitIn("setBankVoice");
        return written;
    }
    HRESULT MAPI_getVoiceDataFromFile(const QString& path, unsigned number, QByteArray& data) override {
        if (unreadable.contains(number)) return E_FAIL;
        return VornIMemAPI_tollan::MAPI_getVoiceDataFromFile(path, number, data);
    }
    HRESULT MAPI_getVoiceListFromFile(const QString& path, QMap<unsigned, QString>& list) override {
        // A flag apart from the map lets a test fake an empty catalogue that still answers S_OK.
        // The path is not looked at.
        if (fakeCatalogue) {
            list = catalogue;
            return S_OK;
        }
        return VornIMemAPI_tollan::MAPI_getVoiceListFromFile(path, list);
    }
    HRESULT MAPI_storeSystem() override {
        record("storeSystem");
        return storeResult;
    }
    HRESULT MAPI_storeCurrentMulti() override {
        record("storeCurrentMulti");
        return storeResult;
    }
    IPrefsQuery* MAPI_prefs() const override { return withPrefs ? VornIMemAPI_tollan::MAPI_prefs() : nullptr; }

    // Set by the test thread only.
    std::map<std::tuple<short, short, short>, int> fakeParams;
    bool fakeCatalogue = false;
    QMap<unsigned, QString> catalogue;
    QList<unsigned> unreadable;
    bool failWrites = false;
    QList<int> failWriteNumbers; // slot numbers whose writes fail
    // Also read by the receive thread (its device number check asks for the
    // preferences), which runs on from one test into the next.
    std::atomic<bool> withPrefs{true};
    HRESULT storeResult = S_OK;
    HRESULT storeVoiceResult = S_OK;
    int voiceMode = -1; // -1 the core's own mode, else 0 multi, 1 voice
    // Runs once where the operation named `waiting` ("store", "setBankVoice",
    // "sendStart") would wait for the instrument or the transfer flag.
    std::string waiting;
    // Runs inside the core call, on the thread that made it.
    std::function<void()> duringWait;

private:
    void waitIn(const char* operation) {
        if (!duringWait || waiting != operation) return;
        // Emptied before the call, so a hook that leads to the same operation again does not run
        // twice. With waiting set to "store", the first store runs it and the second passes
        // straight through.
        const std::function<void()> run = std::exchange(duringWait, nullptr);
        run();
    }

};

using Core = editor_test::BasicEditorCore<RecordingCore>;

// Shares the core over a test program; each test starts with nothing faked
// and nothing recorded.
class SharedCoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // GoogleTest calls this once per suite; the check makes later suites reuse the first one's
        // core.
        if (!s_core) {
            s_server = CAppServertollan::Instance();
            s_core = new Core();
        }
    }
    void SetUp() override {
        RecordingCore& c = core();
        c.fakeParams.clear();
        c.fakeCatalogue = false;
        c.catalogue.clear();
        c.unreadable.clear();
        c.failWrites = false;
        c.failWriteNumbers.clear();
        c.withPrefs = true;
        c.storeResult = S_OK;
        c.storeVoiceResult = S_OK;
        c.voiceMode = -1;
        c.duringWait = nullptr;
        c.waiting.clear();
        // The lock is state of the shared core, so one left by an earlier test would otherwise
        // carry over.
        c.MAPI_lockMenuBarReset();
        closeWarnings();
        // Pending events run before the log is cleared, so calls they cause do not show up in the
        // new test.
        QCoreApplication::processEvents();
        c.clearCalls();
    }
    void TearDown() override {
        closeWarnings();
        // Objects waiting for deferred deletion go now, not in the middle of a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The warnings on screen, wherever they are parented.
    static QList<QMessageBox*> warnings() {
        QList<QMessageBox*> boxes;
        // A message box is a window even when it has a parent, so it is found here. Hidden ones
        // are skipped, since a closed box may still await deletion.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible()) boxes << box;
        return boxes;
    }
    static void closeWarnings() {
        // The list is a copy, so closing a box does not disturb the loop.
        for (QMessageBox* box : warnings()) box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The core's own text for a result code.
    static QString errorText(HRESULT code) {
        QString text;
        core().MAPI_translateErrorCode(code, &text);
        return text;
    }

    // Dereferences s_core without a check, so it may be used only once SetUpTestSuite has run.
    static RecordingCore& core() { return *s_core->core; }
    static Core& editor() { return *s_core; }

    // Inline statics exist once per program, so test sources that include this header share one
    // core.
    static inline CAppServertollan* s_server = nullptr;
    static inline Core* s_core = nullptr;
};

// Releases the shared core before the application object goes.
class CoreEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        // The core goes before the server, the reverse of their creation. If no suite made them,
        // both are null and nothing happens.
        delete SharedCoreAccess::core();
        SharedCoreAccess::core() = nullptr;
        if (SharedCoreAccess::server()) SharedCoreAccess::server()->release();
        SharedCoreAccess::server() = nullptr;
    }

private:
    // Derives from the fixture only to reach its protected statics. References are returned so
    // that TearDown can set the pointers to null.
    struct SharedCoreAccess : SharedCoreTest {
        static Core*& core() { return s_core; }
        static CAppServertollan*& server() { return s_server; }
    };
};

// Being inline, it is initialised once however many sources include the header, so the environment
// is registered once. GoogleTest takes ownership of it.
inline ::testing::Environment* const g_coreEnvironment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

} // namespace importstore_test

namespace importstore_test {

// The shell's services with a main widget that holds other add-on pages.
class Services : public IClientServices {
public:
    // Not owned: the test's window deletes it as a child.
    QWidget* main = nullptr;
    HRESULT mainWidget(QWidget** out) override {
        // Written on failure too, so with no main widget the caller gets null along with E_FAIL.
        if (out) *out = main;
        return main ? S_OK : E_FAIL;
    }
    // This and the requests below fail without writing their out pointers.
    HRESULT addOnDirectory(IGenericEditorPluginInterface*, QString*) override { return E_FAIL; }
    HRESULT addOnByClassId(const QUuid&, IGenericEditorPluginInterface**) override { return E_FAIL; }
    HRESULT editorWindow(const QUuid&, int, QWidget**) override { return E_FAIL; }
    HRESULT embedEditor(QWidget*, QWidget*, const QPoint&, bool) override { return E_FAIL; }
    HRESULT openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return E_FAIL; }
};

using page_host_test::OtherPage;

} // namespace importstore_test
