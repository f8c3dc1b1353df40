/*
 * Pins the content interface's per-type tables, file names and voice-number arithmetic to literal
 * values, so that a changed constant shows up as a failed check. Static lookups are called
 * directly; the rest run on one of two fixtures, one without a content model and one in server
 * form with chosen user capacities. The alias test also subscribes a recorder to the model's voice
 * offsets and compares what the setters write with what getVoiceContentNumber then returns.
 */
#include "contents/interface/Interface.h"

#include "ContentTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace ContSrv_tollan;

namespace {

// Watches the model's two voice offsets: their values and the order of the writes.
class Offsets : public ModelSrv_tollan::ModelUpdater<UINT32> {
public:
    // The element index picks the slot, 0 for the mixing offset and 1 for the sample offset, and
    // is also appended as a digit, so writes in that order leave "01".
    void update(ModelSrv_tollan::ModelPart*, UINT32 const& value, UINT32 element) override {
        values.at(element) = value;
        order += std::to_string(element);
    }
    std::array<UINT32, 2> values{};
    std::string order;
};

// An interface without a content model: a client that found no server.
struct Unconnected {
    // Declared ahead of the interface, which takes the raw pointer: members are built in this
    // order and destroyed in reverse, so the manager outlives its user.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    Interface i{manager.get(), false, "Port_Test"};
};

// A server-form interface with the given user capacities, on a manager of its own.
struct Served {
    explicit Served(std::array<UINT32, 7> c)
        : i(manager.get(), c[0], c[1], c[2], c[3], c[4], c[5], c[6], "/nowhere", true) {}
    // Must stay above i: the constructor's initializer list reads manager, and members are
    // initialized in declaration order.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    Interface i;
};

// The string starts as "unchanged" so that a refused type, with 15 expected, can be shown to leave
// its output alone.
std::string fileName(Interface& i, UINT32 type, UINT32 number, _ContSrvResult expected = 1) {
    std::string s = "unchanged";
    EXPECT_EQ(i.createDataFilename(_ContType(type), number, s), expected) << type;
    return s;
}

} // namespace

TEST(InterfaceTables, PerTypeTable) {
    struct Row {
        UINT32 type;
        char const* subdir;
        char const* config;
        char const* extension;
    };
    // Types 9 to 12 repeat the strings of 5, 6, 8 and 7, so 11 is song and 12 is pattern, the
    // reverse of 7 and 8. The rows for 0, 23 and 99 expect empty strings and not null, which
    // EXPECT_STREQ tells apart.
    Row const rows[] = {
        {1, "template/", "template.cfg", ".mlt"},   {2, "master/", "master.cfg", ".mst"},
        {3, "performance/", "performance.cfg", ".pfm"}, {4, "voice/", "voice.cfg", ".vce"},
        {5, "waveform/", "waveform.cfg", ".wfm"},   {6, "arpeggio/", "arpeggio.cfg", ".arp"},
        {7, "pattern/", "pattern.cfg", ".ptn"},     {8, "song/", "song.cfg", ".sng"},
        {9, "waveform/", "waveform.cfg", ".wfm"},   {10, "arpeggio/", "arpeggio.cfg", ".arp"},
        {11, "song/", "song.cfg", ".sng"},          {12, "pattern/", "pattern.cfg", ".ptn"},
        {13, "", "", ""},                           {14, "", "", ""},
        {15, "", "", ""},                           {16, "pattern/", "", ".pch"},
        {17, "pattern/", "", ".pmt"},               {18, "song/", "", ".smt"},
        {19, "", "", ".wim"},                       {20, "song/", "", ".smt"},
        {21, "template/", "template.cfg", ".mlt"},  {22, "inittemplate/", "inittemplate.cfg", ".mlt"},
        {0, "", "", ""},                            {23, "", "", ""},
        {99, "", "", ""},
    };
    for (auto const& row : rows) {
        auto t = _ContType(row.type);
        EXPECT_STREQ(Interface::getSubDirectoryName(t), row.subdir) << row.type;
        EXPECT_STREQ(Interface::getConfigurationName(t), row.config) << row.type;
        EXPECT_STREQ(Interface::getDataFileExtension(t), row.extension) << row.type;
    }
    EXPECT_STREQ(SubdirName_Backup, "backup/");
}

