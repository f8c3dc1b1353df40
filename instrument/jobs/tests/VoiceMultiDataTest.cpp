// Voice and multi content data: the block format and order, the search heads, whole
// voices and multis through temporary models and back, the refusals of data that
// does not fit, the one-block operations on the live model (apply, skip, initialise),
// and load, store and reflect against a real content server.
#include "VoiceMultiTestSupport.h"

#include "instrument/controller/TemporaryCoreModel.h"
#include "instrument/effects/EffectParameterSpecTableInterface.h"
#include "instrument/jobs/JobTools.h"
#include "instrument/model/VoiceParameterModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace CMA_tollan;
using namespace cma_vmd_test;
using Pos = JobTools::SearchPos;

// Index of the element count in the voice common param8. A drum voice holds 73 there. Voice data
// takes its count word from this value, so whatever marks a common block has to skip the index or
// the number of stored elements changes with it.
constexpr UINT32 numberOfElement = 22;

// Every value of a block to a value of its range that depends on the seed, except
// the indices skipped.
template <class T> void markBlock(ModelParams<T>& block, UINT32 seed, std::vector<UINT32> skip = {}) {
    // The specification supplies the range of each index, so one helper serves UINT8 and UINT16
    // blocks alike. Indices in skip keep the value they had before.
    auto* spec = block.getSpecification();
    for (UINT32 i = 0; i < block.getElementSum(); ++i) {
        if (std::find(skip.begin(), skip.end(), i) != skip.end()) continue;
        UINT32 const low = spec->minimum(i);
        // Computed in 32 bits so that a full byte range of 0 to 255 gives 256 instead of wrapping
        // to 0, which would make the modulo below divide by zero. With a range of 0 to 127, seed
        // 10 and index 120 the value is 130 % 128 = 2.
        UINT32 const span = UINT32(spec->maximum(i)) - low + 1;
        block.set(static_cast<T>(low + (seed + i) % span), i, false);
    }
}

// Writes the effect type first and one plain parameter after it, because a type change can load
// defaults over the other parameters. Seed 10 gives type 1 + 10 % 4 = 3 and value 30 at index 5;
// the type stays between 1 and 4 for any seed.
void markEffect(ModelParams<UINT16>& block, UINT32 seed) {
    block.set(static_cast<UINT16>(1 + seed % 4), EffectSpecTableBase::Index_Type, false);
    block.set(static_cast<UINT16>(20 + seed), 5, false);
}

// Fills each block that multi data carries with seed-dependent values, so a block that is missing,
// swapped or read into the wrong node shows up as a differing image. Seed 10 gets a name of its
// own; other seeds share the second name.
void markMulti(TemporaryCoreModel& t, UINT32 seed) {
    MultiParameterModel& m = *t.multi();
    vmdSetName(m.common.name, seed == 10 ? "Multi Ten" : "Multi Other");
    markBlock(m.common.param8, seed);
    markEffect(m.reverb.param16, seed);
    markBlock(m.reverb.param8, seed);
    // The chorus gets a seed one higher than the reverb, so the two effects differ in type and
    // value. With seed 10 the reverb is type 3 with 30 and the chorus type 4 with 31, which
    // exposes a mix-up of the two.
    markEffect(m.chorus.param16, seed + 1);
    markBlock(m.chorus.param8, seed);
    markEffect(m.insertion.blocks[0].param16, seed);
    markEffect(m.insertion.blocks[1].param16, seed + 2);
    markBlock<UINT8>(m.masterEq.param8, seed);
    markEffect(m.masterEffect.param16, seed);
    for (UINT32 p = 0; p < m.parts.getElementCount(); ++p) {
        // Switches and voice selections stay: they follow rules of their own.
        markBlock<UINT8>(m.parts[p].param8, seed + p, {0, 54});
        // The part number is added to the seed so that neighbouring parts hold different values
        // and a block that lands in the wrong part is noticed.
        markBlock(m.parts[p].eq.param8, seed + p);
    }
    for (UINT32 a = 0; a < 2; ++a)
        markBlock(m.audioInputParts[a].param8, seed + a);
    // The arpeggio lives in a model of its own but travels inside multi data, so it is marked here
    // too. Index 0 is left alone in the common block and in the parts.
    ArpeggioParameterModel& arp = *t.arpeggio();
    markBlock(arp.common.param8, seed, {0});
    for (UINT32 p = 0; p < 16; ++p)
        markBlock<UINT8>(arp.parts[p].param8, seed + p, {0});
}

// Marks the voice of one part together with the blocks outside the voice model that voice data
// also carries: reverb, chorus, the part's EQ, the arpeggio common block and its part. The caller
// passes how many elements to mark, 8 for a normal voice and 73 for a drum voice, which has to be
// within what the voice holds.
void markVoice(TemporaryCoreModel& t, UINT32 part, UINT32 seed, UINT32 elements) {
    VoiceParameterModel& v = *t.voice(part);
    vmdSetName(v.common.name, "Marked Voice");
    // The categories stay valid; the element count stays as the voice type set it.
    markBlock(v.common.param8, seed, {0, 1, 2, 3, numberOfElement});
    // Indices 0 to 3 were skipped above; the first two now get fixed values, so the categorised
    // name of a marked voice does not depend on the seed.
    vmdWrite<UINT8>(v.common.param8, 0, 2);
    vmdWrite<UINT8>(v.common.param8, 1, 3);
    markEffect(v.insertion.param16, seed);
    markEffect(v.insertion.blocks[0].param16, seed + 1);
    markEffect(v.insertion.blocks[1].param16, seed + 2);
    for (UINT32 e = 0; e < elements; ++e) {
        markBlock<UINT8>(v.elements[e].param8, seed + e);
        // The 16-bit value is set apart from param8 and differs per element: seed 3 gives 103 for
        // element 0 and 110 for element 7.
        vmdWrite<UINT16>(v.elements[e].param16, 0, static_cast<UINT16>(100 + seed + e));
    }
    markBlock(v.audition.param8, seed);
    MultiParameterModel& m = *t.multi();
    // These blocks belong to the multi and are shared by all parts, so marking a second voice in
    // the same temporary model overwrites the reverb and chorus marks of the first.
    markEffect(m.reverb.param16, seed);
    markEffect(m.chorus.param16, seed + 3);
    markBlock(m.parts[part].eq.param8, seed);
    markBlock(t.arpeggio()->common.param8, seed, {0});
    markBlock<UINT8>(t.arpeggio()->parts[part].param8, seed, {0});
}

// The name the content server keeps for a voice: its categories, then its name.
std::string categorised(std::string name, VoiceParameterModel& voice) {
    // The name was passed by value and is extended in place, so the caller's string stays as it
    // was. The prefix comes from the same content server function rather than from text spelled
    // out here, so expectations follow its format.
    ModelParams<UINT8>& c = voice.common.param8;
    cs::Work::addCategoryString(name, vmdRead<UINT8>(c, 0), vmdRead<UINT8>(c, 1), vmdRead<UINT8>(c, 2),
                                vmdRead<UINT8>(c, 3));
    return name;
}

// Needs no content server: data is built and read in memory, against temporary models and the live
// one.
class VoiceMultiData : public VoiceMultiFixture {};
// Adds the content server, for cases that store and load by content number and look at the stored
// bytes and names.
class VoiceMultiContent : public VoiceMultiContentFixture {};

// ---- the block format ------------------------------------------------------------------------------

TEST_F(VoiceMultiData, EveryBlockIsABigEndianSizeWordAndTheImage) {
    // Pairs one serialise call with the node whose image it has to produce, so all block writers
    // go through the same check.
    struct Row {
        char const* name;
        std::function<UINT32(cs::Data*)> write;
        ModelSrv_tollan::ModelPart* node;
    };
    JobTools& t = *tools;
    SystemParameterModel& system = *core->system();
    // Part numbers above 15 stand for the part 16 lower in the voice calls: 19 is written from
    // voice 3. The rows mix such numbers with plain ones, and use indices other than 0 so that an
    // ignored index would pick the wrong node.
    std::vector<Row> rows = {
        {"multi common", [&](cs::Data* d) { return t.serializeDataFromMultiCommonNode(d); }, &multi().common},
        {"reverb", [&](cs::Data* d) { return t.serializeDataFromMultiReverbNode(d); }, &multi().reverb},
        {"chorus", [&](cs::Data* d) { return t.serializeDataFromMultiChorusNode(d); }, &multi().chorus},
        {"insertion", [&](cs::Data* d) { return t.serializeDataFormMultiInsertionNode(d); },
         &multi().insertion},
        {"master EQ", [&](cs::Data* d) { return t.serializeDataFromMultiMasterEqNode(d); },
         &multi().masterEq},
        {"master effect", [&](cs::Data* d) { return t.serializeDataFromMultiMasterEffectNode(d); },
         &multi().masterEffect},
        {"part 5 EQ", [&](cs::Data* d) { return t.serializeDataFromMultiPartEqNode(d, 5); },
         &multi().parts[5].eq},
        {"part 5", [&](cs::Data* d) { return t.serializeDataFromMultiPartNode(d, 5); }, &multi().parts[5]},
        {"audio input 1", [&](cs::Data* d) { return t.serializeDataFromMultiAudioInputPartNode(d, 1); },
         &multi().audioInputParts[1]},
        {"voice common of part 19 (3)",
         [&](cs::Data* d) { return t.serializeDataFromVoiceCommonNode(d, 19); }, &voice(3).common},
        {"element 7 of part 3", [&](cs::Data* d) { return t.serializeDataFromVoiceElementNode(d, 3, 7); },
         &voice(3).elements[7]},
        {"voice insertion", [&](cs::Data* d) { return t.serializeDataFromVoiceInsertionNode(d, 3); },
         &voice(3).insertion},
        {"audition", [&](cs::Data* d) { return t.serializeDataFromVoiceAuditionNode(d, 3); },
         &voice(3).audition},
        {"arpeggio common", [&](cs::Data* d) { return t.serializeDataFromArpeggioCommonNode(d); },
         &arpeggio().common},
        {"arpeggio part 9", [&](cs::Data* d) { return t.serializeDataFromArpeggioPartNode(d, 9); },
         &arpeggio().parts[9]},
        {"system", [&](cs::Data* d) { return t.serializeDataFromSystemNode(d); }, &system.system},
        {"system master EQ", [&](cs::Data* d) { return t.serializeDataFromSystemMasterEqNode(d); },
         &system.master.eq},
        {"system master effect", [&](cs::Data* d) { return t.serializeDataFromSystemMasterEffectNode(d); },
         &system.master.effect},
    };
    for (Row const& row : rows) {
        auto data = vmdBuffer();
        data->write(UINT32{0xA5A5A5A5u}); // the block goes at the current offset
        ASSERT_EQ(row.write(data.get()), 1u) << row.name;
        // The marker word written first has to survive in front of the block, which shows that the
        // writer appends at the offset and neither rewinds nor overwrites.
        Bytes expected = vmdWord(0xA5A5A5A5u);
        vmdAppend(expected, vmdBlock(*row.node));
        EXPECT_EQ(vmdBytes(*data), expected) << row.name;
        // getBlockSize reports the image alone. The expected bytes hold 4 for the marker and 4 for
        // the size word besides it, hence the 8 taken off.
        EXPECT_EQ(tools->getBlockSize(), expected.size() - 8) << row.name;
    }
    // The size word first, most significant byte first.
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeDataFromVoiceElementNode(data.get(), 0, 0), 1u);
    // A size from 1 to 255 fills just the last of the four bytes. The two asserts keep it in that
    // range, because otherwise the literal comparison below would not show the byte order.
    UINT32 const size = static_cast<UINT32>(vmdImage(voice(0).elements[0]).size());
    ASSERT_LT(size, 256u);
    ASSERT_NE(size, 0u);
    EXPECT_EQ(Bytes(data->getPointer(), data->getPointer() + 4), (Bytes{0, 0, 0, static_cast<UINT8>(size)}));
}

