/*
 * Checks how an effect's type and its sixteen parameters are rewritten. A table lookup turns the
 * old MSB and LSB into a new pair and a method number; convertType writes the pair, and
 * convertParameters applies the method to a 32-byte block, drawing on the old values and a list of
 * templates. The parameter functions work on a block and list installed per thread by
 * setup_EffectParamConvtollan, and a conversion must leave nothing installed. In the conversion
 * calls 1 means success.
 */
#include "appservices/converter/EffectConverter.h"
#include "appservices/converter/EffectParamConv.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <latch>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using ContSrv_tollan::EffectConverter;

namespace {

using Block = std::array<UINT8, 32>;
using EffectValues = std::array<int, 16>;

// The plain pair form (b0 * 128 + b1), valid for values below 16384.
Block effectPairsOf(EffectValues const& values) {
    Block block{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Splits each value into a high and a low part of seven bits: 2001 becomes 15 and 81,
        // since 15 * 128 + 81 = 2001.
        block[2 * i] = static_cast<UINT8>(values[i] / 128);
        block[2 * i + 1] = static_cast<UINT8>(values[i] % 128);
    }
    return block;
}

EffectValues valuesOf(Block const& block) {
    EffectValues values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Computed in int, so a first byte of 0x80 or more still adds up: 0x81 0x05 gives 129 *
        // 128 + 5 = 16517.
        values[i] = block[2 * i] * 128 + block[2 * i + 1];
    }
    return values;
}

// Every test starts and ends with nothing installed.
class EffectParamTest : public ::testing::Test {
protected:
    // Clears the installation of the thread running the test; other threads have their own.
    void SetUp() override { setup_EffectParamConvtollan(nullptr, nullptr); }
    void TearDown() override { setup_EffectParamConvtollan(nullptr, nullptr); }
};

// ---------------------------------------------------------------- type table

struct TypeCase {
    int sourceMsb, sourceLsb;
    int newMsb, newLsb, method;
};

TEST(EffectConverterType, LooksUpRowsOfTheTable) {
    // Some rows share a new type and differ only in the method: 8/113 and 8/114 both become 6/32,
    // with methods 1 and 0, so the method must be checked along with the pair.
    TypeCase const cases[] = {
        {9, 48, 7, 32, 7},   {1, 0, 1, 2, 0},     {1, 56, 1, 32, 1},  {2, 32, 0, 0, 0},
        {5, 9, 3, 0, 2},     {8, 113, 6, 32, 1},  {8, 114, 6, 32, 0}, {9, 64, 7, 48, 8},
        {10, 65, 7, 48, 9},  {11, 1, 13, 64, 3},  {12, 64, 10, 16, 1}, {12, 48, 10, 16, 0},
        {15, 0, 13, 0, 4},   {15, 1, 13, 0, 5},   {15, 120, 12, 32, 0}, {9, 0, 7, 32, 6},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceMsb) + "/" + std::to_string(c.sourceLsb));
        EffectConverter::ConvertionInfomation info;
        ASSERT_EQ(EffectConverter::getConvertionInfomation(info, static_cast<UINT8>(c.sourceMsb),
                                                           static_cast<UINT8>(c.sourceLsb)),
                  1u);
        EXPECT_EQ(info.msb, c.newMsb);
        EXPECT_EQ(info.lsb, c.newLsb);
        EXPECT_EQ(info.method, c.method);
    }
}

TEST(EffectConverterType, UnknownTypeAnswers15AndLeavesOutUntouched) {
    struct Key {
        UINT8 msb, lsb;
    };
    // 15/121 lies just past 15/120, which the table does hold.
    for (Key key : {Key{1, 3}, Key{0, 0}, Key{16, 0}, Key{15, 121}, Key{255, 255}}) {
        // Recognisable starting values make a write on the failing path visible.
        EffectConverter::ConvertionInfomation info{0x55, 0x66, 0x7777};
        EXPECT_EQ(EffectConverter::getConvertionInfomation(info, key.msb, key.lsb), 15u);
        EXPECT_EQ(info.msb, 0x55);
        EXPECT_EQ(info.lsb, 0x66);
        EXPECT_EQ(info.method, 0x7777);
    }
}

