// The system model: its tree and memory image for the editor's counts, the
// initialisation order and values, the list-driven channels and output selects,
// naming with unit, the update switch groups, the master EQ correction and a
// memory-image round trip between two served models.
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/tests/ServedModelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace CMA_tollan;
using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;
using ModelSrv_tollan::StringFormat_Void;
using ModelSrv_tollan::StringFormat_WithUnit;

namespace {

// The last three fields ask for 2 input parts, 8 micro tunings and 3 quick setups. The offsets in
// the memory image test are worked out from these counts, so changing them here moves every block
// after the system block.
constexpr SystemModelSpec EditorSpec{0, 2, 8, 3};
// This index and the next one address the system block's 8-bit parameters.
constexpr UINT32 SystemReceiveChannel = 4;
constexpr UINT32 TransmitChannel = 5;
// Despite its name, this indexes the 8-bit block of an audio input part, not the system block.
constexpr UINT32 SystemOutputSelect = 6;

using cma_test::childNames;
using cma_test::expectEveryValueNamed;

// Appends "tag:index" for every update of the block it watches.
template <class T> class LogUpdater : public ModelSrv_tollan::ModelUpdater<T> {
public:
    // The log is held by reference, so no update may reach this object once the log has been
    // destroyed.
    LogUpdater(std::vector<std::string>& log, std::string tag) : log_(log), tag_(std::move(tag)) {}
    // Only the index is recorded, so the log proves order and number of updates; values have to be
    // read from the model.
    void update(ModelSrv_tollan::ModelPart*, T const&, UINT32 index) override {
        log_.push_back(tag_ + ":" + std::to_string(index));
    }
    // Name leaves report through this overload. The entry carries no index, so it cannot be
    // confused with a value's entry under the same tag.
    void update(ModelSrv_tollan::ModelPart*, char const*, UINT32) override { log_.push_back(tag_ + ":name"); }

private:
    std::vector<std::string>& log_;
    std::string tag_;
};

// Each test gets a started model that has not been initialised. Tests call initialize themselves,
// which lets them subscribe updaters first and see the very first writes.
class SystemModel : public cma_test::ServedModelTest<SystemParameterModel> {
protected:
    // A failed start is a fatal failure, after which GoogleTest does not run the test body, so the
    // tests can use the model without checking it.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startModel(EditorSpec)); }

    using ServedModelTest::image;
    // An overload declared here hides the base's image(root); the using-declaration above keeps
    // both callable. The round trip needs the base version for its second model.
    std::vector<UINT8> image() { return image(*model); }

