// The packed address tables: every SINT16 of each field keeps its value, a
// block's grid answers only for what was registered, addresses far apart go
// to the hash without losing anything, and the counts and the sorted view say
// the same as the entries.
#include "framework/modelservice/ModelServiceAddressTables.h"
#include "ModelServiceTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace {

using namespace ModelServiceAddress_tollan;
using Address = std::tuple<SINT16, SINT16, SINT16>;

constexpr SINT16 kLow = SHRT_MIN;
constexpr SINT16 kHigh = SHRT_MAX;

// Node handles: only compared, never followed.
int g_nodes[4];
void* nodeAt(int n) {
    return &g_nodes[n];
}

TEST(ModelServiceAddressTables, PackedKeysKeepEveryFieldAtTheExtremes) {
    const SINT16 values[] = {kLow, SINT16(kLow + 1), -2, -1, 0, 1, 255, 256, SINT16(kHigh - 1), kHigh};
    std::set<UINT64> keys;
    for (SINT16 b : values)
        for (SINT16 p : values)
            for (SINT16 c : values) {
                const UINT64 key = packAddress(b, p, c);
                EXPECT_EQ(addressBlock(key), b);
                EXPECT_EQ(addressParameter(key), p);
                EXPECT_EQ(addressChannel(key), c);
                keys.insert(key);
            }
    EXPECT_EQ(keys.size(), std::size(values) * std::size(values) * std::size(values));
}

// Leaves at the extremes of each field, in one block and across blocks: the
// grid cannot hold most of them, the hash must.
TEST(ModelServiceAddressTables, LeafTableFindsExactlyWhatWasSetAtTheExtremes) {
    const std::vector<Address> set = {
        {0, 0, 0},     {0, 1, 0},          {0, 1, 15},
        {0, kHigh, 0}, {0, kLow, 0},       {0, 1, kLow},
        {0, 1, kHigh}, {kLow, kLow, kLow}, {kHigh, kHigh, kHigh},
        {-1, -1, -1},  {kLow, 0, 0},       {kHigh, 0, 0},
        {-1, 0, 0},    {1, -1, 0},
    };
    TLeafTable table;
    std::map<Address, TMemLeaf> expected;
    UINT32 index = 0;
    for (const Address& address : set) {
        const TMemLeaf leaf{nodeAt(int(index % 3)), index * 7 + 1};
        table.set(std::get<0>(address), std::get<1>(address), std::get<2>(address), leaf);
        expected[address] = leaf;
        ++index;
    }
    EXPECT_EQ(table.size(), expected.size());
    for (const auto& [address, leaf] : expected)
        EXPECT_EQ(table.find(std::get<0>(address), std::get<1>(address), std::get<2>(address)), leaf)
            << std::get<0>(address) << "," << std::get<1>(address) << "," << std::get<2>(address);

    // Neighbours of every entry that were never set, inside and outside the grids.
    for (const auto& [address, leaf] : expected) {
        const auto [b, p, c] = address;
        for (const Address& near :
             {Address{b, SINT16(p + 1), c}, Address{b, p, SINT16(c + 1)}, Address{SINT16(b + 1), p, c},
              Address{b, SINT16(p - 1), c}, Address{b, p, SINT16(c - 1)}, Address{SINT16(b - 1), p, c}}) {
            if (expected.count(near)) continue;
            EXPECT_TRUE(table.find(std::get<0>(near), std::get<1>(near), std::get<2>(near)).isNull())
                << std::get<0>(near) << "," << std::get<1>(near) << "," << std::get<2>(near);
        }
    }

    // The sorted view holds the same entries, in address order.
    std::vector<std::pair<Address, TMemLeaf>> seen;
    for (auto b = table.constBegin(); b != table.constEnd(); ++b)
        for (auto p = b->constBegin(); p != b->constEnd(); ++p)
            for (auto c = p->constBegin(); c != p->constEnd(); ++c)
                seen.emplace_back(Address{b.key(), p.key(), c.key()}, *c);
    const std::vector<std::pair<Address, TMemLeaf>> sorted(expected.begin(), expected.end());
    EXPECT_EQ(seen, sorted);
}

