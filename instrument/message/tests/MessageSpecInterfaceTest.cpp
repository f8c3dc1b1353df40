/*
 * Checks which system-exclusive bytes a message spec yields for one parameter change, and when it
 * yields none. A test takes a block from the models inside SendSide, may change a voice type, and
 * passes the block to built, which asks the spec for existence, address and value in turn. The
 * result is compared with bytes framed by change or at; some tests call init and check the address
 * bytes directly. Specs whose table depends on the core model get the assistant through
 * initAssistant before init. The address follows from the mode, the voice type and the block's
 * place in the model tree.
 */
#include "SendSideTestSupport.h"
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/message/SysExAddressTable.h"

#include <gtest/gtest.h>

namespace {

using namespace CMA_tollan;
using cma_message_test::Bytes;
using cma_message_test::SendSide;

// These states are passed to the specs as the mode. Demo serves as the state in which the all-mode
// and voice-mode specs have no message, while the quick setup and micro tuning name specs still
// have one.
constexpr UINT32 Voice = StmcSrv_tollan::StateTyp_GeneralVoice;
constexpr UINT32 Multi = StmcSrv_tollan::StateTyp_GeneralMulti;
constexpr UINT32 Demo = StmcSrv_tollan::StateTyp_GeneralDemo;

using MultiCommonSpec = CommonParamsSysExSpecIFaceTableForMultiMode<UINT8, 41, &sysExMultiCommonParam8Table,
                                                                    &sysExSpecMultiCommonParam8Table>;
using Reverb8Spec =
    CommonParamsSysExSpecIFaceTableForAllMode<UINT8, 2, &sysExMultiReverbParam8Table, &sysExNormalVoiceReverbParam8Table,
                                              &sysExDrumVoiceReverbParam8Table, &sysExSpecMultiReverbParam8Table>;
using ArpPart8Spec =
    PartParamsSysExSpecIFaceTableForAllMode<UINT8, 36, &sysExMultiArpPartParam8Table,
                                            &sysExNormalVoiceArpPartParam8Table, &sysExDrumVoiceArpPartParam8Table,
                                            &sysExSpecArpPartParam8Table>;
using Element8Spec =
    ElementParamsSysExSpecIFaceTableForVoiceMode<UINT8, 136, &sysExNormalVoiceElementParam8Table,
                                                 &sysExDrumVoiceElementParam8Table, &sysExSpecVoiceElementParam8Table>;
using MultiPart8Spec =
    PartParam8SysExSpecIFaceTableForMultiMode<UINT8, 55, &sysExMultiPartParam8Table, &sysExSpecMultiPartParam8Table>;
using SystemParam16Spec =
    SystemParam16SysExSpecInterfaceTable<UINT16, 1, &sysExSystemParam16Table, &sysExSpecSystemParam16Table>;
using SystemParam8Spec =
    SystemParam8ExSpecinterfaceTable<UINT8, 48, &sysExSystemParam8Table, &sysExSpecSystemParam8Table>;
using AsgnSwSpec =
    AdditionalAsgnSwParam8MIDIMeassageSpecInterface<2, &sysExAddAsgnSwParam8Table, &sysExSpecAddAsgnSwParam8Table>;
using Reverb16Spec =
    EffectParamsSysExSpecIFaceTableForAllMode<UINT16, 21, &sysExMultiReverbParam16Table,
                                              &sysExNormalVoiceReverbParam16Table, &sysExDrumVoiceReverbParam16Table,
                                              &sysExSpecMultiReverbParam16Table>;
using AudioPartSpec =
    AudioPartParam8SysExSpecIFaceTableForMultiMode<UINT8, 8, &sysExMultiAudioPartParam8Table,
                                                   &sysExVoiceAudioPartParam8Table, &sysExSpecMultiAudioPartParam8Table>;
using SystemAudioPartSpec = SystemAudioInputPartSyeExSpecinterfaceTable<UINT8, 8, &sysExVoiceAudioPartParam8Table,
                                                                        &sysExSpecMultiAudioPartParam8Table>;
using MicroTuningSpec = SystemMicroTuningSyeExSpecinterfaceTable<UINT8, 12, &sysExSystemMicroTuningParam8Table,
                                                                 &sysExSpecMicroTuningParam8Table>;
using MicroTuningNameSpec = MicroTuningNameSysExSpecIFaceTable<20, &sysExMicroTuningNameTable>;
using QuickSetupSpec =
    SystemQuickSetupSyeExSpecinterfaceTable<UINT8, 4, &sysExSystemQuickSetupParam8Table, &sysExSpecQuickSetupParam8Table>;
using QuickSetupNameSpec = QuickSetupNameSysExSpecIFaceTable<8, &sysExQuickSetupNameTable>;
using VoiceNameSpec = CommonNameSysExSpecIFaceTableForVoiceMode<20, &sysExNormalVoiceNameTable, &sysExDrumVoiceNameTable>;
using MultiNameSpec = CommonNameSysExSpecIFaceTableForPerfMode<20, &sysExMultiNameTable>;
using VoiceInsASpec =
    InsParamsSysExSpecIFaceTableForVoiceMode<UINT16, 21, &sysExNormalVoiceInsAParam16Table,
                                             &sysExDrumVoiceInsAParam16Table, &sysExSpecMultiInsAParam16Table>;
using PartEqSpec =
    PartEqParamsSysExSpecIFaceTableForAllMode<UINT8, 7, &sysExMultiPartEqParam8Table,
                                              &sysExNormalVoicePartEqParam8Table, &sysExDrumVoicePartEqParam8Table,
                                              &sysExSpecMultiPartEqParam8Table>;
using SystemMasterEqSpec =
    SystemMasterSyeExSpecinterfaceTable<UINT8, 41, &sysExVoiceMasterEqParam8Table, &sysExSpecMasterEqParam8Table>;

// What a sender builds from the spec for one change; empty when the spec has no
// message for it.
template <class T>
Bytes built(MeassageSpecInterface<T>& spec, ModelSrv_tollan::ModelPart* part, UINT32 mode, UINT32 index, T value) {
    // init runs on every call, so a voice type changed between two calls is in place before the
    // spec looks at the block again.
    spec.init(part, mode);
    // The check has to precede the address calls, because a parameter without a message may have
    // no table row to read the three bytes from.
    if (!spec.isCommandToParameterExists(mode, index)) return {};
    SysExMessageBuffer buffer(sysExHeaderFormatBulkDump, 64);
    unsigned char const low = spec.addressLow(mode, index);
    unsigned char const mid = spec.addressMid(mode, index);
    unsigned char const high = spec.addressHigh(mode, index);
    // The header takes high, mid, low, although the bytes were read low first. The message then
    // starts F0 43 10 7F 03 high mid low, so the address fills bytes 5 to 7 and the data begins at
    // byte 8.
    buffer.setHeader(0x10, high, mid, low);
    // convertValue comes first because it can fold in another value of the block: type 5 with
    // category 3 becomes 389, which setValue then writes as 03 05.
    spec.setValue(mode, index, &buffer, spec.convertValue(part, mode, index, value));
    buffer.setData(static_cast<unsigned char>(0xF7));
    // Copying stops at the written length, so the unused rest of the buffer takes no part in a
    // comparison.
    return Bytes(buffer.getMessage(), buffer.getMessage() + buffer.getWrittenLength());
}

// Frames literal bytes the way built does: the caller gives the three address bytes, high first,
// followed by the data. The 0x10 matches the first argument of the header call in built.
Bytes change(std::initializer_list<UINT8> addressAndData) {
    Bytes b{0xF0, 0x43, 0x10, 0x7F, 0x03};
    b.insert(b.end(), addressAndData);
    b.push_back(0xF7);
    return b;
}

// Reads the address from the table, so a match proves which table and row the spec chose. The row
// must not be null, since its three bytes are read without a check.
template <std::size_t N> Bytes at(SysExAddressTable<N> const& table, UINT32 index, std::initializer_list<UINT8> data) {
    const unsigned char* a = table[index];
    Bytes b{0xF0, 0x43, 0x10, 0x7F, 0x03, a[0], a[1], a[2]};
    b.insert(b.end(), data);
    b.push_back(0xF7);
    return b;
}

// Type 1 selects the drum tables in these tests. A failed ASSERT_EQ returns from this helper only,
// so the calling test goes on and its later comparisons still run.
void setVoiceType(SendSide& side, UINT32 part, UINT8 type) {
    ASSERT_EQ(side.core.voice(part)->common.type.set(type, true), ModelSrv_tollan::ModelResult_Done);
}

TEST(MessageSpecInterface, MultiOnlySpecHasNoMessageInVoiceMode) {
    SendSide side;
    MultiCommonSpec spec;
    auto* block = &side.core.multi()->common.param8;
    // The queries take the mode themselves: after init with Voice the spec still has to answer for
    // Multi below.
    spec.init(block, Voice);
    EXPECT_FALSE(spec.isCommandToModeExists(Voice));
    EXPECT_FALSE(spec.isCommandToParameterExists(Voice, 2));
    EXPECT_EQ(spec.address(Voice, 2), nullptr);
    EXPECT_TRUE(spec.isCommandToModeExists(Multi));
    EXPECT_EQ(built<UINT8>(spec, block, Multi, 2, 5), at(sysExMultiCommonParam8Table, 2, {5}));
    // An index whose table entry is null has no message.
    EXPECT_TRUE(built<UINT8>(spec, block, Multi, 0, 5).empty());
    // The sum is the count given to the template and includes rows without an address, such as
    // index 0.
    EXPECT_EQ(spec.parameterSum(), 41u);
}

// The reverb block belongs to the multi and has no voice above it. In voice mode the spec
// therefore goes by the type of voice 0, which it reaches through the assistant's core model.
TEST(MessageSpecInterface, AllModeSpecFollowsTheFirstPartsVoiceType) {
    SendSide side;
    Reverb8Spec spec;
    spec.initAssistant(&side.assistant);
    auto* block = &side.core.multi()->reverb.param8;
    EXPECT_EQ(built<UINT8>(spec, block, Voice, 0, 9), at(sysExNormalVoiceReverbParam8Table, 0, {9}));
    setVoiceType(side, 0, 1);
    EXPECT_EQ(built<UINT8>(spec, block, Voice, 0, 9), at(sysExDrumVoiceReverbParam8Table, 0, {9}));
    // Voice 0 still has type 1 here, yet the multi table is expected: the type matters in voice
    // mode only.
    EXPECT_EQ(built<UINT8>(spec, block, Multi, 0, 9), at(sysExMultiReverbParam8Table, 0, {9}));
    // The drum voice of another part does not matter; other states have no message.
    EXPECT_TRUE(built<UINT8>(spec, block, Demo, 0, 9).empty());
}

// Without a core model there is no voice type to choose a table by, so the spec has to report no
// message in voice mode. init must also accept a null part.
TEST(MessageSpecInterface, AllModeSpecWithoutCoreModelSendsNothingInVoiceMode) {
    GroupIdManagementTool group;
    ActionStateManagementTool action;
    UpdaterAssistant assistant(group, action, nullptr, nullptr, nullptr, nullptr);
    Reverb8Spec spec;
    spec.initAssistant(&assistant);
    spec.init(nullptr, Voice);
    EXPECT_FALSE(spec.isCommandToModeExists(Voice));
    EXPECT_FALSE(spec.isCommandToParameterExists(Voice, 0));
}

// In multi mode part 5 becomes the mid byte 0x05. In voice mode the mid byte is 0x30 whatever the
// part, and the type of voice 0 moves the high byte from 0x40 to 0x46.
TEST(MessageSpecInterface, ArpeggioPartBlockTakesThePartInMultiModeAndTheTableMidInVoiceMode) {
    SendSide side;
    ArpPart8Spec spec;
    spec.initAssistant(&side.assistant);
    auto* block = &side.core.arpeggio()->parts[5].param8;
    EXPECT_EQ(built<UINT8>(spec, block, Multi, 0, 1), change({0x38, 0x05, 0x00, 0x01}));
    EXPECT_EQ(built<UINT8>(spec, block, Voice, 0, 1), change({0x40, 0x30, 0x0D, 0x01}));
    setVoiceType(side, 0, 1);
    EXPECT_EQ(built<UINT8>(spec, block, Voice, 0, 1), change({0x46, 0x30, 0x0D, 0x01}));
}

// elements[3] puts 0x03 into the mid byte, while high and low come from the table row. The spec
// gets no assistant here, so it has to find the voice type by way of the block.
TEST(MessageSpecInterface, ElementBlockTakesTheElementNumber) {
    SendSide side;
    Element8Spec spec;
    auto* voice = side.core.voice(0);
    auto* block = &voice->elements[3].param8;
    // Voice and multi mode are expected to give the same address for an element.
    for (UINT32 mode : {Voice, Multi}) {
        spec.init(block, mode);
        ASSERT_TRUE(spec.isCommandToParameterExists(mode, 1));
        EXPECT_EQ(spec.addressHigh(mode, 1), sysExNormalVoiceElementParam8Table[1][0]);
        EXPECT_EQ(spec.addressMid(mode, 1), 0x03);
        EXPECT_EQ(spec.addressLow(mode, 1), sysExNormalVoiceElementParam8Table[1][2]);
    }
    EXPECT_FALSE(spec.isCommandToModeExists(Demo));
    setVoiceType(side, 0, 1);
    // init is repeated after the type change so that the spec can choose the drum table.
    spec.init(block, Voice);
    EXPECT_EQ(spec.addressHigh(Voice, 1), sysExDrumVoiceElementParam8Table[1][0]);
}

// The change is made on part 7 with value 0, but neither shows in the message for index 54: the
// data gathers the switches of all parts, and the mid byte is 0x00 instead of 0x07.
TEST(MessageSpecInterface, MultiPartSwitchSendsTheMaskOfAllParts) {
    SendSide side;
    auto* multi = side.core.multi();
    // Clearing every part first makes the mask depend only on the switches set below, whatever
    // initialize left in the model.
    for (UINT32 p = 0; p < multi->getPartSum(); ++p) multi->parts[p].param8.set(0, 54, true);
    multi->parts[0].param8.set(1, 54, true);
    multi->parts[3].param8.set(1, 54, true);
    MultiPart8Spec spec;
    // Parts 0 and 3 are bits 0 and 3, so the mask is 1 + 8 = 0x09 and fits into the last of the
    // four groups.
    EXPECT_EQ(built<UINT8>(spec, &multi->parts[7].param8, Multi, 54, 0),
              change({0x36, 0x00, 0x4D, 0x00, 0x00, 0x00, 0x09}));
    // Part 15 is bit 15: 0x8009 in four 7-bit groups.
    multi->parts[15].param8.set(1, 54, true);
    // Bit 15 lands in the group holding bits 14 to 20, as bit 1 of that group, which gives the
    // 0x02.
    EXPECT_EQ(built<UINT8>(spec, &multi->parts[7].param8, Multi, 54, 0),
              change({0x36, 0x00, 0x4D, 0x00, 0x02, 0x00, 0x09}));
    // Other indexes take the part number.
    EXPECT_EQ(built<UINT8>(spec, &multi->parts[7].param8, Multi, 1, 4),
              change({sysExMultiPartParam8Table[1][0], 0x07, sysExMultiPartParam8Table[1][2], 0x04}));
}

TEST(MessageSpecInterface, ValueRules) {
    SendSide side;
    SystemParam16Spec param16;
    // A 16-bit system value travels as four nibbles, highest first, so 0x0123 becomes 00 01 02 03.
    // This keeps each data byte below 0x80 even for 0xFEDC, which becomes 0F 0E 0D 0C.
    EXPECT_EQ(built<UINT16>(param16, &side.core.system()->system.param16, Voice, 0, 0x0123),
              change({0x00, 0x00, 0x02, 0x00, 0x01, 0x02, 0x03}));
    EXPECT_EQ(built<UINT16>(param16, &side.core.system()->system.param16, Multi, 0, 0xFEDC),
              change({0x00, 0x00, 0x02, 0x0F, 0x0E, 0x0D, 0x0C}));

    AsgnSwSpec asgnSw;
    auto* asgnBlock = &side.core.additional()->asgnSw.parts[0].param8;
    // An 8-bit assign switch value is split in the same way into two nibbles: 0xAB becomes 0A 0B.
    EXPECT_EQ(built<UINT8>(asgnSw, asgnBlock, Voice, 0, 0xAB), change({0x70, 0x05, 0x00, 0x0A, 0x0B}));
    EXPECT_EQ(built<UINT8>(asgnSw, asgnBlock, Multi, 1, 0x01), change({0x70, 0x05, 0x00, 0x00, 0x01}));
    // The one-table family bounds the index by its count.
    EXPECT_FALSE(asgnSw.isCommandToParameterExists(Voice, 2));

    // Network individual output switches 9 to 15 go out as one packed byte.
    SystemParam8Spec param8;
    auto* sys8 = &side.core.system()->system.param8;
    // The switches are cleared first so that the packed byte shows only the three set afterwards.
    for (UINT32 i = 9; i <= 15; ++i) sys8->set(0, i, true);
    sys8->set(1, 9, true);
    sys8->set(1, 11, true);
    sys8->set(1, 15, true);
    // Switch i is bit i - 9, so 9, 11 and 15 give 1 + 4 + 64 = 0x45. The value 0 passed in does
    // not show; the byte comes from the block, and the address is that of index 12.
    EXPECT_EQ(built<UINT8>(param8, sys8, Voice, 12, 0), at(sysExSystemParam8Table, 12, {0x45}));
    // Index 0 lies outside the packed range and sends the passed value unchanged.
    EXPECT_EQ(built<UINT8>(param8, sys8, Voice, 0, 100), at(sysExSystemParam8Table, 0, {100}));
}

TEST(MessageSpecInterface, EffectTypeTravelsWithItsCategory) {
    SendSide side;
    Reverb16Spec spec;
    spec.initAssistant(&side.assistant);
    auto* block = &side.core.multi()->reverb.param16;
    *static_cast<UINT16*>(block->getMemory(0)) = 3;
    *static_cast<UINT16*>(block->getMemory(1)) = 5;
    // The pair is (3 << 7) + 5 = 389, whose two 7-bit groups are 03 and 05. Both halves are
    // written into the block beforehand because a change carries only one of them.
    EXPECT_EQ(built<UINT16>(spec, block, Multi, 1, 5), at(sysExMultiReverbParam16Table, 1, {0x03, 0x05}));
    // Converting from the category side, index 0, has to give the same 389.
    EXPECT_EQ(spec.convertValue(block, Multi, 0, 3), (3u << 7) + 5u);
    // Indexes other than the category and type pair pass through unconverted.
    EXPECT_EQ(spec.convertValue(block, Multi, 7, 0x1234), 0x1234u);
    // The category alone has no address of its own.
    EXPECT_TRUE(built<UINT16>(spec, block, Multi, 0, 3).empty());
}

// The unit number is the low digit of the mid byte: audio part 1 gives 0x41, micro tuning 2 gives
// 0x32, its name 0x52, and quick setup 1 gives 0x61.
TEST(MessageSpecInterface, UnitBlocksPutTheUnitIntoTheMidByte) {
    SendSide side;
    auto* multi = side.core.multi();
    auto* system = side.core.system();

    AudioPartSpec audio;
    auto* multiAudio1 = &multi->audioInputParts[1].param8;
    Bytes const inMulti = built<UINT8>(audio, multiAudio1, Multi, 1, 100);
    // The test has to stop here on an empty result, since reading bytes 5 and 6 of an empty vector
    // is undefined.
    ASSERT_FALSE(inMulti.empty());
    EXPECT_EQ(inMulti[5], 0x39);
    EXPECT_EQ(inMulti[6], 0x41);
    // The same multi block in voice mode changes only its high byte, from 0x39 to 0x00; the unit
    // stays in the mid byte.
    Bytes const inVoice = built<UINT8>(audio, multiAudio1, Voice, 1, 100);
    ASSERT_FALSE(inVoice.empty());
    EXPECT_EQ(inVoice[5], 0x00);
    EXPECT_EQ(inVoice[6], 0x41);
    // The reserved insertion switch has no message in either mode.
    EXPECT_TRUE(built<UINT8>(audio, multiAudio1, Multi, 7, 1).empty());
    EXPECT_TRUE(built<UINT8>(audio, multiAudio1, Voice, 7, 1).empty());

    SystemAudioPartSpec systemAudio;
    // The system's own audio part 1 has the address 00 41, the same one the multi's part 1 takes
    // in voice mode.
    Bytes const systemAudio1 = built<UINT8>(systemAudio, &system->audioInputParts[1].param8, Voice, 1, 100);
    ASSERT_FALSE(systemAudio1.empty());
    EXPECT_EQ(Bytes(systemAudio1.begin() + 5, systemAudio1.begin() + 7), (Bytes{0x00, 0x41}));

    MicroTuningSpec tuning;
    Bytes const tuning2 = built<UINT8>(tuning, &system->microTunings[2].param8, Multi, 0, 64);
    // The comparison below reads up to begin() + 8, so at least eight bytes must be present.
    ASSERT_GE(tuning2.size(), 8u);
    EXPECT_EQ(Bytes(tuning2.begin() + 5, tuning2.begin() + 8), (Bytes{0x00, 0x32, 0x00}));

    MicroTuningNameSpec tuningName;
    tuningName.init(&system->microTunings[2].name, Voice);
    EXPECT_EQ(tuningName.addressHigh(Voice, 4), 0x00);
    EXPECT_EQ(tuningName.addressMid(Voice, 4), 0x52);
    // The low byte is the character position within the name; 19, checked next, is the last of the
    // 20 characters.
    EXPECT_EQ(tuningName.addressLow(Voice, 4), 0x04);
    EXPECT_TRUE(tuningName.isCommandToParameterExists(Demo, 19));

    QuickSetupSpec quick;
    EXPECT_EQ(built<UINT8>(quick, &system->quickSetups[1].param8, Demo, 0, 1), change({0x00, 0x61, 0x08, 0x01}));
    QuickSetupNameSpec quickName;
    quickName.init(&system->quickSetups[1].name, Voice);
    EXPECT_EQ(quickName.addressMid(Voice, 0), 0x61);
}

TEST(MessageSpecInterface, NameSpecsSendOneByteACharacter) {
    SendSide side;
    MultiNameSpec multiName;
    auto* multiLeaf = &side.core.multi()->common.name;
    // Character 3 of the multi name becomes the low byte 0x03, and its code is the single data
    // byte.
    EXPECT_EQ(built<unsigned char>(multiName, multiLeaf, Multi, 3, 'Q'), change({0x36, 0x00, 0x03, 'Q'}));
    EXPECT_TRUE(built<unsigned char>(multiName, multiLeaf, Voice, 3, 'Q').empty());

    VoiceNameSpec voiceName;
    auto* voiceLeaf = &side.core.voice(2)->common.name;
    EXPECT_EQ(built<unsigned char>(voiceName, voiceLeaf, Voice, 0, 'A'), at(sysExNormalVoiceNameTable, 0, {'A'}));
    setVoiceType(side, 2, 1);
    // A voice name is also sent in multi mode. The type that counts is that of the voice owning
    // the name, here voice 2, not that of voice 0.
    EXPECT_EQ(built<unsigned char>(voiceName, voiceLeaf, Multi, 0, 'A'), at(sysExDrumVoiceNameTable, 0, {'A'}));
}

// The type of voice 4, the one that owns the insertion block, decides between the two tables. init
// is repeated after the type change so that the new table can be chosen.
TEST(MessageSpecInterface, VoiceInsertionFollowsTheCoreModelsVoiceOfThePart) {
    SendSide side;
    VoiceInsASpec spec;
    spec.initAssistant(&side.assistant);
    auto* voice = side.core.voice(4);
    auto* block = &voice->insertion.blocks[0].param16;
    spec.init(block, Multi);
    EXPECT_EQ(spec.address(Multi, 4), sysExNormalVoiceInsAParam16Table[4]);
    setVoiceType(side, 4, 1);
    spec.init(block, Multi);
    EXPECT_EQ(spec.address(Multi, 4), sysExDrumVoiceInsAParam16Table[4]);
    EXPECT_FALSE(spec.isCommandToParameterExists(Demo, 4));
    // The type carries both halves, as every effect block sends it.
    *static_cast<UINT16*>(block->getMemory(0)) = 2;
    *static_cast<UINT16*>(block->getMemory(1)) = 16;
    // Category 2 and type 16 combine to (2 << 7) + 16 = 272, while index 5 below keeps its value.
    EXPECT_EQ(spec.convertValue(block, Multi, 1, 16), (2u << 7) + 16u);
    EXPECT_EQ(spec.convertValue(block, Multi, 5, 0x1234), 0x1234u);
}

// The block lies under parts[9].eq, so the spec has to look past the eq node to find part 9 for
// the mid byte.
TEST(MessageSpecInterface, PartEqTakesThePartAboveTheEqNode) {
    SendSide side;
    PartEqSpec spec;
    spec.initAssistant(&side.assistant);
    auto* block = &side.core.multi()->parts[9].eq.param8;
    spec.init(block, Multi);
    ASSERT_TRUE(spec.isCommandToParameterExists(Multi, 0));
    EXPECT_EQ(spec.addressMid(Multi, 0), 9);
    EXPECT_EQ(spec.addressHigh(Multi, 0), sysExMultiPartEqParam8Table[0][0]);
}

// A message needs a table row as well as an index below the count: index 7 is under 41 and still
// yields nothing.
TEST(MessageSpecInterface, SystemMasterSpecsSendInVoiceModeOnly) {
    SendSide side;
    SystemMasterEqSpec spec;
    auto* block = &side.core.system()->master.eq.param8;
    EXPECT_EQ(built<UINT8>(spec, block, Voice, 0, 64), at(sysExVoiceMasterEqParam8Table, 0, {64}));
    EXPECT_TRUE(built<UINT8>(spec, block, Multi, 0, 64).empty());
    // Index 7 has no address, although the spec reports 41 parameters.
    EXPECT_TRUE(built<UINT8>(spec, block, Voice, 7, 64).empty());
    EXPECT_EQ(spec.parameterSum(), 41u);
}

} // namespace
