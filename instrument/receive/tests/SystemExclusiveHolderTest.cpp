/*
 * Tests the tree that routes a system exclusive message through its three address bytes (high,
 * mid, low) to the node that handles it. The tree tests walk a freshly built holder and compare
 * its nodes with a hand-written table of handler classes, counts and low-byte ranges. The dispatch
 * tests send byte sequences through the holder, then check the result code and, for many writes,
 * the value left in the model. The end-to-end tests also subscribe an updater to one part's
 * parameters and read what reaches the bridge log. Results depend on the mode, the current part
 * and its voice type, so these are set before a message is sent.
 */
#include "ReceiveBasesTestSupport.h"
#include "instrument/convert/MultiConvertUpdaters.h"
#include "instrument/message/MeassageSpecInterface.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/receive/ReceivedFavorites.h"
#include "instrument/receive/ReceivedOperations.h"
#include "instrument/receive/ReceivedParameterHandlers.h"
#include "instrument/receive/SystemExclusiveHolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

namespace system_exclusive_holder_test {

using namespace CMA_tollan;
using cma_receive_test::Bytes;
using cma_receive_test::Demo;
using cma_receive_test::Multi;
using cma_receive_test::SysExReceiveSide;
using cma_receive_test::Voice;
using cma_receive_test::message;
using cma_receive_test::rawMessage;
using cma_receive_test::requestMessage;

// The base is constructed before the holder and destroyed after it, so the state pointer given to
// the holder stays valid for the holder's whole life. The byte sequences passed in start at the
// high address byte, without the F0 and the header bytes that precede it in a sent message.
struct HolderSide : SysExReceiveSide {
    explicit HolderSide(UINT32 mode = Multi) : SysExReceiveSide(mode) {}
    UINT32 change(Bytes const& m) {
        return holder.receivedParameterChange(&receive, m.data(), static_cast<UINT32>(m.size()));
    }
    UINT32 ask(Bytes const& m) { return holder.receivedRequest(&receive, m.data(), static_cast<UINT32>(m.size())); }
    // Walks the three levels in address order and gives null as soon as a level has no node, so a
    // test can use one null check for a gap at any depth.
    MIDIBase* handler(UINT8 high, UINT8 mid, UINT8 low) {
        MIDIBase* h = holder.top(high);
        MIDIBase* m = h ? h->next(mid) : nullptr;
        return m ? m->next(low) : nullptr;
    }
    SystemExclusiveHolder holder{&state};
};

// The value starts at zero, so a read that delivers nothing compares as 0. Callers name T
// explicitly, which lets them pass a block whose class derives from ModelParams<T>.
template <class T> T valueOf(ModelParams<T>& block, UINT32 index) {
    T v{};
    block.get(v, index, false);
    return v;
}

// ---- the tree ----

// The distinct children of a node, each with the keys it stands under.
std::map<MIDIBase*, std::vector<UINT8>> childrenOf(MIDIBase* node) {
    // Grouping by pointer folds a node that stands under several keys into one entry. Part node
    // 0x37, for example, gives one child with the sixteen keys 0x00 to 0x0F.
    std::map<MIDIBase*, std::vector<UINT8>> children;
    // The counter is wider than a byte because a UINT8 would wrap from 255 to 0 and never end the
    // loop. Going upwards also leaves each key list sorted.
    for (UINT32 key = 0; key < 256; ++key)
        if (MIDIBase* c = node->next(static_cast<UINT8>(key))) children[c].push_back(static_cast<UINT8>(key));
    return children;
}

// The start values are reversed on purpose: lowest begins at the top of the byte range and highest
// at the bottom, so the first handler found replaces both.
struct Registered {
    UINT32 count = 0;
    UINT8 lowest = 0xFF;
    UINT8 highest = 0;
};

// Table-driven handlers of one mid node, by class.
std::map<std::type_index, Registered> handlersOf(MIDIBase* mid) {
    // Children that do not derive from SysExLowBase are left out, so operation nodes never enter
    // these figures. The dynamic type of the child is the map key, which keeps the 8-bit and
    // 16-bit handlers of one mid node apart.
    std::map<std::type_index, Registered> byClass;
    for (auto const& [child, keys] : childrenOf(mid)) {
        if (!dynamic_cast<SysExLowBase*>(child)) continue;
        // The figures below read the first key only, so they hold just as long as a handler has a
        // single low byte. This check reports a failure but does not stop the walk.
        EXPECT_EQ(keys.size(), 1u) << "a handler stands under one low byte";
        Registered& r = byClass[std::type_index(typeid(*child))];
        ++r.count;
        r.lowest = std::min(r.lowest, keys.front());
        r.highest = std::max(r.highest, keys.front());
    }
    return byClass;
}

// One expected line: how many handlers of a class stand under a high and mid byte, and the lowest
// and highest low byte they use. The range may have gaps or hold other classes. The 36
// RecevedSystemParam8 handlers lie between 0x00 and 0x32, while 0x02 inside that range belongs to
// RecevedSystemParam16.
struct RegisteredRow {
    UINT8 high;
    UINT8 mid;
    std::type_index handler;
    UINT32 count;
    UINT8 lowest;
    UINT8 highest;
};

template <class T> std::type_index t() {
    return std::type_index(typeid(T));
}

// The table names a shared mid node once, by its first mid byte, so the sixteen part mids of 0x37
// appear as mid 0x00 only. The counts add up to 915: 673 in the first list and 121 in the shared
// list, which is added for two high bytes (673 + 2 * 121). A change to the registration tables
// must be matched here and in the total.
std::vector<RegisteredRow> registeredHandlers() {
    std::vector<RegisteredRow> rows = {
        {0x00, 0x00, t<RecevedSystemParam8>(), 36, 0x00, 0x32},
        {0x00, 0x00, t<RecevedSystemParam16>(), 1, 0x02, 0x02},
        {0x00, 0x05, t<RecevedSystemSeqSetupParam8>(), 2, 0x0B, 0x0C},
        {0x00, 0x20, t<RecevedSystemMasterEqParam8>(), 17, 0x00, 0x13},
        {0x00, 0x21, t<RecevedSystemMasterEffParam16>(), 18, 0x00, 0x21},
        {0x00, 0x21, t<RecevedSystemMasterEffParam8>(), 1, 0x23, 0x23},
        {0x00, 0x30, t<RecevedSystemMicroTuningParam8>(), 12, 0x00, 0x16},
        {0x00, 0x41, t<RecevedSystemAudioInPartParam8>(), 7, 0x00, 0x07},
        {0x00, 0x50, t<RecevedMicroTuningName>(), 20, 0x00, 0x13},
        {0x00, 0x60, t<RecevedQuickSetupName>(), 8, 0x00, 0x07},
        {0x00, 0x60, t<RecevedSystemQuickSetupParam8>(), 4, 0x08, 0x0B},
        {0x36, 0x00, t<RecevedMultiCommonName>(), 20, 0x00, 0x13},
        {0x36, 0x00, t<RecevedMultiCommonParam8>(), 3, 0x1E, 0x3E},
        {0x36, 0x00, t<RecevedMultiPartParam8>(), 1, 0x4D, 0x4D},
        {0x36, 0x01, t<RecevedMultiReverbParam16>(), 18, 0x00, 0x21},
        {0x36, 0x01, t<RecevedMultiReverbParam8>(), 2, 0x23, 0x24},
        {0x36, 0x02, t<RecevedMultiChorusParam16>(), 18, 0x00, 0x21},
        {0x36, 0x02, t<RecevedMultiChorusParam8>(), 3, 0x23, 0x25},
        {0x36, 0x10, t<RecevedMultiMasterEqParam8>(), 17, 0x00, 0x13},
        {0x36, 0x11, t<RecevedMultiMasterEffParam16>(), 18, 0x00, 0x21},
        {0x36, 0x11, t<RecevedMultiMasterEffParam8>(), 1, 0x23, 0x23},
        {0x36, 0x30, t<RecevedArpeggioCommonParam8>(), 7, 0x00, 0x0B},
        {0x36, 0x30, t<RecevedArpeggioCommonParam16>(), 1, 0x01, 0x01},
        {0x37, 0x00, t<RecevedMultiPartVoice>(), 3, 0x01, 0x03},
        {0x37, 0x00, t<RecevedMultiPartParam8>(), 38, 0x04, 0x2F},
        {0x37, 0x00, t<RecevedMultiPartEqParam8>(), 7, 0x31, 0x3B},
        {0x38, 0x00, t<RecevedArpeggioPartParam8>(), 36, 0x00, 0x36},
        {0x38, 0x00, t<RecevedArpeggioPartParam16>(), 5, 0x38, 0x40},
        {0x39, 0x41, t<RecevedMultiAudioInPartParam8>(), 7, 0x00, 0x07},
        {0x40, 0x00, t<RecevedVoiceCommonName>(), 20, 0x00, 0x13},
        {0x40, 0x00, t<RecevedVoiceCommonParam8>(), 33, 0x18, 0x4D},
        {0x40, 0x00, t<RecevedVoiceInsertionParam8>(), 1, 0x4E, 0x4E},
        {0x40, 0x00, t<RecevedMultiPartEqParam8ForVoiceMode>(), 7, 0x2D, 0x37},
        {0x40, 0x06, t<RecevedVoiceCommonParam8>(), 54, 0x00, 0x44},
        {0x41, 0x00, t<RecevedVoiceElementParam8>(), 76, 0x00, 0x5E},
        {0x41, 0x00, t<RecevedVoiceElementParam16>(), 1, 0x03, 0x03},
        {0x42, 0x00, t<RecevedVoiceElementParam8>(), 53, 0x00, 0x45},
        {0x46, 0x00, t<RecevedVoiceCommonName>(), 20, 0x00, 0x13},
        {0x46, 0x00, t<RecevedVoiceCommonParam8>(), 19, 0x18, 0x48},
        {0x46, 0x00, t<RecevedVoiceInsertionParam8>(), 1, 0x46, 0x46},
        {0x46, 0x00, t<RecevedMultiPartEqParam8ForVoiceMode>(), 7, 0x2D, 0x37},
        {0x46, 0x08, t<RecevedVoiceCommonParam8>(), 18, 0x00, 0x1C},
        {0x47, 0x00, t<RecevedVoiceElementParam8>(), 31, 0x00, 0x2E},
        {0x47, 0x00, t<RecevedVoiceElementParam16>(), 1, 0x06, 0x06},
    };
    // The voice common mids both voice types share.
    for (UINT8 high : {UINT8{0x40}, UINT8{0x46}}) {
        // Most of these classes are the ForVoiceMode variants, which reach the multi's effect and
        // arpeggio blocks through a voice address. They are other classes than those under 0x36
        // and 0x38 because they apply a mode test of their own.
        std::vector<RegisteredRow> shared = {
            {high, 0x01, t<RecevedMultiReverbParam16ForVoiceMode>(), 18, 0x00, 0x21},
            {high, 0x01, t<RecevedMultiReverbParam8ForVoiceMode>(), 2, 0x23, 0x24},
            {high, 0x02, t<RecevedMultiChorusParam16ForVoiceMode>(), 18, 0x00, 0x21},
            {high, 0x02, t<RecevedMultiChorusParam8ForVoiceMode>(), 3, 0x23, 0x25},
            {high, 0x03, t<RecevedVoiceInsertionAParam16>(), 18, 0x00, 0x21},
            {high, 0x04, t<RecevedVoiceInsertionBParam16>(), 18, 0x00, 0x21},
            {high, 0x07, t<RecevedVoiceAuditionParam16>(), 1, 0x00, 0x00},
            {high, 0x07, t<RecevedVoiceAuditionParam8>(), 2, 0x02, 0x03},
            {high, 0x30, t<RecevedArpeggioCommonParam8ForVoiceMode>(), 1, 0x00, 0x00},
            {high, 0x30, t<RecevedArpeggioCommonParam16ForVoiceMode>(), 1, 0x01, 0x01},
            {high, 0x30, t<RecevedArpeggioPartParam8ForVoiceMode>(), 34, 0x0D, 0x43},
            {high, 0x30, t<RecevedArpeggioPartParam16ForVoiceMode>(), 5, 0x45, 0x4D},
        };
        rows.insert(rows.end(), shared.begin(), shared.end());
    }
    return rows;
}

TEST(SystemExclusiveHolderTree, EveryMidNodeHoldsItsRegisteredHandlers) {
    HolderSide side;
    std::map<std::pair<UINT8, UINT8>, std::map<std::type_index, Registered>> expected;
    // High, mid and class together must be unique in the table, since a second row with the same
    // three would overwrite the first without notice.
    for (RegisteredRow const& row : registeredHandlers())
        expected[{row.high, row.mid}][row.handler] = Registered{row.count, row.lowest, row.highest};

    // Only listed mid nodes are visited. A table-driven handler under an unlisted mid goes unseen
    // here and shows up in the overall count of the next test instead.
    for (auto const& [key, classes] : expected) {
        MIDIBase* high = side.holder.top(key.first);
        ASSERT_NE(high, nullptr) << int(key.first);
        MIDIBase* mid = high->next(key.second);
        ASSERT_NE(mid, nullptr) << int(key.first) << " " << int(key.second);
        auto const found = handlersOf(mid);
        // Comparing the number of classes catches a class the table does not know; the loop below
        // only looks up the classes it expects.
        EXPECT_EQ(found.size(), classes.size()) << std::hex << int(key.first) << " " << int(key.second);
        for (auto const& [type, want] : classes) {
            auto it = found.find(type);
            ASSERT_NE(it, found.end()) << std::hex << int(key.first) << " " << int(key.second) << " " << type.name();
            EXPECT_EQ(it->second.count, want.count) << std::hex << int(key.first) << " " << int(key.second) << " "
                                                    << type.name();
            EXPECT_EQ(it->second.lowest, want.lowest) << type.name();
            EXPECT_EQ(it->second.highest, want.highest) << type.name();
        }
    }
}

// Walks the whole tree without the table's addresses, then sums the table on its own. The two
// totals agree only if no table-driven handler stands outside the listed nodes.
TEST(SystemExclusiveHolderTree, Exactly915TableDrivenHandlers) {
    HolderSide side;
    UINT32 handlers = 0;
    UINT32 midNodes = 0;
    for (UINT32 high = 0; high < 256; ++high) {
        MIDIBase* top = side.holder.top(static_cast<UINT8>(high));
        if (!top) continue;
        // Taking distinct mid nodes matters for the total: counted per key, the 48 handlers of the
        // shared part node 0x37 would be added sixteen times.
        for (auto const& [mid, keys] : childrenOf(top)) {
            ++midNodes;
            for (auto const& [child, lows] : childrenOf(mid))
                if (dynamic_cast<SysExLowBase*>(child)) ++handlers;
        }
    }
    EXPECT_EQ(handlers, 915u);
    UINT32 fromRows = 0;
    for (RegisteredRow const& row : registeredHandlers()) fromRows += row.count;
    EXPECT_EQ(fromRows, 915u);
    EXPECT_GT(midNodes, 0u);
}

TEST(SystemExclusiveHolderTree, TopLevelNodes) {
    HolderSide side;
    std::set<UINT8> highs;
    for (UINT32 h = 0; h < 256; ++h)
        if (side.holder.top(static_cast<UINT8>(h))) highs.insert(static_cast<UINT8>(h));
    EXPECT_EQ(highs, (std::set<UINT8>{0x00, 0x0A, 0x0D, 0x36, 0x37, 0x38, 0x39, 0x40, 0x41, 0x42, 0x46, 0x47, 0x64,
                                      0x65, 0x70, 0x71}));
    // Checks the holder's own node count against the sixteen addresses found by probing.
    EXPECT_EQ(side.holder.topSize(), 16u);
    EXPECT_NE(dynamic_cast<ReceiveModeChange*>(side.holder.top(0x0A)), nullptr);
    EXPECT_NE(dynamic_cast<ReceivePartSetControl*>(side.holder.top(0x0D)), nullptr);
    struct Kind {
        UINT8 high;
        bool (*is)(MIDIBase*);
    };
    // The typeid comparison demands the exact class, where dynamic_cast would also accept a
    // derived one. It needs a node that is present, because typeid on a dereferenced null pointer
    // throws.
    auto isHigh = [](MIDIBase* n) { return typeid(*n) == typeid(SysExHigh); };
    auto isMulti = [](MIDIBase* n) { return typeid(*n) == typeid(SysExHighMulti); };
    auto isVoice = [](MIDIBase* n) { return typeid(*n) == typeid(SysExHighVoice); };
    auto isNormal = [](MIDIBase* n) { return typeid(*n) == typeid(SysExHighNormalVoice); };
    auto isDrum = [](MIDIBase* n) { return typeid(*n) == typeid(SysExHighDrumVoice); };
    // These fourteen, with 0x0A and 0x0D above, make up the sixteen top nodes. The class decides
    // which state admits a message: multi, voice, normal voice, drum voice, or no restriction for
    // the plain kind.
    Kind const kinds[] = {{0x00, isHigh},   {0x36, isMulti},  {0x37, isMulti},  {0x38, isMulti},
                          {0x39, isMulti},  {0x40, isNormal}, {0x41, isNormal}, {0x42, isNormal},
                          {0x46, isDrum},   {0x47, isDrum},   {0x64, isMulti},  {0x65, isVoice},
                          {0x70, isHigh},   {0x71, isHigh}};
    for (Kind const& k : kinds) EXPECT_TRUE(k.is(side.holder.top(k.high))) << std::hex << int(k.high);
}

// One node object serves a whole run of mid bytes, so comparing pointers proves the sharing. The
// bytes just outside a run must be empty, or a message for a part, element or key that does not
// exist would reach a handler.
TEST(SystemExclusiveHolderTree, SharedMidNodesStandUnderTheirRuns) {
    HolderSide side;
    struct Run {
        UINT8 high, first, last;
    };
    for (Run r : {Run{0x00, 0x30, 0x37}, Run{0x00, 0x50, 0x57}, Run{0x00, 0x60, 0x62}, Run{0x37, 0x00, 0x0F},
                  Run{0x38, 0x00, 0x0F}, Run{0x41, 0x00, 0x07}, Run{0x42, 0x00, 0x07}, Run{0x47, 0x00, 0x48}}) {
        MIDIBase* top = side.holder.top(r.high);
        MIDIBase* first = top->next(r.first);
        ASSERT_NE(first, nullptr);
        for (UINT32 m = r.first; m <= r.last; ++m) EXPECT_EQ(top->next(static_cast<UINT8>(m)), first) << std::hex << m;
        EXPECT_EQ(top->next(static_cast<UINT8>(r.last + 1)), nullptr) << std::hex << int(r.high);
        // A run that starts at 0x00 has no byte before it; the subtraction would give -1, which
        // the cast turns into 0xFF, an address that has nothing to do with the run.
        if (r.first > 0) {
            EXPECT_EQ(top->next(static_cast<UINT8>(r.first - 1)), nullptr);
        }
    }
    // No node for the multi's insertion blocks nor the voices' insertion L.
    EXPECT_EQ(side.holder.top(0x36)->next(0x03), nullptr);
    EXPECT_EQ(side.holder.top(0x36)->next(0x04), nullptr);
    EXPECT_EQ(side.holder.top(0x40)->next(0x05), nullptr);
    EXPECT_EQ(side.holder.top(0x46)->next(0x05), nullptr);
    // The second voice common mid depends on the voice type: it is 0x06 under 0x40 and 0x08 under
    // 0x46, and neither may appear under the other high byte.
    EXPECT_EQ(side.holder.top(0x46)->next(0x06), nullptr);
    EXPECT_EQ(side.holder.top(0x40)->next(0x08), nullptr);
}

TEST(SystemExclusiveHolderTree, OperationAndFavouriteNodes) {
    HolderSide side;
    // Tests for null first, so a missing node fails the expectation instead of throwing from
    // typeid.
    auto is = [](MIDIBase* n, std::type_info const& type) { return n && typeid(*n) == type; };
    EXPECT_TRUE(is(side.handler(0x64, 0x00, 0x00), typeid(ReceiveMultiOperateMute)));
    EXPECT_TRUE(is(side.handler(0x64, 0x01, 0x00), typeid(ReceiveMultiOperateSolo)));
    EXPECT_TRUE(is(side.handler(0x64, 0x02, 0x00), typeid(ReceiveMultiOperateSetup)));
    EXPECT_TRUE(is(side.handler(0x64, 0x03, 0x00), typeid(ReceiveMultiOperateSelectedPart)));
    MIDIBase* v0 = side.handler(0x65, 0x00, 0x00);
    MIDIBase* v1 = side.handler(0x65, 0x00, 0x01);
    MIDIBase* v2 = side.handler(0x65, 0x00, 0x02);
    EXPECT_TRUE(is(v0, typeid(ReceiveVoiceOperateVoiceChange)));
    EXPECT_TRUE(is(v2, typeid(ReceiveVoiceOperateVoiceChange)));
    // Nodes of one class still have to be separate objects for neighbouring low bytes, so the
    // pointers are compared as well as the class.
    EXPECT_NE(v0, v1);
    EXPECT_NE(v1, v2);
    EXPECT_TRUE(is(side.handler(0x70, 0x00, 0x00), typeid(ReceiveGeneralOperateStoreInformationMessage)));
    EXPECT_TRUE(is(side.handler(0x70, 0x00, 0x03), typeid(ReceiveGeneralOperateCopyMixVoice)));
    EXPECT_TRUE(is(side.handler(0x70, 0x00, 0x04), typeid(ReceiveGeneralOperateChangeMix)));
    EXPECT_TRUE(is(side.handler(0x70, 0x00, 0x07), typeid(ReceiveGeneralOperateStoreSystem)));
    EXPECT_TRUE(is(side.handler(0x70, 0x00, 0x08), typeid(ReceiveGeneralOperateStoreMultiCurrent)));
    EXPECT_TRUE(is(side.handler(0x70, 0x02, 0x00), typeid(ReceiveGeneralOperateQuickSetupNumber)));
    EXPECT_TRUE(is(side.handler(0x70, 0x02, 0x01), typeid(ReceiveGeneralOperateVNetMonitorSetup)));
    EXPECT_TRUE(is(side.handler(0x70, 0x03, 0x00), typeid(ReceiveGeneralOperateFxBypassSw)));
    EXPECT_TRUE(is(side.handler(0x70, 0x04, 0x00), typeid(ReceiveGeneralOperateAuditionSw)));
    EXPECT_TRUE(is(side.handler(0x70, 0x05, 0x00), typeid(ReceiveGeneralOperateAsgnFuncSw)));
    EXPECT_TRUE(is(side.handler(0x70, 0x07, 0x00), typeid(ReceiveFavoriteOperateTempoIntExt)));
    EXPECT_EQ(side.handler(0x70, 0x00, 0x01), nullptr);
    EXPECT_EQ(side.holder.top(0x70)->next(0x01), nullptr);

    // Favourite handlers stand directly at the mid level, so there is no low node to look up. A
    // low byte such as the 0x05 sent in a later test is left for the handler itself.
    MIDIBase* favorites = side.holder.top(0x71);
    struct Fav {
        UINT8 mid;
        std::type_info const& type;
    };
    Fav const favs[] = {{0x00, typeid(ReceiveFvrtOperateNormalVoicePre1)}, {0x01, typeid(ReceiveFvrtOperateNormalVoicePre2)},
                        {0x02, typeid(ReceiveFvrtOperateNormalVoicePre3)}, {0x03, typeid(ReceiveFvrtOperateNormalVoicePre4)},
                        {0x04, typeid(ReceiveFvrtOperateNormalVoicePre5)}, {0x05, typeid(ReceiveFvrtOperateNormalVoicePre6)},
                        {0x06, typeid(ReceiveFvrtOperateNormalVoicePre7)}, {0x07, typeid(ReceiveFvrtOperateNormalVoicePre8)},
                        {0x09, typeid(ReceiveFvrtOperateNormalVoiceGm)},   {0x0A, typeid(ReceiveFvrtOperateNormalVoiceUser1)},
                        {0x0B, typeid(ReceiveFvrtOperateNormalVoiceUser2)}, {0x0C, typeid(ReceiveFvrtOperateNormalVoiceUser3)},
                        {0x20, typeid(ReceiveFvrtOperateDrumVoicePre)},    {0x21, typeid(ReceiveFvrtOperateDrumVoiceGm)},
                        {0x28, typeid(ReceiveFvrtOperateDrumVoiceUser)}};
    for (Fav const& f : favs) EXPECT_TRUE(is(favorites->next(f.mid), f.type)) << std::hex << int(f.mid);
    // The fifteen entries above are the complete set; 0x08 is a gap between the banks.
    EXPECT_EQ(favorites->nextSize(), 15u);
    EXPECT_EQ(favorites->next(0x08), nullptr);
}

TEST(SystemExclusiveHolderTree, FirstEntryOfAnAddressKeepsItsLowByte) {
    HolderSide side;
    // Indexes 9 to 15 of the system block share low byte 0x0F. The tree has room for one handler
    // there and the first entry gets it, so the handler reports index 9.
    auto* low = dynamic_cast<SysExLowBase*>(side.handler(0x00, 0x00, 0x0F));
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->getIndex(), 9u);
    EXPECT_EQ(low->getSize(), 1);
    // Receive switches: the first leaf of each byte.
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x37, 0x00, 0x20))->getIndex(), 24u);
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x37, 0x00, 0x21))->getIndex(), 29u);
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x37, 0x00, 0x22))->getIndex(), 35u);
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x41, 0x00, 0x19))->getIndex(), 22u);
    // A size of 2 makes the parameter at 0x19 cover 0x19 and 0x1A, which is why the next one
    // checked stands at 0x1B.
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x41, 0x00, 0x19))->getSize(), 2);
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x41, 0x00, 0x1B))->getIndex(), 28u);
    // Data sizes from the byte-count tables; names one byte a character.
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x36, 0x00, 0x4D))->getSize(), 4);
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x36, 0x00, 0x4D))->getIndex(), 54u);
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x00, 0x00, 0x02))->getSize(), 4);
    // This handler and the one at 0x02 are of the same class but take two bytes and one byte of
    // data. The size therefore belongs to the single parameter and cannot be derived from the
    // 16-bit class.
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x36, 0x01, 0x00))->getSize(), 2);
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x36, 0x01, 0x02))->getSize(), 1);
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x36, 0x00, 0x13))->getSize(), 1);
    EXPECT_EQ(dynamic_cast<SysExLowBase*>(side.handler(0x40, 0x06, 0x01))->getSize(), 2);
}