// The digit counts are minimum widths: six hexadecimal digits for voices, four decimal ones for
// waveform types 5 and 19, three for the other numbered types. So 12 becomes "012" while 1234
// stays whole. Types 13 to 15 have fixed names and drop the number.
TEST(InterfaceTables, DataFileNames) {
    Unconnected u;
    Interface& i = u.i;
    EXPECT_EQ(fileName(i, 6, 5), "005-Arpeggio.arp");
    EXPECT_EQ(fileName(i, 4, 0x3F0812), "3F0812-Voice.vce");
    EXPECT_EQ(fileName(i, 19, 7), "0007-Waveform.wim");
    EXPECT_EQ(fileName(i, 3, 12), "012-Performance.pfm");
    EXPECT_EQ(fileName(i, 3, 1234), "1234-Performance.pfm");
    EXPECT_EQ(fileName(i, 4, 0x3F2801), "3F2801-Voice.vce");
    EXPECT_EQ(fileName(i, 1, 0), "000-Template.mlt");
    EXPECT_EQ(fileName(i, 2, 1), "001-Master.mst");
    EXPECT_EQ(fileName(i, 5, 7), "0007-Waveform.wfm");
    EXPECT_EQ(fileName(i, 7, 2), "002-Pattern.ptn");
    EXPECT_EQ(fileName(i, 8, 2), "002-Song.sng");
    EXPECT_EQ(fileName(i, 16, 3), "003-Pattern.pch");
    EXPECT_EQ(fileName(i, 17, 3), "003-Pattern.pmt");
    EXPECT_EQ(fileName(i, 18, 3), "003-Song.smt");
    EXPECT_EQ(fileName(i, 13, 9), "system.sys");
    EXPECT_EQ(fileName(i, 14, 123), "favorite.fvt");
    EXPECT_EQ(fileName(i, 15, 0), "songchain.sch");
    // Types 9 to 12 and 20 to 22 have an extension in the per-type table, yet no file name is
    // built for them.
    for (UINT32 t : {0u, 9u, 10u, 11u, 12u, 20u, 21u, 22u, 23u}) EXPECT_EQ(fileName(i, t, 1, 15), "unchanged") << t;
    // The widest number still fits the name buffer.
    EXPECT_EQ(fileName(i, 3, 0xFFFFFFFF), "4294967295-Performance.pfm");
}

TEST(InterfaceTables, NumbersFromFileNames) {
    Unconnected u;
    Interface& i = u.i;
    EXPECT_EQ(i.getContentNumberFromFilename(ContType_Voice, "3F2801-Voice.vce"), 0x3F2801u);
    EXPECT_EQ(i.getContentNumberFromFilename(ContType_Voice, "3F2"), 0x3F2u);
    // A letter digit is valued as its character code minus 55, which makes 'F' 15 but 'f' 47. The
    // surplus of 32 stands in the 0x10000 place, so the expected number is 0x3F2801 + 0x200000 =
    // 0x5F2801.
    EXPECT_EQ(i.getContentNumberFromFilename(ContType_Voice, "3f2801"), 0x3F2801u + (('f' - 55) - 15) * 0x10000u);
    EXPECT_EQ(i.getContentNumberFromFilename(_ContType(20), "001-Song.smt"), ContentNumber_Void);
    EXPECT_EQ(i.getContentNumberFromFilename(_ContType(18), "001-Song.smt"), 1u);
    EXPECT_EQ(i.getContentNumberFromFilename(ContType_Performance, "1234-Performance.pfm"), 1234u);
    EXPECT_EQ(i.getContentNumberFromFilename(ContType_WaveImage, "0007-Waveform.wim"), 7u);
    EXPECT_EQ(i.getContentNumberFromFilename(ContType_System, "system.sys"), ContentNumber_Void);
    EXPECT_EQ(i.getContentNumberFromFilename(ContType_PresetWaveform, "0001-Waveform.wfm"), ContentNumber_Void);
    EXPECT_EQ(i.getContentNumberFromFilename(ContType_Multi, nullptr), ContentNumber_Void);
    // Round trip through the name for every decimal type.
    for (UINT32 t : {1u, 2u, 3u, 5u, 6u, 7u, 8u, 16u, 17u, 18u, 19u}) {
        std::string s;
        ASSERT_EQ(i.createDataFilename(_ContType(t), 42, s), 1u);
        EXPECT_EQ(i.getContentNumberFromFilename(_ContType(t), s.c_str()), 42u) << t;
    }
}

