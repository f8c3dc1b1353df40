// The element blocks of a voice: oscillator and filter blocks of the normal
// elements, the drum key blocks; their byte layouts, bit fields, the break-point
// correction switch, refusals, the choice of models and round trips.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterElement.h"
#include "bulk/BulkFieldCodecs.h"
#include "instrument/convert/tests/MidoCheck.h"
#include "services/model/ModelDefs.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace bda_element_test {

using namespace BDA_tollan;
using bda_test::Bytes;
using CMA_tollan::VoiceParameterModel;
using ElementNode = VoiceParameterModel::ElementNode;

using bda_test::imageOf;

// Pseudo-random data of 1 to 127, the same for the same seed.
Bytes noise(UINT32 size, UINT32 seed) {
    Bytes data(size);
    UINT32 x = seed * 2654435761u + 7;
    for (UINT8& b : data) {
        x = x * 1103515245u + 12345u;
        b = static_cast<UINT8>(1 + (x >> 16) % 127);
    }
    return data;
}

enum class Kind { Osc, Filter, Key };

struct KindRow {
    char const* name;
    Kind kind;
    UINT32 type;
    UINT32 size;
    UINT8 hi;
    bool normal;
    char const* lengthLog;
};

KindRow const kindRows[] = {
    {"oscillator", Kind::Osc, 54, 95, 0x41, true,
     "Wrong data length. (normal Voice Elm Osc): Correct = [5f], Data = ["},
    {"filter", Kind::Filter, 55, 70, 0x42, true,
     "Wrong data length. (normal Voice Elm Filter): Correct = [46], Data = ["},
    {"drum key", Kind::Key, 65, 47, 0x47, false,
     "Wrong data length. (Drum Voice Key): Correct = [2f], Data = ["},
};

// Where each carried value lies, written from the block tables: runs of
// parameters at consecutive places (two bytes apart for split8 and 14-bit).
enum class Enc { Byte, Split8, Bit, Wide };
struct PlaceRun {
    UINT32 offset;
    UINT32 parameter;
    UINT32 count;
    Enc enc;
};
std::vector<PlaceRun> const oscRuns = {
    {0, 0, 3, Enc::Byte},   {3, 0, 1, Enc::Wide},   {5, 3, 17, Enc::Byte},    {23, 20, 2, Enc::Byte},
    {26, 22, 6, Enc::Bit},  {28, 28, 3, Enc::Bit},  {29, 31, 2, Enc::Byte},   {32, 33, 4, Enc::Byte},
    {37, 37, 9, Enc::Byte}, {47, 46, 8, Enc::Byte}, {55, 54, 4, Enc::Split8}, {63, 58, 1, Enc::Byte},
    {65, 59, 3, Enc::Byte}, {69, 62, 9, Enc::Byte}, {78, 71, 5, Enc::Split8}, {88, 76, 7, Enc::Byte},
};
std::vector<PlaceRun> const filterRuns = {
    {0, 83, 1, Enc::Byte},    {1, 84, 1, Enc::Split8},   {3, 85, 1, Enc::Byte},    {5, 86, 2, Enc::Byte},
    {7, 88, 1, Enc::Split8},  {10, 89, 2, Enc::Split8},  {14, 91, 5, Enc::Byte},   {19, 96, 5, Enc::Split8},
    {29, 101, 11, Enc::Byte}, {40, 112, 4, Enc::Split8}, {48, 116, 4, Enc::Byte},  {52, 120, 1, Enc::Split8},
    {54, 121, 1, Enc::Byte},  {55, 122, 1, Enc::Split8}, {57, 123, 13, Enc::Byte},
};
std::vector<PlaceRun> const keyRuns = {
    {0, 0, 2, Enc::Byte},      {3, 3, 3, Enc::Byte},    {6, 0, 1, Enc::Wide},      {8, 6, 3, Enc::Byte},
    {11, 18, 2, Enc::Byte},    {14, 20, 2, Enc::Byte},  {16, 33, 2, Enc::Byte},    {19, 37, 3, Enc::Byte},
    {25, 44, 1, Enc::Byte},    {28, 59, 3, Enc::Byte},  {32, 84, 1, Enc::Split8},  {34, 85, 2, Enc::Byte},
    {37, 88, 1, Enc::Split8},  {39, 118, 2, Enc::Byte}, {41, 120, 1, Enc::Split8}, {43, 121, 1, Enc::Byte},
    {44, 122, 1, Enc::Split8}, {46, 123, 1, Enc::Byte},
};
// Bytes the tables mark as not carried.
std::vector<UINT32> const oscNotCarried = {22, 25, 27, 31, 36, 46, 64, 68};
std::vector<UINT32> const filterNotCarried = {4, 9};
std::vector<UINT32> const keyNotCarried = {2, 13, 18, 22, 23, 24, 26, 27, 31, 36};

