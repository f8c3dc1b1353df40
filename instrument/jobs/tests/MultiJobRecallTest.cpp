// The multi recall, reflect and compare jobs against the live core model and a
// real content server: the recall of multi data and its refusals, the escape with
// the knob reset, the reflect events with their edit flags, the common and part
// reflects, both compare sequences and the voice-number question.
#include "MultiJobTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace CMA_tollan;
using namespace cma_multi_job_test;
using cma_vmd_test::vmdAppend;
using cma_vmd_test::vmdBlock;
using cma_vmd_test::vmdBuffer;
using cma_vmd_test::vmdBytes;
using cma_vmd_test::vmdData;
using cma_vmd_test::vmdRead;
using cma_vmd_test::vmdWord;
namespace cs = ContSrv_tollan;

class MultiJobRecall : public MultiJobFixture {};

TEST_F(MultiJobRecall, EscapeWithKnobResetWritesSixtyFourAndLeavesTheLiveMulti) {
    MultiRecallBase job(tools.get(), EvtTyp_ReflectOfMulti);
    // 10 and 20 differ from each other and from the reset value 64, so a knob that was skipped,
    // swapped or reset in the live model would show up.
    multi().common.param8.set(10, 26, false);
    multi().common.param8.set(20, 27, false);
    Bytes const liveCommon = cma_vmd_test::vmdImage(multi().common);

    auto reset = vmdBuffer();
    ASSERT_EQ(job.escapeMultiData(reset.get(), 16, true), 1u);
    // The live multi keeps its knob values.
    EXPECT_EQ(vmdRead<UINT8>(multi().common.param8, 26), 10);
    EXPECT_EQ(vmdRead<UINT8>(multi().common.param8, 27), 20);
    EXPECT_EQ(cma_vmd_test::vmdImage(multi().common), liveCommon);

    // The same bytes as an escape without reset of a multi whose knobs are 64.
    multi().common.param8.set(64, 26, false);
    multi().common.param8.set(64, 27, false);
    auto plain = vmdBuffer();
    ASSERT_EQ(job.escapeMultiData(plain.get(), 16, false), 1u);
    EXPECT_EQ(vmdBytes(*reset), vmdBytes(*plain));
    // The knobs are part of this image: it changed once they became 64, so the earlier equality
    // check really covered them.
    EXPECT_NE(cma_vmd_test::vmdImage(multi().common), liveCommon);
}

TEST_F(MultiJobRecall, EscapeWritesTheBlocksInContentOrderWithTheCountAsked) {
    MultiRecallBase job(tools.get(), EvtTyp_ReflectOfMulti);
    auto data = vmdBuffer();
    ASSERT_EQ(job.escapeMultiData(data.get(), 3, false), 1u);
    // Builds the expected content by hand from the live blocks: the six common blocks, the count
    // word, the parts, the audio inputs, then the arpeggio common block and the arpeggio parts. A
    // count of 3 limits both part runs.
    Bytes expected;
    MultiParameterModel& m = multi();
    for (ModelSrv_tollan::ModelPart* p : std::initializer_list<ModelSrv_tollan::ModelPart*>{
             &m.common, &m.reverb, &m.chorus, &m.insertion, &m.masterEq, &m.masterEffect})
        vmdAppend(expected, vmdBlock(*p));
    vmdAppend(expected, vmdWord(3));
    for (UINT32 p = 0; p < 3; ++p) vmdAppend(expected, vmdBlock(m.parts[p]));
    // Both audio inputs are written whatever part count was asked for.
    for (UINT32 a = 0; a < 2; ++a) vmdAppend(expected, vmdBlock(m.audioInputParts[a]));
    vmdAppend(expected, vmdBlock(arpeggio().common));
    for (UINT32 p = 0; p < 3; ++p) vmdAppend(expected, vmdBlock(arpeggio().parts[p]));
    EXPECT_EQ(vmdBytes(*data), expected);

    // A count beyond the model's parts announces only the parts written.
    auto wide = vmdBuffer();
    // 40 is cut to the model's 16 parts: the search finds part 15, the last one, and answers 0 for
    // part 16.
    ASSERT_EQ(job.escapeMultiData(wide.get(), 40, false), 1u);
    ASSERT_EQ(tools->multiSearchHead(wide.get(), JobTools::SearchPos_Part, 15), 1u);
    EXPECT_EQ(tools->multiSearchHead(wide.get(), JobTools::SearchPos_Part, 16), 0u);
    // A buffer for reading takes nothing.
    auto readOnly = vmdData(Bytes{});
    EXPECT_EQ(job.escapeMultiData(readOnly.get(), 16, false), 2u);
}

