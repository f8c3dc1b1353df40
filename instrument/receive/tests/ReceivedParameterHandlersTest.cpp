/*
 * Exercises the handlers that turn received parameter-change and parameter-request messages into
 * writes and answers on the instrument model. A test builds a receive side in some mode,
 * constructs a handler from a leaf index and a data byte count, hands it a message of three
 * address bytes plus data, and reads the leaves back. The handler is picked by hand and not looked
 * up from the address, so index, count and address have to be kept consistent in each test. Where
 * the order of writes matters, an updater subscribed to the block notes the group id that is
 * current at the moment of each notification.
 */
#include "ReceiveBasesTestSupport.h"
#include "instrument/effects/EffectParameterSpecTableInterface.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/ReceivedParameterHandlers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace received_parameter_test {

using namespace CMA_tollan;
using cma_receive_test::Bytes;
using cma_receive_test::Multi;
using cma_receive_test::SysExReceiveSide;
using cma_receive_test::RecordingUpdater;
using cma_receive_test::Voice;
using cma_receive_test::ask;
using cma_receive_test::change;
using cma_receive_test::message;
using cma_receive_test::requestMessage;

// The value starts at zero, so a leaf that get does not fill would read as zero here.
template <class T> T valueOf(ModelParams<T>& block, UINT32 index) {
    T v{};
    block.get(v, index, false);
    return v;
}
// The length is bounded by N, so a name that fills the whole leaf without a terminating zero is
// still read correctly. Reading stops at the first zero, which means characters stored behind a
// gap do not show up in the result.
template <UINT32 N> std::string nameOf(ModelSrv_tollan::ModelLeafString<N>& leaf) {
    char buffer[N] = {};
    leaf.getFromServer(buffer, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
    return std::string(buffer, strnlen(buffer, N));
}
// Copies at most N - 1 characters into a zeroed buffer, so the last byte stays zero and shorter
// texts overwrite the rest of the old name with zeros.
template <UINT32 N> void setName(ModelSrv_tollan::ModelLeafString<N>& leaf, char const* text) {
    char buffer[N] = {};
    std::strncpy(buffer, text, N - 1);
    leaf.setToServer(buffer, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), true);
}

// ---- effect blocks ----

