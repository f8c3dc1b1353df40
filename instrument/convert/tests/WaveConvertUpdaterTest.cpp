/*
 * Checks the messages that the wave parameter updaters produce when a value in a wave model block
 * changes. Tests build a WaveSide, hand an updater a block, a value and an index, then inspect one
 * of two outputs: the bridge log for messages sent at once, or the TG buffer for records collected
 * during a wave bulk. A sent message is a command word, 0xF0000800 plus the current part, with
 * eight bytes. Those start with the current element and, for keybank blocks, the keybank number
 * high byte first, and end with the value as four big-endian bytes.
 */
#include "ConvertTestSupport.h"
#include "instrument/convert/WaveConvertUpdaters.h"
#include "instrument/model/WaveParameterModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace wave_convert_test {

using namespace CMA_tollan;
using cma_convert_test::Bytes;
using cma_convert_test::ConvertSide;
using cma_convert_test::SentKind;

// Fixture holding one convert setup with part 0, element 2 and keybank 0x0123 selected. Member
// order matters: side must come first because the pointers and the reference below are initialised
// from it.
struct WaveSide {
    WaveSide() {
        wave->setCurrentPart(0);
        wave->setCurrentElement(2);
        wave->setCurrentKeybank(0x0123);
    }
    std::vector<SentKind> kinds() const { return side.bridge.kinds(); }
    std::vector<cma_convert_test::Sent> const& log() const { return side.bridge.log; }

    ConvertSide side;
    WaveParameterModel* wave = side.core.waveform();
    TGInterfaceBuffer* tg = side.tools.waveformTgiBuffer();
    // The blocks under test come from element and keybank index 0, while the selection is element
    // 2 and keybank 0x0123. The expected bytes 02 01 23 can therefore come only from the current
    // selection, not from the position of the block.
    WaveParameterModel::PartNode::ElementNode* element = wave->element(0, 0);
    WaveParameterModel::PartNode::ElementNode::KeybankNode& keybank = element->keybanks[0];
};

// All three widths fill the same four-byte value field, right-aligned: 0x55 becomes 00 00 00 55,
// 0x1234 becomes 00 00 12 34, and 0x12345678 uses all four bytes.
TEST(WaveKeybankParamConvertUpdaters, CodeCarriesElementAndKeybankDataTheBlocksWidth) {
    WaveSide s;
    WaveKeybankParam8ConvertUpdater u8(&s.side.assistant, s.tg);
    WaveKeybankParam16ConvertUpdater u16(&s.side.assistant, s.tg);
    WaveKeybankParam32ConvertUpdater u32(&s.side.assistant, s.tg);

    u8.update(&s.keybank.param8, UINT8{0x55}, 4);
    u16.update(&s.keybank.param16, UINT16{0x1234}, 3);
    u32.update(&s.keybank.param32, UINT32{0x12345678}, 1);

    ASSERT_EQ(s.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Tg, SentKind::Tg}));
    for (auto const& sent : s.log())
        EXPECT_EQ(sent.word, 0xF0000800u);
    EXPECT_EQ(s.log()[0].bytes, (Bytes{0x02, 0x01, 0x23, 0x00, 0x00, 0x00, 0x00, 0x55}));
    EXPECT_EQ(s.log()[1].bytes, (Bytes{0x02, 0x01, 0x23, 0x00, 0x00, 0x00, 0x12, 0x34}));
    EXPECT_EQ(s.log()[2].bytes, (Bytes{0x02, 0x01, 0x23, 0x00, 0x12, 0x34, 0x56, 0x78}));
    // Outside a wave bulk the updates go straight to the bridge, so the buffer must stay empty.
    EXPECT_EQ(s.tg->recordCount(), 0u);
}

// The part appears only in the command word: part 5 gives 0xF0000800 + 5 = 0xF0000805. Keybank
// 0xFE01 has two distinct non-zero bytes, so a swapped or dropped half would show.
TEST(WaveKeybankParamConvertUpdaters, CurrentPartIsTheCommandOption) {
    WaveSide s;
    s.wave->setCurrentPart(5);
    s.wave->setCurrentElement(7);
    s.wave->setCurrentKeybank(0xFE01);
    WaveKeybankParam8ConvertUpdater updater(&s.side.assistant, s.tg);
    EXPECT_EQ(updater.tgCommandOption(&s.keybank.param8), 5u);
    updater.update(&s.keybank.param8, UINT8{9}, 0);
    ASSERT_EQ(s.log().size(), 1u);
    EXPECT_EQ(s.log()[0].word, 0xF0000805u);
    EXPECT_EQ(s.log()[0].bytes, (Bytes{0x07, 0xFE, 0x01, 0x00, 0x00, 0x00, 0x00, 0x09}));
}