// A block is written whole or not at all: the size word goes first, and if it finds no room the
// call returns 2 before any image byte is written.
TEST_F(VoiceMultiData, ABufferThatTakesNoSizeWordTakesNothing) {
    auto data = vmdData({1, 2, 3});
    // Moves to the end of the three bytes, where the size word and the count word find no room.
    data->seek(0, 2);
    EXPECT_EQ(tools->serializeDataFromMultiReverbNode(data.get()), 2u);
    EXPECT_EQ(tools->serializeDataFromVoiceElementSum(data.get(), 0), 2u);
    EXPECT_EQ(vmdBytes(*data), (Bytes{1, 2, 3}));
    // Nothing beyond the model either.
    auto open = vmdBuffer();
    // Each index is the first one past its range: parts are 0 to 15, elements 0 to 72 and audio
    // inputs 0 to 1. The buffer has room here, so the 2 comes from the index, and the size of 0
    // shows that not even a size word was written.
    EXPECT_EQ(tools->serializeDataFromMultiPartNode(open.get(), 16), 2u);
    EXPECT_EQ(tools->serializeDataFromVoiceElementNode(open.get(), 0, 73), 2u);
    EXPECT_EQ(tools->serializeDataFromMultiAudioInputPartNode(open.get(), 2), 2u);
    EXPECT_EQ(open->getSize(), 0u);
}

TEST_F(VoiceMultiData, TheElementCountWordIsTheVoicesNumberOfElement) {
    voice(2).initialize(VoiceParameterModel::VoiceType_Drum);
    // Lowers the count below the 73 that the drum type sets, so the word can be told apart from
    // one derived from the voice type or from the size of the element array.
    vmdWrite<UINT8>(voice(2).common.param8, numberOfElement, 40);
    auto data = vmdBuffer();
    EXPECT_EQ(tools->serializeDataFromVoiceElementSum(data.get(), 18), 1u); // part 18 is part 2
    EXPECT_EQ(vmdBytes(*data), vmdWord(40));
}

// ---- multi data: order, positions, round trips -------------------------------------------------------

TEST_F(VoiceMultiData, MultiDataHoldsItsBlocksInOrderAndTheSearchHeadFindsEach) {
    Temporary a = temporary();
    markMulti(*a, 10);
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(a.get(), data.get(), 4), 1u);
    // Serialising leaves the offset at the first content byte, which lies behind a 28-byte header.
    // The data can therefore be read straight away, and an index into the content bytes is the
    // offset minus 28.
    EXPECT_EQ(data->tell(), 28u);

    MultiParameterModel& m = *a->multi();
    ArpeggioParameterModel& arp = *a->arpeggio();
    Bytes expected;
    std::map<std::pair<UINT32, UINT32>, UINT32> at; // (position, index) -> offset of the size word
    // Notes where the size word will lie before appending the block. The first block is at 28 and
    // the second at 28 + 4 + the size of the first image.
    auto block = [&](UINT32 pos, UINT32 index, ModelSrv_tollan::ModelPart& node) {
        at[{pos, index}] = 28 + static_cast<UINT32>(expected.size());
        vmdAppend(expected, vmdBlock(node));
    };
    // The part count stands as a bare word between the master effect and the first part, with no
    // size in front of it. It also governs the arpeggio parts at the end, which have no count of
    // their own, so the reader has to keep it until then.
    block(0, 0, m.common);
    block(1, 0, m.reverb);
    block(2, 0, m.chorus);
    block(3, 0, m.insertion);
    block(5, 0, m.masterEq);
    block(6, 0, m.masterEffect);
    vmdAppend(expected, vmdWord(4));
    for (UINT32 p = 0; p < 4; ++p)
        block(7, p, m.parts[p]);
    block(8, 0, m.audioInputParts[0]);
    block(8, 1, m.audioInputParts[1]);
    block(9, 0, arp.common);
    for (UINT32 p = 0; p < 4; ++p)
        block(10, p, arp.parts[p]);
    ASSERT_EQ(vmdBytes(*data), expected);

    for (auto const& [where, offset] : at) {
        // Each search starts from an offset in the middle of the data, so it has to find the block
        // from the beginning and not from where the last call stopped.
        data->seek(40, 0);
        EXPECT_EQ(tools->multiSearchHead(data.get(), static_cast<Pos>(where.first), where.second), 1u)
            << where.first << "/" << where.second;
        // The offset ends on the size word and not on the image behind it, which is where the
        // deserialise calls expect to start.
        EXPECT_EQ(data->tell(), offset) << where.first << "/" << where.second;
    }
    // Search heads answer 1 for found and 0 for absent, unlike the serialise calls, where 1 is
    // success and refusals have codes of their own.
    struct Missing {
        UINT32 position;
        UINT32 index;
    };
    // No part 4 of four, no third audio input, no part EQ or element in multi data.
    for (Missing m2 :
         {Missing{7, 4}, Missing{10, 4}, Missing{8, 2}, Missing{4, 0}, Missing{11, 0}, Missing{12, 0}})
        EXPECT_EQ(tools->multiSearchHead(data.get(), static_cast<Pos>(m2.position), m2.index), 0u)
            << m2.position << "/" << m2.index;
    EXPECT_EQ(tools->multiSearchHead(nullptr, JobTools::SearchPos_Common, 0), 0u);
}

// Collects the edges of the search: the last index and the one after it, data without parts,
// positions that one of the two kinds of data does not have, and empty data.
TEST_F(VoiceMultiData, SearchHeadCases) {
    Temporary a = temporary();
    auto all = vmdBuffer();
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(a.get(), all.get(), 16), 1u);
    EXPECT_EQ(tools->multiSearchHead(all.get(), JobTools::SearchPos_Part, 16), 0u);
    EXPECT_EQ(tools->multiSearchHead(all.get(), JobTools::SearchPos_Part, 15), 1u);
    EXPECT_EQ(tools->multiSearchHead(all.get(), JobTools::SearchPos_AudioInputPart, 1), 1u);
    UINT32 const second = all->tell();
    ASSERT_EQ(tools->multiSearchHead(all.get(), JobTools::SearchPos_AudioInputPart, 0), 1u);
    UINT32 size = 0;
    all->read(&size);
    // Reading the size word moved the offset to the first image, so adding the size gives the
    // start of the next block.
    EXPECT_EQ(second, all->tell() + size); // the second lies right behind the first
    EXPECT_EQ(tools->multiSearchHead(all.get(), JobTools::SearchPos_PartEq, 0), 0u);

    auto none = vmdBuffer();
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(a.get(), none.get(), 0), 1u);
    EXPECT_EQ(tools->multiSearchHead(none.get(), JobTools::SearchPos_Part, 0), 0u);
    EXPECT_EQ(tools->multiSearchHead(none.get(), JobTools::SearchPos_ArpeggioPart, 0), 0u);
    // With a count of 0 neither kind of part can be found, yet the arpeggio common block is still
    // reached, since it does not depend on the count.
    EXPECT_EQ(tools->multiSearchHead(none.get(), JobTools::SearchPos_ArpeggioCommon, 0), 1u);

    auto voiceData = vmdBuffer();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), voiceData.get(), 0), 1u);
    voiceData->seek(60, 0);
    EXPECT_EQ(tools->voiceSearchHead(voiceData.get(), JobTools::SearchPos_Common, 0), 1u);
    EXPECT_EQ(voiceData->tell(), 28u);
    // A fresh normal voice has 8 elements, so 7 is the last index that is found.
    EXPECT_EQ(tools->voiceSearchHead(voiceData.get(), JobTools::SearchPos_Element, 8), 0u);
    EXPECT_EQ(tools->voiceSearchHead(voiceData.get(), JobTools::SearchPos_Element, 7), 1u);
    // These positions exist in multi data alone. Voice data carries the EQ and the arpeggio block
    // of its one part instead, under other positions.
    for (Pos p : {JobTools::SearchPos_MasterEq, JobTools::SearchPos_MasterEffect, JobTools::SearchPos_Part,
                  JobTools::SearchPos_AudioInputPart})
        EXPECT_EQ(tools->voiceSearchHead(voiceData.get(), p, 0), 0u) << p;

    // Position 0 of empty data is still its start; anything further is not there.
    auto empty = vmdBuffer();
    // Position 0 needs no block to be stepped over, so success here does not promise that a block
    // can be read. The reverb needs the size of the common block first, and there is none.
    EXPECT_EQ(tools->voiceSearchHead(empty.get(), JobTools::SearchPos_Common, 0), 1u);
    EXPECT_EQ(tools->voiceSearchHead(empty.get(), JobTools::SearchPos_Reverb, 0), 0u);
}

