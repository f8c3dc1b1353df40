// The common blocks of a voice: byte layouts of each block kind, the name rule,
// length refusals, the choice of models, and round trips model -> message -> model.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterVoiceCommon.h"
#include "bulk/BulkFieldCodecs.h"
#include "instrument/effects/EffectTables.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "services/model/ModelDefs.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace bda_voice_common_test {

using namespace BDA_tollan;
using bda_test::Bytes;
using CMA_tollan::ArpeggioParameterModel;
using CMA_tollan::MultiParameterModel;
using CMA_tollan::VoiceParameterModel;

using bda_test::imageOf;

// Pseudo-random 7-bit data, the same for the same seed.
Bytes noise(UINT32 size, UINT32 seed) {
    // Seed and index wrap modulo 2^32, which is well defined for unsigned numbers. The added 1
    // keeps seed 0 from starting the generator at zero.
    Bytes data(size);
    UINT32 x = seed * 2654435761u + 1;
    for (UINT8& b : data) {
        x = x * 1103515245u + 12345u;
        // The low bits of a generator modulo 2^32 repeat after short periods, so the byte is taken
        // from bit 16 upwards. The mask keeps it at 0 to 127, the range a MIDI data byte may have.
        b = static_cast<UINT8>((x >> 16) & 0x7F);
    }
    return data;
}

// One block kind: executer class, block type, size, address.
enum class Kind { Common, Rev, Cho, Ins, Ctrl, Arp, Audition };
// One row drives the table tests. The size counts data bytes without the 12 bytes of framing, the
// type is cast to BulkBlockType, and hi, mid and lo form the address. The last two fields hold
// what a wrong length must produce: the returned error and the text logged between "Wrong data
// length. " and ": Correct = [".
struct BlockRow {
    char const* name;
    Kind kind;
    UINT32 type;
    UINT32 size;
    UINT8 hi, mid, lo;
    bool normal;
    BDAErr wrongLength;
    char const* lengthLog;
};

// Each drum type is its normal counterpart plus 11, for example 46 and 57 or 53 and 64. Sizes
// differ between the two only for the common block (82 and 74) and the controller block (69 and
// 30). The log texts must match what the executers print, so drum rows also expect the word
// "normal" where it appears. Arpeggio and audition report a wrong length as ERROR_ALL, the others
// as ERROR_MSG_SIZE.
BlockRow const blockRows[] = {
    {"normal common", Kind::Common, 46, 82, 0x40, 0x00, 0x00, true, BDAErrChecker::ERROR_MSG_SIZE, "(Voice Common)"},
    {"drum common", Kind::Common, 57, 74, 0x46, 0x00, 0x00, false, BDAErrChecker::ERROR_MSG_SIZE, "(Voice Common)"},
    {"normal reverb", Kind::Rev, 47, 37, 0x40, 0x01, 0x00, true, BDAErrChecker::ERROR_MSG_SIZE,
     "(normal Voice Common Rev)"},
    {"drum reverb", Kind::Rev, 58, 37, 0x46, 0x01, 0x00, false, BDAErrChecker::ERROR_MSG_SIZE,
     "(normal Voice Common Rev)"},
    {"normal chorus", Kind::Cho, 48, 38, 0x40, 0x02, 0x00, true, BDAErrChecker::ERROR_MSG_SIZE,
     "(normal Voice Common)"},
    {"drum chorus", Kind::Cho, 59, 38, 0x46, 0x02, 0x00, false, BDAErrChecker::ERROR_MSG_SIZE,
     "(normal Voice Common)"},
    {"normal insertion A", Kind::Ins, 49, 35, 0x40, 0x03, 0x00, true, BDAErrChecker::ERROR_MSG_SIZE,
     "(normal Voice Ins AB)"},
    {"normal insertion B", Kind::Ins, 50, 35, 0x40, 0x04, 0x00, true, BDAErrChecker::ERROR_MSG_SIZE,
     "(normal Voice Ins AB)"},
    {"drum insertion A", Kind::Ins, 60, 35, 0x46, 0x03, 0x00, false, BDAErrChecker::ERROR_MSG_SIZE,
     "(normal Voice Ins AB)"},
    {"drum insertion B", Kind::Ins, 61, 35, 0x46, 0x04, 0x00, false, BDAErrChecker::ERROR_MSG_SIZE,
     "(normal Voice Ins AB)"},
    {"normal controller", Kind::Ctrl, 51, 69, 0x40, 0x06, 0x00, true, BDAErrChecker::ERROR_MSG_SIZE,
     "(Voice Common Ctrl)"},
    {"drum controller", Kind::Ctrl, 62, 30, 0x46, 0x08, 0x00, false, BDAErrChecker::ERROR_MSG_SIZE,
     "(Voice Common Ctrl)"},
    {"normal arpeggio", Kind::Arp, 52, 79, 0x40, 0x30, 0x00, true, BDAErrChecker::ERROR_ALL, "(normal Voice Arp)"},
    {"drum arpeggio", Kind::Arp, 63, 79, 0x46, 0x30, 0x00, false, BDAErrChecker::ERROR_ALL, "(normal Voice Arp)"},
    {"normal audition", Kind::Audition, 53, 4, 0x40, 0x07, 0x00, true, BDAErrChecker::ERROR_ALL,
     "( Voice Audition )"},
    {"drum audition", Kind::Audition, 64, 4, 0x46, 0x07, 0x00, false, BDAErrChecker::ERROR_ALL,
     "( Voice Audition )"},
};

