// A part's settings on a voice change: what is announced (handed to the block's
// first updater, not stored) and what is set, in which state, and the controller
// reset change-over.
#include "JobsTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace CMA_tollan;
using namespace cma_jobs_test;

namespace {

using Pairs = std::vector<std::pair<UINT32, UINT8>>;

// The tests attach a recorder as first updater to a block. An announced value shows up in the
// recorder while the block keeps its bytes, and a set value changes the block. Comparing snapshots
// tells the two apart.
class JobsPartParams : public JobToolsFixture {
protected:
    // Distinct values in the voice of a part, so that each copied value shows
    // where it came from.
    void distinctVoice(UINT32 part) {
        auto& v = voiceCommon(part);
        write(v, 6, 70);   // Note Shift
        // Indices 7 to 12 hold 71 to 76. They land in part indices 43 to 48, so a copy that is off
        // by one shows up as a wrong number.
        write(v, 7, 71);   // AEG Attack
        write(v, 8, 72);
        write(v, 9, 73);
        write(v, 10, 74);
        write(v, 11, 75);
        write(v, 12, 76);
        write(v, 13, 77);
        write(v, 14, 78);
        write(v, 15, 79);  // Cutoff
        write(v, 16, 80);  // Resonance
        write(v, 17, 11);  // Assignable Knob 1 Value
        write(v, 18, 12);
        write(v, 25, 0);   // Mono/Poly: mono
        write(v, 28, 66);  // Pitch bend upper
        write(v, 29, 60);
        write(v, 30, 0);   // Portamento Mode
        write(v, 31, 1);   // Portamento Switch
        write(v, 32, 99);  // Portamento Time
        write(v, 35, 33);  // Reverb Send
        write(v, 36, 44);  // Chorus Send
    }
    // This status is what lets storeTgBulkVoice send anything. Without it the whole call does
    // nothing, which one test below checks.
    void bulkOpen() { actionState.on(ActionStatus_Execut_SendTgiBulk); }
};

// ---- the voice state: announce the voice's defaults ----------------------------------------------

TEST_F(JobsPartParams, ANormalVoiceInTheVoiceStateAnnouncesThePartDefaults) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    distinctVoice(5);
    Bytes before = snapshot(partBlock(5));
    // Attached after the voice is filled, so the writes of the setup are not in the record.
    FirstUpdater part(partBlock(5), groupId, actionState);
    FirstUpdater common(voiceCommon(5), groupId, actionState);
    bulkOpen();
    tools.storeTgBulkVoice(5, UINT8{0}, true);
    // The order is checked as well as the values. Index 1 carries the part number. Bend range (66,
    // 60), sends (33, 44) and portamento (1, 99, 0) come from the voice at 28, 29, 35, 36, 31, 32
    // and 30.
    EXPECT_EQ(part.recorder.pairs(), (Pairs{{1, 5},   {2, 0},   {3, 1},   {4, 127}, {5, 0},   {6, 127},
                                            {7, 66},  {8, 60},  {9, 64},  {10, 64}, {11, 127}, {13, 128},
                                            {14, 33}, {15, 44}, {16, 127}, {20, 1}, {21, 99}, {22, 0},
                                            {23, 0},  {42, 1},  {49, 64}}));
    // The values were announced but not stored, so the part keeps its own settings in the voice
    // state.
    EXPECT_EQ(snapshot(partBlock(5)), before);
    // The knob values follow, with the physical-controller status on meanwhile.
    EXPECT_EQ(common.recorder.pairs(), (Pairs{{17, 11}, {18, 12}}));
    for (auto const& c : common.recorder.calls) EXPECT_TRUE(c.asgnValFromPC);
    // The status has to be off again afterwards, or later knob changes would also look as if they
    // came from the physical controllers.
    EXPECT_FALSE(actionState.check(ActionStatus_Execut_AsgnValFromPC));
    // The store record went to the instrument.
    EXPECT_FALSE(bridge.tg.empty());
}