std::vector<PlaceRun> const& runsOf(Kind kind) {
    return kind == Kind::Osc ? oscRuns : kind == Kind::Filter ? filterRuns : keyRuns;
}
std::vector<UINT32> const& notCarriedOf(Kind kind) {
    return kind == Kind::Osc ? oscNotCarried : kind == Kind::Filter ? filterNotCarried : keyNotCarried;
}

class BulkElement : public bda_test::BulkFixture {
protected:
    // The editor's voice models: 73 elements, enough for every drum key.
    static CMA_tollan::CoreModelSpec drumSpec() {
        return CMA_tollan::CoreModelSpec{{16, 2, 2}, {16, 2, 73}, {1, 1, 1}, {0, 2, 8, 3}, 1};
    }

    BulkElement()
        : live(std::make_unique<CMA_tollan::TemporaryCoreModel>(manager.get(), drumSpec())),
          liveTools(live.get(), &sendTools, &generalState, &actionState, &groupId, &received, nullptr,
                    manager.get()) {
        live->multi()->initialize(false);
        for (UINT32 p = 0; p < 16; ++p)
            live->voice(p)->initialize(p == 9 ? VoiceParameterModel::VoiceType_Drum : 0);
        live->arpeggio()->initialize(false, false, false);
        live->system()->initialize(false);
        live->additional()->initialize(false);
        live->system()->system.param8.set(0, CMA_tollan::DeviceIdManagementTool::Index_DeviceNumber, false);
    }
    ~BulkElement() override {
        temporary = nullptr;
        for (CMA_tollan::TemporaryCoreModel* m : others)
            liveTools.destroyTemporaryModel(m);
    }

    std::unique_ptr<BulkExecuter> make(Kind kind, UINT32 size) {
        switch (kind) {
        case Kind::Osc:
            return std::make_unique<BulkExecuterNormalVoiceElmOsc>(&jobs, &liveTools, &temporary, &property,
                                                                   size);
        case Kind::Filter:
            return std::make_unique<BulkExecuterNormalVoiceElmFilter>(&jobs, &liveTools, &temporary,
                                                                      &property, size);
        case Kind::Key:
            return std::make_unique<BulkExecuterDrumVoiceKey>(&jobs, &liveTools, &temporary, &property, size);
        }
        return nullptr;
    }
    // The executer bound to element or key number n, as the block table binds it.
    std::unique_ptr<BulkExecuter> make(KindRow const& r, UINT8 n) {
        auto e = make(r.kind, r.size);
        e->set(Address(r.hi, n, 0x00), static_cast<BulkBlockType>(r.type), n);
        return e;
    }

    // A temporary core model prepared as a received header prepares it.
    CMA_tollan::TemporaryCoreModel* prepared(UINT32 part, bool normal) {
        CMA_tollan::TemporaryCoreModel* m = liveTools.createTemporaryModel();
        liveTools.initTemporaryVoiceModel(m, part, normal);
        liveTools.initTemporaryMultiModel(m);
        liveTools.initTemporaryArpeggioModel(m, true, part, true);
        others.push_back(m);
        return m;
    }

    static Bytes send(BulkExecuter& e, BDAErr* result = nullptr) {
        BulkMessages messages;
        BDAErr const r = e.getBulkDumpMessage(messages);
        if (result) *result = r;
        return messages.size() == 1 ? messages[0] : Bytes{};
    }
    static Bytes dataOf(Bytes const& message) {
        return message.size() >= 12 ? Bytes(message.begin() + 10, message.end() - 2) : Bytes{};
    }

    std::unique_ptr<CMA_tollan::TemporaryCoreModel> live;
    CMA_tollan::JobTools liveTools;
    std::vector<CMA_tollan::TemporaryCoreModel*> others;
};

