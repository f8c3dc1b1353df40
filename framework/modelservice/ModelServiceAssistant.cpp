/*
 * Reads, writes, names and watches model values through untyped leaf handles. A call finds out
 * what kind of node it was given with as(), trying 8-bit before 16-bit and lists before single
 * leaves, and then works through that kind's own interface, widening numbers to UINT32. Nodes that
 * fit no kind get kNoValue, false or no action, depending on the call. Changes travel the other
 * way: addUpdater() subscribes one of five shared updater objects to a node, and the string
 * updater at the end passes its notices on to the owner.
 */
#include "framework/modelservice/ModelServiceAssistant.h"

#include "framework/modelservice/ModelServiceAssistantUpdaters.h"
#include "framework/modelservice/ModelServiceRegistration.h"
#include "services/model/ModelLeaf.h"
#include "services/model/ModelParameters.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using ModelSrv_tollan::ModelLeafBase;
using ModelSrv_tollan::ModelLeavesBase;
using ModelSrv_tollan::ModelParameters;
using ModelSrv_tollan::ModelPart;
using ModelSrv_tollan::ModelUpdateManager;

using Leaves8 = ModelLeavesBase<unsigned char>;
using Leaves16 = ModelLeavesBase<unsigned short>;
using Leaf8 = ModelLeafBase<unsigned char>;
using Leaf16 = ModelLeafBase<unsigned short>;
using Params8 = ModelParameters<unsigned char>;
using Params16 = ModelParameters<unsigned short>;
using StringNode = ModelUpdateManager<ModelPart, char*>;

// The longest value name a spec is asked for.
constexpr UINT8 kNameLimit = 255;

// Correct only for a pointer that was a ModelPart* when it became void*. A derived pointer stored
// directly could point at another base's part of the object, and the cast cannot notice.
ModelPart* partOf(void* node) {
    return static_cast<ModelPart*>(node);
}

// Observers ask the same few leaf classes for every value, minimum, maximum and
// name: what the cast answered for a class is remembered (per thread, a few
// classes), so a class seen before costs a comparison instead of a walk of the
// class tree. A remembered "yes" converts as the cast did: the base is public and
// unique then.
template <typename Kind>
Kind* as(void* node) {
    // Has to come before the typeid below, which throws on a null pointer. It also lets callers
    // hand over an empty leaf unchecked.
    if (!node)
        return nullptr;
    ModelPart* part = partOf(node);
    constexpr int kMemo = 4;
    // Each Kind has its own memo, because the template makes a separate function for each. The
    // "no" answers are kept as well, since a chain of kind tests mostly meets those before its
    // match.
    struct Memo {
        const std::type_info* yes[kMemo] = {};
        const std::type_info* no[kMemo] = {};
        unsigned nextYes = 0;
        unsigned nextNo = 0;
    };
    // One memo per thread, so it is read and written without a lock.
    thread_local Memo memo;
    // Addresses of type_info objects are compared, and those objects last as long as the program.
    // Should one class have two such objects, the second merely misses and goes through the cast.
    const std::type_info* const type = &typeid(*part);
    for (const std::type_info* known : memo.yes)
        if (known == type)
            return static_cast<Kind*>(part);
    for (const std::type_info* known : memo.no)
        if (known == type)
            return nullptr;
    Kind* const cast = dynamic_cast<Kind*>(part);
    // The slots are used in a circle: the fifth class accepted goes to slot 4 % 4 = 0 and pushes
    // out the first, which is then simply cast again when next seen.
    if (cast)
        memo.yes[memo.nextYes++ % kMemo] = type;
    else
        memo.no[memo.nextNo++ % kMemo] = type;
    return cast;
}

// A result other than Done becomes kNoValue, so callers get one number to test instead of a status
// and a value.
template <typename T>
UINT32 leavesCurrent(ModelLeavesBase<T>* node, UINT32 index) {
    T value{};
    return node->get(value, index, false) == ModelSrv_tollan::ModelResult_Done ? UINT32(value)
                                                                               : ModelServiceAssistant_tollan::kNoValue;
}

template <typename T>
UINT32 leafCurrent(ModelLeafBase<T>* node) {
    T value{};
    return node->get(value, false) == ModelSrv_tollan::ModelResult_Done ? UINT32(value)
                                                                        : ModelServiceAssistant_tollan::kNoValue;
}

// T cannot be deduced from the arguments, so callers name both types. A node that gives no limit
// yields the fallback, which callers set to the end of the type's range.
template <typename Node, typename T>
UINT32 limitOr(Node* node, bool maximum, UINT32 fallback) {
    T value{};
    const UINT32 answered = maximum ? node->maximum(value) : node->minimum(value);
    return answered ? UINT32(value) : fallback;
}

