// Every table the registration pass fills, reduced to an entry count and a hash
// of its sorted entries, against the figures the pass gave before its start-up
// cost was cut: a faster pass must leave exactly the same tables behind.
#include "LeafMapsTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace leafmaps_test;
using ModelSrv_tollan::ModelPart;

// A node named by its path of (id, name) pairs up to its root: the same from
// run to run, unlike its address.
std::string digestNodeName(const void* handle) {
    // A leaf with no node still needs a text of its own, and "null" cannot be mistaken for a path,
    // since a path starts with '/'.
    if (!handle) return "null";
    std::string path;
    // The walk goes upward, so the node itself comes first in the path and its root last. The cast
    // from void* is only valid if the handle was stored as a ModelPart pointer.
    for (const ModelPart* part = static_cast<const ModelPart*>(handle); part; part = part->getParentNode()) {
        path += '/';
        path += std::to_string(part->getId());
        path += ':';
        // getName may return null, and appending a null char pointer to a std::string is
        // undefined. The id and colon are already written, so an unnamed level still counts in the
        // path.
        if (part->getName()) path += part->getName();
    }
    return path;
}

std::string digestLeaf(const TMemLeaf& leaf) {
    return digestNodeName(leaf.node) + "#" + std::to_string(leaf.index);
}

// The commas keep neighbouring numbers apart: 1,23,0 and 12,3,0 would otherwise give the same
// text.
std::string digestAddress(int block, int parameter, int channel) {
    return std::to_string(block) + "," + std::to_string(parameter) + "," + std::to_string(channel);
}

// Holds a table's entry count and hash. The uniqueNodeNames row borrows the same pair for two
// counts.
struct Digest {
    std::size_t count = 0;
    std::uint64_t hash = 0;
    friend bool operator==(const Digest&, const Digest&) = default;
};

// FNV-1a over the entries, sorted unless their order is part of the table.
Digest digestOf(std::vector<std::string> entries, bool sorted = true) {
    // Sorting removes the container's iteration order from the hash. The vector is taken by value,
    // so the caller's entries stay as they were.
    if (sorted) std::sort(entries.begin(), entries.end());
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const std::string& entry : entries) {
        // Read as unsigned char, a byte above 0x7f stays in 128..255. A signed char would be
        // sign-extended and flip the upper bits of the hash.
        for (const unsigned char c : entry) hash = (hash ^ c) * 0x100000001b3ull;
        // The closing 0xff marks where an entry ends, so "ab","c" and "a","bc" hash differently.
        // An empty list leaves the start value unchanged.
        hash = (hash ^ 0xffu) * 0x100000001b3ull;
    }
    return Digest{entries.size(), hash};
}

// Deriving from the test service gives access to the m_ tables it inherits, so digests() can read
// them directly as well as through look-ups.
class LeafMapsDigestService : public LeafMapsTestService {
public:
    // Flattens a table of block, parameter and channel levels into texts such as "47,3,0=...",
    // with format turning the stored value into the part after '='. A level with no children adds
    // no entry.
    template <typename Table, typename Format>
    static std::vector<std::string> entries3(const Table& table, Format format) {
        std::vector<std::string> all;
        for (auto b = table.constBegin(); b != table.constEnd(); ++b)
            for (auto p = b->constBegin(); p != b->constEnd(); ++p)
                for (auto c = p->constBegin(); c != p->constEnd(); ++c)
                    all.push_back(digestAddress(b.key(), p.key(), c.key()) + "=" + format(*c));
        return all;
    }

