/*
 * Runs a model tree as a server, a local server or a client, and carries operations on its parts
 * between processes or threads as port events. A client method writes the path of a part and then
 * its arguments into a holder; receiveMain resolves the path and serve reads the arguments back in
 * the same order, so both ends of a message must change together. Towards the clients,
 * sendToSubscribers builds messages of the same shape. The start methods and stop manage mode_ and
 * pool_, while the connection hooks keep the port indices in clientPorts_ in step with the event
 * port.
 */
#include "services/model/ModelRoot.h"

#include "services/events/Convertor.h"
#include "services/events/EventPortManager.h"
#include "services/events/MemoryHolder.h"
#include "services/events/MemoryPool.h"
#include "services/events/UDebug.h"
#include "services/model/ModelScratch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace ModelSrv_tollan {

using EvtSrv_tollan::Convertor;
using EvtSrv_tollan::EventResult;
using EvtSrv_tollan::MemoryHolder;

namespace {

constexpr UINT32 PayloadSize = EvtSrv_tollan::EventPayloadSizeDefault;
// The unsigned form of the index that getClientPortIndex gives for an unknown name. It marks an
// entry of clientPorts_ that has no client port behind it, such as the one a client keeps for its
// server.
constexpr UINT32 PortIndexNone = static_cast<UINT32>(EvtSrv_tollan::EvtPortIndex_Max);

// Logs a message that ended before its arguments did and gives the result to return, so that
// callers can leave in one statement.
UINT32 cutShort(char const* what, UINT32 event) {
    UDEBUG_LOCATION();
    UDebug::dumpError("ModelRoot::%s:: data cut short. / event[%u]\n", what, event);
    return ModelResult_NotFound;
}

// Writes the layout decodeNames expects: the number of names, then the strings in order.
void encodeNames(MemoryHolder& holder, std::vector<std::string> const& names) {
    Convertor::encode(holder, static_cast<UINT32>(names.size()));
    for (std::string const& name : names) Convertor::encode(holder, name);
}

// A count of strings, then the strings; each string takes at least 4 bytes.
UINT32 decodeNames(MemoryHolder& holder, std::vector<std::string>& names) {
    // The count is checked before names is resized, so a damaged count cannot ask for a huge
    // vector. With 10 bytes left at most 2 strings can follow (10 / 4), and a count of 3 is
    // refused.
    UINT32 count = 0;
    if (!Convertor::decodeWord(holder, count) || count > holder.getRestSize() / 4) return ModelResult_NotFound;
    names.resize(count);
    for (UINT32 i = 0; i < count; ++i) {
        if (!Convertor::decode(holder, names[i])) {
            // Keeps the names read so far and drops the empty rest, although the call as a whole
            // fails.
            names.resize(i);
            return ModelResult_NotFound;
        }
    }
    return ModelResult_Done;
}

} // namespace

// The root has neither parent nor name, and marks itself as a root so that getRoot, called on a
// part below, finds it at the top of the parent chain.
ModelRoot::ModelRoot(EvtSrv_tollan::EventPortManager* manager) : ModelNode(nullptr, nullptr), EventPort(manager) {
    setRootSelf(this);
}

// The mark is cleared last: stop runs fin on the tree, and parts that look for their root during
// that time must still find it.
ModelRoot::~ModelRoot() {
    if (mode_ != Mode_Stopped) stop();
    clientPorts_.clear();
    setRootSelf(nullptr);
}

// ---- modes ------------------------------------------------------------------

UINT32 ModelRoot::createImage(SINT32 key, bool server) {
    // Makes the pool, takes one block for the whole tree from it and hands that block to the parts
    // through init. The server argument tells the pool which side it is on. A tree of size 0 takes
    // no block, is initialised with null and still counts as done.
    UINT32 size = getMemorySize(ModelPartIndex_All);
    if (dynamic_)
        pool_ = std::make_unique<EvtSrv_tollan::DynamicMemoryPool>(size, true, key, server);
    else
        pool_ = std::make_unique<EvtSrv_tollan::StaticMemoryPool>(size, true, key, server);
    void* memory = size ? pool_->allocMemory(size, 0) : nullptr;
    if (size && !memory) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelRoot::createImage:: no memory for the image. / size [%u] key [%d]\n", size,
                          static_cast<int>(key));
        // After a failed allocation the parts are given null, so none of them keeps a pointer into
        // the pool just released.
        pool_.reset();
        init(nullptr);
        return ModelResult_NotHandled;
    }
    init(memory);
    return ModelResult_Done;
}

// Ends an earlier run, publishes the port name and then builds the image under an unused key,
// which clients learn when they connect. If the name cannot be published, the root stays stopped
// and the port's own result is returned.
UINT32 ModelRoot::startAsServer(char const* name, bool dynamic) {
    stop();
    EventResult r = makePublic(name);
    dynamic_ = dynamic;
    if (r != EvtSrv_tollan::EvtResult_Done) return r;
    // The mode is set first: parts that take blocks of the pool ask whether they serve.
    mode_ = Mode_Server;
    if (createImage(EvtSrv_tollan::MemoryPool::getUnusedKey(), true) != ModelResult_Done) {
        // A server without its image would serve nothing: withdraw again.
        mode_ = Mode_Stopped;
        makeLocal();
        return ModelResult_NotHandled;
    }
    return r;
}

