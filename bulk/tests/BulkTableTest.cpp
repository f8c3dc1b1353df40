// The bulk address table: what is registered where and in which order, the
// header, data, footer order of a received sequence, and the blocks of a request.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterCreator.h"
#include "bulk/BulkExecuterHeader.h"
#include "bulk/BulkTable.h"
#include "services/testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

namespace bda_table_test {

using namespace BDA_tollan;
using Pos = BulkExecuterCreator::Position;
using bda_test::Bytes;

// Two hex digits per byte with single spaces give 8 characters, so the buffer of 16 holds the text
// and its end. The tests compare this text directly: Address(0x0E, 0x0A, 0x05) becomes "0E 0A 05",
// in upper case, so expected strings must use the same form.
std::string tableHex(Address const& a) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X", a.getHiAddress(), a.getMidAddress(), a.getLoAddress());
    return text;
}

// gtest builds a new fixture for each test, so a test starts with a table whose current header has
// not been touched by another one. Inside a test that header carries over from one dump() to the
// next, which makes the order of the calls part of what is tested.
class BulkTableFixture : public bda_test::BulkFixture {
protected:
    // The low byte of the addresses 0E 30 xx and 0E 31 xx is the part number, so 0E 30 03, 0E 30
    // 05 and 0E 30 06 stand for one voice of each kind. Several tests rely on these three parts.
    BulkTableFixture() {
        // Part 3 plays a normal voice, part 5 a drum voice, part 6 a mixing voice.
        setPartBank(3, 63, 8);
        setPartBank(5, 63, 32);
        setPartBank(6, 63, 60);
    }
    // Position 0 of the selection takes the MSB and position 1 the LSB. The table is not told
    // about the change: it reads the bank when a part's header or footer is looked up, so a call
    // between two dump() calls takes effect at once.
    void setPartBank(UINT32 part, UINT8 msb, UINT8 lsb) {
        core->multi()->parts[part].voice.set(msb, 0, false);
        core->multi()->parts[part].voice.set(lsb, 1, false);
    }

    // This is a lookup with a side effect. A header address becomes the current header, a data or
    // footer address is checked against it, and a refusal gives nullptr. Even a call whose result
    // is ignored can therefore change what the next one answers.
    BulkBlock* dump(UINT8 hi, UINT8 mid, UINT8 lo) {
        return table.getBulkBlockForBulkDump(Address(hi, mid, lo));
    }
    Address header() const { return table.currentHeader(); }
    // All three parts of the header must be back at their start values: address, block type and
    // bank kind. Checking the address alone would miss a type or bank kind left over from the
    // previous sequence.
    bool headerClear() const {
        HeaderAddress const& h = table.currentHeader();
        return h.isSameAddress(0, 0, 0) && static_cast<UINT32>(h.getBulkBlockType()) == 0 &&
               h.getMixPartBankType() == MixPartBankType_None;
    }
    // Searches just the given holder, so a test can tell whether an address is registered there
    // without going through the sequence rules of dump().
    BulkBlock* find(BulkTable::HolderId id, UINT8 hi, UINT8 mid, UINT8 lo) {
        return table.getBulkBlockFromHolder(table.holder(id), Address(hi, mid, lo));
    }

    // The creator must be declared before the table, because members are built in this order and
    // the table gets the creator's address. They are destroyed in reverse, so the creator also
    // outlives the table.
    BulkExecuterCreator creator{manager.get(), &jobs, &tools, &temporary, nullptr};
    BulkTable table{&creator, nullptr, &tools};
};

// ---- registration ---------------------------------------------------------------------------------

TEST_F(BulkTableFixture, HoldersHaveTheirBlockCounts) {
    struct Row {
        BulkTable::HolderId id;
        std::size_t blocks;
    };
    // The counts follow from the address ranges. A normal voice has 8 common blocks and 2 for each
    // of 8 elements, 24 in all; a drum voice has 8 and 73 keys, 81; the multi has 6, twice 16
    // parts and one more, 39. Headers and footers have equal counts because they are registered in
    // pairs.
    Row const rows[] = {
        {BulkTable::Holder_System, 24},     {BulkTable::Holder_NVoice, 24},
        {BulkTable::Holder_DVoice, 81},     {BulkTable::Holder_Multi, 39},
        {BulkTable::Holder_EditorName, 80}, {BulkTable::Holder_FileDump, 3828},
        {BulkTable::Holder_ScreenCap, 1},   {BulkTable::Holder_Favorite, 15},
        {BulkTable::Holder_Header, 1668},   {BulkTable::Holder_Footer, 1668},
    };
    // The set spans all holders, so an address found in two different holders is caught as well as
    // one repeated inside a holder. Each repeat makes the set one smaller than the total.
    std::set<std::tuple<UINT8, UINT8, UINT8>> all;
    std::size_t total = 0;
    for (Row const& r : rows) {
        EXPECT_EQ(table.holder(r.id).size(), r.blocks) << r.id;
        for (BulkBlock* b : table.holder(r.id)) {
            all.insert({b->getHiAddress(), b->getMidAddress(), b->getLoAddress()});
            EXPECT_NE(b->getExecuter(), nullptr) << tableHex(*b);
        }
        total += r.blocks;
    }
    // No address is registered twice.
    EXPECT_EQ(all.size(), total);
}

