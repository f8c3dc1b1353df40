/*
 * Checks leaf parts at two levels. The codec tests mostly call encode, decode, toString and
 * fromString on leaves without a root, feeding them local values. The fixture tests write through
 * a started root and compare what was stored with what a subscribed updater received. In the
 * binary form a number takes a 4-byte slot in a MemoryHolder, while in the text form a space
 * follows each value. The expected results are codes: 1 for a call that was carried out, 22 for
 * data or an index that was refused.
 */
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace modeltest;

namespace {

class ModelLeafTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(root.start(), 1u); }
    // root is built from this manager's pointer, so the manager is declared first and destroyed
    // last.
    std::unique_ptr<EventPortManager> manager = makeManager();
    SmallModel root{manager.get()};
};

TEST(ModelLeafCodec, SlotEncodingsOfEveryWidth) {
    struct Case {
        char const* name;
        // Captures the leaves and values below by reference; they share the test's scope, so they
        // outlive the table.
        std::function<UINT32(MemoryHolder&)> encode;
        std::vector<UINT8> bytes;
    };
    ModelLeaf<UINT8> b;
    ModelLeaf<UINT16> s;
    ModelLeaf<UINT32> w;
    ModelLeafString<9> str;
    // The count of 3 comes from the constructor; encoding needs no parent and no started root.
    ModelLeaves<UINT8, 0> arr(nullptr, "arr", nullptr, 3);
    UINT8 vb = 0xAB;
    UINT16 vs = 0x1234;
    UINT32 vw = 0x01020304;
    char text[9] = "abc";
    UINT8 elements[3] = {1, 2, 3};
    // Machine order here is little-endian: 0x1234 goes out as 34 12, and two zero bytes fill the
    // slot. The string's length counts its terminator, so abc gives 4, then four bytes of text, 8
    // in all.
    Case const cases[] = {
        {"8-bit in a 4-byte slot", [&](MemoryHolder& h) { return b.encode(h, &vb, ModelPartIndex_All); }, {0xAB, 0, 0, 0}},
        {"16-bit in machine order", [&](MemoryHolder& h) { return s.encode(h, &vs, ModelPartIndex_All); }, {0x34, 0x12, 0, 0}},
        {"32-bit in machine order", [&](MemoryHolder& h) { return w.encode(h, &vw, ModelPartIndex_All); }, {4, 3, 2, 1}},
        {"string: length 4 then abc and its zero",
         [&](MemoryHolder& h) { return str.encode(h, text, ModelPartIndex_All); },
         {4, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"array of 3 takes 12 bytes",
         [&](MemoryHolder& h) { return arr.encode(h, elements, ModelPartIndex_All); },
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}},
        {"one array element", [&](MemoryHolder& h) { return arr.encode(h, &elements[1], 1); }, {2, 0, 0, 0}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // A new holder for each case, so that getSize measures the bytes of that case alone.
        MemoryHolder h(996);
        EXPECT_EQ(c.encode(h), 1u);
        ASSERT_EQ(h.getSize(), c.bytes.size());
        EXPECT_EQ(std::vector<UINT8>(h.getPointer(), h.getPointer() + h.getSize()), c.bytes);
    }
}

TEST(ModelLeafCodec, DecodeReversesWhenTheHolderSaysSo) {
    ModelLeaf<UINT16> s;
    ModelLeaf<UINT32> w;
    MemoryHolder h(1, 996);
    // The 16-bit value takes the first two bytes of its slot and is reversed within its own width:
    // 12 34 reads as 0x1234. Reversing the whole slot would bring the filling zeros to the front
    // and give 0.
    UINT8 slots[8] = {0x12, 0x34, 0, 0, 1, 2, 3, 4};
    // Asking for the pointer also moves the cursor past the 8 bytes, so the holder has to be
    // rewound before they can be read.
    std::memcpy(h.getCurrentPointer(8), slots, 8);
    h.rewind();
    UINT16 vs = 0;
    UINT32 vw = 0;
    EXPECT_EQ(s.decode(h, &vs, ModelPartIndex_All), 1u);
    EXPECT_EQ(w.decode(h, &vw, ModelPartIndex_All), 1u);
    EXPECT_EQ(vs, 0x1234);
    EXPECT_EQ(vw, 0x01020304u);
    // Nothing left: refused, value untouched.
    EXPECT_EQ(w.decode(h, &vw, ModelPartIndex_All), 22u);
    EXPECT_EQ(vw, 0x01020304u);
}

TEST(ModelLeafCodec, StringLengthIsCharactersPlusOneAndLongDataIsCut) {
    ModelLeafString<4> str;
    // A string leaf is one value of N bytes with its terminator, so an index makes no difference
    // to its size.
    EXPECT_EQ(str.getMemorySize(ModelPartIndex_All), 4u);
    EXPECT_EQ(str.getMemorySize(3), 4u);
    char value[4];
    // Filled with x so that the terminator found afterwards must have been written by decode.
    std::memset(value, 'x', 4);
    MemoryHolder h(996);
    // Six characters and the terminator make 7; the leaf holds 4 bytes and keeps abc.
    Convertor::encode(h, UINT32{7});
    std::memcpy(h.getCurrentPointer(7), "abcdef", 7);
    // A marker behind the string. It reads back correctly only if decode skips the full stored
    // length and not just the part it kept.
    Convertor::encode(h, UINT32{0xCAFE});
    h.rewind();
    EXPECT_EQ(str.decode(h, value, ModelPartIndex_All), 1u);
    EXPECT_STREQ(value, "abc");
    // The cursor is past the whole string.
    UINT32 after = 0;
    Convertor::decode(h, after);
    EXPECT_EQ(after, 0xCAFEu);

    MemoryHolder bad(996);
    // Promises 100 bytes that do not follow. Decode has to notice this before it writes, since the
    // old value is expected to survive.
    Convertor::encode(bad, UINT32{100});
    bad.rewind();
    std::memcpy(value, "zz", 3);
    EXPECT_EQ(str.decode(bad, value, ModelPartIndex_All), 22u);
    EXPECT_STREQ(value, "zz");
    // Without a terminator encode must stop at the capacity. The last character gives way: the
    // length is 4 and the byte at offset 7, the fourth of the text, is 0.
    char unterminated[4] = {'a', 'b', 'c', 'd'};
    MemoryHolder out(996);
    str.encode(out, unterminated, ModelPartIndex_All);
    UINT32 length = 0;
    std::memcpy(&length, out.getPointer(), 4);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(out.getPointer()[7], 0);
}

TEST(ModelLeafCodec, TextForms) {
    ModelLeaf<UINT8> b;
    ModelLeaf<UINT32> w;
    ModelLeafString<9> str;
    ModelLeaves<UINT8, 0> arr(nullptr, "arr", nullptr, 3);
    std::ostringstream out;
    UINT8 vb = 200;
    UINT32 vw = 4000000000u;
    char text[9] = "abc";
    UINT8 elements[3] = {1, 2, 3};
    b.toString(out, &vb, ModelPartIndex_All);
    w.toString(out, &vw, ModelPartIndex_All);
    str.toString(out, text, ModelPartIndex_All);
    arr.toString(out, elements, ModelPartIndex_All);
    // The text form counts characters without the terminator, so abc has length 3 here and 4 in
    // the binary form.
    EXPECT_EQ(out.str(), "200 4000000000 3 abc 1 2 3 ");

    // 300 is accepted for the 8-bit leaf and keeps its low byte, 300 - 256 = 44, whereas the 70000
    // further down is refused.
    std::istringstream in("300 4000000001 5 a b c\n 9 8 7 ");
    UINT8 rb = 0;
    UINT32 rw = 0;
    char rs[9];
    std::memset(rs, 'x', 9);
    UINT8 re[3] = {};
    EXPECT_EQ(b.fromString(in, &rb, ModelPartIndex_All), 1u);
    EXPECT_EQ(rb, 300 & 0xFF);
    EXPECT_EQ(w.fromString(in, &rw, ModelPartIndex_All), 1u);
    EXPECT_EQ(rw, 4000000001u);
    EXPECT_EQ(str.fromString(in, rs, ModelPartIndex_All), 1u);
    EXPECT_STREQ(rs, "a b c"); // five characters, spaces included
    EXPECT_EQ(arr.fromString(in, re, ModelPartIndex_All), 1u);
    EXPECT_EQ(re[0], 9);
    EXPECT_EQ(re[2], 7);

    // A count beyond the capacity is cut at N - 1; a newline stops early.
    ModelLeafString<4> small;
    char rsmall[4];
    // The first read keeps abc but has to consume all six characters, or the next count would be
    // looked for in def. The second announces three characters and ends at the newline after x.
    std::istringstream longer("6 abcdef 3 x\ny");
    EXPECT_EQ(small.fromString(longer, rsmall, ModelPartIndex_All), 1u);
    EXPECT_STREQ(rsmall, "abc");
    EXPECT_EQ(small.fromString(longer, rsmall, ModelPartIndex_All), 1u);
    EXPECT_STREQ(rsmall, "x");

    // No digits at all is refused in the same way as a number that is too big.
    std::istringstream junk("abc");
    EXPECT_EQ(b.fromString(junk, &rb, ModelPartIndex_All), 22u);
    std::istringstream tooBig("70000");
    EXPECT_EQ(b.fromString(tooBig, &rb, ModelPartIndex_All), 22u);
}

TEST_F(ModelLeafTest, StringLeafHoldingAbcThroughTheRoot) {
    char text[9] = "abc";
    ASSERT_EQ(root.name.setToServer(text, ModelPartIndex_All, &root, false), 1u);
    std::ostringstream out;
    EXPECT_EQ(root.name.save(out, ModelPartIndex_All), 1u);
    EXPECT_EQ(out.str(), "3 abc ");
    MemoryHolder h(996);
    EXPECT_EQ(root.name.save(h, ModelPartIndex_All), 1u);
    // A 4-byte length, then abc and its zero.
    EXPECT_EQ(h.getSize(), 8u);
    StringRecorder s;
    // The true argument delivers the present value on subscribing, which is why one value is
    // recorded before anything changes.
    root.name.subscribe(&s, true);
    ASSERT_EQ(s.values.size(), 1u);
    EXPECT_EQ(s.values[0], "abc");
    std::istringstream in("2 hi ");
    EXPECT_EQ(root.name.load(in, false, ModelPartIndex_All), 1u);
    ASSERT_EQ(s.values.size(), 2u);
    EXPECT_EQ(s.values[1], "hi");
    // Text has no byte order to reverse, so invert reports the size and works even with a null
    // image.
    EXPECT_EQ(root.name.invert(nullptr, ModelPartIndex_All), 9u);
    root.name.unsubscribe(&s);
}

TEST_F(ModelLeafTest, IncWrapsAndNotifies) {
    RecordingUpdater<UINT8> u;
    root.level.subscribe(&u);
    root.level.set(255);
    EXPECT_EQ(root.level.inc(false), 1u);
    // Starts away from the expected 0, so a get that wrote nothing would be caught.
    UINT8 v = 1;
    root.level.get(v);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(u.calls.size(), 2u);
    EXPECT_EQ(u.calls[1].value, 0);
    // The operators return a result code and not the new value, which has to be read with get.
    // Stepping down from 0 wraps to 255.
    EXPECT_EQ(--root.level, 1u);
    root.level.get(v);
    EXPECT_EQ(v, 255);
    EXPECT_EQ(++root.level, 1u);
    root.level.get(v);
    EXPECT_EQ(v, 0);
    UINT8 m = 7;
    // A plain leaf has no maximum: the result is 0 and the argument keeps its 7.
    EXPECT_EQ(root.level.maximum(m), 0u);
    EXPECT_EQ(m, 7);
    root.level.unsubscribe(&u);

    ModelLeafBase<UINT8> base(&root, "base");
    // The base leaf does not know how to step, so inc reports 15 instead of changing anything.
    EXPECT_EQ(base.inc(), 15u);
}

TEST_F(ModelLeafTest, LimitModes) {
    // A root of its own with one leaf limited to 0..1, small enough that a single step reaches
    // either end.
    struct LimitModel : ModelRoot {
        explicit LimitModel(EventPortManager* m) : ModelRoot(m), flag(this, "flag") {}
        ModelLeafLimit<UINT8, 0, 1> flag;
    } model(manager.get());
    ASSERT_EQ(model.start(), 1u);
    RecordingUpdater<UINT8> u;
    model.flag.subscribe(&u);
    UINT8 v = 0;

    // Mode 0 clamps: 5 is stored and notified as 1.
    model.flag.setLimitMode(0);
    EXPECT_EQ(model.flag.set(5), 1u);
    model.flag.get(v);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(model.flag.inc(), 1u);
    EXPECT_EQ(u.calls.size(), 1u); // at the maximum nothing is stored

    // Mode 1 refuses: after the set to 0, the 5 is answered with 24 and 0 stays.
    model.flag.setLimitMode(1);
    model.flag.set(0);
    EXPECT_EQ(model.flag.set(5), 24u);
    model.flag.get(v);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(model.flag.dec(), 1u);
    // The calls so far are the clamped 1 and the set to 0; the refused 5 and the step below the
    // minimum added none.
    EXPECT_EQ(u.calls.size(), 2u);

    // Mode 2 stores without a check, so 5 stays although the maximum is 1.
    model.flag.setLimitMode(2);
    EXPECT_EQ(model.flag.set(5), 1u);
    model.flag.get(v);
    EXPECT_EQ(v, 5);

    UINT8 lo = 9, hi = 9;
    // The limits are still reported in the mode that does not apply them.
    EXPECT_EQ(model.flag.maximum(hi), 1u);
    EXPECT_EQ(model.flag.minimum(lo), 1u);
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(lo, 0);
    model.flag.unsubscribe(&u);
}

TEST_F(ModelLeafTest, ArrayElementWriteNotifiesOnlyThatIndex) {
    EXPECT_EQ(root.values.getMemorySize(ModelPartIndex_All), 3u);
    EXPECT_EQ(root.values.getMemorySize(1), 1u);
    // Index 3 is one past the last element and has size 0.
    EXPECT_EQ(root.values.getMemorySize(3), 0u);
    EXPECT_EQ(root.values.getElementSum(), 3u);
    RecordingUpdater<UINT8> u;
    root.values.subscribe(&u);
    // Indexing gives access to one element: << stores and returns a result code, >> reads into its
    // right-hand side.
    EXPECT_EQ(root.values[1] << 7, 1u);
    ASSERT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(u.calls[0].index, 1u);
    EXPECT_EQ(u.calls[0].value, 7);
    UINT8 e0 = 9, e1 = 0, e2 = 9;
    root.values[0] >> e0;
    root.values[1] >> e1;
    root.values[2] >> e2;
    EXPECT_EQ(e0, 0);
    EXPECT_EQ(e1, 7);
    EXPECT_EQ(e2, 0);
    // An element beyond the count is refused.
    EXPECT_EQ(root.values[3] << 1, 22u);
    // The argument is the element to step, not the size of the step: element 2 goes from 0 to 1.
    EXPECT_EQ(root.values.inc(2), 1u);
    root.values[2] >> e2;
    EXPECT_EQ(e2, 1);
    root.values.unsubscribe(&u);
}

TEST_F(ModelLeafTest, WholeArrayStoreOfKChangedElementsSendsKUpdates) {
    RecordingUpdater<UINT8> u;
    root.values.subscribe(&u);
    root.values[0] << 1;
    root.values[1] << 2;
    root.values[2] << 3;
    u.calls.clear();
    // Element 0 already holds 1, so only the other two are stored and notified.
    UINT8 image[3] = {1, 20, 30};
    EXPECT_EQ(root.values.setMemoryImage(image, 3, false, ModelPartIndex_All), 3u);
    ASSERT_EQ(u.calls.size(), 2u);
    EXPECT_EQ(u.calls[0].index, 1u);
    EXPECT_EQ(u.calls[1].index, 2u);
    EXPECT_EQ(u.calls[1].value, 30);

    u.calls.clear();
    // Loading from a holder compares element by element too: 20 becomes 21 and the rest is equal.
    MemoryHolder h = words({1, 21, 30});
    EXPECT_EQ(root.values.load(h, false, ModelPartIndex_All), 1u);
    ASSERT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(u.calls[0].index, 1u);

    u.calls.clear();
    // Changes 1 to 5 and 30 to 31, while 21 is already stored, hence two updates.
    std::istringstream text("5 21 31 ");
    EXPECT_EQ(root.values.load(text, false, ModelPartIndex_All), 1u);
    EXPECT_EQ(u.calls.size(), 2u);

    // Cut short: nothing stored at all.
    u.calls.clear();
    // Two values for three elements. Both would be changes, yet neither is stored, so a load has
    // to read the complete array before it stores the first element.
    MemoryHolder cut = words({9, 9});
    EXPECT_EQ(root.values.load(cut, false, ModelPartIndex_All), 22u);
    EXPECT_TRUE(u.calls.empty());
    UINT8 e0 = 0;
    root.values[0] >> e0;
    EXPECT_EQ(e0, 5);
    root.values.unsubscribe(&u);
}

TEST_F(ModelLeafTest, ElementNamesAndInvert) {
    std::vector<std::string> names;
    EXPECT_EQ(root.values.getElementNames(names), 1u);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
    ModelLeaves<UINT32, 2> unnamed(&root, "unnamed", nullptr, 2);
    std::vector<std::string> none;
    EXPECT_EQ(unnamed.getElementNames(none), 15u);
    unsigned char image[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(unnamed.invert(image, ModelPartIndex_All), 8u);
    // Each 4-byte element is reversed in place by itself; the elements keep their order.
    unsigned char expect[8] = {4, 3, 2, 1, 8, 7, 6, 5};
    EXPECT_EQ(std::memcmp(image, expect, 8), 0);
}

TEST_F(ModelLeafTest, EmptyArrayUpdateIsNotHandled) {
    ModelLeavesBase<UINT8> empty(nullptr, "empty", nullptr, 0);
    UINT8 v = 0;
    // With no elements there is nothing to notify, so update answers 15, while a correction of
    // nothing succeeds.
    EXPECT_EQ(empty.update(&v, ModelPartIndex_All), 15u);
    EXPECT_TRUE(empty.correctMemory(&v, ModelPartIndex_All));
}

TEST_F(ModelLeafTest, LargeArrayStoreUsesHeapScratch) {
    constexpr UINT32 Count = 4096;
    struct Big : ModelRoot {
        explicit Big(EventPortManager* m) : ModelRoot(m), block(this, "block", nullptr, Count) {}
        ModelLeaves<UINT32, 2> block;
    } big(manager.get());
    ASSERT_EQ(big.start(), 1u);
    MemoryHolder h(996);
    // Different values per element, so the check of the last one, 4095 * 3 = 12285, shows that the
    // load reached the end in the right order.
    for (UINT32 i = 0; i < Count; ++i) Convertor::encode(h, i * 3);
    EXPECT_EQ(big.block.load(h, false, ModelPartIndex_All), 1u);
    UINT32 v = 0;
    big.block.get(v, Count - 1);
    EXPECT_EQ(v, (Count - 1) * 3);
    std::vector<UINT32> image(Count, 5);
    // Size and result are in bytes, 4096 * 4 = 16384, not in elements.
    EXPECT_EQ(big.block.setMemoryImage(image.data(), Count * 4, false, ModelPartIndex_All), Count * 4);
    big.block.get(v, 17);
    EXPECT_EQ(v, 5u);
}

} // namespace

namespace {

// An array of records is compared and copied as raw bytes.
struct Record {
    // The fields take 4 + 2 + 2 bytes without padding, so a comparison of raw bytes sees nothing
    // but their values.
    UINT32 number;
    UINT16 kind;
    UINT16 flags;
};

class RecordRecorder : public ModelUpdater<Record> {
public:
    void update(ModelPart*, Record const& value, UINT32 index) override {
        // Copies the number out during the call, so nothing depends on how long the reference
        // stays valid.
        numbers.push_back(value.number);
        indices.push_back(index);
    }
    std::vector<UINT32> numbers;
    std::vector<UINT32> indices;
};

TEST(ModelLeavesOfRecords, StoredAndNotifiedPerRecord) {
    auto manager = makeManager();
    struct RecordModel : ModelRoot {
        explicit RecordModel(EventPortManager* m) : ModelRoot(m), table(this, "table", nullptr, 4) {}
        ModelLeavesBase<Record> table;
    } model(manager.get());
    ASSERT_EQ(model.start(), 1u);
    EXPECT_EQ(model.table.getMemorySize(ModelPartIndex_All), 32u);
    RecordRecorder rec;
    model.table.subscribe(&rec);
    // The third record is all zeros, as the table is after starting, so it counts as unchanged and
    // index 2 is absent below.
    Record image[4] = {{1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {4, 0, 0}};
    EXPECT_EQ(model.table.setMemoryImage(image, sizeof image, false, ModelPartIndex_All), 32u);
    EXPECT_EQ(rec.numbers, (std::vector<UINT32>{1, 2, 4}));
    EXPECT_EQ(rec.indices, (std::vector<UINT32>{0, 1, 3}));
    Record r{};
    EXPECT_EQ(model.table.get(r, 3), 1u);
    EXPECT_EQ(r.number, 4u);
    // Their encoding belongs to the derived class: the base writes nothing.
    MemoryHolder h(996);
    EXPECT_EQ(model.table.save(h, ModelPartIndex_All), 1u);
    EXPECT_EQ(h.getSize(), 0u);
    model.table.unsubscribe(&rec);
}

} // namespace

// Signed values go out as the unsigned pattern of their width, which reads back.
TEST(ModelLeafCodec, NegativeValuesRoundTripThroughText) {
    ModelLeaf<SINT8> b;
    ModelLeaf<SINT16> s;
    ModelLeaf<SINT32> w;
    SINT8 vb = -20;
    SINT16 vs = -300;
    SINT32 vw = -70000;
    std::ostringstream out;
    b.toString(out, &vb, ModelPartIndex_All);
    s.toString(out, &vs, ModelPartIndex_All);
    w.toString(out, &vw, ModelPartIndex_All);
    // The patterns are 256 - 20, 65536 - 300 and 4294967296 - 70000. Reading them back into the
    // signed types keeps the same bits and so restores the negative values.
    EXPECT_EQ(out.str(), "236 65236 4294897296 ");
    std::istringstream in(out.str());
    SINT8 rb = 0;
    SINT16 rs = 0;
    SINT32 rw = 0;
    EXPECT_EQ(b.fromString(in, &rb, ModelPartIndex_All), 1u);
    EXPECT_EQ(s.fromString(in, &rs, ModelPartIndex_All), 1u);
    EXPECT_EQ(w.fromString(in, &rw, ModelPartIndex_All), 1u);
    EXPECT_EQ(rb, -20);
    EXPECT_EQ(rs, -300);
    EXPECT_EQ(rw, -70000);
}

// Nothing after an embedded terminator is kept, as in the holder form.
TEST(ModelLeafCodec, TextAfterAnEmbeddedNulIsDropped) {
    ModelLeafString<9> str;
    // The explicit length 9 stops the string from ending at its embedded zero. The five counted
    // characters are a, the zero, b, c and d.
    std::istringstream in(std::string("5 a\0bcd ", 9));
    char out[9];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(str.fromString(in, out, ModelPartIndex_All), 1u);
    // All nine bytes are compared, so the rest of the buffer has to be zeroed and none of the x
    // filling may remain.
    EXPECT_EQ(std::string(out, sizeof out), std::string("a\0\0\0\0\0\0\0\0", 9));
}

