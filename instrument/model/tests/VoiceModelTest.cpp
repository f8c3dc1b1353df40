// The voice model's tree, its initialisation as a normal and as a drum voice, the
// update switch, and the part map's life cycle.
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/tests/ServedModelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace CMA_tollan;
using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;
using ModelSrv_tollan::ModelRoot;

namespace {

using cma_test::childNames;

// The (index, value) of every updater call recorded, in order.
std::vector<std::pair<UINT32, UINT32>> updaterCalls(cma_test::RecordingUpdater<UINT8> const& u) {
    // Index and value are both widened to UINT32, so that gtest compares and prints them as
    // numbers. The order of the calls is kept, which makes a test fail when the right values are
    // heard in the wrong order.
    std::vector<std::pair<UINT32, UINT32>> out;
    for (auto const& c : u.calls) out.emplace_back(c.index, c.value);
    return out;
}

// The element block's values as its image.
std::vector<UINT8> elementImage(VoiceParameterModel::ElementNode::ExceptionalParam8& block) {
    // One byte for each element is enough because the block's values are UINT8. An image index is
    // therefore also a value index, which the tests use when they change incoming[index].
    std::vector<UINT8> out(block.getElementSum());
    block.serialize(out.data(), ModelPartIndex_All);
    return out;
}

// Stores the image whole into block and value by value into referenceBlock, with
// the correction as given and each block's updater subscribed meanwhile; the
// correction is on again afterwards.
template <class Updater>
void storeWholeAndByValue(VoiceParameterModel::ElementNode::ExceptionalParam8& block, VoiceParameterModel& model,
                          Updater& whole, VoiceParameterModel::ElementNode::ExceptionalParam8& referenceBlock,
                          VoiceParameterModel& reference, Updater& byValue, std::vector<UINT8> const& incoming,
                          bool correction = true) {
    // Both blocks get the same correction setting before the updaters are subscribed, so the two
    // recordings can differ only by the way of storing.
    block.changeCorrectType(correction);
    referenceBlock.changeCorrectType(correction);
    block.subscribe(&whole);
    referenceBlock.subscribe(&byValue);
    // The whole image goes in with one call here. The reference takes the same bytes one index at
    // a time in rising order, and that order sets the sequence of updater calls the whole store
    // has to reproduce.
    block.deserialize(incoming.data(), ModelPartIndex_All, &model, false);
    for (UINT32 i = 0; i < incoming.size(); ++i) referenceBlock.deserialize(&incoming[i], i, &reference, false);
    // The updaters are locals of the calling test and end before the models do, so neither block
    // may keep a pointer to one.
    block.unsubscribe(&whole);
    referenceBlock.unsubscribe(&byValue);
    // The correction is switched on outright and not put back to what it was before, so a caller
    // that had it off must switch it off again.
    block.changeCorrectType(true);
    referenceBlock.changeCorrectType(true);
}

// Fixture that gives each test a fresh manager and a model of part 5, started as a local server.
// The spec reads 16 parts, 2 insertion blocks and 73 elements. Because nothing carries over
// between tests, a test can expect 0 where an initialisation writes nothing.
class VoiceModel : public ::testing::Test {
protected:
    void SetUp() override {
        manager = cma_test::makeManager();
        model = std::make_unique<VoiceParameterModel>(manager.get(), 5, VoiceModelSpec{16, 2, 73});
        ASSERT_EQ(model->startAsLocalServer("", false), ModelResult_Done);
    }
    // The model is stopped while its manager still exists. gtest runs this even when the assertion
    // in SetUp failed, and by then the model has already been made.
    void TearDown() override { model->stop(); }

    // Reads the stored name back through the server call. strnlen bounds the length, so a name
    // that filled the leaf without a terminating zero would still be read within the buffer.
    std::string name() {
        char image[VoiceParameterModel::NameSize] = {};
        model->common.name.getFromServer(image, ModelPartIndex_All, model.get(), false);
        return std::string(image, strnlen(image, sizeof(image)));
    }
    // The type of v follows from what the block's initial() returns, so one helper reads the 8-bit
    // and the 16-bit blocks alike. The result is widened to UINT32, which compares with unsigned
    // literals and prints as a number instead of a character.
    template <class Block> UINT32 value(Block& block, UINT32 index) {
        typename std::remove_reference_t<decltype(block.initial())> v{};
        block.get(v, index, false);
        return v;
    }
    // Starting from 0xFF keeps a read that delivers nothing from passing for type 0 (normal) or
    // type 1 (drum).
    UINT8 type() {
        UINT8 t = 0xFF;
        model->common.type.get(t, false);
        return t;
    }