// The search walks over sizes and counts taken from the data itself, so it has to stop at values
// that the model or the data cannot back up.
TEST_F(VoiceMultiData, SearchHeadsStopAtCountsAboveTheModelsAndAtBlocksPastTheEnd) {
    Temporary a = temporary();
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(a.get(), data.get(), 2), 1u);
    Bytes bytes = vmdBytes(*data);
    ASSERT_EQ(tools->multiSearchHead(data.get(), JobTools::SearchPos_Part, 0), 1u);
    // The first part's size word follows the count word directly, so the count starts four bytes
    // earlier; 28 is taken off to get from the offset to an index into the bytes.
    UINT32 const countAt = data->tell() - 28 - 4;
    Bytes seventeen = bytes;
    // The count is big-endian, so its low byte is the last of the four. 17 is one more than the 16
    // parts of the model.
    seventeen[countAt + 3] = 17;
    auto tooMany = vmdData(seventeen);
    EXPECT_EQ(tools->multiSearchHead(tooMany.get(), JobTools::SearchPos_Part, 0), 0u);
    // Losing the last byte damages only the last arpeggio part. Its head is still found, because a
    // search checks the blocks it steps over and not the one it stops at; reading that block is
    // where the cut would be noticed.
    Bytes cut(bytes.begin(), bytes.end() - 1);
    auto shorter = vmdData(cut);
    EXPECT_EQ(tools->multiSearchHead(shorter.get(), JobTools::SearchPos_ArpeggioPart, 1), 1u);
    EXPECT_EQ(tools->multiSearchHead(shorter.get(), JobTools::SearchPos_PartEq, 0), 0u);
    Bytes huge = bytes;
    // Setting the top byte makes the size at least 0x7F000000, far more than the data holds, so
    // stepping over the common block fails.
    huge[0] = 0x7F; // the common block's size runs past the end
    auto past = vmdData(huge);
    EXPECT_EQ(tools->multiSearchHead(past.get(), JobTools::SearchPos_Reverb, 0), 0u);
}

// Only as many parts as the data holds are replaced. The receiving model gets marks of its own
// from another seed, so untouched parts can be told from parts reset to defaults.
TEST_F(VoiceMultiData, AMultiOfFourPartsComesBackAndLeavesTheOtherPartsAlone) {
    Temporary a = temporary();
    markMulti(*a, 10);
    Temporary b = temporary();
    markMulti(*b, 50);
    // Keeps the part and its arpeggio part as one byte string each, taken before the data arrives;
    // parts 4 to 15 are compared with it afterwards.
    std::vector<Bytes> before;
    for (UINT32 p = 0; p < 16; ++p) {
        before.push_back(vmdImage(b->multi()->parts[p]));
        vmdAppend(before.back(), vmdImage(b->arpeggio()->parts[p]));
    }
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(a.get(), data.get(), 4), 1u);
    // Starts at a value that no valid count has, so the 4 below must have been written by the
    // call.
    UINT32 n = 99;
    ASSERT_EQ(tools->deserializeMultiDataToTemporaryModel(b.get(), data.get(), n), 1u);
    EXPECT_EQ(n, 4u);
    // Reading has to consume the data exactly; a remainder would mean that writer and reader
    // disagree on a block or on the count.
    EXPECT_TRUE(data->isEnd());

    MultiParameterModel& ma = *a->multi();
    MultiParameterModel& mb = *b->multi();
    EXPECT_EQ(vmdImage(mb.common), vmdImage(ma.common));
    EXPECT_EQ(vmdImage(mb.reverb), vmdImage(ma.reverb));
    EXPECT_EQ(vmdImage(mb.chorus), vmdImage(ma.chorus));
    EXPECT_EQ(vmdImage(mb.insertion), vmdImage(ma.insertion));
    EXPECT_EQ(vmdImage(mb.masterEq), vmdImage(ma.masterEq));
    EXPECT_EQ(vmdImage(mb.masterEffect), vmdImage(ma.masterEffect));
    EXPECT_EQ(vmdImage(mb.audioInputParts), vmdImage(ma.audioInputParts));
    EXPECT_EQ(vmdImage(b->arpeggio()->common), vmdImage(a->arpeggio()->common));
    for (UINT32 p = 0; p < 16; ++p) {
        Bytes now = vmdImage(mb.parts[p]);
        vmdAppend(now, vmdImage(b->arpeggio()->parts[p]));
        if (p < 4) {
            Bytes fromA = vmdImage(ma.parts[p]);
            vmdAppend(fromA, vmdImage(a->arpeggio()->parts[p]));
            EXPECT_EQ(now, fromA) << p;
        } else {
            EXPECT_EQ(now, before[p]) << p;
        }
    }
    // The arpeggio's "Reflect" flag was on only while its common block arrived.
    EXPECT_EQ(vmdRead<UINT8>(b->arpeggio()->commonFlag.param8, ArpeggioParameterModel::Index_FlagReflect), 0);
}

// With no parts the arpeggio common block is the last one, and neither the writer nor the reader
// may expect arpeggio parts behind it.
TEST_F(VoiceMultiData, AMultiOfNoPartsEndsAfterTheArpeggioCommonBlock) {
    Temporary a = temporary();
    markMulti(*a, 10);
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(a.get(), data.get(), 0), 1u);
    ASSERT_EQ(tools->multiSearchHead(data.get(), JobTools::SearchPos_ArpeggioCommon, 0), 1u);
    UINT32 size = 0;
    data->read(&size);
    // After the size word has been read, what remains is exactly this block's image, so nothing
    // follows it.
    EXPECT_EQ(data->getRestSize(), size);

    Temporary b = temporary();
    // The search and the read moved the offset, and deserialising starts at the current one.
    data->rewind();
    UINT32 n = 99;
    ASSERT_EQ(tools->deserializeMultiDataToTemporaryModel(b.get(), data.get(), n), 1u);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(data->isEnd());
    EXPECT_EQ(vmdImage(b->arpeggio()->common), vmdImage(a->arpeggio()->common));
}

// The null model is refused with 2 ahead of anything else in all these calls: the count variable
// keeps 7, the buffer stays empty and nothing reaches the bridge.
TEST_F(VoiceMultiData, ANullModelGivesTwoAndTouchesNothing) {
    auto data = vmdBuffer();
    UINT32 n = 7;
    EXPECT_EQ(tools->serializeMultiDataFromTemporaryModel(nullptr, data.get(), 4), 2u);
    EXPECT_EQ(tools->deserializeMultiDataToTemporaryModel(nullptr, data.get(), n), 2u);
    EXPECT_EQ(tools->serializeVoiceDataFromTemporaryModel(nullptr, data.get(), 0), 2u);
    EXPECT_EQ(tools->deserializeVoiceDataToTemporaryModel(nullptr, data.get(), 0), 2u);
    EXPECT_EQ(tools->loadMultiFromTemporaryModel(nullptr, cs::ContType_Multi, 1), 2u);
    EXPECT_EQ(tools->loadVoiceFromTemporaryModel(nullptr, 1, 0), 2u);
    EXPECT_EQ(tools->storeMultiFromTemporaryModel(nullptr, cs::ContType_Multi, 1, 16), 2u);
    EXPECT_EQ(tools->storeVoiceFromTemporaryModel(nullptr, 1, 0), 2u);
    EXPECT_EQ(tools->reflectMultiFromTemporaryModel(nullptr, 16), 2u);
    EXPECT_EQ(tools->reflectVoiceFromTemporaryModel(nullptr, 0), 2u);
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(data->getSize(), 0u);
    EXPECT_TRUE(bridge.tg.empty() && bridge.common.empty());
    // A temporary voice beyond part 15 neither.
    Temporary a = temporary();
    // A temporary model is addressed by its voices 0 to 15 directly. Part 16 is refused here,
    // whereas the single-block calls on the live model accept 16 and above as the same parts
    // again.
    EXPECT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), data.get(), 16), 2u);
    EXPECT_EQ(data->getSize(), 0u);
}

// ---- voice data ---------------------------------------------------------------------------------------

TEST_F(VoiceMultiData, VoiceDataHoldsItsBlocksInOrderAndTheSearchHeadFindsEach) {
    Temporary a = temporary();
    // Uses part 6, so a writer that took the EQ or arpeggio part of part 0 would produce different
    // bytes.
    markVoice(*a, 6, 3, 8);
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), data.get(), 6), 1u);
    EXPECT_EQ(data->tell(), 28u);
    VoiceParameterModel& v = *a->voice(6);
    Bytes expected;
    std::map<std::pair<UINT32, UINT32>, UINT32> at;
    auto block = [&](UINT32 pos, UINT32 index, ModelSrv_tollan::ModelPart& node) {
        // The audition block has no search position, so it is compared as part of the bytes but
        // not looked up.
        if (pos != contentdata::NoPosition) at[{pos, index}] = 28 + static_cast<UINT32>(expected.size());
        vmdAppend(expected, vmdBlock(node));
    };
    // The blocks do not follow the numbers of their positions: insertion (3) comes before reverb
    // (1) and chorus (2), and the part EQ (4) comes after the elements (11). Code that finds a
    // block must follow this order and not compare position numbers.
    block(0, 0, v.common);
    block(3, 0, v.insertion);
    block(1, 0, a->multi()->reverb);
    block(2, 0, a->multi()->chorus);
    vmdAppend(expected, vmdWord(8));
    for (UINT32 e = 0; e < 8; ++e)
        block(11, e, v.elements[e]);
    block(4, 0, a->multi()->parts[6].eq);
    block(9, 0, a->arpeggio()->common);
    block(10, 0, a->arpeggio()->parts[6]);
    block(contentdata::NoPosition, 0, v.audition);
    ASSERT_EQ(vmdBytes(*data), expected);
    for (auto const& [where, offset] : at) {
        EXPECT_EQ(tools->voiceSearchHead(data.get(), static_cast<Pos>(where.first), where.second), 1u)
            << where.first << "/" << where.second;
        EXPECT_EQ(data->tell(), offset) << where.first << "/" << where.second;
    }
}

