/*
 * Checks, by bytes and order, what the multi's convert updaters put out when a parameter changes:
 * tone-generator records, parameter changes, control changes, insertion unit assignments and edit
 * flags. MultiSide holds the models and the recording ends, and a fixture or an Attached
 * subscribes the updater under test to a block. A store then reaches the updater, and the test
 * compares the bridge's log; other tests call update directly, which needs no subscription.
 * Switches, unit assignments and start values must be in place before the store under test, and
 * must not leave entries in the log themselves.
 */
#include "ConvertTestSupport.h"
#include "instrument/controller/InsertionUnitManagementTool.h"
#include "instrument/controller/TgInterfaceCodes.h"
#include "instrument/convert/MultiConvertUpdaters.h"
#include "instrument/convert/UpdaterSetSpecs.h"
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelUpdater.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace multi_convert_test {

using namespace CMA_tollan;
using cma_convert_test::Bytes;
using cma_convert_test::ConvertSide;
using cma_convert_test::Sent;
using cma_convert_test::SentKind;

constexpr UINT32 Voice = StmcSrv_tollan::StateTyp_GeneralVoice;
constexpr UINT32 Multi = StmcSrv_tollan::StateTyp_GeneralMulti;

using MultiNameSpec = set_spec::MultiName;
using MultiCommonSpec = set_spec::MultiCommon8;
using PartVoiceSpec = set_spec::MultiPartVoice;
using Part8Spec = set_spec::MultiPart8;
using AudioPartSpec = set_spec::MultiAudioPart8;
using Reverb8Spec = set_spec::Reverb8;
using Reverb16Spec = set_spec::Reverb16;
using Chorus16Spec = set_spec::Chorus16;
using AdInsASpec = set_spec::MultiInsertionA16;
using AdInsBSpec = set_spec::MultiInsertionB16;
using MasterEqSpec = set_spec::MultiMasterEq8;
using MasterEffect8Spec = set_spec::MultiMasterEffect8;
using MasterEffect16Spec = set_spec::MultiMasterEffect16;
using PartEqSpec = set_spec::PartEq8;

// The part number is ORed into the low bits, so part 12 gives 0xF000020C.
constexpr UINT32 PartCommand = 0xF0000200;

Sent tg(UINT32 command, Bytes record) {
    return {SentKind::Tg, command, std::move(record)};
}
// A parameter change, handed over as a common message (record kind 9).
Sent common(Bytes message) {
    return {SentKind::Common, 9, std::move(message)};
}
// An 8-bit record under all-zero codes (every code of this system but a few is 00 00 00 00).
Bytes rec8(UINT8 value) {
    return {0, 0, 0, 0, 0, 0, 0, value};
}
// The part is the middle address byte and low the last one. For example, partChange(1, 0x24, {0})
// gives F0 43 10 7F 03 37 01 24 00 F7. A value sent as two nibbles simply passes two data bytes.
Bytes partChange(UINT8 part, UINT8 low, std::initializer_list<UINT8> data) {
    Bytes m{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, part, low};
    m.insert(m.end(), data);
    m.push_back(0xF7);
    return m;
}

void expectLog(std::vector<Sent> const& log, std::vector<Sent> const& expected) {
    // The sizes must agree before the loop, which would otherwise read past a shorter expected
    // list. A failed ASSERT leaves only this helper, so the calling test goes on.
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].kind, expected[i].kind);
        EXPECT_EQ(log[i].word, expected[i].word);
        EXPECT_EQ(log[i].bytes, expected[i].bytes);
    }
}

// Subscribes an updater for the scope.
template <class Block, class Updater> struct Attached {
    // Keeps references only, so the block and the updater must be declared before it. Being
    // destroyed first, it takes the updater off the block while both still exist. Copies are
    // deleted because each copy would unsubscribe the same updater again.
    Attached(Block& b, Updater& u) : block(b), updater(u) { block.subscribe(&updater); }
    ~Attached() { block.unsubscribe(&updater); }
    Attached(Attached const&) = delete;
    Attached& operator=(Attached const&) = delete;
    Block& block;
    Updater& updater;
};

// Records what reaches a block: value, index and the group at that moment.
class Catch8 : public ModelSrv_tollan::ModelUpdater<UINT8> {
public:
    explicit Catch8(GroupIdManagementTool& group) : group_(group) {}
    using ModelSrv_tollan::ModelUpdater<UINT8>::update;
    void update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override {
        // The group is copied during the call, because the scope that set it has ended by the time
        // a test looks.
        got.push_back({part, value, index, group_.current()});
    }
    struct Call {
        ModelSrv_tollan::ModelPart* part;
        UINT8 value;
        UINT32 index;
        UINT32 group;
    };
    std::vector<Call> got;

private:
    GroupIdManagementTool& group_;
};

// Selects an effect type (MSB, then LSB) and checks the block kept it.
void setEffectType(ModelParams<UINT16>& block, UINT16 msb, UINT16 lsb) {
    // The type data later joins the two values as one word, so 2 and 16 become 0x0210. Reading
    // both back catches a pair the block did not take, which would make later byte comparisons
    // misleading.
    block.set(msb, 0, true);
    block.set(lsb, 1, true);
    UINT16 stored0 = 0, stored1 = 0;
    block.get(stored0, 0);
    block.get(stored1, 1);
    ASSERT_EQ(stored0, msb);
    ASSERT_EQ(stored1, lsb);
}

// A ConvertSide that starts in multi state unless told otherwise. It sets the device setting to 0,
// and the messages expected in these tests carry 0x10 as their third byte.
struct MultiSide : ConvertSide {
    explicit MultiSide(UINT32 mode = Multi) : ConvertSide(mode) { setDeviceSetting(0); }

    MultiParameterModel& multi() { return *core.multi(); }
    AdditionalParameterModel& additional() { return *core.additional(); }
    InsertionUnitManagementTool& units() { return *core.insUnitTool(); }

    // Subscribed updaters have run when this returns, so a test can compare the log right after
    // it.
    static void put(ModelParams<UINT8>& block, UINT32 index, UINT8 value) { block.set(value, index, true); }
    // Gives 0 when nothing could be read, so a result of 0 alone does not prove that a 0 was
    // stored.
    static UINT8 read(ModelParams<UINT8>& block, UINT32 index) {
        UINT8 v = 0;
        block.get(v, index);
        return v;
    }
    // The two edit flags sit at different indexes: 5 in the multi's additional block, 0 in that of
    // a voice part.
    UINT8 multiEditFlag() { return read(additional().multi.param8, 5); }
    UINT8 voicePart0EditFlag() { return read(additional().voice.parts[0].param8, 0); }
    // 1 bypasses the effect and 0 lets it through.
    void bypass(UINT32 index, UINT8 on) { put(additional().efSwitch.param8, index, on); }
    // Tests that assign units start from here, so the outcome does not depend on which parts hold
    // units after start-up.
    void releaseAllUnits() {
        for (UINT8 u = 0; u < InsertionUnitSum; ++u)
            units().use(u, InsertionUnitFree);
    }
};

