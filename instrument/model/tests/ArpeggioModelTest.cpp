// The arpeggio model: its tree (16-bit block before the 8-bit one in a part), the
// limit of four parts switched on with its counter, the edit flag, the three
// initialisation flags with the drum part's assign types, the value names, and a
// memory-image round trip between two served models.
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/tests/ServedModelTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace CMA_tollan;
using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;
using ModelSrv_tollan::StringFormat_Void;

namespace {

constexpr UINT32 Switch = ArpeggioParameterModel::Index_PartSwitch;
constexpr UINT32 Counter = ArpeggioParameterModel::Index_FlagCounter;
constexpr UINT32 Reflect = ArpeggioParameterModel::Index_FlagReflect;

using cma_test::childNames;
using cma_test::expectEveryValueNamed;

class ArpeggioModel : public cma_test::ServedModelTest<ArpeggioParameterModel> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startModel());
        model->initialize(false, false, true);
    }

    UINT8 counter() { return value(model->commonFlag.param8, Counter); }
    UINT8 partSwitch(UINT32 part) { return value(model->parts[part].param8, Switch); }
    void setSwitch(UINT32 part, UINT8 v) { model->parts[part].param8.set(v, Switch, false); }
    UINT8 editFlag() {
        UINT8 v = 0;
        model->editFlag.get(v, false);
        return v;
    }
};

TEST_F(ArpeggioModel, Tree) {
    EXPECT_EQ(childNames(*model),
              (std::vector<std::string>{"common", "parts", "commonFlag", "partsFlag", "editFlag"}));
    EXPECT_EQ(childNames(model->common), (std::vector<std::string>{"param8", "param16"}));
    EXPECT_EQ(childNames(model->parts[3]), (std::vector<std::string>{"param16", "param8"}));
    EXPECT_EQ(model->parts.getChildSum(), 16u);
    EXPECT_EQ(model->partsFlag.getChildSum(), 16u);
    EXPECT_EQ(model->parts[15].getId(), 15u);
    EXPECT_EQ(model->parts[0].param8.getElementSum(), 36u);
    EXPECT_EQ(model->parts[0].param16.getElementSum(), 5u);
    EXPECT_EQ(model->common.param8.getElementSum(), 7u);
    EXPECT_EQ(model->commonFlag.param8.getElementSum(), 2u);
    EXPECT_EQ(model->partsFlag[0].param8.getElementSum(), 2u);
    // Inside a part the 16-bit block comes first in the image: 5 x 2 bytes (padded
    // to 12), then the 36 bytes of the 8-bit block.
    EXPECT_EQ(model->parts[0].getMemorySize(ModelPartIndex_All), 12u + 36u);
    auto* base = static_cast<UINT8*>(model->parts[0].getMemory(ModelPartIndex_All));
    EXPECT_EQ(static_cast<UINT8*>(model->parts[0].param16.getMemory(ModelPartIndex_All)), base);
    EXPECT_EQ(static_cast<UINT8*>(model->parts[0].param8.getMemory(ModelPartIndex_All)), base + 12);
    // common 7 (8) + 2 (4), parts 16 x 48, flags 4, part flags 16 x 4, edit flag 4.
    EXPECT_EQ(model->getMemorySize(ModelPartIndex_All), 12u + 16u * 48u + 4u + 16u * 4u + 4u);
}

TEST_F(ArpeggioModel, AtMostFourPartsSwitchedOn) {
    for (UINT32 p = 0; p < 4; ++p)
        setSwitch(p, 1);
    EXPECT_EQ(counter(), 4);
    setSwitch(4, 1);
    EXPECT_EQ(partSwitch(4), 0);
    EXPECT_EQ(counter(), 4);
    setSwitch(2, 0);
    EXPECT_EQ(partSwitch(2), 0);
    EXPECT_EQ(counter(), 3);
    setSwitch(4, 1);
    EXPECT_EQ(partSwitch(4), 1);
    EXPECT_EQ(counter(), 4);
    // The value it already has changes nothing.
    setSwitch(4, 1);
    setSwitch(5, 0);
    EXPECT_EQ(counter(), 4);
    // A value above 1 is clamped to "on" first, and refused like any fifth part.
    setSwitch(6, 200);
    EXPECT_EQ(partSwitch(6), 0);
    EXPECT_EQ(counter(), 4);
}