// The check decides whether a table entry may be registered on a node: the entry must exist, its
// high and mid bytes must match, and its low byte must still be free.
TEST(SystemExclusiveHolderTree, CheckSysExTable) {
    SysExMidBase node;
    EXPECT_TRUE(SystemExclusiveHolder::checkSysExTable(&node, 0x00, 0x00, sysExSystemParam8Table, 9));
    EXPECT_FALSE(SystemExclusiveHolder::checkSysExTable(&node, 0x00, 0x05, sysExSystemParam8Table, 9));
    EXPECT_FALSE(SystemExclusiveHolder::checkSysExTable(&node, 0x36, 0x00, sysExSystemParam8Table, 9));
    EXPECT_FALSE(SystemExclusiveHolder::checkSysExTable(&node, 0x00, 0x00, sysExSystemParam8Table, 42)); // null
    EXPECT_FALSE(SystemExclusiveHolder::checkSysExTable(&node, 0x00, 0x00, sysExSystemParam8Table, 48)); // beyond
    // Occupies low byte 0x0F as index 9 would. Index 10 has the same address and is refused from
    // then on, which is the rule that lets the first entry keep a shared byte.
    node.add(0x0F, std::make_unique<SysExLowBase>(9, 1));
    EXPECT_FALSE(SystemExclusiveHolder::checkSysExTable(&node, 0x00, 0x00, sysExSystemParam8Table, 10));
}

