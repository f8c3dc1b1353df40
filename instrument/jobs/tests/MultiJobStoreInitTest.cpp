// The multi store, copy and initialise jobs: a store and recall through the real
// content server, the store answer and its reply byte, the initialise requests
// (all, GM, selected parts), the part copies from multi data, and the framing of
// what an initialise sends, read back by an independent MIDI parser.
#include "MultiJobTestSupport.h"

#include "instrument/convert/MultiConvertUpdaters.h"
#include "instrument/convert/SendUpdaterSets.h"
#include "instrument/convert/tests/ConvertTestSupport.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "instrument/model/BankSelect.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace CMA_tollan;
using namespace cma_multi_job_test;
using cma_vmd_test::vmdBuffer;
using cma_vmd_test::vmdBytes;
using cma_vmd_test::vmdData;
using cma_vmd_test::vmdImage;
using cma_vmd_test::vmdRead;
namespace cs = ContSrv_tollan;

class MultiJobStore : public MultiJobFixture {};

TEST_F(MultiJobStore, StoreThenRecallGivesIdenticalImages) {
    // The content has to exist first: a store to a number without one is refused with 22, as the
    // test for that event shows.
    add(cs::ContType_Multi, 2, "Template");
    mjMark(multi(), arpeggio(), 8, "Round Trip");
    std::vector<Bytes> const stored = liveImages();

    JobMixStore store(tools.get(), EvtTyp_StoreOfMix);
    ASSERT_EQ(store.storeMultiContents(cs::ContType_Multi, 2, 16), 1u);
    EXPECT_EQ(storedName(cs::ContType_Multi, 2), "Round Trip");

    mjMark(multi(), arpeggio(), 1, "Changed");
    // Confirms the second marking changed the live model, so the equality at the end can only come
    // from the recall.
    ASSERT_NE(liveImages(), stored);
    MultiReflect reflect(tools.get(), EvtTyp_ReflectOfMulti);
    UINT32 count = 0;
    ASSERT_EQ(reflect.reflectMultiFile(cs::ContType_Multi, 2, count), 1u);
    EXPECT_EQ(count, 16u);
    EXPECT_EQ(liveImages(), stored);
}

TEST_F(MultiJobStore, TheStoredContentIsExactlyTheEscapeEvenOverALongerOne) {
    add(cs::ContType_Multi, 2, "Template");
    // A longer content in place first: its tail must not survive the store.
    {
        // The order matters: catch the data, fill it, hand it back with releaseContentData and
        // only then close the file. Both moves give up ownership, so neither object may be used
        // afterwards.
        auto file = tools->openContentDataFile(cs::ContType_Multi, 2, cs::OpenMode_Write);
        auto data = tools->catchContentData(file.get());
        ASSERT_TRUE(data);
        Bytes junk(3000, 0x5A);
        data->write(junk.data(), static_cast<UINT32>(junk.size()));
        tools->releaseContentData(file.get(), std::move(data));
        tools->closeContentDataFile(std::move(file));
    }
    JobMixStore store(tools.get(), EvtTyp_StoreOfMix);
    ASSERT_EQ(store.storeMultiFile(cs::ContType_Multi, 2, 16), 1u);
    auto expected = vmdBuffer();
    // Taken after the store, from the same live model; comparing whole byte strings also compares
    // their lengths, so a leftover tail would fail.
    ASSERT_EQ(store.escapeMultiData(expected.get(), 16, false), 1u);
    EXPECT_EQ(storedBytes(cs::ContType_Multi, 2), vmdBytes(*expected));
}

TEST_F(MultiJobStore, EventElevenAnswersZeroAndAppendsOne) {
    add(cs::ContType_Multi, 4, "Template");
    mjMark(multi(), arpeggio(), 3, "Eleven");
    tools->setEditFlagToMulti();
    setCurrentNumber(4);
    JobMixStore job(tools.get(), EvtTyp_StoreOfMix);
    auto in = mjRequest({u8(4), u8(1)});
    EvtSrv_tollan::MemoryHolder out(JobEventHolderSize);
    // A successful store answers 0 and puts 1 in the reply, whereas the reflect events answer 1.
    // The reply byte takes four bytes of the holder.
    EXPECT_EQ(job.execEvent(in.get(), &out), 0u);
    out.rewind();
    EXPECT_EQ(jobpayload::readU8(out), 1u);
    EXPECT_EQ(out.getSize(), 4u);
    EXPECT_EQ(multiMode(), 0);
    EXPECT_EQ(storedName(cs::ContType_Multi, 4), "Eleven");
    auto expected = vmdBuffer();
    ASSERT_EQ(job.escapeMultiData(expected.get(), 16, false), 1u);
    EXPECT_EQ(storedBytes(cs::ContType_Multi, 4), vmdBytes(*expected));

    // Without a reply holder the answer is the same.
    auto again = mjRequest({u8(4), u8(0)});
    EXPECT_EQ(job.execEvent(again.get(), nullptr), 0u);
}