// The tests build executers over the fixture's jobs, tools, temporary and property, then feed them
// blocks and compare memory images of the models. Models come from prepared(), which keeps a list
// for the cleanup. A test has to assign the result to temporary itself before an executer can use
// it.
class BulkVoiceCommon : public bda_test::BulkFixture {
protected:
    ~BulkVoiceCommon() override {
        // Every model made here is released here; the base releases the holder's.
        temporary = nullptr;
        // The list is still alive here because members are destroyed after the destructor body.
        // The pointer temporary usually names one of these models, so it is cleared first to keep
        // the base from releasing that model a second time.
        for (CMA_tollan::TemporaryCoreModel* m : others) tools.destroyTemporaryModel(m);
    }

    // The executers receive the addresses of temporary and property, not their values. A test can
    // therefore build one executer and later point it at another model or part by assigning to the
    // fixture members, which the name test and the round trip do.
    std::unique_ptr<BulkExecuter> make(Kind kind, UINT32 size) {
        switch (kind) {
        case Kind::Common: return std::make_unique<BulkExecuterVoiceCommon>(&jobs, &tools, &temporary, &property, size);
        case Kind::Rev: return std::make_unique<BulkExecuterVoiceCommonRev>(&jobs, &tools, &temporary, &property, size);
        case Kind::Cho: return std::make_unique<BulkExecuterVoiceCommonCho>(&jobs, &tools, &temporary, &property, size);
        case Kind::Ins:
            return std::make_unique<BulkExecuterVoiceCommonInsAB>(&jobs, &tools, &temporary, &property, size);
        case Kind::Ctrl:
            return std::make_unique<BulkExecuterVoiceCommonCtrl>(&jobs, &tools, &temporary, &property, size);
        case Kind::Arp: return std::make_unique<BulkExecuterVoiceCommonArp>(&jobs, &tools, &temporary, &property, size);
        case Kind::Audition:
            return std::make_unique<BulkExecuterVoiceCommonAudition>(&jobs, &tools, &temporary, &property, size);
        }
        // Not reached for the listed kinds. It gives the function a return value after a switch
        // that has no default.
        return nullptr;
    }
    // An executer needs its address and block type set before it can build a message or choose a
    // layout, so the table tests get it with both in place.
    std::unique_ptr<BulkExecuter> make(BlockRow const& r) {
        auto e = make(r.kind, r.size);
        e->set(Address(r.hi, r.mid, r.lo), static_cast<BulkBlockType>(r.type), 0);
        return e;
    }

    // A temporary core model prepared as a received header prepares it.
    CMA_tollan::TemporaryCoreModel* prepared(UINT32 part, bool normal) {
        // The new model is recorded in the list, so a loop may call this repeatedly and drop the
        // pointer without leaking. The part and the normal flag must agree with the property and
        // the block row used afterwards, since the voice is prepared for that part and kind.
        CMA_tollan::TemporaryCoreModel* m = tools.createTemporaryModel();
        tools.initTemporaryVoiceModel(m, part, normal);
        tools.initTemporaryMultiModel(m);
        tools.initTemporaryArpeggioModel(m, true, part, true);
        others.push_back(m);
        return m;
    }

    Bytes send(BulkExecuter& e, BDAErr* result = nullptr) {
        BulkMessages messages;
        BDAErr const r = e.getBulkDumpMessage(messages);
        if (result) *result = r;
        // Anything but exactly one message gives an empty result. A refused dump therefore shows
        // up as empty bytes, and the caller's size check fails before any byte is indexed.
        return messages.size() == 1 ? messages[0] : Bytes{};
    }
    static Bytes dataOf(Bytes const& message) {
        // Drops the 10 header bytes and the 2 closing ones, checksum and F7: a message of 94 bytes
        // yields 82 data bytes. Anything shorter than 12 bytes gives an empty result, because the
        // two iterators would otherwise cross.
        return message.size() >= 12 ? Bytes(message.begin() + 10, message.end() - 2) : Bytes{};
    }

    // Everything the executers can reach: voice of the part, multi, arpeggio.
    static Bytes everything(CMA_tollan::TemporaryCoreModel& m, UINT32 part) {
        // The result is a copy of the bytes, so an image taken before a call stays valid for
        // comparison after it. Voices of other parts are not included, and changes to them go
        // unnoticed.
        Bytes all = imageOf(*m.voice(part));
        Bytes const multi = imageOf(*m.multi());
        Bytes const arp = imageOf(*m.arpeggio());
        all.insert(all.end(), multi.begin(), multi.end());
        all.insert(all.end(), arp.begin(), arp.end());
        return all;
    }

    // An insertion block of noise would select an effect type the model does not
    // have, or the initial type (Thru) that takes no values: the block selects a
    // type of the table and values inside its ranges, read off a scratch block
    // (live part 15) switched to that type.
    void withEffectType(BlockRow const& r, Bytes& data) {
        if (r.kind != Kind::Ins) return;
        // Entry 0 of the table is skipped: the remainder lies between 0 and insertionTypeSum - 2,
        // so the index runs from 1 to the last entry. The noise in data[3] must be read here,
        // because the loop below overwrites that byte.
        CMA_tollan::EffectBankPair const type = CMA_tollan::insertionTypeTable[1 + data[3] % (CMA_tollan::insertionTypeSum - 1)];
        auto& scratch = core->voice(15)->insertion.blocks[0].param16;
        scratch[0];
        scratch.set(type.msb, 0, true);
        scratch[1];
        scratch.set(type.lsb, 1, true);
        // The specification is fetched after both type bytes are set, so that the limits read
        // below belong to the new type and not to the one the scratch block held before.
        auto* spec = scratch.getSpecification();
        data[0] = type.msb;
        data[1] = type.lsb;
        // Both limits count, hence the added 1. With limits 1 and 12 the span is 12, and a noise
        // byte of 25 becomes 1 + 25 % 12 = 2.
        UINT32 const span4 = spec->maximum(4) - spec->minimum(4) + 1u;
        data[2] = static_cast<UINT8>(spec->minimum(4) + data[2] % span4);
        // Parameter k occupies the two bytes from 2k - 7: parameter 5 lies at 3 and 4, parameter
        // 20 at 33 and 34. Together with bytes 0 to 2 this fills the whole 35-byte block, so no
        // raw noise remains in it.
        for (UINT32 k = 5; k <= 20; ++k) {
            // The two noise bytes are read as one number from 0 to 16383, folded into the range of
            // the parameter and written back as two 7-bit halves.
            UINT32 const span = spec->maximum(k) - spec->minimum(k) + 1u;
            UINT16 const value =
                static_cast<UINT16>(spec->minimum(k) + (data[2 * k - 7] * 128u + data[2 * k - 6]) % span);
            encode14Bit(value, &data[2 * k - 7]);
        }
    }

