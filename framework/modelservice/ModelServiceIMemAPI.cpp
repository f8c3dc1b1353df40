/*
 * Serves parameter reads and writes addressed by block, parameter and channel. leafFromAddress
 * turns an address into a model leaf, which the assistant reads and writes, or into a null leaf,
 * for which the inside tables of this object are consulted. Leaves also lead back to addresses
 * through per-node slots, and both directions share a one-entry cache. An assistant has to be set
 * after initialize, which drops the earlier one; without it the leaf calls fail. Methods holding
 * m_apiMutex call others that take it again, so the lock has to allow nesting within one thread.
 */
#include "framework/modelservice/ModelServiceIMemAPI.h"
#include "framework/utilities/ThreadJoin.h"

#include "framework/memapi/MemAPITask.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/modelservice/ModelServiceAssistant.h"
#include "framework/memapi/ApiMutexScope.h"
#include "framework/modelservice/ModelServiceQObject.h"

#include <QLoggingCategory>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcModelService, "tollan.modelservice")

void storeResult(SINT32* result, SINT32 code) {
    // The pointer is optional: getParamInfo, for one, passes null.
    if (result)
        *result = code;
}

// How long terminate waits for the observer task.
constexpr unsigned long kTaskStopWaitMs = 10000;

} // namespace

ModelServiceIMemAPI_tollan::ModelServiceIMemAPI_tollan() = default;

ModelServiceIMemAPI_tollan::~ModelServiceIMemAPI_tollan() {
    // Done first, so that the companion no longer points to an object being destroyed.
    detachCompanion();
    // The task thread calls into this object: it stops before the tables go.
    m_task.reset();
}

// Looks up without inserting and gives null when the block or the parameter is missing. The
// pointer leads into the table itself, so it holds only until the table changes.
template <typename V>
const V* ModelServiceIMemAPI_tollan::find2(const Table2<V>& table, SINT16 block, SINT16 parameter) {
    const auto b = table.constFind(block);
    if (b == table.constEnd())
        return nullptr;
    const auto p = b->constFind(parameter);
    return p == b->constEnd() ? nullptr : &*p;
}

void ModelServiceIMemAPI_tollan::setAssistant(std::unique_ptr<ModelServiceAssistant_tollan> assistant) {
    m_assistant = std::move(assistant);
    // The serial moves on at each replacement, here as in initialize and terminate, so that a
    // serial noted earlier no longer matches.
    m_assistantSerial.fetch_add(1);
}

bool ModelServiceIMemAPI_tollan::isIndexUsed(short block, short parameter, short channel) const {
    // An address without an entry counts as not indexed: its numbers are then plain model values
    // and not positions in a value list.
    const bool* flag = m_indexUsed.find(block, parameter, channel);
    return flag && *flag;
}

// ---- Life cycle -------------------------------------------------------------------

HRESULT ModelServiceIMemAPI_tollan::initialize() {
    // A named object, so the hold also covers the base class's initialize in the return statement.
    const TaskStartHold hold(*this);
    m_updateRequestPending = false;
    m_updatesEnabled.store(true);
    m_committing = false;
    // Both halves of the cache are reset together, because a match on either half returns the
    // other one. Resetting only the address would let addressFromLeaf pair an old leaf with -1,
    // -1, -1.
    m_cachedAddress = IMemAPI::TSingleBaseAddress{-1, -1, -1};
    m_cachedLeaf = TMemLeaf{nullptr, 0xFFFFFFFFu};
    // Makes the values remembered in every TInsideMemo stale.
    ++m_insideGeneration;
    m_assistant.reset();
    m_assistantSerial.fetch_add(1);
    return StdIMemAPI::initialize();
}

void ModelServiceIMemAPI_tollan::detachCompanion() {
    if (auto* companion = qobject_cast<ModelServiceQObject_tollan*>(m_companion.data())) {
        // A companion that has meanwhile been given another owner keeps it.
        if (companion->owner() == this)
            companion->setOwner(nullptr);
    }
}