// Complements the order check from the reading side. Voice data also replaces the shared reverb,
// chorus and arpeggio common block of the receiving model, not just the voice itself.
TEST_F(VoiceMultiData, ANormalVoiceComesBackIntoItsPart) {
    Temporary a = temporary();
    markVoice(*a, 6, 3, 8);
    Temporary b = temporary();
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), data.get(), 6), 1u);
    ASSERT_EQ(tools->deserializeVoiceDataToTemporaryModel(b.get(), data.get(), 6), 1u);
    EXPECT_TRUE(data->isEnd());
    VoiceParameterModel& va = *a->voice(6);
    VoiceParameterModel& vb = *b->voice(6);
    EXPECT_EQ(vmdImage(vb.common), vmdImage(va.common));
    EXPECT_EQ(vmdImage(vb.insertion), vmdImage(va.insertion));
    for (UINT32 e = 0; e < 8; ++e)
        EXPECT_EQ(vmdImage(vb.elements[e]), vmdImage(va.elements[e])) << e;
    EXPECT_EQ(vmdImage(vb.audition), vmdImage(va.audition));
    EXPECT_EQ(vmdImage(b->multi()->reverb), vmdImage(a->multi()->reverb));
    EXPECT_EQ(vmdImage(b->multi()->chorus), vmdImage(a->multi()->chorus));
    EXPECT_EQ(vmdImage(b->multi()->parts[6].eq), vmdImage(a->multi()->parts[6].eq));
    EXPECT_EQ(vmdImage(b->arpeggio()->common), vmdImage(a->arpeggio()->common));
    EXPECT_EQ(vmdImage(b->arpeggio()->parts[6]), vmdImage(a->arpeggio()->parts[6]));
}

// The stored count decides how many keys are written and read, not the 73 that a drum voice can
// hold. The case runs into a normal voice, so the voice type changes while the data arrives.
TEST_F(VoiceMultiData, ADrumVoiceOfFortyKeysComesBackWithItsCount) {
    Temporary a = temporary(true);
    VoiceParameterModel& va = *a->voice(0);
    ASSERT_EQ(vmdRead<UINT8>(va.common.param8, numberOfElement), 73);
    {
        // All 73 keys while the count says 73.
        auto all = vmdBuffer();
        ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), all.get(), 0), 1u);
        ASSERT_EQ(tools->voiceSearchHead(all.get(), JobTools::SearchPos_Element, 72), 1u);
        EXPECT_EQ(tools->voiceSearchHead(all.get(), JobTools::SearchPos_Element, 73), 0u);
    }
    markVoice(*a, 0, 9, 73);
    // Marking comes first because it leaves the count alone; the count is then lowered by hand, so
    // keys 40 to 72 are marked in the source but not part of the data.
    vmdWrite<UINT8>(va.common.param8, numberOfElement, 40);
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), data.get(), 0), 1u);
    ASSERT_EQ(tools->voiceSearchHead(data.get(), JobTools::SearchPos_Element, 39), 1u);
    EXPECT_EQ(tools->voiceSearchHead(data.get(), JobTools::SearchPos_Element, 40), 0u);

    // Into a normal voice: the type changes with the block, the count must not.
    Temporary b = temporary();
    VoiceParameterModel& vb = *b->voice(0);
    // Key 40 is the first one behind the stored count; its image is kept to show that reading
    // stops at key 39.
    Bytes beyond = vmdImage(vb.elements[40]);
    data->rewind();
    VmdLog log;
    {
        // Neither voice-type rule may run while the stored common block arrives.
        VmdWatch<UINT8> watch(vb.common.param8, log, "common", [&] {
            return b->voiceTypeChangeUpdater()->enabled || core->voiceTypeChangeUpdater()->enabled;
        });
        ASSERT_EQ(tools->deserializeVoiceDataToTemporaryModel(b.get(), data.get(), 0), 1u);
    }
    // Without at least one logged value the loop below would pass without having checked anything.
    ASSERT_FALSE(log.empty());
    for (auto const& c : log)
        EXPECT_FALSE(c.probe) << c.index;
    UINT8 type = 0;
    vb.common.type.get(type, false);
    EXPECT_EQ(type, VoiceParameterModel::VoiceType_Drum);
    // 40 and not 73: the count from the data is what the voice ends up with although its type
    // changed to drum.
    EXPECT_EQ(vmdRead<UINT8>(vb.common.param8, numberOfElement), 40);
    EXPECT_EQ(vmdImage(vb.common), vmdImage(va.common));
    for (UINT32 e = 0; e < 40; ++e)
        EXPECT_EQ(vmdImage(vb.elements[e]), vmdImage(va.elements[e])) << e;
    EXPECT_EQ(vmdImage(vb.elements[40]), beyond);
    // Both voice-type rules are on again.
    EXPECT_TRUE(b->voiceTypeChangeUpdater()->enabled);
    // The live core's rule is switched off during the read as well, so it has to be restored even
    // though only a temporary model was written.
    EXPECT_TRUE(core->voiceTypeChangeUpdater()->enabled);
}

// Voice data may end right after the arpeggio part. The reader takes this as success and gives the
// audition block its initial values instead of leaving the old ones.
TEST_F(VoiceMultiData, VoiceDataThatEndsBeforeTheAuditionBlockInitialisesIt) {
    Temporary a = temporary();
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), data.get(), 0), 1u);
    Bytes bytes = vmdBytes(*data);
    // The length includes the size word, so the cut falls exactly between two blocks. A cut inside
    // the block is a different case and is refused with 22.
    UINT32 const audition = static_cast<UINT32>(vmdBlock(a->voice(0)->audition).size());
    Bytes without(bytes.begin(), bytes.end() - audition);
    Temporary b = temporary();
    // Marks the target first; otherwise an audition block that was simply left alone would look
    // the same as an initialised one.
    markBlock(b->voice(0)->audition.param8, 5);
    Bytes marked = vmdImage(b->voice(0)->audition);
    auto shorter = vmdData(without);
    ASSERT_EQ(tools->deserializeVoiceDataToTemporaryModel(b.get(), shorter.get(), 0), 1u);
    EXPECT_NE(vmdImage(b->voice(0)->audition), marked);
    EXPECT_EQ(vmdImage(b->voice(0)->audition), vmdImage(a->voice(0)->audition));
}

// Data that does not fit the model is refused where it stops fitting; nothing
// behind that point is read.
TEST_F(VoiceMultiData, VoiceDataThatDoesNotFitIsRefused) {
    Temporary a = temporary();
    markVoice(*a, 0, 3, 8);
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), data.get(), 0), 1u);
    // An intact copy from which each case builds its own damaged version, so the cases do not
    // affect one another.
    Bytes const good = vmdBytes(*data);
    ASSERT_EQ(tools->voiceSearchHead(data.get(), JobTools::SearchPos_Reverb, 0), 1u);
    // The search leaves the offset on the chorus size word; taking off the header's 28 gives the
    // index to overwrite.
    UINT32 const chorusAt = [&] {
        tools->voiceSearchHead(data.get(), JobTools::SearchPos_Chorus, 0);
        return data->tell() - 28;
    }();
    tools->voiceSearchHead(data.get(), JobTools::SearchPos_Element, 0);
    // The count word lies in the four bytes before the first element's size word.
    UINT32 const countAt = data->tell() - 28 - 4;
    UINT32 const commonSize = static_cast<UINT32>(vmdImage(a->voice(0)->common).size());

    struct Case {
        char const* name;
        std::function<Bytes()> bytes;
        UINT32 result;
        // Tells whether element 0 has already been replaced when the refusal comes. Blocks are
        // applied as they are read and not taken back, so late damage leaves a partly changed
        // model.
        bool elementsTouched;
    };
    // Overwrites four bytes most significant first, as sizes and counts are stored, without
    // changing the length of the data.
    auto word = [](Bytes& b, UINT32 at, UINT32 v) {
        Bytes w = vmdWord(v);
        std::copy(w.begin(), w.end(), b.begin() + at);
    };
    // Two codes are told apart: 22 when the data ends before a size word or block is complete, and
    // 24 when a size or count is there but does not match the model.
    std::vector<Case> cases = {
        {"cut inside the first size word", [&] { return Bytes(good.begin(), good.begin() + 2); }, 22, false},
        {"common block a byte longer than its node",
         [&] {
             Bytes b = good;
             // The extra byte is also inserted behind the block, so the data agrees with its own
             // size words. The one thing wrong is that the size differs from the node's, which
             // gives 24 and not 22.
             word(b, 0, commonSize + 1);
             b.insert(b.begin() + 4 + commonSize, 0);
             return b;
         },
         24, false},
        {"chorus size past the end",
         [&] {
             Bytes b = good;
             word(b, chorusAt, 0x7FFFFFF0u);
             return b;
         },
         22, false},
        {"74 elements",
         [&] {
             Bytes b = good;
             // One more than the 73 elements of the model; the count is refused before the first
             // element is read, so element 0 keeps its image.
             word(b, countAt, 74);
             return b;
         },
         24, false},
        {"a count of 2^32 - 1",
         [&] {
             Bytes b = good;
             // The largest count a word can hold would wrap if it were added to or multiplied
             // before the comparison; it has to be refused just like 74.
             word(b, countAt, 0xFFFFFFFFu);
             return b;
         },
         24, false},
        {"last block cut short", [&] { return Bytes(good.begin(), good.end() - 1); }, 22, true},
    };
    for (Case const& c : cases) {
        // A new model for each case, because a refused read can leave changes behind that would
        // falsify the next comparison.
        Temporary b = temporary();
        Bytes const element0 = vmdImage(b->voice(0)->elements[0]);
        auto in = vmdData(c.bytes());
        EXPECT_EQ(tools->deserializeVoiceDataToTemporaryModel(b.get(), in.get(), 0), c.result) << c.name;
        // Even with a size near 2^31 the offset must stay inside the data; the size including the
        // header is used because offsets count the header too.
        EXPECT_LE(in->tell(), in->getSizeIncludeHeader()) << c.name;
        EXPECT_EQ(vmdImage(b->voice(0)->elements[0]) != element0, c.elementsTouched) << c.name;
    }
}

