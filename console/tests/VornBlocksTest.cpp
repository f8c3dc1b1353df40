// Whole parameter blocks through the IMemAPI object, and the defaults.
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/tests/QtTestEnvironment.h"
#include "instrument/assistant/Assistant.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <vector>

namespace {

// One object, built in SetUpTestSuite, serves all tests of a suite, so an edit made by one test is
// still there for the next. Tests therefore read the current value first or put back what they
// changed, and do not assume a fresh model.
class VornBlocks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        // The threads stop before the model is filled, so the set-up and the tests' own calls do
        // not run beside them.
        if (object->companion()) object->companion()->stopThreads();
        // Values in range, as a multi that was reflected into the edit buffer has them.
        auto& core = object->vornAssistant()->cmaAssistant()->coreModel;
        core.multi()->initialize(false);
        // Parts run from 0 to 15, which is why the tests use 16 as the first number that must be
        // refused.
        for (UINT32 p = 0; p < 16; ++p)
            core.voice(p)->initialize(0);
    }
    static void TearDownTestSuite() {
        // The object counts its references, so the fixture gives up its own with Release instead
        // of deleting the object.
        object->Release();
        object = nullptr;
    }
    // Drops the result code, so a failed read looks like an ordinary value. Use it only with a
    // block, parameter and part known to exist.
    static int get(short block, short parameter, short part) {
        SINT32 result = 0;
        return object->MAPI_getIndParam(block, parameter, part, false, &result);
    }
    static inline VornIMemAPI_tollan* object = nullptr;
};

TEST_F(VornBlocks, AMultiPartGivenBackToItsPartIsUnchangedAndAWrongSizeIsRefused) {
    QByteArray part;
    ASSERT_EQ(object->MAPI_getMultiPartParam(part, 4), S_OK);
    ASSERT_FALSE(part.isEmpty());
    // Part 9's own image is kept here because part 4's image is written over it below; the last
    // call on part 9 puts it back.
    QByteArray other;
    ASSERT_EQ(object->MAPI_getMultiPartParam(other, 9), S_OK);
    ASSERT_EQ(object->MAPI_setMultiPartParam(part, 4), S_OK);
    QByteArray back;
    ASSERT_EQ(object->MAPI_getMultiPartParam(back, 4), S_OK);
    EXPECT_EQ(back, part);
    // An image is not tied to the part it was read from: part 4's bytes are accepted for part 9.
    ASSERT_EQ(object->MAPI_setMultiPartParam(part, 9), S_OK);
    QByteArray shorter = part.left(part.size() - 1);
    EXPECT_EQ(object->MAPI_setMultiPartParam(shorter, 9), E_FAIL);
    EXPECT_EQ(object->MAPI_getMultiPartParam(part, 16), E_FAIL);
    EXPECT_EQ(object->MAPI_setMultiPartParam(other, 9), S_OK);

    QByteArray voice;
    ASSERT_EQ(object->MAPI_getVoiceParam(voice, 2), S_OK);
    // The voice is tried one byte too long, the multi part above one byte too short, so both
    // directions of a size mismatch are covered.
    QByteArray wrong = voice + QByteArray(1, '\0');
    EXPECT_EQ(object->MAPI_setVoiceParam(wrong, 2), E_FAIL);
    EXPECT_EQ(object->MAPI_setVoiceParam(voice, 2), S_OK);
    EXPECT_EQ(object->MAPI_getVoiceParam(voice, -1), E_FAIL);
}

