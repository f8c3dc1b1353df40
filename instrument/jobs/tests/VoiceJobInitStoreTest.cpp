// The voice initialise and store jobs against a real content server: which blocks
// an initialise request selects and which it announces again, the state check, the
// store with its name, progress and store message, the multi-state store that keeps
// the bytes of the current part's voice, and the mixing-voice store.
#include "VoiceJobTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace CMA_tollan;
using namespace cma_voice_job_test;
using Pos = JobTools::SearchPos;

// Exercises the voice jobs by comparing byte images of the live blocks with earlier snapshots,
// with a freshly initialised reference model or with the bytes read back from the content store. A
// test enters the voice state, marks a part with a seed so that kept and initialised blocks
// differ, takes its snapshots, and then runs the job through run with an event and its request
// bytes, or calls one of its steps directly. Tests of another state switch to it after the
// marking. Watches record the values announced during a call into a log that is read once the
// watches are gone.
class VoiceJobInit : public VoiceJobFixture {
protected:
    // An initialised voice of the type in a fresh temporary model, part 0.
    Temporary fresh(bool normal) {
        Temporary t(tools->createTemporaryModel());
        tools->initTemporaryVoiceModel(t.get(), 0, normal);
        return t;
    }
};

// Mask 0x05 is binary 101, so bits 0 and 2 select elements 0 and 2. Elements 1, 3 and 7 have their
// bits clear and must keep their marked bytes.
TEST_F(VoiceJobInit, Event80WithMask05InitialisesElementsZeroAndTwoAndAnnouncesTheRest) {
    voiceState();
    markLive(0, 13);
    ASSERT_GE(vmdRead<UINT8>(voice(0).common.param8, NumberOfElement), 4);
    // The edit mode is cleared first, so that the 1 read at the end can come from the job alone.
    setMode(0, 0);
    VoiceImages const before = images(0);
    Temporary init = fresh(true);
    size_t const messages = bridge.common.size();
    VmdLog log;
    UINT32 r = 0;
    {
        // The log lives outside this scope and the watches inside it, so it holds the calls made
        // during the run and can still be read afterwards.
        VmdWatch<UINT8> element1(voice(0).elements[1].param8, log, "element1");
        VmdWatch<UINT8> common(voice(0).common.param8, log, "common");
        r = run<JobVoiceInitNormal>(EvtTyp_JobVoiceInit_Normal, {u8(0), u8(1), u8(0), u8(0x05)});
    }
    EXPECT_EQ(r, 1u);
    for (UINT32 e : {0u, 2u})
        EXPECT_EQ(vmdImage(voice(0).elements[e]), vmdImage(init->voice(0)->elements[e])) << e;
    // In the image list element e sits at index 8 + e, behind the shared blocks: element 1 is
    // image 9 and element 7 is image 15.
    for (UINT32 e : {1u, 3u, 7u})
        EXPECT_EQ(vmdImage(voice(0).elements[e]), before.images[8 + e]) << e;
    EXPECT_EQ(images(0).images[0], before.images[0]); // common kept
    EXPECT_EQ(images(0).images[3], before.images[3]); // reverb kept
    // The kept blocks were announced with their current values.
    std::vector<VmdCall> const e1 = vmdOf(log, "element1");
    // There must be as many calls as the block has values; the loop below then compares each
    // announced value with the memory at its index.
    ASSERT_EQ(e1.size(), voice(0).elements[1].param8.getElementSum());
    for (auto const& c : e1)
        EXPECT_EQ(c.value, vmdRead<UINT8>(voice(0).elements[1].param8, c.index)) << c.index;
    EXPECT_FALSE(vmdOf(log, "common").empty());
    EXPECT_EQ(mode(0), 1);                         // an initialised voice is edited
    EXPECT_EQ(bridge.common.size(), messages + 1); // the change-voice message
    EXPECT_FALSE(actionState.check(ActionStatus_Execut_ReflectVoice | ActionStatus_Execut_SendTgiBulk));
}