    // As a member of the derived fixture, the log is destroyed before the base's model, which
    // holds the subscribed updaters. TearDown stops the model before either goes.
    std::vector<std::string> log;
};

TEST_F(SystemModel, TreeForTheEditorsCounts) {
    // This order is also the order of the blocks in the memory image and of the writes in
    // initialize, so moving a child changes both.
    EXPECT_EQ(childNames(*model), (std::vector<std::string>{"system", "audioInputParts", "master",
                                                            "microTunings", "sequencer", "quickSetups"}));
    EXPECT_EQ(model->getAudioInputPartSum(), 2u);
    EXPECT_EQ(model->getMicroTuningSum(), 8u);
    EXPECT_EQ(model->getQuickSetupSum(), 3u);
    // The counts the model reports and the children really present in its tree are checked
    // separately, because they have to agree.
    EXPECT_EQ(model->audioInputParts.getChildSum(), 2u);
    EXPECT_EQ(model->microTunings.getChildSum(), 8u);
    EXPECT_EQ(model->quickSetups.getChildSum(), 3u);
    EXPECT_EQ(childNames(model->system), (std::vector<std::string>{"param8", "param16"}));
    EXPECT_EQ(childNames(model->master), (std::vector<std::string>{"eq", "effect"}));
    EXPECT_EQ(childNames(model->microTunings[7]), (std::vector<std::string>{"name", "param8"}));
    EXPECT_EQ(childNames(model->quickSetups[2]), (std::vector<std::string>{"name", "param8"}));
    // These are element counts, not bytes: the single 16-bit parameter takes two bytes in the
    // image.
    EXPECT_EQ(model->system.param8.getElementSum(), 48u);
    EXPECT_EQ(model->system.param16.getElementSum(), 1u);
    EXPECT_EQ(model->audioInputParts[1].param8.getElementSum(), 7u);
    EXPECT_EQ(model->master.eq.param8.getElementSum(), 18u);
    EXPECT_EQ(model->master.effect.param8.getElementSum(), 1u);
    EXPECT_EQ(model->microTunings[0].param8.getElementSum(), 12u);
    // Sizes of a single name leaf come without padding: 21 and 9 bytes here, but 24 and 12 in the
    // full image, where the next block starts on a multiple of four.
    EXPECT_EQ(model->microTunings[0].name.getMemorySize(ModelPartIndex_All), 21u);
    EXPECT_EQ(model->quickSetups[0].name.getMemorySize(ModelPartIndex_All), 9u);
    EXPECT_EQ(model->microTunings[5].getId(), 5u);
    EXPECT_TRUE(model->master.eq.param8.isCorrectType());
}

TEST_F(SystemModel, MemoryImageAfterInitialize) {
    model->initialize(true);
    std::vector<UINT8> bytes = image();
    // The effect's size is asked from the model, so the offsets after it follow when its blocks
    // grow; the other sizes are fixed numbers.
    UINT32 const effect = model->master.effect.getMemorySize(ModelPartIndex_All);
    // system 48 + 2 (padded 4), 2 parts of 7 (8), EQ 18 (20) + effect, 8 tunings of
    // 21 (24) + 12, sequencer 2 (4), 3 setups of 9 (12) + 4.
    UINT32 const master = 68;
    // The system block ends at 52 and two input parts of 8 bytes bring the master to 68. Its EQ
    // takes 20 bytes, then the effect, and the first tuning follows.
    UINT32 const tunings = master + 20 + effect;
    UINT32 const sequencer = tunings + 8 * 36;
    UINT32 const setups = sequencer + 4;
    // Without the effect this is 68 + 20 + 8 * 36 + 4 + 3 * 16 = 428 bytes. Checking it first also
    // keeps the fixed offsets below inside the vector.
    ASSERT_EQ(bytes.size(), setups + 3 * 16);

    EXPECT_EQ(bytes[0], 127); // Master Volume
    EXPECT_EQ(bytes[1], 64);  // Master Note Shift
    EXPECT_EQ(bytes[43], 16); // Device Number
    EXPECT_EQ(bytes[47], 0);
    UINT16 tune = 0;
    // Copying the two bytes avoids reading a UINT16 through a pointer into a byte buffer; the
    // image holds it in the machine's own byte order.
    std::memcpy(&tune, &bytes[48], 2);
    EXPECT_EQ(tune, 1024);
    // Each slice takes 7 of the 8 bytes, leaving the padding byte out of the comparison.
    for (UINT32 part = 0; part < 2; ++part)
        EXPECT_EQ(std::vector<UINT8>(bytes.begin() + 52 + part * 8, bytes.begin() + 59 + part * 8),
                  (std::vector<UINT8>{3, 100, 64, 0, 0, 127, 0}));
    EXPECT_EQ(std::vector<UINT8>(bytes.begin() + master, bytes.begin() + master + 18),
              (std::vector<UINT8>{64, 12, 7, 0, 64, 20, 7, 1, 64, 28, 7, 64, 44, 7, 64, 52, 7, 0}));
    for (UINT32 t = 0; t < 8; ++t) {
        char const* name = reinterpret_cast<char const*>(&bytes[tunings + t * 36]);
        EXPECT_EQ(std::string(name), "Init Tuning " + std::to_string(t + 1));
        // "Init Tuning " has 12 characters and the number one digit, so the text ends at byte 13
        // and the rest of the 21 must be zero. With ten or more tunings the text would be longer
        // and this start would no longer fit.
        for (UINT32 b = 13; b < 21; ++b)
            EXPECT_EQ(bytes[tunings + t * 36 + b], 0u);
        // The values start at 24, after the padded name. 128 is the value named "+0", so a fresh
        // tuning leaves all twelve notes unchanged.
        for (UINT32 n = 0; n < 12; ++n)
            EXPECT_EQ(bytes[tunings + t * 36 + 24 + n], 128);
    }
    EXPECT_EQ(bytes[sequencer], 2);
    EXPECT_EQ(bytes[sequencer + 1], 1);
    // Each setup starts with its own values, so one shared row of initial values would not be
    // enough here.
    std::vector<std::vector<UINT8>> const setupValues = {{0, 2, 0, 0}, {1, 2, 0, 1}, {1, 0, 1, 0}};
    for (UINT32 s = 0; s < 3; ++s) {
        // Eight spaces and the terminator fill the 9-byte name; the values start at 12, after the
        // padding.
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(&bytes[setups + s * 16])), "        ");
        EXPECT_EQ(
            std::vector<UINT8>(bytes.begin() + setups + s * 16 + 12, bytes.begin() + setups + s * 16 + 16),
            setupValues[s]);
    }
}