// Drives the updater through a subscription instead of calling update() directly, so set() on the
// block has to deliver the change.
TEST(WaveKeybankParamConvertUpdaters, ThroughTheBlock) {
    WaveSide s;
    WaveKeybankParam32ConvertUpdater updater(&s.side.assistant, s.tg);
    s.keybank.param32.subscribe(&updater);
    s.keybank.param32.set(UINT32{0x00010203}, 0, true);
    // The updater is declared after the fixture and so destroyed before it; unsubscribing first
    // keeps the block from holding a pointer to a dead object.
    s.keybank.param32.unsubscribe(&updater);
    UINT32 stored = 0;
    s.keybank.param32.get(stored, 0);
    ASSERT_EQ(s.log().size(), 1u);
    // The expected value bytes are built from what the block reads back, so the check compares the
    // message with the stored value rather than with the literal passed to set().
    EXPECT_EQ(s.log()[0].bytes, (Bytes{0x02, 0x01, 0x23, 0x00, UINT8(stored >> 24), UINT8(stored >> 16),
                                       UINT8(stored >> 8), UINT8(stored)}));
}

// A common block belongs to the element as a whole, so the two keybank bytes are zero even though
// the fixture has keybank 0x0123 selected.
TEST(WaveCommonParam16ConvertUpdater, CodeByte0IsTheCurrentElement) {
    WaveSide s;
    s.wave->setCurrentPart(3);
    WaveCommonParam16ConvertUpdater updater(&s.side.assistant, s.tg);
    updater.update(&s.element->common.param16, UINT16{0x0102}, 1);
    ASSERT_EQ(s.log().size(), 1u);
    EXPECT_EQ(s.log()[0].word, 0xF0000803u);
    EXPECT_EQ(s.log()[0].bytes, (Bytes{0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02}));
}

// Groups 37, 39 and 7 let the message through and group 40 holds it back. Where something is sent,
// the exact comparison with a single Tg entry also rules out an additional message of another
// kind.
TEST(WaveConvertUpdaters, NeverASystemExclusiveChangeAndFollowTheTgGate) {
    struct Case {
        UINT32 group;
        UINT32 action;
        bool sent;
    } const cases[] = {
        {37, 0, true},
        {39, 0, true},
        {7, 0, true},
        {40, 0, false},
        // A voice bulk is not the wave bulk.
        {37, ActionStatus_Execut_SendTgiBulk, true},
        {37, ActionStatus_Execut_ReflectWave, true},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "group " << c.group << " action " << c.action);
        // A new fixture for each case keeps the action flag and the log of one case from leaking
        // into the next.
        WaveSide s;
        WaveKeybankParam16ConvertUpdater updater(&s.side.assistant, s.tg);
        CMA_tollan::GroupIdScope scope(s.side.group, c.group);
        s.side.action.on(c.action);
        updater.update(&s.keybank.param16, UINT16{7}, 0);
        if (c.sent) {
            EXPECT_EQ(s.kinds(), (std::vector<SentKind>{SentKind::Tg}));
        } else {
            EXPECT_TRUE(s.log().empty());
        }
    }
}

// With the wave bulk action on, updates become records in the TG buffer and the bridge sees
// nothing.
TEST(WaveConvertUpdaters, WaveBulkCollectsTheRecordAndSendsNothing) {
    WaveSide s;
    WaveKeybankParam8ConvertUpdater u8(&s.side.assistant, s.tg);
    WaveCommonParam16ConvertUpdater common(&s.side.assistant, s.tg);
    s.side.action.on(ActionStatus_Execut_SendTgiBulkWave);
    u8.update(&s.keybank.param8, UINT8{0x44}, 2);
    common.update(&s.element->common.param16, UINT16{0x0203}, 0);
    EXPECT_TRUE(s.log().empty());
    ASSERT_EQ(s.tg->recordCount(), 2u);
    // Records start after the event header and lie back to back, eight bytes each, in the order of
    // the updates: the keybank record at offset 0, the common record at offset 8.
    UINT8 const* first = s.tg->convertToPointer(EvtSrv_tollan::EventHeaderSize);
    EXPECT_EQ(Bytes(first, first + 8), (Bytes{0x02, 0x01, 0x23, 0x00, 0x00, 0x00, 0x00, 0x44}));
    EXPECT_EQ(Bytes(first + 8, first + 16), (Bytes{0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03}));
}

// Indices 7 and 8 of the 32-bit block must be dropped silently, both when sending directly and,
// for index 7, while a wave bulk is collecting.
TEST(WaveConvertUpdaters, IndexWithoutCodeGivesNoRecord) {
    WaveSide s;
    WaveKeybankParam32ConvertUpdater updater(&s.side.assistant, s.tg);
    updater.update(&s.keybank.param32, UINT32{1}, 7);
    updater.update(&s.keybank.param32, UINT32{1}, 8);
    s.side.action.on(ActionStatus_Execut_SendTgiBulkWave);
    updater.update(&s.keybank.param32, UINT32{1}, 7);
    EXPECT_TRUE(s.log().empty());
    EXPECT_EQ(s.tg->recordCount(), 0u);
}

// A system block has no wave model above it, so the command option falls back to 0. That equals
// the option for part 0, which is why the test also checks that update() neither sends nor records
// anything.
TEST(WaveConvertUpdaters, ABlockOutsideAWaveModelGivesNoRecord) {
    WaveSide s;
    WaveKeybankParam8ConvertUpdater updater(&s.side.assistant, s.tg);
    auto* foreign = &s.side.core.system()->system.param8;
    EXPECT_EQ(updater.tgCommandOption(foreign), 0u);
    updater.update(foreign, UINT8{1}, 0);
    EXPECT_TRUE(s.log().empty());
    EXPECT_EQ(s.tg->recordCount(), 0u);
}

} // namespace wave_convert_test
