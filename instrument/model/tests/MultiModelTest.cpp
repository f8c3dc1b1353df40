// The multi model's tree and initialisation, the limit of eight insertion parts
// and its counter, the list-driven part and audio-input values, the naming of
// drum outputs and programs, and the common sub-category range.
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/tests/ServedModelTest.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

using namespace CMA_tollan;
using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;

namespace {

// Drives a real MultiParameterModel, started as a local server, through the blocks of its tree and
// reads the stored values back. Many tests call initialize(true) first, because the expected
// switches, channels and names are in place only after it. The insertion limit is checked from two
// sides: getInsCount gives the counter the model keeps, while insertionOn recounts the switches
// stored in the parts. Tests that could drive the two apart compare both.
constexpr UINT32 Insertion = 54;
// Like Insertion above, these are row numbers of multiPartParam8Spec used as element indexes into
// a part's param8, so they must follow the table if its rows move.
constexpr UINT32 ReceiveChannel = 1;
constexpr UINT32 OutputSelect = 23;

using cma_test::childNames;

// Holds one started model at a time. A test that needs another shape stops the model and calls
// build again, and TearDown then stops whichever model is current.
class MultiModel : public ::testing::Test {
protected:
    // The spec's numbers are parts, audio-input parts and insertion blocks, in that order: {20, 1,
    // 2} gives 20 parts. The ASSERT returns from this function alone. After a fatal failure in
    // SetUp GoogleTest skips the test body, but a test that calls build itself carries on.
    void build(MultiModelSpec spec) {
        manager = cma_test::makeManager();
        model = std::make_unique<MultiParameterModel>(manager.get(), spec);
        ASSERT_EQ(model->startAsLocalServer("", false), ModelResult_Done);
    }
    void SetUp() override { build({16, 2, 2}); }
    void TearDown() override {
        if (model) model->stop();
    }

    UINT8 value(ModelSrv_tollan::ModelParameters<UINT8>& block, UINT32 index) {
        // Preset so that a get which writes nothing reads as 0 instead of an indeterminate value.
        UINT8 v = 0;
        block.get(v, index, false);
        return v;
    }
    UINT8 insertion(UINT32 part) { return value(model->parts[part].param8, Insertion); }
    void setInsertion(UINT32 part, UINT8 v, bool force = false) { model->parts[part].param8.set(v, Insertion, force); }
    // Recounts from the stored switches and does not consult the model's counter, so comparing it
    // with getInsCount shows whether the two agree.
    UINT32 insertionOn() {
        UINT32 n = 0;
        // The comparison binds tighter than +=, so each part adds 0 or 1 whatever nonzero value
        // its switch holds.
        for (UINT32 p = 0; p < model->getPartSum(); ++p) n += insertion(p) != 0;
        return n;
    }