TEST(EffectConverterType, FirstEqualRowWins) {
    // The second and third rows share the key 2/5 but differ in all results, so the outcome tells
    // which one was chosen.
    constexpr ConvEffTypeRow_tollan rows[] = {
        {1, 1, 9, 9, 0},
        {2, 5, 3, 4, 1},
        {2, 5, 7, 8, 2},
    };
    ConvEffTypeRow_tollan const* row = findConvEffTypeRow_tollan(rows, 2, 5);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->newMsb, 3);
    EXPECT_EQ(row->newLsb, 4);
    EXPECT_EQ(row->method, 1);
    // The same numbers swapped find nothing: MSB and LSB are matched each in its own column.
    EXPECT_EQ(findConvEffTypeRow_tollan(rows, 5, 2), nullptr);
}

TEST(EffectConverterType, ConvertTypeWritesMsbAndLsb) {
    UINT8 bytes[2] = {9, 48};
    EffectConverter::ConvertionInfomation info;
    ASSERT_EQ(EffectConverter::getConvertionInfomation(info, bytes[0], bytes[1]), 1u);
    EXPECT_EQ(EffectConverter::convertType(&bytes[0], &bytes[1], info), 1u);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[1], 32);

    UINT8 lsb = 0x11;
    // With one pointer null the call must refuse before writing through the other, so the LSB
    // keeps its value.
    EXPECT_NE(EffectConverter::convertType(nullptr, &lsb, info), 1u);
    EXPECT_EQ(lsb, 0x11);
}

// ------------------------------------------------------------ value converters

TEST(EffectParamConverters, Frequency) {
    struct Case {
        SINT16 in, out;
    };
    // Inputs 0 to 60 are the ones converted: 60 still gives 124, while 61, -1 and 32767 give 0.
    for (Case c : {Case{0, 4}, Case{1, 6}, Case{34, 72}, Case{60, 124}, Case{61, 0}, Case{55, 114},
                   Case{36, 75}, Case{-1, 0}, Case{32767, 0}}) {
        EXPECT_EQ(ConvertParam_EQ_Freq_tollan(c.in), c.out) << "Freq(" << c.in << ")";
    }
}

// The expected values follow in * 10 - 460: 64 gives 180 and 0 gives -460. For 4000 the sum is
// 39540, more than a SINT16 holds, so the result stops at 32767.
TEST(EffectParamConverters, Gain) {
    struct Case {
        SINT16 in, out;
    };
    // Results beyond 16 bits clamp instead of wrapping.
    for (Case c : {Case{64, 180}, Case{52, 60}, Case{76, 300}, Case{0, -460}, Case{4000, 32767},
                   Case{-32768, -32768}}) {
        EXPECT_EQ(ConvertParam_EQ_Gain_tollan(c.in), c.out) << "Gain(" << c.in << ")";
    }
}

// Inputs count in tenths and the result is the position of the nearest entry in a list of Q
// values. Inputs below the first entry give position 0, and 200 gives 60.
TEST(EffectParamConverters, Q) {
    struct Case {
        SINT16 in, out;
    };
    // 49: 4.90 lies exactly between 4.76 and 5.04; the first of equally near wins.
    for (Case c : {Case{5, 0}, Case{10, 12}, Case{12, 15}, Case{200, 60}, Case{49, 39}, Case{0, 0},
                   Case{-5, 0}}) {
        EXPECT_EQ(ConvertParam_EQ_Q_tollan(c.in), c.out) << "Q(" << c.in << ")";
    }
}

// The percent conversion is reached through method 8, which puts the converted old parameter 6
// into parameter 1. Results are rounded to the nearest whole number: 12 * 100 / 127 is 9.45 and
// gives 9, while 1 gives 0.79 and so 1.
TEST_F(EffectParamTest, PercentThroughDelayMethod) {
    struct Case {
        int in, out;
    };
    for (Case c : {Case{127, 100}, Case{64, 50}, Case{0, 0}, Case{1, 1}, Case{12, 9}}) {
        EffectValues values{};
        values[5] = c.in; // parameter 6
        Block block = effectPairsOf(values);
        // The empty template list leaves the parameters that method 8 would fill from templates as
        // they are; the call still succeeds.
        ASSERT_EQ(EffectConverter::convertParameters(block.data(), {}, 8), 1u);
        EXPECT_EQ(valuesOf(block)[0], c.out) << "Pct(" << c.in << ")";
    }
}

