// What the status bar says when Editor Recall ends, from what the host saw of
// it: how the editor's recall said it ended (a value, with the step it failed
// at), its result, the user's cancel, the chosen ports and whether anything
// came from the instrument.
#include "platform/host/HostRecall.h"

#include <gtest/gtest.h>

namespace {

using tollan_host::HostRecallOutcome;
using Transfer::Outcome;
using Transfer::Reason;

// Each row feeds one HostRecallOutcome to both hostRecallEnding and hostRecallStatus and checks
// the typed ending and the exact status text. The rows that matter most are those where the
// expected ending differs from the editor's own, because there the host's other observations
// decide: BrokenOff becomes TransferFailed, and a cancel that was never reported becomes
// CouldNotStart.
TEST(HostRecallStatus, EveryEndingSaysDoneOrTheFailureWithItsReason) {
    struct Row {
        const char* name;
        HostRecallOutcome outcome;
        // The ending expected of the host, not the one fed in. "ended without a word" feeds
        // Cancelled and expects Failed.
        Outcome ending;
        // Also the expected value: the row "another device number" feeds NoAnswer and expects
        // OtherDeviceNumber.
        Reason reason;
        const char* status;
    };
    // Shared by all rows with a step, so the expected texts differ only in the percentage after
    // it.
    const QString step = QStringLiteral("Synchronizing Global : NEBLA-TOLLAN > PC");
    // The editor's own end: reported or not, how, and the step it was at.
    auto editor = [&](Outcome outcome, Reason reason, bool ended, int stepPercent) {
        HostRecallOutcome made;
        // A progress step counts as a report even without an end. Only ended == false with
        // stepPercent 0 leaves this false, as in "not started" and "ended without a word", and
        // both expect CouldNotStart. "failed while running" has no end either, but its step at 55
        // makes this true and it expects NoAnswer.
        made.anyReport = ended || stepPercent > 0;
        made.editorEnded = ended;
        made.editorEnding = {Transfer::Kind::Recall, outcome, reason};
        // 0 stands for no step: the step fields keep their defaults, and the expected text then
        // has no "(last step: ...)" part. A cancelled recall shows no step even when it has one,
        // as the row cancelled at 40 expects.
        if (stepPercent > 0) {
            made.editorEnding.step = step;
            made.editorEnding.stepPercent = stepPercent;
        }
        return made;
    };
    // What the host saw besides.
    auto seen = [](HostRecallOutcome made, bool failed, UINT32 percent, bool cancelAsked, bool ports,
                   UINT64 messages) {
        made.failureReported = failed;
        // Kept apart from the editor's stepPercent, and the text must use the latter: "failed at
        // the end" has 100 here and 99 in the step, and expects "99%".
        made.lastPercent = percent;
        made.cancelAsked = cancelAsked;
        // The ports as seen at the end, while portsAtStart tells whether there were some when the
        // recall began. Busy and Cancelled must win over missing ports, which the rows "without
        // ports" check.
        made.portsChosen = ports;
        // With no reason from the editor, as in "failed while running", 0 messages go with the
        // expected NoAnswer.
        made.messagesReceived = messages;
        return made;
    };
    // What the synchronisation said, and what the editor counted of the instrument's replies.
    auto withError = [](HostRecallOutcome made, Bulk::Error error, int own, int otherDevice) {
        // A synchronisation error presupposes that ports were there to talk through, so these rows
        // start with ports.
        made.portsAtStart = true;
        made.syncError = error;
        made.answers.own = own;
        // Counted from 0, while the text counts from 1: 1 here gives "device number 2". Rows where
        // no other device replied pass -1, since 0 would be a device. Together with own == 0 it
        // turns the editor's NoAnswer into OtherDeviceNumber.
        made.answers.otherDevice = otherDevice;
        return made;
    };
    auto lost = [](HostRecallOutcome made) {
        // Set while seen() gets ports == false, this describes ports that vanished during the
        // recall. The editor's NoAnswer must then read as StoppedAnswering, not as a recall begun
        // without ports.
        made.portsAtStart = true;
        return made;
    };
    const Reason none = Reason::None;
    // The helpers take and return the outcome by value, so they nest from the inside out: editor()
    // makes it, seen() adds the host's view, and withError() or lost() comes last. The columns
    // after the outcome are the expected ending, reason and text; a changed wording in the host
    // must be changed here too.
    const Row rows[] = {
        {"done", seen(editor(Outcome::Done, none, true, 0), false, 100, false, true, 900), Outcome::Done, none,
         "Recall done"},
        {"no ports", seen(editor(Outcome::Failed, Reason::NoPortChosen, true, 0), true, 0, false, false, 0),
         Outcome::Failed, Reason::NoPortChosen,
         "Recall failed: no MIDI port chosen. Choose the instrument's ports in Setup."},
        {"silence", seen(editor(Outcome::Failed, Reason::NoAnswer, true, 3), true, 0, false, true, 0),
         Outcome::Failed, Reason::NoAnswer,
         "Recall failed: the instrument does not answer (last step: Synchronizing Global : NEBLA-TOLLAN > "
         "PC, 3%). Check its power, ports and device number in Setup."},
        {"an error without its reason", seen(editor(Outcome::Failed, Reason::BrokenOff, true, 40), true, 0, false, true, 12),
         Outcome::Failed, Reason::TransferFailed,
         "Recall failed: a transfer failed (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 40%). Try "
         "again."},
        {"bad checksum",
         withError(seen(editor(Outcome::Failed, Reason::WrongChecksum, true, 40), true, 0, false, true, 12),
                   Bulk::kErrorCheckSum, 12, -1),
         Outcome::Failed, Reason::WrongChecksum,
         "Recall failed: wrong checksum (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 40%). The data came "
         "damaged: try again."},
        {"another device number",
         withError(seen(editor(Outcome::Failed, Reason::NoAnswer, true, 0), true, 0, false, true, 12),
                   Bulk::kErrorTimeOut, 0, 1),
         Outcome::Failed, Reason::OtherDeviceNumber,
         "Recall failed: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
        {"silent after answers",
         withError(seen(editor(Outcome::Failed, Reason::StoppedAnswering, true, 40), true, 0, false, true, 12),
                   Bulk::kErrorTimeOut, 30, -1),
         Outcome::Failed, Reason::StoppedAnswering,
         "Recall failed: the instrument stopped answering (last step: Synchronizing Global : NEBLA-TOLLAN > PC, "
         "40%). Check its power and cable, then try again."},
        {"the instrument's ports went away",
         lost(seen(editor(Outcome::Failed, Reason::NoAnswer, true, 40), true, 0, false, false, 12)), Outcome::Failed,
         Reason::StoppedAnswering,
         "Recall failed: the instrument stopped answering (last step: Synchronizing Global : NEBLA-TOLLAN > PC, "
         "40%). Check its power and cable, then try again."},
        {"busy, as the synchronisation says too",
         withError(seen(editor(Outcome::Failed, Reason::Busy, true, 0), true, 0, false, true, 0), Bulk::kErrorBusy, 0,
                   -1),
         Outcome::Failed, Reason::Busy, "Recall failed: busy with another transfer. Wait for it to end."},
        {"busy", seen(editor(Outcome::Failed, Reason::Busy, true, 0), true, 0, false, true, 0), Outcome::Failed,
         Reason::Busy, "Recall failed: busy with another transfer. Wait for it to end."},
        {"busy without ports", seen(editor(Outcome::Failed, Reason::Busy, true, 0), true, 0, false, false, 0),
         Outcome::Failed, Reason::Busy, "Recall failed: busy with another transfer. Wait for it to end."},
        {"cancelled by the user", seen(editor(Outcome::Cancelled, none, true, 40), true, 40, true, true, 12),
         Outcome::Cancelled, none, "Recall cancelled"},
        {"cancelled by the user without ports", seen(editor(Outcome::Cancelled, none, true, 0), true, 0, true, false, 0),
         Outcome::Cancelled, none, "Recall cancelled"},
        {"cancelled elsewhere", seen(editor(Outcome::Cancelled, none, true, 0), true, 0, false, true, 0),
         Outcome::Cancelled, none, "Recall cancelled"},
        {"not started", seen(editor(Outcome::Failed, Reason::CouldNotStart, false, 0), true, 0, false, true, 0),
         Outcome::Failed, Reason::CouldNotStart, "Recall failed: the synchronization could not start. Try again."},
        {"ended without a word", seen(editor(Outcome::Cancelled, none, false, 0), false, 0, false, true, 0),
         Outcome::Failed, Reason::CouldNotStart, "Recall failed: the synchronization could not start. Try again."},
        {"firmware", seen(editor(Outcome::Failed, Reason::FirmwareMismatch, true, 0), true, 0, false, true, 3),
         Outcome::Failed, Reason::FirmwareMismatch,
         "Recall failed: the instrument's firmware does not fit. Update the instrument or the editor."},
        {"hardware", seen(editor(Outcome::Failed, Reason::OtherInstrument, true, 0), true, 0, false, true, 3),
         Outcome::Failed, Reason::OtherInstrument,
         "Recall failed: another instrument answers. Choose this instrument's ports in Setup."},
        // A failure after the last progress step, before the editor said its end.
        {"failed while running", seen(editor(Outcome::Failed, none, false, 55), true, 55, false, true, 0),
         Outcome::Failed, Reason::NoAnswer,
         "Recall failed: the instrument does not answer (last step: Synchronizing Global : NEBLA-TOLLAN > "
         "PC, 55%). Check its power, ports and device number in Setup."},
        // 100 without success is no success.
        {"failed at the end", seen(editor(Outcome::Failed, Reason::BrokenOff, true, 99), true, 100, false, true, 5),
         Outcome::Failed, Reason::TransferFailed,
         "Recall failed: a transfer failed (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 99%). Try "
         "again."},
    };
    // The checks are EXPECT, so a failing row does not hide those after it, and the row's name
    // tells which one failed.
    for (const Row& row : rows) {
        const Transfer::Ending ending = tollan_host::hostRecallEnding(row.outcome);
        EXPECT_EQ(ending.kind, Transfer::Kind::Recall) << row.name;
        EXPECT_EQ(ending.outcome, row.ending) << row.name;
        EXPECT_EQ(ending.reason, row.reason) << row.name;
        // The std::string on the left makes this compare characters; two plain char pointers would
        // be compared by address.
        EXPECT_EQ(tollan_host::hostRecallStatus(row.outcome).toStdString(), row.status) << row.name;
    }
}

} // namespace
