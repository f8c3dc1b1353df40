/*
 * Registers the editor's parameter addresses with the model service and keeps side maps for
 * effect-type leaves and for the pairing of multi-mode with voice-mode leaves. registerLeafMaps
 * runs a LeafMapPass, which names the model's nodes and then works through the block table group
 * by group. A table row gives the numbers, names and leaf indices, node() finds the model node
 * behind them, and the two together form the leaf handed to the service. A block has to be
 * registered before its twins, because a type leaf passes its mark on to its voice-mode twin at
 * pairing time. VornLeafMaps holds what the pass learned and answers the later lookups, while the
 * free functions register single addresses without the table.
 */
#include "console/LeafMaps.h"

#include "console/LeafMapTables.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "services/model/ModelPart.h"

#include <QLoggingCategory>

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <type_traits>

namespace {

Q_LOGGING_CATEGORY(lcLeafMaps, "tollan.console.leafmaps")

// The two-digit copy number in front of a name.
QString leafMapsCopyName(const QString& name, int copy) {
    // The number is padded to two digits, so copy 3 of a block named X becomes "03X" and copy 0
    // becomes "00X". Copies count from 0 here, and lookups by name depend on this exact form.
    return QString::asprintf("%02d", copy) + name;
}

// Keeps the low 16 bits. Callers add base and copy in 32 bits first and cut the sum afterwards, so
// a sum above 32767 would wrap to a negative number instead of being refused.
SINT16 leafMapsCut16(SINT32 value) {
    return static_cast<SINT16>(value);
}

} // namespace

// ---- VornTypeLeafIndices ---------------------------------------------------------------------

bool VornTypeLeafIndices::find(const void* leaf, UINT32& index) const {
    // The null leaf is answered from its own two members. As with any other miss, index is left
    // untouched when no null leaf was set, so a caller must test the result before using it.
    if (!leaf) {
        if (m_hasNull) index = m_nullIndex;
        return m_hasNull;
    }
    // The table answers with a pointer to the stored index, and the value is copied out, so the
    // caller never holds a pointer into the table.
    const UINT32* found = m_table.find(leaf);
    if (found) index = *found;
    return found != nullptr;
}

// A leaf has a single type index, since the node pointer alone is the key. This is why isTypeLeaf
// must still compare the index: other parameters share the same node.
void VornTypeLeafIndices::set(void* leaf, UINT32 index) {
    // A null leaf is a key like any other; it stays out of the table, where
    // null marks a free entry.
    if (!leaf) {
        m_hasNull = true;
        m_nullIndex = index;
        return;
    }
    m_table.put(leaf, index);
}

// ---- VornLeafPairs ----------------------------------------------------------------------------

bool VornLeafPairs::find(const TMemLeaf& from, TMemLeaf& to) const {
    // set() keeps leaves without a node out of the table, so such a query is a miss at once. On a
    // miss the output leaf keeps its old content.
    if (!from.node) return false;
    const TMemLeaf* found = m_table.find(from);
    if (found) to = *found;
    return found != nullptr;
}

// A source leaf without a node is dropped without a message. The target is not looked at here;
// addVoiceModeParamMap has checked both nodes before it calls.
void VornLeafPairs::set(const TMemLeaf& from, const TMemLeaf& to) {
    if (from.node) m_table.put(from, to);
}

// ---- VornLeafMaps ---------------------------------------------------------------------------

UINT64 VornLeafMaps::addressKey(SINT16 block, SINT16 parameter, SINT16 part) {
    // Block takes bits 32 to 47, parameter bits 16 to 31 and part bits 0 to 15. The step through
    // UINT16 matters for negative numbers: part -1 becomes 65535 and stays in its field, whereas
    // direct widening would set all the higher bits and overwrite block and parameter.
    return (UINT64(UINT16(block)) << 32) | (UINT64(UINT16(parameter)) << 16) | UINT64(UINT16(part));
}

// Besides the service's own map, two lookups are filled: address to leaf, for typeLeaf(), and leaf
// to index, for typeLeafIndex() and isTypeLeaf(). Registering the same address again replaces its
// leaf in the first. Call this before addVoiceModeParamMap for the same leaf, or the twin will not
// be known as a type leaf.
void VornLeafMaps::addAssistantTypeMap(ModelServiceIMemAPI_tollan& service, const QString& blockName,
                                       const QString& parameterName, SINT16 block, SINT16 parameter,
                                       SINT16 part, void* leaf, UINT32 index) {
    service.addAssistantMap(blockName, parameterName, block, parameter, part, leaf, index);
    m_typeLeaves[addressKey(block, parameter, part)] = leaf;
    m_typeLeafIndices.set(leaf, index);
}

// baseBlock is the number of copy 0 and the registered number is baseBlock + copy: base 61 with
// copy 1 gives block 62. The type leaf is therefore filed under 62, and typeLeaf() must be asked
// with that number, not with the base.
void VornLeafMaps::addAssistantTypeMapEx(ModelServiceIMemAPI_tollan& service, const QString& blockName,
                                         const QString& parameterName, SINT16 baseBlock, SINT16 parameter,
                                         SINT16 copy, SINT16 part, void* leaf, UINT32 index) {
    addAssistantTypeMap(service, leafMapsCopyName(blockName, copy), parameterName,
                        static_cast<SINT16>(baseBlock + copy), parameter, part, leaf, index);
    // Copy 0 is also reachable by the plain block name, without "00" in front. The other copies
    // have no such second name, since it could stand for one block only.
    if (copy == 0) service.addNamedAddressMap(blockName, parameterName, baseBlock, parameter);
}

