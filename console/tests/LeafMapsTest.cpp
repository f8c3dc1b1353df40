// The registration pass over the editor's real model and a real model service:
// what every address reaches, the named addresses, the inside values, the
// marks, the effect-type leaves, the voice-mode twins and the node names.
#include "LeafMapsTestSupport.h"

#include "console/LeafMapTables.h"
#include "framework/modelservice/ModelServiceRegistration.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace leafmaps_test;
using ModelSrv_tollan::ModelPart;

// As a signed value this is -2147483640. It is what the service writes to the error argument when
// an address is not registered.
constexpr SINT32 kFailed = static_cast<SINT32>(0x80000008u);

// Starts out as a failure with a zeroed address, so a parse that yields nothing cannot be taken
// for a hit.
struct Parsed {
    HRESULT result = E_FAIL;
    IMemAPI::TSingleAddress first{};
};

// Runs one address text through the service's parser and keeps only the first address found. The
// list starts zeroed, so count and pointer are defined even if the parser fails early.
Parsed parse(const LeafMapsTestService& service, const char* text) {
    IMemAPI::TCompleteAddress list{};
    const QString name = QString::fromLatin1(text);
    Parsed parsed;
    parsed.result = service.MAPI_parse(list, &name);
    if (parsed.result == S_OK && list.count > 0) parsed.first = list.addresses[0];
    // The caller owns the address array, so it is released here on success and failure alike;
    // delete[] on a null pointer does nothing. The first address has already been copied out.
    delete[] list.addresses;
    return parsed;
}

TEST_F(LeafMapsReadOnly, FillsEveryAddressAndBlockNameOnce) {
    const std::set<Address> addresses = service.addresses();
    EXPECT_EQ(addresses.size(), Vorn_LeafMaps::kLeafMapAddressSum);
    // The literal backs up the constant above: if a table and its computed sum changed together,
    // the first check would still pass and this one would not.
    EXPECT_EQ(addresses.size(), 164365u);

    // 44 plain names, and the numbered names of the blocks side by side.
    std::set<std::string> plain;
    // Each row stands for one or more blocks side by side, with copy c at row.block + c. The plain
    // name belongs to copy 0.
    for (const Vorn_LeafMaps::LeafMapBlock& row : Vorn_LeafMaps::leafMapBlocks) {
        plain.insert(row.name);
        EXPECT_EQ(service.blockNumber(QString::fromLatin1(row.name)), row.block) << row.name;
        // A row with a single copy has no numbered name, so there is nothing more to look up.
        if (row.copies == 1) continue;
        for (int c = 0; c < row.copies; ++c) {
            // The copy number is written with two decimal digits in front of the name: copy 7 of
            // the micro tunings, whose row starts at block 18, is "07kSystemMicroTuning" and gives
            // block 25.
            EXPECT_EQ(service.blockNumber(QString::asprintf("%02d", c) + QString::fromLatin1(row.name)),
                      row.block + c)
                << row.name << " copy " << c;
        }
    }
    // A set, so two rows sharing a name would shrink it below 44.
    EXPECT_EQ(plain.size(), 44u);
    // 44 plain names, 3 + 3 + 8 + 8 + 2 + 73 + 73 + 2 numbered ones.
    EXPECT_EQ(service.blockNames().size(), 44 + 172);

    // Every address of the tables, and nothing else.
    for (const Vorn_LeafMaps::LeafMapBlock& row : Vorn_LeafMaps::leafMapBlocks)
        for (int c = 0; c < row.copies; ++c)
            for (std::size_t i = 0; i < row.parameterSum(); ++i)
                for (int p = 0; p < row.partsOf(i); ++p)
                    ASSERT_EQ(addresses.count(Address{static_cast<SINT16>(row.block + c),
                                                      row.parameterNumber(i), static_cast<SINT16>(p)}),
                              1u)
                        << row.name << " copy " << c << " parameter " << row.parameterNumber(i) << " part "
                        << p;
}

// Each leaf reference lies inside its node, and the voice blocks' leaves lie in
// their own part's voice.
TEST_F(LeafMapsReadOnly, EveryLeafLiesInsideItsNode) {
    // Addresses come as block, parameter and part, each with the leaf it reaches. Inside values
    // live in the service and have no model node, hence the 82 fewer entries.
    const auto leaves = service.leaves();
    EXPECT_EQ(leaves.size(), 164365u - 82u) << "all but the 82 inside values are leaves";
    for (const auto& [address, leaf] : leaves) {
        const auto [block, parameter, part] = address;
        ASSERT_FALSE(leaf.isNull());
        auto* node = static_cast<ModelPart*>(leaf.node);
        const UINT32 count = node->getElementSum();
        // The index is zero-based, so it must stay below the element count. A node that reports no
        // elements is a single leaf and can only be reached with index 0.
        if (count > 0)
            EXPECT_LT(leaf.index, count) << block << "/" << parameter << "/" << part;
        else
            EXPECT_EQ(leaf.index, 0u) << block << "/" << parameter << "/" << part;
        // Blocks 58 to 210 address voices, and there the part number selects the voice. Comparing
        // roots catches a leaf with a valid index that was taken from another part's voice.
        if (block >= 58 && block <= 210) {
            EXPECT_EQ(node->getRoot(), &voice(static_cast<UINT32>(part)))
                << block << "/" << parameter << "/" << part;
        }
    }
}

