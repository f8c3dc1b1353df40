/*
 * Creates children on the serving side and repeats each creation and removal on the clients. The
 * server, or a vector without a root, settles id and block in addChild(UINT32*, UINT32*), and the
 * root announces them; a client asks through the root and builds its child from the answer, or
 * from an announcement, with addChild(UINT32, UINT32). Removal ends in removeChild(), and attach()
 * is where a child gets its memory. The deserialize() methods use the same paths to make the
 * children fit the data.
 */
#pragma once
// A node whose children are created and destroyed while the model runs, with the
// same children on the server and on every client. Each child's memory is a block
// of the root's memory pool; clients learn by event which children exist and
// which block each uses, so that on the same machine they attach the same block.
// Every connected client is subscribed to the vector automatically.
//
// The children's blocks are not part of the node's piece of the image: the
// vector takes no room in its parent's layout, so the layout does not depend on
// how many children exist when a side starts.
#include "services/events/Convertor.h"
#include "services/events/MemoryPool.h"
#include "services/events/UDebug.h"
#include "services/model/ModelRoot.h"
#include "services/model/ModelUpdater.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace ModelSrv_tollan {

template <class T> class ModelNodeVector : public ModelUpdateManager<ModelNode, T> {
public:
    using Manager = ModelUpdateManager<ModelNode, T>;
    using Updater = ModelUpdater<T>;

    explicit ModelNodeVector(ModelPart* parent = nullptr, char const* name = nullptr) : Manager(parent, name) {}
    ~ModelNodeVector() override {
        while (!owned_.empty()) removeChild(owned_.back()->getId());
    }

    UINT32 init(void* memory) override {
        // Goes past ModelNode::init(), which would place the children inside this memory; each
        // gets a pool block instead. Returning 0 lets the next sibling start at the same offset as
        // the vector.
        ModelPart::init(memory);
        for (auto& child : owned_) attach(child.get());
        return 0;
    }
    // The pool the blocks came from goes when the root stops: the children give
    // their memory up with it.
    void fin() override {
        ModelPart::fin();
        for (auto& child : owned_) child->fin();
    }
    // Subscription follows the connection alone, so these requests change nothing; the notify
    // methods below call the ModelPart versions by name to get past them.
    UINT32 addSubscriber(UINT32) override { return ModelResult_Done; }
    UINT32 removeSubscriber(UINT32) override { return ModelResult_Done; }

    // Takes an id, not a position: with children 0, 1, 2 and 1 removed, [2] still gives the same
    // child and [1] gives null.
    T* operator[](UINT32 id) {
        for (auto& child : owned_)
            if (child->getId() == id) return child.get();
        return nullptr;
    }
    UINT32 getMemoryId(UINT32 id) const {
        auto it = memoryIds_.find(id);
        return it == memoryIds_.end() ? EvtSrv_tollan::MemoryPool::IdVoid : it->second;
    }

    // Adds a child on every side; its id, or ModelPartId_Void when the server refused.
    UINT32 increaseChild() {
        ModelRoot* root = this->getRoot();
        UINT32 id = ModelPartId_Void, memoryId = EvtSrv_tollan::MemoryPool::IdVoid;
        if (!root || root->isServer()) {
            addChild(&id, &memoryId);
            if (root) root->increaseToClient(this, id, memoryId, SubscriberId_Void, SubscriberId_Void);
            return id;
        }
        // The answer comes back in id and memoryId; no child is built here before that, so a
        // refusal leaves the vector as it was.
        if (root->increaseToServer(this, id, memoryId) != ModelResult_Done || id >= ModelPartIndex_All)
            return ModelPartId_Void;
        addChild(id, memoryId);
        return id;
    }

    // Removes the child with that id on every side.
    UINT32 decreaseChild(UINT32 id) {
        ModelRoot* root = this->getRoot();
        if (!root) return ModelResult_NotFound;
        if (!(*this)[id]) return ModelResult_NotHandled;
        if (root->isServer()) {
            removeChild(id);
            return root->decreaseToClient(this, id);
        }
        // A client keeps its child for now; it goes when the server's decision comes back through
        // notifyDecreaseFromServer().
        return root->decreaseToServer(this, id);
    }

    // Serving side: a new child with a fresh id and a fresh block.
    void addChild(UINT32* id, UINT32* memoryId) {
        auto owned = std::make_unique<T>(this, nullptr);
        T* child = owned.get();
        owned_.push_back(std::move(owned));
        UINT32 childId = child->getId();
        // Set first because attach() leaves the entry alone when there is no pool, and the caller
        // is then given IdVoid.
        memoryIds_[childId] = EvtSrv_tollan::MemoryPool::IdVoid;
        attach(child);
        if (id) *id = childId;
        if (memoryId) *memoryId = memoryIds_[childId];
        this->forEachUpdater([&](Updater* u) { u->postIncrease(child, childId); });
        if (std::vector<UINT32> const* subscribers = this->getSubscriberIds()) {
            // Clients that connected earlier are unknown to this child, so their connection is
            // reported to it now. The list is copied because those calls may change it.
            std::vector<UINT32> copy = *subscribers;
            for (UINT32 subscriber : copy)
                if (subscriber != SubscriberId_Server) child->notifyConnectionFromClient(subscriber);
        }
    }

    // Client side and replays: a child with the given id on the block memoryId.
    void addChild(UINT32 id, UINT32 memoryId) {
        // A repeated announcement makes no second child; it only attaches the known one to the
        // named block.
        if (T* existing = (*this)[id]) {
            memoryIds_[id] = memoryId;
            attach(existing);
            return;
        }
        // Built without a parent, since joining through add() would give it a new id; id, parent
        // and list entry are set by hand instead.
        auto owned = std::make_unique<T>(nullptr, nullptr);
        T* child = owned.get();
        child->setId(id);
        child->setParentNode(this);
        this->appendChild(child);
        owned_.push_back(std::move(owned));
        // Keeps the counter above the ids taken over: with next 2, id 5 makes it 6; with next 4,
        // id 1 leaves it at 4.
        if (id != ModelPartId_Void) this->setNextChildId(std::max(this->getNextChildId(), id + 1));
        memoryIds_[id] = memoryId;
        attach(child);
        this->forEachUpdater([&](Updater* u) { u->postIncrease(child, id); });
    }

    // Destroys the child with that id here; false when there is none.
    bool removeChild(UINT32 id) {
        auto it = std::find_if(owned_.begin(), owned_.end(), [id](auto const& c) { return c->getId() == id; });
        if (it == owned_.end()) return false;
        T* child = it->get();
        // Updaters run while the child still has its memory and place. The iterator may be invalid
        // afterwards, hence the second search by pointer; if the child is gone by then, a nested
        // call has done the work.
        this->forEachUpdater([&](Updater* u) { u->preDecrease(child, id); });
        // The updaters may have changed the list.
        it = std::find_if(owned_.begin(), owned_.end(), [child](auto const& c) { return c.get() == child; });
        if (it == owned_.end()) return true;
        EvtSrv_tollan::MemoryPool* pool = this->getMemoryPool();
        // Read before fin(), which makes the child give up its memory. Only the server frees the
        // block, since it allocated it; a client merely attached to it.
        void* block = child->getMemory(ModelPartIndex_All);
        if (pool && block && this->isServer()) pool->freeMemory(block);
        child->fin();
        this->remove(child);
        memoryIds_.erase(id);
        // Moved out first so that the child's destructor runs on return, when neither list still
        // holds it.
        std::unique_ptr<T> doomed = std::move(*it);
        owned_.erase(it);
        return true;
    }

    UINT32 notifyIncreaseFromServer(UINT32 id, UINT32 memoryId) override {
        if (id >= ModelPartIndex_All) return badId(id);
        addChild(id, memoryId);
        return ModelResult_Done;
    }
    UINT32 notifyIncreaseFromClient(UINT32 subscriberId, UINT32& id, UINT32& memoryId) override {
        ModelRoot* root = this->getRoot();
        if (!root) return ModelResult_NotFound;
        addChild(&id, &memoryId);
        // The asking client gets id and memoryId back through the references, so its subscriber id
        // goes in the last place, not in the one used to address a newcomer.
        return root->increaseToClient(this, id, memoryId, SubscriberId_Void, subscriberId);
    }
    UINT32 notifyDecreaseFromServer(UINT32 id) override {
        return removeChild(id) ? ModelResult_Done : ModelResult_NotHandled;
    }
    UINT32 notifyDecreaseFromClient(UINT32 id) override {
        ModelRoot* root = this->getRoot();
        if (!root) return ModelResult_NotFound;
        if (!removeChild(id)) return ModelResult_NotHandled;
        return root->decreaseToClient(this, id);
    }

    void notifyConnectionFromClient(UINT32 subscriberId) override {
        if (ModelRoot* root = this->getRoot()) {
            // Collected first, so that a change to owned_ during the calls cannot upset the loop.
            // The newcomer is told of the children before they pass the connection on to their own
            // parts.
            std::vector<std::pair<UINT32, UINT32>> children;
            for (auto& child : owned_) children.emplace_back(child->getId(), getMemoryId(child->getId()));
            for (auto const& [id, memoryId] : children)
                root->increaseToClient(this, id, memoryId, subscriberId, SubscriberId_Void);
            ModelPart::addSubscriber(subscriberId);
        }
        ModelNode::notifyConnectionFromClient(subscriberId);
    }
    void notifyDisconnectionFromClient(UINT32 subscriberId) override {
        ModelNode::notifyDisconnectionFromClient(subscriberId);
        ModelPart::removeSubscriber(subscriberId);
    }

    using Manager::deserialize;
    using Manager::serialize;

    // After reading, the vector has exactly the children named in the data, with
    // the same ids.
    UINT32 deserialize(EvtSrv_tollan::MemoryHolder& holder, UINT32, ModelRoot* root, bool force) override {
        // Children not yet named by the data. With 0, 1, 2 here and 1, 4 in the data, 1 is read in
        // place, 4 is created, and 0 and 2 are dropped at the end. An early error return drops
        // nothing.
        std::vector<ModelPart*> remaining = this->getChildren();
        while (holder.tell() < holder.getSizeIncludeHeader()) {
            if (holder.getRestSize() < 4) break;
            UINT32 id = 0;
            EvtSrv_tollan::Convertor::decode(holder, id);
            if (id == ModelPartIndex_Void) break;
            if (id == ModelPartIndex_All) return badId(id);
            ModelPart* child = takeChild(remaining, id);
            if (!child) {
                if ((*this)[id]) return twice(id);
                child = createWithId(id);
                if (!child) return ModelResult_NotFound;
            }
            UINT32 r = child->deserialize(holder, ModelPartIndex_All, root, force);
            if (r != ModelResult_Done) return r;
        }
        dropUnnamed(remaining);
        return ModelResult_Done;
    }

    UINT32 deserialize(std::istringstream& stream, UINT32, ModelRoot* root, bool force) override {
        std::vector<ModelPart*> remaining = this->getChildren();
        for (;;) {
            int tag = 0;
            if (!(stream >> tag)) {
                UDEBUG_LOCATION();
                UDebug::dumpError("ModelNodeVector::deserialize :: the text ends without an end tag.\n");
                return ModelResult_NotFound;
            }
            if (tag == 0) break;
            ModelPart* child = nullptr;
            if (tag == 2) {
                UINT32 id = 0;
                if (!(stream >> id) || id >= ModelPartIndex_All) return badId(id);
                child = takeChild(remaining, id);
                if (!child) {
                    if ((*this)[id]) return twice(id);
                    child = createWithId(id);
                }
            } else if (tag == 1) {
                std::string name;
                stream >> name;
                auto it = std::find_if(remaining.begin(), remaining.end(),
                                       [&name](ModelPart* p) { return p->getName() && name == p->getName(); });
                if (it != remaining.end()) {
                    child = *it;
                    remaining.erase(it);
                } else {
                    UDebug::dumpDummy("ModelNodeVector::deserialize :: can't set name. / [%s]\n", name.c_str());
                    // Children of a vector are made without a name, so an unknown name leads to a
                    // new child under a fresh id.
                    UINT32 id = increaseChild();
                    child = id == ModelPartId_Void ? nullptr : (*this)[id];
                }
            } else {
                UDEBUG_LOCATION();
                UDebug::dumpError("ModelNodeVector::deserialize :: can't understand a part tag. / type [%d]\n", tag);
                return ModelResult_Unknown;
            }
            if (!child) return ModelResult_NotFound;
            UINT32 r = child->deserialize(stream, ModelPartIndex_All, root, force);
            if (r != ModelResult_Done) return r;
        }
        dropUnnamed(remaining);
        return ModelResult_Done;
    }

private:
    void attach(T* child) {
        UINT32 id = child->getId();
        EvtSrv_tollan::MemoryPool* pool = this->getMemoryPool();
        if (!pool) {
            child->init(nullptr);
            return;
        }
        UINT32 size = child->getMemorySize(ModelPartIndex_All);
        void* block = nullptr;
        // The server takes a new block and records its id for the clients; a client uses the
        // recorded id to reach the same block. A child of size 0, an unknown block id or a failed
        // allocation ends in init(nullptr).
        if (this->isServer()) {
            block = size ? pool->allocMemory(size) : nullptr;
            memoryIds_[id] = block ? pool->getId(block) : EvtSrv_tollan::MemoryPool::IdVoid;
        } else {
            UINT32 memoryId = getMemoryId(id);
            if (size && memoryId != EvtSrv_tollan::MemoryPool::IdVoid) block = pool->allocMemory(size, memoryId);
        }
        child->init(block);
    }

    static ModelPart* takeChild(std::vector<ModelPart*>& remaining, UINT32 id) {
        auto it = std::find_if(remaining.begin(), remaining.end(), [id](ModelPart* p) { return p->getId() == id; });
        if (it == remaining.end()) return nullptr;
        ModelPart* child = *it;
        remaining.erase(it);
        return child;
    }

    ModelPart* createWithId(UINT32 id) {
        // Borrows the counter to obtain a chosen id. On the serving side, with next 7 and id 3,
        // the child takes 3, the counter goes to 4 and is put back to 7; with id 9 it ends at 10
        // and stays there.
        UINT32 remembered = this->getNextChildId();
        this->setNextChildId(id);
        UINT32 made = increaseChild();
        if (remembered > this->getNextChildId()) this->setNextChildId(remembered);
        return made == ModelPartId_Void ? nullptr : (*this)[made];
    }

    void dropUnnamed(std::vector<ModelPart*> const& remaining) {
        for (ModelPart* child : remaining) {
            // decreaseChild() does nothing without a root, so a vector on its own removes
            // directly.
            if (this->getRoot())
                decreaseChild(child->getId());
            else
                removeChild(child->getId());
        }
    }

    // The two highest ids are the terminators; a child cannot bear them.
    static UINT32 badId(UINT32 id) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelNodeVector::deserialize :: bad child id. / id [%u]\n", id);
        return ModelResult_NotFound;
    }

    static UINT32 twice(UINT32 id) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelNodeVector::deserialize :: a child part named twice. / id [%d]\n", static_cast<int>(id));
        return ModelResult_NoChild;
    }

    // Owns the children; the base node's list has plain pointers to the same objects, so both must
    // change together.
    std::vector<std::unique_ptr<T>> owned_;
    // Child id to pool block id, IdVoid for a child without a block.
    std::map<UINT32, UINT32> memoryIds_;
};

} // namespace ModelSrv_tollan
