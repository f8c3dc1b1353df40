// What each bulk step waits for, against what the simulated instrument answers:
// a step that asks waits for exactly as many of the dumps the receive side
// counts as its requests bring, and a step that sends for exactly the
// acknowledgements its dumps bring. A step that waited for fewer would end
// while its answers are still arriving, and they would count for the next one.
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
        // The model here is in multi mode: its library builds no voice edit
        // buffer to send (the editor sends that one in voice mode only).
        bool sent;
    };
    std::vector<Case> cases;
    for (int type = 0; type <= CVornBulkAssistant::kBulkTypeLastPrepared; ++type)
        cases.push_back({"type", type, false, type != CVornBulkAssistant::kBulkTypeVoiceEditBuffer});
    cases.push_back({"the edit buffer in voice mode", CVornBulkAssistant::kBulkTypeEditBuffer, true, false});
    cases.push_back({"the edit buffer in multi mode", CVornBulkAssistant::kBulkTypeEditBuffer, false, true});
    for (const Case& c : cases) {
        for (bool send : {false, true}) {
            if (send && !c.sent) continue;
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

} // namespace