// Checks samples from each holder, many of them at the end of a range, where a wrong loop bound or
// a wrong index base would show first.
TEST_F(BulkTableFixture, BlocksCarryTheirTypeIndexAndObject) {
    struct Row {
        BulkTable::HolderId id;
        UINT8 hi, mid, lo;
        UINT32 type;
        UINT8 index;
        UINT32 executer;
    };
    // The index counts from the start of the range that a type covers, not from zero of the
    // address. Block 00 35 00 has index 5 because its range starts at 30, and 0C 0C 00 has index 2
    // because type 27 starts at 0A. The low byte does not enter it: 0C 20 3F still has index 0.
    // The favorite executers do not follow the address order either: 71 09 00 uses position 11 and
    // 71 0A 00 position 8.
    Row const rows[] = {
        {BulkTable::Holder_System, 0x00, 0x00, 0x00, 37, 0, Pos::Pos_SystemCommon},
        {BulkTable::Holder_System, 0x00, 0x20, 0x00, 38, 0, Pos::Pos_SystemCommonMeq},
        {BulkTable::Holder_System, 0x00, 0x21, 0x00, 39, 0, Pos::Pos_SystemCommonMef},
        {BulkTable::Holder_System, 0x00, 0x05, 0x00, 43, 0, Pos::Pos_SystemSeq},
        {BulkTable::Holder_System, 0x00, 0x35, 0x00, 40, 5, Pos::Pos_SystemMicroTuning},
        {BulkTable::Holder_System, 0x00, 0x57, 0x00, 41, 7, Pos::Pos_SystemMicroTuningName},
        {BulkTable::Holder_System, 0x00, 0x62, 0x00, 42, 2, Pos::Pos_SystemUserQuickSetup},
        {BulkTable::Holder_System, 0x00, 0x41, 0x00, 44, 1, Pos::Pos_SystemPartAd},
        {BulkTable::Holder_NVoice, 0x40, 0x00, 0x00, 46, 0, Pos::Pos_NVoiceCommon},
        {BulkTable::Holder_NVoice, 0x40, 0x03, 0x00, 49, 0, Pos::Pos_NVoiceCommonInsA},
        {BulkTable::Holder_NVoice, 0x40, 0x04, 0x00, 50, 0, Pos::Pos_NVoiceCommonInsB},
        {BulkTable::Holder_NVoice, 0x40, 0x06, 0x00, 51, 0, Pos::Pos_NVoiceCommonCtrl},
        {BulkTable::Holder_NVoice, 0x40, 0x30, 0x00, 52, 0, Pos::Pos_NVoiceCommonArp},
        {BulkTable::Holder_NVoice, 0x40, 0x07, 0x00, 53, 0, Pos::Pos_NVoiceCommonAudition},
        {BulkTable::Holder_NVoice, 0x41, 0x07, 0x00, 54, 7, Pos::Pos_NVoiceElmOsc},
        {BulkTable::Holder_NVoice, 0x42, 0x03, 0x00, 55, 3, Pos::Pos_NVoiceElmFilter},
        {BulkTable::Holder_DVoice, 0x46, 0x00, 0x00, 57, 0, Pos::Pos_DVoiceCommon},
        {BulkTable::Holder_DVoice, 0x46, 0x08, 0x00, 62, 0, Pos::Pos_DVoiceCommonCtrl},
        {BulkTable::Holder_DVoice, 0x46, 0x07, 0x00, 64, 0, Pos::Pos_DVoiceCommonAudition},
        {BulkTable::Holder_DVoice, 0x47, 0x48, 0x00, 65, 72, Pos::Pos_DVoiceKey},
        {BulkTable::Holder_Multi, 0x36, 0x00, 0x00, 67, 0, Pos::Pos_MultiCommon},
        {BulkTable::Holder_Multi, 0x36, 0x01, 0x00, 68, 0, Pos::Pos_MultiCommonRev},
        {BulkTable::Holder_Multi, 0x36, 0x02, 0x00, 69, 0, Pos::Pos_MultiCommonCho},
        {BulkTable::Holder_Multi, 0x36, 0x30, 0x00, 72, 0, Pos::Pos_MultiCommonArp},
        {BulkTable::Holder_Multi, 0x37, 0x0F, 0x00, 73, 15, Pos::Pos_MultiPart},
        {BulkTable::Holder_Multi, 0x38, 0x02, 0x00, 74, 2, Pos::Pos_MultiPartArp},
        {BulkTable::Holder_Multi, 0x39, 0x41, 0x00, 75, 1, Pos::Pos_MultiPartAd},
        {BulkTable::Holder_EditorName, 0x70, 0x20, 0x3F, 77, 0, Pos::Pos_EditorWaveName},
        {BulkTable::Holder_EditorName, 0x70, 0x10, 0x0F, 78, 0, Pos::Pos_EditorArpName},
        {BulkTable::Holder_ScreenCap, 0x51, 0x00, 0x00, 80, 0, Pos::Pos_ScreenCap},
        {BulkTable::Holder_Favorite, 0x71, 0x07, 0x00, 82, 0, BulkExecuterCreator::favoritePosition(7)},
        {BulkTable::Holder_Favorite, 0x71, 0x09, 0x00, 84, 0, BulkExecuterCreator::favoritePosition(11)},
        {BulkTable::Holder_Favorite, 0x71, 0x0A, 0x00, 83, 0, BulkExecuterCreator::favoritePosition(8)},
        {BulkTable::Holder_Favorite, 0x71, 0x20, 0x00, 85, 0, BulkExecuterCreator::favoritePosition(13)},
        {BulkTable::Holder_Favorite, 0x71, 0x21, 0x00, 87, 0, BulkExecuterCreator::favoritePosition(12)},
        {BulkTable::Holder_Favorite, 0x71, 0x28, 0x00, 86, 0, BulkExecuterCreator::favoritePosition(14)},
        {BulkTable::Holder_FileDump, 0x0C, 0x07, 0x7F, 25, 7, Pos::Pos_FileDump},
        {BulkTable::Holder_FileDump, 0x0C, 0x09, 0x00, 26, 0, Pos::Pos_FileDump},
        {BulkTable::Holder_FileDump, 0x0C, 0x0C, 0x00, 27, 2, Pos::Pos_FileDump},
        {BulkTable::Holder_FileDump, 0x0C, 0x20, 0x3F, 28, 0, Pos::Pos_FileDump},
        {BulkTable::Holder_FileDump, 0x0C, 0x28, 0x1F, 29, 0, Pos::Pos_FileDump},
        {BulkTable::Holder_FileDump, 0x0C, 0x21, 0x00, 30, 0, Pos::Pos_FileDump},
        {BulkTable::Holder_FileDump, 0x0C, 0x31, 0x0F, 31, 0, Pos::Pos_FileDump},
        {BulkTable::Holder_FileDump, 0x0C, 0x1F, 0x7F, 32, 15, Pos::Pos_FileDump},
        {BulkTable::Holder_FileDump, 0x0C, 0x50, 0x7F, 33, 0, Pos::Pos_FileDump},
        {BulkTable::Holder_FileDump, 0x0C, 0x7F, 0x00, 34, 0, Pos::Pos_FileDump},
        {BulkTable::Holder_FileDump, 0x11, 0x01, 0x00, 35, 0, Pos::Pos_FileDump},
        {BulkTable::Holder_Header, 0x0E, 0x05, 0x7F, 1, 5, Pos::Pos_Header},
        {BulkTable::Holder_Header, 0x0E, 0x09, 0x10, 2, 0, Pos::Pos_Header},
        {BulkTable::Holder_Header, 0x0E, 0x0C, 0x7F, 3, 2, Pos::Pos_Header},
        {BulkTable::Holder_Header, 0x0E, 0x0F, 0x00, 4, 0, Pos::Pos_Header},
        {BulkTable::Holder_Header, 0x0E, 0x20, 0x3F, 5, 0, Pos::Pos_Header},
        {BulkTable::Holder_Header, 0x0E, 0x28, 0x1F, 6, 0, Pos::Pos_Header},
        {BulkTable::Holder_Header, 0x0E, 0x21, 0x00, 7, 0, Pos::Pos_Header},
        {BulkTable::Holder_Header, 0x0E, 0x2F, 0x00, 8, 0, Pos::Pos_Header},
        {BulkTable::Holder_Header, 0x0E, 0x30, 0x0F, 9, 0, Pos::Pos_Header},
        {BulkTable::Holder_Header, 0x0E, 0x31, 0x0F, 10, 0, Pos::Pos_Header},
        {BulkTable::Holder_Header, 0x0E, 0x5F, 0x00, 11, 0, Pos::Pos_Header},
        {BulkTable::Holder_Footer, 0x0F, 0x05, 0x7F, 13, 5, Pos::Pos_Footer},
        {BulkTable::Holder_Footer, 0x0F, 0x0C, 0x7F, 15, 2, Pos::Pos_Footer},
        {BulkTable::Holder_Footer, 0x0F, 0x30, 0x0F, 21, 0, Pos::Pos_Footer},
        {BulkTable::Holder_Footer, 0x0F, 0x5F, 0x00, 23, 0, Pos::Pos_Footer},
    };
    for (Row const& r : rows) {
        BulkBlock* b = find(r.id, r.hi, r.mid, r.lo);
        std::string const where = tableHex(Address(r.hi, r.mid, r.lo));
        ASSERT_NE(b, nullptr) << where;
        EXPECT_EQ(static_cast<UINT32>(b->getBulkBlockType()), r.type) << where;
        EXPECT_EQ(b->getBulkBlockTypeIndex(), r.index) << where;
        // Compares pointers, not contents: a block must refer to the creator's own executer for
        // that position, since blocks of one kind share it.
        EXPECT_EQ(b->getExecuter(), creator.getExecuter(r.executer)) << where;
    }
}

