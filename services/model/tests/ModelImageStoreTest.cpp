// Whole-image stores into value arrays: every element is corrected, compared,
// stored and notified by itself, whatever shortcut the array takes for elements
// that did not change.
#include "ModelTestSupport.h"
#include "services/model/ModelParameters.h"
#include "services/model/ModelWholeStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

using namespace modeltest;

namespace {

// Values 0..maximum, the maximum changeable by the test.
class MovableLimitSpec : public ParameterSpecInterface<UINT8> {
public:
    void init(ModelParameters<UINT8>*) override {}
    bool changeType(UINT8&, UINT32, ModelParameters<UINT8>*) override { return false; }
    UINT32 changeTypeParameterSum() override { return 0; }
    bool isChangeTypeTriggerParameter(UINT32) override { return false; }
    void enableInitAtChangeType(bool) override {}
    UINT32 currentType() override { return 0; }
    UINT32 typeSum() override { return 1; }
    char const* typeName(UINT32, UINT8) override { return "T"; }
    UINT32 currentInitial() override { return 0; }
    UINT32 initialSum() override { return 1; }
    char const* initialName(UINT32, UINT8) override { return "I"; }
    UINT32 parameterSum() override { return 4; }
    char const* parameterName(UINT32, UINT8) override { return "P"; }
    UINT32 sum(UINT32) override { return 128; }
    UINT8 initial(UINT32) override { return 0; }
    UINT8 maximum(UINT32) override { return max; }
    UINT8 minimum(UINT32) override { return 0; }
    UINT8 center(UINT32) override { return 64; }
    bool isNeedConvertName(UINT32) override { return false; }
    char const* nameFromIndex(UINT32, UINT8, UINT8, UINT32) override { return nullptr; }
    char const* nameFromValue(UINT32, UINT8, UINT8, UINT8 const&) override { return nullptr; }
    bool isEnableUpdate(UINT32) override { return true; }
    // Index refused refuses every value of that parameter.
    bool correct(ModelParameters<UINT8>& block, UINT32 index, UINT8& value) override {
        // Returning false refuses the value and leaves the stored one in place. Otherwise the base
        // class clamps to the limits as they stand at this call, so a new max also affects values
        // stored earlier.
        if (index == refused) return false;
        return ParameterSpecInterface<UINT8>::correct(block, index, value);
    }

    // Public so that a test can lower it between two stores: 100 is in range under 127 and out of
    // range under 40.
    UINT8 max = 127;
    // The block has four parameters, so this index matches none of them and nothing is refused
    // until a test sets it.
    UINT32 refused = 0xFFFFFFFFu;
};

// Leaves that clamp to 10 once switched on.
class ClampingLeaves : public ModelLeaves<UINT8, 7> {
public:
    using ModelLeaves<UINT8, 7>::ModelLeaves;
    bool correctMemoryChild(void* element, UINT32) override {
        auto* v = static_cast<UINT8*>(element);
        // Corrects the element in place before it is stored: with the switch on, 50 becomes 10 and
        // 5 stays 5.
        if (clamp && *v > 10) *v = 10;
        return true;
    }
    // Starts off so that a test can first store values above 10 unclamped and then put them out of
    // range by switching it on.
    bool clamp = false;
};

// One root with a part for each way of storing: six plain bytes, three bytes with a correction of
// their own, and a block whose four parameters are ruled by spec.
struct ImageModel : ModelRoot {
    explicit ImageModel(EventPortManager* m, MovableLimitSpec* spec)
        : ModelRoot(m), plain(this, "plain", nullptr, 6), clamping(this, "clamping", nullptr, 3),
          block(this, "block", spec) {}
    ModelLeaves<UINT8, 3> plain;
    ClampingLeaves clamping;
    ModelParameters<UINT8> block;
};

class ModelImageStoreTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on a root that did not start.
    void SetUp() override { ASSERT_EQ(model.start(), 1u); }

    // Reads through get one element at a time, so what is compared is the stored state and not
    // what an updater was told.
    template <class Part> std::vector<UINT8> values(Part& part, UINT32 count) {
        std::vector<UINT8> out(count);
        for (UINT32 i = 0; i < count; ++i) part.get(out[i], i);
        return out;
    }
    // Keeps the order of the calls, so comparing with a list of indices checks the order of
    // notification as well as which elements were notified.
    static std::vector<UINT32> indices(std::vector<Call<UINT8>> const& calls) {
        std::vector<UINT32> out;
        for (auto const& c : calls) out.push_back(c.index);
        return out;
    }

    // manager and spec come before model because model is built from pointers to both and has to
    // be destroyed before them.
    std::unique_ptr<EventPortManager> manager = makeManager();
    MovableLimitSpec spec;
    ImageModel model{manager.get(), &spec};
};

