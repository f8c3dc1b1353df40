/*
 * Pins the numbers, names and byte layouts that managers and machines exchange. Payloads are
 * written into a MemoryHolder, rewound and decoded again, and the raw bytes are checked where the
 * layout matters. Each decoder has to refuse input that is too short before it hands anything out,
 * and must leave the holder's size as it was.
 */
#include "services/events/Convertor.h"
#include "services/statemachine/StateActionCodec.h"
#include "services/statemachine/StateTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace StmcSrv_tollan;
using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

TEST(StateProtocol, StateNumbersAndSelectors) {
    struct Row {
        UINT32 value;
        UINT32 expected;
    };
    // General and running states reuse the same numbers: 10 and 11 occur in both groups. A state
    // number therefore has a meaning only together with its manager.
    constexpr std::array rows{
        Row{StateTyp_Void, 0},           Row{StateTyp_Empty, 1},
        Row{StateTyp_Return, 2},         Row{StateTyp_GeneralInit, 10},
        Row{StateTyp_GeneralMain, 11},   Row{StateTyp_GeneralVoice, 13},
        Row{StateTyp_GeneralPerformance, 14}, Row{StateTyp_GeneralSong, 15},
        Row{StateTyp_GeneralPattern, 16}, Row{StateTyp_GeneralMulti, 17},
        Row{StateTyp_GeneralDemo, 18},   Row{StateTyp_GeneralRemote, 50},
        Row{StateTyp_GeneralMax, 100},   Row{StateTyp_RunningStop, 10},
        Row{StateTyp_RunningPlay, 11},   Row{StateTyp_RunningRecord, 12},
        Row{StateTyp_RunningMax, 20},    Row{StateTyp_LocalMin, 1000},
        Row{StateActSel_Void, 0},        Row{StateActSel_Critical, 1},
        Row{StateActSel_Check, 2},       Row{StateActSel_Exit, 4},
        Row{StateActSel_All, 7},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].value, rows[i].expected) << "row " << i;
    // The selectors are single bits, 1 | 2 | 4 = 7, so they can be combined and tested one by one.
    EXPECT_EQ(StateActSel_All, StateActSel_Critical | StateActSel_Check | StateActSel_Exit);
}

TEST(StateProtocol, ActionNumbers) {
    // The action number is sent as the event and also serves as the phase number, so a changed
    // value would break both.
    EXPECT_EQ(StateAct_Register, 1u);
    EXPECT_EQ(StateAct_CheckAndCritical, 2u);
    EXPECT_EQ(StateAct_Entry, 3u);
    EXPECT_EQ(StateAct_Exit, 4u);
    EXPECT_EQ(StateAct_FinishCritical, 5u);
    EXPECT_EQ(StateAct_ChangeState, 6u);
    EXPECT_EQ(StateAct_Result, 7u);
    EXPECT_EQ(StateAct_TimeOut, 8u);
    EXPECT_EQ(StateAct_ChangeStateReserved, 9u);
    EXPECT_EQ(StateAct_DebugConnected, 10u);
    EXPECT_EQ(StateAct_DebugName, 13u);
    EXPECT_EQ(StateAct_DebugRefused, 17u);
    EXPECT_STREQ(StateMachine_GeneralManager, "State_General");
    EXPECT_STREQ(StateMachine_RunningManager, "State_Running");
    EXPECT_STREQ(DebugMachineName, "DebugMachine");
}

TEST(StateProtocol, ActionPayloadLayout) {
    MemoryHolder h(996);
    encodeStateAction(h, 0x01020304u, 17u, true);
    // Id and state take 4 bytes each and the flag 1, which makes 9; the flag is padded to a 4-byte
    // unit, giving 12.
    ASSERT_EQ(h.getSize(), 12u);
    UINT32 id = 0;
    UINT32 state = 0;
    // memcpy reads the fields without needing an aligned pointer, and shows that they are stored
    // in the machine's own byte order.
    std::memcpy(&id, h.getPointer(), 4);
    std::memcpy(&state, h.getPointer() + 4, 4);
    EXPECT_EQ(id, 0x01020304u);
    EXPECT_EQ(state, 17u);
    EXPECT_EQ(h.getPointer()[8], 1);

    h.rewind();
    StateActionPayload p;
    ASSERT_EQ(decodeStateAction(h, p), StateDecode_Done);
    EXPECT_EQ(p.id, 0x01020304u);
    EXPECT_EQ(p.state, 17u);
    EXPECT_TRUE(p.flag);
    EXPECT_TRUE(h.isEnd());
}

