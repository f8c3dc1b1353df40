/*
 * Holds the value storage and notification logic shared by the nodes of a model tree. A part
 * points at memory given to it by init; incoming bytes, encoded data or text are first built in a
 * scratch copy, corrected, compared with the stored value, copied in, and then announced through
 * sendUpdate. The subscriber list decides who hears of it: the server's own update first, then the
 * clients through the ModelRoot. The ToServer calls and the image, save and load calls choose
 * between working on local memory and forwarding to the root. Sizes, formats and reactions come
 * from overrides; the defaults here describe a part with no bytes.
 */
#include "services/model/ModelPart.h"

#include "services/events/MemoryHolder.h"
#include "services/events/UDebug.h"
#include "services/model/ModelRoot.h"
#include "services/model/ModelScratch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace ModelSrv_tollan {

// The derived object does not exist yet when add receives this, so virtual calls made on the part
// from there reach the ModelPart defaults, for example a memory size of 0. The parent link is not
// set here; the destructor relies on parent_ to leave the parent again.
ModelPart::ModelPart(ModelPart* parent, char const* name) : name_(name) {
    if (parent) parent->add(this);
}

// Derived members are already gone at this point, so the parent's remove must treat the part as a
// plain ModelPart.
ModelPart::~ModelPart() {
    if (parent_) parent_->remove(this);
}

// Attaches the part to storage it does not allocate, and answers how many bytes of it the whole
// part covers. Null leaves the part without memory and answers 0.
UINT32 ModelPart::init(void* memory) {
    memory_ = memory;
    return memory ? getMemorySize(ModelPartIndex_All) : 0;
}

// Forgets the address without freeing anything; until the next init, operations that need
// getMemory's default answer take their no-memory exits.
void ModelPart::fin() { memory_ = nullptr; }

UINT32 ModelPart::getChildIds(std::vector<UINT32>&) { return ModelResult_NotHandled; }
UINT32 ModelPart::getChildNames(std::vector<std::string>&) { return ModelResult_NotHandled; }
void* ModelPart::getMemory(UINT32) { return memory_; }
// A size of 0 makes the deserialize functions stop before touching memory, so a part that holds a
// value must override this.
UINT32 ModelPart::getMemorySize(UINT32) { return 0; }
ModelPart* ModelPart::getChildPart(UINT32) { return nullptr; }

UINT32 ModelPart::getElementNames(std::vector<std::string>&) { return ModelResult_NotHandled; }
UINT32 ModelPart::add(ModelPart*) { return ModelResult_NotHandled; }
UINT32 ModelPart::remove(ModelPart*) { return ModelResult_NotHandled; }

// The list is created on the first subscription. A duplicate id is refused with NotHandled, which
// keeps each id listed once; the size checks in sendUpdate and sendEvent depend on that.
UINT32 ModelPart::addSubscriber(UINT32 id) {
    if (!subscribers_) subscribers_ = std::make_unique<std::vector<UINT32>>();
    if (std::find(subscribers_->begin(), subscribers_->end(), id) != subscribers_->end())
        return ModelResult_NotHandled;
    subscribers_->push_back(id);
    return ModelResult_Done;
}

UINT32 ModelPart::removeSubscriber(UINT32 id) {
    if (!subscribers_) return ModelResult_NotHandled;
    auto it = std::find(subscribers_->begin(), subscribers_->end(), id);
    if (it == subscribers_->end()) return ModelResult_NotHandled;
    // The list object stays when its last id goes, so a later sendUpdate to all answers Done,
    // whereas a part that never had a subscriber answers NotHandled.
    subscribers_->erase(it);
    return ModelResult_Done;
}

UINT32 ModelPart::getSubscriberSum() const {
    return subscribers_ ? static_cast<UINT32>(subscribers_->size()) : 0;
}

bool ModelPart::hasSubscriber(UINT32 id) const {
    return subscribers_ && std::find(subscribers_->begin(), subscribers_->end(), id) != subscribers_->end();
}

namespace {

// Most stores are one 8-, 16- or 32-bit value: fixed sizes compile to plain loads
// and stores instead of a library call.
bool modelPartSameBytes(void const* a, void const* b, UINT32 size) {
    switch (size) {
    case 1: return std::memcmp(a, b, 1) == 0;
    case 2: return std::memcmp(a, b, 2) == 0;
    case 4: return std::memcmp(a, b, 4) == 0;
    default: return std::memcmp(a, b, size) == 0;
    }
}

void modelPartMoveBytes(void* destination, void const* source, UINT32 size) {
    switch (size) {
    case 1: std::memmove(destination, source, 1); break;
    case 2: std::memmove(destination, source, 2); break;
    case 4: std::memmove(destination, source, 4); break;
    default: std::memmove(destination, source, size); break;
    }
}

} // namespace