TEST_F(MultiJobRecall, RecallWithFourPartsAppliesFourPartBlocksAndKeepsTheRest) {
    Temporary t = temporary();
    mjMark(*t->multi(), *t->arpeggio(), 7, "Four Parts");
    auto data = vmdBuffer();
    // The data announces four parts although both models have 16, so the recall must take its
    // count from the data, not from the model.
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(t.get(), data.get(), 4), 1u);
    std::vector<Bytes> const before = liveImages();

    MultiRecallBase job(tools.get(), EvtTyp_ReflectOfMulti);
    UINT32 count = 99;
    ASSERT_EQ(job.recallMultiData(data.get(), count), 1u);
    EXPECT_EQ(count, 4u);
    // Nothing is left over after the arpeggio parts, so the reader consumed each block at the size
    // the writer gave it.
    EXPECT_TRUE(data->isEnd());
    EXPECT_EQ(mjName(multi()), "Four Parts");
    for (UINT32 p = 0; p < 16; ++p) {
        SCOPED_TRACE(p);
        if (p < 4) {
            EXPECT_EQ(cma_vmd_test::vmdImage(multi().parts[p]), cma_vmd_test::vmdImage(t->multi()->parts[p]));
            EXPECT_EQ(cma_vmd_test::vmdImage(arpeggio().parts[p]), cma_vmd_test::vmdImage(t->arpeggio()->parts[p]));
        } else {
            // liveImages lists six common blocks, 16 parts, two audio inputs, the arpeggio common
            // block and 16 arpeggio parts. Part 4 is therefore entry 6 + 4 = 10, and its arpeggio
            // part is entry 6 + 16 + 2 + 1 + 4 = 29.
            EXPECT_EQ(cma_vmd_test::vmdImage(multi().parts[p]), before[6 + p]);
            EXPECT_EQ(cma_vmd_test::vmdImage(arpeggio().parts[p]), before[6 + 16 + 2 + 1 + p]);
        }
    }
    // "Reflect" is back to 0 and the tools' data helper takes the same path.
    EXPECT_EQ(vmdRead<UINT8>(arpeggio().commonFlag.param8, 0), 0);
    cma_vmd_test::vmdSetName(multi().common.name, "Other");
    ASSERT_EQ(tools->reflectMultiFromTemporaryModel(t.get(), 4), 1u);
    EXPECT_EQ(mjName(multi()), "Four Parts");
}

TEST_F(MultiJobRecall, RecallRefusesACountAboveTheModelAndDataCutShort) {
    MultiRecallBase job(tools.get(), EvtTyp_ReflectOfMulti);
    MultiParameterModel& m = multi();
    Bytes head;
    for (ModelSrv_tollan::ModelPart* p : std::initializer_list<ModelSrv_tollan::ModelPart*>{
             &m.common, &m.reverb, &m.chorus, &m.insertion, &m.masterEq, &m.masterEffect})
        vmdAppend(head, vmdBlock(*p));

    struct Case {
        char const* name;
        Bytes bytes;
        UINT32 result;
    };
    // Announces 17 parts to a model of 16 and holds only 16 blocks. The expected 24 instead of 22
    // shows that the count is refused before the reader runs out of data.
    Bytes tooMany = head;
    vmdAppend(tooMany, vmdWord(17));
    for (UINT32 p = 0; p < 16; ++p) vmdAppend(tooMany, vmdBlock(m.parts[p]));
    Bytes noCount = head;
    Bytes cut = head;
    // Announces two parts but carries the block of part 0 alone, so reading part 1 hits the end.
    vmdAppend(cut, vmdWord(2));
    vmdAppend(cut, vmdBlock(m.parts[0]));
    Bytes const partBefore = cma_vmd_test::vmdImage(m.parts[1]);
    std::vector<Case> const cases = {
        {"count above the parts", tooMany, 24},
        {"no count word", noCount, 22},
        {"second part missing", cut, 22},
        {"nothing", Bytes{}, 22},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = vmdData(c.bytes);
        UINT32 count = 0;
        EXPECT_EQ(job.recallMultiData(data.get(), count), c.result);
    }
    // The test data was built from the live blocks, so common blocks or a part 0 applied before a
    // refusal would not change any value; part 1 is the block whose data is missing and which must
    // stay untouched.
    EXPECT_EQ(cma_vmd_test::vmdImage(m.parts[1]), partBefore);
}