    // Declared before the model and so destroyed after it: the model was constructed with a
    // pointer to this manager.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<VoiceParameterModel> model;
};

// The order of the children matters as well as their names. The element node's image holds the
// values of param8 first and the one of param16 behind them, which the test of whole node images
// relies on.
TEST_F(VoiceModel, TreeNamesAndOrder) {
    EXPECT_EQ(childNames(*model), (std::vector<std::string>{"common", "insertion", "elements", "audition"}));
    EXPECT_EQ(childNames(model->common), (std::vector<std::string>{"name", "type", "param8"}));
    EXPECT_EQ(childNames(model->elements[0]), (std::vector<std::string>{"param8", "param16"}));
    EXPECT_EQ(childNames(model->audition), (std::vector<std::string>{"param8", "param16"}));
    EXPECT_EQ(model->elements.getChildSum(), 73u);
    // Ids count from 0, so 72 is the last of the 73 elements.
    EXPECT_EQ(model->elements[72].getId(), 72u);
    EXPECT_EQ(model->getElementSum(), 73u);
    EXPECT_EQ(model->getInsBlockSum(), 2u);
    EXPECT_EQ(model->getPart(), 5u);
    EXPECT_EQ(model->common.param8.getElementSum(), 93u);
    // 136 8-bit values and a single 16-bit value make up an element. The tests that build images
    // by hand rest on both numbers, for example by placing the 16-bit value at byte 136.
    EXPECT_EQ(model->elements[3].param8.getElementSum(), 136u);
    EXPECT_EQ(model->elements[3].param16.getElementSum(), 1u);
    EXPECT_EQ(model->audition.param8.getElementSum(), 2u);
    EXPECT_EQ(model->insertion.blocks.getElementCount(), 2u);
}

// A normal voice uses elements 0 to 7 of the 73. The checks therefore look at both sides of that
// border: the first eight carry the defaults, while 8 to 72 still hold the zeros of a fresh model.
TEST_F(VoiceModel, InitializeNormalVoiceReachesEightElements) {
    model->initialize(0);
    EXPECT_EQ(name(), "Initialized Voice");
    EXPECT_EQ(type(), 0);
    EXPECT_EQ(value(model->elements[0].param8, 0), 1u);
    // Index 0 is 1 in the first element and 0 in the other seven, so this value cannot tell an
    // initialised element from an untouched one. Index 33, with its 127, serves for that below.
    for (UINT32 e = 1; e < 8; ++e) EXPECT_EQ(value(model->elements[e].param8, 0), 0u) << e;
    // "Element Level" starts at 127 in every initialised element, and only there.
    for (UINT32 e = 0; e < 8; ++e) EXPECT_EQ(value(model->elements[e].param8, 33), 127u) << e;
    for (UINT32 e = 8; e < 73; ++e) EXPECT_EQ(value(model->elements[e].param8, 33), 0u) << e;
    // Element 7 is the last one initialised and element 8 the first left alone, so an end that is
    // off by one shows in this pair.
    EXPECT_EQ(value(model->elements[7].param16, 0), 1u);
    EXPECT_EQ(value(model->elements[8].param16, 0), 0u);
    EXPECT_EQ(value(model->common.param8, 22), 8u);  // Number of Element
    EXPECT_EQ(value(model->common.param8, 0), 16u);  // main category of a normal voice
    EXPECT_EQ(value(model->audition.param8, 0), 64u);
    EXPECT_EQ(value(model->audition.param16, 0), 1u);
    EXPECT_EQ(value(model->insertion.param8, 0), 1u); // connect type of a normal voice
}

// Unlike a normal voice, which stops after eight, a drum voice initialises each of the 73
// elements, and the count stored at index 22 of the common block follows: 73 here against 8 there.
TEST_F(VoiceModel, InitializeDrumVoiceReachesEveryKey) {
    model->initialize(1);
    EXPECT_EQ(name(), "Initialized Drum");
    EXPECT_EQ(type(), 1);
    for (UINT32 e = 0; e < 73; ++e) {
        EXPECT_EQ(value(model->elements[e].param8, 33), 127u) << e; // Key Level
        EXPECT_EQ(value(model->elements[e].param16, 0), 1762u) << e;
    }
    EXPECT_EQ(value(model->common.param8, 22), 73u);
    EXPECT_EQ(value(model->common.param8, 0), 12u);
    EXPECT_EQ(value(model->insertion.param8, 0), 0u); // connect type of a drum voice
    // Indexes a drum voice does not use are not written.
    EXPECT_EQ(value(model->common.param8, 6), 0u);
    // A normal voice has 36 at index 50, its first level break point. The 0 here shows that the
    // drum initialisation does not pass through the normal defaults first.
    EXPECT_EQ(value(model->elements[0].param8, 50), 0u);
    // The normal name is replaced whole.
    model->initialize(0);
    // The drum name has 16 characters and the normal one 17. If just the 16 characters were copied
    // over the longer name without a terminator, the last letter would stay and the name would
    // read "Initialized Drume".
    model->initialize(1);
    EXPECT_EQ(name(), "Initialized Drum");
}

// The correction of a break point reads its neighbours, so writing defaults one after another over
// old points could change them on the way. With 10 still at index 51, for instance, a 36 written
// to index 50 is out of order for a moment.
TEST_F(VoiceModel, BreakPointCorrectionIsOffDuringInitialisation) {
    auto& block = model->elements[2].param8;
    // Off while the old points are prepared, so that they go in as given whatever their neighbours
    // hold at that time.
    block.changeCorrectType(false);
    // Break points that would bend the defaults if correction were on.
    UINT8 const points[] = {5, 10, 11, 12};
    // Two groups of four are filled, indexes 50 to 53 and 108 to 111, both with 5, 10, 11 and 12.
    // The three upper points lie far below their defaults of 48, 60 and 72.
    for (UINT32 i = 0; i < 4; ++i) {
        block.set(points[i], 50 + i, true);
        block.set(points[i], 108 + i, true);
    }
    // On again before the call under test. The defaults can come out unbent only if initialize
    // switches the correction off by itself.
    block.changeCorrectType(true);
    model->initialize(0);
    UINT32 const defaults[] = {36, 48, 60, 72};
    for (UINT32 i = 0; i < 4; ++i) {
        EXPECT_EQ(value(block, 50 + i), defaults[i]) << i;
        EXPECT_EQ(value(block, 108 + i), defaults[i]) << i;
    }
    // initialize has to switch the correction back on when it is done. Left off, later stores
    // would accept break points in any order.
    EXPECT_TRUE(block.isCorrectType());
}

// The switch set at the root must reach the blocks in each branch of the tree. The type leaf is
// the exception: it goes on storing while the blocks around it drop their writes.
TEST_F(VoiceModel, EnableUpdateLeavesTheTypeLeafAlone) {
    model->initialize(0);
    model->enableUpdate(false);
    EXPECT_FALSE(model->common.param8.updateSwitch);
    EXPECT_FALSE(model->common.name.updateSwitch);
    // The last element, and below it the second of the two insertion blocks, are picked so that a
    // walk over the children that ends too early is noticed.
    EXPECT_FALSE(model->elements[72].param8.updateSwitch);
    EXPECT_FALSE(model->insertion.blocks[1].param16.updateSwitch);
    EXPECT_FALSE(model->audition.param16.updateSwitch);
    // Writes to switched blocks are taken and dropped; the type leaf still stores.
    model->common.param8.set(100, 23, true);
    // 127 is what the initialisation stored at index 23. The write of 100 above left it as it was,
    // and the same write takes effect once the switch is on again.
    EXPECT_EQ(value(model->common.param8, 23), 127u);
    model->common.type.set(1, true);
    EXPECT_EQ(type(), 1);
    model->enableUpdate(true);
    model->common.param8.set(100, 23, true);
    EXPECT_EQ(value(model->common.param8, 23), 100u);

    // Reflecting is a switch of its own, passed down the tree in the same way as the update
    // switch.
    model->enableReflect(true);
    EXPECT_TRUE(model->elements[0].param8.reflectSwitch);
    EXPECT_TRUE(model->common.name.reflectSwitch);
    model->enableReflect(false);
    EXPECT_FALSE(model->elements[0].param8.reflectSwitch);
}

// Records the names handed to it.
class NameRecorder : public ModelSrv_tollan::ModelUpdater<char*> {
public:
    // The text is copied into a std::string up to its terminating zero, so the record does not
    // depend on how long the caller's buffer lives.
    void update(ModelSrv_tollan::ModelPart*, char const* value, UINT32) override { names.emplace_back(value); }
    std::vector<std::string> names;
};

// Sends the same name in three states. With updating off it is dropped, with reflecting on the
// updater hears it but the stored name stays, and with updating on and reflecting off it is
// stored.
TEST_F(VoiceModel, NameLeafFollowsItsSwitches) {
    model->initialize(0);
    char image[VoiceParameterModel::NameSize] = "Brass Section";
    model->enableUpdate(false);
    model->common.name.setToServer(image, ModelPartIndex_All, model.get(), true);
    EXPECT_EQ(name(), "Initialized Voice");
    model->enableUpdate(true);

    // Subscribed after the dropped store, so the one name expected below can come only from the
    // store made while reflecting.
    NameRecorder recorder;
    model->common.name.subscribe(&recorder);
    model->enableReflect(true);
    model->common.name.setToServer(image, ModelPartIndex_All, model.get(), true);
    // While reflecting, a value goes to the updaters and not into the leaf, so the old name is
    // still read back.
    EXPECT_EQ(name(), "Initialized Voice");
    ASSERT_EQ(recorder.names.size(), 1u);
    EXPECT_EQ(recorder.names[0], "Brass Section");
    model->enableReflect(false);
    model->common.name.setToServer(image, ModelPartIndex_All, model.get(), true);
    EXPECT_EQ(name(), "Brass Section");
    // The recorder is a local and ends before TearDown stops the model, so the leaf must let go of
    // it here.
    model->common.name.unsubscribe(&recorder);
}

// A whole element image takes the block's short store: what ends in the block and
// what its updaters hear, in order, must be what storing it value by value gives,
// with the corrections that read neighbouring values among them.
TEST_F(VoiceModel, WholeElementImageStoresAsValueByValue) {
    // The reference has the same part and spec as the fixture's model but a manager of its own.
    // Both go through the same steps, so a difference between them can come only from the way the
    // image was stored.
    auto referenceManager = cma_test::makeManager();
    auto reference = std::make_unique<VoiceParameterModel>(referenceManager.get(), 5, VoiceModelSpec{16, 2, 73});
    ASSERT_EQ(reference->startAsLocalServer("", false), ModelResult_Done);
    model->initialize(0);
    reference->initialize(0);

    // The changes are laid over the block's current image, so an index that is not listed comes in
    // with the value already stored.
    struct Case {
        char const* name;
        std::vector<std::pair<UINT32, UINT8>> changes;
        bool correction;
        bool bent; // some value of the image is stored otherwise
    };
    // The blocks are not initialised again between cases, so each case starts from what the one
    // before left. That is why the second case uses 91 and 21 where the first has 90 and 20: the
    // values must differ from stored ones to be heard. The last case expects silence, so the cases
    // ahead of it have to leave values the correction keeps.
    Case const cases[] = {
        {"level and filter break points out of order", {{50, 90}, {51, 20}, {52, 20}, {53, 10}, {108, 100}, {109, 5}},
         true, true},
        {"the same with the correction off", {{50, 91}, {51, 21}, {52, 21}, {53, 11}, {108, 101}, {109, 6}}, false,
         false},
        {"two-band EQ low frequency above its range", {{118, 0}, {120, 250}}, true, true},
        {"peaking EQ low frequency below its range", {{118, 1}, {120, 50}}, true, true},
        {"values past the table's limits and a plain change", {{33, 255}, {0, 9}, {34, 3}}, true, true},
        {"nothing changed", {}, true, false},
    };
    for (UINT32 element : {0u, 3u}) {
        auto& block = model->elements[element].param8;
        auto& referenceBlock = reference->elements[element].param8;
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in element " + std::to_string(element));
            // Equal starting images are a precondition. If the blocks differed here, the
            // comparisons after the store would prove nothing, so the test stops.
            ASSERT_EQ(elementImage(block), elementImage(referenceBlock));
            std::vector<UINT8> incoming = elementImage(block);
            for (auto const& [index, v] : c.changes) incoming[index] = v;
            cma_test::RecordingUpdater<UINT8> whole;
            cma_test::RecordingUpdater<UINT8> byValue;
            storeWholeAndByValue(block, *model, whole, referenceBlock, *reference, byValue, incoming, c.correction);

            EXPECT_EQ(updaterCalls(whole), updaterCalls(byValue));
            EXPECT_EQ(elementImage(block), elementImage(referenceBlock));
            // An image that equals sound stored values must not be heard at all. Checking for
            // calls also keeps two empty recordings from passing as equal in the cases that do
            // change something.
            EXPECT_EQ(whole.calls.empty(), c.changes.empty());
            // The stored image may differ from the incoming one only where the correction had to
            // step in. With the correction off, even break points out of order are stored as they
            // came.
            EXPECT_EQ(elementImage(block) != incoming, c.bent);
        }
    }
    // TearDown stops the fixture's model alone, so the test has to stop the second one itself.
    reference->stop();
}

