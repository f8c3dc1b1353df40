// The executer creator: one object per block kind in a fixed order, with its data
// size, all sharing one property record; the favourite objects over their banks.
#include "BulkTestSupport.h"

#include "bulk/BulkExecuterCreator.h"
#include "bulk/BulkExecuterElement.h"
#include "bulk/BulkExecuterFavorite.h"
#include "bulk/BulkExecuterFile.h"
#include "bulk/BulkExecuterHeader.h"
#include "bulk/BulkExecuterMulti.h"
#include "bulk/BulkExecuterNames.h"
#include "bulk/BulkExecuterSystem.h"
#include "bulk/BulkExecuterVoiceCommon.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <typeinfo>

namespace bda_creator_test {

using namespace BDA_tollan;
namespace cs = ContSrv_tollan;
using bda_test::Bytes;

template <class E> bool creatorIs(BulkExecuter* e) {
    return dynamic_cast<E*>(e) != nullptr;
}

struct CreatorExpect {
    char const* name;
    std::function<bool(BulkExecuter*)> is;
    UINT32 size;
};

// The creator's table, in order.
std::vector<CreatorExpect> creatorExpected() {
    std::vector<CreatorExpect> rows = {
        {"Header", creatorIs<BulkExecuterHeader>, 0},
        {"Footer", creatorIs<BulkExecuterFooter>, 0},
        {"SystemCommon", creatorIs<BulkExecuterSystemCommon>, 52},
        {"SystemPartAd", creatorIs<BulkExecuterSystemPartAd>, 8},
        {"SystemCommonMeq", creatorIs<BulkExecuterSystemCommonMeq>, 20},
        {"SystemCommonMef", creatorIs<BulkExecuterSystemCommonMef>, 36},
        {"SystemMicroTuning", creatorIs<BulkExecuterSystemMicroTuning>, 24},
        {"SystemMicroTuningName", creatorIs<BulkExecuterSystemMicroTuningName>, 20},
        {"SystemUserQuickSetup", creatorIs<BulkExecuterSystemUserQuickSetup>, 12},
        {"SystemSeq", creatorIs<BulkExecuterSystemSeq>, 22},
        {"VoiceCommon N", creatorIs<BulkExecuterVoiceCommon>, 82},
        {"VoiceCommonRev N", creatorIs<BulkExecuterVoiceCommonRev>, 37},
        {"VoiceCommonCho N", creatorIs<BulkExecuterVoiceCommonCho>, 38},
        {"VoiceCommonInsAB N A", creatorIs<BulkExecuterVoiceCommonInsAB>, 35},
        {"VoiceCommonInsAB N B", creatorIs<BulkExecuterVoiceCommonInsAB>, 35},
        {"VoiceCommonCtrl N", creatorIs<BulkExecuterVoiceCommonCtrl>, 69},
        {"VoiceCommonArp N", creatorIs<BulkExecuterVoiceCommonArp>, 79},
        {"VoiceCommonAudition N", creatorIs<BulkExecuterVoiceCommonAudition>, 4},
        {"NormalVoiceElmOsc", creatorIs<BulkExecuterNormalVoiceElmOsc>, 95},
        {"NormalVoiceElmFilter", creatorIs<BulkExecuterNormalVoiceElmFilter>, 70},
        {"VoiceCommon D", creatorIs<BulkExecuterVoiceCommon>, 74},
        {"VoiceCommonRev D", creatorIs<BulkExecuterVoiceCommonRev>, 37},
        {"VoiceCommonCho D", creatorIs<BulkExecuterVoiceCommonCho>, 38},
        {"VoiceCommonInsAB D A", creatorIs<BulkExecuterVoiceCommonInsAB>, 35},
        {"VoiceCommonInsAB D B", creatorIs<BulkExecuterVoiceCommonInsAB>, 35},
        {"VoiceCommonCtrl D", creatorIs<BulkExecuterVoiceCommonCtrl>, 30},
        {"VoiceCommonArp D", creatorIs<BulkExecuterVoiceCommonArp>, 79},
        {"VoiceCommonAudition D", creatorIs<BulkExecuterVoiceCommonAudition>, 4},
        {"DrumVoiceKey", creatorIs<BulkExecuterDrumVoiceKey>, 47},
        {"MultiCommon", creatorIs<BulkExecuterMultiCommon>, 81},
        {"VoiceCommonRev M", creatorIs<BulkExecuterVoiceCommonRev>, 37},
        {"VoiceCommonCho M", creatorIs<BulkExecuterVoiceCommonCho>, 38},
        {"MultiCommonMeq", creatorIs<BulkExecuterMultiCommonMeq>, 20},
        {"MultiCommonMef", creatorIs<BulkExecuterMultiCommonMef>, 36},
        {"MultiCommonArp", creatorIs<BulkExecuterMultiCommonArp>, 13},
        {"MultiPart", creatorIs<BulkExecuterMultiPart>, 61},
        {"MultiPartArp", creatorIs<BulkExecuterMultiPartArp>, 66},
        {"MultiPartAd", creatorIs<BulkExecuterMultiPartAd>, 8},
        {"EditorWaveName", creatorIs<BulkExecuterEditorWaveName>, 448},
        {"EditorArpName", creatorIs<BulkExecuterEditorArpName>, 448},
        {"FileDump", creatorIs<BulkExecuterFileDump>, 0},
        {"ScreenCap", creatorIs<BulkExecuterScreenCap>, 10240},
    };
    // Favourites of banks 0-7, 8-10, 11, 13, 14, 12.
    for (UINT32 size : {128u, 128u, 128u, 128u, 128u, 128u, 128u, 128u, 128u, 128u, 128u, 128u, 64u, 32u, 1u})
        rows.push_back({"Favorite", creatorIs<BulkExecuterFavorite>, size});
    return rows;
}

class BulkCreator : public bda_test::BulkFixture {
protected:
    BulkExecuterCreator creator{manager.get(), &jobs, &tools, &temporary, nullptr};
};

TEST_F(BulkCreator, BuildsFiftySevenObjectsOfTheTableInOrder) {
    std::vector<CreatorExpect> const expected = creatorExpected();
    ASSERT_EQ(expected.size(), BulkExecuterCreator::ExecuterSum);
    EXPECT_EQ(BulkExecuterCreator::ExecuterSum, 57u);
    std::set<BulkExecuter*> distinct;
    for (UINT32 i = 0; i < BulkExecuterCreator::ExecuterSum; ++i) {
        BulkExecuter* e = creator.getExecuter(i);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_TRUE(expected[i].is(e)) << i << " " << expected[i].name;
        EXPECT_EQ(e->getDataSize(), expected[i].size) << i << " " << expected[i].name;
        // Nothing is set before a block uses the object.
        EXPECT_EQ(static_cast<UINT32>(e->getBulkBlockType()), 0u) << i;
        EXPECT_EQ(e->getIndex(), 0) << i;
        distinct.insert(e);
    }
    EXPECT_EQ(distinct.size(), BulkExecuterCreator::ExecuterSum);
    EXPECT_EQ(creator.getExecuter(BulkExecuterCreator::ExecuterSum), nullptr);
    EXPECT_EQ(creator.getExecuter(0xFFFFFFFFu), nullptr);
}

TEST_F(BulkCreator, NormalAndDrumBlocksOfOneClassAreTwoObjects) {
    struct Pair {
        UINT32 normal;
        UINT32 drum;
        UINT32 normalSize;
        UINT32 drumSize;
    };
    Pair const pairs[] = {
        {BulkExecuterCreator::Pos_NVoiceCommon, BulkExecuterCreator::Pos_DVoiceCommon, 82, 74},
        {BulkExecuterCreator::Pos_NVoiceCommonCtrl, BulkExecuterCreator::Pos_DVoiceCommonCtrl, 69, 30},
        {BulkExecuterCreator::Pos_NVoiceCommonInsA, BulkExecuterCreator::Pos_NVoiceCommonInsB, 35, 35},
    };
    for (Pair const& p : pairs) {
        BulkExecuter* n = creator.getExecuter(p.normal);
        BulkExecuter* d = creator.getExecuter(p.drum);
        ASSERT_NE(n, d);
        EXPECT_EQ(typeid(*n), typeid(*d));
        EXPECT_EQ(n->getDataSize(), p.normalSize);
        EXPECT_EQ(d->getDataSize(), p.drumSize);
        // Setting one object for a block leaves the other alone.
        n->set(Address(0x40, 0x00, 0x00), static_cast<BulkBlockType>(46), 3);
        EXPECT_EQ(d->getIndex(), 0);
    }
}

TEST_F(BulkCreator, AllObjectsShareOneZeroedProperty) {
    for (UINT32 i = 0; i < BulkExecuterCreator::ExecuterSum; ++i) {
        EXPECT_FALSE(creator.getExecuter(i)->isServerModel()) << i;
        EXPECT_EQ(creator.getExecuter(i)->getVoicePartNum(), 0) << i;
    }
    creator.getExecuter(BulkExecuterCreator::Pos_Header)->setServerModel(true);
    creator.getExecuter(BulkExecuterCreator::Pos_MultiPart)->setVoicePartNum(9);
    for (UINT32 i = 0; i < BulkExecuterCreator::ExecuterSum; ++i) {
        EXPECT_TRUE(creator.getExecuter(i)->isServerModel()) << i;
        EXPECT_EQ(creator.getExecuter(i)->getVoicePartNum(), 9) << i;
    }
    // Not the fixture's record: the creator owns its own.
    EXPECT_FALSE(property.serverModel);
    EXPECT_EQ(property.voicePartNum, 0);
}

TEST_F(BulkCreator, ObjectsReachTheTemporaryModelPlaceTheyWereGiven) {
    // A header received through the creator's object puts its model in the fixture's place.
    BulkExecuter* header = creator.getExecuter(BulkExecuterCreator::Pos_Header);
    header->set(Address(0x0E, 0x0F, 0x00), static_cast<BulkBlockType>(BulkHeaderType_VoiceEdit), 0);
    ASSERT_EQ(temporary, nullptr);
    EXPECT_EQ(header->setBulkDumpMessage(nullptr, 0), BDAErrChecker::SUCCESS);
    EXPECT_NE(temporary, nullptr);
}

TEST(BulkCreatorPositions, FavouritePositionsFollowTheBankIndexes) {
    struct Row {
        UINT8 bank;
        UINT32 position;
    };
    Row const rows[] = {{0, 42},  {7, 49},  {8, 50},  {10, 52}, {11, 53},
                        {13, 54}, {14, 55}, {12, 56}, {15, 57}, {99, 57}};
    for (Row const& r : rows)
        EXPECT_EQ(BulkExecuterCreator::favoritePosition(r.bank), r.position) << int(r.bank);
}

// ---- favourite objects over a real content server -------------------------------------------------

class BulkCreatorFavorite : public ::testing::Test {
protected:
    static cs::ContentInfoList presetVoices() {
        cs::ContentInfoList list;
        auto add = [&](UINT32 number, UINT32 flag) {
            cs::_ContentInfo info;
            info.contentNumber = number;
            info.contentName = "V" + std::to_string(number);
            info.fileName = "v" + std::to_string(number);
            info.favoriteFlag = flag;
            list.push_back(info);
        };
        for (UINT32 p = 0; p < 128; ++p)
            add(0x3F0000 + p, 0);
        add(0x7F0000, 2);
        for (UINT32 p = 0; p < 64; ++p)
            add(0x3F2000 + p, 0);
        return list;
    }
    UINT32 flag(UINT32 number) {
        cs::_ContentInfo info;
        cs::_ContSrvResult const r = side.work->getContentInformation(cs::ContType_Voice, number, info);
        return r == cs::ContSrvResult_Success || r == cs::ContSrvResult_UnusedRecord ? info.favoriteFlag
                                                                                     : 0xDEAD;
    }
    BulkExecuter& favorite(UINT8 bank, UINT8 mid, UINT32 type, UINT8 lo) {
        BulkExecuter* e = side.creator->getExecuter(BulkExecuterCreator::favoritePosition(bank));
        e->set(Address(0x71, mid, lo), static_cast<BulkBlockType>(type), 0);
        return *e;
    }

