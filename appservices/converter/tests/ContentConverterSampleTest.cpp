// Sample voices, waveform keybank headers, and the in-place name and waveform
// number edits of converted voices.
#include "appservices/converter/tests/ConverterTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace converter_test;
using ContSrv_tollan::WaveformData;
using Keybank = WaveformData::Keybank;

namespace {

// Appends the high byte first; sampleBe32 builds on it, writing the high half before the low one.
void be16(std::vector<UINT8>& v, UINT16 x) {
    v.push_back(static_cast<UINT8>(x >> 8));
    v.push_back(static_cast<UINT8>(x));
}
void sampleBe32(std::vector<UINT8>& v, UINT32 x) {
    be16(v, static_cast<UINT16>(x >> 16));
    be16(v, static_cast<UINT16>(x));
}

// Lays out a sample voice: the wave number in 16 bits, the text length in 32 bits, the text and a
// closing zero. The length includes that zero, so "a:b" is stored with length 4 and the whole
// source is 2 + 4 + 4 = 10 bytes.
std::vector<UINT8> sampleVoiceSource(UINT16 wave, std::string const& text) {
    std::vector<UINT8> v;
    be16(v, wave);
    sampleBe32(v, static_cast<UINT32>(text.size()) + 1);
    v.insert(v.end(), text.begin(), text.end());
    v.push_back(0);
    return v;
}

// ---------------------------------------------------------------- headers

void nibbles(UINT8* at, UINT32 value) {
    // Spreads a 32-bit value over eight bytes, four bits in each, highest first: 0x4000 becomes 0,
    // 0, 0, 0, 4, 0, 0, 0.
    for (UINT32 i = 0; i < 8; ++i) at[i] = static_cast<UINT8>((value >> (4 * (7 - i))) & 0xF);
}

// One 64-byte header describing a valid mono sample. Tests start from it and change single bytes,
// so a difference in the result can be traced to that byte. The letters A to E name the address
// words that the expected sums below refer to.
struct SampleHeader {
    std::array<UINT8, 64> b{};
    SampleHeader() {
        b[0] = 0;           // level
        b[1] = 60;          // centre note
        b[2] = 1, b[3] = 0; // fine tune 128
        b[4] = 7;           // loop tune
        nibbles(&b[6], 0x10);   // C
        nibbles(&b[14], 0x20);  // D
        nibbles(&b[22], 0x4000); // E
        // 1 * 128 + 0x4A = 202, binary 11001010: the top two bits are 3 and the five after them
        // are 5.
        b[30] = 1, b[31] = 0x4A; // pair 202: play mode 3, LPC 5
        b[32] = 0xA0;            // loop fraction 5
        b[33] = 36, b[35] = 96;
        b[36] = 0, b[37] = 120;
        b[38] = 64, b[39] = 64;
        nibbles(&b[40], 0x100); // A
        nibbles(&b[48], 0x80);  // B
        b[56] = 3;              // format
        b[58] = 20;             // pan
        b[59] = 0;              // mono
        b[60] = 1;              // protect
    }
};

// The count is written as given and not taken from the headers, so that a test can announce more
// or fewer headers than follow.
std::vector<UINT8> waveformSource(UINT16 count, std::vector<SampleHeader> const& headers) {
    std::vector<UINT8> v;
    be16(v, count);
    for (auto const& h : headers) v.insert(v.end(), h.b.begin(), h.b.end());
    return v;
}

// Reads a Keybank by byte offset, so the tests pin the memory layout of the struct and not just
// its named fields.
UINT8 byteAt(Keybank const& k, UINT32 at) { return reinterpret_cast<UINT8 const*>(&k)[at]; }
UINT32 wordAt(Keybank const& k, UINT32 at) {
    UINT32 v = 0;
    // Copying avoids reading through a cast pointer, which would break the aliasing rules. The
    // word comes out in the machine's own byte order.
    std::memcpy(&v, reinterpret_cast<UINT8 const*>(&k) + at, 4);
    return v;
}

class SampleConversion : public ConverterFixture {};

// ---------------------------------------------------------------- sample voice

TEST_F(SampleConversion, SampleVoiceRecordByRecord) {
    // The name is the text behind the last colon, so both number fields in front of it must
    // disappear.
    auto source = dataOf(sampleVoiceSource(5, "256:256:My Sample"));
    Data destination(ContSrv_tollan::OpenMode_Write, 64);
    ASSERT_EQ(converter->convertSampleVoice(*source, destination), ContSrv_tollan::ContSrvResult_Success);
    VoiceRecords r;
    ASSERT_TRUE(walkVoice(destination, r));
    // No bytes may be left behind the last record, so nothing is written beyond what the walk
    // knows.
    EXPECT_EQ(r.rest, 0u);
    EXPECT_EQ(r.count, 8u);
    ASSERT_EQ(r.elements.size(), 8u);
    // The nodes still hold what the conversion put into them, so their images are the reference
    // for the records around the elements.
    EXPECT_EQ(r.head[0], imageOf(voice().common));
    EXPECT_EQ(r.head[1], imageOf(voice().insertion));
    EXPECT_EQ(r.head[2], imageOf(converter->multiModel().reverb));
    EXPECT_EQ(r.head[3], imageOf(converter->multiModel().chorus));
    EXPECT_EQ(r.tail[0], imageOf(converter->multiModel().parts[0].eq));
    EXPECT_EQ(r.tail[1], imageOf(converter->arpeggioModel().common));
    EXPECT_EQ(r.tail[2], imageOf(converter->arpeggioModel().parts[0]));
    EXPECT_EQ(r.tail[3], imageOf(voice().audition));

    EXPECT_EQ(commonName(), "My Sample");
    EXPECT_EQ(common8(22), 1);
    EXPECT_EQ(common8(35), 0);
    EXPECT_EQ(common8(36), 0);
    // Starts at 9 so that the 0 expected from the reverb must have been written by get().
    UINT16 type = 9;
    converter->multiModel().reverb.param16.get(type, 2, false);
    EXPECT_EQ(type, 0);
    converter->multiModel().chorus.param16.get(type, 2, false);
    EXPECT_EQ(type, 0);

    loadElement(r.elements[0]);
    // The wave number of the source goes to the first element, the only one switched on. The other
    // seven are switched off and byte for byte alike.
    EXPECT_EQ(elementWave(), 5);
    EXPECT_EQ(element8(1), elementClamped(1, 1));
    EXPECT_EQ(element8(20), 0);
    EXPECT_EQ(element8(0), 1);
    for (UINT32 e = 1; e < 8; ++e) {
        EXPECT_EQ(r.elements[e], r.elements[1]) << e;
        loadElement(r.elements[e]);
        EXPECT_EQ(element8(0), 0) << e;
    }
    // Guards the comparisons in the loop: if the first element equalled the rest, they would not
    // show that it was set up separately.
    EXPECT_NE(r.elements[0], r.elements[1]);
}

TEST_F(SampleConversion, SampleVoiceNames) {
    // Texts and the names they give. Everything up to the last colon is dropped, so ":a:b" gives
    // "b" and a closing colon leaves an empty name. Without a colon the whole text is used, cut to
    // 20 characters.
    struct Case {
        std::string text;
        std::string name;
    } const cases[] = {
        {"256:256:Waveform 12", "Waveform 12"},
        {"NoColonAtAllButVeryLongName", "NoColonAtAllButVeryL"},
        {"ends with colon:", ""},
        {":a:b", "b"},
    };
    for (auto const& c : cases) {
        auto source = dataOf(sampleVoiceSource(1, c.text));
        Data destination(ContSrv_tollan::OpenMode_Write, 64);
        ASSERT_EQ(converter->convertSampleVoice(*source, destination), ContSrv_tollan::ContSrvResult_Success);
        EXPECT_EQ(commonName(), c.name) << c.text;
    }
}

TEST_F(SampleConversion, SampleVoiceTextWithoutZeroStaysInTheData) {
    auto bytes = sampleVoiceSource(3, "x:Tail");
    // Removes the closing zero but leaves the stored length at 7, while only the 6 bytes of
    // "x:Tail" remain. The name has to end where the data ends, not where the length or a zero
    // would put it.
    bytes.pop_back();
    auto source = dataOf(bytes);
    Data destination(ContSrv_tollan::OpenMode_Write, 64);
    ASSERT_EQ(converter->convertSampleVoice(*source, destination), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(commonName(), "Tail");
}

TEST_F(SampleConversion, TruncatedSampleVoiceIsRefusedWithNothingWritten) {
    // Cuts within the fixed fields: nothing, half a wave number, no length at all, and a length
    // lacking its last byte (the two fields take 6 bytes).
    for (UINT32 size : {0u, 1u, 2u, 5u}) {
        auto bytes = sampleVoiceSource(5, "a:b");
        bytes.resize(size);
        auto source = dataOf(bytes);
        Data destination(ContSrv_tollan::OpenMode_Write, 64);
        EXPECT_EQ(converter->convertSampleVoice(*source, destination), ContSrv_tollan::ContSrvResult_ShortRead)
            << size;
        EXPECT_EQ(destination.getSize(), 0u) << size;
        // Besides leaving the destination empty, the refusal must leave the payload offset of the
        // source at 0.
        EXPECT_EQ(source->getPayloadOffset(), 0u) << size;
    }
}

TEST_F(SampleConversion, SampleVoiceIntoReadOnlyDestination) {
    auto source = dataOf(sampleVoiceSource(5, "a:b"));
    Data destination(ContSrv_tollan::OpenMode_Read, 0);
    EXPECT_EQ(converter->convertSampleVoice(*source, destination), ContSrv_tollan::ContSrvResult_WriteRefused);
    EXPECT_EQ(destination.getSize(), 0u);
}

// ---------------------------------------------------------------- waveform

TEST(SampleRates, ConvertTuneToFs) {
    // Coarse and fine tune with the expected rate and the rest of the tuning that the rate does
    // not cover. Coarse 28 is 36 semitones below 64, three octaves, and 44100 / 8 = 5512.5; the
    // cases with fine 63 and 64 pin the rounding to 5512 and 5513. Tunings far outside, such as
    // 0/0 and 127/10, give 4000 and 48000 and leave a large rest in the adjustments.
    struct Case {
        UINT8 coarse, fine;
        UINT32 rate;
        int coarseAdjust, fineAdjust;
    } const cases[] = {
        {64, 64, 44100, 0, 0},   {60, 64, 32000, 2, -57}, {65, 123, 48000, 0, 0}, {28, 63, 5512, 0, 0},
        {28, 64, 5513, 0, 0},    {28, 65, 5513, 0, 1},    {30, 64, 6000, 1, -59}, {0, 0, 4000, -22, -121},
        {127, 10, 48000, 62, -113}, {200, 5, 48000, 0, 0},
    };
    for (auto const& c : cases) {
        // No case expects 99, so an adjustment the function fails to write is noticed.
        SINT8 ca = 99, fa = 99;
        EXPECT_EQ(ContentConverter::convertTuneToFs(c.coarse, c.fine, ca, fa), c.rate) << +c.coarse << "," << +c.fine;
        EXPECT_EQ(ca, c.coarseAdjust) << +c.coarse << "," << +c.fine;
        EXPECT_EQ(fa, c.fineAdjust) << +c.coarse << "," << +c.fine;
    }
}

TEST(WaveformKeybank, EveryFieldOfAMonoHeader) {
    SampleHeader h;
    Keybank k;
    // Filled with a value that none of the checks expects, so each field checked below must have
    // been written by the call. That matters most for bytes 20 to 31, which have to be cleared.
    std::memset(&k, 0xEE, sizeof k);
    // The return value tells whether the header begins a stereo pair; byte 59 is 0 here, so it is
    // false.
    EXPECT_FALSE(ContentConverter::setDetaToWaveformKeybank(k, h.b.data()));
    UINT8 const bytes[20] = {36, 96, 1, 120, 127, 20, 1, 0, 60, 64, 64, 1, 7, 3, 3, 5, 5, 0, 0, 255};
    for (UINT32 i = 0; i < 20; ++i) EXPECT_EQ(byteAt(k, i), bytes[i]) << i;
    for (UINT32 i = 20; i < 32; ++i) EXPECT_EQ(byteAt(k, i), 0) << i;
    EXPECT_EQ(k.sampleRate, 44100u);
    // The word at offset 36 is A - C, 0xF0. The points that follow are sums from the same header:
    // loop end A + D = 0x100 + 0x20 and length A + B = 0x100 + 0x80.
    EXPECT_EQ(wordAt(k, 36), 0x100u - 0x10u);
    EXPECT_EQ(k.loopStartPoint, 0x100u);
    EXPECT_EQ(k.loopEndPoint, 0x120u);
    EXPECT_EQ(k.sampleLength, 0x180u);
    EXPECT_EQ(k.waveAddress[0], 0x4000u);
    EXPECT_EQ(k.waveAddress[1], 0u);
    EXPECT_EQ(k.waveId[0], 0u);
    EXPECT_EQ(k.waveId[1], 0u);
}

TEST(WaveformKeybank, VolumeFromLevel) {
    // The expected volume follows 127 - 2 * level: level 1 gives 125 and 62 gives 3. Level 63 is a
    // case of its own and gives 0 where the formula would give 1. At 64 the result -1 is kept as a
    // byte, 255.
    struct Case {
        UINT8 level, volume;
    } const cases[] = {{0, 127}, {63, 0}, {62, 3}, {1, 125}, {64, 255}};
    for (auto const& c : cases) {
        SampleHeader h;
        h.b[0] = c.level;
        Keybank k{};
        ContentConverter::setDetaToWaveformKeybank(k, h.b.data());
        EXPECT_EQ(k.volume, c.volume) << +c.level;
    }
}

TEST(WaveformKeybank, TuneRule) {
    // The detune pair is hi * 128 + lo, and h = (pair - 128) / 2, rounded toward zero. Then s =
    // fine adjustment / 2 + 64 + h, and 128 is moved between s and the coarse tune until s lies in
    // 0 to 127. For pair 288, s = 0 + 64 + 80 = 144, which gives coarse 65 and fine 16. For rate
    // tune 60/64 and pair 0, s = -28 + 64 - 64 = -28, which gives coarse 66 - 1 = 65 and fine 100.
    struct Case {
        UINT8 rateCoarse, rateFine, hi, lo;
        UINT8 coarse, fine;
    } const cases[] = {
        {64, 64, 1, 0, 64, 64},   // no detune
        {60, 64, 1, 0, 66, 36},   // adjustments 2, -57: s = -28 + 64
        {64, 64, 2, 32, 65, 16},  // pair 288: h = 80, s = 144
        {60, 64, 0, 0, 65, 100},  // pair 0: h = -64, s = -28
        {64, 64, 1, 1, 64, 64},   // pair 129: h = 0 (toward zero)
        {64, 64, 0, 127, 64, 64}, // pair 127: h = 0 (toward zero)
        {64, 64, 0, 126, 64, 63}, // pair 126: h = -1
    };
    for (auto const& c : cases) {
        SampleHeader h;
        h.b[38] = c.rateCoarse, h.b[39] = c.rateFine, h.b[2] = c.hi, h.b[3] = c.lo;
        Keybank k{};
        ContentConverter::setDetaToWaveformKeybank(k, h.b.data());
        EXPECT_EQ(k.coarseTune, c.coarse) << +c.rateCoarse << " " << +c.hi << "/" << +c.lo;
        EXPECT_EQ(k.fineTune, c.fine) << +c.rateCoarse << " " << +c.hi << "/" << +c.lo;
    }
}

TEST(WaveformKeybank, NibbleWordsAddEachByteWhole) {
    SampleHeader h;
    for (UINT32 i = 0; i < 8; ++i) h.b[40 + i] = 0x11; // A: each byte 17
    // With C at zero the word at offset 36, A - C, equals A, so both checks can use the same
    // expected value.
    for (UINT32 i = 0; i < 8; ++i) h.b[6 + i] = 0;
    Keybank k{};
    ContentConverter::setDetaToWaveformKeybank(k, h.b.data());
    UINT32 expected = 0;
    // The bytes are not masked to four bits: each 17 is shifted whole and the overlapping bits are
    // added up. The top term 17 << 28 exceeds 32 bits and wraps, which is well defined for
    // unsigned numbers.
    for (UINT32 i = 0; i < 8; ++i) expected += 17u << (4 * (7 - i));
    EXPECT_EQ(k.loopStartPoint, expected);
    EXPECT_EQ(wordAt(k, 36), expected);
}

TEST(WaveformKeybank, StereoHeaders) {
    SampleHeader left;
    left.b[59] = 1;
    SampleHeader right;
    nibbles(&right.b[22], 0x9000);
    Keybank k{};
    EXPECT_TRUE(ContentConverter::setDetaToWaveformKeybank(k, left.b.data()));
    // The header has pan 20, but the left half of a pair is centred at 64.
    EXPECT_EQ(k.pan, 64);
    EXPECT_EQ(k.sampleBlockCount, 2);
    // The right header only adds its address as the second channel. The first address must survive
    // this call, so the left header has to be converted before it.
    ContentConverter::setDetaToWaveformKeybankStereoR(k, right.b.data());
    EXPECT_EQ(k.waveAddress[0], 0x4000u);
    EXPECT_EQ(k.waveAddress[1], 0x9000u);
}

class WaveformConversion : public ConverterFixture {};

TEST_F(WaveformConversion, StereoPairCountsTwiceAndGivesOneKeybank) {
    SampleHeader left, right, mono;
    left.b[59] = 1;
    nibbles(&right.b[22], 0x9000);
    mono.b[33] = 70;
    // The count counts headers, not keybanks: 3 covers the pair and the mono sample. The low note
    // 70 in the second keybank proves that reading went on right behind the right channel.
    auto source = dataOf(waveformSource(3, {left, right, mono}));
    WaveformData waveform;
    ASSERT_EQ(converter->convertWaveform(*source, waveform), ContSrv_tollan::ContSrvResult_Success);
    ASSERT_EQ(waveform.getKeybankSum(), 2u);
    Keybank k{};
    ASSERT_EQ(waveform.getKeybank(k, 0), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(k.sampleBlockCount, 2);
    EXPECT_EQ(k.waveAddress[0], 0x4000u);
    EXPECT_EQ(k.waveAddress[1], 0x9000u);
    ASSERT_EQ(waveform.getKeybank(k, 1), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(k.sampleBlockCount, 1);
    EXPECT_EQ(k.noteLow, 70);
}

TEST_F(WaveformConversion, CountBeyondTheHeadersStopsAtTheLastWholeHeader) {
    // Counts that do not fit the headers present. All of them succeed, and only complete samples
    // become keybanks: a header lacking one byte is dropped, and so is a left channel without its
    // right one.
    struct Case {
        char const* name;
        std::vector<UINT8> bytes;
        UINT32 keybanks;
    };
    SampleHeader mono, left;
    left.b[59] = 1;
    auto cut = waveformSource(2, {mono, mono});
    cut.resize(cut.size() - 1);
    Case const cases[] = {
        {"no headers", waveformSource(5, {}), 0},
        {"two of five", waveformSource(5, {mono, mono}), 2},
        {"second header cut", cut, 1},
        {"stereo without its right channel", waveformSource(2, {mono, left}), 1},
        {"count 0 with headers", waveformSource(0, {mono}), 0},
        {"huge count", waveformSource(0xFFFF, {mono}), 1},
    };
    for (auto const& c : cases) {
        auto source = dataOf(c.bytes);
        WaveformData waveform;
        EXPECT_EQ(converter->convertWaveform(*source, waveform), ContSrv_tollan::ContSrvResult_Success) << c.name;
        EXPECT_EQ(waveform.getKeybankSum(), c.keybanks) << c.name;
    }
}

TEST_F(WaveformConversion, NoCountIsRefused) {
    // The count needs two bytes. With none or one the conversion fails, unlike a readable count
    // without headers, which succeeds with zero keybanks.
    for (std::vector<UINT8> bytes : {std::vector<UINT8>{}, std::vector<UINT8>{1}}) {
        auto source = dataOf(bytes);
        WaveformData waveform;
        EXPECT_EQ(converter->convertWaveform(*source, waveform), ContSrv_tollan::ContSrvResult_ShortRead);
        EXPECT_EQ(waveform.getKeybankSum(), 0u);
    }
}

TEST_F(WaveformConversion, A257thKeybankIsRefusedAndTheConversionGoesOn) {
    // Two headers more than the 256 keybanks that are kept. The surplus is dropped without an
    // error, and the source is still read to its end.
    std::vector<SampleHeader> headers(258);
    auto source = dataOf(waveformSource(258, headers));
    WaveformData waveform;
    EXPECT_EQ(converter->convertWaveform(*source, waveform), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(waveform.getKeybankSum(), 256u);
    EXPECT_EQ(source->getRestSize(), 0u);
}

// ---------------------------------------------------------------- exchanges

class VoiceExchange : public ConverterFixture {
protected:
    // Produces the bytes of a converted voice whose first element plays the given wave, the
    // starting material for the edits below.
    std::vector<UINT8> sampleVoice(UINT16 wave) {
        auto source = dataOf(sampleVoiceSource(wave, "x:Sample"));
        Data out(ContSrv_tollan::OpenMode_Write, 64);
        EXPECT_EQ(converter->convertSampleVoice(*source, out), ContSrv_tollan::ContSrvResult_Success);
        return bytesOf(out);
    }
    // Where the first element's "Wave Number" lies: behind the common, insertion,
    // reverb and chorus records, the count, the element's size and its 8-bit block.
    UINT32 firstElementAt(std::vector<UINT8> const& voiceBytes) {
        // The layout gives the start of the element's record, behind its own size field. The four
        // bytes before it are that size and the four before those the element count, which is why
        // tests take this offset minus 8 for the count. at() throws on an empty layout instead of
        // reading out of range.
        auto data = dataOf(voiceBytes);
        ContSrv_tollan::ConvertedVoiceLayout layout;
        EXPECT_EQ(readConvertedVoice(*data, layout), ContSrv_tollan::ContSrvResult_Success);
        return layout.elements.at(0).offset;
    }
    UINT16 firstWave(std::vector<UINT8> const& voiceBytes) {
        auto data = dataOf(voiceBytes);
        ContSrv_tollan::ConvertedVoiceLayout layout;
        EXPECT_EQ(readConvertedVoice(*data, layout), ContSrv_tollan::ContSrvResult_Success);
        auto const& e = layout.elements.at(0);
        // Cuts the first element's record out by offset and size and loads it into the element
        // node, so the wave number is read back by the model and not from a fixed position.
        loadElement(std::vector<UINT8>(voiceBytes.begin() + e.offset, voiceBytes.begin() + e.offset + e.size));
        return elementWave();
    }
};

TEST_F(VoiceExchange, NameIsWrittenIntoTheCommonRecordOnly) {
    auto const before = sampleVoice(5);
    auto data = dataOf(before);
    EXPECT_EQ(converter->exchangeVoiceName(*data, "A Much Longer Name Than Twenty"), ContSrv_tollan::ContSrvResult_Success);
    auto const after = bytesOf(*data);
    ASSERT_EQ(after.size(), before.size());
    // Skips the four size bytes of the common record. The string is built up to the first zero, so
    // the check covers both the cut to 20 characters and the closing zero behind them.
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(after.data() + 4)), "A Much Longer Name T");
    // Only the name field (21 bytes behind the record's size) changed.
    EXPECT_TRUE(std::equal(before.begin() + 4 + 21, before.end(), after.begin() + 4 + 21));
}

TEST_F(VoiceExchange, NameRefusals) {
    auto const voiceBytes = sampleVoice(5);
    // The errors depend on how much is there: no size field is a short read, a size of 124 with
    // nothing behind it a failed seek, and a complete record of 2 bytes a bad format. The last two
    // cases use a good voice, so only the open mode or the null name can cause the refusal.
    struct Case {
        char const* name;
        std::vector<UINT8> bytes;
        UINT32 mode;
        char const* newName;
        ContSrv_tollan::_ContSrvResult expected;
    } const cases[] = {
        {"empty", {}, ContSrv_tollan::OpenMode_Write, "x", ContSrv_tollan::ContSrvResult_ShortRead},
        {"size only", {0, 0, 0, 124}, ContSrv_tollan::OpenMode_Write, "x", ContSrv_tollan::ContSrvResult_SeekFailed},
        {"record too short for the node", {0, 0, 0, 2, 'a', 0}, ContSrv_tollan::OpenMode_Write, "x",
         ContSrv_tollan::ContSrvResult_BadFormat},
        {"read only", voiceBytes, ContSrv_tollan::OpenMode_Read, "x", ContSrv_tollan::ContSrvResult_WriteRefused},
        {"null name", voiceBytes, ContSrv_tollan::OpenMode_Write, nullptr, ContSrv_tollan::ContSrvResult_OutOfRange},
    };
    for (auto const& c : cases) {
        auto data = dataOf(c.bytes, c.mode);
        EXPECT_EQ(converter->exchangeVoiceName(*data, c.newName), c.expected) << c.name;
        // A refused edit must leave the bytes as they were, also when the failure comes after the
        // size was read.
        EXPECT_EQ(bytesOf(*data), c.bytes) << c.name;
    }
}

TEST_F(VoiceExchange, UserWaveNumbersAreMapped) {
    auto const before = sampleVoice(5);
    auto data = dataOf(before);
    // The first element plays wave 5, so only the second entry applies. Its target 0x10009 does
    // not fit 16 bits, and the low half 9 is what gets stored.
    std::map<UINT32, UINT32> const map = {{4, 40}, {5, 0x10009}};
    ASSERT_EQ(converter->exchangeWaveformNumber(*data, map), ContSrv_tollan::ContSrvResult_Success);
    auto const after = bytesOf(*data);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(firstWave(after), 9); // cut to 16 bits
    // Nothing but the first element's record changed.
    UINT32 const at = firstElementAt(before);
    // The record's length is taken from the node. The ranges before and behind it are compared
    // separately, so the size fields and the other seven elements are shown to be untouched.
    UINT32 const size = element().getMemorySize(ModelSrv_tollan::ModelPartIndex_All);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + at, after.begin()));
    EXPECT_TRUE(std::equal(before.begin() + at + size, before.end(), after.begin() + at + size));
    EXPECT_NE(before, after);
}

TEST_F(VoiceExchange, UnmappedAndPresetWavesAreLeftAlone) {
    auto const sample = sampleVoice(5);
    auto data = dataOf(sample);
    // Wave 5 has no entry in the map. That is no error: the call succeeds and the voice stays the
    // same.
    EXPECT_EQ(converter->exchangeWaveformNumber(*data, {{6, 60}}), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(bytesOf(*data), sample);

    // A normal voice whose elements play preset waves, whatever the map holds.
    std::vector<UINT8> source(ContentConverter::SourceSize_NormalVoice, 0);
    std::memcpy(source.data(), "Preset    ", 10);
    // Four elements with the numbers 1 to 4 and different settings from those a sample voice gets,
    // so that their waves are not taken for user waves.
    for (UINT32 e = 0; e < 4; ++e) {
        UINT8* el = source.data() + ContentConverter::NormalVoiceElementFirst + ContentConverter::NormalElementRecordSize * e;
        el[0] = 1, el[1] = 0, el[3] = 0, el[4] = static_cast<UINT8>(e + 1);
    }
    auto in = dataOf(source);
    Data out(ContSrv_tollan::OpenMode_Write, 64);
    ASSERT_EQ(converter->convertNormalVoice(*in, out), ContSrv_tollan::ContSrvResult_Success);
    auto const preset = bytesOf(out);
    std::map<UINT32, UINT32> everything;
    // Maps each number below 3000 to a different one, so a preset wave mistaken for a user wave
    // would change the bytes if its number lies in that range.
    for (UINT32 w = 0; w < 3000; ++w) everything[w] = w + 1;
    auto voiceData = dataOf(preset);
    EXPECT_EQ(converter->exchangeWaveformNumber(*voiceData, everything), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(bytesOf(*voiceData), preset);
}

TEST_F(VoiceExchange, BrokenVoicesAreRefusedUnchanged) {
    auto const good = sampleVoice(5);
    UINT32 const countAt = firstElementAt(good) - 8; // the count, then the first element's size
    auto cutInElements = good;
    // Keeps 10 bytes of the first element.
    cutInElements.resize(firstElementAt(good) + 10); // the count promises more than the bytes left
    auto lastElementCut = good;
    {
        auto data = dataOf(good);
        ContSrv_tollan::ConvertedVoiceLayout layout;
        ASSERT_EQ(readConvertedVoice(*data, layout), ContSrv_tollan::ContSrvResult_Success);
        // Here the first seven elements are whole and the last has 10 bytes left. Enough data
        // remains for the count to pass, so the error is a failed seek in the last element and not
        // a short read as in the case above.
        lastElementCut.resize(layout.elements.back().offset + 10);
    }
    auto oversized = good;
    // Changes only the top byte of the count, turning 8 into 0x7F000008.
    oversized[countAt] = 0x7F;
    auto noCount = good;
    // Leaves two of the count's four bytes.
    noCount.resize(countAt + 2);
    // The four size bytes and only 16 bytes of the common record they announce.
    std::vector<UINT8> cutCommon(good.begin(), good.begin() + 20);
    struct Case {
        char const* name;
        std::vector<UINT8> bytes;
        UINT32 mode;
        ContSrv_tollan::_ContSrvResult expected;
    } const cases[] = {
        {"empty", {}, ContSrv_tollan::OpenMode_Write, ContSrv_tollan::ContSrvResult_ShortRead},
        {"common cut", cutCommon, ContSrv_tollan::OpenMode_Write, ContSrv_tollan::ContSrvResult_SeekFailed},
        {"no element count", noCount, ContSrv_tollan::OpenMode_Write, ContSrv_tollan::ContSrvResult_ShortRead},
        {"oversized count", oversized, ContSrv_tollan::OpenMode_Write, ContSrv_tollan::ContSrvResult_ShortRead},
        {"elements cut", cutInElements, ContSrv_tollan::OpenMode_Write, ContSrv_tollan::ContSrvResult_ShortRead},
        {"last element cut", lastElementCut, ContSrv_tollan::OpenMode_Write, ContSrv_tollan::ContSrvResult_SeekFailed},
    };
    for (auto const& c : cases) {
        auto data = dataOf(c.bytes, c.mode);
        EXPECT_EQ(converter->exchangeWaveformNumber(*data, {{5, 6}}), c.expected) << c.name;
        // The map would change wave 5 in the first element. With the last element cut, that
        // element is intact, so an exchange that wrote while walking would already have altered
        // it; the voice has to be read to its end before the first write.
        EXPECT_EQ(bytesOf(*data), c.bytes) << c.name;
    }
}

TEST_F(VoiceExchange, ReadOnlyVoice) {
    auto const good = sampleVoice(5);
    // Nothing to change: nothing is written and the exchange succeeds.
    auto data = dataOf(good, ContSrv_tollan::OpenMode_Read);
    EXPECT_EQ(converter->exchangeWaveformNumber(*data, {{6, 7}}), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(bytesOf(*data), good);
    // The same read-only voice, now with an entry for its wave 5: a write is needed, so the call
    // is refused and the bytes stay.
    EXPECT_EQ(converter->exchangeWaveformNumber(*data, {{5, 7}}), ContSrv_tollan::ContSrvResult_WriteRefused);
    EXPECT_EQ(bytesOf(*data), good);
}

// Ends the voice right behind an element count of zero. With no elements there is nothing to
// exchange, and the result is success although the records that usually follow are absent.
TEST_F(VoiceExchange, ElementCountZeroAnswers1) {
    auto bytes = sampleVoice(5);
    UINT32 const countAt = firstElementAt(bytes) - 8;
    bytes.resize(countAt + 4);
    bytes[countAt] = bytes[countAt + 1] = bytes[countAt + 2] = bytes[countAt + 3] = 0;
    auto data = dataOf(bytes);
    EXPECT_EQ(converter->exchangeWaveformNumber(*data, {{5, 6}}), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(bytesOf(*data), bytes);
}

TEST_F(VoiceExchange, SharedBufferIsNotWrittenThrough) {
    auto const before = sampleVoice(5);
    auto data = dataOf(before);
    // The exchange has to give data a storage of its own before writing. Otherwise the copy, which
    // must still hold the old bytes, would change along with it.
    Data copy(*data); // shares the storage
    ASSERT_EQ(converter->exchangeWaveformNumber(*data, {{5, 7}}), ContSrv_tollan::ContSrvResult_Success);
    EXPECT_EQ(bytesOf(copy), before);
    EXPECT_EQ(firstWave(bytesOf(*data)), 7);
}

} // namespace