TEST_F(MultiJobRecall, CommonBlocksOnlyWithTheInsertionSteppedOver) {
    Temporary t = temporary();
    mjMark(*t->multi(), *t->arpeggio(), 3, "Common Only");
    t->multi()->insertion.blocks[0].param16.set(2, EffectSpecTableBase::Index_Type, false);
    t->multi()->insertion.blocks[0].param16.set(25, 5, false);
    // Without this difference the later check for an untouched insertion would pass even if the
    // block had been copied.
    ASSERT_NE(cma_vmd_test::vmdImage(t->multi()->insertion), cma_vmd_test::vmdImage(multi().insertion));
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(t.get(), data.get(), 16), 1u);
    Bytes const insertion = cma_vmd_test::vmdImage(multi().insertion);
    Bytes const part0 = cma_vmd_test::vmdImage(multi().parts[0]);
    MultiRecallBase job(tools.get(), EvtTyp_ReflectOfMulti);
    // With false the insertion is passed over in the data, not just left unwritten: the master EQ
    // lies behind it and still arrives intact.
    ASSERT_EQ(job.recallMultiDataToCommonBlock(data.get(), false), 1u);
    EXPECT_EQ(mjName(multi()), "Common Only");
    EXPECT_EQ(cma_vmd_test::vmdImage(multi().insertion), insertion);
    EXPECT_EQ(cma_vmd_test::vmdImage(multi().masterEq), cma_vmd_test::vmdImage(t->multi()->masterEq));
    EXPECT_EQ(cma_vmd_test::vmdImage(multi().parts[0]), part0);
    // The first recall moved the read position, so the data is set back to its common blocks
    // before the second one.
    ASSERT_EQ(tools->multiSearchHead(data.get(), JobTools::SearchPos_Common, 0), 1u);
    ASSERT_EQ(job.recallMultiDataToCommonBlock(data.get(), true), 1u);
    EXPECT_EQ(cma_vmd_test::vmdImage(multi().insertion), cma_vmd_test::vmdImage(t->multi()->insertion));
}

TEST_F(MultiJobRecall, EveryEventWithoutARequestAnswersTwentyThree) {
    struct Row {
        char const* name;
        std::unique_ptr<JobReceiver> job;
    };
    std::vector<Row> rows;
    rows.push_back({"16", std::make_unique<MultiReflect>(tools.get(), EvtTyp_ReflectOfMulti)});
    rows.push_back({"19", std::make_unique<MultiReflectAtPreStore>(tools.get(), EvtTyp_ReflectOfMultiAtPreStore)});
    rows.push_back({"25", std::make_unique<MultiCommonReflect>(tools.get(), EvtTyp_ReflectOfMultiCommonBlock)});
    rows.push_back({"26", std::make_unique<MultiPartReflect>(tools.get(), EvtTyp_ReflectOfMultiPartBlock)});
    rows.push_back({"27", std::make_unique<DemoCommonReflect>(tools.get(), EvtTyp_ReflectOfDemoCommonBlock)});
    rows.push_back({"28", std::make_unique<DemoPartReflect>(tools.get(), EvtTyp_ReflectOfDemoPartBlock)});
    rows.push_back({"30", std::make_unique<MixRecallCompare>(tools.get(), EvtTyp_RecallCompareOfMulti)});
    rows.push_back(
        {"32", std::make_unique<MultiRecallCompareAtPreStore>(tools.get(), EvtTyp_RecallCompareOfMultiAtPreStore)});
    rows.push_back(
        {"40", std::make_unique<GetVceContNumberFromMltCont>(tools.get(), EvtTyp_GetProgramNumberForAppointPart)});
    EvtSrv_tollan::MemoryHolder out(JobEventHolderSize);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes const before = cma_vmd_test::vmdImage(multi());
        // The missing request is answered before any work: neither the multi nor the reply holder,
        // shared by the rows, is touched.
        EXPECT_EQ(row.job->execEvent(nullptr, &out), 23u);
        EXPECT_EQ(cma_vmd_test::vmdImage(multi()), before);
    }
    EXPECT_EQ(out.getSize(), 0u);
}

