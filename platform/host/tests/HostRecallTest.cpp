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
    const Row rows[] = {
        {"done", outcome(false, 100, "Complete", step, 97, false, true, 900), HostRecallEnding::Done,
         "Recall done"},
        {"no ports", outcome(true, 0, "Sync Error", {}, 0, false, false, 0), HostRecallEnding::NoPortChosen,
         "Recall failed: no MIDI port chosen"},
        {"silence", outcome(true, 0, "Sync Error", step, 3, false, true, 0), HostRecallEnding::NoAnswer,
         "Recall failed: the instrument does not answer (last step: Synchronizing Global : NEBLA-TOLLAN > "
         "PC, 3%)"},
        {"bad checksum", outcome(true, 0, "Sync Error", step, 40, false, true, 12),
         HostRecallEnding::TransferFailed,
         "Recall failed: a transfer failed (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 40%)"},
        {"busy", outcome(true, 0, "Sync Error - Busy", {}, 0, false, true, 0), HostRecallEnding::Busy,
         "Recall failed: busy with another transfer"},
        {"busy without ports", outcome(true, 0, "Sync Error - Busy", {}, 0, false, false, 0),
         HostRecallEnding::Busy, "Recall failed: busy with another transfer"},
        {"cancelled by the user", outcome(true, 40, "Canceled", step, 40, true, true, 12),
         HostRecallEnding::Cancelled,
         "Recall failed: cancelled (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 40%)"},
        {"cancelled by the user without ports", outcome(true, 0, "Canceled", {}, 0, true, false, 0),
         HostRecallEnding::Cancelled, "Recall failed: cancelled"},
        {"cancelled elsewhere", outcome(true, 0, "Canceled", {}, 0, false, true, 0),
         HostRecallEnding::Cancelled, "Recall failed: cancelled"},
        {"not started", outcome(true, 0, "Failed in the start", {}, 0, false, true, 0),
         HostRecallEnding::NotStarted, "Recall failed: the synchronisation could not start"},
        {"ended without a word", outcome(false, 0, {}, {}, 0, false, true, 0), HostRecallEnding::NotStarted,
         "Recall failed: the synchronisation could not start"},
        {"firmware", outcome(true, 0, "Firmware Version Error", {}, 0, false, true, 3),
         HostRecallEnding::EditorReason, "Recall failed: Firmware Version Error"},
        {"hardware", outcome(true, 0, "Incorrect Hardware", {}, 0, false, true, 3),
         HostRecallEnding::EditorReason, "Recall failed: Incorrect Hardware"},
        // A failure after the last progress step, with no error text of its own.
        {"failed while running", outcome(true, 55, step, step, 55, false, true, 0),
         HostRecallEnding::NoAnswer,
         "Recall failed: the instrument does not answer (last step: Synchronizing Global : NEBLA-TOLLAN > "
         "PC, 55%)"},
        // 100 without success is no success.
        {"failed at the end", outcome(true, 100, "Sync Error", step, 99, false, true, 5),
         HostRecallEnding::TransferFailed,
         "Recall failed: a transfer failed (last step: Synchronizing Global : NEBLA-TOLLAN > PC, 99%)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(tollan_host::hostRecallEnding(row.outcome), row.ending) << row.name;
        EXPECT_EQ(tollan_host::hostRecallStatus(row.outcome).toStdString(), row.status) << row.name;
    }
}

} // namespace