// -------------------------------------------------------------- value encoding

TEST_F(EffectParamTest, PairEncodingRoundTrips) {
    struct Case {
        UINT8 b0, b1;
        int value;
    };
    // The value is b0 * 128 + b1, with b0 using all eight bits: 0xC9 0x33 is 201 * 128 + 51 =
    // 25779. The last row is the largest SINT16.
    Case const cases[] = {
        {0x00, 0x00, 0},     {0x01, 0x48, 200},   {0x7F, 0x7F, 16383}, {0x80, 0x00, 16384},
        {0x81, 0x05, 16517}, {0xC9, 0x33, 25779}, {0xFE, 0x00, 32512}, {0xFF, 0x7F, 32767},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.value);
        Block block{};
        block[6] = c.b0; // parameter 4
        block[7] = c.b1;
        // Indices count from 0 here, so 3 is the fourth parameter, in bytes 6 and 7.
        EXPECT_EQ(getPrmValuetollan(block.data(), 3), c.value);

        Block written{};
        setPrmValuetollan(written.data(), 3, static_cast<SINT16>(c.value));
        EXPECT_EQ(written[6], c.b0);
        EXPECT_EQ(written[7], c.b1);
        // The bytes on both sides of the pair must stay zero, which shows that only two bytes are
        // written.
        EXPECT_EQ(written[5], 0);
        EXPECT_EQ(written[8], 0);
    }
}

TEST_F(EffectParamTest, GetAndSetWorkOnTheInstalledBlock) {
    Block block{};
    block[0] = 0x7F;
    block[1] = 0x7F;
    std::vector<unsigned short> const templates(16, 0);
    // The pointers are used by the calls that follow, so block and templates must stay alive while
    // they are installed.
    setup_EffectParamConvtollan(block.data(), &templates);

    // Parameter numbers count from 1 in these functions, unlike the indices of getPrmValuetollan;
    // number 16 is therefore bytes 30 and 31.
    EXPECT_EQ(GetEffectParamValue_tollan(0, 0, 1), 16383);
    SetEffectParamValue_tollan(0, 0, 16, 200);
    EXPECT_EQ(block[30], 0x01);
    EXPECT_EQ(block[31], 0x48);
    SetEffectParamValue_tollan(0, 0, 2, 16383);
    EXPECT_EQ(block[2], 0x7F);
    EXPECT_EQ(block[3], 0x7F);

    Block const before = block;
    // Numbers 0 and 17 are just outside 1 to 16: a read gives 0, and a write or template copy
    // changes nothing.
    EXPECT_EQ(GetEffectParamValue_tollan(0, 0, 0), 0);
    EXPECT_EQ(GetEffectParamValue_tollan(0, 0, 17), 0);
    SetEffectParamValue_tollan(0, 0, 0, 5);
    SetEffectParamValue_tollan(0, 0, 17, 5);
    CopyEffectParamTemplateNo1_tollan(0, 0, 17);
    EXPECT_EQ(block, before);
}

TEST_F(EffectParamTest, IndexHelpersRefuseOutOfRange) {
    Block block{};
    block.fill(0x11);
    Block const before = block;
    // Valid indices are 0 to 15, so -1 and 16 would address bytes before and behind the block.
    setPrmValuetollan(block.data(), -1, 5);
    setPrmValuetollan(block.data(), 16, 5);
    EXPECT_EQ(block, before);
    EXPECT_EQ(getPrmValuetollan(block.data(), 16), 0);
    EXPECT_EQ(getPrmValuetollan(block.data(), -1), 0);
}

