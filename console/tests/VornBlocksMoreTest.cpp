// Whole blocks through the IMemAPI object, beyond the basic get and set: every
// setter refuses an image of the wrong size and writes nothing, every get/set
// pair round-trips the image of its block, the arpeggio block does not
// choose voices while it is written, and the compare edge cases around stashing.
#include "console/VornAssistant.h"
#include "console/VornIMemAPI.h"
#include "console/VornQObject.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class BlocksMore : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
        if (s_object->companion()) s_object->companion()->stopThreads();
        // Voices from the content, as an instrument has them (offline: the model loads
        // them), each written whole once: a voice the model built itself keeps zeros
        // in the element slots it does not use, which a whole write fills.
        for (int p = 0; p < 16; ++p) {
            s_object->MAPI_voiceChange(p, 63, 0, unsigned(p), false, false);
            QByteArray voice;
            s_object->MAPI_getVoiceParam(voice, p);
            s_object->MAPI_setVoiceParam(voice, p);
        }
    }
    static void TearDownTestSuite() {
        s_object->Release();
        s_object = nullptr;
    }
    void TearDown() override {
        // A test that failed half-way leaves no compare on for the next.
        s_object->MAPI_compareMultiParam(false);
        s_object->MAPI_compareVoiceAbort(0);
    }
    static int get(short block, short parameter, short part) {
        SINT32 result = 0;
        return s_object->MAPI_getIndParam(block, parameter, part, false, &result);
    }
    static HRESULT set(short block, short parameter, short part, int value) {
        return s_object->MAPI_setIndParam(block, parameter, part, value, 0xFFFFFFFFu, IMemAPI::EPostAction_Default);
    }
    // A value in the parameter's range other than the one it has.
    static int other(short block, short parameter, short part, int seed) {
        SINT32 result = 0;
        int const low = s_object->MAPI_getIndParamMin(block, parameter, part, &result);
        int const high = s_object->MAPI_getIndParamMax(block, parameter, part, &result);
        int const span = high - low + 1;
        int value = low + seed % span;
        if (value == get(block, parameter, part)) value = low + (seed + 1) % span;
        return value;
    }
    static VornIMemAPI_tollan& object() { return *s_object; }
    static inline VornIMemAPI_tollan* s_object = nullptr;
};

// One get/set pair of the object, bound to a part where it takes one, with an
// address inside its block to make two images differ.
struct BlockPair {
    std::string name;
    std::function<HRESULT(QByteArray&, int)> getter;
    std::function<HRESULT(QByteArray&, int)> setter;
    short block;
    short parameter;
    bool takesPart;
};

std::vector<BlockPair> blockPairs(VornIMemAPI_tollan& o) {
    return {
        {"multi", [&o](QByteArray& a, int) { return o.MAPI_getMultiParam(a); },
         [&o](QByteArray& a, int) { return o.MAPI_setMultiParam(a); }, 47, 18, false},
        {"multi part", [&o](QByteArray& a, int p) { return o.MAPI_getMultiPartParam(a, p); },
         [&o](QByteArray& a, int p) { return o.MAPI_setMultiPartParam(a, p); }, 47, 18, true},
        {"arpeggio", [&o](QByteArray& a, int) { return o.MAPI_getArpeggioParam(a); },
         [&o](QByteArray& a, int) { return o.MAPI_setArpeggioParam(a); }, 53, 2, false},
        {"arpeggio part", [&o](QByteArray& a, int p) { return o.MAPI_getArpeggioPartParam(a, p); },
         [&o](QByteArray& a, int p) { return o.MAPI_setArpeggioPartParam(a, p); }, 53, 2, true},
        {"arpeggio part flag", [&o](QByteArray& a, int p) { return o.MAPI_getArpeggioPartFlag(a, p); },
         [&o](QByteArray& a, int p) { return o.MAPI_setArpeggioPartFlag(a, p); }, 56, 1, true},
        {"voice", [&o](QByteArray& a, int p) { return o.MAPI_getVoiceParam(a, p); },
         [&o](QByteArray& a, int p) { return o.MAPI_setVoiceParam(a, p); }, 63, 3, true},
    };
}

