// The multi blocks: layouts, the insertion switch bits, the bank rule, the
// refusals, and the round trip live model -> bulk messages -> temporary model.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterMulti.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "services/model/ModelDefs.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bda_multi_test {

using BDA_tollan::BDAErr;
using BDA_tollan::BDAErrChecker;
using bda_test::Bytes;
using CMA_tollan::ArpeggioParameterModel;
using CMA_tollan::MultiParameterModel;

// One row describes a block completely: its size, its address, the index handed to set(), and the
// way to build its executer. The tests can then treat different executer classes alike.
struct MultiKind {
    char const* name;
    UINT32 size;
    UINT8 hi, mid, lo, index;
    std::function<std::unique_ptr<BDA_tollan::BulkExecuter>(bda_test::BulkFixture&, UINT32)> make;
};

// Each instance of this template has the same signature whatever class it builds, which is what
// lets the table store them in one kind of field.
template <class E> std::unique_ptr<BDA_tollan::BulkExecuter> multiTestMake(bda_test::BulkFixture& f, UINT32 size) {
    return std::make_unique<E>(&f.jobs, &f.tools, &f.temporary, &f.property, size);
}

std::vector<MultiKind> multiKinds() {
    using namespace BDA_tollan;
    // Tests pick rows by position, for example 0 for the common block, 5 for part 9, 7 for part
    // arpeggio 3 and 9 for the audio input part, so a new row belongs at the end. For the part
    // rows the index equals the middle address byte; the last row has 41 there but index 1.
    return {
        {"common", MULTI_COMMON_BLOCK_SIZE, 0x36, 0x00, 0x00, 0, &multiTestMake<BulkExecuterMultiCommon>},
        {"common meq", MULTI_COMMON_MEQ_BLOCK_SIZE, 0x36, 0x10, 0x00, 0, &multiTestMake<BulkExecuterMultiCommonMeq>},
        {"common mef", MULTI_COMMON_MEF_BLOCK_SIZE, 0x36, 0x11, 0x00, 0, &multiTestMake<BulkExecuterMultiCommonMef>},
        {"common arp", MULTI_COMMON_ARP_BLOCK_SIZE, 0x36, 0x30, 0x00, 0, &multiTestMake<BulkExecuterMultiCommonArp>},
        {"part 0", MULTI_PART_BLOCK_SIZE, 0x37, 0x00, 0x00, 0, &multiTestMake<BulkExecuterMultiPart>},
        {"part 9", MULTI_PART_BLOCK_SIZE, 0x37, 0x09, 0x00, 9, &multiTestMake<BulkExecuterMultiPart>},
        {"part 15", MULTI_PART_BLOCK_SIZE, 0x37, 0x0F, 0x00, 15, &multiTestMake<BulkExecuterMultiPart>},
        {"part arp 3", MULTI_PART_ARP_BLOCK_SIZE, 0x38, 0x03, 0x00, 3, &multiTestMake<BulkExecuterMultiPartArp>},
        {"part arp 15", MULTI_PART_ARP_BLOCK_SIZE, 0x38, 0x0F, 0x00, 15, &multiTestMake<BulkExecuterMultiPartArp>},
        {"part ad", MULTI_AD_PART_BLOCK_SIZE, 0x39, 0x41, 0x00, 1, &multiTestMake<BulkExecuterMultiPartAd>},
    };
}

class BulkMulti : public bda_test::BulkFixture {
protected:
    // The temporary model has to exist before its multi and arpeggio parts can be initialised.
    // Executers get the address of this member and not its value, so they see it when a test later
    // clears it.
    BulkMulti() {
        temporary = tools.createTemporaryModel();
        tools.initTemporaryMultiModel(temporary);
        tools.initTemporaryArpeggioModel(temporary);
    }

    MultiParameterModel& live() { return *core->multi(); }
    // Valid only while the temporary model exists, since the result is dereferenced without a
    // check. The same holds for targetArp().
    MultiParameterModel& target() { return *tools.getTemporaryMultiModel(temporary); }
    ArpeggioParameterModel& liveArp() { return *core->arpeggio(); }
    ArpeggioParameterModel& targetArp() { return *tools.getTemporaryArpeggioModel(temporary); }