// A later leaf of an address replaces the earlier one, in the grid and in the
// hash, without counting the address twice; the counts follow.
TEST(ModelServiceAddressTables, LeafTableReplacesAndCountsByBlock) {
    TLeafTable table;
    table.set(5, 1, 0, TMemLeaf{nodeAt(0), 1});
    table.set(5, 2, 3, TMemLeaf{nodeAt(0), 2});
    table.set(5, kHigh, 0, TMemLeaf{nodeAt(1), 9}); // far outside: the hash
    table.set(5, 1, 0, TMemLeaf{nodeAt(2), 4});
    table.set(5, kHigh, 0, TMemLeaf{nodeAt(3), 5});
    table.set(5, 7, 0, TMemLeaf{}); // a null leaf is not an entry

    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.find(5, 1, 0), (TMemLeaf{nodeAt(2), 4}));
    EXPECT_EQ(table.find(5, kHigh, 0), (TMemLeaf{nodeAt(3), 5}));
    EXPECT_TRUE(table.find(5, 7, 0).isNull());
    EXPECT_EQ(table.blockCount(), 1u);
    EXPECT_TRUE(table.containsBlock(5));
    EXPECT_FALSE(table.containsBlock(6));
    EXPECT_EQ(table.parameterCount(5), 3);
    EXPECT_EQ(table.parameterCount(6), -1);
    EXPECT_EQ(table.highestChannel(5), 3);
    EXPECT_EQ(table.highestChannel(6), -1);
}

// Registration orders that move the grid's corner down or widen it after
// several parts: every leaf stays where it was set. Checked against a plain
// map over random addresses near and far.
TEST(ModelServiceAddressTables, LeafTableAgreesWithAMapUnderAnyRegistrationOrder) {
    std::mt19937 random(56);
    for (int round = 0; round < 20; ++round) {
        TLeafTable table;
        std::map<Address, TMemLeaf> expected;
        const int spread = round < 10 ? 24 : 4000;
        std::uniform_int_distribution<int> field(-spread, spread);
        std::uniform_int_distribution<int> block(-2, 2);
        for (int n = 0; n < 600; ++n) {
            const Address address{SINT16(block(random)), SINT16(field(random)), SINT16(field(random) / 4)};
            const TMemLeaf leaf{nodeAt(n % 4), UINT32(n)};
            table.set(std::get<0>(address), std::get<1>(address), std::get<2>(address), leaf);
            expected[address] = leaf;
        }
        ASSERT_EQ(table.size(), expected.size()) << round;
        for (const auto& [address, leaf] : expected)
            ASSERT_EQ(table.find(std::get<0>(address), std::get<1>(address), std::get<2>(address)), leaf)
                << round;
        for (int n = 0; n < 600; ++n) {
            const Address probe{SINT16(block(random)), SINT16(field(random)), SINT16(field(random) / 4)};
            const auto found = expected.find(probe);
            ASSERT_EQ(table.find(std::get<0>(probe), std::get<1>(probe), std::get<2>(probe)),
                      found == expected.end() ? TMemLeaf{} : found->second)
                << round;
        }
        for (SINT16 b = -2; b <= 2; ++b) {
            std::set<SINT16> parameters;
            int highest = -1;
            for (const auto& [address, leaf] : expected)
                if (std::get<0>(address) == b) {
                    parameters.insert(std::get<1>(address));
                    highest = std::max<int>(highest, std::get<2>(address));
                }
            EXPECT_EQ(table.parameterCount(b), parameters.empty() ? -1 : int(parameters.size()))
                << round << " " << b;
            EXPECT_EQ(table.highestChannel(b), highest) << round << " " << b;
        }
    }
}