TEST_F(BlocksMore, EverySetterRefusesAnImageOfAnotherSizeAndWritesNothing) {
    VornIMemAPI_tollan& o = object();
    for (const BlockPair& pair : blockPairs(o)) {
        QByteArray before;
        ASSERT_EQ(pair.getter(before, 5), S_OK) << pair.name;
        ASSERT_FALSE(before.isEmpty()) << pair.name;
        for (qsizetype size : {qsizetype(0), before.size() - 1, before.size() + 1, before.size() * 2}) {
            // Bytes a shorter or longer image could not be mistaken for.
            QByteArray wrong(size, '\x05');
            EXPECT_EQ(pair.setter(wrong, 5), E_FAIL) << pair.name << " size " << size;
            QByteArray after;
            ASSERT_EQ(pair.getter(after, 5), S_OK);
            EXPECT_EQ(after, before) << pair.name << " size " << size;
        }
        if (!pair.takesPart) continue;
        EXPECT_EQ(pair.setter(before, 16), E_FAIL) << pair.name;
        EXPECT_EQ(pair.setter(before, -1), E_FAIL) << pair.name;
        QByteArray none;
        EXPECT_EQ(pair.getter(none, 16), E_FAIL) << pair.name;
    }
}

TEST_F(BlocksMore, ARefusedMultiLeavesTheInsertionSwitchesAsTheyWere) {
    VornIMemAPI_tollan& o = object();
    // The multi setter clears the parts' insertion switches before it writes: not
    // before it has checked the image.
    ASSERT_EQ(set(47, 55, 4, 1), S_OK);
    ASSERT_EQ(get(47, 55, 4), 1);
    QByteArray multi;
    ASSERT_EQ(o.MAPI_getMultiParam(multi), S_OK);
    QByteArray shorter = multi.left(multi.size() - 1);
    EXPECT_EQ(o.MAPI_setMultiParam(shorter), E_FAIL);
    EXPECT_EQ(get(47, 55, 4), 1);
    ASSERT_EQ(set(47, 55, 4, 0), S_OK);
}

TEST_F(BlocksMore, EveryPairRoundTripsTheImageOfItsBlock) {
    VornIMemAPI_tollan& o = object();
    for (const BlockPair& pair : blockPairs(o)) {
        // Two states of part 9's block (of the whole block where it takes no part):
        // before an edit and after it.
        QByteArray before;
        ASSERT_EQ(pair.getter(before, 9), S_OK) << pair.name;
        ASSERT_EQ(set(pair.block, pair.parameter, 9, other(pair.block, pair.parameter, 9, 3)), S_OK) << pair.name;
        int const editedValue = get(pair.block, pair.parameter, 9);
        QByteArray edited;
        ASSERT_EQ(pair.getter(edited, 9), S_OK);
        ASSERT_NE(edited, before) << pair.name;

        ASSERT_EQ(pair.setter(before, 9), S_OK) << pair.name;
        QByteArray back;
        ASSERT_EQ(pair.getter(back, 9), S_OK);
        EXPECT_EQ(back, before) << pair.name;
        EXPECT_NE(get(pair.block, pair.parameter, 9), editedValue) << pair.name;
        ASSERT_EQ(pair.setter(edited, 9), S_OK);
        ASSERT_EQ(pair.getter(back, 9), S_OK);
        EXPECT_EQ(back, edited) << pair.name;
        // The image is the block's state: its values read back through their addresses.
        EXPECT_EQ(get(pair.block, pair.parameter, 9), editedValue) << pair.name;
        ASSERT_EQ(pair.setter(before, 9), S_OK);
    }
}

TEST_F(BlocksMore, TheMultiWithVoiceValuesRoundTripAndAWrongSizeWritesNoneOfThem) {
    VornIMemAPI_tollan& o = object();
    QByteArray values;
    ASSERT_EQ(o.MAPI_getMultiWithVoiceParam(values, 11), S_OK);
    ASSERT_EQ(values.size(), 72);
    QByteArray edited = values;
    SINT32 const shift = other(47, 18, 11, 7);
    std::memcpy(edited.data() + 3 * 4, &shift, 4);
    ASSERT_EQ(o.MAPI_setMultiWithVoiceParam(edited, 11), S_OK);
    QByteArray back;
    ASSERT_EQ(o.MAPI_getMultiWithVoiceParam(back, 11), S_OK);
    EXPECT_EQ(back, edited);

    for (int size : {0, 71, 73, 144}) {
        QByteArray wrong = values.leftJustified(size, '\0', true);
        EXPECT_EQ(o.MAPI_setMultiWithVoiceParam(wrong, 11), E_FAIL) << size;
        ASSERT_EQ(o.MAPI_getMultiWithVoiceParam(back, 11), S_OK);
        EXPECT_EQ(back, edited) << size;
    }
    EXPECT_EQ(o.MAPI_setMultiWithVoiceParam(values, 16), E_FAIL);
    EXPECT_EQ(o.MAPI_getMultiWithVoiceParam(back, 16), E_FAIL);
    ASSERT_EQ(o.MAPI_setMultiWithVoiceParam(values, 11), S_OK);
}

