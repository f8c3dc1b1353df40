// The caches of the physical controllers against a real system model and multi
// model: attached for every index without a first update, seeded by reading the
// models, then following only their own indexes of the blocks' reported changes,
// with the part taken from the block's part node.
#include "instrument/message/ControllerAssignmentUpdaters.h"

#include "instrument/controller/tests/ControllerTestSupport.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "services/model/ModelNode.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

using namespace CMA_tollan;
using cma_controller_test::LocalServedModel;
using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;

namespace {

// Sizes both the caches and the multi model below, so the two must stay equal for each part to
// have its cache entry.
constexpr UINT32 Parts = 16;
// Index of "Receive Control Change" inside a part block. The part updaters cache it whatever their
// own switch index R is.
constexpr UINT32 ReceiveControlChange = 24;

using SystemBlock = ModelSrv_tollan::ModelParameters<UINT8>;
using Cache = std::array<UINT8, Parts>;

// Uses fill because a braced Cache{v} would set the first element alone and leave the rest at 0.
Cache filled(UINT8 v) {
    Cache c;
    c.fill(v);
    return c;
}
// Takes the cache by value, so the argument stays as it was and calls can be nested:
// with(with(filled(1), 0, 0), 15, 0) has parts 0 and 15 off and the rest on.
Cache with(Cache c, UINT32 part, UINT8 v) {
    c[part] = v;
    return c;
}

class ControllerAssignmentUpdater : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may rely on both models
    // having started.
    void SetUp() override {
        ASSERT_EQ(system.started(), ModelResult_Done);
        ASSERT_EQ(multi.started(), ModelResult_Done);
    }

    SystemBlock& systemBlock() { return system->system.param8; }
    SystemBlock& partBlock(UINT32 p) { return multi->parts[p].param8; }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the read
    // fails, the caller normally gets 0xEE, which stands out from the values tested here.
    UINT8 read(SystemBlock& block, UINT32 index) {
        UINT8 v = 0xEE;
        EXPECT_EQ(block.get(v, index, false), ModelResult_Done);
        return v;
    }
    // The ASSERT leaves this helper but not the calling test, which runs on with the failure
    // recorded. With force left false, writing the value already stored reports nothing to the
    // updaters.
    void write(SystemBlock& block, UINT32 index, UINT8 v, bool force = false) {
        ASSERT_EQ(block.set(v, index, force), ModelResult_Done) << "index " << index;
    }
    void writeSystem(UINT32 index, UINT8 v) { write(systemBlock(), index, v); }
    void writePart(UINT32 p, UINT32 index, UINT8 v) { write(partBlock(p), index, v); }

    // As a controller does: attach for every index without the first update,
    // then read the current values in.
    template <UINT32 N> void attach(PhysycalControlNumberUpdater<UINT8, N>& u) {
        ASSERT_EQ(systemBlock().subscribe(&u, false, ModelPartIndex_All), ModelResult_Done);
        // N is also the index the updater follows, so the seed and the later changes come from the
        // same parameter.
        u.number = read(systemBlock(), N);
    }
    template <UINT32 R> void attach(PhysycalControlReceiveSwitchUpdater<UINT8, R, Parts>& u) {
        // One updater object is subscribed to all 16 part blocks. It has to work out from the
        // reporting block which array entry to change.
        for (UINT32 p = 0; p < Parts; ++p) {
            ASSERT_EQ(partBlock(p).subscribe(&u, false, ModelPartIndex_All), ModelResult_Done);
            // Both caches are seeded, because subscribing without the first update leaves them at
            // their initial zeros.
            u.receiveControlChange[p] = read(partBlock(p), ReceiveControlChange);
            u.receiveSwitch[p] = read(partBlock(p), R);
        }
    }
    void attach(ReceiveSwitchUpdater<UINT8, Parts>& u) {
        for (UINT32 p = 0; p < Parts; ++p) {
            ASSERT_EQ(partBlock(p).subscribe(&u, false, ModelPartIndex_All), ModelResult_Done);
            u.receiveControlChange[p] = read(partBlock(p), ReceiveControlChange);
        }
    }
    // Takes the base type so that updaters with different template arguments can share one helper.
    void detachFromSystem(ModelSrv_tollan::ModelUpdater<UINT8>& u) { systemBlock().unsubscribe(&u); }
    void detachFromParts(ModelSrv_tollan::ModelUpdater<UINT8>& u) {
        // Mirrors the loop in attach: a part left out would keep its pointer to the updater.
        for (UINT32 p = 0; p < Parts; ++p) partBlock(p).unsubscribe(&u);
    }