HRESULT ModelServiceIMemAPI_tollan::terminate() {
    // The order matters: the task thread calls into this object, so it is stopped before the
    // assistant is removed, and the base class is terminated last.
    if (m_task) {
        m_task->requestTermination();
        if (Tollan_Threads::join(m_task.get(), kTaskStopWaitMs)) {
            m_task.reset();
        } else {
            // Deleting a running thread object would crash: it is left behind.
            qCWarning(lcModelService) << "terminate: the observer task did not stop within" << kTaskStopWaitMs
                                      << "ms; it is abandoned";
            (void)m_task.release();
        }
        m_taskThread = nullptr;
    }
    if (m_assistant) {
        // The assistant owns the updaters the nodes are subscribed to, so they are taken off the
        // nodes while it still exists; otherwise nodes could call deleted updaters.
        for (void* node : std::as_const(m_updaterNodes))
            m_assistant->deleteUpdater(node);
        m_assistant.reset();
        m_assistantSerial.fetch_add(1);
    }
    // Marshalled alerts still queued for the companion find no owner.
    detachCompanion();
    return StdIMemAPI::terminate();
}

// ---- Addresses and leaves ------------------------------------------------------------

TMemLeaf ModelServiceIMemAPI_tollan::leafFromAddress(short block, short parameter, short channel) const {
    ApiMutexScope lock(m_apiMutex.get());
    // One remembered pair spares the table search when the same address is asked for repeatedly,
    // as happens when one call reads a value and then its limits.
    if (m_cachedAddress.block == block && m_cachedAddress.channel == channel &&
        m_cachedAddress.parameter == parameter)
        return m_cachedLeaf;
    // The structure's order is block, channel, parameter, unlike the argument order: block 2,
    // parameter 5, channel 1 is stored as {2, 1, 5}. A search that finds no leaf is remembered
    // too, as a null leaf.
    m_cachedAddress = IMemAPI::TSingleBaseAddress{block, channel, parameter};
    m_cachedLeaf = m_leaves.find(block, parameter, channel);
    return m_cachedLeaf;
}

IMemAPI::TSingleBaseAddress ModelServiceIMemAPI_tollan::addressFromLeaf(TMemLeaf leaf) const {
    ApiMutexScope lock(m_apiMutex.get());
    // The remembered pair wins over the slot: if two addresses lead to one leaf, the answer is the
    // address last used with leafFromAddress, as long as that pair is still cached.
    if (m_cachedLeaf == leaf)
        return m_cachedAddress;
    const TLeafSlot* slot = leafSlot(leaf.node, leaf.index);
    // An unknown leaf gives 0, 0, 0 and leaves the cache alone. That can also be a real address,
    // so callers who must tell the two apart use hasLeafAddress or findLeafAddress.
    if (!slot)
        return IMemAPI::TSingleBaseAddress{0, 0, 0};
    m_cachedLeaf = leaf;
    m_cachedAddress = slot->address;
    return m_cachedAddress;
}

bool ModelServiceIMemAPI_tollan::hasLeafAddress(TMemLeaf leaf) const {
    ApiMutexScope lock(m_apiMutex.get());
    return leafSlot(leaf.node, leaf.index) != nullptr;
}

bool ModelServiceIMemAPI_tollan::findLeafAddress(TMemLeaf leaf, IMemAPI::TSingleBaseAddress& address) const {
    ApiMutexScope lock(m_apiMutex.get());
    return findLeafAddressHeld(leaf, address);
}

// For callers that already hold m_apiMutex, which guards the cache and the memo changed here. On
// false the caller's address is left as it was.
bool ModelServiceIMemAPI_tollan::findLeafAddressHeld(TMemLeaf leaf, IMemAPI::TSingleBaseAddress& address) const {
    const TLeafSlot* slot = leafSlot(leaf.node, leaf.index);
    if (!slot)
        return false;
    // The same answer as addressFromLeaf, cache included.
    if (!(m_cachedLeaf == leaf)) {
        m_cachedLeaf = leaf;
        m_cachedAddress = slot->address;
    }
    address = m_cachedAddress;
    return true;
}