    // Declared before the model, which was built with a raw pointer to it: members are destroyed
    // in reverse order, so the model goes first.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<MultiParameterModel> model;
};

// Comparing whole vectors fixes the order of the children as well as their names; a child added,
// dropped or moved fails here.
TEST_F(MultiModel, TreeNamesAndOrder) {
    EXPECT_EQ(childNames(*model), (std::vector<std::string>{"common", "reverb", "chorus", "insertion", "masterEq",
                                                             "masterEffect", "parts", "audioInputParts"}));
    EXPECT_EQ(childNames(model->common), (std::vector<std::string>{"name", "param8"}));
    EXPECT_EQ(childNames(model->parts[0]), (std::vector<std::string>{"voice", "eq", "param8"}));
    EXPECT_EQ(childNames(model->parts[0].eq), (std::vector<std::string>{"param8"}));
    EXPECT_EQ(childNames(model->audioInputParts[1]), (std::vector<std::string>{"param8"}));
    EXPECT_EQ(childNames(model->insertion), (std::vector<std::string>{"blocks"}));
    EXPECT_EQ(model->parts.getElementCount(), 16u);
    EXPECT_EQ(model->audioInputParts.getElementCount(), 2u);
    EXPECT_EQ(model->insertion.blocks.getElementCount(), 2u);
    EXPECT_EQ(model->common.param8.getElementSum(), 41u);
    // 55 elements make 54 the last index, which is the insertion switch.
    EXPECT_EQ(model->parts[15].param8.getElementSum(), 55u);
    EXPECT_EQ(model->parts[15].voice.getElementSum(), 3u);
    EXPECT_EQ(model->parts[15].eq.param8.getElementSum(), 7u);
    EXPECT_EQ(model->audioInputParts[0].param8.getElementSum(), 8u);
    EXPECT_EQ(model->masterEq.param8.getElementSum(), 18u);
    // No part has been initialised yet, so the counter still stands at 0.
    EXPECT_EQ(model->getInsCount(), 0u);
}

// Two results differ from the spec table's initial values. The table gives receive channel 0 and
// insertion switch 1 for a part, but part p ends up on channel p, and parts 8 to 15 end with the
// switch off because the first eight have used up the limit.
TEST_F(MultiModel, FreshInitialisation) {
    model->initialize(true);
    char image[MultiParameterModel::NameSize] = {};
    model->common.name.getFromServer(image, ModelPartIndex_All, model.get(), false);
    EXPECT_STREQ(image, "Initialized Multi");
    for (UINT32 p = 0; p < 16; ++p) {
        EXPECT_EQ(value(model->parts[p].param8, ReceiveChannel), p) << p;
        EXPECT_EQ(insertion(p), p < 8 ? 1 : 0) << p;
        EXPECT_EQ(value(model->parts[p].param8, 11), 100) << p; // Volume
        EXPECT_EQ(value(model->parts[p].eq.param8, 2), 141) << p;
    }
    EXPECT_EQ(model->getInsCount(), 8u);
    EXPECT_EQ(value(model->common.param8, 0), 7);
    EXPECT_EQ(value(model->common.param8, 40), 1);
    EXPECT_EQ(value(model->audioInputParts[1].param8, 0), 3);
    EXPECT_EQ(value(model->masterEq.param8, 1), 12);
    // Initialising again counts from zero again.
    model->initialize(false);
    EXPECT_EQ(model->getInsCount(), 8u);
    EXPECT_EQ(insertionOn(), 8u);
}

// The refusal is silent: the value is stored as 0 and the counter stays at 8. Turning part 3 off
// brings it to 7, which makes room for the same write to part 8 that failed before.
TEST_F(MultiModel, NinthInsertionIsStoredOff) {
    model->initialize(true);
    setInsertion(8, 1);
    EXPECT_EQ(insertion(8), 0);
    EXPECT_EQ(model->getInsCount(), 8u);
    // Passing true as the third argument of set does not get round the limit.
    setInsertion(9, 1, true);
    EXPECT_EQ(insertion(9), 0);
    EXPECT_EQ(model->getInsCount(), 8u);
    setInsertion(3, 0);
    EXPECT_EQ(model->getInsCount(), 7u);
    setInsertion(8, 1);
    EXPECT_EQ(insertion(8), 1);
    EXPECT_EQ(model->getInsCount(), 8u);
    // Writing 1 where it is already 1 changes nothing.
    setInsertion(8, 1, true);
    EXPECT_EQ(model->getInsCount(), 8u);
    EXPECT_EQ(insertionOn(), 8u);
}

TEST_F(MultiModel, CounterChangesOnlyWithAStoredSwitch) {
    model->initialize(true);
    auto& block = model->parts[0].param8;
    // Correcting an image that is not stored leaves the counter alone.
    UINT8 off = 0;
    // The correction works on the local byte, with part 0's stored switch still on, so there is no
    // change for the counter to follow.
    EXPECT_TRUE(block.correctMemory(&off, Insertion));
    EXPECT_EQ(model->getInsCount(), 8u);
    // A write the block does not store (update switch off) does not count either.
    model->enableUpdate(false);
    setInsertion(0, 0, true);
    // The stored switch is checked along with the counter, since an unchanged counter would be
    // wrong if the 0 had been stored after all.
    EXPECT_EQ(insertion(0), 1);
    EXPECT_EQ(model->getInsCount(), 8u);
    model->enableUpdate(true);
    // Nor does one handed to the updaters instead (reflect).
    model->enableReflect(true);
    setInsertion(1, 0, true);
    EXPECT_EQ(insertion(1), 1);
    EXPECT_EQ(model->getInsCount(), 8u);
    model->enableReflect(false);
    // A whole-block image stores each switch and the count follows.
    std::vector<UINT8> image(55);
    // Reading the present values first makes the later store differ in a single byte, so the
    // counter can only go from 8 to 7.
    ASSERT_EQ(block.getFromServer(image.data(), ModelPartIndex_All, model.get(), false), ModelResult_Done);
    image[Insertion] = 0;
    block.setToServer(image.data(), ModelPartIndex_All, model.get(), false);
    EXPECT_EQ(insertion(0), 0);
    EXPECT_EQ(model->getInsCount(), 7u);
    EXPECT_EQ(insertionOn(), 7u);
}

// Whole part images take the block's short store: the switches, the receive
// channels, the insertion count and what the updaters hear, in order, must be what
// storing each image value by value gives, the ninth insertion switch refused.
TEST_F(MultiModel, WholePartImagesStoreAsValueByValue) {
    // The second model has a port manager of its own and receives the same changes one value at a
    // time, which makes it the yardstick for the whole-image path.
    auto referenceManager = cma_test::makeManager();
    auto reference = std::make_unique<MultiParameterModel>(referenceManager.get(), MultiModelSpec{16, 2, 2});
    ASSERT_EQ(reference->startAsLocalServer("", false), ModelResult_Done);
    model->initialize(true);
    reference->initialize(true);

    using Calls = std::vector<std::tuple<UINT32, UINT32, UINT32>>;
    // Copies all of a part's param8 values, with the buffer sized from the block itself.
    auto image = [](MultiParameterModel& m, UINT32 part) {
        std::vector<UINT8> out(m.parts[part].param8.getElementSum());
        m.parts[part].param8.serialize(out.data(), ModelPartIndex_All);
        return out;
    };
    struct Change {
        UINT32 part;
        UINT32 index;
        UINT8 value;
    };
    // Parts 0-7 start with their insertion switch on.
    std::vector<std::vector<Change>> const rounds = {
        {{8, Insertion, 1}, {8, ReceiveChannel, 3}},                       // a ninth switch: refused
        {{2, Insertion, 0}, {2, OutputSelect, 1}, {9, Insertion, 1}},      // one off, then another on
        {{5, Insertion, 0}, {10, Insertion, 1}, {11, Insertion, 1}, {11, ReceiveChannel, 200}}, // one of two fits
        {{3, Insertion, 0}, {4, Insertion, 0}, {12, Insertion, 1}, {13, Insertion, 1}},
        {},
    };
    // Rounds build on each other. Round 1 frees part 2 and fills part 9; round 2 frees part 5 and
    // gives the place to part 10, leaving none for part 11; round 3 swaps parts 3 and 4 for 12 and
    // 13. Parts 0, 1, 6, 7, 9, 10, 12 and 13 are then on, which is eight. The last, empty round
    // sends unchanged images.
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        SCOPED_TRACE("round " + std::to_string(r));
        Calls whole;
        Calls byValue;
        std::vector<std::unique_ptr<cma_test::RecordingUpdater<UINT8>>> recorders;
        // Ascending order matters: in round 1 part 2 must give up its place before part 9 asks for
        // one.
        for (UINT32 part = 0; part < 16; ++part) {
            // Both models must agree before each store, or a difference left by an earlier round
            // would be blamed on this one.
            ASSERT_EQ(image(*model, part), image(*reference, part)) << part;
            std::vector<UINT8> incoming = image(*model, part);
            for (auto const& c : rounds[r])
                if (c.part == part) incoming[c.index] = c.value;
            auto& block = model->parts[part].param8;
            auto& referenceBlock = reference->parts[part].param8;
            cma_test::RecordingUpdater<UINT8> a;
            cma_test::RecordingUpdater<UINT8> b;
            block.subscribe(&a);
            referenceBlock.subscribe(&b);
            block.setToServer(incoming.data(), ModelPartIndex_All, model.get(), false);
            // Ascending indexes give the order of updates that the whole-image store has to
            // reproduce.
            for (UINT32 i = 0; i < incoming.size(); ++i)
                referenceBlock.setToServer(&incoming[i], i, reference.get(), false);
            // The recorders are locals of this pass through the loop, so they are unsubscribed
            // before they go out of scope.
            block.unsubscribe(&a);
            referenceBlock.unsubscribe(&b);
            for (auto const& c : a.calls) whole.emplace_back(part, c.index, c.value);
            for (auto const& c : b.calls) byValue.emplace_back(part, c.index, c.value);
        }
        EXPECT_EQ(whole, byValue);
        // Guards against two empty lists passing as equal: a round with changes must produce
        // updates, and the empty round must produce none.
        EXPECT_EQ(whole.empty(), rounds[r].empty());
        EXPECT_EQ(model->getInsCount(), reference->getInsCount());
        for (UINT32 part = 0; part < 16; ++part) EXPECT_EQ(image(*model, part), image(*reference, part)) << part;
    }
    EXPECT_EQ(model->getInsCount(), 8u);
    EXPECT_EQ(insertionOn(), 8u);
    EXPECT_EQ(insertion(8), 0);
    EXPECT_EQ(insertion(11), 0);
    // TearDown stops the fixture's model only, so this one is stopped here.
    reference->stop();
}