TEST_F(ArpeggioModel, CounterBeyondItsRangeIsRepaired) {
    UINT8 seven = 7;
    model->commonFlag.param8.setToServer(&seven, Counter, model.get(), false);
    EXPECT_EQ(counter(), 4); // a plain store is clamped into 0..4
    // A counter loaded beyond its range (the block's correction bypassed) is
    // restarted by the next switching on.
    *static_cast<UINT8*>(model->commonFlag.param8.getMemory(Counter)) = 7;
    setSwitch(0, 1);
    EXPECT_EQ(partSwitch(0), 1);
    EXPECT_EQ(counter(), 1);
}

TEST_F(ArpeggioModel, CounterOutOfStepWithTheSwitchesIsRecounted) {
    setSwitch(1, 1);
    setSwitch(2, 1);
    // A counter written as full while only two parts are on does not lock the rest out.
    model->commonFlag.param8.set(4, Counter, false);
    setSwitch(3, 1);
    EXPECT_EQ(partSwitch(3), 1);
    EXPECT_EQ(counter(), 3);
    // A counter loaded beyond its range with parts on counts them.
    *static_cast<UINT8*>(model->commonFlag.param8.getMemory(Counter)) = 7;
    setSwitch(3, 0);
    EXPECT_EQ(counter(), 2);
}

TEST_F(ArpeggioModel, SwitchingOffNeverGoesBelowZero) {
    EXPECT_EQ(counter(), 0);
    // A switch that is on while the counter says 0 (an image loaded that way).
    *static_cast<UINT8*>(model->parts[7].param8.getMemory(Switch)) = 1;
    setSwitch(7, 0);
    EXPECT_EQ(partSwitch(7), 0);
    EXPECT_EQ(counter(), 0);
}

TEST_F(ArpeggioModel, EditFlagClamps) {
    EXPECT_EQ(model->editFlag.set(5, false), ModelResult_Done);
    EXPECT_EQ(editFlag(), 1);
    model->editFlag.dec();
    EXPECT_EQ(editFlag(), 0);
    model->editFlag.dec();
    EXPECT_EQ(editFlag(), 0);
    model->editFlag.inc();
    model->editFlag.inc();
    EXPECT_EQ(editFlag(), 1);
    // Also when the value arrives as a plain store (a set event or an image).
    model->editFlag.set(0, false);
    UINT8 five = 5;
    model->editFlag.setToServer(&five, ModelPartIndex_All, model.get(), false);
    EXPECT_EQ(editFlag(), 1);
    UINT8 v = 0;
    EXPECT_EQ(model->editFlag.maximum(v), ModelResult_Done);
    EXPECT_EQ(v, 1);
}

TEST_F(ArpeggioModel, InitializeWithDrumPartAndFlags) {
    for (UINT32 p = 0; p < 3; ++p)
        setSwitch(p, 1);
    model->commonFlag.param8.set(1, Reflect, false);
    model->partsFlag[4].param8.set(1, 0, false);
    model->editFlag.set(1, false);
    model->parts[9].param16.set(1, 0, false);

    model->initialize(true, false, true);
    for (UINT32 p = 0; p < 16; ++p) {
        std::vector<UINT16> types;
        for (UINT32 i = 0; i < 5; ++i)
            types.push_back(value(model->parts[p].param16, i));
        if (p == 9)
            EXPECT_EQ(types, (std::vector<UINT16>{3822, 3823, 3824, 3825, 3826}));
        else
            EXPECT_EQ(types, (std::vector<UINT16>{615, 0, 0, 0, 0})) << p;
        EXPECT_EQ(partSwitch(p), 0);
        EXPECT_EQ(value(model->parts[p].param8, 2), 16); // MIDI Out Channel
        EXPECT_EQ(value(model->parts[p].param8, 18), 64);
    }
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(value(model->commonFlag.param8, Reflect), 0);
    EXPECT_EQ(value(model->partsFlag[4].param8, 0), 0);
    EXPECT_EQ(value(model->partsFlag[4].param8, 1), 1);
    EXPECT_EQ(value(model->common.param16, 0), 90);
    EXPECT_EQ(value(model->common.param8, 2), 128);
    EXPECT_EQ(editFlag(), 1); // not touched
}