TEST_F(LeafMapsReadOnly, AddressesReachTheirLeaves) {
    // The expected leaf is given as node and index, so a case fails both for the wrong array and
    // for the wrong place in the right array.
    struct Case {
        SINT16 block;
        SINT16 parameter;
        SINT16 part;
        TMemLeaf expected;
    };
    // Often the index is the parameter minus 1, but not by rule: parameter 24 of block 1 is index
    // 43, and parameters 1 and 2 of block 4 are indices 4 and 3. Copies add to the block, so
    // element 72 is block 63 + 72 = 135 for param8 and 136 + 72 = 208 for param16.
    const Case cases[] = {
        {1, 8, 0, leafAt(system().system.param8, 16)},
        {1, 24, 0, leafAt(system().system.param8, 43)},
        {2, 1, 0, leafAt(system().system.param16, 0)},
        {3, 2, 0, leafAt(system().sequencer.param8, 1)},
        {4, 1, 9, leafAt(additional().voice.parts[9].param8, 4)},
        {4, 2, 9, leafAt(additional().voice.parts[9].param8, 3)},
        {7, 1, 0, leafAt(system().quickSetups[2].name, 0)},
        {10, 4, 0, leafAt(system().quickSetups[2].param8, 3)},
        {11, 1, 0, leafAt(additional().audition.param8, 0)},
        {13, 3, 0, leafAt(additional().efSwitch.param8, 2)},
        {14, 2, 15, leafAt(additional().asgnSw.parts[15].param8, 1)},
        {15, 2, 0, leafAt(additional().multi.param8, 7)},
        {16, 1, 4, leafAt(additional().multi.parts[4].param8, 0)},
        {25, 1, 0, leafAt(system().microTunings[7].name, 0)},
        {33, 12, 0, leafAt(system().microTunings[7].param8, 11)},
        {36, 1, 0, leafAt(multi().common.name, 0)},
        {37, 28, 0, leafAt(multi().common.param8, 27)},
        {38, 2, 0, leafAt(multi().reverb.param8, 1)},
        {39, 3, 0, leafAt(multi().reverb.param16, 2)},
        {41, 21, 0, leafAt(multi().chorus.param16, 20)},
        {42, 18, 0, leafAt(multi().masterEq.param8, 17)},
        {43, 1, 0, leafAt(multi().masterEffect.param8, 0)},
        {44, 1, 0, leafAt(multi().masterEffect.param16, 0)},
        {45, 3, 11, leafAt(multi().parts[11].voice, 2)},
        {46, 7, 11, leafAt(multi().parts[11].eq.param8, 6)},
        {47, 55, 11, leafAt(multi().parts[11].param8, 54)},
        {48, 7, 1, leafAt(multi().audioInputParts[1].param8, 6)},
        {51, 7, 0, leafAt(arpeggio().common.param8, 6)},
        {52, 1, 0, leafAt(arpeggio().common.param16, 0)},
        {53, 36, 3, leafAt(arpeggio().parts[3].param8, 35)},
        {54, 5, 3, leafAt(arpeggio().parts[3].param16, 4)},
        {55, 2, 0, leafAt(arpeggio().commonFlag.param8, 1)},
        {56, 2, 14, leafAt(arpeggio().partsFlag[14].param8, 1)},
        {58, 1, 6, leafAt(voice(6).common.name, 0)},
        {58, 2, 6, leafAt(voice(6).common.type, 0)},
        {59, 19, 6, leafAt(voice(6).common.param8, 22)},
        {60, 1, 6, leafAt(voice(6).insertion.param8, 0)},
        {62, 3, 6, leafAt(voice(6).insertion.blocks[1].param16, 2)},
        // "FC" kVoiceElementParam8/kWaveSelect on a page of element 5.
        {68, 2, 2, leafAt(voice(2).elements[5].param8, 1)},
        {135, 1, 15, leafAt(voice(15).elements[72].param8, 0)},
        {135, 136, 15, leafAt(voice(15).elements[72].param8, 135)},
        {136, 1, 0, leafAt(voice(0).elements[0].param16, 0)},
        {208, 1, 15, leafAt(voice(15).elements[72].param16, 0)},
        {209, 1, 0, leafAt(voice(0).audition.param8, 0)},
        {209, 2, 8, leafAt(voice(8).audition.param8, 1)},
        {210, 1, 8, leafAt(voice(8).audition.param16, 0)},
    };
    for (const Case& c : cases) {
        const TMemLeaf leaf = service.leafFromAddress(c.block, c.parameter, c.part);
        EXPECT_EQ(leaf.node, c.expected.node) << c.block << "/" << c.parameter << "/" << c.part;
        EXPECT_EQ(leaf.index, c.expected.index) << c.block << "/" << c.parameter << "/" << c.part;
    }
    // kNumberOfElement sits at index 22 of every part's common array.
    for (UINT32 p = 0; p < 16; ++p) {
        // Parameter 19 maps to index 22, not 18, and the shift must be the same in all sixteen
        // parts.
        const TMemLeaf leaf = service.leafFromAddress(59, 19, static_cast<short>(p));
        EXPECT_EQ(leaf.node, handle(voice(p).common.param8)) << p;
        EXPECT_EQ(leaf.index, 22u) << p;
    }
}

TEST_F(LeafMapsReadOnly, NamedAddressesResolve) {
    struct Case {
        const char* text;
        SINT16 block;
        SINT16 instance;
        SINT16 parameter;
    };
    // The first two characters are a hexadecimal byte read as signed: 00 gives channel 0, FE gives
    // -2, FD gives -3 and FC gives -4. Two decimal digits may follow as the copy number, so
    // FE72kVoiceElementParam8 is block 63 + 72 = 135. The parameter names must be spelled exactly
    // as registered, including kReciveNoteOff and kLevelVelocitySnesitivity.
    const Case cases[] = {
        {"00kEditorState/kOnline", 216, 0, 3},
        {"00kEditorState/kMode", 216, 0, 1},
        {"FEkEditorState/kVoiceChange", 216, -2, 15},
        // The plain name is copy 0's block: the base a page's element is added to.
        {"FCkVoiceElementParam8/kWaveSelect", 63, -4, 2},
        {"FE05kVoiceElementParam8/kWaveSelect", 68, -2, 2},
        {"FE00kVoiceElementParam8/kElementAssign", 63, -2, 1},
        {"FE72kVoiceElementParam8/kCommonLfoBox3DepthRatio", 135, -2, 136},
        {"FE00kVoiceElementParam16/kWaveNumber", 136, -2, 1},
        {"FCkVoiceElementParam16/kWaveNumber", 136, -4, 1},
        {"FEkVoiceAuditionParam8/kNoteShift", 209, -2, 1},
        {"FE01kVoiceInsertionBlockParam16/kTypeIndex", 62, -2, 3},
        {"FDkVoiceInsertionBlockParam16/kTypeIndex", 61, -3, 3},
        {"0007kSystemMicroTuning/kName", 25, 0, 1},
        {"FDkSystemMicroTuningParam8/kKeyCs", 26, -3, 2},
        {"0002kSystemQuickSetupParam8/kArpMidiOutSwitch", 10, 0, 4},
        {"FE01kVoiceInsertionBlockMeter/kLevelMeter", 214, -2, 1},
        {"FEkArpeggioPartParam8/kHold", 53, -2, 5},
        {"FEkArpeggioPartParam8/kAccentVelocityThreashold", 53, -2, 21},
        {"FE00kVoiceElementParam8/kReciveNoteOff", 63, -2, 4},
        {"FCkVoiceElementParam8/kLevelVelocitySnesitivity", 63, -4, 35},
        {"FCkVoiceElementParam8/kFegLevelVelocityCurbe", 63, -4, 106},
        {"00kMultiCommonParam8/kAssignableKnob2Value", 37, 0, 28},
        {"00kSystemParam8/kDeviceNumber", 1, 0, 24},
        {"FEkSystemVoicePartParam8/kChangeTrigger", 4, -2, 2},
        {"00kPartSoloParam8/kSoloSwitch", 15, 0, 2},
        {"00kEditFlag/kVoice", 215, 0, 4},
    };
    for (const Case& c : cases) {
        const Parsed parsed = parse(service, c.text);
        // Stops at the first name that fails, because the address fields compared below would only
        // hold their zero defaults.
        ASSERT_EQ(parsed.result, S_OK) << c.text;
        EXPECT_EQ(parsed.first.block, c.block) << c.text;
        EXPECT_EQ(parsed.first.channel, c.instance) << c.text;
        EXPECT_EQ(parsed.first.parameter, c.parameter) << c.text;
    }
    // The page's element moves the plain block: element 5 is block 68, as named.
    const Parsed base = parse(service, "FCkVoiceElementParam8/kWaveSelect");
    const Parsed fifth = parse(service, "FE05kVoiceElementParam8/kWaveSelect");
    // Ties the two ways of naming an element together: 63 + 5 = 68. A page that adds its element
    // number to the plain block relies on this.
    EXPECT_EQ(base.first.block + 5, fifth.first.block);

    // These fail for different reasons: an unregistered parameter, an unknown block, copy 73 when
    // copies end at 72, a spelling other than the registered one, a copy number on a block that
    // has only one copy, and an unknown parameter of a known block.
    for (const char* text :
         {"00kMultiCommonParam8/kVolume", "00kNoSuchBlock/kName", "FE73kVoiceElementParam8/kPan",
          "00kVoiceElementParam8/kReceiveNoteOff", "0000kEditorState/kOnline", "00kEditorState/kOffline"})
        EXPECT_EQ(parse(service, text).result, E_FAIL) << text;
}

