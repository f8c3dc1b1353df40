// End to end: one editor (controller and bulk-dump assistant) transmits its whole
// state, and a second editor receives it through its own assistant, as the editor
// core hands the instrument's messages over. The first side's bridge gives each
// message to the second side's checkBulkDumpMessage and, when that answers 0, to
// its receiveBulkDump. Sent are the system blocks, the multi being edited (job
// 101), the voice of every part, and the user memory through the whole-memory
// job's requests. Afterwards both sides hold the same system, multi and voice
// models and the same contents of the user banks.
#include "BulkAssistantTestSupport.h"

#include "bulk/BulkExecuter.h"
#include "instrument/convert/tests/MidoCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace bda_transmit_all_test {

using namespace BDA_tollan;
using bda_assistant_test::AssistantPair;
using bda_test::Bytes;
namespace cs = ContSrv_tollan;

struct StoredContent {
    cs::_ContType type;
    UINT32 number;
    std::string name;
    std::size_t size;
    Bytes request; // the address that requests it as a file
};

// User bank voices (banks 8 to 10 and 14), mixing voices, multis and the system.
std::vector<StoredContent> const transmittedContents = {
    {cs::ContType_Voice, 0x3F0800, "Grand Piano", 300, {0x0C, 0x0A, 0x00}},
    {cs::ContType_Voice, 0x3F087F, "Last Of Eight", 41, {0x0C, 0x0A, 0x7F}},
    {cs::ContType_Voice, 0x3F0940, "Bass", 1000, {0x0C, 0x0B, 0x40}},
    {cs::ContType_Voice, 0x3F0A11, "Pad", 7, {0x0C, 0x0C, 0x11}},
    {cs::ContType_Voice, 0x3F2800, "Kit", 2000, {0x0C, 0x28, 0x00}},
    {cs::ContType_Voice, 0x3F281F, "Last Kit", 64, {0x0C, 0x28, 0x1F}},
    {cs::ContType_Voice, 0x3F8080, "Part 1 Of Multi 0", 99, {0x0C, 0x10, 0x00}},
    {cs::ContType_Voice, 0x3F8080 + 0x7F * 256 + 0x0F, "Part 16 Of Multi 127", 130, {0x0C, 0x1F, 0x7F}},
    {cs::ContType_Multi, 0, "First Multi", 3000, {0x0C, 0x50, 0x00}},
    {cs::ContType_Multi, 0x7F, "Last Multi", 15, {0x0C, 0x50, 0x7F}},
    {cs::ContType_System, 0, "", 300, {0x0C, 0x7F, 0x00}},
};

// B's own contents, which A does not have; their requests carry no data.
constexpr UINT32 onlyOnBVoice = 0x3F0A64;
constexpr UINT32 onlyOnBMixingVoice = 0x3F8080 + 5 * 256 + 3;

// The requests of the whole memory sent here (the full sequence takes long under
// the sanitizers; BulkJob sends all 2609): those of every content on either side,
// the first and last of every range, every favourite table and the store block.
bool transmittedRequest(BulkRequest const& r) {
    Bytes const address(r.begin() + 5, r.begin() + 8);
    if (address[0] == 0x71 || address[0] == 0x11) return true;
    std::vector<Bytes> wanted = {
        {0x0C, 0x0C, 0x7F}, {0x0C, 0x10, 0x7F}, {0x0C, 0x11, 0x00}, {0x0C, 0x0C, 0x64}, {0x0C, 0x13, 0x05}};
    for (StoredContent const& c : transmittedContents)
        wanted.push_back(c.request);
    return std::find(wanted.begin(), wanted.end(), address) != wanted.end();
}

Bytes contentBytes(std::size_t n, UINT32 seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<UINT8>((i * 37 + seed * 101 + (i >> 3)) & 0xFF);
    return b;
}

std::vector<Bytes> sideImages(AssistantPair& s) {
    std::vector<Bytes> images;
    images.push_back(bda_test::imageOf(s.system()));
    images.push_back(bda_test::imageOf(s.multi()));
    for (UINT32 p = 0; p < 16; ++p)
        images.push_back(bda_test::imageOf(s.voice(p)));
    return images;
}