void VornLeafMaps::addVoiceModeParamMap(ModelServiceIMemAPI_tollan& service, void* multiLeaf,
                                        UINT32 multiIndex, void* voiceLeaf, UINT32 voiceIndex) {
    // Both nodes are needed, because the pair is stored in both directions with each leaf serving
    // as a key once. Nothing is changed when one is missing.
    if (!multiLeaf || !voiceLeaf) {
        qCWarning(lcLeafMaps) << "addVoiceModeParamMap: a null leaf; the pair is not made";
        return;
    }
    // The voice leaf gets its updater here, as this call maps no address to it and cannot count on
    // another registration having done so.
    service.addLeafUpdater(voiceLeaf);
    const TMemLeaf multi{multiLeaf, multiIndex};
    const TMemLeaf voice{voiceLeaf, voiceIndex};
    m_forward.set(multi, voice);
    // Many pairs share one voice node and differ only in the index, so the node is listed once, at
    // its first use. The search is linear over the distinct nodes, not over all the pairs.
    bool knownVoiceLeaf = false;
    for (void* leaf : m_voiceModeLeaves)
        knownVoiceLeaf = knownVoiceLeaf || leaf == voiceLeaf;
    if (!knownVoiceLeaf) m_voiceModeLeaves.push_back(voiceLeaf);
    m_backward.set(voice, multi);
    UINT32 typeIndex = 0;
    // A multi leaf that carries the effect type makes its twin a type leaf too. The index
    // comparison limits this to the type parameter itself: with the type at index 0, the pair at
    // index 5 of the same node passes nothing on.
    if (m_typeLeafIndices.find(multiLeaf, typeIndex) && typeIndex == multiIndex)
        m_typeLeafIndices.set(voiceLeaf, voiceIndex);
}

// Null means that no type parameter was registered at this address, which includes ordinary
// parameters. For a block with copies, block is the number of the copy meant.
void* VornLeafMaps::typeLeaf(SINT16 block, SINT16 parameter, SINT16 part) const {
    const auto found = m_typeLeaves.find(addressKey(block, parameter, part));
    return found == m_typeLeaves.end() ? nullptr : found->second;
}

bool VornLeafMaps::typeLeafIndex(void* leaf, UINT32& index) const {
    return m_typeLeafIndices.find(leaf, index);
}

// A null node is turned away first, although the index table can hold an entry for null. The node
// and the index must both match, so the neighbours of the type value in the same array give false.
bool VornLeafMaps::isTypeLeaf(const TMemLeaf& leaf) const {
    UINT32 index = 0;
    return leaf.node && typeLeafIndex(leaf.node, index) && index == leaf.index;
}

// Takes a multi-mode leaf to its voice-mode partner. False leaves twin untouched, and leafInMode
// relies on the result alone to choose between the two.
bool VornLeafMaps::voiceModeTwin(const TMemLeaf& multiLeaf, TMemLeaf& twin) const {
    return m_forward.find(multiLeaf, twin);
}

bool VornLeafMaps::multiModeTwin(const TMemLeaf& voiceLeaf, TMemLeaf& twin) const {
    return m_backward.find(voiceLeaf, twin);
}

// Many parameters have no voice-mode partner, and for those the leaf found stays right in both
// modes. A caller can therefore pass whatever leaf it has, a null one included, without testing
// for a twin first.
TMemLeaf VornLeafMaps::leafInMode(const TMemLeaf& found, bool voiceMode) const {
    if (!voiceMode || found.isNull()) return found;
    TMemLeaf twin;
    return voiceModeTwin(found, twin) ? twin : found;
}

// Returns a copy of the list, so a caller can walk it while further pairs are being added.
std::vector<void*> VornLeafMaps::voiceModeLeaves() const {
    return m_voiceModeLeaves;
}

// ---- Registration functions --------------------------------------------------------------------

void addAssistantMapEx(ModelServiceIMemAPI_tollan* service, const char* blockName, const char* parameterName,
                       SINT32 baseBlock, SINT32 parameter, SINT32 copy, SINT32 part, void* leaf,
                       UINT32 index) {
    // A null service makes the call do nothing, and no warning is logged. The same holds for the
    // other two registration functions below.
    if (!service) return;
    const QString block = QString::fromLatin1(blockName);
    const QString name = QString::fromLatin1(parameterName);
    // The copy moves both the number and the name: base 63 with copy 2 is registered as block 65
    // with "02" in front of the block name. The leaf must already be the one of that copy, as it
    // is passed through as given.
    service->addAssistantMap(leafMapsCopyName(block, copy), name, leafMapsCut16(baseBlock + copy),
                             leafMapsCut16(parameter), leafMapsCut16(part), leaf, index);
    if (copy == 0)
        service->addNamedAddressMap(block, name, leafMapsCut16(baseBlock), leafMapsCut16(parameter));
}

void addAssistantMapEx(ModelServiceIMemAPI_tollan* service, const char* blockName, const char* parameterName,
                       SINT32 baseBlock, SINT32 baseParameter, SINT32 blockCopy, SINT32 parameterCopy,
                       SINT32 part, void* leaf, UINT32 index) {
    // Here both the block and the parameter can stand side by side, and each gets its own copy
    // number in front. The full address is registered once, and up to three further names are
    // added for the copies numbered 0.
    if (!service) return;
    const QString block = QString::fromLatin1(blockName);
    const QString name = QString::fromLatin1(parameterName);
    const QString copyBlock = leafMapsCopyName(block, blockCopy);
    const QString copyName = leafMapsCopyName(name, parameterCopy);
    service->addAssistantMap(copyBlock, copyName, leafMapsCut16(baseBlock + blockCopy),
                             leafMapsCut16(baseParameter + parameterCopy), leafMapsCut16(part), leaf, index);
    // With blockCopy 0 and parameterCopy 2 this is the one extra name: the plain block with "02"
    // in front of the parameter. With both copies 0 all three conditions hold, so the address can
    // be found by four combinations of names.
    if (blockCopy == 0)
        service->addNamedAddressMap(block, copyName, leafMapsCut16(baseBlock),
                                    leafMapsCut16(baseParameter + parameterCopy));
    if (parameterCopy == 0)
        service->addNamedAddressMap(copyBlock, name, leafMapsCut16(baseBlock + blockCopy),
                                    leafMapsCut16(baseParameter));
    // The fully plain form belongs to the very first block and parameter, so both copies must be
    // 0. Testing one of them would give the same pair of names to several addresses.
    if (blockCopy == 0 && parameterCopy == 0)
        service->addNamedAddressMap(block, name, leafMapsCut16(baseBlock), leafMapsCut16(baseParameter));
}

