// The parameter-memory interface as add-ons see it: the order of its virtual
// operations, the layout of its address records and the observer keys.
#include "IMemAPI.h"

#include "TestMemAPI.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tollan_test::TestMemAPI;

// ---- Record layouts, pinned at compile time ------------------------------------------

constexpr IMemAPI::TSingleAddress makeAddress() {
    // The braces zero the whole record first, which constant evaluation needs, as bit_cast must
    // not read an indeterminate word. The five values differ, so two swapped fields cannot cancel
    // out in the checks that use this record.
    IMemAPI::TSingleAddress address{};
    address.block = 1;
    address.channel = 2;
    address.parameter = 3;
    address.channelBase = 4;
    address.channelCount = 5;
    return address;
}

// The five words lie in the order block, channel, parameter, base, count.
static_assert(std::bit_cast<std::array<SINT16, 5>>(makeAddress()) == std::array<SINT16, 5>{1, 2, 3, 4, 5});
// The aggregate initialiser fills the fields in declaration order, so this ties that order to the
// order in memory: 7 is the block, 8 the channel, 9 the parameter.
static_assert(std::bit_cast<std::array<SINT16, 3>>(IMemAPI::TSingleBaseAddress{7, 8, 9}) ==
              std::array<SINT16, 3>{7, 8, 9});
// The offsets by name complete the check above, which would still hold if two fields of the same
// type exchanged their names.
static_assert(offsetof(IMemAPI::TSingleBaseAddress, block) == 0);
static_assert(offsetof(IMemAPI::TSingleBaseAddress, channel) == 2);
static_assert(offsetof(IMemAPI::TSingleBaseAddress, parameter) == 4);
// Five 16-bit words without padding make 10 bytes. An alignment of 2 lets entries follow each
// other in an array with no gap, which a wider member would break.
static_assert(sizeof(IMemAPI::TSingleAddress) == 10 && alignof(IMemAPI::TSingleAddress) == 2);
static_assert(static_cast<SINT32>(IMemAPI::EPostAction_Default) == 1);

// Reads the array as raw bytes, as code that knows just the layout would: entry 1 starts at byte
// 10, and the count of entry 0 is its fifth word, at byte 4 * 2 = 8.
TEST(IMemAPIRecords, AddressArrayIsContiguousTenByteEntries) {
    IMemAPI::TSingleAddress entries[2] = {makeAddress(), makeAddress()};
    entries[1].block = 11;
    const auto* bytes = reinterpret_cast<const unsigned char*>(entries);
    SINT16 secondBlock = 0;
    // Copying the bytes out avoids reading the array through a pointer of another type. Block is
    // the first word of an entry, so the 11 written to entries[1] must appear exactly here.
    std::memcpy(&secondBlock, bytes + 10, sizeof secondBlock);
    EXPECT_EQ(secondBlock, 11);
    SINT16 firstCount = 0;
    std::memcpy(&firstCount, bytes + 8, sizeof firstCount);
    EXPECT_EQ(firstCount, 5);
}

// ---- Order of the virtual operations -----------------------------------------------