TEST_F(JobsPartParams, ADrumVoiceInTheVoiceStateAnnouncesTheDrumDefaults) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    distinctVoice(9);
    FirstUpdater part(partBlock(9), groupId, actionState);
    bulkOpen();
    tools.storeTgBulkVoice(9, UINT8{1}, false);
    // Compared with the normal voice, the part mode is 1, index 17 is added, and portamento is
    // announced as 0 and 64 although the voice holds 1 and 99. Bend range and sends still come
    // from the voice.
    EXPECT_EQ(part.recorder.pairs(), (Pairs{{1, 9},   {2, 1},   {3, 1},    {4, 127}, {5, 0},  {6, 127},
                                            {7, 66},  {8, 60},  {9, 64},   {10, 64}, {11, 127}, {13, 128},
                                            {14, 33}, {15, 44}, {16, 127}, {17, 64}, {20, 0}, {21, 64},
                                            {22, 0},  {23, 127}, {42, 1},  {49, 64}}));
}

TEST_F(JobsPartParams, AnotherVoiceTypeInTheVoiceStateOnlyReannouncesTheKnobs) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    distinctVoice(2);
    Bytes part2 = snapshot(partBlock(2));
    Bytes common2 = snapshot(voiceCommon(2));
    FirstUpdater part(partBlock(2), groupId, actionState);
    FirstUpdater common(voiceCommon(2), groupId, actionState);
    bulkOpen();
    // Type 2 is neither normal nor drum, so it has no table of part defaults. The knob values are
    // still announced.
    tools.storeTgBulkVoice(2, UINT8{2}, true);
    EXPECT_TRUE(part.recorder.calls.empty());
    EXPECT_EQ(common.recorder.pairs(), (Pairs{{17, 11}, {18, 12}}));
    EXPECT_EQ(snapshot(partBlock(2)), part2);
    EXPECT_EQ(snapshot(voiceCommon(2)), common2);
}

TEST_F(JobsPartParams, NothingHappensWhenTheSendToolsStoreNothing) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    FirstUpdater part(partBlock(0), groupId, actionState);
    FirstUpdater common(voiceCommon(0), groupId, actionState);
    // The knob values are skipped too, so the whole follow-up depends on the store having taken
    // place.
    tools.storeTgBulkVoice(0, UINT8{0}, true); // no tone-generator bulk open
    EXPECT_TRUE(part.recorder.calls.empty());
    EXPECT_TRUE(common.recorder.calls.empty());
    EXPECT_TRUE(bridge.tg.empty());
}

TEST_F(JobsPartParams, TheTwoArgumentFormReadsTheVoiceTypeAndStopsAtThePartCount) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    distinctVoice(4);
    // The form without a type argument reads it from the voice itself, so the type is set before
    // the call.
    voice(4).common.type.set(1);
    FirstUpdater part(partBlock(4), groupId, actionState);
    bulkOpen();
    tools.storeTgBulkVoice(4, true);
    // Fatal, because the next two lines access the second recorded call.
    ASSERT_GE(part.recorder.calls.size(), 2u);
    EXPECT_EQ(part.recorder.calls[1].index, 2u);
    EXPECT_EQ(part.recorder.calls[1].value, 1); // the drum table's part mode
    std::size_t sent = bridge.tg.size();
    // Valid parts are 0 to 15. Part 16 is turned away before anything is sent.
    tools.storeTgBulkVoice(16, true);
    EXPECT_EQ(bridge.tg.size(), sent);
}

// ---- the multi state ------------------------------------------------------------------------------

