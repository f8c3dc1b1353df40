#pragma once
// Layouts of the three blocks that several executers share: an effect block, an
// audio-input part block and a master EQ block. Rows run in processing order.
#include "bulk/BulkFieldCodecs.h"

#include <array>

namespace BDA_tollan {

// Effect block over a param16 block: parameters 0, 1 and 4 as bytes, then
// parameters 5 to 20 as 14-bit pairs at 2k - 7. Parameters 2 and 3 are not carried.
inline constexpr UINT32 FxBlockSize = 35;
inline constexpr UINT32 FxBlockFieldSum = 3 + 16;
inline constexpr std::array<BulkFieldRow, FxBlockFieldSum> makeFxBlockLayout() {
    std::array<BulkFieldRow, FxBlockFieldSum> rows{};
    rows[0] = {0, 0, BulkField_Byte};
    rows[1] = {1, 1, BulkField_Byte};
    rows[2] = {2, 4, BulkField_Byte};
    for (UINT32 k = 5; k <= 20; ++k)
        rows[k - 2] = {static_cast<UINT8>(2 * k - 7), static_cast<UINT8>(k), BulkField_14Bit};
    return rows;
}
inline constexpr std::array<BulkFieldRow, FxBlockFieldSum> fxBlockLayout = makeFxBlockLayout();

// Audio-input part block over a param8 block; byte 5 is not carried.
inline constexpr UINT32 PartAdBlockSize = 8;
inline constexpr BulkFieldRow partAdBlockLayout[] = {
    {0, 0, BulkField_Byte}, {1, 1, BulkField_Byte}, {2, 2, BulkField_Byte}, {3, 3, BulkField_Byte},
    {4, 4, BulkField_Byte}, {6, 5, BulkField_Byte}, {7, 6, BulkField_Byte},
};
static_assert(sizeof(partAdBlockLayout) / sizeof(partAdBlockLayout[0]) == 7);

// Master EQ block over a param8 block; bytes 7, 11 and 15 and parameter 7 are not carried.
inline constexpr UINT32 CommonMeqBlockSize = 20;
inline constexpr BulkFieldRow commonMeqBlockLayout[] = {
    {0, 0, BulkField_Byte},   {1, 1, BulkField_Byte},   {2, 2, BulkField_Byte},   {3, 3, BulkField_Byte},
    {4, 4, BulkField_Byte},   {5, 5, BulkField_Byte},   {6, 6, BulkField_Byte},   {8, 8, BulkField_Byte},
    {9, 9, BulkField_Byte},   {10, 10, BulkField_Byte}, {12, 11, BulkField_Byte}, {13, 12, BulkField_Byte},
    {14, 13, BulkField_Byte}, {16, 14, BulkField_Byte}, {17, 15, BulkField_Byte}, {18, 16, BulkField_Byte},
    {19, 17, BulkField_Byte},
};
static_assert(sizeof(commonMeqBlockLayout) / sizeof(commonMeqBlockLayout[0]) == 17);

static_assert(bulkLayoutFits(fxBlockLayout, FxBlockSize) && fxBlockLayout.back().offset == 33);
static_assert(bulkLayoutFits(partAdBlockLayout, PartAdBlockSize));
static_assert(bulkLayoutFits(commonMeqBlockLayout, CommonMeqBlockSize));

} // namespace BDA_tollan