// Compares raw bytes, so a part of size 0 always counts as equal.
bool ModelPart::isEqualMemory(void const* a, void const* b, UINT32 index) {
    return modelPartSameBytes(a, b, getMemorySize(index));
}

// An override may alter the bytes in place, such as clamping them, and answers false to have the
// store dropped.
bool ModelPart::correctMemory(void*, UINT32) { return true; }

// Source and destination may overlap. The answer is the number of bytes copied, which callers also
// use as a success test.
UINT32 ModelPart::copyMemory(void* destination, void const* source, UINT32 index) {
    UINT32 size = getMemorySize(index);
    if (size) modelPartMoveBytes(destination, source, size);
    return size;
}

UINT32 ModelPart::encode(EvtSrv_tollan::MemoryHolder&, void const*, UINT32) { return ModelResult_Done; }
UINT32 ModelPart::decode(EvtSrv_tollan::MemoryHolder&, void*, UINT32) { return ModelResult_Done; }
UINT32 ModelPart::toString(std::ostringstream&, void const*, UINT32) { return ModelResult_Done; }
UINT32 ModelPart::fromString(std::istringstream&, void*, UINT32) { return ModelResult_Done; }

// Reverses the whole span as if it were one value: 01 02 03 04 becomes 04 03 02 01. A part made of
// several elements needs its own override, or the order of its elements would be reversed too.
UINT32 ModelPart::invert(void* image, UINT32 index) {
    UINT32 size = getMemorySize(index);
    auto* bytes = static_cast<unsigned char*>(image);
    if (bytes) std::reverse(bytes, bytes + size);
    return size;
}

UINT32 ModelPart::serialize(void* destination, UINT32 index) {
    void* memory = getMemory(index);
    if (!memory || !destination) return 0;
    return copyMemory(destination, memory, index);
}

// The source carries no length, so it must hold at least getMemorySize(index) bytes. The answer is
// that size even when the value was refused or unchanged; 0 means there was nothing to store to or
// from.
UINT32 ModelPart::deserialize(void const* source, UINT32 index, ModelRoot* root, bool force) {
    UINT32 size = getMemorySize(index);
    void* memory = getMemory(index);
    if (size == 0 || !memory || !source) return 0;
    ModelScratch scratch(size, false);
    modelPartMoveBytes(scratch.data(), source, size);
    // Correction works on the scratch copy, so neither the caller's source nor the stored value
    // ever shows an uncorrected state. It runs with force as well.
    if (!correctMemory(scratch.data(), index)) return size;
    // Comparing after correction matters: if 200 is clamped to 127 and 127 is already stored,
    // nothing is written or announced unless force is set.
    if (!force && isEqualMemory(memory, scratch.data(), index)) return size;
    // The store must come before sendUpdate, which compares memory with the sent value to detect a
    // newer one stored by an updater.
    copyMemory(memory, scratch.data(), index);
    sendUpdate(scratch.data(), index, root, SubscriberId_Void);
    return size;
}

UINT32 ModelPart::serialize(EvtSrv_tollan::MemoryHolder& holder, UINT32 index) {
    void* memory = getMemory(index);
    if (!memory) return ModelResult_NotHandled;
    return encode(holder, memory, index);
}

// Decodes from the holder's current position; load rewinds it first. A decoding failure returns
// before the stored value is touched.
UINT32 ModelPart::deserialize(EvtSrv_tollan::MemoryHolder& holder, UINT32 index, ModelRoot* root, bool force) {
    UINT32 size = getMemorySize(index);
    void* memory = getMemory(index);
    if (size == 0 || !memory) return ModelResult_NotHandled;
    ModelScratch scratch(size);
    UINT32 r = decode(holder, scratch.data(), index);
    if (r != ModelResult_Done) return r;
    if (!correctMemory(scratch.data(), index)) return ModelResult_Done;
    if (!force && isEqualMemory(memory, scratch.data(), index)) return ModelResult_Done;
    copyMemory(memory, scratch.data(), index);
    sendUpdate(scratch.data(), index, root, SubscriberId_Void);
    return ModelResult_Done;
}

UINT32 ModelPart::serialize(std::ostringstream& stream, UINT32 index) {
    void* memory = getMemory(index);
    if (!memory) return ModelResult_NotHandled;
    return toString(stream, memory, index);
}

UINT32 ModelPart::deserialize(std::istringstream& stream, UINT32 index, ModelRoot* root, bool force) {
    UINT32 size = getMemorySize(index);
    void* memory = getMemory(index);
    if (size == 0 || !memory) return ModelResult_NotHandled;
    ModelScratch scratch(size);
    // Start from the stored value, so a reader that fills only part of it keeps the rest.
    std::memcpy(scratch.data(), memory, size);
    UINT32 r = fromString(stream, scratch.data(), index);
    if (r != ModelResult_Done) return r;
    if (!correctMemory(scratch.data(), index)) return ModelResult_Done;
    if (!force && isEqualMemory(memory, scratch.data(), index)) return ModelResult_Done;
    copyMemory(memory, scratch.data(), index);
    sendUpdate(scratch.data(), index, root, SubscriberId_Void);
    return ModelResult_Done;
}