// The part updater on every part block of the multi.
struct PartFixture {
    // The updater member is complete when this body runs, so it can be subscribed here. One
    // updater serves all part blocks and has to find the part from the block it is called with.
    explicit PartFixture(UINT32 mode = Multi) : side(mode) {
        for (UINT32 p = 0; p < side.multi().parts.getElementCount(); ++p)
            side.multi().parts[p].param8.subscribe(&updater);
        side.bypass(convert::EfBypass_Insertion, 0);
    }
    // Runs before the members are destroyed, so no block is left pointing at the updater.
    ~PartFixture() {
        for (UINT32 p = 0; p < side.multi().parts.getElementCount(); ++p)
            side.multi().parts[p].param8.unsubscribe(&updater);
    }
    ModelParams<UINT8>& part(UINT32 p) { return side.multi().parts[p].param8; }
    // A value stored without any updater seeing it.
    void preset(UINT32 p, UINT32 index, UINT8 value) {
        // With the updater off the block, the store leaves neither a log entry nor an edit flag.
        // Tests use this to put in a value unlike the one under test, so that their own store is a
        // real change.
        part(p).unsubscribe(&updater);
        MultiSide::put(part(p), index, value);
        part(p).subscribe(&updater);
    }

    // Must stay above the updater, which is given addresses of this member's parts. Members are
    // built in the order of declaration and destroyed in reverse.
    MultiSide side;
    Part8Spec spec;
    MultiPartParam8ConvertUpdater updater{spec,
                                          &side.assistant,
                                          &side.tg,
                                          &side.sysEx,
                                          &side.additional().multi,
                                          side.core.insUnitTool(),
                                          &side.multi().common};
};

// ---------------------------------------------------------------------------
// Part switch

TEST(MultiPartParam8ConvertUpdater, MutedPartIsDampedThenSentOffInMultiStateAndAsItsValueInVoiceState) {
    // The stored switch is 1 in both states. Multi state lets the mute win: it first damps part 4,
    // named in the record's first byte, then sends 0. Voice state ignores the mute, sends the
    // stored 1 and leaves the multi's edit flag down. Neither state sends a parameter change for
    // this index.
    for (UINT32 mode : {Multi, Voice}) {
        SCOPED_TRACE(mode);
        PartFixture f(mode);
        f.preset(4, 0, 0);
        MultiSide::put(f.side.additional().multi.parts[4].param8, 0, 1); // mute
        MultiSide::put(f.part(4), 0, 1);
        if (mode == Multi) {
            expectLog(f.side.bridge.log,
                      {tg(tgiDampCommand, {4, 0, 0, 0, 0, 0, 0, 0}), tg(PartCommand | 4, rec8(0))});
            EXPECT_EQ(f.side.multiEditFlag(), 1);
        } else {
            expectLog(f.side.bridge.log, {tg(PartCommand | 4, rec8(1))});
            EXPECT_EQ(f.side.multiEditFlag(), 0);
        }
    }
}

TEST(MultiPartParam8ConvertUpdater, SoloSilencesEveryPartButTheSelectedOne) {
    struct Row {
        UINT32 part;
        UINT8 value;
        bool damped;
        UINT8 data;
    };
    // With part 3 selected, parts 2 and 15 are damped and sent as 0 although they are switched on.
    // Part 3 is sent as its own value, and switching it off under solo gives no damp record.
    for (Row row : {Row{2, 1, true, 0}, Row{3, 1, false, 1}, Row{3, 0, false, 0}, Row{15, 1, true, 0}}) {
        SCOPED_TRACE(row.part * 10 + row.value);
        PartFixture f;
        f.preset(row.part, 0, row.value ? 0 : 1);
        // The selected part and solo are read when the switch changes, so both must be stored
        // first.
        MultiSide::put(f.side.additional().multi.param8, 3, 3); // current part
        MultiSide::put(f.side.additional().multi.param8, 7, 1); // solo
        MultiSide::put(f.part(row.part), 0, row.value);
        std::vector<Sent> expected;
        if (row.damped)
            expected.push_back(tg(tgiDampCommand, {static_cast<UINT8>(row.part), 0, 0, 0, 0, 0, 0, 0}));
        expected.push_back(tg(PartCommand | row.part, rec8(row.data)));
        expectLog(f.side.bridge.log, expected);
    }
}

TEST(MultiPartParam8ConvertUpdater, PartSwitchedOffWithoutSoloIsDamped) {
    // Neither mute nor solo is set here, so the switch itself causes the damp. The damp record
    // comes before the off record.
    PartFixture f;
    MultiSide::put(f.part(6), 0, 0);
    expectLog(f.side.bridge.log,
              {tg(tgiDampCommand, {6, 0, 0, 0, 0, 0, 0, 0}), tg(PartCommand | 6, rec8(0))});
}

// ---------------------------------------------------------------------------
// Values the tone generator takes in a form of its own

TEST(MultiPartParam8ConvertUpdater, EnvelopeValuesGoToTheToneGeneratorAsOffsetsFrom64) {
    struct Row {
        UINT8 value;
        UINT8 data;
    };
    // 44 and 48 are left out because they give a second record and have a test of their own.
    for (UINT32 index : {43u, 45u, 46u, 47u, 49u, 50u, 51u}) {
        // The record holds the value minus 64 as a signed byte: 64 gives 0, 0 gives -64, which is
        // 0xC0, and 127 gives 63.
        for (Row row : {Row{64, 0}, Row{0, 0xC0}, Row{127, 63}}) {
            SCOPED_TRACE(index * 1000 + row.value);
            PartFixture f;
            f.preset(2, index, row.value == 64 ? 65 : 64);
            MultiSide::put(f.part(2), index, row.value);
            // The address is looked up in the table, so this test cannot notice a wrong table
            // entry.
            UINT8 const low = sysExAddressAt(sysExMultiPartParam8Table, index)[2];
            // Only the record is shifted by 64; the parameter change that follows carries the
            // value as stored.
            expectLog(f.side.bridge.log,
                      {tg(PartCommand | 2, rec8(row.data)), common(partChange(2, low, {row.value}))});
        }
    }
}

TEST(MultiPartParam8ConvertUpdater, AegAttackTimeGoldenBytes) {
    // The bytes are written out, address 0x24 included, rather than taken from the table or the
    // helpers. A wrong table entry would show up here.
    PartFixture f;
    MultiSide::put(f.part(1), 43, 0);
    ASSERT_EQ(f.side.bridge.log.size(), 2u);
    EXPECT_EQ(f.side.bridge.log[0].word, 0xF0000201u);
    EXPECT_EQ(f.side.bridge.log[0].bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 0xC0}));
    EXPECT_EQ(f.side.bridge.log[1].bytes,
              (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x01, 0x24, 0x00, 0xF7}));
}