TEST_F(BulkTableFixture, AddressesOutsideTheRangesAreNotRegistered) {
    struct Row {
        BulkTable::HolderId id;
        UINT8 hi, mid, lo;
    };
    // These lie just past the end of a range or in a gap between ranges. For example 47 49 00
    // follows the last key 47 48 00, 0C 08 00 lies between the banks 07 and 09, and 0E 21 01 has a
    // low byte where just 00 is registered.
    Row const rows[] = {
        {BulkTable::Holder_System, 0x00, 0x40, 0x00},     {BulkTable::Holder_System, 0x00, 0x38, 0x00},
        {BulkTable::Holder_System, 0x00, 0x63, 0x00},     {BulkTable::Holder_System, 0x00, 0x00, 0x01},
        {BulkTable::Holder_NVoice, 0x40, 0x05, 0x00},     {BulkTable::Holder_NVoice, 0x40, 0x08, 0x00},
        {BulkTable::Holder_NVoice, 0x41, 0x08, 0x00},     {BulkTable::Holder_DVoice, 0x46, 0x06, 0x00},
        {BulkTable::Holder_DVoice, 0x47, 0x49, 0x00},     {BulkTable::Holder_Multi, 0x37, 0x10, 0x00},
        {BulkTable::Holder_Multi, 0x39, 0x40, 0x00},      {BulkTable::Holder_EditorName, 0x70, 0x10, 0x10},
        {BulkTable::Holder_EditorName, 0x70, 0x20, 0x40}, {BulkTable::Holder_Favorite, 0x71, 0x08, 0x00},
        {BulkTable::Holder_FileDump, 0x0C, 0x08, 0x00},   {BulkTable::Holder_FileDump, 0x0C, 0x20, 0x40},
        {BulkTable::Holder_FileDump, 0x0C, 0x21, 0x01},   {BulkTable::Holder_FileDump, 0x0C, 0x31, 0x10},
        {BulkTable::Holder_FileDump, 0x11, 0x02, 0x00},   {BulkTable::Holder_Header, 0x0E, 0x0F, 0x01},
        {BulkTable::Holder_Header, 0x0E, 0x30, 0x10},     {BulkTable::Holder_Header, 0x0E, 0x21, 0x01},
    };
    for (Row const& r : rows)
        EXPECT_EQ(find(r.id, r.hi, r.mid, r.lo), nullptr) << tableHex(Address(r.hi, r.mid, r.lo));
}

// Looking a block up by its address must answer what a walk of the holder finds:
// the block itself in its own holder, nothing in any other (no address is
// registered twice), the new blocks after a holder is registered again, and a
// holder that is not the table's own by its walk.
TEST_F(BulkTableFixture, EveryBlockIsFoundByItsAddressInItsOwnHolderOnly) {
    for (UINT32 id = 0; id < BulkTable::HolderSum; ++id) {
        auto const own = static_cast<BulkTable::HolderId>(id);
        // The next holder serves as the wrong one, and the remainder makes the last holder wrap
        // round to the first, so each holder is tried once in both roles.
        auto const other = static_cast<BulkTable::HolderId>((id + 1) % BulkTable::HolderSum);
        for (BulkBlock* b : table.holder(own)) {
            EXPECT_EQ(find(own, b->getHiAddress(), b->getMidAddress(), b->getLoAddress()), b) << tableHex(*b);
            EXPECT_EQ(find(other, b->getHiAddress(), b->getMidAddress(), b->getLoAddress()), nullptr)
                << tableHex(*b) << " in holder " << other;
        }
    }

    // This must be a copy. A reference would show the new blocks after the next call, and there
    // would be nothing left to compare with. The old blocks are still read further down, so they
    // have to stay alive after the holder is registered again.
    BulkBlockHolder const before = table.holder(BulkTable::Holder_FileDump);
    table.initFileDumpHolders();
    BulkBlockHolder const& after = table.holder(BulkTable::Holder_FileDump);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        // New objects at the same positions are needed for the next check to mean anything: a
        // lookup that still remembered the old blocks would return before[i] instead of after[i].
        ASSERT_NE(after[i], before[i]);
        EXPECT_EQ(find(BulkTable::Holder_FileDump, before[i]->getHiAddress(), before[i]->getMidAddress(),
                       before[i]->getLoAddress()),
                  after[i])
            << tableHex(*after[i]);
    }

    // The reversed copy has the old blocks in another order and is not one of the table's holders.
    // The lookup must return the old block at 0C 00 00, now the last element, and not the new
    // block that the table has registered for the same address.
    BulkBlockHolder const copy(before.rbegin(), before.rend());
    EXPECT_EQ(table.getBulkBlockFromHolder(copy, *before.front()), before.front());
    EXPECT_EQ(table.getBulkBlockFromHolder(copy, Address(0x0C, 0x08, 0x00)), nullptr);
}

