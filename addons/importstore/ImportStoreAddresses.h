#pragma once
// The editor core's values the add-on reads and writes.
namespace NS_ImportStoreAddress_tollan {

inline constexpr short kEditorStateBlock = 216; // "kEditorState"
inline constexpr short kCurrentPart = 8;
inline constexpr short kEditFlagBlock = 215; // "kEditFlag"
inline constexpr short kEditFlagAll = 1;     // "kAll"
inline constexpr short kEditFlagVoice = 4;   // "kVoice"
inline constexpr short kVoiceSelectBlock = 45; // bank select MSB (1), LSB (2), program (3) of a part
inline constexpr short kCategoryBlock = 59;
inline constexpr short kCategoryParameter = 1;

} // namespace NS_ImportStoreAddress_tollan