TEST_F(VoiceJobInit, Event81WithKey72InitialisesOnlyTheLastKeyOfADrumVoice) {
    voiceState();
    markLive(0, 13, true);
    // With 73 keys the valid indices run from 0 to 72, so the 72 in the request is the last one.
    ASSERT_EQ(vmdRead<UINT8>(voice(0).common.param8, NumberOfElement), 73);
    VoiceImages const before = images(0);
    Temporary init = fresh(false);
    // If the marked key already equalled a fresh one, the comparison after the job would pass
    // without the job doing anything.
    ASSERT_NE(before.images[8 + 72], vmdImage(init->voice(0)->elements[72]));
    EXPECT_EQ(run<JobVoiceInitDrum>(EvtTyp_JobVoiceInit_Drum, {u8(0), u8(1), u8(0), u8(1), u8(72)}), 1u);
    EXPECT_EQ(vmdImage(voice(0).elements[72]), vmdImage(init->voice(0)->elements[72]));
    // Key 71 is the direct neighbour of the initialised key and would show an index that is off by
    // one.
    for (UINT32 e : {0u, 1u, 71u})
        EXPECT_EQ(vmdImage(voice(0).elements[e]), before.images[8 + e]) << e;
    EXPECT_EQ(images(0).images[0], before.images[0]);
}

TEST_F(VoiceJobInit, TheDirectDrumFormWithAllInitialisesEveryKeyWithItsWaveformAndAnnouncesIt) {
    voiceState();
    markLive(0, 13, true);
    Temporary init = fresh(false);
    // The waveform number is value 0 of the 16-bit block. It has to differ beforehand, or the
    // image comparison could not show that the waveform was initialised too.
    ASSERT_NE(vmdRead<UINT16>(voice(0).elements[5].param16, 0),
              vmdRead<UINT16>(init->voice(0)->elements[5].param16, 0));
    // A vector of bool is packed and has no array to point at, so char is used and handed over as
    // bool. The 73 entries match the key count given to initialize.
    std::vector<char> flags(73, 0); // no key flagged
    VmdLog log;
    JobVoiceInitDrum job(tools.get(), EvtTyp_JobVoiceInit_Drum);
    {
        VmdWatch<UINT8> key5(voice(0).elements[5].param8, log, "key5");
        // Wave flag 0: the all flag still initialises each key's waveform.
        EXPECT_EQ(job.initialize(0, UINT8{1}, UINT8{0}, UINT8{1}, UINT8{73},
                                 reinterpret_cast<bool const*>(flags.data())),
                  1u);
    }
    for (UINT32 e : {0u, 5u, 72u})
        EXPECT_EQ(vmdImage(voice(0).elements[e]), vmdImage(init->voice(0)->elements[e])) << e;
    // Initialised, then announced: the last calls hand every value over again, in order.
    std::vector<VmdCall> const calls = vmdOf(log, "key5");
    UINT32 const n = voice(0).elements[5].param8.getElementSum();
    // More than n calls means the initialise itself wrote values before the announcement. It also
    // keeps calls.size() - n from wrapping: with 7 calls and n = 3 the loop reads calls 4, 5 and
    // 6.
    ASSERT_GT(calls.size(), n);
    for (UINT32 i = 0; i < n; ++i) {
        VmdCall const& c = calls[calls.size() - n + i];
        EXPECT_EQ(c.index, i);
        EXPECT_EQ(c.value, vmdRead<UINT8>(voice(0).elements[5].param8, i));
    }
}

