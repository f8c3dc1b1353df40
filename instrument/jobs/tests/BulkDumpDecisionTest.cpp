// What a received bulk dump may do: the targets and numbers of its header and
// footer, each block address against the state and the recorded target, what a
// header loads and what a footer stores or reflects.
#include "VoiceMultiTestSupport.h"

#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/jobs/JobTools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace CMA_tollan;
using namespace cma_vmd_test;

// The answers of the edit buffer targets and of many data blocks depend on the general state, so a
// test sets one of these before it asks.
constexpr UINT32 voiceState = StmcSrv_tollan::StateTyp_GeneralVoice;
constexpr UINT32 multiState = StmcSrv_tollan::StateTyp_GeneralMulti;
constexpr UINT32 mainState = StmcSrv_tollan::StateTyp_GeneralMain;
constexpr UINT32 demoState = StmcSrv_tollan::StateTyp_GeneralDemo;

// Fixture for the decisions that need no content server. Its helpers share two things with the
// tools: the live and editor-state models, and the record of the last bulk header in received. A
// header sent through block() therefore decides how the blocks after it are answered, and the
// order of calls inside a test matters.
class BulkDecision : public VoiceMultiFixture {
protected:
    void state(UINT32 s) { generalState.changeState(s); }
    // "Mode Edit/Compare" moves one step at a time.
    void compareVoicePart(UINT32 part) {
        // Index 0 of the part's param8 is the mode: it goes from 0 through 1 to 2, and with 2 the
        // checks answer 27. Mode 1 alone does not refuse a dump.
        vmdWrite<UINT8>(additional().voice.parts[part].param8, 0, 1);
        vmdWrite<UINT8>(additional().voice.parts[part].param8, 0, 2);
    }
    void compareMulti() {
        // The multi keeps its mode at index 5, not at index 0 as a voice part does.
        vmdWrite<UINT8>(additional().multi.param8, 5, 1);
        vmdWrite<UINT8>(additional().multi.param8, 5, 2);
    }
    // Targets 15 and 47 are judged by the type of the live voice at part 0, so this turns a 26 for
    // target 47 into 1 and does the reverse for target 15.
    void drumAtPart0() { voice(0).initialize(VoiceParameterModel::VoiceType_Drum); }
    // The high byte selects the kind of block: 14 is a header and 15 a footer, with the target in
    // mid and the number in low. Other values are data blocks.
    UINT32 block(UINT8 high, UINT8 mid = 0, UINT8 low = 0) {
        return tools->checkModeForReceivedSysExBulk(nullptr, high, mid, low);
    }
    // Target and number of the last header as one pair; 0xFF for both means that nothing is
    // recorded.
    std::pair<UINT8, UINT8> recorded() const {
        return {received.getBulkCtrlTarget(), received.getBulkCtrlNumber()};
    }
};

// Fixture for the decisions that depend on stored voices: room in the store, and what a footer
// writes or a header loads.
class BulkDecisionContent : public VoiceMultiContentFixture {
protected:
    void state(UINT32 s) { generalState.changeState(s); }
};

// Asks the target check directly, without a header or a record. The answers here are 1 for
// accepted, 2 for a target not in the list, 25 for the wrong state, 26 for the wrong voice type
// and 28 for a number out of range.
TEST_F(BulkDecision, TargetsTakeTheirNumbersInTheirStates) {
    struct Row {
        UINT32 state;
        UINT8 target;
        UINT8 number;
        UINT32 result;
    };
    // Most limits are tested as a pair, the last number taken and the first refused: 127 and 128
    // for a full bank, 63 and 64 for target 32, 15 and 16 for the parts. The fixture's part 0
    // holds a normal voice, so target 47 gets 26 in the voice state; in the main state it gets 25,
    // which shows that the state is judged before the type.
    std::vector<Row> const rows = {
        // Voice banks, in any state.
        {voiceState, 0, 127, 1},
        {multiState, 7, 127, 1},
        {mainState, 0, 128, 28},
        {voiceState, 9, 127, 1},
        {demoState, 12, 127, 1},
        {voiceState, 12, 128, 28},
        {voiceState, 32, 63, 1},
        {multiState, 32, 64, 28},
        {voiceState, 33, 0, 1},
        {voiceState, 33, 1, 28},
        {multiState, 40, 31, 1},
        {voiceState, 40, 32, 28},
        // Edit buffers.
        {voiceState, 15, 0, 1},
        {voiceState, 15, 1, 28},
        {multiState, 15, 0, 25},
        {voiceState, 47, 0, 26},
        {mainState, 47, 0, 25},
        {multiState, 48, 15, 1},
        {multiState, 48, 16, 28},
        {voiceState, 48, 0, 25},
        {multiState, 49, 15, 1},
        {multiState, 49, 16, 28},
        {demoState, 49, 0, 25},
        {multiState, 95, 0, 1},
        {multiState, 95, 1, 28},
        {voiceState, 95, 0, 25},
        // Not in the list: the multi banks and their edit buffer among them.
        {voiceState, 8, 0, 2},
        {voiceState, 13, 0, 2},
        {multiState, 64, 0, 2},
        {multiState, 65, 0, 2},
        {multiState, 66, 0, 2},
        {multiState, 79, 0, 2},
        {multiState, 96, 0, 2},
        {multiState, 255, 0, 2},
    };
    for (Row const& row : rows) {
        state(row.state);
        EXPECT_EQ(tools->checkBulkCtrlTarget(row.target, row.number), row.result)
            << "state " << row.state << " target " << int(row.target) << " number " << int(row.number);
    }
}