TEST_F(BlocksMore, AnArpeggioBlockChoosesNoVoiceWhileItIsWrittenButAfterwardsTheLinkWorks) {
    VornIMemAPI_tollan& o = object();
    // Part 6 follows its arpeggio types with voices; the first selection is active.
    ASSERT_EQ(set(47, 20, 6, 1), S_OK);
    ASSERT_EQ(set(55, 1, 0, 0), S_OK);
    ASSERT_EQ(set(51, 7, 0, 0), S_OK);
    o.isExecuteVoiceChange(6); // no mark
    QByteArray arpeggio;
    ASSERT_EQ(o.MAPI_getArpeggioParam(arpeggio), S_OK);
    ASSERT_EQ(set(54, 1, 6, other(54, 1, 6, 40)), S_OK);
    ASSERT_FALSE(o.voiceChangeTime(6).isNull());
    o.isExecuteVoiceChange(6);
    ASSERT_TRUE(o.voiceChangeTime(6).isNull());

    // The block brings back the former type: no voice is chosen for it.
    ASSERT_EQ(o.MAPI_setArpeggioParam(arpeggio), S_OK);
    EXPECT_TRUE(o.voiceChangeTime(6).isNull());
    QByteArray part;
    ASSERT_EQ(o.MAPI_getArpeggioPartParam(part, 6), S_OK);
    ASSERT_EQ(set(54, 1, 6, other(54, 1, 6, 41)), S_OK);
    QByteArray changed;
    ASSERT_EQ(o.MAPI_getArpeggioPartParam(changed, 6), S_OK);
    o.isExecuteVoiceChange(6);
    ASSERT_EQ(o.MAPI_setArpeggioPartParam(part, 6), S_OK);
    EXPECT_TRUE(o.voiceChangeTime(6).isNull());

    // After the block the link is there again.
    ASSERT_EQ(set(54, 1, 6, other(54, 1, 6, 42)), S_OK);
    EXPECT_FALSE(o.voiceChangeTime(6).isNull());
    o.isExecuteVoiceChange(6);
    ASSERT_EQ(set(47, 20, 6, 0), S_OK);
}

TEST_F(BlocksMore, MultiCompareOnTwiceKeepsTheFirstStash) {
    VornIMemAPI_tollan& o = object();
    ASSERT_EQ(o.MAPI_initialMultiParam(), S_OK);
    int const baseline = get(47, 18, 8);
    int const first = other(47, 18, 8, 1);
    ASSERT_EQ(set(47, 18, 8, first), S_OK);
    ASSERT_EQ(o.MAPI_compareMultiParam(true), S_OK);
    EXPECT_EQ(get(47, 18, 8), baseline);
    // An edit while comparing, then on again: the stash keeps the edit before.
    int const during = other(47, 18, 8, 2);
    ASSERT_NE(during, first);
    ASSERT_EQ(set(47, 18, 8, during), S_OK);
    EXPECT_EQ(o.MAPI_compareMultiParam(true), S_OK);
    EXPECT_EQ(get(47, 18, 8), during);
    ASSERT_EQ(o.MAPI_compareMultiParam(false), S_OK);
    EXPECT_EQ(get(47, 18, 8), first);
    // Off twice: nothing more is written.
    ASSERT_EQ(set(47, 18, 8, baseline), S_OK);
    EXPECT_EQ(o.MAPI_compareMultiParam(false), S_OK);
    EXPECT_EQ(get(47, 18, 8), baseline);
}