TEST_F(VoiceJobInit, TheDirectDrumFormInitialisesFlaggedKeysWithTheRequestsWaveFlag) {
    voiceState();
    markLive(0, 13, true);
    VoiceImages const before = images(0);
    UINT16 const wave9 = vmdRead<UINT16>(voice(0).elements[9].param16, 0);
    bool flags[73] = {};
    // The key count passed below is 10, which covers keys 0 to 9. Key 9 is therefore the last one
    // in range, and key 72 is flagged although it is out of range.
    flags[9] = true;
    flags[72] = true;
    JobVoiceInitDrum job(tools.get(), EvtTyp_JobVoiceInit_Drum);
    EXPECT_EQ(job.initialize(0, UINT8{0}, UINT8{0}, UINT8{0}, UINT8{10}, flags), 1u);
    // Key 72 lies beyond the key count: skipped.
    EXPECT_EQ(vmdImage(voice(0).elements[72]), before.images[8 + 72]);
    // The image of key 9 must change as a whole while its waveform number stays, which separates
    // the key's other values from the waveform.
    EXPECT_NE(vmdImage(voice(0).elements[9]), before.images[8 + 9]);
    EXPECT_EQ(vmdRead<UINT16>(voice(0).elements[9].param16, 0), wave9); // wave flag 0 keeps it
    // Key 8 is inside the count but has no flag, so being in range is not enough to be
    // initialised.
    EXPECT_EQ(vmdImage(voice(0).elements[8]), before.images[8 + 8]);
}

TEST_F(VoiceJobInit, InitialiseEventsOutsideTheVoiceStateAnswer25AndChangeNothing) {
    for (UINT32 s : {StmcSrv_tollan::StateTyp_GeneralMulti, StmcSrv_tollan::StateTyp_GeneralDemo,
                     StmcSrv_tollan::StateTyp_GeneralMain}) {
        // The setup runs in the voice state on each pass, because the previous pass left another
        // state behind. The state under test is entered after the marking.
        voiceState();
        markLive(0, 13);
        setMode(0, 0);
        state(s);
        VoiceImages const before = images(0);
        size_t const messages = bridge.common.size();
        // The mask 0xFF asks for all eight elements and the other flags are set as well, so a job
        // that slipped past the state check would change the images.
        EXPECT_EQ(run<JobVoiceInitNormal>(EvtTyp_JobVoiceInit_Normal, {u8(1), u8(1), u8(1), u8(0xFF)}),
                  JobResult_WrongState);
        EXPECT_EQ(run<JobVoiceInitDrum>(EvtTyp_JobVoiceInit_Drum, {u8(1), u8(1), u8(1), u8(1), u8(0)}),
                  JobResult_WrongState);
        EXPECT_EQ(images(0), before) << s;
        EXPECT_EQ(mode(0), 0);
        EXPECT_EQ(bridge.common.size(), messages);
    }
}

TEST_F(VoiceJobInit, TheSecondCommonSkipAnnouncesTheArpeggioOnlyOutsideAnEditorProgramChange) {
    voiceState();
    JobVoiceInitNormal job(tools.get(), EvtTyp_JobVoiceInit_Normal);
    for (bool programChange : {false, true}) {
        VmdLog log;
        {
            VmdWatch<UINT8> eq(multi().parts[4].eq.param8, log, "eq");
            VmdWatch<UINT8> arpCommon(arpeggio().common.param8, log, "arpCommon");
            VmdWatch<UINT8> arpPart(arpeggio().parts[4].param8, log, "arpPart");
            // The group is entered just around the call and left again with returns, so it does
            // not carry over into the checks.
            if (programChange) groupId.setup(GroupId_ProgramChange);
            job.skipToCommon2Block(4);
            if (programChange) groupId.returns();
        }
        EXPECT_EQ(vmdOf(log, "eq").size(), multi().parts[4].eq.param8.getElementSum());
        // Without the program change the arpeggio common is announced and the part gives 36 calls;
        // with it both logs stay empty. The EQ is announced in full either way.
        EXPECT_EQ(vmdOf(log, "arpCommon").empty(), programChange);
        EXPECT_EQ(vmdOf(log, "arpPart").size(), programChange ? 0u : 36u);
        // The reflect flag has to read 0 after both passes, whether or not the arpeggio was
        // announced.
        EXPECT_EQ(vmdRead<UINT8>(arpeggio().commonFlag.param8, ArpeggioParameterModel::Index_FlagReflect), 0);
    }
}