// Fixes the order in which faults are told when several apply at once. For the voice edit buffers
// it is type, compare mode, number; for a multi part the number comes before compare mode.
TEST_F(BulkDecision, VoiceTypeAndCompareModeOfTheEditBuffers) {
    state(voiceState);
    drumAtPart0();
    EXPECT_EQ(tools->checkBulkCtrlTarget(15, 0), 26u);
    EXPECT_EQ(tools->checkBulkCtrlTarget(47, 0), 1u);
    EXPECT_EQ(tools->checkBulkCtrlTarget(47, 1), 28u);
    compareVoicePart(0);
    // Compare mode is told before a bad number.
    EXPECT_EQ(tools->checkBulkCtrlTarget(47, 1), 27u);
    // The part is comparing and also holds the wrong type for target 15; the type wins.
    EXPECT_EQ(tools->checkBulkCtrlTarget(15, 0), 26u);

    state(multiState);
    // Compare mode is looked up for the addressed part alone: with part 3 comparing, number 3 is
    // refused and number 4 is still taken.
    compareVoicePart(3);
    EXPECT_EQ(tools->checkBulkCtrlTarget(48, 3), 27u);
    EXPECT_EQ(tools->checkBulkCtrlTarget(48, 4), 1u);
    // A bad part is told before compare mode.
    EXPECT_EQ(tools->checkBulkCtrlTarget(48, 16), 28u);
    // For the multi edit buffer compare mode comes before the number, so the bad number 1 answers
    // 27 and not 28.
    compareMulti();
    EXPECT_EQ(tools->checkBulkCtrlTarget(95, 1), 27u);
}

// Follows the record through header and footer. It is set by a header and cleared by a footer,
// whether the footer is accepted or not.
TEST_F(BulkDecision, AHeaderRecordsItsTargetAndTheFooterMustMatchIt) {
    state(mainState);
    EXPECT_EQ(block(14, 10, 127), 1u);
    EXPECT_EQ(recorded(), std::make_pair(UINT8{10}, UINT8{127}));
    // The footer's number 126 is valid in itself but differs from the recorded 127, hence 24. The
    // record is gone afterwards, so the next try below has to start with a new header.
    EXPECT_EQ(block(15, 10, 126), 24u);
    EXPECT_EQ(recorded(), std::make_pair(UINT8{0xFF}, UINT8{0xFF}));

    EXPECT_EQ(block(14, 10, 127), 1u);
    EXPECT_EQ(block(15, 10, 127), 1u);
    EXPECT_EQ(recorded(), std::make_pair(UINT8{0xFF}, UINT8{0xFF}));
    // A footer without its header.
    EXPECT_EQ(block(15, 10, 127), 24u);

    // A refused header is recorded all the same; a refused footer clears it.
    EXPECT_EQ(block(14, 48, 3), 25u);
    EXPECT_EQ(recorded(), std::make_pair(UINT8{48}, UINT8{3}));
    // The record still holds target 48, yet the answer is 2 and not the 24 of a mismatch: the
    // footer's own target is checked before it is compared with the record.
    EXPECT_EQ(block(15, 79, 0), 2u);
    EXPECT_EQ(recorded(), std::make_pair(UINT8{0xFF}, UINT8{0xFF}));
    EXPECT_EQ(block(14, 64, 0), 2u);
    EXPECT_EQ(block(15, 64, 0), 2u);
}