// The whole-image store checks the element block's class and its spec's once and
// then corrects each value directly: in both voice types a value outside the
// filter-type or output-select list is refused (the stored value stays), every
// other value clamps into the type's own range, and values and updater calls
// equal storing the image value by value.
TEST_F(VoiceModel, WholeElementImageOfEitherVoiceTypeStoresAsValueByValue) {
    auto referenceManager = cma_test::makeManager();
    auto reference = std::make_unique<VoiceParameterModel>(referenceManager.get(), 5, VoiceModelSpec{16, 2, 73});
    ASSERT_EQ(reference->startAsLocalServer("", false), ModelResult_Done);

    // Outside 0 to 255, so that 0 stays usable as a fill.
    constexpr int NoFill = -1;
    struct Case {
        char const* name;
        UINT8 type;
        int fill; // every value of the image, or NoFill
        std::vector<std::pair<UINT32, UINT8>> changes;
        // Indexes whose incoming value must be turned down, leaving the old one in place. The
        // filled cases list none and are judged by comparison with the reference.
        std::vector<UINT32> refused;
        // Written straight into both blocks' memory first, and the image then equals
        // the memory: equal values must still be corrected.
        bool rawOutOfRange = false;
        std::vector<std::pair<UINT32, UINT8>> raw = {};
    };
    // The first two cases send the same bytes under both voice types. Value 8 at index 21 is
    // refused in a normal voice and stored in a drum voice, while 9 at index 83 is refused in
    // both. The plain change of index 34 to 3 makes sure that something is heard even where the
    // other values are refused.
    Case const cases[] = {
        {"filter type and output select outside their lists", 0, NoFill, {{83, 9}, {21, 8}, {34, 3}}, {83, 21}},
        {"a drum voice's output select list holds 8", 1, NoFill, {{83, 9}, {21, 8}, {34, 3}}, {83}},
        {"filter type inside its list", 0, NoFill, {{83, 10}}, {}},
        {"every value at its top, drum", 1, 255, {}, {}},
        {"every value at its top, normal", 0, 255, {}, {}},
        {"every value at zero, drum", 1, 0, {}, {}},
        {"break points and a peaking EQ of a drum voice", 1, NoFill, {{50, 90}, {51, 20}, {118, 1}, {120, 50}}, {}},
        {"stored values outside a normal voice's limits, image equal", 0, NoFill, {}, {}, true},
        {"stored values outside a drum voice's limits, image equal", 1, NoFill, {}, {}, true},
        {"stored break points out of order, image equal", 0, NoFill, {}, {}, false, {{50, 90}, {51, 20}, {109, 1}}},
    };
    // Picks the indexes that are not simply clamped between the spec's limits: the eight break
    // points depend on their neighbours, 120 on the EQ type at 118, and 21 and 83 on lists of
    // allowed values. Such indexes are left out of the out-of-range fill and of the range check at
    // the end.
    auto ruledIndex = [](UINT32 index) {
        return (index >= 50 && index <= 53) || (index >= 108 && index <= 111) || index == 120 || index == 21 ||
               index == 83;
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Initialising does not write each index, so values from an earlier case may remain. Both
        // models run through the same cases in the same order, which keeps such leftovers equal in
        // the two.
        model->initialize(c.type);
        reference->initialize(c.type);
        for (UINT32 element : {0u, 2u}) {
            auto& block = model->elements[element].param8;
            auto& referenceBlock = reference->elements[element].param8;
            ASSERT_EQ(elementImage(block), elementImage(referenceBlock));
            // The flag is part of the loop condition, so without it the loop ends before its first
            // step.
            for (UINT32 i = 0; i < block.getElementSum() && c.rawOutOfRange; ++i) {
                if (ruledIndex(i)) continue;
                // Even indexes get 255 and odd ones 0, which tries both ends of the ranges: index
                // 34 holds 255, for example, and index 35 holds 0.
                UINT8 const out = i % 2 ? 0 : 255;
                *static_cast<UINT8*>(block.getMemory(i)) = out;
                *static_cast<UINT8*>(referenceBlock.getMemory(i)) = out;
            }
            // Written through the memory pointer, past the correction and the updaters. A store
            // through the block could not leave such values behind while the correction is on.
            for (auto const& [index, v] : c.raw) {
                *static_cast<UINT8*>(block.getMemory(index)) = v;
                *static_cast<UINT8*>(referenceBlock.getMemory(index)) = v;
            }
            // Taken after the raw writes, so that an image without changes equals the memory,
            // values out of range included.
            std::vector<UINT8> const before = elementImage(block);
            std::vector<UINT8> incoming = before;
            if (c.fill != NoFill) std::fill(incoming.begin(), incoming.end(), static_cast<UINT8>(c.fill));
            for (auto const& [index, v] : c.changes) incoming[index] = v;
            cma_test::RecordingUpdater<UINT8> whole;
            cma_test::RecordingUpdater<UINT8> byValue;
            storeWholeAndByValue(block, *model, whole, referenceBlock, *reference, byValue, incoming);

            EXPECT_EQ(updaterCalls(whole), updaterCalls(byValue));
            EXPECT_EQ(elementImage(block), elementImage(referenceBlock));
            // Each case has something to store or to correct. Without this check, two recordings
            // that are both empty would count as a match.
            EXPECT_FALSE(whole.calls.empty());
            for (UINT32 index : c.refused) {
                // A refusal shows only if the image asks for another value than the stored one;
                // with equal values the next check would pass in any case.
                ASSERT_NE(incoming[index], before[index]) << index;
                EXPECT_EQ(elementImage(block)[index], before[index]) << index;
            }
            for (auto const& [index, v] : c.changes) {
                // Plain changes must be stored exactly as sent, and so must values of 21 and 83
                // that are not refused. Break points and index 120 are left out, as the correction
                // may move them. In the drum case with 8 at index 21, this checks 21 and 34 and
                // passes over 83.
                if (!ruledIndex(index) || index == 21 || index == 83) {
                    if (std::find(c.refused.begin(), c.refused.end(), index) == c.refused.end()) {
                        EXPECT_EQ(elementImage(block)[index], v) << index;
                    }
                }
            }
            if (c.rawOutOfRange || !c.raw.empty()) {
                // The image equalled the memory, so a difference here proves that equal values
                // were corrected and not passed over.
                EXPECT_NE(elementImage(block), before);
                // What survives a store of an equal image is inside the type's range.
                auto& spec = model->elements.spec8;
                for (UINT32 i = 0; i < block.getElementSum(); ++i)
                    if (!ruledIndex(i)) {
                        EXPECT_GE(elementImage(block)[i], spec.minimum(i)) << i;
                        EXPECT_LE(elementImage(block)[i], spec.maximum(i)) << i;
                    }
            }
        }
    }
    reference->stop();
}

