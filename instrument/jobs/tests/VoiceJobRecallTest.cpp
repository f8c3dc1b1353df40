// The voice recall, reflect and compare jobs against a real content server: the
// voice type of a number, a reflect of a stored and of a missing voice, what the
// recall applies in which state and in which order, the escape's placeholders, the
// edit flags, the compare modes, and the waveform reflect.
#include "VoiceJobTestSupport.h"

#include "contents/server/WaveformFile.h"
#include "instrument/model/WaveParameterModel.h"

#include <gtest/gtest.h>

namespace {

using namespace CMA_tollan;
using namespace cma_voice_job_test;
using Pos = JobTools::SearchPos;

// Stores a voice marked with one seed, overwrites the live part with another seed, and checks
// which blocks a recall brings back. The comparison uses byte images, so a single differing value
// fails. Edit mode, group and action status are read after the job to see that it put them back.
// Damaged or shortened data is built by escaping a live voice into a buffer and altering the
// bytes. The waveform tests at the end work on the keybank count of the waveform model instead of
// a voice.
constexpr UINT32 Stored = (63u << 16) | (3u << 8) | 9u;  // a user bank voice
// Bank 63/8 is not one of the drum banks, so a reflect of this number has to produce a normal
// voice.
constexpr UINT32 Missing = (63u << 16) | (8u << 8) | 5u; // never stored

class VoiceJobRecall : public VoiceJobFixture {
protected:
    // Stores the marked voice of part 0 as Stored through the store job (voice state).
    void storeMarked(UINT32 seed) {
        // Entering the voice state here lets a test call the helper from any state. Afterwards the
        // live part still equals the stored file, so callers take their reference images right
        // after it.
        voiceState();
        markLive(0, seed);
        // A fatal check in a helper leaves the helper alone; the calling test goes on after a
        // failed store.
        ASSERT_EQ(run<JobVoiceStore>(EvtTyp_StoreOfVoice, {u8(63), u8(3), u8(9)}), 1u);
    }
};

TEST(VoiceJobTrace, TheThreeDrumBanksTraceAsDrumEveryOtherBankAsNormal) {
    struct Row {
        UINT8 msb, lsb, program;
        UINT32 type;
    };
    // The normal rows include close neighbours of the drum banks, 127/1 and 63/33, to show that
    // both bank bytes must match exactly. Bank 63/40 appears with programs 5 and 127 because the
    // program plays no part.
    for (Row r : {Row{127, 0, 0, 1}, Row{63, 32, 5, 1}, Row{63, 40, 5, 1}, Row{63, 40, 127, 1},
                  Row{63, 8, 5, 0}, Row{0, 0, 0, 0}, Row{63, 60, 1, 0}, Row{127, 1, 0, 0}, Row{63, 33, 0, 0}})
        EXPECT_EQ(VoiceRecallBase::traceVoiceType(JobTools::getVoiceContentNumber(r.msb, r.lsb, r.program)),
                  r.type)
            << int(r.msb) << "/" << int(r.lsb) << "/" << int(r.program);
}

TEST_F(VoiceJobRecall, EveryPayloadJobAnswers23WithoutARequestAndChangesNothing) {
    voiceState();
    markLive(0, 4);
    VoiceImages const before = images(0);
    std::vector<std::unique_ptr<JobReceiver>> jobs;
    jobs.push_back(std::make_unique<WaveformReflect>(tools.get(), EvtTyp_ReflectOfWaveform));
    jobs.push_back(std::make_unique<VoiceReflect>(tools.get(), EvtTyp_ReflectOfVoice));
    jobs.push_back(std::make_unique<VoiceReflectAtPreStore>(tools.get(), EvtTyp_ReflectOfVoiceAtPreStore));
    jobs.push_back(std::make_unique<VoiceRecallCompare>(tools.get(), EvtTyp_RecallCompareOfVoice));
    jobs.push_back(
        std::make_unique<VoiceRecallCompareAtPreStore>(tools.get(), EvtTyp_RecallCompareOfVoiceAtPreStore));
    jobs.push_back(std::make_unique<JobVoiceInitNormal>(tools.get(), EvtTyp_JobVoiceInit_Normal));
    jobs.push_back(std::make_unique<JobVoiceInitDrum>(tools.get(), EvtTyp_JobVoiceInit_Drum));
    jobs.push_back(std::make_unique<JobVoiceStore>(tools.get(), EvtTyp_StoreOfVoice));
    jobs.push_back(std::make_unique<JobMixVoiceStore>(tools.get(), EvtTyp_StoreOfMixVoice));
    // The jobs are called through their common base with null for both arguments. The user
    // waveform reload is not in the list, as it runs with an empty request.
    for (auto& job : jobs)
        EXPECT_EQ(job->execEvent(nullptr, nullptr), JobResult_NoRequest) << job->eventType();
    EXPECT_EQ(images(0), before);
    // Marking leaves the edit mode at 1, and a job that stops at the missing request must not
    // clear it.
    EXPECT_EQ(mode(0), 1);
    EXPECT_EQ(progress(), 0);
}

TEST_F(VoiceJobRecall, AStoredVoiceReflectsBackToIdenticalMemoryImages) {
    storeMarked(7);
    VoiceImages const stored = images(0);
    // Something else in the part meanwhile.
    markLive(0, 21);
    // The part has to differ from the stored voice first, or the equality after the reflect would
    // prove nothing.
    ASSERT_NE(images(0), stored);
    ASSERT_EQ(mode(0), 1);
    EXPECT_EQ(run<VoiceReflect>(EvtTyp_ReflectOfVoice, {u32(Stored), u32(0), u8(1)}), 1u);
    EXPECT_EQ(images(0), stored);
    EXPECT_EQ(mode(0), 0); // a recalled voice is unedited
    // The bulk status is on while the blocks are applied, so this shows that it is taken back at
    // the end.
    EXPECT_FALSE(actionState.check(ActionStatus_Execut_ReflectVoice | ActionStatus_Execut_SendTgiBulk));
    EXPECT_EQ(groupId.current(), GroupId_Edit);
}

TEST_F(VoiceJobRecall, AReflectAtPreStoreLeavesTheEditFlagWhereTheReflectClearsIt) {
    storeMarked(7);
    markLive(0, 21);
    ASSERT_EQ(mode(0), 1);
    // This request carries the number as three bytes, 63, 3 and 9, where the plain reflect takes
    // them packed in one word. Both name the same voice, 0x3F0309.
    EXPECT_EQ(run<VoiceReflectAtPreStore>(EvtTyp_ReflectOfVoiceAtPreStore, {u8(63), u8(3), u8(9), u32(0)}),
              1u);
    VoiceImages const recalled = images(0);
    EXPECT_EQ(mode(0), 1);
    // The other voice is marked again, so that the second reflect starts from the same memory and
    // the same edit mode of 1 as the first.
    markLive(0, 21);
    EXPECT_EQ(run<VoiceReflect>(EvtTyp_ReflectOfVoice, {u32(Stored), u32(0), u8(0)}), 1u);
    EXPECT_EQ(images(0), recalled);
    EXPECT_EQ(mode(0), 0);
}

TEST_F(VoiceJobRecall, AMissingVoiceIsInitialisedOfItsBanksTypeAndAnswersOne) {
    struct Row {
        UINT32 number;
        UINT8 type;
    };
    voiceState();
    for (Row row : {Row{Missing, 0}, Row{(63u << 16) | (32u << 8) | 3u, 1}}) {
        markLive(2, 9);
        VoiceReflect job(tools.get(), EvtTyp_ReflectOfVoice);
        // The file step reports the missing content, while the whole job below answers 1 because
        // it falls back to an initialise.
        EXPECT_EQ(job.reflectVoiceFile(row.number, 2), JobResult_NoContent);
        EXPECT_EQ(run<VoiceReflect>(EvtTyp_ReflectOfVoice, {u32(row.number), u32(2), u8(1)}), 1u);
        // The same as a fresh voice of that type.
        Temporary fresh(tools->createTemporaryModel());
        tools->initTemporaryVoiceModel(fresh.get(), 2, row.type == 0);
        // A drum voice's initialise leaves the common values it does not use alone.
        if (row.type == 0) {
            EXPECT_EQ(vmdImage(voice(2).common), vmdImage(fresh->voice(2)->common));
        }
        // Starts at 9, which is neither type, so a read that delivers nothing cannot pass for a
        // normal or a drum voice.
        UINT8 type = 9;
        voice(2).common.type.get(type, false);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(vmdImage(voice(2).common.name), vmdImage(fresh->voice(2)->common.name)) << row.number;
        UINT32 const elements = vmdRead<UINT8>(voice(2).common.param8, NumberOfElement);
        // With a count of 0 the loop would compare nothing and still pass.
        ASSERT_GT(elements, 0u);
        for (UINT32 e = 0; e < elements; ++e)
            EXPECT_EQ(vmdImage(voice(2).elements[e]), vmdImage(fresh->voice(2)->elements[e])) << e;
        EXPECT_EQ(mode(2), 0);
    }
}

TEST_F(VoiceJobRecall, TheRecallAppliesItsBlocksInOrderWithTheBulkStatusOn) {
    storeMarked(7);
    markLive(0, 21);
    VmdLog log;
    // Evaluated at each watched call, so every log entry carries the bulk status of its own moment
    // instead of the state after the job.
    auto probe = [&] { return actionState.check(ActionStatus_Execut_SendTgiBulk); };
    {
        VmdWatch<UINT8> common(voice(0).common.param8, log, "common", probe);
        VmdWatch<UINT16> insertion(voice(0).insertion.param16, log, "insertion", probe);
        VmdWatch<UINT8> element0(voice(0).elements[0].param8, log, "element0", probe);
        VmdWatch<UINT8> element7(voice(0).elements[7].param8, log, "element7", probe);
        VmdWatch<UINT16> reverb(multi().reverb.param16, log, "reverb", probe);
        VmdWatch<UINT16> chorus(multi().chorus.param16, log, "chorus", probe);
        VmdWatch<UINT8> eq(multi().parts[0].eq.param8, log, "eq", probe);
        VmdWatch<UINT8> arpCommon(arpeggio().common.param8, log, "arpCommon", probe);
        VmdWatch<UINT8> arpPart(arpeggio().parts[0].param8, log, "arpPart", probe);
        VmdWatch<UINT8> audition(voice(0).audition.param8, log, "audition", probe);
        ASSERT_EQ(run<VoiceReflect>(EvtTyp_ReflectOfVoice, {u32(Stored), u32(0), u8(0)}), 1u);
    }
    std::vector<std::string> order;
    // Runs of calls from one block shrink to a single name: common, common, insertion becomes
    // common, insertion. A block that was visited again later would appear twice and break the
    // comparison.
    for (auto const& c : log) {
        if (order.empty() || order.back() != c.block) order.push_back(c.block);
    }
    // Each block arrives whole, once, in the recall's order.
    EXPECT_EQ(order, (std::vector<std::string>{"common", "insertion", "element0", "element7", "reverb",
                                               "chorus", "eq", "arpCommon", "arpPart", "audition"}));
    for (auto const& c : log)
        EXPECT_TRUE(c.probe) << c.block;
}

// In the multi state the stored voice brings neither the multi's effects nor the
// part EQ; its arpeggio part only when the part takes it with the voice.
TEST_F(VoiceJobRecall, InTheMultiStateOnlyParamWithVoiceLetsTheArpeggioPartIn) {
    storeMarked(7);
    Bytes const storedArpPart = vmdImage(arpeggio().parts[0]);
    VoiceImages const storedImages = images(0);
    for (UINT8 withVoice : {0, 1}) {
        // The second pass begins in the multi state left by the first, so the voice state is
        // entered again before the marking.
        voiceState();
        markLive(0, 21);
        multiState();
        multi().parts[0].param8.set(withVoice, 18, false);
        // The references are taken after the switch to the multi state, so an effect of the switch
        // itself is not counted as one of the recall.
        Bytes const reverb = vmdImage(multi().reverb);
        Bytes const chorus = vmdImage(multi().chorus);
        Bytes const eq = vmdImage(multi().parts[0].eq);
        Bytes const arpCommon = vmdImage(arpeggio().common);
        Bytes const arpPart = vmdImage(arpeggio().parts[0]);
        ASSERT_NE(arpPart, storedArpPart);
        ASSERT_EQ(run<VoiceReflect>(EvtTyp_ReflectOfVoice, {u32(Stored), u32(0), u8(0)}), 1u);
        // The voice's own common block is recalled in both passes; the flag concerns the arpeggio
        // part.
        EXPECT_EQ(vmdImage(voice(0).common), storedImages.images[0]);
        EXPECT_EQ(vmdImage(multi().reverb), reverb);
        EXPECT_EQ(vmdImage(multi().chorus), chorus);
        EXPECT_EQ(vmdImage(multi().parts[0].eq), eq);
        EXPECT_EQ(vmdImage(arpeggio().common), arpCommon);
        // With the flag at 0 the part keeps its marked arpeggio, with 1 it receives the stored
        // one.
        EXPECT_EQ(vmdImage(arpeggio().parts[0]), withVoice ? storedArpPart : arpPart) << int(withVoice);
    }
}

TEST_F(VoiceJobRecall, DataWithoutAnAuditionBlockInitialisesTheAuditionFromTheType) {
    voiceState();
    markLive(1, 5);
    auto buffer = vmdBuffer();
    VoiceRecallBase job(tools.get(), EvtTyp_ReflectOfVoice);
    ASSERT_EQ(job.escapeVoiceData(buffer.get(), 1), 1u);
    Bytes all = vmdBytes(*buffer);
    Bytes const audition = vmdBlock(voice(1).audition);
    ASSERT_GT(all.size(), audition.size());
    // The audition block must be the last one in the data. That is what allows the shortening
    // below to remove it whole and leave the other blocks intact.
    ASSERT_TRUE(std::equal(audition.begin(), audition.end(), all.end() - audition.size()));
    all.resize(all.size() - audition.size());
    Bytes const marked = vmdImage(voice(1).audition);
    Temporary fresh(tools->createTemporaryModel());
    tools->initTemporaryVoiceModel(fresh.get(), 1, true);
    // The reference audition is initialised explicitly, in a model already set up as a normal
    // voice like the marked one.
    fresh->voice(1)->audition.initialize(0, false);
    ASSERT_NE(marked, vmdImage(fresh->voice(1)->audition));
    auto data = vmdData(all);
    EXPECT_EQ(job.recallVoiceData(data.get(), 1), 1u);
    EXPECT_EQ(vmdImage(voice(1).audition), vmdImage(fresh->voice(1)->audition));
}

TEST_F(VoiceJobRecall, DataCutShortOrWithTooManyElementsIsRefusedWithoutReadingPastIt) {
    voiceState();
    markLive(1, 5);
    auto buffer = vmdBuffer();
    VoiceRecallBase job(tools.get(), EvtTyp_ReflectOfVoice);
    ASSERT_EQ(job.escapeVoiceData(buffer.get(), 1), 1u);
    Bytes const whole = vmdBytes(*buffer);
    // Half of the data ends before the blocks are complete, and the recall must report that
    // instead of answering 1.
    Bytes cut(whole.begin(), whole.begin() + whole.size() / 2);
    auto shortData = vmdData(cut);
    EXPECT_EQ(job.recallVoiceData(shortData.get(), 1), contentdata::Read_CutShort);
    // Element count word above what a voice holds.
    ASSERT_EQ(tools->voiceSearchHead(buffer.get(), Pos::SearchPos_Element, 0), 1u);
    // The element count is the word just before the first element block. If that block starts at
    // index 500, tell gives 528 and the count is at 496.
    UINT32 const countAt = buffer->tell() - 28 - 4;
    Bytes tooMany = whole;
    // 74 is one more than the 73 keys of a drum voice, the smallest count that has to be refused.
    Bytes const word = vmdWord(74);
    std::copy(word.begin(), word.end(), tooMany.begin() + countAt);
    auto bad = vmdData(tooMany);
    EXPECT_EQ(job.recallVoiceData(bad.get(), 1), contentdata::Read_NotAcceptable);
    // The refusals must not leave the bulk status switched on.
    EXPECT_FALSE(actionState.check(ActionStatus_Execut_SendTgiBulk));
}

TEST_F(VoiceJobRecall, AnEscapeInTheMultiStateKeepsTheBytesAtThePlaceholders) {
    voiceState();
    markLive(3, 11);
    multiState();
    auto buffer = vmdBuffer();
    // The buffer is filled with a known byte and rewound, so places the escape skips can be
    // recognised by the 0xAB still in them. The fill has to reach beyond the last placeholder.
    Bytes const fill(4000, 0xAB);
    buffer->write(fill.data(), static_cast<UINT32>(fill.size()));
    buffer->rewind();
    VoiceRecallBase job(tools.get(), EvtTyp_ReflectOfVoice);
    ASSERT_EQ(job.escapeVoiceData(buffer.get(), 3), 1u);
    struct Place {
        Pos pos;
        ModelSrv_tollan::ModelPart* live;
        // True where the escape writes the block's size word but leaves the bytes behind it alone.
        bool placeholder;
    };
    for (Place pl : {Place{Pos::SearchPos_Common, &voice(3).common, false},
                     Place{Pos::SearchPos_Reverb, &multi().reverb, true},
                     Place{Pos::SearchPos_Chorus, &multi().chorus, true},
                     Place{Pos::SearchPos_PartEq, &multi().parts[3].eq, true},
                     Place{Pos::SearchPos_ArpeggioCommon, &arpeggio().common, true},
                     Place{Pos::SearchPos_ArpeggioPart, &arpeggio().parts[3], false}}) {
        ASSERT_EQ(tools->voiceSearchHead(buffer.get(), pl.pos, 0), 1u) << pl.pos;
        UINT32 const at = buffer->tell() - 28;
        Bytes const all = vmdBytes(*buffer);
        Bytes const block = vmdBlock(*pl.live);
        Bytes const got(all.begin() + at, all.begin() + at + block.size());
        if (pl.placeholder) {
            // A placeholder is the size word followed by old content. For a block of 24 bytes the
            // word says 20, since it does not count its own 4 bytes, and 20 bytes of 0xAB follow.
            Bytes expected = vmdWord(static_cast<UINT32>(block.size() - 4));
            expected.resize(block.size(), 0xAB);
            EXPECT_EQ(got, expected) << pl.pos;
        } else {
            EXPECT_EQ(got, block) << pl.pos;
        }
    }
}

TEST_F(VoiceJobRecall, CompareModeOneBringsTheStoredVoiceAndModeZeroTheEditedOneBack) {
    storeMarked(7);
    VoiceImages const stored = images(0);
    // The part is pointed at the stored voice, as the compare request names just a mode and a part
    // and carries no voice number.
    select(0, 63, 3, 9);
    markLive(0, 21);
    VoiceImages const edited = images(0);
    ASSERT_NE(edited, stored);
    // Mode 1 has to keep the edited voice before it brings in the stored one, otherwise the mode 0
    // request after it would have nothing to return.
    EXPECT_EQ(run<VoiceRecallCompare>(EvtTyp_RecallCompareOfVoice, {u8(1), u32(0)}), 1u);
    EXPECT_EQ(images(0), stored);
    EXPECT_EQ(run<VoiceRecallCompare>(EvtTyp_RecallCompareOfVoice, {u8(0), u32(0)}), 1u);
    EXPECT_EQ(images(0), edited);
    // Mode 2 and a part beyond the buffers: 24, nothing changed.
    EXPECT_EQ(run<VoiceRecallCompare>(EvtTyp_RecallCompareOfVoice, {u8(2), u32(0)}), JobResult_NotAcceptable);
    EXPECT_EQ(run<VoiceRecallCompare>(EvtTyp_RecallCompareOfVoice, {u8(1), u32(16)}),
              JobResult_NotAcceptable);
    EXPECT_EQ(run<VoiceRecallCompareAtPreStore>(EvtTyp_RecallCompareOfVoiceAtPreStore, {u8(2), u32(0)}),
              JobResult_NotAcceptable);
    EXPECT_EQ(images(0), edited);
    EXPECT_EQ(groupId.current(), GroupId_Edit);
}

TEST_F(VoiceJobRecall, TheAtPreStoreCompareSequenceRestoresTheEditedVoice) {
    storeMarked(7);
    markLive(0, 21);
    VoiceImages const edited = images(0);
    // Unlike the plain compare, mode 1 here leaves the live voice in place. A separate reflect
    // then brings the stored voice, and mode 0 fetches the escaped one back, so the three requests
    // belong in this order.
    EXPECT_EQ(run<VoiceRecallCompareAtPreStore>(EvtTyp_RecallCompareOfVoiceAtPreStore, {u8(1), u32(0)}), 1u);
    EXPECT_EQ(images(0), edited); // only escaped
    EXPECT_EQ(run<VoiceReflectAtPreStore>(EvtTyp_ReflectOfVoiceAtPreStore, {u8(63), u8(3), u8(9), u32(0)}),
              1u);
    EXPECT_NE(images(0), edited);
    EXPECT_EQ(run<VoiceRecallCompareAtPreStore>(EvtTyp_RecallCompareOfVoiceAtPreStore, {u8(0), u32(0)}), 1u);
    EXPECT_EQ(images(0), edited);
    // The reflect inside the sequence does not clear the edit flag, so the restored voice still
    // counts as edited.
    EXPECT_EQ(mode(0), 1);
}

TEST_F(VoiceJobRecall, TheKeybankTotalCountSelectsTheElementAndSetsCountAndTable) {
    WaveParameterModel& wave = *core->waveform();
    auto& common = wave.element(0, 0)->common.param16;
    // The table value starts at 5, so that the 0 read below shows it was reset.
    common.set(UINT16{5}, 1, false);
    WaveformReflect job(tools.get(), EvtTyp_ReflectOfWaveform);
    job.setKeybankTotalCount(4, 6, 12);
    EXPECT_EQ(wave.getCurrentPart(), 4);
    EXPECT_EQ(wave.getCurrentElement(), 6);
    EXPECT_EQ(wave.getCurrentKeybank(), 0);
    // Value 0 is the keybank count and value 1 the table. Both are read through the reference
    // taken before part 4 and element 6 were selected.
    EXPECT_EQ(vmdRead<UINT16>(common, 0), 12);
    EXPECT_EQ(vmdRead<UINT16>(common, 1), 0);
}

// Select 0 sends the preset waveform's store record; select 1 only asks whether the
// user waveform still exists and empties the element's keybanks when it does not.
TEST_F(VoiceJobRecall, AWaveformReflectStoresAPresetChecksAUserWaveformAndIgnoresOtherSelects) {
    auto& common = core->waveform()->element(0, 0)->common.param16;
    add(cs::ContType_Waveform, 1, "Wave 1");
    {
        // Gives user waveform 1 an initialised common block. The data is caught from the open file
        // and has to be released to it before the file is closed; both handles are moved away in
        // the process.
        auto file = tools->openWaveformDataFile(1, cs::OpenMode_Write);
        ASSERT_TRUE(file);
        auto data = tools->catchWaveformData(file.get());
        ASSERT_TRUE(data);
        data->writeInitializedCommon();
        tools->releaseWaveformData(file.get(), std::move(data));
        tools->closeWaveformDataFile(std::move(file));
    }
    struct Row {
        UINT8 select;
        UINT16 number;
        UINT16 count;   // keybank count afterwards
        size_t records; // tone-generator records sent
    };
    // User waveform 2 is missing, so its count drops to 0, while waveform 1 exists and keeps 9.
    // Select 2 changes nothing even with the missing number, and select 0 keeps the count and
    // sends one record.
    for (Row row : {Row{1, 2, 0, 0}, Row{1, 1, 9, 0}, Row{2, 2, 9, 0}, Row{0, 2, 9, 1}}) {
        // The count is set back to 9 for each row, because the first row empties it.
        common.set(UINT16{9}, 0, false);
        size_t const before = bridge.tg.size();
        EXPECT_EQ(
            run<WaveformReflect>(EvtTyp_ReflectOfWaveform, {u32(2), u32(3), u16(row.number), u8(row.select)}),
            1u);
        EXPECT_EQ(vmdRead<UINT16>(common, 0), row.count) << int(row.select) << " " << row.number;
        EXPECT_EQ(bridge.tg.size() - before, row.records) << int(row.select);
    }
    WaveformReflect job(tools.get(), EvtTyp_ReflectOfWaveform);
    // Called directly, the check reports the missing file, although the event for the same number
    // answers 1.
    EXPECT_EQ(job.reflectUserWaveformFile(2, 3, 2), JobResult_NoContent);
    EXPECT_EQ(job.reflectUserWaveformFile(2, 3, 1), 1u);
}

TEST_F(VoiceJobRecall, TheReloadChecksUserWaveformsOnlyInTheVoiceMultiAndDemoStates) {
    auto& common = core->waveform()->element(0, 0)->common.param16;
    // Points element 1 at user waveform 40, which this test does not store, so a check that really
    // runs has to empty the keybanks.
    voice(0).elements[1].param8.set(UINT8{1}, 1, false);
    voice(0).elements[1].param16.set(UINT16{40}, 0, false);
    for (UINT32 s : {StmcSrv_tollan::StateTyp_GeneralMain, StmcSrv_tollan::StateTyp_GeneralVoice}) {
        state(s);
        common.set(UINT16{9}, 0, false);
        EXPECT_EQ(run<UserWaveformReload>(EvtTyp_UserWaveformReload, {}), 1u);
        // In the main state the count of 9 survives because no check takes place. In the voice
        // state the missing waveform brings it to 0, and the job answers 1 in both.
        EXPECT_EQ(vmdRead<UINT16>(common, 0), s == StmcSrv_tollan::StateTyp_GeneralMain ? 9 : 0) << s;
    }
}

} // namespace