UINT8 p8Of(ElementNode& node, UINT32 index) {
    UINT8 v = 0xEE;
    node.param8.get(v, index, false);
    return v;
}

// ---- bit fields --------------------------------------------------------------------------------------

TEST_F(BulkElement, ReceivedSwitchByteSetsOneSwitchPerBit) {
    temporary = prepared(0, true);
    property = {0, false};
    auto e = make(kindRows[0], 1);
    ElementNode& node = temporary->voice(0)->elements[1];
    // A block of the model's own values, with the six switches in byte 26.
    Bytes data = dataOf(send(*e));
    ASSERT_EQ(data.size(), 95u);
    for (UINT8 byte26 : {UINT8(0x25), UINT8(0xE5)}) {
        for (UINT32 p = 22; p <= 27; ++p) {
            node.param8[p];
            node.param8.set(static_cast<UINT8>(p == 23 || p == 25 || p == 26 ? 1 : 0), p, false);
        }
        data[26] = byte26;
        ASSERT_EQ(e->setBulkDumpMessage(data.data(), 95), BDAErrChecker::SUCCESS);
        UINT8 const expected[] = {1, 0, 1, 0, 0, 1};
        for (UINT32 k = 0; k < 6; ++k)
            EXPECT_EQ(p8Of(node, 22 + k), expected[k]) << std::hex << int(byte26) << " P8 " << 22 + k;
    }
    // Byte 28: P8 28 to 30 in bits 0 to 2.
    data[28] = 0x7A; // bits 1, 3-6: only P8 29 of the three is on
    ASSERT_EQ(e->setBulkDumpMessage(data.data(), 95), BDAErrChecker::SUCCESS);
    EXPECT_EQ(p8Of(node, 28), 0);
    EXPECT_EQ(p8Of(node, 29), 1);
    EXPECT_EQ(p8Of(node, 30), 0);
}

TEST_F(BulkElement, OnlyTheValueOneSetsASwitchBit) {
    property = {0, true};
    ElementNode& node = live->voice(0)->elements[0];
    auto e = make(kindRows[0], 0);
    struct Row {
        UINT8 p22, p27, p28;
        UINT8 byte26, byte28;
    };
    Row const rows[] = {
        {1, 1, 1, 0x21, 0x01}, {0, 0, 0, 0x00, 0x00}, {2, 1, 3, 0x20, 0x00}, {2, 2, 2, 0x00, 0x00}};
    for (Row const& r : rows) {
        for (UINT32 p = 22; p <= 30; ++p) {
            node.param8[p];
            node.param8.set(0, p, false);
        }
        // Values the switches' range refuses go straight into the block's memory.
        *static_cast<UINT8*>(node.param8.getMemory(22)) = r.p22;
        *static_cast<UINT8*>(node.param8.getMemory(27)) = r.p27;
        *static_cast<UINT8*>(node.param8.getMemory(28)) = r.p28;
        ASSERT_EQ(p8Of(node, 22), r.p22);
        Bytes const d = dataOf(send(*e));
        ASSERT_EQ(d.size(), 95u);
        EXPECT_EQ(d[26], r.byte26) << int(r.p22) << " " << int(r.p27);
        EXPECT_EQ(d[28], r.byte28) << int(r.p28);
    }
}

// ---- which element ---------------------------------------------------------------------------------