void addInsideValMapEx(ModelServiceIMemAPI_tollan* service, const char* blockName, const char* parameterName,
                       SINT32 baseBlock, SINT32 parameter, SINT32 copy, SINT32 part, SINT32 minimum,
                       SINT32 maximum, SINT32 defaultValue) {
    // An inside value has no leaf in the instrument model, so its range and default are handed
    // over in place of a node and an index.
    if (!service) return;
    const QString block = QString::fromLatin1(blockName);
    const QString name = QString::fromLatin1(parameterName);
    service->addInsideValMap(leafMapsCopyName(block, copy), name, leafMapsCut16(baseBlock + copy),
                             leafMapsCut16(parameter), leafMapsCut16(part), minimum, maximum, defaultValue);
    if (copy == 0)
        service->addNamedAddressMap(block, name, leafMapsCut16(baseBlock), leafMapsCut16(parameter));
}

// ---- The registration pass --------------------------------------------------------------------

namespace Vorn_LeafMaps {

namespace {

using CMA_tollan::AdditionalParameterModel;
using CMA_tollan::ArpeggioParameterModel;
using CMA_tollan::MultiParameterModel;
using CMA_tollan::SystemParameterModel;
using CMA_tollan::VoiceParameterModel;
using ModelSrv_tollan::ModelPart;

// These sums bound the loops of the pass, not the model. Loops over model nodes go through
// leafMapsElement or voiceOf, which answer null where the model holds fewer.
constexpr int kLeafMapsPartSum = 16;
constexpr int kLeafMapsAudioInputPartSum = 2;
// Only the first eight elements are named. Registration takes its element count from the table row
// for block 63 instead, so the two counts are independent.
constexpr int kLeafMapsElementNameSum = 8;

// Indexed from 0 but numbered from 1: part 0 is "Part1" and part 15 is "Part16".
constexpr const char* kLeafMapsPartNames[kLeafMapsPartSum] = {
    "Part1", "Part2",  "Part3",  "Part4",  "Part5",  "Part6",  "Part7",  "Part8",
    "Part9", "Part10", "Part11", "Part12", "Part13", "Part14", "Part15", "Part16"};
constexpr const char* kLeafMapsElementNames[kLeafMapsElementNameSum] = {
    "Element1", "Element2", "Element3", "Element4", "Element5", "Element6", "Element7", "Element8"};
constexpr const char* kLeafMapsAudioInputNames[kLeafMapsAudioInputPartSum] = {"AD", "vNET"};
constexpr const char* kLeafMapsInsertionNames[2] = {"Effect A", "Effect B"};
// The model keeps a node's name by pointer: names live as long as the library.
constexpr const char kLeafMapsEmpty[] = "";

// Block 216's display names and value names.
constexpr SINT16 kLeafMapsEditorState = 216;
// Parameter numbers within block 216. They have to match the table row, as registerInside attaches
// its value names and display names to exactly these numbers.
constexpr SINT16 kLeafMapsSelectElement = 10;
constexpr SINT16 kLeafMapsMicroTuningNumber = 14;
constexpr const char kLeafMapsSelectElementName[] = "Drum Key";
constexpr const char kLeafMapsMicroTuningNumberName[] = "Micro Tuning Number";

// Element i of a node array, or null past its count (the array's own answer
// there is a detached stand-in that must never be registered).
template <class Array> auto* leafMapsElement(Array& array, int index) {
    using Element = std::remove_reference_t<decltype(array[0u])>;
    // For an array of 16 nodes, index 15 gives the last node and index 16 gives null. Every use of
    // a node array in the pass goes through this test, which lets the loops run to their fixed
    // sums.
    if (index < 0 || static_cast<UINT32>(index) >= array.getElementCount())
        return static_cast<Element*>(nullptr);
    return &array[static_cast<UINT32>(index)];
}

// Taking ModelPart* before the change to void* matters: the node is first converted to its base
// class, so the handle has the same address whatever type the node has. A direct cast from a
// derived type could give another address, and lookups compare plain addresses.
void* leafMapsHandle(ModelPart* part) {
    return static_cast<void*>(part);
}

// One walk over the block table for one service. It holds references to its three partners, which
// must outlive it, and caches that speed up the repeated visits to a block for its 16 parts.
class LeafMapPass {
public:
    LeafMapPass(ModelServiceIMemAPI_tollan& service, CMA_tollan::CoreModelServer& core, VornLeafMaps& maps)
        : m_service(service), m_core(core), m_maps(maps) {}

    // Node names come first and the inside values, which need no model nodes, come last. Within
    // the groups each registerTwins call follows registerBlock for the same block, and that order
    // has to be kept when blocks are added.
    void run() {
        nameNodes();
        registerSystem();
        registerMulti();
        registerArpeggio();
        registerVoices();
        registerInside();
    }

private:
    // ---- Node names ----------------------------------------------------------------------

    void nameNodes() {
        // Each model is asked for separately and skipped when absent, so a core that has only some
        // of its models still gets names for those.
        if (AdditionalParameterModel* additional = m_core.additional()) {
            additional->multi.setName(kLeafMapsEmpty);
            nameParts(additional->multi.parts);
            additional->efSwitch.setName(kLeafMapsEmpty);
            nameParts(additional->asgnSw.parts);
        }
        if (SystemParameterModel* system = m_core.system()) {
            system->setName("Global");
            system->system.setName(kLeafMapsEmpty);
            system->master.setName(kLeafMapsEmpty);
            system->master.eq.setName("MasterEq");
            system->master.effect.setName("MasterEffect");
            nameAudioInputParts(system->audioInputParts);
        }
        if (MultiParameterModel* multi = m_core.multi()) {
            multi->setName("Multi");
            multi->common.setName(kLeafMapsEmpty);
            multi->common.name.setName("Multi Name");
            nameParts(multi->parts);
            // The EQ node hangs below the part node, so it exists only where the part does and
            // needs a loop of its own beside nameParts.
            for (int p = 0; p < kLeafMapsPartSum; ++p)
                if (auto* part = leafMapsElement(multi->parts, p)) part->eq.setName("EQ");
            nameAudioInputParts(multi->audioInputParts);
        }
        if (ArpeggioParameterModel* arpeggio = m_core.arpeggio()) {
            arpeggio->setName("Arpeggio");
            arpeggio->common.setName(kLeafMapsEmpty);
            nameParts(arpeggio->parts);
            nameParts(arpeggio->partsFlag);
        }
        // Every part has its own voice model, and the model itself carries the part's name. A part
        // without a model is passed over and the later parts are still named.
        for (int p = 0; p < kLeafMapsPartSum; ++p) {
            VoiceParameterModel* voice = voiceOf(p);
            if (!voice) continue;
            voice->setName(kLeafMapsPartNames[p]);
            voice->common.setName(kLeafMapsEmpty);
            voice->common.name.setName("Voice Name");
            voice->insertion.blocks.setName(kLeafMapsEmpty);
            // The bound is the length of kLeafMapsInsertionNames; raising one without the other
            // would read past the name array.
            for (int b = 0; b < 2; ++b)
                if (auto* block = leafMapsElement(voice->insertion.blocks, b))
                    block->setName(kLeafMapsInsertionNames[b]);
            voice->elements.setName(kLeafMapsEmpty);
            for (int e = 0; e < kLeafMapsElementNameSum; ++e)
                if (auto* element = leafMapsElement(voice->elements, e))
                    element->setName(kLeafMapsElementNames[e]);
        }
    }