TEST(ModelServiceAddressTables, AddressMapKeepsValuesAndItsView) {
    TAddressMap<SINT32> map;
    map(kLow, kHigh, -1) = 7;
    map(kHigh, kLow, 0) = -9;
    map(0, 0, 3) = 1;
    map(0, 0, 3) += 1;
    ASSERT_NE(map.find(kLow, kHigh, -1), nullptr);
    EXPECT_EQ(*map.find(kLow, kHigh, -1), 7);
    EXPECT_EQ(*map.find(kHigh, kLow, 0), -9);
    EXPECT_EQ(*map.find(0, 0, 3), 2);
    EXPECT_EQ(map.find(0, 0, 2), nullptr);
    EXPECT_EQ(map.find(kHigh, kHigh, -1), nullptr);
    EXPECT_EQ(map.size(), 3u);
    EXPECT_EQ(map.highestChannel(kLow), -1);
    EXPECT_EQ(map.highestChannel(0), 3);
    EXPECT_EQ(map.highestChannel(1), -1);
    EXPECT_FALSE(map.containsBlock(1));

    std::vector<std::pair<Address, SINT32>> seen;
    for (auto b = map.constBegin(); b != map.constEnd(); ++b)
        for (auto p = b->constBegin(); p != b->constEnd(); ++p)
            for (auto c = p->constBegin(); c != p->constEnd(); ++c)
                seen.emplace_back(Address{b.key(), p.key(), c.key()}, *c);
    const std::vector<std::pair<Address, SINT32>> expected = {
        {{kLow, kHigh, -1}, 7}, {{0, 0, 3}, 2}, {{kHigh, kLow, 0}, -9}};
    EXPECT_EQ(seen, expected);

    // A new entry is in the next view.
    map(0, 1, 0) = 5;
    int entries = 0;
    for (auto b = map.constBegin(); b != map.constEnd(); ++b)
        for (auto p = b->constBegin(); p != b->constEnd(); ++p)
            for (auto c = p->constBegin(); c != p->constEnd(); ++c)
                ++entries;
    EXPECT_EQ(entries, 4);
}

// Through the service: addresses at the extremes reach their leaves, inside
// values and marks, and nothing else answers.
class ModelServiceAddressExtremesTest : public mstest::ModelServiceFixture {};