TEST(MultiPartParam8ConvertUpdater, DecayTimesGiveASecondRecordEvenWhileARequestIsAnswered) {
    // These two indexes send their record again after the parameter change. While a request is
    // answered the first record is dropped, but the change and the second record still go out. A
    // value of 0 gives 0xC0 and 127 gives 63, as for the other envelope values.
    for (UINT32 index : {44u, 48u}) {
        SCOPED_TRACE(index);
        UINT8 const low = sysExAddressAt(sysExMultiPartParam8Table, index)[2];
        {
            PartFixture f;
            MultiSide::put(f.part(7), index, 0);
            expectLog(f.side.bridge.log, {tg(PartCommand | 7, rec8(0xC0)), common(partChange(7, low, {0})),
                                          tg(PartCommand | 7, rec8(0xC0))});
            EXPECT_EQ(f.side.multiEditFlag(), 1);
        }
        {
            PartFixture f;
            // Declared after the fixture, so the group is restored while the side still exists.
            GroupIdScope answering(f.side.group, GroupId_AnswerRequest);
            MultiSide::put(f.part(7), index, 127);
            expectLog(f.side.bridge.log, {common(partChange(7, low, {127})), tg(PartCommand | 7, rec8(63))});
            EXPECT_EQ(f.side.multiEditFlag(), 0);
        }
    }
}

TEST(MultiPartParam8ConvertUpdater, DetuneGoesAsTwoNibbles) {
    PartFixture f;
    // 0x9C is split into 0x09 and 0x0C. The pair fills the last two bytes of the record and
    // becomes two data bytes in the parameter change.
    MultiSide::put(f.part(0), 13, 0x9C);
    expectLog(f.side.bridge.log,
              {tg(PartCommand, {0, 0, 0, 0, 0, 0, 0x09, 0x0C}), common(partChange(0, 0x11, {0x09, 0x0C}))});
}

TEST(MultiPartParam8ConvertUpdater, OtherValuesTakeThePlainFlow) {
    struct Row {
        UINT32 index;
        UINT8 value;
        UINT8 data;
    };
    // The record's data equals the stored value for these. Index 17 shows the difference from the
    // envelope values: 70 goes out as 70, not as the offset 6.
    for (Row row : {Row{11, 99, 99}, Row{12, 10, 10}, Row{20, 1, 1}, Row{53, 0, 0}, Row{17, 70, 70}}) {
        SCOPED_TRACE(row.index);
        PartFixture f;
        // One above the tested value is enough to make the store a change, for example 100 before
        // 99.
        f.preset(9, row.index, static_cast<UINT8>(row.value + 1));
        MultiSide::put(f.part(9), row.index, row.value);
        UINT8 const low = sysExAddressAt(sysExMultiPartParam8Table, row.index)[2];
        expectLog(f.side.bridge.log,
                  {tg(PartCommand | 9, rec8(row.data)), common(partChange(9, low, {row.value}))});
    }
}

// ---------------------------------------------------------------------------
// Receive switches

TEST(MultiPartParam8ConvertUpdater, ReceiveSwitchSendsBothRecordsAndTheGroupsBitField) {
    PartFixture f;
    // Indexes 24 to 28 share one field, in which index 24 is 0x04 and each following index the
    // next higher bit. With the four others on, switching 28 on gives 0x04 + 0x08 + 0x10 + 0x20 +
    // 0x40 = 0x7C. A field built from the changed switch alone would give only 0x40.
    for (UINT32 i = 24; i <= 27; ++i)
        f.preset(5, i, 1);
    f.preset(5, 28, 0);
    MultiSide::put(f.part(5), 28, 1); // Receive Pitch Bend
    expectLog(f.side.bridge.log, {tg(PartCommand | 5, rec8(1)), tg(PartCommand | 5, rec8(1)),
                                  common(partChange(5, 0x20, {0x7C}))});
    EXPECT_EQ(f.side.multiEditFlag(), 1);
}

TEST(MultiPartParam8ConvertUpdater, ReceiveSwitchBitFieldsOfTheThreeGroups) {
    struct Row {
        UINT32 changed;
        std::vector<UINT32> on; // switches on besides the changed one
        UINT8 low;
        UINT8 field;
    };
    // Each group has its own address: 0x20 for 24 to 28, 0x21 for 29 to 34 and 0x22 for 35 to 41.
    // In the last group the bit is the index minus 35, so 37, 39 and 41 give 0x04 + 0x10 + 0x40 =
    // 0x54.
    std::vector<Row> const rows = {
        {24, {}, 0x20, 0x04},           {26, {27}, 0x20, 0x30}, {29, {33}, 0x21, 0x21},
        {34, {30, 31, 32}, 0x21, 0x4E}, {35, {}, 0x22, 0x01},   {41, {37, 39}, 0x22, 0x54},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.changed);
        PartFixture f;
        // All three groups are cleared first, so a bit taken from a neighbouring group or left
        // from the start values would show in the field.
        for (UINT32 i = 24; i <= 41; ++i)
            f.preset(3, i, 0);
        for (UINT32 i : row.on)
            f.preset(3, i, 1);
        MultiSide::put(f.part(3), row.changed, 1);
        // Needed before back(), which is undefined on an empty list. The field is the last message
        // because the records go out ahead of it.
        ASSERT_FALSE(f.side.bridge.messages().empty());
        EXPECT_EQ(f.side.bridge.messages().back(), partChange(3, row.low, {row.field}));
    }
}

TEST(MultiPartParam8ConvertUpdater, ReceiveSwitchRecordsFollowTheTwoTables) {
    struct Row {
        UINT32 index;
        UINT32 mode;
        size_t records;
    };
    // 27 has only the second record, 30 only the first; 29 has its second one
    // only where multi parts play.
    for (Row row :
         {Row{27, Multi, 1}, Row{30, Multi, 1}, Row{29, Multi, 2}, Row{29, Voice, 1}, Row{40, Multi, 1}}) {
        SCOPED_TRACE(row.index * 100 + row.mode);
        PartFixture f(row.mode);
        f.preset(1, row.index, 0);
        MultiSide::put(f.part(1), row.index, 1);
        // Counts only the records; the parameter change that is logged as well does not belong to
        // either table.
        size_t records = 0;
        for (auto const& s : f.side.bridge.log)
            if (s.kind == SentKind::Tg) {
                ++records;
                EXPECT_EQ(s.word, PartCommand | 1);
                EXPECT_EQ(s.bytes, rec8(1));
            }
        EXPECT_EQ(records, row.records);
    }
}

TEST(MultiPartParam8ConvertUpdater, SecondReceiveRecordPassesEveryGate) {
    PartFixture f;
    f.preset(1, 28, 0);
    f.updater.tgFlag = false;
    GroupIdScope answering(f.side.group, GroupId_AnswerRequest);
    MultiSide::put(f.part(1), 28, 1);
    // No first record (flag off, request answered); the second one, then the change.
    ASSERT_EQ(f.side.bridge.log.size(), 2u);
    expectLog({f.side.bridge.log[0]}, {tg(PartCommand | 1, rec8(1))});
    EXPECT_EQ(f.side.bridge.log[1].kind, SentKind::Common);
}

// ---------------------------------------------------------------------------
// Insertion switch

constexpr UINT32 InsertionCommand = MultiPartParam8ConvertUpdater::InsertionSwitchCommand;