// The part count is checked against the 16 parts on reading and on writing, before any part is
// touched.
TEST_F(VoiceMultiData, MultiDataWithMorePartsThanTheModelIsRefused) {
    Temporary a = temporary();
    markMulti(*a, 10);
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(a.get(), data.get(), 16), 1u);
    ASSERT_EQ(tools->multiSearchHead(data.get(), JobTools::SearchPos_Part, 0), 1u);
    Bytes bytes = vmdBytes(*data);
    // The offset is on the first part's size word, so the byte before it is the low byte of the
    // count, here raised from 16 to 17.
    bytes[data->tell() - 28 - 1] = 17;
    Temporary b = temporary();
    Bytes const part0 = vmdImage(b->multi()->parts[0]);
    auto in = vmdData(bytes);
    UINT32 n = 99;
    EXPECT_EQ(tools->deserializeMultiDataToTemporaryModel(b.get(), in.get(), n), 24u);
    // The caller's count is set only for an accepted count, so it still holds the value from
    // before the call.
    EXPECT_EQ(n, 99u);
    EXPECT_EQ(vmdImage(b->multi()->parts[0]), part0);
    // And no more than the model holds is written either.
    auto out = vmdBuffer();
    EXPECT_EQ(tools->serializeMultiDataFromTemporaryModel(a.get(), out.get(), 17), 24u);
    EXPECT_EQ(out->getSize(), 0u);
}

// ---- one block of the live model ------------------------------------------------------------------

TEST_F(VoiceMultiData, AStoredReverbArrivesWithoutTypeDefaultsAndThenAnnouncesItsInitialisation) {
    Temporary a = temporary();
    markEffect(a->multi()->reverb.param16, 2);
    markBlock(a->multi()->reverb.param8, 4);
    auto data = vmdBuffer();
    UINT32 size = 0;
    // Writes a single block in the format of the content data, size word and image, without a
    // whole multi around it. The data then has to be rewound, because the reader starts at the
    // current offset.
    ASSERT_TRUE(contentdata::writeBlock(*data, a->multi()->reverb, size));
    data->rewind();

    VmdLog log;
    // This switch of the specification decides whether setting an effect type loads that type's
    // defaults. While stored values arrive it has to be off, or the type would overwrite
    // parameters from the data.
    EffectSpecTableBase& spec = multi().reverb.spec16;
    {
        VmdWatch<UINT16> watch(multi().reverb.param16, log, "param16",
                               [&] { return spec.isInitAtChangeType(); });
        armTgBulk();
        // The 9 does not choose a reverb, as the multi has just one; it is passed on into the
        // command that is checked at the end.
        ASSERT_EQ(tools->deserializeDataToMultiReverbNode(data.get(), 9), 1u);
    }
    EXPECT_TRUE(data->isEnd());
    EXPECT_EQ(vmdImage(multi().reverb), vmdImage(a->multi()->reverb));
    ASSERT_FALSE(log.empty());
    // Every value arrived with the type defaults off, then one initialise event.
    EXPECT_EQ(log.back().what, 'i');
    EXPECT_TRUE(log.back().probe);
    // Covers all entries but the last, which is the initialise event. Each must be an update made
    // while type defaults were off. Writing i + 1 on the left keeps the bound from wrapping for an
    // empty log.
    for (std::size_t i = 0; i + 1 < log.size(); ++i) {
        EXPECT_EQ(log[i].what, 'u') << i;
        EXPECT_FALSE(log[i].probe) << i;
    }
    EXPECT_TRUE(spec.isInitAtChangeType());
    // Exactly one command goes out for the whole block, carrying the 9 given to the call:
    // 0xF0000500 | 9 | 0x10000 = 0xF0010509.
    EXPECT_EQ(tgCommands(), (std::vector<UINT32>{0xF0000500u | 9u | (1u << 16)}));
}

TEST_F(VoiceMultiData, TheMultiInsertionAnnouncesBothUnitsAndItsCategoryForPartZero) {
    Temporary a = temporary();
    markEffect(a->multi()->insertion.blocks[0].param16, 1);
    markEffect(a->multi()->insertion.blocks[1].param16, 2);
    auto data = vmdBuffer();
    UINT32 size = 0;
    ASSERT_TRUE(contentdata::writeBlock(*data, a->multi()->insertion, size));
    data->rewind();
    VmdLog log;
    auto& units = multi().insertion.blocks;
    {
        // Both probes look at both units, so the log also shows a unit whose defaults were
        // switched on again while values for the other one were still arriving.
        VmdWatch<UINT16> w0(units[0].param16, log, "unit0", [&] {
            return units[0].spec16.isInitAtChangeType() || units[1].spec16.isInitAtChangeType();
        });
        VmdWatch<UINT16> w1(units[1].param16, log, "unit1", [&] {
            return units[0].spec16.isInitAtChangeType() || units[1].spec16.isInitAtChangeType();
        });
        armTgBulk();
        ASSERT_EQ(tools->deserializeDataToMultiInsertionNode(data.get()), 1u);
    }
    EXPECT_EQ(vmdImage(multi().insertion), vmdImage(a->multi()->insertion));
    // Collects the initialise events in order. As long as the list is empty updates are allowed;
    // after the first event none may follow, so both units have to be complete before either is
    // announced.
    std::vector<std::string> initialised;
    for (auto const& c : log) {
        if (c.what == 'i') {
            initialised.push_back(c.block);
            EXPECT_TRUE(c.probe);
        } else {
            EXPECT_FALSE(c.probe) << c.block << " " << c.index;
            EXPECT_TRUE(initialised.empty()) << "an update after the initialise events";
        }
    }
    EXPECT_EQ(initialised, (std::vector<std::string>{"unit0", "unit1"}));
    // The multi's insertion belongs to no part, so the part bits are 0 and the command is
    // 0xF0010600.
    EXPECT_EQ(tgCommands(), (std::vector<UINT32>{0xF0000600u | (1u << 16)}));
}

// Voice data brings three nested effect blocks for the insertion plus reverb and chorus. For each
// of them values come with type defaults off and the initialise event with them on.
TEST_F(VoiceMultiData, AStoredVoiceInsertionInitialisesBothUnitsAndTheBlock) {
    Temporary a = temporary();
    markVoice(*a, 1, 7, 8);
    auto data = vmdBuffer();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), data.get(), 1), 1u);
    Temporary b = temporary();
    VoiceParameterModel::InsertionNode& ins = b->voice(1)->insertion;
    VmdLog log;
    // True as soon as one of the three switches is on, so an update counts as correct only while
    // all three are off together.
    auto anyOn = [&] {
        return ins.spec16.isInitAtChangeType() || ins.blocks[0].spec16.isInitAtChangeType() ||
               ins.blocks[1].spec16.isInitAtChangeType();
    };
    {
        VmdWatch<UINT16> block(ins.param16, log, "block", anyOn);
        VmdWatch<UINT16> u0(ins.blocks[0].param16, log, "unit0", anyOn);
        VmdWatch<UINT16> u1(ins.blocks[1].param16, log, "unit1", anyOn);
        VmdWatch<UINT16> reverb(b->multi()->reverb.param16, log, "reverb",
                                [&] { return b->multi()->reverb.spec16.isInitAtChangeType(); });
        VmdWatch<UINT16> chorus(b->multi()->chorus.param16, log, "chorus",
                                [&] { return b->multi()->chorus.spec16.isInitAtChangeType(); });
        ASSERT_EQ(tools->deserializeVoiceDataToTemporaryModel(b.get(), data.get(), 1), 1u);
    }
    std::vector<std::string> events;
    for (auto const& c : log) {
        if (c.what == 'i') events.push_back(c.block);
        // Values arrive with the type defaults off, initialise events come with them on.
        EXPECT_EQ(c.probe, c.what == 'i') << c.block << " " << c.what << " " << c.index;
    }
    // The units are announced before the block that contains them, and the insertion is finished
    // before the reverb and chorus. This differs from skipping, where the block comes first and
    // each unit follows with its own event.
    EXPECT_EQ(events, (std::vector<std::string>{"unit0", "unit1", "block", "reverb", "chorus"}));
}

// The master EQ is the one block here that needs a switch turned off while it is read, the type
// correction of its param8. The other blocks are checked just for arriving unchanged.
TEST_F(VoiceMultiData, TheMasterEqArrivesUncorrectedAndTheRestPlainly) {
    Temporary a = temporary();
    markBlock<UINT8>(a->multi()->masterEq.param8, 3);
    markBlock(a->multi()->parts[4].eq.param8, 8);
    markBlock<UINT8>(a->multi()->parts[4].param8, 8, {0, 54});
    markBlock(a->multi()->audioInputParts[1].param8, 9);
    vmdSetName(a->multi()->common.name, "Common");
    auto data = vmdBuffer();
    UINT32 size = 0;
    // The blocks lie one behind the other in one buffer, and the calls below read on from where
    // the last one stopped, so they have to come in this same order.
    for (ModelSrv_tollan::ModelPart* node : std::initializer_list<ModelSrv_tollan::ModelPart*>{
             &a->multi()->masterEq, &a->multi()->parts[4].eq, &a->multi()->parts[4],
             &a->multi()->audioInputParts[1], &a->multi()->common})
        ASSERT_TRUE(contentdata::writeBlock(*data, *node, size));
    data->rewind();
    VmdLog log;
    {
        VmdWatch<UINT8> eq(multi().masterEq.param8, log, "eq",
                           [&] { return multi().masterEq.param8.isCorrectType(); });
        EXPECT_EQ(tools->deserializeDataToMultiMasterEqNode(data.get()), 1u);
    }
    ASSERT_FALSE(log.empty());
    for (auto const& c : log)
        EXPECT_FALSE(c.probe) << c.index;
    // The correction is off only during the read and has to be on again for later edits.
    EXPECT_TRUE(multi().masterEq.param8.isCorrectType());
    EXPECT_EQ(tools->deserializeDataToMultiPartEqNode(data.get(), 4), 1u);
    EXPECT_EQ(tools->deserializeDataToMultiPartNode(data.get(), 4), 1u);
    EXPECT_EQ(tools->deserializeDataToMultiAudioInputPartNode(data.get(), 1), 1u);
    EXPECT_EQ(tools->deserializeDataToMultiCommonNode(data.get()), 1u);
    EXPECT_TRUE(data->isEnd());
    EXPECT_EQ(vmdImage(multi().masterEq), vmdImage(a->multi()->masterEq));
    EXPECT_EQ(vmdImage(multi().parts[4]), vmdImage(a->multi()->parts[4]));
    EXPECT_EQ(vmdImage(multi().audioInputParts[1]), vmdImage(a->multi()->audioInputParts[1]));
    EXPECT_EQ(vmdImage(multi().common), vmdImage(a->multi()->common));
    // A block for another node is refused and leaves the offset on it.
    data->rewind();
    Bytes const reverb = vmdImage(multi().reverb);
    // The first block holds the master EQ, whose size is not that of the reverb node, hence 24.
    // The offset goes back to the size word, so the caller can still read the block into the right
    // node or step over it.
    EXPECT_EQ(tools->deserializeDataToMultiReverbNode(data.get(), 0), 24u);
    EXPECT_EQ(data->tell(), 28u);
    EXPECT_EQ(vmdImage(multi().reverb), reverb);
    EXPECT_EQ(tools->deserializeDataToMultiPartNode(data.get(), 16), 2u);
    EXPECT_EQ(tools->deserializeDataToMultiCommonNode(nullptr), 2u);
}