TEST_F(LeafMapsFixture, OnlineStartsOfflineAndClipsToOnline) {
    // Starting at -1 shows that the call really writes 0 on success and does not leave the
    // argument alone.
    SINT32 error = -1;
    EXPECT_EQ(service.MAPI_getIndParam(216, 3, 0, false, &error), 0);
    EXPECT_EQ(error, 0);
    // An out-of-range write succeeds and is clipped, not refused: 3 is stored as 2 here, and -1 is
    // stored as 0 below.
    EXPECT_EQ(service.MAPI_setIndParam(216, 3, 0, 3, service.MAPI_dirtyAllFlags(nullptr),
                                       IMemAPI::EPostAction_Default),
              S_OK);
    EXPECT_EQ(service.MAPI_getIndParam(216, 3, 0, false, nullptr), 2);
    EXPECT_EQ(service.MAPI_setIndParam(216, 3, 0, -1, service.MAPI_dirtyAllFlags(nullptr),
                                       IMemAPI::EPostAction_Default),
              S_OK);
    EXPECT_EQ(service.MAPI_getIndParam(216, 3, 0, false, nullptr), 0);
    EXPECT_EQ(service.MAPI_getIndParamMax(216, 3, 0, nullptr), 2);
}

TEST_F(LeafMapsReadOnly, InsideValuesStartAtTheirDefaults) {
    // The one value field serves as both the expected current value and the expected default,
    // since nothing has been written yet.
    struct Case {
        SINT16 block;
        SINT16 parameter;
        SINT16 part;
        int value;
        int maximum;
    };
    // The parts vary on purpose: blocks 213 and 214 and parameters 215/4 and 216/15 are asked for
    // part 15, the last one, while the others are asked for part 0.
    const Case cases[] = {
        {212, 1, 0, 0, 65535}, {213, 1, 15, 0, 65535}, {214, 1, 15, 0, 65535}, {215, 1, 0, 0, 1},
        {215, 4, 15, 0, 1},    {216, 1, 0, 5, 6},      {216, 2, 0, 5, 6},      {216, 6, 0, 1, 1},
        {216, 7, 0, 1, 1},     {216, 8, 0, 0, 15},     {216, 10, 0, 0, 72},    {216, 14, 0, 0, 7},
        {216, 15, 15, 0, 1},
    };
    for (const Case& c : cases) {
        SINT32 error = -1;
        EXPECT_EQ(service.MAPI_getIndParam(c.block, c.parameter, c.part, false, &error), c.value)
            << c.block << "/" << c.parameter << "/" << c.part;
        EXPECT_EQ(error, 0);
        EXPECT_EQ(service.MAPI_getIndParamMax(c.block, c.parameter, c.part, nullptr), c.maximum);
        EXPECT_EQ(service.MAPI_getIndParamDefault(c.block, c.parameter, c.part, false, nullptr), c.value);
    }
}

TEST_F(LeafMapsReadOnly, EditorStateDisplayNamesAndValueNames) {
    struct Case {
        SINT16 parameter;
        int value;
        const char* text;
    };
    // Parameter 10 shows a note name with value / 12 as its number, so 12 is "C  1" and 13 is "C#
    // 1". Parameter 14 counts from one, so 0 shows as "1". The values -1, 73 and 8 lie outside the
    // ranges and give an empty text.
    const Case cases[] = {{10, 0, "C  0"}, {10, 12, "C  1"}, {10, 13, "C# 1"}, {10, 72, "C  6"}, {10, 73, ""},
                          {10, -1, ""},    {14, 0, "1"},     {14, 7, "8"},     {14, 8, ""}};
    for (const Case& c : cases) {
        // The preset text proves that the empty answers are written by the call. Out-of-range
        // values still return S_OK.
        QString text = QStringLiteral("unchanged");
        EXPECT_EQ(service.MAPI_getDisplayStringForValue(0, 0, &text, nullptr, c.value, 0, 216, c.parameter),
                  S_OK);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.parameter << ": " << c.value;
    }
    QString name;
    bool valid = false;
    EXPECT_EQ(service.MAPI_getParamName(216, 10, 0, name, &valid), S_OK);
    EXPECT_EQ(name, QStringLiteral("Drum Key"));
    EXPECT_TRUE(valid);
    // The same name and flag variables are used again, so this call has to overwrite the earlier
    // result.
    EXPECT_EQ(service.MAPI_getParamName(216, 14, 0, name, &valid), S_OK);
    EXPECT_EQ(name, QStringLiteral("Micro Tuning Number"));
    // Other inside values have no value names.
    QString text;
    // Parameter 3 has no value-name function, and that is reported as a failure, unlike a value
    // outside the range of a parameter that has one.
    EXPECT_EQ(service.MAPI_getDisplayStringForValue(0, 0, &text, nullptr, 1, 0, 216, 3), E_FAIL);
}

TEST_F(LeafMapsFixture, UnassignedBlocksAndParametersPastAListResolveToNothing) {
    // The first rows are block numbers with no table, including 0 and 217 just outside the
    // numbered range. Then come parameters past either end of a list or in a gap inside it, such
    // as 37/1 and 37/4. The rest are parts that do not exist, such as a third audio input in
    // 48/1/2 or part 16 in 47/1/16.
    const Address cases[] = {
        {12, 1, 0},   {17, 1, 0},   {34, 1, 0},    {35, 1, 0},  {49, 1, 0},  {50, 1, 0},   {57, 1, 0},
        {211, 1, 0},  {0, 1, 0},    {217, 1, 0},   {1, 25, 0},  {1, 0, 0},   {37, 1, 0},   {37, 4, 0},
        {59, 90, 15}, {63, 137, 0}, {135, 137, 0}, {136, 2, 0}, {215, 5, 0}, {216, 16, 0}, {216, 0, 0},
        {47, 56, 0},  {48, 8, 1},   {48, 1, 2},    {47, 1, 16}, {216, 3, 1}, {212, 1, 1},
    };
    for (const auto& [block, parameter, part] : cases) {
        // Preset to success, so the failure code below must come from the call.
        SINT32 error = 0;
        service.MAPI_getIndParam(block, parameter, part, false, &error);
        EXPECT_EQ(error, kFailed) << block << "/" << parameter << "/" << part;
        // A write to such an address must be refused as well, and the leaf look-up must give the
        // empty reference, so reading, writing and resolving agree.
        EXPECT_EQ(service.MAPI_setIndParam(block, parameter, part, 1, service.MAPI_dirtyAllFlags(nullptr),
                                           IMemAPI::EPostAction_Default),
                  E_FAIL)
            << block << "/" << parameter << "/" << part;
        EXPECT_TRUE(service.leafFromAddress(block, parameter, part).isNull());
    }
}