    // The array unnamed, its nodes "Part1" to "Part16".
    template <class Array> void nameParts(Array& parts) {
        // A template because the part arrays of the models have different node types. It needs
        // just setName, getElementCount and indexing from the array, and setName from its nodes.
        parts.setName(kLeafMapsEmpty);
        for (int p = 0; p < kLeafMapsPartSum; ++p)
            if (auto* part = leafMapsElement(parts, p)) part->setName(kLeafMapsPartNames[p]);
    }

    template <class Array> void nameAudioInputParts(Array& parts) {
        parts.setName(kLeafMapsEmpty);
        for (int p = 0; p < kLeafMapsAudioInputPartSum; ++p)
            if (auto* part = leafMapsElement(parts, p)) part->setName(kLeafMapsAudioInputNames[p]);
    }

    // ---- The groups, in the pass's order ----------------------------------------------

    void registerSystem() {
        // Without further arguments copy and part are both 0. Marks are set for the same copy and
        // part as the registration they follow.
        registerBlock(1);
        markIndexUsed(1);
        registerBlock(2);
        registerBlock(3);
        for (int p = 0; p < kLeafMapsPartSum; ++p)
            registerBlock(4, 0, p);
        // The copies fill the numbers between the bases: 5, 6 and 7 for the first block, 8, 9 and
        // 10 for the second, after which 11 is the next block. A fourth copy of 5 would land on 8.
        for (int n = 0; n < 3; ++n) {
            registerBlock(5, n);
            registerBlock(8, n);
        }
        registerBlock(11);
        registerBlock(13);
        for (int p = 0; p < kLeafMapsPartSum; ++p)
            registerBlock(14, 0, p);
        registerBlock(15);
        for (int p = 0; p < kLeafMapsPartSum; ++p)
            registerBlock(16, 0, p);
        // Eight copies each give 18 to 25 and 26 to 33, so the first run ends right before the
        // second begins.
        for (int n = 0; n < 8; ++n) {
            registerBlock(18, n);
            registerBlock(26, n);
        }
    }

    void registerMulti() {
        registerBlock(36);
        registerBlock(37);
        // Has to come after registerBlock(37). The pairing asks whether the multi leaf is a type
        // leaf, and registerBlock is what records that.
        registerTwins(37);
        registerBlock(38);
        registerBlock(39);
        registerBlock(40);
        registerBlock(41);
        registerBlock(42);
        registerTwins(42);
        registerBlock(43);
        registerTwins(43);
        registerBlock(44);
        registerTwins(44);
        // All blocks of a part are done before the next part starts. Part 0 registers the names
        // along with the leaves, and later parts mostly hand over leaves alone.
        for (int p = 0; p < kLeafMapsPartSum; ++p) {
            registerBlock(45, 0, p);
            markForceUpdate(45, 0, p);
            registerBlock(46, 0, p);
            registerBlock(47, 0, p);
            markIndexUsed(47, 0, p);
            registerTwins(47, p);
        }
        // For block 48 the part number counts audio inputs, 0 and 1, not the 16 instrument parts.
        for (int q = 0; q < kLeafMapsAudioInputPartSum; ++q) {
            registerBlock(48, 0, q);
            markIndexUsed(48, 0, q);
            registerTwins(48, q);
        }
    }

    void registerArpeggio() {
        registerBlock(51);
        registerTwins(51);
        registerBlock(52);
        for (int p = 0; p < kLeafMapsPartSum; ++p) {
            registerBlock(53, 0, p);
            registerTwins(53, p);
            registerBlock(54, 0, p);
            markForceUpdate(54, 0, p);
        }
        registerBlock(55);
        for (int p = 0; p < kLeafMapsPartSum; ++p)
            registerBlock(56, 0, p);
    }

    void registerVoices() {
        // The element count comes from the row for block 63 and is used for block 136 too, so both
        // rows need the same number of copies. There is room for 73 of them: 63 + 72 is 135, right
        // before 136, and 136 + 72 is 208, right before 209.
        const LeafMapBlock& elements = row(63);
        // The leaves get their updaters part by part, as the editor always had them.
        for (int p = 0; p < kLeafMapsPartSum; ++p) {
            addUpdaters(58, 0, p);
            addUpdaters(59, 0, p);
            addUpdaters(60, 0, p);
            for (int c = 0; c < 2; ++c)
                addUpdaters(61, c, p);
            for (int e = 0; e < elements.copies; ++e) {
                addUpdaters(63, e, p);
                addUpdaters(136, e, p);
            }
            addUpdaters(209, 0, p);
            addUpdaters(210, 0, p);
        }
        for (int p = 0; p < kLeafMapsPartSum; ++p) {
            registerBlock(58, 0, p);
            registerBlock(59, 0, p);
            markIndexUsed(59, 0, p);
            registerBlock(60, 0, p);
            for (int c = 0; c < 2; ++c)
                registerBlock(61, c, p);
        }
        // An element's addresses of all parts one after another: its tables stay
        // in the cache instead of being walked again for each part.
        for (int e = 0; e < elements.copies; ++e) {
            // Part 0 registers the names of block 63 + e. The 15 parts that follow directly find
            // the number in m_namedBlocks and take the short way through registerBlock.
            for (int p = 0; p < kLeafMapsPartSum; ++p) {
                registerBlock(63, e, p);
                markIndexUsed(63, e, p);
                markForceUpdate(63, e, p);
            }
            for (int p = 0; p < kLeafMapsPartSum; ++p) {
                registerBlock(136, e, p);
                markForceUpdate(136, e, p);
            }
        }
        for (int p = 0; p < kLeafMapsPartSum; ++p) {
            registerBlock(209, 0, p);
            registerBlock(210, 0, p);
        }
    }