    LocalServedModel<SystemParameterModel> system{SystemModelSpec{0, 2, 8, 3}};
    LocalServedModel<MultiParameterModel> multi{MultiModelSpec{Parts, 2, 2}};
};

// Five updaters share one system block, and each must react to its own index alone. The rows are
// written one after another, and after each write all five caches are compared, so a change that
// reaches the wrong cache shows at once.
TEST_F(ControllerAssignmentUpdater, NumberUpdatersFollowOnlyTheirSystemParameter) {
    struct Row {
        UINT32 index;
        char const* name;
        UINT8 factory;
    };
    // Representative rows: the arpeggio numbers start the run, 33/34 differ from
    // the part indexes of the same control, 40/41 end it.
    Row const rows[] = {{27, "ARP 1-5 Select Control Number", 85},
                        {33, "RB Control Number", 22},
                        {34, "FS Assign", 88},
                        {38, "FC1 Control Number", 11},
                        {41, "Assignable Switch 2 Assign", 87}};
    PhysycalControlNumberUpdater<UINT8, 27> arpSelect;
    PhysycalControlNumberUpdater<UINT8, 33> ribbon;
    PhysycalControlNumberUpdater<UINT8, 34> footSwitch;
    PhysycalControlNumberUpdater<UINT8, 38> foot1;
    PhysycalControlNumberUpdater<UINT8, 41> assignable2;
    // Paired with rows by position, so both lists must keep the same order. The static_assert
    // below catches a different length, not a swapped entry.
    UINT8* numbers[] = {&arpSelect.number, &ribbon.number, &footSwitch.number, &foot1.number, &assignable2.number};
    static_assert(std::size(rows) == std::size(numbers));
    EXPECT_EQ(decltype(arpSelect)::FollowedIndex, 27u);
    EXPECT_EQ(decltype(assignable2)::FollowedIndex, 41u);

    // Has to come before attach, which overwrites the numbers with the model's values.
    for (UINT8* n : numbers) EXPECT_EQ(*n, 0) << "not zero at construction";
    attach(arpSelect);
    attach(ribbon);
    attach(footSwitch);
    attach(foot1);
    attach(assignable2);

    for (std::size_t i = 0; i < std::size(rows); ++i) {
        Row const& r = rows[i];
        // Ties the bare index to the parameter's name, so a shifted parameter table fails here
        // with a clear message.
        EXPECT_EQ(std::string(system->system.spec8.parameterName(r.index, 255)), r.name);
        EXPECT_EQ(*numbers[i], r.factory) << r.name;
    }
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // The values 60 to 64 differ from one another and from the factory numbers, so a cache
        // that took another row's value is noticed.
        writeSystem(rows[i].index, UINT8(60 + i));
        for (std::size_t j = 0; j < std::size(rows); ++j) {
            // Rows up to i have been written and the later ones still hold their factory number.
            // After i = 1 the caches read 60, 61, 88, 11, 87.
            UINT8 const expected = j <= i ? UINT8(60 + j) : rows[j].factory;
            EXPECT_EQ(*numbers[j], expected) << "after writing " << rows[i].name << ", cache of " << rows[j].name;
        }
    }
    // Neighbouring system parameters (26 "ARP 1-5 Select Switch Mode", 28, 32, 35,
    // 39, 40) are not followed by these rows.
    for (UINT32 other : {26u, 28u, 32u, 35u, 39u, 40u}) writeSystem(other, read(systemBlock(), other) == 1 ? 0 : 1);
    // The loop above writes 0 to a neighbour that holds 1, and 1 to any other, so the value
    // differs from the current one. A cache that followed a neighbour would drop out of 60 to 64.
    for (std::size_t j = 0; j < std::size(rows); ++j) EXPECT_EQ(*numbers[j], UINT8(60 + j)) << rows[j].name;

    // The five updaters are of different types, so the list has to name their common base for the
    // loop to compile.
    for (auto* u : std::initializer_list<ModelSrv_tollan::ModelUpdater<UINT8>*>{&arpSelect, &ribbon, &footSwitch,
                                                                                  &foot1, &assignable2})
        detachFromSystem(*u);
    EXPECT_EQ(systemBlock().getUpdaterSum(), 0u);
}

