// The editor-bound storage: index map, image table, host bindings, and the
// ranges and texts taken from the instrument's parameter memory.
#include "addons/effects/toolkit/ZVornParameterStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Like the wah: effect 0..7 on host 0..7, effect 8 on host 10, effect 9 nowhere.
const ZIndexPair kIndexMap[] = {{0, 0}, {1, 1}, {2, 2},  {3, 3},  {4, 4},  {5, 5},
                                {6, 6}, {7, 7}, {8, 10}, {9, -1}, {-2, 0}, {11, 11}};
// Number 0 ends the table, so its own path and the row for 600 behind it cannot be found.
const ZImagePair kImages[] = {
    {150, ":/img/a.png"}, {500, ":/img/back.png"}, {0, ":/img/after.png"}, {600, ":/img/never.png"}};

// Indexed by the switch's value, 0 for Off and 1 for On, and closed by a null pointer.
const char* const kNames[] = {"Off", "On", nullptr};

std::vector<ZParameterDescriptor> descriptors() {
    std::vector<ZParameterDescriptor> rows;
    for (SINT32 i = 0; i < 10; ++i)
        rows.push_back({kParameterContinuous, 0.0f, 127.0f, 0.0f, "P", nullptr,
                        &kStandardValueCurves[kCurveSteppedInteger], nullptr, 0});
    // Replaces the continuous row the loop made for index 9 with a switch from 0 to 1, so that
    // texts from a name list can be tested as well.
    rows[9] = {kParameterSwitch, 0.0f, 1.0f, 0.0f, "Sw", nullptr, &kStandardValueCurves[kCurveSteppedInteger],
               kNames,           0};
    return rows;
}

class ZVornParameterStorageTest : public ::testing::Test {
protected:
    // The rows, values and program are locals that end with this function, so the tests work with
    // what define took from them. The program needs one value per parameter: ten, the same as the
    // count passed to define.
    void SetUp() override {
        const std::vector<ZParameterDescriptor> rows = descriptors();
        const std::vector<float> plain(10, 0.0f);
        const ZProgramDescriptor program{"Init", plain.data()};
        storage.define(rows.data(), &program, 1, 10);
        storage.setIndexMap(kIndexMap);
        storage.setImageTable(kImages);
    }

    std::string text(SINT32 i, float x, SINT32 n = kValueTextSize - 1) {
        char buffer[kValueTextSize];
        // If getParameterText writes nothing, this word comes back and the comparison fails,
        // instead of reading an uninitialised buffer.
        std::strcpy(buffer, "untouched");
        storage.getParameterText(i, x, buffer, n);
        return buffer;
    }

    ZVornParameterStorage storage;
};

TEST_F(ZVornParameterStorageTest, IndexMapStopsAtTheEndMarker) {
    // Effect 9 counts although it has no host; the row starting with -2 is the marker and does
    // not.
    EXPECT_EQ(storage.indexMap().size(), 10u);
    EXPECT_EQ(storage.hostIndexForEffect(8), 10);
    // The same -1 stands for an effect listed without a host and, below, for one not listed at
    // all.
    EXPECT_EQ(storage.hostIndexForEffect(9), -1);
    EXPECT_EQ(storage.hostIndexForEffect(11), -1); // after the marker
    EXPECT_EQ(storage.hostIndexForEffect(42), -1);
    EXPECT_EQ(storage.effectIndexForHost(10), 8);
    // The reverse lookup reports a miss as -2, not -1. Host 8 misses because effect 8 sits on host
    // 10.
    EXPECT_EQ(storage.effectIndexForHost(8), -2);
    EXPECT_EQ(storage.effectIndexForHost(11), -2);
    storage.setIndexMap(nullptr);
    EXPECT_TRUE(storage.indexMap().empty());
}

TEST_F(ZVornParameterStorageTest, ImageTableStopsAtNumberZeroOrNullPath) {
    EXPECT_STREQ(storage.imagePath(500), ":/img/back.png");
    EXPECT_EQ(storage.imagePath(600), nullptr);
    EXPECT_EQ(storage.imagePath(0), nullptr);
    // Here the null path ends the table although its number is not 0, so one row is left and 170
    // is out of reach.
    const ZImagePair nullPath[] = {{150, ":/img/a.png"}, {160, nullptr}, {170, ":/img/c.png"}};
    storage.setImageTable(nullPath);
    EXPECT_EQ(storage.imageTable().size(), 1u);
    EXPECT_EQ(storage.imagePath(170), nullptr);
}