TEST_F(BlocksMore, AfterAModeChangeCompareOffKeepsTheBaselineAndTheNextOnStashesAnew) {
    VornIMemAPI_tollan& o = object();
    ASSERT_EQ(o.MAPI_initialMultiParam(), S_OK);
    int const baseline = get(47, 18, 10);
    ASSERT_EQ(set(47, 18, 10, other(47, 18, 10, 1)), S_OK);
    ASSERT_EQ(o.MAPI_compareMultiParam(true), S_OK);
    // The mode changes while compare is on; compare goes off in the other mode.
    ASSERT_EQ(set(216, 1, 0, 0), S_OK);
    ASSERT_EQ(o.changeMode(0), 1);
    ASSERT_EQ(o.MAPI_compareMultiParam(false), S_OK);
    ASSERT_EQ(set(216, 1, 0, 5), S_OK);
    ASSERT_EQ(o.changeMode(5), 1);
    // What multi mode showed when it was left comes back: the baseline.
    EXPECT_EQ(get(47, 18, 10), baseline);

    // The next compare stashes what is there now, not the old edit.
    int const now = other(47, 18, 10, 2);
    ASSERT_EQ(set(47, 18, 10, now), S_OK);
    ASSERT_EQ(o.MAPI_initialMultiParam(), S_OK);
    int const newBaseline = get(47, 18, 10);
    int const edited = other(47, 18, 10, 3);
    ASSERT_EQ(set(47, 18, 10, edited), S_OK);
    ASSERT_EQ(o.MAPI_compareMultiParam(true), S_OK);
    EXPECT_EQ(get(47, 18, 10), newBaseline);
    ASSERT_EQ(o.MAPI_compareMultiParam(false), S_OK);
    EXPECT_EQ(get(47, 18, 10), edited);
}

TEST_F(BlocksMore, TheVoiceModeBaselinesAnswerOnlyInVoiceMode) {
    VornIMemAPI_tollan& o = object();
    QByteArray image("stale");
    EXPECT_EQ(o.MAPI_getInitialMultiParam(image), E_FAIL);
    EXPECT_EQ(o.MAPI_setInitialMultiParam(image), E_FAIL);
    EXPECT_EQ(o.MAPI_getInitialArpeggioParam(image), E_FAIL);
    // A voice mode entered afresh takes its baselines from what it starts with.
    o.clearAllModeParamBuffer();
    ASSERT_EQ(o.changeMode(0), 1);
    image = QByteArray("stale");
    EXPECT_EQ(o.MAPI_getInitialVoiceParam(3, image), S_OK);
    EXPECT_TRUE(image.isEmpty());
    QByteArray voice;
    ASSERT_EQ(o.MAPI_getVoiceParam(voice, 0), S_OK);
    QByteArray baseline;
    EXPECT_EQ(o.MAPI_getInitialVoiceParam(0, baseline), S_OK);
    EXPECT_EQ(baseline, voice);
    EXPECT_EQ(o.MAPI_getInitialMultiParam(image), S_OK);
    QByteArray multi;
    ASSERT_EQ(o.MAPI_getMultiParam(multi), S_OK);
    EXPECT_EQ(image, multi);
    ASSERT_EQ(o.changeMode(5), 1);
}

TEST_F(BlocksMore, MicroTuningEightIsNoTuningAndChangesNothing) {
    VornIMemAPI_tollan& o = object();
    // Copy 7 of the micro tunings, key C.
    SINT32 result = 0;
    int const initial = o.MAPI_getIndParamDefault(33, 1, 0, false, &result);
    ASSERT_EQ(set(33, 1, 0, other(33, 1, 0, 9)), S_OK);
    int const edited = get(33, 1, 0);
    ASSERT_NE(edited, initial);
    EXPECT_EQ(o.MAPI_initializeMicroTuning(8), 0);
    EXPECT_EQ(o.MAPI_initializeMicroTuning(-1), 0);
    EXPECT_EQ(get(33, 1, 0), edited);
    EXPECT_EQ(o.MAPI_initializeMicroTuning(7), 1);
    EXPECT_EQ(get(33, 1, 0), initial);
}

TEST_F(BlocksMore, TheAssignTypeOfEachSelectionAndNoneBeyond) {
    VornIMemAPI_tollan& o = object();
    for (unsigned sf = 0; sf < 5; ++sf) {
        short block = 0, parameter = 0;
        ASSERT_EQ(o.MAPI_getArpeggioAssignTypeParam(sf, &block, &parameter), S_OK);
        EXPECT_EQ(block, 54);
        EXPECT_EQ(parameter, short(sf + 1));
    }
    short block = 0, parameter = 77;
    EXPECT_EQ(o.MAPI_getArpeggioAssignTypeParam(5, &block, &parameter), E_FAIL);
    EXPECT_EQ(block, 54);
    EXPECT_EQ(parameter, 77);
    EXPECT_EQ(o.MAPI_getArpeggioAssignTypeParam(0, &block, nullptr), E_FAIL);
}

} // namespace