TEST_F(VoiceJobInit, InTheMultiStateTheSecondCommonInitialisesTheArpeggioPartOnlyWithParamWithVoice) {
    voiceState();
    markLive(4, 17);
    multiState();
    Bytes const reverb = vmdImage(multi().reverb);
    Bytes const eq = vmdImage(multi().parts[4].eq);
    JobVoiceInitNormal job(tools.get(), EvtTyp_JobVoiceInit_Normal);
    Temporary t = temporary();
    // A temporary model supplies the expected bytes: its arpeggio part 4 is initialised directly,
    // without going through the job.
    t->arpeggio()->parts[4].initialize(0, false);
    Bytes const initial = vmdImage(t->arpeggio()->parts[4]);
    for (UINT8 withVoice : {0, 1}) {
        // Marked again on each pass, so that both passes start from the same bytes and an earlier
        // initialise cannot influence the later one.
        markBlock<UINT8>(arpeggio().parts[4].param8, 17, {0});
        Bytes const marked = vmdImage(arpeggio().parts[4]);
        ASSERT_NE(marked, initial);
        // Value 18 of the part decides whether the arpeggio part follows the voice: with 0 the
        // marked bytes stay, with 1 they become the initial ones.
        multi().parts[4].param8.set(withVoice, 18, false);
        job.initializeToCommon2Block(4);
        EXPECT_EQ(vmdImage(arpeggio().parts[4]), withVoice ? initial : marked) << int(withVoice);
        // Reverb and part EQ stay as they are in both passes, since in this state the flag admits
        // the arpeggio part alone.
        EXPECT_EQ(vmdImage(multi().reverb), reverb);
        EXPECT_EQ(vmdImage(multi().parts[4].eq), eq);
    }
}

// ---- store --------------------------------------------------------------------------------------

constexpr UINT32 Target = (63u << 16) | (2u << 8) | 17u;

TEST_F(VoiceJobInit, AStoreWritesTheVoiceNamesItAndReportsOnlyUnderTheEditorsGroup) {
    struct Row {
        UINT32 group;
        size_t messages;
    };
    // The same store runs under two groups. Under the edit group it sends one message, under the
    // received group none, while the stored bytes and name are the same in kind.
    for (Row row : {Row{GroupId_Edit, 1}, Row{GroupId_Received, 0}}) {
        voiceState();
        markLive(0, 7);
        additional().dialogResult.param8.set(UINT8{0}, 1, false);
        size_t const before = bridge.common.size();
        groupId.setup(row.group);
        // The three bytes form the content number: 63, 2 and 17 give 0x3F0211, which is Target.
        EXPECT_EQ(run<JobVoiceStore>(EvtTyp_StoreOfVoice, {u8(63), u8(2), u8(17)}), 1u);
        groupId.returns();
        EXPECT_EQ(bridge.common.size(), before + row.messages) << row.group;
        EXPECT_EQ(progress(), 100);
        // After a store the live voice matches its file, so it no longer counts as edited.
        EXPECT_EQ(mode(0), 0);
        auto expected = vmdBuffer();
        VoiceRecallBase escape(tools.get(), EvtTyp_ReflectOfVoice);
        // The escape writes the live voice in the stored format, which gives the expected file
        // bytes without repeating the layout here.
        escape.escapeVoiceData(expected.get(), 0);
        EXPECT_EQ(storedBytes(cs::ContType_Voice, Target), vmdBytes(*expected));
        std::string name = "Marked Voice";
        ModelParams<UINT8>& c = voice(0).common.param8;
        // The stored name is the voice's own name extended by a category text built from the first
        // four values of the common block. The call changes name in place.
        cs::Work::addCategoryString(name, vmdRead<UINT8>(c, 0), vmdRead<UINT8>(c, 1), vmdRead<UINT8>(c, 2),
                                    vmdRead<UINT8>(c, 3));
        EXPECT_EQ(storedName(cs::ContType_Voice, Target), name);
    }
}