    // Models handed out by prepared(), which stay alive until the fixture is destroyed.
    std::vector<CMA_tollan::TemporaryCoreModel*> others;
};

// ---- the common block ------------------------------------------------------------------------------

void setVoiceName(VoiceParameterModel& voice, char const* text, std::size_t length) {
    // The image starts zeroed, so the bytes behind a short text are zero and replace whatever the
    // leaf held. The length is passed in because a text need not be terminated; it must not exceed
    // NameSize, as the copy does not check it.
    char image[VoiceParameterModel::NameSize] = {};
    std::memcpy(image, text, length);
    voice.common.name.setToServer(image, ModelSrv_tollan::ModelPartIndex_All, voice.common.name.getRoot(), false);
}

std::string voiceName(VoiceParameterModel& voice) {
    // One byte more than the leaf holds, so a name that fills the leaf is still terminated. The
    // returned string stops at the first zero byte, and anything behind that byte must be checked
    // on the raw image.
    char image[VoiceParameterModel::NameSize + 1] = {};
    voice.common.name.getFromServer(image, ModelSrv_tollan::ModelPartIndex_All, voice.common.name.getRoot(), false);
    return std::string(image);
}

TEST_F(BulkVoiceCommon, NormalCommonMessageOfAFiveCharacterName) {
    // The first member is the voice part, the second chooses the models: true for the live ones in
    // core, false for those behind temporary. No temporary model is needed here.
    property = {0, true};
    setVoiceName(*core->voice(0), "Piano", 5);
    BulkExecuterVoiceCommon e(&jobs, &tools, &temporary, &property, N_VOICE_COMMON_BLOCK_SIZE);
    e.set(Address(0x40, 0x00, 0x00), static_cast<BulkBlockType>(46), 0);
    BDAErr result = 1;
    Bytes const m = send(e, &result);
    EXPECT_EQ(result, BDAErrChecker::SUCCESS);
    // 10 header bytes, 82 data bytes, the checksum and the closing F7.
    ASSERT_EQ(m.size(), 94u);
    // The bytes 00 52 are the data length in two 7-bit halves, 0 * 128 + 82, and the last three
    // are the address given to set().
    EXPECT_EQ(bda_test::hexOf(Bytes(m.begin(), m.begin() + 10)), "F0 43 00 7F 03 00 52 40 00 00");
    Bytes const d = dataOf(m);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 5), "Piano");
    for (UINT32 o = 5; o < 20; ++o) EXPECT_EQ(d[o], 0) << o;
    // These three go out as 1, not 0, so they must stay out of any list of bytes expected to be
    // zero.
    for (UINT32 o : {59u, 60u, 61u}) EXPECT_EQ(d[o], 1) << o;
    for (UINT32 o : {20u, 21u, 22u, 23u, 28u, 29u, 39u, 44u, 48u, 56u, 62u, 63u, 79u, 80u, 81u})
        EXPECT_EQ(d[o], 0) << o;
    // The checksum follows the data, at offset 92, and is compared with a separate calculation
    // started at offset 10 over 82 bytes.
    EXPECT_EQ(m[10 + 82], bda_test::independentCheckSum(m, 10, 82));
    EXPECT_EQ(m.back(), 0xF7);
}

TEST_F(BulkVoiceCommon, ReceivedNameEndsAtItsFirstZeroByte) {
    struct Row {
        char const* name;
        Bytes bytes;
        std::string expected;
    };
    // These fill the name field with no zero byte left, so the end of the name has to come from
    // the field size.
    Bytes const twenty = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J',
                          'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T'};
    Row const rows[] = {
        {"twenty characters", twenty, "ABCDEFGHIJKLMNOPQRST"},
        {"three then zeros", {'S', 'a', 'x'}, "Sax"},
        {"three, zero, more", {'S', 'a', 'x', 0, 'Y', 'Z'}, "Sax"},
        {"empty", {}, ""},
    };
    BulkExecuterVoiceCommon e(&jobs, &tools, &temporary, &property, N_VOICE_COMMON_BLOCK_SIZE);
    e.set(Address(0x40, 0x00, 0x00), static_cast<BulkBlockType>(46), 0);
    for (Row const& r : rows) {
        temporary = prepared(0, true);
        // The model is filled with a longer name first. Without it, a receive that wrote just the
        // new characters would leave zeros behind them and pass unnoticed.
        setVoiceName(*temporary->voice(0), "Previous name here", 18);
        property = {0, false};
        // The block is zero beyond the bytes of the row, so "Sax" is followed by zeros while the
        // third row has a zero at offset 3 and more letters after it.
        Bytes data(82, 0);
        std::copy(r.bytes.begin(), r.bytes.end(), data.begin());
        EXPECT_EQ(e.setBulkDumpMessage(data.data(), 82), BDAErrChecker::SUCCESS) << r.name;
        EXPECT_EQ(voiceName(*temporary->voice(0)), r.expected) << r.name;
        // The whole name leaf was written: no byte of the previous name is left.
        char image[VoiceParameterModel::NameSize] = {};
        auto& leaf = temporary->voice(0)->common.name;
        leaf.getFromServer(image, ModelSrv_tollan::ModelPartIndex_All, leaf.getRoot(), false);
        // For "Sax" followed by a zero, Y and Z, this covers index 3 to the end, so the letters
        // behind the zero must not reach the model even though the string comparison would miss
        // them. For the twenty characters there is nothing left to check.
        for (std::size_t i = r.expected.size(); i < sizeof image; ++i) EXPECT_EQ(image[i], 0) << r.name << " " << i;
    }
}