// The node's whole text, up to its first zero byte; false when it has no memory.
bool readText(StringNode* node, QByteArray& text) {
    const UINT32 size = node->getMemorySize(ModelSrv_tollan::ModelPartIndex_All);
    if (size == 0)
        return false;
    // Zeroed and as large as the node's memory, because the whole memory is fetched at once.
    std::vector<char> buffer(size, 0);
    if (node->getFromServer(buffer.data(), ModelSrv_tollan::ModelPartIndex_Void, node->getRoot(), false) !=
        ModelSrv_tollan::ModelResult_Done)
        return false;
    // strnlen stops at the buffer's end, so text that fills the memory without a closing zero byte
    // is still read within bounds. The caller's text is replaced only here, after the fetch has
    // succeeded.
    text = QByteArray(buffer.data(), static_cast<qsizetype>(strnlen(buffer.data(), buffer.size())));
    return true;
}

template <typename T>
bool valueName(ModelParameters<T>* node, UINT32 index, UINT32 value, QByteArray& text) {
    // The bare index expression below is there for its effect on the node: minimum() and maximum()
    // take no index, so the element has to be chosen before they are asked.
    auto* spec = node->getSpecification();
    (*node)[index];
    if (!spec || !spec->isNeedConvertName(index))
        return false;
    T minimum{};
    T maximum{};
    // Tested while the value is still 32 bits wide. With limits 0 to 127, 300 is refused here,
    // whereas the cast below would turn it into 44 for an 8-bit node and fetch the name of another
    // value. The test applies only when the node gives both limits.
    if (node->minimum(minimum) && node->maximum(maximum) && (value < minimum || value > maximum))
        return false;
    const char* name = spec->nameFromValue(index, kNameLimit, ModelSrv_tollan::StringFormat_Void, static_cast<T>(value));
    if (!name)
        return false;
    // QByteArray copies the characters, so the result does not depend on the spec's memory.
    text = QByteArray(name);
    return true;
}

template <typename T>
bool indexName(ModelParameters<T>* node, UINT32 index, UINT32 listIndex, QByteArray& text) {
    // As in valueName(), the element is chosen first; here it is sum() that takes no index.
    auto* spec = node->getSpecification();
    (*node)[index];
    if (!spec || !spec->isNeedConvertName(index))
        return false;
    // A list index beyond the list names nothing; the spec is not asked.
    if (listIndex >= node->sum())
        return false;
    const char* name = spec->nameFromIndex(index, kNameLimit, ModelSrv_tollan::StringFormat_Void, listIndex);
    if (!name)
        return false;
    text = QByteArray(name);
    return true;
}

} // namespace

// One updater per kind is made here and serves all nodes of that kind. They share the owner, to
// which changes are reported.
ModelServiceAssistant_tollan::ModelServiceAssistant_tollan(ModelServiceIMemAPI_tollan* owner)
    : m_owner(owner),
      m_leafUINT8(std::make_unique<ModelServiceAssistantUpdaterLeafUINT8>(owner)),
      m_leavesUINT8(std::make_unique<ModelServiceAssistantUpdaterLeavesUINT8>(owner)),
      m_leafUINT16(std::make_unique<ModelServiceAssistantUpdaterLeafUINT16>(owner)),
      m_leavesUINT16(std::make_unique<ModelServiceAssistantUpdaterLeavesUINT16>(owner)),
      m_leafString(std::make_unique<ModelServiceAssistantUpdaterLeafString>(owner)) {}

// Defined here rather than in the header because unique_ptr needs the complete updater classes to
// delete them, and they are known here.
ModelServiceAssistant_tollan::~ModelServiceAssistant_tollan() = default;

// ---- Updaters ------------------------------------------------------------------------

void ModelServiceAssistant_tollan::addUpdater(void* node) {
    // The first kind that fits decides, so a node gets at most one updater. A null node, or one of
    // another kind, is left alone without a report.
    if (auto* leaves8 = as<Leaves8>(node))
        leaves8->subscribe(m_leavesUINT8.get(), false, ModelSrv_tollan::ModelPartIndex_All);
    else if (auto* leaves16 = as<Leaves16>(node))
        leaves16->subscribe(m_leavesUINT16.get(), false, ModelSrv_tollan::ModelPartIndex_All);
    else if (auto* leaf8 = as<Leaf8>(node))
        leaf8->subscribe(m_leafUINT8.get(), false, ModelSrv_tollan::ModelPartIndex_All);
    else if (auto* leaf16 = as<Leaf16>(node))
        leaf16->subscribe(m_leafUINT16.get(), false, ModelSrv_tollan::ModelPartIndex_All);
    else if (auto* text = as<StringNode>(node))
        text->subscribe(m_leafString.get(), false, ModelSrv_tollan::ModelPartIndex_All);
}