    void registerInside() {
        registerInsideBlock(212, 0);
        // This block is walked part by part with its copies inside. registerBlock leaves out the
        // values that have fewer parts than p asks for, so the loop can safely run over all 16
        // parts for every value.
        for (int p = 0; p < kLeafMapsPartSum; ++p)
            for (int c = 0; c < row(213).copies; ++c)
                registerBlock(213, c, p);
        registerInsideBlock(215, 0);
        registerInsideBlock(216, 0);
        // The service receives the function itself and not a text, so the name can follow the
        // current value. The display names below replace the wording for the parameter, not its
        // registered name.
        m_service.addInsideValNameMap(kLeafMapsEditorState, kLeafMapsSelectElement, &selectElementValueName);
        m_service.addInsideValNameMap(kLeafMapsEditorState, kLeafMapsMicroTuningNumber,
                                      &microTuningNumberValueName);
        m_service.addParamNameMap(kLeafMapsEditorState, kLeafMapsSelectElement, kLeafMapsSelectElementName);
        m_service.addParamNameMap(kLeafMapsEditorState, kLeafMapsMicroTuningNumber,
                                  kLeafMapsMicroTuningNumberName);
    }

    // ---- Rows and names -------------------------------------------------------------

    static std::size_t rowIndex(SINT16 block) {
        // Compares with the number of copy 0 alone, so callers pass base numbers that the table
        // holds: 63 is found, but 64, its copy 1, is not and would end at row 0. findLeafMapBlock
        // is the lookup that accepts the number of any copy.
        for (std::size_t r = 0; r < kLeafMapBlockSum; ++r)
            if (leafMapBlocks[r].block == block) return r;
        return 0;
    }
    static const LeafMapBlock& row(SINT16 block) { return leafMapBlocks[rowIndex(block)]; }

    // The row's parameter names, converted once.
    const std::vector<QString>& parameterNames(const LeafMapBlock& block) {
        // Filled on the first visit to the row and reused for its other copies and parts. The
        // slots sit in a fixed array, so a returned reference stays valid while other rows are
        // converted.
        std::vector<QString>& names = m_parameterNames[rowIndex(block.block)];
        if (names.empty()) {
            names.reserve(block.parameterSum());
            for (const char* name : block.parameters)
                names.push_back(QString::fromLatin1(name));
        }
        return names;
    }

    // The registered block name: plain for a single block, with the copy
    // number in front for blocks side by side.
    QString blockName(const LeafMapBlock& block, int copy) const {
        // The choice depends on how many copies the row has, not on the copy asked for: copy 0 of
        // a block with several copies still gets "00" in front.
        const QString plain = QString::fromLatin1(block.name);
        return block.copies > 1 ? leafMapsCopyName(plain, copy) : plain;
    }

    // ---- Leaves --------------------------------------------------------------------

    VoiceParameterModel* voiceOf(int part) {
        // Never has the map create a model for a part the editor's model lacks.
        CMA_tollan::VoiceParameterModelMap* voices = m_core.voice();
        // The part is checked against the map's own count before the model is asked for, and a
        // missing voice map counts as having no parts.
        if (!voices || part < 0 || static_cast<UINT32>(part) >= voices->getPartSum()) return nullptr;
        return m_core.voice(static_cast<UINT32>(part));
    }

    // The node behind a block's values; null where the model has no such copy or part.
    ModelPart* node(LeafSource source, int copy, int part, std::size_t position) {
        using LS = LeafSource;
        // Every LeafSource value is listed and there is no default, so a compiler can warn when a
        // new one is added and not handled here. The group functions do have a default, so a
        // source placed in the wrong group yields null and its addresses stay unassigned.
        switch (source) {
        case LS::SystemParam8:
        case LS::SystemParam16:
        case LS::SystemSequencer:
        case LS::SystemQuickSetupName:
        case LS::SystemQuickSetupParam8:
        case LS::SystemMicroTuningName:
        case LS::SystemMicroTuningParam8:
        case LS::SystemMasterEq:
        case LS::SystemMasterEffect8:
        case LS::SystemMasterEffect16:
        case LS::SystemAudioInputPart:
            return systemNode(source, copy, part);
        case LS::AdditionalVoicePart:
        case LS::AdditionalAudition:
        case LS::AdditionalEfBypass:
        case LS::AdditionalAssignSwitchPart:
        case LS::AdditionalMulti:
        case LS::AdditionalMultiPart:
            return additionalNode(source, part);
        case LS::MultiName:
        case LS::MultiCommon:
        case LS::MultiReverb8:
        case LS::MultiReverb16:
        case LS::MultiChorus8:
        case LS::MultiChorus16:
        case LS::MultiMasterEq:
        case LS::MultiMasterEffect8:
        case LS::MultiMasterEffect16:
        case LS::MultiPartVoice:
        case LS::MultiPartEq:
        case LS::MultiPart:
        case LS::MultiAudioInputPart:
            return multiNode(source, part);
        case LS::ArpeggioCommon8:
        case LS::ArpeggioCommon16:
        case LS::ArpeggioPart8:
        case LS::ArpeggioPart16:
        case LS::ArpeggioCommonFlag:
        case LS::ArpeggioPartFlag:
            return arpeggioNode(source, part);
        case LS::VoiceCommon:
        case LS::VoiceCommonParam8:
        case LS::VoiceInsertion:
        case LS::VoiceInsertionBlock:
        case LS::VoiceElement8:
        case LS::VoiceElement16:
        case LS::VoiceAudition8:
        case LS::VoiceAudition16:
            return voiceNode(source, copy, part, position);
        case LS::Inside:
            return nullptr;
        }
        return nullptr;
    }