TEST_F(ZVornParameterStorageTest, HostBindingsByHostIndex) {
    // Bindings are kept, never used here: distinct addresses are enough.
    alignas(8) char tokens[2][8] = {};
    auto* first = reinterpret_cast<TMemProxy_tollan*>(tokens[0]);
    auto* tenth = reinterpret_cast<TMemProxy_tollan*>(tokens[1]);
    storage.setHostBinding(0, first);
    storage.setHostBinding(10, tenth);
    // Host indexes run from 0 to 15, so 16 is the first one out of range.
    storage.setHostBinding(16, first); // ignored
    storage.setHostBinding(-1, first); // ignored (unsigned comparison)
    EXPECT_EQ(storage.hostBinding(0), first);
    EXPECT_EQ(storage.hostBinding(10), tenth);
    EXPECT_EQ(storage.hostBinding(15), nullptr);
    EXPECT_EQ(storage.hostBinding(16), nullptr);
    EXPECT_EQ(storage.hostBinding(-1), nullptr);
    // Goes through the index map: effect 8 to host 10 to its binding. Effect 9 has no host, and
    // effect 1 has a host that nothing was bound to; both give null.
    EXPECT_EQ(storage.hostBindingForEffect(8), tenth);
    EXPECT_EQ(storage.hostBindingForEffect(9), nullptr);
    EXPECT_EQ(storage.hostBindingForEffect(1), nullptr);
}

// A binding alone is not enough: with no memory set, the text comes from the descriptor and the
// range stays at its defined 127.
TEST_F(ZVornParameterStorageTest, WithoutMemoryTextsAndRangesAreTheStoragesOwn) {
    alignas(8) char token[8] = {}; // kept, never used without a memory
    auto* binding = reinterpret_cast<TMemProxy_tollan*>(token);
    storage.setHostBinding(0, binding);
    EXPECT_EQ(text(0, 64.0f), "64");
    EXPECT_EQ(text(9, 1.0f), "On");
    EXPECT_FALSE(storage.refreshRangeFromHost(0));
    EXPECT_EQ(storage.getMaximum(0), 127.0f);
}

} // namespace

#include "framework/memapi/MemProxy.h"
#include "framework/modelservice/ModelServiceIMemAPI.h"

#include <QByteArray>

#include <array>

namespace {

// Knows block 3 only: its range and a text per value.
class FakeMemory : public ModelServiceIMemAPI_tollan {
public:
    HRESULT QueryInterface(CFUUIDBytes, void** out) override {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    // A constant count: the fixture owns this object as a member, so references must not decide
    // its lifetime.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int MAPI_incDecMode() const override { return 0; }

    int MAPI_getIndParamMin(short block, short, short, SINT32* status) const override {
        // Stays true once a caller has passed a status pointer, so one check at the end covers all
        // the range queries made before.
        statusAsked = statusAsked || status;
        // Other blocks answer 0 for both ends, an empty range that the storage is expected to
        // refuse.
        return block == 3 ? minimum : 0;
    }
    int MAPI_getIndParamMax(short block, short, short, SINT32* status) const override {
        statusAsked = statusAsked || status;
        return block == 3 ? maximum : 0;
    }
    HRESULT MAPI_getRawStringForValue(short block, short parameter, short channel, int value,
                                      QByteArray* text) const override {
        // Recorded before the refusal below, so a query for an unknown block leaves its address
        // here too.
        lastAddress = {block, parameter, channel};
        lastValue = value;
        if (block != 3 || !text) return E_FAIL;
        *text = "Val" + QByteArray::number(value);
        return S_OK;
    }

    SINT32 minimum = -12;
    SINT32 maximum = 12;
    // Mutable because the overrides that record into these fields are const.
    mutable bool statusAsked = false;
    mutable std::array<short, 3> lastAddress{};
    mutable int lastValue = 0;
};

class FakeBinding : public TMemProxy_tollan {
public:
    // The address is what the storage passes on to the memory; the two overrides below are empty
    // because no data is sent in these tests.
    FakeBinding(short block, short parameter, short channel) { setMemAPIaddress(block, parameter, channel); }
    void process(const Q_UINT8*, int, Q_UINT32) override {}
    void connectMemAPI() override {}
};

class ZVornParameterStorageHostTest : public ZVornParameterStorageTest {
protected:
    void SetUp() override {
        // The base set-up comes first so that parameters and index map are in place; the memory is
        // what sets this fixture apart.
        ZVornParameterStorageTest::SetUp();
        storage.setMemApi(&memory);
    }