TEST_F(VoiceJobInit, AShorterVoiceStoredOverALongerOneLeavesNothingOfItBehind) {
    voiceState();
    // The drum voice is stored first because it is the longer one; the normal voice then goes to
    // the same number.
    markLive(0, 7, true);
    JobVoiceStore job(tools.get(), EvtTyp_StoreOfVoice);
    ASSERT_EQ(job.storeVoiceContents(Target, 0), 1u);
    Bytes const drum = storedBytes(cs::ContType_Voice, Target);
    markLive(0, 9);
    ASSERT_EQ(job.storeVoiceContents(Target, 0), 1u);
    auto expected = vmdBuffer();
    job.escapeVoiceData(expected.get(), 0);
    // Confirms that the second voice really is shorter. The comparison after it covers the length
    // as well, so a tail left from the drum voice would fail.
    EXPECT_LT(vmdBytes(*expected).size(), drum.size());
    EXPECT_EQ(storedBytes(cs::ContType_Voice, Target), vmdBytes(*expected));
}

TEST_F(VoiceJobInit, AStoreWithoutAContentFileAnswers22AndNamesNothing) {
    voiceState();
    markLive(0, 7);
    JobVoiceStore job(tools.get(), EvtTyp_StoreOfVoice);
    // The void number has no content file.
    EXPECT_EQ(job.storeVoiceContents(cs::ContentNumber_Void, 0), JobResult_NoContent);
    EXPECT_EQ(job.storeVoiceFile(cs::ContentNumber_Void, 0), JobResult_NoContent);
    EXPECT_EQ(storedName(cs::ContType_Voice, cs::ContentNumber_Void), "<none>");
}

TEST_F(VoiceJobInit, AStoreInTheMultiStateKeepsTheCurrentPartsVoiceWhereTheMultiDecides) {
    constexpr UINT32 Stored = (63u << 16) | (3u << 8) | 9u;
    voiceState();
    markLive(0, 7);
    ASSERT_EQ(run<JobVoiceStore>(EvtTyp_StoreOfVoice, {u8(63), u8(3), u8(9)}), 1u);
    Bytes const n = storedBytes(cs::ContType_Voice, Stored);
    markLive(0, 21); // other effects, EQ and arpeggio
    multiState();
    additional().multi.param8.set(
        UINT8{3}, AdditionalParameterModel::MultiNode::ExceptionalParam8::Index_CurrentSelectPart, false);
    // Part 3 is now the current part and points at the voice stored above. The store below still
    // takes part 0, so the two sources can be told apart.
    select(3, 63, 3, 9);
    ASSERT_EQ(run<JobVoiceStore>(EvtTyp_StoreOfVoice, {u8(63), u8(2), u8(17)}), 1u);
    auto stored = vmdData(storedBytes(cs::ContType_Voice, Target));
    auto of = vmdData(n);
    auto block = [&](cs::Data& d, Pos pos) {
        // A non-fatal check is needed here, because the fatal googletest macros return without a
        // value and this lambda returns bytes.
        EXPECT_EQ(tools->voiceSearchHead(&d, pos, 0), 1u) << pos;
        UINT32 size = 0;
        d.read(&size);
        // The value of tell runs 28 ahead of the index into the data. With a size word at index
        // 100, tell gives 128 after the search and 132 after the read, so the block's bytes start
        // at 104.
        Bytes out(d.getPointer() + (d.tell() - 28), d.getPointer() + (d.tell() - 28) + size);
        return out;
    };
    // These four blocks must equal those of the voice part 3 uses, not the live effects that seed
    // 21 left behind.
    for (Pos pos :
         {Pos::SearchPos_Reverb, Pos::SearchPos_Chorus, Pos::SearchPos_PartEq, Pos::SearchPos_ArpeggioCommon})
        EXPECT_EQ(block(*stored, pos), block(*of, pos)) << pos;
    // The common block and the arpeggio part still come from the live memory of part 0.
    EXPECT_EQ(block(*stored, Pos::SearchPos_Common), vmdImage(voice(0).common));
    EXPECT_EQ(block(*stored, Pos::SearchPos_ArpeggioPart), vmdImage(arpeggio().parts[0]));
}

constexpr UINT8 MixMsb = 63;
constexpr UINT8 MixLsb = 60;

