// Performances and multis of NEBLA KV into a multi content: the record order, the
// common, part, audio-input part and arpeggio rules, the insertion mask, and the
// user-bank test over converted content (also over cut and corrupt content).
#include "appservices/converter/ContentConverter.h"
#include "appservices/converter/EffectConverter.h"
#include "contents/files/Data.h"
#include "services/model/ModelDefs.h"
#include "services/testsupport/InProcessManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using ContSrv_tollan::ContentConverter;
using ContSrv_tollan::Data;
using MultiModel = CMA_tollan::MultiParameterModel;

namespace {

using MultiBytes = std::vector<UINT8>;

// Copies the whole payload out, so the result keeps its bytes when the Data is edited or converted
// afterwards. That makes it usable as a before and after snapshot.
MultiBytes multiBytesOf(Data const& data) { return MultiBytes(data.getPointer(), data.getPointer() + data.getSize()); }

// Fills a Data of exactly the given size through its raw pointer. The copy is skipped for an empty
// vector, whose data() may be null, and memcpy must not be given a null pointer even for zero
// bytes.
std::unique_ptr<Data> multiDataOf(MultiBytes const& bytes, UINT32 mode = ContSrv_tollan::OpenMode_ReadWrite) {
    auto data = std::make_unique<Data>(mode, static_cast<UINT32>(bytes.size()));
    if (!bytes.empty()) std::memcpy(data->getPointer(), bytes.data(), bytes.size());
    return data;
}

// High byte first, the order readRecord expects: 0x7FFFFFF0 becomes 7F FF FF F0. Used to write
// counts and record sizes by hand.
MultiBytes multiBe32(UINT32 v) {
    return {static_cast<UINT8>(v >> 24), static_cast<UINT8>(v >> 16), static_cast<UINT8>(v >> 8), static_cast<UINT8>(v)};
}

// The node allocates the image and reports its length through size, so the bytes are copied before
// destroyMemoryImage gives the memory back. A null image yields an empty vector.
MultiBytes multiImageOf(ModelSrv_tollan::ModelPart& node) {
    UINT32 size = 0;
    void* image = node.createMemoryImage(size, nullptr, ModelSrv_tollan::ModelPartIndex_All);
    MultiBytes bytes;
    if (image) bytes.assign(static_cast<UINT8*>(image), static_cast<UINT8*>(image) + size);
    ModelSrv_tollan::ModelPart::destroyMemoryImage(image);
    return bytes;
}

// The result code of get() is dropped. Because v starts at 0, an index for which get() writes
// nothing reads as 0, so an expected 0 proves less than another value does.
template <class T> T multiValueOf(CMA_tollan::ModelParams<T>& block, UINT32 index) {
    T v = 0;
    block.get(v, index, false);
    return v;
}

// Converted multi content, split by its counts; false when anything is missing
// or left over.
struct Converted {
    std::vector<MultiBytes> head; // common, reverb, chorus, insertion, master EQ, master effect
    UINT32 partSum = 0;
    std::vector<MultiBytes> parts;
    std::vector<MultiBytes> audioParts;
    MultiBytes arpeggioCommon;
    std::vector<MultiBytes> arpeggioParts;
};

// Takes one record at pos: a four-byte big-endian size, then that many bytes. Both length tests
// subtract pos from the total instead of adding to it, so a huge size cannot wrap around; this
// needs pos <= c.size(), which holds because pos moves only after a successful test. If the
// payload is short, pos is already behind the size field and record is unchanged.
bool readRecord(MultiBytes const& c, size_t& pos, MultiBytes& record) {
    if (c.size() - pos < 4) return false;
    // The first three bytes are widened to UINT32 before the shift. As plain int, a top byte of
    // 0x80 or more would not fit when shifted by 24.
    UINT32 const size = (UINT32(c[pos]) << 24) | (UINT32(c[pos + 1]) << 16) | (UINT32(c[pos + 2]) << 8) | c[pos + 3];
    pos += 4;
    if (c.size() - pos < size) return false;
    record.assign(c.begin() + pos, c.begin() + pos + size);
    pos += size;
    return true;
}

// The content holds six head records, the part count, the part records, two audio-input records,
// the arpeggio common record and the arpeggio parts. No count for the arpeggio parts stands in the
// content, so the caller has to pass it. On failure, out keeps what had been read so far.
bool split(MultiBytes const& c, Converted& out, UINT32 arpeggioParts) {
    size_t pos = 0;
    MultiBytes r;
    for (int i = 0; i < 6; ++i) {
        if (!readRecord(c, pos, r)) return false;
        out.head.push_back(r);
    }
    if (c.size() - pos < 4) return false;
    // The part count is a bare four-byte number with no record size in front of it, so readRecord
    // cannot be used here.
    out.partSum = (UINT32(c[pos]) << 24) | (UINT32(c[pos + 1]) << 16) | (UINT32(c[pos + 2]) << 8) | c[pos + 3];
    pos += 4;
    for (UINT32 p = 0; p < out.partSum; ++p) {
        if (!readRecord(c, pos, r)) return false;
        out.parts.push_back(r);
    }
    for (int i = 0; i < 2; ++i) {
        if (!readRecord(c, pos, r)) return false;
        out.audioParts.push_back(r);
    }
    if (!readRecord(c, pos, out.arpeggioCommon)) return false;
    for (UINT32 p = 0; p < arpeggioParts; ++p) {
        if (!readRecord(c, pos, r)) return false;
        out.arpeggioParts.push_back(r);
    }
    // Leftover bytes are an error as well, so a record written twice or a wrong arpeggio part
    // count makes the split fail.
    return pos == c.size();
}

// Describes one source format. In both formats audioFirst + 16 equals size, since the two
// audio-input records of 8 bytes come last: 771 + 16 = 787 and 1467 + 16 = 1483.
struct MultiLayout {
    char const* name;
    UINT32 size, partSum, audioFirst;
    bool performance;
};
constexpr MultiLayout perfLayout{"performance", 787, 4, 771, true};
constexpr MultiLayout multiLayout{"multi", 1483, 16, 1467, false};
constexpr UINT32 PartFirst = 365;
constexpr UINT32 PartSize = 58;

// Part 3, which the user voice tests edit, starts at 365 + 58 * 3 = 539 in either format.
UINT32 partAt(UINT32 p) { return PartFirst + PartSize * p; }

// Flags byte 31 of part p: bit 0 part switch, bit 1 arpeggio, bits 3 and 5 two of
// the receive switches.
UINT8 partFlags(MultiLayout const& l, UINT32 p) {
    // 0x28 is bits 3 and 5. They are set for each part, so the expected receive switches do not
    // depend on the part number.
    UINT8 const receive = 0x28;
    if (l.performance) {
        // The four performance parts run through the combinations of the two low bits: both,
        // neither, arpeggio only, switch only. With the receive bits added, the bytes are 0x2B,
        // 0x28, 0x2A and 0x29.
        UINT8 const flags[4] = {0x03, 0x00, 0x02, 0x01};
        return static_cast<UINT8>(receive | flags[p]);
    }
    // A multi: arpeggio on in parts 1 and 6 only (the model allows four), switch
    // bit on in odd parts.
    return static_cast<UINT8>(receive | (p % 2 ? 0x01 : 0x00) | (p == 1 || p == 6 ? 0x02 : 0x00));
}

// Builds a full source image, zero except for the bytes set here. Neighbouring fields mostly get
// different values, so a field read from the wrong offset shows up as a wrong number. The two
// formats share the layout up to the parts and differ in the number of parts, their receive
// channels, their flags and the place of the audio records.
MultiBytes source(MultiLayout const& l) {
    MultiBytes s(l.size, 0);
    char const name[] = "Grand Pno";
    std::memcpy(s.data(), name, 9);
    s[12] = 2; // category (5, 11)
    s[17] = 5, s[18] = 1;     // arpeggio MIDI out channel, switch
    s[20] = 0, s[21] = 3;     // current arpeggio type 3 = slot 3
    s[22] = 1;                // arpeggio switch
    s[24] = 1, s[25] = 10, s[26] = 100, s[27] = 5, s[28] = 120, s[29] = 1, s[30] = 1, s[31] = 1;
    s[32] = 2, s[33] = 50;
    s[34] = 0, s[35] = 90, s[36] = 0, s[37] = 80, s[38] = 0, s[39] = 70;
    s[40] = 1, s[41] = 0;     // tempo 128
    // Slot n, counted from 0, holds type n + 1 as a high and low byte pair at 42 + 2 * n. The
    // current type 3 set above is therefore found at n = 2, in bytes 46 and 47.
    for (UINT8 n = 0; n < 5; ++n) s[42 + 2 * n] = 0, s[43 + 2 * n] = static_cast<UINT8>(n + 1);
    s[52] = 2;                // knob function -> 3
    // Pairs of source offset and value, listed in the order of the converted common indices and
    // not by offset. Byte 53 with 40 is expected at index 3, byte 73 with 70 at index 4, and byte
    // 95 with 2 at index 40.
    UINT8 const common[][2] = {{53, 40}, {73, 70}, {55, 60}, {56, 50}, {74, 45}, {57, 30}, {58, 31}, {59, 32},
                               {61, 33}, {71, 80}, {72, 81}, {82, 100}, {83, 20}, {84, 1}, {85, 90}, {86, 91},
                               {69, 10}, {70, 11}, {93, 0}, {94, 23}, {88, 12}, {89, 13}, {90, 14}, {92, 15},
                               {91, 16}, {95, 2}};
    for (auto const& c : common) s[c[0]] = c[1];
    // The mask is four bytes of seven bits, highest first. The low byte 0x05 gives bits 0 and 2;
    // 0x04 in the second byte is bit 2 above 14 lower bits, which makes bit 16.
    s[96] = 0x00, s[97] = 0x04, s[98] = 0x00, s[99] = 0x05; // insertion of parts 0 and 2 (and bit 16)
    s[101] = 1, s[102] = 16;  // reverb: a known type
    // Even offsets stay 0 and odd ones get 3 * i, at most 3 * 31 = 93, so no byte of the block
    // exceeds seven bits.
    for (UINT32 i = 0; i < 32; ++i) s[103 + i] = static_cast<UINT8>(i % 2 ? 3 * i : 0);
    s[135] = 99, s[136] = 33; // return, pan
    s[137] = 0x7E, s[138] = 0x7E; // chorus: a type no row has, written as it is
    s[171] = 88, s[172] = 44, s[173] = 22;
    UINT8 const eq[20] = {60, 20, 10, 0, 62, 30, 11, 1, 66, 40, 12, 0, 68, 50, 13, 0, 70, 40, 14, 1};
    std::memcpy(s.data() + 242, eq, sizeof eq);
    s[296] = 1; // master effect on
    for (UINT32 p = 0; p < l.partSum; ++p) {
        UINT8* r = s.data() + partAt(p);
        // The third voice byte is 10 + p, which makes a part recognisable after conversion and
        // exposes records that were swapped or repeated.
        r[0] = 63, r[1] = 0, r[2] = static_cast<UINT8>(10 + p);
        // A performance gets 9 in each part, a number none of its parts has, so the replacement by
        // the part number is visible. In a multi the formula gives 16 different values; for part
        // 11 it is 33 % 17 = 16.
        r[3] = l.performance ? 9 : static_cast<UINT8>((3 * p) % 17); // part 11 of a multi: 16 (off)
        UINT8 const plain[][2] = {{4, 0},   {5, 10},  {6, 120}, {7, 20},  {8, 100}, {9, 70},  {10, 50}, {11, 30},
                                  {12, 40}, {13, 90}, {14, 20}, {18, 21}, {19, 22}, {21, 23}, {22, 60}, {23, 70},
                                  {24, 71}, {26, 1},  {27, 80}, {28, 0},  {30, 9},  {34, 50}, {35, 51}, {36, 0},
                                  {37, 52}, {38, 53}, {39, 54}, {40, 55}, {42, 56}, {43, 57}, {44, 58}, {48, 40},
                                  {52, 70}, {53, 5},  {56, 50}};
        for (auto const& c : plain) r[c[0]] = c[1];
        // 67 is 4 * 16 + 3: only the low nibble of 0x13 counts. Adding the byte whole would give
        // 64 + 19 = 83, so the high nibble is there to catch a missing mask.
        r[16] = 4, r[17] = 0x13; // detune 67
        r[31] = partFlags(l, p);
        r[32] = 0x2A; // bits 1, 3, 5
        r[33] = 0x55; // bits 0, 2, 4, 6
        r[46] = 0, r[47] = 100; // EQ low frequency 100
        // High and low seven-bit halves: 1 * 128 + 50 = 178. This and the high frequency exceed
        // 127, so losing the first byte would change the result.
        r[50] = 1, r[51] = 50;  // EQ mid frequency 178
        r[54] = 1, r[55] = 100; // EQ high frequency 228
    }
    // The 0x7E at offset 5 must not reach the output: the converted part takes offsets 0 to 4 as
    // they are, and its index 5 is expected to hold the 100 from offset 6. The two records differ
    // in their values so that an exchange of them is noticed.
    UINT8 const audio0[8] = {1, 90, 30, 10, 11, 0x7E, 100, 0};
    UINT8 const audio1[8] = {2, 80, 40, 12, 13, 0x7E, 90, 0};
    std::memcpy(s.data() + l.audioFirst, audio0, 8);
    std::memcpy(s.data() + l.audioFirst + 8, audio1, 8);
    return s;
}

// Runs the conversions with one converter and inspects the records with another of the same model
// spec. Loading a record into reader leaves the models of converter as the conversion left them,
// so those can still be compared with the output.
class MultiConversion : public ::testing::Test {
protected:
    void SetUp() override {
        manager = tollan_test::makeInProcessManager("converter-host");
        converter = std::make_unique<ContentConverter>(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
        reader = std::make_unique<ContentConverter>(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
        ASSERT_TRUE(converter->isReady());
        ASSERT_TRUE(reader->isReady());
    }

    ContSrv_tollan::_ContSrvResult convert(MultiLayout const& l, Data const& in, Data& out) {
        // Both conversions take a const source, yet they rewrite some of its bytes in place; the
        // tests check which ones.
        return l.performance ? converter->convertPerformance(in, out) : converter->convertMulti(in, out);
    }

    // Converts and splits; the source buffer is kept for a look at what changed.
    Converted convertSplit(MultiLayout const& l, MultiBytes const& bytes) {
        src = multiDataOf(bytes);
        Data out(ContSrv_tollan::OpenMode_Write, 0);
        // EXPECT is used because this function returns a value, and the fatal ASSERT macros work
        // only in functions returning void. After a failure the caller gets whatever split managed
        // to fill.
        EXPECT_EQ(convert(l, *src, out), ContSrv_tollan::ContSrvResult_Success);
        Converted c;
        EXPECT_TRUE(split(multiBytesOf(out), c, l.partSum));
        // The unsplit bytes are kept as well, since the user voice tests need the content in one
        // piece.
        converted = multiBytesOf(out);
        return c;
    }

    template <class Node> void load(Node& node, MultiBytes const& record) {
        // The node must consume exactly the record's length, so this doubles as a check of the
        // record size. A failing ASSERT here leaves only load, and the test goes on.
        ASSERT_EQ(node.setMemoryImage(record.data(), static_cast<UINT32>(record.size()), true,
                                      ModelSrv_tollan::ModelPartIndex_All),
                  record.size());
    }

    // Declared before the converters that were given its raw pointer. Members are destroyed in
    // reverse order, so the manager outlives them; moving it down would break that.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<ContentConverter> converter;
    std::unique_ptr<ContentConverter> reader;
    std::unique_ptr<Data> src;
    MultiBytes converted;
};

// One expected parameter: its index in the node's 8-bit block and its value.
struct Expect {
    UINT32 index;
    UINT8 value;
};

// ---------------------------------------------------------------- performance

TEST_F(MultiConversion, PerformanceRecordByRecord) {
    Converted const c = convertSplit(perfLayout, source(perfLayout));
    ASSERT_EQ(c.partSum, 4u);
    ASSERT_EQ(c.parts.size(), 4u);
    // The converter's own model, still holding the state of the conversion just done. It serves as
    // the reference for the effect records below.
    auto& m = converter->multiModel();

    // Common: the name as it is, the category, the performance's own values.
    load(reader->multiModel().common, c.head[0]);
    char name[MultiModel::NameSize] = {};
    reader->multiModel().common.name.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All,
                                                   reader->multiModel().common.name.getRoot(), false);
    EXPECT_STREQ(name, "Grand Pno");
    // Indices 0 and 1 come from category byte 2, which turns into 5 and 11. Indices 14 to 20 are
    // 64 although source() stores no 64 in the common bytes, so they are not copies of source
    // values.
    Expect const common[] = {{0, 5},   {1, 11},  {2, 3},   {3, 40},  {4, 70},  {5, 60},  {6, 50},  {7, 45},  {8, 30},
                             {9, 31},  {10, 32}, {11, 33}, {12, 80}, {13, 81}, {14, 64}, {15, 64}, {16, 64}, {17, 64},
                             {18, 64}, {19, 64}, {20, 64}, {21, 100}, {22, 20}, {23, 1}, {24, 90}, {25, 91}, {26, 10},
                             {27, 11}, {28, 1},  {29, 1},  {30, 0},  {31, 23}, {32, 88}, {33, 12}, {34, 13}, {35, 14},
                             {36, 15}, {37, 16}, {38, 86}, {39, 87}, {40, 2}};
    for (auto const& e : common)
        EXPECT_EQ(multiValueOf(reader->multiModel().common.param8, e.index), e.value) << "common " << e.index;

    // The effect records are the images of the nodes the blocks went into.
    EXPECT_EQ(c.head[1], multiImageOf(m.reverb));
    EXPECT_EQ(c.head[2], multiImageOf(m.chorus));
    EXPECT_EQ(c.head[3], multiImageOf(m.insertion));
    EXPECT_EQ(c.head[4], multiImageOf(m.masterEq));
    EXPECT_EQ(c.head[5], multiImageOf(m.masterEffect));
    // The type 1/16 in bytes 101 and 102 is looked up again here, because the conversion stores
    // the converted pair back into the source buffer. The unknown chorus type has no entry and
    // must stay as it was.
    ContSrv_tollan::EffectConverter::ConvertionInfomation info;
    ASSERT_EQ(ContSrv_tollan::EffectConverter::getConvertionInfomation(info, 1, 16), ContSrv_tollan::ContSrvResult_Success);
    MultiBytes const after = multiBytesOf(*src);
    EXPECT_EQ(after[101], info.msb);
    EXPECT_EQ(after[102], info.lsb);
    EXPECT_EQ(after[137], 0x7E); // unknown: unchanged
    EXPECT_EQ(multiValueOf(m.reverb.param8, 0), 99);
    EXPECT_EQ(multiValueOf(m.chorus.param8, 2), 22);
    EXPECT_EQ(multiValueOf(m.masterEq.param8, 17), 1);
    EXPECT_EQ(multiValueOf(m.masterEffect.param8, 0), 1);

    // Parts: receive channel = part number whatever the source said, switch from
    // the flags, insertion from the mask (parts 0 and 2).
    UINT8 const partSwitch[4] = {1, 0, 0, 1};
    UINT8 const insertion[4] = {1, 0, 1, 0};
    for (UINT32 p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        // One node receives the part records in turn. That works because load requires each record
        // to cover the whole node, so no value of the previous part remains.
        auto& part = reader->multiModel().parts[0];
        load(part, c.parts[p]);
        EXPECT_EQ(multiValueOf(part.voice, 0), 63);
        EXPECT_EQ(multiValueOf(part.voice, 1), 0);
        EXPECT_EQ(multiValueOf(part.voice, 2), 10 + p);
        Expect const eqs[] = {{0, 100}, {1, 40}, {2, 178}, {3, 70}, {4, 5}, {5, 228}, {6, 50}};
        for (auto const& e : eqs) EXPECT_EQ(multiValueOf(part.eq.param8, e.index), e.value) << "eq " << e.index;
        Expect const values[] = {
            {0, partSwitch[p]}, {1, static_cast<UINT8>(p)}, {2, 0}, {3, 10}, {4, 120}, {5, 20}, {6, 100}, {7, 70},
            {8, 50}, {9, 30}, {10, 40}, {11, 90}, {12, 20}, {13, 67}, {14, 21}, {15, 22}, {16, 23}, {17, 60}, {18, 0},
            {19, 0}, {20, 1}, {21, 80}, {22, 0}, {23, 9}, {24, 0}, {25, 1}, {26, 0}, {27, 1}, {28, 0}, {29, 0},
            {30, 1}, {31, 1}, {32, 1}, {33, 1}, {34, 1}, {35, 0}, {36, 0}, {37, 1}, {38, 1}, {39, 0}, {40, 1},
            {41, 1}, {42, 0}, {43, 51}, {44, 52}, {45, 50}, {46, 53}, {47, 55}, {48, 56}, {49, 54}, {50, 57},
            {51, 58}, {52, 70}, {53, 71}, {54, insertion[p]}};
        // Ties the table to the size of the node's block: when a parameter is added, the test
        // stops compiling until the table has grown too.
        static_assert(std::size(values) == CMA_tollan::multiPartParam8SpecSum);
        for (auto const& e : values) EXPECT_EQ(multiValueOf(part.param8, e.index), e.value) << "part " << e.index;
        // The source's receive channel byte became the part number.
        EXPECT_EQ(after[partAt(p) + 3], p);
    }

    // Audio-input part: record 0 with mask bit 19 (clear), record 1 with 0.
    auto& audio = reader->multiModel().audioInputParts[0];
    load(audio, c.audioParts[0]);
    Expect const audio0[] = {{0, 1}, {1, 90}, {2, 30}, {3, 10}, {4, 11}, {5, 100}, {6, 0}, {7, 0}};
    for (auto const& e : audio0) EXPECT_EQ(multiValueOf(audio.param8, e.index), e.value) << "audio 0 " << e.index;
    load(audio, c.audioParts[1]);
    Expect const audio1[] = {{0, 2}, {1, 80}, {2, 40}, {3, 12}, {4, 13}, {5, 90}, {6, 0}, {7, 0}};
    for (auto const& e : audio1) EXPECT_EQ(multiValueOf(audio.param8, e.index), e.value) << "audio 1 " << e.index;

    // Arpeggio common: slot 3 selected, switch from byte 22, the tempo pair.
    auto& arpCommon = reader->arpeggioModel().common;
    load(arpCommon, c.arpeggioCommon);
    // The selected slot is stored counting from 0, so slot 3 reads as 2.
    EXPECT_EQ(multiValueOf(arpCommon.param8, 6), 2);
    EXPECT_EQ(multiValueOf(arpCommon.param8, 0), 1);
    EXPECT_EQ(multiValueOf(arpCommon.param8, 1), 0);
    for (UINT32 i = 2; i <= 5; ++i) EXPECT_EQ(multiValueOf(arpCommon.param8, i), 128) << i;
    // The tempo pair 1, 0 is 1 * 128 + 0. The slot bytes checked next are unchanged because the
    // current type already had a slot.
    EXPECT_EQ(multiValueOf(arpCommon.param16, 0), 128);
    for (UINT32 i = 42; i < 52; ++i) EXPECT_EQ(after[i], source(perfLayout)[i]) << "slot byte " << i;

    // Arpeggio parts: with the flag, switched on with the MIDI out settings; without
    // it, the initial state.
    ContentConverter initial(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
    initial.arpeggioModel().initialize(false, true, false);
    for (UINT32 p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        if (partFlags(perfLayout, p) & 0x02) {
            auto& part = reader->arpeggioModel().parts[p];
            load(part, c.arpeggioParts[p]);
            EXPECT_EQ(multiValueOf(part.param8, 0), 1);
            EXPECT_EQ(multiValueOf(part.param8, 1), 1);
            EXPECT_EQ(multiValueOf(part.param8, 2), 5);
            EXPECT_EQ(multiValueOf(part.param8, 3), 1); // loop, as a voice has it
            // Makes sure a switched-on part really differs from the initial state. Otherwise the
            // comparison in the other branch could not tell the two apart.
            EXPECT_NE(c.arpeggioParts[p], multiImageOf(initial.arpeggioModel().parts[p]));
        } else {
            EXPECT_EQ(c.arpeggioParts[p], multiImageOf(initial.arpeggioModel().parts[p]));
        }
    }
}

// Each case gives the mask bytes and the expected insertion switch of the four parts and the first
// audio-input part. In the second case 0x0A sets bits 1 and 3, and 0x20 lands on 5 + 14 = 19. The
// third sets all mask bits but the four part bits, which shows that other bits do not leak into
// the parts.
TEST_F(MultiConversion, InsertionMaskBits) {
    struct Case {
        UINT8 mask[4];
        UINT8 parts[4];
        UINT8 audio;
    } const cases[] = {
        {{0x00, 0x04, 0x00, 0x05}, {1, 0, 1, 0}, 0},
        {{0x00, 0x20, 0x00, 0x0A}, {0, 1, 0, 1}, 1}, // bit 19 is bit 5 of the second byte
        {{0x7F, 0x7F, 0x7F, 0x70}, {0, 0, 0, 0}, 1},
        {{0x00, 0x00, 0x00, 0x8F}, {1, 1, 1, 1}, 0}, // top bits are not part of the mask
    };
    for (auto const& k : cases) {
        MultiBytes s = source(perfLayout);
        std::memcpy(s.data() + 96, k.mask, 4);
        Converted const c = convertSplit(perfLayout, s);
        ASSERT_EQ(c.parts.size(), 4u);
        auto& part = reader->multiModel().parts[0];
        for (UINT32 p = 0; p < 4; ++p) {
            load(part, c.parts[p]);
            EXPECT_EQ(multiValueOf(part.param8, 54), k.parts[p]) << "part " << p;
        }
        auto& audio = reader->multiModel().audioInputParts[0];
        load(audio, c.audioParts[0]);
        EXPECT_EQ(multiValueOf(audio.param8, 7), k.audio);
        load(audio, c.audioParts[1]);
        // The second audio-input part has no bit of its own: it stays 0 even in the case where
        // almost the whole mask is set.
        EXPECT_EQ(multiValueOf(audio.param8, 7), 0);
    }
}

// ---------------------------------------------------------------- multi

TEST_F(MultiConversion, MultiRecordByRecord) {
    // Performance first: the multi must not inherit its name.
    convertSplit(perfLayout, source(perfLayout));

    MultiBytes s = source(multiLayout);
    s[21] = 9; // current arpeggio type in no slot: slot 1 takes it
    // Type 9 is not among the slot types 1 to 5, so the conversion has to store it in slot 1. The
    // edit of the source and the selected slot are both checked further down.
    Converted const c = convertSplit(multiLayout, s);
    ASSERT_EQ(c.partSum, 16u);
    ASSERT_EQ(c.parts.size(), 16u);

    load(reader->multiModel().common, c.head[0]);
    char name[MultiModel::NameSize] = {};
    reader->multiModel().common.name.getFromServer(name, ModelSrv_tollan::ModelPartIndex_All,
                                                   reader->multiModel().common.name.getRoot(), false);
    // The source carries "Grand Pno" at its start, but a multi takes the initialized name instead.
    EXPECT_STREQ(name, "Initialized Multi");
    // Indices 3 to 27 show fixed values instead of the source bytes that a performance uses. From
    // index 28 on the expected values equal those of the performance test, so that range is filled
    // alike for both formats.
    Expect const common[] = {{0, 7},   {1, 0},   {2, 3},   {3, 64},  {4, 64},  {5, 64},  {6, 64},  {7, 64},  {8, 64},
                             {9, 64},  {10, 64}, {11, 64}, {12, 64}, {13, 64}, {14, 64}, {15, 64}, {16, 64}, {17, 64},
                             {18, 64}, {19, 64}, {20, 64}, {21, 127}, {22, 64}, {23, 0}, {24, 40}, {25, 0}, {26, 64},
                             {27, 64}, {28, 1},  {29, 1},  {30, 0},  {31, 23}, {32, 88}, {33, 12}, {34, 13}, {35, 14},
                             {36, 15}, {37, 16}, {38, 86}, {39, 87}, {40, 2}};
    for (auto const& e : common)
        EXPECT_EQ(multiValueOf(reader->multiModel().common.param8, e.index), e.value) << "common " << e.index;

    MultiBytes const after = multiBytesOf(*src);
    auto& part = reader->multiModel().parts[0];
    for (UINT32 p = 0; p < 16; ++p) {
        SCOPED_TRACE(p);
        load(part, c.parts[p]);
        EXPECT_EQ(multiValueOf(part.voice, 2), 10 + p);
        EXPECT_EQ(multiValueOf(part.param8, 0), 1); // switched on whatever bit 0 says
        UINT8 const channel = static_cast<UINT8>((3 * p) % 17);
        // Only 0 to 15 are channels. The 16 of part 11 comes out as 127, and the source byte keeps
        // its 16.
        EXPECT_EQ(multiValueOf(part.param8, 1), channel < 16 ? channel : 127);
        EXPECT_EQ(after[partAt(p) + 3], channel); // not rewritten in a multi
        EXPECT_EQ(multiValueOf(part.param8, 54), p == 0 || p == 2 ? 1 : 0);
        EXPECT_EQ(multiValueOf(part.param8, 13), 67);
    }

    auto& audio = reader->multiModel().audioInputParts[0];
    load(audio, c.audioParts[0]);
    EXPECT_EQ(multiValueOf(audio.param8, 0), 1);
    EXPECT_EQ(multiValueOf(audio.param8, 5), 100);
    load(audio, c.audioParts[1]);
    EXPECT_EQ(multiValueOf(audio.param8, 0), 2);
    EXPECT_EQ(multiValueOf(audio.param8, 5), 90);

    auto& arpCommon = reader->arpeggioModel().common;
    load(arpCommon, c.arpeggioCommon);
    EXPECT_EQ(multiValueOf(arpCommon.param8, 6), 0);
    EXPECT_EQ(multiValueOf(arpCommon.param8, 0), 1);
    EXPECT_EQ(multiValueOf(arpCommon.param16, 0), 90); // fixed for a multi
    EXPECT_EQ(after[42], 0);
    EXPECT_EQ(after[43], 9); // slot 1 now holds the current type

    ContentConverter initial(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
    initial.arpeggioModel().initialize(false, true, false);
    for (UINT32 p = 0; p < 16; ++p) {
        SCOPED_TRACE(p);
        // The same two parts for which partFlags sets the arpeggio bit in a multi; the condition
        // has to change together with it.
        if (p == 1 || p == 6) {
            auto& arp = reader->arpeggioModel().parts[p];
            load(arp, c.arpeggioParts[p]);
            EXPECT_EQ(multiValueOf(arp.param8, 0), 1);
            EXPECT_EQ(multiValueOf(arp.param8, 1), 1);
            EXPECT_EQ(multiValueOf(arp.param8, 2), 5);
        } else {
            EXPECT_EQ(c.arpeggioParts[p], multiImageOf(initial.arpeggioModel().parts[p]));
        }
    }
}

// Calls the part setter directly on a zeroed record, without a whole conversion. Channels 0 and 15
// pass through, while 16 and the far larger 200 both become 127. In the first three cases the
// flags bit contradicts the switch argument, so a setter that read the flags would fail.
TEST_F(MultiConversion, PartReceiveChannelAndSwitch) {
    struct Case {
        UINT8 channel, flags, partSwitch;
        UINT8 expectedChannel;
    } const cases[] = {{16, 0x00, 1, 127}, {15, 0x00, 1, 15}, {0, 0x01, 0, 0}, {200, 0x01, 1, 127}};
    for (auto const& k : cases) {
        ContentConverter::nebla_kv_multi_part_param_t record{};
        record.byte[3] = k.channel;
        record.byte[31] = k.flags;
        auto& node = converter->multiModel().parts[0];
        converter->setModelMultiPart(node, &record, 0, k.partSwitch);
        EXPECT_EQ(multiValueOf(node.param8, 1), k.expectedChannel) << +k.channel;
        EXPECT_EQ(multiValueOf(node.param8, 0), k.partSwitch); // the argument, not the flags byte
    }
}

// ---------------------------------------------------------------- refusals

TEST_F(MultiConversion, ShortSourceIsRefusedWithNothingWritten) {
    for (MultiLayout const& l : {perfLayout, multiLayout}) {
        // One byte short, empty, and a cut at 400, which falls inside the first part record (bytes
        // 365 to 422).
        for (UINT32 size : {l.size - 1, 0u, 400u}) {
            SCOPED_TRACE(std::string(l.name) + " " + std::to_string(size));
            MultiBytes bytes = source(l);
            bytes.resize(size);
            auto in = multiDataOf(bytes);
            Data out(ContSrv_tollan::OpenMode_Write, 0);
            EXPECT_EQ(convert(l, *in, out), ContSrv_tollan::ContSrvResult_ShortRead);
            EXPECT_EQ(out.getSize(), 0u);
            // Conversions write into the source, so the comparison shows that the length is
            // checked before the first of those edits.
            EXPECT_EQ(multiBytesOf(*in), bytes);
        }
    }
}

// The destination refuses writing, and the source must still hold its original bytes. A conversion
// that edited the source first and found out about the destination later would fail the last
// check.
TEST_F(MultiConversion, ReadOnlyDestinationIsRefusedWithSourceUntouched) {
    for (MultiLayout const& l : {perfLayout, multiLayout}) {
        MultiBytes const bytes = source(l);
        auto in = multiDataOf(bytes);
        Data out(ContSrv_tollan::OpenMode_Read, 0);
        EXPECT_EQ(convert(l, *in, out), ContSrv_tollan::ContSrvResult_WriteRefused) << l.name;
        EXPECT_EQ(out.getSize(), 0u);
        EXPECT_EQ(multiBytesOf(*in), bytes);
    }
}

// ---------------------------------------------------------------- user voices

TEST_F(MultiConversion, UserVoiceInConvertedMulti) {
    // Bank pairs and the expected answer. Under msb 63 the step from 7 to 8 is pinned, 32 is
    // outside again, and lsb 40 counts only together with msb 63.
    struct Case {
        UINT8 msb, lsb;
        bool user;
    } const cases[] = {{63, 40, true}, {63, 0, false}, {63, 8, true},  {63, 9, true},
                       {63, 10, true}, {63, 7, false}, {63, 32, false}, {0, 40, false}};
    for (auto const& k : cases) {
        MultiBytes s = source(multiLayout);
        // Only part 3 is changed. The other parts keep 63/0, which the second case shows not to be
        // a user bank, so the answer rests on this part and the test must walk past the first
        // three.
        s[partAt(3)] = k.msb;
        s[partAt(3) + 1] = k.lsb;
        convertSplit(multiLayout, s);
        auto content = multiDataOf(converted);
        content->seek(100, 0); // wherever the position stands
        EXPECT_EQ(converter->isUserVoiceInPerformance(*content), k.user) << +k.msb << "/" << +k.lsb;
    }
    // A converted performance of preset banks has none.
    convertSplit(perfLayout, source(perfLayout));
    auto content = multiDataOf(converted);
    EXPECT_FALSE(converter->isUserVoiceInPerformance(*content));
}

TEST_F(MultiConversion, UserVoiceTestStopsAtTheEndOfTheData) {
    MultiBytes s = source(multiLayout);
    s[partAt(3) + 1] = 40;
    convertSplit(multiLayout, s);
    MultiBytes const full = converted;
    // Where the record of part 3 ends.
    size_t pos = 0;
    MultiBytes r;
    // Walks the content by its sizes: six head records, four bytes of part count, then the records
    // of parts 0 to 3. pos ends right behind the one record with a user bank.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(readRecord(full, pos, r));
    pos += 4;
    for (int p = 0; p < 4; ++p) ASSERT_TRUE(readRecord(full, pos, r));
    size_t const part3End = pos;

    for (size_t size = 0; size < full.size(); size += (size < part3End + 8 && size + 8 > part3End) ? 1 : 29) {
        auto cut = multiDataOf(MultiBytes(full.begin(), full.begin() + size));
        // Nothing behind the record of part 3 is needed for the answer, so a cut at part3End or
        // later still gives true. A shorter cut leaves that record incomplete and must give false.
        EXPECT_EQ(converter->isUserVoiceInPerformance(*cut), size >= part3End) << "size " << size;
    }

    struct Case {
        char const* name;
        MultiBytes content;
    };
    // Six records of size 0, 24 zero bytes in all. They are the shortest valid head, so the next
    // four bytes are taken as the part count.
    MultiBytes sixEmpty;
    for (int i = 0; i < 6; ++i) {
        MultiBytes const z = multiBe32(0);
        sixEmpty.insert(sixEmpty.end(), z.begin(), z.end());
    }
    auto join = [](std::initializer_list<MultiBytes> parts) {
        MultiBytes b;
        for (auto const& p : parts) b.insert(b.end(), p.begin(), p.end());
        return b;
    };
    // Hand-made contents whose counts and sizes disagree with the data. The size 0xFFFFFFF0 would
    // be -16 as a signed 32-bit number and could move the position backwards. The short part
    // record holds 63, 40, which would be a user bank, but two bytes are not a whole part, so it
    // does not count.
    Case const cases[] = {
        {"a count beyond the records", join({sixEmpty, multiBe32(0xFFFFFFFF)})},
        {"a record size beyond the data", join({multiBe32(0x7FFFFFF0), MultiBytes(16, 0)})},
        {"a size above 2^31", join({multiBe32(0xFFFFFFF0), MultiBytes(16, 0)})},
        {"no parts", join({sixEmpty, multiBe32(0)})},
        {"a part record shorter than a part", join({sixEmpty, multiBe32(1), multiBe32(2), MultiBytes{63, 40}})},
        {"empty", {}},
    };
    for (auto const& k : cases) {
        auto content = multiDataOf(k.content);
        EXPECT_FALSE(converter->isUserVoiceInPerformance(*content)) << k.name;
    }
}

} // namespace