    std::unique_ptr<BDA_tollan::BulkExecuter> make(MultiKind const& kind) {
        auto e = kind.make(*this, kind.size);
        e->set(BDA_tollan::Address(kind.hi, kind.mid, kind.lo), BDA_tollan::BulkBlockType_Void, kind.index);
        return e;
    }

    // The request's message, its frame and checksum checked independently.
    Bytes request(BDA_tollan::BulkExecuter& e) {
        BDA_tollan::BulkMessage m;
        // Which model is read depends on property.serverModel at this moment: true takes the live
        // one, false the temporary one.
        EXPECT_EQ(e.getBulkDumpMessageImplement(&m), BDAErrChecker::SUCCESS);
        UINT32 const size = e.getDataSize();
        EXPECT_EQ(m.size(), size + 12u);
        // The size check above lets the test go on, so a message of the wrong size leaves here
        // before the indexes below can run past its end.
        if (m.size() != size + 12u) return m;
        // The two count bytes are joined again: a part block has 00 3D, which is 61.
        EXPECT_EQ((UINT32{m[5]} << 7) | m[6], size);
        EXPECT_EQ(m[m.size() - 2], bda_test::independentCheckSum(m, 10, size)) << bda_test::hexOf(m);
        EXPECT_EQ(m.back(), 0xF7);
        return m;
    }
    // Only the block's data, as the receiver hands them over.
    Bytes dataOf(BDA_tollan::BulkExecuter& e) {
        Bytes const m = request(e);
        if (m.size() < 12) return {};
        // Drops the ten bytes up to the address and the two at the end. The guard above keeps this
        // range from being reversed when the message is short or empty.
        return Bytes(m.begin() + 10, m.end() - 2);
    }
    BDAErr receive(BDA_tollan::BulkExecuter& e, Bytes const& message) {
        if (message.size() < 12) return BDAErrChecker::ERROR_MSG_SIZE;
        // The count must agree with the frame, as for a part message of 73 bytes with count 61.
        // The checksum is not looked at here, because request() has already compared it.
        UINT32 const count = (UINT32{message[5]} << 7) | message[6];
        if (count != message.size() - 12) return BDAErrChecker::ERROR_MSG_SIZE;
        // The data are copied because setBulkDumpMessage takes a pointer that it may write
        // through, while the message is const.
        Bytes data(message.begin() + 10, message.begin() + 10 + count);
        return e.setBulkDumpMessage(data.data(), count);
    }