// These blocks get the same answer in the four states with nothing recorded; mid 1 and low 2 are
// arbitrary.
TEST_F(BulkDecision, BlockAddressesOutsideTheDumpsAreJudgedByTheirHighByteAlone) {
    struct Row {
        UINT8 high;
        UINT32 result;
    };
    // High bytes 14 and 15, 54 to 57, and the voice blocks such as 64 and 70 are left out, because
    // their answers depend on the record or the state.
    std::vector<Row> rows;
    for (UINT8 h : {0, 12, 17, 81, 112, 113})
        rows.push_back({h, 1});
    for (UINT8 h : {10, 13, 97, 98, 99, 100, 101})
        rows.push_back({h, 15});
    for (UINT8 h : {1, 9, 11, 16, 18, 53, 58, 63, 67, 69, 72, 80, 96, 102, 111, 114, 127, 128, 200, 255})
        rows.push_back({h, 2});
    for (UINT32 s : {voiceState, multiState, mainState, demoState}) {
        state(s);
        for (Row row : rows)
            EXPECT_EQ(block(row.high, 1, 2), row.result) << "state " << s << " high " << int(row.high);
    }
}

TEST_F(BulkDecision, MultiCommonBlocksBelongToAMultiEditBufferDump) {
    state(multiState);
    for (UINT8 h : {54, 55, 56, 57})
        EXPECT_EQ(block(h), 2u) << int(h); // nothing recorded
    // The blocks below are judged against this header, so the test stops here if it is refused.
    ASSERT_EQ(block(14, 95, 0), 1u);
    for (UINT8 h : {54, 55, 56, 57})
        EXPECT_EQ(block(h), 1u) << int(h);
    // The store flag at index 6 refuses a block with the same 27 as compare mode. It is reset
    // before compareMulti(), so that the second 27 can come from the mode alone.
    vmdWrite<UINT8>(additional().multi.param8, 6, 1); // "Store Compare Flag"
    EXPECT_EQ(block(56), 27u);
    vmdWrite<UINT8>(additional().multi.param8, 6, 0);
    compareMulti();
    EXPECT_EQ(block(57), 27u);
    // The multi is still comparing and target 95 is still recorded, but the wrong state is told
    // first.
    state(voiceState);
    EXPECT_EQ(block(54), 25u);
    // A bank header replaces the recorded 95. Back in the multi state the block then answers 2
    // although the multi is still comparing, so the target is judged before compare mode.
    ASSERT_EQ(block(14, 10, 1), 1u);
    state(multiState);
    EXPECT_EQ(block(55), 2u);
}

// Voice blocks come in a normal kind (64, 65, 66) and a drum kind (70, 71). The recorded target
// decides which checks apply to them, and with nothing recorded both kinds are taken.
TEST_F(BulkDecision, VoiceBlocksAreJudgedByTheRecordedTarget) {
    struct Row {
        char const* name;
        UINT32 state;
        UINT8 target;
        UINT8 number;
        std::function<void()> setup;
        UINT8 high;
        UINT32 result;
    };
    auto none = [] {};
    // Returns a function instead of writing at once: the flag must be set after the loop has made
    // the models fresh. The part is captured by value because the outer call has ended by then.
    auto storeCompare = [this](UINT32 part) {
        return [this, part] { vmdWrite<UINT8>(additional().voice.parts[part].param8, 1, 1); };
    };
    // An edit buffer target checks blocks of its own kind only: with 15 recorded in the multi
    // state, block 64 gets 25 but drum block 70 gets 1. Number 200 can stand in the record because
    // the loop sets it directly, without a header check. Target 49 answers 29 here, as this
    // fixture has no content server.
    std::vector<Row> const rows = {
        {"nothing recorded, normal block", voiceState, 0xFF, 0xFF, none, 64, 1},
        {"nothing recorded, drum block", multiState, 0xFF, 0xFF, none, 71, 1},
        {"a bank", voiceState, 10, 5, none, 65, 1},
        {"multi part", multiState, 48, 3, none, 64, 1},
        {"multi part in the voice state", voiceState, 48, 3, none, 66, 25},
        {"multi part comparing", multiState, 48, 3, [this] { compareVoicePart(3); }, 64, 27},
        {"multi part storing", multiState, 48, 3, storeCompare(3), 70, 27},
        {"another part storing", multiState, 48, 4, storeCompare(3), 70, 1},
        {"multi part beyond the parts", multiState, 48, 200, none, 64, 28},
        {"normal edit buffer", voiceState, 15, 0, none, 64, 1},
        {"normal edit buffer storing", voiceState, 15, 0, storeCompare(0), 65, 27},
        {"normal edit buffer of a drum voice", voiceState, 15, 0, [this] { drumAtPart0(); }, 64, 26},
        {"normal edit buffer, multi state", multiState, 15, 0, none, 64, 25},
        {"normal edit buffer, drum block", multiState, 15, 0, none, 70, 1},
        {"drum edit buffer", voiceState, 47, 0, [this] { drumAtPart0(); }, 71, 1},
        {"drum edit buffer of a normal voice", voiceState, 47, 0, none, 70, 26},
        {"drum edit buffer comparing", voiceState, 47, 0,
         [this] {
             // The drum voice is needed as well as compare mode; with a normal voice target 47
             // would answer 26 before the mode is looked at.
             drumAtPart0();
             compareVoicePart(0);
         },
         70, 27},
        {"drum edit buffer, normal block", mainState, 47, 0, none, 66, 1},
        {"mixing voice without a work area", multiState, 49, 2, none, 64, 29},
        {"mixing voice in the voice state", voiceState, 49, 2, none, 70, 25},
    };
    for (Row const& row : rows) {
        // Every row on fresh editor-state and voice models.
        additional().initialize(false);
        voice(0).initialize(VoiceParameterModel::VoiceType_Normal);
        row.setup();
        state(row.state);
        // 0xFF in a row stands for no record. Clearing leaves 0xFF in both fields, so the
        // comparison with the row's pair below holds for these rows too.
        if (row.target == 0xFF)
            received.clearBulkCtrlTarget();
        else
            received.setBulkCtrlTarget(row.target, row.number);
        EXPECT_EQ(block(row.high), row.result) << row.name;
        // A data block leaves the record alone.
        EXPECT_EQ(recorded(), std::make_pair(row.target, row.number)) << row.name;
    }
}