// The order matters beyond this test, because a bulk request hands out the data blocks exactly as
// they stand in the holder. The expected lists are built by hand here and are not sorted by
// address.
TEST_F(BulkTableFixture, SystemAndVoiceHoldersKeepTheirRegistrationOrder) {
    auto order = [&](BulkTable::HolderId id) {
        std::vector<std::string> out;
        for (BulkBlock* b : table.holder(id))
            out.push_back(tableHex(*b));
        return out;
    };
    std::vector<std::string> system = {"00 00 00", "00 20 00", "00 21 00", "00 05 00"};
    // The tuning and its name alternate: 00 30 00, 00 50 00, 00 31 00, 00 51 00 and so on. With 4
    // blocks before and 4 after, the 16 blocks of this loop make up the 24 of the system holder.
    for (int t = 0; t < 8; ++t) {
        system.push_back(tableHex(Address(0x00, static_cast<UINT8>(0x30 + t), 0x00)));
        system.push_back(tableHex(Address(0x00, static_cast<UINT8>(0x50 + t), 0x00)));
    }
    for (std::string s : {"00 60 00", "00 61 00", "00 62 00", "00 41 00"})
        system.push_back(s);
    EXPECT_EQ(order(BulkTable::Holder_System), system);

    // The common blocks are not in ascending order: 40 07 00 comes after 40 30 00. The drum voice
    // ends its common blocks the same way, with 46 07 00 after 46 30 00.
    std::vector<std::string> normal = {"40 00 00", "40 01 00", "40 02 00", "40 03 00",
                                       "40 04 00", "40 06 00", "40 30 00", "40 07 00"};
    // Both blocks of an element stand next to each other, so 41 00 00 is followed by 42 00 00 and
    // not by 41 01 00.
    for (int n = 0; n < 8; ++n) {
        normal.push_back(tableHex(Address(0x41, static_cast<UINT8>(n), 0x00)));
        normal.push_back(tableHex(Address(0x42, static_cast<UINT8>(n), 0x00)));
    }
    EXPECT_EQ(order(BulkTable::Holder_NVoice), normal);

    std::vector<std::string> drum = {"46 00 00", "46 01 00", "46 02 00", "46 03 00",
                                     "46 04 00", "46 08 00", "46 30 00", "46 07 00"};
    for (int k = 0; k < 73; ++k)
        drum.push_back(tableHex(Address(0x47, static_cast<UINT8>(k), 0x00)));
    EXPECT_EQ(order(BulkTable::Holder_DVoice), drum);

    std::vector<std::string> multi = {"36 00 00", "36 01 00", "36 02 00", "36 10 00", "36 11 00", "36 30 00"};
    // Unlike the elements of a voice, the parts are not interleaved: all 16 blocks at 37 come
    // first, then the 16 at 38.
    for (int p = 0; p < 16; ++p)
        multi.push_back(tableHex(Address(0x37, static_cast<UINT8>(p), 0x00)));
    for (int p = 0; p < 16; ++p)
        multi.push_back(tableHex(Address(0x38, static_cast<UINT8>(p), 0x00)));
    multi.push_back("39 41 00");
    EXPECT_EQ(order(BulkTable::Holder_Multi), multi);

    std::vector<std::string> favorite;
    for (UINT8 mid : {0, 1, 2, 3, 4, 5, 6, 7, 9, 0x0A, 0x0B, 0x0C, 0x20, 0x21, 0x28})
        favorite.push_back(tableHex(Address(0x71, mid, 0x00)));
    EXPECT_EQ(order(BulkTable::Holder_Favorite), favorite);
}

TEST_F(BulkTableFixture, FileDumpAndHeaderHoldersRunTheLowByteFastest) {
    struct Row {
        BulkTable::HolderId id;
        std::size_t order; // counted from 1
        char const* address;
    };
    // A position is the sum of the ranges before it plus one. For file dumps, 12 banks of 128 fill
    // 1 to 1536, the 64 blocks at 0C 20 end at 1600, and 0C 21 00 is therefore 1601. The banks 0C
    // 10 to 0C 1F come after 0C 31 although their addresses are lower: 1649 blocks precede them,
    // and 16 times 128 more end at 3697.
    Row const rows[] = {
        {BulkTable::Holder_FileDump, 1, "0C 00 00"},    {BulkTable::Holder_FileDump, 2, "0C 00 01"},
        {BulkTable::Holder_FileDump, 129, "0C 01 00"},  {BulkTable::Holder_FileDump, 1024, "0C 07 7F"},
        {BulkTable::Holder_FileDump, 1025, "0C 09 00"}, {BulkTable::Holder_FileDump, 1153, "0C 0A 00"},
        {BulkTable::Holder_FileDump, 1536, "0C 0C 7F"}, {BulkTable::Holder_FileDump, 1537, "0C 20 00"},
        {BulkTable::Holder_FileDump, 1601, "0C 21 00"}, {BulkTable::Holder_FileDump, 1602, "0C 28 00"},
        {BulkTable::Holder_FileDump, 1634, "0C 31 00"}, {BulkTable::Holder_FileDump, 1650, "0C 10 00"},
        {BulkTable::Holder_FileDump, 1778, "0C 11 00"}, {BulkTable::Holder_FileDump, 3697, "0C 1F 7F"},
        {BulkTable::Holder_FileDump, 3698, "0C 50 00"}, {BulkTable::Holder_FileDump, 3826, "0C 7F 00"},
        {BulkTable::Holder_FileDump, 3827, "11 00 00"}, {BulkTable::Holder_FileDump, 3828, "11 01 00"},
        {BulkTable::Holder_Header, 1, "0E 00 00"},      {BulkTable::Holder_Header, 1024, "0E 07 7F"},
        {BulkTable::Holder_Header, 1025, "0E 09 00"},   {BulkTable::Holder_Header, 1153, "0E 0A 00"},
        {BulkTable::Holder_Header, 1537, "0E 0F 00"},   {BulkTable::Holder_Header, 1538, "0E 20 00"},
        {BulkTable::Holder_Header, 1602, "0E 21 00"},   {BulkTable::Holder_Header, 1603, "0E 28 00"},
        {BulkTable::Holder_Header, 1635, "0E 2F 00"},   {BulkTable::Holder_Header, 1636, "0E 30 00"},
        {BulkTable::Holder_Header, 1652, "0E 31 00"},   {BulkTable::Holder_Header, 1668, "0E 5F 00"},
    };
    for (Row const& r : rows) {
        // The positions count from 1 and the holder from 0. This guard stops the test before a
        // holder that is too short would be read past its end.
        ASSERT_LE(r.order, table.holder(r.id).size());
        EXPECT_EQ(tableHex(*table.holder(r.id)[r.order - 1]), r.address) << r.id << " #" << r.order;
    }
    // Each footer mirrors the header at the same position: 0F, the type plus 12.
    BulkBlockHolder const& headers = table.holder(BulkTable::Holder_Header);
    BulkBlockHolder const& footers = table.holder(BulkTable::Holder_Footer);
    ASSERT_EQ(headers.size(), footers.size());
    // Header type 1 pairs with footer type 13 and header type 11 with 23. The equal sizes asserted
    // above let one index serve both holders.
    for (std::size_t i = 0; i < headers.size(); ++i) {
        EXPECT_EQ(footers[i]->getHiAddress(), 0x0F) << i;
        EXPECT_TRUE(footers[i]->isSameAddressMidLo(headers[i]->getMidAddress(), headers[i]->getLoAddress()))
            << i;
        EXPECT_EQ(static_cast<UINT32>(footers[i]->getBulkBlockType()),
                  static_cast<UINT32>(headers[i]->getBulkBlockType()) + 12)
            << i;
        EXPECT_EQ(footers[i]->getBulkBlockTypeIndex(), headers[i]->getBulkBlockTypeIndex()) << i;
    }
}