    // Copy selects the quick setup or micro tuning, and part is used for the audio inputs alone.
    // The remaining nodes exist once, so both arguments are ignored for them.
    ModelPart* systemNode(LeafSource source, int copy, int part) {
        using LS = LeafSource;
        SystemParameterModel* system = m_core.system();
        if (!system) return nullptr;
        switch (source) {
        case LS::SystemParam8:
            return &system->system.param8;
        case LS::SystemParam16:
            return &system->system.param16;
        case LS::SystemSequencer:
            return &system->sequencer.param8;
        case LS::SystemQuickSetupName: {
            auto* setup = leafMapsElement(system->quickSetups, copy);
            return setup ? &setup->name : nullptr;
        }
        case LS::SystemQuickSetupParam8: {
            auto* setup = leafMapsElement(system->quickSetups, copy);
            return setup ? &setup->param8 : nullptr;
        }
        case LS::SystemMicroTuningName: {
            auto* tuning = leafMapsElement(system->microTunings, copy);
            return tuning ? &tuning->name : nullptr;
        }
        case LS::SystemMicroTuningParam8: {
            auto* tuning = leafMapsElement(system->microTunings, copy);
            return tuning ? &tuning->param8 : nullptr;
        }
        case LS::SystemMasterEq:
            return &system->master.eq.param8;
        case LS::SystemMasterEffect8:
            return &system->master.effect.param8;
        case LS::SystemMasterEffect16:
            return &system->master.effect.param16;
        // The one system node chosen by part. registerTwins passes the part of the multi-mode
        // audio input, so input 1 is paired with input 1.
        case LS::SystemAudioInputPart: {
            auto* input = leafMapsElement(system->audioInputParts, part);
            return input ? &input->param8 : nullptr;
        }
        default:
            return nullptr;
        }
    }

    ModelPart* additionalNode(LeafSource source, int part) {
        using LS = LeafSource;
        AdditionalParameterModel* additional = m_core.additional();
        if (!additional) return nullptr;
        switch (source) {
        case LS::AdditionalVoicePart: {
            auto* voice = leafMapsElement(additional->voice.parts, part);
            return voice ? &voice->param8 : nullptr;
        }
        // One node serves the whole model, so part plays no role. Blocks with such a source are
        // meant to be registered for part 0.
        case LS::AdditionalAudition:
            return &additional->audition.param8;
        case LS::AdditionalEfBypass:
            return &additional->efSwitch.param8;
        case LS::AdditionalAssignSwitchPart: {
            auto* assign = leafMapsElement(additional->asgnSw.parts, part);
            return assign ? &assign->param8 : nullptr;
        }
        case LS::AdditionalMulti:
            return &additional->multi.param8;
        case LS::AdditionalMultiPart: {
            auto* mute = leafMapsElement(additional->multi.parts, part);
            return mute ? &mute->param8 : nullptr;
        }
        default:
            return nullptr;
        }
    }

    ModelPart* multiNode(LeafSource source, int part) {
        using LS = LeafSource;
        MultiParameterModel* multi = m_core.multi();
        if (!multi) return nullptr;
        switch (source) {
        case LS::MultiName:
            return &multi->common.name;
        case LS::MultiCommon:
            return &multi->common.param8;
        case LS::MultiReverb8:
            return &multi->reverb.param8;
        case LS::MultiReverb16:
            return &multi->reverb.param16;
        case LS::MultiChorus8:
            return &multi->chorus.param8;
        case LS::MultiChorus16:
            return &multi->chorus.param16;
        case LS::MultiMasterEq:
            return &multi->masterEq.param8;
        case LS::MultiMasterEffect8:
            return &multi->masterEffect.param8;
        case LS::MultiMasterEffect16:
            return &multi->masterEffect.param16;
        // The voice, EQ and plain values of a part are three different nodes below the same part
        // node, so all three are null together when the part does not exist.
        case LS::MultiPartVoice: {
            auto* node = leafMapsElement(multi->parts, part);
            return node ? &node->voice : nullptr;
        }
        case LS::MultiPartEq: {
            auto* node = leafMapsElement(multi->parts, part);
            return node ? &node->eq.param8 : nullptr;
        }
        case LS::MultiPart: {
            auto* node = leafMapsElement(multi->parts, part);
            return node ? &node->param8 : nullptr;
        }
        case LS::MultiAudioInputPart: {
            auto* node = leafMapsElement(multi->audioInputParts, part);
            return node ? &node->param8 : nullptr;
        }
        default:
            return nullptr;
        }
    }

    ModelPart* arpeggioNode(LeafSource source, int part) {
        using LS = LeafSource;
        ArpeggioParameterModel* arpeggio = m_core.arpeggio();
        if (!arpeggio) return nullptr;
        switch (source) {
        case LS::ArpeggioCommon8:
            return &arpeggio->common.param8;
        case LS::ArpeggioCommon16:
            return &arpeggio->common.param16;
        case LS::ArpeggioPart8: {
            auto* node = leafMapsElement(arpeggio->parts, part);
            return node ? &node->param8 : nullptr;
        }
        case LS::ArpeggioPart16: {
            auto* node = leafMapsElement(arpeggio->parts, part);
            return node ? &node->param16 : nullptr;
        }
        case LS::ArpeggioCommonFlag:
            return &arpeggio->commonFlag.param8;
        // The flags have a part array of their own, separate from the one that holds the part
        // values, and its count is checked by itself.
        case LS::ArpeggioPartFlag: {
            auto* node = leafMapsElement(arpeggio->partsFlag, part);
            return node ? &node->param8 : nullptr;
        }
        default:
            return nullptr;
        }
    }