TEST(InterfaceTables, EmptyContentNames) {
    struct Row {
        UINT32 type;
        UINT32 number;
        char const* name;
    };
    // The voice rows probe range edges: 0x3F0A7F is the last number of bank 3, 0x3F0880 falls in
    // the gap after bank 1, and 0x3F2820 and 0x3F3C10 are one past the 32 drum and 16 mixing
    // numbers. Those outside keep the bare "256:256:" prefix.
    Row const rows[] = {
        {1, 0, "Initialized Multi"},          {2, 0, "Initialized Master"},
        {3, 0, "112:InitializedPerform"},     {4, 0x3F2805, "256:256:Initialized Drum"},
        {4, 0x3F2820, "256:256:"},            {4, 0x3FC123, "256:256:Initialized Voice"},
        {4, 0x3F0800, "256:256:Initialized Voice"}, {4, 0x3F0A7F, "256:256:Initialized Voice"},
        {4, 0x3F0880, "256:256:"},            {4, 0x3F3205, "256:256:Initialized Voice"},
        {4, 0x3F3C0F, "256:256:Initialized Voice"}, {4, 0x3F3C10, "256:256:"},
        {4, 0x408000, "256:256:"},            {5, 1, "0:"},
        {6, 1, "287:"},                       {7, 1, ""},
        {13, 0, ""},
    };
    for (auto const& row : rows)
        EXPECT_STREQ(Interface::getEmptyContnetName(_ContType(row.type), row.number), row.name)
            << row.type << " " << std::hex << row.number;
}

TEST(InterfaceTables, Capacities) {
    for (UINT32 t = 0; t <= 23; ++t) {
        auto type = _ContType(t);
        UINT32 contents = t >= 1 && t <= 5 ? 5120 : t >= 6 && t <= 8 ? 1024 : 0;
        EXPECT_EQ(Interface::getContentsCapacity(type), contents) << t;
        EXPECT_EQ(Interface::getMixingVoiceCapacity(type), t == 1 || t == 7 || t == 8 ? 16u : 256u) << t;
        EXPECT_EQ(Interface::getSampleVoiceCapacity(type), t == 7 || t == 8 ? 128u : 1024u) << t;
    }
}

TEST(InterfaceTables, MixingAndSampleVoiceNumbers) {
    Served bigServer({128, 0, 0, 0, 0, 64, 32});
    Interface& big = bigServer.i;
    // The number is a base plus 0x100 per content, plus 0x80, plus the part modulo 16: 0x3F8000 +
    // 0x300 + 0x80 + 1 for part 17. Patterns start from 0x3FC000 instead.
    EXPECT_EQ(big.getMixingVoiceNumber(ContType_Multi, 3, 17), 0x3F8381u);
    EXPECT_EQ(big.getMixingVoiceNumber(ContType_Song, 2, 15), 0x3F828Fu);
    EXPECT_EQ(big.getMixingVoiceNumber(ContType_Pattern, 1, 0), 0x3FC180u);
    // Contents are numbered from 0, so 32 is already one past a capacity of 32.
    EXPECT_EQ(big.getMixingVoiceNumber(ContType_Song, 32, 0), ContentNumber_Void);
    EXPECT_EQ(big.getMixingVoiceNumber(ContType_Voice, 0, 0), ContentNumber_Void);
    Served smallServer({3, 0, 0, 0, 0, 0, 0});
    Interface& small = smallServer.i;
    EXPECT_EQ(small.getMixingVoiceNumber(ContType_Multi, 3, 17), ContentNumber_Void);
    EXPECT_EQ(small.getMixingVoiceNumber(ContType_Multi, 2, 1), 0x3F8281u);

    EXPECT_EQ(big.getSampleVoiceNumber(ContType_Multi, 0, 0), ContentNumber_Void);
    // Sample voices have no 0x80 offset and wrap at 128: 130 leaves 2, giving 0x3FC000 + 0x200 +
    // 2.
    EXPECT_EQ(big.getSampleVoiceNumber(ContType_Pattern, 2, 130), 0x3FC202u);
    EXPECT_EQ(big.getSampleVoiceNumber(ContType_Song, 1, 127), 0x3F817Fu);
    EXPECT_EQ(big.getSampleVoiceNumber(ContType_Pattern, 64, 0), ContentNumber_Void);
}

