// The wave model: trees built from the construction record, the memory image of
// the editor's one-part model, the selection leaves, the corrections of keybank
// values, the update switches and a memory-image round trip.
#include "instrument/model/WaveParameterModel.h"
#include "instrument/model/tests/ServedModelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace CMA_tollan;
using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;

namespace {

std::vector<std::string> waveChildNames(ModelSrv_tollan::ModelNode& node) {
    return cma_test::childNames(node, "<null>");
}

// The counts in the spec are parts, elements per part and keybanks per element, in that order, so
// {2, 3, 0} gives two parts with three elements each and no keybank.
class WaveModel : public cma_test::ServedModelTest<WaveParameterModel> {
protected:
    void build(WaveformModelSpec spec) { startModel(spec); }
};

using Keybank = WaveParameterModel::PartNode::ElementNode::KeybankNode;

// Checks the tree by names first, then the byte layout. The offsets read at the end hold only for
// a {1, 1, 1} model, since every further element or keybank would push the later blocks back.
TEST_F(WaveModel, EditorRecordTreeAndImage) {
    build({1, 1, 1});
    EXPECT_EQ(waveChildNames(*model),
              (std::vector<std::string>{"parts", "currentPart", "currentElement", "currentKeybank"}));
    EXPECT_EQ(model->getPartSum(), 1u);
    EXPECT_EQ(model->getKeybankSum(), 1u);
    auto* element = model->element(0, 0);
    // Stops the test on null, because the lines below dereference element.
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(waveChildNames(*element), (std::vector<std::string>{"common", "keybanks"}));
    Keybank& keybank = element->keybanks[0];
    EXPECT_EQ(waveChildNames(keybank), (std::vector<std::string>{"param8", "param16", "param32"}));
    // A keybank's name is a null pointer, while an element's and a part's are empty strings.
    // EXPECT_STREQ tells the two apart, so neither may be swapped for the other.
    EXPECT_EQ(keybank.getName(), nullptr);
    EXPECT_STREQ(element->getName(), "");
    EXPECT_STREQ(model->parts.nodeAt(0)->getName(), "");
    std::vector<std::string> keybankNames;
    EXPECT_EQ(element->keybanks.getChildNames(keybankNames), ModelResult_Done);
    EXPECT_EQ(keybankNames, (std::vector<std::string>{""})); // unnamed, listed as empty

    // Write a recognisable value into every slot, then read the image.
    element->common.param16.set(0x1234, 0, false);
    element->common.param16.set(0x0567, 1, false);
    // Each slot gets a different number, 10 to 28, so a value landing in the wrong slot shows up
    // unless correction changes it.
    for (UINT32 i = 0; i < 19; ++i)
        keybank.param8.set(static_cast<UINT8>(10 + i), i, false);
    for (UINT32 i = 0; i < 6; ++i)
        keybank.param16.set(static_cast<UINT16>(0x1000 + i), i, false);
    for (UINT32 i = 0; i < 9; ++i)
        keybank.param32.set(0xA0000000u + i, i, false);
    // These selections lie far beyond the single part, element and keybank. The setters do not
    // check them against the tree, and the image must hold them unchanged.
    model->setCurrentPart(0x21);
    model->setCurrentElement(0x32);
    model->setCurrentKeybank(0x4321);

    std::vector<UINT8> bytes = image(*model);
    // common 2 x 16 bits; keybank 19 x 8 (padded to 20), 6 x 16, 9 x 32; then the
    // selection leaves, each in a 4-byte piece.
    ASSERT_EQ(bytes.size(), 4u + 20u + 12u + 36u + 4u + 4u + 4u);
    // Copies the bytes out instead of casting the pointer, so alignment does not matter. The value
    // is read in the byte order of the host.
    auto u16 = [&](UINT32 at) {
        UINT16 v;
        std::memcpy(&v, &bytes[at], 2);
        return v;
    };
    auto u32 = [&](UINT32 at) {
        UINT32 v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    EXPECT_EQ(u16(0), 0x1234);
    EXPECT_EQ(u16(2), 0x0567);
    for (UINT32 i = 0; i < 19; ++i) {
        // Storing corrects a value into its slot's range, so the expectation is clamped the same
        // way. Slot 11 is written as 21 but holds 2, its maximum; slot 5 keeps 15.
        UINT32 const expected =
            std::min<UINT32>(std::max<UINT32>(10 + i, keybank.spec8.minimum(i)), keybank.spec8.maximum(i));
        EXPECT_EQ(bytes[4 + i], expected) << i;
    }
    // The 19 bytes from offset 4 end at 22 and one pad byte follows, so the 16-bit values start at
    // 24 and the 32-bit ones at 36.
    for (UINT32 i = 0; i < 6; ++i)
        EXPECT_EQ(u16(24 + 2 * i), 0x1000 + i);
    for (UINT32 i = 0; i < 9; ++i)
        EXPECT_EQ(u32(36 + 4 * i), 0xA0000000u + i);
    EXPECT_EQ(bytes[72], 0x21);
    EXPECT_EQ(bytes[76], 0x32);
    EXPECT_EQ(u16(80), 0x4321);
}

// With no keybanks the "keybanks" node is still in the tree, and listing its children succeeds
// with an empty result.
TEST_F(WaveModel, TwoPartsThreeElementsNoKeybanks) {
    build({2, 3, 0});
    EXPECT_EQ(model->parts.getNodeSum(), 2u);
    EXPECT_EQ(model->getElementSum(), 3u);
    ModelSrv_tollan::ModelPart& part = *model;
    EXPECT_EQ(part.getElementSum(), 3u); // through the virtual operation
    for (UINT32 p = 0; p < 2; ++p) {
        EXPECT_EQ(waveChildNames(*model->parts.nodeAt(p)), (std::vector<std::string>{"elements"}));
        EXPECT_EQ(model->parts.nodeAt(p)->elements.getNodeSum(), 3u);
        for (UINT32 e = 0; e < 3; ++e) {
            auto* element = model->element(p, e);
            ASSERT_NE(element, nullptr);
            EXPECT_EQ(waveChildNames(*element), (std::vector<std::string>{"common", "keybanks"}));
            EXPECT_EQ(element->keybanks.getChildSum(), 0u);
            std::vector<std::string> names;
            EXPECT_EQ(element->keybanks.getChildNames(names), ModelResult_Done);
            EXPECT_TRUE(names.empty());
        }
    }
    // An index equal to the count is already out of range, and the lookup answers null for a bad
    // part as well as a bad element.
    EXPECT_EQ(model->element(2, 0), nullptr);
    EXPECT_EQ(model->element(0, 3), nullptr);
    // 6 common blocks of 4 bytes and the three selection leaves.
    EXPECT_EQ(model->getMemorySize(ModelPartIndex_All), 6u * 4u + 12u);

    // Only the common blocks have switches to set.
    model->enableUpdate(false);
    model->element(1, 2)->common.param16.set(7, 0, false);
    // Starts at 99 so that the 0 expected below must come from get, showing that the set was
    // dropped while updates were off.
    UINT16 v = 99;
    model->element(1, 2)->common.param16.get(v, 0, false);
    EXPECT_EQ(v, 0);
    model->enableUpdate(true);
    model->element(1, 2)->common.param16.set(7, 0, false);
    model->element(1, 2)->common.param16.get(v, 0, false);
    EXPECT_EQ(v, 7);
}

// The part and element selections keep 8 bits and the keybank selection 16: 257 becomes 1, 300
// becomes 44 and 65536 becomes 0. An oversized value is cut, not refused, and the setter still
// reports Done.
TEST_F(WaveModel, SelectionKeepsTheLowBits) {
    build({1, 1, 1});
    EXPECT_EQ(model->setCurrentElement(257), ModelResult_Done);
    EXPECT_EQ(model->getCurrentElement(), 1);
    EXPECT_EQ(model->setCurrentKeybank(65536), ModelResult_Done);
    EXPECT_EQ(model->getCurrentKeybank(), 0);
    model->setCurrentKeybank(65535);
    EXPECT_EQ(model->getCurrentKeybank(), 65535);
    model->setCurrentPart(300);
    EXPECT_EQ(model->getCurrentPart(), 44);
}

TEST_F(WaveModel, InitializeWritesNothingAndValuesAreCorrected) {
    build({1, 1, 2});
    Keybank& keybank = model->element(0, 0)->keybanks[1];
    // Stored before initialize, so finding 50 afterwards shows that the call leaves existing
    // values alone.
    keybank.param8.set(50, 5, false);
    model->initialize();
    UINT8 v = 0;
    keybank.param8.get(v, 5, false);
    EXPECT_EQ(v, 50);

    struct Case {
        UINT32 index;
        UINT8 written;
        UINT8 stored;
    } const cases[] = {{5, 0, 1}, {3, 0, 1}, {4, 255, 255}, {11, 3, 2}, {13, 11, 10}, {0, 200, 127}};
    for (auto const& c : cases) {
        // Through a set event's path: decoded, corrected, stored.
        keybank.param8.set(c.written, c.index, false);
        keybank.param8.get(v, c.index, false);
        EXPECT_EQ(v, c.stored) << c.index;
    }
    keybank.param32.set(0xFFFFFFFFu, 0, false);
    UINT32 w = 0;
    keybank.param32.get(w, 0, false);
    EXPECT_EQ(w, 0xFFFFFFFFu);
    EXPECT_EQ(keybank.spec32.sum(0), 0xFFFFFFFFu);
    // The trailing space belongs to the expected name, as the comparison is exact.
    EXPECT_STREQ(keybank.spec8.parameterName(9, 255), "TUNE COARSE ");
    EXPECT_STREQ(keybank.spec16.parameterName(5, 255), "WXC COEF3");
    EXPECT_STREQ(keybank.spec32.parameterName(8, 255), "WMD ID START ADDRESS STEREO R");
}

TEST_F(WaveModel, EnableReflectHandsValuesOnWithoutStoring) {
    build({1, 1, 1});
    Keybank& keybank = model->element(0, 0)->keybanks[0];
    auto recorder = std::make_unique<cma_test::RecordingUpdater<UINT8>>();
    // Taken before the move, which hands the recorder over. The pointer is good only while the
    // subscribed updater lives.
    auto* seen = recorder.get();
    keybank.param8.subscribe(std::move(recorder));
    model->enableReflect(true);
    UINT8 value = 77;
    keybank.param8.setToServer(&value, 8, model.get(), false);
    UINT8 v = 0;
    keybank.param8.get(v, 8, false);
    // In reflect mode the 77 reaches the updater once, with its index, but slot 8 still reads 0.
    EXPECT_EQ(v, 0);
    ASSERT_EQ(seen->calls.size(), 1u);
    EXPECT_EQ(seen->calls[0].index, 8u);
    EXPECT_EQ(seen->calls[0].value, 77);
    model->enableReflect(false);
}

TEST_F(WaveModel, MemoryImageRoundTrip) {
    build({1, 2, 2});
    // The model writes no initial values: give every keybank in-range ones.
    for (UINT32 e = 0; e < 2; ++e)
        for (UINT32 k = 0; k < 2; ++k) {
            Keybank& keybank = model->element(0, e)->keybanks[k];
            // Some slots have a minimum above 0, such as 1 for slot 5, so a slot left at zero
            // would be out of range.
            for (UINT32 i = 0; i < 19; ++i)
                keybank.param8.set(keybank.spec8.minimum(i), i, false);
        }
    // These values differ between elements and keybanks, so blocks restored in the wrong place
    // would change the image. They must follow the loop, which would overwrite slot 5.
    model->element(0, 1)->common.param16.set(2, 0, false);
    model->element(0, 1)->keybanks[1].param32.set(44100, 0, false);
    model->element(0, 0)->keybanks[0].param8.set(64, 5, false);
    model->setCurrentElement(1);
    model->setCurrentKeybank(1);
    std::vector<UINT8> original = image(*model);

    // Declared before the copy, so it is destroyed after the model that uses it.
    auto otherManager = cma_test::makeManager();
    // The same counts as the source, since the image is laid out by them.
    WaveParameterModel copy(otherManager.get(), {1, 2, 2});
    ASSERT_EQ(copy.startAsLocalServer(WaveParameterModel::ModelName, false), ModelResult_Done);
    copy.setMemoryImage(original.data(), static_cast<UINT32>(original.size()), false, ModelPartIndex_All);
    EXPECT_EQ(image(copy), original);
    EXPECT_EQ(copy.getCurrentKeybank(), 1);
    // The copy was started by hand here, so it is stopped before it and its manager go out of
    // scope.
    copy.stop();
}

} // namespace
