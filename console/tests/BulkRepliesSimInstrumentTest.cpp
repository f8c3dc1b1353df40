// What each bulk step waits for, against what the simulated instrument answers:
// a step that asks waits for exactly as many of the dumps the receive side
// counts as its requests bring, and a step that sends for exactly the
// acknowledgements its dumps bring. A step that waited for fewer would end
// while its answers are still arriving, and they would count for the next one;
// one that waited for an acknowledgement its step never asked for would end
// the transfer on its time-out.
// The instrument first: its headers must be read before Qt's macros exist.
#include "platform/siminstrument/SimInitialMemory.h"
#include "platform/siminstrument/SimInstrument.h"

#include "VornBulkTestSupport.h"

#include "bulk/tests/BulkTestSupport.h"
#include "console/EditorMidiMessages.h"
#include "console/MidiReceive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bulk_assistant_test::BulkSuite;
using bulk_assistant_test::Bytes;
using ReplyKind = CMidiReceive::ReplyKind;

constexpr HRESULT kRepliesEnded = 1;
constexpr int kRepliesInstrumentPort = 4;

// The dumps the receive side's pre-stage counts as answers to requests.
bool repliesCountedDump(const tollan_sim::Bytes& m) {
    namespace midi = VornEditorMidi_tollan;
    int const length = int(m.size());
    return midi::isBulkDumpHigh0C(length, m.data()) || midi::isEmptyBulkDumpHigh0F(length, m.data()) ||
           midi::isSystemBulkDump(length, m.data()) || midi::isBulkDumpHigh71(length, m.data());
}

bool repliesAcknowledgement(const tollan_sim::Bytes& m) {
    return VornEditorMidi_tollan::isBulkAcknowledge(int(m.size()), m.data());
}

class BulkRepliesSimInstrument : public BulkSuite {
protected:
    BulkRepliesSimInstrument()
        : m_instrument(image(), m_clock, [this](int, const tollan_sim::Bytes& answer) { m_answers.push_back(answer); }) {
    }

    static const tollan_sim::SimMemoryImage& image() {
        static const tollan_sim::SimMemoryImage built = tollan_sim::buildInitialMemory();
        return built;
    }

    // What the instrument answers to everything the editor wrote since the last call.
    std::vector<tollan_sim::Bytes> answersToWritten() {
        m_answers.clear();
        for (const Bytes& message : object().written()) m_instrument.feed(kRepliesInstrumentPort, message);
        object().clearWritten();
        return m_answers;
    }

    struct Step {
        int expected;
        ReplyKind kind;
        int brought;
        std::string written;
    };
    // Runs a prepared transfer step by step to its end, the instrument
    // answering each step; what each step awaited and what its messages brought.
    std::vector<Step> runSteps(bool send) {
        std::vector<Step> steps;
        for (int i = 0; i < 400; ++i) {
            object().clearWritten();
            HRESULT const r = send ? object().MAPI_sendNextBulk() : object().MAPI_requestNextBulk();
            if (r == kRepliesEnded) {
                EXPECT_EQ(object().midiReceive()->expectedReplyKind(), ReplyKind::None) << "after the end";
                return steps;
            }
            EXPECT_EQ(r, S_OK);
            std::vector<Bytes> const written = object().written();
            Step step{object().midiReceive()->expectedReplyNum(), object().midiReceive()->expectedReplyKind(), 0,
                      std::to_string(written.size()) + " messages from " +
                          (written.empty() ? std::string("none") : bda_test::hexOf(written.front()).substr(0, 30))};
            for (const tollan_sim::Bytes& answer : answersToWritten())
                if (send ? repliesAcknowledgement(answer) : repliesCountedDump(answer)) ++step.brought;
            steps.push_back(step);
        }
        ADD_FAILURE() << "no end";
        return steps;
    }

    tollan_sim::SimManualScheduler m_clock;
    std::vector<tollan_sim::Bytes> m_answers;
    tollan_sim::SimInstrument m_instrument;
};

