/*
 * Drives the send updaters with parameter changes and checks, entry by entry, what arrives at a
 * recording bridge: tone generator records, SysEx messages and edit flags. A test first sets the
 * shared state (device setting, action bits, group id, mode), then changes a value through a
 * subscribed block or calls update directly, and last compares the log. The updaters work on
 * buffers that belong to the same side object, so several tests also look at what stays behind in
 * those buffers. Small tables with invented codes keep the expected record bytes easy to write by
 * hand. The log grows with each send, so tests clear it between steps that are judged separately.
 */
#include "SendSideTestSupport.h"
#include "instrument/message/ArpeggioUpdaterToSendMIDIMeassage.h"
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/message/SendUpdaters.h"
#include "instrument/message/SysExAddressTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace CMA_tollan;
using cma_message_test::Bytes;
using cma_message_test::EditLogged;
using cma_message_test::SendSide;
using cma_message_test::SentKind;

constexpr UINT32 SendVoice = StmcSrv_tollan::StateTyp_GeneralVoice;

using SendSystemParam8Spec =
    SystemParam8ExSpecinterfaceTable<UINT8, 48, &sysExSystemParam8Table, &sysExSpecSystemParam8Table>;
using SendMultiNameSpec = CommonNameSysExSpecIFaceTableForPerfMode<20, &sysExMultiNameTable>;
using SendReverb16Spec =
    EffectParamsSysExSpecIFaceTableForAllMode<UINT16, 21, &sysExMultiReverbParam16Table,
                                              &sysExNormalVoiceReverbParam16Table, &sysExDrumVoiceReverbParam16Table,
                                              &sysExSpecMultiReverbParam16Table>;
using SendArpPart8Spec =
    PartParamsSysExSpecIFaceTableForAllMode<UINT8, 36, &sysExMultiArpPartParam8Table,
                                            &sysExNormalVoiceArpPartParam8Table, &sysExDrumVoiceArpPartParam8Table,
                                            &sysExSpecArpPartParam8Table>;

// These four bytes open the record for index 0, and four value bytes follow them. A value of 100
// therefore gives 11 22 33 44 00 00 00 64.
constexpr unsigned char volumeCode[4] = {0x11, 0x22, 0x33, 0x44};
// Built in a lambda so that the table stays constexpr while entries are set by index. The empty
// braces leave the other code pointers null, and a null code means that no record is made for that
// index.
constexpr TGInterfaceTable<48> testSystemTgTable = [] {
    TGInterfaceTable<48> t{0xF1000000, {}};
    t.codes[0] = volumeCode; // index 1 has no record
    return t;
}();

// The fourth byte of each written row equals its index, so a record in the log shows which
// parameter produced it. The array has 21 rows but seven initialisers, which leaves rows 7 to 20
// filled with zeros.
constexpr unsigned char effectCodes[21][4] = {
    {0x0A, 0x0B, 0x0C, 0}, {0x0A, 0x0B, 0x0C, 1}, {0x0A, 0x0B, 0x0C, 2}, {0x0A, 0x0B, 0x0C, 3},
    {0x0A, 0x0B, 0x0C, 4}, {0x0A, 0x0B, 0x0C, 5}, {0x0A, 0x0B, 0x0C, 6}};
constexpr TGInterfaceTable<21> testEffectTgTable = [] {
    TGInterfaceTable<21> t{0xF2000000, {}};
    // Stops at 7 so that the later entries stay null. Running to 21 would point them at the
    // zero-filled rows, and those indexes would then count as having a code.
    for (UINT32 i = 0; i < 7; ++i) t.codes[i] = effectCodes[i];
    return t;
}();

constexpr unsigned char keybankCode[4] = {0x05, 0x06, 0x07, 0x08};
constexpr TGInterfaceTable<9> testKeybankTgTable = [] {
    TGInterfaceTable<9> t{0xF3000000, {}};
    t.codes[0] = keybankCode;
    return t;
}();

// Expected message for system index 0, whose address is 00 00 00. The status byte varies with the
// device setting, for instance 0x13 for setting 3. The value goes in unsplit, so it must stay
// below 0x80, as MIDI data bytes have the top bit clear.
Bytes masterVolume(UINT8 status, UINT8 value) { return {0xF0, 0x43, status, 0x7F, 0x03, 0x00, 0x00, 0x00, value, 0xF7}; }