namespace {

// hasSubscriber for the hot path, where a call into the library's exported symbol
// would not be inlined.
bool modelPartListed(std::vector<UINT32> const& ids, UINT32 id) {
    for (UINT32 listed : ids)
        if (listed == id) return true;
    return false;
}

} // namespace

// With SubscriberId_Void the server's own update runs first and the root then serves the clients.
// If the list holds just SubscriberId_Server, the root is not called at all. Overrides such as
// ModelParameters::sendUpdate wrap this call to add their own follow-up work.
UINT32 ModelPart::sendUpdate(void* value, UINT32 index, ModelRoot* root, UINT32 subscriberId) {
    if (!root || !subscribers_) return ModelResult_NotHandled;
    // Nobody to tell: what sending to every subscriber answers for no subscriber.
    if (subscriberId == SubscriberId_Void && subscribers_->empty()) return ModelResult_Done;
    bool local = modelPartListed(*subscribers_, SubscriberId_Server);
    if (subscriberId == SubscriberId_Void) {
        if (local) {
            update(value, index);
            // An updater that stored a newer value (a correction) has announced it to
            // everybody already; sending this one now would leave the remote
            // subscribers with a value the model no longer holds.
            void* memory = getMemory(index);
            // requestUpdateToServer passes the stored memory itself as value; the pointer test
            // skips a comparison that could not differ.
            if (memory && memory != value && !isEqualMemory(memory, value, index)) return ModelResult_Done;
            // The list may have changed inside the updaters.
            if (subscribers_ && subscribers_->size() == 1 && modelPartListed(*subscribers_, SubscriberId_Server))
                return ModelResult_Done;
        }
    } else if (subscriberId == SubscriberId_Server) {
        if (local) {
            update(value, index);
            return ModelResult_Done;
        }
    }
    return root->sendUpdateToClient(this, value, index, subscriberId);
}

UINT32 ModelPart::handleEvent(UINT32) { return ModelResult_NotHandled; }
UINT32 ModelPart::update(void*, UINT32) { return ModelResult_NotHandled; }
void ModelPart::notifyConnectionFromClient(UINT32) {}
void ModelPart::notifyDisconnectionFromClient(UINT32) {}
UINT32 ModelPart::notifyIncreaseFromServer(UINT32, UINT32) { return ModelResult_NotHandled; }
UINT32 ModelPart::notifyIncreaseFromClient(UINT32, UINT32&, UINT32&) { return ModelResult_NotHandled; }
UINT32 ModelPart::notifyDecreaseFromServer(UINT32) { return ModelResult_NotHandled; }
UINT32 ModelPart::notifyDecreaseFromClient(UINT32) { return ModelResult_NotHandled; }

EvtSrv_tollan::MemoryPool* ModelPart::getMemoryPool() {
    ModelRoot* root = getRoot();
    return root ? root->getMemoryPool() : nullptr;
}

bool ModelPart::isServer() {
    ModelRoot* root = getRoot();
    return root && root->isServer();
}

// A part without a root counts as local here, although isServer answers false for it. A load then
// still stores the value, but sendUpdate has no root and tells nobody.
bool ModelPart::worksLocally(ModelRoot* root) { return !root || root->isServer(); }

UINT32 ModelPart::setToServer(void const* value, UINT32 index, ModelRoot* root, bool force) {
    if (!root) return ModelResult_NotFound;
    if (root->isServer()) {
        if (getMemorySize(index) == 0 || !getMemory(index)) return ModelResult_NotFound;
        // The result is dropped, so a value that was corrected, refused or equal to the stored one
        // is also answered with Done.
        deserialize(value, index, root, force);
        return ModelResult_Done;
    }
    return root->setToServer(this, value, index, force);
}

UINT32 ModelPart::getFromServer(void* destination, UINT32 index, ModelRoot* root, bool force) {
    if (!root) return ModelResult_NotFound;
    if (root->isServer()) return serialize(destination, index) ? ModelResult_Done : ModelResult_NotFound;
    // Away from the server, the local copy answers unless force is set or the part has no memory
    // or size, which makes serialize return 0.
    if (!force && serialize(destination, index)) return ModelResult_Done;
    return root->getFromServer(this, destination, index);
}