// Gives the slot of a registered leaf, or null. The two nodes asked for last are kept in
// m_slotsMemo, the latest first, and even a plain lookup may reorder them, so the address methods
// call it under the lock.
ModelServiceIMemAPI_tollan::TLeafSlot* ModelServiceIMemAPI_tollan::leafSlot(void* node, UINT32 index) const {
    if (node != m_slotsMemo[0].node) {
        // With two nodes asked for in turn, A, B, A, the third call only swaps the entries and
        // does not search m_nodeRefs.
        if (node == m_slotsMemo[1].node) {
            std::swap(m_slotsMemo[0], m_slotsMemo[1]);
        } else {
            m_slotsMemo[1] = m_slotsMemo[0];
            const TNodeRef* found = m_nodeRefs.find(node);
            // A node without slots is remembered by its pointer alone, so that repeated misses
            // skip the search as well. addLeafSlot replaces this entry once the node has slots.
            m_slotsMemo[0] = found ? *found : TNodeRef{node};
        }
    }
    const TNodeRef& ref = m_slotsMemo[0];
    TLeafSlot* slot = nullptr;
    // Low indices are read straight from the dense block and those from kDenseLeafIndices upwards
    // from the sparse table. An index between the block's present size and that limit has no slot
    // yet.
    if (index < ref.denseSize) {
        slot = &ref.dense[index];
    } else if (index >= kDenseLeafIndices && ref.table) {
        const auto found = ref.table->sparse.find(index);
        slot = found == ref.table->sparse.end() ? nullptr : &*found;
    }
    // The dense block also contains slots that were only created by its growth; they have to read
    // as missing.
    return slot && slot->registered ? slot : nullptr;
}

// Creates or finds the slot and marks it registered. The reference returned must not be kept
// across further registrations for the node, as growth can move the slots.
ModelServiceIMemAPI_tollan::TLeafSlot& ModelServiceIMemAPI_tollan::addLeafSlot(void* node, UINT32 index) {
    // Registration goes node by node: the node just looked up is the memo's
    // first, with its table unless it has no slots yet.
    TNodeSlots& table =
        m_slotsMemo[0].node == node && m_slotsMemo[0].table ? *m_slotsMemo[0].table : m_leafSlots[node];
    // Noted before any growth, to tell afterwards whether the pointer and size copied into the
    // node's entry are still right.
    const TLeafSlot* const denseBefore = table.dense.data();
    const std::size_t sizeBefore = table.dense.size();
    TLeafSlot* slot = nullptr;
    // A node with 4 slots that gets index 4 grows to 8, and one that gets index 20 grows to 21,
    // because doubling alone would not reach it. kDenseLeafIndices caps the doubling.
    if (index < kDenseLeafIndices) {
        // Grown by doubling: the slots past the index stay unregistered, and
        // the node's entry is rewritten only when they move.
        if (index >= table.dense.size())
            table.dense.resize(std::clamp<std::size_t>(table.dense.size() * 2, std::size_t(index) + 1,
                                                       std::max<std::size_t>(kDenseLeafIndices, index + 1)));
        slot = &table.dense[index];
    } else {
        slot = &table.sparse[index];
    }
    // The node's entry and any memo of it follow where its slots are now (a
    // node may be remembered as one without slots).
    if (table.dense.data() != denseBefore || table.dense.size() != sizeBefore ||
        m_slotsMemo[0].table != &table) {
        const TNodeRef ref{node, table.dense.data(), table.dense.size(), &table};
        storeNodeRef(ref);
        for (TNodeRef& memo : m_slotsMemo)
            if (memo.node == node) memo = ref;
    }
    // Only the first registration of a leaf takes over an earlier record; repeating it leaves the
    // serial in the slot untouched.
    if (!slot->registered) {
        slot->registered = true;
        // A record made before the registration stays the leaf's latest.
        const auto pendingNode = m_pendingLeaves.find(node);
        if (pendingNode != m_pendingLeaves.end()) {
            const auto pending = pendingNode->find(index);
            if (pending != pendingNode->end()) {
                slot->pendingSerial = *pending;
                // Moved rather than copied: from here on pendingSerialOf finds the slot and would
                // not look at the old record again.
                pendingNode->erase(pending);
            }
        }
    }
    return *slot;
}

// Gives write access to a leaf's serial wherever it is kept: in the slot once the leaf is
// registered, before that in m_pendingLeaves, where asking creates the entry. addLeafSlot later
// moves it, so the reference is for immediate use.
UINT32& ModelServiceIMemAPI_tollan::pendingSerialOf(void* node, UINT32 index) {
    if (TLeafSlot* slot = leafSlot(node, index))
        return slot->pendingSerial;
    return m_pendingLeaves[node][index];
}