TEST_F(JobsPartParams, WhileAMultiIsReflectedANormalVoiceIsAnnouncedNotSet) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    distinctVoice(3);
    // Mode 1 and sends 21 and 22 differ from the voice's 0, 33 and 44. That shows which side each
    // announced value comes from.
    write(partBlock(3), 2, 1);
    write(partBlock(3), 14, 21);
    write(partBlock(3), 15, 22);
    Bytes part3 = snapshot(partBlock(3));
    Bytes common3 = snapshot(voiceCommon(3));
    FirstUpdater part(partBlock(3), groupId, actionState);
    FirstUpdater common(voiceCommon(3), groupId, actionState);
    FirstUpdater multiCommon(multi().common.param8, groupId, actionState);
    // This status marks that a multi is being reflected. The multi's part settings then take
    // precedence, and the voice must not overwrite them.
    tools.changeStatusReflectMultiExecut(true);
    bulkOpen();
    tools.storeTgBulkVoice(3, UINT8{0}, true);
    // The part announces its own current values and takes nothing from the voice.
    EXPECT_EQ(part.recorder.pairs(), (Pairs{{2, part3[2]},
                                            {20, part3[20]},
                                            {21, part3[21]},
                                            {22, part3[22]},
                                            {7, part3[7]},
                                            {8, part3[8]}}));
    // The part also overrides the voice: voice index 25 gets the part mode from 2, 36 the chorus
    // send from 15 and 35 the reverb send from 14. The voice keeps its stored bytes.
    EXPECT_EQ(common.recorder.pairs(), (Pairs{{25, 1}, {36, 22}, {35, 21}}));
    // The bulk status is switched off around these announcements and is on again afterwards, as
    // the next check shows.
    for (auto const& c : common.recorder.calls) EXPECT_FALSE(c.sendTgiBulk);
    EXPECT_TRUE(actionState.check(ActionStatus_Execut_SendTgiBulk));
    EXPECT_EQ(snapshot(partBlock(3)), part3);
    EXPECT_EQ(snapshot(voiceCommon(3)), common3);
    // The multi's own knob values at 26 and 27 are announced, in place of the voice's 17 and 18 in
    // the voice state.
    EXPECT_EQ(multiCommon.recorder.pairs(), (Pairs{{26, read(multi().common.param8, 26)},
                                                   {27, read(multi().common.param8, 27)}}));
}

TEST_F(JobsPartParams, WhileAMultiIsReflectedADrumVoiceAnnouncesBendRangeAndSends) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    write(partBlock(6), 14, 31);
    write(partBlock(6), 15, 32);
    Bytes part6 = snapshot(partBlock(6));
    FirstUpdater part(partBlock(6), groupId, actionState);
    FirstUpdater common(voiceCommon(6), groupId, actionState);
    tools.changeStatusReflectMultiExecut(true);
    bulkOpen();
    tools.storeTgBulkVoice(6, UINT8{1}, true);
    EXPECT_EQ(part.recorder.pairs(), (Pairs{{7, part6[7]}, {8, part6[8]}}));
    // The sends go out as reverb, then chorus, the opposite order to the normal voice above. No
    // part mode or portamento is announced for a drum voice.
    EXPECT_EQ(common.recorder.pairs(), (Pairs{{35, 31}, {36, 32}}));
    EXPECT_EQ(snapshot(partBlock(6)), part6);
}

TEST_F(JobsPartParams, WithoutParamWithVoiceOnlyModeAndPortamentoAreCopied) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    distinctVoice(1);
    Bytes before = snapshot(partBlock(1));
    // Indices 18 and 19 decide how much is copied, so the test first makes sure that both are off.
    ASSERT_EQ(before[18], 0);
    ASSERT_EQ(before[19], 0);
    tools.copyPartParamWithNormalVoiceChange(1);
    Bytes after = snapshot(partBlock(1));
    Bytes expected = before;
    // Mode comes from voice index 25, portamento from 31, 32 and 30. The comparison of the whole
    // block then proves that no other byte was touched.
    expected[2] = 0;
    expected[20] = 1;
    expected[21] = 99;
    expected[22] = 0;
    EXPECT_EQ(after, expected);
}

TEST_F(JobsPartParams, WithParamWithVoiceTheNormalVoiceIsCopiedWhole) {
    distinctVoice(1);
    // Turning on index 18 extends the copy to bend range, envelope, filter and note shift.
    write(partBlock(1), 18, 1);
    Bytes before = snapshot(partBlock(1));
    tools.copyPartParamWithNormalVoiceChange(1);
    Bytes expected = before;
    expected[2] = 0;
    expected[20] = 1;
    expected[21] = 99;
    expected[22] = 0;
    expected[7] = 66;
    expected[8] = 60;
    for (UINT32 i = 0; i < 6; ++i) expected[43 + i] = static_cast<UINT8>(71 + i); // 43-48 from 7-12
    // 64 is not among the values written by distinctVoice. Index 49 gets a fixed value, and the
    // copy from the voice goes on with 13 into 50.
    expected[49] = 64;
    expected[50] = 77;
    expected[51] = 78;
    expected[52] = 79;
    expected[53] = 80;
    expected[17] = 70;
    EXPECT_EQ(snapshot(partBlock(1)), expected);
}