TEST(MultiPartParam8ConvertUpdater, PartZeroTakesUnitZeroFromItsHolder) {
    PartFixture f;
    // Unit 0 is held by part 5, and units 1 and 2 are taken as well. The lowest unit left for part
    // 5 after it gives up unit 0 is therefore 3.
    f.side.releaseAllUnits();
    f.side.units().use(0, 5);
    f.side.units().use(1, 1);
    f.side.units().use(2, 2);
    f.preset(0, 54, 0);
    // Declared before the Attached objects, which refer to them. The third one joins the fixture's
    // updater on part 5's block and only watches the switch.
    Catch8 holderVoice(f.side.group), partVoice(f.side.group), holderSwitch(f.side.group);
    Attached a(f.side.core.voice(5)->insertion.param8, holderVoice);
    Attached b(f.side.core.voice(0)->insertion.param8, partVoice);
    Attached c(f.part(5), holderSwitch);

    MultiSide::put(f.part(0), 54, 1);

    UINT8 unit = 0xFF;
    ASSERT_TRUE(f.side.units().seekUsed(0, unit));
    EXPECT_EQ(unit, 0);
    ASSERT_TRUE(f.side.units().seekUsed(5, unit));
    EXPECT_EQ(unit, 3);
    // Part 5's switch went off and on again under the derived group; it stays on.
    ASSERT_EQ(holderSwitch.got.size(), 2u);
    // Off and on are two real stores, so part 5 gives up its unit and takes another by the
    // ordinary switch path. If the second store were missing, the part would end without its
    // insertion effect.
    EXPECT_EQ(holderSwitch.got[0].value, 0);
    EXPECT_EQ(holderSwitch.got[1].value, 1);
    EXPECT_EQ(holderSwitch.got[0].group, GroupId_Derived);
    EXPECT_EQ(MultiSide::read(f.part(5), 54), 1);
    EXPECT_EQ(MultiSide::read(f.part(0), 54), 1);

    std::vector<Sent> records;
    for (auto const& s : f.side.bridge.log)
        if (s.kind == SentKind::Tg) records.push_back(s);
    // In these records the third byte is the unit and the last byte the part, with 127 for no
    // part. The order matters: unit 0 is released, part 5 gets unit 3, and only then does part 0
    // take unit 0.
    expectLog(records, {tg(InsertionCommand, {0, 0, 0, 0, 0, 0, 0, 127}),
                        tg(InsertionCommand, {0, 0, 3, 0, 0, 0, 0, 5}),
                        tg(InsertionCommand, {0, 0, 0, 0, 0, 0, 0, 0})});
    // Each voice re-sends its connection under the derived group.
    ASSERT_EQ(holderVoice.got.size(), 1u);
    EXPECT_EQ(holderVoice.got[0].index, 0u);
    EXPECT_EQ(holderVoice.got[0].group, GroupId_Derived);
    ASSERT_EQ(partVoice.got.size(), 1u);
    EXPECT_EQ(partVoice.got[0].group, GroupId_Derived);
    // Only part 0's own change is sent as a parameter change (the parts' mask).
    EXPECT_EQ(f.side.bridge.messages().size(), 1u);
    // The group set for the derived stores has been put back, so later edits are not mistaken for
    // derived ones.
    EXPECT_EQ(f.side.group.current(), GroupId_Edit);
}

TEST(MultiPartParam8ConvertUpdater, PartZeroTakesAFreeUnitZeroDirectly) {
    PartFixture f;
    f.side.releaseAllUnits();
    // Part 5 holds a unit other than 0 and must keep it, since nothing needs to be moved when unit
    // 0 is free.
    f.side.units().use(1, 5);
    f.preset(0, 54, 0);
    MultiSide::put(f.part(0), 54, 1);
    EXPECT_EQ(f.side.units().seekPart(0), 0u);
    EXPECT_EQ(f.side.units().seekPart(1), 5u);
    ASSERT_FALSE(f.side.bridge.log.empty());
    // The first entry is already the assignment of unit 0 to part 0; no release with 127 comes
    // before it.
    expectLog({f.side.bridge.log[0]}, {tg(InsertionCommand, {0, 0, 0, 0, 0, 0, 0, 0})});
}

TEST(MultiPartParam8ConvertUpdater, UnitZeroHeldByTheAudioInputStaysThere) {
    // The audio input has no part switch that could hand the unit over: part 0
    // takes the free unit instead of leaving the audio input without one.
    PartFixture f;
    f.side.releaseAllUnits();
    f.side.units().use(0, MultiAdInsParam16ConvertUpdater::AudioInputPart);
    f.preset(0, 54, 0);
    MultiSide::put(f.part(0), 54, 1);
    EXPECT_EQ(f.side.units().seekPart(0), MultiAdInsParam16ConvertUpdater::AudioInputPart);
    EXPECT_EQ(f.side.units().seekPart(1), 0u);
    ASSERT_FALSE(f.side.bridge.log.empty());
    // Unit 1 in the third byte, part 0 in the last: the lowest free unit, as for any other part.
    expectLog({f.side.bridge.log[0]}, {tg(InsertionCommand, {0, 0, 1, 0, 0, 0, 0, 0})});
}

TEST(MultiPartParam8ConvertUpdater, SwitchOnTakesTheFreeUnitAndResendsTheConnection) {
    PartFixture f;
    // With units 0 and 1 held, the free unit the part takes is 2.
    f.side.releaseAllUnits();
    f.side.units().use(0, 0);
    f.side.units().use(1, 1);
    f.preset(9, 54, 0);
    f.preset(7, 54, 0); // room for one more part
    Catch8 voice(f.side.group);
    Attached a(f.side.core.voice(9)->insertion.param8, voice);
    MultiSide::put(f.side.core.voice(9)->insertion.param8, 0, 2);
    ASSERT_EQ(MultiSide::read(f.side.core.voice(9)->insertion.param8, 0), 2);
    // The store of the connection above also reached this updater. Clearing leaves only what the
    // part switch causes.
    voice.got.clear();

    MultiSide::put(f.part(9), 54, 1);

    EXPECT_EQ(f.side.units().seekPart(2), 9u);
    // Only the first entry is of interest here; more may follow, such as the parameter change.
    ASSERT_GE(f.side.bridge.log.size(), 1u);
    expectLog({f.side.bridge.log[0]}, {tg(InsertionCommand, {0, 0, 2, 0, 0, 0, 0, 9})});
    ASSERT_EQ(voice.got.size(), 1u);
    EXPECT_EQ(voice.got[0].value, 2);
    EXPECT_EQ(voice.got[0].group, GroupId_Derived);
    EXPECT_EQ(voice.got[0].index, 0u);
}

TEST(MultiPartParam8ConvertUpdater, SwitchOnWhileTheMultiIsReflectedSendsNoConnection) {
    PartFixture f;
    f.side.releaseAllUnits();
    f.preset(7, 54, 0);
    f.preset(9, 54, 0);
    Catch8 voice(f.side.group);
    Attached a(f.side.core.voice(9)->insertion.param8, voice);
    // While this status is set the unit is still assigned and its record sent. The voice's
    // connection is not re-sent, and comparing the whole log shows that no parameter change goes
    // out either.
    ActionStateScope reflect(f.side.action, ActionStatus_Execut_ReflectMulti);
    MultiSide::put(f.part(9), 54, 1);
    EXPECT_EQ(f.side.units().seekPart(0), 9u);
    expectLog(f.side.bridge.log, {tg(InsertionCommand, {0, 0, 0, 0, 0, 0, 0, 9})});
    EXPECT_TRUE(voice.got.empty());
}