// Keep the tests in the same order as in addUpdater(). A node that fits two kinds would otherwise
// be asked to drop an updater it was not given.
void ModelServiceAssistant_tollan::deleteUpdater(void* node) {
    if (auto* leaves8 = as<Leaves8>(node))
        leaves8->unsubscribe(m_leavesUINT8.get(), false);
    else if (auto* leaves16 = as<Leaves16>(node))
        leaves16->unsubscribe(m_leavesUINT16.get(), false);
    else if (auto* leaf8 = as<Leaf8>(node))
        leaf8->unsubscribe(m_leafUINT8.get(), false);
    else if (auto* leaf16 = as<Leaf16>(node))
        leaf16->unsubscribe(m_leafUINT16.get(), false);
    else if (auto* text = as<StringNode>(node))
        text->unsubscribe(m_leafString.get(), false);
}

// ---- Values -------------------------------------------------------------------------------

UINT32 ModelServiceAssistant_tollan::getCurrent(const TMemLeaf& leaf) {
    // Only list nodes use the leaf's index; for a single leaf it plays no part.
    if (auto* leaves8 = as<Leaves8>(leaf.node)) {
        (*leaves8)[leaf.index];
        return leavesCurrent(leaves8, leaf.index);
    }
    if (auto* leaves16 = as<Leaves16>(leaf.node)) {
        (*leaves16)[leaf.index];
        return leavesCurrent(leaves16, leaf.index);
    }
    if (auto* leaf8 = as<Leaf8>(leaf.node))
        return leafCurrent(leaf8);
    if (auto* leaf16 = as<Leaf16>(leaf.node))
        return leafCurrent(leaf16);
    // Reached for an empty leaf as well, since as() answers null for it each time.
    return kNoValue;
}

UINT32 ModelServiceAssistant_tollan::getMinimum(const TMemLeaf& leaf) {
    // minimum() takes no index, so a list is first set to the leaf's element. Without that the
    // answer could be for another element.
    if (auto* leaves8 = as<Leaves8>(leaf.node)) {
        (*leaves8)[leaf.index];
        return limitOr<Leaves8, unsigned char>(leaves8, false, 0);
    }
    if (auto* leaves16 = as<Leaves16>(leaf.node)) {
        (*leaves16)[leaf.index];
        return limitOr<Leaves16, unsigned short>(leaves16, false, 0);
    }
    if (auto* leaf8 = as<Leaf8>(leaf.node))
        return limitOr<Leaf8, unsigned char>(leaf8, false, 0);
    if (auto* leaf16 = as<Leaf16>(leaf.node))
        return limitOr<Leaf16, unsigned short>(leaf16, false, 0);
    // Kept for nodes that are not numeric; a numeric node without a minimum of its own answers 0
    // instead.
    return kNoValue;
}

// Mirrors getMinimum(), with the top of the type as the fallback: a 16-bit node that gives no
// maximum answers 65535.
UINT32 ModelServiceAssistant_tollan::getMaximum(const TMemLeaf& leaf) {
    if (auto* leaves8 = as<Leaves8>(leaf.node)) {
        (*leaves8)[leaf.index];
        return limitOr<Leaves8, unsigned char>(leaves8, true, 255);
    }
    if (auto* leaves16 = as<Leaves16>(leaf.node)) {
        (*leaves16)[leaf.index];
        return limitOr<Leaves16, unsigned short>(leaves16, true, 65535);
    }
    if (auto* leaf8 = as<Leaf8>(leaf.node))
        return limitOr<Leaf8, unsigned char>(leaf8, true, 255);
    if (auto* leaf16 = as<Leaf16>(leaf.node))
        return limitOr<Leaf16, unsigned short>(leaf16, true, 65535);
    return kNoValue;
}