// ---- dispatch ----

TEST(SystemExclusiveHolderDispatch, UnknownHighIsNotHandledInEveryState) {
    for (UINT32 mode : {Voice, Multi, Demo}) {
        HolderSide side(mode);
        EXPECT_EQ(side.change(message(0x01, 0x00, 0x00, {0x01})), ReceiveResult_NotHandled);
        EXPECT_EQ(side.ask(requestMessage(0x01, 0x00, 0x00)), ReceiveResult_NotHandled);
        EXPECT_EQ(side.change(message(0x7F, 0x00, 0x00, {0x01})), ReceiveResult_NotHandled);
    }
}

TEST(SystemExclusiveHolderDispatch, SharedIndividualOutputAddressWritesTheWholeByte) {
    HolderSide side;
    // 0x7F has seven bits set, one for each of indexes 9 to 15. The handler is registered with
    // index 9 alone, yet it must spread the byte over all seven leaves.
    EXPECT_EQ(side.change(message(0x00, 0x00, 0x0F, {0x7F})), ReceiveResult_Done);
    for (UINT32 i = 9; i <= 15; ++i) EXPECT_EQ(valueOf<UINT8>(side.core.system()->system.param8, i), 1) << i;
}

TEST(SystemExclusiveHolderDispatch, OnePartNodeServesEveryPart) {
    HolderSide side(Multi);
    // Both addresses lead to the same object, so the part cannot be stored in the node. It is
    // taken from the mid byte of each message: 0x0F selects parts[15], and 0x10 is past the run
    // and finds nothing.
    EXPECT_EQ(side.handler(0x37, 0x0F, 0x0E), side.handler(0x37, 0x00, 0x0E));
    EXPECT_EQ(side.change(message(0x37, 0x0F, 0x0E, {0x21})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.multi()->parts[15].param8, 11), 0x21);
    EXPECT_EQ(side.change(message(0x37, 0x10, 0x0E, {0x21})), ReceiveResult_NotHandled);
}

