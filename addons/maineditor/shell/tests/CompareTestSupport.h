#pragma once
// The main window inside a host container, on the real editor core whose
// compare, menu-bar, note and bulk operations are logged in the order called.
#include "MainEditorTestSupport.h"
#include "WindowTestAccess.h"

#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/SharedEditorCore.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QWidget>

#include <mutex>
#include <string>
#include <vector>

namespace compare_test {

class LoggingCore : public VornIMemAPI_tollan {
public:
    LoggingCore() : VornIMemAPI_tollan(nullptr, kIUnknownInterfaceBytes, false) {}
    using VornIMemAPI_tollan::MAPI_prepareBulk;

    void MAPI_setStopSendMidi(bool stop) override
    {
        log(std::string("stopSend ") + (stop ? "1" : "0"));
        VornIMemAPI_tollan::MAPI_setStopSendMidi(stop);
    }
    HRESULT MAPI_compareMultiParam(bool on) override
    {
        log(std::string("compareMulti ") + (on ? "1" : "0"));
        return VornIMemAPI_tollan::MAPI_compareMultiParam(on);
    }
    HRESULT MAPI_compareVoiceParam(int part, bool on) override
    {
        log("compareVoice " + std::to_string(part) + (on ? " 1" : " 0"));
        return VornIMemAPI_tollan::MAPI_compareVoiceParam(part, on);
    }
    HRESULT MAPI_compareVoiceAbort(int part) override
    {
        log("compareAbort " + std::to_string(part));
        return VornIMemAPI_tollan::MAPI_compareVoiceAbort(part);
    }
    void MAPI_lockMenuBar(bool lock) override
    {
        log(std::string("lockMenuBar ") + (lock ? "1" : "0"));
        VornIMemAPI_tollan::MAPI_lockMenuBar(lock);
    }
    void MAPI_stopRecieveNoteOn(bool stop) override
    {
        log(std::string("stopNotes ") + (stop ? "1" : "0"));
        VornIMemAPI_tollan::MAPI_stopRecieveNoteOn(stop);
    }
    bool MAPI_trySetSyncReadyFlag() override
    {
        const bool taken = VornIMemAPI_tollan::MAPI_trySetSyncReadyFlag();
        log(std::string("trySync ") + (taken ? "1" : "0"));
        return taken;
    }
    void MAPI_resetSyncReadyFlag() override
    {
        log("resetSync");
        VornIMemAPI_tollan::MAPI_resetSyncReadyFlag();
    }
    void MAPI_allReceivedBulkProcess() override
    {
        log("allReceived");
        VornIMemAPI_tollan::MAPI_allReceivedBulkProcess();
    }
    HRESULT MAPI_prepareBulk(Bulk::BulkType type) override
    {
        log("prepareBulk " + std::to_string(int(type)));
        return VornIMemAPI_tollan::MAPI_prepareBulk(type);
    }