TEST_F(LeafMapsFixture, VoiceModeReadsTheSystemMasterEq) {
    ModelSrv_tollan::ModelParameters<UINT8>& systemEq = system().master.eq.param8;
    ModelSrv_tollan::ModelParameters<UINT8>& multiEq = multi().masterEq.param8;
    const UINT8 low = systemEq.getSpecification()->minimum(0);
    const UINT8 high = systemEq.getSpecification()->maximum(0);
    // The two equalisers need different values, or the reads below could not tell which of them
    // answered.
    ASSERT_LT(low, high);
    ASSERT_EQ(systemEq.set(low, 0, true), ModelSrv_tollan::ModelResult_Done);
    ASSERT_EQ(multiEq.set(high, 0, true), ModelSrv_tollan::ModelResult_Done);

    // Address 42/1/0 stays the same throughout; only this flag decides whether it reaches the
    // multi's equaliser or its twin in the system.
    service.voiceMode = true;
    EXPECT_EQ(service.MAPI_getIndParam(42, 1, 0, false, nullptr), low);
    service.voiceMode = false;
    EXPECT_EQ(service.MAPI_getIndParam(42, 1, 0, false, nullptr), high);

    // A write in voice mode reaches the system's EQ and leaves the multi's alone.
    service.voiceMode = true;
    // The sum is computed as int, so it cannot overflow UINT8 before it is halved: 100 and 200
    // would give 150.
    const UINT8 middle = static_cast<UINT8>((low + high) / 2);
    EXPECT_EQ(service.MAPI_setIndParam(42, 1, 0, middle, service.MAPI_dirtyAllFlags(nullptr),
                                       IMemAPI::EPostAction_Default),
              S_OK);
    UINT8 stored = 0;
    systemEq.get(stored, 0);
    EXPECT_EQ(stored, middle);
    multiEq.get(stored, 0);
    // The multi's array must still hold the value set at the start. A write that reached both
    // arrays would pass the check on the system side and fail here.
    EXPECT_EQ(stored, high);
}

TEST_F(LeafMapsReadOnly, OnlyPartZeroAndBothAudioInputsAreRedirected) {
    // The multi part's addresses with a twin in part 0's voice or the system.
    const std::set<SINT16> partZeroTwins{3,  8,  9,  12, 13, 15, 16, 18, 21, 22, 23,
                                         44, 45, 46, 47, 48, 49, 51, 52, 53, 54};
    for (SINT16 part = 0; part < 16; ++part) {
        for (SINT16 parameter = 1; parameter <= 55; ++parameter) {
            const TMemLeaf found = service.registeredLeaf(47, parameter, part);
            // All 55 parameters must be registered for all 16 parts, redirected or not, so the
            // comparison below never works on an empty reference.
            ASSERT_FALSE(found.isNull());
            const TMemLeaf inVoiceMode = service.maps.leafInMode(found, true);
            // leafInMode returns its argument unchanged when there is no twin, so inequality means
            // redirection.
            const bool redirected = !(inVoiceMode == found);
            // Checked as an equality of conditions, so it fails for a missing redirect and for an
            // unexpected one. Parameter 12 must move in part 0 and stay put in part 1.
            EXPECT_EQ(redirected, part == 0 && partZeroTwins.count(parameter) == 1)
                << "47/" << parameter << "/" << part;
            if (redirected) {
                // For these addresses the twin must lie in voice 0, whichever of its arrays holds
                // it.
                EXPECT_EQ(static_cast<ModelPart*>(inVoiceMode.node)->getRoot(), &voice(0)) << parameter;
            }
        }
    }
    for (SINT16 input = 0; input < 2; ++input) {
        for (SINT16 parameter = 1; parameter <= 7; ++parameter) {
            const TMemLeaf found = service.registeredLeaf(48, parameter, input);
            EXPECT_EQ(found.node, handle(multi().audioInputParts[static_cast<UINT32>(input)].param8));
            const TMemLeaf leaf = service.maps.leafInMode(found, true);
            EXPECT_EQ(leaf.node, handle(system().audioInputParts[static_cast<UINT32>(input)].param8))
                << "48/" << parameter << "/" << input;
            // The twin keeps the index and changes only the node: parameter 7 is index 6 in both
            // the multi's and the system's array.
            EXPECT_EQ(leaf.index, static_cast<UINT32>(parameter - 1));
            EXPECT_EQ(service.maps.leafInMode(found, false), found);
        }
    }
    // A part's own voice settings are never redirected.
    const TMemLeaf volume = service.registeredLeaf(59, 20, 0);
    EXPECT_EQ(volume, leafAt(voice(0).common.param8, 23));
    // This leaf is itself the twin of 47/12/0. Looked up in voice mode it must stay where it is,
    // so the redirect is a single step and not a chain.
    EXPECT_EQ(service.maps.leafInMode(volume, true), volume);
}

TEST_F(LeafMapsReadOnly, VoiceModeTwinsBothWays) {
    struct Case {
        SINT16 block;
        SINT16 parameter;
        SINT16 part;
        TMemLeaf twin;
    };
    // Twins need not share an index with the multi's leaf. 37/27 is index 26 in the multi and
    // index 17 in the voice, while the equaliser and effect rows keep their index.
    const Case cases[] = {
        {37, 3, 0, leafAt(voice(0).common.param8, 4)},
        {37, 27, 0, leafAt(voice(0).common.param8, 17)},
        {37, 28, 0, leafAt(voice(0).common.param8, 18)},
        {42, 1, 0, leafAt(system().master.eq.param8, 0)},
        {42, 18, 0, leafAt(system().master.eq.param8, 17)},
        {43, 1, 0, leafAt(system().master.effect.param8, 0)},
        {44, 3, 0, leafAt(system().master.effect.param16, 2)},
        {44, 21, 0, leafAt(system().master.effect.param16, 20)},
        {47, 3, 0, leafAt(voice(0).common.param8, 25)},  // kMonoPolyMode
        {47, 12, 0, leafAt(voice(0).common.param8, 23)}, // kVolume
        {47, 13, 0, leafAt(voice(0).common.param8, 5)},  // kPan
        {47, 18, 0, leafAt(voice(0).common.param8, 6)},  // the voice's own index 6
        {47, 23, 0, leafAt(voice(0).common.param8, 30)}, // kPortamentoMode
        {47, 44, 0, leafAt(voice(0).common.param8, 7)},
        {47, 54, 0, leafAt(voice(0).common.param8, 16)},
        {48, 1, 0, leafAt(system().audioInputParts[0].param8, 0)},
        {48, 7, 1, leafAt(system().audioInputParts[1].param8, 6)},
        {51, 1, 0, leafAt(arpeggio().parts[0].param8, 0)},
        {53, 2, 0, leafAt(system().system.param8, 31)},
        {53, 3, 0, leafAt(system().system.param8, 32)},
    };
    for (const Case& c : cases) {
        const TMemLeaf multiLeaf = service.registeredLeaf(c.block, c.parameter, c.part);
        TMemLeaf twin;
        // The forward look-up must succeed before its result is used as the key of the reverse
        // one, which has to lead back to exactly the leaf the case started from.
        ASSERT_TRUE(service.maps.voiceModeTwin(multiLeaf, twin)) << c.block << "/" << c.parameter;
        EXPECT_EQ(twin.node, c.twin.node) << c.block << "/" << c.parameter;
        EXPECT_EQ(twin.index, c.twin.index) << c.block << "/" << c.parameter;
        TMemLeaf back;
        ASSERT_TRUE(service.maps.multiModeTwin(twin, back));
        EXPECT_EQ(back, multiLeaf) << c.block << "/" << c.parameter;
    }
    EXPECT_EQ(service.maps.voiceModeTwinCount(), Vorn_LeafMaps::kLeafMapTwinSum);
    EXPECT_EQ(service.maps.voiceModeTwinCount(), 81u);
    // A twin with an address of its own still answers for itself outside voice mode.
    EXPECT_EQ(service.leafFromAddress(59, 5, 0).index, 4u);
    TMemLeaf none;
    // The same index in voice 1 has no partner, because the common array is only paired for voice
    // 0.
    EXPECT_FALSE(service.maps.multiModeTwin(leafAt(voice(1).common.param8, 4), none));
}