// Serves the model under a name in the port manager without calling makePublic, with an image made
// under HeapKey instead of a fresh key. A null name falls back to the server port name.
UINT32 ModelRoot::startAsLocalServer(char const* name, bool dynamic) {
    // Kept in a member so that the characters handed to addPort outlive this call.
    localName_ = name ? name : getServerPortName();
    if (EvtSrv_tollan::EventPortManager* manager = getEventPortManager()) manager->addPort(this, localName_.c_str());
    dynamic_ = dynamic;
    pool_.reset();
    mode_ = Mode_LocalServer;
    if (createImage(EvtSrv_tollan::MemoryPool::HeapKey, true) != ModelResult_Done) {
        // Takes the name back with the same empty string that stop uses, so a failed start leaves
        // the root stopped and unnamed.
        if (EvtSrv_tollan::EventPortManager* manager = getEventPortManager()) manager->addPort(this, "");
        mode_ = Mode_Stopped;
        return ModelResult_NotHandled;
    }
    return ModelResult_Done;
}

// Connects first and then reads the server's answer, which receiveConnection on the other side
// fills with the key of the image and the dynamic flag, in that order. The answer decides which
// image this side opens.
UINT32 ModelRoot::startAsClient(char const* serverName) {
    stop();
    MemoryHolder answer(PayloadSize);
    EventResult r = connect(serverName, nullptr, &answer);
    if (r != EvtSrv_tollan::EvtResult_Done) return r;
    // The server gets an entry without a port index, so the loops that shift indices skip it and
    // sendToSubscribers does not send to it.
    clientPorts_[SubscriberId_Server] = PortInfo(PortIndexNone);
    answer.rewind();
    UINT32 key = static_cast<UINT32>(EvtSrv_tollan::MemoryPool::HeapKey);
    bool dynamic = false;
    if (!Convertor::decodeWord(answer, key) || !Convertor::decodeWord(answer, dynamic)) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelRoot::startAsClient:: no connection answer from [%s].\n", serverName ? serverName : "");
        // A half-read answer is not used: the key goes back to HeapKey even if it was decoded and
        // just the flag was missing. The connection itself stays up.
        key = static_cast<UINT32>(EvtSrv_tollan::MemoryPool::HeapKey);
    }
    dynamic_ = dynamic;
    // These port kinds can reach the server's image, so the client opens it by key. With other
    // kinds the parts get null memory and values travel as events.
    bool sameMachine = kind_ == EvtSrv_tollan::PortEntityKind_Direct || kind_ == EvtSrv_tollan::PortEntityKind_Thread ||
                       kind_ == EvtSrv_tollan::PortEntityKind_Fifo;
    mode_ = Mode_Client;
    if (sameMachine)
        createImage(static_cast<SINT32>(key), false);
    else
        init(nullptr);
    return ModelResult_Done;
}

// Undoes whichever start method ran, as mode_ tells, and returns the result of leaving the port. A
// root that is already stopped gives NotHandled and is left untouched, so the start methods can
// call this without checking first.
UINT32 ModelRoot::stop() {
    UINT32 r = ModelResult_Done;
    switch (mode_) {
    case Mode_Server:
        r = makeLocal();
        break;
    case Mode_Client:
        r = disconnect(nullptr);
        break;
    case Mode_LocalServer:
        // The name goes; the port stays registered so that it can start again.
        if (EvtSrv_tollan::EventPortManager* manager = getEventPortManager()) manager->addPort(this, "");
        break;
    default:
        return ModelResult_NotHandled;
    }
    clientPorts_.clear();
    // The parts let go of the image before the pool that owns it is destroyed; the other way round
    // they would hold dangling pointers during fin. The mode changes last, so until then parts
    // still see how the root was running.
    fin();
    pool_.reset();
    mode_ = Mode_Stopped;
    return r;
}

// Looks up a port by name and takes a reference on it, to be given back through releaseModel. A
// port that is not a model root gives null and no reference.
ModelRoot* ModelRoot::getModelClientProxy(EvtSrv_tollan::EventPortManager* manager, char const* name) {
    if (!manager || !name) return nullptr;
    auto* root = dynamic_cast<ModelRoot*>(manager->getServerOrClientPort(name));
    if (root) root->increaseReferenceCount();
    return root;
}

// Gives back one reference and deletes the root when none is left. The result is the number still
// held, so after 0 the pointer must not be used again.
SINT32 ModelRoot::releaseModel(ModelRoot* root) {
    if (!root) return 0;
    root->decreaseReferenceCount();
    if (root->isNoReferenceCount()) {
        delete root;
        return 0;
    }
    return root->getReferenceCount();
}

// ---- paths ------------------------------------------------------------------