// ---- skipping: the live block announced again ----------------------------------------------------

TEST_F(VoiceMultiData, SkippingTheVoiceCommonStepsOverTheBlockAndAnnouncesTheLiveValues) {
    // Changes a live value beforehand so that the comparisons below work on a voice that is not in
    // its initial state.
    vmdWrite<UINT8>(voice(3).common.param8, 30, 99);
    Bytes const before = vmdImage(voice(3).common);
    // A size of 3, three bytes that must not reach the voice, and one byte of a following block.
    // The size does not match the common node, and skipping does not require it to.
    auto data = vmdData({0, 0, 0, 3, 7, 7, 7, 0xEE});
    VmdLog log;
    CommonParam8SpecInterface& spec = voice(3).common.spec;
    {
        VmdWatch<UINT8> watch(voice(3).common.param8, log, "common",
                              [&] { return core->voiceTypeChangeUpdater()->enabled.load(); });
        armTgBulk();
        ASSERT_EQ(tools->skipDataToVoiceCommonNode(data.get(), 19), 1u); // part 19 is part 3
    }
    // 4 for the size word and 3 for the block; the offset stands on the following byte 0xEE.
    EXPECT_EQ(data->tell(), 28u + 7u);
    // Only indices whose update is enabled are expected, in ascending order and with the live
    // values, not the 7s from the data.
    std::vector<std::pair<UINT32, UINT32>> expected;
    for (UINT32 i = 0; i < 93; ++i)
        if (spec.isEnableUpdate(i)) expected.emplace_back(i, vmdRead<UINT8>(voice(3).common.param8, i));
    std::vector<std::pair<UINT32, UINT32>> seen;
    for (auto const& c : log) {
        seen.emplace_back(c.index, c.value);
        EXPECT_FALSE(c.probe) << "the voice-type rule was on at " << c.index;
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(vmdImage(voice(3).common), before);
    EXPECT_TRUE(core->voiceTypeChangeUpdater()->enabled);
    // The command keeps the part number as it was passed, 19 and not 3, although the values come
    // from voice 3: 0xF0000700 | 0x13 | 0x10000 = 0xF0010713.
    EXPECT_EQ(tgCommands(), (std::vector<UINT32>{0xF0000700u | 19u | (1u << 16)}));

    // Without data nothing is stepped over, the values still go out.
    log.clear();
    {
        VmdWatch<UINT8> watch(voice(3).common.param8, log, "common");
        // A null data pointer is a valid request here: there is nothing to step over and the live
        // values are announced again. Reading a block with a null pointer, in contrast, is refused
        // with 2.
        ASSERT_EQ(tools->skipDataToVoiceCommonNode(nullptr, 3), 1u);
    }
    EXPECT_EQ(log.size(), expected.size());
    // A block that runs past the data is not stepped over and announces nothing.
    log.clear();
    // The size word claims 9 bytes and one is there. The check comes before the announcements, so
    // the refusal leaves both the offset and the log untouched.
    auto cut = vmdData({0, 0, 0, 9, 1});
    {
        VmdWatch<UINT8> watch(voice(3).common.param8, log, "common");
        EXPECT_EQ(tools->skipDataToVoiceCommonNode(cut.get(), 3), 22u);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(cut->tell(), 28u);
}

// Elements are announced without the filter that the voice common uses: all 136 byte values go
// out, then the one 16-bit value. Both correction rules stay off meanwhile so that no announcement
// changes another value.
TEST_F(VoiceMultiData, SkippingAnElementAnnouncesAllItsValuesWithItsRulesOff) {
    VoiceParameterModel::ElementNode& node = voice(2).elements[5];
    // A block of size 0 is stepped over by its size word alone, four bytes.
    auto data = vmdData({0, 0, 0, 0});
    VmdLog log;
    auto rulesOn = [&] { return node.param8.isCorrectType() || core->voiceElementCorrectUpdater()->enabled; };
    {
        VmdWatch<UINT8> w8(node.param8, log, "param8", rulesOn);
        VmdWatch<UINT16> w16(node.param16, log, "param16", rulesOn);
        ASSERT_EQ(tools->skipDataToVoiceElementNode(data.get(), 2, 5), 1u);
    }
    EXPECT_TRUE(data->isEnd());
    auto p8 = vmdOf(log, "param8");
    auto p16 = vmdOf(log, "param16");
    ASSERT_EQ(p8.size(), 136u);
    for (UINT32 i = 0; i < 136; ++i) {
        EXPECT_EQ(p8[i].index, i);
        EXPECT_EQ(p8[i].value, vmdRead<UINT8>(node.param8, i));
    }
    ASSERT_EQ(p16.size(), 1u);
    EXPECT_EQ(p16[0].index, 0u);
    EXPECT_EQ(log.back().block, "param16");
    for (auto const& c : log)
        EXPECT_FALSE(c.probe);
    EXPECT_TRUE(node.param8.isCorrectType());
    EXPECT_TRUE(core->voiceElementCorrectUpdater()->enabled);
    // Element indices are not wrapped the way part numbers are; 73 is past the last element and
    // gives 2.
    EXPECT_EQ(tools->skipDataToVoiceElementNode(data.get(), 2, 73), 2u);
}

// Reverb and chorus share one sequence: the effect values with type defaults off, one initialise
// event, then the byte-wide levels.
TEST_F(VoiceMultiData, SkippingEffectsAnnouncesTheEffectBlockThenItsInitialisationThenTheLevels) {
    struct Row {
        char const* name;
        std::function<UINT32(cs::Data*)> skip;
        ModelParams<UINT16>* effect;
        EffectSpecTableBase* spec;
        ModelParams<UINT8>* levels;
        UINT32 levelSum;
    };
    std::vector<Row> rows = {
        {"reverb", [&](cs::Data* d) { return tools->skipDataToMultiReverbNode(d, 4); },
         &multi().reverb.param16, &multi().reverb.spec16, &multi().reverb.param8, 2},
        {"chorus", [&](cs::Data* d) { return tools->skipDataToMultiChorusNode(d, 4); },
         &multi().chorus.param16, &multi().chorus.spec16, &multi().chorus.param8, 3},
    };
    for (Row const& row : rows) {
        VmdLog log;
        {
            VmdWatch<UINT16> effect(*row.effect, log, "effect",
                                    [&] { return row.spec->isInitAtChangeType(); });
            VmdWatch<UINT8> levels(*row.levels, log, "levels");
            // Both rows use the same bridge, so commands of the first one are removed before the
            // second is counted.
            bridge.tg.clear();
            armTgBulk();
            ASSERT_EQ(row.skip(nullptr), 1u) << row.name;
        }
        // Runs of equal steps shrink to one letter, so the order can be compared whatever the
        // number of values: u, u, u, i, l, l becomes "uil". A step that came back later would add
        // another letter and fail.
        std::string order;
        UINT32 effectUpdates = 0;
        for (auto const& c : log) {
            char const kind = c.block == "levels" ? 'l' : c.what;
            if (order.empty() || order.back() != kind) order.push_back(kind);
            if (c.block == "effect" && c.what == 'u') {
                ++effectUpdates;
                EXPECT_FALSE(c.probe) << row.name;
            }
        }
        EXPECT_EQ(order, "uil") << row.name;
        // Counts the enabled indices among the 21 effect parameters from the live specification,
        // since which ones are enabled may depend on the effect type.
        UINT32 enabled = 0;
        for (UINT32 i = 0; i < 21; ++i)
            enabled += row.spec->isEnableUpdate(i) ? 1 : 0;
        EXPECT_EQ(effectUpdates, enabled) << row.name;
        EXPECT_EQ(vmdOf(log, "levels").size(), row.levelSum) << row.name;
        EXPECT_EQ(tgCommands(), (std::vector<UINT32>{0xF0000500u | 4u | (1u << 16)})) << row.name;
    }
}

// The insertion is announced from the outside in: the connect type, then the containing block,
// then unit 0 and unit 1, each effect block closed by its own initialise event before the next one
// starts.
TEST_F(VoiceMultiData, SkippingTheVoiceInsertionAnnouncesConnectTypeBlockAndUnits) {
    VoiceParameterModel::InsertionNode& ins = voice(1).insertion;
    VmdLog log;
    {
        VmdWatch<UINT8> connect(ins.param8, log, "connect");
        VmdWatch<UINT16> block(ins.param16, log, "block", [&] { return ins.spec16.isInitAtChangeType(); });
        VmdWatch<UINT16> u0(ins.blocks[0].param16, log, "unit0",
                            [&] { return ins.blocks[0].spec16.isInitAtChangeType(); });
        VmdWatch<UINT16> u1(ins.blocks[1].param16, log, "unit1",
                            [&] { return ins.blocks[1].spec16.isInitAtChangeType(); });
        armTgBulk();
        ASSERT_EQ(tools->skipDataToVoiceInsertionNode(nullptr, 1), 1u);
    }
    std::vector<std::string> order;
    for (auto const& c : log) {
        // An initialise event gets an exclamation mark, so "block!" right after "block" reads as
        // its closing step. Repeated steps are merged, as with the effects.
        std::string step = c.block + (c.what == 'i' ? "!" : "");
        if (order.empty() || order.back() != step) order.push_back(step);
        // The connect value is left out because its watch has no probe; it is no effect parameter
        // and no type defaults apply to it.
        if (c.what == 'u' && c.block != "connect") {
            EXPECT_FALSE(c.probe) << c.block;
        }
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"connect", "block", "block!", "unit0", "unit0!", "unit1", "unit1!"}));
    ASSERT_EQ(vmdOf(log, "connect").size(), 1u);
    EXPECT_EQ(vmdOf(log, "connect")[0].index, 0u);
    EXPECT_EQ(tgCommands(), (std::vector<UINT32>{0xF0000600u | 1u | (1u << 16)}));
}