TEST_F(BulkVoiceCommon, NameBytesWithBitSevenAreSentAsQuestionMarks) {
    property = {0, true};
    // The array has no terminator, and sizeof gives exactly its 8 characters. The cast is needed
    // because 0xE9 does not fit a signed char, and braces refuse a narrowing conversion.
    char const name[] = {'C', 'a', 'f', static_cast<char>(0xE9), ' ', 'O', 'r', 'g'};
    setVoiceName(*core->voice(0), name, sizeof name);
    BulkExecuterVoiceCommon e(&jobs, &tools, &temporary, &property, N_VOICE_COMMON_BLOCK_SIZE);
    e.set(Address(0x40, 0x00, 0x00), static_cast<BulkBlockType>(46), 0);
    tollan_test::LogCapture log;
    Bytes const d = dataOf(send(e));
    ASSERT_EQ(d.size(), 82u);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 8), "Caf? Org");
    // In MIDI a byte of 0x80 or more is a status byte and would break off the exclusive message,
    // which is why the name cannot be sent unchanged.
    for (UINT8 b : d) EXPECT_LT(b, 0x80);
    EXPECT_EQ(log.count("no 7-bit character"), 1) << log.text();
}

TEST_F(BulkVoiceCommon, SplitEightAndFourteenBitExamples) {
    property = {0, true};
    MultiParameterModel::PartNode::EqNode& eq = core->multi()->parts[0].eq;
    eq.param8[0];
    // The EQ frequency goes up to 182.
    eq.param8.set(150, 0, false);
    UINT8 stored = 0;
    eq.param8.get(stored, 0, false);
    // Reads the value back before building a message. If the model had not taken 150, the byte
    // checks below would fail for a reason unrelated to the split.
    ASSERT_EQ(stored, 150);
    BulkExecuterVoiceCommon common(&jobs, &tools, &temporary, &property, N_VOICE_COMMON_BLOCK_SIZE);
    common.set(Address(0x40, 0x00, 0x00), static_cast<BulkBlockType>(46), 0);
    Bytes d = dataOf(send(common));
    ASSERT_EQ(d.size(), 82u);
    // 150 is 1 * 128 + 22, so the high byte is 0x01 and the low byte 0x16.
    EXPECT_EQ(d[45], 0x01);
    EXPECT_EQ(d[46], 0x16);
    // Received 01 16 is 150 again.
    eq.param8.set(10, 0, false);
    EXPECT_EQ(common.setBulkDumpMessage(d.data(), 82), BDAErrChecker::SUCCESS);
    eq.param8.get(stored, 0, false);
    EXPECT_EQ(stored, 150);

    ArpeggioParameterModel::PartNode& part = core->arpeggio()->parts[0];
    part.param16[0];
    part.param16.set(1000, 0, false);
    UINT16 type = 0;
    part.param16.get(type, 0, false);
    ASSERT_EQ(type, 1000) << "the first arpeggio type takes 1000";
    BulkExecuterVoiceCommonArp arp(&jobs, &tools, &temporary, &property, N_VOICE_COMMON_ARP_BLOCK_SIZE);
    arp.set(Address(0x40, 0x30, 0x00), static_cast<BulkBlockType>(52), 0);
    d = dataOf(send(arp));
    ASSERT_EQ(d.size(), 79u);
    // 1000 is 7 * 128 + 104, which gives 0x07 and 0x68. Unlike the EQ value, this one comes from a
    // 16-bit parameter.
    EXPECT_EQ(d[69], 0x07);
    EXPECT_EQ(d[70], 0x68);
}

// Where each carried parameter lies, written from the layouts by hand.
struct Place {
    // Offset into the data bytes, counted after the 10 header bytes.
    UINT32 offset;
    // Index into the 8-bit parameters of the voice's common node.
    UINT32 parameter;
    bool split8;
};