    // The keys written here must match the names in the test's expected list, because the test
    // joins the two by name.
    std::map<std::string, Digest> digests() const {
        std::map<std::string, Digest> out;
        const auto number = [](auto value) { return std::to_string(value); };

        std::vector<std::string> blockNames;
        for (auto it = m_blockNames.constBegin(); it != m_blockNames.constEnd(); ++it)
            blockNames.push_back(it.key().toStdString() + "=" + number(*it));
        out["blockNames"] = digestOf(blockNames);

        std::vector<std::string> parameterNames;
        for (auto b = m_parameterNames.constBegin(); b != m_parameterNames.constEnd(); ++b)
            for (auto p = b->constBegin(); p != b->constEnd(); ++p)
                parameterNames.push_back(number(b.key()) + ":" + p.key().toStdString() + "=" + number(*p));
        out["parameterNames"] = digestOf(parameterNames);

        out["leaves"] = digestOf(entries3(m_leaves, digestLeaf));

        // Written leaf first and address second, so this reverse table is hashed on its own and
        // not inferred from m_leaves. Both are expected to hold 164283 entries.
        std::vector<std::string> leafAddresses;
        for (auto n = m_leafAddresses.constBegin(); n != m_leafAddresses.constEnd(); ++n)
            for (auto i = n->constBegin(); i != n->constEnd(); ++i)
                leafAddresses.push_back(digestLeaf(TMemLeaf{n.key(), i.key()}) + "=" +
                                        digestAddress(i->block, i->parameter, i->channel));
        out["leafAddresses"] = digestOf(leafAddresses);

        const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
        out["indexUsed"] = digestOf(entries3(m_indexUsed, flag));
        out["forceUpdate"] = digestOf(entries3(m_forceUpdate, flag));
        out["insideMinimum"] = digestOf(entries3(m_insideMinimum, number));
        out["insideMaximum"] = digestOf(entries3(m_insideMaximum, number));
        out["insideDefault"] = digestOf(entries3(m_insideDefault, number));
        // Nothing has been written since registration, so the current values equal the defaults;
        // the two expected rows therefore carry the same hash.
        out["insideCurrent"] = digestOf(entries3(m_insideCurrent, number));

        std::vector<std::string> displayNames;
        for (auto b = m_displayNames.constBegin(); b != m_displayNames.constEnd(); ++b)
            for (auto p = b->constBegin(); p != b->constEnd(); ++p)
                displayNames.push_back(number(b.key()) + "," + number(p.key()) + "=" + (*p ? *p : "null"));
        out["displayNames"] = digestOf(displayNames);

        // A value-name function by what it answers for the first values.
        std::vector<std::string> textFunctions;
        for (auto b = m_insideTextFunctions.constBegin(); b != m_insideTextFunctions.constEnd(); ++b)
            for (auto p = b->constBegin(); p != b->constEnd(); ++p) {
                std::string texts;
                // A null function ends the loop at once and leaves an empty text, while a null
                // answer from a real function is recorded as "null". The '|' keeps the eight
                // answers apart.
                for (SINT32 v = 0; v < 8 && *p; ++v) {
                    const char* text = (*p)(v);
                    texts += std::string(text ? text : "null") + "|";
                }
                textFunctions.push_back(number(b.key()) + "," + number(p.key()) + "=" + texts);
            }
        out["insideTextFunctions"] = digestOf(textFunctions);

        std::vector<std::string> updaters;
        for (void* node : m_updaterNodes) updaters.push_back(digestNodeName(node));
        // Passing false keeps the list's order in the hash, so the same nodes registered in
        // another order count as a difference. The set below is sorted, because only its
        // membership matters.
        out["updaterNodes"] = digestOf(updaters, false);
        std::vector<std::string> updaterSet;
        for (void* node : m_updaterNodeSet) updaterSet.push_back(digestNodeName(node));
        out["updaterNodeSet"] = digestOf(updaterSet);

        // The leaf maps, through their lookups over every registered address and leaf.
        std::vector<std::string> typeLeaves;
        std::vector<std::string> typeIndices;
        std::vector<std::string> forward;
        std::vector<std::string> backward;
        for (auto b = m_leaves.constBegin(); b != m_leaves.constEnd(); ++b)
            for (auto p = b->constBegin(); p != b->constEnd(); ++p)
                for (auto c = p->constBegin(); c != p->constEnd(); ++c) {
                    // Addresses without an effect-type leaf answer null and are left out, so only
                    // the few that have one reach the hash.
                    if (void* leaf = maps.typeLeaf(b.key(), p.key(), c.key()))
                        typeLeaves.push_back(digestAddress(b.key(), p.key(), c.key()) + "=" +
                                             digestNodeName(leaf));
                    TMemLeaf twin;
                    if (maps.voiceModeTwin(*c, twin)) {
                        forward.push_back(digestLeaf(*c) + "=" + digestLeaf(twin));
                        TMemLeaf back;
                        // The way back is asked with the twin just found, so this hashes the
                        // reverse direction for every pair reached forward.
                        if (maps.multiModeTwin(twin, back))
                            backward.push_back(digestLeaf(twin) + "=" + digestLeaf(back));
                    }
                }
        // Nodes reached only as voice-mode twins have no address of their own, so the address keys
        // alone would miss them. The voice leaves are added, and sorting by pointer lets unique
        // drop the nodes found in both.
        const QList<void*> addressedNodes = m_leafAddresses.keys();
        std::vector<void*> leafNodes(addressedNodes.begin(), addressedNodes.end());
        const std::vector<void*> voiceLeaves = maps.voiceModeLeaves();
        leafNodes.insert(leafNodes.end(), voiceLeaves.begin(), voiceLeaves.end());
        std::sort(leafNodes.begin(), leafNodes.end());
        leafNodes.erase(std::unique(leafNodes.begin(), leafNodes.end()), leafNodes.end());
        for (void* node : leafNodes) {
            UINT32 index = 0;
            if (maps.typeLeafIndex(node, index))
                typeIndices.push_back(digestNodeName(node) + "=" + number(index));
        }
        // The count comes from the maps, not from the entries collected here. An entry that no
        // registered address reaches would raise the count even though the hash cannot show it.
        out["typeLeaves"] = Digest{maps.typeLeafCount(), digestOf(typeLeaves).hash};
        out["typeLeafIndices"] = Digest{maps.typeLeafIndexCount(), digestOf(typeIndices).hash};
        out["voiceModeTwins"] = Digest{maps.voiceModeTwinCount(), digestOf(forward).hash};
        out["multiModeTwins"] = digestOf(backward);
        std::vector<std::string> voiceLeafNames;
        for (void* node : voiceLeaves) voiceLeafNames.push_back(digestNodeName(node));
        out["voiceModeLeaves"] = digestOf(voiceLeafNames, false);

        // The digests above stand for the tables only while node names are unique.
        std::vector<void*> all(m_updaterNodes.begin(), m_updaterNodes.end());
        all.insert(all.end(), voiceLeaves.begin(), voiceLeaves.end());
        std::sort(all.begin(), all.end());
        // Repeats of one node are dropped by pointer before the names are taken; otherwise a node
        // present in both lists would look like a name clash.
        all.erase(std::unique(all.begin(), all.end()), all.end());
        std::vector<std::string> names;
        for (void* node : all) names.push_back(digestNodeName(node));
        std::sort(names.begin(), names.end());
        // Here count is the number of nodes and hash the number of distinct names: three nodes
        // with one name repeated give {3, 2}. The test requires the two to be equal.
        out["uniqueNodeNames"] =
            Digest{names.size(), std::size_t(std::unique(names.begin(), names.end()) - names.begin())};
        return out;
    }
};

