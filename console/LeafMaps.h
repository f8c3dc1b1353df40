#pragma once
// The editor's leaf maps: the one registration pass that, at start-up, binds
// every address the editor knows (block, parameter, part) and its named form to
// a leaf of the instrument model or to an inside value of the model service, and
// the four maps of the instrument's IMemAPI object that the pass fills: the
// effect-type leaves and the pairs of multi-mode leaves and their voice-mode
// twins. The maps are written once, before any page binds, and only read after;
// their readers hold the object's API mutex.
#include "framework/modelservice/MemLeaf.h"
#include "framework/utilities/ProbeTable.h"
#include "tollan_types.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

class ModelServiceIMemAPI_tollan;

namespace CMA_tollan {
class CoreModelServer;
}

// Leaf -> index for the few effect-type leaves, asked for every changed value.
// The null leaf is a key like any other, held apart from the table.
class VornTypeLeafIndices {
public:
    // False (index untouched) for a leaf never set.
    bool find(const void* leaf, UINT32& index) const;
    // A leaf set again keeps its place and takes the new index.
    void set(void* leaf, UINT32 index);
    std::size_t size() const { return m_table.size() + (m_hasNull ? 1 : 0); }
    bool empty() const { return size() == 0; }

private:
    struct Spread {
        static UINT64 spread(const void* leaf) { return UINT64(reinterpret_cast<std::uintptr_t>(leaf)); }
    };
    ProbeTable<const void*, UINT32, Spread, 16> m_table;
    bool m_hasNull = false;
    UINT32 m_nullIndex = 0;
};

// Leaf -> leaf for the voice-mode twins, asked for every changed value in
// voice mode. Leaves with a null node are never held (a find of one is false;
// a set of one does nothing).
class VornLeafPairs {
public:
    // False (to untouched) for a leaf never set.
    bool find(const TMemLeaf& from, TMemLeaf& to) const;
    // A leaf set again keeps its place and takes the new partner.
    void set(const TMemLeaf& from, const TMemLeaf& to);
    std::size_t size() const { return m_table.size(); }
    bool empty() const { return m_table.empty(); }

private:
    struct Spread {
        // The index spread by another odd constant first, so the leaves of one
        // node do not crowd the node's home.
        static UINT64 spread(const TMemLeaf& leaf) {
            return UINT64(reinterpret_cast<std::uintptr_t>(leaf.node)) ^ (UINT64(leaf.index) * 0xC2B2AE3D27D4EB4Full);
        }
    };
    ProbeTable<TMemLeaf, TMemLeaf, Spread> m_table;
};

class VornLeafMaps {
public:
    VornLeafMaps() = default;
    VornLeafMaps(const VornLeafMaps&) = delete;
    VornLeafMaps& operator=(const VornLeafMaps&) = delete;

    // ---- Registration -------------------------------------------------------------------
    // The address in the model service's maps, then (block, parameter, part) to the
    // leaf in the type-leaf map and the leaf to its index in the type-leaf index map.
    void addAssistantTypeMap(ModelServiceIMemAPI_tollan& service, const QString& blockName,
                             const QString& parameterName, SINT16 block, SINT16 parameter, SINT16 part,
                             void* leaf, UINT32 index);
    // As addAssistantTypeMap for copy of a block registered side by side: the
    // block name with the copy's two-digit number in front, block base + copy; for
    // copy 0 also the plain name pair for (base, parameter).
    void addAssistantTypeMapEx(ModelServiceIMemAPI_tollan& service, const QString& blockName,
                               const QString& parameterName, SINT16 baseBlock, SINT16 parameter, SINT16 copy,
                               SINT16 part, void* leaf, UINT32 index);
    // Pairs a multi-mode leaf with its voice-mode twin, both ways. The twin gets
    // an updater when it has none yet, so its changes reach the object; a twin of
    // an effect-type leaf (held with exactly that index) is an effect-type leaf too.
    void addVoiceModeParamMap(ModelServiceIMemAPI_tollan& service, void* multiLeaf, UINT32 multiIndex,
                              void* voiceLeaf, UINT32 voiceIndex);