// After a noisy block was received, the sent block carries every parameter
// where the layout puts it.
TEST_F(BulkVoiceCommon, CommonTailOfEachVoiceType) {
    struct Row {
        UINT32 type;
        UINT32 size;
        bool normal;
        std::vector<Place> common;
        UINT32 insertionOffset;
    };
    std::vector<Place> normalTail;
    // Parameters 24 to 36 take offsets 65 to 77 without a gap, which puts the insertion value
    // directly behind them at 78.
    for (UINT32 p = 24; p <= 36; ++p) normalTail.push_back({65 + p - 24, p, false});
    // The drum tail is a different selection: parameters 28, 29, 35 and 36 from offset 66, the
    // insertion value at 70, then 37 and 38. Offsets 65 and 73 stay empty.
    Row const rows[] = {
        {46, 82, true, normalTail, 78},
        {57, 74, false, {{66, 28, false}, {67, 29, false}, {68, 35, false}, {69, 36, false}, {71, 37, false}, {72, 38, false}},
         70},
    };
    for (Row const& r : rows) {
        temporary = prepared(0, r.normal);
        property = {0, false};
        BulkExecuterVoiceCommon e(&jobs, &tools, &temporary, &property, r.size);
        // Both rows use the address 0x40, so the drum layout checked here cannot come from the
        // address.
        e.set(Address(0x40, 0, 0), static_cast<BulkBlockType>(r.type), 0);
        Bytes in = noise(r.size, r.type);
        ASSERT_EQ(e.setBulkDumpMessage(in.data(), r.size), BDAErrChecker::SUCCESS);
        Bytes const d = dataOf(send(e));
        ASSERT_EQ(d.size(), r.size);
        VoiceParameterModel& voice = *temporary->voice(0);
        for (Place const& p : r.common) {
            // The start value is above 127 and cannot equal a data byte of a message. If get()
            // leaves it untouched, the comparison fails instead of matching by accident. The sent
            // byte is compared with the model and not with the noise, since the model need not
            // hold the noise as received.
            UINT8 v = 0xEE;
            voice.common.param8.get(v, p.parameter, false);
            EXPECT_EQ(d[p.offset], v) << r.type << " P8 " << p.parameter;
        }
        UINT8 connect = 0xEE;
        voice.insertion.param8.get(connect, 0, false);
        EXPECT_EQ(d[r.insertionOffset], connect) << r.type;
        // The shared part: common P8 0-18 and 23 at their offsets.
        std::vector<Place> shared;
        // The gaps in these ranges matter: parameter 3 ends at offset 27 and parameter 4 starts at
        // 30, parameter 12 ends at 38 and parameter 13 starts at 40. The skipped offsets reappear
        // in the zero list below.
        for (UINT32 p = 0; p <= 3; ++p) shared.push_back({24 + p, p, false});
        for (UINT32 p = 4; p <= 12; ++p) shared.push_back({30 + p - 4, p, false});
        for (UINT32 p = 13; p <= 16; ++p) shared.push_back({40 + p - 13, p, false});
        shared.push_back({57, 17, false});
        shared.push_back({58, 18, false});
        shared.push_back({64, 23, false});
        for (Place const& p : shared) {
            UINT8 v = 0xEE;
            voice.common.param8.get(v, p.parameter, false);
            EXPECT_EQ(d[p.offset], v) << r.type << " P8 " << p.parameter;
        }
        // Bytes not carried stay zero.
        std::vector<UINT32> zero = {20, 21, 22, 23, 28, 29, 39, 44, 48, 56, 62, 63};
        if (r.normal)
            zero.insert(zero.end(), {79, 80, 81});
        else
            zero.insert(zero.end(), {65, 73});
        for (UINT32 o : zero) EXPECT_EQ(d[o], 0) << r.type << " offset " << o;
    }
}

TEST_F(BulkVoiceCommon, CommonOfAnotherTypeCarriesTheSharedPartOnly) {
    temporary = prepared(0, true);
    property = {0, false};
    BulkExecuterVoiceCommon e(&jobs, &tools, &temporary, &property, N_VOICE_COMMON_BLOCK_SIZE);
    // Type 12 is neither the normal nor the drum common block. The size still matches, so the
    // message is built, but no tail layout applies.
    e.set(Address(0x40, 0, 0), static_cast<BulkBlockType>(12), 0);
    VoiceParameterModel& voice = *temporary->voice(0);
    voice.common.param8[24];
    // In a normal common block this value would appear at offset 65. A zero there shows that the
    // tail was left out, not that the model happened to hold zeros.
    voice.common.param8.set(5, 24, false);
    Bytes const d = dataOf(send(e));
    ASSERT_EQ(d.size(), 82u);
    for (UINT32 o = 65; o < 82; ++o) EXPECT_EQ(d[o], 0) << o;
    // The part before the tail is still filled in.
    EXPECT_EQ(d[59], 1);
}

TEST_F(BulkVoiceCommon, EqualizerIsAlwaysThatOfMultiPartZero) {
    temporary = prepared(5, true);
    // The part is deliberately not 0, so that the part used for the name and the part used for the
    // equalizer can be told apart.
    property = {5, false};
    BulkExecuterVoiceCommon e(&jobs, &tools, &temporary, &property, N_VOICE_COMMON_BLOCK_SIZE);
    e.set(Address(0x40, 0, 0), static_cast<BulkBlockType>(46), 0);
    Bytes const part5Before = imageOf(temporary->multi()->parts[5].eq);
    Bytes const part0Before = imageOf(temporary->multi()->parts[0].eq);
    Bytes in = noise(82, 7);
    ASSERT_EQ(e.setBulkDumpMessage(in.data(), 82), BDAErrChecker::SUCCESS);
    EXPECT_EQ(imageOf(temporary->multi()->parts[5].eq), part5Before);
    EXPECT_NE(imageOf(temporary->multi()->parts[0].eq), part0Before);
    // And the name went to the voice of part 5.
    EXPECT_EQ(voiceName(*temporary->voice(5)), std::string(in.begin(), in.begin() + 20).c_str());
}

// ---- controller, arpeggio and audition layouts -------------------------------------------------------