TEST(InterfaceTables, VoiceRanges) {
    struct Row {
        UINT32 type;
        UINT32 number;
        UINT32 low;
        UINT32 high;
    };
    // Where a content number selects a block, the block holds 256 voices: type 7 with 0x102 starts
    // at 0x428000 + 0x102 * 0x100 = 0x438200. Type 4 ignores the number. The bank constants pick a
    // bank for type 1, while type 5 multiplies one like a plain number. The unknown type 42 gets
    // the limits of type 0.
    Row const rows[] = {
        {1, ContentNumber_All, 0x3F0800, 0x3F281F},
        {1, ContentNumber_Bank1, 0x3F0800, 0x3F087F},
        {1, ContentNumber_Bank2, 0x3F0900, 0x3F097F},
        {1, ContentNumber_Bank3, 0x3F0A00, 0x3F0A7F},
        {1, ContentNumber_BankDrum, 0x3F2800, 0x3F281F},
        {1, 0x3F0905, 0x3F0905, 0x3F0905},
        {2, ContentNumber_All, 0x3F8000, 0x3FBFFF},
        {2, 3, 0x3F8300, 0x3F83FF},
        {3, ContentNumber_All, 0x3FC000, 0x3FFFFF},
        {3, 1, 0x3FC100, 0x3FC1FF},
        {4, ContentNumber_All, 0x3F8000, 0x3FFFFF},
        {4, 7, 0x3F8000, 0x3FFFFF},
        {5, ContentNumber_All, 0x3F8000, 0x3FFFFF},
        {5, 2, 0x3F8200, 0x3F82FF},
        {5, ContentNumber_Bank1, 0x3F8000 + ContentNumber_Bank1 * 256, 0x3F8000 + ContentNumber_Bank1 * 256 + 0xFF},
        {6, ContentNumber_All, 0x408000, 0x40FFFF},
        {6, 1, 0x408100, 0x4081FF},
        {7, ContentNumber_All, 0x428000, 0x44FFFF},
        {7, 0x102, 0x438200, 0x4382FF},
        {8, ContentNumber_All, 0x418000, 0x41FFFF},
        {8, 4, 0x418400, 0x4184FF},
        {0, ContentNumber_All, 0x3F0800, 0x3FFFFF},
        {0, 0x3F3201, 0x3F3201, 0x3F3201},
        {42, ContentNumber_All, 0x3F0800, 0x3FFFFF},
    };
    for (auto const& row : rows) {
        // Both start at 1, a value no row expects, so a limit left unwritten fails the comparison.
        UINT32 low = 1, high = 1;
        Interface::getVoiceContentNumberLimit(Interface::_VoiceType(row.type), row.number, low, high);
        EXPECT_EQ(low, row.low) << row.type << " " << std::hex << row.number;
        EXPECT_EQ(high, row.high) << row.type << " " << std::hex << row.number;
    }
}

// VoiceRanges casts bare numbers to this enum, so these checks tie its rows to the named values.
TEST(InterfaceTables, VoiceTypeValues) {
    EXPECT_EQ(Interface::VoiceType_Any, 0u);
    EXPECT_EQ(Interface::VoiceType_Preset, 1u);
    EXPECT_EQ(Interface::VoiceType_Song, 2u);
    EXPECT_EQ(Interface::VoiceType_Pattern, 3u);
    EXPECT_EQ(Interface::VoiceType_Sequencer, 4u);
    EXPECT_EQ(Interface::VoiceType_Multi, 5u);
    EXPECT_EQ(Interface::VoiceType_PresetSong, 6u);
    EXPECT_EQ(Interface::VoiceType_PresetMulti, 7u);
    EXPECT_EQ(Interface::VoiceType_InitialMulti, 8u);
}