void ModelRoot::setChildPart(ModelPart* part, MemoryHolder& holder) {
    // Writes the path from the root down to the part, ended by ModelPartId_Void. The walk goes
    // upwards and collects the ids in reverse: for a part with id 7 under a node with id 3 it
    // gathers 7, 3 and writes 3, 7, Void. The root itself is written as Void alone.
    UINT32 ids[standardMaxNodeDepth];
    std::vector<UINT32> more; // only for paths deeper than the usual
    UINT32 n = 0;
    for (ModelPart* p = part; p != this; p = p->getParentNode()) {
        if (!p) {
            UDEBUG_LOCATION();
            UDebug::dumpError("ModelRoot::setChildPart:: can't get parent part!\n");
            break;
        }
        if (n < standardMaxNodeDepth)
            ids[n] = p->getId();
        else
            more.push_back(p->getId());
        ++n;
    }
    // Counts down with an unsigned index: the test comes before the decrement, so the loop ends at
    // 0 without wrapping. Positions from standardMaxNodeDepth on are found in more, shifted down
    // by that limit.
    for (UINT32 i = n; i-- > 0;) Convertor::encode(holder, i < standardMaxNodeDepth ? ids[i] : more[i - standardMaxNodeDepth]);
    Convertor::encode(holder, ModelPartId_Void);
}

// Reads what setChildPart wrote, descending one level per id. It leaves the cursor just behind the
// closing Void, where the arguments of the event begin. An id without a child, or a path without
// its end, gives null.
ModelPart* ModelRoot::getChildPart(MemoryHolder& holder) {
    ModelPart* current = this;
    for (;;) {
        UINT32 id = 0;
        if (!Convertor::decodeWord(holder, id)) return nullptr;
        if (id == ModelPartId_Void) return current;
        current = current->getChildPart(id);
        if (!current) return nullptr;
    }
}

// ---- client side ------------------------------------------------------------

UINT32 ModelRoot::sendEventToServer(UINT32 event, MemoryHolder* holder, MemoryHolder* answer, UINT32 behaviour) {
    // With sendToServer_ off nothing leaves this root, and callers see NotHandled as they would a
    // failed send.
    if (!sendToServer_) return ModelResult_NotHandled;
    return sendServerPort(event, holder, answer, behaviour);
}

// Sends index, force and then the encoded value. No answer is read, so the event may be delayed,
// and Done tells nothing about whether the server accepted the value.
UINT32 ModelRoot::setToServer(ModelPart* part, void const* value, UINT32 index, bool force) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, index);
    Convertor::encode(h, force);
    part->encode(h, value, index);
    return sendEventToServer(EvtTyp_Model_Set, &h, nullptr, EvtSrv_tollan::EvtBehave_CanDelay);
}

UINT32 ModelRoot::getFromServer(ModelPart* part, void* destination, UINT32 index) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, index);
    MemoryHolder answer(PayloadSize);
    UINT32 r = sendEventToServer(EvtTyp_Model_Get, &h, &answer, EvtSrv_tollan::EvtBehave_Void);
    if (r != ModelResult_Done) return r;
    UINT32 size = part->getMemorySize(index);
    // Checked after the exchange, so a null destination still costs a round trip to the server.
    if (size == 0 || !destination) return ModelResult_NotFound;
    // Decoded aside first: an answer cut short leaves the destination alone.
    ModelScratch scratch(size);
    // Starts from the present contents, so bytes that the part's decode does not write come back
    // unchanged when the scratch is copied over the destination.
    std::memcpy(scratch.data(), destination, size);
    answer.rewind();
    r = part->decode(answer, scratch.data(), index);
    if (r == ModelResult_Done) std::memcpy(destination, scratch.data(), size);
    return r;
}

// Sends the caller's own value along on request, so that the server can compare and answer with an
// update just when the two differ. Without a value no first update is sent, and the index is left
// out of the message.
UINT32 ModelRoot::subscribeToServer(ModelPart* part, bool withValue, void const* value, UINT32 index) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    // A null value switches the flag off as well, since the server reads an index and a value
    // whenever the flag is set.
    withValue = withValue && value;
    Convertor::encode(h, withValue);
    if (withValue) {
        Convertor::encode(h, index);
        part->encode(h, value, index);
    }
    return sendEventToServer(EvtTyp_Model_Subscribe, &h, nullptr, EvtSrv_tollan::EvtBehave_CanDelay);
}

UINT32 ModelRoot::unsubscribeToServer(ModelPart* part) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    return sendEventToServer(EvtTyp_Model_Unsubscribe, &h, nullptr, EvtSrv_tollan::EvtBehave_CanDelay);
}

// The third argument tells the server whether a value follows. If one does, the server skips the
// update when its own value is equal.
UINT32 ModelRoot::requestUpdateToServer(ModelPart* part, UINT32 index, bool toAll, void const* value) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, index);
    Convertor::encode(h, toAll);
    Convertor::encode(h, value != nullptr);
    if (value) part->encode(h, value, index);
    return sendEventToServer(EvtTyp_Model_RequestUpdate, &h, nullptr, EvtSrv_tollan::EvtBehave_CanDelay);
}