TEST(SystemExclusiveHolderDispatch, ElementsAndDrumKeysRunsEndWhereTheTreeEnds) {
    HolderSide side(Voice);
    EXPECT_EQ(side.change(message(0x41, 0x07, 0x00, {0x01})), ReceiveResult_Done);
    EXPECT_EQ(side.change(message(0x41, 0x08, 0x00, {0x01})), ReceiveResult_NotHandled);
    // Turning the voice into a drum voice makes the state test admit 0x47 and reject 0x41. Without
    // it the drum key messages would give OtherState, whatever their mid byte.
    side.makeDrum(0);
    EXPECT_EQ(side.change(message(0x47, 0x48, 0x00, {0x01})), ReceiveResult_Done);
    EXPECT_EQ(side.change(message(0x47, 0x49, 0x00, {0x01})), ReceiveResult_NotHandled);
    // And the normal-voice element address is another state's now.
    EXPECT_EQ(side.change(message(0x41, 0x07, 0x00, {0x01})), ReceiveResult_OtherState);
}

TEST(SystemExclusiveHolderDispatch, MicroTuningAndQuickSetupRuns) {
    HolderSide side(Multi);
    // Mid 0x37 minus the start of the run, 0x30, gives microTunings[7]. The parameter takes two
    // data bytes, and 0x00 0x40 is stored as 0x40.
    EXPECT_EQ(side.change(message(0x00, 0x37, 0x00, {0x00, 0x40})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.system()->microTunings[7].param8, 0), 0x40);
    EXPECT_EQ(side.change(message(0x00, 0x38, 0x00, {0x00, 0x40})), ReceiveResult_NotHandled);
    // Mid 0x62 minus 0x60 gives quickSetups[2]. Low bytes 0x00 to 0x07 hold the name, so 0x08 is
    // index 0 of the 8-bit block.
    EXPECT_EQ(side.change(message(0x00, 0x62, 0x08, {0x01})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.system()->quickSetups[2].param8, 0), 1);
    EXPECT_EQ(side.change(message(0x00, 0x63, 0x08, {0x01})), ReceiveResult_NotHandled);
}

