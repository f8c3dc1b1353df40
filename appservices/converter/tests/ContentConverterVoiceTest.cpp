// Normal and drum voices of the sibling into voices of this instrument: the record
// order and sizes, the voice-level blocks, and refused sources.
#include "appservices/converter/tests/ConverterTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace converter_test;

namespace {

// Offsets of a converted common record: name (21, padded to 24), type (padded to
// 4), then the 93 parameters.
constexpr UINT32 CommonTypeAt = 24;
constexpr UINT32 CommonParamAt = 28;

// Stores a value as two 7-bit bytes, high part first: 300 becomes 2 and 44, because 2 * 128 + 44 =
// 300. Values above 16383 don't fit this form.
void pair(std::vector<UINT8>& v, UINT32 at, UINT16 value) {
    v[at] = static_cast<UINT8>(value >> 7);
    v[at + 1] = static_cast<UINT8>(value & 0x7F);
}

// Arpeggio settings shared by both kinds: current type 7 in slot 3.
void arpeggio(std::vector<UINT8>& v) {
    // The current type must equal one of the slots written at the end of this function. 7 is the
    // third entry, so a conversion finds it there and leaves the slots alone.
    pair(v, 20, 7);
    v[22] = 1; // switch
    for (UINT32 i = 23; i <= 31; ++i) v[i] = 1;
    v[32] = 2;  // quantize value - 1
    v[33] = 50; // quantize strength
    pair(v, 34, 150);
    pair(v, 36, 120);
    pair(v, 38, 130);
    pair(v, 40, 140); // tempo
    UINT16 const slots[] = {1, 2, 7, 9, 11};
    // The five pairs fill bytes 42 to 51, so the callers' own settings start at 52. Slot 3 lies at
    // 46 and 47.
    for (UINT32 i = 0; i < 5; ++i) pair(v, 42 + 2 * i, slots[i]);
}

// Builds a source of exactly the accepted size, with every byte not set here left at zero. The
// expected tables in the tests are worked out from these numbers, so a change here needs the
// matching change there.
std::vector<UINT8> normalVoiceSource() {
    std::vector<UINT8> v(ContentConverter::SourceSize_NormalVoice, 0);
    std::memcpy(v.data(), "AB/C:     ", 10);
    v[12] = 4, v[13] = 3; // category -> 15, 1
    arpeggio(v);
    v[52] = 2;  // knob -> 3
    v[53] = 30; // pan
    // Four different values show which source byte reaches which parameter: bytes 73, 55, 56 and
    // 74 are expected in that order at common indexes 7 to 10.
    v[73] = 10, v[55] = 11, v[56] = 12, v[74] = 13;
    v[83] = 100;
    v[97] = 5;
    v[99] = 1; // insertion connection
    v[244] = 5, v[245] = 0, v[246] = 0x84, v[247] = 70; // controller set 1
    v[249] = 6, v[251] = 36, v[252] = 60;               // set 2: destination 36 -> 68
    // The destinations cover both ends of the conversion: 3 gives 67, 0 gives 64, and 10 would
    // give 74, which is over the limit of 69.
    v[284] = 3, v[287] = 10, v[290] = 0;                // LFO set destinations
    v[285] = 20;
    v[311] = 5;
    for (UINT32 e = 0; e < 4; ++e) {
        UINT8* el = v.data() + ContentConverter::NormalVoiceElementFirst + ContentConverter::NormalElementRecordSize * e;
        el[0] = 1;
        // Only the second element selects the user bank. All four hold the same wave pair, 0 and
        // 10, so the bank alone explains the different expected wave numbers, 39 for preset and 11
        // for user.
        el[1] = e == 1 ? 2 : 0;
        el[3] = 0, el[4] = 10;
        el[28] = 16;
    }
    return v;
}

// Shares the arpeggio bytes with the normal voice, but from byte 69 on the settings lie at other
// offsets: controller set 1 starts at 235 here and at 244 there.
std::vector<UINT8> drumVoiceSource() {
    std::vector<UINT8> v(ContentConverter::SourceSize_DrumVoice, 0);
    std::memcpy(v.data(), "Kit 1     ", 10);
    v[12] = 16, v[13] = 2; // category -> 14, 4
    arpeggio(v);
    v[52] = 0, v[53] = 70;
    v[69] = 33, v[70] = 34;
    v[82] = 90;
    v[86] = 40, v[87] = 41;
    v[90] = 0; // insertion connection
    v[91] = 17, v[92] = 18;
    v[235] = 6, v[236] = 0, v[237] = 1, v[238] = 64; // controller set 1: destination 1 -> 65
    for (UINT32 k = 0; k < ContentConverter::DrumVoiceKeySum; ++k) {
        UINT8* key = v.data() + ContentConverter::DrumVoiceKeyFirst + ContentConverter::DrumKeyRecordSize * k;
        key[0] = 1;
        // In a drum key the value 1 selects the user bank, where a normal element uses 2. Key 0 is
        // the one key set this way.
        key[1] = k == 0 ? 1 : 0;
        key[6] = 0, key[7] = static_cast<UINT8>(k % 10);
        // The level equals the key number, so a record written for the wrong key shows up. The
        // wave pair repeats every ten keys and could not show that by itself.
        key[19] = static_cast<UINT8>(k);
    }
    return v;
}

class VoiceConversion : public ConverterFixture {
protected:
    // Each record's size is its node's image size; the record holds that image.
    void expectNodeRecord(std::vector<UINT8> const& record, ModelSrv_tollan::ModelNode& node, char const* what) {
        // Compares against what the model holds now, so call this before the test initializes or
        // changes that node again. The size is checked separately to tell a wrong length from
        // wrong contents.
        EXPECT_EQ(record.size(), node.getMemorySize(ModelSrv_tollan::ModelPartIndex_All)) << what;
        EXPECT_EQ(record, imageOf(node)) << what;
    }
    UINT8 commonByte(VoiceRecords const& r, UINT32 index) { return r.head[0].at(CommonParamAt + index); }
};

TEST_F(VoiceConversion, NormalVoiceRecordByRecord) {
    auto source = dataOf(normalVoiceSource());
    Data destination(ContSrv_tollan::OpenMode_Write, 64);
    ASSERT_EQ(converter->convertNormalVoice(*source, destination), ContSrv_tollan::ContSrvResult_Success);

    VoiceRecords r;
    // Splits the written bytes into four head records, the counted elements and four tail records.
    // It has to succeed before anything in r is indexed, and a rest of zero below means nothing
    // follows the last record.
    ASSERT_TRUE(walkVoice(destination, r));
    EXPECT_EQ(r.rest, 0u);
    auto& multi = converter->multiModel();
    auto& arp = converter->arpeggioModel();

    expectNodeRecord(r.head[0], voice().common, "common");
    expectNodeRecord(r.head[1], voice().insertion, "insertion");
    expectNodeRecord(r.head[2], multi.reverb, "reverb");
    expectNodeRecord(r.head[3], multi.chorus, "chorus");
    EXPECT_EQ(r.count, 8u);
    ASSERT_EQ(r.elements.size(), 8u);
    // Only the sizes are compared here, because the elements pass through a single model node that
    // can't hold the images of all eight at once.
    for (auto const& e : r.elements) EXPECT_EQ(e.size(), element().getMemorySize(ModelSrv_tollan::ModelPartIndex_All));
    expectNodeRecord(r.tail[0], multi.parts[0].eq, "part EQ");
    expectNodeRecord(r.tail[1], arp.common, "arpeggio common");
    expectNodeRecord(r.tail[2], arp.parts[0], "arpeggio part");
    expectNodeRecord(r.tail[3], voice().audition, "audition");

    // The common record's own bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(r.head[0].data())), "AB_C_");
    EXPECT_EQ(r.head[0][CommonTypeAt], 0);
    struct Byte {
        UINT32 index;
        // Pairs of parameter index and expected value. For example, index 4 is the knob byte 2
        // plus 1, index 22 is the element count 8, and index 43 is the controller destination 36
        // raised to 68.
        UINT8 value;
    } const common[] = {
        {0, 15}, {1, 1},  {2, 16},  {3, 0},   {4, 3},   {5, 30},  {6, 64},  {7, 10},  {8, 11},
        {9, 12}, {10, 13}, {19, 1}, {20, 1},  {21, 1},  {22, 8},  {23, 100}, {27, 5}, {39, 5},
        {40, 1}, {41, 70}, {42, 6}, {43, 68}, {44, 60}, {67, 0},  {68, 67}, {69, 20}, {70, 69},
        {72, 64}, {92, 5},
    };
    for (auto const& b : common) EXPECT_EQ(commonByte(r, b.index), b.value) << "common " << b.index;
    EXPECT_EQ(commonMaximum(70), 69); // 10 + 64 was lowered to the range

    UINT8 connect = 0;
    voice().insertion.param8.get(connect, 0, false);
    EXPECT_EQ(connect, 1);

    // Elements 1 to 4 from the source.
    loadElement(r.elements[0]);
    EXPECT_EQ(element8(0), 1);
    EXPECT_EQ(element8(1), 0);
    EXPECT_EQ(element8(2), 0);
    EXPECT_EQ(elementWave(), 39); // preset wave 10
    EXPECT_EQ(element8(31), 11);  // key on delay tempo 16 - 5
    loadElement(r.elements[1]);
    EXPECT_EQ(element8(1), elementClamped(1, 1)); // "Wave Select" 1 as far as the model's range allows
    EXPECT_EQ(element8(2), 1);
    EXPECT_EQ(elementWave(), 11); // user wave 10 + 1
    loadElement(r.elements[3]);
    EXPECT_EQ(element8(2), 3);
    EXPECT_EQ(element8(0), 1);

    // Elements 5 to 8: the element's initial values, switched off.
    element().initialize(true);
    // The switch has to be cleared after initialize, which would otherwise put its initial value
    // back.
    element().param8.set(0, 0, false);
    auto const silent = imageOf(element());
    for (UINT32 e = 4; e < 8; ++e) EXPECT_EQ(r.elements[e], silent) << "element " << e;
    // Makes sure the comparison above means something: a converted source element must not look
    // like a silent one.
    EXPECT_NE(r.elements[3], silent);

    // The part EQ is its initial state.
    multi.parts[0].eq.initialize(true);
    EXPECT_EQ(r.tail[0], imageOf(multi.parts[0].eq));
}

TEST_F(VoiceConversion, ArpeggioSlotFoundLeavesTheSlots) {
    auto bytes = normalVoiceSource();
    auto source = dataOf(bytes);
    Data destination(ContSrv_tollan::OpenMode_Write, 64);
    ASSERT_EQ(converter->convertNormalVoice(*source, destination), ContSrv_tollan::ContSrvResult_Success);
    auto& arp = converter->arpeggioModel();
    UINT8 v8 = 0;
    arp.common.param8.get(v8, 6, false);
    // The selection counts from zero, so type 7 in the third slot is expected as 2.
    EXPECT_EQ(v8, 2); // "Select": slot 3
    arp.common.param8.get(v8, 0, false);
    EXPECT_EQ(v8, 1);
    arp.common.param8.get(v8, 2, false);
    EXPECT_EQ(v8, 128);
    UINT16 v16 = 0;
    arp.common.param16.get(v16, 0, false);
    EXPECT_EQ(v16, 140); // tempo
    // The conversion can write into the source's own buffer, so the ten slot bytes are compared
    // with the original vector.
    EXPECT_EQ(0, std::memcmp(source->getPointer() + 42, bytes.data() + 42, 10));

    auto& part = arp.parts[0];
    part.param8.get(v8, 13, false);
    EXPECT_EQ(v8, 3); // quantize value 2 + 1
    part.param8.get(v8, 15, false);
    EXPECT_EQ(v8, 150); // velocity rate pair
    part.param8.get(v8, 3, false);
    EXPECT_EQ(v8, 1); // loop
    part.param8.get(v8, 26, false);
    EXPECT_EQ(v8, 128);
    UINT16 const slots[] = {1, 2, 7, 9, 11};
    for (UINT32 i = 0; i < 5; ++i) {
        // The high byte can be a plain 0 because these slot numbers are all below 128. The list
        // must stay in step with the one in arpeggio().
        UINT8 const p[2] = {0, static_cast<UINT8>(slots[i])};
        part.param16.get(v16, i, false);
        EXPECT_EQ(v16, ContentConverter::getArpeggioTypeNumber(p)) << i;
    }
}

TEST_F(VoiceConversion, ArpeggioTypeInNoSlotTakesSlotOne) {
    auto bytes = normalVoiceSource();
    // 300 is none of the slot types 1, 2, 7, 9 and 11, so the search for the current type fails.
    pair(bytes, 20, 300);
    auto source = dataOf(bytes);
    Data destination(ContSrv_tollan::OpenMode_Write, 64);
    ASSERT_EQ(converter->convertNormalVoice(*source, destination), ContSrv_tollan::ContSrvResult_Success);
    auto& arp = converter->arpeggioModel();
    // Starts at a value other than the expected 0, so a read that stores nothing can't pass.
    UINT8 select = 9;
    arp.common.param8.get(select, 6, false);
    EXPECT_EQ(select, 0);
    // The source's slot 1 now holds the current type; slots 2 to 5 are as they were.
    EXPECT_EQ(source->getPointer()[42], bytes[20]);
    EXPECT_EQ(source->getPointer()[43], bytes[21]);
    EXPECT_EQ(0, std::memcmp(source->getPointer() + 44, bytes.data() + 44, 8));
    UINT16 sf1 = 0;
    arp.parts[0].param16.get(sf1, 0, false);
    EXPECT_EQ(sf1, ContentConverter::getArpeggioTypeNumber(bytes.data() + 20));
}

TEST_F(VoiceConversion, DrumVoiceRecordByRecord) {
    // A normal voice first: the drum keys keep what it left in the unlisted parameters.
    {
        auto normal = dataOf(normalVoiceSource());
        Data out(ContSrv_tollan::OpenMode_Write, 64);
        ASSERT_EQ(converter->convertNormalVoice(*normal, out), ContSrv_tollan::ContSrvResult_Success);
    }
    // Taken before the drum conversion, which reuses the same element node and would replace these
    // values.
    auto const left = imageOf(element());

    auto source = dataOf(drumVoiceSource());
    Data destination(ContSrv_tollan::OpenMode_Write, 64);
    ASSERT_EQ(converter->convertDrumVoice(*source, destination), ContSrv_tollan::ContSrvResult_Success);
    VoiceRecords r;
    ASSERT_TRUE(walkVoice(destination, r));
    EXPECT_EQ(r.rest, 0u);
    EXPECT_EQ(r.count, 73u);
    ASSERT_EQ(r.elements.size(), 73u);
    expectNodeRecord(r.head[0], voice().common, "common");
    expectNodeRecord(r.tail[3], voice().audition, "audition");

    EXPECT_EQ(std::string(reinterpret_cast<char const*>(r.head[0].data())), "Kit 1");
    EXPECT_EQ(r.head[0][CommonTypeAt], 1);
    struct Byte {
        UINT32 index;
        UINT8 value;
    } const common[] = {
        {0, 14}, {1, 4}, {2, 12}, {3, 4}, {4, 1}, {5, 70}, {17, 33}, {18, 34}, {22, 73},
        {23, 90}, {35, 40}, {36, 41}, {37, 17}, {38, 18}, {39, 6}, {40, 65}, {41, 64},
    };
    for (auto const& b : common) EXPECT_EQ(r.head[0].at(CommonParamAt + b.index), b.value) << "common " << b.index;

    loadElement(r.elements[0]);
    // Key 0 holds the wave pair 0 and 0, so the expected 1 does not come from the pair.
    EXPECT_EQ(elementWave(), 1); // user bank 1: wave 1 whatever the pair holds
    EXPECT_EQ(element8(1), elementClamped(1, 1));
    EXPECT_EQ(element8(33), 0);
    loadElement(r.elements[5]);
    EXPECT_EQ(element8(1), 0);
    EXPECT_EQ(element8(33), 5);
    UINT8 const wavePair[2] = {0, 5};
    // The expected number comes from the converter's own function, so this checks that key 5
    // passes bank 0 and its own pair, not the mapping itself.
    EXPECT_EQ(elementWave(), ContentConverter::getVoiceElementWaveNumber(0, wavePair));
    // "Key Level" differs from key to key; an unlisted parameter keeps the normal
    // voice's last element value in every key.
    for (UINT32 k = 0; k < 73; ++k) EXPECT_EQ(r.elements[k].at(9), left.at(9)) << k;
    EXPECT_NE(r.elements[1], r.elements[2]);
}

TEST_F(VoiceConversion, TruncatedSourcesAreRefusedWithNothingWritten) {
    // One byte too few is already refused, and so is an empty source. The last case gives a drum
    // conversion a source as long as a normal voice, which is still too short for it.
    struct Case {
        bool drum;
        UINT32 size;
    } const cases[] = {
        {false, ContentConverter::SourceSize_NormalVoice - 1},
        {false, 0},
        {true, ContentConverter::SourceSize_DrumVoice - 1},
        {true, ContentConverter::SourceSize_NormalVoice},
    };
    for (auto const& c : cases) {
        auto bytes = c.drum ? drumVoiceSource() : normalVoiceSource();
        bytes.resize(c.size);
        auto source = dataOf(bytes);
        Data destination(ContSrv_tollan::OpenMode_Write, 64);
        // Four bytes written beforehand reveal both an append and a loss of earlier contents when
        // the conversion is refused.
        destination.write(reinterpret_cast<UINT8 const*>("keep"), 4);
        auto const r = c.drum ? converter->convertDrumVoice(*source, destination)
                              : converter->convertNormalVoice(*source, destination);
        EXPECT_EQ(r, ContSrv_tollan::ContSrvResult_ShortRead) << c.drum << " " << c.size;
        EXPECT_EQ(bytesOf(destination), (std::vector<UINT8>{'k', 'e', 'e', 'p'}));
        EXPECT_EQ(bytesOf(*source), bytes) << "the source is not touched";
    }
}

TEST_F(VoiceConversion, ReadOnlyDestinationAnswers44WithNothingWritten) {
    auto source = dataOf(normalVoiceSource());
    Data destination(ContSrv_tollan::OpenMode_Read, 0);
    EXPECT_EQ(converter->convertNormalVoice(*source, destination), ContSrv_tollan::ContSrvResult_WriteRefused);
    EXPECT_EQ(destination.getSize(), 0u);
}

TEST_F(VoiceConversion, ConversionsAppendAtThePosition) {
    auto source = dataOf(normalVoiceSource());
    Data destination(ContSrv_tollan::OpenMode_Write, 64);
    ASSERT_EQ(converter->convertNormalVoice(*source, destination), ContSrv_tollan::ContSrvResult_Success);
    auto const once = bytesOf(destination);
    // The same source again (already converted in place) gives the same records.
    ASSERT_EQ(converter->convertNormalVoice(*source, destination), ContSrv_tollan::ContSrvResult_Success);
    auto const twice = bytesOf(destination);
    // Must hold before the comparison below, which reads a full copy's length from the second half
    // and would otherwise run past the end.
    ASSERT_EQ(twice.size(), 2 * once.size());
    EXPECT_TRUE(std::equal(once.begin(), once.end(), twice.begin() + static_cast<std::ptrdiff_t>(once.size())));
}

TEST_F(VoiceConversion, VoiceNames) {
    struct Case {
        char const* source; // 10 characters
        char const* expected;
    } const cases[] = {
        {"AB/C:     ", "AB_C_"},
        {"          ", ""},
        {"Piano 1   ", "Piano 1"},
        {"  Lead  ::", "  Lead  __"},
        {"Strings\0\0\0", "Strings"},
        {"a b c d e ", "a b c d e"},
    };
    for (auto const& c : cases) {
        // Exactly ten bytes with no terminator, as in a voice source. Copying by length also keeps
        // the zeros inside the "Strings" case, where a string copy would stop early.
        UINT8 raw[10];
        std::memcpy(raw, c.source, 10);
        EXPECT_EQ(converter->setModelVoiceName(voice().common, raw), ModelSrv_tollan::ModelResult_Done);
        EXPECT_EQ(commonName(), c.expected) << c.source;
    }
}

TEST_F(VoiceConversion, LfoDestinationsAreRaisedBy64WithinTheRange) {
    auto bytes = normalVoiceSource();
    bytes[284] = 3;
    bytes[287] = 10;
    // 5 + 64 is exactly 69, the highest value allowed, so it must pass unchanged, while the 10
    // above is lowered to the same number.
    bytes[290] = 5;
    // Calls the common block's setter directly, so no destination or record is involved and the
    // results are read from the model.
    converter->setModelNormalVoiceCommon(voice().common, bytes.data());
    EXPECT_EQ(common8(68), 67);
    EXPECT_EQ(common8(70), 69);
    EXPECT_EQ(common8(72), 69);
}

} // namespace