// The whole-image store decides once per block which values it may pass over, and
// looks again once something was stored, as an updater may meanwhile store other
// values of the block, the voice type or the EQ type. Stored values the correction
// would not keep must still be corrected under an image that equals them, and
// values it refuses must still be left alone. Values, updater calls (with what the
// updaters stored themselves) and the voice type must equal storing the image
// value by value.
TEST_F(VoiceModel, WholeElementImageFollowsWhatItsUpdatersStoreMeanwhile) {
    auto referenceManager = cma_test::makeManager();
    auto reference = std::make_unique<VoiceParameterModel>(referenceManager.get(), 5, VoiceModelSpec{16, 2, 73});
    ASSERT_EQ(reference->startAsLocalServer("", false), ModelResult_Done);
    using Block = VoiceParameterModel::ElementNode::ExceptionalParam8;

    // Records every call; on first hearing `trigger` it runs its action once.
    class StoringUpdater : public cma_test::RecordingUpdater<UINT8> {
    public:
        // The action is taken over as a closure, so one updater class serves each case, and each
        // instance is bound to the model it listens to.
        StoringUpdater(UINT32 trigger, std::function<void()> action) : trigger_(trigger), action_(std::move(action)) {}
        void update(ModelSrv_tollan::ModelPart* part, UINT8 const& value, UINT32 index) override {
            // Recorded before the action runs, so that the triggering call stands ahead of the
            // calls the action itself causes.
            cma_test::RecordingUpdater<UINT8>::update(part, value, index);
            if (index != trigger_ || fired_) return;
            // Set before the action, which may store into the same block and so bring calls back
            // into this method. Set afterwards, an action that stored the trigger's own index
            // could start itself again.
            fired_ = true;
            if (action_) action_();
        }

    private:
        UINT32 trigger_;
        std::function<void()> action_;
        bool fired_ = false;
    };
    // Lies far past the block's 136 indexes, so no call ever matches it.
    constexpr UINT32 NoTrigger = 0xFFFFFFFFu;
    using Action = std::function<void(VoiceParameterModel&, Block&)>;
    struct Case {
        char const* name;
        UINT8 type;
        bool correction;
        std::vector<std::pair<UINT32, UINT8>> raw;     // written straight into the memory first
        std::vector<std::pair<UINT32, UINT8>> changes; // of the image against the memory
        UINT32 trigger;
        Action action;
        bool changesSomething;
    };
    // Stores through the block, so the value takes the usual way with its checks and updaters. The
    // index and value are captured by copy because the returned action outlives this call.
    auto setValue = [](UINT32 index, UINT8 v) {
        return Action([index, v](VoiceParameterModel&, Block& block) { block.set(v, index, false); });
    };
    // Each trigger comes before the value its action puts in doubt. In the second case index 40
    // equals the image when the store begins, but the updater puts 9 there once 10 is heard, so
    // the image's value must be written back. In the third, points 10, 60, 70, 80 are in order
    // until hearing index 34 sets the third to 40, below the 60 before it. What was decided at the
    // start no longer holds in either case.
    Case const cases[] = {
        {"an updater stores a later value as the image has it", 0, true, {}, {{10, 3}, {40, 7}}, 10, setValue(40, 7), true},
        {"an updater stores a later value away from the image", 0, true, {}, {{10, 3}}, 10, setValue(40, 9), true},
        {"an updater moves the break point above an equal one below it", 0, true, {{50, 10}, {51, 60}, {52, 70}, {53, 80}},
         {{34, 3}}, 34, Action([](VoiceParameterModel&, Block& block) { *static_cast<UINT8*>(block.getMemory(52)) = 40; }),
         true},
        {"an updater turns the voice into a drum voice", 0, true, {}, {{34, 3}, {100, 255}}, 34,
         Action([](VoiceParameterModel& model, Block&) { model.common.type.set(1, false); }), true},
        {"an updater turns the EQ to two bands under a high low frequency", 0, true, {{118, 1}, {120, 200}},
         {{119, 9}}, 119, setValue(118, 0), true},
        {"stored break points out of order under an equal image, correction off", 0, false,
         {{50, 90}, {51, 20}, {108, 70}, {109, 60}}, {}, NoTrigger, nullptr, false},
        {"stored break points out of order under an equal image", 0, true, {{108, 70}, {109, 60}}, {}, NoTrigger,
         nullptr, true},
        {"a stored EQ low frequency outside the EQ type's range under an equal image", 0, true, {{118, 0}, {120, 250}},
         {}, NoTrigger, nullptr, true},
        {"a stored output select outside its list under an equal image", 0, true, {{21, 8}}, {}, NoTrigger, nullptr,
         false},
        {"a stored filter type outside its list under an equal image", 0, true, {{83, 9}}, {}, NoTrigger, nullptr,
         false},
        {"every value equal and kept", 0, true, {}, {}, NoTrigger, nullptr, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the voice type anew for each case, which is needed after the case whose updater
        // turns the voice into a drum voice.
        model->initialize(c.type);
        reference->initialize(c.type);
        // The second element meets what the first one's action changed outside the element. In the
        // drum voice case the type is already 1 when element 4 is stored, in both models alike.
        for (UINT32 element : {0u, 4u}) {
            SCOPED_TRACE(element);
            auto& block = model->elements[element].param8;
            auto& referenceBlock = reference->elements[element].param8;
            for (auto const& [index, v] : c.raw) {
                *static_cast<UINT8*>(block.getMemory(index)) = v;
                *static_cast<UINT8*>(referenceBlock.getMemory(index)) = v;
            }
            ASSERT_EQ(elementImage(block), elementImage(referenceBlock));
            std::vector<UINT8> const before = elementImage(block);
            std::vector<UINT8> incoming = before;
            for (auto const& [index, v] : c.changes) incoming[index] = v;
            // Ties the case's action to one model and that model's own block, so that each updater
            // changes the tree it listens to. The wrapper itself is never empty, which is why the
            // case's action is tested for null inside it. The references stay valid because the
            // updaters end with the loop pass.
            auto actionOn = [&c](VoiceParameterModel& m, Block& b) {
                return std::function<void()>([&c, &m, &b] {
                    if (c.action) c.action(m, b);
                });
            };
            StoringUpdater whole(c.trigger, actionOn(*model, block));
            StoringUpdater byValue(c.trigger, actionOn(*reference, referenceBlock));
            storeWholeAndByValue(block, *model, whole, referenceBlock, *reference, byValue, incoming, c.correction);

            EXPECT_EQ(updaterCalls(whole), updaterCalls(byValue));
            EXPECT_EQ(elementImage(block), elementImage(referenceBlock));
            // type() reads the fixture's model, so the reference's type is taken from its memory.
            // The drum voice case needs this check, as the type lies outside the compared images.
            EXPECT_EQ(type(), reference->common.type.getMemory(ModelPartIndex_All)
                                  ? *static_cast<UINT8 const*>(reference->common.type.getMemory(ModelPartIndex_All))
                                  : 0xFF);
            // A change counts if it was heard or if it shows in the memory. Refused values under
            // an equal image do neither, so those cases expect false although the stored value is
            // outside its list.
            EXPECT_EQ(!whole.calls.empty() || elementImage(block) != before, c.changesSomething);
        }
    }
    reference->stop();
}

// An element node passes over a whole image that would store nothing in either of
// its blocks. Whatever the image, the switches and force, what ends in both blocks
// and what their updaters hear must be what storing each block value by value
// gives, and the node must answer its size as before.
TEST_F(VoiceModel, WholeElementNodeImageStoresAsEachBlockValueByValue) {
    auto referenceManager = cma_test::makeManager();
    auto reference = std::make_unique<VoiceParameterModel>(referenceManager.get(), 5, VoiceModelSpec{16, 2, 73});
    ASSERT_EQ(reference->startAsLocalServer("", false), ModelResult_Done);
    using Element = VoiceParameterModel::ElementNode;

    struct Case {
        char const* name;
        UINT8 type;
        std::vector<std::pair<UINT32, UINT8>> raw8;  // written straight into the memory first
        // An int, so that -1 can mean "none" while each 16-bit value, 0xFFFF included, can still
        // be asked for.
        int raw16;                                   // the same for the 16-bit value, or -1
        std::vector<std::pair<UINT32, UINT8>> changes8;
        int change16; // the image's 16-bit value, or -1 for the stored one
        bool force;
        bool reflect;
        bool update;
        bool heard; // some updater hears something
    };
    // An equal image may be passed over only if it would have no effect. Forcing and reflecting
    // make it heard all the same, and a stored value that the correction would change must still
    // be changed. A refused output select stays silent, since refusing changes nothing, and with
    // updating off even a differing image is dropped unheard.
    Case const cases[] = {
        {"equal image", 0, {}, -1, {}, -1, false, false, true, false},
        {"equal image of a drum voice", 1, {}, -1, {}, -1, false, false, true, false},
        {"one 8-bit value differs", 0, {}, -1, {{34, 3}}, -1, false, false, true, true},
        {"the 16-bit value differs", 0, {}, -1, {}, 7, false, false, true, true},
        {"equal image over a stored 16-bit value past its limits", 0, {}, 0xFFFF, {}, -1, false, false, true, true},
        {"equal image over stored break points out of order", 0, {{50, 90}, {51, 20}}, -1, {}, -1, false, false, true,
         true},
        {"equal image over a stored output select outside its list", 0, {{21, 8}}, -1, {}, -1, false, false, true, false},
        {"equal image, forced", 0, {}, -1, {}, -1, true, false, true, true},
        {"equal image while reflecting", 0, {}, -1, {}, -1, false, true, true, true},
        {"differing image while not updating", 0, {}, -1, {{34, 3}}, 7, false, false, false, false},
    };
    // Copied with memcpy because the block hands out its memory as bytes without a type, so
    // nothing is assumed about alignment.
    auto image16 = [](Element& e) {
        UINT16 v = 0;
        std::memcpy(&v, e.param16.getMemory(0), sizeof v);
        return v;
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        model->initialize(c.type);
        reference->initialize(c.type);
        for (UINT32 element : {0u, 6u}) {
            SCOPED_TRACE(element);
            Element& node = model->elements[element];
            Element& referenceNode = reference->elements[element];
            // With a single 16-bit value, reading and writing index 0 covers the whole of param16.
            ASSERT_EQ(node.param16.getElementSum(), 1u);
            for (auto const& [index, v] : c.raw8) {
                *static_cast<UINT8*>(node.param8.getMemory(index)) = v;
                *static_cast<UINT8*>(referenceNode.param8.getMemory(index)) = v;
            }
            if (c.raw16 >= 0) {
                auto const v = static_cast<UINT16>(c.raw16);
                std::memcpy(node.param16.getMemory(0), &v, sizeof v);
                std::memcpy(referenceNode.param16.getMemory(0), &v, sizeof v);
            }
            UINT32 const size = node.getMemorySize(ModelPartIndex_All);
            // 136 bytes of 8-bit values and 2 bytes for the 16-bit one come to 138, so two of the
            // 140 bytes carry no value. The buffer starts at zero, which leaves those bytes
            // defined even if serialize does not write them.
            ASSERT_EQ(size, 140u);
            std::vector<unsigned char> image(size, 0);
            node.serialize(image.data(), ModelPartIndex_All);
            // The 8-bit values open the node's image, so a value's index is also its byte
            // position.
            for (auto const& [index, v] : c.changes8) image[index] = v;
            if (c.change16 >= 0) {
                auto const v = static_cast<UINT16>(c.change16);
                // The 16-bit value follows directly behind the 136 8-bit ones and is copied in the
                // machine's own byte order.
                std::memcpy(image.data() + 136, &v, sizeof v);
            }
            // Each block has its own recorder, so the order of calls is compared within param8 and
            // within param16 but not between the two.
            cma_test::RecordingUpdater<UINT8> whole8, byValue8;
            cma_test::RecordingUpdater<UINT16> whole16, byValue16;
            node.param8.subscribe(&whole8);
            node.param16.subscribe(&whole16);
            referenceNode.param8.subscribe(&byValue8);
            referenceNode.param16.subscribe(&byValue16);
            // Set after the raw writes and the serialising, and on both nodes alike, so that the
            // switches act on nothing but the store under test.
            for (Element* e : {&node, &referenceNode}) {
                e->param8.enableReflect(c.reflect);
                e->param16.enableReflect(c.reflect);
                e->param8.enableUpdate(c.update);
                e->param16.enableUpdate(c.update);
            }
            EXPECT_EQ(node.deserialize(image.data(), ModelPartIndex_All, model.get(), c.force), size);
            for (UINT32 i = 0; i < 136; ++i)
                referenceNode.param8.deserialize(&image[i], i, reference.get(), c.force);
            referenceNode.param16.deserialize(image.data() + 136, 0, reference.get(), c.force);
            // Both switches go back to normal before the next pass. With updating still off, the
            // initialize of a following case would be dropped by these blocks.
            for (Element* e : {&node, &referenceNode}) {
                e->param8.enableReflect(false);
                e->param16.enableReflect(false);
                e->param8.enableUpdate(true);
                e->param16.enableUpdate(true);
            }
            node.param8.unsubscribe(&whole8);
            node.param16.unsubscribe(&whole16);
            referenceNode.param8.unsubscribe(&byValue8);
            referenceNode.param16.unsubscribe(&byValue16);

            EXPECT_EQ(updaterCalls(whole8), updaterCalls(byValue8));
            auto calls16 = [](cma_test::RecordingUpdater<UINT16> const& u) {
                std::vector<std::pair<UINT32, UINT32>> out;
                for (auto const& call : u.calls) out.emplace_back(call.index, call.value);
                return out;
            };
            EXPECT_EQ(calls16(whole16), calls16(byValue16));
            EXPECT_EQ(elementImage(node.param8), elementImage(referenceNode.param8));
            EXPECT_EQ(image16(node), image16(referenceNode));
            EXPECT_EQ(!whole8.calls.empty() || !whole16.calls.empty(), c.heard);
        }
    }
    reference->stop();
}

// The names count parts from 1 while the array counts from 0, so index 9 gives Part10, the first
// name with two digits.
TEST(VoiceParameterModelNames, SixteenServerNames) {
    EXPECT_STREQ(voiceParameterModelsName[0], "Model_VoiceParameterPart1");
    EXPECT_STREQ(voiceParameterModelsName[9], "Model_VoiceParameterPart10");
    EXPECT_STREQ(voiceParameterModelsName[15], "Model_VoiceParameterPart16");
}

// Starting and initialising an empty map creates nothing, and neither does find. Only parts makes
// a missing model, and asking it again returns the same one.
TEST(VoiceParameterModelMap, EmptyMapCreatesOnDemand) {
    auto manager = cma_test::makeManager();
    VoiceParameterModelMap map(manager.get(), VoiceModelSpec{16, 2, 73}, false);
    EXPECT_EQ(map.getModelSum(), 0u);
    map.start();
    map.initialize();
    EXPECT_EQ(map.getModelSum(), 0u);
    EXPECT_EQ(map.find(3), nullptr);

    VoiceParameterModel* third = map.parts(3);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(map.getModelSum(), 1u);
    // The model was made after the map had been started, so parts has to bring it up as a local
    // server itself.
    EXPECT_EQ(third->getMode(), ModelRoot::Mode_LocalServer);
    EXPECT_EQ(third->getPart(), 3u);
    EXPECT_EQ(third->getElementSum(), 73u);
    EXPECT_EQ(map.parts(3), third);
    EXPECT_EQ(map.find(3), third);
    // These sums come from the spec and not from the models that exist: the answer is 16 parts
    // while the map holds one model.
    EXPECT_EQ(map.getPartSum(), 16u);
    EXPECT_EQ(map.getElementSum(), 73u);
    EXPECT_EQ(map.getInsBlockSum(), 2u);
}

// find answers from a table by part below the part count and from the map above
// it: both must follow the models made on demand and made at the start.
TEST(VoiceParameterModelMap, FindFollowsEveryModelMadeInsideAndOutsideThePartCount) {
    auto manager = cma_test::makeManager();
    for (bool createAll : {false, true}) {
        SCOPED_TRACE(createAll ? "made at the start" : "made on demand");
        VoiceParameterModelMap map(manager.get(), VoiceModelSpec{4, 2, 8}, createAll);
        // The spec has four parts, so 0 and 3 are the two ends of the table, 4 is the first part
        // beyond it, and 9 lies further out with a gap before it.
        for (UINT32 part : {0u, 3u, 4u, 9u}) {
            SCOPED_TRACE(part);
            // Creating at the start covers parts 0 to 3 and nothing above, so 4 and 9 are made on
            // demand in both rounds.
            bool const made = createAll && part < 4;
            EXPECT_EQ(map.find(part) != nullptr, made);
            VoiceParameterModel* model = map.parts(part);
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->getPart(), part);
            EXPECT_EQ(map.find(part), model);
        }
        // Part 1 was never asked for through parts, so it exists only if the map made it at the
        // start. Part 5 exists in neither round, although its neighbour 4 does.
        EXPECT_EQ(map.find(1) != nullptr, createAll);
        EXPECT_EQ(map.find(5), nullptr);
        // On demand, parts 0, 3, 4 and 9 give four models. Made at the start, the four parts of
        // the spec plus 4 and 9 give six.
        EXPECT_EQ(map.getModelSum(), createAll ? 6u : 4u);
    }
}

