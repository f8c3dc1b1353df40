/*
 * Carries whole-tree operations from an inner node down to its children and joins their results.
 * Three formats share that walk: a raw image in which children are found by position, a binary
 * stream that puts an id before each child's data, and a text that puts a name or an id there. The
 * image needs the same children in the same order on both sides; the streams match children by key
 * and succeed only when each was met exactly once. The node holds plain pointers and destroys no
 * child.
 */
#include "services/model/ModelNode.h"

#include <cstring>

#include "services/events/Convertor.h"
#include "services/events/UDebug.h"

#include <algorithm>
#include <sstream>

namespace ModelSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::MemoryHolder;

ModelNode::ModelNode(ModelPart* parent, char const* name) : ModelPart(parent, name) {}

ModelNode::~ModelNode() {
    for (ModelPart* child : children_) {
        child->setId(ModelPartId_Void);
        child->setParentNode(nullptr);
    }
    children_.clear();
}

UINT32 ModelNode::init(void* memory) {
    ModelPart::init(memory);
    auto* base = static_cast<unsigned char*>(memory);
    UINT32 offset = 0;
    // The child's return value moves the offset, rounded so that the next one starts on a multiple
    // of 4: children of 5 and 4 bytes get offsets 0 and 8, and the node returns 12. With null
    // memory each child is still called, with null, and the sum is still formed.
    for (ModelPart* child : children_) offset += roundUp4(child->init(base ? base + offset : nullptr));
    return offset;
}

void ModelNode::fin() {
    ModelPart::fin();
    for (ModelPart* child : children_) child->fin();
}

UINT32 ModelNode::getChildIds(std::vector<UINT32>& ids) {
    for (ModelPart* child : children_) ids.push_back(child->getId());
    return ModelResult_Done;
}

UINT32 ModelNode::getChildNames(std::vector<std::string>& names) {
    // An unnamed child adds an empty string instead of being left out, so names stay in step with
    // the ids from getChildIds().
    for (ModelPart* child : children_) names.emplace_back(child->getName() ? child->getName() : "");
    return ModelResult_Done;
}

UINT32 ModelNode::getMemorySize(UINT32 index) {
    UINT32 size = 0;
    for (ModelPart* child : children_) size += roundUp4(child->getMemorySize(index));
    return size;
}

ModelPart* ModelNode::getChildPart(UINT32 id) {
    // Searches direct children only: each node counts its own ids from 0, so the same id can occur
    // again deeper in the tree.
    for (ModelPart* child : children_)
        if (child->getId() == id) return child;
    return nullptr;
}

UINT32 ModelNode::add(ModelPart* child) {
    if (!child) return ModelResult_NotFound;
    // The counter moves only forward here, so add() does not hand out an id freed by remove():
    // after adding 0, 1, 2 and removing 1, the next child gets 3. A null child is turned away
    // before it can use up an id.
    child->setId(nextChildId_++);
    child->setParentNode(this);
    children_.push_back(child);
    return ModelResult_Done;
}

UINT32 ModelNode::remove(ModelPart* child) {
    // Looked up before anything is changed, so a part that belongs to another node keeps its id
    // and parent.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return ModelResult_NotFound;
    child->setId(ModelPartId_Void);
    child->setParentNode(nullptr);
    // The others keep their order, but later siblings move up, so their pieces start at lower
    // offsets in the next image walk. The child itself lives on with its owner.
    children_.erase(it);
    return ModelResult_Done;
}

UINT32 ModelNode::invert(void* image, UINT32) {
    auto* base = static_cast<unsigned char*>(image);
    UINT32 offset = 0;
    for (ModelPart* child : children_) {
        child->invert(base ? base + offset : nullptr, ModelPartIndex_All);
        offset += roundUp4(child->getMemorySize(ModelPartIndex_All));
    }
    return offset;
}

