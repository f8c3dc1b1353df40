// The model tree's holder and text forms as they come from a peer or a document:
// the input is stored into a small tree (leaves of every kind, an element array, a
// nested node, a fixed node array) through deserialize. Its image lies in a block
// of exactly the tree's size. What was stored must go out and back in unchanged
// through the holder form.
#include "FuzzModelTree.h"

#include "services/events/EventDefs.h"
#include "services/events/MemoryHolder.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ModelSrv_tollan;
using EvtSrv_tollan::MemoryHolder;
using tollan_fuzz::check;
using tollan_fuzz::Tree;

std::vector<UINT8> imageOf(Tree const& t) { return std::vector<UINT8>(t.image, t.image + t.size); }

// What is stored goes out and back in unchanged through the holder form.
void roundTrip(Tree& t, bool compare) {
    std::vector<UINT8> const stored = imageOf(t);
    {
        MemoryHolder out(EvtSrv_tollan::EventPayloadSizeDefault);
        check(t.node.serialize(out, ModelPartIndex_All) == ModelResult_Done, "holder form out failed");
        out.rewind();
        Tree back;
        check(back.node.deserialize(out, ModelPartIndex_All, nullptr, true) == ModelResult_Done,
              "holder form does not read back");
        if (compare) check(imageOf(back) == stored, "holder form changed the values");
    }
    // Out to text and in again. Whether the values survive is not checked here: the
    // text form's reader skips blanks before a name and stops a name at a line break,
    // so such names do not come back; only the reading itself is exercised.
    std::ostringstream out;
    check(t.node.serialize(out, ModelPartIndex_All) == ModelResult_Done, "text form out failed");
    std::istringstream in(out.str());
    Tree back;
    back.node.deserialize(in, ModelPartIndex_All, nullptr, true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tollan_fuzz::formatLogsIntoNothing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(UINT8 const* data, size_t size) {
    if (size < 2 || size > 65536) return 0;
    UINT8 const mode = data[0];
    UINT32 const n = static_cast<UINT32>(size - 2);
    UINT8 const* body = data + 2;
    bool const force = mode & 1;
    // Which part reads: the whole tree, one element of an array, or a nested node.
    UINT32 const target = (mode >> 2) & 3;
    UINT32 const index = data[1] == 0xFF ? ModelPartIndex_All : data[1];

    Tree t;
    ModelPart* part = &t.node;
    UINT32 partIndex = ModelPartIndex_All;
    if (target == 1) {
        part = &t.values;
        partIndex = index;
    } else if (target == 2) {
        part = &t.inner;
    } else if (target == 3) {
        part = &t.parts;
    }

    if (mode & 2) {
        std::istringstream in(std::string(reinterpret_cast<char const*>(body), n));
        part->deserialize(in, partIndex, nullptr, force);
    } else {
        MemoryHolder holder(mode & 0x10 ? EvtSrv_tollan::MemoryEndianReversed : EvtSrv_tollan::MemoryEndianDefault, n);
        holder.setUsed(n);
        if (n) std::memcpy(holder.getPointer(), body, n);
        holder.rewind();
        UINT32 const end = holder.getSizeIncludeHeader();
        part->deserialize(holder, partIndex, nullptr, force);
        check(holder.getSizeIncludeHeader() == end, "reading the holder form changed its size");
        check(holder.tell() <= end, "cursor past the holder form");
    }
    // The name stays terminated inside its nine bytes.
    auto const* name = static_cast<UINT8 const*>(t.name.getMemory(ModelPartIndex_All));
    check(name && name[8] == 0, "a stored name lost its terminator");
    roundTrip(t, true);
    return 0;
}