// The size is returned in 8 bits, so it is the executer's size modulo 256: 448 leaves 192, and
// 10240, which is 40 times 256, leaves 0. A size of 0 thus does not prove that a block has no
// data, as a block without an executer answers 0 too.
TEST_F(BulkTableFixture, BlockSizeIsTheExecutersCutToEightBits) {
    EXPECT_EQ(find(BulkTable::Holder_NVoice, 0x40, 0x00, 0x00)->getBulkBlockSize(), 82);
    EXPECT_EQ(find(BulkTable::Holder_DVoice, 0x46, 0x00, 0x00)->getBulkBlockSize(), 74);
    EXPECT_EQ(find(BulkTable::Holder_Favorite, 0x71, 0x00, 0x00)->getBulkBlockSize(), 128);
    // 448 and 10240 do not fit: what is left of them.
    EXPECT_EQ(find(BulkTable::Holder_EditorName, 0x70, 0x20, 0x00)->getBulkBlockSize(), 448 & 0xFF);
    EXPECT_EQ(find(BulkTable::Holder_ScreenCap, 0x51, 0x00, 0x00)->getBulkBlockSize(), 0);
    BulkBlock lone(Address(0x40, 0, 0), nullptr, static_cast<BulkBlockType>(46), 0);
    EXPECT_EQ(lone.getBulkBlockSize(), 0);
}

TEST_F(BulkTableFixture, ABlockWithoutExecuterFails) {
    tollan_test::LogCapture log;
    BulkBlock lone(Address(0x40, 0, 0), nullptr, static_cast<BulkBlockType>(46), 0);
    UINT8 data[82] = {};
    EXPECT_EQ(lone.setBulkDumpMessage(data, 82), BDAErrChecker::ERROR_ALL);
    BulkMessages messages{{1, 2, 3}};
    EXPECT_EQ(lone.getBulkDumpMessage(messages), BDAErrChecker::ERROR_ALL);
    // One message for each direction: both the set and the get must notice the null executer, log
    // it and return the error instead of calling through it.
    EXPECT_EQ(log.count("BulkExecuter is NULL !!!\n"), 2) << log.text();
}

// The 73 key blocks share one executer, which keeps the index and type of the block that used it
// last. A block must therefore write its own values before each call, or the data would go to the
// key of the previous block.
TEST_F(BulkTableFixture, ABlockSetsItsExecuterBeforeEachUse) {
    BulkBlock* key = find(BulkTable::Holder_DVoice, 0x47, 0x30, 0x00);
    BulkExecuter* e = key->getExecuter();
    BulkMessages messages;
    // The executer fails (no temporary model) but has been set for the block first.
    key->getBulkDumpMessage(messages);
    EXPECT_EQ(e->getIndex(), 0x30);
    EXPECT_EQ(static_cast<UINT32>(e->getBulkBlockType()), 65u);
    Bytes data(47, 0);
    // Another block is used here but the same executer is observed: its index moves from 0x30 to
    // 5, which shows that nothing is left from the first key.
    find(BulkTable::Holder_DVoice, 0x47, 0x05, 0x00)->setBulkDumpMessage(data.data(), 47);
    EXPECT_EQ(e->getIndex(), 5);
}

// ---- received sequences ---------------------------------------------------------------------------

TEST_F(BulkTableFixture, AUserVoiceSequenceIsAcceptedAndItsFooterClearsTheHeader) {
    // The header has to come first, since data blocks are checked against it. Mid byte 0A and low
    // byte 05 name the voice, and the footer must repeat both.
    ASSERT_NE(dump(0x0E, 0x0A, 0x05), nullptr);
    EXPECT_EQ(tableHex(header()), "0E 0A 05");
    EXPECT_EQ(static_cast<UINT32>(table.currentHeader().getBulkBlockType()), 3u);
    // Any number of data blocks, in any order.
    for (BulkBlock* b : table.holder(BulkTable::Holder_NVoice))
        EXPECT_EQ(dump(b->getHiAddress(), b->getMidAddress(), b->getLoAddress()), b);
    // The loop has already sent this block, so a repeated block is accepted and leaves the
    // sequence open.
    EXPECT_NE(dump(0x41, 0x03, 0x00), nullptr);
    EXPECT_EQ(tableHex(header()), "0E 0A 05");
    BulkBlock* footer = dump(0x0F, 0x0A, 0x05);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(static_cast<UINT32>(footer->getBulkBlockType()), 15u);
    EXPECT_TRUE(headerClear());
    // The sequence is over: its data blocks are refused now.
    EXPECT_EQ(dump(0x40, 0x00, 0x00), nullptr);
}

