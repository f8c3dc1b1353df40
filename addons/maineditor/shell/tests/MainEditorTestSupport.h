#pragma once
// Fakes around the add-on object: a memory API whose companion may or may not
// be the editor core's kind, and client services that record the manual asked for.
#include "IClientServices.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/ScriptedPrefs.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/DocumentFramework.h"
#include "host/shell/TMIDIProxyInOut.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>
#include <type_traits>
#include <vector>

namespace maineditor_test {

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

// A MIDI port of the shell that keeps what the editor core writes to it.
class RecordingPort : public TMIDIProxyInOut {
public:
    using Bytes = std::vector<UINT8>;

    int read(int length, const void*, bool, bool) override { return length; }
    bool write(int length, const unsigned char* data) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.emplace_back(data, data + length);
        return true;
    }
    QUuid currentPort(int direction) const override { return ports[direction & 1]; }
    int setPorts(const QUuid p[2], int) override
    {
        ports[0] = p[0];
        ports[1] = p[1];
        return 0;
    }
    void setChannelMessagesEnabled(bool enabled) override { channelMessages = enabled; }
    bool channelMessagesEnabled() const override { return channelMessages; }

    std::vector<Bytes> written()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.clear();
    }

private:
    std::mutex mutex;
    std::vector<Bytes> messages;
    bool channelMessages = false;
    QUuid ports[2];
};

// The real editor core with both MIDI ports recorded: its heart-beat poll is
// stopped so only what the test causes reaches the ports. Device number 0,
// the editor port on the USB path. A test may put a subclass of the core in
// its place that records calls on their way through.
template <class Core>
class BasicEditorCore {
public:
    BasicEditorCore() : core(makeCore())
    {
        if (core->companion())
            core->companion()->stopThreads();
        prefs.values[0] = 0;
        prefs.values[521] = 0;
        core->MAPI_associate(&channelPort, &prefs, 0, nullptr);
        core->MAPI_associate(&editorPort, &prefs, 1, nullptr);
    }
    ~BasicEditorCore() { core->Release(); }
    BasicEditorCore(const BasicEditorCore&) = delete;
    BasicEditorCore& operator=(const BasicEditorCore&) = delete;

    int read(short block, short parameter, short part) const
    {
        return core->MAPI_getIndParam(block, parameter, part, false, nullptr);
    }
    HRESULT write(short block, short parameter, short part, int value)
    {
        return core->MAPI_setIndParam(block, parameter, part, value, core->MAPI_dirtyAllFlags(nullptr),
                                      IMemAPI::EPostAction_Default);
    }

    CScriptedPrefs prefs;
    RecordingPort channelPort;
    RecordingPort editorPort;
    Core* core;

private:
    static Core* makeCore()
    {
        if constexpr (std::is_same_v<Core, VornIMemAPI_tollan>)
            return new Core(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        else
            return new Core;
    }
};

using EditorCore = BasicEditorCore<VornIMemAPI_tollan>;

} // namespace maineditor_test