// The model has not been initialised, so all switches are still off. One recorder listens to all
// 16 parts, and a single redundant write of 0 would show up in it.
TEST_F(MultiModel, AllOffWithEveryPartOffWritesNothing) {
    cma_test::RecordingUpdater<UINT8> recorder;
    for (UINT32 p = 0; p < 16; ++p) model->parts[p].param8.subscribe(&recorder);
    model->insertionSwitchAllOff();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(model->getInsCount(), 0u);
    for (UINT32 p = 0; p < 16; ++p) model->parts[p].param8.unsubscribe(&recorder);
}

// Shows that the switches themselves decide what is turned off, not the counter. A counter of 0
// must not cut the work short while eight switches are on, and it must end at 0 rather than wrap
// below it. A counter of 200 must not leave a remainder of 192.
TEST_F(MultiModel, AllOffEvenWhenTheCounterWasOutOfStep) {
    model->initialize(true);
    model->setInsCount(0);
    model->insertionSwitchAllOff();
    EXPECT_EQ(insertionOn(), 0u);
    EXPECT_EQ(model->getInsCount(), 0u);
    model->initialize(true);
    model->setInsCount(200);
    model->insertionSwitchAllOff();
    EXPECT_EQ(insertionOn(), 0u);
    EXPECT_EQ(model->getInsCount(), 0u);
}