TEST_F(ArpeggioModel, InitializeWithoutFlagsKeepsThemButResetsTheCounter) {
    for (UINT32 p = 0; p < 4; ++p)
        setSwitch(p, 1);
    model->commonFlag.param8.set(1, Reflect, false);
    model->partsFlag[2].param8.set(2, 1, false);

    model->initialize(false, false, false);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(value(model->commonFlag.param8, Reflect), 1);
    EXPECT_EQ(value(model->partsFlag[2].param8, 1), 2);
    for (UINT32 p = 0; p < 16; ++p) {
        EXPECT_EQ(partSwitch(p), 0);
        EXPECT_EQ(value(model->parts[p].param16, 0), 615);
    }
    // Counting starts afresh.
    for (UINT32 p = 10; p < 15; ++p)
        setSwitch(p, 1);
    EXPECT_EQ(counter(), 4);
    EXPECT_EQ(partSwitch(14), 0);
}

TEST_F(ArpeggioModel, PartInitializerByVoiceType) {
    model->parts[3].initialize(ArpeggioParameterModel::VoiceType_Drum, false);
    EXPECT_EQ(value(model->parts[3].param16, 4), 3826);
    model->parts[3].initialize(7, false); // any other type: the block's own initial values
    EXPECT_EQ(value(model->parts[3].param16, 0), 615);
    EXPECT_EQ(value(model->parts[3].param16, 4), 0);
    // A part block keeps the normal table's range.
    model->parts[3].param16.set(6634, 0, false);
    EXPECT_EQ(value(model->parts[3].param16, 0), 6633);
}

TEST_F(ArpeggioModel, EnableUpdateCoversEveryBlockButTheEditFlag) {
    model->enableUpdate(false);
    model->common.param16.set(200, 0, false);
    model->parts[1].param8.set(1, 3, false);
    model->parts[1].param16.set(5, 1, false);
    model->partsFlag[1].param8.set(1, 0, false);
    model->editFlag.set(1, false);
    EXPECT_EQ(value(model->common.param16, 0), 90);
    EXPECT_EQ(value(model->parts[1].param16, 1), 0);
    EXPECT_EQ(value(model->partsFlag[1].param8, 0), 0);
    EXPECT_EQ(editFlag(), 1);
    model->enableUpdate(true);
    model->common.param16.set(200, 0, false);
    EXPECT_EQ(value(model->common.param16, 0), 200);
}