TEST_F(BulkVoiceCommon, ControllerSetsAndUserWaveSteps) {
    for (bool normal : {true, false}) {
        UINT32 const size = normal ? 69 : 30;
        temporary = prepared(0, normal);
        property = {0, false};
        BulkExecuterVoiceCommonCtrl e(&jobs, &tools, &temporary, &property, size);
        e.set(Address(0x40, 0x06, 0), static_cast<BulkBlockType>(normal ? 51 : 62), 0);
        Bytes in = noise(size, 3);
        // Taken before the receive; the drum branch at the end compares against it.
        Bytes const before = imageOf(temporary->voice(0)->common.param8);
        ASSERT_EQ(e.setBulkDumpMessage(in.data(), size), BDAErrChecker::SUCCESS);
        Bytes const d = dataOf(send(e));
        ASSERT_EQ(d.size(), size);
        auto& p8 = temporary->voice(0)->common.param8;
        auto value = [&](UINT32 index) {
            UINT8 v = 0xEE;
            p8.get(v, index, false);
            return v;
        };
        // Each of the six sets takes three parameters and five bytes: one plain, one split in two,
        // one plain and a zero. A split value of 200 goes out as 1 and 72. The last set uses
        // parameters 54 to 56 and ends at offset 29, which is the end of the drum block.
        for (UINT32 s = 0; s < 6; ++s) {
            EXPECT_EQ(d[5 * s], value(39 + 3 * s)) << s;
            EXPECT_EQ(d[5 * s + 1], value(40 + 3 * s) >> 7) << s;
            EXPECT_EQ(d[5 * s + 2], value(40 + 3 * s) & 0x7F) << s;
            EXPECT_EQ(d[5 * s + 3], value(41 + 3 * s)) << s;
            EXPECT_EQ(d[5 * s + 4], 0) << s;
        }
        if (normal) {
            for (UINT32 k = 0; k < 16; ++k) EXPECT_EQ(d[52 + k], value(76 + k)) << k;
            // Parameter 57 lands at offset 30, directly behind the six sets, and parameter 69 at
            // 42. After that come three pairs, each preceded by a zero byte at 43, 46 and 49, then
            // the sixteen values from offset 52 and a last one at 68.
            for (UINT32 p = 57; p <= 69; ++p) EXPECT_EQ(d[p - 27], value(p)) << p;
            EXPECT_EQ(d[44], value(70));
            EXPECT_EQ(d[45], value(71));
            EXPECT_EQ(d[47], value(72));
            EXPECT_EQ(d[48], value(73));
            EXPECT_EQ(d[50], value(74));
            EXPECT_EQ(d[51], value(75));
            EXPECT_EQ(d[68], value(92));
            for (UINT32 o : {43u, 46u, 49u}) EXPECT_EQ(d[o], 0) << o;
        } else {
            // The drum block leaves P8 57 on as they were.
            Bytes const after = imageOf(p8);
            // Byte i of the image is taken as parameter i, and both sizes bound the loop in case
            // the image is shorter.
            for (UINT32 i = 57; i < after.size() && i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << i;
        }
    }
}

TEST_F(BulkVoiceCommon, ArpeggioOfTheVoicePart) {
    temporary = prepared(3, true);
    property = {3, false};
    BulkExecuterVoiceCommonArp e(&jobs, &tools, &temporary, &property, N_VOICE_COMMON_ARP_BLOCK_SIZE);
    e.set(Address(0x40, 0x30, 0), static_cast<BulkBlockType>(52), 0);
    // The arpeggio follows the voice part, unlike the equalizer, so a block for part 3 must leave
    // part 0 as it was.
    Bytes const part0 = imageOf(temporary->arpeggio()->parts[0]);
    Bytes in = noise(79, 11);
    ASSERT_EQ(e.setBulkDumpMessage(in.data(), 79), BDAErrChecker::SUCCESS);
    EXPECT_EQ(imageOf(temporary->arpeggio()->parts[0]), part0);
    Bytes const d = dataOf(send(e));
    ASSERT_EQ(d.size(), 79u);
    ArpeggioParameterModel& arp = *temporary->arpeggio();
    auto p8 = [&](UINT32 index) {
        UINT8 v = 0xEE;
        arp.parts[3].param8.get(v, index, false);
        return v;
    };
    auto p16 = [&](UINT32 index) {
        UINT16 v = 0xEEEE;
        arp.parts[3].param16.get(v, index, false);
        return v;
    };
    // The first three bytes come from the common node of the arpeggio, not from a part: one 8-bit
    // value and one 14-bit value in two halves.
    UINT8 c8 = 0;
    arp.common.param8.get(c8, 6, false);
    UINT16 c16 = 0;
    arp.common.param16.get(c16, 0, false);
    EXPECT_EQ(d[0], c8);
    EXPECT_EQ(d[1], (c16 >> 7) & 0x7F);
    EXPECT_EQ(d[2], c16 & 0x7F);
    EXPECT_EQ(d[13], p8(0));
    for (UINT32 p = 3; p <= 14; ++p) EXPECT_EQ(d[19 + p - 3], p8(p)) << p;
    struct Split {
        UINT32 offset, parameter;
    };
    // Each entry takes two bytes, the upper one holding just bit 7. Parameters 26 to 35 added
    // below fill offsets 49 to 68 and end right before the 16-bit values at 69.
    std::vector<Split> splits = {{31, 15}, {33, 16}, {39, 17}};
    for (UINT32 k = 0; k < 10; ++k) splits.push_back({49 + 2 * k, 26 + k});
    for (Split const& s : splits) {
        EXPECT_EQ(d[s.offset], p8(s.parameter) >> 7) << s.parameter;
        EXPECT_EQ(d[s.offset + 1], p8(s.parameter) & 0x7F) << s.parameter;
    }
    // Parameters 20 and 21 come before 18 and 19 in the block, so this stretch cannot be folded
    // into a loop over rising indexes.
    EXPECT_EQ(d[41], p8(20));
    EXPECT_EQ(d[42], p8(21));
    EXPECT_EQ(d[43], p8(18));
    EXPECT_EQ(d[44], p8(19));
    for (UINT32 p = 22; p <= 25; ++p) EXPECT_EQ(d[45 + p - 22], p8(p)) << p;
    for (UINT32 k = 0; k < 5; ++k) {
        EXPECT_EQ(d[69 + 2 * k], (p16(k) >> 7) & 0x7F) << k;
        EXPECT_EQ(d[70 + 2 * k], p16(k) & 0x7F) << k;
    }
    // With these zeros the checks account for each of the 79 offsets.
    for (UINT32 o : {3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 14u, 15u, 16u, 17u, 18u, 35u, 36u, 37u, 38u})
        EXPECT_EQ(d[o], 0) << o;
}

TEST_F(BulkVoiceCommon, AuditionLayout) {
    property = {0, true};
    VoiceParameterModel& voice = *core->voice(0);
    // The first two bytes are one 14-bit value, 7 * 128 + 104 = 1000, and the other two are plain
    // 8-bit values. The message is then compared with what the model stored, which need not be the
    // numbers sent.
    Bytes in = {0x07, 0x68, 0x02, 0x01};
    BulkExecuterVoiceCommonAudition e(&jobs, &tools, &temporary, &property, 4);
    e.set(Address(0x40, 0x07, 0), static_cast<BulkBlockType>(53), 0);
    ASSERT_EQ(e.setBulkDumpMessage(in.data(), 4), BDAErrChecker::SUCCESS);
    UINT16 v16 = 0;
    voice.audition.param16.get(v16, 0, false);
    UINT8 a = 0, b = 0;
    voice.audition.param8.get(a, 0, false);
    voice.audition.param8.get(b, 1, false);
    Bytes const d = dataOf(send(e));
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0], (v16 >> 7) & 0x7F);
    EXPECT_EQ(d[1], v16 & 0x7F);
    EXPECT_EQ(d[2], a);
    EXPECT_EQ(d[3], b);
}