TEST(MultiPartParam8ConvertUpdater, SwitchOffReleasesTheUnitWithData127) {
    PartFixture f;
    f.side.releaseAllUnits();
    f.side.units().use(2, 6);
    MultiSide::put(f.part(6), 54, 0);
    std::vector<Sent> records;
    // The log also holds the switch's parameter change, so the records are picked out before they
    // are compared.
    for (auto const& s : f.side.bridge.log)
        if (s.kind == SentKind::Tg) records.push_back(s);
    expectLog(records, {tg(InsertionCommand, {0, 0, 2, 0, 0, 0, 0, 127})});
    // The release must reach the unit table as well as the tone generator. Otherwise the unit
    // would look taken to the next part that is switched on.
    EXPECT_EQ(f.side.units().seekPart(2), InsertionUnitFree);
    UINT8 unit = 0;
    EXPECT_FALSE(f.side.units().seekUsed(6, unit));
}

TEST(MultiPartParam8ConvertUpdater, SwitchOffOfAPartWithoutUnitSendsAndReleasesNothing) {
    PartFixture f;
    f.side.releaseAllUnits();
    // Unit 4 belongs to another part. It must survive, which fails if the switch-off releases a
    // unit without checking its holder.
    f.side.units().use(4, 2);
    MultiSide::put(f.part(6), 54, 0);
    for (auto const& s : f.side.bridge.log)
        EXPECT_NE(s.kind, SentKind::Tg);
    EXPECT_EQ(f.side.units().seekPart(4), 2u);
}

TEST(MultiPartParam8ConvertUpdater, NoFreeUnitMeansNoAssignmentAndNoRecord) {
    // Two paths are covered: part 9 looks for a free unit, while part 0 first wants unit 0, which
    // part 1 holds here. Moving part 1 would need a free unit, so part 0 must leave it alone.
    for (UINT32 p : {9u, 0u}) {
        SCOPED_TRACE(p);
        PartFixture f;
        f.side.releaseAllUnits();
        for (UINT8 u = 0; u < InsertionUnitSum; ++u)
            f.side.units().use(u, u + 1u);
        f.preset(7, 54, 0);
        f.preset(p, 54, 0);
        // A copy of the table, so the comparison below is with the state before the store.
        auto const before = f.side.units().table();
        MultiSide::put(f.part(p), 54, 1);
        // The switch is stored as on even though the part gets no unit, so it does not tell
        // whether a unit is assigned.
        ASSERT_EQ(MultiSide::read(f.part(p), 54), 1);
        for (auto const& s : f.side.bridge.log)
            EXPECT_NE(s.kind, SentKind::Tg);
        EXPECT_EQ(f.side.units().table(), before);
    }
}

TEST(MultiPartParam8ConvertUpdater, InsertionRecordsLeaveTheSharedBufferToTheRunningBulk) {
    PartFixture f;
    f.side.releaseAllUnits();
    f.preset(7, 54, 0);
    f.preset(9, 54, 0);
    // Something is already collected in the shared buffer. The insertion record must go to the
    // bridge by itself, without flushing this data or being added to it.
    f.side.tg.addParameInterface(TG::MP_VOLUME, static_cast<unsigned char>(5));
    UINT32 const collected = f.side.tg.getSizeIncludeHeader();
    ActionStateScope bulk(f.side.action, ActionStatus_Execut_SendTgiBulk);
    MultiSide::put(f.part(9), 54, 1);
    // One entry in the whole log: the record is sent despite the bulk, the parameter change is
    // not.
    expectLog(f.side.bridge.log, {tg(InsertionCommand, {0, 0, 0, 0, 0, 0, 0, 9})});
    EXPECT_EQ(f.side.tg.getSizeIncludeHeader(), collected);
}

// ---------------------------------------------------------------------------
// Multi common: the assignable knobs

struct CommonFixture {
    explicit CommonFixture(UINT32 mode = Multi) : side(mode) { block().subscribe(&updater); }
    ~CommonFixture() { block().unsubscribe(&updater); }
    ModelParams<UINT8>& block() { return side.multi().common.param8; }
    // Stores the receive channel of each part, by position in the list. The list may be shorter
    // than the number of parts, and the remaining parts keep their channel, but it must not be
    // longer.
    void channels(std::vector<UINT8> const& byPart) {
        for (UINT32 p = 0; p < byPart.size(); ++p)
            MultiSide::put(side.multi().parts[p].param8, 1, byPart[p]);
    }

    MultiSide side;
    MultiCommonSpec spec;
    MultiCommonParam8ConvertUpdater updater{spec,
                                            &side.assistant,
                                            &side.tg,
                                            &side.sysEx,
                                            &side.core.system()->system,
                                            &side.additional().multi,
                                            side.core.insUnitTool()};
};

using ControlChange = cma_convert_test::RecordingAssistant::ControlChange;

TEST(MultiCommonParam8ConvertUpdater, KnobReachesEveryPartOnTheSelectedPartsChannel) {
    CommonFixture f;
    // Index 35 holds the control number for the first knob, which is index 26 of the multi's
    // common block.
    MultiSide::put(f.side.core.system()->system.param8, 35, 16);
    // Part 2 is selected below and has channel 5, which parts 7, 11 and 15 share. Those four get
    // the control change; part 5, which has channel 2, does not.
    f.channels({0, 1, 5, 3, 4, 2, 6, 5, 8, 9, 10, 5, 12, 13, 14, 5});
    MultiSide::put(f.side.additional().multi.param8, 3, 2);
    MultiSide::put(f.block(), 26, 99);
    // Each entry is the control number, the value, the group and the part, and the parts come in
    // rising order.
    EXPECT_EQ(f.side.assistant.controlChanges, (std::vector<ControlChange>{{16, 99, GroupId_Edit, 2},
                                                                           {16, 99, GroupId_Edit, 7},
                                                                           {16, 99, GroupId_Edit, 11},
                                                                           {16, 99, GroupId_Edit, 15}}));
    expectLog(f.side.bridge.log, {common({0xF0, 0x43, 0x10, 0x7F, 0x03, 0x36, 0x00, 0x3D, 99, 0xF7})});
    EXPECT_EQ(f.side.multiEditFlag(), 1);
}

TEST(MultiCommonParam8ConvertUpdater, KnobWalksThePartsOfItsOwnMulti) {
    MultiSide side;
    // Four parts instead of the sixteen of the side's own multi. An updater that walked a fixed
    // number of parts, or those of the core's multi, would give a different list.
    cma_message_test::Served<MultiParameterModel> small(
        new MultiParameterModel(side.manager.get(), {4, 2, 2}));
    small->startAsLocalServer("", false);
    small->initialize(false);
    MultiCommonSpec spec;
    MultiCommonParam8ConvertUpdater updater{spec,
                                            &side.assistant,
                                            &side.tg,
                                            &side.sysEx,
                                            &side.core.system()->system,
                                            &side.additional().multi,
                                            side.core.insUnitTool()};
    MultiSide::put(side.core.system()->system.param8, 35, 16);
    // Channels alternate 0, 1, 0, 1, so only parts 0 and 2 can match each other.
    for (UINT32 p = 0; p < 4; ++p)
        MultiSide::put(small->parts[p].param8, 1, p % 2 ? 1 : 0);
    // Subscribed after the channels are set, and declared after the updater so that it lets go of
    // the block first.
    Attached a(small->common.param8, updater);
    EXPECT_EQ(updater.getPartSum(&small->common.param8), 4u);
    MultiSide::put(small->common.param8, 26, 70);
    EXPECT_EQ(side.assistant.controlChanges,
              (std::vector<ControlChange>{{16, 70, GroupId_Edit, 0}, {16, 70, GroupId_Edit, 2}}));
}