TEST_F(SystemModel, InitializeWritesInTreeOrder) {
    // Subscribing has to come before initialize, or its writes would go unrecorded. Of the tunings
    // and setups only some are watched, among them the first and last, which is enough to show
    // where each array falls in the order.
    model->system.param8.subscribe(std::make_unique<LogUpdater<UINT8>>(log, "system8"));
    model->system.param16.subscribe(std::make_unique<LogUpdater<UINT16>>(log, "system16"));
    model->audioInputParts[0].param8.subscribe(std::make_unique<LogUpdater<UINT8>>(log, "input0"));
    model->audioInputParts[1].param8.subscribe(std::make_unique<LogUpdater<UINT8>>(log, "input1"));
    model->master.eq.param8.subscribe(std::make_unique<LogUpdater<UINT8>>(log, "eq"));
    model->master.effect.param8.subscribe(std::make_unique<LogUpdater<UINT8>>(log, "effect8"));
    model->master.effect.param16.subscribe(std::make_unique<LogUpdater<UINT16>>(log, "effect16"));
    model->microTunings[0].name.subscribe(std::make_unique<LogUpdater<char*>>(log, "tuning0"));
    model->microTunings[0].param8.subscribe(std::make_unique<LogUpdater<UINT8>>(log, "tuning0"));
    model->microTunings[7].param8.subscribe(std::make_unique<LogUpdater<UINT8>>(log, "tuning7"));
    model->sequencer.param8.subscribe(std::make_unique<LogUpdater<UINT8>>(log, "sequencer"));
    model->quickSetups[0].name.subscribe(std::make_unique<LogUpdater<char*>>(log, "setup0"));
    model->quickSetups[2].param8.subscribe(std::make_unique<LogUpdater<UINT8>>(log, "setup2"));

    model->initialize(true); // forced: every value is announced

    auto tagOf = [](std::string const& entry) { return entry.substr(0, entry.find(':')); };
    // Runs of entries with the same tag are folded into one. A block written in two separate
    // passes would appear twice and fail the comparison.
    std::vector<std::string> tags;
    for (auto const& e : log)
        if (tags.empty() || tags.back() != tagOf(e)) tags.push_back(tagOf(e));
    EXPECT_EQ(tags,
              (std::vector<std::string>{"system8", "system16", "input0", "input1", "eq", "effect8",
                                        "effect16", "tuning0", "tuning7", "sequencer", "setup0", "setup2"}));
    std::vector<std::string> system8;
    for (auto const& e : log)
        if (tagOf(e) == "system8") system8.push_back(e);
    // Together with the loop below, this shows that each system parameter is written exactly once
    // and in index order.
    ASSERT_EQ(system8.size(), 48u);
    for (UINT32 i = 0; i < 48; ++i)
        EXPECT_EQ(system8[i], "system8:" + std::to_string(i));
    // The name comes before the values.
    auto first = std::find(log.begin(), log.end(), "tuning0:name");
    // Name and values of this tuning share one tag, so the folded list above cannot show their
    // order; the positions in the full log can.
    auto value0 = std::find(log.begin(), log.end(), "tuning0:0");
    EXPECT_LT(first, value0);
    // The effect's type is its first write in the effect block.
    auto effect = std::find_if(log.begin(), log.end(), [&](auto const& e) { return tagOf(e) == "effect16"; });
    // Has to be fatal, since the next line dereferences the iterator.
    ASSERT_NE(effect, log.end());
    EXPECT_EQ(*effect, "effect16:2");
}