TEST_F(LeafMapsFixture, TwinsOnlyInTheModelGetUpdaters) {
    const QList<void*>& updaters = service.updaterNodes();
    // A set of nodes, since many addresses share one array and each array needs a single updater.
    std::set<void*> registered;
    for (const auto& entry : service.leaves())
        registered.insert(entry.second.node);
    for (void* node : registered)
        EXPECT_TRUE(updaters.contains(node));
    // Leaves that only a twin reaches.
    ModelPart* twinsOnly[] = {&system().master.eq.param8, &system().master.effect.param8,
                              &system().master.effect.param16, &system().audioInputParts[0].param8,
                              &system().audioInputParts[1].param8};
    for (ModelPart* node : twinsOnly) {
        // Confirms the premise first: these nodes have no address, so only the twin registration
        // can have given them an updater.
        EXPECT_EQ(registered.count(handle(*node)), 0u);
        EXPECT_TRUE(updaters.contains(handle(*node)));
    }
    // The exact size rules out both duplicates and extra nodes: every addressed node once, plus
    // the five listed above.
    EXPECT_EQ(updaters.size(), static_cast<qsizetype>(registered.size() + std::size(twinsOnly)));
    // Each node subscribed once: its changes reach the service once.
    const std::vector<void*> voiceLeaves = service.maps.voiceModeLeaves();
    EXPECT_EQ(std::set<void*>(voiceLeaves.begin(), voiceLeaves.end()).size(), voiceLeaves.size());
    EXPECT_EQ(voiceLeaves.size(), 8u) << "voice 0's common array, the system's array, EQ, effect switch and "
                                         "array, the two audio-input parts and the first arpeggio part";

    // A change of a leaf that only a twin reaches arrives at the service.
    service.updated.clear();
    auto& eq = system().master.eq.param8;
    constexpr UINT32 kGain2 = 4;
    UINT8 value = 0;
    eq.get(value, kGain2);
    const UINT8 low = eq.getSpecification()->minimum(kGain2);
    // The value written has to differ from the current one to be a change: the minimum is used
    // unless the array already holds it, and then the maximum.
    const UINT8 other = value == low ? eq.getSpecification()->maximum(kGain2) : low;
    ASSERT_EQ(eq.set(other, kGain2, false), ModelSrv_tollan::ModelResult_Done);
    // Exactly one report: none would mean the node has no subscription, two would mean it was
    // subscribed twice. The assertion also guards the access to element 0.
    ASSERT_EQ(service.updated.size(), 1u);
    EXPECT_EQ(service.updated[0].first, handle(eq));
    EXPECT_EQ(service.updated[0].second, static_cast<int>(kGain2));
}

TEST_F(LeafMapsReadOnly, EffectTypeLeaves) {
    struct Case {
        SINT16 block;
        SINT16 part;
        ModelPart* leaf;
    };
    // Three effects of the multi plus two insertion blocks in each of 16 voices make 3 + 32 = 35
    // cases, the number typeLeafCount must give.
    std::vector<Case> cases = {{39, 0, &multi().reverb.param16},
                               {41, 0, &multi().chorus.param16},
                               {44, 0, &multi().masterEffect.param16}};
    for (SINT16 p = 0; p < 16; ++p) {
        cases.push_back({61, p, &voice(static_cast<UINT32>(p)).insertion.blocks[0].param16});
        cases.push_back({62, p, &voice(static_cast<UINT32>(p)).insertion.blocks[1].param16});
    }
    for (const Case& c : cases) {
        // In every case the type is parameter 3, which is index 2 of the param16 array.
        EXPECT_EQ(service.maps.typeLeaf(c.block, 3, c.part), handle(*c.leaf)) << c.block << "/" << c.part;
        UINT32 index = 0;
        ASSERT_TRUE(service.maps.typeLeafIndex(handle(*c.leaf), index));
        EXPECT_EQ(index, 2u);
        EXPECT_TRUE(service.maps.isTypeLeaf(leafAt(*c.leaf, 2)));
        // The neighbouring index shows that the mark belongs to one leaf and not to the whole
        // array.
        EXPECT_FALSE(service.maps.isTypeLeaf(leafAt(*c.leaf, 3)));
        // Still an ordinary address of the model service too.
        EXPECT_EQ(service.leafFromAddress(c.block, 3, c.part), leafAt(*c.leaf, 2));
    }
    EXPECT_EQ(service.maps.typeLeafCount(), 35u);
    // The master effect's voice-mode twin is a type leaf as well; the EQ is not.
    EXPECT_TRUE(service.maps.isTypeLeaf(leafAt(system().master.effect.param16, 2)));
    // One more than the 35 addresses: the system's master effect has no address, but inherits the
    // mark as the twin of 44/3.
    EXPECT_EQ(service.maps.typeLeafIndexCount(), 36u);
    UINT32 index = 0;
    EXPECT_FALSE(service.maps.typeLeafIndex(handle(system().master.eq.param8), index));
    // Each of these differs from a real case in one number only: parameter 4 for 3, part 1 of a
    // block with one part, and part 16 where the last is 15.
    EXPECT_EQ(service.maps.typeLeaf(39, 4, 0), nullptr);
    EXPECT_EQ(service.maps.typeLeaf(39, 3, 1), nullptr);
    EXPECT_EQ(service.maps.typeLeaf(61, 3, 16), nullptr);
}

TEST_F(LeafMapsReadOnly, IndexUsedAndForceUpdateMarks) {
    // Starts with the marks outside the parts, four addresses. The loop below adds the same marks
    // for every part.
    std::set<Address> indexUsed{{1, 5, 0}, {1, 6, 0}, {48, 7, 0}, {48, 7, 1}};
    std::set<Address> forceUpdate;
    for (SINT16 p = 0; p < 16; ++p) {
        indexUsed.insert({47, 2, p});
        indexUsed.insert({47, 24, p});
        for (SINT16 n : {36, 39, 42, 45, 48, 51, 37, 40, 43, 46, 49, 52, 65, 67, 69})
            indexUsed.insert({59, n, p});
        for (SINT16 n = 1; n <= 3; ++n)
            forceUpdate.insert({45, n, p});
        for (SINT16 n = 1; n <= 5; ++n)
            forceUpdate.insert({54, n, p});
        for (SINT16 e = 0; e < 73; ++e) {
            indexUsed.insert({static_cast<SINT16>(63 + e), 22, p});
            indexUsed.insert({static_cast<SINT16>(63 + e), 84, p});
            forceUpdate.insert({static_cast<SINT16>(63 + e), 2, p});
            forceUpdate.insert({static_cast<SINT16>(136 + e), 1, p});
        }
    }
    // Counts the expectation itself: 4 + 16 * (2 + 15 + 2 * 73) = 2612.
    EXPECT_EQ(indexUsed.size(), 2612u);
    // Likewise 16 * (3 + 5 + 2 * 73) = 2464. Comparing whole sets afterwards finds extra marks as
    // well as missing ones.
    EXPECT_EQ(forceUpdate.size(), 2464u);
    EXPECT_EQ(service.indexUsedAddresses(), indexUsed);
    EXPECT_EQ(service.forceUpdateAddresses(), forceUpdate);
}

