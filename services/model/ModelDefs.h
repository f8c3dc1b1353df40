#pragma once
// Shared vocabulary of the model tree: subscriber ids, element indices, part ids,
// model event numbers and the result values the tree adds to the event server's.
#include "tollan_types.h"

namespace ModelSrv_tollan {

// Subscriber ids. The serving side's own updaters subscribe as SubscriberId_Server.
inline constexpr UINT32 SubscriberId_Server = 0xFFFFFFFEu;
inline constexpr UINT32 SubscriberId_Void = 0xFFFFFFFFu;

// Element index: the whole part, or 0 upwards one element of an array leaf.
inline constexpr UINT32 ModelPartIndex_All = 0xFFFFFFFEu;
// Terminator of a node's child list in the holder form.
inline constexpr UINT32 ModelPartIndex_Void = 0xFFFFFFFFu;
// Id of a part that belongs to no node; terminator of a part path.
inline constexpr UINT32 ModelPartId_Void = 0xFFFFFFFFu;

// Depth for which a part path is reserved in advance (longer paths still work).
inline constexpr UINT32 standardMaxNodeDepth = 8;

// The original's 32-bit values, also in events and text forms: never a size_t.
static_assert(sizeof(SubscriberId_Server) == 4 && sizeof(ModelPartIndex_All) == 4 &&
              sizeof(standardMaxNodeDepth) == 4);

// Separator written after every token of the text form.
inline constexpr char delmtr[] = " ";

// String formats of the parameter names.
inline constexpr UINT8 StringFormat_Void = 0;
inline constexpr UINT8 StringFormat_WithUnit = 1;

// Model event numbers (also members of ModelRoot). 18 and 19 are not used.
inline constexpr UINT32 EvtTyp_Model_Void = 0;
inline constexpr UINT32 EvtTyp_Model_Set = 1;
inline constexpr UINT32 EvtTyp_Model_Get = 2;
inline constexpr UINT32 EvtTyp_Model_Subscribe = 3;
inline constexpr UINT32 EvtTyp_Model_Unsubscribe = 4;
inline constexpr UINT32 EvtTyp_Model_RequestUpdate = 5;
inline constexpr UINT32 EvtTyp_Model_Update = 6;
inline constexpr UINT32 EvtTyp_Model_Initialize = 7;
inline constexpr UINT32 EvtTyp_Model_IncreaseToServer = 8;
inline constexpr UINT32 EvtTyp_Model_IncreaseToClient = 9;
inline constexpr UINT32 EvtTyp_Model_DecreaseToServer = 10;
inline constexpr UINT32 EvtTyp_Model_DecreaseToClient = 11;
inline constexpr UINT32 EvtTyp_Model_SerializeToMemory = 12;
inline constexpr UINT32 EvtTyp_Model_SerializeToHolder = 13;
inline constexpr UINT32 EvtTyp_Model_SerializeToString = 14;
inline constexpr UINT32 EvtTyp_Model_DeserializeFromMemory = 15;
inline constexpr UINT32 EvtTyp_Model_DeserializeFromHolder = 16;
inline constexpr UINT32 EvtTyp_Model_DeserializeFromString = 17;
inline constexpr UINT32 EvtTyp_Model_ChildIds = 20;
inline constexpr UINT32 EvtTyp_Model_ChildNames = 21;
inline constexpr UINT32 EvtTyp_Model_MemorySize = 22;
inline constexpr UINT32 EvtTyp_Model_ElementSum = 23;
inline constexpr UINT32 EvtTyp_Model_ElementNames = 24;
inline constexpr UINT32 EvtTyp_Model_Last = EvtTyp_Model_ElementNames;

// Results. 1 and 15 are the event server's; the model tree adds 2, 22, 23 and 24.
inline constexpr UINT32 ModelResult_Done = 1;
// An event number no part understands, an unknown text tag, a subscriber without port.
inline constexpr UINT32 ModelResult_Unknown = 2;
// Not provided by this part, no subscriber list, already (not) subscribed, no memory,
// sending switched off.
inline constexpr UINT32 ModelResult_NotHandled = 15;
// No root, the addressed part not found, children left unread, or data cut short.
inline constexpr UINT32 ModelResult_NotFound = 22;
// A child named in serialised data does not exist.
inline constexpr UINT32 ModelResult_NoChild = 23;
// A value refused by a limited leaf.
inline constexpr UINT32 ModelResult_Refused = 24;

// Pieces of the memory image start at multiples of 4.
constexpr UINT32 roundUp4(UINT32 n) { return (n + 3u) & ~3u; }

// Model classes (getClass).
inline constexpr UINT32 ModelClass_Part = 0;
inline constexpr UINT32 ModelClass_Node = 1;
inline constexpr UINT32 ModelClass_Root = 2;

} // namespace ModelSrv_tollan