UINT32 ModelNode::serialize(void* destination, UINT32) {
    auto* base = static_cast<unsigned char*>(destination);
    UINT32 offset = 0;
    for (ModelPart* child : children_) {
        // A null destination writes nothing but still adds up the offsets, so a caller can ask for
        // the needed size first.
        if (base) child->serialize(static_cast<void*>(base + offset), ModelPartIndex_All);
        offset += roundUp4(child->getMemorySize(ModelPartIndex_All));
    }
    return offset;
}

UINT32 ModelNode::deserialize(void const* source, UINT32, ModelRoot* root, bool force) {
    auto const* base = static_cast<unsigned char const*>(source);
    UINT32 offset = 0;
    // A copy: a child's updaters may change the tree while it is being stored. Small
    // nodes keep it on the stack.
    constexpr std::size_t InlineChildren = 32;
    ModelPart* inlineChildren[InlineChildren];
    std::vector<ModelPart*> heapChildren;
    // Taken once, so children added during the loop are not read. Up to 32 need no allocation;
    // with 33 the copy goes to the heap.
    std::size_t const count = children_.size();
    ModelPart* const* children = inlineChildren;
    if (count <= InlineChildren) {
        std::copy(children_.begin(), children_.end(), inlineChildren);
    } else {
        heapChildren = children_;
        children = heapChildren.data();
    }
    for (std::size_t k = 0; k < count; ++k) {
        ModelPart* child = children[k];
        // Still in place (the usual case), or still somewhere in the node.
        bool const present = (k < children_.size() && children_[k] == child) ||
                             std::find(children_.begin(), children_.end(), child) != children_.end();
        // The search compares addresses only, so a child destroyed by an earlier updater is
        // dropped here without being dereferenced.
        if (!present) continue;
        if (base) child->deserialize(static_cast<void const*>(base + offset), ModelPartIndex_All, root, force);
        offset += roundUp4(child->getMemorySize(ModelPartIndex_All));
    }
    return offset;
}

UINT32 ModelNode::serialize(MemoryHolder& holder, UINT32) {
    UINT32 result = ModelResult_Done;
    for (ModelPart* child : children_) {
        // Children with ids 0 and 1 come out as 0, data, 1, data, ModelPartIndex_Void. The ids let
        // the reader accept them in a different order.
        Convertor::encode(holder, child->getId());
        result = child->serialize(holder, ModelPartIndex_All);
        if (result != ModelResult_Done) break;
    }
    // Written even after a child has failed, so the list is closed either way; the failure reaches
    // the caller through result.
    Convertor::encode(holder, ModelPartIndex_Void);
    return result;
}

UINT32 ModelNode::deserialize(MemoryHolder& holder, UINT32, ModelRoot* root, bool force) {
    // Children still to be read. Each match is taken out, so an id that occurs a second time finds
    // nothing and ends in NoChild, and whatever is left at the end was missing from the data.
    std::vector<ModelPart*> remaining = children_;
    while (holder.tell() < holder.getSizeIncludeHeader()) {
        UINT32 id = 0;
        // Running out of data ends the loop like the terminator does; the check on remaining then
        // decides whether the read was complete.
        if (!Convertor::decodeWord(holder, id)) break;
        if (id == ModelPartIndex_Void) break;
        auto it = std::find_if(remaining.begin(), remaining.end(), [id](ModelPart* p) { return p->getId() == id; });
        if (it == remaining.end()) {
            UDEBUG_LOCATION();
            UDebug::dumpError("ModelNode::deserialize :: don't have a child part. / id [%d]\n", static_cast<int>(id));
            return ModelResult_NoChild;
        }
        ModelPart* child = *it;
        remaining.erase(it);
        UINT32 r = child->deserialize(holder, ModelPartIndex_All, root, force);
        if (r != ModelResult_Done) return r;
    }
    if (!remaining.empty()) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelNode::deserialize :: couldn't decode some child parts / remain [%d].\n",
                          static_cast<int>(remaining.size()));
        return ModelResult_NotFound;
    }
    return ModelResult_Done;
}