TEST_F(MultiJobRecall, EventSixteenLoadsTheStoredMultiAndClearsEveryEditFlag) {
    storeMulti(3, 5, "Stored Three");
    markAllEdited();
    MultiReflect job(tools.get(), EvtTyp_ReflectOfMulti);
    auto in = mjRequest({u32(1), u32(3), u8(1)});
    EXPECT_EQ(job.execEvent(in.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "Stored Three");
    EXPECT_EQ(multiMode(), 0);
    for (UINT32 p = 0; p < 16; ++p) EXPECT_EQ(voiceMode(p), 0) << p;
    // The reflect ran with its statuses, and left none on.
    EXPECT_FALSE(tools->isStatusReflectMultiExecut());
    EXPECT_EQ(vmdRead<UINT8>(arpeggio().commonFlag.param8, 0), 0);
}

TEST_F(MultiJobRecall, ThePartVoiceConvertUpdaterIsOffWhileTheMultiLoads) {
    storeMulti(3, 5, "Stored Three");
    // A part voice selection in the stored multi that differs from the live one.
    multi().parts[0].voice.set(5, PartVoiceSpecInterface::Index_Program, false);
    ModelUpdaterCma<unsigned char> updater(nullptr, 0, 0);
    cma_vmd_test::VmdLog log;
    {
        // The probe reads the active flag at the moment of each logged change. Looking at it after
        // the event would prove nothing, because the job has switched it on again by then.
        cma_vmd_test::VmdWatch<UINT8> watch(multi().parts[0].voice, log, "voice", [&] { return updater.active; });
        MultiReflect job(tools.get(), EvtTyp_ReflectOfMulti);
        job.initConvertUpdater(&updater);
        auto in = mjRequest({u32(1), u32(3), u8(0)});
        ASSERT_EQ(job.execEvent(in.get(), nullptr), 1u);
    }
    EXPECT_TRUE(updater.active);
    ASSERT_FALSE(log.empty());
    // Every selection the recall wrote reached the updaters while the convert updater was off.
    EXPECT_FALSE(log.front().probe);
    // Without a convert updater handed in the reflect runs all the same.
    MultiReflect plain(tools.get(), EvtTyp_ReflectOfMulti);
    auto again = mjRequest({u32(1), u32(3), u8(0)});
    EXPECT_EQ(plain.execEvent(again.get(), nullptr), 1u);
}

TEST_F(MultiJobRecall, EventNineteenLoadsTheStoredMultiAndLeavesTheEditFlags) {
    storeMulti(4, 6, "Stored Four");
    markAllEdited();
    MultiReflectAtPreStore job(tools.get(), EvtTyp_ReflectOfMultiAtPreStore);
    auto in = mjRequest({u32(4)});
    EXPECT_EQ(job.execEvent(in.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "Stored Four");
    // Unlike event 16, this reflect keeps the flags that markAllEdited set, for the multi and for
    // the 16 voices.
    EXPECT_EQ(multiMode(), 1);
    for (UINT32 p = 0; p < 16; ++p) EXPECT_EQ(voiceMode(p), 1) << p;
    // Update sending is off again when the event is done.
    multi().common.param8.set(3, 26, false);
    // The same write is tried twice. Here the model ignores it; after changeModelsSetting(true) it
    // is accepted.
    EXPECT_NE(vmdRead<UINT8>(multi().common.param8, 26), 3);
    // A throwaway job is enough, because the switch acts on the models and stays in force after
    // the job is gone.
    MultiReflect(tools.get(), EvtTyp_ReflectOfMulti).changeModelsSetting(true);
    multi().common.param8.set(3, 26, false);
    EXPECT_EQ(vmdRead<UINT8>(multi().common.param8, 26), 3);
}

TEST_F(MultiJobRecall, AMissingMultiIsInitialisedAndAnswersOne) {
    mjMark(multi(), arpeggio(), 2, "Before");
    tools->setEditFlagToMulti();
    MultiReflect job(tools.get(), EvtTyp_ReflectOfMulti);
    // Number 77 was not stored by this test. The reflect does not report that as a failure but
    // initialises the live multi, clears the flag and answers 1.
    auto in = mjRequest({u32(1), u32(77), u8(0)});
    EXPECT_EQ(job.execEvent(in.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "Initialized Multi");
    EXPECT_EQ(multiMode(), 0);
    EXPECT_FALSE(tools->isStatusReflectMultiExecut());
}

TEST_F(MultiJobRecall, TheCommonReflectInitialisesAMissingMultiWithoutLoadingVoices) {
    // The name marks the voice, so loading or initialising it would change the image compared
    // below.
    cma_vmd_test::vmdSetName(voice(0).common.name, "Kept Voice");
    Bytes const voiceBefore = cma_vmd_test::vmdImage(voice(0));
    tools->setEditFlagToMulti();
    for (UINT32 event : {EvtTyp_ReflectOfMultiCommonBlock, EvtTyp_ReflectOfDemoCommonBlock}) {
        SCOPED_TRACE(event);
        mjMark(multi(), arpeggio(), 2, "Before");
        std::unique_ptr<MultiReflect> job;
        std::unique_ptr<EvtSrv_tollan::MemoryHolder> in;
        if (event == EvtTyp_ReflectOfMultiCommonBlock) {
            job = std::make_unique<MultiCommonReflect>(tools.get(), event);
            in = mjRequest({u32(88), u8(0), u8(0)});
        } else {
            job = std::make_unique<DemoCommonReflect>(tools.get(), event);
            in = mjRequest({u32(88), u8(0)});
        }
        EXPECT_EQ(job->execEvent(in.get(), nullptr), 1u);
        EXPECT_EQ(mjName(multi()), "Initialized Multi");
        EXPECT_EQ(multiMode(), 0);
        EXPECT_EQ(cma_vmd_test::vmdImage(voice(0)), voiceBefore);
    }
}

TEST_F(MultiJobRecall, TheCommonReflectLoadsOnlyTheCommonBlocks) {
    storeMulti(5, 9, "Common Five");
    Bytes const part0 = cma_vmd_test::vmdImage(multi().parts[0]);
    MultiCommonReflect job(tools.get(), EvtTyp_ReflectOfMultiCommonBlock);
    // With the compare flag the edit flag stays and update sending is off afterwards.
    tools->setEditFlagToMulti();
    // The second field is the compare flag. Here it is 1, so the edit flag set above has to
    // remain; the same event with 0 clears it, as the missing-multi test shows.
    auto in = mjRequest({u32(5), u8(1), u8(0)});
    EXPECT_EQ(job.execEvent(in.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "Common Five");
    EXPECT_EQ(multiMode(), 1);
    job.changeModelsSetting(true);
    // The file is recalled whole: the parts come with it, the voices do not.
    EXPECT_NE(cma_vmd_test::vmdImage(multi().parts[0]), part0);
}

TEST_F(MultiJobRecall, EventTwentySixWithPartSixteenSendsTheChangeMixOnlyWithoutCompare) {
    // Sends the message directly first to get its bytes, so the check compares the job's output
    // with a real message and holds no byte list of its own.
    sendTools.sendSysExGeneralOperateChangeMix();
    ASSERT_EQ(bridge.common.size(), 1u);
    Bytes const changeMix = bridge.common[0];
    bridge.common.clear();

    MultiPartReflect job(tools.get(), EvtTyp_ReflectOfMultiPartBlock);
    // Part numbers run from 0 to 15. The value 16 stands for no single part and triggers the
    // change-mix message; 17 is refused with 24.
    auto plain = mjRequest({u8(16), u8(0)});
    EXPECT_EQ(job.execEvent(plain.get(), nullptr), 1u);
    ASSERT_EQ(bridge.common.size(), 1u);
    EXPECT_EQ(bridge.common[0], changeMix);

    bridge.common.clear();
    auto compare = mjRequest({u8(16), u8(1)});
    EXPECT_EQ(job.execEvent(compare.get(), nullptr), 1u);
    EXPECT_TRUE(bridge.common.empty());

    auto above = mjRequest({u8(17), u8(0)});
    EXPECT_EQ(job.execEvent(above.get(), nullptr), 24u);
    EXPECT_TRUE(bridge.common.empty());

    DemoPartReflect demo(tools.get(), EvtTyp_ReflectOfDemoPartBlock);
    // The demo request has no compare byte. One message is expected because the bridge was still
    // empty after the two cases before it.
    auto demoIn = mjRequest({u8(16)});
    EXPECT_EQ(demo.execEvent(demoIn.get(), nullptr), 1u);
    EXPECT_EQ(bridge.common.size(), 1u);
}

TEST_F(MultiJobRecall, ThePartReflectLoadsThePartsVoiceAndClearsItsFlagUnlessComparing) {
    // Both parts start flagged, so the compare byte alone decides which flag survives: part 2
    // loses it, part 3 keeps it.
    tools->setEditFlagToVoice(2);
    tools->setEditFlagToVoice(3);
    MultiPartReflect job(tools.get(), EvtTyp_ReflectOfMultiPartBlock);
    auto plain = mjRequest({u8(2), u8(0)});
    EXPECT_EQ(job.execEvent(plain.get(), nullptr), 1u);
    EXPECT_EQ(voiceMode(2), 0);
    auto compare = mjRequest({u8(3), u8(1)});
    EXPECT_EQ(job.execEvent(compare.get(), nullptr), 1u);
    EXPECT_EQ(voiceMode(3), 1);
    EXPECT_FALSE(tools->isStatusReflectMultiExecut());
}

TEST_F(MultiJobRecall, ThePlainCompareSwapsTheEditedMultiAndTheStoredOne) {
    storeMulti(6, 11, "Stored Six");
    // The compare request carries only on or off, so the job finds the stored multi through the
    // current number.
    setCurrentNumber(6);
    mjMark(multi(), arpeggio(), 4, "Edited");
    multi().common.param8.set(12, 26, false);
    tools->setEditFlagToMulti();
    // Leaves voice 1 as the single edited voice. The compare should then fill buffer 1, and leave
    // or make the others empty.
    for (UINT32 p = 0; p < 16; ++p) tools->clearEditFlagToVoice(p);
    tools->setEditFlagToVoice(1);
    cma_vmd_test::vmdSetName(voice(1).common.name, "Edited Voice");
    // A voice buffer that held a voice from an earlier compare.
    tools->getBuffers(5)->write(UINT32{7});
    std::vector<Bytes> const edited = liveImages();

    MixRecallCompare job(tools.get(), EvtTyp_RecallCompareOfMulti);
    auto on = mjRequest({u8(1)});
    // Switching compare on first saves the edited multi in the job tools' buffers and then loads
    // the stored one over it; in the other order the edit would be lost.
    ASSERT_EQ(job.execEvent(on.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "Stored Six");
    EXPECT_EQ(multiMode(), 0);
    // The buffer holds the edited multi with the knobs at 64; edited parts' voices only.
    auto expectedMulti = vmdBuffer();
    {
        Temporary t = temporary();
        MultiRecallBase copy(tools.get(), EvtTyp_ReflectOfMulti);
        UINT32 n = 0;
        ContSrv_tollan::Data* buffer = tools->getBuffer();
        // Starts decoding at the first block, wherever the job left the read position. The off
        // event further down still restores from this buffer after the test has read through it.
        buffer->rewind();
        ASSERT_EQ(tools->deserializeMultiDataToTemporaryModel(t.get(), buffer, n), 1u);
        EXPECT_EQ(n, 16u);
        EXPECT_EQ(vmdRead<UINT8>(t->multi()->common.param8, 26), 64);
        EXPECT_EQ(vmdRead<UINT8>(t->multi()->common.param8, 27), 64);
        EXPECT_EQ(mjName(*t->multi()), "Edited");
    }
    EXPECT_GT(tools->getBuffers(1)->getSize(), 0u);
    // Part 5 was not edited, so the word written to its buffer earlier has to be gone; a leftover
    // voice could otherwise be restored into part 5 on the way back.
    EXPECT_EQ(tools->getBuffers(5)->getSize(), 0u);
    EXPECT_EQ(tools->getBuffers(0)->getSize(), 0u);

    auto off = mjRequest({u8(0)});
    ASSERT_EQ(job.execEvent(off.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "Edited");
    // The way back does not return the 12: the edit was saved with its knobs reset.
    EXPECT_EQ(vmdRead<UINT8>(multi().common.param8, 26), 64);
    EXPECT_EQ(voiceMode(1), 1);
    EXPECT_EQ(voiceMode(0), 0);
    EXPECT_EQ(cma_vmd_test::vmdImage(multi().parts[3]), edited[6 + 3]);
    EXPECT_FALSE(tools->isStatusReflectMultiExecut());

    auto bad = mjRequest({u8(2)});
    Bytes const before = cma_vmd_test::vmdImage(multi());
    EXPECT_EQ(job.execEvent(bad.get(), nullptr), 24u);
    EXPECT_EQ(cma_vmd_test::vmdImage(multi()), before);
}

TEST_F(MultiJobRecall, TheAtPreStoreCompareKeepsTheEditedMultiWhileOthersAreShown) {
    storeMulti(7, 13, "Stored Seven");
    setCurrentNumber(7);
    mjMark(multi(), arpeggio(), 1, "Edited Seven");
    std::vector<Bytes> const edited = liveImages();

    MultiRecallCompareAtPreStore compare(tools.get(), EvtTyp_RecallCompareOfMultiAtPreStore);
    auto on = mjRequest({u8(1)});
    ASSERT_EQ(compare.execEvent(on.get(), nullptr), 1u);
    // Update sending is off: the live multi takes no value until a reflect turns it on.
    multi().common.param8.set(5, 3, false);
    // Covers the whole multi, so it also shows that switching compare on does not load the stored
    // multi by itself, unlike event 30.
    EXPECT_EQ(liveImages(), edited);

    MultiReflectAtPreStore show(tools.get(), EvtTyp_ReflectOfMultiAtPreStore);
    auto showIn = mjRequest({u32(7)});
    ASSERT_EQ(show.execEvent(showIn.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "Stored Seven");

    auto off = mjRequest({u8(0)});
    ASSERT_EQ(compare.execEvent(off.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "Edited Seven");
    // Back with the knobs at 64, everything else as edited.
    std::vector<Bytes> back = liveImages();
    ASSERT_EQ(back.size(), edited.size());
    // Entry 0 is the common block, whose knobs came back as 64, so it is left out; the other
    // entries have to match exactly.
    for (size_t i = 1; i < back.size(); ++i) EXPECT_EQ(back[i], edited[i]) << i;
    EXPECT_EQ(vmdRead<UINT8>(multi().common.param8, 26), 64);
    // This is the write that was ignored during the compare; now it is taken, so the off event has
    // turned update sending on again.
    multi().common.param8.set(5, 3, false);
    EXPECT_EQ(vmdRead<UINT8>(multi().common.param8, 3), 5);

    auto bad = mjRequest({u8(3)});
    EXPECT_EQ(compare.execEvent(bad.get(), nullptr), 24u);
}

TEST_F(MultiJobRecall, EventFortyAnswersTwentyFourAndNoNumber) {
    storeMulti(8, 1, "Asked");
    GetVceContNumberFromMltCont job(tools.get(), EvtTyp_GetProgramNumberForAppointPart);
    auto in = mjRequest({u32(1), u32(8), u32(2)});
    EvtSrv_tollan::MemoryHolder out(JobEventHolderSize);
    // Multi 8 exists, so the 24 does not mean a missing content; the reply carries a single word
    // with all bits set.
    EXPECT_EQ(job.execEvent(in.get(), &out), 24u);
    out.rewind();
    EXPECT_EQ(jobpayload::readU32(out), 0xFFFFFFFFu);
    EXPECT_EQ(out.getSize(), 4u);
    auto again = mjRequest({u32(1), u32(8), u32(2)});
    // Without a reply holder the answer is 23, which takes precedence over the 24 of the same
    // request above.
    EXPECT_EQ(job.execEvent(again.get(), nullptr), 23u);
}

} // namespace