    // ---- Lookups -------------------------------------------------------------------------
    // The effect-type leaf registered for the address; null for any other address.
    void* typeLeaf(SINT16 block, SINT16 parameter, SINT16 part) const;
    // The index registered for an effect-type leaf; false for another leaf.
    bool typeLeafIndex(void* leaf, UINT32& index) const;
    // True when the leaf is an effect-type leaf held with exactly this index.
    bool isTypeLeaf(const TMemLeaf& leaf) const;
    // Forward: the voice-mode twin of a multi-mode leaf; false when it has none.
    bool voiceModeTwin(const TMemLeaf& multiLeaf, TMemLeaf& twin) const;
    // Backward: the multi-mode leaf a voice-mode twin stands for; false when none.
    bool multiModeTwin(const TMemLeaf& voiceLeaf, TMemLeaf& twin) const;
    // The leaf an address reaches: what the model service found, replaced in voice
    // mode by its voice-mode twin. An empty reference stays empty.
    TMemLeaf leafInMode(const TMemLeaf& found, bool voiceMode) const;
    // The distinct leaves that are voice-mode twins (the backward map's keys), in
    // the order they were first paired; their updaters go when the object does.
    std::vector<void*> voiceModeLeaves() const;

    std::size_t typeLeafCount() const { return m_typeLeaves.size(); }
    std::size_t typeLeafIndexCount() const { return m_typeLeafIndices.size(); }
    std::size_t voiceModeTwinCount() const { return m_forward.size(); }
    bool isEmpty() const {
        return m_typeLeaves.empty() && m_typeLeafIndices.empty() && m_forward.empty() && m_backward.empty();
    }

private:
    static UINT64 addressKey(SINT16 block, SINT16 parameter, SINT16 part);

    // (block, parameter, part) -> effect-type leaf.
    std::unordered_map<UINT64, void*> m_typeLeaves;
    // Effect-type leaf -> its index (one per leaf).
    VornTypeLeafIndices m_typeLeafIndices;
    // Multi-mode leaf -> voice-mode twin, and back.
    VornLeafPairs m_forward;
    VornLeafPairs m_backward;
    std::vector<void*> m_voiceModeLeaves;
};

// ---- The editor core's registration functions ------------------------------------------
// The object first; a null object does nothing. Names are 8-bit texts.

// addAssistantMap with the block name "%02d" of copy in front, block base + copy;
// for copy 0 also the plain name pair for (base, parameter).
void addAssistantMapEx(ModelServiceIMemAPI_tollan* service, const char* blockName, const char* parameterName,
                       SINT32 baseBlock, SINT32 parameter, SINT32 copy, SINT32 part, void* leaf,
                       UINT32 index);
// Both names prefixed by their copy numbers, block base + block copy, parameter
// base + parameter copy; a side whose copy is 0 is also named plainly for the
// address with that side at its base, both plain when both copies are 0.
void addAssistantMapEx(ModelServiceIMemAPI_tollan* service, const char* blockName, const char* parameterName,
                       SINT32 baseBlock, SINT32 baseParameter, SINT32 blockCopy, SINT32 parameterCopy,
                       SINT32 part, void* leaf, UINT32 index);
// addInsideValMap with the prefixed block name and base + copy; for copy 0 also
// the plain name pair.
void addInsideValMapEx(ModelServiceIMemAPI_tollan* service, const char* blockName, const char* parameterName,
                       SINT32 baseBlock, SINT32 parameter, SINT32 copy, SINT32 part, SINT32 minimum,
                       SINT32 maximum, SINT32 defaultValue);

namespace Vorn_LeafMaps {

using VornLeafMaps = ::VornLeafMaps;

// The whole registration pass over the instrument model of the core model
// server: node names, every address with its leaf or inside value, the
// index-used and force-update marks, the effect-type leaves, the voice-mode
// twins, and the editor state's display names and value names. Runs once, on
// the thread that initialises the IMemAPI object, before any page binds.
void registerLeafMaps(ModelServiceIMemAPI_tollan& service, CMA_tollan::CoreModelServer& core,
                      VornLeafMaps& maps);

} // namespace Vorn_LeafMaps
