// The images the rack voice file converter writes, opened by the reader of the
// earlier generation's voice libraries, as the storage assistant will open them.
#include "EarlierEditorFixtures.h"
#include "appservices/reader/tests/FamilyFileBuilder.h"
#include "console/EarlierEditorDocuments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The fixture builds a fake server on the manager, and voices() then opens one converted image
// through that server. The declaration order matters: server takes a raw pointer to manager, so
// manager must be built first.
class EarlierRackImageReader : public ::testing::Test {
protected:
    contenttest::TempDir dir;
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager = contenttest::makeManager();
    std::unique_ptr<familytest::FakeServer> server =
        std::make_unique<familytest::FakeServer>(manager.get(), dir.path());
    // Drops the server while the manager it was given, and the directory whose path it got, still
    // exist.
    void TearDown() override { server.reset(); }

    // The voices of an image as the reader lists them.
    ContSrv_tollan::ProjectFile::EntryList voices(const std::vector<UINT8>& image,
                                                  ContSrv_tollan::_ContType type) {
        auto data = familytest::FamilyFile::imageOf(image, UINT32(image.size()));
        // Starts at 0 because 1 is the success value, so a constructor that left it untouched
        // would fail the check below.
        ContSrv_tollan::_ContSrvResult result = 0;
        ContSrv_tollan::NeblaProjectFile reader(data.get(), ContSrv_tollan::OpenMode_Read, server.get(), 1,
                                                result);
        EXPECT_EQ(result, 1u);
        EXPECT_EQ(reader.getModelType(), ContSrv_tollan::NeblaProjectFile::ModelType_NeblaKvII);
        ContSrv_tollan::ProjectFile::EntryList list;
        EXPECT_EQ(reader.getEntryList(list, type, ContSrv_tollan::ContentNumber_All), 1u);
        return list;
    }
};

TEST_F(EarlierRackImageReader, BothImagesOpenWithTheirVoicesAndDrums) {
    using C = CK9EToK7EConverter;
    const auto file = earlier_fixture::rackVoiceFile();
    std::vector<UINT8> a(C::kImageSize), b(C::kImageSize);
    // An ASSERT, since neither image is worth opening if the conversion failed.
    ASSERT_EQ(C::instance().convert(file, a, b), 1);

    const auto listA = voices(a, ContSrv_tollan::ContType_Voice);
    // The reader puts the category in front of the name.
    auto has = [](const ContSrv_tollan::ProjectFile::EntryList& list, UINT32 number, const char* name) {
        return std::any_of(list.begin(), list.end(), [&](const auto& e) {
            return e.contentNumber == number && e.contentName.find(name) != std::string::npos;
        });
    };
    // The low byte is the position in the bank: 0x7F is voice 127 and 0x1F is drum 31. In the
    // first image bank A sits at 0x3F08 and bank B at 0x3F09.
    EXPECT_TRUE(has(listA, 0x3F0800u, "A000")) << listA.size();
    EXPECT_TRUE(has(listA, 0x3F097Fu, "B127"));
    EXPECT_TRUE(has(listA, 0x3F281Fu, "DRUM31"));
    EXPECT_EQ(listA.size(), 256u + 32u);

    // The second image puts bank C where the first has A and carries bank B again at 0x3F09, so it
    // also counts 256 voices and 32 drums.
    const auto listB = voices(b, ContSrv_tollan::ContType_Voice);
    EXPECT_TRUE(has(listB, 0x3F0800u, "C000"));
    EXPECT_TRUE(has(listB, 0x3F087Fu, "C127"));
    EXPECT_TRUE(has(listB, 0x3F0900u, "B000"));
    EXPECT_EQ(listB.size(), 256u + 32u);
}

} // namespace