    // Part picks the voice model and copy picks the insertion block or element inside it. Mixing
    // up the two would still find a node in many cases, but the wrong one.
    ModelPart* voiceNode(LeafSource source, int copy, int part, std::size_t position) {
        using LS = LeafSource;
        VoiceParameterModel* voice = voiceOf(part);
        if (!voice) return nullptr;
        switch (source) {
        // The two parameters of this block live in different nodes, told apart by their position
        // in the row. This is the only source where position matters, and the reason why
        // blockHolder gives no shared node for it.
        case LS::VoiceCommon:
            // kName, then kType.
            if (position == 0) return &voice->common.name;
            return &voice->common.type;
        case LS::VoiceCommonParam8:
            return &voice->common.param8;
        case LS::VoiceInsertion:
            return &voice->insertion.param8;
        case LS::VoiceInsertionBlock: {
            auto* block = leafMapsElement(voice->insertion.blocks, copy);
            return block ? &block->param16 : nullptr;
        }
        case LS::VoiceElement8: {
            auto* element = leafMapsElement(voice->elements, copy);
            return element ? &element->param8 : nullptr;
        }
        case LS::VoiceElement16: {
            auto* element = leafMapsElement(voice->elements, copy);
            return element ? &element->param16 : nullptr;
        }
        case LS::VoiceAudition8:
            return &voice->audition.param8;
        case LS::VoiceAudition16:
            return &voice->audition.param16;
        default:
            return nullptr;
        }
    }

    // Joins the model's node with the table's index. Where a row lists no leaf indices the index
    // is the number minus 1, so parameter 5 sits at index 4. Without a node the result is a null
    // leaf, whatever the index would have been.
    TMemLeaf leafOf(const LeafMapBlock& block, int copy, int part, std::size_t position) {
        ModelPart* holder = node(block.source, copy, part, position);
        if (!holder) return TMemLeaf{};
        return TMemLeaf{leafMapsHandle(holder), block.leafIndex(position)};
    }

    // ---- Registration --------------------------------------------------------------

    // The leaf at a position of a block: holder is the block's node, looked up
    // once, unless the node depends on the position.
    TMemLeaf blockLeaf(const LeafMapBlock& block, ModelPart* holder, int copy, int part, std::size_t position) {
        // Null as holder has two meanings: the node depends on the position, or the model has no
        // such node. The source is therefore tested first, before holder is looked at.
        if (block.source == LeafSource::VoiceCommon) return leafOf(block, copy, part, position);
        return holder ? TMemLeaf{leafMapsHandle(holder), block.leafIndex(position)} : TMemLeaf{};
    }
    ModelPart* blockHolder(const LeafMapBlock& block, int copy, int part) {
        return block.source == LeafSource::VoiceCommon ? nullptr : node(block.source, copy, part, 0);
    }

    // What registering the block would do first for each of its leaves.
    void addUpdaters(SINT16 base, int copy, int part) {
        const LeafMapBlock& block = row(base);
        // Inside values have no node, so there is nothing to attach an updater to.
        if (block.source == LeafSource::Inside) return;
        ModelPart* const holder = blockHolder(block, copy, part);
        m_updaterRun.clear();
        for (std::size_t i = 0; i < block.parameterSum(); ++i) {
            const TMemLeaf leaf = blockLeaf(block, holder, copy, part, i);
            // The node is entered once per parameter, so a block of ten parameters in one array
            // gives ten equal entries. The service sees the same sequence as with one call per
            // parameter. Missing leaves are left out without a message, since registerBlock
            // reports them later.
            if (!leaf.isNull()) m_updaterRun.push_back(leaf.node);
        }
        m_service.addLeafUpdaters(m_updaterRun.data(), m_updaterRun.size());
    }

    // Every parameter of one copy of a block for one part.
    void registerBlock(SINT16 base, int copy = 0, int part = 0) {
        const LeafMapBlock& block = row(base);
        // Each inside value has its own part count, which may be smaller than the block's. A value
        // with 1 part is registered for part 0 and skipped for parts 1 to 15.
        if (block.source == LeafSource::Inside) {
            for (std::size_t i = 0; i < block.parameterSum(); ++i)
                if (part < block.inside[i].parts) registerInsideValue(block, copy, i, part);
            return;
        }
        const std::vector<QString>& names = parameterNames(block);
        const QString name = blockName(block, copy);
        const QString plain = QString::fromLatin1(block.name);
        const auto number = static_cast<SINT16>(block.block + copy);
        // The names of a block number are the same for every part: once all of
        // them are registered, the other parts register their leaves alone.
        const bool named = m_namedBlocks.count(number) != 0;
        // Stays true only if every parameter of this visit had a leaf. A gap keeps the number out
        // of m_namedBlocks, so the next part goes the full way again and can register the name
        // that was missed.
        bool allNamed = true;
        ModelPart* const holder = blockHolder(block, copy, part);
        const auto partNumber = static_cast<SINT16>(part);
        // A named block's plain leaves go to the service in runs, in their order.
        m_leafRun.clear();
        // Safe to call with nothing collected. The buffer is emptied but keeps its memory, so
        // later blocks seldom need to allocate.
        const auto flushRun = [&] {
            if (!m_leafRun.empty())
                m_service.addAssistantLeaves(number, partNumber, m_leafRun.data(), m_leafRun.size());
            m_leafRun.clear();
        };
        for (std::size_t i = 0; i < block.parameterSum(); ++i) {
            const SINT16 parameter = block.parameterNumber(i);
            const TMemLeaf leaf = blockLeaf(block, holder, copy, part, i);
            // One missing leaf costs one address. The parameters after it are still registered,
            // and the run collected so far is not broken.
            if (leaf.isNull()) {
                qCWarning(lcLeafMaps) << "registerLeafMaps: the model has no leaf for" << name << "/"
                                      << names[i] << "part" << part << "; the address stays unassigned";
                allNamed = false;
                continue;
            }
            // The short way needs the names to be known and the parameter to be a plain one. The
            // effect type goes the full way for every part, as VornLeafMaps must record a leaf for
            // each. Rows without an effect type hold 0 there, and numbers derived from the
            // position start at 1, so none matches.
            if (named && parameter != block.typeParameter) {
                m_leafRun.push_back({parameter, leaf.node, leaf.index});
                continue;
            }
            // Hands over what was collected before this parameter, which keeps the order. With
            // parameters 1 to 4 and the type at 3, the service gets 1 and 2 as a run, then 3, and
            // then 4 from the flush after the loop.
            flushRun();
            if (parameter == block.typeParameter)
                m_maps.addAssistantTypeMap(m_service, name, names[i], number, parameter, partNumber,
                                           leaf.node, leaf.index);
            else
                m_service.addAssistantMap(name, names[i], number, parameter, partNumber, leaf.node,
                                          leaf.index);
            // The plain name leads to copy 0 and carries no part, so one registration is enough
            // and named blocks skip it.
            if (block.copies > 1 && copy == 0 && !named)
                m_service.addNamedAddressMap(plain, names[i], block.block, parameter);
        }
        // Parameters after the last full registration are still waiting in the run. Without this
        // call a block with no type parameter would hand over nothing at all on its short way.
        flushRun();
        if (allNamed) m_namedBlocks.insert(number);
    }