UINT32 ModelRoot::increaseToServer(ModelPart* part, UINT32& first, UINT32& second) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    MemoryHolder answer(PayloadSize);
    // Both outputs get their "no child" values before sending, so they are defined on every
    // failure.
    first = ModelPartId_Void;
    second = 0xFFFFFFFFu;
    UINT32 r = sendEventToServer(EvtTyp_Model_IncreaseToServer, &h, &answer, EvtSrv_tollan::EvtBehave_Void);
    if (r != ModelResult_Done) return r;
    answer.rewind();
    UINT32 a = 0, b = 0;
    // A server that does not know this client answers nothing: no child is made.
    if (!Convertor::decodeWord(answer, a) || !Convertor::decodeWord(answer, b) || a == ModelPartId_Void) return ModelResult_NotFound;
    first = a;
    second = b;
    return ModelResult_Done;
}

UINT32 ModelRoot::decreaseToServer(ModelPart* part, UINT32 index) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, index);
    return sendEventToServer(EvtTyp_Model_DecreaseToServer, &h, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

// Fetches the part's image as a size followed by raw bytes. The buffer must be null or come from
// the malloc family, because it is reallocated here. On failure the buffer and size stay as they
// were, and the caller still owns the buffer.
UINT32 ModelRoot::serializeFromServer(ModelPart* part, void*& buffer, UINT32& size, UINT32 index) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, index);
    MemoryHolder answer(PayloadSize);
    UINT32 r = sendEventToServer(EvtTyp_Model_SerializeToMemory, &h, &answer, EvtSrv_tollan::EvtBehave_Void);
    if (r != ModelResult_Done) return r;
    answer.rewind();
    UINT32 n = 0;
    if (!Convertor::decodeWord(answer, n) || n > answer.getRestSize()) return cutShort("serializeFromServer", EvtTyp_Model_SerializeToMemory);
    // At least one byte is requested, because realloc with size 0 may free the block and return
    // null, which would look like a lack of memory.
    void* image = std::realloc(buffer, n ? n : 1);
    if (!image) return ModelResult_NotHandled;
    buffer = image;
    if (n) std::memcpy(buffer, answer.convertToPointer(answer.tell()), n);
    size = n;
    return ModelResult_Done;
}

// The server's reply goes straight into the caller's holder, without a size in front and without a
// rewind here.
UINT32 ModelRoot::serializeFromServer(ModelPart* part, MemoryHolder& holder, UINT32 index) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, index);
    return sendEventToServer(EvtTyp_Model_SerializeToHolder, &h, &holder, EvtSrv_tollan::EvtBehave_Void);
}

UINT32 ModelRoot::serializeFromServer(ModelPart* part, std::ostringstream& stream, UINT32 index) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, index);
    MemoryHolder answer(PayloadSize);
    UINT32 r = sendEventToServer(EvtTyp_Model_SerializeToString, &h, &answer, EvtSrv_tollan::EvtBehave_Void);
    if (r != ModelResult_Done) return r;
    answer.rewind();
    std::string text;
    if (!Convertor::decode(answer, text)) return cutShort("serializeFromServer", EvtTyp_Model_SerializeToString);
    stream << text;
    return ModelResult_Done;
}

// Sends the size ahead of the index, unlike the other forms, because the server compares it with
// the size of its own part before touching the image.
UINT32 ModelRoot::deserializeToServer(ModelPart* part, void const* image, UINT32 size, UINT32 index, bool force) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, size);
    Convertor::encode(h, index);
    Convertor::encode(h, force);
    if (size) {
        UINT32 at = h.getCurrentOffset(size);
        std::memcpy(h.convertToPointer(at), image, size);
    }
    return sendEventToServer(EvtTyp_Model_DeserializeFromMemory, &h, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

UINT32 ModelRoot::deserializeToServer(ModelPart* part, MemoryHolder& holder, UINT32 index, bool force) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, index);
    Convertor::encode(h, force);
    UINT32 n = holder.getSize();
    if (n) {
        UINT32 at = h.currentOffset(n);
        std::memcpy(h.convertToPointer(at), holder.getPointer(), n);
    }
    return sendEventToServer(EvtTyp_Model_DeserializeFromHolder, &h, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

UINT32 ModelRoot::deserializeToServer(ModelPart* part, std::istringstream& stream, UINT32 index, bool force) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, index);
    Convertor::encode(h, force);
    // str() gives the whole text of the stream, including what the caller may already have read
    // from it.
    Convertor::encode(h, stream.str());
    return sendEventToServer(EvtTyp_Model_DeserializeFromString, &h, nullptr, EvtSrv_tollan::EvtBehave_Void);
}

UINT32 ModelRoot::getChildIdsFromServer(ModelPart* part, std::vector<UINT32>& ids) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    MemoryHolder answer(PayloadSize);
    UINT32 r = sendEventToServer(EvtTyp_Model_ChildIds, &h, &answer, EvtSrv_tollan::EvtBehave_Void);
    if (r != ModelResult_Done) return r;
    answer.rewind();
    UINT32 id = 0;
    while (Convertor::decodeWord(answer, id) && id != ModelPartId_Void) ids.push_back(id);
    return ModelResult_Done;
}