TEST_F(EffectParamTest, NothingInstalledAfterConversion) {
    Block block = effectPairsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    std::vector<unsigned short> const templates(16, 99);
    ASSERT_EQ(EffectConverter::convertParameters(block.data(), templates, 2), 1u);

    Block const after = block;
    // The conversion ran on this thread, so a block it left installed would be read and changed by
    // these three calls.
    EXPECT_EQ(GetEffectParamValue_tollan(0, 0, 1), 0);
    SetEffectParamValue_tollan(0, 0, 1, 1234);
    CopyEffectParamTemplateNo1_tollan(0, 0, 2);
    EXPECT_EQ(block, after);
}

TEST_F(EffectParamTest, NullBlockIsRefused) {
    EXPECT_NE(EffectConverter::convertParameters(nullptr, std::vector<unsigned short>(16, 1), 1), 1u);
}

// ------------------------------------------------------------------- methods

EffectValues const kSource = {50, 55, 58, 47, 70, 1, 60, 200, 300, 400, 500, 600, 700, 800, 900, 1000};
// Parameter n has template 2000 + n, while the source values stop at 1000, so a number above 2000
// in an expected row shows which template it came from.
std::vector<unsigned short> const kTemplates = {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008,
                                                2009, 2010, 2011, 2012, 2013, 2014, 2015, 2016};

struct MethodCase {
    UINT16 method;
    EffectValues expected;
};

// The test framework finds this overload by argument type and prints it instead of the raw bytes
// of the struct.
void PrintTo(MethodCase const& c, std::ostream* os) {
    *os << "method " << c.method;
}