void ModelServiceIMemAPI_tollan::setInsideValueRemembered(short block, short parameter, short channel, int value,
                                                          TInsideMemo& memo) {
    ApiMutexScope lock(m_apiMutex.get());
    // The memo holds neither address nor value, so the caller has to keep a separate one for each
    // combination of the two; sharing it would skip a write that is still needed.
    if (memo.generation == m_insideGeneration)
        return;
    // Only a write that changed nothing is remembered. Writing 3 over 2 moves the generation from
    // 7 to 8, so the memo is not set; the second call finds 3 in place and remembers 8; the third
    // returns at once.
    const UINT64 before = m_insideGeneration.load();
    MAPI_setIndParam(block, parameter, channel, value, 0xFFFFFFFFu, IMemAPI::EPostAction_Default);
    // A leaf's value changes without a new generation: only inside addresses are remembered.
    if (m_insideGeneration == before && leafFromAddress(block, parameter, channel).isNull())
        memo.generation = before;
}

SINT32 ModelServiceIMemAPI_tollan::insideValueRemembered(short block, short parameter, short channel,
                                                         TInsideMemo& memo) const {
    ApiMutexScope lock(m_apiMutex.get());
    // One generation covers all inside values, so a change to any of them causes a fresh read
    // here. The memo has to belong to this one address.
    if (memo.generation == m_insideGeneration)
        return memo.value;
    SINT32 result = 0;
    const SINT32 value = MAPI_getIndParam(block, parameter, channel, false, &result);
    // An address that is neither a leaf nor an inside value is remembered as well, with 0. Leaves
    // are read afresh on each call.
    if (leafFromAddress(block, parameter, channel).isNull()) {
        memo.generation = m_insideGeneration.load();
        memo.value = value;
    }
    return value;
}

// ---- Values ------------------------------------------------------------------------------

HRESULT ModelServiceIMemAPI_tollan::MAPI_setIndParam(short block, short parameter, short channel, int value,
                                                     unsigned int, IMemAPI::EPostAction) {
    // Held across every notification the write causes.
    ApiMutexScope lock(m_apiMutex.get());
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    // Without a leaf the address can only be an inside value, and an entry in m_insideCurrent is
    // what makes it one.
    if (leaf.isNull()) {
        const SINT32* current = m_insideCurrent.find(block, parameter, channel);
        if (!current) {
            qCDebug(lcModelService) << "MAPI_setIndParam: address" << block << parameter << channel
                                    << "is neither a leaf nor an inside value";
            return E_FAIL;
        }
        if (value == *current)
            return S_OK;
        const SINT32* minimum = m_insideMinimum.find(block, parameter, channel);
        const SINT32* maximum = m_insideMaximum.find(block, parameter, channel);
        // A value lacking one of its limits stays as it is, and the caller still gets success.
        if (!minimum || !maximum)
            return S_OK;
        // The minimum first: with minimum above maximum the maximum wins.
        SINT32 clipped = std::max<SINT32>(value, *minimum);
        // With limits 0 and 100, 130 becomes 100. With minimum 10 and maximum 5, a 7 is first
        // raised to 10 and then lowered to 5.
        clipped = std::min<SINT32>(clipped, *maximum);
        // Compared again after clipping: if 100 is both current value and maximum, a request for
        // 130 changes nothing and notifies no one.
        if (clipped == *current)
            return S_OK;
        m_insideCurrent(block, parameter, channel) = clipped;
        // Value and generation both change before the notification, so that whoever reads back
        // during updateInside gets the new value and not a remembered one.
        ++m_insideGeneration;
        updateInside(block, parameter, channel);
        return S_OK;
    }
    if (!m_assistant) {
        qCWarning(lcModelService) << "MAPI_setIndParam: no assistant for leaf address" << block << parameter
                                  << channel;
        return E_FAIL;
    }
    // The cast keeps the bits: -1 travels as 0xFFFFFFFF, which is the assistant's kNoValue.
    auto stored = static_cast<UINT32>(value);
    // For an indexed address the caller passes a list position. If the list is 10, 20, 40, a write
    // of 2 stores 40, and MAPI_getIndParam turns 40 back into 2.
    if (isIndexUsed(block, parameter, channel))
        stored = m_assistant->getValueFromIndex(leaf, stored);
    const bool* force = m_forceUpdate.find(block, parameter, channel);
    // setCurrent reports nothing back, so S_OK means that the value was handed over, not that the
    // model kept it unchanged. An address without a flag is not forced.
    m_assistant->setCurrent(leaf, stored, force && *force);
    return S_OK;
}