UINT32 ModelRoot::getChildNamesFromServer(ModelPart* part, std::vector<std::string>& names) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    MemoryHolder answer(PayloadSize);
    UINT32 r = sendEventToServer(EvtTyp_Model_ChildNames, &h, &answer, EvtSrv_tollan::EvtBehave_Void);
    if (r != ModelResult_Done) return r;
    answer.rewind();
    return decodeNames(answer, names);
}

UINT32 ModelRoot::getElementNamesFromServer(ModelPart* part, std::vector<std::string>& names) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    MemoryHolder answer(PayloadSize);
    UINT32 r = sendEventToServer(EvtTyp_Model_ElementNames, &h, &answer, EvtSrv_tollan::EvtBehave_Void);
    if (r != ModelResult_Done) return r;
    answer.rewind();
    return decodeNames(answer, names);
}

// Gives 0 for a failed send and for an unreadable answer too, so 0 does not prove that the part is
// empty.
UINT32 ModelRoot::getMemorySizeFromServer(ModelPart* part, UINT32 index) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    Convertor::encode(h, index);
    MemoryHolder answer(PayloadSize);
    if (sendEventToServer(EvtTyp_Model_MemorySize, &h, &answer, EvtSrv_tollan::EvtBehave_Void) != ModelResult_Done)
        return 0;
    answer.rewind();
    UINT32 size = 0;
    return Convertor::decodeWord(answer, size) ? size : 0;
}

UINT32 ModelRoot::getElementSumFromServer(ModelPart* part) {
    MemoryHolder h(PayloadSize);
    setChildPart(part, h);
    MemoryHolder answer(PayloadSize);
    if (sendEventToServer(EvtTyp_Model_ElementSum, &h, &answer, EvtSrv_tollan::EvtBehave_Void) != ModelResult_Done)
        return 0;
    answer.rewind();
    UINT32 sum = 0;
    return Convertor::decodeWord(answer, sum) ? sum : 0;
}

// ---- server side ------------------------------------------------------------

UINT32 ModelRoot::sendEventToClient(UINT32 portIndex, UINT32 event, MemoryHolder* holder, MemoryHolder* answer,
                                    UINT32 behaviour) {
    // The counterpart of the switch in sendEventToServer, for messages from the server to one
    // client port.
    if (!sendToClient_) return ModelResult_NotHandled;
    return sendClientPort(portIndex, event, holder, answer, behaviour);
}

ModelRoot::PortInfo const* ModelRoot::getPortInfo(UINT32 subscriberId) const {
    auto it = clientPorts_.find(subscriberId);
    return it == clientPorts_.end() ? nullptr : &it->second;
}

// Sends one event to a single named subscriber, or to the part's whole list when subscriberId is
// Void. A target of SubscriberId_Server gives no sends and Done. The except id is left out of the
// list but has no effect on a named target. fill adds the event's own arguments behind the path,
// and the value returned is that of the last target.
template <class Fill>
UINT32 ModelRoot::sendToSubscribers(ModelPart* part, UINT32 subscriberId, UINT32 except, UINT32 event,
                                    UINT32 behaviour, Fill const& fill) {
    std::vector<UINT32> targets;
    if (subscriberId != SubscriberId_Void) {
        if (subscriberId != SubscriberId_Server) targets.push_back(subscriberId);
    } else if (std::vector<UINT32> const* subscribers = part->getSubscriberIds()) {
        // A copy: the handlers that run inside the sends may change the list.
        for (UINT32 id : *subscribers)
            if (id != SubscriberId_Server && id != except) targets.push_back(id);
    }
    UINT32 result = ModelResult_Done;
    for (UINT32 id : targets) {
        // Looked up anew for each target, since a handler run by an earlier send may have removed
        // the client or shifted its index. A subscriber without a port gives Unknown and the loop
        // goes on with the next.
        PortInfo const* info = getPortInfo(id);
        if (!info || info->index == PortIndexNone) {
            result = ModelResult_Unknown;
            continue;
        }
        // Copied out of the map entry, which may be gone once the send has started running
        // handlers.
        UINT32 portIndex = info->index;
        MemoryHolder h(PayloadSize);
        setChildPart(part, h);
        fill(h);
        result = sendEventToClient(portIndex, event, &h, nullptr, behaviour);
    }
    return result;
}

// Sends index and value, the layout that serve reads for the Update event on the client.
UINT32 ModelRoot::sendUpdateToClient(ModelPart* part, void* value, UINT32 index, UINT32 subscriberId) {
    return sendToSubscribers(part, subscriberId, SubscriberId_Void, EvtTyp_Model_Update,
                             EvtSrv_tollan::EvtBehave_CanDelay, [&](MemoryHolder& h) {
                                 Convertor::encode(h, index);
                                 part->encode(h, value, index);
                             });
}