// Derived by hand from the method descriptions with the source values above
// (Freq(1)=6, Freq(50)=104, Freq(55)=114, Freq(58)=120, Freq(60)=124;
// Gain(47)=10, Gain(50)=40, Gain(55)=90, Gain(58)=120, Gain(70)=240;
// Q(47)=39 (4.76); Pct(1)=1, Pct(47)=37).
MethodCase const kMethodCases[] = {
    {0, {50, 55, 58, 47, 70, 1, 60, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
    {1, {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013, 2014, 2015, 2016}},
    {2, {50, 2002, 55, 58, 47, 1, 60, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
    {3, {50, 58, 55, 70, 2005, 47, 2007, 2008, 300, 400, 500, 600, 700, 800, 900, 1000}},
    {4, {6, 40, 2003, 2004, 2005, 39, 114, 120, 2009, 2010, 2011, 124, 240, 2014, 900, 1000}},
    {5, {104, 90, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 120, 10, 2014, 900, 1000}},
    {6, {50, 55, 58, 47, 70, 1, 60, 200, 300, 400, 500, 2012, 2013, 2014, 0, 1000}},
    {7, {50, 2002, 2003, 58, 47, 1, 2007, 2008, 2009, 400, 500, 2012, 2013, 2014, 0, 1000}},
    {8, {1, 2002, 2003, 2004, 2005, 50, 55, 58, 47, 400, 2011, 2012, 2013, 800, 900, 1000}},
    {9, {37, 2002, 2003, 2004, 2005, 50, 50, 50, 55, 400, 2011, 2012, 700, 800, 900, 1000}},
    {10, {50, 55, 58, 47, 70, 1, 60, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
    {0xFFFF, {50, 55, 58, 47, 70, 1, 60, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
};

class EffectMethodTest : public ::testing::TestWithParam<MethodCase> {
protected:
    void TearDown() override { setup_EffectParamConvtollan(nullptr, nullptr); }
};

TEST_P(EffectMethodTest, RewritesParametersAsTheMethodSays) {
    // In method 4, parameter 1 becomes Freq(1) = 6 from old parameter 6, and parameter 2 becomes
    // Gain(50) = 40 from old parameter 1. Parameters are both sources and targets, so each old
    // value has to be read before its place is overwritten. Methods 0, 10 and 0xFFFF change
    // nothing and still succeed.
    MethodCase const& c = GetParam();
    Block block = effectPairsOf(kSource);
    ASSERT_EQ(EffectConverter::convertParameters(block.data(), kTemplates, c.method), 1u);
    // Comparing the blocks and not the decoded values also checks how each pair is encoded.
    EXPECT_EQ(block, effectPairsOf(c.expected));
}

// Test names must be unique and made of letters, digits or underscores, so the method number
// serves as suffix; 0xFFFF becomes Method65535.
INSTANTIATE_TEST_SUITE_P(Methods, EffectMethodTest, ::testing::ValuesIn(kMethodCases),
                         [](auto const& info) { return "Method" + std::to_string(info.param.method); });

TEST_F(EffectParamTest, Method9SpreadsParameter1OverSixSevenEight) {
    // Parameters 6, 7 and 8 start with different values, so each one has to be overwritten to
    // reach 77. In the table above they all become 50, the old parameter 1.
    EffectValues values{};
    values[0] = 77;
    values[5] = 1;
    values[6] = 2;
    values[7] = 3;
    Block block = effectPairsOf(values);
    ASSERT_EQ(EffectConverter::convertParameters(block.data(), kTemplates, 9), 1u);
    EffectValues const out = valuesOf(block);
    EXPECT_EQ(out[5], 77);
    EXPECT_EQ(out[6], 77);
    EXPECT_EQ(out[7], 77);
}

TEST_F(EffectParamTest, Method6WritesKeptValuesBackInCanonicalForm) {
    Block block{};
    // Two byte pairs can mean the same value: 0x00 0x80 and 0x01 0x00 both read as 128. Writing
    // always produces the second form, so a parameter that is read and stored again changes its
    // bytes but not its value.
    block[0] = 0x00; // parameter 1: b1 above 127 reads 128
    block[1] = 0x80;
    block[10] = 0x00; // parameter 6 is not rewritten by this method
    block[11] = 0x80;
    ASSERT_EQ(EffectConverter::convertParameters(block.data(), kTemplates, 6), 1u);
    EXPECT_EQ(block[0], 0x01);
    EXPECT_EQ(block[1], 0x00);
    EXPECT_EQ(block[10], 0x00);
    EXPECT_EQ(block[11], 0x80);
}

TEST_F(EffectParamTest, ShortTemplateListLeavesMissingParametersUnchanged) {
    EffectValues const source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

    // Exactly sized, so a read past the end is caught by the address sanitizer.
    std::vector<unsigned short> five = {101, 102, 103, 104, 105};
    five.shrink_to_fit();
    Block block = effectPairsOf(source);
    // Templates 1 to 5 replace the first five parameters; the other eleven have no template and
    // keep their source values.
    ASSERT_EQ(EffectConverter::convertParameters(block.data(), five, 1), 1u);
    EXPECT_EQ(valuesOf(block), (EffectValues{101, 102, 103, 104, 105, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));

    // Conversion works in place, so the block is rebuilt before each call.
    block = effectPairsOf(source);
    ASSERT_EQ(EffectConverter::convertParameters(block.data(), five, 4), 1u);
    EffectValues const band3 = valuesOf(block);
    // Template 3 exists and is used, while the same method leaves parameters 9 and 14 alone
    // because the list ends at 5.
    EXPECT_EQ(band3[2], 103);
    EXPECT_EQ(band3[8], 9);   // template 9 missing
    EXPECT_EQ(band3[13], 14); // template 14 missing

    // With no templates at all every method must stay inside the list (sanitizer).
    std::vector<unsigned short> const none;
    // The range runs to 10, one past the last method that changes anything, to include a number
    // without effect.
    for (UINT16 method = 0; method <= 10; ++method) {
        SCOPED_TRACE(method);
        block = effectPairsOf(source);
        ASSERT_EQ(EffectConverter::convertParameters(block.data(), none, method), 1u);
        if (method == 1) {
            EXPECT_EQ(valuesOf(block), source);
        }
        if (method == 2) {
            // Method 2 moves old parameters 2, 3 and 4 to 3, 4 and 5 and would fill 2 from its
            // template. Without one, 2 keeps its value and so appears twice.
            EXPECT_EQ(valuesOf(block), (EffectValues{1, 2, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
        }
    }
}

TEST_F(EffectParamTest, LongerTemplateListUsesTheFirstSixteen) {
    std::vector<unsigned short> templates(20);
    for (std::size_t i = 0; i < templates.size(); ++i) {
        templates[i] = static_cast<unsigned short>(500 + i);
    }
    // The 32-byte block sits in the middle with four guard bytes on each side, at 0 to 3 and 36 to
    // 39.
    std::array<UINT8, 40> guarded{};
    guarded.fill(0xEE);
    ASSERT_EQ(EffectConverter::convertParameters(guarded.data() + 4, templates, 1), 1u);
    Block converted{};
    std::copy(guarded.begin() + 4, guarded.begin() + 36, converted.begin());
    // The sixteenth template is 500 + 15; the four behind it must not be used.
    EXPECT_EQ(valuesOf(converted)[15], 515);
    EXPECT_EQ(guarded[3], 0xEE);
    // This is the first byte behind the block, where a seventeenth parameter would start.
    EXPECT_EQ(guarded[36], 0xEE);
}

// ------------------------------------------------------------------ threads

TEST_F(EffectParamTest, InstalledBlockBelongsToTheInstallingThread) {
    Block mine = effectPairsOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    std::vector<unsigned short> const templates(16, 77);
    setup_EffectParamConvtollan(mine.data(), &templates);
    Block const before = mine;

    // Starts at -1 so that the 0 expected later can only come from the read on the other thread.
    SINT16 seenElsewhere = -1;
    std::thread other([&] {
        // Nothing is installed on this thread: reads give 0, writes go nowhere.
        seenElsewhere = GetEffectParamValue_tollan(0, 0, 1);
        SetEffectParamValue_tollan(0, 0, 2, 1234);
        CopyEffectParamTemplateNo1_tollan(0, 0, 3);
    });
    // Joining makes the other thread's write to seenElsewhere visible here, so a plain variable is
    // enough.
    other.join();
    EXPECT_EQ(seenElsewhere, 0);
    EXPECT_EQ(mine, before);
    // The other thread's calls must not have disturbed this thread's installation.
    EXPECT_EQ(GetEffectParamValue_tollan(0, 0, 1), 1);
}

TEST(EffectConverterThreads, ConcurrentConversionsKeepTheirOwnBlocks) {
    struct Job {
        EffectValues source;
        std::vector<unsigned short> templates;
        UINT16 method;
        Block expected{};
    };
    std::vector<unsigned short> otherTemplates(16);
    for (std::size_t i = 0; i < otherTemplates.size(); ++i) {
        otherTemplates[i] = static_cast<unsigned short>(3000 + i);
    }
    // The jobs differ in source, templates and method, so a block or list taken from the other
    // thread would give a wrong result.
    std::array<Job, 2> jobs = {Job{kSource, kTemplates, 4},
                               Job{{9, 8, 7, 6, 5, 4, 3, 2, 1, 11, 22, 33, 44, 55, 66, 77}, otherTemplates, 9}};
    // The results of each conversion alone, on this thread.
    for (Job& job : jobs) {
        // Holds the source values at first and is then converted in place, becoming the reference
        // for the threaded runs.
        job.expected = effectPairsOf(job.source);
        ASSERT_EQ(EffectConverter::convertParameters(job.expected.data(), job.templates, job.method), 1u);
    }
    // Equal results would hide a mix-up between the two threads.
    ASSERT_NE(jobs[0].expected, jobs[1].expected);

    constexpr int kRounds = 3000;
    std::array<std::atomic<int>, 2> wrong{};
    // Each thread waits until the other has arrived, so that their loops overlap instead of
    // running one after the other.
    std::latch start(2);
    auto run = [&](std::size_t which) {
        Job const& job = jobs[which];
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
            Block block = effectPairsOf(job.source);
            if (EffectConverter::convertParameters(block.data(), job.templates, job.method) != 1u ||
                block != job.expected) {
                // Mismatches are only counted here and checked after both joins, so one fault does
                // not print thousands of messages.
                ++wrong[which];
            }
        }
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();
    EXPECT_EQ(wrong[0].load(), 0);
    EXPECT_EQ(wrong[1].load(), 0);
}

} // namespace