TEST_F(ArpeggioModel, ValueNames) {
    auto& common = model->common.spec8;
    auto& part = model->parts[0].spec8;
    struct Name {
        ModelSrv_tollan::ParameterSpecInterface<UINT8>* spec;
        UINT32 idx;
        UINT8 value;
        char const* text;
    } const names[] = {
        {&common, 1, 0, "  off"},  {&part, 13, 1, "&  60"},   {&part, 13, 7, "# 480"},
        {&part, 6, 0, "C -2"},     {&part, 6, 1, "C#-2"},     {&part, 6, 60, "C  3"},
        {&part, 7, 127, "G  8"},   {&part, 2, 16, "rcv ch"},  {&part, 2, 0, "1"},
        {&part, 4, 0, "sync-off"}, {&part, 5, 6, "200%"},     {&part, 10, 3, "sort+direct"},
        {&part, 26, 28, "-100%"},  {&part, 27, 128, "+0%"},   {&part, 35, 228, "+100%"},
        {&common, 2, 28, "-100"},  {&common, 4, 228, "+100"}, {&part, 18, 61, "-3"},
        {&part, 18, 67, "+3"},     {&part, 19, 64, "+0"},     {&part, 20, 0, "off"},
        {&part, 16, 200, "200%"},  {&common, 6, 4, "ARP5"},   {&part, 22, 1, "toggle"},
        {&part, 17, 128, "+0"},    {&part, 12, 1, "measure"},
    };
    for (auto const& n : names)
        EXPECT_STREQ(n.spec->nameFromValue(n.idx, 255, StringFormat_Void, n.value), n.text);
    EXPECT_FALSE(part.isNeedConvertName(8));
    EXPECT_FALSE(part.isNeedConvertName(9));
    EXPECT_EQ(part.minimum(8), 1);
    EXPECT_EQ(part.center(18), 0);
    EXPECT_EQ(part.center(19), 0);
    EXPECT_STREQ(model->partsFlag[0].spec.nameFromValue(1, 255, StringFormat_Void, 2), "on");
    EXPECT_EQ(drumArpeggioPartParam16Spec[0].sum, 65536u);
    EXPECT_EQ(normalArpeggioPartParam16Spec[0].sum, 6634u);
    EXPECT_EQ(arpeggioCommonParam16Spec[0].sum, 296u);
}

TEST_F(ArpeggioModel, MemoryImageRoundTrip) {
    setSwitch(0, 1);
    setSwitch(5, 1);
    model->common.param16.set(140, 0, false);
    model->parts[5].param16.set(4000, 2, false);
    model->editFlag.set(1, false);
    std::vector<UINT8> original = image(*model);

    auto otherManager = cma_test::makeManager();
    ArpeggioParameterModel copy(otherManager.get());
    ASSERT_EQ(copy.startAsLocalServer(ArpeggioParameterModel::ModelName, false), ModelResult_Done);
    copy.setMemoryImage(original.data(), static_cast<UINT32>(original.size()), false, ModelPartIndex_All);
    std::vector<UINT8> copied = image(copy);
    EXPECT_EQ(copied, original);
    UINT8 c = 0;
    copy.commonFlag.param8.get(c, Counter, false);
    EXPECT_EQ(c, 2);
    copy.stop();
}

TEST_F(ArpeggioModel, EveryNamedValueHasAName) {
    expectEveryValueNamed(model->common.spec8, "common");
    expectEveryValueNamed(model->parts[0].spec8, "part");
    expectEveryValueNamed(model->commonFlag.spec, "flags");
    expectEveryValueNamed(model->partsFlag[0].spec, "part flags");
}

} // namespace

namespace {

// The owner may destroy a started model with observers still subscribed.
TEST(ArpeggioModelLifetime, DestroyedWhileStartedWithObservers) {
    auto manager = cma_test::makeManager();
    auto model = std::make_unique<ArpeggioParameterModel>(manager.get());
    ASSERT_EQ(model->startAsLocalServer(ArpeggioParameterModel::ModelName, false), ModelResult_Done);
    model->initialize(false, true, true);
    model->parts[3].param8.subscribe(std::make_unique<cma_test::RecordingUpdater<UINT8>>());
    model->commonFlag.param8.subscribe(std::make_unique<cma_test::RecordingUpdater<UINT8>>());
    model->parts[3].param8.set(1, Switch, false);
    model.reset();
    // The name is free again for a new instance.
    ArpeggioParameterModel again(manager.get());
    EXPECT_EQ(again.startAsLocalServer(ArpeggioParameterModel::ModelName, false), ModelResult_Done);
}

} // namespace