    // Every carried value of the live models away from its initial value.
    void scrambleLive() {
        MultiParameterModel& m = live();
        char const name[] = "Round Trip Multi 20c";
        // Twenty characters and the closing zero, so the name fills its field to the last byte.
        static_assert(sizeof name == 21);
        m.common.name.setToServer(name, ModelSrv_tollan::ModelPartIndex_All, m.common.name.getRoot(), true);
        for (UINT32 i : {2u, 26u, 27u}) bda_test::scrambleParam(m.common.param8, i);
        // Parameter 7 is left out and keeps the initial value that both models share, so the
        // images can still match after the round trip.
        for (UINT32 i = 0; i < 18; ++i)
            if (i != 7) bda_test::scrambleParam(m.masterEq.param8, i);
        for (UINT32 i = 5; i <= 20; ++i) bda_test::scrambleParam(m.masterEffect.param16, i);
        bda_test::scrambleParam(m.masterEffect.param8, 0);
        for (UINT32 i = 0; i <= 6; ++i) bda_test::scrambleParam(m.audioInputParts[1].param8, i);
        for (UINT32 p = 0; p < 16; ++p) {
            for (UINT32 i = 1; i <= 53; ++i) bda_test::scrambleParam(m.parts[p].param8, i);
            for (UINT32 i = 0; i <= 6; ++i) bda_test::scrambleParam(m.parts[p].eq.param8, i);
            // Only the program is changed, to 3 for part 0 up to 18 for part 15. The bank stays as
            // it was, and differing programs reveal parts that were mixed up.
            bda_test::setParam<UINT8>(m.parts[p].voice, 2, static_cast<UINT8>(p + 3));
        }
        // Switches off first: at most eight parts may have theirs on.
        for (UINT32 p = 0; p < 16; ++p) bda_test::setParam<UINT8>(m.parts[p].param8, 54, 0);
        // These parts sit at the edges of the packed switch bits: 0 and 6 in byte 80, 7 and 13 in
        // byte 79, 14 and 15 in byte 78. That gives 41, 41 and 03, so a shift by one bit would
        // move a switch to another part.
        for (UINT32 p : {0u, 6u, 7u, 13u, 14u, 15u}) bda_test::setParam<UINT8>(m.parts[p].param8, 54, 1);
        ArpeggioParameterModel& a = liveArp();
        for (UINT32 i = 0; i <= 6; ++i) bda_test::scrambleParam(a.common.param8, i);
        bda_test::scrambleParam(a.common.param16, 0);
        for (UINT32 p = 0; p < 16; ++p) {
            // Starts at 1 because parameter 0 is the arpeggio switch of the part. It is set below
            // for two chosen parts, as the number that may be on is limited.
            for (UINT32 i = 1; i <= 35; ++i) bda_test::scrambleParam(a.parts[p].param8, i);
            for (UINT32 i = 0; i <= 4; ++i) bda_test::scrambleParam(a.parts[p].param16, i);
        }
        // Two parts' arpeggio on (the common counter allows four).
        bda_test::setParam<UINT8>(a.parts[2].param8, 0, 1);
        bda_test::setParam<UINT8>(a.parts[11].param8, 0, 1);
    }
};

TEST_F(BulkMulti, SizesOfTheBlocks) {
    using namespace BDA_tollan;
    // The sizes are written out as numbers because the other tests take them from the constants,
    // so a changed constant would move their expectation along with the code.
    EXPECT_EQ(MULTI_COMMON_BLOCK_SIZE, 81u);
    EXPECT_EQ(MULTI_COMMON_MEQ_BLOCK_SIZE, 20u);
    EXPECT_EQ(MULTI_COMMON_MEF_BLOCK_SIZE, 36u);
    EXPECT_EQ(MULTI_COMMON_ARP_BLOCK_SIZE, 13u);
    EXPECT_EQ(MULTI_PART_BLOCK_SIZE, 61u);
    EXPECT_EQ(MULTI_PART_ARP_BLOCK_SIZE, 66u);
    EXPECT_EQ(MULTI_AD_PART_BLOCK_SIZE, 8u);
}

// Live model -> request messages -> temporary model: identical memory images.
TEST_F(BulkMulti, RoundTripOfEveryBlockGivesIdenticalImages) {
    // The models must start out equal: the images are compared whole at the end, including values
    // that no block carries.
    ASSERT_EQ(bda_test::imageOf(live()), bda_test::imageOf(target()));
    ASSERT_EQ(bda_test::imageOf(liveArp()), bda_test::imageOf(targetArp()));
    scrambleLive();
    // If the scrambling had changed nothing, the comparison at the end would pass without any data
    // having moved.
    ASSERT_NE(bda_test::imageOf(live()), bda_test::imageOf(target()));

    std::vector<MultiKind> kinds = multiKinds();
    // Every part and part arpeggio block, not only the sampled ones.
    for (UINT8 p = 0; p < 16; ++p) {
        // Parts 0, 9 and 15 and part arpeggios 3 and 15 are now in the list twice. Receiving a
        // block again writes the same values, so this does not alter the result.
        kinds.push_back({"part", BDA_tollan::MULTI_PART_BLOCK_SIZE, 0x37, p, 0, p,
                         &multiTestMake<BDA_tollan::BulkExecuterMultiPart>});
        kinds.push_back({"part arp", BDA_tollan::MULTI_PART_ARP_BLOCK_SIZE, 0x38, p, 0, p,
                         &multiTestMake<BDA_tollan::BulkExecuterMultiPartArp>});
    }
    std::vector<Bytes> messages;
    // With the switch on the executers read the live model; with it off the same classes write the
    // temporary one. The requests are finished before the first block is received, so the switch
    // has to change just once.
    property.serverModel = true;
    for (MultiKind const& kind : kinds) messages.push_back(request(*make(kind)));
    property.serverModel = false;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(receive(*make(kinds[i]), messages[i]), BDAErrChecker::SUCCESS) << kinds[i].name;

    EXPECT_EQ(bda_test::imageOf(live()), bda_test::imageOf(target()));
    EXPECT_EQ(bda_test::imageOf(liveArp()), bda_test::imageOf(targetArp()));
    // The six insertion switches turned on by scrambleLive() must also be counted by the model,
    // not merely stored.
    EXPECT_EQ(target().getInsCount(), 6);

    cma_mido::MidoRun const run = cma_mido::parseWithMido(messages);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, cma_mido::sysExLines(messages));
}

