// The initial memory the bulk-dump library makes, the memory's own rules, and
// the data-byte counts of parameter addresses.
#include "SimTestSupport.h"

#include "platform/siminstrument/SimMemory.h"
#include "platform/siminstrument/SimParameterSizes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using sim_test::Bytes;
using tollan_sim::SimAddress;
using tollan_sim::SimBlockKind;

// Tallies the blocks by kind. Indexing the map with a kind that never occurred yields 0, so a
// missing kind shows up as a failed count rather than an exception. The expected counts add up to
// 7428 blocks.
TEST(SimInitialMemory, HoldsEveryBlockOfTheTable) {
    const tollan_sim::SimMemoryImage& image = sim_test::initialImage();
    std::map<SimBlockKind, std::size_t> counts;
    for (const tollan_sim::SimBlock& block : image.blocks)
        ++counts[block.kind];
    EXPECT_EQ(counts[SimBlockKind::System], 24u);
    EXPECT_EQ(counts[SimBlockKind::NormalVoice], 24u);
    EXPECT_EQ(counts[SimBlockKind::DrumVoice], 81u);
    EXPECT_EQ(counts[SimBlockKind::Multi], 39u);
    EXPECT_EQ(counts[SimBlockKind::EditorName], 80u);
    EXPECT_EQ(counts[SimBlockKind::FileDump], 3826u);
    EXPECT_EQ(counts[SimBlockKind::Store], 2u);
    EXPECT_EQ(counts[SimBlockKind::ScreenCapture], 1u);
    EXPECT_EQ(counts[SimBlockKind::Favourite], 15u);
    // Headers and footers must match in number, since a sequence is opened by one and closed by
    // the other. The next test expects the same 1668 sequences.
    EXPECT_EQ(counts[SimBlockKind::Header], 1668u);
    EXPECT_EQ(counts[SimBlockKind::Footer], 1668u);
}

// The library answers for every block, the mixing voices included.
TEST(SimInitialMemory, EveryBlockIsBuilt) {
    const tollan_sim::SimMemoryImage& image = sim_test::initialImage();
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(image.problems.empty()) << image.problems.front();
    EXPECT_EQ(image.sequences.size(), 1668u);
    for (const tollan_sim::SimBlock& block : image.blocks) {
        // Voice and multi blocks are looked up inside sequences, under their header's key, and
        // headers and footers carry no data. The remaining kinds must have an entry of their own
        // in singles.
        const bool single = block.kind != SimBlockKind::Header && block.kind != SimBlockKind::Footer &&
                            block.kind != SimBlockKind::NormalVoice &&
                            block.kind != SimBlockKind::DrumVoice && block.kind != SimBlockKind::Multi;
        if (single) {
            EXPECT_TRUE(image.singles.count(block.address.key())) << block.address.key();
        }
    }
}

// Looks sequences up by header address and checks that they are complete: the expected sizes 24,
// 81 and 39 equal the whole table's counts of normal voice, drum voice and multi blocks.
TEST(SimInitialMemory, SequencesHoldTheirKindsBlocks) {
    const tollan_sim::SimMemoryImage& image = sim_test::initialImage();
    struct Case {
        SimAddress header;
        SimBlockKind kind;
        std::size_t blocks;
    };
    const Case cases[] = {
        {{0x0E, 0x0F, 0x00}, SimBlockKind::NormalVoice, 24},
        {{0x0E, 0x07, 0x7F}, SimBlockKind::NormalVoice, 24},
        {{0x0E, 0x2F, 0x00}, SimBlockKind::DrumVoice, 81},
        {{0x0E, 0x28, 0x1F}, SimBlockKind::DrumVoice, 81},
        {{0x0E, 0x5F, 0x00}, SimBlockKind::Multi, 39},
        {{0x0E, 0x30, 0x0F}, SimBlockKind::NormalVoice, 24},
        {{0x0E, 0x31, 0x0F}, SimBlockKind::NormalVoice, 24}, // a mixing voice
    };
    for (const Case& c : cases) {
        // The key packs the three address bytes at eight bits apiece, so {0x0E, 0x0F, 0x00}
        // becomes 0x0E0F00.
        auto found = image.sequences.find(c.header.key());
        ASSERT_NE(found, image.sequences.end()) << c.header.key();
        EXPECT_EQ(found->second->dataKind, c.kind) << c.header.key();
        EXPECT_EQ(found->second->blocks.size(), c.blocks) << c.header.key();
    }
}