int ModelServiceIMemAPI_tollan::MAPI_getIndParam(short block, short parameter, short channel, bool useDefault,
                                                 SINT32* result) const {
    ApiMutexScope lock(m_apiMutex.get());
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    if (leaf.isNull()) {
        const SINT32* stored = (useDefault ? m_insideDefault : m_insideCurrent).find(block, parameter, channel);
        // A missing entry also returns 0, so only the result code tells it from a stored 0.
        storeResult(result, stored ? S_OK : E_FAIL);
        return stored ? *stored : 0;
    }
    if (!m_assistant) {
        storeResult(result, E_FAIL);
        return 0;
    }
    storeResult(result, S_OK);
    UINT32 value = useDefault ? m_assistant->getDefault(leaf) : m_assistant->getCurrent(leaf);
    // The reverse of the conversion in MAPI_setIndParam, applied to defaults as well as to current
    // values.
    if (isIndexUsed(block, parameter, channel))
        value = m_assistant->getIndexFromValue(leaf, value);
    return static_cast<int>(value);
}

int ModelServiceIMemAPI_tollan::MAPI_getIndParamDefault(short block, short parameter, short channel, bool,
                                                        SINT32* result) const {
    ApiMutexScope lock(m_apiMutex.get());
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    // Two cases share this branch: an inside value is answered from its table, while a leaf
    // without an assistant gets a null entry and so 0 with E_FAIL. The minimum and maximum below
    // are handled the same way.
    if (leaf.isNull() || !m_assistant) {
        const SINT32* stored = leaf.isNull() ? m_insideDefault.find(block, parameter, channel) : nullptr;
        storeResult(result, stored ? S_OK : E_FAIL);
        return stored ? *stored : 0;
    }
    storeResult(result, S_OK);
    const UINT32 value = m_assistant->getDefault(leaf);
    if (isIndexUsed(block, parameter, channel))
        return static_cast<int>(m_assistant->getIndexFromValue(leaf, value));
    return static_cast<int>(value);
}

int ModelServiceIMemAPI_tollan::MAPI_getIndParamMin(short block, short parameter, short channel,
                                                    SINT32* result) const {
    ApiMutexScope lock(m_apiMutex.get());
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    if (leaf.isNull() || !m_assistant) {
        const SINT32* stored = leaf.isNull() ? m_insideMinimum.find(block, parameter, channel) : nullptr;
        storeResult(result, stored ? S_OK : E_FAIL);
        return stored ? *stored : 0;
    }
    storeResult(result, S_OK);
    // Positions start at 0, whatever the smallest model value in the list is.
    if (isIndexUsed(block, parameter, channel))
        return 0;
    return static_cast<int>(m_assistant->getMinimum(leaf));
}

