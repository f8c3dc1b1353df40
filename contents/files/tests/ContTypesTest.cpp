/*
 * Pins down the lookup tables that the container code relies on: content type to four-letter chunk
 * id and back, system error number to result code, and the check that accepts or refuses a file
 * name. The cases are independent of one another; they share no state and touch no files. Where a
 * case runs over a table, the rows are local to it, and several of these loops print the row's
 * value on failure so that the broken entry can be found.
 */
#include "contents/files/ContTypes.h"
#include "contents/files/ProjectFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace ContSrv_tollan;

// The first letter must be a capital E or D and does not change the answer, while the other three
// select the type and are case sensitive. So DSYS and ESYS agree, but XSYS, Dsys and eSYS fall
// back to Void, as do a short id and a null pointer.
TEST(ContTypes, ChunkIdsNameTheTypeWhateverTheirKind) {
    EXPECT_EQ(ProjectFile::getContentType("DSYS"), ContType_System);
    EXPECT_EQ(ProjectFile::getContentType("ESYS"), ContType_System);
    EXPECT_EQ(ProjectFile::getContentType("XSYS"), ContType_Void);
    EXPECT_EQ(ProjectFile::getContentType("Dsys"), ContType_Void);
    EXPECT_EQ(ProjectFile::getContentType("eSYS"), ContType_Void);
    EXPECT_EQ(ProjectFile::getContentType("DXYZ"), ContType_Void);
    EXPECT_EQ(ProjectFile::getContentType("D"), ContType_Void);
    EXPECT_EQ(ProjectFile::getContentType(nullptr), ContType_Void);
}

// A number without a code gives an empty string and not a null pointer; EXPECT_STREQ tells the two
// apart.
TEST(ContTypes, TypesWithoutCodeHaveNoChunkIds) {
    EXPECT_STREQ(ProjectFile::getEntryChunkId(_ContType(9)), "");
    EXPECT_STREQ(ProjectFile::getDataChunkId(_ContType(0)), "");
    for (UINT32 t : {9u, 10u, 11u, 12u, 20u, 21u, 22u, 38u}) {
        EXPECT_STREQ(ProjectFile::getEntryChunkId(_ContType(t)), "") << t;
        EXPECT_STREQ(ProjectFile::getDataChunkId(_ContType(t)), "") << t;
    }
    EXPECT_STREQ(ProjectFile::getEntryChunkId(ContType_Voice), "EVCE");
    EXPECT_STREQ(ProjectFile::getDataChunkId(ContType_Voice), "DVCE");
}

TEST(ContTypes, EveryCodedTypeRoundTrips) {
    struct Row {
        UINT32 type;
        char const* code;
    };
    // The numbering has gaps at 9 to 12 and 20 to 22, which the previous test covers. A new type
    // needs a row here and must leave that list.
    Row const rows[] = {{1, "MLT"},  {2, "MST"},  {3, "PFM"},  {4, "VCE"},  {5, "WFM"},  {6, "ARP"},
                        {7, "PTN"},  {8, "SNG"},  {13, "SYS"}, {14, "FVT"}, {15, "SCH"}, {16, "PCH"},
                        {17, "PMT"}, {18, "SMT"}, {19, "WIM"}, {23, "MLM"}, {24, "ARM"}, {25, "VCM"},
                        {26, "SYM"}, {27, "EDT"}, {28, "MTM"}, {29, "MLV"}, {30, "ARV"}, {31, "VCV"},
                        {32, "MAM"}, {33, "AIM"}, {34, "ASM"}, {35, "EBM"}, {36, "AMM"}, {37, "FDT"}};
    for (auto const& row : rows) {
        auto type = _ContType(row.type);
        std::string e = ProjectFile::getEntryChunkId(type), d = ProjectFile::getDataChunkId(type);
        EXPECT_EQ(e, std::string("E") + row.code);
        EXPECT_EQ(d, std::string("D") + row.code);
        EXPECT_EQ(ProjectFile::getContentType(e.c_str()), type);
        EXPECT_EQ(ProjectFile::getContentType(d.c_str()), type);
    }
}

TEST(ContTypes, SystemErrorsMapToResults) {
    struct Row {
        int error;
        _ContSrvResult result;
    };
    // Several errors share a result: EEXIST and ENOTEMPTY give 58, EPERM and EACCES 59, EBADF and
    // EINVAL 61. EAGAIN has no result of its own and yields 0, the same as no error.
    Row const rows[] = {{EIO, 52},   {ENOSPC, 53},  {EROFS, 54},        {ENOENT, 55}, {ENOTDIR, 56},
                        {EISDIR, 57}, {EEXIST, 58}, {ENOTEMPTY, 58},    {EPERM, 59},  {EACCES, 59},
                        {ENAMETOOLONG, 60}, {EBADF, 61}, {EINVAL, 61}, {EAGAIN, 0}, {0, 0}};
    for (auto const& row : rows) EXPECT_EQ(resultFromSystemError(row.error), row.result) << row.error;
}

TEST(ContTypes, OpenModesAndDefaultRecord) {
    EXPECT_EQ(OpenMode_Read, 0u);
    EXPECT_EQ(OpenMode_ReadWrite, 1u);
    EXPECT_EQ(OpenMode_Write, 2u);
    _ContentInfo info;
    EXPECT_EQ(info.contentNumber, 0u);
    EXPECT_EQ(info.favoriteFlag, 0u);
    EXPECT_TRUE(info.contentName.empty() && info.fileName.empty() && info.relatedFiles.empty());
}

TEST(ContTypes, OnlyPlainNamesAreSafePathParts) {
    EXPECT_TRUE(isSafeFileName("000-Template.mlt"));
    // Two dots are refused as a whole name but allowed inside one, and a slash is refused at the
    // start as well as in the middle.
    EXPECT_TRUE(isSafeFileName("a..b"));
    EXPECT_FALSE(isSafeFileName(""));
    EXPECT_FALSE(isSafeFileName(".."));
    EXPECT_FALSE(isSafeFileName("."));
    EXPECT_FALSE(isSafeFileName("../x"));
    EXPECT_FALSE(isSafeFileName("dir/x"));
    EXPECT_FALSE(isSafeFileName("/abs"));
}