// The low bytes 05 and 06 differ, so the footer is refused. The refusal ends the sequence: the
// correct footer that follows is compared with the cleared header 00 00 and fails as well.
TEST_F(BulkTableFixture, AFooterOfAnotherVoiceIsRefusedAndClearsTheHeader) {
    ASSERT_NE(dump(0x0E, 0x0A, 0x05), nullptr);
    EXPECT_EQ(dump(0x0F, 0x0A, 0x06), nullptr);
    EXPECT_TRUE(headerClear());
    // The right footer comes too late.
    EXPECT_EQ(dump(0x0F, 0x0A, 0x05), nullptr);
}

TEST_F(BulkTableFixture, FooterTestComparesOnlyMidAndLow) {
    ASSERT_TRUE(headerClear());
    // A cleared header reads 00 00 00: the footer of bank 0 voice 0 matches it.
    BulkBlock* footer = dump(0x0F, 0x00, 0x00);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(static_cast<UINT32>(footer->getBulkBlockType()), 13u);
    // Here the low byte 01 does not match the 00 of the cleared header, so of these two footers
    // without a header just the one at 00 00 gets through.
    EXPECT_EQ(dump(0x0F, 0x00, 0x01), nullptr);
    // A footer that is not registered clears the header too.
    ASSERT_NE(dump(0x0E, 0x0F, 0x00), nullptr);
    EXPECT_EQ(dump(0x0F, 0x0F, 0x01), nullptr);
    EXPECT_TRUE(headerClear());
}

TEST_F(BulkTableFixture, APartsVoiceFollowsTheBankThePartUses) {
    // The bank must be set before the header is sent, because the bank kind is stored with the
    // header at that moment and decides which data blocks belong to the sequence.
    setPartBank(3, 63, 32); // a drum bank
    ASSERT_NE(dump(0x0E, 0x30, 0x03), nullptr);
    EXPECT_EQ(table.currentHeader().getMixPartBankType(), MixPartBankType_DrumVoice);
    EXPECT_NE(dump(0x46, 0x00, 0x00), nullptr);
    EXPECT_NE(dump(0x47, 0x48, 0x00), nullptr);
    EXPECT_EQ(tableHex(header()), "0E 30 03");
    // A normal voice block does not belong to a drum voice: refused, and the header goes.
    EXPECT_EQ(dump(0x40, 0x00, 0x00), nullptr);
    EXPECT_TRUE(headerClear());
    EXPECT_EQ(dump(0x46, 0x00, 0x00), nullptr);
}

// The footer's mid and low bytes match the header, so the address test alone would accept it. The
// bank kind stored with the header, drum, is compared with the kind the part has now, normal, and
// this second test refuses it.
TEST_F(BulkTableFixture, APartsFooterIsRefusedWhenThePartChangedBankKind) {
    setPartBank(3, 63, 32);
    ASSERT_NE(dump(0x0E, 0x30, 0x03), nullptr);
    EXPECT_NE(dump(0x47, 0x00, 0x00), nullptr);
    setPartBank(3, 63, 2); // now a normal bank
    // The capture starts after the earlier lookups, so the count covers just the refused footer.
    tollan_test::LogCapture log;
    EXPECT_EQ(dump(0x0F, 0x30, 0x03), nullptr);
    EXPECT_EQ(log.count("This Footer don't much Header!!! \n"), 1) << log.text();
    EXPECT_TRUE(headerClear());
    // Unchanged, the footer is accepted.
    ASSERT_NE(dump(0x0E, 0x30, 0x03), nullptr);
    EXPECT_NE(dump(0x0F, 0x30, 0x03), nullptr);
}

// Tries 14 headers with 6 data blocks each. A voice header accepts one kind of voice, and 0E 5F 00
// just the multi. For a part at 0E 30 the bank decides: part 5 takes drum blocks, while part 6
// with its mixing voice takes the normal ones.
TEST_F(BulkTableFixture, WhichHeadersAcceptWhichDataBlocks) {
    struct Row {
        UINT8 mid, lo;
        bool normal, drum, multi;
    };
    Row const rows[] = {
        {0x00, 0x10, true, false, false}, {0x09, 0x00, true, false, false}, {0x0B, 0x7F, true, false, false},
        {0x0F, 0x00, true, false, false}, {0x20, 0x00, false, true, false}, {0x21, 0x00, false, true, false},
        {0x28, 0x1F, false, true, false}, {0x2F, 0x00, false, true, false}, {0x30, 0x03, true, false, false},
        {0x30, 0x05, false, true, false}, {0x30, 0x06, true, false, false}, {0x30, 0x07, true, false, false},
        {0x31, 0x02, true, false, false}, {0x5F, 0x00, false, false, true},
    };
    setPartBank(7, 0, 0); // bank index 11: a normal bank
    struct Probe {
        UINT8 hi, mid;
        // A pointer to member names the column of Row that holds the expected answer for this
        // probe, so r.*p.accepted reads normal, drum or multi from the header's row.
        bool Row::*accepted;
    };
    Probe const probes[] = {{0x40, 0x00, &Row::normal}, {0x42, 0x07, &Row::normal},
                            {0x46, 0x08, &Row::drum},   {0x47, 0x00, &Row::drum},
                            {0x36, 0x00, &Row::multi},  {0x39, 0x41, &Row::multi}};
    for (Row const& r : rows) {
        for (Probe const& p : probes) {
            // The header is sent again for each probe, because a refused block clears it and the
            // next probe would then fail for lack of a header.
            ASSERT_NE(dump(0x0E, r.mid, r.lo), nullptr);
            bool const accepted = dump(p.hi, p.mid, 0x00) != nullptr;
            EXPECT_EQ(accepted, r.*p.accepted)
                << "header 0E " << int(r.mid) << " " << int(r.lo) << ", block " << int(p.hi);
            // A refusal clears the header; an acceptance keeps it.
            EXPECT_EQ(headerClear(), !accepted) << int(r.mid) << " " << int(p.hi);
        }
    }
}

// The address is looked up in the holder before the header is tested. An unregistered voice or
// multi address thus gives nullptr without ending the sequence, whereas a registered block of the
// wrong kind gives nullptr and ends it. A caller can't tell the two apart by the result alone.
TEST_F(BulkTableFixture, UnknownDataBlocksKeepTheHeader) {
    ASSERT_NE(dump(0x0E, 0x0F, 0x00), nullptr);
    EXPECT_EQ(dump(0x40, 0x05, 0x00), nullptr);
    EXPECT_EQ(tableHex(header()), "0E 0F 00");
    ASSERT_NE(dump(0x0E, 0x5F, 0x00), nullptr);
    EXPECT_EQ(dump(0x36, 0x05, 0x00), nullptr);
    EXPECT_EQ(tableHex(header()), "0E 5F 00");
}