// Each updater follows two indexes in every part: the shared 24 and its own R. The loop switches R
// off in the first and last part, one row at a time, and checks that neither the other rows nor
// the shared cache move.
TEST_F(ControllerAssignmentUpdater, ReceiveSwitchUpdatersFollowPartParameters24AndR) {
    struct Row {
        UINT32 index;
        char const* name;
    };
    PhysycalControlReceiveSwitchUpdater<UINT8, 33, Parts> foot1;
    PhysycalControlReceiveSwitchUpdater<UINT8, 37, Parts> ribbon;
    PhysycalControlReceiveSwitchUpdater<UINT8, 40, Parts> assignable1;
    PhysycalControlReceiveSwitchUpdater<UINT8, 41, Parts> assignable2;
    Row const rows[] = {{33, "Receive Foot Controller 1"},
                        {37, "Receive Ribbon Controller"},
                        {40, "Receive A.Function 1"},
                        {41, "Receive A.Function 2"}};
    // This list and controlChange follow the order of rows, since the loops below use one index
    // for all three.
    Cache* switches[] = {&foot1.receiveSwitch, &ribbon.receiveSwitch, &assignable1.receiveSwitch,
                         &assignable2.receiveSwitch};
    Cache* controlChange[] = {&foot1.receiveControlChange, &ribbon.receiveControlChange,
                              &assignable1.receiveControlChange, &assignable2.receiveControlChange};
    static_assert(std::size(rows) == std::size(switches));
    EXPECT_EQ(std::string(multi->parts[0].spec8.parameterName(ReceiveControlChange, 255)), "Receive Control Change");

    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(*switches[i], filled(0));
        EXPECT_EQ(*controlChange[i], filled(0));
    }
    attach(foot1);
    attach(ribbon);
    attach(assignable1);
    attach(assignable2);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(std::string(multi->parts[0].spec8.parameterName(rows[i].index, 255)), rows[i].name);
        // The factory setting is on in all 16 parts. The zeros checked before attach therefore
        // show that these ones were read from the model.
        EXPECT_EQ(*switches[i], filled(1)) << rows[i].name;
        EXPECT_EQ(*controlChange[i], filled(1)) << rows[i].name;
    }

    // Row i's own switch, off in part 0 and in part 15: only that row's entry moves.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        for (UINT32 p : {0u, 15u}) {
            writePart(p, rows[i].index, 0);
            for (std::size_t j = 0; j < std::size(rows); ++j) {
                // For row i, part 0 is off after the first pass while part 15 is still on; after
                // the second pass both are off. The other rows stay at 1 throughout.
                Cache const expected = j == i ? with(with(filled(1), 0, 0), 15, p == 15 ? 0 : 1) : filled(1);
                EXPECT_EQ(*switches[j], expected) << "wrote " << rows[i].name << " of part " << p << ", cache of "
                                                  << rows[j].name;
                EXPECT_EQ(*controlChange[j], filled(1));
            }
        }
        // Puts both parts back on, because the next row expects this one to be all ones again.
        writePart(0, rows[i].index, 1);
        writePart(15, rows[i].index, 1);
    }
}

// Zero is stored in the cache like any other number. Going to 0 and back to 22 shows that the
// updater keeps following the parameter afterwards.
TEST_F(ControllerAssignmentUpdater, RibbonNumberZeroSwitchesItOffAndBackOn) {
    PhysycalControlNumberUpdater<UINT8, 33> ribbon;
    attach(ribbon);
    EXPECT_EQ(ribbon.number, 22);
    writeSystem(33, 0);
    EXPECT_EQ(ribbon.number, 0);
    writeSystem(33, 22);
    EXPECT_EQ(ribbon.number, 22);
    // A value past the range is stored clamped; the cache holds what was stored.
    writeSystem(33, 120);
    // Checks that the model lowered the value without fixing the limit here, so a change of range
    // does not break the test.
    EXPECT_LT(read(systemBlock(), 33), 120);
    // Compared with what the model now holds, not with the 120 requested: an updater given the raw
    // value would fail.
    EXPECT_EQ(ribbon.number, read(systemBlock(), 33));
    detachFromSystem(ribbon);
}