TEST_F(BulkElement, BlockNumberChoosesTheElement) {
    struct Row {
        KindRow const& kind;
        UINT8 number;
        UINT32 part;
    };
    Row const rows[] = {{kindRows[0], 3, 2}, {kindRows[1], 3, 2}, {kindRows[2], 0x3C, 5}};
    for (Row const& r : rows) {
        temporary = prepared(r.part, r.kind.normal);
        property = {static_cast<UINT8>(r.part), false};
        auto e = make(r.kind, r.number);
        VoiceParameterModel& voice = *temporary->voice(r.part);
        std::vector<Bytes> before;
        for (UINT32 i = 0; i < voice.elements.getElementCount(); ++i)
            before.push_back(imageOf(voice.elements[i]));
        Bytes const otherVoice = imageOf(*temporary->voice(r.part == 2 ? 3 : 2));
        Bytes data = noise(r.kind.size, r.number);
        ASSERT_EQ(e->setBulkDumpMessage(data.data(), r.kind.size), BDAErrChecker::SUCCESS) << r.kind.name;
        for (UINT32 i = 0; i < voice.elements.getElementCount(); ++i) {
            if (i == r.number)
                EXPECT_NE(imageOf(voice.elements[i]), before[i]) << r.kind.name << " element " << i;
            else
                EXPECT_EQ(imageOf(voice.elements[i]), before[i]) << r.kind.name << " element " << i;
        }
        EXPECT_EQ(imageOf(*temporary->voice(r.part == 2 ? 3 : 2)), otherVoice);
        // Built from the same element: its values at the layout's places, at its address.
        Bytes const m = send(*e);
        ASSERT_EQ(m.size(), r.kind.size + 12);
        EXPECT_EQ(m[7], r.kind.hi);
        EXPECT_EQ(m[8], r.number);
        EXPECT_EQ(m[9], 0);
        ElementNode& node = voice.elements[r.number];
        for (PlaceRun const& run : runsOf(r.kind.kind)) {
            if (run.enc != Enc::Byte) continue;
            for (UINT32 k = 0; k < run.count; ++k)
                EXPECT_EQ(m[10 + run.offset + k], p8Of(node, run.parameter + k)) << r.kind.name;
        }
    }
}

TEST_F(BulkElement, AccessorsGiveTheBlockNumber) {
    BulkExecuterNormalVoiceElmOsc osc(&jobs, &liveTools, &temporary, &property, N_VOICE_ELM_OCS_BLOCK_SIZE);
    BulkExecuterNormalVoiceElmFilter filter(&jobs, &liveTools, &temporary, &property,
                                            N_VOICE_ELM_FILTER_BLOCK_SIZE);
    BulkExecuterDrumVoiceKey key(&jobs, &liveTools, &temporary, &property, D_VOICE_KEY_BLOCK_SIZE);
    EXPECT_EQ(osc.getElmNum(), 0);
    osc.set(Address(0x41, 0x07, 0), static_cast<BulkBlockType>(54), 7);
    filter.set(Address(0x42, 0x05, 0), static_cast<BulkBlockType>(55), 5);
    key.set(Address(0x47, 0x48, 0), static_cast<BulkBlockType>(65), 0x48);
    EXPECT_EQ(osc.getElmNum(), 7);
    EXPECT_EQ(filter.getElmNum(), 5);
    EXPECT_EQ(key.getKeyNum(), 0x48);
}

// ---- layouts ---------------------------------------------------------------------------------------

// After a noisy block was received, the block built from the model carries every
// value where the tables put it and zero in every byte they leave out.
TEST_F(BulkElement, BuiltBlocksFollowTheTables) {
    for (KindRow const& r : kindRows) {
        for (UINT32 seed : {1u, 2u, 3u}) {
            temporary = prepared(0, r.normal);
            property = {0, false};
            UINT8 const number = r.kind == Kind::Key ? 40 : 6;
            auto e = make(r, number);
            Bytes in = noise(r.size, seed + r.type);
            ASSERT_EQ(e->setBulkDumpMessage(in.data(), r.size), BDAErrChecker::SUCCESS) << r.name;
            Bytes const d = dataOf(send(*e));
            ASSERT_EQ(d.size(), r.size) << r.name;
            ElementNode& node = temporary->voice(0)->elements[number];
            std::vector<bool> covered(r.size, false);
            for (PlaceRun const& run : runsOf(r.kind)) {
                for (UINT32 k = 0; k < run.count; ++k) {
                    UINT32 const p = run.parameter + k;
                    switch (run.enc) {
                    case Enc::Byte:
                        EXPECT_EQ(d[run.offset + k], p8Of(node, p)) << r.name << " P8 " << p;
                        covered[run.offset + k] = true;
                        break;
                    case Enc::Split8: {
                        UINT32 const o = run.offset + 2 * k;
                        EXPECT_EQ(d[o], p8Of(node, p) >> 7) << r.name << " P8 " << p;
                        EXPECT_EQ(d[o + 1], p8Of(node, p) & 0x7F) << r.name << " P8 " << p;
                        covered[o] = covered[o + 1] = true;
                        break;
                    }
                    case Enc::Bit:
                        EXPECT_EQ((d[run.offset] >> k) & 1, p8Of(node, p) == 1 ? 1 : 0)
                            << r.name << " P8 " << p;
                        covered[run.offset] = true;
                        break;
                    case Enc::Wide: {
                        UINT16 v = 0xEEEE;
                        node.param16.get(v, p, false);
                        EXPECT_EQ(d[run.offset], (v >> 7) & 0x7F) << r.name << " P16 " << p;
                        EXPECT_EQ(d[run.offset + 1], v & 0x7F) << r.name << " P16 " << p;
                        covered[run.offset] = covered[run.offset + 1] = true;
                        break;
                    }
                    }
                }
            }
            for (UINT32 o : notCarriedOf(r.kind)) {
                EXPECT_FALSE(covered[o]) << r.name << " " << o;
                EXPECT_EQ(d[o], 0) << r.name << " byte " << o;
            }
            // The tables cover the block: each byte is carried or named as left out.
            UINT32 coveredSum = 0;
            for (bool c : covered)
                coveredSum += c ? 1 : 0;
            EXPECT_EQ(coveredSum + notCarriedOf(r.kind).size(), r.size) << r.name;
            // Switch bytes carry no more than their switches.
            if (r.kind == Kind::Osc) {
                EXPECT_EQ(d[26] & 0xC0, 0);
                EXPECT_EQ(d[28] & 0xF8, 0);
            }
        }
    }
}