    FakeMemory memory;
};

TEST_F(ZVornParameterStorageHostTest, MappedTextsComeFromTheInstrument) {
    FakeBinding binding(3, 5, 2);
    storage.setHostBinding(10, &binding);
    // The value is cut to an integer before it is asked for, so 7.9 asks for 7 and not 8.
    EXPECT_EQ(text(8, 7.9f), "Val7");
    EXPECT_EQ(memory.lastAddress, (std::array<short, 3>{3, 5, 2}));
    EXPECT_EQ(memory.lastValue, 7);
    EXPECT_EQ(text(8, -2.5f, 3), "Val"); // at most n characters
    // Unmapped or unbound parameters keep the storage's own texts.
    EXPECT_EQ(text(9, 1.0f), "On");
    // Effect 0 has a host, but no binding was set there, so the memory is not used.
    EXPECT_EQ(text(0, 100.0f), "100");
}

TEST_F(ZVornParameterStorageHostTest, UnknownAddressPrintsTheInteger) {
    FakeBinding binding(4, 0, 0);
    storage.setHostBinding(10, &binding);
    // The memory fails for block 4, so the number itself is printed, cut towards zero: -3.7 gives
    // -3, where rounding down would give -4.
    EXPECT_EQ(text(8, -3.7f), "-3");
    EXPECT_EQ(text(8, 123.0f, 2), "12");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    // With a limit of 0 not even a terminator is written, so the first byte keeps its x. A null
    // buffer must be accepted as well.
    storage.getParameterText(8, 5.0f, buffer, 0);
    storage.getParameterText(8, 5.0f, nullptr, 3);
    EXPECT_EQ(buffer[0], 'x');
}

TEST_F(ZVornParameterStorageHostTest, RangeFollowsTheInstrument) {
    FakeBinding binding(3, 1, 0);
    storage.setHostBinding(10, &binding);
    // Takes a host index, while the getters below take effect indexes: host 10 is effect 8. True
    // means that the range changed, so a second call with the same answers returns false.
    EXPECT_TRUE(storage.refreshRangeFromHost(10));
    EXPECT_FALSE(memory.statusAsked);
    EXPECT_EQ(storage.getMinimum(8), -12.0f);
    EXPECT_EQ(storage.getMaximum(8), 12.0f);
    // One over the number of integer values: 12 - (-12) + 1 = 25. After the maximum rises to 24 it
    // is 24 + 12 + 1 = 37.
    EXPECT_EQ(storage.getStepWidth(8), 1.0f / 25.0f);
    EXPECT_FALSE(storage.refreshRangeFromHost(10)); // nothing new

    memory.maximum = 24;
    EXPECT_TRUE(storage.refreshRangeFromHost(10));
    EXPECT_EQ(storage.getMinimum(8), -12.0f);
    EXPECT_EQ(storage.getMaximum(8), 24.0f);
    EXPECT_EQ(storage.getStepWidth(8), 1.0f / 37.0f);
}

TEST_F(ZVornParameterStorageHostTest, RangeRefreshRefusals) {
    FakeBinding unknown(4, 1, 0); // answers 0..0
    storage.setHostBinding(10, &unknown);
    // Minimum and maximum are both 0, so the range is refused and the defined maximum of 127
    // stays.
    EXPECT_FALSE(storage.refreshRangeFromHost(10));
    EXPECT_EQ(storage.getMaximum(8), 127.0f);

    FakeBinding known(3, 1, 0);
    storage.setHostBinding(11, &known); // host 11 maps to no effect parameter
    EXPECT_FALSE(storage.refreshRangeFromHost(11));
    EXPECT_FALSE(storage.refreshRangeFromHost(12)); // no binding
    EXPECT_FALSE(storage.refreshRangeFromHost(-1));

    // This binding answers with a usable range, so the refusal that follows comes from the missing
    // memory alone. Texts fall back to the storage's own at the same time.
    storage.setHostBinding(10, &known);
    storage.setMemApi(nullptr);
    EXPECT_FALSE(storage.refreshRangeFromHost(10));
    EXPECT_EQ(text(8, 64.0f), "64");
}

} // namespace