class SystemUpdater : public EditLogged<UpdaterToSendMeassage<UINT8, 48>> {
public:
    using EditLogged::EditLogged;
    // The option ends up in the low part of the record's word: the table's 0xF1000000 together
    // with 3 is expected as 0xF1000003.
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart*) override { return 3; }
};

class SystemBulkUpdater : public EditLogged<UpdaterToSendBulkMeassage<UINT8, 48>> {
public:
    using EditLogged::EditLogged;
    // Stores the status instead of sending anything, so an introduction leaves no entry in the
    // bridge log and has to be checked through the vector.
    void sendMidiMessageIntroduction(ModelSrv_tollan::ModelPart*, UINT8, UINT32, UINT8 status) override {
        introductions.push_back(status);
    }
    std::vector<UINT8> introductions;
};

// The block member is a reference into the side object's core, and members are initialised in
// declaration order, so side has to stay declared before it.
struct SystemFixture {
    SendSide side;
    SendSystemParam8Spec spec;
    ModelParams<UINT8>& block = side.core.system()->system.param8;
};

TEST(UpdaterToSendMeassage, TgRecordThenSysExThenEditFlag) {
    SystemFixture f;
    SystemUpdater updater(f.spec, &testSystemTgTable, &f.side.assistant, &f.side.tg, &f.side.sysEx,
                          SendUpdaterTgMask_Voice);
    // The updater is declared after the fixture and so is destroyed before it. Unsubscribing ahead
    // of that point keeps the block from holding a pointer to a dead updater. Here the change
    // travels from set through the subscription, while most of the system tests call update
    // themselves.
    f.block.subscribe(&updater);
    f.block.set(UINT8{100}, 0, true);
    f.block.unsubscribe(&updater);

    auto const& log = f.side.bridge.log;
    ASSERT_EQ(f.side.bridge.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Common, SentKind::EditFlag}));
    EXPECT_EQ(log[0].word, 0xF1000003u);
    // The one-byte value is widened to four bytes with the high byte first, so 100 lands in the
    // last position.
    EXPECT_EQ(log[0].bytes, (Bytes{0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0x00, 100}));
    EXPECT_EQ(log[1].word, SysExRecordKindCommon);
    EXPECT_EQ(log[1].bytes, masterVolume(0x10, 100));
    EXPECT_EQ(log[2].word, 0u);
    // An immediate send must leave the shared buffer without records, or a later bulk would carry
    // this one along.
    EXPECT_EQ(f.side.tg.recordCount(), 0u);
}