UINT32 ModelPart::subscribeToServer(ModelRoot* root, bool withValue, void const* value, UINT32 index) {
    if (!root) return ModelResult_NotFound;
    // On the server this just lists the id: withValue, value and index are not used and no first
    // update is sent.
    if (root->isServer()) return addSubscriber(SubscriberId_Server);
    return root->subscribeToServer(this, withValue, value, index);
}

UINT32 ModelPart::unsubscribeToServer(ModelRoot* root) {
    if (!root) return ModelResult_NotFound;
    if (root->isServer()) return removeSubscriber(SubscriberId_Server);
    return root->unsubscribeToServer(this);
}

UINT32 ModelPart::requestUpdateToServer(ModelRoot* root, UINT32 index, bool toAll, void const* value) {
    if (!root) return ModelResult_NotFound;
    if (!root->isServer()) return root->requestUpdateToServer(this, index, toAll, value);
    void* memory = getMemory(index);
    if (!memory || getMemorySize(index) == 0) return ModelResult_NotFound;
    // A caller may pass the value it already holds; if that matches the stored bytes, no update
    // goes out.
    if (value && isEqualMemory(value, memory, index)) return ModelResult_Done;
    return sendUpdate(memory, index, root, toAll ? SubscriberId_Void : SubscriberId_Server);
}

UINT32 ModelPart::sendEvent(ModelRoot* root, UINT32 event) {
    if (!root || !subscribers_) return ModelResult_NotHandled;
    if (hasSubscriber(SubscriberId_Server)) {
        handleEvent(event);
        // Checked after handleEvent because the handler may have changed the list.
        if (subscribers_->size() == 1 && hasSubscriber(SubscriberId_Server)) return ModelResult_Done;
    }
    return root->sendEventToClient(this, event);
}

// The buffer may be null or a block from the malloc family. Locally it may be moved or, on
// failure, freed, so the caller must go on with the returned pointer alone and release it through
// destroyMemoryImage.
void* ModelPart::createMemoryImage(UINT32& size, void* buffer, UINT32 index) {
    ModelRoot* root = getRoot();
    if (!worksLocally(root)) {
        root->serializeFromServer(this, buffer, size, index);
        return buffer;
    }
    size = getMemorySize(index);
    // Never a zero-byte request: realloc may then free the block and answer null.
    void* image = std::realloc(buffer, size ? size : 1);
    if (!image) {
        std::free(buffer);
        size = 0;
        return nullptr;
    }
    // A reused buffer keeps its old bytes, and serialize writes nothing when the part has no
    // memory; clearing first gives zeros in that case.
    std::memset(image, 0, size);
    serialize(image, index);
    return image;
}

void ModelPart::destroyMemoryImage(void* image) { std::free(image); }

// Answers the number of bytes taken, or 0. For a part of 4 bytes, an image of 3 is refused, while
// one of 6 is accepted and its last 2 bytes are ignored.
UINT32 ModelPart::setMemoryImage(void const* image, UINT32 size, bool force, UINT32 index) {
    if (!image) return 0;
    ModelRoot* root = getRoot();
    if (!worksLocally(root)) return root->deserializeToServer(this, image, size, index, force);
    // An image shorter than the part would be read past its end.
    if (size < getMemorySize(index)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelPart::setMemoryImage:: image too short. / size [%u] need [%u]\n", size,
                          getMemorySize(index));
        return 0;
    }
    return deserialize(image, index, root, force);
}

// Changes the given image, not the stored value, so an image in the other byte order has to be
// inverted before setMemoryImage.
UINT32 ModelPart::invertMemoryImageEndian(void* image, UINT32 index) { return invert(image, index); }

UINT32 ModelPart::save(EvtSrv_tollan::MemoryHolder& holder, UINT32 index) {
    ModelRoot* root = getRoot();
    if (!worksLocally(root)) return root->serializeFromServer(this, holder, index);
    return serialize(holder, index);
}

UINT32 ModelPart::save(std::ostringstream& stream, UINT32 index) {
    ModelRoot* root = getRoot();
    if (!worksLocally(root)) return root->serializeFromServer(this, stream, index);
    return serialize(stream, index);
}

UINT32 ModelPart::load(EvtSrv_tollan::MemoryHolder& holder, bool force, UINT32 index) {
    ModelRoot* root = getRoot();
    if (!worksLocally(root)) return root->deserializeToServer(this, holder, index, force);
    // A holder that was just written by save can be loaded directly, because reading restarts at
    // its beginning. The text version below reads on from the stream's current position instead.
    holder.rewind();
    return deserialize(holder, index, root, force);
}

UINT32 ModelPart::load(std::istringstream& stream, bool force, UINT32 index) {
    ModelRoot* root = getRoot();
    if (!worksLocally(root)) return root->deserializeToServer(this, stream, index, force);
    return deserialize(stream, index, root, force);
}

} // namespace ModelSrv_tollan