TEST_F(LeafMapsReadOnly, NodeNames) {
    struct Case {
        ModelPart* node;
        const char* name;
    };
    // An empty string means the pass gave the node an empty name, which is not the same as a null
    // name. Numbers in names count from one, so parts[15] is "Part16" and elements[7] is
    // "Element8".
    const Case cases[] = {
        {&additional().multi, ""},
        {&additional().multi.parts, ""},
        {&additional().multi.parts[0], "Part1"},
        {&additional().multi.parts[15], "Part16"},
        {&additional().efSwitch, ""},
        {&additional().asgnSw.parts, ""},
        {&additional().asgnSw.parts[7], "Part8"},
        {&system(), "Global"},
        {&system().system, ""},
        {&system().master, ""},
        {&system().master.eq, "MasterEq"},
        {&system().master.effect, "MasterEffect"},
        {&system().audioInputParts, ""},
        {&system().audioInputParts[0], "AD"},
        {&system().audioInputParts[1], "vNET"},
        {&multi(), "Multi"},
        {&multi().common, ""},
        {&multi().common.name, "Multi Name"},
        {&multi().parts, ""},
        {&multi().parts[2], "Part3"},
        {&multi().parts[2].eq, "EQ"},
        {&multi().audioInputParts[1], "vNET"},
        {&arpeggio(), "Arpeggio"},
        {&arpeggio().common, ""},
        {&arpeggio().parts, ""},
        {&arpeggio().partsFlag, ""},
        {&arpeggio().parts[9], "Part10"},
        {&arpeggio().partsFlag[9], "Part10"},
        {&voice(0), "Part1"},
        {&voice(15), "Part16"},
        {&voice(4).common, ""},
        {&voice(4).common.name, "Voice Name"},
        {&voice(4).insertion.blocks, ""},
        {&voice(4).insertion.blocks[0], "Effect A"},
        {&voice(4).insertion.blocks[1], "Effect B"},
        {&voice(4).elements, ""},
        {&voice(4).elements[0], "Element1"},
        {&voice(4).elements[7], "Element8"},
    };
    for (const Case& c : cases) {
        // Keeps an unnamed node from being taken for one with an empty name, and stops before a
        // null name is compared.
        ASSERT_NE(c.node->getName(), nullptr) << c.name;
        EXPECT_STREQ(c.node->getName(), c.name);
    }
    // What the pass does not name keeps the model's names.
    EXPECT_STREQ(voice(4).common.param8.getName(), "param8");
    EXPECT_STREQ(multi().parts[2].eq.param8.getName(), "param8");
    // This compares the pointers, so it only shows that the two elements do not share one string.
    // The text itself is checked below.
    EXPECT_NE(voice(4).elements[8].getName(), voice(4).elements[7].getName());
    const char* ninth = voice(4).elements[8].getName();
    // Naming stops after the eighth element. The null test must come first, since strncmp may not
    // be given a null pointer.
    EXPECT_TRUE(ninth == nullptr || std::strncmp(ninth, "Element", 7) != 0);
}

// ---- The registration functions and the maps on their own ---------------------------------

class LeafMapsFunctions : public ::testing::Test {
protected:
    // No registration pass runs here, so every test starts with empty tables and adds its own
    // entries. The model is declared first so that it outlives the service.
    LeafMapsCore model;
    LeafMapsTestService service;

    // Each element of voice 0 has its own param8 array, which gives the tests as many distinct
    // node handles as they need.
    void* node(UINT32 element) { return handle(model.core->voice(0)->elements[element].param8); }
};

TEST_F(LeafMapsFunctions, AddAssistantMapExNamesTheCopyAndTheBase) {
    // The copy number is added to the block: base 100 with copy 0 is block 100, and with copy 3,
    // as in the next call, block 103. Parameter 1 and part 2 stay the same.
    addAssistantMapEx(&service, "kBlock", "kFirst", 100, 1, 0, 2, node(0), 0);
    addAssistantMapEx(&service, "kBlock", "kFirst", 100, 1, 3, 2, node(3), 0);
    EXPECT_EQ(service.registeredLeaf(100, 1, 2).node, node(0));
    EXPECT_EQ(service.registeredLeaf(103, 1, 2).node, node(3));
    EXPECT_EQ(service.blockNumber("00kBlock"), 100);
    EXPECT_EQ(service.blockNumber("kBlock"), 100);
    EXPECT_EQ(service.blockNumber("03kBlock"), 103);
    // Without a copy number the text uses the plain name and reaches copy 0; with 03 it reaches
    // the numbered block.
    EXPECT_EQ(parse(service, "FCkBlock/kFirst").first.block, 100);
    EXPECT_EQ(parse(service, "FE03kBlock/kFirst").first.block, 103);
    // Null objects do nothing.
    addAssistantMapEx(nullptr, "kBlock", "kFirst", 100, 1, 0, 2, node(0), 0);
    addInsideValMapEx(nullptr, "kMeter", "kLevel", 120, 1, 0, 0, 0, 9, 4);

    // Copy 1 of base block 120 is block 121, part 4. The last argument is the value read back on
    // the next line.
    addInsideValMapEx(&service, "kMeter", "kLevel", 120, 1, 1, 4, 0, 9, 4);
    EXPECT_EQ(service.MAPI_getIndParam(121, 1, 4, false, nullptr), 4);
    EXPECT_EQ(service.blockNumber("01kMeter"), 121);
    // -1 is the answer for an unknown name. The order matters: this has to be asked before copy 0
    // is added below, which registers the plain name.
    EXPECT_EQ(service.blockNumber("kMeter"), -1) << "only copy 0 names the plain block";
    addInsideValMapEx(&service, "kMeter", "kLevel", 120, 1, 0, 4, 0, 9, 4);
    EXPECT_EQ(service.blockNumber("kMeter"), 120);
}