TEST_F(BulkMulti, CommonRequestCarriesConstantsAndLiveSystemValues) {
    // Live system values differ from the temporary model's, which is edited meanwhile.
    for (UINT32 i = 0; i < 9; ++i) {
        // System parameters 33 to 41 get different values in the two models. The dump must show
        // the live ones, although the common values beside them come from the temporary model.
        bda_test::scrambleParam(core->system()->system.param8, 33 + i);
        bda_test::setParam<UINT8>(tools.getTemporarySystemModel(temporary)->system.param8, 33 + i, 0);
    }
    bda_test::setParam<UINT8>(target().common.param8, 2, 2);
    // Read back from the model, so the expectation follows what was really stored. The check after
    // it makes sure that byte 30 differs from an untouched zero.
    UINT8 const p2 = bda_test::getParam(target().common.param8, 2);
    ASSERT_NE(p2, 0);
    UINT8 const p26 = bda_test::getParam(target().common.param8, 26);
    UINT8 const p27 = bda_test::getParam(target().common.param8, 27);
    auto e = make(multiKinds()[0]);
    Bytes const data = dataOf(*e);
    ASSERT_EQ(data.size(), 81u);
    Bytes expected(81, 0);
    // The name has 17 characters. Bytes 17 to 19 of its field stay zero from the line above.
    std::memcpy(expected.data(), "Initialized Multi", 17);
    expected[30] = p2;
    expected[61] = p26;
    expected[62] = p27;
    expected[63] = expected[64] = expected[65] = 1;
    // The nine system values fill bytes 67 to 75. Byte 66 before them and bytes 76 to 78 after
    // them stay zero.
    for (UINT32 i = 0; i < 9; ++i) expected[67 + i] = bda_test::getParam(core->system()->system.param8, 33 + i);
    // Initially parts 0 to 7 have their insertion switch on.
    expected[80] = 0x7F;
    // Seven switches fit in one byte, so parts 0 to 6 fill byte 80 and part 7 becomes bit 0 of
    // byte 79.
    expected[79] = 0x01;
    EXPECT_EQ(bda_test::hexOf(data), bda_test::hexOf(expected));
}