// A voice's file dump: the name's count (two 7-bit bytes) and packed name,
// then the content's count and packed content. The user's voices, drum voices
// and mixing voices are whole voices, not the four bytes of an empty slot.
TEST(SimInitialMemory, UserVoicesAreDumpedWhole) {
    const tollan_sim::SimMemoryImage& image = sim_test::initialImage();
    // Joins two 7-bit bytes, high one first: 0x08, 0x10 gives 8 * 128 + 16 = 1040. It does no
    // bounds check, so the size must be asserted before a call.
    auto count = [](const Bytes& data, std::size_t at) {
        return (std::size_t{data[at]} << 7) | data[at + 1];
    };
    for (UINT32 key : {0x0C0A00u, 0x0C0B05u, 0x0C0C7Fu, 0x0C2800u, 0x0C281Fu, 0x0C3100u, 0x0C1F7Fu}) {
        auto found = image.singles.find(key);
        ASSERT_NE(found, image.singles.end()) << std::hex << key;
        const Bytes& data = found->second;
        ASSERT_GE(data.size(), 4u) << std::hex << key;
        const std::size_t name = count(data, 0);
        // The second count sits at offsets 2 + name and 3 + name, so this must hold before it is
        // read. ASSERT leaves the test here, where EXPECT would go on to read past the end.
        ASSERT_GE(data.size(), 4 + name) << std::hex << key;
        const std::size_t content = count(data, 2 + name);
        EXPECT_GT(name, 0u) << std::hex << key;
        EXPECT_GT(content, 1000u) << std::hex << key;
        // Nothing may follow the content: with a name of 10 bytes and content of 1040, the dump is
        // exactly 1054 bytes.
        EXPECT_EQ(data.size(), 4 + name + content) << std::hex << key;
    }
}

// A small table of our own, to see the memory's rules alone.
tollan_sim::SimMemoryImage smallImage() {
    // One system block of four bytes, stored as a single, and one voice of two blocks, stored as a
    // sequence between its header and footer. The push order is the table order that the bulk
    // answer test relies on.
    tollan_sim::SimMemoryImage image;
    // Use the returned pointer before the next call, because another push_back may move the stored
    // blocks.
    auto block = [&](SimAddress a, SimBlockKind kind) {
        tollan_sim::SimBlock b;
        b.address = a;
        b.kind = kind;
        image.blocks.push_back(b);
        return &image.blocks.back();
    };
    block({0x00, 0x00, 0x00}, SimBlockKind::System);
    block({0x40, 0x00, 0x00}, SimBlockKind::NormalVoice);
    block({0x40, 0x01, 0x00}, SimBlockKind::NormalVoice);
    tollan_sim::SimBlock* header = block({0x0E, 0x0F, 0x00}, SimBlockKind::Header);
    header->editBuffer = true;
    block({0x0F, 0x0F, 0x00}, SimBlockKind::Footer);
    image.singles[0x000000] = {1, 2, 3, 4};
    auto voice = std::make_shared<tollan_sim::SimSequence>();
    // Voice data is keyed by the block's own address inside the sequence, while the sequence is
    // keyed by its header. The two blocks differ in length, so a mix-up between them would show.
    voice->blocks[0x400000] = {10, 11};
    voice->blocks[0x400100] = {20, 21, 22};
    image.sequences[0x0E0F00] = voice;
    return image;
}