TEST_F(SystemModel, ChannelsComeFromTheirValueTables) {
    auto& spec = model->system.spec8;
    // For these two parameters the sum is the length of a value table: 0..16 and 127 make 18,
    // 0..15 and 127 make 17. Parameter 0 has no such table and answers its row's 128.
    EXPECT_EQ(spec.sum(SystemReceiveChannel), 18u);
    EXPECT_EQ(spec.sum(TransmitChannel), 17u);
    EXPECT_EQ(spec.sum(0), 128u);
    for (UINT32 i = 0; i < 17; ++i)
        EXPECT_EQ(spec.valueFromIndex(SystemReceiveChannel, i), i);
    // Up to 16 the index equals the value; the last entry jumps to 127, so adding the index to a
    // minimum would give a wrong value here.
    EXPECT_EQ(spec.valueFromIndex(SystemReceiveChannel, 17), 127);
    EXPECT_EQ(spec.valueFromIndex(TransmitChannel, 16), 127);
    EXPECT_EQ(spec.valueFromIndex(TransmitChannel, 15), 15);
    EXPECT_EQ(spec.indexFromValue(SystemReceiveChannel, 127), 17u);
    // The last valid index is 16, so a result equal to the sum means that the value was not found.
    EXPECT_EQ(spec.indexFromValue(TransmitChannel, 16), 17u); // not in the table: its length
    EXPECT_STREQ(spec.nameFromValue(SystemReceiveChannel, 255, StringFormat_Void, 16), "omni");
    // The name is looked up by table index: value 127 is entry 17, and that is the position read
    // in the name list, not position 127.
    EXPECT_STREQ(spec.nameFromValue(SystemReceiveChannel, 255, StringFormat_Void, 127), "off");
    EXPECT_STREQ(spec.nameFromValue(SystemReceiveChannel, 255, StringFormat_Void, 0), "1");
    EXPECT_STREQ(spec.nameFromValue(TransmitChannel, 255, StringFormat_Void, 127), "off");
    EXPECT_STREQ(spec.nameFromValue(TransmitChannel, 255, StringFormat_Void, 15), "16");
    // A position beyond the list has no name rather than a read past it.
    EXPECT_STREQ(spec.nameFromIndex(SystemReceiveChannel, 255, StringFormat_Void, 100), "");
    UINT32 index = 0;
    EXPECT_TRUE(spec.indexFromName(SystemReceiveChannel, 255, StringFormat_Void, "omni", &index));
    EXPECT_EQ(index, 16u);
}

TEST_F(SystemModel, ChannelsStepAndCorrectByTable) {
    auto& block = model->system.param8;
    model->initialize(false);
    // Steps move through the table entries, not through the numbers: from 16 the next receive
    // channel is 127, and going down from 127 returns to 16. At either end the value stays put.
    struct Step {
        UINT32 idx;
        UINT8 from;
        bool up;
        UINT8 to;
    } const steps[] = {{SystemReceiveChannel, 16, true, 127},   {SystemReceiveChannel, 127, false, 16},
                       {SystemReceiveChannel, 127, true, 127},  {SystemReceiveChannel, 0, false, 0},
                       {TransmitChannel, 15, true, 127},  {TransmitChannel, 127, false, 15},
                       {TransmitChannel, 127, true, 127}, {0, 127, true, 127}};
    for (auto const& s : steps) {
        ASSERT_EQ(block.set(s.from, s.idx, false), ModelResult_Done);
        // set also answers Done for a value it refuses, so the start value is read back before
        // stepping from it.
        ASSERT_EQ(value(block, s.idx), s.from);
        if (s.up)
            block.inc(s.idx);
        else
            block.dec(s.idx);
        EXPECT_EQ(value(block, s.idx), s.to) << s.idx << " from " << int(s.from);
    }

    auto& spec = model->system.spec8;
    UINT8 v = 16;
    // 16 lies between two valid transmit channels but is not in the table. Table-driven parameters
    // reject such a value and leave it as it was, where an ordinary one would be clamped and
    // accepted.
    EXPECT_FALSE(spec.correct(block, TransmitChannel, v));
    EXPECT_EQ(v, 16);
    v = 200;
    EXPECT_FALSE(spec.correct(block, TransmitChannel, v));
    EXPECT_EQ(v, 200);
    v = 127;
    EXPECT_TRUE(spec.correct(block, TransmitChannel, v));
    // 17 is the first value in the gap between 16 and 127 of the receive table.
    v = 17;
    EXPECT_FALSE(spec.correct(block, SystemReceiveChannel, v));
    v = 200; // an ordinary parameter is clamped
    EXPECT_TRUE(spec.correct(block, 0, v));
    EXPECT_EQ(v, 127);

    // A refused value leaves the stored one.
    block.set(3, TransmitChannel, false);
    // The result does not reveal the refusal; only reading the value back does.
    EXPECT_EQ(block.set(16, TransmitChannel, false), ModelResult_Done);
    EXPECT_EQ(value(block, TransmitChannel), 3);
    // The 0 expected next was left by the last receive channel step in the loop above, so adding
    // another such step would change it.
    block.set(100, SystemReceiveChannel, false);
    EXPECT_EQ(value(block, SystemReceiveChannel), 0);
}

