// What the status bar says when Editor Recall ends, from what the host saw of
// it: the editor's last texts and result, the user's cancel, the chosen ports
// and whether anything came from the instrument.
#include "platform/host/HostRecall.h"

#include <gtest/gtest.h>

namespace {

using tollan_host::HostRecallEnding;
using tollan_host::HostRecallOutcome;

TEST(HostRecallStatus, EveryEndingSaysDoneOrTheFailureWithItsReason) {
    struct Row {
        const char* name;
        HostRecallOutcome outcome;
        HostRecallEnding ending;
        const char* status;
    };
    const QString step = QStringLiteral("Synchronizing Global : NEBLA-TOLLAN > PC");
    auto outcome = [](bool failed, UINT32 percent, const QString& text, QString lastStep, UINT32 stepPercent,
                      bool cancelAsked, bool ports, UINT64 messages) {
        HostRecallOutcome made;
        made.failureReported = failed;
        made.lastPercent = percent;
        made.lastText = text;
        made.lastStep = std::move(lastStep);
        made.stepPercent = stepPercent;
        made.cancelAsked = cancelAsked;
        made.portsChosen = ports;
        made.messagesReceived = messages;
        return made;
    };
    // What the synchronisation said, and what the editor counted of the instrument's replies.
    auto withError = [](HostRecallOutcome made, Bulk::Error error, int own, int otherDevice) {
        made.portsAtStart = true;
        made.syncError = error;
        made.answers.own = own;
        made.answers.otherDevice = otherDevice;
        return made;
    };
    auto lost = [](HostRecallOutcome made) {
        made.portsAtStart = true;
        return made;
    };
    const Row rows[] = {
        {"done", outcome(false, 100, "Complete", step, 97, false, true, 900), HostRecallEnding::Done,
         "Recall done"},
        {"no ports", outcome(true, 0, "Sync Error", {}, 0, false, false, 0), HostRecallEnding::NoPortChosen,
         "Recall failed: no MIDI port chosen. Choose the instrument's ports in Setup."},
        {"silence", outcome(true, 0, "Sync Error", step, 3, false, true, 0), HostRecallEnding::NoAnswer,
         "Recall failed: the instrument does not answer (last step: Synchronizing Global : NEBLA-TOLLAN > "
         "PC, 3%). Check its power, ports and device number in Setup."},
        {"an error without its reason", outcome(true, 0, "Sync Error", step, 40, false, true, 12),
         HostRecallEnding::TransferFailed,
         "Recall failed: a transfer failed (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 40%). Try "
         "again."},
        {"bad checksum", withError(outcome(true, 0, "Sync Error", step, 40, false, true, 12), Bulk::kErrorCheckSum, 12, -1),
         HostRecallEnding::SyncError,
         "Recall failed: wrong checksum (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 40%). The data came "
         "damaged: try again."},
        {"another device number", withError(outcome(true, 0, "Sync Error", {}, 0, false, true, 12), Bulk::kErrorTimeOut, 0, 1),
         HostRecallEnding::SyncError,
         "Recall failed: the instrument is device number 2, the editor uses 1. Choose 2 in Setup."},
        {"silent after answers", withError(outcome(true, 0, "Sync Error", step, 40, false, true, 12), Bulk::kErrorTimeOut, 30, -1),
         HostRecallEnding::SyncError,
         "Recall failed: the instrument stopped answering (last step: Synchronizing Global : NEBLA-TOLLAN > PC, "
         "40%). Check its power and cable, then try again."},
        {"the instrument's ports went away", lost(outcome(true, 0, "Sync Error", step, 40, false, false, 12)),
         HostRecallEnding::InstrumentLost,
         "Recall failed: the instrument stopped answering (last step: Synchronizing Global : NEBLA-TOLLAN > PC, "
         "40%). Check its power and cable, then try again."},
        {"busy, as the synchronisation says too", withError(outcome(true, 0, "Sync Error - Busy", {}, 0, false, true, 0), Bulk::kErrorBusy, 0, -1),
         HostRecallEnding::Busy, "Recall failed: busy with another transfer. Wait for it to end."},
        {"busy", outcome(true, 0, "Sync Error - Busy", {}, 0, false, true, 0), HostRecallEnding::Busy,
         "Recall failed: busy with another transfer. Wait for it to end."},
        {"busy without ports", outcome(true, 0, "Sync Error - Busy", {}, 0, false, false, 0),
         HostRecallEnding::Busy, "Recall failed: busy with another transfer. Wait for it to end."},
        {"cancelled by the user", outcome(true, 40, "Canceled", step, 40, true, true, 12),
         HostRecallEnding::Cancelled,
         "Recall failed: cancelled (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 40%)"},
        {"cancelled by the user without ports", outcome(true, 0, "Canceled", {}, 0, true, false, 0),
         HostRecallEnding::Cancelled, "Recall failed: cancelled"},
        {"cancelled elsewhere", outcome(true, 0, "Canceled", {}, 0, false, true, 0),
         HostRecallEnding::Cancelled, "Recall failed: cancelled"},
        {"not started", outcome(true, 0, "Failed in the start", {}, 0, false, true, 0),
         HostRecallEnding::NotStarted, "Recall failed: the synchronisation could not start. Try again."},
        {"ended without a word", outcome(false, 0, {}, {}, 0, false, true, 0), HostRecallEnding::NotStarted,
         "Recall failed: the synchronisation could not start. Try again."},
        {"firmware", outcome(true, 0, "Firmware Version Error", {}, 0, false, true, 3),
         HostRecallEnding::EditorReason, "Recall failed: Firmware Version Error"},
        {"hardware", outcome(true, 0, "Incorrect Hardware", {}, 0, false, true, 3),
         HostRecallEnding::EditorReason, "Recall failed: Incorrect Hardware"},
        // A failure after the last progress step, with no error text of its own.
        {"failed while running", outcome(true, 55, step, step, 55, false, true, 0),
         HostRecallEnding::NoAnswer,
         "Recall failed: the instrument does not answer (last step: Synchronizing Global : NEBLA-TOLLAN > "
         "PC, 55%). Check its power, ports and device number in Setup."},
        // 100 without success is no success.
        {"failed at the end", outcome(true, 100, "Sync Error", step, 99, false, true, 5),
         HostRecallEnding::TransferFailed,
         "Recall failed: a transfer failed (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 99%). Try "
         "again."},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(tollan_host::hostRecallEnding(row.outcome), row.ending) << row.name;
        EXPECT_EQ(tollan_host::hostRecallStatus(row.outcome).toStdString(), row.status) << row.name;
    }
}

} // namespace
