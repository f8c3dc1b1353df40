/*
 * Gives access to the voice parameter specs by voice type and index, together with the block sizes
 * that bound those indexes. For parameters whose usable values have gaps, it also builds lists of
 * the values themselves from inclusive runs, so that a position in the list can be turned into a
 * parameter value. The lists are made at compile time, and a length that does not match its runs
 * stops the build.
 */
#pragma once
// The spec tables of the voice blocks, normal voice first and drum voice second,
// the value lists of the list-driven parameters and the sub-category limits.
#include "instrument/effects/EffectParam8Specs.h"
#include "instrument/model/ParamSpecEntry.h"

#include <array>
#include <initializer_list>

namespace CMA_tollan {

// These sizes also set the bounds of the row tables, so adding a parameter means raising the size
// together with adding its row.
inline constexpr UINT32 voiceCommonParam8SpecSum = 93;
inline constexpr UINT32 voiceElementParam8SpecSum = 136;
inline constexpr UINT32 voiceElementParam16SpecSum = 1;
inline constexpr UINT32 voiceAuditionParam8SpecSum = 2;
inline constexpr UINT32 voiceAuditionParam16SpecSum = 1;

// Each element is a bare pointer to the first entry; the matching Sum constant above is the only
// bound on the index.
extern ParamSpecEntry8 const* const voiceCommonParam8SpecTable[VoiceTypeSum];
extern ParamSpecEntry8 const* const voiceElementParam8SpecTable[VoiceTypeSum];
extern ParamSpecEntry16 const* const voiceElementParam16SpecTable[VoiceTypeSum];
extern ParamSpecEntry8 const* const voiceAuditionParam8SpecTable[VoiceTypeSum];
extern ParamSpecEntry16 const* const voiceAuditionParam16SpecTable[VoiceTypeSum];

// Length of each entry's value-name list (0 without one), per voice type, so that a
// name is never read beyond its list.
extern const std::array<std::array<UINT32, voiceCommonParam8SpecSum>, VoiceTypeSum> voiceCommonParam8ValueStringsSum;
extern const std::array<std::array<UINT32, voiceElementParam8SpecSum>, VoiceTypeSum> voiceElementParam8ValueStringsSum;

namespace voicelist {
// The values of the given inclusive runs, in order.
template <UINT32 N> constexpr std::array<UINT8, N> runs(std::initializer_list<std::array<UINT8, 2>> spans) {
    std::array<UINT8, N> out{};
    UINT32 n = 0;
    // v counts in 32 bits, so a run ending at 255 still finishes; a byte would wrap to 0 and never
    // pass the end.
    for (auto const& s : spans)
        for (UINT32 v = s[0]; v <= s[1]; ++v) {
            // In the constexpr lists below, reaching a throw is a compile error, not a run-time
            // exception.
            if (n >= N) throw "more values than the list holds";
            out[n++] = static_cast<UINT8>(v);
        }
    // Without this check, unfilled places would stay 0 and look like a real value 0.
    if (n != N) throw "fewer values than the list holds";
    return out;
}
} // namespace voicelist

// The runs give 2 + 7 + 3 = 12 values; 2, 10 and 11 are left out although the spec row's range of
// 0 to 14 includes them.
inline constexpr UINT32 commonControllerSetSourceValueTableSum = 12;
inline constexpr std::array<UINT8, commonControllerSetSourceValueTableSum> commonControllerSetSourceValueTable =
    voicelist::runs<12>({{0, 1}, {3, 9}, {12, 14}});
// 33 + 37 = 70 values. Position 33 holds value 65, so position and value differ after the gap.
inline constexpr UINT32 normalCommonControllerSetDestinationValueTableSum = 70;
inline constexpr std::array<UINT8, normalCommonControllerSetDestinationValueTableSum>
    normalCommonControllerSetDestinationValueTable = voicelist::runs<70>({{0, 32}, {65, 101}});
inline constexpr UINT32 drumCommonControllerSetDestinationValueTableSum = 36;
inline constexpr std::array<UINT8, drumCommonControllerSetDestinationValueTableSum>
    drumCommonControllerSetDestinationValueTable = voicelist::runs<36>({{0, 32}, {65, 67}});
inline constexpr UINT32 normalCommonLfoBoxDestinationValueTableSum = 38;
inline constexpr std::array<UINT8, normalCommonLfoBoxDestinationValueTableSum> normalCommonLfoBoxDestinationValueTable =
    voicelist::runs<38>({{0, 31}, {64, 69}});
// 9 + 8 + 1 + 1 = 19 values, without 9, 18 and 20.
inline constexpr UINT32 elementFilterTypeValueTableSum = 19;
inline constexpr std::array<UINT8, elementFilterTypeValueTableSum> elementFilterTypeValueTable =
    voicelist::runs<19>({{0, 8}, {10, 17}, {19, 19}, {21, 21}});
inline constexpr UINT32 normalElementOutputSelectValueTableSum = 1;
inline constexpr std::array<UINT8, normalElementOutputSelectValueTableSum> normalElementOutputSelectValueTable = {0};
// 1 + 8 + 16 = 25 values, far fewer than the 0 to 127 that the spec row accepts.
inline constexpr UINT32 drumElementOutputSelectValueTableSum = 25;
inline constexpr std::array<UINT8, drumElementOutputSelectValueTableSum> drumElementOutputSelectValueTable =
    voicelist::runs<25>({{0, 0}, {8, 15}, {64, 79}});

// Largest sub-category of each main category 0 to 16.
inline constexpr UINT32 vceCateSubMaxValueTableSum = 17;
// The spec rows allow sub-categories up to 5 for any main category; this table is tighter for 4
// and 12, which end at 4, and for 16, which has only 0.
inline constexpr std::array<UINT8, vceCateSubMaxValueTableSum> vceCateSubMaxValueTable = {5, 5, 5, 5, 4, 5, 5, 5, 5,
                                                                                         5, 5, 5, 4, 5, 5, 5, 0};

} // namespace CMA_tollan
