// The stores asked of the instrument and the answers that confirm them, as a
// scripted peer would send them: an answer confirms only its own request (device
// number, address and data), a late answer goes to the store the editor gave up
// and confirms no other one, the same store asked again is answered once, and a
// late one is looked for only so long.
#include "console/StoreAnswers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using What = CStoreAnswers::Heard::What;
using VornEditorMidi_tollan::Address;

constexpr Address kStoreVoice{0x70, 0x00, 0x00};
constexpr Address kStoreSystem{0x70, 0x00, 0x07};
constexpr Address kStoreMulti{0x70, 0x00, 0x08};

Transfer::Ending voiceStore(const char* target) {
    Transfer::Ending store{Transfer::Kind::StoreVoice, Transfer::Outcome::Done};
    store.target = QString::fromLatin1(target);
    return store;
}

// Part 2 to USER1:006 as the editor asks it (device number 1 is 0).
const CStoreAnswers::Request kToSix{0, kStoreVoice, {2, 8, 5}};

TEST(StoreAnswers, AnAnswerConfirmsOnlyItsOwnRequest) {
    struct Row {
        const char* name;
        int device;
        Address address;
        std::vector<UINT8> data;
        What what;
        bool answered;
        int otherDevice;
    };
    const Row rows[] = {
        {"its own answer", 0, kStoreVoice, {2, 8, 5}, What::Answer, true, -1},
        {"another slot", 0, kStoreVoice, {2, 8, 6}, What::Nothing, false, -1},
        {"another part", 0, kStoreVoice, {3, 8, 5}, What::Nothing, false, -1},
        {"a front-panel voice change", 0, kStoreVoice, {0, 0, 3}, What::Nothing, false, -1},
        {"another store", 0, kStoreMulti, {2, 8, 5}, What::Nothing, false, -1},
        {"cut to one byte", 0, kStoreVoice, {2}, What::Nothing, false, -1},
        {"longer", 0, kStoreVoice, {2, 8, 5, 0}, What::Nothing, false, -1},
        {"device number 2", 1, kStoreVoice, {2, 8, 5}, What::OtherDevice, false, 1},
        {"device number 16, another slot", 15, kStoreVoice, {2, 8, 6}, What::Nothing, false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CStoreAnswers answers;
        UINT32 const ticket = answers.ask(kToSix, voiceStore("USER1:006"), 1000);
        CStoreAnswers::Heard const heard = answers.hear(row.device, row.address, row.data, 1100);
        EXPECT_EQ(heard.what, row.what);
        EXPECT_EQ(heard.ticket, row.what == What::Nothing ? 0u : ticket);
        EXPECT_EQ(answers.isAnswered(ticket), row.answered);
        EXPECT_EQ(answers.otherDevice(ticket), row.otherDevice);
        // Answered, the request is gone once the editor stops waiting; else kept.
        answers.stopWaiting(ticket, 1200);
        EXPECT_EQ(answers.size(), row.answered ? 0 : 1);
    }
}

// A store given up (its answer late) and a retry to another slot: the late
// answer is the first store's, done after all, and only the retry's own answer
// confirms the retry.
TEST(StoreAnswers, ALateAnswerIsItsOwnStoresAndConfirmsNoOtherOne) {
    CStoreAnswers answers;
    UINT32 const first = answers.ask(kToSix, voiceStore("USER1:006"), 1000);
    answers.stopWaiting(first, 4000);
    UINT32 const retry = answers.ask({0, kStoreVoice, {2, 8, 6}}, voiceStore("USER1:007"), 4100);
    ASSERT_NE(first, retry);

    CStoreAnswers::Heard const late = answers.hear(0, kStoreVoice, {2, 8, 5}, 4500);
    EXPECT_EQ(late.what, What::LateAnswer);
    EXPECT_EQ(late.ticket, first);
    EXPECT_EQ(late.ending.kind, Transfer::Kind::StoreVoice);
    EXPECT_EQ(late.ending.outcome, Transfer::Outcome::Done);
    EXPECT_EQ(late.ending.reason, Transfer::Reason::AnsweredLate);
    EXPECT_EQ(late.ending.target, QStringLiteral("USER1:006"));
    EXPECT_FALSE(answers.isAnswered(retry));

    CStoreAnswers::Heard const own = answers.hear(0, kStoreVoice, {2, 8, 6}, 4600);
    EXPECT_EQ(own.what, What::Answer);
    EXPECT_EQ(own.ticket, retry);
    EXPECT_TRUE(answers.isAnswered(retry));
    answers.stopWaiting(retry, 4700);
    EXPECT_EQ(answers.size(), 0);
}

// The same store asked again after the first got no answer takes the first
// over: the instrument answers both alike, the first answer confirms the one
// asked last (in its wait, or late once it too was given up), and the second
// answer finds nothing and says nothing.
TEST(StoreAnswers, TheSameStoreAskedAgainTakesOverTheFirstAndIsAnsweredOnce) {
    struct Row {
        const char* name;
        bool againGivenUp; // the retry also got no answer in its wait
        What first;        // what the first answer alike is
    };
    const Row rows[] = {
        {"answered while the retry waits", false, What::Answer},
        {"answered once the retry was given up too", true, What::LateAnswer},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CStoreAnswers answers;
        UINT32 const first = answers.ask(kToSix, voiceStore("USER1:006"), 1000);
        answers.stopWaiting(first, 4000);
        // Another store given up stays apart.
        UINT32 const other = answers.ask({0, kStoreVoice, {2, 8, 6}}, voiceStore("USER1:007"), 4100);
        answers.stopWaiting(other, 7100);
        UINT32 const again = answers.ask(kToSix, voiceStore("USER1:006"), 8000);
        EXPECT_EQ(answers.size(), 2) << "the given-up request alike is forgotten";
        if (row.againGivenUp) answers.stopWaiting(again, 11000);

        CStoreAnswers::Heard const heard = answers.hear(0, kStoreVoice, {2, 8, 5}, 11100);
        EXPECT_EQ(heard.what, row.first);
        EXPECT_EQ(heard.ticket, again);
        if (row.first == What::LateAnswer) {
            EXPECT_EQ(heard.ending.target, QStringLiteral("USER1:006"));
            EXPECT_EQ(heard.ending.reason, Transfer::Reason::AnsweredLate);
        } else {
            EXPECT_TRUE(answers.isAnswered(again));
            answers.stopWaiting(again, 11200);
        }
        CStoreAnswers::Heard const second = answers.hear(0, kStoreVoice, {2, 8, 5}, 11300);
        EXPECT_EQ(second.what, What::Nothing);
        EXPECT_EQ(second.ticket, 0u);
        EXPECT_EQ(answers.size(), 1) << "only the other store is kept";
        EXPECT_EQ(answers.hear(0, kStoreVoice, {2, 8, 6}, 11400).ticket, other);
    }
}

// A late answer is looked for so long after the editor gave up; later, an
// answer alike is nobody's. An answer of another device number never takes a
// given-up store.
TEST(StoreAnswers, AGivenUpStoreIsKeptForItsLateAnswerSoLongOnly) {
    const Transfer::Ending global{Transfer::Kind::StoreGlobal, Transfer::Outcome::Done};
    CStoreAnswers answers;
    UINT32 const ticket = answers.ask({0, kStoreSystem, {0}}, global, 0);
    answers.stopWaiting(ticket, 3000);
    EXPECT_EQ(answers.hear(1, kStoreSystem, {0}, 3100).what, What::Nothing);
    EXPECT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.hear(0, kStoreSystem, {0}, 3000 + CStoreAnswers::kLateAnswerMs + 1).what, What::Nothing);
    EXPECT_EQ(answers.size(), 0);

    UINT32 const kept = answers.ask({0, kStoreSystem, {0}}, global, 10'000'000);
    answers.stopWaiting(kept, 10'003'000);
    CStoreAnswers::Heard const heard = answers.hear(0, kStoreSystem, {0}, 10'003'000 + CStoreAnswers::kLateAnswerMs);
    EXPECT_EQ(heard.what, What::LateAnswer);
    EXPECT_EQ(heard.ending.kind, Transfer::Kind::StoreGlobal);
    EXPECT_EQ(answers.size(), 0);
    // Never sent: forgotten, nothing of it is looked for.
    UINT32 const unsent = answers.ask({0, kStoreMulti, {0}}, global, 20'000'000);
    answers.forget(unsent);
    EXPECT_EQ(answers.size(), 0);
    EXPECT_EQ(answers.hear(0, kStoreMulti, {0}, 20'000'001).what, What::Nothing);
}

} // namespace