TEST(VoiceParameterModelMap, DestructionStopsAndReleasesEachModel) {
    auto manager = cma_test::makeManager();
    VoiceParameterModel* kept = nullptr;
    {
        VoiceParameterModelMap map(manager.get(), VoiceModelSpec{4, 2, 8}, true);
        EXPECT_EQ(map.getModelSum(), 4u);
        map.startAsLocalServer(voiceParameterModelsName, false);
        for (UINT32 p = 0; p < 4; ++p) EXPECT_EQ(map.find(p)->getMode(), ModelRoot::Mode_LocalServer) << p;
        map.initialize();
        kept = map.find(2);
        // The extra reference keeps the model alive past the end of the map; without it the
        // pointer could not be used in the checks below. The count of 2 is the map's reference
        // plus this one.
        kept->increaseReferenceCount();
        ASSERT_EQ(kept->getReferenceCount(), 2);
    }
    // The map's reference went and the model was stopped.
    EXPECT_EQ(kept->getReferenceCount(), 1);
    EXPECT_EQ(kept->getMode(), ModelRoot::Mode_Stopped);
    // Gives up the last reference. The 0 returned is the count that is left, so the pointer must
    // not be used from here on.
    EXPECT_EQ(ModelRoot::releaseModel(kept), 0);
}