void ModelServiceAssistant_tollan::setCurrent(const TMemLeaf& leaf, UINT32 value, bool force) {
    // Negative values arrive as large unsigned ones and end at the top.
    if (auto* leaves8 = as<Leaves8>(leaf.node)) {
        (*leaves8)[leaf.index];
        // Limited before the cast, which would otherwise keep only the low byte: 300 is written as
        // 255, not 44, and -1, arriving as 4294967295, also as 255. The limit is the width of the
        // type; the node's own minimum and maximum are not consulted here.
        leaves8->set(static_cast<unsigned char>(std::min<UINT32>(value, 255)), leaf.index, force);
    } else if (auto* leaves16 = as<Leaves16>(leaf.node)) {
        (*leaves16)[leaf.index];
        leaves16->set(static_cast<unsigned short>(std::min<UINT32>(value, 65535)), leaf.index, force);
    } else if (auto* leaf8 = as<Leaf8>(leaf.node)) {
        leaf8->set(static_cast<unsigned char>(std::min<UINT32>(value, 255)), force);
    } else if (auto* leaf16 = as<Leaf16>(leaf.node)) {
        // There is no final else: a leaf that is empty or not numeric is ignored, and the caller
        // is not told.
        leaf16->set(static_cast<unsigned short>(std::min<UINT32>(value, 65535)), force);
    }
}

// ---- Parameter specs ---------------------------------------------------------------------

UINT32 ModelServiceAssistant_tollan::getDefault(const TMemLeaf& leaf) {
    // The parameter kinds are tried before the plain ones. In the other order, a node that is both
    // would answer 0 and its own default would be lost. The mask keeps the result within the
    // node's width even if widening had filled the upper bits.
    if (auto* params8 = as<Params8>(leaf.node))
        return UINT32((*params8)[leaf.index].initial()) & 0xFFu;
    if (auto* params16 = as<Params16>(leaf.node))
        return UINT32((*params16)[leaf.index].initial()) & 0xFFFFu;
    // A numeric node without parameter data counts as having default 0, which keeps it apart from
    // nodes that hold no number at all.
    if (as<Leaves8>(leaf.node) || as<Leaves16>(leaf.node) || as<Leaf8>(leaf.node) || as<Leaf16>(leaf.node))
        return 0;
    return kNoValue;
}

// The length of the value list that getValueFromIndex() and getNameFromIndex() step through. Plain
// numeric leaves have no such list and answer kNoValue.
UINT32 ModelServiceAssistant_tollan::getIndexCount(const TMemLeaf& leaf) {
    if (auto* params8 = as<Params8>(leaf.node))
        return (*params8)[leaf.index].sum();
    if (auto* params16 = as<Params16>(leaf.node))
        return (*params16)[leaf.index].sum();
    return kNoValue;
}

UINT32 ModelServiceAssistant_tollan::getValueFromIndex(const TMemLeaf& leaf, UINT32 index) {
    if (auto* params8 = as<Params8>(leaf.node))
        return UINT32((*params8)[leaf.index].valueFromIndex(index)) & 0xFFu;
    if (auto* params16 = as<Params16>(leaf.node))
        return UINT32((*params16)[leaf.index].valueFromIndex(index)) & 0xFFFFu;
    // Without a list, index and value are the same number, and getIndexFromValue() does likewise,
    // so 5 comes back as 5 in both directions.
    return index;
}

// The value has to fit the node's width, as the cast keeps only the low bits: for an 8-bit node
// 260 would be looked up as 4.
UINT32 ModelServiceAssistant_tollan::getIndexFromValue(const TMemLeaf& leaf, UINT32 value) {
    if (auto* params8 = as<Params8>(leaf.node))
        return (*params8)[leaf.index].indexFromValue(static_cast<unsigned char>(value));
    if (auto* params16 = as<Params16>(leaf.node))
        return (*params16)[leaf.index].indexFromValue(static_cast<unsigned short>(value));
    return value;
}

// Returns true only when text was filled; on false it is as the caller left it.
bool ModelServiceAssistant_tollan::getNameFromValue(const TMemLeaf& leaf, UINT32 value, QByteArray& text) {
    if (auto* params8 = as<Params8>(leaf.node)) {
        if (valueName(params8, leaf.index, value, text))
            return true;
    } else if (auto* params16 = as<Params16>(leaf.node)) {
        if (valueName(params16, leaf.index, value, text))
            return true;
    }
    // Also reached by a parameter node whose spec gave no name. A string node answers with its own
    // text, whatever value was asked for.
    if (auto* node = as<StringNode>(leaf.node))
        return readText(node, text);
    return false;
}

// Only parameter nodes have a list to index, so a string node answers false here, unlike in
// getNameFromValue().
bool ModelServiceAssistant_tollan::getNameFromIndex(const TMemLeaf& leaf, UINT32 index, QByteArray& text) {
    if (auto* params8 = as<Params8>(leaf.node))
        return indexName(params8, leaf.index, index, text);
    if (auto* params16 = as<Params16>(leaf.node))
        return indexName(params16, leaf.index, index, text);
    return false;
}

// ---- Names and paths ----------------------------------------------------------------------