// ---- initialising ----------------------------------------------------------------------------------

TEST_F(VoiceMultiData, AnElementIsInitialisedInAllItsParametersAndItsWave) {
    struct Row {
        bool wave;
    };
    // The second run initialises the same element without its wave: param8 index 1 and the 16-bit
    // value then have to keep what was marked here.
    for (Row row : {Row{true}, Row{false}}) {
        VoiceParameterModel::ElementNode& node = voice(1).elements[2];
        markBlock<UINT8>(node.param8, 11);
        vmdWrite<UINT16>(node.param16, 0, 777);
        // Read after marking and before the call; it is the expected value of index 1 when the
        // wave is kept.
        UINT8 const select = vmdRead<UINT8>(node.param8, 1);
        VmdLog log;
        auto rulesOn = [&] {
            return node.param8.isCorrectType() || core->voiceElementCorrectUpdater()->enabled;
        };
        {
            VmdWatch<UINT8> w8(node.param8, log, "param8", rulesOn);
            VmdWatch<UINT16> w16(node.param16, log, "param16", rulesOn);
            bridge.tg.clear();
            armTgBulk();
            tools->initializeDataToVoiceElementNode(17, 2, row.wave); // part 17 is part 1
        }
        for (UINT32 i = 0; i < 136; ++i) {
            // Not an idle statement: the index operator selects the parameter that initial()
            // reports on in the next line. Without it the initial value of some other index would
            // be compared.
            node.param8[i];
            UINT8 const expected = (!row.wave && i == 1) ? select : node.param8.initial();
            EXPECT_EQ(vmdRead<UINT8>(node.param8, i), expected) << i << " wave " << row.wave;
        }
        node.param16[0];
        EXPECT_EQ(vmdRead<UINT16>(node.param16, 0), row.wave ? node.param16.initial() : UINT16{777});
        // Every value was set with force, in index order, with the rules off.
        std::vector<UINT32> indices;
        for (auto const& c : vmdOf(log, "param8"))
            indices.push_back(c.index);
        // The same list is expected in both runs, so with the wave kept index 1 is not left out of
        // the announcements; where it is enabled it is set again to its own value. The 16-bit
        // value likewise goes out once in either run.
        std::vector<UINT32> announced;
        for (UINT32 i = 0; i < 136; ++i)
            if (node.param8.getSpecification()->isEnableUpdate(i)) announced.push_back(i);
        EXPECT_EQ(indices, announced);
        EXPECT_EQ(vmdOf(log, "param16").size(), 1u);
        for (auto const& c : log)
            EXPECT_FALSE(c.probe);
        EXPECT_TRUE(node.param8.isCorrectType());
        // One command per element, again with the part as passed: 17 is 0x11, which gives
        // 0xF0010711.
        EXPECT_EQ(tgCommands(), (std::vector<UINT32>{0xF0000700u | 17u | (1u << 16)}));
    }
    // The first element's switch starts on.
    vmdWrite<UINT8>(voice(1).elements[0].param8, 0, 0);
    // The switch was turned off just before, so the 1 is the work of the initialisation. It
    // applies to element 0, which leaves an initialised voice with one element switched on.
    tools->initializeDataToVoiceElementNode(1, 0, true);
    EXPECT_EQ(vmdRead<UINT8>(voice(1).elements[0].param8, 0), 1);
}

// Covers the block initialisers that return nothing; what they did is read from the model, the log
// and the commands.
TEST_F(VoiceMultiData, InitialisingTheCommonInsertionAndEffectsSendsTheirCategories) {
    voice(4).initialize(VoiceParameterModel::VoiceType_Normal);
    VmdLog log;
    {
        VmdWatch<UINT8> watch(voice(4).common.param8, log, "common",
                              [&] { return core->voiceTypeChangeUpdater()->enabled.load(); });
        armTgBulk();
        tools->initializeDataToVoiceCommonNode(4, VoiceParameterModel::VoiceType_Drum);
    }
    UINT8 type = 0;
    voice(4).common.type.get(type, false);
    EXPECT_EQ(type, VoiceParameterModel::VoiceType_Drum);
    // The probe below shows the voice-type rule off throughout, so the 73 keys are set by the
    // initialisation itself and not by the rule reacting to the new type.
    EXPECT_EQ(vmdRead<UINT8>(voice(4).common.param8, numberOfElement), 73);
    ASSERT_FALSE(log.empty());
    for (auto const& c : log)
        EXPECT_FALSE(c.probe);

    // Moves the live effects away from their initial state, so the comparison with a fresh model
    // cannot pass without the initialisers having run.
    markEffect(multi().reverb.param16, 3);
    markEffect(voice(4).insertion.param16, 3);
    // Armed again before each of the following calls, since one command is expected from each of
    // them.
    armTgBulk();
    tools->initializeDataToMultiReverbNode(6);
    armTgBulk();
    tools->initializeDataToMultiChorusNode(6);
    armTgBulk();
    tools->initializeDataToVoiceInsertionNode(4);
    // A temporary model initialised the same way serves as reference, which avoids spelling out
    // effect defaults here.
    Temporary fresh = temporary();
    fresh->multi()->reverb.initialize(true);
    fresh->multi()->chorus.initialize(true);
    EXPECT_EQ(vmdImage(multi().reverb), vmdImage(fresh->multi()->reverb));
    EXPECT_EQ(vmdImage(multi().chorus), vmdImage(fresh->multi()->chorus));
    // The commands come in the order of the calls. Reverb and chorus share a category, so
    // 0xF0010506 appears twice in a row.
    EXPECT_EQ(tgCommands(),
              (std::vector<UINT32>{0xF0000700u | 4u | (1u << 16), 0xF0000500u | 6u | (1u << 16),
                                   0xF0000500u | 6u | (1u << 16), 0xF0000600u | 4u | (1u << 16)}));
}

// ---- reflect into the live model ---------------------------------------------------------------------

TEST_F(VoiceMultiData, AVoiceReflectedInTheVoiceStateBringsItsEffectsEqAndArpeggio) {
    // The general state decides how much of the voice data is taken over. In the voice state the
    // effects, the part EQ and the arpeggio belong to the voice and are replaced along with it.
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralVoice);
    Temporary a = temporary();
    markVoice(*a, 2, 5, 8);
    ASSERT_EQ(tools->reflectVoiceFromTemporaryModel(a.get(), 2), 1u);
    VoiceParameterModel& live = voice(2);
    VoiceParameterModel& from = *a->voice(2);
    EXPECT_EQ(vmdImage(live.common), vmdImage(from.common));
    EXPECT_EQ(vmdImage(live.insertion), vmdImage(from.insertion));
    for (UINT32 e = 0; e < 8; ++e)
        EXPECT_EQ(vmdImage(live.elements[e]), vmdImage(from.elements[e])) << e;
    EXPECT_EQ(vmdImage(live.audition), vmdImage(from.audition));
    EXPECT_EQ(vmdImage(multi().reverb), vmdImage(a->multi()->reverb));
    EXPECT_EQ(vmdImage(multi().chorus), vmdImage(a->multi()->chorus));
    EXPECT_EQ(vmdImage(multi().parts[2].eq), vmdImage(a->multi()->parts[2].eq));
    EXPECT_EQ(vmdImage(arpeggio().common), vmdImage(a->arpeggio()->common));
    EXPECT_EQ(vmdImage(arpeggio().parts[2]), vmdImage(a->arpeggio()->parts[2]));
    // Reflecting counts as an edit: the part's flag is set, because the live voice no longer is
    // the one that was selected.
    EXPECT_EQ(vmdRead<UINT8>(additional().voice.parts[2].param8, 0), 1); // edited
    // The action flags tell the rest of the program that values are arriving in bulk, so they have
    // to be cleared when the call returns.
    EXPECT_FALSE(actionState.check(ActionStatus_Execut_Reflect | ActionStatus_Execut_SendTgiBulk));
    EXPECT_EQ(vmdRead<UINT8>(arpeggio().commonFlag.param8, ArpeggioParameterModel::Index_FlagReflect), 0);
}

// In the multi state the effects, EQ and arpeggio belong to the multi and are shared with other
// parts. The data still contains these blocks, but only the voice itself is taken over.
TEST_F(VoiceMultiData, AVoiceReflectedInTheMultiStateLeavesTheMultisEffectsAlone) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    Temporary a = temporary();
    markVoice(*a, 2, 5, 8);
    // Taken before the reflect; the temporary model holds marked values for the same blocks, so a
    // block applied by mistake would differ from these images.
    Bytes const reverb = vmdImage(multi().reverb);
    Bytes const eq = vmdImage(multi().parts[2].eq);
    Bytes const arpCommon = vmdImage(arpeggio().common);
    Bytes const arpPart = vmdImage(arpeggio().parts[2]);
    VmdLog log;
    {
        VmdWatch<UINT8> watch(voice(2).common.param8, log, "common", [&] {
            // Both action flags have to be set at each arriving value, the multi's as well as the
            // voice's, although a single voice is reflected.
            return actionState.check(ActionStatus_Execut_ReflectMulti) &&
                   actionState.check(ActionStatus_Execut_ReflectVoice);
        });
        ASSERT_EQ(tools->reflectVoiceFromTemporaryModel(a.get(), 2), 1u);
    }
    ASSERT_FALSE(log.empty());
    for (auto const& c : log)
        EXPECT_TRUE(c.probe);
    EXPECT_EQ(vmdImage(voice(2).common), vmdImage(a->voice(2)->common));
    EXPECT_EQ(vmdImage(multi().reverb), reverb);
    EXPECT_EQ(vmdImage(multi().parts[2].eq), eq);
    EXPECT_EQ(vmdImage(arpeggio().common), arpCommon);
    EXPECT_EQ(vmdImage(arpeggio().parts[2]), arpPart);
    // The edit flag of the part is set in this state too.
    EXPECT_EQ(vmdRead<UINT8>(additional().voice.parts[2].param8, 0), 1);
    EXPECT_FALSE(actionState.check(ActionStatus_Execut_Reflect));
}