TEST_F(SystemModel, OutputSelectFollowsTheInputPart) {
    auto& ad = model->audioInputParts[0].spec;
    auto& vnet = model->audioInputParts[1].spec;
    // The table holds 0, 8..15, 64..79 and 112, which is 1 + 8 + 16 + 1 = 26 entries. The second
    // part's table lacks 112, hence 25 entries and a maximum of 79.
    EXPECT_EQ(ad.sum(SystemOutputSelect), 26u);
    EXPECT_EQ(ad.maximum(SystemOutputSelect), 112);
    EXPECT_EQ(vnet.sum(SystemOutputSelect), 25u);
    EXPECT_EQ(vnet.maximum(SystemOutputSelect), 79);
    EXPECT_EQ(ad.sum(1), 128u);
    EXPECT_STREQ(ad.nameFromValue(SystemOutputSelect, 255, StringFormat_Void, 112), "ins L");
    EXPECT_STREQ(ad.nameFromValue(SystemOutputSelect, 255, StringFormat_Void, 64), "asL");
    EXPECT_STREQ(vnet.nameFromValue(SystemOutputSelect, 255, StringFormat_Void, 64), "asL");
    EXPECT_STREQ(vnet.nameFromValue(SystemOutputSelect, 255, StringFormat_Void, 8), "asL&R");
    EXPECT_STREQ(vnet.nameFromValue(SystemOutputSelect, 255, StringFormat_Void, 9), "m1&2");

    model->initialize(false);
    auto& block1 = model->audioInputParts[1].param8;
    std::vector<UINT8> seen{value(block1, SystemOutputSelect)};
    // 24 steps lead from the first of the 25 entries to the last; the other six show that the
    // value then stays at 79.
    for (int i = 0; i < 30; ++i) {
        block1.inc(SystemOutputSelect);
        seen.push_back(value(block1, SystemOutputSelect));
    }
    // Built from the three runs of the table, so the gaps from 0 to 8 and from 15 to 64 have to be
    // crossed in one step each.
    std::vector<UINT8> expected{0};
    for (UINT8 v = 8; v <= 15; ++v)
        expected.push_back(v);
    for (UINT8 v = 64; v <= 79; ++v)
        expected.push_back(v);
    while (expected.size() < seen.size())
        expected.push_back(79);
    EXPECT_EQ(seen, expected);
    // 112 is valid for the first part only. This part refuses it and keeps the 79 reached by
    // stepping.
    block1.set(112, SystemOutputSelect, false);
    EXPECT_EQ(value(block1, SystemOutputSelect), 79);

    auto& block0 = model->audioInputParts[0].param8;
    // 79 is the entry just before 112, so one step up and one down cross the last gap in both
    // directions.
    block0.set(79, SystemOutputSelect, false);
    block0.inc(SystemOutputSelect);
    EXPECT_EQ(value(block0, SystemOutputSelect), 112);
    block0.dec(SystemOutputSelect);
    EXPECT_EQ(value(block0, SystemOutputSelect), 79);
    block0.set(100, SystemOutputSelect, false); // not in the table
    EXPECT_EQ(value(block0, SystemOutputSelect), 79);
}

