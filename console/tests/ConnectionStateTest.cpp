// Why the editor is off line, from what is so now: each state of the MIDI
// system, the ports, the instrument's answers and the on-line value gives its
// own reason, whatever was said before.
#include "console/ConnectionState.h"

#include <gtest/gtest.h>

namespace {

using Transfer::ConnectionState;
using Vorn_SyncEntry::EditorPorts;

// Shortens the rows in which the ports are in order, so that what differs between them stands out.
constexpr auto kThere = EditorPorts::Connected;

// Checks both the wording and the order of precedence: many rows set several conditions at once,
// and the expected text shows which one wins.
TEST(ConnectionState, EachPresentStateGivesItsOwnReason) {
    // A row names only the fields that matter to it; the others keep the defaults of
    // ConnectionState, so changing a default can change what a row tests.
    struct Row {
        const char* name;
        ConnectionState state;
        const char* said; // empty: on line, nothing to say
    };
    // On line (2) wins over missing ports, a missing MIDI system over any port state, and an
    // unchosen port over earlier answers. Device numbers are stored from 0 and shown from 1:
    // identityDevice 4 with editorDevice 2 reads as 5 and 3. That mismatch is reported even while
    // looking is set. A number equal to the editor's own is no mismatch, so otherDevice 0 falls
    // back to the plain reason that nothing answers.
    const Row rows[] = {
        {"on line", {.online = 2}, ""},
        {"on line whatever the ports say", {.ports = EditorPorts::Missing, .online = 2}, ""},
        {"no MIDI system",
         {.midiSystemMissing = true,
          .midiSystemWords = QStringLiteral("no ALSA sequencer at /dev/snd/seq"),
          .ports = EditorPorts::NotChosen},
         "Offline: the MIDI system is missing (no ALSA sequencer at /dev/snd/seq). Load the ALSA sequencer "
         "(snd-seq) or use JACK (TOLLAN_MIDI_SYSTEM=jack), then start the editor again."},
        {"no MIDI system, ports of an earlier session remembered",
         {.midiSystemMissing = true, .ports = EditorPorts::Missing, .answered = true},
         "Offline: the MIDI system is missing. Load the ALSA sequencer (snd-seq) or use JACK "
         "(TOLLAN_MIDI_SYSTEM=jack), then start the editor again."},
        {"no port chosen", {.ports = EditorPorts::NotChosen},
         "Offline: no MIDI port chosen. Choose the instrument's ports in Setup."},
        {"no port chosen while it answered on the ports before",
         {.ports = EditorPorts::NotChosen, .online = 1, .answered = true},
         "Offline: no MIDI port chosen. Choose the instrument's ports in Setup."},
        {"a chosen port never there", {.ports = EditorPorts::Missing},
         "Offline: a chosen port is missing. Choose the instrument's ports in Setup."},
        {"a chosen port gone after it answered there", {.ports = EditorPorts::Missing, .answered = true},
         "Offline: the instrument stopped answering. Check its power and cable, then try again."},
        {"found, not in step", {.ports = kThere, .online = 1, .answered = true},
         "Offline: the instrument is there, not yet in step with the editor. Click OFFLINE or choose Editor > "
         "Recall to go online."},
        {"left the on-line state", {.ports = kThere, .online = 1, .leftOnline = true, .answered = true},
         "Offline: the editor's data may differ from the instrument's. Recall or synchronize to go online again."},
        {"looked for", {.ports = kThere, .looking = true}, "Looking for the instrument ..."},
        {"never answered", {.ports = kThere},
         "Offline: the instrument does not answer. Check its power, ports and device number in Setup."},
        {"stopped answering", {.ports = kThere, .answered = true},
         "Offline: the instrument stopped answering. Check its power and cable, then try again."},
        {"answers the polls as another device number", {.ports = kThere, .answered = true, .otherDevice = 1},
         "Offline: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
        {"answers the identity request naming its device number",
         {.ports = kThere, .looking = true, .identityAnswered = true, .identityDevice = 4, .editorDevice = 2},
         "Offline: the instrument is device number 5, the editor uses 3. Choose 5 in Setup."},
        {"answers the identity request naming no device number", {.ports = kThere, .identityAnswered = true},
         "Offline: the instrument is set to another device number, the editor uses 1. Choose the "
         "instrument's device number in Setup."},
        {"answers the identity request as the editor's own number",
         {.ports = kThere, .answered = true, .identityAnswered = true, .identityDevice = 0},
         "Offline: the instrument stopped answering. Check its power and cable, then try again."},
        {"another instrument answers the identity request",
         {.ports = kThere, .identityAnswered = true, .identityOurs = false},
         "Offline: another instrument answers. Choose this instrument's ports in Setup."},
        {"answers as another device number, the editor's number named", {.ports = kThere, .otherDevice = 0},
         "Offline: the instrument does not answer. Check its power, ports and device number in Setup."},
    };
    for (const Row& row : rows) {
        // Adds the row's name to a failure message; the checks do not stop the loop, so one run
        // reports every row that fails.
        SCOPED_TRACE(row.name);
        const Transfer::Ending ending = Transfer::connectionEnding(row.state);
        // Holds for the on-line rows too: being on line is a Connection ending with the outcome
        // Done, not an ending of another kind.
        EXPECT_EQ(ending.kind, Transfer::Kind::Connection);
        if (*row.said == '\0') {
            EXPECT_EQ(ending.outcome, Transfer::Outcome::Done);
            // There is no reason to compare or to look up when on line, so the text and table
            // checks are skipped.
            continue;
        }
        // Compares the whole sentence, so a change of wording in the table has to be made here as
        // well.
        EXPECT_EQ(Transfer::text(ending).toStdString(), row.said);
        // Every reason it gives is one the table lists (and the manual with it).
        bool listed = false;
        // Matches on kind, outcome and reason but not on the device numbers. One table entry
        // therefore covers a reason whatever numbers its text carries: the rows reading 2 and 1 or
        // 5 and 3 need no entries of their own.
        for (const Transfer::Entry& entry : Transfer::table())
            listed = listed || (entry.ending.kind == ending.kind && entry.ending.outcome == ending.outcome &&
                                entry.ending.reason == ending.reason);
        // Fails when connectionEnding() gives a reason that has no entry in the table, even if its
        // text is as expected.
        EXPECT_TRUE(listed);
    }
}

} // namespace