TEST(SystemExclusiveHolderDispatch, StateTestComesBeforeTheMidByte) {
    HolderSide side(Voice);
    // There is no node at 0x36 0x03, yet voice mode answers OtherState because the high node tests
    // the state before it looks for the mid. Only in multi mode does the missing node become
    // visible as NotHandled.
    EXPECT_EQ(side.change(message(0x36, 0x03, 0x00, {0x01, 0x02})), ReceiveResult_OtherState);
    side.setMode(Multi);
    EXPECT_EQ(side.change(message(0x36, 0x03, 0x00, {0x01, 0x02})), ReceiveResult_NotHandled);
}

TEST(SystemExclusiveHolderDispatch, VoiceHighsFollowTheCurrentPartsVoiceType) {
    HolderSide side(Multi);
    side.makeDrum(4);
    // Voice addresses carry no part number in multi mode. The part chosen here supplies both the
    // voice type that decides between 0x40 and 0x46 and the voice that is written.
    side.setPartSetControl(4);
    EXPECT_EQ(side.change(message(0x40, 0x00, 0x1F, {0x20})), ReceiveResult_OtherState);
    EXPECT_EQ(side.change(message(0x46, 0x00, 0x1F, {0x20})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.voice(4)->common.param8, 5), 0x20);
    side.setPartSetControl(3);
    EXPECT_EQ(side.change(message(0x40, 0x00, 0x1F, {0x21})), ReceiveResult_Done);
    EXPECT_EQ(valueOf<UINT8>(side.core.voice(3)->common.param8, 5), 0x21);
    EXPECT_EQ(side.change(message(0x46, 0x00, 0x1F, {0x21})), ReceiveResult_OtherState);
}