void ModelServiceAssistant_tollan::getParamName(const TMemLeaf& leaf, QByteArray& text, bool* valid) {
    // valid may be null. It tells whether the leaf has a node, not whether a name was found, and
    // for an empty leaf text is not touched.
    ModelPart* node = leaf.node ? partOf(leaf.node) : nullptr;
    if (!node) {
        if (valid)
            *valid = false;
        return;
    }
    if (valid)
        *valid = true;
    // A list holds one name per element, so the node's own name would be the same for every index.
    // When the element has no name, text stays as it was while valid is still true.
    if (as<Leaves8>(leaf.node) || as<Leaves16>(leaf.node)) {
        std::vector<std::string> names;
        // A list shorter than the index names nothing.
        if (node->getElementNames(names) == ModelSrv_tollan::ModelResult_Done && leaf.index < names.size())
            text = QByteArray::fromStdString(names[leaf.index]);
        return;
    }
    const char* own = node->getName();
    // A node without a name clears the text, so no earlier name is left standing.
    text = own ? QByteArray(own) : QByteArray();
}

void ModelServiceAssistant_tollan::getParamNodeName(void* node, QByteArray& text) {
    // A null node and a nameless one both give empty text, which getParamPath() relies on to leave
    // a level out.
    const char* own = node ? partOf(node)->getName() : nullptr;
    text = own ? QByteArray(own) : QByteArray();
}

void ModelServiceAssistant_tollan::getParamPath(void* node, QByteArray& text) {
    text.clear();
    if (!node)
        return;
    ModelPart* at = partOf(node);
    // The path names what contains the value. For a list that is the node itself, its elements
    // being named by getParamName(); for other nodes it starts at the parent, so the leaf's own
    // name is not part of it.
    if (!as<Leaves8>(node) && !as<Leaves16>(node))
        at = at->getParentNode();
    for (; at; at = at->getParentNode()) {
        QByteArray name;
        getParamNodeName(at, name);
        // Skipping unnamed levels keeps a separator from standing next to nothing.
        if (name.isEmpty())
            continue;
        // The walk goes upwards, so each name is put in front: meeting C, then B, then A gives C,
        // B - C and finally A - B - C.
        text = text.isEmpty() ? name : name + " - " + text;
    }
}

// ---- Strings ---------------------------------------------------------------------------------

bool ModelServiceAssistant_tollan::isString(const TMemLeaf& leaf) {
    return as<StringNode>(leaf.node) != nullptr;
}

// text keeps its content when the leaf is no string or the read fails, and the caller is not told
// which.
void ModelServiceAssistant_tollan::getString(const TMemLeaf& leaf, QByteArray& text) {
    if (auto* node = as<StringNode>(leaf.node))
        readText(node, text);
}

void ModelServiceAssistant_tollan::setString(const TMemLeaf& leaf, const QByteArray& text) {
    auto* node = as<StringNode>(leaf.node);
    if (!node)
        return;
    const UINT32 size = node->getMemorySize(ModelSrv_tollan::ModelPartIndex_All);
    // Besides having nothing to write to, a size of 0 would make size - 1 below wrap round to a
    // huge number.
    if (size == 0)
        return;
    // The whole memory is written, not just the new characters, so the zeros wipe what a longer
    // earlier text left behind.
    std::vector<char> buffer(size, 0);
    // One byte is held back for the closing zero: a node with 16 bytes of memory takes at most 15
    // characters, and the rest is cut off.
    const std::size_t chars = std::min<std::size_t>(static_cast<std::size_t>(text.size()), size - 1);
    std::memcpy(buffer.data(), text.constData(), chars);
    node->setToServer(buffer.data(), ModelSrv_tollan::ModelPartIndex_Void, node->getRoot(), false);
}

// ---- Updater classes ------------------------------------------------------------------------

void ModelServiceAssistantUpdaterLeafString::update(ModelSrv_tollan::ModelPart*, char* const&, UINT32) {}
// Of the two overloads only this one reports the change; the one above is deliberately empty. The
// text is not passed along, only the node and index 0, as a string is a single value. The pointer
// is converted from ModelPart*, so it equals the node held in a TMemLeaf.
void ModelServiceAssistantUpdaterLeafString::update(ModelSrv_tollan::ModelPart* node, const char*, UINT32) {
    updateLeaf(m_owner, static_cast<void*>(node), 0);
}
// Passes the node without an index, in the same void* form that update() uses.
void ModelServiceAssistantUpdaterLeafString::initialize(ModelSrv_tollan::ModelPart* node) {
    initializeLeaves(m_owner, static_cast<void*>(node));
}