TEST_F(SystemModel, PanAndMasterNoteShiftNames) {
    auto& spec = model->system.spec8;
    // The name is the distance from 64: 40 gives -24 and 88 gives +24.
    EXPECT_STREQ(spec.nameFromValue(1, 255, StringFormat_WithUnit, 64), "+0semi");
    EXPECT_STREQ(spec.nameFromValue(1, 255, StringFormat_WithUnit, 40), "-24semi");
    EXPECT_STREQ(spec.nameFromValue(1, 255, StringFormat_WithUnit, 88), "+24semi");
    // The unit is part of the strings in this list, so the plain format shows it as well.
    EXPECT_STREQ(spec.nameFromValue(1, 255, StringFormat_Void, 64), "+0semi");
    EXPECT_STREQ(spec.nameFromValue(2, 255, StringFormat_Void, 1), "reset");
    EXPECT_STREQ(spec.nameFromValue(27, 255, StringFormat_Void, 0), "off");
    EXPECT_STREQ(spec.nameFromValue(27, 255, StringFormat_Void, 85), "85");
    EXPECT_STREQ(spec.nameFromValue(43, 255, StringFormat_Void, 16), "all");
    EXPECT_STREQ(spec.nameFromValue(46, 255, StringFormat_Void, 7), "8");
    EXPECT_STREQ(spec.nameFromValue(44, 255, StringFormat_Void, 3), "Digital Performer");
    EXPECT_FALSE(spec.isNeedConvertName(0));
    auto& input = model->audioInputParts[0].spec;
    EXPECT_STREQ(input.nameFromValue(2, 255, StringFormat_Void, 1), "L63");
    EXPECT_STREQ(input.nameFromValue(2, 255, StringFormat_Void, 64), "C");
    EXPECT_STREQ(input.nameFromValue(2, 255, StringFormat_Void, 127), "R63");
    EXPECT_EQ(input.center(2), 64);
    auto& tuning = model->microTunings[0].spec;
    EXPECT_STREQ(tuning.parameterName(1, 255), "C#");
    EXPECT_STREQ(tuning.nameFromValue(0, 255, StringFormat_Void, 128), "+0");
    // The offset is the distance from 128: 128 - 99 = 29 at the low end and 128 + 99 = 227 at the
    // high end.
    EXPECT_STREQ(tuning.nameFromValue(0, 255, StringFormat_Void, 29), "-99");
    EXPECT_STREQ(tuning.nameFromValue(0, 255, StringFormat_Void, 227), "+99");
    auto& eq = model->master.eq.spec;
    // Minimum and maximum are both 1, so this shape is fixed. Its only name is read at list
    // position 1, not 0.
    EXPECT_EQ(eq.minimum(7), 1);
    EXPECT_EQ(eq.maximum(7), 1);
    EXPECT_STREQ(eq.nameFromValue(7, 255, StringFormat_Void, 1), "peak");
}

TEST_F(SystemModel, UpdateSwitchGroups) {
    model->initialize(false);
    auto& system8 = model->system.param8;
    auto& input = model->audioInputParts[0].param8;
    auto& eq = model->master.eq.param8;

    // Closes the input parts, the EQ and the effect's blocks while the system block goes on
    // accepting, which the writes below tell apart.
    model->enableUpdateForVoiceMode(false);
    system8.set(50, 0, false);
    input.set(50, 1, false);
    eq.set(60, 0, false);
    EXPECT_EQ(value(system8, 0), 50);
    EXPECT_EQ(value(input, 1), 100);
    EXPECT_EQ(value(eq, 0), 64);
    UINT8 const effectSwitch = value(model->master.effect.param8, 0);
    // Writes the opposite of the stored switch, so an accepted write could not pass for a refused
    // one.
    model->master.effect.param8.set(effectSwitch ? 0 : 1, 0, false);
    EXPECT_EQ(value(model->master.effect.param8, 0), effectSwitch);
    UINT16 const preset = value(model->master.effect.param16, 4);
    model->master.effect.param16.set(static_cast<UINT16>(preset + 1), 4, false);
    EXPECT_EQ(value(model->master.effect.param16, 4), preset);
    EXPECT_FALSE(model->master.effect.param16.updateSwitch);

    // The general switch also closes the system block, the tunings, the setups and the sequencer.
    // The 50 read back below is the last value accepted before it.
    model->enableUpdate(false);
    system8.set(51, 0, false);
    model->microTunings[3].param8.set(100, 0, false);
    model->quickSetups[1].param8.set(0, 0, false);
    model->sequencer.param8.set(0, 0, false);
    EXPECT_EQ(value(system8, 0), 50);
    EXPECT_EQ(value(model->microTunings[3].param8, 0), 128);
    EXPECT_EQ(value(model->quickSetups[1].param8, 0), 1);
    EXPECT_EQ(value(model->sequencer.param8, 0), 2);
    // Name leaves keep accepting.
    char name[21] = "Mine";
    model->microTunings[3].name.setToServer(name, ModelPartIndex_All, model.get(), false);
    EXPECT_STREQ(static_cast<char const*>(model->microTunings[3].name.getMemory(ModelPartIndex_All)), "Mine");

    // Opens the input part too, although the voice mode switch had closed it, so one call undoes
    // both.
    model->enableUpdate(true);
    system8.set(52, 0, false);
    input.set(52, 1, false);
    EXPECT_EQ(value(system8, 0), 52);
    EXPECT_EQ(value(input, 1), 52);
}