// ---- break-point correction ----------------------------------------------------------------------

TEST_F(BulkElement, ElementBlocksCarryBreakPointsUncorrectedAndEndWithCorrectionOn) {
    temporary = prepared(0, true);
    property = {0, false};
    auto osc = make(kindRows[0], 2);
    auto filter = make(kindRows[1], 2);
    ElementNode& node = temporary->voice(0)->elements[2];
    // Level break points 1-4 (P8 50-53 at 51-54) descending: a corrected block
    // would push each above the one before.
    Bytes o = dataOf(send(*osc));
    ASSERT_EQ(o.size(), 95u);
    o[51] = 70;
    o[52] = 50;
    o[53] = 30;
    o[54] = 10;
    node.param8.changeCorrectType(false);
    ASSERT_EQ(osc->setBulkDumpMessage(o.data(), 95), BDAErrChecker::SUCCESS);
    EXPECT_TRUE(node.param8.isCorrectType());
    EXPECT_EQ(p8Of(node, 50), 70);
    EXPECT_EQ(p8Of(node, 51), 50);
    EXPECT_EQ(p8Of(node, 52), 30);
    EXPECT_EQ(p8Of(node, 53), 10);

    // Filter block, received and built: both end with the correction on.
    Bytes f = noise(70, 5);
    node.param8.changeCorrectType(false);
    ASSERT_EQ(filter->setBulkDumpMessage(f.data(), 70), BDAErrChecker::SUCCESS);
    EXPECT_TRUE(node.param8.isCorrectType());
    node.param8.changeCorrectType(false);
    BDAErr result = 1;
    EXPECT_EQ(send(*filter, &result).size(), 82u);
    EXPECT_EQ(result, BDAErrChecker::SUCCESS);
    EXPECT_TRUE(node.param8.isCorrectType());
    node.param8.changeCorrectType(false);
    EXPECT_EQ(send(*osc).size(), 107u);
    EXPECT_TRUE(node.param8.isCorrectType());
}

TEST_F(BulkElement, DrumKeyLeavesTheCorrectionSwitchAlone) {
    temporary = prepared(0, false);
    property = {0, false};
    auto e = make(kindRows[2], 72);
    ElementNode& node = temporary->voice(0)->elements[72];
    for (bool on : {false, true}) {
        node.param8.changeCorrectType(on);
        Bytes d = noise(47, on ? 1 : 2);
        ASSERT_EQ(e->setBulkDumpMessage(d.data(), 47), BDAErrChecker::SUCCESS);
        EXPECT_EQ(node.param8.isCorrectType(), on);
        EXPECT_EQ(send(*e).size(), 59u);
        EXPECT_EQ(node.param8.isCorrectType(), on);
    }
}

// ---- refusals ----------------------------------------------------------------------------------------

