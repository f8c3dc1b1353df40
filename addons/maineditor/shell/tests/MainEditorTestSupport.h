#pragma once
// Fakes around the add-on object: a memory API whose companion may or may not
// be the editor core's kind, and client services that record the manual asked for.
#include "IClientServices.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/EditorCoreTestSupport.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/DocumentFramework.h"
#include "host/shell/TMIDIProxyInOut.h"
#include "framework/utilities/testing/TestDeadline.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>
#include <type_traits>
#include <vector>

namespace maineditor_test {

// Block 216 holds the editor's state: the mode (0 voice, any other value multi;
// the mode buttons write 5) and the online flag.
constexpr short kEditorStateBlock = 216;
constexpr short kEditorStateMode = 1;
constexpr short kEditorStateOnline = 3;

// Ends a test program's shared core and window: the window first, then the
// core, then the application server's reference.
template <typename Shared> void releaseShared(Shared& s) {
    s.window.reset();
    s.editor.reset();
    if (s.server) s.server->release();
    s.server = nullptr;
}

// Runs the event loop until the condition holds or the time (five seconds) is up.
template <typename Condition> bool eventsUntil(Condition condition, int timeoutMs = test_deadline::kMustComeMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Delivers what is posted now and what that posts in turn.
inline void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// A companion of the editor core's kind: a Qt object that is also a document framework.
class CoreCompanion : public QObject, public NS_Utilities_tollan::TDocuSaveLoad {
public:
    QString DSL_moduleName() const override { return QStringLiteral("test"); }
    HRESULT DSL_newSession() override { return S_OK; }
    HRESULT DSL_saveViaStream(QDataStream&, int) override { return S_OK; }
    HRESULT DSL_loadViaStream(QDataStream&, int) override { return S_OK; }
    void DSL_eraseCurrentDocument(int) override {}
    void DSL_updateDocumentStatus(QString&) override {}
    QString DSL_hostAppName() const override { return QStringLiteral("test"); }
};

class FakeMemory : public ModelServiceIMemAPI_tollan {
public:
    QObject* companion = nullptr;
    HRESULT undoAnswer = S_OK;
    std::vector<bool> undoCalls; // true: undo, false: redo

    HRESULT QueryInterface(CFUUIDBytes, void** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int MAPI_incDecMode() const override { return 0; }
    QObject* MAPI_qself() const override { return companion; }
    HRESULT MAPI_performUndoRedo(bool undo) override
    {
        undoCalls.push_back(undo);
        return undoAnswer;
    }
};

class FakeServices : public IClientServices {
public:
    QStringList manuals;
    HRESULT helpAnswer = S_OK;

    HRESULT mainWidget(QWidget** out) override
    {
        if (out)
            *out = nullptr;
        return E_FAIL;
    }
    HRESULT addOnDirectory(IGenericEditorPluginInterface*, QString*) override { return E_FAIL; }
    HRESULT addOnByClassId(const QUuid&, IGenericEditorPluginInterface**) override { return E_FAIL; }
    HRESULT editorWindow(const QUuid&, int, QWidget**) override { return E_FAIL; }
    HRESULT embedEditor(QWidget*, QWidget*, const QPoint&, bool) override { return E_FAIL; }
    HRESULT openEditor(const QUuid&, int, QWidget**, const QRect*, bool) override { return E_FAIL; }
    HRESULT showHelp(const QString& name) override
    {
        manuals << name;
        return helpAnswer;
    }
};

// The editor core with recorded ports, shared with the editor core's own tests.
using editor_test::RecordingPort;
template <class Core>
using BasicEditorCore = editor_test::BasicEditorCore<Core>;
using editor_test::EditorCore;

} // namespace maineditor_test