TEST(SimMemory, ParametersLiveInTheirBlockAtTheLowByte) {
    tollan_sim::SimMemory memory(smallImage());
    // The low byte is an offset into the block: offset 1 of {1, 2, 3, 4}, two bytes long, gives
    // {2, 3}. The voice read below works alike, through the sequence, and takes offset 2 of {20,
    // 21, 22}.
    EXPECT_EQ(memory.readParameter({0x00, 0x00, 0x01}, 2), (Bytes{2, 3}));
    EXPECT_EQ(memory.readParameter({0x40, 0x01, 0x02}, 1), (Bytes{22}));
    // Offsets 1 and 2 are the last two bytes of the block, so this write just fits and lands in
    // place.
    memory.writeParameter({0x40, 0x01, 0x01}, {0x55, 0x66});
    EXPECT_EQ(*memory.sequenceData({0x0E, 0x0F, 0x00}, {0x40, 0x01, 0x00}), (Bytes{20, 0x55, 0x66}));
    // Past the block's end: kept apart, the block untouched.
    memory.writeParameter({0x00, 0x00, 0x03}, {0x70, 0x71});
    // The write needed offsets 3 and 4 of a four-byte block. It is not split: even the byte at
    // offset 3, which would have fitted, stays 4.
    EXPECT_EQ(*memory.singleData({0x00, 0x00, 0x00}), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(memory.readParameter({0x00, 0x00, 0x03}, 2), (Bytes{0x70, 0x71}));
    // A read longer than what was kept is filled with zeros up to the count asked for. An address
    // outside the table, as in the next line, reads as zeros throughout.
    EXPECT_EQ(memory.readParameter({0x00, 0x00, 0x03}, 3), (Bytes{0x70, 0x71, 0x00}));
    EXPECT_EQ(memory.readParameter({0x33, 0x00, 0x00}, 2), (Bytes{0, 0}));
}

// Copies of one image share its sequences until one of them changes.
TEST(SimMemory, AChangeStaysInTheMemoryThatMadeIt) {
    // Both memories start from this one image, so a write that reached the shared sequence would
    // show in the other memory and in the image itself.
    const tollan_sim::SimMemoryImage image = smallImage();
    tollan_sim::SimMemory changed(image);
    tollan_sim::SimMemory other(image);
    changed.writeParameter({0x40, 0x00, 0x01}, {0x7F});
    // A bulk dump of a voice runs header, blocks, footer. The header and the blocks are held, and
    // the footer completes the sequence.
    EXPECT_TRUE(changed.receiveBulkDump({0x0E, 0x0F, 0x00}, {}).result == tollan_sim::SimDumpResult::Held);
    EXPECT_TRUE(changed.receiveBulkDump({0x40, 0x01, 0x00}, {5, 5, 5}).result ==
                tollan_sim::SimDumpResult::Held);
    EXPECT_TRUE(changed.receiveBulkDump({0x0F, 0x0F, 0x00}, {}).result ==
                tollan_sim::SimDumpResult::Completed);
    // The dump brought only block 0x400100. Block 0x400000 keeps its bytes, including the 0x7F
    // written before the dump, so a completed sequence does not wipe blocks it left out.
    EXPECT_EQ(changed.readParameter({0x40, 0x00, 0x00}, 2), (Bytes{10, 0x7F}));
    EXPECT_EQ(*changed.sequenceData({0x0E, 0x0F, 0x00}, {0x40, 0x01, 0x00}), (Bytes{5, 5, 5}));
    EXPECT_EQ(other.readParameter({0x40, 0x00, 0x00}, 2), (Bytes{10, 11}));
    EXPECT_EQ(*other.sequenceData({0x0E, 0x0F, 0x00}, {0x40, 0x01, 0x00}), (Bytes{20, 21, 22}));
    EXPECT_EQ(image.sequences.at(0x0E0F00)->blocks.at(0x400000), (Bytes{10, 11}));
}

TEST(SimMemory, AnswersInTableOrderWhateverTheOrderReceived) {
    tollan_sim::SimMemory memory(smallImage());
    EXPECT_EQ(memory.receiveBulkDump({0x0E, 0x0F, 0x00}, {}).result, tollan_sim::SimDumpResult::Held);
    // The second block is sent before the first on purpose; the answer below must still put
    // 0x400000 first.
    EXPECT_EQ(memory.receiveBulkDump({0x40, 0x01, 0x00}, {1, 1, 1}).result, tollan_sim::SimDumpResult::Held);
    EXPECT_EQ(memory.receiveBulkDump({0x40, 0x00, 0x00}, {2, 2}).result, tollan_sim::SimDumpResult::Held);
    EXPECT_EQ(memory.openHeader(), (SimAddress{0x0E, 0x0F, 0x00}));
    EXPECT_EQ(memory.receiveBulkDump({0x0F, 0x0F, 0x00}, {}).result, tollan_sim::SimDumpResult::Completed);
    // The footer closes the sequence, after which no header is open.
    EXPECT_FALSE(memory.openHeader());
    const std::vector<tollan_sim::SimDump> dumps = memory.answerBulkRequest({0x0E, 0x0F, 0x00});
    // The answer to a header's address is the whole sequence, with header and footer as dumps
    // without data around the blocks.
    const std::vector<tollan_sim::SimDump> expected = {{{0x0E, 0x0F, 0x00}, {}},
                                                       {{0x40, 0x00, 0x00}, {2, 2}},
                                                       {{0x40, 0x01, 0x00}, {1, 1, 1}},
                                                       {{0x0F, 0x0F, 0x00}, {}}};
    EXPECT_EQ(dumps, expected);
    // A header or footer with data is no header or footer.
    EXPECT_EQ(memory.receiveBulkDump({0x0E, 0x0F, 0x00}, {1}).result, tollan_sim::SimDumpResult::Refused);
}

// With a part named, a voice parameter goes to that part's voice, and only when
// the part's voice is of the parameter's kind.
TEST(SimMemory, AVoiceParameterOfAPartLandsInThatPartsVoice) {
    tollan_sim::SimMemoryImage image = smallImage();
    // The part number is the low byte of the header address, so part 3 has its voice under
    // 0x0E3003 and part 4 under 0x0E3004.
    for (UINT8 part : {UINT8{3}, UINT8{4}}) {
        tollan_sim::SimBlock header;
        header.address = {0x0E, 0x30, part};
        header.kind = SimBlockKind::Header;
        header.partVoice = true;
        image.blocks.push_back(header);
    }
    auto normal = std::make_shared<tollan_sim::SimSequence>();
    normal->blocks[0x400000] = {30, 31};
    image.sequences[0x0E3003] = normal;
    // This sequence is left without blocks, so a normal voice's parameter that wrongly landed here
    // would be visible as a new block.
    auto drum = std::make_shared<tollan_sim::SimSequence>();
    drum->dataKind = SimBlockKind::DrumVoice;
    image.sequences[0x0E3004] = drum;
    tollan_sim::SimMemory memory(image);

    // The last argument names the part. Part 3's {30, 31} becomes {30, 0x44}, while the voice
    // under 0x0E0F00, used when no part is named, keeps {10, 11}.
    memory.writeParameter({0x40, 0x00, 0x01}, {0x44}, UINT8{3});
    EXPECT_EQ(*memory.sequenceData({0x0E, 0x30, 0x03}, {0x40, 0x00, 0x00}), (Bytes{30, 0x44}));
    EXPECT_EQ(*memory.sequenceData({0x0E, 0x0F, 0x00}, {0x40, 0x00, 0x00}), (Bytes{10, 11}));
    // Reads are routed like writes: the same address gives 0x44 with part 3 named and 11 without a
    // part.
    EXPECT_EQ(memory.readParameter({0x40, 0x00, 0x01}, 1, UINT8{3}), (Bytes{0x44}));
    EXPECT_EQ(memory.readParameter({0x40, 0x00, 0x01}, 1), (Bytes{11}));
    // A drum part's voice takes no normal voice's parameter.
    memory.writeParameter({0x40, 0x00, 0x00}, {0x55}, UINT8{4});
    // The mismatched write is dropped: it creates no block in the drum voice and does not fall
    // back to part 3's voice or to the one under 0x0E0F00.
    EXPECT_TRUE(memory.sequenceData({0x0E, 0x30, 0x04}, {0x40, 0x00, 0x00}) == nullptr);
    EXPECT_EQ(*memory.sequenceData({0x0E, 0x30, 0x03}, {0x40, 0x00, 0x00}), (Bytes{30, 0x44}));
    EXPECT_EQ(*memory.sequenceData({0x0E, 0x0F, 0x00}, {0x40, 0x00, 0x00}), (Bytes{10, 11}));
    // The system is nobody's part.
    memory.writeParameter({0x00, 0x00, 0x00}, {0x09}, UINT8{3});
    // The part is ignored for a system parameter, so the write reaches the shared block at offset
    // 0.
    EXPECT_EQ(*memory.singleData({0x00, 0x00, 0x00}), (Bytes{9, 2, 3, 4}));
}

// The count depends on the whole address, not on its high byte: under 0x36, 0x01 the low bytes
// 0x00 and 0x02 give 2 and 1. An unknown address counts as one byte.
TEST(SimParameterSizes, CountsAsTheMessageLayerSendsThem) {
    struct Case {
        SimAddress address;
        std::size_t count;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x00}, 1}, // master volume
        {{0x00, 0x00, 0x02}, 4}, // master tune
        {{0x00, 0x33, 0x00}, 2}, // micro tuning 3, C: the table number in the middle byte
        {{0x00, 0x63, 0x00}, 1}, // quick setup name, not the system block's master volume
        {{0x36, 0x01, 0x00}, 2}, // multi reverb type
        {{0x36, 0x01, 0x02}, 1}, // its template number
        {{0x36, 0x01, 0x05}, 2}, // its second parameter
        {{0x7A, 0x00, 0x00}, 1}, // unknown
    };
    // The casts to int make a failure print the address bytes as hex numbers; unsigned chars would
    // be printed as characters.
    for (const Case& c : cases)
        EXPECT_EQ(tollan_sim::simParameterByteCount(c.address), c.count)
            << std::hex << int(c.address.hi) << " " << int(c.address.mid) << " " << int(c.address.lo);
}

} // namespace