TEST(SystemExclusiveHolderDispatch, ForVoiceModeAddressesPassTheHighNodeAndAreRefusedByTheHandler) {
    HolderSide side(Multi);
    UINT8 const before = valueOf<UINT8>(side.core.multi()->reverb.param8, 0);
    // Flipping one bit makes the sent value differ from the stored one, so an unwanted write would
    // be noticed. The current part has a normal voice, so the 0x40 node lets the message through
    // and the refusal comes from the low handler, which accepts it in voice mode only.
    EXPECT_EQ(side.change(message(0x40, 0x01, 0x23, {static_cast<UINT8>(before ^ 0x10)})), ReceiveResult_OtherState);
    EXPECT_EQ(valueOf<UINT8>(side.core.multi()->reverb.param8, 0), before);
    side.setMode(Voice);
    EXPECT_EQ(side.change(message(0x40, 0x01, 0x23, {static_cast<UINT8>(before ^ 0x10)})), ReceiveResult_Done);
    // Although the message has a voice address, the value lands in the multi's reverb block.
    EXPECT_EQ(valueOf<UINT8>(side.core.multi()->reverb.param8, 0), before ^ 0x10);
}

TEST(SystemExclusiveHolderDispatch, OperationHighsByState) {
    {
        HolderSide side(Multi);
        EXPECT_EQ(side.change(message(0x65, 0x00, 0x00, {0x3F})), ReceiveResult_OtherState);
    }
    {
        HolderSide side(Voice);
        EXPECT_EQ(side.change(message(0x64, 0x00, 0x00, {0x01, 0x02})), ReceiveResult_OtherState);
    }
    // 0x70 and 0x71 stand under plain high nodes, which apply no state test, so their handlers are
    // reached in all three modes.
    for (UINT32 mode : {Voice, Multi, Demo}) {
        HolderSide side(mode);
        EXPECT_EQ(side.change(message(0x70, 0x04, 0x00, {0x01})), ReceiveResult_Done) << mode;
        EXPECT_EQ(side.change(message(0x71, 0x00, 0x05, {0x01})), ReceiveResult_Done) << mode;
        // The store handler answers itself (25 outside voice and multi mode), not the tree.
        UINT32 const store = side.change(message(0x70, 0x00, 0x00, {0x00, 0x08, 0x00}));
        EXPECT_NE(store, ReceiveResult_NotHandled) << mode;
    }
}