TEST_F(SystemModel, MicroTuningNameLeafSwitches) {
    model->initialize(false);
    auto& name = model->microTunings[1].name;
    // The buffer has the leaf's full 21 bytes, because deserialize takes that many however short
    // the text is.
    char image[21] = "Other";
    name.updateSwitch = false;
    // A closed leaf still reports its full size, so a caller walking through an image stays
    // aligned with the leaves that follow.
    EXPECT_EQ(name.deserialize(static_cast<void const*>(image), ModelPartIndex_All, model.get(), false), 21u);
    EXPECT_STREQ(static_cast<char const*>(name.getMemory(ModelPartIndex_All)), "Init Tuning 2");
    name.updateSwitch = true;
    auto recorder = std::make_unique<LogUpdater<char*>>(log, "name");
    name.subscribe(std::move(recorder));
    // In this state the updater is told of the new name but the stored one does not change. The
    // single log entry below comes from this call.
    name.reflectSwitch = true;
    name.deserialize(static_cast<void const*>(image), ModelPartIndex_All, model.get(), false);
    EXPECT_STREQ(static_cast<char const*>(name.getMemory(ModelPartIndex_All)), "Init Tuning 2");
    EXPECT_EQ(log, (std::vector<std::string>{"name:name"}));
    name.reflectSwitch = false;
    name.deserialize(static_cast<void const*>(image), ModelPartIndex_All, model.get(), false);
    // With updates open and reflection off, the same call finally stores the name.
    EXPECT_STREQ(static_cast<char const*>(name.getMemory(ModelPartIndex_All)), "Other");
}

TEST_F(SystemModel, MasterEqLowFrequencyOfAPeakingLowBand) {
    model->initialize(false);
    auto& eq = model->master.eq.param8;
    eq.set(9, 1, false);
    EXPECT_EQ(value(eq, 1), 9); // shelving: any frequency of the range
    // The lower limit of the frequency depends on the shape already stored, so the shape has to be
    // written before the frequencies it should limit.
    eq.set(1, 3, false);        // Low Shape: peak
    eq.set(9, 1, false);
    // A frequency that is too low is raised to 10 and stored, not refused as an unknown channel
    // is; 11 passes unchanged.
    EXPECT_EQ(value(eq, 1), 10);
    eq.set(4, 1, false);
    EXPECT_EQ(value(eq, 1), 10);
    eq.set(11, 1, false);
    EXPECT_EQ(value(eq, 1), 11);
}

TEST_F(SystemModel, MemoryImageRoundTripsIntoAnotherServedModel) {
    model->initialize(false);
    // The values written here differ from the initial ones, so a copy holding only initial values
    // would fail. Each is also valid for its parameter, such as 70 within 64..79, since a refused
    // write would change nothing.
    model->system.param8.set(100, 0, false);
    model->system.param8.set(127, SystemReceiveChannel, false);
    model->audioInputParts[1].param8.set(70, SystemOutputSelect, false);
    char name[21] = "Stretched";
    model->microTunings[2].name.setToServer(name, ModelPartIndex_All, model.get(), false);
    model->quickSetups[2].param8.set(2, 1, false);
    std::vector<UINT8> original = image();

    auto otherManager = cma_test::makeManager();
    // Declared after its manager, so it is destroyed before it. It is never initialised: its
    // contents have to come from the image, and it needs the same counts for the sizes to match.
    SystemParameterModel copy(otherManager.get(), EditorSpec);
    ASSERT_EQ(copy.startAsLocalServer(SystemParameterModel::ModelName, false), ModelResult_Done);
    EXPECT_EQ(copy.getMemorySize(ModelPartIndex_All), original.size());
    copy.setMemoryImage(original.data(), static_cast<UINT32>(original.size()), false, ModelPartIndex_All);
    std::vector<UINT8> copied = image(copy);
    EXPECT_EQ(copied, original);
    UINT8 v = 0;
    copy.system.param8.get(v, SystemReceiveChannel, false);
    EXPECT_EQ(v, 127);
    // TearDown stops only the fixture's own model, so this one has to be stopped here.
    copy.stop();
}