TEST_F(MultiModel, NoPartsOnlyClearsTheCounter) {
    // build replaces the manager before the model, so the running model is stopped first.
    model->stop();
    build({0, 1, 2});
    EXPECT_EQ(model->parts.getElementCount(), 0u);
    // With no part to switch off, the 5 can only disappear if the counter is cleared directly.
    model->setInsCount(5);
    model->insertionSwitchAllOff();
    EXPECT_EQ(model->getInsCount(), 0u);
    model->initialize(true);
    EXPECT_EQ(model->getInsCount(), 0u);
}

// Twenty parts catch a loop fixed at 16: parts 16 to 19 must be initialised and switched off too.
TEST_F(MultiModel, LoopsFollowThePartCount) {
    model->stop();
    build({20, 1, 2});
    model->initialize(true);
    EXPECT_EQ(model->getInsCount(), 8u);
    EXPECT_EQ(insertion(19), 0);
    // Parts beyond channel 16 start with reception off.
    EXPECT_EQ(value(model->parts[19].param8, ReceiveChannel), 127);
    model->insertionSwitchAllOff();
    EXPECT_EQ(insertionOn(), 0u);
}

// The accepted values are 0 to 15 and 127, 17 in all. inc and dec move along that list, so 15
// steps to 127 and back, and inc at the end stays put. A value between entries, such as 20, leaves
// the old one in place.
TEST_F(MultiModel, ReceiveChannelTakesTableValuesOnly) {
    model->initialize(true);
    auto& block = model->parts[15].param8;
    EXPECT_EQ(value(block, ReceiveChannel), 15);
    block.inc(ReceiveChannel);
    EXPECT_EQ(value(block, ReceiveChannel), 127);
    block.inc(ReceiveChannel);
    EXPECT_EQ(value(block, ReceiveChannel), 127);
    block.dec(ReceiveChannel);
    EXPECT_EQ(value(block, ReceiveChannel), 15);
    block.set(20, ReceiveChannel, true);
    EXPECT_EQ(value(block, ReceiveChannel), 15);
    block.set(127, ReceiveChannel, true);
    EXPECT_EQ(value(block, ReceiveChannel), 127);
    auto& spec = model->parts[15].spec8;
    EXPECT_EQ(spec.sum(ReceiveChannel), 17u);
    // An index equal to the sum, here 17, means the value is not in the table; nameFromIndex
    // answers that index with an empty string.
    EXPECT_EQ(spec.indexFromValue(ReceiveChannel, 20), 17u);
    EXPECT_STREQ(spec.nameFromValue(ReceiveChannel, 255, 0, 127), "off");
    EXPECT_STREQ(spec.nameFromValue(ReceiveChannel, 255, 0, 0), "1");
    EXPECT_STREQ(spec.nameFromIndex(ReceiveChannel, 255, 0, 17), "");
}