TEST(ReceivedParameterEffect, TypeBytesGoToMsbAndLsbLeaves) {
    SysExReceiveSide side(Multi);
    auto& block = side.core.multi()->reverb.param16;
    // Leaf index 1 with two bytes covers a pair of leaves: data[0] goes to leaf 0 and data[1] to
    // leaf 1. The bytes are not joined into one number; 01 10 read as seven-bit groups would be
    // 144, while the leaves must hold 1 and 16.
    RecevedMultiReverbParam16 type(1, 2);
    EXPECT_EQ(change(type, side.receive, message(0x36, 0x01, 0x00, {0x01, 0x10})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(block, 0), 1);
    EXPECT_EQ(valueOf(block, 1), 16);
    EXPECT_EQ(change(type, side.receive, message(0x36, 0x01, 0x00, {0x01, 0x02})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(block, 0), 1);
    EXPECT_EQ(valueOf(block, 1), 2);
}

TEST(ReceivedParameterEffect, TemplateNumberIsOneByteAndParametersTwoGroups) {
    SysExReceiveSide side(Multi);
    auto& block = side.core.multi()->reverb.param16;
    RecevedMultiReverbParam16 type(1, 2);
    RecevedMultiReverbParam16 templateNumber(4, 1);
    RecevedMultiReverbParam16 parameter(5, 2);
    // The type has to be set first, because the range that limits the parameter further down
    // depends on it.
    change(type, side.receive, message(0x36, 0x01, 0x00, {0x01, 0x10}));
    EXPECT_EQ(change(templateNumber, side.receive, message(0x36, 0x01, 0x02, {0x02})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(block, 4), 2);
    // Two data bytes form a number of seven-bit groups, first byte times 128 plus the second: 00
    // 3C gives 0 * 128 + 60 = 60.
    EXPECT_EQ(change(parameter, side.receive, message(0x36, 0x01, 0x03, {0x00, 0x3C})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(block, 5), 60);
    // 01 00 is 128, which the parameter's range (0 to 69 in this type) limits.
    EXPECT_EQ(change(parameter, side.receive, message(0x36, 0x01, 0x03, {0x01, 0x00})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(block, 5), 69);
    // The type handler needs both bytes: one byte is refused and nothing is written.
    Bytes const shortType{0x36, 0x01, 0x00, 0x05};
    // Called directly so that the byte count can be passed as 1. The arguments are the address,
    // the data that starts three bytes later, and the number of data bytes.
    EXPECT_EQ(type.parameterChange(&side.receive, shortType.data(), shortType.data() + 3, 1),
              ReceiveResult_NotHandled);
    // Still the pair 01 10 written at the start; the lone 0x05 must not have reached leaf 0.
    EXPECT_EQ(valueOf(block, 0), 1);
    EXPECT_EQ(valueOf(block, 1), 16);
}

TEST(ReceivedParameterEffect, RequestTurnsTypeReinitialisationOffOnlyWhileAnswering) {
    SysExReceiveSide side(Multi);
    auto& block = side.core.multi()->chorus.param16;
    // The switch under test belongs to the block's specification, reached here through its effect
    // base class. The assertion ends the test if the cast fails, since the pointer is dereferenced
    // from here on.
    auto* spec = dynamic_cast<EffectSpecTableBase*>(block.getSpecification());
    ASSERT_NE(spec, nullptr);

    // Samples the switch and the group inside the callback. Both are back at their normal values
    // once the request returns, so checking them afterwards could not show what they were during
    // the answer.
    struct SeeingUpdater : ModelSrv_tollan::ModelUpdater<UINT16> {
        using ModelSrv_tollan::ModelUpdater<UINT16>::update;
        void update(ModelSrv_tollan::ModelPart*, UINT16 const&, UINT32 index) override {
            seen.push_back({index, spec->isInitAtChangeType(), group->current()});
        }
        struct Seen {
            UINT32 index;
            bool initAtChange;
            UINT32 group;
        };
        std::vector<Seen> seen;
        EffectSpecTableBase* spec = nullptr;
        GroupIdManagementTool* group = nullptr;
    } updater;
    // Both pointers must be set before the updater is subscribed, because update dereferences them
    // without a check.
    updater.spec = spec;
    updater.group = &side.group;

    RecevedMultiChorusParam16 parameter(6, 2);
    // Without an updater nothing is sent and the switch is on afterwards.
    EXPECT_EQ(ask(parameter, side.receive, requestMessage(0x36, 0x02, 0x05)), ReceiveResult_Done);
    EXPECT_TRUE(spec->isInitAtChangeType());

    block.subscribe(&updater);
    // Drops anything that subscribing may have delivered, so the size checked below counts the
    // answer alone.
    updater.seen.clear();
    EXPECT_EQ(ask(parameter, side.receive, requestMessage(0x36, 0x02, 0x05)), ReceiveResult_Done);
    ASSERT_EQ(updater.seen.size(), 1u);
    EXPECT_EQ(updater.seen[0].index, 6u);
    // During the answer the switch is off and the group marks a request; the checks after it show
    // that both are restored.
    EXPECT_FALSE(updater.seen[0].initAtChange);
    EXPECT_EQ(updater.seen[0].group, GroupId_AnswerRequest);
    EXPECT_TRUE(spec->isInitAtChangeType());
    EXPECT_EQ(side.group.current(), GroupId_Edit);
    block.unsubscribe(&updater);
}

TEST(ReceivedParameterEffect, VoiceInsertionBlocksFollowTheCurrentPart) {
    SysExReceiveSide side(Multi);
    // The address 40 04 00 carries no part number, so the voice that is written depends on this
    // setting alone.
    side.setPartSetControl(2);
    RecevedVoiceInsertionBParam16 type(1, 2);
    EXPECT_EQ(change(type, side.receive, message(0x40, 0x04, 0x00, {0x02, 0x10})), ReceiveResult_Done);
    auto& block = side.core.voice(2)->insertion.blocks[1].param16;
    EXPECT_EQ(valueOf<UINT16>(block, 0), 2);
    EXPECT_EQ(valueOf<UINT16>(block, 1), 16);
    // The neighbouring insertion block of the same voice and the same block of voice 0 must stay
    // untouched, which catches a mix-up of either block or part.
    EXPECT_EQ(valueOf<UINT16>(side.core.voice(2)->insertion.blocks[0].param16, 1), 0);
    EXPECT_EQ(valueOf<UINT16>(side.core.voice(0)->insertion.blocks[1].param16, 1), 0);
}

// ---- 8-bit values from two bytes ----

TEST(ReceivedParameterEightBit, TwoGroupsAreLimitedTo255) {
    SysExReceiveSide side(Multi);
    auto& eq = side.core.multi()->parts[3].eq.param8;
    RecevedMultiPartEqParam8 highFrequency(5, 2);
    // 02 00 is 2 * 128 = 256, one more than an 8-bit leaf can hold. It has to stop at 255; plain
    // truncation would store 0. The next message, 01 10, is 128 + 16 = 144 and fits.
    EXPECT_EQ(change(highFrequency, side.receive, message(0x37, 0x03, 0x39, {0x02, 0x00})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(eq, 5), 255);
    EXPECT_EQ(change(highFrequency, side.receive, message(0x37, 0x03, 0x39, {0x01, 0x10})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(eq, 5), 144);
    // A one-byte leaf of the same block takes data[0].
    RecevedMultiPartEqParam8 lowGain(1, 1);
    EXPECT_EQ(change(lowGain, side.receive, message(0x37, 0x03, 0x33, {0x50})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(eq, 1), 0x50);
}

TEST(ReceivedParameterEightBit, PartOfTheMidByte) {
    SysExReceiveSide side(Multi);
    RecevedMultiPartParam8 volume(11, 1);
    // The mid byte 0x05 selects parts[5]. The check on parts[4] relies on that part's initial
    // value being something other than 0x64.
    EXPECT_EQ(change(volume, side.receive, message(0x37, 0x05, 0x0E, {0x64})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.multi()->parts[5].param8, 11), 0x64);
    EXPECT_NE(valueOf<UINT8>(side.core.multi()->parts[4].param8, 11), 0x64);
    // A part the model does not have is ignored.
    EXPECT_EQ(change(volume, side.receive, message(0x37, 0x10, 0x0E, {0x64})), ReceiveResult_Done);
}

TEST(ReceivedParameterEightBit, MicroTuningTakesTwoGroupsForEveryLeaf) {
    SysExReceiveSide side(Multi);
    RecevedSystemMicroTuningParam8 d(2, 2);
    // Mid byte 0x33 less the base 0x30 selects table 3, and 00 70 gives 0 * 128 + 0x70.
    EXPECT_EQ(change(d, side.receive, message(0x00, 0x33, 0x04, {0x00, 0x70})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(side.core.system()->microTunings[3].param8, 2), 0x70);
    // The tree registers mid bytes 0x30 to 0x37; anything beyond the model's tables is ignored.
    EXPECT_EQ(change(d, side.receive, message(0x00, 0x3F, 0x04, {0x00, 0x10})), ReceiveResult_Done);
    EXPECT_EQ(change(d, side.receive, message(0x00, 0x20, 0x04, {0x00, 0x10})), ReceiveResult_Done);
}

// ---- switch bytes ----

struct SwitchCase {
    char const* name;
    UINT32 first;
    UINT32 count;
    UINT8 byte;
    std::vector<UINT8> expected;
};

TEST(ReceivedParameterSwitches, ReceiveSwitchBytesOfAPart) {
    // The mixed rows pin down which bit feeds which leaf: 0x44 must turn on leaves 24 and 28, 0x21
    // leaves 29 and 33, and 0x50 leaves 39 and 41. The rows with all bits set would pass with the
    // bits in any order.
    SwitchCase const cases[] = {
        {"switch1 all", 24, 5, 0x7F, {1, 1, 1, 1, 1}},
        {"switch1 low bits unread", 24, 5, 0x03, {0, 0, 0, 0, 0}},
        {"switch1 mixed", 24, 5, 0x44, {1, 0, 0, 0, 1}},
        {"switch2 all", 29, 6, 0x7F, {1, 1, 1, 1, 1, 1}},
        {"switch2 bit 0x10 carries nothing", 29, 6, 0x10, {0, 0, 0, 0, 0, 0}},
        {"switch2 mixed", 29, 6, 0x21, {1, 0, 0, 0, 1, 0}},
        {"switch3 all", 35, 7, 0x7F, {1, 1, 1, 1, 1, 1, 1}},
        {"switch3 mixed", 35, 7, 0x50, {0, 0, 0, 0, 1, 0, 1}},
    };
    for (SwitchCase const& c : cases) {
        SysExReceiveSide side(Multi);
        auto& block = side.core.multi()->parts[6].param8;
        // Start from the opposite values, so every leaf must be written.
        for (UINT32 k = 0; k < c.count; ++k) receive::writeLeaf<UINT8>(block, c.expected[k] ? 0 : 1, c.first + k);
        // The message below keeps the same address for all three groups of leaves; the way the
        // byte is unpacked follows from the leaf index given here.
        RecevedMultiPartParam8 handler(c.first, 1);
        EXPECT_EQ(change(handler, side.receive, message(0x37, 0x06, 0x20, {c.byte})), ReceiveResult_Done) << c.name;
        for (UINT32 k = 0; k < c.count; ++k)
            EXPECT_EQ(valueOf<UINT8>(block, c.first + k), c.expected[k]) << c.name << " leaf " << c.first + k;
    }
}

// One byte turns into six leaf writes. The first five run in the received group and the last in
// the edit group, so a listener that tells groups apart sees exactly one edit per message.
// Changing the order of the writes would change which leaf carries it.
TEST(ReceivedParameterSwitches, AllButTheLastLeafAreWrittenInGroup38) {
    SysExReceiveSide side(Multi);
    auto& block = side.core.multi()->parts[2].param8;
    RecordingUpdater<UINT8> recorder(&side.group);
    block.subscribe(&recorder);
    RecevedMultiPartParam8 handler(29, 1);
    EXPECT_EQ(change(handler, side.receive, message(0x37, 0x02, 0x21, {0x7F})), ReceiveResult_Done);
    // Leaves 29 to 34 are reported once each and in ascending order; the assertion also protects
    // the fixed indexing below.
    ASSERT_EQ(recorder.calls.size(), 6u);
    for (UINT32 k = 0; k < 5; ++k) {
        EXPECT_EQ(recorder.calls[k].index, 29 + k);
        EXPECT_EQ(recorder.calls[k].group, GroupId_Received);
    }
    EXPECT_EQ(recorder.calls[5].index, 34u);
    EXPECT_EQ(recorder.calls[5].group, GroupId_Edit);
    EXPECT_EQ(side.group.current(), GroupId_Edit);
    block.unsubscribe(&recorder);
}

TEST(ReceivedParameterSwitches, ElementBoxSwitchesReadTheSecondByte) {
    SysExReceiveSide side(Voice);
    auto& block = side.core.voice(0)->elements[4].param8;
    RecordingUpdater<UINT8> recorder(&side.group);
    block.subscribe(&recorder);
    RecevedVoiceElementParam8 controlBox(22, 2);
    // The first byte is 0x7F to show that it has no influence. The second, 0x29, has bits 0, 3 and
    // 5 set, and these turn on leaves 22, 25 and 27.
    EXPECT_EQ(change(controlBox, side.receive, message(0x41, 0x04, 0x19, {0x7F, 0x29})), ReceiveResult_Done);
    std::vector<UINT8> expected{1, 0, 0, 1, 0, 1};
    for (UINT32 k = 0; k < 6; ++k) EXPECT_EQ(valueOf<UINT8>(block, 22 + k), expected[k]) << k;
    // No exact number of notifications is required here, only that the final one is leaf 27 in the
    // edit group. The assertion is needed because back() on an empty vector is undefined.
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back().index, 27u);
    EXPECT_EQ(recorder.calls.back().group, GroupId_Edit);
    for (size_t k = 0; k + 1 < recorder.calls.size(); ++k) EXPECT_EQ(recorder.calls[k].group, GroupId_Received);

    RecevedVoiceElementParam8 lfoBox(28, 2);
    // 0x06 has bits 1 and 2 set, so leaf 28 stays off while leaves 29 and 30 go on.
    EXPECT_EQ(change(lfoBox, side.receive, message(0x41, 0x04, 0x1B, {0x00, 0x06})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(block, 28), 0);
    EXPECT_EQ(valueOf<UINT8>(block, 29), 1);
    EXPECT_EQ(valueOf<UINT8>(block, 30), 1);
    block.unsubscribe(&recorder);
}

TEST(ReceivedParameterSwitches, SystemIndividualOutputs) {
    SysExReceiveSide side(Multi);
    auto& block = side.core.system()->system.param8;
    RecevedSystemParam8 handler(9, 1);
    // 0x55 sets every second bit of the seven, so leaves 9 to 15 must alternate, starting with on.
    EXPECT_EQ(change(handler, side.receive, message(0x00, 0x00, 0x0F, {0x55})), ReceiveResult_Done);
    std::vector<UINT8> expected{1, 0, 1, 0, 1, 0, 1};
    for (UINT32 k = 0; k < 7; ++k) EXPECT_EQ(valueOf<UINT8>(block, 9 + k), expected[k]) << k;
}

// ---- insertion part switch, detune, master tune, destinations ----

TEST(ReceivedParameterComposite, InsertionPartSwitchSpreadsOverAllParts) {
    SysExReceiveSide side(Multi);
    MultiParameterModel* multi = side.core.multi();
    // The model blocks keep pointers to the recorders. Holding each one in its own allocation
    // keeps its address fixed while the vector grows.
    std::vector<std::unique_ptr<RecordingUpdater<UINT8>>> recorders;
    for (UINT32 p = 0; p < 16; ++p) {
        recorders.push_back(std::make_unique<RecordingUpdater<UINT8>>(&side.group));
        multi->parts[p].param8.subscribe(recorders.back().get(), false, 54);
    }
    RecevedMultiPartParam8 handler(54, 4);
    // The switches come as seven-bit groups with the lowest parts last: data[3] holds parts 0 to
    // 6, data[2] parts 7 to 13 and data[1] parts 14 and 15. Here data[3] bit 0x01 is part 0 and
    // data[1] bit 0x02 is part 15; the other fourteen must be off.
    EXPECT_EQ(change(handler, side.receive, message(0x36, 0x00, 0x4D, {0x00, 0x02, 0x00, 0x01})), ReceiveResult_Done);
    for (UINT32 p = 0; p < 16; ++p) {
        EXPECT_EQ(valueOf<UINT8>(multi->parts[p].param8, 54), (p == 0 || p == 15) ? 1 : 0) << "part " << p;
        ASSERT_FALSE(recorders[p]->calls.empty()) << p;
        // The spread follows the same grouping as a switch byte: part 15 is written last and in
        // the edit group, the parts before it in the received group.
        EXPECT_EQ(recorders[p]->calls.back().group, p == 15 ? GroupId_Edit : GroupId_Received) << p;
    }
    // The recorders are destroyed before the receive side, which was declared earlier, so they
    // must be detached while they still exist.
    for (UINT32 p = 0; p < 16; ++p) multi->parts[p].param8.unsubscribe(recorders[p].get());
    // Three bytes are too few.
    Bytes const cut{0x36, 0x00, 0x4D, 0x00, 0x02, 0x00, 0xF7};
    // The count of 3 marks the end of the data. The 0xF7 behind it is the end of the message and
    // must not be taken for a fourth byte.
    EXPECT_EQ(handler.parameterChange(&side.receive, cut.data(), cut.data() + 3, 3), ReceiveResult_NotHandled);
}

TEST(ReceivedParameterComposite, InsertionPartSwitchBitsByPart) {
    SysExReceiveSide side(Multi);
    MultiParameterModel* multi = side.core.multi();
    // data[0] is 0x7F in this message although no part comes from it, so the result also shows
    // that the byte is ignored.
    RecevedMultiPartParam8 handler(54, 4);
    // Parts 7 (data[2] bit 0x01), 13 (data[2] bit 0x40) and 14 (data[1] bit 0x01).
    EXPECT_EQ(change(handler, side.receive, message(0x36, 0x00, 0x4D, {0x7F, 0x01, 0x41, 0x00})), ReceiveResult_Done);
    for (UINT32 p = 0; p < 16; ++p)
        EXPECT_EQ(valueOf<UINT8>(multi->parts[p].param8, 54), (p == 7 || p == 13 || p == 14) ? 1 : 0) << p;
}

TEST(ReceivedParameterComposite, DetuneIsHighByteTimes16PlusLowNibble) {
    struct Case {
        UINT8 d0, d1, expected;
    };
    // 04 0A gives 4 * 16 + 10 = 74, or 0x4A. The last two cases set bits above the low nibble of
    // the second byte, which must be masked off: 0F 1F added whole would be 0xF0 + 0x1F = 0x10F,
    // more than the leaf can hold.
    for (Case c : {Case{0x08, 0x00, 128}, Case{0x04, 0x0A, 0x4A}, Case{0x0F, 0x1F, 0xFF}, Case{0x00, 0x7F, 0x0F}}) {
        SysExReceiveSide side(Multi);
        RecevedMultiPartParam8 detune(13, 2);
        EXPECT_EQ(change(detune, side.receive, message(0x37, 0x01, 0x11, {c.d0, c.d1})), ReceiveResult_Done);
        EXPECT_EQ(valueOf<UINT8>(side.core.multi()->parts[1].param8, 13), c.expected) << int(c.d0) << " " << int(c.d1);
    }
}

TEST(ReceivedParameterComposite, MasterTuneIsFourNibbles) {
    SysExReceiveSide side(Multi);
    auto& block = side.core.system()->system.param16;
    RecevedSystemParam16 tune(0, 4);
    EXPECT_EQ(change(tune, side.receive, message(0x00, 0x00, 0x02, {0x00, 0x04, 0x00, 0x00})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(block, 0), 0x400);
    // Only the low four bits of each byte count: 00 17 2A 35 becomes the nibbles 0, 7, A, 5 and so
    // 0x7A5. The first message has no high bits set and gives 0x400.
    EXPECT_EQ(change(tune, side.receive, message(0x00, 0x00, 0x02, {0x00, 0x17, 0x2A, 0x35})), ReceiveResult_Done);
    EXPECT_EQ(valueOf(block, 0), 0x7A5);
    Bytes const cut{0x00, 0x00, 0x02, 0x00, 0x04, 0x00, 0xF7};
    EXPECT_EQ(tune.parameterChange(&side.receive, cut.data(), cut.data() + 3, 3), ReceiveResult_NotHandled);
    // The refused three-byte message must leave the previous tune in place, with no partial update
    // from the bytes that did arrive.
    EXPECT_EQ(valueOf(block, 0), 0x7A5);
}

TEST(ReceivedParameterComposite, ControllerSetDestinationIsTheSecondByte) {
    SysExReceiveSide side(Voice);
    auto& block = side.core.voice(0)->common.param8;
    // All six destination leaves are sent the same address, so the choice of the second byte
    // depends on the handler's leaf index. Taking the first byte would store 0x05, and joining
    // both as seven-bit groups would give 5 * 128 + 19 = 659.
    for (UINT32 index : {40u, 43u, 46u, 49u, 52u, 55u}) {
        RecevedVoiceCommonParam8 destination(index, 2);
        EXPECT_EQ(change(destination, side.receive, message(0x40, 0x06, 0x01, {0x05, 0x13})), ReceiveResult_Done);
        EXPECT_EQ(valueOf<UINT8>(block, index), 0x13) << index;
    }
    // Any other leaf takes the first byte.
    RecevedVoiceCommonParam8 depth(41, 1);
    EXPECT_EQ(change(depth, side.receive, message(0x40, 0x06, 0x03, {0x45})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(block, 41), 0x45);
}

// ---- part voice ----

struct PartVoiceSide : SysExReceiveSide {
    explicit PartVoiceSide(UINT32 mode = Multi) : SysExReceiveSide(mode) {}
    UINT8 leaf(UINT32 part, UINT32 index) { return valueOf<UINT8>(core.multi()->parts[part].voice, index); }
    // Writes the leaves directly and not through the handlers, so the starting state does not
    // leave a bank pending in the bank select tools.
    void select(UINT32 part, UINT8 msb, UINT8 lsb, UINT8 program) {
        auto& v = core.multi()->parts[part].voice;
        receive::writeLeaf<UINT8>(v, msb, 0);
        receive::writeLeaf<UINT8>(v, lsb, 1);
        receive::writeLeaf<UINT8>(v, program, 2);
    }
    RecevedMultiPartVoice msb{0, 1};
    RecevedMultiPartVoice lsb{1, 1};
    RecevedMultiPartVoice program{2, 1};
};

// Bank bytes are only remembered per part; the program message is what writes all three leaves. A
// bank sent without a following program therefore changes nothing in the model.
TEST(ReceivedParameterPartVoice, PendingBankIsAppliedByTheProgram) {
    PartVoiceSide side;
    side.select(4, 0x3F, 0x00, 0);
    EXPECT_EQ(change(side.msb, side.receive, message(0x37, 0x04, 0x01, {0x3F})), ReceiveResult_Done);
    EXPECT_EQ(change(side.lsb, side.receive, message(0x37, 0x04, 0x02, {0x08})), ReceiveResult_Done);
    // Nothing reaches the model before the program number.
    EXPECT_EQ(side.leaf(4, 1), 0x00);
    // Effective as a whole only once both halves have arrived, which is the case after the LSB
    // message.
    EXPECT_TRUE(side.receive.getSysExBankSelectTools(4).isEffective());
    EXPECT_EQ(change(side.program, side.receive, message(0x37, 0x04, 0x03, {0x0A})), ReceiveResult_Done);
    EXPECT_EQ(side.leaf(4, 0), 0x3F);
    EXPECT_EQ(side.leaf(4, 1), 0x08);
    EXPECT_EQ(side.leaf(4, 2), 0x0A);
    // The pending bank is used up by the program, so a later program on its own does not apply it
    // again.
    EXPECT_FALSE(side.receive.getSysExBankSelectTools(4).isMsbEffective());
}

TEST(ReceivedParameterPartVoice, ProgramAloneIsClampedToTheCurrentBank) {
    PartVoiceSide side;
    side.select(2, 63, 32, 5); // drum preset bank: 64 programs
    // With no bank pending, the limit comes from the bank already in the model: 100 is above the
    // last of 64 programs and becomes 63. That the bank MSB is 63 as well is a coincidence of the
    // numbers.
    EXPECT_EQ(change(side.program, side.receive, message(0x37, 0x02, 0x03, {100})), ReceiveResult_Done);
    EXPECT_EQ(side.leaf(2, 0), 63);
    EXPECT_EQ(side.leaf(2, 1), 32);
    EXPECT_EQ(side.leaf(2, 2), 63);
    EXPECT_EQ(change(side.program, side.receive, message(0x37, 0x02, 0x03, {12})), ReceiveResult_Done);
    EXPECT_EQ(side.leaf(2, 2), 12);
}

TEST(ReceivedParameterPartVoice, RefusedPairIsDroppedAndTheOldBankHoldsTheProgram) {
    PartVoiceSide side;
    side.select(1, 63, 40, 3); // drum user bank: 32 programs
    // The bank pair 10 10 is not refused when its bytes arrive but when the program tries to use
    // it, so the outcome is checked only after the third message.
    change(side.msb, side.receive, message(0x37, 0x01, 0x01, {0x10}));
    change(side.lsb, side.receive, message(0x37, 0x01, 0x02, {0x10}));
    EXPECT_EQ(change(side.program, side.receive, message(0x37, 0x01, 0x03, {50})), ReceiveResult_Done);
    EXPECT_EQ(side.leaf(1, 0), 63);
    EXPECT_EQ(side.leaf(1, 1), 40);
    // Program 50 is limited by the old bank 63/40, whose 32 programs end at 31. It is neither
    // stored as it is nor discarded together with the refused pair.
    EXPECT_EQ(side.leaf(1, 2), 31);
    // Both halves must be forgotten even though they were never applied; otherwise the refused
    // pair would come back with the next program.
    EXPECT_FALSE(side.receive.getSysExBankSelectTools(1).isMsbEffective());
    EXPECT_FALSE(side.receive.getSysExBankSelectTools(1).isLsbEffective());
}

TEST(ReceivedParameterPartVoice, ChangeDisturbIgnoresTheMessageInMultiMode) {
    PartVoiceSide side;
    side.select(0, 63, 0, 5);
    // Setting this leaf to 8 is what makes part 0 ignore voice messages in multi mode. It has to
    // be in place before the first message.
    receive::writeLeaf<UINT8>(side.core.additional()->multi.param8, 1, 8);
    EXPECT_EQ(change(side.msb, side.receive, message(0x37, 0x00, 0x01, {0x3F})), ReceiveResult_Done);
    // The ignored MSB must not be remembered either, or it would take effect with a program sent
    // once the flag no longer holds it back.
    EXPECT_FALSE(side.receive.getSysExBankSelectTools(0).isMsbEffective());
    EXPECT_EQ(change(side.program, side.receive, message(0x37, 0x00, 0x03, {9})), ReceiveResult_Done);
    EXPECT_EQ(side.leaf(0, 2), 5);
    // In voice mode the flag does not apply.
    side.setMode(Voice);
    // The same message that was ignored above now stores 9, so it was the mode and the flag that
    // held it back, not its contents.
    EXPECT_EQ(change(side.program, side.receive, message(0x37, 0x00, 0x03, {9})), ReceiveResult_Done);
    EXPECT_EQ(side.leaf(0, 2), 9);
}

TEST(ReceivedParameterPartVoice, RequestAnswersTheLeafOfThePart) {
    PartVoiceSide side;
    side.select(7, 63, 1, 44);
    RecordingUpdater<UINT8> recorder(&side.group);
    auto& block = side.core.multi()->parts[7].voice;
    // Subscribed after select, so the starting writes are not recorded and the single call is the
    // answer.
    block.subscribe(&recorder);
    EXPECT_EQ(ask(side.program, side.receive, requestMessage(0x37, 0x07, 0x03)), ReceiveResult_Done);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].value, 44);
    EXPECT_EQ(recorder.calls[0].index, 2u);
    EXPECT_EQ(recorder.calls[0].group, GroupId_AnswerRequest);
    block.unsubscribe(&recorder);
}

// ---- names ----

TEST(ReceivedParameterNames, ColonBecomesASpaceInMultiAndVoiceNamesOnly) {
    SysExReceiveSide side(Multi);
    setName(side.core.multi()->common.name, "ABCDEFGH");
    RecevedMultiCommonName multiName(2, 1);
    // Position 2 is replaced in place: the C of ABCDEFGH turns into a space, and the characters
    // around it stay.
    EXPECT_EQ(change(multiName, side.receive, message(0x36, 0x00, 0x02, {':'})), ReceiveResult_Done);
    EXPECT_EQ(nameOf(side.core.multi()->common.name), "AB DEFGH");

    // A voice name address has no part either, so the change is steered to voice 3 here.
    side.setPartSetControl(3);
    setName(side.core.voice(3)->common.name, "VOICE");
    RecevedVoiceCommonName voiceName(0, 1);
    EXPECT_EQ(change(voiceName, side.receive, message(0x40, 0x00, 0x00, {':'})), ReceiveResult_Done);
    EXPECT_EQ(nameOf(side.core.voice(3)->common.name), " OICE");

    // Tuning and quick setup names keep the colon as it is. Their mid bytes select the entry: 0x52
    // is tuning 2 and 0x61 is quick setup 1.
    setName(side.core.system()->microTunings[2].name, "TUNE");
    RecevedMicroTuningName tuningName(1, 1);
    EXPECT_EQ(change(tuningName, side.receive, message(0x00, 0x52, 0x01, {':'})), ReceiveResult_Done);
    EXPECT_EQ(nameOf(side.core.system()->microTunings[2].name), "T:NE");

    setName(side.core.system()->quickSetups[1].name, "QUICK");
    RecevedQuickSetupName setupName(4, 1);
    EXPECT_EQ(change(setupName, side.receive, message(0x00, 0x61, 0x04, {':'})), ReceiveResult_Done);
    EXPECT_EQ(nameOf(side.core.system()->quickSetups[1].name), "QUIC:");
}

TEST(ReceivedParameterNames, CharacterBeyondTheEndOfAShorterNameIsNotKept) {
    SysExReceiveSide side(Multi);
    setName(side.core.multi()->common.name, "AB");
    RecevedMultiCommonName character(5, 1);
    // Position 5 would leave a gap after the two characters of AB, so the visible name must not
    // change. Position 2, written further down, directly follows the name and lengthens it by one.
    EXPECT_EQ(change(character, side.receive, message(0x36, 0x00, 0x05, {'X'})), ReceiveResult_Done);
    EXPECT_EQ(nameOf(side.core.multi()->common.name), "AB");
    RecevedMultiCommonName third(2, 1);
    EXPECT_EQ(change(third, side.receive, message(0x36, 0x00, 0x02, {'C'})), ReceiveResult_Done);
    EXPECT_EQ(nameOf(side.core.multi()->common.name), "ABC");
}

TEST(ReceivedParameterNames, QuickSetupNamesHaveEightCharacters) {
    SysExReceiveSide side(Multi);
    setName(side.core.system()->quickSetups[0].name, "12345678");
    RecevedQuickSetupName last(7, 1);
    // Position 7 is the last of eight. Position 8, sent next, is past the end: it must be answered
    // as done and leave the name alone.
    EXPECT_EQ(change(last, side.receive, message(0x00, 0x60, 0x07, {'Z'})), ReceiveResult_Done);
    EXPECT_EQ(nameOf(side.core.system()->quickSetups[0].name), "1234567Z");
    RecevedQuickSetupName beyond(8, 1);
    EXPECT_EQ(change(beyond, side.receive, message(0x00, 0x60, 0x08, {'Q'})), ReceiveResult_Done);
    EXPECT_EQ(nameOf(side.core.system()->quickSetups[0].name), "1234567Z");
}

TEST(ReceivedParameterNames, RequestSendsTheCharacterToItsOwnAddress) {
    SysExReceiveSide side(Multi);
    setName(side.core.multi()->common.name, "MULTI");
    // Clears whatever setting the name may have sent, so the log holds only the two answers.
    side.bridge.log.clear();
    RecevedMultiCommonName second(1, 1);
    // No updater is subscribed in this test; a name request puts its answer on the bridge itself,
    // unlike the parameter blocks, which answer through a subscriber.
    EXPECT_EQ(ask(second, side.receive, requestMessage(0x36, 0x00, 0x01)), ReceiveResult_Done);
    RecevedMultiCommonName past(9, 1);
    EXPECT_EQ(ask(past, side.receive, requestMessage(0x36, 0x00, 0x09)), ReceiveResult_Done);
    auto messages = side.bridge.messages();
    ASSERT_EQ(messages.size(), 2u);
    // The three address bytes of the request come back at positions 5 to 7, followed by the
    // character: position 1 of MULTI is U. The second request asks for a position past the end of
    // the name and is answered with 0x00 instead of being dropped.
    EXPECT_EQ(messages[0], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x36, 0x00, 0x01, 'U', 0xF7}));
    EXPECT_EQ(messages[1], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x36, 0x00, 0x09, 0x00, 0xF7}));
}

TEST(ReceivedParameterNames, VoiceNameRequestReadsPartZero) {
    SysExReceiveSide side(Multi);
    side.setPartSetControl(5);
    // The two voices get names with different first letters, so the character in the answer tells
    // which one was read.
    setName(side.core.voice(0)->common.name, "ZERO");
    setName(side.core.voice(5)->common.name, "FIVE");
    side.bridge.log.clear();
    RecevedVoiceCommonName first(0, 1);
    EXPECT_EQ(ask(first, side.receive, requestMessage(0x40, 0x00, 0x00)), ReceiveResult_Done);
    auto messages = side.bridge.messages();
    ASSERT_EQ(messages.size(), 1u);
    // Index 8 is the data byte, after five header bytes and three address bytes.
    EXPECT_EQ(messages[0][8], 'Z');
}

// ---- voice blocks and the current part ----

TEST(ReceivedParameterVoice, ChangeGoesToThePartSetControlRequestToPartZero) {
    SysExReceiveSide side(Multi);
    side.setPartSetControl(6);
    RecevedVoiceCommonParam8 pan(5, 1);
    EXPECT_EQ(change(pan, side.receive, message(0x40, 0x00, 0x1F, {0x30})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.voice(6)->common.param8, 5), 0x30);
    EXPECT_NE(valueOf<UINT8>(side.core.voice(0)->common.param8, 5), 0x30);

    // Created only after the change, so each recorder counts nothing but calls caused by the
    // request.
    RecordingUpdater<UINT8> part0(&side.group);
    RecordingUpdater<UINT8> part6(&side.group);
    side.core.voice(0)->common.param8.subscribe(&part0);
    side.core.voice(6)->common.param8.subscribe(&part6);
    EXPECT_EQ(ask(pan, side.receive, requestMessage(0x40, 0x00, 0x1F)), ReceiveResult_Done);
    EXPECT_EQ(part0.calls.size(), 1u);
    EXPECT_TRUE(part6.calls.empty());
    side.core.voice(0)->common.param8.unsubscribe(&part0);
    side.core.voice(6)->common.param8.unsubscribe(&part6);
}

TEST(ReceivedParameterVoice, ElementFromTheMidByteAndBoundedByTheVoice) {
    SysExReceiveSide side(Voice);
    RecevedVoiceElementParam16 wave(0, 2);
    // Mid byte 0x03 selects elements[3], and 01 02 gives 1 * 128 + 2 = 130.
    EXPECT_EQ(change(wave, side.receive, message(0x41, 0x03, 0x03, {0x01, 0x02})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT16>(side.core.voice(0)->elements[3].param16, 0), 130);
    // The fixture's voices have 8 elements: element 8 (and drum key 0x48) are ignored.
    EXPECT_EQ(change(wave, side.receive, message(0x41, 0x08, 0x03, {0x01, 0x02})), ReceiveResult_Done);
    EXPECT_EQ(change(wave, side.receive, message(0x47, 0x48, 0x06, {0x01, 0x02})), ReceiveResult_Done);
}

TEST(ReceivedParameterVoice, ElementTwoGroupLeaves) {
    SysExReceiveSide side(Voice);
    RecevedVoiceElementParam8 offset(54, 2);
    // Same rule as for the equaliser leaf: 01 10 is 144, and 02 00 is 256 and stops at 255.
    EXPECT_EQ(change(offset, side.receive, message(0x41, 0x01, 0x37, {0x01, 0x10})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.voice(0)->elements[1].param8, 54), 144);
    EXPECT_EQ(change(offset, side.receive, message(0x41, 0x01, 0x37, {0x02, 0x00})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.voice(0)->elements[1].param8, 54), 255);
}

// ---- voice-mode variants ----

struct ForVoiceModeCase {
    char const* name;
    std::unique_ptr<MIDIBase> (*make)();
    Bytes change;
    Bytes request;
};

TEST(ReceivedParameterForVoiceMode, OutsideVoiceModeAnswer25AndChangeNothing) {
    ForVoiceModeCase const cases[] = {
        {"reverb8", [] { return std::unique_ptr<MIDIBase>(new RecevedMultiReverbParam8ForVoiceMode(0, 1)); },
         message(0x40, 0x01, 0x23, {0x11}), requestMessage(0x40, 0x01, 0x23)},
        {"reverb16", [] { return std::unique_ptr<MIDIBase>(new RecevedMultiReverbParam16ForVoiceMode(5, 2)); },
         message(0x40, 0x01, 0x03, {0x00, 0x11}), requestMessage(0x40, 0x01, 0x03)},
        {"chorus8", [] { return std::unique_ptr<MIDIBase>(new RecevedMultiChorusParam8ForVoiceMode(0, 1)); },
         message(0x46, 0x02, 0x23, {0x11}), requestMessage(0x46, 0x02, 0x23)},
        {"chorus16", [] { return std::unique_ptr<MIDIBase>(new RecevedMultiChorusParam16ForVoiceMode(5, 2)); },
         message(0x46, 0x02, 0x03, {0x00, 0x11}), requestMessage(0x46, 0x02, 0x03)},
        {"partEq", [] { return std::unique_ptr<MIDIBase>(new RecevedMultiPartEqParam8ForVoiceMode(1, 1)); },
         message(0x40, 0x00, 0x2F, {0x41}), requestMessage(0x40, 0x00, 0x2F)},
        {"arpCommon8", [] { return std::unique_ptr<MIDIBase>(new RecevedArpeggioCommonParam8ForVoiceMode(6, 1)); },
         message(0x40, 0x30, 0x00, {0x02}), requestMessage(0x40, 0x30, 0x00)},
        {"arpCommon16", [] { return std::unique_ptr<MIDIBase>(new RecevedArpeggioCommonParam16ForVoiceMode(0, 2)); },
         message(0x40, 0x30, 0x01, {0x01, 0x00}), requestMessage(0x40, 0x30, 0x01)},
        {"arpPart8", [] { return std::unique_ptr<MIDIBase>(new RecevedArpeggioPartParam8ForVoiceMode(4, 1)); },
         message(0x40, 0x30, 0x14, {0x02}), requestMessage(0x40, 0x30, 0x14)},
        {"arpPart16", [] { return std::unique_ptr<MIDIBase>(new RecevedArpeggioPartParam16ForVoiceMode(0, 2)); },
         message(0x40, 0x30, 0x45, {0x00, 0x03}), requestMessage(0x40, 0x30, 0x45)},
    };
    // The same handler and messages are refused in multi mode and accepted in voice mode, so the
    // refusal can only come from the mode. The mode is looked up on each call and not fixed when
    // the handler is built.
    for (ForVoiceModeCase const& c : cases) {
        SysExReceiveSide side(Multi);
        auto handler = c.make();
        EXPECT_EQ(change(*handler, side.receive, c.change), ReceiveResult_OtherState) << c.name;
        EXPECT_EQ(ask(*handler, side.receive, c.request), ReceiveResult_OtherState) << c.name;
        // Demo mode is tried as well, so the handlers must test for voice mode and not merely for
        // the absence of multi mode.
        side.setMode(cma_receive_test::Demo);
        EXPECT_EQ(change(*handler, side.receive, c.change), ReceiveResult_OtherState) << c.name;
        side.setMode(Voice);
        EXPECT_EQ(change(*handler, side.receive, c.change), ReceiveResult_Done) << c.name;
        EXPECT_EQ(ask(*handler, side.receive, c.request), ReceiveResult_Done) << c.name;
    }
}

TEST(ReceivedParameterForVoiceMode, MultiModeRefusalLeavesTheModel) {
    SysExReceiveSide side(Multi);
    auto& reverb = side.core.multi()->reverb.param8;
    UINT8 const before = valueOf(reverb, 0);
    RecevedMultiReverbParam8ForVoiceMode ret(0, 1);
    // Flipping bits of the current value guarantees that the sent byte differs from it, so a wrong
    // write would show. The cast is needed because the result of ^ is an int, which may not be
    // narrowed inside a braced list.
    EXPECT_EQ(change(ret, side.receive, message(0x40, 0x01, 0x23, {static_cast<UINT8>(before ^ 0x11)})),
              ReceiveResult_OtherState);
    EXPECT_EQ(valueOf(reverb, 0), before);
}

// The voice-mode addresses name no part, so the handlers must use part 0. The mid byte 0x30 of the
// arpeggio message, read as a part, would be 48 and outside the sixteen parts.
TEST(ReceivedParameterForVoiceMode, PartBlocksUsePartZeroInVoiceMode) {
    SysExReceiveSide side(Voice);
    RecevedMultiPartEqParam8ForVoiceMode gain(1, 1);
    EXPECT_EQ(change(gain, side.receive, message(0x40, 0x00, 0x2F, {0x41})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.multi()->parts[0].eq.param8, 1), 0x41);
    RecevedArpeggioPartParam8ForVoiceMode hold(4, 1);
    EXPECT_EQ(change(hold, side.receive, message(0x40, 0x30, 0x14, {0x02})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.arpeggio()->parts[0].param8, 4), 2);
    // The multi-mode class reads the part from the mid byte.
    side.setMode(Multi);
    RecevedArpeggioPartParam8 multiHold(4, 1);
    // Here the mid byte 0x09 does select parts[9].
    EXPECT_EQ(change(multiHold, side.receive, message(0x38, 0x09, 0x07, {0x00})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.arpeggio()->parts[9].param8, 4), 0);
}

// ---- requests ----

TEST(ReceivedParameterRequest, EveryBlockAnswersThroughItsFirstUpdaterUnderGroup40) {
    SysExReceiveSide side(Multi);
    auto& block = side.core.system()->quickSetups[2].param8;
    // Written before the recorders are subscribed, so this write is not among their calls.
    receive::writeLeaf<UINT8>(block, 1, 3);
    RecordingUpdater<UINT8> first(&side.group);
    RecordingUpdater<UINT8> later(&side.group);
    // The order of these two calls matters: only the updater subscribed first gets the answer, and
    // the later one must stay empty.
    block.subscribe(&first);
    block.subscribe(&later);
    RecevedSystemQuickSetupParam8 handler(3, 1);
    // Mid byte 0x62 addresses quickSetups[2], the block the recorders are subscribed to.
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x00, 0x62, 0x0B)), ReceiveResult_Done);
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].value, 1);
    EXPECT_EQ(first.calls[0].index, 3u);
    EXPECT_EQ(first.calls[0].group, GroupId_AnswerRequest);
    EXPECT_TRUE(later.calls.empty());
    EXPECT_EQ(side.group.current(), GroupId_Edit);
    block.unsubscribe(&first);
    block.unsubscribe(&later);
}

// A block request has no route of its own to the bridge: without a subscriber it reports done and
// the log stays empty.
TEST(ReceivedParameterRequest, WithoutSubscriberNothingIsSentAndTheResultIs1) {
    SysExReceiveSide side(Multi);
    RecevedSystemSeqSetupParam8 handler(0, 1);
    EXPECT_EQ(ask(handler, side.receive, requestMessage(0x00, 0x05, 0x0B)), ReceiveResult_Done);
    EXPECT_TRUE(side.bridge.log.empty());
}

// ---- short messages ----

TEST(ReceivedParameterBounds, ShortDataIsNotHandledAndTouchesNothing) {
    SysExReceiveSide side(Multi);
    auto& part = side.core.multi()->parts[1].param8;
    // Read beforehand, so the check after the refusal does not depend on what the initial detune
    // is.
    UINT8 const detune = valueOf<UINT8>(part, 13);
    RecevedMultiPartParam8 detuneHandler(13, 2);
    Bytes const m{0x37, 0x01, 0x11, 0x05};
    // Detune needs two bytes but is told there is one. Using the 0x05 alone would change the leaf,
    // so the count has to be checked before anything is written.
    EXPECT_EQ(detuneHandler.parameterChange(&side.receive, m.data(), m.data() + 3, 1), ReceiveResult_NotHandled);
    EXPECT_EQ(valueOf<UINT8>(part, 13), detune);
    RecevedMultiCommonParam8 knob(2, 1);
    // The data pointer still points at 0x05, so only the count of 0 tells these one-byte handlers
    // that there is nothing to read.
    EXPECT_EQ(knob.parameterChange(&side.receive, m.data(), m.data() + 3, 0), ReceiveResult_NotHandled);
    RecevedMultiCommonName name(0, 1);
    EXPECT_EQ(name.parameterChange(&side.receive, m.data(), m.data() + 3, 0), ReceiveResult_NotHandled);
}

} // namespace received_parameter_test
