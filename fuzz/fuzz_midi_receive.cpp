// Received MIDI as the editor's ports deliver it: into one editor's IMemAPI object
// through MAPI_readMIDIFromPort, on the editor port (both receive stages and the
// dispatcher behind them) and on the channel port. One object serves every input,
// as one editor serves its instrument's whole session.
//
// Input: byte 0 is the scene:
//   bit 0     the transport cut the F0 off (lacks-start)
//   bit 1     the editor is online (kOnline 2), else offline (0)
//   bit 2     the rest is a run of messages, each after its length byte; else the
//             rest is one message
//   bits 4-7  the editor's device number
// Every message goes to port 1 as system exclusive and to port 0 as a channel
// message (the object takes three-byte notes there and refuses the rest).
//
// The input is done only when both stages have worked through all of it, so what
// the dispatcher reads of it (and where it reads past it) is found under this
// input: the pre-stage is drained through a closing message of our own, the main
// stage with its own wait for quiet (shortened by the time scale).
#include "FuzzEditor.h"

#include "console/MidiReceiveThread.h"
#include "console/TimerThread.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/appserver/AppServer.h"
#include "IPrefsQuery.h"
#include "console/tests/ScriptedPrefs.h"

#include <QApplication>
#include <QMap>
#include <QThread>
#include <QUuid>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

using tollan_fuzz::check;

constexpr std::size_t kMidiReceiveFuzzMaxInput = 1 << 16;
// The main stage's 500 ms of quiet shrink to 1 ms.
constexpr double kMidiReceiveFuzzTimeScale = 0.002;
// Neither stage takes a lone F7 for anything: it closes a drain.
constexpr unsigned char kMidiReceiveFuzzDrainMark[1] = {0xF7};

// The shell's preference store: what the input sets.
using MidiReceiveFuzzPrefs = CScriptedPrefs;

// Made once and never destroyed: the object lives for the whole session, and Qt's
// own statics go before any of ours would.
struct MidiReceiveFuzzEditor {
    QApplication* app = nullptr;
    CAppServertollan* server = nullptr;
    MidiReceiveFuzzPrefs* prefs = nullptr;
    VornIMemAPI_tollan* object = nullptr;
};

MidiReceiveFuzzEditor& editor() {
    static MidiReceiveFuzzEditor e;
    return e;
}

void midiReceiveFuzzDeliver(VornIMemAPI_tollan& object, const std::uint8_t* bytes, int length, bool lacksStart) {
    // A copy of exactly the message's size, so a read past it is caught.
    std::vector<std::uint8_t> message(bytes, bytes + length);
    const std::uint8_t* m = message.empty() ? nullptr : message.data();
    object.MAPI_readMIDIFromPort(1, m, length, lacksStart, false);
    object.MAPI_readMIDIFromPort(0, m, length, lacksStart, true);
}

void midiReceiveFuzzDrain(VornIMemAPI_tollan& object) {
    // The pre-stage works in order: once it took the mark, all before it is done.
    CPreMidiReceiveThread* pre = object.preReceiveThread();
    check(pre != nullptr, "no pre-stage receive thread");
    pre->pushData(kMidiReceiveFuzzDrainMark, int(sizeof kMidiReceiveFuzzDrainMark));
    while (!pre->isQueueEmpty()) QThread::yieldCurrentThread();
    // The main stage answers once its queue is empty and nothing is in hand.
    CMidiReceiveThread* main = object.receiveThread();
    check(main != nullptr, "no main-stage receive thread");
    main->waitAllProcessed();
    check(main->isQueueEmpty(), "the main stage returned with messages queued");
    // What the stages posted to the user-interface thread runs under this input too.
    QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MidiReceiveFuzzEditor& e = editor();
    tollan_fuzz::EditorUnderFuzz<> const started = tollan_fuzz::startEditor();
    e.app = started.app;
    e.server = started.server;
    e.object = started.object;
    e.prefs = new MidiReceiveFuzzPrefs;
    // The editor port without an output: what the dispatcher sends goes nowhere.
    e.object->MAPI_associate(nullptr, e.prefs, 1, nullptr);
    Vorn_Timing::setTimeScale(kMidiReceiveFuzzTimeScale);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMidiReceiveFuzzMaxInput) return 0;
    MidiReceiveFuzzEditor& e = editor();
    VornIMemAPI_tollan& object = *e.object;
    std::uint8_t const scene = data[0];
    bool const lacksStart = scene & 0x01;
    bool const online = scene & 0x02;
    bool const run = scene & 0x04;

    e.prefs->setValue(0, int(scene >> 4));
    object.MAPI_setStopSendMidi(false);
    object.MAPI_setIndParam(216, 3, 0, online ? 2 : 0, object.MAPI_dirtyAllFlags(nullptr),
                            IMemAPI::EPostAction_Default);

    const std::uint8_t* rest = data + 1;
    std::size_t const restSize = size - 1;
    if (!run) {
        midiReceiveFuzzDeliver(object, rest, int(restSize), lacksStart);
    } else {
        for (std::size_t at = 0; at < restSize;) {
            std::size_t length = rest[at++];
            if (length > restSize - at) length = restSize - at;
            midiReceiveFuzzDeliver(object, rest + at, int(length), lacksStart);
            at += length;
        }
    }
    midiReceiveFuzzDrain(object);
    return 0;
}