TEST_F(MultiModel, OutputSelectStepsAndNamesByVoiceBank) {
    model->initialize(true);
    auto& part = model->parts[2];
    // 79 is the entry just before 127, so inc jumps the gap between them.
    part.param8.set(79, OutputSelect, true);
    part.param8.inc(OutputSelect);
    EXPECT_EQ(value(part.param8, OutputSelect), 127);
    part.param8.set(50, OutputSelect, true);
    EXPECT_EQ(value(part.param8, OutputSelect), 127);
    EXPECT_EQ(part.spec8.sum(OutputSelect), 26u);
    // The name of value 127 depends on the part's own bank: 63/32, 63/40 and 127/0 give "drum",
    // the other pairs "L&R". Value 8 keeps its name throughout.
    struct {
        UINT8 msb, lsb;
        char const* name;
    } const banks[] = {{63, 32, "drum"}, {63, 40, "drum"}, {127, 0, "drum"}, {63, 0, "L&R"}, {0, 0, "L&R"},
                       {63, 60, "L&R"}};
    for (auto const& b : banks) {
        part.voice.set(b.msb, 0, true);
        part.voice.set(b.lsb, 1, true);
        EXPECT_STREQ(part.spec8.nameFromValue(OutputSelect, 255, 0, 127), b.name) << int(b.msb) << "/" << int(b.lsb);
        EXPECT_STREQ(part.spec8.nameFromValue(OutputSelect, 255, 0, 8), "asL&R");
    }
}

// The two audio inputs share a spec table but not their limits: input 0 goes up to 112, input 1
// stops at 79.
TEST_F(MultiModel, AudioInputOutputSelectLimits) {
    model->initialize(true);
    auto& ad = model->audioInputParts[0].param8;
    auto& net = model->audioInputParts[1].param8;
    constexpr UINT32 Out = 6;
    ad.set(112, Out, true);
    EXPECT_EQ(value(ad, Out), 112);
    // 113 lies above the maximum, while 80 lies below it but is missing from the value table; both
    // leave 112 stored.
    for (UINT8 refused : {UINT8(113), UINT8(80)}) {
        ad.set(refused, Out, true);
        EXPECT_EQ(value(ad, Out), 112) << int(refused);
    }
    net.set(79, Out, true);
    EXPECT_EQ(value(net, Out), 79);
    net.set(112, Out, true);
    EXPECT_EQ(value(net, Out), 79);
    EXPECT_EQ(model->audioInputParts[0].spec.maximum(Out), 112);
    EXPECT_EQ(model->audioInputParts[1].spec.maximum(Out), 79);
    EXPECT_EQ(model->audioInputParts[0].spec.sum(Out), 26u);
    EXPECT_EQ(model->audioInputParts[1].spec.sum(Out), 25u);
    net.inc(Out);
    EXPECT_EQ(value(net, Out), 79);
    ad.dec(Out);
    EXPECT_EQ(value(ad, Out), 79);
    EXPECT_STREQ(model->audioInputParts[0].spec.nameFromValue(Out, 255, 0, 112), "ins L");
    // Input 1 has 25 entries, so index 25 is one past its end, though it is "ins L" for input 0.
    EXPECT_STREQ(model->audioInputParts[1].spec.nameFromIndex(Out, 255, 0, 25), "");
}

// The bank letter is the index divided by 16 and the number is the remainder plus one: 16 gives
// B01, and 127 = 7 * 16 + 15 gives H16.
TEST_F(MultiModel, ProgramNamesWithBankLetters) {
    auto& spec = model->parts[0].voiceSpec;
    struct {
        UINT32 index;
        char const* text;
    } const cases[] = {{0, "001(A01)"}, {15, "016(A16)"}, {16, "017(B01)"}, {127, "128(H16)"}};
    for (auto const& c : cases)
        EXPECT_STREQ(spec.nameFromIndex(2, 255, ModelSrv_tollan::StringFormat_WithUnit, c.index), c.text);
    EXPECT_STREQ(spec.nameFromIndex(2, 255, 0, 0), "001");
    EXPECT_STREQ(spec.nameFromIndex(2, 255, ModelSrv_tollan::StringFormat_WithUnit, 128), "");
    // The list runs well past 128 entries, so the empty name at index 128 above comes from the
    // parameter's range, not from the end of the list.
    EXPECT_STREQ(ProgramNumberStrings[299], "300");
}