// Parts count from 0 and server names from 1, so the server of part 3 is found under the name
// ending in Part4.
TEST(VoiceParameterModelMap, ServersAreNamedByPart) {
    auto manager = cma_test::makeManager();
    VoiceParameterModelMap map(manager.get(), VoiceModelSpec{16, 2, 73}, true);
    map.startAsLocalServer(voiceParameterModelsName, false);
    ModelRoot* fourth = ModelRoot::getModelClientProxy(manager.get(), "Model_VoiceParameterPart4");
    ASSERT_NE(fourth, nullptr);
    // Within the same manager the lookup hands back the very model the map holds, not a separate
    // object standing for it.
    EXPECT_EQ(fourth, map.find(3));
    // Returns the reference taken by the lookup, so that the map's own is the one left when it
    // ends.
    ModelRoot::releaseModel(fourth);
    // Fewer names than parts: the parts without one are not started.
    VoiceParameterModelMap other(manager.get(), VoiceModelSpec{3, 2, 8}, true);
    char const* const two[] = {"A", "B"};
    // The last argument is the number of names. With two names for three parts, parts 0 and 1 are
    // started and part 2 stays in the stopped mode.
    other.startAsLocalServer(two, false, 2);
    EXPECT_EQ(other.find(1)->getMode(), ModelRoot::Mode_LocalServer);
    EXPECT_EQ(other.find(2)->getMode(), ModelRoot::Mode_Stopped);
}

} // namespace