    // Every parameter of an inside block, each for all its parts.
    void registerInsideBlock(SINT16 base, int copy) {
        // The part loop lies inside the parameter loop, so all parts of one value come one after
        // another and each value stops at its own part count.
        const LeafMapBlock& block = row(base);
        for (std::size_t i = 0; i < block.parameterSum(); ++i)
            for (int p = 0; p < block.inside[i].parts; ++p)
                registerInsideValue(block, copy, i, p);
    }

    void registerInsideValue(const LeafMapBlock& block, int copy, std::size_t position, int part) {
        const std::vector<QString>& names = parameterNames(block);
        const LeafMapInside& range = block.inside[position];
        const SINT16 parameter = block.parameterNumber(position);
        m_service.addInsideValMap(
            blockName(block, copy), names[position], static_cast<SINT16>(block.block + copy), parameter,
            static_cast<SINT16>(part), range.minimum, range.maximum, range.defaultValue);
        // Ties the plain name to the base number. It runs again for every part of copy 0 with the
        // same arguments, as there is no record of named inside blocks.
        if (block.copies > 1 && copy == 0)
            m_service.addNamedAddressMap(QString::fromLatin1(block.name), names[position], block.block,
                                         parameter);
    }

    // The list comes from the row and is the same for all copies and parts. An empty list makes no
    // calls, so the function can be used for any block.
    void markIndexUsed(SINT16 base, int copy = 0, int part = 0) {
        const LeafMapBlock& block = row(base);
        for (const SINT16 parameter : block.indexUsed)
            m_service.addIndexUsedMap(static_cast<SINT16>(block.block + copy), parameter,
                                      static_cast<SINT16>(part));
    }

    // Works like markIndexUsed: for base 54 and part 3 it marks the row's listed parameters at
    // block 54, part 3. Every part needs its own call, since the mark is set per address.
    void markForceUpdate(SINT16 base, int copy = 0, int part = 0) {
        const LeafMapBlock& block = row(base);
        for (const SINT16 parameter : block.forceUpdate)
            m_service.addForceUpdateMap(static_cast<SINT16>(block.block + copy), parameter,
                                        static_cast<SINT16>(part));
    }

    // The voice-mode twins of the block's addresses of this part.
    void registerTwins(SINT16 base, int part = 0) {
        const LeafMapBlock& block = row(base);
        for (const LeafMapTwinRun& run : leafMapTwinRuns) {
            // A block can have several runs, so the loop goes on after a match. Each run has its
            // own part limit: with 1 part it pairs part 0 and is passed over for the rest.
            if (run.block != base || part >= run.parts) continue;
            for (int k = 0; k < run.count; ++k) {
                // Runs count in parameter numbers, while leaves are found by list position, so
                // each number is looked up. A run may cross a gap in the numbers; that step gets
                // -1 and is reported as unpaired below.
                const int position = block.position(static_cast<SINT16>(run.first + k));
                const TMemLeaf multi =
                    position < 0 ? TMemLeaf{} : leafOf(block, 0, part, std::size_t(position));
                TMemLeaf voice;
                // The twin is found in one of two ways. With a block, a run from parameter 5 with
                // count 3 and twin parameter 20 pairs 5 with 20, 6 with 21 and 7 with 22. With
                // twinBlock 0 the step is added to twinIndex, a leaf index that goes straight into
                // the leaf without a table lookup.
                if (run.twinBlock != 0) {
                    const LeafMapBlock& twinBlock = row(run.twinBlock);
                    const int twinPosition = twinBlock.position(static_cast<SINT16>(run.twinParameter + k));
                    if (twinPosition >= 0) voice = leafOf(twinBlock, 0, part, std::size_t(twinPosition));
                } else if (ModelPart* twin = node(run.twinSource, 0, part, 0)) {
                    voice = TMemLeaf{leafMapsHandle(twin), static_cast<UINT32>(run.twinIndex + k)};
                }
                // A missing side drops this pair alone, and the run goes on with the next
                // parameter. The multi address stays registered and leafInMode then gives its own
                // leaf in voice mode too.
                if (multi.isNull() || voice.isNull()) {
                    qCWarning(lcLeafMaps) << "registerLeafMaps: no voice-mode pair for block" << base
                                          << "parameter" << run.first + k << "part" << part;
                    continue;
                }
                m_maps.addVoiceModeParamMap(m_service, multi.node, multi.index, voice.node, voice.index);
            }
        }
    }

    ModelServiceIMemAPI_tollan& m_service;
    CMA_tollan::CoreModelServer& m_core;
    VornLeafMaps& m_maps;
    // One slot per table row, in the order of leafMapBlocks. An empty slot means that the names
    // are not converted yet.
    std::array<std::vector<QString>, kLeafMapBlockSum> m_parameterNames;
    // Block numbers whose every parameter name is registered.
    std::set<SINT16> m_namedBlocks;
    // The plain leaves of the block being registered, handed over in runs.
    std::vector<ModelServiceIMemAPI_tollan::TAssistantLeaf> m_leafRun;
    // Kept as a member so that the many addUpdaters calls share one buffer instead of allocating
    // each time.
    std::vector<void*> m_updaterRun;
};

} // namespace

// The pass lives for this call alone and its name caches go with it. What remains is in the
// service and in maps, together with the names set on the nodes of the core's models.
void registerLeafMaps(ModelServiceIMemAPI_tollan& service, CMA_tollan::CoreModelServer& core,
                      VornLeafMaps& maps) {
    LeafMapPass pass(service, core, maps);
    pass.run();
}

} // namespace Vorn_LeafMaps