TEST(SystemModelSpecs, ConverterCountsAndTables) {
    auto manager = cma_test::makeManager();
    // Other counts than the fixture's, so this test starts and stops a model of its own.
    SystemParameterModel model(manager.get(), SystemModelSpec{1, 1, 1, 3});
    ASSERT_EQ(model.startAsLocalServer("", false), ModelResult_Done);
    model.initialize(true);
    EXPECT_EQ(model.getAudioInputPartSum(), 1u);
    EXPECT_STREQ(static_cast<char const*>(model.microTunings[0].name.getMemory(ModelPartIndex_All)),
                 "Init Tuning 1");
    model.stop();

    EXPECT_EQ(sizeofSystemBasicReceiveChannelValueTable, 18);
    EXPECT_EQ(systemBasicReceiveChannelValueTable[16], 16);
    EXPECT_EQ(systemBasicReceiveChannelValueTable[17], 127);
    EXPECT_EQ(sizeofSystemKeyboardTransmitChannelValueTable, 17);
    EXPECT_EQ(systemKeyboardTransmitChannelValueTable[16], 127);
    EXPECT_EQ(sizeofSystemADPartOutputSelectValueTable, 26);
    EXPECT_EQ(systemADPartOutputSelectValueTable[25], 112);
    // Entry 0 is 0 and entries 1 to 8 are 8..15, so 64 comes at position 9.
    EXPECT_EQ(systemADPartOutputSelectValueTable[9], 64);
    EXPECT_EQ(sizeofSystemVNetPartOutputSelectValueTable, 25);
    EXPECT_EQ(systemVNetPartOutputSelectValueTable[24], 79);
    EXPECT_STREQ(systemParam8Spec[47].name, "IEEE 1394 Function");
    EXPECT_EQ(systemParam8Spec[22].initial, 2);
    EXPECT_EQ(systemParam16Spec[0].center, 1024);
    EXPECT_EQ(systemMicroTuningParam8Spec[11].sum, 199u);
    // Keeps the raw rows consistent: the initial value lies in the range and the sum counts both
    // ends, as in 127 - 0 + 1 = 128. Widening to 32 bits first keeps the arithmetic out of the
    // narrow type.
    for (auto const& row : systemParam8Spec) {
        EXPECT_LE(row.initial, row.maximum) << row.name;
        EXPECT_GE(row.initial, row.minimum) << row.name;
        EXPECT_EQ(row.sum, static_cast<UINT32>(row.maximum) - row.minimum + 1) << row.name;
    }
    // The list runs from -64 to +63 over positions 0 to 127, which puts "+0semi" at 64.
    EXPECT_STREQ(SemitonesStrings[0], "-64semi");
    EXPECT_STREQ(SemitonesStrings[127], "+63semi");
    EXPECT_STREQ(KnobDisplayTimeStrings[7], "keep");
    EXPECT_STREQ(vNetAudioSetupStrings[2], "with PC (DirectMonitor)");
    EXPECT_STREQ(ArpMidiOutSwitchStrings[1], "all on");
}

TEST_F(SystemModel, EveryNamedValueHasAName) {
    // A fatal failure in the helper ends only that call, so the remaining blocks are still
    // checked. Both input parts are listed because their output selects use different tables.
    expectEveryValueNamed(model->system.spec8, "system");
    expectEveryValueNamed(model->audioInputParts[0].spec, "input 0");
    expectEveryValueNamed(model->audioInputParts[1].spec, "input 1");
    expectEveryValueNamed(model->master.eq.spec, "eq");
    expectEveryValueNamed(model->microTunings[0].spec, "tuning");
    expectEveryValueNamed(model->sequencer.spec, "sequencer");
    expectEveryValueNamed(model->quickSetups[0].spec, "setup");
}

} // namespace