TEST_F(BulkElement, WrongLengthIsRefusedAndWritesNothing) {
    for (KindRow const& r : kindRows) {
        temporary = prepared(1, r.normal);
        property = {1, false};
        auto e = make(r, 3);
        ElementNode& node = temporary->voice(1)->elements[3];
        Bytes const before = imageOf(*temporary->voice(1));
        Bytes const liveBefore = imageOf(*live->voice(1));
        for (UINT32 size : {r.size - 1, r.size + 1, 0u, 1u}) {
            Bytes data = noise(r.size + 1, size);
            // Left off: a call of the switch would turn it on again.
            node.param8.changeCorrectType(false);
            tollan_test::LogCapture log;
            EXPECT_EQ(e->setBulkDumpMessage(data.data(), size), BDAErrChecker::ERROR_MSG_SIZE)
                << r.name << " " << size;
            EXPECT_TRUE(log.contains(r.lengthLog)) << log.text();
            EXPECT_FALSE(node.param8.isCorrectType()) << r.name << " " << size;
            EXPECT_EQ(imageOf(*temporary->voice(1)), before) << r.name << " " << size;
        }
        node.param8.changeCorrectType(true);
        EXPECT_EQ(imageOf(*live->voice(1)), liveBefore) << r.name;
        EXPECT_EQ(e->setBulkDumpMessage(nullptr, r.size), BDAErrChecker::ERROR_MSG_SIZE) << r.name;
    }
}

TEST_F(BulkElement, MissingVoiceModelFails) {
    for (KindRow const& r : kindRows) {
        for (UINT8 part : {UINT8(0), UINT8(16)}) {
            // No temporary model at all, or a part beyond the temporary model.
            temporary = part == 0 ? nullptr : prepared(0, r.normal);
            property = {part, false};
            auto e = make(r, 0);
            Bytes data = noise(r.size, 1);
            tollan_test::LogCapture log;
            EXPECT_EQ(e->setBulkDumpMessage(data.data(), r.size), BDAErrChecker::ERROR_ALL) << r.name;
            EXPECT_EQ(log.count("Temporary Model is NULL !!!\n"), 1) << r.name << log.text();
            BDAErr result = 0;
            EXPECT_TRUE(send(*e, &result).empty()) << r.name;
            EXPECT_EQ(result, BDAErrChecker::ERROR_ALL) << r.name;
        }
    }
}

TEST_F(BulkElement, NumberBeyondTheModelFailsAndWritesNothing) {
    for (KindRow const& r : kindRows) {
        for (UINT8 number : {UINT8(73), UINT8(0x7F), UINT8(0xFF)}) {
            temporary = prepared(0, r.normal);
            property = {0, false};
            auto e = make(r, number);
            Bytes const before = imageOf(*temporary->voice(0));
            Bytes data = noise(r.size, number);
            tollan_test::LogCapture log;
            EXPECT_EQ(e->setBulkDumpMessage(data.data(), r.size), BDAErrChecker::ERROR_ALL)
                << r.name << int(number);
            EXPECT_TRUE(log.contains("beyond the 73 elements")) << log.text();
            EXPECT_EQ(imageOf(*temporary->voice(0)), before) << r.name;
            BDAErr result = 0;
            EXPECT_TRUE(send(*e, &result).empty()) << r.name;
            EXPECT_EQ(result, BDAErrChecker::ERROR_ALL) << r.name;
        }
        // The last key is inside the model.
        temporary = prepared(0, r.normal);
        auto last = make(r, 72);
        Bytes data = noise(r.size, 9);
        EXPECT_EQ(last->setBulkDumpMessage(data.data(), r.size), BDAErrChecker::SUCCESS) << r.name;
    }
}

// ---- which models --------------------------------------------------------------------------------

TEST_F(BulkElement, ServerFlagChoosesLiveOrTemporaryVoice) {
    for (KindRow const& r : kindRows) {
        for (bool server : {true, false}) {
            UINT8 const part = r.normal ? 2 : 9;
            temporary = prepared(part, r.normal);
            // The live voice is found by the low four bits of the part number.
            property = {static_cast<UINT8>(server ? part | 0x30 : part), server};
            auto e = make(r, 5);
            Bytes const temporaryBefore = imageOf(*temporary->voice(part));
            Bytes const liveBefore = imageOf(*live->voice(part));
            Bytes data = noise(r.size, 77 + (server ? 1 : 0));
            ASSERT_EQ(e->setBulkDumpMessage(data.data(), r.size), BDAErrChecker::SUCCESS) << r.name;
            if (server) {
                EXPECT_EQ(imageOf(*temporary->voice(part)), temporaryBefore) << r.name;
                EXPECT_NE(imageOf(*live->voice(part)), liveBefore) << r.name;
            } else {
                EXPECT_EQ(imageOf(*live->voice(part)), liveBefore) << r.name;
                EXPECT_NE(imageOf(*temporary->voice(part)), temporaryBefore) << r.name;
            }
        }
    }
}