TEST_F(BulkRepliesSimInstrument, EachStepWaitsForAsManyRepliesAsTheInstrumentGivesIt) {
    struct Case {
        const char* name;
        int type; // 12: the edit buffer of the mode
        bool voiceMode;
    };
    // The model here is in multi mode: its library builds no voice edit buffer
    // to send, and that step asks nothing of the instrument.
    std::vector<Case> cases;
    for (int type = 0; type <= CVornBulkAssistant::kBulkTypeLastPrepared; ++type)
        cases.push_back({"type", type, false});
    cases.push_back({"the edit buffer in voice mode", CVornBulkAssistant::kBulkTypeEditBuffer, true});
    cases.push_back({"the edit buffer in multi mode", CVornBulkAssistant::kBulkTypeEditBuffer, false});
    for (const Case& c : cases) {
        for (bool send : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.type) + (send ? ", sent" : ", asked for"));
            object().setVoiceModeFlag(c.voiceMode);
            bulk().abort();
            ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(c.type)), S_OK);
            std::vector<Step> const steps = runSteps(send);
            EXPECT_FALSE(steps.empty());
            for (std::size_t i = 0; i < steps.size(); ++i) {
                EXPECT_EQ(steps[i].kind, send ? ReplyKind::Acknowledgements : ReplyKind::Dumps) << i;
                EXPECT_EQ(steps[i].expected, steps[i].brought) << "step " << i << ": " << steps[i].written;
            }
        }
    }
    object().setVoiceModeFlag(false);
}

// A sending step whose block the library builds nothing for (an edit buffer of
// the other mode than the model's) writes nothing and waits for nothing: the
// next block goes in its place, and the transfer ends done once the blocks
// that went out are acknowledged, its time-out stopped, instead of waiting for
// an acknowledgement nothing asked for until the time-out fails it.
TEST_F(BulkRepliesSimInstrument, ASendingStepThatWritesNothingWaitsForNothing) {
    struct Row {
        const char* name;
        int type;
        bool voiceFlag;
        bool modelInVoiceMode;
        // What reaches the instrument: the blocks by address (high, mid).
        std::vector<std::pair<UINT8, UINT8>> sent;
    };
    std::vector<std::pair<UINT8, UINT8>> partVoices(16, {0x0C, 0x31});
    partVoices.push_back({0x11, 0x00});
    const Row rows[] = {
        {"the voice edit buffer, the model in multi mode", CVornBulkAssistant::kBulkTypeVoiceEditBuffer, false, false,
         {{0x11, 0x00}}},
        {"the edit buffer of voice mode, the model in multi mode", CVornBulkAssistant::kBulkTypeEditBuffer, true, false,
         {{0x11, 0x00}}},
        {"the multi edit buffer, the model in voice mode", CVornBulkAssistant::kBulkTypeMultiEditBuffer, false, true,
         partVoices},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        object().setVoiceModeFlag(row.voiceFlag);
        assistant().setModelMode(row.modelInVoiceMode ? VornAssistant_tollan::kModeVoice
                                                      : VornAssistant_tollan::kModeMulti);
        bulk().abort();
        companion_test::SignalRecord<bool> ends(companion(), &VornQObject_tollan::bulkEnd);
        companion_test::SignalRecord<Bulk::Error> errors(companion(), &VornQObject_tollan::bulkError);
        companion_test::SignalRecord<int> progress(companion(), &VornQObject_tollan::bulkProgress);
        ASSERT_EQ(object().MAPI_prepareBulk(Bulk::BulkType(row.type)), S_OK);
        std::vector<std::pair<UINT8, UINT8>> sent;
        // Each step's messages to the instrument; the next step as its
        // acknowledgements bring it, as the receive side steps on.
        HRESULT step = object().MAPI_sendNextBulk();
        for (int i = 0; i < 100 && step == S_OK; ++i) {
            for (const Bytes& message : object().written())
                if (message.size() > 9 && message[2] == 0x00) sent.push_back({message[7], message[8]});
            int acknowledgements = 0;
            for (const tollan_sim::Bytes& answer : answersToWritten())
                if (repliesAcknowledgement(answer)) ++acknowledgements;
            ASSERT_EQ(object().midiReceive()->expectedReplyKind(), ReplyKind::Acknowledgements) << "step " << i;
            ASSERT_EQ(object().midiReceive()->expectedReplyNum(), acknowledgements)
                << "step " << i << " waits for acknowledgements its messages did not bring";
            step = object().MAPI_sendNextBulk();
        }
        EXPECT_EQ(step, kRepliesEnded);
        EXPECT_EQ(sent, row.sent);
        EXPECT_EQ(object().midiReceive()->expectedReplyKind(), ReplyKind::None);
        EXPECT_FALSE(bulkTimerActive()) << "the time-out still runs after the end";
        EXPECT_EQ(errors.count(), 0);
        ASSERT_EQ(ends.count(), 1);
        EXPECT_TRUE(std::get<0>(ends.at(0)));
        ASSERT_GT(progress.count(), 0);
        EXPECT_EQ(std::get<0>(progress.at(progress.count() - 1)), 100);
    }
    assistant().setModelMode(VornAssistant_tollan::kModeMulti);
    object().setVoiceModeFlag(false);
}

} // namespace