TEST(UpdaterToSendMeassage, OutputsFollowTheGates) {
    // Each row gives the conditions and the kinds expected in order. A statusByte of 0 means that
    // no SysEx message is expected. The rows show that the gates are separate: group 39 leaves the
    // record alone, group 40 leaves the SysEx alone, and group 38 drops just the SysEx. The
    // reflect bits stop both SysEx and edit flag, while device 17 stops the SysEx but keeps the
    // flag. Settings 0 and 16 both yield status 0x10, and 5 yields 0x15.
    struct Case {
        UINT32 group;
        UINT32 status;
        UINT8 deviceSetting;
        std::vector<SentKind> expected;
        UINT8 statusByte;
    } const cases[] = {
        {37, 0, 16, {SentKind::Tg, SentKind::Common, SentKind::EditFlag}, 0x10},
        {36, 0, 16, {SentKind::Tg, SentKind::Common, SentKind::EditFlag}, 0x10},
        {41, 0, 16, {SentKind::Tg, SentKind::Common, SentKind::EditFlag}, 0x10},
        {35, 0, 16, {SentKind::Tg, SentKind::EditFlag}, 0},
        {7, 0, 16, {SentKind::Tg, SentKind::EditFlag}, 0},
        {38, 0, 16, {SentKind::Tg, SentKind::EditFlag}, 0},
        {39, 0, 16, {SentKind::Tg}, 0},
        {40, 0, 16, {SentKind::Common}, 0x10},
        {37, ActionStatus_Execut_ReflectVoice, 16, {SentKind::Tg}, 0},
        {37, ActionStatus_Execut_ReflectMaster | ActionStatus_Execut_ReflectWave, 16, {SentKind::Tg}, 0},
        {37, 0, 17, {SentKind::Tg, SentKind::EditFlag}, 0},
        {37, 0, 5, {SentKind::Tg, SentKind::Common, SentKind::EditFlag}, 0x15},
        {37, 0, 0, {SentKind::Tg, SentKind::Common, SentKind::EditFlag}, 0x10},
        // The TG mask is not consulted: during a bulk the record still goes out.
        {37, ActionStatus_Execut_SendTgiBulk, 16, {SentKind::Tg, SentKind::Common, SentKind::EditFlag}, 0x10},
    };
    for (auto const& c : cases) {
        // A new fixture for each row keeps action bits and log entries from leaking into the next
        // one.
        SystemFixture f;
        SystemUpdater updater(f.spec, &testSystemTgTable, &f.side.assistant, &f.side.tg, &f.side.sysEx,
                              SendUpdaterTgMask_Voice);
        // Device setting and action bits change after the updater has been built, so the expected
        // results require it to read them at update time and not in its constructor.
        f.side.setDeviceSetting(c.deviceSetting);
        f.side.action.on(c.status);
        {
            // The inner block limits the group id to this one update; the scope has ended before
            // the log is examined.
            GroupIdScope scope(f.side.group, c.group);
            updater.update(&f.block, UINT8{7}, 0);
        }
        EXPECT_EQ(f.side.bridge.kinds(), c.expected) << "group " << c.group << " device " << int(c.deviceSetting);
        auto messages = f.side.bridge.messages();
        if (c.statusByte) {
            // Must stop the test on a wrong count, because the next line indexes the first
            // message.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], masterVolume(c.statusByte, 7));
        }
    }
}

// Index 1 has a null code in the test table but a valid SysEx address, 00 00 01. A missing record
// must therefore not hold back the other two outputs.
TEST(UpdaterToSendMeassage, ParameterWithoutTgCodeStillSendsSysExAndEditFlag) {
    SystemFixture f;
    SystemUpdater updater(f.spec, &testSystemTgTable, &f.side.assistant, &f.side.tg, &f.side.sysEx,
                          SendUpdaterTgMask_Voice);
    updater.update(&f.block, UINT8{1}, 1);
    EXPECT_EQ(f.side.bridge.kinds(), (std::vector<SentKind>{SentKind::Common, SentKind::EditFlag}));
    EXPECT_EQ(f.side.bridge.log[0].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x00, 0x00, 0x01, 0x01, 0xF7}));
    // Inactive: nothing at all.
    f.side.bridge.log.clear();
    // The second update uses index 0, which does have a code, so the empty log is due to the
    // inactive state and not to a missing code.
    updater.active = false;
    updater.update(&f.block, UINT8{1}, 0);
    EXPECT_TRUE(f.side.bridge.log.empty());
}

TEST(UpdaterToSendBulkMeassage, DuringATgBulkOnlyCollectsTheRecord) {
    SystemFixture f;
    SystemBulkUpdater bulk(f.spec, &testSystemTgTable, &f.side.assistant, &f.side.tg, &f.side.sysEx,
                           SendUpdaterTgMask_Voice);
    // Both updaters write to the same record buffer, which is what makes the later check on the
    // collected record meaningful.
    SystemUpdater immediate(f.spec, &testSystemTgTable, &f.side.assistant, &f.side.tg, &f.side.sysEx,
                            SendUpdaterTgMask_Voice);
    f.side.action.on(ActionStatus_Execut_SendTgiBulk);
    bulk.update(&f.block, UINT8{42}, 0);
    bulk.update(&f.block, UINT8{42}, 1); // no code: nothing collected
    EXPECT_TRUE(f.side.bridge.log.empty());
    // Also a guard for the pointer reads below, which need one complete eight-byte record.
    ASSERT_EQ(f.side.tg.recordCount(), 1u);
    EXPECT_EQ(Bytes(f.side.tg.getPointer(), f.side.tg.getPointer() + 8),
              (Bytes{0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0x00, 42}));

    // A non-bulk updater on the same buffer sends its own record at once and
    // leaves the collected one for the job.
    immediate.update(&f.block, UINT8{9}, 0);
    ASSERT_EQ(f.side.bridge.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Common, SentKind::EditFlag}));
    EXPECT_EQ(f.side.bridge.log[0].bytes, (Bytes{0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0x00, 9}));
    ASSERT_EQ(f.side.tg.recordCount(), 1u);
    // Byte 7 is the low byte of the first record's value. It still holds 42, so the immediate
    // record with 9 was neither written over the collected one nor left behind it.
    EXPECT_EQ(f.side.tg.getPointer()[7], 42);

    // With the TG flag off nothing is collected either.
    bulk.tgFlag = false;
    bulk.update(&f.block, UINT8{43}, 0);
    EXPECT_EQ(f.side.tg.recordCount(), 1u);
}