TEST(StateProtocol, ActionPayloadReversedWhenFlagOne) {
    // The first argument switches on byte reversal. It takes effect in one direction only, so
    // 0x0B000000 comes back as 0x0000000B, which is 11; reversing on both write and read would
    // give the old value back.
    MemoryHolder h(1, 996);
    encodeStateAction(h, 0x01000000u, 0x0B000000u, false);
    h.rewind();
    StateActionPayload p;
    ASSERT_EQ(decodeStateAction(h, p), StateDecode_Done);
    EXPECT_EQ(p.id, 1u);
    EXPECT_EQ(p.state, 11u);
    EXPECT_FALSE(p.flag);
}

TEST(StateProtocol, ShortPayloadsAreRefused) {
    // Each length stops at a field border short of the full 12 bytes. With 8, id and state are
    // complete and only the flag is missing, and that must be refused too.
    for (UINT32 bytes : {0u, 4u, 8u}) {
        MemoryHolder h(996);
        for (UINT32 i = 0; i < bytes / 4; ++i) Convertor::encode(h, UINT32(5));
        h.rewind();
        StateActionPayload p;
        EXPECT_EQ(decodeStateAction(h, p), StateDecode_Refused) << bytes;
        EXPECT_EQ(h.getSize(), bytes) << "a refused read must not grow the holder";
    }
    MemoryHolder r(996);
    // A register reply holds state and phase, so a single number is not enough.
    Convertor::encode(r, UINT32(3));
    r.rewind();
    UINT32 s = 0, ph = 0;
    EXPECT_EQ(decodeRegisterReply(r, s, ph), StateDecode_Refused);
}

TEST(StateProtocol, RegistrationRoundTripAndBounds) {
    MemoryHolder h(996);
    encodeRegistration(h, {{11, StateActSel_Check}, {13, StateActSel_All}});
    // The count takes 4 bytes and each pair 8: 4 for the state and a 1-byte selector padded to 4.
    EXPECT_EQ(h.getSize(), 4u + 2 * 8u);
    h.rewind();
    std::vector<StateSelector> out;
    ASSERT_EQ(decodeRegistration(h, out), StateDecode_Done);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].state, 11u);
    EXPECT_EQ(out[0].selector, StateActSel_Check);
    EXPECT_EQ(out[1].state, 13u);
    EXPECT_EQ(out[1].selector, StateActSel_All);

    // A count that claims more pairs than the payload holds is refused whole.
    MemoryHolder bad(996);
    // The count is chosen so that its size overflows: 0x40000000 * 8 is 2^33, which is 0 in 32
    // bits. A bounds check that multiplies in 32 bits would let it through.
    Convertor::encode(bad, UINT32(0x40000000));
    Convertor::encode(bad, UINT32(11));
    Convertor::encode(bad, UINT8(1));
    bad.rewind();
    std::vector<StateSelector> none;
    EXPECT_EQ(decodeRegistration(bad, none), StateDecode_Refused);
    // One complete pair does follow the count, yet it must not be handed out.
    EXPECT_TRUE(none.empty());
}

TEST(StateProtocol, RegisterReplyAndDebugName) {
    MemoryHolder h(996);
    // State and phase have the same type, so the different values 13 and 4 would reveal a swapped
    // order.
    encodeRegisterReply(h, 13, 4);
    h.rewind();
    UINT32 s = 0, ph = 0;
    ASSERT_EQ(decodeRegisterReply(h, s, ph), StateDecode_Done);
    EXPECT_EQ(s, 13u);
    EXPECT_EQ(ph, 4u);

    MemoryHolder n(996);
    encodeDebugName(n, "abcde");
    // The length takes 4 bytes and the 5 characters are padded to 8, which makes 12. The stored
    // length stays 5, so a reader can tell text from padding.
    ASSERT_EQ(n.getSize(), 12u);
    UINT32 len = 0;
    std::memcpy(&len, n.getPointer(), 4);
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(std::memcmp(n.getPointer() + 4, "abcde", 5), 0);
}