TEST(MultiCommonParam8ConvertUpdater, SecondKnobUsesTheSecondControlNumber) {
    CommonFixture f;
    // Index 36 is the second knob's control number, used for index 27. Were the first knob's
    // number used, the 21 would not appear.
    MultiSide::put(f.side.core.system()->system.param8, 36, 21);
    // With all parts on one channel the selected part does not matter, and each of the sixteen
    // gets the change.
    f.channels(std::vector<UINT8>(16, 0));
    MultiSide::put(f.block(), 27, 3);
    ASSERT_EQ(f.side.assistant.controlChanges.size(), 16u);
    EXPECT_EQ(f.side.assistant.controlChanges[15], (ControlChange{21, 3, GroupId_Edit, 15}));
}

TEST(MultiCommonParam8ConvertUpdater, KnobIsNotForwarded) {
    struct Row {
        char const* why;
        UINT32 mode;
        UINT8 control;
        UINT32 action;
    };
    // Each row breaks one condition and keeps the other two, so no row can pass for another row's
    // reason. The last one keeps a value that arrived as a control change from being sent out
    // again as one.
    for (Row row : {Row{"voice state", Voice, 16, 0}, Row{"control number 0", Multi, 0, 0},
                    Row{"value came from a control change", Multi, 16, ActionStatus_Execut_AsgnValFromCC}}) {
        SCOPED_TRACE(row.why);
        CommonFixture f(row.mode);
        MultiSide::put(f.side.core.system()->system.param8, 35, row.control);
        ActionStateScope action(f.side.action, row.action);
        MultiSide::put(f.block(), 26, 50);
        EXPECT_TRUE(f.side.assistant.controlChanges.empty());
    }
}

TEST(MultiCommonParam8ConvertUpdater, NoRecordForAnyIndexAndDuringABulkOnlyTheKnob) {
    CommonFixture f;
    MultiSide::put(f.side.core.system()->system.param8, 35, 16);
    f.channels(std::vector<UINT8>(16, 9));
    // Outside a bulk, an index that is not a knob gives a parameter change and no record.
    MultiSide::put(f.block(), 2, 1);
    ASSERT_EQ(f.side.bridge.log.size(), 1u);
    EXPECT_EQ(f.side.bridge.log[0].kind, SentKind::Common);
    f.side.bridge.log.clear();
    ActionStateScope bulk(f.side.action, ActionStatus_Execut_SendTgiBulk);
    // The bulk holds back the parameter change, but the control changes go through the assistant
    // and are still made for all sixteen parts on channel 9.
    MultiSide::put(f.block(), 26, 1);
    EXPECT_TRUE(f.side.bridge.log.empty());
    EXPECT_EQ(f.side.assistant.controlChanges.size(), 16u);
}

// ---------------------------------------------------------------------------
// Effects

struct Reverb16Fixture {
    // The side and the updater are members, both complete when the constructor's body runs, so
    // block() can be used here and again in the destructor.
    explicit Reverb16Fixture(UINT32 mode = Multi) : side(mode) { block().subscribe(&updater); }
    ~Reverb16Fixture() { block().unsubscribe(&updater); }
    ModelParams<UINT16>& block() { return side.multi().reverb.param16; }
    MultiSide side;
    Reverb16Spec spec;
    EffectReverbParam16ConvertUpdater updater{
        spec,        &side.assistant,          &side.tg,
        &side.sysEx, &side.additional().multi, &side.additional().voice.parts[0]};
};

TEST(EffectReverbParam16ConvertUpdater, TypeRecordCarriesTheTypeOrZeroWhileBypassed) {
    for (UINT8 bypassed : {0, 1}) {
        SCOPED_TRACE(bypassed);
        Reverb16Fixture f;
        f.side.bypass(convert::EfBypass_Reverb, bypassed);
        // Taken off while the type is chosen, so those two stores leave no entries and the type
        // record is the first one in the log.
        f.block().unsubscribe(&f.updater);
        setEffectType(f.block(), 1, 2);
        f.block().subscribe(&f.updater);
        // Called directly with an index past the type, whose value 7 does not appear in the first
        // record. The updater sends the type ahead of it: 0x0102 with bit 15 set is 81 02, and
        // while bypassed type 0 with the same bit is 80 00.
        f.updater.update(&f.block(), UINT16{7}, 4);
        ASSERT_FALSE(f.side.bridge.log.empty());
        UINT8 const high = bypassed ? 0x80 : 0x81;
        UINT8 const low = bypassed ? 0x00 : 0x02;
        expectLog({f.side.bridge.log[0]}, {tg(0xF0000500, {0, 0, 0, 0, 0, 0, high, low})});
    }
}

TEST(EffectChorusParam16ConvertUpdater, BypassOfTheChorusOnly) {
    MultiSide side;
    Chorus16Spec spec;
    EffectChorusParam16ConvertUpdater updater{
        spec,        &side.assistant,          &side.tg,
        &side.sysEx, &side.additional().multi, &side.additional().voice.parts[0]};
    auto& block = side.multi().chorus.param16;
    setEffectType(block, 2, 16);
    // The reverb's bypass is on throughout to show that the chorus looks at its own switch only.
    side.bypass(convert::EfBypass_Reverb, 1);
    side.bypass(convert::EfBypass_Chorus, 0);
    EXPECT_EQ(updater.tgiFxTypeData(&block), 0x0210);
    side.bypass(convert::EfBypass_Chorus, 1);
    EXPECT_EQ(updater.tgiFxTypeData(&block), 0);
}

TEST(MultiMasterEffectParam16ConvertUpdater, TypeDataHasNoBypass) {
    MultiSide side;
    MasterEffect16Spec spec;
    MultiMasterEffectParam16ConvertUpdater updater{spec, &side.assistant, &side.tg, &side.sysEx,
                                                   &side.additional().multi};
    auto& block = side.multi().masterEffect.param16;
    setEffectType(block, 8, 32);
    // The bypass leaves the type at 0x0820. For the master effect it acts on the switch record
    // instead, as the 8-bit updater's test shows.
    side.bypass(convert::EfBypass_Master, 1);
    EXPECT_EQ(updater.tgiFxTypeData(&block), 0x0820);
}

TEST(EffectReverbParam16ConvertUpdater, SelectorsZeroTwoAndThreeSendNoParameterChange) {
    for (UINT32 index : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(index);
        Reverb16Fixture f;
        // None of these four indexes gives a record, and of them only index 1 gives a parameter
        // change. Calling update directly avoids needing a real change of the stored type.
        f.updater.update(&f.block(), UINT16{1}, index);
        EXPECT_EQ(f.side.bridge.messages().size(), index == 1 ? 1u : 0u);
        for (auto const& s : f.side.bridge.log)
            EXPECT_NE(s.kind, SentKind::Tg);
    }
}