TEST_F(MultiJobStore, EventElevenWithoutAContentAnswersTwentyTwoAndClearsTheFlag) {
    tools->setEditFlagToMulti();
    JobMixStore job(tools.get(), EvtTyp_StoreOfMix);
    // No user multi of that number: the content server has no file for it.
    auto in = mjRequest({u8(200), u8(1)});
    EvtSrv_tollan::MemoryHolder out(JobEventHolderSize);
    EXPECT_EQ(job.execEvent(in.get(), &out), 22u);
    out.rewind();
    // On failure the reply repeats the answer, 22 in both; on success the two differ.
    EXPECT_EQ(jobpayload::readU8(out), 22u);
    // The edit flag goes even though nothing was stored, so callers can't read a cleared flag as
    // proof of a successful store.
    EXPECT_EQ(multiMode(), 0);
    EXPECT_EQ(job.execEvent(nullptr, &out), 23u);
}

TEST_F(MultiJobStore, EventNinetyWithEverythingAndGmNamesTheMultiGmAndSetsTheGmBanks) {
    mjMark(multi(), arpeggio(), 5, "Before");
    bridge.common.clear();
    Temporary t = temporary();
    JobMixInit job(tools.get(), EvtTyp_JobMixInit);
    // The fields are: everything, GM, common blocks, part mask, audio. With everything set, the
    // mask of 0 still covers all 16 parts.
    auto in = mjRequest({u8(1), u8(1), u8(0), u16(0), u8(0)});
    EXPECT_EQ(job.execEvent(in.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "GM");
    for (UINT32 p = 0; p < 16; ++p) {
        SCOPED_TRACE(p);
        ModelParams<UINT8>& v = multi().parts[p].voice;
        // Part index 9 is the tenth part, where GM places the drums; it gets bank value 127 and
        // the others 0.
        EXPECT_EQ(vmdRead<UINT8>(v, 0), p == 9 ? 127 : 0);
        EXPECT_EQ(vmdRead<UINT8>(v, 1), 0);
        // Switched off first, then set to its initial value with the rest of the block.
        EXPECT_EQ(vmdRead<UINT8>(multi().parts[p].param8, 54), vmdRead<UINT8>(t->multi()->parts[p].param8, 54));
        EXPECT_EQ(vmdRead<UINT8>(arpeggio().parts[p].param8, 0), 0);
    }
    // An initialised multi counts as edited, because its values are not stored yet; a reflect
    // would leave 0 here.
    EXPECT_EQ(multiMode(), 1);
    EXPECT_FALSE(tools->isStatusReflectMultiExecut());
    EXPECT_FALSE(bridge.common.empty());
}

TEST_F(MultiJobStore, EventNinetyWithEverythingGivesTheInitialMulti) {
    mjMark(multi(), arpeggio(), 5, "Before");
    JobMixInit job(tools.get(), EvtTyp_JobMixInit);
    auto in = mjRequest({u8(1), u8(0), u8(0), u16(0), u8(0)});
    EXPECT_EQ(job.execEvent(in.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "Initialized Multi");
    // The name is padded with zero bytes to its length.
    Bytes const name = vmdImage(multi().common.name);
    // "Initialized Multi" fills bytes 0 to 16, so the padding starts at 17. At least 18 bytes are
    // needed for the loop to check anything.
    ASSERT_GE(name.size(), 18u);
    for (size_t i = 17; i < name.size(); ++i) EXPECT_EQ(name[i], 0) << i;

    // The same values as a model initialised from its tables.
    Temporary t = temporary();
    for (UINT32 p = 0; p < 16; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(vmdImage(multi().parts[p].eq), vmdImage(t->multi()->parts[p].eq));
        EXPECT_EQ(vmdRead<UINT8>(multi().parts[p].voice, 0), vmdRead<UINT8>(t->multi()->parts[p].voice, 0));
        EXPECT_EQ(vmdRead<UINT8>(multi().parts[p].voice, 1), vmdRead<UINT8>(t->multi()->parts[p].voice, 1));
        EXPECT_EQ(vmdRead<UINT8>(multi().parts[p].param8, 3), vmdRead<UINT8>(t->multi()->parts[p].param8, 3));
    }
    EXPECT_EQ(vmdImage(multi().masterEq), vmdImage(t->multi()->masterEq));
    EXPECT_EQ(vmdRead<UINT8>(multi().common.param8, 26), vmdRead<UINT8>(t->multi()->common.param8, 26));
    EXPECT_EQ(vmdImage(multi().audioInputParts[1]), vmdImage(t->multi()->audioInputParts[1]));
}

TEST_F(MultiJobStore, EventNinetyWithTwoPartsInitialisesOnlyThem) {
    mjMark(multi(), arpeggio(), 5, "Kept Name");
    // Four parts get the same values, but the mask below names only two of them; parts 2 and 3
    // show what an unselected part keeps.
    for (UINT32 p = 0; p < 4; ++p) {
        multi().parts[p].param8.set(1, 54, false);
        arpeggio().parts[p].param8.set(1, 0, false);
    }
    // Makes sure the writes were taken; otherwise a 0 in parts 0 and 1 would say nothing about the
    // initialise.
    for (UINT32 p = 0; p < 4; ++p) ASSERT_EQ(vmdRead<UINT8>(arpeggio().parts[p].param8, 0), 1) << p;
    std::vector<Bytes> const before = liveImages();
    Temporary t = temporary();

    JobMixInit job(tools.get(), EvtTyp_JobMixInit);
    // Bit p of the mask selects part p: 0x0003 has bits 0 and 1 set. The multi name belongs to the
    // common blocks, which were not asked for, and stays.
    auto in = mjRequest({u8(0), u8(0), u8(0), u16(0x0003), u8(0)});
    EXPECT_EQ(job.execEvent(in.get(), nullptr), 1u);
    EXPECT_EQ(mjName(multi()), "Kept Name");
    for (UINT32 p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        bool const selected = p < 2;
        EXPECT_EQ(vmdRead<UINT8>(multi().parts[p].param8, 54),
                  selected ? vmdRead<UINT8>(t->multi()->parts[p].param8, 54) : 1);
        EXPECT_EQ(vmdRead<UINT8>(arpeggio().parts[p].param8, 0), selected ? 0 : 1);
        if (selected)
            EXPECT_EQ(vmdImage(multi().parts[p].eq), vmdImage(t->multi()->parts[p].eq));
        else
            EXPECT_EQ(vmdImage(multi().parts[p]), before[6 + p]);
    }
    // The audio inputs follow the six common blocks and 16 parts, so entry 6 + 16 + 1 = 23 is the
    // second one.
    EXPECT_EQ(vmdImage(multi().audioInputParts[1]), before[23]);
    EXPECT_EQ(multiMode(), 1);
}

TEST_F(MultiJobStore, TheAudioInitialisesTheAnalogInputsInsertionTypes) {
    multi().insertion.blocks[0].param16.set(2, EffectSpecTableBase::Index_Type, false);
    multi().audioInputParts[0].param8.set(7, 1, false);
    Bytes const network = vmdImage(multi().audioInputParts[1]);
    JobMixInit job(tools.get(), EvtTyp_JobMixInit);
    // The arguments follow the order of the request fields, and only the last one, audio, is set.
    // It resets the first audio input and the insertion types but not the second input.
    ASSERT_EQ(job.initMix(0, 0, 0, 0, 1), 1u);
    EXPECT_EQ(vmdRead<UINT16>(multi().insertion.blocks[0].param16, EffectSpecTableBase::Index_Type), 0);
    EXPECT_EQ(vmdRead<UINT16>(multi().insertion.blocks[1].param16, EffectSpecTableBase::Index_Type), 0);
    Temporary t = temporary();
    EXPECT_EQ(vmdImage(multi().audioInputParts[0]), vmdImage(t->multi()->audioInputParts[0]));
    EXPECT_EQ(vmdImage(multi().audioInputParts[1]), network);
}

// ---- copies from multi data ------------------------------------------------------------------------

class MultiJobCopy : public MultiJobFixture {
protected:
    // Fills t as well as returning the data, so a test can compare the live blocks with the model
    // the data came from. The two audio inputs get different values, 3 and 5, which exposes a copy
    // from the wrong one. EXPECT is used because ASSERT cannot stand in a function that returns a
    // value.
    std::unique_ptr<cs::Data> source(UINT32 partSum, Temporary& t) {
        t = temporary();
        mjMark(*t->multi(), *t->arpeggio(), 12, "Source");
        t->multi()->audioInputParts[0].param8.set(3, 1, false);
        t->multi()->audioInputParts[1].param8.set(5, 1, false);
        auto data = vmdBuffer();
        EXPECT_EQ(tools->serializeMultiDataFromTemporaryModel(t.get(), data.get(), partSum), 1u);
        return data;
    }
};

TEST_F(MultiJobCopy, TheNetworkInputToItselfCopiesIntoAudioPartOne) {
    Temporary t;
    auto data = source(16, t);
    Bytes const analog = vmdImage(multi().audioInputParts[0]);
    MultiCopyPartBase copy(tools.get(), EvtTyp_ReflectOfMulti);
    EXPECT_EQ(copy.multiCopyPart(data.get(), MultiCopyPartBase::DefaultNetworkIndex,
                                 MultiCopyPartBase::DefaultNetworkIndex),
              1u);
    EXPECT_EQ(vmdImage(multi().audioInputParts[1]), vmdImage(t->multi()->audioInputParts[1]));
    EXPECT_EQ(vmdImage(multi().audioInputParts[0]), analog);
}

TEST_F(MultiJobCopy, APartCopiesWithItsArpeggioAndTakesTheReceiveChannelOfItsPlace) {
    Temporary t;
    auto data = source(16, t);
    MultiCopyPartBase copy(tools.get(), EvtTyp_ReflectOfMulti);
    UINT8 const first = MultiCopyPartBase::DefaultFirstPartIndex;
    // Copy indices count the parts from DefaultFirstPartIndex, so this takes part 2 to part 5.
    // Parameter 1, the receive channel, becomes 5 to suit the target place and is not copied;
    // parameter 3 comes from the source.
    ASSERT_EQ(copy.multiCopyPart(data.get(), first + 2, first + 5), 1u);
    EXPECT_EQ(vmdRead<UINT8>(multi().parts[5].param8, 1), 5);
    EXPECT_EQ(vmdRead<UINT8>(multi().parts[5].param8, 3), vmdRead<UINT8>(t->multi()->parts[2].param8, 3));
    EXPECT_EQ(vmdImage(arpeggio().parts[5]), vmdImage(t->arpeggio()->parts[2]));
    EXPECT_EQ(vmdRead<UINT8>(arpeggio().commonFlag.param8, 0), 0);
}

TEST_F(MultiJobCopy, TheCommonCopyKeepsTheInsertionAndTakesTheArpeggioCommon) {
    Temporary t;
    auto data = source(16, t);
    t->multi()->insertion.blocks[0].param16.set(2, EffectSpecTableBase::Index_Type, false);
    Bytes const insertion = vmdImage(multi().insertion);
    MultiCopyPartBase copy(tools.get(), EvtTyp_ReflectOfMulti);
    // Index 0 for both source and target selects the common blocks.
    ASSERT_EQ(copy.multiCopyPart(data.get(), 0, 0), 1u);
    EXPECT_EQ(mjName(multi()), "Source");
    EXPECT_EQ(vmdImage(multi().insertion), insertion);
    EXPECT_EQ(vmdImage(arpeggio().common), vmdImage(t->arpeggio()->common));
}

TEST_F(MultiJobCopy, PairsThatDoNotFitAndBlocksTheDataLacksAnswerTwentyFour) {
    Temporary t;
    // The data holds only parts 0 and 1, so first + 3 is a valid index whose block is absent.
    auto data = source(2, t);
    MultiCopyPartBase copy(tools.get(), EvtTyp_ReflectOfMulti);
    UINT8 const first = MultiCopyPartBase::DefaultFirstPartIndex;
    UINT8 const analog = MultiCopyPartBase::DefaultAnalogIndex;
    UINT8 const network = MultiCopyPartBase::DefaultNetworkIndex;
    struct Case {
        UINT8 from;
        UINT8 to;
    };
    std::vector<Case> const cases = {
        {0, 1},                       // common to a part
        {first, analog},              // part to an audio input
        {first + 3, first},           // a part the data does not hold (two parts)
        {analog, first},              // analog input to a part
        {network, first},             // network input to a part
        {200, 200},                   // no such group
    };
    Bytes const before = vmdImage(multi());
    for (Case const& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        EXPECT_EQ(copy.multiCopyPart(data.get(), c.from, c.to), 24u);
    }
    // One image taken before the loop covers all the cases, so a refused pair must not have
    // written any block on the way.
    EXPECT_EQ(vmdImage(multi()), before);
    EXPECT_EQ(copy.copyADPartToAudioPart(data.get(), 2), 24u);
    EXPECT_EQ(copy.copyVNetPartToAudioPart(data.get(), 2), 24u);
    auto empty = vmdData(Bytes{});
    EXPECT_EQ(copy.copyPartToPart(empty.get(), 0, 1), 24u);
}

// ---- what an initialise sends, framed ------------------------------------------------------------

// Writes the messages to a file and has the parser read them back: every message
// one system-exclusive message with the same data bytes.
void multiJobExpectFramed(std::vector<Bytes> const& sent) {
    // Checks the frame bytes here first, so a wrong start or end is reported before the parser
    // runs. A failed ASSERT leaves this function only, and the calling test goes on.
    for (Bytes const& m : sent) {
        ASSERT_GE(m.size(), 2u);
        EXPECT_EQ(m.front(), 0xF0);
        EXPECT_EQ(m.back(), 0xF7);
    }
    cma_mido::MidoRun const run = cma_mido::parseWithMido(sent);
    // The three checks go from cause to effect: the run could not be made, the module is missing,
    // the script failed. Each one stops here, so the message names the first cause and not a
    // mismatch of lines.
    ASSERT_TRUE(run.error.empty()) << run.error << " (scripts/setup.sh installs python3 and python3-mido)";
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, cma_mido::sysExLines(sent));
}

// The live models with the send side subscribed, and job tools over them.
struct MultiJobSendSide {
    // The updater sets are already in place when this body runs, so initialising the models can
    // send messages; the log is cleared last to leave a test only what its job sends.
    MultiJobSendSide() {
        side.setDeviceSetting(3);
        side.core.multi()->initialize(false);
        side.core.arpeggio()->initialize(false, false, false);
        side.core.additional()->initialize(false);
        cma_vmd_test::vmdSetName(side.core.multi()->common.name, "Not Initial");
        side.bridge.log.clear();
    }
    // The sets and the tools point into side, so side is declared first and destroyed last.
    cma_convert_test::ConvertSide side{StmcSrv_tollan::StateTyp_GeneralMulti};
    SendUpdaterSets sets{&side.assistant, &side.tools, &side.sysEx};
    JobTools tools{&side.core, &side.tools, &side.state, &side.action, &side.group, &side.received, nullptr,
                   side.manager.get()};
};

TEST(MultiJobSysEx, AnInitialiseThroughTheSendSideIsFramedSysEx) {
    MultiJobSendSide s;
    // Parts 0 and 1 and the common blocks, as the editor asks for them.
    JobMixInit job(&s.tools, EvtTyp_JobMixInit);
    auto in = mjRequest({u8(0), u8(0), u8(1), u16(0x0003), u8(0)});
    ASSERT_EQ(job.execEvent(in.get(), nullptr), 1u);
    // The messages are copied before the extra send below, so sent holds the job's output alone.
    std::vector<Bytes> const sent = s.side.bridge.messages();
    ASSERT_FALSE(sent.empty());
    // The last message is the change-mix announcement.
    s.tools.sendSysExGeneralOperateChangeMix();
    std::vector<Bytes> const withAnother = s.side.bridge.messages();
    // Sending one known change-mix message adds one entry; if it equals the last entry before it,
    // the job ended with the same message.
    ASSERT_EQ(withAnother.size(), sent.size() + 1);
    EXPECT_EQ(withAnother.back(), sent.back());
    multiJobExpectFramed(sent);
}

TEST(MultiJobSysEx, AReflectWithTheSetsConvertUpdaterIsFramedAndLeavesItOn) {
    MultiJobSendSide s;
    MultiPartVoiceConvertUpdater* updater = s.sets.multiPartVoiceUpdater();
    ASSERT_NE(updater, nullptr);
    // No content server: the multi is missing and is initialised instead.
    MultiReflect job(&s.tools, EvtTyp_ReflectOfMulti);
    job.initConvertUpdater(updater);
    auto in = mjRequest({u32(1), u32(3), u8(1)});
    ASSERT_EQ(job.execEvent(in.get(), nullptr), 1u);
    // The updater is on again even when the multi was missing and the job took the initialise
    // path.
    EXPECT_TRUE(updater->active);
    EXPECT_EQ(mjName(*s.side.core.multi()), "Initialized Multi");
    std::vector<Bytes> const sent = s.side.bridge.messages();
    multiJobExpectFramed(sent);

    // A part 16 reflect sends the change-mix message, framed the same way.
    s.side.bridge.log.clear();
    MultiPartReflect part(&s.tools, EvtTyp_ReflectOfMultiPartBlock);
    auto partIn = mjRequest({u8(16), u8(0)});
    ASSERT_EQ(part.execEvent(partIn.get(), nullptr), 1u);
    std::vector<Bytes> const mix = s.side.bridge.messages();
    // Nothing but the change-mix message goes out, as 16 names no part to load.
    ASSERT_EQ(mix.size(), 1u);
    multiJobExpectFramed(mix);
}

} // namespace
