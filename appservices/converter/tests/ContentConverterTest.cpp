// The converter's construction, its number and category helpers, the record
// layout of converted content, the bounded view of a source, and the element and
// drum-key conversion.
#include "appservices/converter/ContentConverter.h"
#include "contents/files/Data.h"
#include "services/model/ModelDefs.h"
#include "services/testsupport/InProcessManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using ContSrv_tollan::ContentConverter;
using ContSrv_tollan::Data;

namespace {

using ElementNode = CMA_tollan::VoiceParameterModel::ElementNode;

// Packs the main category into the low byte and the sub category into the high byte: category(15,
// 1) is 0x010F.
UINT16 category(UINT8 main, UINT8 sub) { return static_cast<UINT16>(main | (sub << 8)); }

std::vector<UINT8> converterBytesOf(Data const& data) {
    return std::vector<UINT8>(data.getPointer(), data.getPointer() + data.getSize());
}

// Builds the expected size and count fields independently of the converter, highest byte first: 20
// becomes 0, 0, 0, 20.
std::vector<UINT8> converterBe32(UINT32 v) {
    return {static_cast<UINT8>(v >> 24), static_cast<UINT8>(v >> 16), static_cast<UINT8>(v >> 8),
            static_cast<UINT8>(v)};
}

// Gives each test a fresh converter, whose one element node takes the place of any element or drum
// key. Values of an earlier conversion stay in that node until it is initialised or overwritten.
class Converter : public ::testing::Test {
protected:
    void SetUp() override {
        manager = tollan_test::makeInProcessManager("converter-host");
        converter = std::make_unique<ContentConverter>(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
        ASSERT_TRUE(converter->isReady());
    }
    // The converter was built on the manager's raw pointer, so it goes first and does not outlive
    // it.
    void TearDown() override { converter.reset(); }

    ElementNode& element() { return converter->voiceModel().elements[0]; }
    UINT8 param8(UINT32 index) {
        UINT8 v = 0;
        element().param8.get(v, index, false);
        return v;
    }
    UINT16 wave() {
        UINT16 v = 0;
        element().param16.get(v, 0, false);
        return v;
    }
    // The limits come from the model's own specification, so expectations built on them follow the
    // model if a range changes.
    UINT8 maximum8(UINT32 index) { return element().param8.getSpecification()->maximum(index); }
    UINT8 minimum8(UINT32 index) { return element().param8.getSpecification()->minimum(index); }
    // Takes an int so that the value is limited before it is narrowed to a byte. Narrowing first
    // would turn 256 into 0 and hide that it lies above the range.
    UINT8 clamped(UINT32 index, int v) {
        return static_cast<UINT8>(std::clamp<int>(v, minimum8(index), maximum8(index)));
    }
    void setVoiceType(UINT8 type) { converter->voiceModel().common.type.set(type, false); }

    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<ContentConverter> converter;
};

// A normal element whose values lie inside their parameters' ranges.
std::array<UINT8, ContentConverter::NormalElementRecordSize> normalElementRecord() {
    // Starts with all bytes 0, so every offset not named below reads as 0. Tests take a copy and
    // change only the bytes they are about.
    std::array<UINT8, ContentConverter::NormalElementRecordSize> r{};
    r[0] = 1;              // element switch
    r[1] = 0;              // preset wave bank
    r[3] = 0, r[4] = 10;   // wave 10
    r[12] = 20, r[13] = 100; // note limits
    // Set n is bit n - 1: 0x2A has bits 1, 3 and 5. The LFO sets in byte 27 follow the same rule.
    r[25] = 0x2A;          // controller sets 2, 4, 6
    r[27] = 0x05;          // LFO sets 1 and 3
    // The model value is the byte less 5, here 11.
    r[28] = 16;            // key on delay tempo
    r[29] = 100, r[30] = 70;
    // Gives 30, 40, 50 and 60. They rise, so the model's order rule for break points has nothing
    // to correct.
    for (UINT32 i = 0; i < 4; ++i) r[45 + i] = static_cast<UINT8>(30 + 10 * i); // level break points
    // A pair carries 7 bits in its second byte: 1 * 128 + 2 = 130. The cutoff pair below is 1 *
    // 128 + 32 = 160 in the same way.
    r[49] = 1, r[50] = 2;  // level scaling offset 1: pair 130 -> 130
    r[59] = 66;            // coarse tune
    r[90] = 1, r[91] = 32; // filter cutoff: pair 160
    r[124] = 40, r[125] = 50, r[126] = 60, r[127] = 70; // filter break points
    r[139] = 1;            // EQ type
    r[143] = 0;            // EQ low gain 0 -> 64
    r[146] = 70;           // EQ high gain
    r[158] = 9;            // last byte
    return r;
}

// ---------------------------------------------------------------- helpers

TEST(ConverterHelpers, VoiceCategory) {
    struct Case {
        int main, sub;
        UINT16 expected;
    } const cases[] = {
        {4, 3, category(15, 1)}, {0, 0, category(16, 0)}, {1, 0, category(0, 5)},  {9, 2, category(8, 0)},
        {9, 3, category(16, 0)}, {16, 2, category(14, 4)}, {16, 0, category(16, 0)}, {13, 0, category(12, 4)},
        {15, 2, category(14, 3)}, {17, 0, category(16, 0)},
    };
    // Main 0 and 17 as well as sub 3 under main 9 end at category(16, 0), so numbers the table has
    // no entry for still give a defined category. The fields are int so that a failure prints
    // numbers instead of characters.
    for (auto const& c : cases)
        EXPECT_EQ(ContentConverter::getVoiceCategory(static_cast<UINT8>(c.main), static_cast<UINT8>(c.sub)),
                  c.expected)
            << c.main << "/" << c.sub;
}

TEST(ConverterHelpers, PerformanceCategory) {
    EXPECT_EQ(ContentConverter::getPerformanceCategory(200), category(7, 0));
    // 16, 17 and 200 all give category(7, 0), so a number beyond the table is not used as an
    // index.
    EXPECT_EQ(ContentConverter::getPerformanceCategory(17), category(7, 0));
    EXPECT_EQ(ContentConverter::getPerformanceCategory(2), category(5, 11));
    EXPECT_EQ(ContentConverter::getPerformanceCategory(12), category(5, 9));
    EXPECT_EQ(ContentConverter::getPerformanceCategory(16), category(7, 0));
}

TEST(ConverterHelpers, KnobFunctionAndOutputSelect) {
    std::array<int, 7> const knobs = {1, 0, 3, 2, 0, 3, 0};
    for (UINT8 k = 0; k < knobs.size(); ++k) EXPECT_EQ(ContentConverter::getVoiceKnobFunctionNumber(k), knobs[k]) << +k;
    // A number far past the seven functions must give 0 instead of reading behind the table.
    EXPECT_EQ(ContentConverter::getVoiceKnobFunctionNumber(255), 0);

    struct Case {
        int in, out;
    } const outputs[] = {{7, 7}, {8, 1}, {15, 8}, {16, 16}, {63, 63}, {64, 9}, {79, 24}, {80, 80}};
    // The cases sit on the edges of two moved ranges: 8 to 15 go down by 7, to 1 to 8, and 64 to
    // 79 go down by 55, to 9 to 24. The neighbours 7, 16, 63 and 80 stay as they are.
    for (auto const& c : outputs)
        EXPECT_EQ(ContentConverter::getOutputSelectNnumber(static_cast<UINT8>(c.in)), c.out) << c.in;
}

TEST(ConverterHelpers, ControllerDestination) {
    struct Case {
        UINT8 second;
        int expected;
    } const cases[] = {{0x84, 1}, {0, 0}, {1, 65}, {3, 67}, {4, 1}, {35, 32}, {36, 68}, {68, 100}, {69, 69}, {127, 127}};
    for (auto const& c : cases) {
        // Only the second byte counts, and the first holds a pattern that would disturb the result
        // if it were read. The top bit is dropped as well: 0x84 gives 1 just like 4. The other
        // cases mark the edges of the steps, such as 4 to 35 going down by 3 and 36 to 68 going up
        // by 32.
        UINT8 const field[2] = {0x55, c.second};
        EXPECT_EQ(ContentConverter::getControllerDestination(field), c.expected) << +c.second;
    }
}

TEST(ConverterHelpers, ElementWaveNumber) {
    struct Case {
        UINT8 bank, hi, lo;
        int expected;
    } const cases[] = {
        {0, 15, 16, 1},  // 1936: beyond the table
        {2, 0, 5, 6},    // user bank: value + 1
        {0, 0, 10, 39},  {0, 0, 0, 0}, {0, 0, 1, 24}, {0, 0, 4, 32}, {0, 15, 15, 24}, {0, 15, 14, 24},
        {0, 0x8F, 0x8F, 24}, // the top bits are not part of the value
        {1, 127, 127, 16384},
    };
    for (auto const& c : cases) {
        // The number is hi * 128 + lo with seven bits from each byte, so 15 and 15 make 1935, the
        // last preset entry, and 0x8F in both bytes means the same. Banks 1 and 2 skip the table
        // and add 1: 127 and 127 give 16384.
        UINT8 const pair[2] = {c.hi, c.lo};
        EXPECT_EQ(ContentConverter::getVoiceElementWaveNumber(c.bank, pair), c.expected)
            << +c.bank << " " << +c.hi << "/" << +c.lo;
    }
    // Every preset wave maps inside this instrument's wave numbers.
    for (UINT32 v = 0; v < ContentConverter::PresetWaveSum; ++v) {
        UINT8 const pair[2] = {static_cast<UINT8>(v >> 7), static_cast<UINT8>(v & 0x7F)};
        ASSERT_LE(ContentConverter::getVoiceElementWaveNumber(0, pair), 2670) << v;
    }
}

TEST(ConverterHelpers, ArpeggioTypeNumber) {
    struct Case {
        UINT8 hi, lo;
        int expected;
    } const cases[] = {{64, 0, 8192}, {14, 0, 0}, {0, 0, 6126}, {0, 2, 6129}, {0, 4, 6131}, {13, 122, 6463},
                       {13, 123, 0},  {65, 127, 8447}, {66, 0, 0}, {63, 127, 0}};
    for (auto const& c : cases) {
        // Preset numbers go through a table, as 0, 2 and 4 give 6126, 6129 and 6131, which no
        // fixed offset explains. 13 * 128 + 122 = 1786 still has an entry and 1787 gives 0. From
        // 8192 to 8447 the number passes unchanged, with 8191 and 8448 just outside giving 0.
        UINT8 const pair[2] = {c.hi, c.lo};
        EXPECT_EQ(ContentConverter::getArpeggioTypeNumber(pair), c.expected) << +c.hi << "/" << +c.lo;
    }
    for (UINT32 v = 0; v < ContentConverter::PresetArpeggioSum; ++v) {
        UINT8 const pair[2] = {static_cast<UINT8>(v >> 7), static_cast<UINT8>(v & 0x7F)};
        UINT16 const n = ContentConverter::getArpeggioTypeNumber(pair);
        // 0 is the answer for a number without an arpeggio, so no preset entry may be 0.
        ASSERT_TRUE(n >= 1 && n <= 6576) << v << " -> " << n;
    }
}

TEST(ConverterHelpers, OneMeasure) {
    struct Case {
        UINT8 meter;
        UINT32 ticks;
    } const cases[] = {{0x1A, 960}, {0x1B, 0}, {0x01, 120}, {0x02, 240}, {0x04, 480}, {0x00, 0},
                       {0x7C, 7680}, {0x1D, 0}, {0x9A, 960}};
    // The low three bits 1, 2 and 4 stand for 120, 240 and 480 ticks a beat, and the four bits
    // above hold the beats less one: 0x1A is 4 * 240 = 960 and 0x7C is 16 * 480 = 7680. Other low
    // values give 0, and the top bit is ignored, so 0x9A equals 0x1A.
    for (auto const& c : cases) EXPECT_EQ(ContentConverter::getOneMeasure(c.meter), c.ticks) << std::hex << +c.meter;
}

// ---------------------------------------------------------------- frame

TEST_F(Converter, BuildsItsModelsInitialised) {
    EXPECT_EQ(converter->multiModel().getPartSum(), 1u);
    EXPECT_EQ(converter->multiModel().getAudioInputPartSum(), 1u);
    EXPECT_EQ(converter->multiModel().getInsertionSum(), 2u);
    EXPECT_EQ(converter->voiceModel().getElementSum(), 1u);
    EXPECT_EQ(converter->voiceModel().getInsBlockSum(), 2u);
    EXPECT_EQ(converter->systemModel().getQuickSetupSum(), 3u);
    EXPECT_EQ(converter->systemModel().getMicroTuningSum(), 1u);
    // Starts at a value that is not expected, so a get that leaves it alone would fail the
    // comparison.
    UINT8 type = 0xFF;
    converter->voiceModel().common.type.get(type, false);
    EXPECT_EQ(type, CMA_tollan::VoiceParameterModel::VoiceType_Normal);
    // The single element node starts as the first element: switched on.
    EXPECT_EQ(param8(0), 1);
    // The models serve nobody: none is reachable under a name.
    EXPECT_EQ(ModelSrv_tollan::ModelRoot::getModelClientProxy(manager.get(), CMA_tollan::SystemParameterModel::ModelName),
              nullptr);
}

TEST_F(Converter, TwoConvertersLiveSideBySide) {
    ContentConverter second(manager.get(), CMA_tollan::SystemModelSpec{1, 1, 1, 3});
    EXPECT_TRUE(second.isReady());
    UINT8 record[ContentConverter::NormalElementRecordSize] = {};
    record[0] = 0;
    // Switches the element off in the first converter. The second must still read its initial 1,
    // which shows that the two share no nodes even with the same manager.
    converter->setModelNormalVoiceElement(element(), 0, record);
    UINT8 v = 0xFF;
    second.voiceModel().elements[0].param8.get(v, 0, false);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(param8(0), 0);
}

TEST(ConverterSource, BoundsTheLayout) {
    struct Case {
        UINT32 layout;
    } const cases[] = {{ContentConverter::SourceSize_NormalVoice}, {ContentConverter::SourceSize_DrumVoice},
                       {ContentConverter::SourceSize_Performance}, {ContentConverter::SourceSize_Multi},
                       {ContentConverter::SourceSize_SystemForKv}, {ContentConverter::SourceSize_SystemForJq}};
    for (auto const& c : cases) {
        // One byte short must give null and the exact size must be accepted, so each layout is
        // checked on both sides of its limit.
        Data shortSource(ContSrv_tollan::OpenMode_ReadWrite, c.layout - 1);
        Data fullSource(ContSrv_tollan::OpenMode_ReadWrite, c.layout);
        EXPECT_EQ(ContentConverter::sourceBytes(shortSource, c.layout), nullptr) << c.layout;
        EXPECT_EQ(ContentConverter::sourceBytes(fullSource, c.layout), fullSource.getPointer()) << c.layout;
    }
    // Offsets count from the first data byte, wherever the cursor stands.
    Data source(ContSrv_tollan::OpenMode_ReadWrite, 1000);
    source.seek(500, 1);
    // 948 bytes fit into the whole 1000 but would not fit behind a cursor at 500, so a check
    // against the remaining bytes would wrongly return null.
    EXPECT_EQ(ContentConverter::sourceBytes(source, 948), source.getPointer());
    Data empty(ContSrv_tollan::OpenMode_Read, 0);
    EXPECT_EQ(ContentConverter::sourceBytes(empty, 1), nullptr);
}

// ---------------------------------------------------------------- record layout

TEST_F(Converter, RecordIsBigEndianSizeAndNodeImage) {
    // Bytes 11 and 15 have no counterpart in the node. The 0xEE in them would show up in the
    // record if they were copied.
    nebla_kv_master_eq_param_t const eq = {60, 6, 7, 1, 64, 20, 10, 1, 70, 30, 12, 0xEE, 55, 44, 9, 0xEE, 76, 52, 8, 0};
    auto& node = converter->multiModel().masterEq;
    converter->setModelMasterEq(node, &eq);

    Data out(ContSrv_tollan::OpenMode_Write, 0);
    converter->serializeDataFromNodeWithSize(node, out);

    // 18 values, padded to 20 bytes.
    std::vector<UINT8> expected = converterBe32(20);
    // Of the three zeros at the end, the first is the last EQ value and the other two are padding.
    // The size field counts the padding too.
    std::vector<UINT8> const image = {60, 6, 7, 1, 64, 20, 10, 1, 70, 30, 12, 55, 44, 9, 76, 52, 8, 0, 0, 0};
    expected.insert(expected.end(), image.begin(), image.end());
    EXPECT_EQ(converterBytesOf(out), expected);
}

TEST_F(Converter, RecordsFollowTheirCountAndEachOther) {
    setVoiceType(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
    Data out(ContSrv_tollan::OpenMode_Write, 0);
    // The count is written on its own ahead of the records and is not derived from them, so the
    // caller must announce exactly as many as it goes on to serialise.
    ASSERT_EQ(ContentConverter::writeRecordCount(out, 2), ContSrv_tollan::ContSrvResult_Success);

    auto record = normalElementRecord();
    // Both elements pass through the one node. It is initialised, filled and serialised before the
    // next element reuses it, and without the reset an element could inherit values from the one
    // before.
    element().initialize(true);
    converter->setModelNormalVoiceElement(element(), 0, record.data());
    converter->serializeDataFromNodeWithSize(element(), out);
    record[0] = 0;
    record[1] = 3;                  // user bank: wave 10 + 1
    // 0 - 5 wraps to 251 in a byte, which is above the parameter's range and is therefore lowered
    // to its maximum.
    record[28] = 0;                 // key on delay 251, lowered to 21
    element().initialize(true);
    converter->setModelNormalVoiceElement(element(), 1, record.data());
    converter->serializeDataFromNodeWithSize(element(), out);

    // Element node image: 136 8-bit values, then the 16-bit wave number padded to 4.
    constexpr UINT32 imageSize = 140;
    std::vector<UINT8> const bytes = converterBytesOf(out);
    // 4 bytes of count and two records of 4 + 140 bytes, 292 in all.
    ASSERT_EQ(bytes.size(), 4 + 2 * (4 + imageSize));
    EXPECT_EQ(std::vector<UINT8>(bytes.begin(), bytes.begin() + 4), converterBe32(2));
    struct Expect {
        UINT32 index;
        UINT8 first, second;
    } const values[] = {
        {0, 1, 0},     // "Element Switch"
        {2, 0, 1},     // "Element Group Number": the element's number
        {10, 0, 0},    // "XA Control" fixed
        {11, 20, 20},  {12, 100, 100},
        {22, 0, 0},    {23, 1, 1}, {27, 1, 1}, // controller sets from byte 25
        {28, 1, 1},    {29, 0, 0}, {30, 1, 1}, // LFO sets from byte 27
        {31, 11, 21},  // "Key On Delay Tempo"
        {40, 127, 127}, // "AEG Sustain Time" fixed
        {50, 30, 30},  {53, 60, 60}, // level break points
        {54, 130, 130}, // level scaling offset pair
        {59, 66, 66},  {84, 160, 160}, {108, 40, 40}, {111, 70, 70},
        {121, 64, 64}, // EQ low gain 0 becomes 64
        {123, 70, 70}, {135, 9, 9},
    };
    for (UINT32 r = 0; r < 2; ++r) {
        // The records start at 4 and 148, each with its size field, so the image itself begins
        // four bytes later.
        UINT32 const at = 4 + r * (4 + imageSize);
        EXPECT_EQ(std::vector<UINT8>(bytes.begin() + at, bytes.begin() + at + 4), converterBe32(imageSize)) << r;
        UINT8 const* image = bytes.data() + at + 4;
        for (auto const& v : values) EXPECT_EQ(image[v.index], r == 0 ? v.first : v.second) << r << " " << v.index;
        UINT16 waveNumber = 0;
        // Copying the two bytes avoids reading a UINT16 through a pointer that may not be aligned
        // for it.
        std::memcpy(&waveNumber, image + 136, 2); // a memory image holds the machine's order
        EXPECT_EQ(waveNumber, r == 0 ? 39 : 11) << r;
        // The two bytes that fill the image up from 138 to 140 must be zero, so that the same
        // element always gives the same record.
        EXPECT_EQ(image[138], 0);
        EXPECT_EQ(image[139], 0);
    }
}

TEST(ConverterRecords, CountIntoAReadOnlyBufferFails) {
    Data readOnly(ContSrv_tollan::OpenMode_Read, 8);
    EXPECT_EQ(ContentConverter::writeRecordCount(readOnly, 8), ContSrv_tollan::ContSrvResult_WriteRefused);
    Data out(ContSrv_tollan::OpenMode_Write, 0);
    // Four different bytes, so any mix-up in the byte order changes the result.
    EXPECT_EQ(ContentConverter::writeRecordCount(out, 0x01020304), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(converterBytesOf(out), converterBe32(0x01020304));
}

TEST_F(Converter, RecordIntoAReadOnlyBufferWritesNothing) {
    Data readOnly(ContSrv_tollan::OpenMode_Read, 0);
    converter->serializeDataFromNodeWithSize(converter->multiModel().masterEq, readOnly);
    // The size stays 0, so not even the size field is written ahead of the refused image.
    EXPECT_EQ(readOnly.getSize(), 0u);
}

// ---------------------------------------------------------------- elements

TEST_F(Converter, ElementWaveFromPresetOrUserBank) {
    setVoiceType(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
    auto record = normalElementRecord();
    record[1] = 0;
    record[3] = 0, record[4] = 10;
    converter->setModelNormalVoiceElement(element(), 0, record.data());
    EXPECT_EQ(wave(), 39);
    EXPECT_EQ(param8(1), 0);

    // The same pair 0, 10 now counts as a user wave and gives 10 + 1 instead of the table's 39.
    record[1] = 2;
    converter->setModelNormalVoiceElement(element(), 0, record.data());
    EXPECT_EQ(wave(), 11);
    // "Wave Select" 1, within the range the model gives it.
    EXPECT_EQ(param8(1), clamped(1, 1));
}

TEST_F(Converter, DrumKeyOfTheUserBankTakesWaveOne) {
    setVoiceType(CMA_tollan::VoiceParameterModel::VoiceType_Drum);
    std::array<UINT8, ContentConverter::DrumKeyRecordSize> key{};
    key[0] = 1;
    key[1] = 1;
    // The pair would give 3 * 128 + 100 + 1 = 485, as it does for bank 2 below. A drum key of bank
    // 1 gets wave 1 instead, unlike getVoiceElementWaveNumber, which treats banks 1 and 2 alike.
    key[6] = 3, key[7] = 100; // ignored for bank 1
    converter->setModelDrumVoiceElement(element(), 40, key.data());
    EXPECT_EQ(wave(), 1);

    key[1] = 2;
    converter->setModelDrumVoiceElement(element(), 40, key.data());
    EXPECT_EQ(wave(), 3 * 128 + 100 + 1);
    key[1] = 0;
    // Back in the preset bank, 4 goes through the same table as a normal element's wave and
    // becomes 32.
    key[6] = 0, key[7] = 4;
    converter->setModelDrumVoiceElement(element(), 40, key.data());
    EXPECT_EQ(wave(), 32);
}

TEST_F(Converter, DrumKeyWritesItsRows) {
    setVoiceType(CMA_tollan::VoiceParameterModel::VoiceType_Drum);
    element().initialize(true);
    std::array<UINT8, ContentConverter::DrumKeyRecordSize> key{};
    // Every byte holds its own offset, so the source column of the rows below is both the expected
    // value and the place it is read from. The bytes set one by one afterwards are the exceptions.
    for (UINT32 i = 0; i < key.size(); ++i) key[i] = static_cast<UINT8>(i);
    key[46] = 0;  // EQ low gain 0 -> 64
    key[49] = 70; // EQ high gain
    key[18] = 0;  // output select: the list of outputs starts at 0
    key[35] = 1, key[36] = 2; // LPF cutoff pair: 130
    converter->setModelDrumVoiceElement(element(), 0, key.data());

    struct Expect {
        UINT32 index;
        int source;
    } const rows[] = {{0, 0},   {3, 3},   {4, 4},   {5, 5},   {6, 11},  {7, 12},  {8, 13},
                      {18, 14}, {19, 15}, {20, 17}, {21, 0}, {33, 19}, {34, 20}, {37, 22},
                      {38, 23}, {39, 24}, {44, 28}, {59, 31}, {60, 32}, {61, 33}, {84, 130},
                      {85, 37}, {86, 38}, {118, 42}, {119, 43}, {121, 64}, {123, 70}};
    // Offsets used as values may lie outside a parameter's range, so the expectation is limited
    // the way the model limits a write. A row can therefore match at a limit.
    for (auto const& r : rows) EXPECT_EQ(param8(r.index), clamped(r.index, r.source)) << r.index;
}

TEST_F(Converter, ControllerAndLfoSetSwitchesFromBits) {
    setVoiceType(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
    auto record = normalElementRecord();
    // 0x2A switches on sets 2, 4 and 6 at indexes 23, 25 and 27. 0x06 switches on LFO sets 2 and 3
    // at indexes 29 and 30, another pattern than the one in the common record.
    record[25] = 0x2A;
    record[27] = 0x06;
    converter->setModelNormalVoiceElement(element(), 0, record.data());
    std::array<UINT8, 6> const sets = {0, 1, 0, 1, 0, 1};
    for (UINT32 s = 0; s < 6; ++s) EXPECT_EQ(param8(22 + s), sets[s]) << "set " << s + 1;
    EXPECT_EQ(param8(28), 0);
    EXPECT_EQ(param8(29), 1);
    EXPECT_EQ(param8(30), 1);
}

TEST_F(Converter, KeyOnDelayTempoIsTheByteMinusFive) {
    setVoiceType(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
    struct Case {
        UINT8 source, expected;
    } const cases[] = {{16, 11}, {7, 5}, {0, 21}, {4, 21}, {26, 21}, {5, 5}};
    auto record = normalElementRecord();
    // The parameter runs from 5 to 21. 7 - 5 = 2 is raised to 5, while 4 - 5 wraps to 255 and is
    // lowered to 21, so source bytes below 5 end at the maximum and not at the minimum.
    for (auto const& c : cases) {
        record[28] = c.source;
        converter->setModelNormalVoiceElement(element(), 0, record.data());
        EXPECT_EQ(param8(31), c.expected) << +c.source;
    }
}

TEST_F(Converter, BreakPointsGoInAsTheyAre) {
    setVoiceType(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
    element().initialize(true);
    auto record = normalElementRecord();
    // Falling values break the order the model normally enforces between break points. They must
    // arrive unchanged, which works only if the correction is off while the four are written.
    UINT8 const descending[4] = {90, 70, 50, 30};
    std::memcpy(&record[45], descending, 4);
    std::memcpy(&record[124], descending, 4);
    converter->setModelNormalVoiceElement(element(), 0, record.data());
    for (UINT32 i = 0; i < 4; ++i) {
        EXPECT_EQ(param8(50 + i), descending[i]) << i;
        EXPECT_EQ(param8(108 + i), descending[i]) << i;
    }
    // The correction is on again afterwards: a write that breaks the order is corrected.
    element().param8.set(100, 51, false);
    // 100 sits between 90 and 50 and does not fit the order. The test only asks that it is not
    // stored as given and leaves open which value replaces it.
    EXPECT_NE(param8(51), 100);
}

// levels holds the five envelope levels from L0 to L4. The three input times differ, so the
// expected values show which of them was set to 0.
struct FegCase {
    char const* name;
    std::array<UINT8, 5> levels;
    UINT8 hold;
    std::array<UINT8, 3> expected; // from times 11, 22, 33
};

TEST(ConverterFilterEnvelope, TimesFollowTheLevels) {
    FegCase const cases[] = {
        {"all levels equal", {40, 40, 40, 40, 40}, 0, {11, 22, 33}},
        {"hold time set", {7, 7, 7, 7, 9}, 3, {11, 22, 33}},
        {"flat start, rise, flat", {0, 0, 50, 50, 0}, 0, {0, 22, 33}},
        {"flat to the third level", {7, 7, 7, 7, 9}, 0, {0, 0, 0}},
        {"rise then flat", {10, 20, 20, 20, 5}, 0, {11, 22, 33}},
        {"fall to zero and stay", {10, 20, 0, 0, 5}, 0, {11, 22, 0}},
        {"fall to zero at once", {10, 0, 0, 0, 5}, 0, {11, 0, 33}},
        {"flat start, flat middle at other level", {5, 5, 9, 9, 1}, 0, {0, 22, 33}},
    };
    // L0 = L1 with a later change sets the attack to 0, and if L2 and L3 are equal to them too,
    // all three times become 0. A hold time other than 0 or five equal levels keep the times. A
    // flat stretch after a move drops a time only at level 0: 20, 20, 20 keeps 22 and 33, while
    // 20, 0, 0 loses the second decay.
    for (auto const& c : cases) {
        UINT8 levels[5];
        std::copy(c.levels.begin(), c.levels.end(), levels);
        auto const t = ContentConverter::filterEnvelopeTimes(levels, c.hold, 11, 22, 33);
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // commas of the template and the braces.
        EXPECT_EQ((std::array<UINT8, 3>{t.attack, t.decay1, t.decay2}), c.expected) << c.name;
    }
}

TEST_F(Converter, FilterEnvelopeRuleThroughTheElement) {
    setVoiceType(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
    auto record = normalElementRecord();
    // Byte 103 is the hold time. It has to be 0 here, because any other value would keep the three
    // times as they are.
    record[103] = 0;
    record[104] = 11, record[105] = 22, record[106] = 33;
    UINT8 const levels[5] = {0, 0, 50, 50, 0};
    // The levels are five pairs in bytes 108 to 117. With values below 128 the first byte of each
    // pair is 0.
    for (UINT32 i = 0; i < 5; ++i) record[108 + 2 * i] = 0, record[109 + 2 * i] = levels[i];
    converter->setModelNormalVoiceElement(element(), 0, record.data());
    EXPECT_EQ(param8(92), 0);
    EXPECT_EQ(param8(93), 22);
    EXPECT_EQ(param8(94), 33);
    for (UINT32 i = 0; i < 5; ++i) EXPECT_EQ(param8(96 + i), clamped(96 + i, levels[i])) << i;

    // A level's top bit travels in the pair's first byte.
    record[108] = 1, record[109] = 0; // 128
    // L1 is set to 128 like L0, so the two stay equal and the attack must remain 0. Reading only
    // the second byte would give level 0 instead of 128.
    record[110] = 1, record[111] = 0;
    converter->setModelNormalVoiceElement(element(), 0, record.data());
    EXPECT_EQ(param8(96), clamped(96, 128));
    EXPECT_EQ(param8(92), 0); // still L0 = L1
}

TEST_F(Converter, NullRecordWritesNothing) {
    setVoiceType(CMA_tollan::VoiceParameterModel::VoiceType_Normal);
    UINT16 const before = wave();
    // A null record is a valid call for both kinds of element and must leave the wave number
    // alone, so callers need no check of their own.
    converter->setModelNormalVoiceElement(element(), 0, nullptr);
    converter->setModelDrumVoiceElement(element(), 0, nullptr);
    EXPECT_EQ(wave(), before);
}

} // namespace