class BulkTransmitAll : public ::testing::Test {
protected:
    void SetUp() override {
        a = std::make_unique<AssistantPair>(dir / "a");
        b = std::make_unique<AssistantPair>(dir / "b");
        a->bridge->hook = [this](Bytes const& m, DevicePortNum) {
            ++forwarded;
            auto exact = std::make_unique<UINT8[]>(m.size());
            std::copy(m.begin(), m.end(), exact.get());
            BulkMsgType const kind = b->bda->checkBulkDumpMessage(exact.get(), static_cast<UINT32>(m.size()));
            if (kind != BulkMsgType_BulkDump) {
                ++refused;
                return;
            }
            b->bda->receiveBulkDump(exact.get(), static_cast<UINT32>(m.size()), DevicePort_Editor);
        };
    }
    void TearDown() override {
        b.reset();
        a.reset();
    }

    // Values of a fixed generator into every block of a holder, received by A's own
    // assistant as an instrument would send them; the models keep what their ranges allow.
    void fillBlocks(BulkTable::HolderId holder) {
        for (BulkBlock* block : a->bda->table()->holder(holder)) {
            Bytes values(block->getExecuter()->getDataSize());
            for (UINT8& v : values)
                v = static_cast<UINT8>(generator() & 0x7F);
            ASSERT_EQ(a->receive(bda_test::bulkDumpMessage(block->getHiAddress(), block->getMidAddress(),
                                                           block->getLoAddress(), values)),
                      BulkMsgType_BulkDump);
        }
    }
    void fillSequence(UINT8 mid, UINT8 lo, BulkTable::HolderId holder) {
        ASSERT_EQ(a->receive(bda_test::bulkDumpMessage(0x0E, mid, lo, {})), BulkMsgType_BulkDump);
        fillBlocks(holder);
        ASSERT_EQ(a->receive(bda_test::bulkDumpMessage(0x0F, mid, lo, {})), BulkMsgType_BulkDump);
    }
    // Every part on a user voice of bank 8, as the editor core writes it.
    void normalBanks(AssistantPair& s) {
        s.assistant->groupId.setup(CMA_tollan::JobTools::GroupId_Suspend);
        for (UINT32 p = 0; p < 16; ++p) {
            s.multi().parts[p].voice.set(UINT8{63}, 0, false);
            s.multi().parts[p].voice.set(UINT8{8}, 1, false);
        }
        s.assistant->groupId.returns();
    }

    contenttest::TempDir dir;
    std::unique_ptr<AssistantPair> a;
    std::unique_ptr<AssistantPair> b;
    std::mt19937 generator{20240613};
    int forwarded = 0;
    int refused = 0;
};