// Reflecting with all 16 parts leaves no live part with its former values, and the arpeggio
// follows the multi.
TEST_F(VoiceMultiData, AMultiReflectedWithSixteenPartsBecomesTheLiveMulti) {
    generalState.changeState(StmcSrv_tollan::StateTyp_GeneralMulti);
    Temporary a = temporary();
    markMulti(*a, 10);
    ASSERT_EQ(tools->reflectMultiFromTemporaryModel(a.get(), 16), 1u);
    EXPECT_EQ(vmdImage(multi().common), vmdImage(a->multi()->common));
    EXPECT_EQ(vmdImage(multi().reverb), vmdImage(a->multi()->reverb));
    EXPECT_EQ(vmdImage(multi().insertion), vmdImage(a->multi()->insertion));
    EXPECT_EQ(vmdImage(multi().masterEq), vmdImage(a->multi()->masterEq));
    EXPECT_EQ(vmdImage(multi().masterEffect), vmdImage(a->multi()->masterEffect));
    for (UINT32 p = 0; p < 16; ++p) {
        EXPECT_EQ(vmdImage(multi().parts[p]), vmdImage(a->multi()->parts[p])) << p;
        EXPECT_EQ(vmdImage(arpeggio().parts[p]), vmdImage(a->arpeggio()->parts[p])) << p;
    }
    EXPECT_EQ(vmdImage(arpeggio().common), vmdImage(a->arpeggio()->common));
    // The multi has an edit flag of its own, at index 5 of its additional parameters, apart from
    // the flags per part.
    EXPECT_EQ(vmdRead<UINT8>(additional().multi.param8, 5), 1); // edited
    EXPECT_FALSE(actionState.check(ActionStatus_Execut_Reflect));
}

// ---- load and store with the content server -----------------------------------------------------------

TEST_F(VoiceMultiContent, AStoredVoiceIsItsVoiceDataWithItsNameAndLoadsIntoPartZero) {
    Temporary a = temporary();
    markVoice(*a, 3, 4, 8);
    vmdSetName(a->voice(3)->common.name, "Stored Voice");
    // The content number packs three bytes, 63, 8 and 5, into one word. Nothing is created under
    // it first: storing a voice does this by itself, while multis and performances have to exist
    // already.
    constexpr UINT32 number = 0x3F0805;
    ASSERT_EQ(tools->storeVoiceFromTemporaryModel(a.get(), number, 3), 1u);
    auto expected = vmdBuffer();
    ASSERT_EQ(tools->serializeVoiceDataFromTemporaryModel(a.get(), expected.get(), 3), 1u);
    // The stored content is the plain voice data with nothing around it, so it can be compared
    // with a second serialisation of the same part.
    EXPECT_EQ(storedBytes(cs::ContType_Voice, number), vmdBytes(*expected));
    EXPECT_EQ(storedName(cs::ContType_Voice, number), categorised("Stored Voice", *a->voice(3)));

    Temporary b = temporary();
    Bytes const part5 = vmdImage(b->voice(5)->common);
    // The part argument does not choose the target: with 5 passed, the voice arrives in voice 0 of
    // the temporary model and voice 5 keeps its image.
    ASSERT_EQ(tools->loadVoiceFromTemporaryModel(b.get(), number, 5), 1u);
    EXPECT_EQ(vmdImage(b->voice(0)->common), vmdImage(a->voice(3)->common));
    for (UINT32 e = 0; e < 8; ++e)
        EXPECT_EQ(vmdImage(b->voice(0)->elements[e]), vmdImage(a->voice(3)->elements[e]));
    EXPECT_EQ(vmdImage(b->voice(5)->common), part5);
}

// A number without stored content is no failure for the load. It returns 1 and leaves an
// initialised voice, so a caller cannot tell the two cases apart by the result.
TEST_F(VoiceMultiContent, AVoiceThatIsNotStoredLoadsAsAnInitialisedVoiceOfItsBank) {
    struct Row {
        UINT32 number;
        UINT8 type;
        char const* name;
    };
    // The numbers differ in the middle byte alone, 0x08 against 0x28, and that decides between a
    // normal voice and a drum voice.
    for (Row row : {Row{0x3F0806, 0, "Initialized Voice"}, Row{0x3F2806, 1, "Initialized Drum"}}) {
        Temporary b = temporary();
        vmdSetName(b->voice(0)->common.name, "Before");
        ASSERT_EQ(tools->loadVoiceFromTemporaryModel(b.get(), row.number, 0), 1u) << row.number;
        // Preset to 9, which is neither voice type, so the value compared must have come from the
        // model.
        UINT8 type = 9;
        b->voice(0)->common.type.get(type, false);
        EXPECT_EQ(type, row.type);
        // One byte longer than the name and filled with zeros, so a name of full length still ends
        // properly for the string comparison.
        char name[VoiceParameterModel::NameSize + 1] = {};
        b->voice(0)->common.name.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All,
                                               b->voice(0)->common.name.getRoot(), false);
        EXPECT_STREQ(name, row.name);
    }
}

// The name on the server consists of the categories and the voice's own name, so it must not be
// left out when the voice's part is empty.
TEST_F(VoiceMultiContent, AVoiceWithAnEmptyNameStillGetsItsCategoriesAsName) {
    Temporary a = temporary();
    vmdSetName(a->voice(0)->common.name, "");
    vmdWrite<UINT8>(a->voice(0)->common.param8, 0, 2);
    vmdWrite<UINT8>(a->voice(0)->common.param8, 1, 3);
    ASSERT_EQ(tools->storeVoiceFromTemporaryModel(a.get(), 0x3F0901, 0), 1u);
    EXPECT_EQ(storedName(cs::ContType_Voice, 0x3F0901), categorised("", *a->voice(0)));
    // The expected name above comes from the same server function; this line makes sure that the
    // two are not equal merely because both are empty.
    EXPECT_NE(storedName(cs::ContType_Voice, 0x3F0901), "");
}

// Separates two refusals: 22 when the server has no file for the number, and 2 when the part is
// not in the model.
TEST_F(VoiceMultiContent, AStoreWithoutAFileGivesTwentyTwoAndAStoreOfNoPartWritesNothing) {
    Temporary a = temporary();
    EXPECT_EQ(tools->storeVoiceFromTemporaryModel(a.get(), cs::ContentNumber_Void, 0), 22u);
    // No performance 5 was added, and a store does not create one.
    EXPECT_EQ(tools->storeMultiFromTemporaryModel(a.get(), cs::ContType_Performance, 5, 16),
              22u); // no such content
    // A refused part is refused before the file is opened: the stored voice stays.
    ASSERT_EQ(tools->storeVoiceFromTemporaryModel(a.get(), 0x3F0A00, 0), 1u);
    Bytes const stored = storedBytes(cs::ContType_Voice, 0x3F0A00);
    ASSERT_FALSE(stored.empty());
    // Opening a file for writing could already empty it, so the part has to be checked first. The
    // comparison that follows would show a stored voice that was cut or replaced.
    EXPECT_EQ(tools->storeVoiceFromTemporaryModel(a.get(), 0x3F0A00, 16), 2u);
    EXPECT_EQ(storedBytes(cs::ContType_Voice, 0x3F0A00), stored);
}

TEST_F(VoiceMultiContent, APerformanceIsStoredWithItsNameAMultiWithout) {
    // Both contents have to exist before the store; their first names show afterwards which of the
    // two was renamed.
    add(cs::ContType_Performance, 1, "Old");
    add(cs::ContType_Multi, 2, "Template");
    Temporary a = temporary();
    markMulti(*a, 10);
    // Set after marking, which writes a name and values of its own that these lines replace.
    vmdSetName(a->multi()->common.name, "Perf");
    vmdWrite<UINT8>(a->multi()->common.param8, 0, 5);
    vmdWrite<UINT8>(a->multi()->common.param8, 1, 2);
    ASSERT_EQ(tools->storeMultiFromTemporaryModel(a.get(), cs::ContType_Performance, 1, 4), 1u);
    // The prefix is made from the first two values of the common block, 5 and 2: 5 * 16 + 2 = 82.
    // The stored name is thus derived from the model, and "Old" is gone.
    EXPECT_EQ(storedName(cs::ContType_Performance, 1), "82:Perf");
    auto expected = vmdBuffer();
    ASSERT_EQ(tools->serializeMultiDataFromTemporaryModel(a.get(), expected.get(), 4), 1u);
    // Four parts were asked for, so the reference is serialised with four as well; another count
    // would give data of a different length.
    EXPECT_EQ(storedBytes(cs::ContType_Performance, 1), vmdBytes(*expected));

    ASSERT_EQ(tools->storeMultiFromTemporaryModel(a.get(), cs::ContType_Multi, 2, 16), 1u);
    // A multi keeps the name it has on the server, although the model's own name is "Perf" at this
    // point; only its data is replaced.
    EXPECT_EQ(storedName(cs::ContType_Multi, 2), "Template");
    Bytes const multi = storedBytes(cs::ContType_Multi, 2);
    auto back = vmdData(multi);
    Temporary b = temporary();
    UINT32 n = 0;
    ASSERT_EQ(tools->deserializeMultiDataToTemporaryModel(b.get(), back.get(), n), 1u);
    EXPECT_EQ(n, 16u);
    // The image of the whole multi, all 16 parts included, has to match after going through the
    // server.
    EXPECT_EQ(vmdImage(*b->multi()), vmdImage(*a->multi()));
}

// The stored multi is there, yet the load answers 24 and does not change the temporary model. A
// caller that treats results other than 1 as failure therefore goes on with the model as it was
// before the call.
TEST_F(VoiceMultiContent, LoadingAMultiAnswersTheMultiRequestAndLeavesTheModel) {
    add(cs::ContType_Multi, 2, "Template");
    Temporary a = temporary();
    markMulti(*a, 10);
    ASSERT_EQ(tools->storeMultiFromTemporaryModel(a.get(), cs::ContType_Multi, 2, 16), 1u);
    Temporary b = temporary();
    Bytes const before = vmdImage(*b->multi());
    EXPECT_EQ(tools->loadMultiFromTemporaryModel(b.get(), cs::ContType_Multi, 2), 24u);
    EXPECT_EQ(vmdImage(*b->multi()), before);
}

} // namespace