TEST(SystemExclusiveHolderDispatch, TopLevelOperationsTakeEveryMidAndLowInEveryState) {
    for (UINT32 mode : {Voice, Multi, Demo}) {
        HolderSide side(mode);
        // 0x0A and 0x0D are handlers at the top level. The mid and low bytes are not looked up in
        // the tree, so arbitrary values are accepted.
        EXPECT_EQ(side.change(message(0x0A, 0x05, 0x07, {0x01})), ReceiveResult_Done) << mode;
        EXPECT_EQ(side.change(message(0x0D, 0x33, 0x44, {0x01})), ReceiveResult_Done) << mode;
        EXPECT_EQ(side.ask(requestMessage(0x0A, 0x05, 0x07)), ReceiveResult_Done) << mode;
        EXPECT_EQ(side.ask(requestMessage(0x0D, 0x12, 0x34)), ReceiveResult_Done) << mode;
    }
}

TEST(SystemExclusiveHolderDispatch, FavouriteBanks) {
    HolderSide side(Demo);
    EXPECT_EQ(side.change(message(0x71, 0x08, 0x00, {0x01})), ReceiveResult_NotHandled);
    EXPECT_EQ(side.change(message(0x71, 0x09, 0x00, {0x01})), ReceiveResult_Done);
    EXPECT_EQ(side.ask(requestMessage(0x71, 0x09, 0x00)), ReceiveResult_Done);
}

TEST(SystemExclusiveHolderDispatch, DataMustEndWhereTheHandlerExpects) {
    HolderSide side(Multi);
    auto& part = side.core.multi()->parts[2].param8;
    UINT8 const volume = valueOf<UINT8>(part, 11);
    // Low byte 0x0E takes one data byte, so F7 must come right after it. Two bytes, none, or a
    // missing F7 are all refused, and the stored value must be the same afterwards.
    EXPECT_EQ(side.change(message(0x37, 0x02, 0x0E, {0x11, 0x12})), ReceiveResult_NotHandled);
    EXPECT_EQ(side.change(message(0x37, 0x02, 0x0E, {})), ReceiveResult_NotHandled);
    EXPECT_EQ(side.change(rawMessage(0x37, 0x02, 0x0E, {0x11})), ReceiveResult_NotHandled); // no F7
    EXPECT_EQ(valueOf<UINT8>(part, 11), volume);
    UINT8 const detune = valueOf<UINT8>(part, 13);
    // The parameter at 0x11 takes two bytes, so the test goes one above and one below that number.
    // A short message must not write half a value.
    EXPECT_EQ(side.change(message(0x37, 0x02, 0x11, {0x01, 0x02, 0x03})), ReceiveResult_NotHandled);
    EXPECT_EQ(side.change(message(0x37, 0x02, 0x11, {0x01})), ReceiveResult_NotHandled);
    EXPECT_EQ(valueOf<UINT8>(part, 13), detune);
}