TEST(UpdaterToSendBulkMeassage, OutsideABulkSendsWithTheIntroductionFirst) {
    SystemFixture f;
    f.side.setDeviceSetting(3);
    SystemBulkUpdater bulk(f.spec, &testSystemTgTable, &f.side.assistant, &f.side.tg, &f.side.sysEx,
                           SendUpdaterTgMask_Voice);
    bulk.update(&f.block, UINT8{42}, 0);
    EXPECT_EQ(f.side.bridge.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::Common, SentKind::EditFlag}));
    // The introduction receives the same status as the message, 0x13 for device setting 3.
    EXPECT_EQ(bulk.introductions, (std::vector<UINT8>{0x13}));
    EXPECT_EQ(f.side.bridge.messages()[0], masterVolume(0x13, 42));
    // No message in this state: no introduction either.
    f.side.setDeviceSetting(17);
    bulk.update(&f.block, UINT8{42}, 0);
    // The vector is not cleared between the two updates, so a size of 1 means that the second one
    // added nothing.
    EXPECT_EQ(bulk.introductions.size(), 1u);
}

// While the sink would drop every change (the editor offline), none is built: no
// introduction, the shared buffer as it was; the record and the edit flag go on.
TEST(UpdaterToSendBulkMeassage, NoChangeIsBuiltWhileTheSinkWouldDropIt) {
    struct Case {
        bool sinkSends;
        std::vector<SentKind> expected;
        std::size_t introductions;
    } const cases[] = {
        {true, {SentKind::Tg, SentKind::Common, SentKind::EditFlag}, 1},
        {false, {SentKind::Tg, SentKind::EditFlag}, 0},
    };
    for (auto const& c : cases) {
        SystemFixture f;
        f.side.setDeviceSetting(3);
        f.side.bridge.sending = c.sinkSends;
        SystemBulkUpdater bulk(f.spec, &testSystemTgTable, &f.side.assistant, &f.side.tg, &f.side.sysEx,
                               SendUpdaterTgMask_Voice);
        // Copies the used range of the shared SysEx buffer, so the later comparison covers both
        // length and content.
        Bytes const before(f.side.sysEx.getHeaderPointer(), f.side.sysEx.getEndPointer());
        bulk.update(&f.block, UINT8{42}, 0);
        Bytes const after(f.side.sysEx.getHeaderPointer(), f.side.sysEx.getEndPointer());
        EXPECT_EQ(f.side.bridge.kinds(), c.expected) << "sink sends " << c.sinkSends;
        EXPECT_EQ(bulk.introductions.size(), c.introductions) << "sink sends " << c.sinkSends;
        // Checks both directions: a dropped change leaves the buffer untouched, and a sent one
        // must alter it. The second half proves that the snapshot really notices a message being
        // built.
        EXPECT_EQ(after == before, !c.sinkSends) << "sink sends " << c.sinkSends;
    }
}

class MidiOnlyUpdater : public EditLogged<UpdaterToSendMIDIMeassage<UINT8>> {
public:
    using EditLogged::EditLogged;
    // Takes the changes that arrive during a bulk and keeps their index, so the test can tell a
    // diverted change from a lost one.
    void sendMessageToBulk(ModelSrv_tollan::ModelPart*, UINT8 const&, UINT32 index) override { toBulk.push_back(index); }
    std::vector<UINT32> toBulk;
};