    std::vector<std::string> calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Only the calls whose text starts with one of the prefixes.
    std::vector<std::string> calls(std::initializer_list<const char*> prefixes)
    {
        std::vector<std::string> picked;
        for (const std::string& call : calls())
            for (const char* prefix : prefixes)
                if (call.rfind(prefix, 0) == 0) {
                    picked.push_back(call);
                    break;
                }
        return picked;
    }
    void clearCalls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

private:
    void log(std::string call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// The host: a window container (null: the call fails) and an "&Edit" menu of
// sixteen entries.
class ContainerServices : public maineditor_test::FakeServices {
public:
    QWidget* container = nullptr;
    QMenu editMenu;

    ContainerServices()
    {
        for (int i = 0; i < 16; ++i)
            editMenu.addAction(QStringLiteral("entry %1").arg(i));
    }
    HRESULT mainWidget(QWidget** out) override
    {
        *out = container;
        return container ? S_OK : E_FAIL;
    }
    HRESULT menu(const QString& title, QMenu** out) override
    {
        *out = title == QLatin1String("&Edit") ? &editMenu : nullptr;
        return *out ? S_OK : E_FAIL;
    }
    QAction* editEntry(int position) { return editMenu.actions().at(position); }
};

// Another add-on's page window.
class OtherPage : public QWidget, public IEditorExtensions_tollan {
public:
    explicit OtherPage(QWidget* parent) : QWidget(parent) {}
    HRESULT savePrivateData(QVariant&) override { return S_OK; }
    HRESULT loadPrivateData(const QVariant&) override { return S_OK; }
    HRESULT attachMemAPI(IMemAPI*) override { return S_OK; }
    HRESULT pageStatus(IGenericEditorPluginInterface**) override { return E_FAIL; }
};

// The real core with recorded ports and its threads stopped, the container with
// the attached main window in it.
class WindowInContainer : public maineditor_test::BasicEditorCore<LoggingCore> {
public:
    using Window = MainEditorIEditorExtensions_tollan;

    WindowInContainer()
    {
        container.resize(400, 300);
        services.container = &container;
        window = new Window(false, nullptr, &services, &container, "ignored", Qt::WindowFlags());
        window->attachMemAPI(core);
        core->clearCalls();
    }
    ~WindowInContainer()
    {
        core->MAPI_abortBulk();
        delete window;
    }
    WindowInContainer(const WindowInContainer&) = delete;
    WindowInContainer& operator=(const WindowInContainer&) = delete;

    ContainerServices services;
    QWidget container;
    Window* window = nullptr;
};

using LoggingEditor = maineditor_test::BasicEditorCore<LoggingCore>;

// The container with the main window attached to a core that outlives it, so
// that a table of cases can reuse one core (see editor_test::ReusableEditorCore).
class WindowOnCore {
public:
    using Window = MainEditorIEditorExtensions_tollan;

    explicit WindowOnCore(LoggingEditor& editor) : core(editor.core), editorPort(editor.editorPort), m_editor(editor)
    {
        container.resize(400, 300);
        services.container = &container;
        window = new Window(false, nullptr, &services, &container, "ignored", Qt::WindowFlags());
        window->attachMemAPI(core);
        core->clearCalls();
    }
    ~WindowOnCore()
    {
        core->MAPI_abortBulk();
        delete window;
    }
    WindowOnCore(const WindowOnCore&) = delete;
    WindowOnCore& operator=(const WindowOnCore&) = delete;

    HRESULT write(short block, short parameter, short part, int value)
    {
        return m_editor.write(block, parameter, part, value);
    }
    int read(short block, short parameter, short part) const { return m_editor.read(block, parameter, part); }

    LoggingCore* core;
    editor_test::RecordingPort& editorPort;

private:
    LoggingEditor& m_editor;

public:
    ContainerServices services;
    QWidget container;
    Window* window = nullptr;
};

// The program's logging core, for the tests that need one in its initial state;
// released before the QApplication goes.
inline editor_test::ReusableEditorCore<LoggingEditor>& sharedLoggingCores()
{
    static editor_test::ReusableEditorCore<LoggingEditor> cores;
    return cores;
}

class SharedLoggingCoreEnvironment : public ::testing::Environment {
public:
    void TearDown() override
    {
        sharedLoggingCores().release();
        QCoreApplication::processEvents();
    }
};

// Registered after the QApplication's environment (SharedEditorCore.h includes it
// first), so it is torn down before it.
inline ::testing::Environment* const g_sharedLoggingCoreEnvironment =
    ::testing::AddGlobalTestEnvironment(new SharedLoggingCoreEnvironment);

// WindowInContainer on the program's logging core, put back into its initial
// state (or started afresh where a test changed its models) first.
class SharedWindowInContainer : public WindowOnCore {
public:
    SharedWindowInContainer() : WindowOnCore((sharedLoggingCores().reset(), sharedLoggingCores().core())) {}
};

// Runs the event loop until the condition holds or the deadline passes.
template <typename Condition>
bool compareEventsUntil(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < test_deadline::kMustComeMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

} // namespace compare_test