TEST_F(JobsPartParams, AProgramChangeOfAnArpeggioVoiceForcesTheFullCopy) {
    distinctVoice(7);
    // Index 18 stays off, so the full copy below can be caused only by index 19 together with the
    // group.
    write(partBlock(7), 19, 1); // Voice with ARP
    Bytes before = snapshot(partBlock(7));
    {
        // The object sets the current group for as long as it lives. The inner braces end it
        // before the second copy, which must run under the old group.
        OutputMidiSuspension programChange(tools, GroupId_ProgramChange);
        tools.copyPartParamWithNormalVoiceChange(7);
    }
    Bytes full = snapshot(partBlock(7));
    EXPECT_EQ(full[43], 71);
    EXPECT_EQ(full[53], 80);
    EXPECT_EQ(full[17], 70);

    // Under any other group the same part copies mode and portamento only.
    for (UINT32 i = 0; i < before.size(); ++i) write(partBlock(7), i, before[i]);
    // The old bytes were written back first. Otherwise the values of the full copy would still be
    // in the part and hide the difference.
    tools.copyPartParamWithNormalVoiceChange(7);
    Bytes partial = snapshot(partBlock(7));
    EXPECT_EQ(partial[43], before[43]);
    EXPECT_EQ(partial[53], before[53]);
    EXPECT_EQ(partial[21], 99);
}

TEST_F(JobsPartParams, ADrumVoiceCopyTakesTheBlockInitialsForEnvelopeAndShift) {
    distinctVoice(8);
    write(partBlock(8), 18, 1);
    // 90 is put in beforehand so that a byte the copy leaves alone can be told from one it sets
    // back to its initial value.
    for (UINT32 i : {17u, 45u, 46u, 47u, 48u, 49u, 50u, 51u}) write(partBlock(8), i, 90);
    tools.copyPartParamWithDrumVoiceChange(8);
    Bytes after = snapshot(partBlock(8));
    for (UINT32 i : {17u, 45u, 46u, 47u, 48u, 49u, 50u, 51u})
        EXPECT_EQ(after[i], partBlock(8)[i].initial()) << i;
    // For a drum voice just 43, 44, 52 and 53 of the envelope and filter range come from the
    // voice, from indices 7, 8, 15 and 16.
    EXPECT_EQ(after[43], 71);
    EXPECT_EQ(after[44], 72);
    EXPECT_EQ(after[52], 79);
    EXPECT_EQ(after[53], 80);
    EXPECT_EQ(after[7], 66);
    EXPECT_EQ(after[8], 60);
}

TEST_F(JobsPartParams, TheToneGeneratorBulkStatusIsRestoredAfterACopy) {
    write(partBlock(0), 14, 51);
    write(partBlock(0), 15, 52);
    FirstUpdater common(voiceCommon(0), groupId, actionState);
    bulkOpen();
    tools.copyPartParamWithNormalVoiceChange(0);
    EXPECT_TRUE(actionState.check(ActionStatus_Execut_SendTgiBulk));
    // The copy also hands the part's sends to the voice, chorus before reverb, and the bulk status
    // is off while it does so.
    ASSERT_EQ(common.recorder.pairs(), (Pairs{{36, 52}, {35, 51}}));
    for (auto const& c : common.recorder.calls) EXPECT_FALSE(c.sendTgiBulk);

    // The second half starts with the status off. It must stay off, so the copy puts back what it
    // found and doesn't simply switch the status on.
    actionState.off(ActionStatus_Execut_SendTgiBulk);
    tools.copyPartParamWithNormalVoiceChange(0);
    EXPECT_FALSE(actionState.check(ActionStatus_Execut_SendTgiBulk));
}