TEST_F(VoiceJobInit, AMixVoiceStoreIntoAnEmptySlotOfAFullStoreAnswers32AndStoresNothing) {
    voiceState();
    markLive(2, 7);
    // Fills 16 times 16 slots, 256 voices, with numbers from 0x3F8080 to 0x3F8F8F.
    for (UINT32 m = 0; m < 16; ++m)
        for (UINT32 p = 0; p < 16; ++p)
            add(cs::ContType_Voice, 0x3F8080 + m * 256 + p, "V");
    // The bank's slots of the current multi are empty (the store is full of other multis' voices).
    ASSERT_EQ(tools->setCurrentMultiNumber(20), 1u);
    EXPECT_EQ(run<JobMixVoiceStore>(EvtTyp_StoreOfMixVoice, {u32(2), u8(MixMsb), u8(MixLsb), u8(5)}),
              JobResult_MixingVoiceFull);
    EXPECT_EQ(bridge.notices, (std::vector<unsigned short>{SendMessageTools::Notice_MixingVoiceFull}));
    EXPECT_TRUE(storedBytes(cs::ContType_Voice, JobTools::getVoiceContentNumber(MixMsb, MixLsb, 5)).empty());
    // The refusal comes before any progress is reported.
    EXPECT_EQ(progress(), 0);
    // Program 16 lies outside the 16-slot bank: no space check.
    bridge.notices.clear();
    // The bank's programs run from 0 to 15, so 16 is the first one outside. The store is still
    // full here, yet the job answers 1.
    EXPECT_EQ(run<JobMixVoiceStore>(EvtTyp_StoreOfMixVoice, {u32(2), u8(MixMsb), u8(MixLsb), u8(16)}), 1u);
    EXPECT_TRUE(bridge.notices.empty());
    EXPECT_EQ(progress(), 100);
}

TEST_F(VoiceJobInit, AMixVoiceStoreCopiesThePartUnderGroup41AndMarksOtherPartsOfTheSameVoice) {
    voiceState();
    markLive(2, 7);
    multiState();
    // Parts 2, 5 and 7 share program 4, the one about to be stored. Part 9 uses program 3 and
    // serves as the control.
    for (UINT32 q : {2u, 5u, 7u})
        select(q, MixMsb, MixLsb, 4);
    select(9, MixMsb, MixLsb, 3);
    setMode(5, 0);
    setMode(7, 1);
    setMode(7, 2); // in compare
    setMode(9, 0);
    // The part's mono/poly mode differs from its voice's: the copy changes the voice.
    UINT8 const mono = vmdRead<UINT8>(voice(2).common.param8, 25);
    // The part gets the opposite of its voice's value, for example 0 where the voice has 1, so the
    // copy has something to write.
    multi().parts[2].param8.set(static_cast<UINT8>(mono ? 0 : 1), 2, false);
    VmdLog log;
    {
        // The probe runs at each announced value and records whether the mixing-voice store group
        // was active at that moment.
        VmdWatch<UINT8> common(voice(2).common.param8, log, "common",
                               [&] { return groupId.current() == GroupId_MixVoiceStore; });
        EXPECT_EQ(run<JobMixVoiceStore>(EvtTyp_StoreOfMixVoice, {u32(2), u8(MixMsb), u8(MixLsb), u8(4)}), 1u);
    }
    // The loop below would pass on an empty log, so at least one call is required first.
    ASSERT_FALSE(log.empty());
    for (auto const& c : log)
        EXPECT_TRUE(c.probe) << c.index;
    EXPECT_EQ(vmdRead<UINT8>(voice(2).common.param8, 25), mono ? 0 : 1);
    // The stored part 2 is unedited. Part 5 holds the same voice and goes from 0 to 1, part 7
    // stays in compare at 2, and part 9 with its other voice keeps 0.
    EXPECT_EQ(mode(2), 0);
    EXPECT_EQ(mode(5), 1);
    EXPECT_EQ(mode(7), 2);
    EXPECT_EQ(mode(9), 0);
    EXPECT_EQ(groupId.current(), GroupId_Edit);
    EXPECT_FALSE(storedBytes(cs::ContType_Voice, JobTools::getVoiceContentNumber(MixMsb, MixLsb, 4)).empty());
}

} // namespace