TEST_F(BulkMulti, CommonDumpSetsExactlyTheSwitchesOfItsBits) {
    struct Row {
        UINT8 b78, b79, b80;
        std::vector<UINT32> on;
    };
    // The lowest part is in the last byte. In the second row bit 0 of byte 78 is part 14, bit 6 of
    // byte 79 is part 13 and bit 6 of byte 80 is part 6.
    Row const rows[] = {
        {0x02, 0x00, 0x01, {0, 15}},
        {0x01, 0x40, 0x40, {6, 13, 14}},
        {0x00, 0x00, 0x00, {}},
        {0x00, 0x01, 0x7F, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    auto e = make(multiKinds()[0]);
    for (Row const& row : rows) {
        Bytes data(81, 0);
        data[78] = row.b78;
        data[79] = row.b79;
        data[80] = row.b80;
        // The switches are not reset between rows, so a dump must also turn off those whose bit is
        // 0. The third row shows this: it has to clear parts 6, 13 and 14 left on by the second.
        ASSERT_EQ(e->setBulkDumpMessage(data.data(), 81), BDAErrChecker::SUCCESS);
        std::vector<UINT32> on;
        for (UINT32 p = 0; p < 16; ++p)
            if (bda_test::getParam(target().parts[p].param8, 54) == 1) on.push_back(p);
        EXPECT_EQ(on, row.on) << int(row.b78) << " " << int(row.b79) << " " << int(row.b80);
        EXPECT_EQ(target().getInsCount(), row.on.size());
        // The request gives the same bits back.
        EXPECT_EQ(dataOf(*e)[78], row.b78);
    }
}

TEST_F(BulkMulti, NameRule) {
    auto e = make(multiKinds()[0]);
    Bytes data(81, 0);
    // The twenty letters leave no room for a zero, so the reader must stop at the length of the
    // field.
    std::memcpy(data.data(), "ABCDEFGHIJKLMNOPQRST", 20);
    ASSERT_EQ(e->setBulkDumpMessage(data.data(), 81), BDAErrChecker::SUCCESS);
    // One byte more than the name and filled with zeros, so the text is terminated even when the
    // field is full.
    char name[21] = {};
    target().common.name.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All, target().common.name.getRoot(), false);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRST");

    // A short name with bytes after its zero: cut there, padded with zeros on the way back.
    std::memcpy(data.data(), "Ab\0DEFGHIJKLMNOPQRST", 20);
    ASSERT_EQ(e->setBulkDumpMessage(data.data(), 81), BDAErrChecker::SUCCESS);
    Bytes const back = dataOf(*e);
    ASSERT_EQ(back.size(), 81u);
    // Compared as bytes and not as text, because a text comparison would end at the first zero and
    // miss letters left behind it.
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 20), (Bytes{'A', 'b', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(BulkMulti, PartBlockByteThirtyThreeBitFourUnused) {
    auto e = make(multiKinds()[5]);
    property.serverModel = true;
    scrambleLive();
    // Must follow scrambleLive(), which also changes parameters 29 to 34. The six switches set to
    // 1 fill bits 0 to 3, 5 and 6 of byte 33, which makes 6F; bit 4 is the gap.
    for (UINT32 i = 29; i <= 34; ++i) bda_test::setParam<UINT8>(live().parts[9].param8, i, 1);
    Bytes const data = dataOf(*e);
    ASSERT_EQ(data.size(), 61u);
    EXPECT_EQ(data[33], 0x6F);
    // Received with and without bit 4: the same model.
    property.serverModel = false;
    // The live block is now written to the temporary model, first with byte 33 as it was sent and
    // then with 7F. Equal images mean that bit 4 neither sets a parameter nor shifts its
    // neighbours.
    Bytes in = data;
    ASSERT_EQ(e->setBulkDumpMessage(in.data(), 61), BDAErrChecker::SUCCESS);
    Bytes const image = bda_test::imageOf(target());
    in[33] = 0x7F;
    ASSERT_EQ(e->setBulkDumpMessage(in.data(), 61), BDAErrChecker::SUCCESS);
    EXPECT_EQ(bda_test::imageOf(target()), image);
}

TEST_F(BulkMulti, PartFieldEncodings) {
    auto e = make(multiKinds()[4]);
    auto& part = target().parts[0];
    auto* spec = part.param8.getSpecification();
    // The maximum is used so that the high half has the best chance of being nonzero; a small
    // value would hide a lost high byte.
    bda_test::setParam<UINT8>(part.param8, 13, spec->maximum(13));
    bda_test::setParam<UINT8>(part.eq.param8, 0, part.eq.param8.getSpecification()->maximum(0));
    UINT8 const p13 = bda_test::getParam(part.param8, 13);
    UINT8 const eq0 = bda_test::getParam(part.eq.param8, 0);
    Bytes const data = dataOf(*e);
    ASSERT_EQ(data.size(), 61u);
    // Two encodings are in use. Parameter 13 is split into 4-bit halves, the equaliser value into
    // bit 7 and the low 7 bits. A value of C5 would travel as 0C 05 in the first and as 01 45 in
    // the second.
    EXPECT_EQ(data[17], p13 >> 4);
    EXPECT_EQ(data[18], p13 & 0x0F);
    EXPECT_EQ(data[49], eq0 >> 7);
    EXPECT_EQ(data[50], eq0 & 0x7F);
    // Bytes not carried stay zero.
    for (UINT32 i : {0u, 16u, 21u, 24u, 30u, 45u, 48u, 52u, 60u}) EXPECT_EQ(data[i], 0) << i;
}

// The arpeggio layouts, written out field by field; every other byte stays zero.
TEST_F(BulkMulti, ArpeggioLayouts) {
    // Byte takes one byte. Split8 puts bit 7 in a byte of its own, so 200 becomes 01 48. Bits14
    // uses two 7-bit halves, so 1000 becomes 07 68.
    enum Enc { Byte, Split8, Bits14 };
    struct Field {
        UINT32 offset;
        bool wide; // param16
        UINT32 parameter;
        Enc encoding;
    };
    std::vector<Field> part = {{0, false, 0, Byte}, {1, false, 1, Byte}, {2, false, 2, Byte}};
    // Parameters 3 to 14 go to bytes 6 to 17. Bytes 3 to 5 before them belong to no field and must
    // stay zero.
    for (UINT32 p = 3; p <= 14; ++p) part.push_back({p + 3, false, p, Byte});
    // The order of the bytes is not the order of the parameters: 20 and 21 come before 18 and 19.
    // Bytes 22 to 25 are a second gap.
    part.insert(part.end(), {{18, false, 15, Split8}, {20, false, 16, Split8}, {26, false, 17, Split8},
                             {28, false, 20, Byte}, {29, false, 21, Byte}, {30, false, 18, Byte}, {31, false, 19, Byte},
                             {32, false, 22, Byte}, {33, false, 23, Byte}, {34, false, 24, Byte}, {35, false, 25, Byte}});
    // Ten split values fill bytes 36 to 55, and the five 16-bit ones below fill bytes 56 to 65,
    // which is the end of the 66-byte block.
    for (UINT32 k = 0; k <= 9; ++k) part.push_back({36 + 2 * k, false, 26 + k, Split8});
    for (UINT32 k = 0; k <= 4; ++k) part.push_back({56 + 2 * k, true, k, Bits14});
    std::vector<Field> const common = {{0, false, 6, Byte},   {1, true, 0, Bits14},  {3, false, 0, Byte},
                                       {4, false, 1, Byte},   {5, false, 2, Split8}, {7, false, 3, Split8},
                                       {9, false, 4, Split8}, {11, false, 5, Split8}};

    auto check = [&](std::vector<Field> const& fields, ModelSrv_tollan::ModelParameters<UINT8>& p8,
                     ModelSrv_tollan::ModelParameters<UINT16>& p16, BDA_tollan::BulkExecuter& e, UINT32 size) {
        // The fields are changed in a pass of their own, before any value is read. The expectation
        // is then built from what the model holds once the last change has been made.
        for (Field const& f : fields) {
            if (f.wide)
                bda_test::scrambleParam(p16, f.parameter);
            else
                bda_test::scrambleParam(p8, f.parameter);
        }
        Bytes expected(size, 0);
        for (Field const& f : fields) {
            UINT32 const v = f.wide ? bda_test::getParam(p16, f.parameter) : bda_test::getParam(p8, f.parameter);
            switch (f.encoding) {
            case Byte: expected[f.offset] = static_cast<UINT8>(v); break;
            case Split8:
                expected[f.offset] = static_cast<UINT8>((v >> 7) & 1);
                expected[f.offset + 1] = static_cast<UINT8>(v & 0x7F);
                break;
            case Bits14:
                expected[f.offset] = static_cast<UINT8>((v >> 7) & 0x7F);
                expected[f.offset + 1] = static_cast<UINT8>(v & 0x7F);
                break;
            }
        }
        EXPECT_EQ(bda_test::hexOf(dataOf(e)), bda_test::hexOf(expected));
    };
    // Row 7 is the arpeggio block of part 3, which is why part 3 of the temporary model is used
    // below. Another row would need another part.
    auto partArp = make(multiKinds()[7]);
    check(part, targetArp().parts[3].param8, targetArp().parts[3].param16, *partArp, 66);
    auto commonArp = make(multiKinds()[3]);
    check(common, targetArp().common.param8, targetArp().common.param16, *commonArp, 13);
}

// The bank is settled first, then the program is limited to the last one of that bank. It is not
// wrapped: program 100 in a bank of 16 becomes 15 and not 4, and 50 in a bank of 32 becomes 31 and
// not 18.
TEST_F(BulkMulti, PartBankRuleReplacesABankTheMultiRefuses) {
    struct Row {
        UINT8 msb, lsb, program;       // received
        UINT8 wantMsb, wantLsb, want; // stored
    };
    // The part's current voice is 63/60 (a multi-only bank of 16 programs), program 3.
    Row const rows[] = {
        {5, 5, 100, 63, 60, 15},  // no bank: the current bank, the program within its 16
        {5, 5, 2, 63, 60, 2},
        {63, 40, 50, 63, 40, 31}, // accepted bank of 32 programs
        {63, 1, 100, 63, 1, 100}, // accepted bank of 128 programs: as received
        {127, 0, 9, 127, 0, 0},   // a bank of one program
    };
    auto e = make(multiKinds()[5]);
    auto& part = target().parts[9];
    for (Row const& row : rows) {
        // The voice is put back for each row, because a bank accepted in one row would be the
        // current bank, and so the fallback, in the next.
        bda_test::setParam<UINT8>(part.voice, 0, 63);
        bda_test::setParam<UINT8>(part.voice, 1, 60);
        bda_test::setParam<UINT8>(part.voice, 2, 3);
        // Stops if the model did not take bank 63/60, since the first two rows expect exactly this
        // fallback.
        ASSERT_EQ(bda_test::getParam(part.voice, 1), 60);
        Bytes data(61, 0);
        data[1] = row.msb;
        data[2] = row.lsb;
        data[3] = row.program;
        ASSERT_EQ(e->setBulkDumpMessage(data.data(), 61), BDAErrChecker::SUCCESS);
        EXPECT_EQ(bda_test::getParam(part.voice, 0), row.wantMsb) << int(row.msb) << "/" << int(row.lsb);
        EXPECT_EQ(bda_test::getParam(part.voice, 1), row.wantLsb) << int(row.msb) << "/" << int(row.lsb);
        EXPECT_EQ(bda_test::getParam(part.voice, 2), row.want) << int(row.msb) << "/" << int(row.lsb);
    }
}

TEST_F(BulkMulti, WrongLengthIsRefusedAndWritesNothing) {
    for (MultiKind const& kind : multiKinds()) {
        auto e = make(kind);
        // One byte short, one byte long and empty. The size has to match exactly, so a longer
        // block is refused and not cut.
        for (UINT32 size : {kind.size - 1, kind.size + 1, 0u}) {
            // The buffer is one byte larger than the size, so its pointer is not null even for
            // size 0 and the refusal comes from the length. It holds 01 so that a write would be
            // likely to change an image.
            Bytes data(size + 1, 0x01);
            Bytes const multi = bda_test::imageOf(target());
            Bytes const arp = bda_test::imageOf(targetArp());
            tollan_test::LogCapture log;
            EXPECT_EQ(e->setBulkDumpMessage(data.data(), size), BDAErrChecker::ERROR_MSG_SIZE) << kind.name << size;
            EXPECT_EQ(bda_test::imageOf(target()), multi) << kind.name;
            EXPECT_EQ(bda_test::imageOf(targetArp()), arp) << kind.name;
            EXPECT_EQ(log.count("Wrong data length. ("), 1) << log.text();
            EXPECT_EQ(log.count("BulkExecuterMulti:"), 1) << log.text();
        }
    }
    tollan_test::LogCapture log;
    auto e = make(multiKinds()[4]);
    Bytes data(60, 0x7F);
    EXPECT_EQ(e->setBulkDumpMessage(data.data(), 60), BDAErrChecker::ERROR_MSG_SIZE);
    // The sizes are printed in hexadecimal: 3d is the 61 bytes of a part block, 3c the 60 bytes
    // given.
    EXPECT_TRUE(log.contains("Wrong data length. (Multi Part): Correct = [3d], Data = [3c]")) << log.text();
    // A null block with a size is refused too.
    EXPECT_EQ(e->setBulkDumpMessage(nullptr, 61), BDAErrChecker::ERROR_MSG_SIZE);
}

TEST_F(BulkMulti, NoTemporaryModelIsAnError) {
    // The model is destroyed while the pointer is still known, and the pointer is cleared
    // afterwards. The executers look through its address and so find null.
    tools.destroyTemporaryModel(temporary);
    temporary = nullptr;
    // Needed because with the server switch on the live model would be used and the missing
    // temporary one would not matter.
    property.serverModel = false;
    for (MultiKind const& kind : multiKinds()) {
        auto e = make(kind);
        // The block has its right size, so the error must come from the missing model and not from
        // the length check.
        Bytes data(kind.size, 0);
        tollan_test::LogCapture log;
        EXPECT_EQ(e->setBulkDumpMessage(data.data(), kind.size), BDAErrChecker::ERROR_ALL) << kind.name;
        BDA_tollan::BulkMessage m;
        EXPECT_EQ(e->getBulkDumpMessageImplement(&m), BDAErrChecker::ERROR_ALL) << kind.name;
        EXPECT_TRUE(m.empty());
        // One line from the received block and one from the request: both directions have to test
        // the pointer.
        EXPECT_EQ(log.count("Temporary Model is NULL !!!"), 2) << log.text();
    }
}

TEST_F(BulkMulti, ServerSwitchWritesTheLiveModel) {
    property.serverModel = true;
    Bytes const before = bda_test::imageOf(target());
    auto e = make(multiKinds()[1]);
    UINT8 const wanted = live().masterEq.param8.getSpecification()->maximum(2);
    // The value must differ from the stored one, or the check after the dump would hold even if
    // nothing had been written.
    ASSERT_NE(bda_test::getParam(live().masterEq.param8, 2), wanted);
    Bytes data(20, 0);
    // Byte 2 of this block is parameter 2. The other bytes are sent as 0.
    data[2] = wanted;
    ASSERT_EQ(e->setBulkDumpMessage(data.data(), 20), BDAErrChecker::SUCCESS);
    EXPECT_EQ(bda_test::getParam(live().masterEq.param8, 2), wanted);
    EXPECT_EQ(bda_test::imageOf(target()), before);
}

TEST_F(BulkMulti, PartIndexBeyondTheModelIsRefused) {
    MultiKind kind = multiKinds()[4];
    // Parts are numbered 0 to 15, so 16 is the first index outside. The length is right, which is
    // why the result is ERROR_ALL and not ERROR_MSG_SIZE.
    kind.index = 16;
    auto e = make(kind);
    Bytes data(61, 0);
    tollan_test::LogCapture log;
    EXPECT_EQ(e->setBulkDumpMessage(data.data(), 61), BDAErrChecker::ERROR_ALL);
    MultiKind ad = multiKinds()[9];
    ad.index = 2;
    auto a = make(ad);
    // The buffer of 61 bytes is used again with the size of the audio input block, 8, so here too
    // the index alone causes the refusal.
    EXPECT_EQ(a->setBulkDumpMessage(data.data(), 8), BDAErrChecker::ERROR_ALL);
}

} // namespace bda_multi_test