TEST_F(ModelServiceAddressExtremesTest, ExtremeAddressesReachTheirLeavesAndCountsFollow) {
    using mstest::nodeOf;
    const int blocksBefore = api.MAPI_getNumElements(nullptr);
    const Address leaves[] = {{kLow, kLow, kLow}, {kLow, kHigh, kHigh}, {kHigh, 0, -1}, {kHigh, -1, 0}};
    UINT32 index = 0;
    for (const auto& [b, p, c] : leaves)
        addAssistantMap(&api, "kEdge", "kEdge", b, p, c, nodeOf(model.param8), index++);
    addInsideValMap(&api, "kEdgeInside", "kValue", -2, kHigh, kLow, -5, 5, 1);

    index = 0;
    for (const auto& [b, p, c] : leaves) {
        const TMemLeaf leaf = api.leafFromAddress(b, p, c);
        EXPECT_EQ(leaf, (TMemLeaf{nodeOf(model.param8), index})) << b << "," << p << "," << c;
        const IMemAPI::TSingleBaseAddress address = api.addressFromLeaf(leaf);
        EXPECT_EQ(std::tuple(address.block, address.parameter, address.channel), std::tuple(b, p, c));
        ++index;
    }
    for (const Address& absent : {Address{kLow, kLow, SINT16(kLow + 1)}, Address{kHigh, 0, 0},
                                  Address{kHigh, 1, -1}, Address{SINT16(kLow + 1), kLow, kLow}}) {
        SINT32 result = S_OK;
        EXPECT_TRUE(
            api.leafFromAddress(std::get<0>(absent), std::get<1>(absent), std::get<2>(absent)).isNull());
        api.MAPI_getIndParam(std::get<0>(absent), std::get<1>(absent), std::get<2>(absent), false, &result);
        EXPECT_EQ(result, E_FAIL);
    }

    SINT32 result = E_FAIL;
    EXPECT_EQ(api.MAPI_getIndParam(-2, kHigh, kLow, false, &result), 1);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(api.MAPI_setIndParam(-2, kHigh, kLow, 99, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(api.MAPI_getIndParam(-2, kHigh, kLow, false, &result), 5);
    EXPECT_EQ(api.MAPI_getIndParamMin(-2, kHigh, kLow, &result), -5);

    EXPECT_EQ(api.MAPI_getNumElements(nullptr), blocksBefore + 2);
    EXPECT_EQ(api.MAPI_getNumParams(kLow, &result), 2);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(api.MAPI_getNumParams(kHigh, nullptr), 2);
    EXPECT_EQ(api.MAPI_getNumParams(-2, &result), 0);
    EXPECT_EQ(result, E_FAIL);
    // Channels count from 0 to the highest of the leaves and inside values.
    EXPECT_EQ(api.MAPI_getNumChannels(kHigh, &result), 1);
    EXPECT_EQ(result, S_OK);
}

} // namespace

namespace {

// Leaves of many nodes, registered in an order that makes each node's slots
// grow and move again and again, with look-ups in between (the service keeps
// the last nodes it looked up): every look-up answers as a map of the
// registrations does, a leaf keeps its first address, and leaves never
// registered (indices between, past the end, far beyond, other nodes) have none.
TEST(ModelServiceLeafSlots, LookUpsFollowEveryRegistrationOfManyNodes) {
    // The service without an assistant: nodes are only compared, never followed.
    mstest::TestModelService api;
    api.initialize();
    constexpr int kNodes = 600;
    std::vector<char> nodeBytes(std::size_t(kNodes) * 48);
    auto node = [&](int n) { return static_cast<void*>(&nodeBytes[std::size_t(n) * 48]); };
    struct Shape {
        const char* name;
        int rounds;
        UINT32 step;  // the index a node adds each round
        UINT32 first; // the first index
    };
    const std::vector<Shape> shapes = {
        {"dense, growing one at a time", 6, 1, 0},
        {"dense with gaps", 5, 7, 3},
        {"past the dense limit", 3, 40000, 65536},
    };
    std::map<std::pair<void*, UINT32>, IMemAPI::TSingleBaseAddress> expected;
    std::mt19937 random(3);
    SINT16 block = 1;
    auto check = [&](void* n, UINT32 index, const char* name) {
        const auto found = expected.find({n, index});
        IMemAPI::TSingleBaseAddress address{-7, -7, -7};
        const bool has = api.findLeafAddress(TMemLeaf{n, index}, address);
        ASSERT_EQ(has, found != expected.end()) << name << " index " << index;
        ASSERT_EQ(api.hasLeafAddress(TMemLeaf{n, index}), has) << name << " index " << index;
        if (!has) return;
        EXPECT_EQ(std::tuple(address.block, address.parameter, address.channel),
                  std::tuple(found->second.block, found->second.parameter, found->second.channel))
            << name << " index " << index;
    };
    for (const Shape& shape : shapes) {
        for (int round = 0; round < shape.rounds; ++round) {
            for (int n = 0; n < kNodes; ++n) {
                const UINT32 index = shape.first + shape.step * UINT32(round) + UINT32(n % 3);
                const IMemAPI::TSingleBaseAddress address{block, SINT16(n % 200), SINT16(round)};
                addAssistantMap(&api, "kMany", "kMany", address.block, address.parameter, address.channel,
                                node(n), index);
                expected.emplace(std::pair(node(n), index), address); // the first address stays
                // A look-up of a node met a while ago, and of this one.
                const int other = int(random() % kNodes);
                check(node(other), shape.first + shape.step * UINT32(round) + UINT32(other % 3), shape.name);
                check(node(n), index, shape.name);
            }
            ++block;
        }
    }
    // A leaf registered again under another address keeps its first.
    addAssistantMap(&api, "kMany", "kMany", 900, 1, 1, node(5), 0 + 5 % 3);
    for (int n = 0; n < kNodes; ++n) {
        for (const Shape& shape : shapes) {
            for (int round = -1; round <= shape.rounds; ++round) {
                const UINT32 base = shape.first + shape.step * UINT32(round);
                for (UINT32 k = 0; k < 4; ++k)
                    check(node(n), base + k, shape.name);
            }
        }
        check(node(n), 0xFFFFFFF0u, "far beyond");
    }
    check(&nodeBytes[1], 0, "inside a node, not a node");
    check(nullptr, 0, "null");
}

} // namespace
