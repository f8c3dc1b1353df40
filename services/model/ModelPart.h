#pragma once
// Base of every element of a model tree: names a piece of the root's memory image,
// knows how to copy, compare, correct, encode, decode, print and parse it, keeps
// the ids of the subscribers that want to hear of changes, and offers the client
// operations through which all other code reads and writes the model. Each client
// operation works on the memory directly when the root serves it, and otherwise
// travels to the serving root as a model event.
#include "services/model/ModelDefs.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace EvtSrv_tollan {
class MemoryHolder;
class MemoryPool;
} // namespace EvtSrv_tollan

namespace ModelSrv_tollan {

class ModelRoot;

class ModelPart {
public:
    explicit ModelPart(ModelPart* parent = nullptr, char const* name = nullptr);
    ModelPart(ModelPart const&) = delete;
    ModelPart& operator=(ModelPart const&) = delete;
    virtual ~ModelPart();

    virtual UINT32 getClass() const { return ModelClass_Part; }
    // Hands the part its piece of the image; the piece's size, 0 for null memory.
    virtual UINT32 init(void* memory);
    virtual void fin();
    virtual UINT32 getId() const { return id_; }
    virtual UINT32 getChildIds(std::vector<UINT32>& ids);
    virtual UINT32 getChildNames(std::vector<std::string>& names);
    virtual void* getMemory(UINT32 index);
    virtual UINT32 getMemorySize(UINT32 index);
    virtual ModelPart* getChildPart(UINT32 id);
    // Not virtual: the root is looked for per changed value, walking these.
    ModelPart* getParentNode() const { return parent_; }
    // The model root at the top of the part's tree, or null when the top is not a
    // root. Inline and without a virtual call: several updaters ask it per value.
    ModelRoot* getRoot() {
        ModelPart* top = this;
        while (ModelPart* up = top->parent_) top = up;
        return top->rootSelf_;
    }
    virtual UINT32 getUpdaterSum() const { return 0; }
    virtual UINT32 getElementSum() const { return 0; }
    virtual UINT32 getElementNames(std::vector<std::string>& names);
    virtual UINT32 add(ModelPart* child);
    virtual UINT32 remove(ModelPart* child);
    virtual UINT32 addSubscriber(UINT32 id);
    virtual UINT32 removeSubscriber(UINT32 id);

    // Operations on one value of this part (the whole part or one element).
    virtual bool isEqualMemory(void const* a, void const* b, UINT32 index);
    // False refuses the value; leaves may clamp it in place instead.
    virtual bool correctMemory(void* value, UINT32 index);
    virtual UINT32 copyMemory(void* destination, void const* source, UINT32 index);
    virtual UINT32 encode(EvtSrv_tollan::MemoryHolder& holder, void const* value, UINT32 index);
    // Bounded by the holder's remaining bytes: data cut short gives 22 and leaves the
    // holder's cursor anywhere at or before its used end.
    virtual UINT32 decode(EvtSrv_tollan::MemoryHolder& holder, void* value, UINT32 index);
    virtual UINT32 toString(std::ostringstream& stream, void const* value, UINT32 index);
    // Text that does not parse gives 22.
    virtual UINT32 fromString(std::istringstream& stream, void* value, UINT32 index);
    virtual UINT32 invert(void* image, UINT32 index);

    // Flat, holder and text forms, out and in. The in forms are the store path:
    // decode, correct, compare unless forced, copy, notify.
    virtual UINT32 serialize(void* destination, UINT32 index);
    virtual UINT32 deserialize(void const* source, UINT32 index, ModelRoot* root, bool force);
    virtual UINT32 serialize(EvtSrv_tollan::MemoryHolder& holder, UINT32 index);
    virtual UINT32 deserialize(EvtSrv_tollan::MemoryHolder& holder, UINT32 index, ModelRoot* root, bool force);
    virtual UINT32 serialize(std::ostringstream& stream, UINT32 index);
    virtual UINT32 deserialize(std::istringstream& stream, UINT32 index, ModelRoot* root, bool force);

    virtual UINT32 sendUpdate(void* value, UINT32 index, ModelRoot* root, UINT32 subscriberId);

    // Hooks through which the root hands incoming model events to the part.
    virtual UINT32 handleEvent(UINT32 event);
    virtual UINT32 update(void* value, UINT32 index);
    virtual void notifyConnectionFromClient(UINT32 subscriberId);
    virtual void notifyDisconnectionFromClient(UINT32 subscriberId);
    virtual UINT32 notifyIncreaseFromServer(UINT32 first, UINT32 second);
    virtual UINT32 notifyIncreaseFromClient(UINT32 subscriberId, UINT32& first, UINT32& second);
    virtual UINT32 notifyDecreaseFromServer(UINT32 index);
    virtual UINT32 notifyDecreaseFromClient(UINT32 index);

    // Identity and tree.
    void setId(UINT32 id) { id_ = id; }
    void setParentNode(ModelPart* parent) { parent_ = parent; }
    char const* getName() const { return name_; }
    void setName(char const* name) { name_ = name; }
    std::vector<UINT32> const* getSubscriberIds() const { return subscribers_.get(); }
    UINT32 getSubscriberSum() const;
    bool hasSubscriber(UINT32 id) const;
    EvtSrv_tollan::MemoryPool* getMemoryPool();
    bool isServer();

    // Client operations.
    UINT32 setToServer(void const* value, UINT32 index, ModelRoot* root, bool force);
    UINT32 getFromServer(void* destination, UINT32 index, ModelRoot* root, bool force);
    UINT32 subscribeToServer(ModelRoot* root, bool withValue, void const* value, UINT32 index);
    UINT32 unsubscribeToServer(ModelRoot* root);
    UINT32 requestUpdateToServer(ModelRoot* root, UINT32 index, bool toAll, void const* value);
    UINT32 sendEvent(ModelRoot* root, UINT32 event);
    // Returns buffer reallocated to `size` bytes (a null buffer is allocated) and
    // filled with the part's image for index; release with destroyMemoryImage.
    void* createMemoryImage(UINT32& size, void* buffer, UINT32 index);
    static void destroyMemoryImage(void* image);
    UINT32 setMemoryImage(void const* image, UINT32 size, bool force, UINT32 index);
    UINT32 invertMemoryImageEndian(void* image, UINT32 index);
    UINT32 save(EvtSrv_tollan::MemoryHolder& holder, UINT32 index);
    UINT32 save(std::ostringstream& stream, UINT32 index);
    UINT32 load(EvtSrv_tollan::MemoryHolder& holder, bool force, UINT32 index);
    UINT32 load(std::istringstream& stream, bool force, UINT32 index);

protected:
    void* memoryBase() const { return memory_; }
    // For ModelRoot alone: itself while it is one (set in its constructor, cleared
    // at the end of its destructor, the span in which getClass answers a root).
    void setRootSelf(ModelRoot* root) { rootSelf_ = root; }
    // The root, and whether the memory is served here (no root: local).
    bool worksLocally(ModelRoot* root);

private:
    UINT32 id_ = ModelPartId_Void;
    ModelPart* parent_ = nullptr;
    void* memory_ = nullptr;
    char const* name_ = nullptr;
    std::unique_ptr<std::vector<UINT32>> subscribers_;
    // Written only while the object is built and destroyed, like its vtable.
    ModelRoot* rootSelf_ = nullptr;
};

} // namespace ModelSrv_tollan