// Three states are tried in turn: no header, the header of a voice and the header of the multi.
// Just the last one lets the part block through.
TEST_F(BulkTableFixture, AMultiBlockWithoutItsHeaderIsRefused) {
    EXPECT_EQ(dump(0x37, 0x02, 0x00), nullptr);
    ASSERT_NE(dump(0x0E, 0x0F, 0x00), nullptr);
    EXPECT_EQ(dump(0x37, 0x02, 0x00), nullptr);
    EXPECT_TRUE(headerClear());
    ASSERT_NE(dump(0x0E, 0x5F, 0x00), nullptr);
    EXPECT_NE(dump(0x37, 0x02, 0x00), nullptr);
}

TEST_F(BulkTableFixture, OtherBlocksInASequenceClearTheHeader) {
    struct Row {
        UINT8 hi, mid, lo;
    };
    // Found or not: every lookup of these kinds clears the header.
    Row const rows[] = {{0x00, 0x00, 0x00}, {0x00, 0x40, 0x00}, {0x0C, 0x0A, 0x03}, {0x11, 0x00, 0x00},
                        {0x51, 0x00, 0x00}, {0x70, 0x20, 0x00}, {0x71, 0x21, 0x00}, {0x71, 0x30, 0x00},
                        {0x0E, 0x0F, 0x01}, {0x45, 0x00, 0x00}};
    for (Row const& r : rows) {
        ASSERT_NE(dump(0x0E, 0x0F, 0x00), nullptr);
        // The result is ignored on purpose, as some of these addresses are registered and some are
        // not. What counts is that the voice data block sent afterwards is refused.
        dump(r.hi, r.mid, r.lo);
        EXPECT_TRUE(headerClear()) << tableHex(Address(r.hi, r.mid, r.lo));
        EXPECT_EQ(dump(0x40, 0x00, 0x00), nullptr) << tableHex(Address(r.hi, r.mid, r.lo));
    }
}

// 0x72 belongs to none of the known kinds. It ends the open sequence like the other foreign blocks
// but is also logged with its value.
TEST_F(BulkTableFixture, AnInvalidHighByteIsLogged) {
    tollan_test::LogCapture log;
    ASSERT_NE(dump(0x0E, 0x0F, 0x00), nullptr);
    EXPECT_EQ(dump(0x72, 0x00, 0x00), nullptr);
    EXPECT_EQ(log.count("error : invalid hi address. [ address = 0x72]\n"), 1) << log.text();
    EXPECT_TRUE(headerClear());
}

TEST_F(BulkTableFixture, InitCurrentHeaderClearsIt) {
    // A part with a mixing voice sets the address, the type and the bank kind all to something
    // other than their cleared values, so the test notices if one of the three is not reset.
    ASSERT_NE(dump(0x0E, 0x30, 0x06), nullptr);
    EXPECT_EQ(table.currentHeader().getMixPartBankType(), MixPartBankType_MixingVoice);
    table.initCurrentHeader();
    EXPECT_TRUE(headerClear());
}

TEST_F(BulkTableFixture, BankKindsOfTheVoiceBankTable) {
    struct Row {
        UINT8 msb, lsb;
        MixPartBankType kind;
    };
    // A known MSB is not enough: under MSB 63 the LSB values 10 and 32 name a normal and a drum
    // bank, but 11 and 64 give no kind.
    Row const rows[] = {
        {63, 0, MixPartBankType_NormalVoice},  {63, 7, MixPartBankType_NormalVoice},
        {63, 10, MixPartBankType_NormalVoice}, {0, 0, MixPartBankType_NormalVoice},
        {127, 0, MixPartBankType_DrumVoice},   {63, 32, MixPartBankType_DrumVoice},
        {63, 40, MixPartBankType_DrumVoice},   {63, 60, MixPartBankType_MixingVoice},
        {63, 11, MixPartBankType_None},        {63, 64, MixPartBankType_None},
        {1, 0, MixPartBankType_None},
    };
    for (Row const& r : rows) {
        setPartBank(9, r.msb, r.lsb);
        CMA_tollan::VoiceSelection const s = core->multi()->parts[9].currentSelection();
        // Makes sure the part really holds the bank that was asked for. Otherwise the kind checked
        // below could belong to some other selection.
        ASSERT_EQ(s.msb, r.msb);
        ASSERT_EQ(s.lsb, r.lsb);
        EXPECT_EQ(table.getMixPartBankType(9), r.kind) << int(r.msb) << "/" << int(r.lsb);
    }
    // Parts run from 0 to 15, so 16 is the first number past the end. Such a part gives no bank
    // kind and must not be read from the multi.
    EXPECT_EQ(table.getMixPartBankType(16), MixPartBankType_None);
    EXPECT_EQ(table.getMixPartBankType(0xFF), MixPartBankType_None);
}

// ---- requests -------------------------------------------------------------------------------------

TEST_F(BulkTableFixture, RequestOfTheVoiceBeingEditedCollectsTwentySixBlocks) {
    // The holder starts with an old entry to show that the request empties it first. If it
    // appended, the size would be 27 and the first block null.
    BulkBlockHolder blocks{nullptr};
    ASSERT_EQ(table.getBulkBlockHolderForBulkReq(Address(0x0E, 0x0F, 0x00), blocks), 0);
    ASSERT_EQ(blocks.size(), 26u);
    EXPECT_EQ(tableHex(*blocks.front()), "0E 0F 00");
    // The blocks are the holder's own objects in the holder's order, after the header at position
    // 0. The footer follows them at position 25.
    for (std::size_t i = 0; i < 24; ++i)
        EXPECT_EQ(blocks[1 + i], table.holder(BulkTable::Holder_NVoice)[i]) << i;
    EXPECT_EQ(tableHex(*blocks.back()), "0F 0F 00");
    // The footer lookup cleared the header.
    EXPECT_TRUE(headerClear());
}

// The same form as a voice request: 1 header, the 39 multi blocks in holder order and 1 footer.
TEST_F(BulkTableFixture, RequestOfTheMultiCollectsFortyOneBlocks) {
    BulkBlockHolder blocks;
    ASSERT_EQ(table.getBulkBlockHolderForBulkReq(Address(0x0E, 0x5F, 0x00), blocks), 0);
    ASSERT_EQ(blocks.size(), 41u);
    EXPECT_EQ(tableHex(*blocks.front()), "0E 5F 00");
    for (std::size_t i = 0; i < 39; ++i)
        EXPECT_EQ(blocks[1 + i], table.holder(BulkTable::Holder_Multi)[i]) << i;
    EXPECT_EQ(tableHex(*blocks.back()), "0F 5F 00");
}