TEST(UpdaterToSendMIDIMeassage, SysExAndEditFlagOnlyAndNothingDuringABulk) {
    SystemFixture f;
    MidiOnlyUpdater updater(f.spec, &f.side.assistant, &f.side.sysEx);
    // Two mask bits, matching the two bulk states tried below, either of which silences this
    // updater.
    EXPECT_EQ(updater.getTgMask(), 0x03u);
    updater.update(&f.block, UINT8{5}, 0);
    EXPECT_EQ(f.side.bridge.kinds(), (std::vector<SentKind>{SentKind::Common, SentKind::EditFlag}));
    EXPECT_EQ(f.side.bridge.log[0].bytes, masterVolume(0x10, 5));

    for (UINT32 bit : {ActionStatus_Execut_SendTgiBulk, ActionStatus_Execut_SendTgiBulkWave}) {
        f.side.bridge.log.clear();
        f.side.action.on(bit);
        updater.update(&f.block, UINT8{5}, 0);
        EXPECT_TRUE(f.side.bridge.log.empty());
        // Switches the bit off again so that the next pass tests the other one alone.
        f.side.action.off(bit);
    }
    // One entry for each bulk bit, both for index 0. The update made before the loop is absent, so
    // the hook is not called outside a bulk.
    EXPECT_EQ(updater.toBulk, (std::vector<UINT32>{0, 0}));
    // The TG flag does not matter.
    updater.tgFlag = false;
    updater.update(&f.block, UINT8{5}, 0);
    EXPECT_EQ(f.side.bridge.messages().size(), 1u);
}

class NameUpdater : public EditLogged<StringUpdaterToSendMIDIMeassage<>> {
public:
    using EditLogged::EditLogged;
};

TEST(StringUpdaterToSendMIDIMeassage, NameGoesOutOneMessagePerPositionPaddedWithZero) {
    SendSide side;
    SendMultiNameSpec spec;
    NameUpdater updater(spec, &side.assistant, &side.sysEx);
    auto& leaf = side.core.multi()->common.name;
    updater.update(&leaf, "AB", ModelSrv_tollan::ModelPartIndex_All);
    auto messages = side.bridge.messages();
    ASSERT_EQ(messages.size(), 20u);
    for (UINT8 i = 0; i < 20; ++i) {
        // Position 0 expects 'A', position 1 'B' and the other eighteen positions 0. The position
        // is also the low address byte, so clearing the rest of a longer old name takes all twenty
        // messages.
        UINT8 const c = i == 0 ? 'A' : i == 1 ? 'B' : 0;
        EXPECT_EQ(messages[i], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x36, 0x00, i, c, 0xF7})) << int(i);
    }
    EXPECT_EQ(side.bridge.log.back().kind, SentKind::EditFlag);

    // A text longer than the name is cut at its positions.
    side.bridge.log.clear();
    updater.update(&leaf, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0);
    messages = side.bridge.messages();
    ASSERT_EQ(messages.size(), 20u);
    // Byte 8 follows the five leading bytes and the three address bytes, so it is the character.
    // Position 19 holds the twentieth letter, 'T', and the remaining six letters are dropped.
    EXPECT_EQ(messages[19][8], 'T');

    // Voice state: the multi name has no message; a bulk and device 17 stop it too.
    for (int variant = 0; variant < 3; ++variant) {
        SendSide other;
        NameUpdater u(spec, &other.assistant, &other.sysEx);
        if (variant == 0) other.setMode(SendVoice);
        if (variant == 1) other.action.on(ActionStatus_Execut_SendTgiBulk);
        if (variant == 2) other.setDeviceSetting(17);
        u.update(&other.core.multi()->common.name, "AB", 0);
        EXPECT_TRUE(other.bridge.messages().empty()) << variant;
    }
    // A numeric change does not reach a name updater.
    side.bridge.log.clear();
    char* numeric = nullptr;
    // The cast selects the updater interface for char* values, so this call does not take the text
    // path used above.
    static_cast<ModelSrv_tollan::ModelUpdater<char*>&>(updater).update(&leaf, numeric, 0);
    EXPECT_TRUE(side.bridge.log.empty());
}