// Sends a bare event to the part's subscribers: the message holds the path and nothing else.
UINT32 ModelRoot::sendEventToClient(ModelPart* part, UINT32 event) {
    return sendToSubscribers(part, SubscriberId_Void, SubscriberId_Void, event, EvtSrv_tollan::EvtBehave_CanDelay,
                             [](MemoryHolder&) {});
}

// Tells subscribers about a new child. except lets the caller leave out one client, for instance
// the one that asked and already has its answer.
UINT32 ModelRoot::increaseToClient(ModelPart* part, UINT32 first, UINT32 second, UINT32 subscriberId, UINT32 except) {
    return sendToSubscribers(part, subscriberId, except, EvtTyp_Model_IncreaseToClient, EvtSrv_tollan::EvtBehave_Void,
                             [&](MemoryHolder& h) {
                                 Convertor::encode(h, first);
                                 Convertor::encode(h, second);
                             });
}

UINT32 ModelRoot::decreaseToClient(ModelPart* part, UINT32 index) {
    return sendToSubscribers(part, SubscriberId_Void, SubscriberId_Void, EvtTyp_Model_DecreaseToClient,
                             EvtSrv_tollan::EvtBehave_Void, [&](MemoryHolder& h) { Convertor::encode(h, index); });
}

// Compares the encoded value in the holder with the served memory. A value that cannot be decoded
// counts as different, so the caller sends a fresh one. The scratch starts as a copy of the
// memory, so bytes that decode leaves alone do not make the two differ.
bool ModelRoot::isEqualMemory(ModelPart* part, UINT32 index, MemoryHolder& holder, void* memory) {
    UINT32 size = part->getMemorySize(index);
    if (size == 0 || !memory) return false;
    ModelScratch scratch(size);
    std::memcpy(scratch.data(), memory, size);
    if (part->decode(holder, scratch.data(), index) != ModelResult_Done) return false;
    return part->isEqualMemory(scratch.data(), memory, index);
}

// Maps a sender's port name to its port index and then to its subscriber id, with Void for a
// stranger. The early return matters: an unknown name yields the same number as PortIndexNone,
// which would otherwise match the entry a client keeps for its server.
UINT32 ModelRoot::findSubscriberOf(char const* senderName) {
    SINT32 index = getClientPortIndex(senderName);
    if (index == EvtSrv_tollan::EvtPortIndex_Max) return SubscriberId_Void;
    for (auto const& [id, info] : clientPorts_)
        if (info.index == static_cast<UINT32>(index)) return id;
    return SubscriberId_Void;
}

// ---- event-port hooks -------------------------------------------------------

void ModelRoot::receiveConnection(char const* clientName, MemoryHolder* reply) {
    // The base class goes first, since the new client's index can be looked up once it is
    // registered. Subscriber ids come from a counter and stay fixed for a connection, while port
    // indices move as clients come and go; clientPorts_ ties the two together.
    EventPort::receiveConnection(clientName, reply);
    SINT32 found = getClientPortIndex(clientName);
    if (found == EvtSrv_tollan::EvtPortIndex_Max) return;
    UINT32 index = static_cast<UINT32>(found);
    // Makes room for the new index. With clients at 0, 1 and 2 and the newcomer placed at 1, the
    // old 1 and 2 become 2 and 3. This must come before the new entry is stored, or that entry
    // would be shifted too.
    for (auto& entry : clientPorts_)
        if (entry.second.index != PortIndexNone && entry.second.index >= index) ++entry.second.index;
    UINT32 subscriber = nextSubscriberId_;
    clientPorts_[subscriber] = PortInfo(index);
    if (reply) {
        // startAsClient reads these two words in this order. A server without a pool reports
        // HeapKey.
        Convertor::encode(*reply, pool_ ? pool_->getShmKey() : EvtSrv_tollan::MemoryPool::HeapKey);
        Convertor::encode(*reply, dynamic_);
    }
    notifyConnectionFromClient(subscriber);
    ++nextSubscriberId_;
}

// Removes the client's entry and closes the gap it leaves: with clients at 0, 1 and 2, when 1
// goes, 2 becomes 1. The parts are notified last, when the map is already consistent again.
void ModelRoot::receiveDisconnection(char const* clientName) {
    EventPort::receiveDisconnection(clientName);
    SINT32 found = getClientPortIndex(clientName);
    if (found == EvtSrv_tollan::EvtPortIndex_Max) return;
    UINT32 index = static_cast<UINT32>(found);
    UINT32 subscriber = SubscriberId_Void;
    for (auto it = clientPorts_.begin(); it != clientPorts_.end(); ++it) {
        if (it->second.index == index) {
            subscriber = it->first;
            clientPorts_.erase(it);
            break;
        }
    }
    for (auto& entry : clientPorts_)
        if (entry.second.index != PortIndexNone && entry.second.index > index) --entry.second.index;
    notifyDisconnectionFromClient(subscriber);
}

// Remembers how the port is connected; startAsClient reads it after connect to decide whether the
// image can be opened by key.
void ModelRoot::notifyConnectPortEntityKind(EvtSrv_tollan::_PortEntityKind kind) { kind_ = kind; }