TEST_F(LeafMapsFunctions, AddAssistantMapExSecondFormNamesBothSides) {
    // Both sides have a copy number here: block 140 + 2 = 142 and parameter 10 + 3 = 13. The last
    // argument is the index within the node.
    addAssistantMapEx(&service, "kBank", "kSlot", 140, 10, 2, 3, 0, node(1), 5);
    EXPECT_EQ(service.registeredLeaf(142, 13, 0), (TMemLeaf{node(1), 5}));
    EXPECT_EQ(parse(service, "0002kBank/03kSlot").first.parameter, 13);
    // Plain names are registered only by a copy 0. The check has to stand before the later calls,
    // because the last of them makes this very text resolve.
    EXPECT_EQ(parse(service, "00kBank/kSlot").result, E_FAIL) << "neither copy is 0";

    // With block copy 0 and slot copy 4 the block gains its plain name while the slot keeps its
    // number: parameter 10 + 4 = 14.
    addAssistantMapEx(&service, "kBank", "kSlot", 140, 10, 0, 4, 0, node(1), 6);
    const Parsed blockPlain = parse(service, "00kBank/04kSlot");
    EXPECT_EQ(blockPlain.first.block, 140);
    EXPECT_EQ(blockPlain.first.parameter, 14);

    // The reverse case: the block is numbered, 140 + 5 = 145, and the slot takes its plain name at
    // parameter 10.
    addAssistantMapEx(&service, "kBank", "kSlot", 140, 10, 5, 0, 0, node(1), 7);
    const Parsed slotPlain = parse(service, "0005kBank/kSlot");
    EXPECT_EQ(slotPlain.first.block, 145);
    EXPECT_EQ(slotPlain.first.parameter, 10);

    addAssistantMapEx(&service, "kBank", "kSlot", 140, 10, 0, 0, 0, node(1), 8);
    const Parsed bothPlain = parse(service, "00kBank/kSlot");
    EXPECT_EQ(bothPlain.first.block, 140);
    EXPECT_EQ(bothPlain.first.parameter, 10);
}

TEST_F(LeafMapsFunctions, TypeLeavesAndTwinsOnTheirOwn) {
    VornLeafMaps& maps = service.maps;
    // Unlike after the full pass, the maps start empty here, so the counts further down cover only
    // this test's own entries.
    EXPECT_TRUE(maps.isEmpty());
    void* typeNode = handle(model.core->multi()->reverb.param16);
    void* twinNode = handle(model.core->system()->master.effect.param16);
    void* otherTwin = handle(model.core->system()->master.eq.param8);
    // One call fills both sides: the maps learn the type leaf, and the service gets an ordinary
    // address with its block name. Base block 150 with copy 1 is 151.
    maps.addAssistantTypeMapEx(service, "kFx", "kTypeIndex", 150, 3, 1, 2, typeNode, 2);
    EXPECT_EQ(maps.typeLeaf(151, 3, 2), typeNode);
    EXPECT_EQ(service.registeredLeaf(151, 3, 2), (TMemLeaf{typeNode, 2}));
    EXPECT_EQ(service.blockNumber("01kFx"), 151);
    EXPECT_EQ(service.blockNumber("kFx"), -1);
    maps.addAssistantTypeMapEx(service, "kFx", "kTypeIndex", 150, 3, 0, 2, typeNode, 2);
    EXPECT_EQ(service.blockNumber("kFx"), 150);

    // A twin of another index of a type leaf is no type leaf.
    maps.addVoiceModeParamMap(service, typeNode, 3, otherTwin, 0);
    UINT32 index = 0;
    EXPECT_FALSE(maps.typeLeafIndex(otherTwin, index));
    EXPECT_TRUE(service.updaterNodes().contains(otherTwin));
    // The twin of exactly the type index is one.
    maps.addVoiceModeParamMap(service, typeNode, 2, twinNode, 2);
    ASSERT_TRUE(maps.typeLeafIndex(twinNode, index));
    EXPECT_EQ(index, 2u);
    // The twin nodes are listed in the order they were paired, not by address.
    EXPECT_EQ(maps.voiceModeLeaves(), (std::vector<void*>{otherTwin, twinNode}));
    // Null leaves pair nothing.
    maps.addVoiceModeParamMap(service, nullptr, 0, twinNode, 1);
    maps.addVoiceModeParamMap(service, typeNode, 4, nullptr, 1);
    // Still the two pairs made above: a null on either side is ignored and does not count.
    EXPECT_EQ(maps.voiceModeTwinCount(), 2u);

    // The empty reference stays empty in voice mode; multi mode never redirects.
    EXPECT_TRUE(maps.leafInMode(TMemLeaf{}, true).isNull());
    EXPECT_EQ(maps.leafInMode(TMemLeaf{typeNode, 2}, false), (TMemLeaf{typeNode, 2}));
    EXPECT_EQ(maps.leafInMode(TMemLeaf{typeNode, 2}, true), (TMemLeaf{twinNode, 2}));
    // Only indices 2 and 3 of this node are paired, so index 5 comes back unchanged even in voice
    // mode.
    EXPECT_EQ(maps.leafInMode(TMemLeaf{typeNode, 5}, true), (TMemLeaf{typeNode, 5}));
}

} // namespace