TEST_F(VornBlocks, TheMultiWithVoiceValuesTravelAs72BytesOnly) {
    QByteArray values;
    ASSERT_EQ(object->MAPI_getMultiWithVoiceParam(values, 6), S_OK);
    ASSERT_EQ(values.size(), 72);
    SINT32 noteShift = 0;
    // Offset 3 * 4 = 12 is the fourth 4-byte value, in the host's byte order. The copy avoids
    // reading a SINT32 through a char pointer.
    std::memcpy(&noteShift, values.constData() + 3 * 4, 4); // parameter 18
    EXPECT_EQ(noteShift, get(47, 18, 6));

    // Both neighbours of 72 are tried. A block wrongly taken would carry 0x01010101 at offset 12,
    // so the read after the loop would notice it.
    for (int size : {71, 73}) {
        QByteArray odd(size, '\x01');
        EXPECT_EQ(object->MAPI_setMultiWithVoiceParam(odd, 6), E_FAIL) << size;
    }
    EXPECT_EQ(get(47, 18, 6), noteShift);
    EXPECT_EQ(object->MAPI_setMultiWithVoiceParam(values, 16), E_FAIL);

    // Picks whichever of 60 and 61 is not current, so the write is a real change: 60 becomes 61,
    // anything else becomes 60.
    SINT32 const changed = noteShift == 60 ? 61 : 60;
    std::memcpy(values.data() + 3 * 4, &changed, 4);
    // Only the four bytes at offset 12 differ from what was read; the other values go back as they
    // were. Part 6 keeps the new note shift afterwards.
    ASSERT_EQ(object->MAPI_setMultiWithVoiceParam(values, 6), S_OK);
    EXPECT_EQ(get(47, 18, 6), changed);
}