TEST(InterfaceTables, AliasOffsets) {
    {
        Unconnected u;
        EXPECT_EQ(u.i.setCurrentMultiNumber(1), 39u); // no model
        EXPECT_EQ(u.i.getVoiceContentNumber(0x3F3C00), 0x3F3C00u);
    }
    Served served({0, 0, 0, 0, 0, 0, 0});
    Interface& i = served.i;
    ASSERT_NE(i.getModel(), nullptr);
    Offsets leaves;
    ModelSrv_tollan::ModelSubscription watch(i.getModel()->voiceOffset, &leaves);

    ASSERT_EQ(i.setCurrentPresetMultiNumber(130), 1u);
    // 130 is 128 + 2 and lands in block 0x102, not 0x82: 0x34480 + 0x102 * 0x100 = 0x44680. Added
    // to the alias 0x3F3C00 this gives 0x438280, inside the limits VoiceRanges expects for type 7
    // with 0x102.
    EXPECT_EQ(leaves.values[0], 0x44680u);
    EXPECT_EQ(i.getVoiceContentNumber(0x3F3C00), 0x438280u);
    // One setter call writes each offset once, mixing first. This is checked before the loop
    // below, whose calls append more digits.
    EXPECT_EQ(leaves.order, "01");

    struct Row {
        _ContSrvResult (Interface::*set)(UINT32);
        UINT32 n;
        UINT32 mixing;
        UINT32 sample;
    };
    // The two constants of a row lead both alias ranges into the same block: 0x3F3C00 + 0x4480 =
    // 0x3F8080 and 0x3F3200 + 0x4E00 = 0x3F8000. The content number then adds 0x100 for each step.
    Row const rows[] = {
        {&Interface::setCurrentMultiNumber, 3, 0x300 + 0x4480, 0x300 + 0x4E00},
        {&Interface::setCurrentSongNumber, 1, 0x100 + 0x4480, 0x100 + 0x4E00},
        {&Interface::setCurrentPatternNumber, 2, 0x200 + 0x8480, 0x200 + 0x8E00},
        {&Interface::setCurrentPresetSongNumber, 0, 0x14480, 0x14E00},
        {&Interface::setCurrentInitialMultiNumber, 5, 0x500 + 0x24480, 0x500 + 0x24E00},
        {&Interface::setCurrentPresetMultiNumber, 127, 0x7F00 + 0x34480, 0x7F00 + 0x34E00},
    };
    for (auto const& row : rows) {
        ASSERT_EQ((i.*row.set)(row.n), 1u);
        EXPECT_EQ(leaves.values[0], row.mixing);
        EXPECT_EQ(leaves.values[1], row.sample);
    }
    // The loop ended on a preset multi, so a multi is selected again; a setter replaces the
    // earlier offsets and does not add to them.
    i.setCurrentMultiNumber(3);
    EXPECT_EQ(i.getVoiceContentNumber(0x3F3C00 + 5), 0x3F8080u + 3 * 256 + 5);
    EXPECT_EQ(i.getVoiceContentNumber(0x3F3200 + 9), 0x3F8000u + 3 * 256 + 9);
    EXPECT_EQ(i.getVoiceContentNumber(0x3F3C10), 0x3F3C10u);
    EXPECT_EQ(i.getVoiceContentNumber(0x3F0800), 0x3F0800u);
}

TEST(InterfaceTables, WithoutModelNothingIsAdded) {
    Unconnected u;
    Interface& i = u.i;
    _ContentInfo info;
    _ContSrvResult r = 0;
    // The result starts at 0, so the 39 checked below must have been written by this call.
    EXPECT_EQ(i.addContentInformation(ContType_Multi, info, r), ModelPartId_Void);
    EXPECT_EQ(r, 39u);
}