struct LeafMapsDigestState {
    LeafMapsDigestState() { Vorn_LeafMaps::registerLeafMaps(service, *model.core, service.maps); }

    // Members are built in this order and destroyed in reverse, so the model exists before the
    // constructor body registers its nodes and outlives the service that holds pointers to them.
    LeafMapsCore model;
    LeafMapsDigestService service;
};

TEST(LeafMapsDigest, EveryTableHoldsTheSameEntriesAsBefore) {
    LeafMapsDigestState state;
    const std::map<std::string, Digest> digests = state.service.digests();

    const Digest names = digests.at("uniqueNodeNames");
    // An assertion, not an expectation: with shared names, equal hashes would no longer prove
    // equal tables, so the comparisons below would mean little.
    ASSERT_EQ(names.count, names.hash) << "two nodes share a name: the digests would not tell them apart";

    const std::map<std::string, Digest> expected = {
        {"blockNames", {216u, 0xa01ed44c925041e4ull}},
        {"displayNames", {2u, 0x6449164e84c16644ull}},
        {"forceUpdate", {2464u, 0x32a21e9d301fc8e7ull}},
        {"indexUsed", {2612u, 0xbb11a21f4fe825cbull}},
        {"insideCurrent", {82u, 0xe777f6ea873416bfull}},
        {"insideDefault", {82u, 0xe777f6ea873416bfull}},
        {"insideMaximum", {82u, 0xcc2c9b67f33498a4ull}},
        {"insideMinimum", {82u, 0xb60b4a81f3215b35ull}},
        {"insideTextFunctions", {2u, 0x1cf3e142eb049f60ull}},
        {"leafAddresses", {164283u, 0xd2c95c8294de0713ull}},
        {"leaves", {164283u, 0xc9de8da8c552f03ull}},
        {"multiModeTwins", {81u, 0x63459b82bd2f2cf4ull}},
        {"parameterNames", {10533u, 0x4f6a5c92a2247ddull}},
        {"typeLeafIndices", {36u, 0xdb9a2419507a89f9ull}},
        {"typeLeaves", {35u, 0x961c68ea412bd39bull}},
        {"updaterNodeSet", {2655u, 0xb49b98630e3eae8ull}},
        {"updaterNodes", {2655u, 0xdfb1180cf474312cull}},
        {"voiceModeLeaves", {8u, 0x643942bd09ddd6f0ull}},
        {"voiceModeTwins", {81u, 0x3fdb1b84593db2eull}},
    };
    // Builds rows in the same form as the expected list, so a deliberate change can be carried
    // over. It is printed when the set of tables differs; a changed count or hash reports only the
    // table's name.
    std::string actualTable;
    for (const auto& [name, digest] : digests) {
        if (name == "uniqueNodeNames") continue;
        actualTable += "{\"" + name + "\", {" + std::to_string(digest.count) + "u, 0x" +
                       QString::number(qulonglong(digest.hash), 16).toStdString() + "ull}},\n";
    }
    for (const auto& [name, digest] : digests) {
        if (name == "uniqueNodeNames") continue;
        const auto found = expected.find(name);
        ASSERT_NE(found, expected.end()) << name << "\n" << actualTable;
        EXPECT_EQ(digest.count, found->second.count) << name;
        EXPECT_EQ(digest.hash, found->second.hash) << name;
    }
    // The extra 1 is uniqueNodeNames, which has no expected row: 19 rows against 20 digests. This
    // catches an expected table that was never digested, which the loop above cannot see.
    EXPECT_EQ(expected.size() + 1, digests.size()) << actualTable;
}

} // namespace