class ReverbUpdater : public EffectUpdaterToSendMeassage<UINT16, 21> {
public:
    using EffectUpdaterToSendMeassage::EffectUpdaterToSendMeassage;
    // A fixed type word that differs from the values passed to update, so a type record shows that
    // it carries this result and not the changed value.
    UINT16 tgiFxTypeData(ModelSrv_tollan::ModelPart*) override { return 0x0123; }
};

class ReverbBulkUpdater : public EffectUpdaterToSendBulkMeassage<UINT16, 21> {
public:
    using EffectUpdaterToSendBulkMeassage::EffectUpdaterToSendBulkMeassage;
    UINT16 tgiFxTypeData(ModelSrv_tollan::ModelPart*) override { return 0x0123; }
};

struct EffectFixture {
    SendSide side;
    SendReverb16Spec spec;
    ModelParams<UINT16>& block = side.core.multi()->reverb.param16;
    // The constructor body runs once the members exist, so both the spec and the assistant are
    // complete when they are connected.
    EffectFixture() { spec.initAssistant(&side.assistant); }
};

// The first four bytes are the code, whose last byte is the index. The value takes the other four,
// and d2 and d3 are its lower two bytes.
Bytes effectRecord(UINT8 index, UINT8 d2, UINT8 d3) { return {0x0A, 0x0B, 0x0C, index, 0x00, 0x00, d2, d3}; }

TEST(EffectUpdaterToSendMeassage, PresetChangeBitsFollowTheirLifecycle) {
    EffectFixture f;
    ReverbUpdater updater(f.spec, &testEffectTgTable, &f.side.assistant, &f.side.tg, &f.side.sysEx,
                          SendUpdaterTgMask_Voice);
    // This group leaves just the records, so the log can be compared as a plain list of them.
    GroupIdScope tgOnly(f.side.group, GroupId_Derived);
    // Indexes 0 to 3 do have codes in the test table, so their silence comes from the effect
    // updater itself and not from a missing code.
    for (UINT32 index = 0; index < 4; ++index) updater.update(&f.block, UINT16{1}, index);
    EXPECT_TRUE(f.side.bridge.log.empty());

    updater.update(&f.block, UINT16{7}, 5);
    // Index 4 is the type. It sends the word from tgiFxTypeData instead of 7 and starts the preset
    // change that marks the parameter records after it.
    updater.update(&f.block, UINT16{7}, 4);
    EXPECT_TRUE(updater.isPresetChange());
    updater.update(&f.block, UINT16{100}, 5);
    updater.update(&f.block, UINT16{0x0123}, 6);
    *static_cast<UINT16*>(f.block.getMemory(4)) = 7;
    // With a preset change pending, initialize sends the type record once more and then ends the
    // state. The next parameter is plain again, and a second initialize has nothing to send.
    updater.initialize(&f.block);
    EXPECT_FALSE(updater.isPresetChange());
    updater.update(&f.block, UINT16{100}, 5);
    updater.initialize(&f.block); // no preset change: nothing sent

    std::vector<Bytes> records;
    for (auto const& s : f.side.bridge.log) {
        EXPECT_EQ(s.kind, SentKind::Tg);
        EXPECT_EQ(s.word, 0xF2000000u);
        records.push_back(s.bytes);
    }
    // The type word is not split: 0x0123 with bit 15 is 0x8123, giving 81 23. Parameter words in
    // this state are split: 100 with bit 14 is 0x4064, whose upper part 0x4064 >> 7 is 0x80 and
    // whose low seven bits are 0x64. In the same way 0x4123 becomes 82 23.
    EXPECT_EQ(records, (std::vector<Bytes>{
                           effectRecord(5, 0x00, 7),    // before any type change
                           effectRecord(4, 0x81, 0x23), // type with bit 15
                           effectRecord(5, 0x80, 100),  // preset-change bit 14 (7-bit split: 0x4064)
                           effectRecord(6, 0x82, 0x23), // 0x0123 | 0x4000 split into 7-bit halves
                           effectRecord(4, 0x81, 0x23), // sent again by initialize
                           effectRecord(5, 0x00, 100),
                       }));
    EXPECT_EQ(f.side.tg.recordCount(), 0u);
}