TEST_F(JobsPartParams, AMultiStateVoiceChangeWithoutReflectCopiesAndReannouncesTheMultiKnobs) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    distinctVoice(10);
    write(multi().common.param8, 26, 40);
    write(multi().common.param8, 27, 41);
    FirstUpdater multiCommon(multi().common.param8, groupId, actionState);
    bulkOpen();
    tools.storeTgBulkVoice(10, UINT8{0}, true);
    // Without the reflect status the voice's value is stored in the part, where the tests above
    // saw just an announcement.
    EXPECT_EQ(read(partBlock(10), 21), 99);
    EXPECT_EQ(multiCommon.recorder.pairs(), (Pairs{{26, 40}, {27, 41}}));
    for (auto const& c : multiCommon.recorder.calls) EXPECT_TRUE(c.asgnValFromPC);
}

// ---- a part's voice is stored -------------------------------------------------------------------

TEST_F(JobsPartParams, StoringANormalVoiceTakesThePartSettings) {
    auto& p = partBlock(11);
    UINT8 v = 1;
    // The counter gives every index its own value, from 51 for index 2 up to 67 for index 17. Mode
    // and two of the portamento settings are then replaced by 0 or 1.
    for (UINT32 i : {2u, 20u, 21u, 22u, 7u, 8u, 43u, 44u, 45u, 46u, 47u, 48u, 50u, 51u, 52u, 53u, 17u})
        write(p, i, static_cast<UINT8>(50 + (v++)));
    write(p, 2, 0);
    write(p, 20, 1);
    write(p, 22, 0);
    Bytes part = snapshot(p);
    Bytes before = snapshot(voiceCommon(11));
    tools.copyPartParamWithNormalVoiceStore(11);
    Bytes expected = before;
    // Each row is voice index, then part index. It runs the voice change backwards, for example
    // part 43 to voice 7, but part 49 has no row because no voice byte belongs to it.
    std::pair<UINT32, UINT32> const rows[] = {{25, 2},  {31, 20}, {32, 21}, {30, 22}, {28, 7},  {29, 8},
                                              {7, 43},  {8, 44},  {9, 45},  {10, 46}, {11, 47}, {12, 48},
                                              {13, 50}, {14, 51}, {15, 52}, {16, 53}, {6, 17}};
    for (auto [voiceIndex, partIndex] : rows) expected[voiceIndex] = part[partIndex];
    EXPECT_EQ(snapshot(voiceCommon(11)), expected);
}

TEST_F(JobsPartParams, StoringADrumVoiceTakesFewerSettings) {
    auto& p = partBlock(12);
    for (UINT32 i : {7u, 8u, 43u, 44u, 45u, 46u, 47u, 48u, 50u, 51u, 52u, 53u, 17u}) write(p, i, 70);
    write(p, 21, 5);
    Bytes part = snapshot(p);
    Bytes before = snapshot(voiceCommon(12));
    tools.copyPartParamWithDrumVoiceStore(12);
    Bytes expected = before;
    // Ten of the seventeen rows of the normal voice remain. Note shift and the voice indices 9 to
    // 14 are left out.
    std::pair<UINT32, UINT32> const rows[] = {{25, 2}, {31, 20}, {32, 21}, {30, 22}, {28, 7},
                                              {29, 8}, {7, 43},  {8, 44},  {15, 52}, {16, 53}};
    for (auto [voiceIndex, partIndex] : rows) expected[voiceIndex] = part[partIndex];
    EXPECT_EQ(snapshot(voiceCommon(12)), expected);
    // The comparison above covers these bytes already. Checking them one by one names the index
    // when one was overwritten.
    for (UINT32 i : {6u, 9u, 10u, 11u, 12u, 13u, 14u}) EXPECT_EQ(snapshot(voiceCommon(12))[i], before[i]) << i;
}

// ---- controller reset ---------------------------------------------------------------------------