#if defined(__x86_64__) || defined(__i386__)
// Under the Itanium C++ ABI a pointer to a virtual member holds 1 + the byte
// offset of its entry in the table.
template <typename MemberPointer>
std::ptrdiff_t slotOf(MemberPointer member) {
    // A member pointer in this ABI is a pair of words, the function part and the adjustment of
    // this. The copy below depends on that size.
    static_assert(sizeof(MemberPointer) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof words);
    // An even first word is the address of a non-virtual function. The -1 can never equal an
    // expected slot, as those count up from 0, so an operation that stopped being virtual fails
    // its row.
    if ((words[0] & 1) == 0)
        return -1;
    // With 8-byte entries a first word of 25 gives (25 - 1) / 8 = 3, the slot of MAPI_stringList
    // after the three operations before it. Dividing by the pointer size makes the same code work
    // for 32-bit tables.
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One operation with the slot the compiler gave it; the name serves both the failure message and
// the search for the destructor's gap.
struct SlotRow {
    const char* name;
    std::ptrdiff_t slot;
};

// Taking name once for both the text and the member pointer keeps a row from reporting a different
// operation than it measures.
#define TOLLAN_SLOT(name) SlotRow{#name, slotOf(&IMemAPI::name)}

// Callers built against the interface reach an operation by its position, so inserting, removing
// or moving a virtual function shifts what they call. Each row's slot is compared with a running
// count to catch that.
TEST(IMemAPIOrder, OperationsOccupyTheTableInInterfaceOrder) {
    const std::vector<SlotRow> rows = {
        TOLLAN_SLOT(QueryInterface),
        TOLLAN_SLOT(AddRef),
        TOLLAN_SLOT(Release),
        TOLLAN_SLOT(MAPI_stringList),
        TOLLAN_SLOT(MAPI_translateErrorCode),
        TOLLAN_SLOT(MAPI_forceRecursiveUpdate),
        TOLLAN_SLOT(MAPI_associateEditor),
        TOLLAN_SLOT(MAPI_getAssociatedEditor),
        TOLLAN_SLOT(MAPI_registerWindowControl),
        TOLLAN_SLOT(MAPI_sendWindowControl),
        TOLLAN_SLOT(MAPI_performUndoRedo),
        TOLLAN_SLOT(MAPI_save4undo),
        TOLLAN_SLOT(MAPI_pushUndoObject),
        TOLLAN_SLOT(MAPI_flushUndoBuffers),
        TOLLAN_SLOT(MAPI_fullsnap),
        TOLLAN_SLOT(MAPI_recallFeatureSet),
        TOLLAN_SLOT(MAPI_cancelRecall),
        TOLLAN_SLOT(MAPI_ignoreIntermediateChanges),
        TOLLAN_SLOT(MAPI_setIgnoreIntermediateChanges),
        TOLLAN_SLOT(MAPI_closingDown),
        TOLLAN_SLOT(MAPI_qself),
        TOLLAN_SLOT(MAPI_online),
        TOLLAN_SLOT(MAPI_setOnline),
        TOLLAN_SLOT(MAPI_pairCopy),
        TOLLAN_SLOT(MAPI_pairBreak),
        TOLLAN_SLOT(MAPI_getNumElements),
        TOLLAN_SLOT(MAPI_getNumParams),
        TOLLAN_SLOT(MAPI_getNumChannels),
        TOLLAN_SLOT(MAPI_getLibData),
        TOLLAN_SLOT(MAPI_setLibData),
        TOLLAN_SLOT(MAPI_getLibInfo),
        TOLLAN_SLOT(MAPI_registerObserver),
        TOLLAN_SLOT(MAPI_unregisterObserver),
        TOLLAN_SLOT(MAPI_findObserver),
        TOLLAN_SLOT(MAPI_getIndParamDefault),
        TOLLAN_SLOT(MAPI_getIndParamMin),
        TOLLAN_SLOT(MAPI_getIndParamMax),
        TOLLAN_SLOT(MAPI_getIndParam),
        TOLLAN_SLOT(MAPI_setIndParam),
        TOLLAN_SLOT(MAPI_dirtyAllFlags),
        TOLLAN_SLOT(MAPI_lcdFlags),
        TOLLAN_SLOT(MAPI_smFlags),
        TOLLAN_SLOT(MAPI_parse),
        TOLLAN_SLOT(MAPI_assignServerChannel),
        TOLLAN_SLOT(MAPI_assignServer),
        TOLLAN_SLOT(MAPI_lock),
        TOLLAN_SLOT(MAPI_tryLock),
        TOLLAN_SLOT(MAPI_suspendNotifications),
        TOLLAN_SLOT(MAPI_setIncomingMidiMsgParamChangeHandle),
        TOLLAN_SLOT(MAPI_memApiTaskObject),
        TOLLAN_SLOT(MAPI_blocked),
        TOLLAN_SLOT(MAPI_writeMIDI),
        TOLLAN_SLOT(MAPI_readMIDI),
        TOLLAN_SLOT(MAPI_associate),
        TOLLAN_SLOT(MAPI_setWorkspace),
        TOLLAN_SLOT(MAPI_workspace),
        TOLLAN_SLOT(MAPI_ioProxy),
        TOLLAN_SLOT(MAPI_proxiesNeeded),
        TOLLAN_SLOT(MAPI_cs),
        TOLLAN_SLOT(MAPI_prefs),
        TOLLAN_SLOT(MAPI_getIndParamDirectMemAPI),
        TOLLAN_SLOT(MAPI_getElementDirty),
        TOLLAN_SLOT(MAPI_getIndParamDirty),
        TOLLAN_SLOT(MAPI_getIndFloatParam),
        TOLLAN_SLOT(MAPI_getDisplayStringForValue),
        TOLLAN_SLOT(MAPI_frequency),
        TOLLAN_SLOT(MAPI_faderConvertLinearToNonLinear),
        TOLLAN_SLOT(MAPI_faderConvertNonLinearToLinear),
        TOLLAN_SLOT(MAPI_xtndInterface),
        TOLLAN_SLOT(MAPI_translateSymbolicNames),
        TOLLAN_SLOT(MAPI_maxAllChannels),
        TOLLAN_SLOT(MAPI_blinkingTimer),
        TOLLAN_SLOT(MAPI_postParamChangeMIDImsg),
        TOLLAN_SLOT(MAPI_identicalElements),
        TOLLAN_SLOT(MAPI_signalSlot),
        TOLLAN_SLOT(MAPI_slotSignal),
        TOLLAN_SLOT(MAPI_serviceFrequentTasks),
        TOLLAN_SLOT(MAPI_MPNotify),
        TOLLAN_SLOT(MAPI_saveViaStream),
        TOLLAN_SLOT(MAPI_loadViaStream),
        TOLLAN_SLOT(MAPI_getIndParamEditState),
        TOLLAN_SLOT(MAPI_saveIStream),
        TOLLAN_SLOT(MAPI_loadIStream),
        TOLLAN_SLOT(MAPI_readMIDIFromPort),
        TOLLAN_SLOT(MAPI_setPortsFromPreferences),
        TOLLAN_SLOT(MAPI_getZR408FromInpatch),
        TOLLAN_SLOT(MAPI_setZR408FromInpatch),
        TOLLAN_SLOT(MAPI_reqMeterData),
        TOLLAN_SLOT(MAPI_meterTable),
        TOLLAN_SLOT(MAPI_reqTimeCodeCounter),
        TOLLAN_SLOT(MAPI_fsNotifier),
        TOLLAN_SLOT(MAPI_showInformation),
        TOLLAN_SLOT(MAPI_hideInformation),
        TOLLAN_SLOT(MAPI_guideMode),
        TOLLAN_SLOT(MAPI_knobMode),
        TOLLAN_SLOT(MAPI_sliderMode),
        TOLLAN_SLOT(MAPI_incDecMode),
        // The destructor's two entries come here.
        TOLLAN_SLOT(MAPI_suspended),
        TOLLAN_SLOT(initialize),
        TOLLAN_SLOT(terminate),
    };
    // Guards the list itself: a row dropped together with its operation would otherwise leave the
    // remaining slots consistent.
    ASSERT_EQ(rows.size(), 100u);
    std::ptrdiff_t expected = 0;
    for (const SlotRow& row : rows) {
        // The destructor has two table entries in this ABI and no member pointer can be taken to
        // it, so the count steps over them. The 97 rows before it fill slots 0 to 96, the
        // destructor has 97 and 98, and MAPI_suspended must be at 99.
        if (std::string(row.name) == "MAPI_suspended")
            expected += 2;
        EXPECT_EQ(row.slot, expected) << row.name;
        ++expected;
    }
    // 100 listed operations plus the destructor's 2 entries; terminate is therefore at slot 101.
    EXPECT_EQ(expected, 102);
}
#undef TOLLAN_SLOT
#endif

// Overrides at the start, the middle and the end of the table are reached
// through the interface, and the standard layer's own calls go through it.
class OrderProbe : public TestMemAPI {
public:
    // The answer depends on the argument, so the test sees that listId arrived as well as that the
    // right function ran.
    HRESULT MAPI_stringList(int listId, QStringList*) const override { return 100 + listId; }
    int MAPI_frequency(SINT32* result) const override {
        if (result)
            *result = 0;
        return 96000;
    }
    HRESULT MAPI_suspended() const override { return S_OK; }
    // The qualified call runs the standard layer's version directly; an unqualified one would come
    // back here without end.
    HRESULT terminate() override {
        ++terminated;
        return StdIMemAPI::terminate();
    }
    int terminated = 0;
};

TEST(IMemAPIOrder, OverridesAreCalledThroughTheInterface) {
    OrderProbe probe;
    // All calls below go through this reference, so they are dispatched by the table and not bound
    // to OrderProbe's own members.
    IMemAPI& api = probe;
    ASSERT_EQ(api.initialize(), S_OK);
    EXPECT_EQ(api.MAPI_stringList(5, nullptr), 105);
    EXPECT_EQ(api.MAPI_frequency(nullptr), 96000);
    // OrderProbe does not override this one; the 7 is what its base class answers.
    EXPECT_EQ(api.MAPI_incDecMode(), 7);
    // MAPI_blocked asks MAPI_suspended through the table.
    EXPECT_EQ(api.MAPI_blocked(), S_OK);
    EXPECT_EQ(api.terminate(), S_OK);
    EXPECT_EQ(probe.terminated, 1);
}

// The result pointer of these getters is optional: with null they must skip the status and still
// return their value.
TEST(IMemAPIResults, GettersWithNullResultReturnTheirValue) {
    TestMemAPI memory;
    memory.initialize();
    IMemAPI& api = memory;
    EXPECT_EQ(api.MAPI_findObserver(1, nullptr), nullptr);
    EXPECT_EQ(api.MAPI_workspace(nullptr), nullptr);
    // Nothing has asked for the timer before, so this is the call that makes it, and that path too
    // must cope with both pointers being null.
    EXPECT_NE(api.MAPI_blinkingTimer(nullptr, nullptr), nullptr);
    // A start value of -1 reveals a write to size, even of 0: a layer without meter tables leaves
    // the caller's variable as it was.
    int size = -1;
    EXPECT_EQ(api.MAPI_meterTable(0, size, nullptr), nullptr);
    EXPECT_EQ(size, -1);
    memory.terminate();
}

// ---- Observer keys --------------------------------------------------------------

struct KeyCase {
    const char* name;
    SINT32 block;
    SINT32 parameter;
    SINT32 channel;
    bool accepted;
    // Meaningful for accepted rows; the test ignores it for refused ones.
    UINT32 key;
};

// Takes the reserved key apart into the address that would pack to it: 10 bits of block above 11
// of parameter above 11 of channel, hence the shifts by 22 and 11 and the mask 0x7FF.
constexpr UINT32 kReservedBlock = IMemAPI::kReservedObserverKey >> 22;
constexpr UINT32 kReservedParameter = (IMemAPI::kReservedObserverKey >> 11) & 0x7FF;
constexpr UINT32 kReservedChannel = IMemAPI::kReservedObserverKey & 0x7FF;

// Accepted rows cover both ends of the range. Each refused row breaks one limit, at the first
// value outside it where the field is too large: 1024 for the 10-bit block, 2048 for the 11-bit
// fields. The reserved address fits its fields and is still refused.
constexpr KeyCase kKeyCases[] = {
    {"origin", 0, 0, 0, true, 0},
    {"editor state online", 216, 0, 0, true, 216u << 22},
    {"packed fields", 1, 2, 3, true, (1u << 22) | (2u << 11) | 3u},
    {"largest", 1023, 2047, 2047, true, 0xFFFFFFFFu},
    {"negative block", -1, 0, 0, false, 0},
    {"negative parameter", 0, -1, 0, false, 0},
    {"negative channel", 0, 0, -2, false, 0},
    {"block too large", 1024, 0, 0, false, 0},
    {"parameter too large", 0, 2048, 0, false, 0},
    {"channel too large", 0, 0, 2048, false, 0},
    {"reserved key", static_cast<SINT32>(kReservedBlock), static_cast<SINT32>(kReservedParameter),
     static_cast<SINT32>(kReservedChannel), false, 0},
};

// Forces the packing to be usable in constant expressions: 3, 4 and 5 give 12582912 + 8192 + 5 =
// 12591109.
static_assert([] {
    UINT32 key = 0;
    return IMemAPI::observerKey(3, 4, 5, key) && key == ((3u << 22) | (4u << 11) | 5u);
}());

TEST(IMemAPIObserverKey, KeysOnlyForAddressesThatFitTheirFields) {
    for (const KeyCase& row : kKeyCases) {
        // A pattern that no accepted row yields, so the check below can tell a key that was
        // written from one left alone.
        UINT32 key = 0x5A5A5A5Au;
        const bool accepted = IMemAPI::observerKey(row.block, row.parameter, row.channel, key);
        EXPECT_EQ(accepted, row.accepted) << row.name;
        // A refusal must leave the caller's key untouched, not just answer false.
        EXPECT_EQ(key, row.accepted ? row.key : 0x5A5A5A5Au) << row.name;
    }
}

TEST(IMemAPIObserverKey, DistinctAddressesNeverShareAKey) {
    // Neighbours across every field boundary stay apart (the unchecked
    // formula maps channel -1 of block 0 onto block 1023's last key).
    const SINT32 samples[][3] = {{0, 0, 2047}, {0, 1, 0}, {0, 2047, 2047}, {1, 0, 0}, {1023, 2047, 2047}};
    // Each new key is compared with all the earlier ones, ten pairs for the five samples. The
    // closest pairs differ by one: 2047 and 2048, then 4194303 and 4194304.
    std::vector<UINT32> keys;
    for (const auto& sample : samples) {
        UINT32 key = 0;
        ASSERT_TRUE(IMemAPI::observerKey(sample[0], sample[1], sample[2], key));
        for (UINT32 earlier : keys)
            EXPECT_NE(key, earlier);
        keys.push_back(key);
    }
    UINT32 key = 0;
    // Packed without a check, -1 would set all 32 bits and so equal the key of the last sample.
    EXPECT_FALSE(IMemAPI::observerKey(0, 0, -1, key));
}

} // namespace