    contenttest::TempDir dir;
    bda_test::BulkSide side{dir / "side", presetVoices()};
};

TEST_F(BulkCreatorFavorite, BankTwelveIsOneVoiceFromSevenFZeroZero) {
    BulkExecuter& e = favorite(12, 0x21, 87, 0x00);
    EXPECT_EQ(e.getDataSize(), 1u);
    ASSERT_EQ(flag(0x7F0000), 2u);
    UINT8 in = 3;
    EXPECT_EQ(e.setBulkDumpMessage(&in, 1), BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK);
    EXPECT_EQ(flag(0x7F0000), 3u);
    // The end number is program 1 of the bank: one program further is outside it.
    BulkExecuter& beyond = favorite(12, 0x21, 87, 0x01);
    in = 1;
    EXPECT_TRUE(BDAErrChecker::isError(beyond.setBulkDumpMessage(&in, 1)));
    EXPECT_EQ(flag(0x7F0000), 3u);
}

TEST_F(BulkCreatorFavorite, BanksZeroAndThirteenCoverTheirVoices) {
    Bytes data(128);
    for (UINT32 i = 0; i < 128; ++i)
        data[i] = static_cast<UINT8>(1 + i % 3);
    EXPECT_EQ(favorite(0, 0x00, 82, 0).setBulkDumpMessage(data.data(), 128),
              BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK);
    EXPECT_EQ(flag(0x3F0000), 1u);
    EXPECT_EQ(flag(0x3F007F), data[127]);
    Bytes drum(64, 3);
    BulkExecuter& bank13 = favorite(13, 0x20, 85, 0);
    EXPECT_EQ(bank13.getDataSize(), 64u);
    EXPECT_EQ(bank13.setBulkDumpMessage(drum.data(), 64), BDAErrChecker::SUCCESS_RECEIVED_1BLOCK_BULK);
    EXPECT_EQ(flag(0x3F2000), 3u);
    EXPECT_EQ(flag(0x3F203F), 3u);
    // The single voice of bank 12 is untouched.
    EXPECT_EQ(flag(0x7F0000), 2u);
}

} // namespace bda_creator_test