TEST(MasterEffectParam8ConvertUpdater, SwitchRecordCarriesZeroWhileTheMasterEffectIsBypassed) {
    for (UINT8 bypassed : {0, 1}) {
        SCOPED_TRACE(bypassed);
        MultiSide side;
        MasterEffect8Spec spec;
        MasterEffectParam8ConvertUpdater updater{
            spec,        &side.assistant,          &side.tg,
            &side.sysEx, &side.additional().multi, &side.additional().efSwitch};
        side.bypass(convert::EfBypass_Master, bypassed);
        auto& block = side.multi().masterEffect.param8;
        updater.update(&block, UINT8{1}, 0);
        ASSERT_FALSE(side.bridge.log.empty());
        // The bypass works only on the way to the tone generator: the switch is 1 in both runs,
        // and its record says 0 when bypassed.
        expectLog({side.bridge.log[0]}, {tg(0xF0000500, rec8(bypassed ? 0 : 1))});
        // The parameter change carries the stored value.
        ASSERT_EQ(side.bridge.messages().size(), 1u);
        // Byte 8 is the data byte, behind the five leading bytes and the three address bytes.
        EXPECT_EQ(side.bridge.messages()[0][8], 1);
    }
}

TEST(MasterEffectSwitchRule, OnlyIndexZeroIsTurnedOff) {
    MultiSide side;
    side.bypass(convert::EfBypass_Master, 1);
    EXPECT_EQ(convert::masterEffectSwitchTgValue(&side.additional().efSwitch, 1, 0), 0);
    // Index 1 keeps its value even while bypassed, because only the switch turns the effect off.
    EXPECT_EQ(convert::masterEffectSwitchTgValue(&side.additional().efSwitch, 1, 1), 1);
    // Without a block of bypass switches nothing counts as bypassed, and the value passes
    // unchanged.
    EXPECT_EQ(convert::masterEffectSwitchTgValue(nullptr, 1, 0), 1);
    side.bypass(convert::EfBypass_Master, 0);
    EXPECT_EQ(convert::masterEffectSwitchTgValue(&side.additional().efSwitch, 1, 0), 1);
}

struct AdInsFixture {
    // Leaves the updater unsubscribed, so storing the type here sends nothing and the tests call
    // update themselves. The stored type 1, 18 appears as 0x0112 in their records.
    AdInsFixture() {
        side.releaseAllUnits();
        side.bypass(convert::EfBypass_Insertion, 0);
        setEffectType(block(), 1, 18);
    }
    ModelParams<UINT16>& block() { return side.multi().insertion.blocks[0].param16; }
    MultiSide side;
    AdInsASpec spec;
    MultiAdInsAParam16ConvertUpdater updater{spec,        &side.assistant,          &side.tg,
                                             &side.sysEx, &side.additional().multi, side.core.insUnitTool()};
};

TEST(MultiAdInsAParam16ConvertUpdater, RecordsGoToTheAudioInputsUnitWithOption64) {
    AdInsFixture f;
    f.side.units().use(4, MultiAdInsParam16ConvertUpdater::AudioInputPart);
    // Index 4 makes the updater send the type, so the record shows 0x0112 with bit 15, 81 12, and
    // not the value 9.
    f.updater.update(&f.block(), UINT16{9}, 4);
    f.updater.update(&f.block(), UINT16{0x85}, 5);
    std::vector<Sent> records;
    for (auto const& s : f.side.bridge.log)
        if (s.kind == SentKind::Tg) records.push_back(s);
    // Type with bit 15, then the parameter with the preset-change bit (0x4000 + 0x85: 01 05).
    expectLog(records, {tg(0xF0000640, {0, 4, 0, 0, 0, 0, 0x81, 0x12}),
                        tg(0xF0000640, {0, 4, 0, 0, 0, 0, 0x81, 0x05})});
    EXPECT_EQ(f.updater.currentUnit(), 4);
}

TEST(MultiAdInsAParam16ConvertUpdater, TypeCarriesBit15EvenDuringABulk) {
    AdInsFixture f;
    f.side.units().use(1, MultiAdInsParam16ConvertUpdater::AudioInputPart);
    // The bulk status must not change the type record. It equals the one sent outside a bulk
    // except for the unit in the second byte, here 1.
    ActionStateScope bulk(f.side.action, ActionStatus_Execut_SendTgiBulk);
    f.updater.update(&f.block(), UINT16{9}, 4);
    ASSERT_FALSE(f.side.bridge.log.empty());
    expectLog({f.side.bridge.log[0]}, {tg(0xF0000640, {0, 1, 0, 0, 0, 0, 0x81, 0x12})});
}

TEST(MultiAdInsAParam16ConvertUpdater, BypassedTypeAndNoUnit) {
    AdInsFixture f;
    f.side.units().use(0, MultiAdInsParam16ConvertUpdater::AudioInputPart);
    // The bypass replaces type 0x0112 by 0, and bit 15 remains, which gives 80 00. The record
    // still goes to the audio input's unit.
    f.side.bypass(convert::EfBypass_Insertion, 1);
    f.updater.update(&f.block(), UINT16{9}, 4);
    ASSERT_FALSE(f.side.bridge.log.empty());
    expectLog({f.side.bridge.log[0]}, {tg(0xF0000640, {0, 0, 0, 0, 0, 0, 0x80, 0x00})});

    AdInsFixture g;
    // This fixture has all units free, so the audio input holds none and there is nowhere to send
    // a record.
    g.updater.update(&g.block(), UINT16{9}, 4);
    for (auto const& s : g.side.bridge.log)
        EXPECT_NE(s.kind, SentKind::Tg);
}

TEST(MultiAdInsBParam16ConvertUpdater, UsesTheBTable) {
    MultiSide side;
    side.releaseAllUnits();
    side.units().use(6, MultiAdInsParam16ConvertUpdater::AudioInputPart);
    AdInsBSpec spec;
    MultiAdInsBParam16ConvertUpdater updater{spec,        &side.assistant,          &side.tg,
                                             &side.sysEx, &side.additional().multi, side.core.insUnitTool()};
    // Compares addresses, so a table with the same contents under another name would not do.
    EXPECT_EQ(updater.getTgTable(), &tgiEffectInsertionBParam16Table);
    auto& block = side.multi().insertion.blocks[1].param16;
    updater.update(&block, UINT16{3}, 7);
    ASSERT_FALSE(side.bridge.log.empty());
    EXPECT_EQ(side.bridge.log[0].word, 0xF0000640u);
    // The second byte is the unit held by the audio input. The type was not set here, so the data
    // bytes are left unchecked.
    EXPECT_EQ(side.bridge.log[0].bytes[1], 6);
}

// ---------------------------------------------------------------------------
// Command options and the other blocks