int ModelServiceIMemAPI_tollan::MAPI_getIndParamMax(short block, short parameter, short channel,
                                                    SINT32* result) const {
    ApiMutexScope lock(m_apiMutex.get());
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    if (leaf.isNull() || !m_assistant) {
        const SINT32* stored = leaf.isNull() ? m_insideMaximum.find(block, parameter, channel) : nullptr;
        storeResult(result, stored ? S_OK : E_FAIL);
        return stored ? *stored : 0;
    }
    storeResult(result, S_OK);
    // The last position: a list of three values gives 2. An empty list gives 0 - 1, which wraps to
    // 0xFFFFFFFF and reaches the caller as -1, below the minimum of 0.
    if (isIndexUsed(block, parameter, channel))
        return static_cast<int>(m_assistant->getIndexCount(leaf) - 1u);
    return static_cast<int>(m_assistant->getMaximum(leaf));
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_getIndParamDirectMemAPI(int& value, short block, short parameter,
                                                                 short channel) const {
    ApiMutexScope lock(m_apiMutex.get());
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    if (leaf.isNull()) {
        const SINT32* stored = m_insideCurrent.find(block, parameter, channel);
        if (!stored)
            return E_FAIL;
        value = *stored;
        return S_OK;
    }
    if (!m_assistant)
        return E_FAIL;
    // Unlike MAPI_getIndParam this skips the index conversion: for the list 10, 20, 40 with the
    // last entry chosen it gives 40, not 2. On failure the caller's value is not written.
    value = static_cast<int>(m_assistant->getCurrent(leaf));
    return S_OK;
}

// ---- Counts ------------------------------------------------------------------------------

int ModelServiceIMemAPI_tollan::MAPI_getNumElements(SINT32* result) const {
    ApiMutexScope lock(m_apiMutex.get());
    storeResult(result, S_OK);
    // Counted from the leaf table alone, so a block that has only inside values is not included,
    // although MAPI_getNumChannels does answer for it.
    return static_cast<int>(m_leaves.blockCount());
}

int ModelServiceIMemAPI_tollan::MAPI_getNumParams(short block, SINT32* result) const {
    ApiMutexScope lock(m_apiMutex.get());
    const int count = m_leaves.parameterCount(block);
    // A negative count marks a block the leaf table does not know; it becomes E_FAIL and is
    // returned as 0.
    storeResult(result, count < 0 ? E_FAIL : S_OK);
    return std::max(count, 0);
}

// A block may have leaves on some channels and inside values on others, so the larger number
// counts. MAPI_getNumChannels adds one: with leaves on 0 and 1 and an inside value on 3 it answers
// 4, gaps included.
int ModelServiceIMemAPI_tollan::highestChannel(short block) const {
    return std::max(m_leaves.highestChannel(block), m_insideCurrent.highestChannel(block));
}

int ModelServiceIMemAPI_tollan::MAPI_getNumChannels(short block, SINT32* result) const {
    ApiMutexScope lock(m_apiMutex.get());
    // An unknown block returns before the cache is touched, so it can still get its count once
    // something has been registered for it.
    if (!m_leaves.containsBlock(block) && !m_insideCurrent.containsBlock(block)) {
        storeResult(result, E_FAIL);
        return 0;
    }
    storeResult(result, S_OK);
    const auto cached = m_channelCounts.constFind(block);
    if (cached != m_channelCounts.constEnd())
        return *cached;
    // Computed once, from the registrations made so far.
    const auto count = static_cast<SINT16>(highestChannel(block) + 1);
    m_channelCounts.insert(block, count);
    return count;
}

// ---- Strings, names and texts ------------------------------------------------------------

bool ModelServiceIMemAPI_tollan::MAPI_isStringParam(short block, short parameter, short channel) const {
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    // Inside values are stored as numbers, so an address without a leaf is no string.
    if (leaf.isNull() || !m_assistant)
        return false;
    return m_assistant->isString(leaf);
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_getStringParam(short block, short parameter, short channel,
                                                        QString& text) const {
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    if (leaf.isNull() || !m_assistant)
        return E_FAIL;
    QByteArray raw;
    m_assistant->getString(leaf, raw);
    // The model's texts are taken as Latin-1, one byte for each character.
    text = QString::fromLatin1(raw);
    return S_OK;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_setStringParam(short block, short parameter, short channel,
                                                        const QString& text) {
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    if (leaf.isNull() || !m_assistant)
        return E_FAIL;
    // Characters outside Latin-1 do not survive this conversion. As each remaining character is
    // one byte, cutting the text to the node's size cannot split one.
    m_assistant->setString(leaf, text.toLatin1());
    return S_OK;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_getParamName(short block, short parameter, short channel,
                                                      QString& name, bool* valid) const {
    ApiMutexScope lock(m_apiMutex.get());
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    // Display names are kept by block and parameter, so all channels share one. It takes
    // precedence over the name from the model.
    const char* const* display = find2(m_displayNames, block, parameter);
    if (leaf.isNull()) {
        if (!m_insideCurrent.find(block, parameter, channel)) {
            if (valid)
                *valid = false;
            return E_FAIL;
        }
        // An inside value without a display name still succeeds and is reported valid; the
        // caller's name is then left as it was.
        if (display && *display)
            name = QString::fromLatin1(*display);
        if (valid)
            *valid = true;
        return S_OK;
    }
    QByteArray raw;
    bool found = false;
    if (m_assistant)
        m_assistant->getParamName(leaf, raw, &found);
    // Reports whether the model had a name, even when the display name is what the caller
    // receives.
    if (valid)
        *valid = found;
    name = display && *display ? QString::fromLatin1(*display) : QString::fromLatin1(raw);
    return S_OK;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_getParamPath(short block, short parameter, short channel,
                                                      QString& path) const {
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    if (leaf.isNull() || !m_assistant)
        return E_FAIL;
    QByteArray raw;
    // Only the node is passed, not the index, so all leaves of a block node share one path.
    m_assistant->getParamPath(leaf.node, raw);
    path = QString::fromLatin1(raw);
    return S_OK;
}

HRESULT ModelServiceIMemAPI_tollan::rawName(const TMemLeaf& leaf, bool indexUsed, int value,
                                            QByteArray& text) const {
    // With indexUsed the value is a list position, otherwise a model value. If the assistant is
    // absent or knows no name, the number itself becomes the text, 7 giving "7", which is why this
    // cannot fail.
    bool named = false;
    if (m_assistant) {
        named = indexUsed ? m_assistant->getNameFromIndex(leaf, static_cast<UINT32>(value), text)
                          : m_assistant->getNameFromValue(leaf, static_cast<UINT32>(value), text);
    }
    if (!named)
        text = QByteArray::number(value);
    return S_OK;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_getRawStringForValue(short block, short parameter, short channel,
                                                              int value, QByteArray* text) const {
    ApiMutexScope lock(m_apiMutex.get());
    if (!text)
        return E_FAIL;
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    // Inside values get no raw text; their texts come only from MAPI_getDisplayStringForValue.
    if (leaf.isNull())
        return E_FAIL;
    return rawName(leaf, isIndexUsed(block, parameter, channel), value, *text);
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_getDisplayStringForValue(short channel, int, QString* text, QPixmap*,
                                                                  int value, int, short block,
                                                                  short parameter) const {
    ApiMutexScope lock(m_apiMutex.get());
    if (!text)
        return E_FAIL;
    const TMemLeaf leaf = leafFromAddress(block, parameter, channel);
    if (leaf.isNull()) {
        const TInsideValNameFunc* function = find2(m_insideTextFunctions, block, parameter);
        // An inside value needs both an entry in m_insideCurrent and a text function for its block
        // and parameter. The text is made for the value passed in, which need not be the current
        // one.
        if (!m_insideCurrent.find(block, parameter, channel) || !function || !*function)
            return E_FAIL;
        *text = QString::fromLatin1((*function)(value));
        return S_OK;
    }
    QByteArray raw;
    // The result code can be ignored, because rawName falls back to the number and returns S_OK.
    rawName(leaf, isIndexUsed(block, parameter, channel), value, raw);
    *text = QString::fromLatin1(raw);
    return S_OK;
}

// ---- Copy and paste records ------------------------------------------------------------------

namespace {

// The variant's type decides how a record is copied. Types that are neither integer nor string are
// passed over by getParamInfo and setParamInfo alike.
bool isIntegerVariant(const QVariant& variant) {
    const int type = variant.metaType().id();
    return type == QMetaType::Int || type == QMetaType::UInt;
}

bool isStringVariant(const QVariant& variant) {
    return variant.metaType().id() == QMetaType::QString;
}

} // namespace

void ModelServiceIMemAPI_tollan::getParamInfo(TParamInfo& info) const {
    if (isIntegerVariant(info.variant)) {
        info.value = MAPI_getIndParam(info.block, info.parameter, info.channel, false, nullptr);
        // A record that came with an unsigned variant leaves with a signed one; isIntegerVariant
        // accepts both, so it can still be pasted.
        info.variant = QVariant(static_cast<int>(info.value));
    } else if (isStringVariant(info.variant)) {
        QString text;
        // If the read fails, text stays empty and the record receives an empty string.
        MAPI_getStringParam(info.block, info.parameter, info.channel, text);
        info.variant = text;
    }
}

void ModelServiceIMemAPI_tollan::setParamInfo(const TParamInfo& info) {
    if (isIntegerVariant(info.variant)) {
        // The number is taken from info.value and not from the variant, so changing only the
        // variant of an integer record has no effect. Clipping and index conversion apply as for
        // any other write.
        MAPI_setIndParam(info.block, info.parameter, info.channel, info.value, MAPI_dirtyAllFlags(nullptr),
                         IMemAPI::EPostAction_Default);
    } else if (isStringVariant(info.variant)) {
        MAPI_setStringParam(info.block, info.parameter, info.channel, info.variant.toString());
    }
}

// ---- Information display ------------------------------------------------------------------------

HRESULT ModelServiceIMemAPI_tollan::MAPI_showInformation(TMemProxy_tollan* proxy) {
    auto* companion = qobject_cast<ModelServiceQObject_tollan*>(MAPI_qself());
    // qobject_cast gives null both for a missing companion and for one of another class; in either
    // case there is nothing to emit the signal.
    if (!companion)
        return E_FAIL;
    emit companion->showInformation(proxy);
    return S_OK;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_hideInformation(TMemProxy_tollan* proxy) {
    auto* companion = qobject_cast<ModelServiceQObject_tollan*>(MAPI_qself());
    if (!companion)
        return E_FAIL;
    emit companion->hideInformation(proxy);
    return S_OK;
}

// ---- Fixed answers -------------------------------------------------------------------------------

HRESULT ModelServiceIMemAPI_tollan::MAPI_fullsnap(void*, bool, unsigned int, IMPClientProgressHandler*,
                                                  SINT32*) {
    return E_FAIL;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_pairCopy(short, int, int, bool) {
    return E_FAIL;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_pairBreak(short, int, int) {
    return E_FAIL;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_getLibData(bool, int, short, short, unsigned char*, int, int*) const {
    // Reports success without writing to the buffer or the length, so the caller finds them as it
    // passed them.
    return S_OK;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_setLibData(int, short, short, const unsigned char*, int, bool) {
    return S_OK;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_getLibInfo(int, short, QObject**, IMemAPI::TLibData*, bool,
                                                    unsigned char) const {
    return E_FAIL;
}

unsigned int ModelServiceIMemAPI_tollan::MAPI_dirtyAllFlags(SINT32* result) const {
    storeResult(result, S_OK);
    // All 32 bits set. setParamInfo passes this on with its writes, where MAPI_setIndParam ignores
    // it.
    return 0xFFFFFFFFu;
}

unsigned int ModelServiceIMemAPI_tollan::MAPI_lcdFlags(SINT32* result) const {
    storeResult(result, E_FAIL);
    return 0;
}

unsigned int ModelServiceIMemAPI_tollan::MAPI_smFlags(SINT32* result) const {
    storeResult(result, S_OK);
    return 1;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_setIncomingMidiMsgParamChangeHandle(TResponseHandler*) const {
    // The handler is accepted but not kept, so no call to it results from this.
    return S_OK;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_writeMIDI(const void*, int) const {
    return E_FAIL;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_readMIDI(const void*, int, bool, bool) {
    return E_FAIL;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_getElementDirty(short, unsigned int) {
    // No element is ever dirty here.
    return 1;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_getIndParamDirty(short, short, short, unsigned int, bool) {
    // Never dirty (0 would mean dirty); never asked, since no element is dirty.
    return E_NOTIMPL;
}

int ModelServiceIMemAPI_tollan::MAPI_getIndFloatParam(int, float, int) {
    return 0;
}

int ModelServiceIMemAPI_tollan::MAPI_frequency(SINT32* result) const {
    storeResult(result, S_OK);
    return 48000;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_faderConvertLinearToNonLinear(int&, short, short, int) {
    // The value passed by reference is not converted; the caller has to go by the code, here and
    // in the reverse conversion.
    return E_NOTIMPL;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_faderConvertNonLinearToLinear(int&, short, short, int) {
    return E_NOTIMPL;
}

void* ModelServiceIMemAPI_tollan::MAPI_xtndInterface(SINT32* result) {
    storeResult(result, E_FAIL);
    return nullptr;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_translateSymbolicNames(IMemAPI::TSymbolQuery*) const {
    return E_NOTIMPL;
}

int ModelServiceIMemAPI_tollan::MAPI_maxAllChannels(SINT32* result) const {
    storeResult(result, S_OK);
    return 0;
}

HRESULT ModelServiceIMemAPI_tollan::MAPI_postParamChangeMIDImsg(short, short, short, int) const {
    return S_OK;
}

int ModelServiceIMemAPI_tollan::MAPI_identicalElements(short, short, short, SINT32* result) const {
    storeResult(result, S_OK);
    return 0;
}