// Entry point for incoming events on both sides. The path is resolved before the event number is
// checked, so a message without a valid path gives NotFound whatever its event. After that the
// payload's cursor stands at the arguments serve expects.
EventResult ModelRoot::receiveMain(char const* source, UINT32 event, MemoryHolder* payload, MemoryHolder* reply) {
    ModelPart* part = payload ? getChildPart(*payload) : nullptr;
    if (!part) {
        UDEBUG_LOCATION();
        UDebug::dumpError("ModelRoot::receiveMain:: can't get child part! / event[%d]:[%s]->[%s]\n",
                          static_cast<int>(event), source ? source : "", getPortName());
        return ModelResult_NotFound;
    }
    if (event > EvtTyp_Model_Last) return ModelResult_Unknown;
    return serve(part, source, event, *payload, reply);
}

// Carries out one event on the resolved part. Each case reads its arguments in the order the
// sending method wrote them. Events that must answer give NotHandled when there is no reply
// holder, while events from a sender without a subscriber id are passed over with Done where that
// id is needed.
UINT32 ModelRoot::serve(ModelPart* part, char const* source, UINT32 event, MemoryHolder& payload, MemoryHolder* reply) {
    UINT32 index = 0;
    bool flag = false;
    switch (event) {
    case EvtTyp_Model_Set: {
        if (!Convertor::decodeWord(payload, index) || !Convertor::decodeWord(payload, flag)) return cutShort("receiveMain", event);
        return part->deserialize(payload, index, this, flag);
    }
    case EvtTyp_Model_Get: {
        if (!Convertor::decodeWord(payload, index)) return cutShort("receiveMain", event);
        if (!reply) return ModelResult_NotHandled;
        return part->serialize(*reply, index);
    }
    case EvtTyp_Model_Subscribe: {
        if (!Convertor::decodeWord(payload, flag)) return cutShort("receiveMain", event);
        UINT32 subscriber = findSubscriberOf(source);
        if (subscriber == SubscriberId_Void) return ModelResult_Done;
        // The subscription is entered before the value is read, so a message cut short after this
        // point still leaves the client subscribed.
        part->addSubscriber(subscriber);
        if (!flag) return ModelResult_Done;
        if (!Convertor::decodeWord(payload, index)) return cutShort("receiveMain", event);
        void* memory = part->getMemory(index);
        // Brings just the new subscriber up to date; the others are not disturbed. An equal value
        // saves the message.
        if (memory && !isEqualMemory(part, index, payload, memory))
            part->sendUpdate(memory, index, this, subscriber);
        return ModelResult_Done;
    }
    case EvtTyp_Model_Unsubscribe: {
        UINT32 subscriber = findSubscriberOf(source);
        if (subscriber != SubscriberId_Void) part->removeSubscriber(subscriber);
        return ModelResult_Done;
    }
    case EvtTyp_Model_RequestUpdate: {
        bool toAll = false;
        if (!Convertor::decodeWord(payload, index) || !Convertor::decodeWord(payload, toAll) || !Convertor::decodeWord(payload, flag))
            return cutShort("receiveMain", event);
        UINT32 target = toAll ? SubscriberId_Void : findSubscriberOf(source);
        void* memory = part->getMemory(index);
        if (!memory || part->getMemorySize(index) == 0) return ModelResult_Done;
        if (flag && isEqualMemory(part, index, payload, memory)) return ModelResult_Done;
        part->sendUpdate(memory, index, this, target);
        return ModelResult_Done;
    }
    case EvtTyp_Model_Update: {
        if (!Convertor::decodeWord(payload, index)) return cutShort("receiveMain", event);
        UINT32 size = part->getMemorySize(index);
        if (size == 0) return ModelResult_Done;
        ModelScratch scratch(size);
        // Decoding starts from the current value where there is one, so what the message does not
        // cover keeps its contents when update receives the scratch.
        if (void* memory = part->getMemory(index)) std::memcpy(scratch.data(), memory, size);
        UINT32 r = part->decode(payload, scratch.data(), index);
        if (r != ModelResult_Done) return r;
        part->update(scratch.data(), index);
        return ModelResult_Done;
    }
    case EvtTyp_Model_Initialize:
        part->handleEvent(EvtTyp_Model_Initialize);
        return ModelResult_Done;
    case EvtTyp_Model_IncreaseToServer: {
        UINT32 subscriber = findSubscriberOf(source);
        if (subscriber == SubscriberId_Void) return ModelResult_Done;
        UINT32 first = ModelPartId_Void;
        UINT32 second = 0xFFFFFFFFu;
        // If the part makes no child and leaves both values alone, the reply carries Void, which
        // increaseToServer on the client turns into NotFound.
        part->notifyIncreaseFromClient(subscriber, first, second);
        if (reply) {
            Convertor::encode(*reply, first);
            Convertor::encode(*reply, second);
        }
        return ModelResult_Done;
    }
    case EvtTyp_Model_IncreaseToClient: {
        UINT32 first = 0, second = 0;
        if (!Convertor::decodeWord(payload, first) || !Convertor::decodeWord(payload, second)) return cutShort("receiveMain", event);
        part->notifyIncreaseFromServer(first, second);
        return ModelResult_Done;
    }
    case EvtTyp_Model_DecreaseToServer:
        if (!Convertor::decodeWord(payload, index)) return cutShort("receiveMain", event);
        part->notifyDecreaseFromClient(index);
        return ModelResult_Done;
    case EvtTyp_Model_DecreaseToClient:
        if (!Convertor::decodeWord(payload, index)) return cutShort("receiveMain", event);
        part->notifyDecreaseFromServer(index);
        return ModelResult_Done;
    case EvtTyp_Model_SerializeToMemory: {
        if (!Convertor::decodeWord(payload, index)) return cutShort("receiveMain", event);
        if (!reply) return ModelResult_NotHandled;
        UINT32 size = part->getMemorySize(index);
        Convertor::encode(*reply, size);
        if (size) {
            UINT32 at = reply->getCurrentOffset(size);
            // Cleared first, so bytes that serialize does not write, such as gaps in the image,
            // reach the client as zeros instead of leftovers from the buffer.
            std::memset(reply->convertToPointer(at), 0, size);
            part->serialize(static_cast<void*>(reply->convertToPointer(at)), index);
        }
        return ModelResult_Done;
    }
    case EvtTyp_Model_SerializeToHolder:
        if (!Convertor::decodeWord(payload, index)) return cutShort("receiveMain", event);
        if (!reply) return ModelResult_NotHandled;
        return part->serialize(*reply, index);
    case EvtTyp_Model_SerializeToString: {
        if (!Convertor::decodeWord(payload, index)) return cutShort("receiveMain", event);
        if (!reply) return ModelResult_NotHandled;
        std::ostringstream text;
        UINT32 r = part->serialize(text, index);
        if (r != ModelResult_Done) return r;
        Convertor::encode(*reply, text.str());
        return ModelResult_Done;
    }
    case EvtTyp_Model_DeserializeFromMemory: {
        UINT32 size = 0;
        if (!Convertor::decodeWord(payload, size) || !Convertor::decodeWord(payload, index) || !Convertor::decodeWord(payload, flag))
            return cutShort("receiveMain", event);
        // The image must hold the whole part: a shorter one would be read past its end.
        if (size > payload.getRestSize() || size < part->getMemorySize(index)) return cutShort("receiveMain", event);
        // deserialize is given no length, which is why the size had to be checked before. For a
        // part of 16 bytes an image of 12 is refused, while one of 20 passes and its last 4 bytes
        // are not announced to the part.
        part->deserialize(static_cast<void const*>(payload.convertToPointer(payload.tell())), index, this, flag);
        return ModelResult_Done;
    }
    case EvtTyp_Model_DeserializeFromHolder:
        if (!Convertor::decodeWord(payload, index) || !Convertor::decodeWord(payload, flag)) return cutShort("receiveMain", event);
        // The same layout and call as the Set event; here the value bytes come from a holder the
        // client filled beforehand.
        return part->deserialize(payload, index, this, flag);
    case EvtTyp_Model_DeserializeFromString: {
        std::string text;
        if (!Convertor::decodeWord(payload, index) || !Convertor::decodeWord(payload, flag) || !Convertor::decode(payload, text))
            return cutShort("receiveMain", event);
        std::istringstream stream(text);
        return part->deserialize(stream, index, this, flag);
    }
    case EvtTyp_Model_ChildIds: {
        if (!reply) return ModelResult_NotHandled;
        std::vector<UINT32> ids;
        part->getChildIds(ids);
        for (UINT32 id : ids) Convertor::encode(*reply, id);
        // Closes the list, as no count is sent. An id equal to Void among the children would end
        // it early for the reader.
        Convertor::encode(*reply, ModelPartId_Void);
        return ModelResult_Done;
    }
    case EvtTyp_Model_ChildNames: {
        if (!reply) return ModelResult_NotHandled;
        std::vector<std::string> names;
        part->getChildNames(names);
        encodeNames(*reply, names);
        return ModelResult_Done;
    }
    case EvtTyp_Model_MemorySize:
        if (!Convertor::decodeWord(payload, index)) return cutShort("receiveMain", event);
        if (!reply) return ModelResult_NotHandled;
        Convertor::encode(*reply, part->getMemorySize(index));
        return ModelResult_Done;
    case EvtTyp_Model_ElementSum:
        if (!reply) return ModelResult_NotHandled;
        Convertor::encode(*reply, part->getElementSum());
        return ModelResult_Done;
    case EvtTyp_Model_ElementNames: {
        if (!reply) return ModelResult_NotHandled;
        std::vector<std::string> names;
        part->getElementNames(names);
        encodeNames(*reply, names);
        return ModelResult_Done;
    }
    default:
        // 0, 18 and 19 are no model events.
        return ModelResult_Unknown;
    }
}

} // namespace ModelSrv_tollan