TEST(SystemExclusiveHolderDispatch, MessagesShorterThanTheAddress) {
    HolderSide side(Multi);
    Bytes const two{0x37, 0x02};
    // Calls the holder directly to control pointer and length separately. Three address bytes are
    // the least a lookup needs; a null pointer is refused even when the length claims ten bytes.
    EXPECT_EQ(side.holder.receivedParameterChange(&side.receive, two.data(), 2), ReceiveResult_NotHandled);
    EXPECT_EQ(side.holder.receivedRequest(&side.receive, two.data(), 2), ReceiveResult_NotHandled);
    EXPECT_EQ(side.holder.receivedParameterChange(&side.receive, nullptr, 10), ReceiveResult_NotHandled);
    Bytes const addressOnly{0x37, 0x02, 0x0E};
    // The address is complete and has a handler, but the F7 is missing, so neither a change nor a
    // request is accepted.
    EXPECT_EQ(side.holder.receivedParameterChange(&side.receive, addressOnly.data(), 3), ReceiveResult_NotHandled);
    EXPECT_EQ(side.holder.receivedRequest(&side.receive, addressOnly.data(), 3), ReceiveResult_NotHandled);
}

TEST(SystemExclusiveHolderDispatch, RequestMustEndRightAfterTheAddress) {
    HolderSide side(Voice);
    // The extra 0x00 between the address and F7 makes this look like a parameter change, and a
    // request may carry no data.
    EXPECT_EQ(side.ask(rawMessage(0x40, 0x00, 0x18, {0x00, 0xF7})), ReceiveResult_NotHandled);
    EXPECT_EQ(side.ask(requestMessage(0x40, 0x00, 0x18)), ReceiveResult_Done);
    // Low byte 0x17 lies between the name, which ends at 0x13, and the first common parameter at
    // 0x18, so a well-formed request still finds no handler.
    EXPECT_EQ(side.ask(requestMessage(0x40, 0x00, 0x17)), ReceiveResult_NotHandled);
}

// ---- end to end with the part block's message updater ----

using Part8Spec = PartParam8SysExSpecIFaceTableForMultiMode<UINT8, 55, &sysExMultiPartParam8Table,
                                                            &sysExSpecMultiPartParam8Table>;

// Adds the updater for part 5, so a change to that part's 8-bit block produces outgoing messages.
// Tests that use it must address mid byte 0x05; the other parts are not subscribed.
struct WiredPartSide : HolderSide {
    // The constructor body runs after all members are built, so the updater is complete when its
    // address is handed to the block.
    WiredPartSide() : HolderSide(Multi) { core.multi()->parts[5].param8.subscribe(&updater); }
    // The destructor body runs before the members and the base are destroyed, so the block lets go
    // of the updater while both still exist.
    ~WiredPartSide() { core.multi()->parts[5].param8.unsubscribe(&updater); }
    // Must stay declared before the updater, because members are initialised in declaration order
    // and the updater is constructed with it.
    Part8Spec spec;
    MultiPartParam8ConvertUpdater updater{spec,           &assistant, &tg, &sysEx, &core.additional()->multi,
                                          core.insUnitTool(), &core.multi()->common};
};

TEST(SystemExclusiveHolderEndToEnd, SwitchByteIsSentBackOnceForTheWholeByte) {
    WiredPartSide side;
    side.bridge.log.clear();
    // 0x7C sets five bits, and low byte 0x20 holds the five switches with indexes 24 to 28. One
    // received byte therefore writes five leaves, but only one message with the whole byte may go
    // out.
    EXPECT_EQ(side.change(message(0x37, 0x05, 0x20, {0x7C})), ReceiveResult_Done);
    auto const messages = side.bridge.messages();
    ASSERT_EQ(messages.size(), 1u);
    // The sent message repeats the received address 37 05 20 and the data byte 7C between the
    // header and the closing F7.
    EXPECT_EQ(messages[0], (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x05, 0x20, 0x7C, 0xF7}));
}

TEST(SystemExclusiveHolderEndToEnd, RequestIsAnsweredAsAParameterChangeWithoutToneGeneratorRecords) {
    WiredPartSide side;
    receive::writeLeaf<UINT8>(side.core.multi()->parts[5].param8, 0x55, 11);
    // The write above goes to the subscribed block and may send messages itself, so the log is
    // emptied after it and not before. What remains is the answer to the request alone.
    side.bridge.log.clear();
    EXPECT_EQ(side.ask(requestMessage(0x37, 0x05, 0x0E)), ReceiveResult_Done);
    // Counts every record in the log, so an additional one for the tone generator would fail here.
    ASSERT_EQ(side.bridge.log.size(), 1u);
    EXPECT_EQ(side.bridge.log[0].kind, cma_receive_test::SentKind::Common);
    EXPECT_EQ(side.bridge.log[0].bytes, (Bytes{0xF0, 0x43, 0x10, 0x7F, 0x03, 0x37, 0x05, 0x0E, 0x55, 0xF7}));
    // Answering a request must leave the edit group as the current one.
    EXPECT_EQ(side.group.current(), GroupId_Edit);
}

// ---- lifetime ----

TEST(SystemExclusiveHolderLifetime, BuildAndDestroyManyTimes) {
    HolderSide side;
    for (int i = 0; i < 3; ++i) {
        // Each pass builds a complete tree on a state that side.holder is already using and
        // destroys it at the end of the pass. A tree must therefore not rely on being the only one
        // for its state, and destroying it must release a node shared by several mid bytes just
        // once.
        SystemExclusiveHolder holder(&side.state);
        EXPECT_EQ(holder.topSize(), 16u);
    }
}

} // namespace system_exclusive_holder_test