// ---- refusals ----------------------------------------------------------------------------------------

TEST_F(BulkVoiceCommon, WrongLengthIsRefusedBeforeAnyModelIsTouched) {
    for (BlockRow const& r : blockRows) {
        temporary = prepared(0, r.normal);
        property = {0, false};
        auto e = make(r);
        Bytes const before = everything(*temporary, 0);
        Bytes const liveBefore = imageOf(*core->voice(0));
        // One byte short, one byte long, and empty.
        for (UINT32 size : {r.size - 1, r.size + 1, 0u}) {
            // The buffer always has the largest of the three lengths, so even the block declared
            // one byte too long stays inside it.
            Bytes data = noise(r.size + 1, size);
            tollan_test::LogCapture log;
            EXPECT_EQ(e->setBulkDumpMessage(data.data(), size), r.wrongLength) << r.name << " " << size;
            EXPECT_TRUE(log.contains(std::string("Wrong data length. ") + r.lengthLog + ": Correct = [")) << log.text();
            EXPECT_EQ(everything(*temporary, 0), before) << r.name << " " << size;
        }
        EXPECT_EQ(imageOf(*core->voice(0)), liveBefore) << r.name;
        // A null block with the right size is refused the same way.
        EXPECT_EQ(e->setBulkDumpMessage(nullptr, r.size), r.wrongLength) << r.name;
    }
    // The drum size given to the normal common executer.
    temporary = prepared(0, true);
    // The length is held against the size given to the constructor. No set() call is made, as the
    // refusal does not depend on address or type.
    BulkExecuterVoiceCommon normal(&jobs, &tools, &temporary, &property, N_VOICE_COMMON_BLOCK_SIZE);
    Bytes data(74, 0x11);
    EXPECT_EQ(normal.setBulkDumpMessage(data.data(), 74), BDAErrChecker::ERROR_MSG_SIZE);
}

TEST_F(BulkVoiceCommon, InsertionExecuterOfAnotherTypeFails) {
    temporary = prepared(0, true);
    property = {0, false};
    BulkExecuterVoiceCommonInsAB e(&jobs, &tools, &temporary, &property, 35);
    // None of these is an insertion type (49, 50, 60 or 61). The block has the right length, so
    // the call gets past the length check and fails on the type.
    for (UINT32 type : {0u, 46u, 51u, 62u}) {
        e.set(Address(0x40, 0x03, 0), static_cast<BulkBlockType>(type), 0);
        Bytes const before = everything(*temporary, 0);
        Bytes data = noise(35, type);
        tollan_test::LogCapture log;
        EXPECT_EQ(e.setBulkDumpMessage(data.data(), 35), BDAErrChecker::ERROR_ALL) << type;
        // Counted before send() is called, so the number belongs to the receive alone.
        EXPECT_EQ(log.count("Ins Block Error !\n"), 1) << log.text();
        EXPECT_EQ(everything(*temporary, 0), before) << type;
        BDAErr result = 0;
        // Sending is refused as well: no message is produced and the error is returned.
        EXPECT_TRUE(send(e, &result).empty());
        EXPECT_EQ(result, BDAErrChecker::ERROR_ALL);
    }
}

TEST_F(BulkVoiceCommon, MissingTemporaryModelFails) {
    for (BlockRow const& r : blockRows) {
        temporary = nullptr;
        property = {0, false};
        auto e = make(r);
        // The length is right, which leaves the missing model as the reason for the failure.
        Bytes data = noise(r.size, 1);
        tollan_test::LogCapture log;
        EXPECT_EQ(e->setBulkDumpMessage(data.data(), r.size), BDAErrChecker::ERROR_ALL) << r.name;
        // Arpeggio and audition return ERROR_ALL for a wrong length too, so the log line is what
        // tells the two failures apart.
        EXPECT_EQ(log.count("Temporary Model is NULL !!!\n"), 1) << r.name << log.text();
    }
    // A voice part number beyond the temporary model's parts has no voice.
    temporary = prepared(0, true);
    // The voice parts run from 0 to 15, so 16 is the first number outside.
    property = {16, false};
    BulkExecuterVoiceCommonAudition e(&jobs, &tools, &temporary, &property, 4);
    Bytes data(4, 0);
    EXPECT_EQ(e.setBulkDumpMessage(data.data(), 4), BDAErrChecker::ERROR_ALL);
}