TEST_F(BulkTransmitAll, TheSecondEditorEndsWithTheFirstOnesModelsAndUserContents) {
    a->toMultiState();
    b->toMultiState();

    // A's state of its own: system, multi and part voices, and stored contents.
    fillBlocks(BulkTable::Holder_System);
    fillSequence(0x5F, 0x00, BulkTable::Holder_Multi);
    normalBanks(*a);
    for (UINT8 p = 0; p < 16; ++p)
        fillSequence(0x30, p, BulkTable::Holder_NVoice);
    UINT32 seed = 1;
    for (StoredContent const& c : transmittedContents)
        ASSERT_TRUE(a->put(c.type, c.number, c.name, contentBytes(c.size, seed++))) << c.name;
    // B's own contents that A does not have: the transmission removes them.
    ASSERT_TRUE(b->put(cs::ContType_Voice, onlyOnBVoice, "Only On B", contentBytes(20, 99)));
    ASSERT_TRUE(b->put(cs::ContType_Voice, onlyOnBMixingVoice, "Mixing On B", contentBytes(20, 98)));
    {
        std::vector<Bytes> const before = sideImages(*a);
        std::vector<Bytes> const other = sideImages(*b);
        for (std::size_t i = 0; i < before.size(); ++i)
            ASSERT_NE(before[i], other[i]) << i;
    }
    a->bridge->sent.clear();
    a->bda->calls.clear();

    // The system blocks, one request each.
    for (BulkBlock* block : a->bda->table()->holder(BulkTable::Holder_System))
        ASSERT_EQ(a->receive(bda_test::bulkRequestMessage(block->getHiAddress(), block->getMidAddress(),
                                                          block->getLoAddress())),
                  BulkMsgType_BulkRequest);
    // The multi being edited, then the voice of every part.
    ASSERT_EQ(a->dispatch(CMA_tollan::EvtTyp_JobMixBulk), std::optional<UINT8>(1));
    for (UINT8 p = 0; p < 16; ++p)
        ASSERT_EQ(a->receive(bda_test::bulkRequestMessage(0x0E, 0x30, p)), BulkMsgType_BulkRequest);
    // The user memory, through the whole-memory job's own requests and tools.
    JobBulkTools tools(a->bda.get(), &a->tools(), a->bda->messageModel());
    std::size_t requested = 0;
    for (BulkRequest request : a->bda->allJob()->requests()) {
        if (!transmittedRequest(request)) continue;
        ASSERT_EQ(tools.sendBulkReqToBDA(request.data()), 1u);
        ++requested;
    }
    // 11 contents, 5 more files, 15 favourite tables and the store block.
    EXPECT_EQ(requested, 11u + 5u + 15u + 1u);

    // Everything A sent was a dump B took.
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(static_cast<std::size_t>(forwarded), a->bridge->sent.size());
    EXPECT_EQ(b->bda->calls.size(), a->bridge->sent.size());
    for (auto const& call : b->bda->calls)
        ASSERT_EQ(call.result, BulkMsgType_BulkDump);
    for (UINT16 id : b->idLog->ids) {
        EXPECT_NE(id, CMA_tollan::BDA_tollan::MessageId_Error);
        EXPECT_NE(id, CMA_tollan::BDA_tollan::MessageId_ModeError);
        EXPECT_NE(id, CMA_tollan::BDA_tollan::MessageId_MixingVoiceFull);
    }
    EXPECT_EQ(b->bda->currentMessageId(), 0u);
    EXPECT_EQ(b->bda->temporaryModel(), nullptr);

    std::vector<Bytes> const imagesA = sideImages(*a);
    std::vector<Bytes> const imagesB = sideImages(*b);
    ASSERT_EQ(imagesA.size(), imagesB.size());
    EXPECT_EQ(imagesB[0], imagesA[0]) << "system";
    EXPECT_EQ(imagesB[1], imagesA[1]) << "multi";
    for (std::size_t p = 0; p < 16; ++p)
        EXPECT_EQ(imagesB[2 + p], imagesA[2 + p]) << "voice of part " << p;

    seed = 1;
    for (StoredContent const& c : transmittedContents) {
        SCOPED_TRACE(c.name);
        std::optional<Bytes> const stored = b->stored(c.type, c.number);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(*stored, contentBytes(c.size, seed++));
        EXPECT_EQ(stored, a->stored(c.type, c.number));
        if (c.type != cs::ContType_System) {
            EXPECT_EQ(b->name(c.type, c.number), c.name);
        }
    }
    EXPECT_FALSE(b->stored(cs::ContType_Voice, onlyOnBVoice).has_value());
    EXPECT_FALSE(b->stored(cs::ContType_Voice, onlyOnBMixingVoice).has_value());

    // The bytes on the wire, as an independent MIDI parser reads them.
    std::vector<cma_mido::Bytes> wire;
    for (auto const& s : a->bridge->sent)
        wire.emplace_back(s.bytes.begin(), s.bytes.end());
    cma_mido::MidoRun const run = cma_mido::parseWithMido(wire);
    ASSERT_TRUE(run.error.empty()) << run.error;
    ASSERT_FALSE(run.midoMissing()) << "python3-mido is missing: scripts/setup.sh installs it";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, cma_mido::sysExLines(wire));
}

} // namespace bda_transmit_all_test