TEST_F(ModelImageStoreTest, OnlyChangedElementsAreStoredAndNotifiedInOrder) {
    struct Case {
        char const* name;
        std::vector<UINT8> before;
        std::vector<UINT8> image;
        std::vector<UINT32> notified;
    };
    Case const cases[] = {
        {"nothing changed", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {}},
        {"first only", {1, 2, 3, 4, 5, 6}, {9, 2, 3, 4, 5, 6}, {0}},
        {"last only", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 9}, {5}},
        {"scattered", {1, 2, 3, 4, 5, 6}, {1, 7, 3, 8, 5, 9}, {1, 3, 5}},
        {"all", {1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, {0, 1, 2, 3, 4, 5}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting values are set before the updater subscribes, so its calls come from the
        // image alone.
        for (UINT32 i = 0; i < 6; ++i) model.plain.set(c.before[i], i);
        RecordingUpdater<UINT8> u;
        model.plain.subscribe(&u);
        // The result is the size of the image taken, 6, even in the case where no element changes.
        EXPECT_EQ(model.plain.setMemoryImage(c.image.data(), 6, false, ModelPartIndex_All), 6u);
        EXPECT_EQ(indices(u.calls), c.notified);
        for (auto const& call : u.calls) EXPECT_EQ(call.value, c.image[call.index]);
        EXPECT_EQ(values(model.plain, 6), c.image);
        // The updater lives for one pass of the loop, so it has to be withdrawn before the pass
        // ends.
        model.plain.unsubscribe(&u);
    }
}

TEST_F(ModelImageStoreTest, ForcedStoreNotifiesEveryElement) {
    std::vector<UINT8> image = {1, 2, 3, 4, 5, 6};
    // This first store makes the stored values equal to the image, so the six calls after the
    // second one can come only from the force argument.
    model.plain.setMemoryImage(image.data(), 6, false, ModelPartIndex_All);
    RecordingUpdater<UINT8> u;
    model.plain.subscribe(&u);
    model.plain.setMemoryImage(image.data(), 6, true, ModelPartIndex_All);
    EXPECT_EQ(indices(u.calls), (std::vector<UINT32>{0, 1, 2, 3, 4, 5}));
    model.plain.unsubscribe(&u);
}

// An updater of an earlier element changes a later one: the later element is
// compared with the image as it is when its turn comes, and so stored back.
TEST_F(ModelImageStoreTest, LaterElementChangedByAnUpdaterIsComparedAfresh) {
    std::vector<UINT8> before = {1, 2, 3, 4, 5, 6};
    model.plain.setMemoryImage(before.data(), 6, false, ModelPartIndex_All);
    RecordingUpdater<UINT8> u;
    u.onUpdate = [&](ModelPart*, UINT8 const&, UINT32 index) {
        // Runs while element 0 is being notified, before the image reaches element 4, and turns
        // the 5 there into 99. That nested set calls this updater again with index 4, which the
        // test on index 0 lets pass, so it ends there.
        if (index == 0) model.plain.set(99, 4);
    };
    model.plain.subscribe(&u);
    // Only element 0 differs from the values stored before. A list of changes drawn up before the
    // first notification would miss element 4 and leave 99 in it.
    std::vector<UINT8> image = {7, 2, 3, 4, 5, 6};
    model.plain.setMemoryImage(image.data(), 6, false, ModelPartIndex_All);
    // 0 from the image, 4 from the updater's own set, 4 again from the image.
    EXPECT_EQ(indices(u.calls), (std::vector<UINT32>{0, 4, 4}));
    EXPECT_EQ(values(model.plain, 6), image);
    model.plain.unsubscribe(&u);
}

// A value that equals the image but is out of range is corrected and notified as a
// normal write would, in a subclass with its own correction and in a parameter block.
TEST_F(ModelImageStoreTest, StoredValueEqualToTheImageIsStillCorrected) {
    std::vector<UINT8> wide = {50, 5, 60};
    // Clamping is still off, so 50 and 60 are stored as they are.
    model.clamping.setMemoryImage(wide.data(), 3, false, ModelPartIndex_All);
    model.clamping.clamp = true;
    RecordingUpdater<UINT8> u;
    model.clamping.subscribe(&u);
    model.clamping.setMemoryImage(wide.data(), 3, false, ModelPartIndex_All);
    // 50 and 60 are both brought down to 10 and notified; 5 passes the correction unchanged and
    // stays silent.
    EXPECT_EQ(indices(u.calls), (std::vector<UINT32>{0, 2}));
    EXPECT_EQ(values(model.clamping, 3), (std::vector<UINT8>{10, 5, 10}));
    model.clamping.unsubscribe(&u);

    std::vector<UINT8> params = {100, 20, 120, 30};
    model.block.setMemoryImage(params.data(), 4, false, ModelPartIndex_All);
    // Of the stored values 100, 20, 120 and 30, the first and third are now above the maximum.
    spec.max = 40;
    RecordingUpdater<UINT8> p;
    model.block.subscribe(&p);
    model.block.setMemoryImage(params.data(), 4, false, ModelPartIndex_All);
    EXPECT_EQ(indices(p.calls), (std::vector<UINT32>{0, 2}));
    EXPECT_EQ(values(model.block, 4), (std::vector<UINT8>{40, 20, 40, 30}));
    model.block.unsubscribe(&p);
}

TEST_F(ModelImageStoreTest, ParameterImageIsClampedAndRefusedValuesAreKept) {
    std::vector<UINT8> before = {1, 2, 3, 4};
    model.block.setMemoryImage(before.data(), 4, false, ModelPartIndex_All);
    spec.max = 50;
    spec.refused = 1;
    RecordingUpdater<UINT8> u;
    model.block.subscribe(&u);
    // Elements 0 and 3 equal what is stored, 9 at index 1 is refused so 2 remains, and 200 at
    // index 2 is clamped to 50. That leaves one notification.
    std::vector<UINT8> image = {1, 9, 200, 4};
    // The refused element does not shorten the result: it still reports the whole image of 4
    // bytes.
    EXPECT_EQ(model.block.setMemoryImage(image.data(), 4, false, ModelPartIndex_All), 4u);
    ASSERT_EQ(u.calls.size(), 1u);
    EXPECT_EQ(u.calls[0].index, 2u);
    EXPECT_EQ(u.calls[0].value, 50);
    EXPECT_EQ(values(model.block, 4), (std::vector<UINT8>{1, 2, 50, 4}));
    model.block.unsubscribe(&u);
}

// The values of one whole image share one store serial, whichever way the array
// stores them (plain, corrected, forced, its own way), an updater's own set of the
// same block included; the next image has another; a single set and every other
// block and thread see none.
TEST_F(ModelImageStoreTest, TheValuesOfOneWholeImageShareOneStoreSerial) {
    // Runs two whole images and then a single set on part, collecting the serial seen at each
    // notification. other has to be a different block from part, since its serial is expected to
    // be 0 during the store.
    auto check = [&](auto& part, bool force, ModelPart& other, char const* name) {
        SCOPED_TRACE(name);
        UINT32 const count = part.getElementSum();
        // The block starts out full of ones, so the rounds that follow store twos and then threes,
        // and each element differs even without force.
        std::vector<UINT8> image(count, 1);
        part.setMemoryImage(image.data(), count, false, ModelPartIndex_All);
        std::vector<std::uint64_t> seen;
        // Both start at 1 so that the later checks for 0 also prove that the updater ran and wrote
        // them.
        std::uint64_t otherBlock = 1, otherThread = 1;
        bool nested = false;
        RecordingUpdater<UINT8> u;
        u.onUpdate = [&](ModelPart* changed, UINT8 const&, UINT32 index) {
            seen.push_back(WholeImageStore::serialOf(changed));
            otherBlock = WholeImageStore::serialOf(&other);
            // The new thread has an empty chain of its own and so sees 0. It is joined at once
            // because it writes to a local variable that is read after the store.
            std::thread([&] { otherThread = WholeImageStore::serialOf(changed); }).join();
            // The updater's own set of the last value, as a correction would.
            if (index == 0 && !nested) {
                // Set once for each image. It is still true after the last round, so the single
                // set at the end starts no second write.
                nested = true;
                UINT8 const v = 9;
                // This set runs inside the image store on the same thread, so its notification has
                // to show the same serial. The image later finds 9 in the last element and stores
                // its own value back.
                changed->setToServer(&v, count - 1, changed->getRoot(), false);
            }
        };
        part.subscribe(&u);
        std::uint64_t rounds[2] = {};
        for (auto& round : rounds) {
            for (auto& v : image) v = static_cast<UINT8>(v + 1);
            seen.clear();
            nested = false;
            part.setMemoryImage(image.data(), count, force, ModelPartIndex_All);
            // Fatal because front() on an empty vector is undefined.
            ASSERT_GE(seen.size(), 2u);
            EXPECT_NE(seen.front(), 0u);
            for (std::uint64_t serial : seen) EXPECT_EQ(serial, seen.front());
            EXPECT_EQ(otherBlock, 0u);
            EXPECT_EQ(otherThread, 0u);
            round = seen.front();
        }
        EXPECT_NE(rounds[0], rounds[1]);
        seen.clear();
        UINT8 const single = 77;
        // 77 differs from the 3 left by the second round, so the updater is called, this time with
        // no image store running.
        part.setToServer(&single, 0, part.getRoot(), false);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.front(), 0u);
        part.unsubscribe(&u);
    };
    check(model.plain, false, model.block, "plain");
    check(model.plain, true, model.block, "plain forced");
    check(model.clamping, false, model.plain, "corrected by its own class");
    check(model.block, false, model.plain, "parameters");
}

} // namespace