TEST(MultiAudioInputPartParam8ConvertUpdater, CommandOptionIsTheAudioInputPart) {
    MultiSide side;
    AudioPartSpec spec;
    MultiAudioInputPartParam8ConvertUpdater updater{
        spec, &side.assistant, &side.tg, &side.sysEx, &side.additional().multi, side.core.insUnitTool()};
    auto& block = side.multi().audioInputParts[1].param8;
    Attached a(block, updater);
    MultiSide::put(block, 1, 90);
    // The same part number appears in two forms: 1 in the low bits of the command 0xF0000301, and
    // 0x41 as the middle address byte of the parameter change.
    expectLog(side.bridge.log,
              {tg(0xF0000301, rec8(90)), common({0xF0, 0x43, 0x10, 0x7F, 0x03, 0x39, 0x41, 0x01, 90, 0xF7})});
    EXPECT_EQ(side.multiEditFlag(), 1);
    // The updater's own buffer is empty again after sending, so this record cannot go out a second
    // time with the next change.
    EXPECT_EQ(updater.getOwnTgBuffer().recordCount(), 0u);
}

TEST(MultiPartEqParam8ConvertUpdater, CommandOptionIsThePartHoldingTheEq) {
    MultiSide side;
    PartEqSpec spec;
    spec.initAssistant(&side.assistant);
    MultiPartEqParam8ConvertUpdater updater{spec,
                                            &side.assistant,
                                            &side.tg,
                                            &side.sysEx,
                                            &side.additional().multi,
                                            &side.additional().voice.parts[0],
                                            &side.multi().common,
                                            182,
                                            241,
                                            255};
    // The EQ block lies inside part 12. The command must take its number from there, although the
    // updater was given the additional data of voice part 0.
    auto& block = side.multi().parts[12].eq.param8;
    Attached a(block, updater);
    MultiSide::put(block, 1, 70);
    ASSERT_FALSE(side.bridge.log.empty());
    expectLog({side.bridge.log[0]}, {tg(PartCommand | 12, rec8(70))});
    // The second of the three limits given to the constructor is the one for the middle frequency.
    // Swapping them there would show here.
    EXPECT_EQ(updater.midFrequencyMax(), 241);
}

TEST(MultiPartVoiceConvertUpdater, SendsTheChangeButNeverARecord) {
    MultiSide side;
    PartVoiceSpec spec;
    spec.initAssistant(&side.assistant);
    MultiPartVoiceConvertUpdater updater{spec, &side.assistant, &side.tg, &side.sysEx,
                                         &side.additional().multi};
    auto& block = side.multi().parts[3].voice;
    Attached a(block, updater);
    MultiSide::put(block, 2, 10);
    // Index 2 goes out under address 0x03. The single entry shows that no record accompanies it.
    expectLog(side.bridge.log, {common(partChange(3, 0x03, {10}))});
    EXPECT_EQ(side.multiEditFlag(), 1);
    side.bridge.log.clear();
    ActionStateScope bulk(side.action, ActionStatus_Execut_SendTgiBulk);
    // A bulk holds back the parameter change, and this updater has no record to send, so nothing
    // is left to log.
    MultiSide::put(block, 2, 11);
    EXPECT_TRUE(side.bridge.log.empty());
}

TEST(MultiCommonNameConvertUpdater, NameMarksTheMultiEdited) {
    MultiSide side;
    MultiNameSpec spec;
    MultiCommonNameConvertUpdater updater{spec, &side.assistant, &side.sysEx, &side.additional().multi};
    updater.update(&side.multi().common.name, "Pad", 0);
    // The name given has three characters, yet 20 messages go out, so a shorter name also
    // overwrites what an earlier, longer one left behind.
    EXPECT_EQ(side.bridge.messages().size(), 20u);
    EXPECT_EQ(side.multiEditFlag(), 1);
}

// ---------------------------------------------------------------------------
// Edit flags: the multi's, or part 0's voice for what voice mode edits too

TEST(MultiConvertEditFlags, MultiOrVoicePartZeroByState) {
    struct Row {
        char const* what;
        bool voiceTooInVoiceState;
        std::function<void(MultiSide&)> change;
    };
    // In each of these functions the spec and the updater live for one direct call only. Nothing
    // is subscribed, so nothing needs to be taken off a block afterwards.
    auto reverb8 = [](MultiSide& side) {
        Reverb8Spec spec;
        spec.initAssistant(&side.assistant);
        EffectReverbParam8ConvertUpdater u{
            spec,        &side.assistant,          &side.tg,
            &side.sysEx, &side.additional().multi, &side.additional().voice.parts[0]};
        u.update(&side.multi().reverb.param8, UINT8{3}, 0);
    };
    auto chorus16 = [](MultiSide& side) {
        Chorus16Spec spec;
        spec.initAssistant(&side.assistant);
        EffectChorusParam16ConvertUpdater u{
            spec,        &side.assistant,          &side.tg,
            &side.sysEx, &side.additional().multi, &side.additional().voice.parts[0]};
        u.update(&side.multi().chorus.param16, UINT16{3}, 6);
    };
    auto masterEq = [](MultiSide& side) {
        MasterEqSpec spec;
        MasterEqParam8ConvertUpdater u{spec, &side.assistant, &side.tg, &side.sysEx,
                                       &side.additional().multi};
        u.update(&side.multi().masterEq.param8, UINT8{3}, 0);
    };
    auto part8 = [](MultiSide& side) {
        Part8Spec spec;
        MultiPartParam8ConvertUpdater u{spec,
                                        &side.assistant,
                                        &side.tg,
                                        &side.sysEx,
                                        &side.additional().multi,
                                        side.core.insUnitTool(),
                                        &side.multi().common};
        u.update(&side.multi().parts[0].param8, UINT8{3}, 11);
    };
    std::vector<Row> const rows = {{"reverb 8", true, reverb8},
                                   {"chorus 16", true, chorus16},
                                   {"master EQ", false, masterEq},
                                   {"part", false, part8}};
    for (Row const& row : rows) {
        for (UINT32 mode : {Multi, Voice}) {
            SCOPED_TRACE(std::string(row.what) + (mode == Voice ? " voice" : " multi"));
            // A new side for each row and state, so a flag raised by one change cannot satisfy the
            // check for the next.
            MultiSide side(mode);
            row.change(side);
            // In voice state the reverb and chorus mark part 0's voice, while the master EQ and
            // the part parameters mark nothing. In multi state all four mark the multi, and the
            // voice's flag stays down.
            bool const voiceFlag = mode == Voice && row.voiceTooInVoiceState;
            EXPECT_EQ(side.multiEditFlag(), mode == Multi ? 1 : 0);
            EXPECT_EQ(side.voicePart0EditFlag(), voiceFlag ? 1 : 0);
        }
    }
}

TEST(MultiConvertEditFlags, NotWhileDerivedOrReflected) {
    MultiSide side;
    MasterEqSpec spec;
    MasterEqParam8ConvertUpdater u{spec, &side.assistant, &side.tg, &side.sysEx, &side.additional().multi};
    {
        // The two conditions are set in separate scopes, so each has to keep the flag down by
        // itself.
        GroupIdScope derived(side.group, GroupId_Derived);
        u.update(&side.multi().masterEq.param8, UINT8{3}, 0);
    }
    {
        ActionStateScope reflect(side.action, ActionStatus_Execut_ReflectMulti);
        u.update(&side.multi().masterEq.param8, UINT8{3}, 0);
    }
    EXPECT_EQ(side.multiEditFlag(), 0);
    // Both changes still gave their records.
    EXPECT_EQ(side.bridge.log.size(), 2u);
}

} // namespace multi_convert_test
