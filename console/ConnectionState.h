#pragma once
// Why the editor is off line, as one function of what is so now: the MIDI
// system, the ports, the instrument's answers and the on-line state. Whoever
// tells the user reads it again whenever any of these changes, so that what
// was said of an earlier state never stands for the present one.
#include "console/TransferEnding.h"
#include "console/VornSyncEntry.h"

#include <QString>

namespace Transfer {

struct ConnectionState {
    // The system's MIDI could not be reached; its words say why.
    bool midiSystemMissing = false;
    QString midiSystemWords;
    Vorn_SyncEntry::EditorPorts ports = Vorn_SyncEntry::EditorPorts::NotChosen;
    // The editor state's on-line value: 0 off line, 1 the instrument answers
    // (not in step), 2 on line.
    int online = 0;
    // Answering and not in step since the editor left the on-line state (a new
    // session, a mode change, ...), rather than since the instrument was found.
    bool leftOnline = false;
    // The instrument answered the editor's polls since the start, or since the
    // ports or the device number last changed.
    bool answered = false;
    // Nothing heard yet, and the first looks since then are not over.
    bool looking = false;
    // Since the last answer of the editor's device number: another device
    // number (0 to 15) this maker's messages named, or -1.
    int otherDevice = -1;
    // Since then, an identity reply came (the instrument answers the identity
    // request from any device number): the device it named (0 to 15, -1 when
    // it named none), and whether it named this instrument.
    bool identityAnswered = false;
    int identityDevice = -1;
    bool identityOurs = true;
    // The editor's device number, 0 to 15.
    int editorDevice = 0;

    bool operator==(const ConnectionState&) const = default;
};

// The present's reason: kind Connection, outcome Offline with the reason and
// its remedy, or outcome UnderWay while the instrument is looked for; on line
// an ending of outcome Done, which says nothing.
Ending connectionEnding(const ConnectionState& state);

} // namespace Transfer