// The data in the middle depends on the header alone. For parts it depends on the bank as well: 0E
// 30 03 and 0E 30 05 differ just in the part number but collect 24 normal and 81 drum blocks.
TEST_F(BulkTableFixture, RequestsOfVoiceSequencesCollectTheirKindsHolder) {
    struct Row {
        UINT8 mid, lo;
        BulkTable::HolderId data;
    };
    Row const rows[] = {{0x00, 0x00, BulkTable::Holder_NVoice}, {0x09, 0x7F, BulkTable::Holder_NVoice},
                        {0x0C, 0x10, BulkTable::Holder_NVoice}, {0x20, 0x3F, BulkTable::Holder_DVoice},
                        {0x21, 0x00, BulkTable::Holder_DVoice}, {0x28, 0x00, BulkTable::Holder_DVoice},
                        {0x2F, 0x00, BulkTable::Holder_DVoice}, {0x30, 0x03, BulkTable::Holder_NVoice},
                        {0x30, 0x05, BulkTable::Holder_DVoice}, {0x30, 0x06, BulkTable::Holder_NVoice},
                        {0x31, 0x0F, BulkTable::Holder_NVoice}};
    for (Row const& r : rows) {
        BulkBlockHolder blocks;
        ASSERT_EQ(table.getBulkBlockHolderForBulkReq(Address(0x0E, r.mid, r.lo), blocks), 0) << int(r.mid);
        BulkBlockHolder const& data = table.holder(r.data);
        // The size must be right before the comparison below, which starts one past the header and
        // reads data.size() blocks from there.
        ASSERT_EQ(blocks.size(), data.size() + 2) << int(r.mid);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), blocks.begin() + 1)) << int(r.mid);
        EXPECT_TRUE(blocks.back()->isSameAddress(0x0F, r.mid, r.lo)) << int(r.mid);
    }
}

// Blocks outside the voice and multi sequences need no header or footer, so the requested block is
// the whole answer.
TEST_F(BulkTableFixture, SingleBlocksAnswerAlone) {
    struct Row {
        UINT8 hi, mid, lo;
    };
    Row const rows[] = {{0x00, 0x00, 0x00}, {0x00, 0x41, 0x00}, {0x0C, 0x0A, 0x05}, {0x11, 0x01, 0x00},
                        {0x51, 0x00, 0x00}, {0x70, 0x10, 0x0F}, {0x70, 0x20, 0x3F}, {0x71, 0x28, 0x00}};
    for (Row const& r : rows) {
        BulkBlockHolder blocks;
        ASSERT_EQ(table.getBulkBlockHolderForBulkReq(Address(r.hi, r.mid, r.lo), blocks), 0);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_TRUE(blocks[0]->isSameAddress(r.hi, r.mid, r.lo));
    }
}

TEST_F(BulkTableFixture, RequestsThatAnswerNothing) {
    struct Row {
        UINT8 hi, mid, lo;
        char const* log;
    };
    // The footer 0F 00 00 is found, since it matches the cleared header 00 00, and is refused
    // afterwards for its type. The other two rows already fail in the lookup and get the other
    // message.
    Row const rows[] = {
        {0x0F, 0x00, 0x00, "error : invalid bulk req address ! [ blockType = 13 ]\n"},
        {0x00, 0x40, 0x00, "error : not found bulk block ! [ 00 40 00 ]\n"},
        {0x72, 0x00, 0x00, "error : not found bulk block ! [ 72 00 00 ]\n"},
    };
    for (Row const& r : rows) {
        tollan_test::LogCapture log;
        // Old entries must be gone after a failed request too, so that a caller can't send blocks
        // from an earlier answer.
        BulkBlockHolder blocks{nullptr, nullptr};
        EXPECT_EQ(table.getBulkBlockHolderForBulkReq(Address(r.hi, r.mid, r.lo), blocks), -1);
        EXPECT_TRUE(blocks.empty());
        EXPECT_EQ(log.count(r.log), 1) << log.text();
    }
    // A voice data block: refused by the lookup itself (no header), or as a data block.
    BulkBlockHolder blocks;
    EXPECT_EQ(table.getBulkBlockHolderForBulkReq(Address(0x40, 0x00, 0x00), blocks), -1);
    // With a voice header set, the lookup now succeeds and the request goes one step further,
    // where type 46 is refused because a data block can't be requested on its own. Without the
    // header it had already failed in the lookup.
    ASSERT_NE(dump(0x0E, 0x0F, 0x00), nullptr);
    tollan_test::LogCapture log;
    EXPECT_EQ(table.getBulkBlockHolderForBulkReq(Address(0x40, 0x00, 0x00), blocks), -1);
    EXPECT_EQ(log.count("error : invalid bulk req address ! [ blockType = 46 ]\n"), 1) << log.text();
}

// The header lookup succeeds and stores 0E 30 0F before the missing bank kind is noticed. The
// request then stops without looking up a footer, and it is the footer lookup that clears the
// header when a request succeeds.
TEST_F(BulkTableFixture, RequestOfAPartWithoutABankLeavesTheHeaderSet) {
    setPartBank(15, 63, 11);
    tollan_test::LogCapture log;
    BulkBlockHolder blocks;
    EXPECT_EQ(table.getBulkBlockHolderForBulkReq(Address(0x0E, 0x30, 0x0F), blocks), -1);
    EXPECT_TRUE(blocks.empty());
    EXPECT_EQ(log.count("error : invalid bank Type ! [ bank = 0 ] \n"), 1) << log.text();
    EXPECT_EQ(tableHex(header()), "0E 30 0F");
}

// A request uses the same lookup as received data and so shares the current header with it. Asking
// for a system block clears the header, and both the next data block and the footer of the open
// voice are then refused.
TEST_F(BulkTableFixture, ASystemRequestInsideASequenceEndsIt) {
    ASSERT_NE(dump(0x0E, 0x0F, 0x00), nullptr);
    ASSERT_NE(dump(0x40, 0x00, 0x00), nullptr);
    BulkBlockHolder blocks;
    ASSERT_EQ(table.getBulkBlockHolderForBulkReq(Address(0x00, 0x00, 0x00), blocks), 0);
    EXPECT_EQ(dump(0x40, 0x01, 0x00), nullptr);
    EXPECT_EQ(dump(0x0F, 0x0F, 0x00), nullptr);
}

} // namespace bda_table_test