TEST_F(BulkDecision, AFooterThatIsRefusedStoresAndReflectsNothing) {
    state(multiState);
    // The temporary voice gets a name that the live one lacks, so a reflect made by mistake would
    // change the image taken below.
    Temporary a = temporary();
    vmdSetName(a->voice(4)->common.name, "Temporary");
    Bytes const live = vmdImage(voice(4).common);
    EXPECT_EQ(tools->storeForReceivedSysExBulk(a.get(), 48, 16), 28u);
    EXPECT_EQ(tools->storeForReceivedSysExBulk(a.get(), 64, 0), 2u);
    EXPECT_EQ(tools->storeForReceivedSysExBulk(a.get(), 15, 0), 25u);
    EXPECT_EQ(vmdImage(voice(4).common), live);
    // A reflect sets this mode to 1, as the next test shows; 0 means that none took place.
    EXPECT_EQ(vmdRead<UINT8>(additional().voice.parts[4].param8, 0), 0);
    // Read-only banks pass the check and have nothing to store.
    for (UINT8 target : {0, 7, 9, 32, 33})
        EXPECT_EQ(tools->storeForReceivedSysExBulk(a.get(), target, 0), 15u) << int(target);
    // Nothing but voice banks is loaded.
    state(voiceState);
    // Target 15 passes the check in the voice state and still answers 15, as an edit buffer has no
    // stored voice to load. The two after it fail the check itself and return its codes.
    EXPECT_EQ(tools->loadForReceivedSysExBulk(a.get(), 15, 0), 15u);
    EXPECT_EQ(tools->loadForReceivedSysExBulk(a.get(), 0, 128), 28u);
    EXPECT_EQ(tools->loadForReceivedSysExBulk(a.get(), 79, 0), 2u);
}

TEST_F(BulkDecision, EditBufferFootersReflectTheTemporaryVoiceOrMulti) {
    struct Row {
        char const* name;
        UINT32 state;
        UINT8 target;
        UINT8 number;
        UINT32 part;
    };
    // Target 15 reflects part 0, while target 48 takes the part from its number: 4 is part 4 in
    // both the temporary and the live model.
    for (Row row : {Row{"normal voice", voiceState, 15, 0, 0}, Row{"multi part", multiState, 48, 4, 4}}) {
        state(row.state);
        Temporary a = temporary();
        vmdSetName(a->voice(row.part)->common.name, row.name);
        // Changes an element as well as the common block, so that a reflect of the common block
        // alone would fail the comparison.
        vmdWrite<UINT8>(a->voice(row.part)->elements[1].param8, 30, 77);
        ASSERT_EQ(tools->storeForReceivedSysExBulk(a.get(), row.target, row.number), 1u) << row.name;
        EXPECT_EQ(vmdImage(voice(row.part).common), vmdImage(a->voice(row.part)->common)) << row.name;
        EXPECT_EQ(vmdImage(voice(row.part).elements[1]), vmdImage(a->voice(row.part)->elements[1]))
            << row.name;
        // A reflected dump leaves the part in mode 1, as edited but not comparing.
        EXPECT_EQ(vmdRead<UINT8>(additional().voice.parts[row.part].param8, 0), 1) << row.name;
    }
    state(voiceState);
    // The live voice has to be a drum voice before the footer arrives, or target 47 answers 26.
    // Mode 1, left on part 0 by the loop, does not stand in the way.
    drumAtPart0();
    Temporary drum = temporary(true);
    vmdWrite<UINT8>(drum->voice(0)->common.param8, 22, 12);
    ASSERT_EQ(tools->storeForReceivedSysExBulk(drum.get(), 47, 0), 1u);
    EXPECT_EQ(vmdRead<UINT8>(voice(0).common.param8, 22), 12);

    state(multiState);
    Temporary m = temporary();
    vmdSetName(m->multi()->common.name, "Received Multi");
    // Part p gets p + 3, that is 3 to 18, so parts left out or exchanged would show.
    for (UINT32 p = 0; p < 16; ++p)
        vmdWrite<UINT8>(m->multi()->parts[p].param8, 14, static_cast<UINT8>(p + 3));
    ASSERT_EQ(tools->storeForReceivedSysExBulk(m.get(), 95, 0), 1u);
    EXPECT_EQ(vmdImage(multi().common), vmdImage(m->multi()->common));
    for (UINT32 p = 0; p < 16; ++p)
        EXPECT_EQ(vmdRead<UINT8>(multi().parts[p].param8, 14), p + 3) << p;
    EXPECT_EQ(vmdRead<UINT8>(additional().multi.param8, 5), 1);
}