TEST_F(JobsPartParams, AControllerResetOfOnePartRunsAsDerivedAndLeavesTheGroupsAsTheyWere) {
    auto& asgn = additional().asgnSw.parts;
    // Switched on for all sixteen parts, so that the reset of one part can be told from a reset of
    // its neighbours.
    for (UINT32 p = 0; p < 16; ++p) write(asgn[p].param8, 0, 1);
    FirstUpdater reset(system().system.param8, groupId, actionState);
    UINT8 stored = read(system().system.param8, 2);
    tools.changeoverControllerReset(3, false);
    // The reset ran under the derived group, as the recorded call shows, but the caller's group is
    // back afterwards.
    EXPECT_EQ(tools.currentGroupId(), GroupId_Edit);
    ASSERT_EQ(reset.recorder.calls.size(), 1u);
    EXPECT_EQ(reset.recorder.calls[0].index, 2u);
    // The reset is announced as 1 while the stored setting keeps its value.
    EXPECT_EQ(reset.recorder.calls[0].value, 1);
    EXPECT_EQ(reset.recorder.calls[0].group, GroupId_Derived);
    EXPECT_EQ(read(system().system.param8, 2), stored);
    ASSERT_FALSE(bridge.tg.empty());
    // 0xB3 is a MIDI control change on the channel with index 3, so nothing goes to the channels
    // of other parts.
    for (auto const& tg : bridge.tg) EXPECT_EQ(tg.block[0], 0xB3);
    EXPECT_EQ(read(asgn[3].param8, 0), 0);
    EXPECT_EQ(read(asgn[2].param8, 0), 1);
    EXPECT_EQ(read(asgn[4].param8, 0), 1);
}

TEST_F(JobsPartParams, KeepingTheResetReannouncesTheStoredSetting) {
    write(system().system.param8, 2, 0);
    FirstUpdater reset(system().system.param8, groupId, actionState);
    // With true no reset takes place: the stored value 0 is announced again and no MIDI message
    // goes out.
    tools.changeoverControllerReset(3, true);
    EXPECT_EQ(reset.recorder.pairs(), (Pairs{{2, 0}}));
    EXPECT_TRUE(bridge.tg.empty());
    EXPECT_EQ(tools.currentGroupId(), GroupId_Edit);
    // Cleared so that the check below sees only what the form for all parts announces.
    reset.recorder.calls.clear();
    tools.changeoverControllerReset(true);
    EXPECT_EQ(reset.recorder.pairs(), (Pairs{{2, 0}}));
    EXPECT_TRUE(bridge.tg.empty());
}

TEST_F(JobsPartParams, AControllerResetOfAllPartsResetsSixteenChannelsAndFiveSwitchParts) {
    auto& asgn = additional().asgnSw.parts;
    for (UINT32 p = 0; p < 16; ++p) write(asgn[p].param8, 1, 1);
    FirstUpdater reset(system().system.param8, groupId, actionState);
    tools.changeoverControllerReset(false);
    ASSERT_EQ(reset.recorder.calls.size(), 1u);
    EXPECT_EQ(reset.recorder.calls[0].group, GroupId_Edit); // no suspension of its own
    std::vector<bool> channels(16, false);
    // The low four bits give the channel, the high four must be 0xB0 for a control change. Each
    // message overwrites the entry of its channel, so the last one decides.
    for (auto const& tg : bridge.tg) channels[tg.block[0] & 0x0F] = (tg.block[0] & 0xF0) == 0xB0;
    for (UINT32 c = 0; c < 16; ++c) EXPECT_TRUE(channels[c]) << c;
    // All sixteen channels are reset, but the switches are cleared only for parts 0 to 4. The
    // others keep their 1.
    for (UINT32 p = 0; p < 16; ++p) EXPECT_EQ(read(asgn[p].param8, 1), p < 5 ? 0 : 1) << p;
}

TEST_F(JobsPartParams, ABlockWithoutUpdatersTakesNoAnnounce) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    Bytes before = snapshot(partBlock(13));
    bulkOpen();
    // No recorder is attached here. An announcement with nobody to take it must not fall back to
    // storing the value in the block.
    tools.initPartParameterWithNormalVoiceChange(13);
    tools.changeoverControllerReset(13, true);
    EXPECT_EQ(snapshot(partBlock(13)), before);
}

} // namespace