// One change of index 24 must reach all six updaters, while a change of a controller's own switch
// must reach that controller alone.
TEST_F(ControllerAssignmentUpdater, ReceiveControlChangeReachesEveryControllerOneSwitchOnlyItsOwn) {
    // Three tone-generator controllers and the arpeggio three, each with its own copy.
    PhysycalControlReceiveSwitchUpdater<UINT8, 33, Parts> foot1;
    PhysycalControlReceiveSwitchUpdater<UINT8, 37, Parts> ribbon;
    PhysycalControlReceiveSwitchUpdater<UINT8, 41, Parts> assignable2;
    std::array<ReceiveSwitchUpdater<UINT8, Parts>, 3> arpeggio;
    attach(foot1);
    attach(ribbon);
    attach(assignable2);
    for (auto& a : arpeggio) {
        EXPECT_EQ(a.receiveControlChange, filled(0));
        attach(a);
    }
    // Three controller updaters and three arpeggio updaters, each subscribed once to this part,
    // make 6.
    EXPECT_EQ(partBlock(3).getUpdaterSum(), 6u);

    writePart(3, ReceiveControlChange, 0);
    // The one expected value for all six copies: part 3 off, the other fifteen on.
    Cache const part3Off = with(filled(1), 3, 0);
    for (auto* c : {&foot1.receiveControlChange, &ribbon.receiveControlChange, &assignable2.receiveControlChange,
                    &arpeggio[0].receiveControlChange, &arpeggio[1].receiveControlChange,
                    &arpeggio[2].receiveControlChange})
        EXPECT_EQ(*c, part3Off);
    // The controllers' own switches are separate parameters and stay on, even though part 3 has
    // stopped receiving control changes.
    for (auto* s : {&foot1.receiveSwitch, &ribbon.receiveSwitch, &assignable2.receiveSwitch})
        EXPECT_EQ(*s, filled(1));

    writePart(5, 37, 0); // "Receive Ribbon Controller"
    EXPECT_EQ(ribbon.receiveSwitch, with(filled(1), 5, 0));
    EXPECT_EQ(foot1.receiveSwitch, filled(1));
    EXPECT_EQ(assignable2.receiveSwitch, filled(1));
    // These updaters do not follow index 37, so they still show part 3 as the one part that is
    // off.
    for (auto& a : arpeggio) EXPECT_EQ(a.receiveControlChange, part3Off);

    // Parts 0 and 15, the ends of the part array, through the part node's id.
    writePart(0, ReceiveControlChange, 0);
    writePart(15, ReceiveControlChange, 0);
    // Builds on the earlier state, so parts 0, 3 and 15 are now off together.
    Cache const ends = with(with(part3Off, 0, 0), 15, 0);
    EXPECT_EQ(arpeggio[1].receiveControlChange, ends);
    EXPECT_EQ(foot1.receiveControlChange, ends);

    detachFromParts(foot1);
    detachFromParts(ribbon);
    detachFromParts(assignable2);
    for (auto& a : arpeggio) detachFromParts(a);
    EXPECT_EQ(partBlock(3).getUpdaterSum(), 0u);
}