// ---- with the content server -------------------------------------------------------------------------

TEST_F(BulkDecisionContent, AMixingVoiceBlockIsTakenOnlyWhileTheStoreHasRoom) {
    state(multiState);
    ASSERT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 14, 49, 3), 1u);
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 64, 0, 0), 1u);
    // Adds 16 times 16, or 256, mixing voices, with numbers from 0x3F8080 to 0x3F8F8F. The header
    // from above stays recorded, so the same block that answered 1 now answers 32 because of the
    // full store alone.
    for (UINT32 m = 0; m < 16; ++m)
        for (UINT32 p = 0; p < 16; ++p)
            add(cs::ContType_Voice, 0x3F8080 + m * 256 + p, "V");
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 64, 0, 0), 32u);
    EXPECT_EQ(tools->checkModeForReceivedSysExBulk(nullptr, 71, 0, 0), 32u);
    EXPECT_TRUE(bridge.notices.empty()); // asked without telling the user
}

// Makes the round trip for four targets: a footer stores the temporary voice, its bytes are
// compared, and a load brings it back into another temporary model.
TEST_F(BulkDecisionContent, BankFootersStoreThePartZeroVoiceAndHeadersLoadIt) {
    struct Row {
        UINT32 state;
        UINT8 target;
        UINT8 number;
        UINT32 content;
    };
    // The content number ends in the dump's number: target 10 with number 5 is 0x3F0805, and
    // target 12 with number 127 is 0x3F0A7F. For target 49 the number 15 picks the place in the
    // store, while the voice still comes from part 0 of the temporary model.
    for (Row row : {Row{mainState, 10, 5, 0x3F0805}, Row{voiceState, 12, 127, 0x3F0A7F},
                    Row{multiState, 40, 31, 0x3F281F}, Row{multiState, 49, 15, 0x3F3C0F}}) {
        state(row.state);
        Temporary a = temporary(row.target == 40);
        vmdSetName(a->voice(0)->common.name, "Bulk Voice");
        // The remainder keeps the value below 100: 127 becomes 27, while 5, 31 and 15 stay as they
        // are.
        vmdWrite<UINT8>(a->voice(0)->elements[0].param8, 30, static_cast<UINT8>(row.number % 100));
        ASSERT_EQ(tools->storeForReceivedSysExBulk(a.get(), row.target, row.number), 1u) << int(row.target);
        // The expected bytes are serialised from the same temporary voice, so the test holds no
        // copy of the stored format.
        auto expected = vmdBuffer();
        ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), expected.get(), 0), 1u);
        EXPECT_EQ(storedBytes(cs::ContType_Voice, row.content), vmdBytes(*expected)) << int(row.target);

        // Made without the drum argument even for target 40, so the equal images below must come
        // from the load.
        Temporary b = temporary();
        ASSERT_EQ(tools->loadForReceivedSysExBulk(b.get(), row.target, row.number), 1u) << int(row.target);
        EXPECT_EQ(vmdImage(b->voice(0)->common), vmdImage(a->voice(0)->common)) << int(row.target);
        EXPECT_EQ(vmdImage(b->voice(0)->elements[0]), vmdImage(a->voice(0)->elements[0])) << int(row.target);
    }
}

} // namespace