UINT32 ModelNode::serialize(std::ostringstream& stream, UINT32) {
    UINT32 result = ModelResult_Done;
    // The leading number says how the child is identified: one named a, then an unnamed one with
    // id 1, give 1 a data 2 1 data 0.
    for (ModelPart* child : children_) {
        // An empty name cannot be read back as a token and may be shared by
        // siblings, so such a child is written by id like an unnamed one.
        char const* name = child->getName();
        if (name && *name)
            stream << "1" << delmtr << name << delmtr;
        else
            stream << "2" << delmtr << child->getId() << delmtr;
        result = child->serialize(stream, ModelPartIndex_All);
        if (result != ModelResult_Done) break;
    }
    stream << "0" << delmtr;
    return result;
}

UINT32 ModelNode::deserialize(std::istringstream& stream, UINT32, ModelRoot* root, bool force) {
    std::vector<ModelPart*> remaining = children_;
    for (;;) {
        int tag = 0;
        if (!(stream >> tag)) {
            // The text ended (or broke) before the end tag 0: data cut short.
            UDEBUG_LOCATION();
            UDebug::dumpError("ModelNode::deserialize :: the text ends without an end tag.\n");
            return ModelResult_NotFound;
        }
        if (tag == 0) break;
        ModelPart* child = nullptr;
        if (tag == 1) {
            std::string name;
            stream >> name;
            // Takes the first match in child order and then removes it, so siblings sharing a name
            // are paired in the order in which they were written.
            auto it = std::find_if(remaining.begin(), remaining.end(), [&name](ModelPart* p) {
                return p->getName() && name == p->getName();
            });
            if (it == remaining.end()) {
                UDEBUG_LOCATION();
                UDebug::dumpError("ModelNode::deserialize :: don't have a child part. / name [%s]\n", name.c_str());
                return ModelResult_NoChild;
            }
            child = *it;
            remaining.erase(it);
        } else if (tag == 2) {
            UINT32 id = 0;
            if (!(stream >> id)) {
                UDEBUG_LOCATION();
                UDebug::dumpError("ModelNode::deserialize :: can't read a child id.\n");
                return ModelResult_NotFound;
            }
            auto it = std::find_if(remaining.begin(), remaining.end(), [id](ModelPart* p) { return p->getId() == id; });
            if (it == remaining.end()) {
                UDEBUG_LOCATION();
                UDebug::dumpError("ModelNode::deserialize :: don't have a child part. / id [%d]\n", static_cast<int>(id));
                return ModelResult_NoChild;
            }
            child = *it;
            remaining.erase(it);
        } else {
            UDEBUG_LOCATION();
            UDebug::dumpError("ModelNode::deserialize :: can't understand a part tag. / type [%d]\n", tag);
            return ModelResult_Unknown;
        }
        UINT32 r = child->deserialize(stream, ModelPartIndex_All, root, force);
        if (r != ModelResult_Done) return r;
    }
    if (!remaining.empty()) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelNode::deserialize :: couldn't decode some child parts. / remain [%d]\n",
                          static_cast<int>(remaining.size()));
        return ModelResult_NotFound;
    }
    return ModelResult_Done;
}

void ModelNode::notifyConnectionFromClient(UINT32 subscriberId) {
    for (ModelPart* child : children_) child->notifyConnectionFromClient(subscriberId);
}

void ModelNode::notifyDisconnectionFromClient(UINT32 subscriberId) {
    for (ModelPart* child : children_) child->notifyDisconnectionFromClient(subscriberId);
}

ModelPart* findChildNamed(ModelPart* part, char const* name) {
    // The cast gives null both for a null part and for one that is not a node, so one test covers
    // them.
    auto* node = dynamic_cast<ModelNode*>(part);
    if (!node || !name) return nullptr;
    for (ModelPart* child : node->getChildren())
        if (child && child->getName() && std::strcmp(child->getName(), name) == 0) return child;
    return nullptr;
}

} // namespace ModelSrv_tollan