// Index 34 is used by footSwitchNumber in the system block and by foot2Switch in the part blocks.
// A write to one block must not show in the cache fed by the other, although the index is equal.
TEST_F(ControllerAssignmentUpdater, SameControlHasDifferentSystemAndPartIndexes) {
    PhysycalControlNumberUpdater<UINT8, 34> footSwitchNumber;
    PhysycalControlNumberUpdater<UINT8, 39> foot2Number;
    PhysycalControlReceiveSwitchUpdater<UINT8, 34, Parts> foot2Switch;
    PhysycalControlReceiveSwitchUpdater<UINT8, 35, Parts> footSwitchSwitch;
    attach(footSwitchNumber);
    attach(foot2Number);
    attach(foot2Switch);
    attach(footSwitchSwitch);
    EXPECT_EQ(footSwitchNumber.number, 88);
    EXPECT_EQ(foot2Number.number, 4);

    // The two part updaters must stay at all ones here. foot2Switch follows the same index 34, but
    // it is subscribed to the parts and not to the system block.
    writeSystem(34, 64);
    EXPECT_EQ(footSwitchNumber.number, 64);
    EXPECT_EQ(foot2Number.number, 4);
    EXPECT_EQ(foot2Switch.receiveSwitch, filled(1));
    EXPECT_EQ(footSwitchSwitch.receiveSwitch, filled(1));

    // The reverse case: part 7 at index 34 clears entry 7 of foot2Switch, while footSwitchNumber
    // keeps the 64 written before.
    writePart(7, 34, 0);
    EXPECT_EQ(foot2Switch.receiveSwitch, with(filled(1), 7, 0));
    EXPECT_EQ(footSwitchSwitch.receiveSwitch, filled(1));
    EXPECT_EQ(footSwitchNumber.number, 64);

    detachFromSystem(footSwitchNumber);
    detachFromSystem(foot2Number);
    detachFromParts(foot2Switch);
    detachFromParts(footSwitchSwitch);
}

TEST_F(ControllerAssignmentUpdater, OtherPartParametersLeaveEveryCache) {
    PhysycalControlReceiveSwitchUpdater<UINT8, 38, Parts> assign1;
    ReceiveSwitchUpdater<UINT8, Parts> arpeggio;
    attach(assign1);
    attach(arpeggio);
    // Sentinels show any store, whatever value it would carry.
    assign1.receiveControlChange.fill(0x55);
    assign1.receiveSwitch.fill(0x55);
    arpeggio.receiveControlChange.fill(0x55);

    // 23 and 25 lie on either side of the shared index 24, and 39 follows the controller's own 38,
    // so an index compared one off would be caught.
    for (UINT32 index : {25u, 23u, 33u, 39u}) {
        // Writes the opposite of what is stored, because an equal value would not be reported and
        // the test would then prove nothing.
        for (UINT32 p : {0u, 9u, 15u}) writePart(p, index, read(partBlock(p), index) == 0 ? 1 : 0);
    }
    EXPECT_EQ(assign1.receiveControlChange, filled(0x55));
    EXPECT_EQ(assign1.receiveSwitch, filled(0x55));
    EXPECT_EQ(arpeggio.receiveControlChange, filled(0x55));
    detachFromParts(assign1);
    detachFromParts(arpeggio);
}

TEST_F(ControllerAssignmentUpdater, NoFirstUpdateOnAttachAndNothingAfterDetach) {
    // These writes come before the updaters exist, so the caches can get the values only through a
    // first update or a later report.
    writeSystem(37, 9);
    writePart(4, ReceiveControlChange, 0);
    writePart(4, 36, 0);
    PhysycalControlNumberUpdater<UINT8, 37> breathNumber;
    PhysycalControlReceiveSwitchUpdater<UINT8, 36, Parts> breathSwitch;
    // Subscribes directly, since attach would also seed the caches and hide whether subscribing
    // itself sends an update.
    ASSERT_EQ(systemBlock().subscribe(&breathNumber, false, ModelPartIndex_All), ModelResult_Done);
    for (UINT32 p = 0; p < Parts; ++p)
        ASSERT_EQ(partBlock(p).subscribe(&breathSwitch, false, ModelPartIndex_All), ModelResult_Done);
    // Subscribing read nothing into the caches.
    EXPECT_EQ(breathNumber.number, 0);
    // "Receive Control Change" is on by default in the parts, so a first update would have left
    // ones here in the parts other than 4.
    EXPECT_EQ(breathSwitch.receiveControlChange, filled(0));
    EXPECT_EQ(breathSwitch.receiveSwitch, filled(0));

    writeSystem(37, 10);
    writePart(4, 36, 1);
    EXPECT_EQ(breathNumber.number, 10);
    // Entry 4 alone is set. The cache knows just what was reported since it subscribed and does
    // not catch up on the other parts.
    EXPECT_EQ(breathSwitch.receiveSwitch, with(filled(0), 4, 1));

    detachFromSystem(breathNumber);
    detachFromParts(breathSwitch);
    EXPECT_EQ(systemBlock().getUpdaterSum(), 0u);
    EXPECT_EQ(partBlock(4).getUpdaterSum(), 0u);
    // The model now moves to 11 and 0 while the caches keep 10 and 1, the last values reported
    // before the detach.
    writeSystem(37, 11);
    writePart(4, 36, 0);
    EXPECT_EQ(breathNumber.number, 10);
    EXPECT_EQ(breathSwitch.receiveSwitch, with(filled(0), 4, 1));
}

