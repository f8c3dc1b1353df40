#pragma once
// The real editor core with both MIDI ports recorded, for tests of the core and
// of what is built on it (the main editor's panes, the host).
#include "IPrefsQuery.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "console/tests/ScriptedPrefs.h"
#include "host/shell/TMIDIProxyInOut.h"

#include <mutex>
#include <type_traits>
#include <vector>

namespace editor_test {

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

} // namespace editor_test
