#pragma once
// The category translation the family reader needs from the content converter. The
// converter lives elsewhere; whoever builds a reader hands in an adaptor.
#include "tollan_types.h"

namespace ContSrv_tollan {

class NeblaCategoryConversion {
public:
    virtual ~NeblaCategoryConversion() = default;
    // The sibling's voice category pair as this instrument's: low byte the main
    // category, high byte the sub category.
    virtual UINT16 getVoiceCategory(UINT8 main, UINT8 sub) const = 0;
    // The sibling's performance category as this instrument's, packed the same way.
    virtual UINT16 getPerformanceCategory(UINT8 category) const = 0;
};

// What the converter answers for a category it does not know; used when a reader has
// no converter at hand.
inline constexpr UINT16 NeblaVoiceCategory_Unknown = 16;      // main 16, sub 0
inline constexpr UINT16 NeblaPerformanceCategory_Unknown = 7; // main 7, sub 0

} // namespace ContSrv_tollan