// The caches are set by hand to 0x77, a value the model does not hold, so that any report would be
// seen to overwrite it. An equal write must leave it and a forced equal write must replace it.
TEST_F(ControllerAssignmentUpdater, UnreportedWriteLeavesCacheForcedOneRefreshesIt) {
    PhysycalControlNumberUpdater<UINT8, 35> assign1Number;
    ReceiveSwitchUpdater<UINT8, Parts> arpeggio;
    attach(assign1Number);
    attach(arpeggio);
    // An ASSERT because the next steps need 16 to be the stored value: if it were not, writing 16
    // would be a real change and would be reported.
    ASSERT_EQ(assign1Number.number, 16);
    assign1Number.number = 0x77;
    arpeggio.receiveControlChange[2] = 0x77;

    // Equal values without force are not stored again, so the block tells nobody.
    writeSystem(35, 16);
    writePart(2, ReceiveControlChange, 1);
    EXPECT_EQ(assign1Number.number, 0x77);
    EXPECT_EQ(arpeggio.receiveControlChange[2], 0x77);

    // The same values as before, now with force: the block stores and reports them, and both
    // caches return to the model's state.
    write(systemBlock(), 35, 16, true);
    write(partBlock(2), ReceiveControlChange, 1, true);
    EXPECT_EQ(assign1Number.number, 16);
    EXPECT_EQ(arpeggio.receiveControlChange[2], 1);

    detachFromSystem(assign1Number);
    detachFromParts(arpeggio);
}

// Writes a whole block in one call instead of one parameter at a time. The updaters must still
// pick out their own elements and ignore the rest of the image.
TEST_F(ControllerAssignmentUpdater, WholeBlockWriteStoresOnlyTheFollowedElements) {
    PhysycalControlNumberUpdater<UINT8, 40> assignable1Number;
    PhysycalControlReceiveSwitchUpdater<UINT8, 40, Parts> assignable1Switch;
    attach(assignable1Number);
    attach(assignable1Switch);

    UINT32 const systemSize = systemBlock().getMemorySize(ModelPartIndex_All);
    std::vector<UINT8> image(systemSize);
    // Starts from the current contents, so that writing the image back alters nothing but the
    // elements edited below.
    ASSERT_EQ(systemBlock().getFromServer(image.data(), ModelPartIndex_All, system.get(), false), ModelResult_Done);
    // The image is indexed like the parameters. 39 and 41 surround the followed 40 and get
    // different values, so a cache that took a neighbour would hold 50 or 52 instead of 51.
    image[39] = 50;
    image[40] = 51;
    image[41] = 52;
    ASSERT_EQ(systemBlock().setToServer(image.data(), ModelPartIndex_All, system.get(), true), ModelResult_Done);
    EXPECT_EQ(assignable1Number.number, 51);

    SystemBlock& part6 = partBlock(6);
    std::vector<UINT8> partImage(part6.getMemorySize(ModelPartIndex_All));
    ASSERT_EQ(part6.getFromServer(partImage.data(), ModelPartIndex_All, multi.get(), false), ModelResult_Done);
    // Both followed indexes change in the same image, so a single block write has to update both
    // caches of the one updater.
    partImage[ReceiveControlChange] = 0;
    partImage[40] = 0;
    ASSERT_EQ(part6.setToServer(partImage.data(), ModelPartIndex_All, multi.get(), true), ModelResult_Done);
    EXPECT_EQ(assignable1Switch.receiveControlChange, with(filled(1), 6, 0));
    // The block alone tells the updater that this is part 6, so the other fifteen entries must
    // stay on.
    EXPECT_EQ(assignable1Switch.receiveSwitch, with(filled(1), 6, 0));

    detachFromSystem(assignable1Number);
    detachFromParts(assignable1Switch);
}