// Element 0 selects the maximum for element 1: main category 5 allows 0 to 11, hence a sum of 12,
// and main category 7 allows 0 alone, hence a sum of 1.
TEST_F(MultiModel, SubCategoryFollowsTheMainCategory) {
    model->initialize(true);
    auto& block = model->common.param8;
    block.set(5, 0, true);
    block.set(11, 1, true);
    EXPECT_EQ(value(block, 1), 11);
    block.set(12, 1, true);
    EXPECT_EQ(value(block, 1), 11);
    EXPECT_EQ(model->common.spec.sum(1), 12u);
    block.set(7, 0, true);
    block.set(3, 1, true);
    EXPECT_EQ(value(block, 1), 0);
    EXPECT_EQ(model->common.spec.sum(1), 1u);
}

// The model-wide switches reach the blocks checked here, but the insertion blocks keep their own
// settings, for update and reflect alike.
TEST_F(MultiModel, EnableUpdateLeavesTheInsertionBlocks) {
    model->enableUpdate(false);
    EXPECT_FALSE(model->common.name.updateSwitch);
    EXPECT_FALSE(model->reverb.param16.updateSwitch);
    EXPECT_FALSE(model->chorus.param8.updateSwitch);
    EXPECT_FALSE(model->masterEq.param8.updateSwitch);
    EXPECT_FALSE(model->masterEffect.param16.updateSwitch);
    EXPECT_FALSE(model->parts[15].voice.updateSwitch);
    EXPECT_FALSE(model->parts[15].eq.param8.updateSwitch);
    EXPECT_FALSE(model->audioInputParts[1].param8.updateSwitch);
    EXPECT_TRUE(model->insertion.blocks[0].param16.updateSwitch);
    EXPECT_TRUE(model->insertion.blocks[1].param16.updateSwitch);
    model->enableReflect(true);
    EXPECT_TRUE(model->parts[3].param8.reflectSwitch);
    EXPECT_FALSE(model->insertion.blocks[0].param16.reflectSwitch);
}

TEST_F(MultiModel, CommonRowsOfTheTable) {
    EXPECT_STREQ(multiCommonParam8Spec[40].name, "reserved : Analog Insertion Connect Type");
    EXPECT_EQ(multiCommonParam8Spec[40].minimum, 1);
    EXPECT_EQ(multiCommonParam8Spec[40].maximum, 2);
    EXPECT_EQ(multiCommonParam8Spec[40].center, 1);
    EXPECT_EQ(multiCommonParam8Spec[40].sum, 2u);
    // The row's minimum is 1, so value 1 takes the first string of the list, not the second.
    EXPECT_STREQ(model->common.spec.nameFromValue(40, 255, 0, 1), "ins A \\ B");
    EXPECT_STREQ(model->common.spec.nameFromValue(40, 255, 0, 2), "ins B \\ A");
    EXPECT_EQ(multiCommonParam8Spec[3].center, 64);
    EXPECT_EQ(multiPartParam8Spec[12].center, 64);
    EXPECT_EQ(multiAudioInputPartParam8Spec[2].center, 64);
    EXPECT_EQ(multiPartParam8Spec[13].center, 0);
    EXPECT_STREQ(multiPartVoiceSpec[0].name, "Bank Select Msb ");
    // Entry i reads (i - 128) / 10 Hz, so 0 is -12.8, 128 is zero and 255 is +12.7.
    EXPECT_STREQ(DetuneStrings[0], "-12.8Hz");
    EXPECT_STREQ(DetuneStrings[128], "+0.0Hz");
    EXPECT_STREQ(DetuneStrings[255], "+12.7Hz");
    // String lists run parallel to the value tables: entry 16 here names the channel table's entry
    // 16, which holds 127.
    EXPECT_STREQ(ReceiveChannelStriongs[16], "off");
    EXPECT_STREQ(DrumOutputSelectStrings[25], "drum");
    EXPECT_STREQ(AudioOutputSelectStrings[25], "ins L");
}

// A plain TEST with a raw pointer, because the test has to control the deletion itself; the model
// goes before the manager, which lives to the end of the scope.
TEST(MultiModelTeardown, EmptyInsertionArray) {
    auto manager = cma_test::makeManager();
    auto* model = new MultiParameterModel(manager.get(), MultiModelSpec{1, 1, 0});
    EXPECT_EQ(model->insertion.blocks.getElementCount(), 0u);
    ASSERT_EQ(model->startAsLocalServer("", false), ModelResult_Done);
    model->initialize(true);
    model->stop();
    // Destroyed through its port base as its owner would.
    EvtSrv_tollan::EventPort* port = model;
    // Deleting through the base relies on a virtual destructor, and here it must also cope with an
    // insertion array of no elements.
    delete port;
}

} // namespace