TEST(EffectUpdaterToSendBulkMeassage, TypeDuringABulkHasNoPresetChange) {
    EffectFixture f;
    ReverbBulkUpdater updater(f.spec, &testEffectTgTable, &f.side.assistant, &f.side.tg, &f.side.sysEx,
                              SendUpdaterTgMask_Voice);
    f.side.action.on(ActionStatus_Execut_SendTgiBulk);
    updater.update(&f.block, UINT16{7}, 4);
    updater.update(&f.block, UINT16{100}, 5);
    updater.update(&f.block, UINT16{1}, 2);
    EXPECT_TRUE(f.side.bridge.log.empty());
    EXPECT_FALSE(updater.isPresetChange());
    // Two records from three updates, because index 2 yields none even though it has a code.
    ASSERT_EQ(f.side.tg.recordCount(), 2u);
    UINT8 const* r = f.side.tg.getPointer();
    EXPECT_EQ(Bytes(r, r + 8), effectRecord(4, 0x01, 0x23));
    // Records lie back to back, eight bytes each, so the second one starts at offset 8.
    EXPECT_EQ(Bytes(r + 8, r + 16), effectRecord(5, 0x00, 100));

    // Outside the bulk the type is a preset change as in the immediate form.
    f.side.action.off(ActionStatus_Execut_SendTgiBulk);
    // Moves the write position back to just behind the event header, so the two collected records
    // do not mix with the immediate send that follows.
    f.side.tg.setCurrentOffset(EvtSrv_tollan::EventHeaderSize);
    GroupIdScope tgOnly(f.side.group, GroupId_Derived);
    updater.update(&f.block, UINT16{7}, 4);
    ASSERT_EQ(f.side.bridge.log.size(), 1u);
    EXPECT_EQ(f.side.bridge.log[0].bytes, effectRecord(4, 0x81, 0x23));
    EXPECT_TRUE(updater.isPresetChange());
}

TEST(EffectUpdaterToSendMeassage, MissingTypeDataSendsZeroType) {
    EffectFixture f;
    // Uses the class without overriding tgiFxTypeData. The type word is then 0, and the record
    // still carries bit 15, hence 80 00.
    EffectUpdaterToSendMeassage<UINT16, 21> updater(f.spec, &testEffectTgTable, &f.side.assistant, &f.side.tg,
                                                    &f.side.sysEx, SendUpdaterTgMask_Voice);
    GroupIdScope tgOnly(f.side.group, GroupId_Derived);
    updater.update(&f.block, UINT16{7}, 4);
    ASSERT_EQ(f.side.bridge.log.size(), 1u);
    EXPECT_EQ(f.side.bridge.log[0].bytes, effectRecord(4, 0x80, 0x00));
}

TEST(EffectUpdaterToSendMeassage, TypeChangeAlsoSendsTheSysExOfTheTemplateNumber) {
    EffectFixture f;
    ReverbUpdater updater(f.spec, &testEffectTgTable, &f.side.assistant, &f.side.tg, &f.side.sysEx,
                          SendUpdaterTgMask_Voice);
    *static_cast<UINT16*>(f.block.getMemory(0)) = 3;
    // Index 0 has no address of its own. Its stored 3 travels as the first data byte of index 1,
    // with the new value 5 as the second. The 3 is written straight to memory above, so it causes
    // no update by itself.
    updater.update(&f.block, UINT16{5}, 1);
    auto messages = f.side.bridge.messages();
    ASSERT_EQ(messages.size(), 1u);
    const unsigned char* a = sysExMultiReverbParam16Table[1];
    EXPECT_EQ(messages[0], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, a[0], a[1], a[2], 0x03, 0x05, 0xF7}));
}