// ---- round trips -------------------------------------------------------------------------------------

// Model A gets noisy blocks; A's messages are received into model B; both
// voices then hold the same memory images and build the same messages.
TEST_F(BulkElement, RoundTripOfEveryBlock) {
    struct Row {
        KindRow const& kind;
        std::vector<UINT8> numbers;
    };
    Row const rows[] = {
        {kindRows[0], {0, 1, 2, 3, 4, 5, 6, 7}},
        {kindRows[1], {0, 1, 2, 3, 4, 5, 6, 7}},
        {kindRows[2], {0, 1, 0x24, 0x3C, 0x47, 0x48}},
    };
    std::vector<Bytes> framed;
    for (bool normal : {true, false}) {
        property = {4, false};
        CMA_tollan::TemporaryCoreModel* a = prepared(4, normal);
        CMA_tollan::TemporaryCoreModel* b = prepared(4, normal);
        std::vector<Bytes> fromA;
        for (Row const& r : rows) {
            if (r.kind.normal != normal) continue;
            for (UINT8 n : r.numbers) {
                auto e = make(r.kind, n);
                temporary = a;
                Bytes noisy = noise(r.kind.size, n * 13 + r.kind.type);
                ASSERT_EQ(e->setBulkDumpMessage(noisy.data(), r.kind.size), BDAErrChecker::SUCCESS)
                    << r.kind.name;
            }
        }
        EXPECT_NE(imageOf(*a->voice(4)), imageOf(*b->voice(4)));
        for (Row const& r : rows) {
            if (r.kind.normal != normal) continue;
            for (UINT8 n : r.numbers) {
                auto e = make(r.kind, n);
                temporary = a;
                BDAErr result = 1;
                Bytes const m = send(*e, &result);
                ASSERT_EQ(result, BDAErrChecker::SUCCESS) << r.kind.name;
                ASSERT_EQ(m.size(), r.kind.size + 12) << r.kind.name;
                EXPECT_EQ(bda_test::hexOf(Bytes(m.begin(), m.begin() + 5)), "F0 43 00 7F 03");
                EXPECT_EQ(m[5], r.kind.size >> 7);
                EXPECT_EQ(m[6], r.kind.size & 0x7F);
                EXPECT_EQ(m[7], r.kind.hi);
                EXPECT_EQ(m[8], n);
                EXPECT_EQ(m[9], 0);
                EXPECT_EQ(m[10 + r.kind.size], bda_test::independentCheckSum(m, 10, r.kind.size))
                    << r.kind.name;
                EXPECT_EQ(m.back(), 0xF7);
                for (std::size_t i = 1; i + 1 < m.size(); ++i)
                    ASSERT_LT(m[i], 0x80) << r.kind.name << " byte " << i;
                temporary = b;
                Bytes data = dataOf(m);
                ASSERT_EQ(e->setBulkDumpMessage(data.data(), static_cast<UINT32>(m.size() - 12)),
                          BDAErrChecker::SUCCESS)
                    << r.kind.name;
                fromA.push_back(m);
                framed.push_back(m);
            }
        }
        EXPECT_EQ(imageOf(*b->voice(4)), imageOf(*a->voice(4))) << (normal ? "normal" : "drum");
        // B builds the same messages.
        std::size_t i = 0;
        for (Row const& r : rows) {
            if (r.kind.normal != normal) continue;
            for (UINT8 n : r.numbers) {
                auto e = make(r.kind, n);
                temporary = b;
                EXPECT_EQ(send(*e), fromA[i++]) << r.kind.name << " " << int(n);
            }
        }
    }
    cma_mido::MidoRun const run = cma_mido::parseWithMido(framed);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, cma_mido::sysExLines(framed));
}

} // namespace bda_element_test