// ---- which models --------------------------------------------------------------------------------

TEST_F(BulkVoiceCommon, ServerFlagChoosesLiveOrTemporaryModels) {
    for (BlockRow const& r : blockRows) {
        for (bool server : {true, false}) {
            // A temporary model is prepared even when the live ones are chosen, so that there is
            // something to prove untouched.
            temporary = prepared(2, r.normal);
            property = {2, server};
            auto e = make(r);
            Bytes const temporaryBefore = everything(*temporary, 2);
            // The live models keep what earlier rows wrote, so the reference image is taken anew
            // for each combination.
            Bytes const liveBefore = everything(*core, 2);
            // Noise that some model refuses as a whole (an effect type it does not
            // have) changes nothing: a few seeds, until one changes the chosen models.
            bool changed = false;
            for (UINT32 seed = 0; seed < 16 && !changed; ++seed) {
                Bytes data = noise(r.size, seed * 101 + r.type + (server ? 7 : 0));
                // For insertion rows this writes to live part 15. The live image covers the voice
                // of part 2, so the scratch work cannot be mistaken for a change made by the
                // executer.
                withEffectType(r, data);
                // Success does not prove that anything was stored, which is why the images are
                // compared as well.
                ASSERT_EQ(e->setBulkDumpMessage(data.data(), r.size), BDAErrChecker::SUCCESS) << r.name;
                if (server) {
                    EXPECT_EQ(everything(*temporary, 2), temporaryBefore) << r.name;
                    changed = everything(*core, 2) != liveBefore;
                } else {
                    EXPECT_EQ(everything(*core, 2), liveBefore) << r.name;
                    changed = everything(*temporary, 2) != temporaryBefore;
                }
            }
            EXPECT_TRUE(changed) << r.name << (server ? " live" : " temporary");
        }
    }
}

// ---- round trips -------------------------------------------------------------------------------------

// Model A gets a noisy block; A's message is received into model B; both models
// then hold the same memory images and build the same message.
TEST_F(BulkVoiceCommon, RoundTripOfEveryBlockKind) {
    std::vector<Bytes> messages;
    for (BlockRow const& r : blockRows) {
        for (UINT32 seed : {1u, 2u, 3u}) {
            property = {4, false};
            // A and B are prepared in the same way, so a later difference between them comes from
            // the blocks they received.
            CMA_tollan::TemporaryCoreModel* a = prepared(4, r.normal);
            CMA_tollan::TemporaryCoreModel* b = prepared(4, r.normal);
            auto e = make(r);
            // The same executer serves both models: assigning temporary redirects its next call.
            temporary = a;
            Bytes noisy = noise(r.size, seed * 31 + r.type);
            withEffectType(r, noisy);
            ASSERT_EQ(e->setBulkDumpMessage(noisy.data(), r.size), BDAErrChecker::SUCCESS) << r.name;
            BDAErr result = 1;
            Bytes const fromA = send(*e, &result);
            ASSERT_EQ(result, BDAErrChecker::SUCCESS) << r.name;
            ASSERT_EQ(fromA.size(), r.size + 12) << r.name;
            // The length as two 7-bit halves. The largest block in the table has 82 bytes, so the
            // upper half is 0 for each row.
            EXPECT_EQ(fromA[5], r.size >> 7);
            EXPECT_EQ(fromA[6], r.size & 0x7F);
            EXPECT_EQ(fromA[7], r.hi);
            EXPECT_EQ(fromA[8], r.mid);
            EXPECT_EQ(fromA[10 + r.size], bda_test::independentCheckSum(fromA, 10, r.size)) << r.name;
            // The first and last bytes, F0 and F7, are the frame and are left out.
            for (std::size_t i = 1; i + 1 < fromA.size(); ++i) ASSERT_LT(fromA[i], 0x80) << r.name << " byte " << i;

            temporary = b;
            Bytes data = dataOf(fromA);
            ASSERT_EQ(e->setBulkDumpMessage(data.data(), static_cast<UINT32>(fromA.size() - 12)),
                      BDAErrChecker::SUCCESS)
                << r.name;
            // The whole images are compared, not just the carried values. If receiving the noise
            // changed something in A that its message does not carry, B would lack that change and
            // the images would differ.
            EXPECT_EQ(imageOf(*b->voice(4)), imageOf(*a->voice(4))) << r.name << " seed " << seed;
            EXPECT_EQ(imageOf(*b->multi()), imageOf(*a->multi())) << r.name << " seed " << seed;
            EXPECT_EQ(imageOf(*b->arpeggio()), imageOf(*a->arpeggio())) << r.name << " seed " << seed;
            // No result is asked for: a failed send returns empty bytes and fails the comparison
            // with the message of A.
            Bytes const fromB = send(*e);
            EXPECT_EQ(fromB, fromA) << r.name;
            // One message per row is enough for the outside parser, which then runs once for the
            // whole list.
            if (seed == 1) messages.push_back(fromA);
        }
    }
    cma_mido::MidoRun const run = cma_mido::parseWithMido(messages);
    // These two checks stop the test early, so that a missing Python module is reported with the
    // way to install it and not as a mismatch of lines further down.
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.exitCode, 0);
    // An independent MIDI parser must read the same exclusive messages that were built here, which
    // checks the framing without relying on the code under test.
    EXPECT_EQ(run.lines, cma_mido::sysExLines(messages));
}

} // namespace bda_voice_common_test