TEST_F(VornBlocks, AssignTypesDefaultsAndMicroTunings) {
    short block = 0, parameter = 0;
    EXPECT_EQ(object->MAPI_getArpeggioAssignTypeParam(2, &block, &parameter), S_OK);
    EXPECT_EQ(block, 54);
    EXPECT_EQ(parameter, 3);
    // Both outputs get known values first, to show which of them a refused call writes: block
    // becomes 54 even on E_FAIL, while parameter keeps its 9.
    block = 0;
    parameter = 9;
    EXPECT_EQ(object->MAPI_getArpeggioAssignTypeParam(5, &block, &parameter), E_FAIL);
    EXPECT_EQ(block, 54);
    EXPECT_EQ(parameter, 9);
    EXPECT_EQ(object->MAPI_getArpeggioAssignTypeParam(0, nullptr, &parameter), E_FAIL);

    EXPECT_EQ(object->MAPI_initializeMicroTuning(8), 0);
    EXPECT_EQ(object->MAPI_initializeMicroTuning(7), 1);
    EXPECT_EQ(object->MAPI_initializeMicroTuning(), 1);

    // A parameter back at its default.
    SINT32 result = 0;
    // The default is read before the edit, and the edit is chosen to differ from it; otherwise the
    // reset could do nothing and still pass.
    int const initial = object->MAPI_getIndParamDefault(47, 18, 3, false, &result);
    ASSERT_EQ(object->MAPI_setIndParam(47, 18, 3, initial == 60 ? 61 : 60, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(object->MAPI_initializeIndParam(47, 18, 3), S_OK);
    EXPECT_EQ(get(47, 18, 3), initial);

    // Set to 1 first, so that the 0 read at the end can only come from the reset.
    ASSERT_EQ(object->MAPI_setIndParam(13, 2, 0, 1, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(object->MAPI_initializeEffectBypass(), S_OK);
    EXPECT_EQ(get(13, 2, 0), 0);
}

} // namespace

namespace {

// A fixture class of its own makes a suite of its own: the inherited set-up runs again and builds
// a new object, without the edits of the tests above.
class VornCompare : public VornBlocks {};

TEST_F(VornCompare, MultiCompareShowsTheBaselineAndGivesTheEditBack) {
    ASSERT_EQ(object->MAPI_initialMultiParam(), S_OK);
    // Read right after the initial call, this is the value that compare has to show; the edit
    // below is chosen to differ from it.
    int const baseline = get(47, 18, 2);
    int const edited = baseline == 60 ? 61 : 60;
    ASSERT_EQ(object->MAPI_setIndParam(47, 18, 2, edited, 0, IMemAPI::EPostAction_Default), S_OK);

    ASSERT_EQ(object->MAPI_compareMultiParam(true), S_OK);
    EXPECT_EQ(get(47, 18, 2), baseline);
    // Twice on stashes nothing new; a voice compare cannot start meanwhile.
    EXPECT_EQ(object->MAPI_compareMultiParam(true), S_OK);
    EXPECT_EQ(object->MAPI_compareVoiceParam(2, true), E_FAIL);

    ASSERT_EQ(object->MAPI_compareMultiParam(false), S_OK);
    EXPECT_EQ(get(47, 18, 2), edited);
    // The part goes back to its baseline, since the object lives on into the next test.
    ASSERT_EQ(object->MAPI_setIndParam(47, 18, 2, baseline, 0, IMemAPI::EPostAction_Default), S_OK);
}

// Here the edit does not come back: once parameter 1 of block 216 changes during a compare, ending
// the compare leaves the baseline in place. The test above has the same steps without that change.
TEST_F(VornCompare, AModeChangeDuringCompareKeepsTheBaselineShown) {
    ASSERT_EQ(object->MAPI_initialMultiParam(), S_OK);
    int const baseline = get(47, 18, 2);
    int const edited = baseline == 60 ? 61 : 60;
    ASSERT_EQ(object->MAPI_setIndParam(47, 18, 2, edited, 0, IMemAPI::EPostAction_Default), S_OK);
    int const mode = get(216, 1, 0);
    ASSERT_EQ(object->MAPI_compareMultiParam(true), S_OK);
    // 0 becomes 5 and anything else becomes 0, so the value surely changes; the next check makes
    // certain that it was accepted.
    ASSERT_EQ(object->MAPI_setIndParam(216, 1, 0, mode == 0 ? 5 : 0, 0, IMemAPI::EPostAction_Default), S_OK);
    ASSERT_NE(get(216, 1, 0), mode);
    ASSERT_EQ(object->MAPI_compareMultiParam(false), S_OK);
    EXPECT_EQ(get(47, 18, 2), baseline);
    ASSERT_EQ(object->MAPI_setIndParam(216, 1, 0, mode, 0, IMemAPI::EPostAction_Default), S_OK);
}

TEST_F(VornCompare, VoiceCompareOfAPartAndItsAbort) {
    // With no compare running the answer is 1, which is neither S_OK nor E_FAIL. The same answer
    // after the abort below shows that the compare has ended.
    EXPECT_EQ(object->MAPI_compareVoiceAbort(3), 1);
    ASSERT_EQ(object->MAPI_initialVoiceParam(3), S_OK);
    QByteArray baseline;
    // This call takes the part first and the bytes second, the reverse of MAPI_getVoiceParam.
    ASSERT_EQ(object->MAPI_getInitialVoiceParam(3, baseline), S_OK);
    QByteArray current;
    ASSERT_EQ(object->MAPI_getVoiceParam(current, 3), S_OK);
    EXPECT_EQ(current, baseline);
    EXPECT_EQ(object->MAPI_compareVoiceParam(16, true), E_FAIL);
    ASSERT_EQ(object->MAPI_compareVoiceParam(3, true), S_OK);
    // The exclusion works both ways: a running voice compare blocks the multi compare, as a multi
    // compare blocks the voice one.
    EXPECT_EQ(object->MAPI_compareMultiParam(true), E_FAIL);
    EXPECT_EQ(object->MAPI_compareVoiceAbort(3), S_OK);
    EXPECT_EQ(object->MAPI_compareVoiceAbort(3), 1);
    EXPECT_EQ(object->MAPI_getInitialVoiceParam(16, baseline), E_FAIL);
}

TEST_F(VornCompare, TheOtherModesImagesAndTheVoiceModeBaselines) {
    // A mode round trip of an earlier test keeps the voice mode put aside.
    object->clearAllModeParamBuffer();
    // Multi mode: the voice-mode baselines of multi and arpeggio are not reachable.
    QByteArray image;
    EXPECT_EQ(object->MAPI_getInitialMultiParam(image), E_FAIL);
    EXPECT_EQ(object->MAPI_getInitialArpeggioParam(image), E_FAIL);
    EXPECT_FALSE(object->MAPI_isSavedParam());
    EXPECT_EQ(object->MAPI_getSavedMultiParam(image), E_FAIL);

    // The voice mode put aside: valid once multi, arpeggio and voice have their sizes.
    QByteArray multi, arpeggio, voice;
    ASSERT_EQ(object->MAPI_getMultiParam(multi), S_OK);
    ASSERT_EQ(object->MAPI_getArpeggioParam(arpeggio), S_OK);
    ASSERT_EQ(object->MAPI_getVoiceParam(voice, 0), S_OK);
    EXPECT_EQ(object->MAPI_setSavedMultiParam(multi), S_OK);
    EXPECT_EQ(object->MAPI_setSavedArpeggioParam(arpeggio), S_OK);
    EXPECT_FALSE(object->MAPI_isSavedParam());
    EXPECT_EQ(object->MAPI_setSavedVoiceParam(voice, 0), S_OK);
    EXPECT_TRUE(object->MAPI_isSavedParam());
    QByteArray other;
    // S_OK does not promise data: a part with no saved voice succeeds with an empty array, so
    // callers have to check for that.
    EXPECT_EQ(object->MAPI_getSavedVoiceParam(other, 5), S_OK);
    EXPECT_TRUE(other.isEmpty());
    EXPECT_EQ(object->MAPI_getSavedVoiceParam(other, 0), S_OK);
    EXPECT_EQ(other, voice);

    // Voice mode: another part's baseline voice is empty; the multi baseline is there.
    object->setVoiceModeFlag(true);
    EXPECT_EQ(object->MAPI_getInitialVoiceParam(3, image), S_OK);
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(object->MAPI_getInitialMultiParam(image), S_OK);
    // The flag lives in the shared object, so it is switched back before the test ends.
    object->setVoiceModeFlag(false);
    QByteArray empty;
    // An empty voice for part 0 makes the saved set incomplete again, although multi and arpeggio
    // are still stored.
    object->MAPI_setSavedVoiceParam(empty, 0);
    EXPECT_FALSE(object->MAPI_isSavedParam());
}

} // namespace

namespace {

class VornMenuBar : public VornBlocks {};

// Locks are counted, and a signal leaves only when the count leaves or reaches zero. Two locks and
// one unlock give 2 - 1 = 1, so the bar stays disabled and only the first 'd' has been seen.
TEST_F(VornMenuBar, TwoLocksAndOneUnlockKeepItDisabledAndAResetEnablesAtOnce) {
    // Both signals write into one list, so their order is checked as well as their number.
    std::vector<char> seen;
    QObject::connect(object->companion(), &VornQObject_tollan::disableMenuBar, [&] { seen.push_back('d'); });
    QObject::connect(object->companion(), &VornQObject_tollan::enableMenuBar, [&] { seen.push_back('e'); });
    object->MAPI_lockMenuBar(true);
    object->MAPI_lockMenuBar(true);
    object->MAPI_lockMenuBar(false);
    EXPECT_TRUE(object->MAPI_isLockMenuBar());
    EXPECT_EQ(seen, (std::vector<char>{'d'}));
    object->MAPI_lockMenuBar(false);
    EXPECT_FALSE(object->MAPI_isLockMenuBar());
    EXPECT_EQ(seen, (std::vector<char>{'d', 'e'}));
    object->MAPI_lockMenuBar(true);
    // The reset enables the bar without a matching unlock and reports it with an 'e' like an
    // ordinary last unlock.
    object->MAPI_lockMenuBarReset();
    EXPECT_FALSE(object->MAPI_isLockMenuBar());
    EXPECT_EQ(seen, (std::vector<char>{'d', 'e', 'd', 'e'}));
}

} // namespace