// The updaters are called directly here, without a model, to give them blocks whose part cannot be
// used as an array index. Such a call must store nothing, neither in a wrong entry nor past the
// end of the cache.
TEST(ControllerAssignmentUpdaterFaults, BlockOutsideThePartArrayStoresNothing) {
    PhysycalControlReceiveSwitchUpdater<UINT8, 37, Parts> ribbon;
    ReceiveSwitchUpdater<UINT8, Parts> arpeggio;
    UINT8 const Off = 0;
    ribbon.receiveControlChange.fill(0x33);
    ribbon.receiveSwitch.fill(0x33);
    arpeggio.receiveControlChange.fill(0x33);

    ModelSrv_tollan::ModelPart detached(nullptr, "param8");
    ModelSrv_tollan::ModelNode looseNode(nullptr, nullptr); // id never assigned
    ModelSrv_tollan::ModelPart underLoose(&looseNode, "param8");
    ModelSrv_tollan::ModelNode node16(nullptr, nullptr);
    // 16 is the first id beyond the array, whose last entry is 15.
    node16.setId(Parts);
    ModelSrv_tollan::ModelPart under16(&node16, "param8");
    ModelSrv_tollan::ModelNode node15(nullptr, nullptr);
    node15.setId(Parts - 1);
    ModelSrv_tollan::ModelPart under15(&node15, "param8");

    // The cast gives the null entry the same type as the others; a bare nullptr would keep the
    // list's element type from being deduced.
    for (ModelSrv_tollan::ModelPart* block : {static_cast<ModelSrv_tollan::ModelPart*>(nullptr), &detached,
                                              &underLoose, &under16}) {
        // Both indexes are ones ribbon follows, and arpeggio follows the first. It is therefore
        // the part, and not the index, that has to stop the store.
        for (UINT32 index : {ReceiveControlChange, 37u}) {
            ribbon.update(block, Off, index);
            arpeggio.update(block, Off, index);
        }
    }
    EXPECT_EQ(ribbon.receiveControlChange, filled(0x33));
    EXPECT_EQ(ribbon.receiveSwitch, filled(0x33));
    EXPECT_EQ(arpeggio.receiveControlChange, filled(0x33));

    // The last part in range still lands.
    ribbon.update(&under15, Off, 37);
    // Id 15 passes the same check that refused 16, which shows the limit is not one too low.
    arpeggio.update(&under15, Off, ReceiveControlChange);
    // Index 37 changes the switch cache alone, so the control-change cache of the same updater
    // still holds 0x33 in the next check.
    EXPECT_EQ(ribbon.receiveSwitch, with(filled(0x33), 15, 0));
    EXPECT_EQ(ribbon.receiveControlChange, filled(0x33));
    EXPECT_EQ(arpeggio.receiveControlChange, with(filled(0x33), 15, 0));
}

// Calls the updater through its base class with a null block. A number cache has no part to look
// up, so the value 7 is stored all the same.
TEST(ControllerAssignmentUpdaterFaults, OtherOperationsKeepTheBaseBehaviour) {
    PhysycalControlNumberUpdater<UINT8, 33> ribbon;
    ModelSrv_tollan::ModelUpdater<UINT8>& base = ribbon;
    base.update(nullptr, UINT8{7}, 33);
    EXPECT_EQ(ribbon.number, 7); // through the base reference
    // The remaining calls mostly name the followed index 33, so an unchanged 7 shows that these
    // operations do not touch the number, rather than that the index was filtered out.
    base.update(nullptr, "text", 33);
    base.initialize(nullptr);
    base.postIncrease(nullptr, 33);
    base.preDecrease(nullptr, 33);
    EXPECT_EQ(ribbon.number, 7);
}

} // namespace
