#include "console/ConnectionState.h"

namespace Transfer {

Ending connectionEnding(const ConnectionState& state) {
    using Vorn_SyncEntry::EditorPorts;
    constexpr int kOnline = 2;
    constexpr int kAnswering = 1;
    if (state.online == kOnline) return {Kind::Connection, Outcome::Done};

    Ending ending{Kind::Connection, Outcome::Offline};
    auto otherDevice = [&](int device) {
        ending.reason = Reason::OtherDeviceNumber;
        ending.otherDevice = device;
        ending.editorDevice = state.editorDevice;
        return ending;
    };

    // Without its ports nothing can answer: they come first.
    if (state.ports != EditorPorts::Connected) {
        if (state.midiSystemMissing) {
            ending.reason = Reason::NoMidiSystem;
            ending.detail = state.midiSystemWords;
        } else if (state.ports == EditorPorts::NotChosen) {
            ending.reason = Reason::NoPortChosen;
        } else {
            // Gone after it answered there: the instrument was switched off or
            // unplugged, not a port chosen wrongly.
            ending.reason = state.answered ? Reason::StoppedAnswering : Reason::PortMissing;
        }
        return ending;
    }
    if (state.online == kAnswering) {
        ending.reason = state.leftOnline ? Reason::NotInStep : Reason::InstrumentThere;
        return ending;
    }
    // Off line, the ports there, the polls unanswered.
    if (state.otherDevice >= 0 && state.otherDevice != state.editorDevice) return otherDevice(state.otherDevice);
    if (state.identityAnswered && !state.identityOurs) {
        ending.reason = Reason::OtherInstrument;
        return ending;
    }
    // It answers the identity request but not the polls: set to another device
    // number, the one its reply names, if it names one. A reply naming the
    // editor's own number says nothing of why the polls go unanswered.
    if (state.identityAnswered && state.identityDevice != state.editorDevice) {
        if (state.identityDevice >= 0) return otherDevice(state.identityDevice);
        ending.reason = Reason::OtherDeviceUnnamed;
        ending.editorDevice = state.editorDevice;
        return ending;
    }
    if (state.looking && !state.answered) return {Kind::Connection, Outcome::UnderWay};
    // Never answered is not stopped: then the device number may be the cause.
    ending.reason = state.answered ? Reason::StoppedAnswering : Reason::NoAnswer;
    return ending;
}

} // namespace Transfer