TEST(ArpeggioUpdaterToSendMIDIMeassage, EditFlagMarksTheMultiOrTheFirstPartsVoice) {
    for (UINT32 mode : {StmcSrv_tollan::StateTyp_GeneralMulti, StmcSrv_tollan::StateTyp_GeneralVoice}) {
        SendSide side(mode);
        SendArpPart8Spec spec;
        spec.initAssistant(&side.assistant);
        auto* additional = side.core.additional();
        ArpeggioUpdaterToSendMIDIMeassage<UINT8> updater(spec, &side.assistant, &side.sysEx, &additional->multi,
                                                         &additional->voice.parts[0]);
        // Part 5 appears as the middle address byte in multi mode, 38 05 00. In voice mode the
        // address is 40 30 0D and carries no part number.
        auto& block = side.core.arpeggio()->parts[5].param8;
        block.subscribe(&updater);
        block.set(UINT8{1}, 0, true);
        block.unsubscribe(&updater);

        // Both flags start at 0 and both are read back, so the test also notices a mark placed on
        // the wrong target.
        UINT8 multiMode = 0, voiceMode = 0;
        additional->multi.param8.get(multiMode, 5, false);
        additional->voice.parts[0].param8.get(voiceMode, 0, false);
        auto messages = side.bridge.messages();
        ASSERT_EQ(messages.size(), 1u);
        if (mode == StmcSrv_tollan::StateTyp_GeneralMulti) {
            EXPECT_EQ(messages[0], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x38, 0x05, 0x00, 0x01, 0xF7}));
            EXPECT_EQ(multiMode, EditFlag_On);
            EXPECT_EQ(voiceMode, 0);
        } else {
            EXPECT_EQ(messages[0], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x40, 0x30, 0x0D, 0x01, 0xF7}));
            EXPECT_EQ(voiceMode, EditFlag_On);
            EXPECT_EQ(multiMode, 0);
        }
    }
}

class KeybankUpdater : public EditLogged<UpdaterToSendTGInterface<UINT32, 9, &testKeybankTgTable>> {
public:
    using EditLogged::EditLogged;
    UINT32 tgCommandOption(ModelSrv_tollan::ModelPart*) override { return 2; }
};

TEST(UpdaterToSendTGInterface, RecordAndEditFlagOnlyWithTheWaveBulkMask) {
    SendSide side;
    // A buffer separate from the side's own one, as this updater is given its buffer explicitly.
    // It receives no SysEx buffer, and no SysEx message is expected from it.
    TGInterfaceBuffer waveBuffer(12);
    KeybankUpdater updater(&side.assistant, &waveBuffer);
    EXPECT_EQ(updater.getTgMask(), 0x02u);
    updater.update(nullptr, UINT32{0x01020304}, 0);
    ASSERT_EQ(side.bridge.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::EditFlag}));
    EXPECT_EQ(side.bridge.log[0].word, 0xF3000002u);
    // A 32-bit value fills the four value bytes completely, high byte first.
    EXPECT_EQ(side.bridge.log[0].bytes, (Bytes{0x05, 0x06, 0x07, 0x08, 0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(waveBuffer.recordCount(), 0u);

    side.bridge.log.clear();
    updater.update(nullptr, UINT32{1}, 1); // no code: edit flag only
    EXPECT_EQ(side.bridge.kinds(), (std::vector<SentKind>{SentKind::EditFlag}));

    side.bridge.log.clear();
    {
        GroupIdScope request(side.group, GroupId_AnswerRequest);
        updater.update(nullptr, UINT32{1}, 0);
    }
    EXPECT_TRUE(side.bridge.log.empty());

    // The voice bulk bit does not divert it; the wave bulk bit does.
    side.action.on(ActionStatus_Execut_SendTgiBulk);
    updater.update(nullptr, UINT32{1}, 0);
    EXPECT_EQ(side.bridge.kinds(), (std::vector<SentKind>{SentKind::Tg, SentKind::EditFlag}));
    side.bridge.log.clear();
    // The voice bulk bit is still on here, so the wave bit must divert the record with both bits
    // set.
    side.action.on(ActionStatus_Execut_SendTgiBulkWave);
    updater.update(nullptr, UINT32{0xA0B0C0D0}, 0);
    EXPECT_TRUE(side.bridge.log.empty());
    ASSERT_EQ(waveBuffer.recordCount(), 1u);
    // Skips the four code bytes and compares just the value.
    EXPECT_EQ(Bytes(waveBuffer.getPointer() + 4, waveBuffer.getPointer() + 8), (Bytes{0xA0, 0xB0, 0xC0, 0xD0}));
}

} // namespace
