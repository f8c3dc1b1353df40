/*
 * Declares the parameter tables of the editor-state model and the value-name lists that some of
 * their rows point to. The row counts are constants here because the model's node templates take
 * both a table and its count as arguments, while the row contents stay in the .cpp. Each count is
 * also the array bound in the declaration and the definition, so the two cannot drift apart
 * unnoticed.
 */
#pragma once
// The spec tables of the additional (editor-state) model, one per kind of block,
// and the value names only that model uses.
#include "instrument/model/ParamSpecEntry.h"
#include "instrument/model/VoiceValueStrings.h"

namespace CMA_tollan {

// The number is the length of the list, so values run from 0 to one less: 127 is the last key.
CMA_TOLLAN_VALUE_LIST(KeyStrings, 128)
CMA_TOLLAN_VALUE_LIST(OnOffSwitchStrings, 2)
CMA_TOLLAN_VALUE_LIST(ClavierTypeStrings, 4)
CMA_TOLLAN_VALUE_LIST(FavoriteFlagStrings, 4)

namespace ADD {

// Each count is one past the highest row index. With 5 rows in voicePartParam8Spec,
// Index_ChangeExecute, which is 4, is the last.
inline constexpr UINT32 voiceParam8SpecSum = 5;
inline constexpr UINT32 voicePartParam8SpecSum = 5;
inline constexpr UINT32 voiceElementParam8SpecSum = 1;
inline constexpr UINT32 multiParam8SpecSum = 9;
inline constexpr UINT32 multiPartParam8SpecSum = 1;
inline constexpr UINT32 demoParam8SpecSum = 1;
inline constexpr UINT32 auditionParam8SpecSum = 1;
inline constexpr UINT32 utilityParam8SpecSum = 6;
inline constexpr UINT32 systemParam8SpecSum = 8;
inline constexpr UINT32 qrtParam8SpecSum = 3;
inline constexpr UINT32 qrtMonitorParam8SpecSum = 11;
inline constexpr UINT32 efBypassParam8SpecSum = 4;
inline constexpr UINT32 asgnSwParam8SpecSum = 2;
inline constexpr UINT32 dialogResultParam8SpecSum = 3;
inline constexpr UINT32 tempoParam8SpecSum = 1;
inline constexpr UINT32 tempoParam16SpecSum = 1;
inline constexpr UINT32 favoriteParam8SpecSum = 4;

// With extern, each table has one address in the whole program. That address is a template
// argument of the model's specs and nodes, so units that include the model agree on the same
// types.
extern const ParamSpecEntry8 voiceParam8Spec[voiceParam8SpecSum];
extern const ParamSpecEntry8 voicePartParam8Spec[voicePartParam8SpecSum];
extern const ParamSpecEntry8 voiceElementParam8Spec[voiceElementParam8SpecSum];
extern const ParamSpecEntry8 multiParam8Spec[multiParam8SpecSum];
extern const ParamSpecEntry8 multiPartParam8Spec[multiPartParam8SpecSum];
extern const ParamSpecEntry8 demoParam8Spec[demoParam8SpecSum];
extern const ParamSpecEntry8 auditionParam8Spec[auditionParam8SpecSum];
extern const ParamSpecEntry8 utilityParam8Spec[utilityParam8SpecSum];
extern const ParamSpecEntry8 systemParam8Spec[systemParam8SpecSum];
extern const ParamSpecEntry8 qrtParam8Spec[qrtParam8SpecSum];
extern const ParamSpecEntry8 qrtMonitorParam8Spec[qrtMonitorParam8SpecSum];
extern const ParamSpecEntry8 efBypassParam8Spec[efBypassParam8SpecSum];
extern const ParamSpecEntry8 asgnSwParam8Spec[asgnSwParam8SpecSum];
extern const ParamSpecEntry8 dialogResultParam8Spec[dialogResultParam8SpecSum];
extern const ParamSpecEntry8 tempoParam8Spec[tempoParam8SpecSum];
// Internal Tempo reaches 3000, beyond UINT8, so it needs its own table and a separate UINT16 block
// in the model.
extern const ParamSpecEntry16 tempoParam16Spec[tempoParam16SpecSum];
extern const ParamSpecEntry8 favoriteParam8Spec[favoriteParam8SpecSum];

CMA_TOLLAN_VALUE_LIST(MonitorEffectStrings, 2)
CMA_TOLLAN_VALUE_LIST(MonitorPartStrings, 16)
CMA_TOLLAN_VALUE_LIST(MonitorBlockStrings, 2)
// Type 3 has no name (a null entry).
CMA_TOLLAN_VALUE_LIST(MonitorTypeStrings, 4)

} // namespace ADD

} // namespace CMA_tollan