// ---- The open-addressed tables behind the maps' look-ups -------------------------------------
// The effect-type leaves' indices and the voice-mode twins: every answer the same
// as an ordered map's over the same writes, also where keys crowd one home entry,
// where the table grows, and for the null leaf.
namespace {

// These addresses point at nothing and serve as keys only, so they must never be dereferenced.
void* tableNodeAt(std::uintptr_t address) {
    return reinterpret_cast<void*>(address);
}

// How the keys of a case are made: the i-th node, and the index beside it.
struct TableKeyShape {
    const char* name;
    // The i-th node lies at first + step * i. With a step of 0 every i gives the same node, and
    // only the index tells the leaves apart.
    std::uintptr_t first;
    std::uintptr_t step;
    UINT32 indices; // leaves per node for the pairs (1: index 0 only)
};

// The spacing decides how much the keys have in common. At 1 MB apart the low 20 bits of every
// address are zero, so a table that picked its home entry from low bits alone would send all of
// them to one place.
const std::vector<TableKeyShape> kTableKeyShapes = {
    {"nodes 16 bytes apart", 0x10000, 16, 1},
    {"nodes a page apart", 0x7f0000000000, 4096, 1},
    // Steps that are powers of two far apart share their low bits entirely.
    {"nodes 1 MB apart", 0x100000, 1u << 20, 1},
    {"few nodes, many indices", 0x20000, 64, 64},
    {"one node, many indices", 0x30000, 0, 500},
};

// Gives nodes * indices leaves, grouped by node: 40 nodes with 64 indices make 2560 leaves, and
// the single-node shape with 500 indices makes 500.
std::vector<TMemLeaf> tableLeavesOf(const TableKeyShape& shape, int nodes) {
    std::vector<TMemLeaf> leaves;
    for (int n = 0; n < nodes; ++n)
        for (UINT32 i = 0; i < shape.indices; ++i)
            leaves.push_back(TMemLeaf{tableNodeAt(shape.first + shape.step * std::uintptr_t(n)), i});
    return leaves;
}

TEST(VornLeafTables, TypeLeafIndicesAnswerAsAnOrderedMap) {
    for (const TableKeyShape& shape : kTableKeyShapes) {
        if (shape.step == 0) continue; // one node holds one index
        // A fixed seed makes every run use the same keys and values, so a failure can be repeated.
        std::mt19937 random(7);
        VornTypeLeafIndices table;
        std::map<void*, UINT32> expected;
        // Sizes across several growths, each key set once and some again.
        for (int n = 0; n < 700; ++n) {
            void* const leaf = tableNodeAt(shape.first + shape.step * std::uintptr_t(n));
            // First writes stay below 200 and overwrites start at 1000, so a value left over from
            // before an overwrite is easy to recognise.
            const UINT32 index = random() % 200;
            table.set(leaf, index);
            expected[leaf] = index;
            if (n % 3 == 0) {
                // Picks one of the keys 0 to n, all of which are already set. The write must
                // replace the value and leave the size alone.
                void* const again = tableNodeAt(shape.first + shape.step * std::uintptr_t(random() % (n + 1)));
                table.set(again, 1000 + UINT32(n));
                expected[again] = 1000 + UINT32(n);
            }
            // Checked after every step, so a key lost or doubled while the table grows is reported
            // at the step where it happened.
            ASSERT_EQ(table.size(), expected.size()) << shape.name << " after " << n;
        }
        // Every key held, and keys never set in between and around them.
        for (int n = -5; n < 720; ++n) {
            for (std::uintptr_t offset : {std::uintptr_t(0), std::uintptr_t(8)}) {
                // A negative n wraps around as an unsigned number, and the sum comes out below the
                // first key: 0x10000 with step 16 and n = -5 gives 0xFFB0. In the 1 MB shape n =
                // -1 gives address 0, so the null key is asked for too. The offset of 8 falls
                // between keys, as every step used here is at least 16.
                void* const leaf = tableNodeAt(shape.first + shape.step * std::uintptr_t(n) + offset);
                const auto found = expected.find(leaf);
                // A marker no write ever stores. It must survive a miss, because find may change
                // its output only when the key is there.
                UINT32 index = 0xDEADu;
                ASSERT_EQ(table.find(leaf, index), found != expected.end()) << shape.name << " key " << n;
                EXPECT_EQ(index, found != expected.end() ? found->second : 0xDEADu) << shape.name << " key " << n;
            }
        }
    }
}

TEST(VornLeafTables, TheNullLeafIsAKeyOfItsOwn) {
    VornTypeLeafIndices table;
    UINT32 index = 5;
    EXPECT_FALSE(table.find(nullptr, index));
    EXPECT_EQ(index, 5u);
    table.set(tableNodeAt(0x1000), 3);
    // Asked with one real entry present, so the table has storage to search and the empty case
    // above does not decide the answer.
    EXPECT_FALSE(table.find(nullptr, index)) << "a free entry must not read as the null leaf";
    // Here null is an ordinary key that can be set, counted and overwritten, in contrast to the
    // leaf pairs, which refuse it.
    table.set(nullptr, 9);
    ASSERT_TRUE(table.find(nullptr, index));
    EXPECT_EQ(index, 9u);
    EXPECT_EQ(table.size(), 2u);
    table.set(nullptr, 11);
    // A second write to the null key replaces 9 by 11 and must not count as a new entry.
    EXPECT_EQ(table.size(), 2u);
    // Growing the table keeps the null leaf and the others.
    for (std::uintptr_t n = 1; n <= 100; ++n)
        table.set(tableNodeAt(0x2000 + 16 * n), UINT32(n));
    // One entry at 0x1000, the null leaf and the hundred just added. The two older ones are then
    // read back, since growing has to carry them over.
    EXPECT_EQ(table.size(), 102u);
    ASSERT_TRUE(table.find(nullptr, index));
    EXPECT_EQ(index, 11u);
    ASSERT_TRUE(table.find(tableNodeAt(0x1000), index));
    EXPECT_EQ(index, 3u);
    EXPECT_FALSE(table.empty());
}

TEST(VornLeafTables, LeafPairsAnswerAsAnOrderedMap) {
    for (const TableKeyShape& shape : kTableKeyShapes) {
        std::mt19937 random(11);
        // With a step of 0 more nodes would only repeat the same keys, so one is enough; the other
        // shapes use 40.
        const std::vector<TMemLeaf> leaves = tableLeavesOf(shape, shape.step == 0 ? 1 : 40);
        VornLeafPairs table;
        std::map<std::pair<void*, UINT32>, TMemLeaf> expected;
        for (std::size_t k = 0; k < leaves.size(); ++k) {
            // First targets lie from 0x900000 up to less than 0xA00000, and overwrites start at
            // 0xA00000. A wrong answer therefore shows which kind of write it came from.
            const TMemLeaf to{tableNodeAt(0x900000 + 32 * (random() % 5000)), UINT32(random() % 300)};
            table.set(leaves[k], to);
            expected[{leaves[k].node, leaves[k].index}] = to;
            if (k % 4 == 0) {
                // One of the keys written so far, possibly the one just set. On every fourth step
                // it gets a new target, and the size has to stay the same.
                const TMemLeaf& again = leaves[random() % (k + 1)];
                const TMemLeaf other{tableNodeAt(0xA00000 + 8 * k), UINT32(k)};
                table.set(again, other);
                expected[{again.node, again.index}] = other;
            }
            ASSERT_EQ(table.size(), expected.size()) << shape.name << " after " << k;
        }
        std::vector<TMemLeaf> asked = leaves;
        // Neighbours never set: the next index, another node with the same index.
        for (const TMemLeaf& leaf : leaves) {
            // Adding the number of indices per node leads just past those in use: with 64 indices,
            // index 3 becomes 67, which was never set.
            asked.push_back(TMemLeaf{leaf.node, leaf.index + shape.indices});
            // Shifting the node by 8 bytes gives an address that is no key in any shape, so a
            // match on the index alone would be caught.
            asked.push_back(TMemLeaf{tableNodeAt(reinterpret_cast<std::uintptr_t>(leaf.node) + 8), leaf.index});
        }
        for (const TMemLeaf& leaf : asked) {
            const auto found = expected.find({leaf.node, leaf.index});
            // A marker that no write uses. It tells a result that was written from one that was
            // left alone.
            TMemLeaf to{tableNodeAt(0xBAD), 77};
            ASSERT_EQ(table.find(leaf, to), found != expected.end())
                << shape.name << " leaf " << leaf.node << "/" << leaf.index;
            if (found != expected.end()) {
                EXPECT_EQ(to, found->second) << shape.name;
            } else {
                EXPECT_EQ(to, (TMemLeaf{tableNodeAt(0xBAD), 77})) << shape.name << ": untouched when not found";
            }
        }
    }
}

TEST(VornLeafTables, LeafPairsHoldNoLeafWithoutANode) {
    VornLeafPairs table;
    TMemLeaf to{tableNodeAt(0xBAD), 1};
    // Pairs whose source has no node are dropped silently, whatever the index is; index 4 in the
    // next line shows that the node alone decides.
    table.set(TMemLeaf{nullptr, 0}, TMemLeaf{tableNodeAt(0x10), 1});
    table.set(TMemLeaf{nullptr, 4}, TMemLeaf{tableNodeAt(0x10), 1});
    EXPECT_TRUE(table.empty());
    // A real pair is needed before the next check, so that the table has free entries the null
    // leaf could be confused with.
    table.set(TMemLeaf{tableNodeAt(0x40), 0}, TMemLeaf{tableNodeAt(0x50), 2});
    EXPECT_FALSE(table.find(TMemLeaf{nullptr, 0}, to)) << "a free entry must not read as a leaf";
    EXPECT_EQ(to, (TMemLeaf{tableNodeAt(0xBAD), 1}));
    ASSERT_TRUE(table.find(TMemLeaf{tableNodeAt(0x40), 0}, to));
    EXPECT_EQ(to, (TMemLeaf{tableNodeAt(0x50), 2}));
    // Only the real pair counts, so the two refused writes left nothing behind.
    EXPECT_EQ(table.size(), 1u);
}

} // namespace
