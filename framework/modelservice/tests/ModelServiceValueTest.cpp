// Reads and writes by address: leaves, inside values, index-used and forced
// addresses, limits, counts, strings, names and the address cache.
#include "ModelServiceTestSupport.h"
#include "framework/memapi/ParamInfo.h"

#include <gtest/gtest.h>

namespace {

using namespace mstest;

class ModelServiceValueTest : public ModelServiceFixture {};

constexpr HRESULT kFail = E_FAIL;

// Failure is reported in two ways. Functions that return a value give 0 and put the error in the
// result argument, while functions that return an HRESULT give the error and leave the caller's
// output as it was.
TEST_F(ModelServiceValueTest, UnknownAddressFailsAndChangesNothing) {
    SINT32 result = 0;
    EXPECT_EQ(api.MAPI_setIndParam(99, 0, 0, 5, 0, IMemAPI::EPostAction_Default), kFail);
    EXPECT_EQ(api.MAPI_getIndParam(99, 0, 0, false, &result), 0);
    EXPECT_EQ(result, kFail);
    // An unlikely start value, so that an overwritten output would show.
    int direct = 1234;
    EXPECT_EQ(api.MAPI_getIndParamDirectMemAPI(direct, 99, 0, 0), kFail);
    EXPECT_EQ(direct, 1234);
    for (auto call : {&TestModelService::MAPI_getIndParamMin, &TestModelService::MAPI_getIndParamMax}) {
        // Reset in each round, otherwise the failure left by the first function would hide a
        // second one that reports nothing.
        result = 0;
        EXPECT_EQ((api.*call)(99, 0, 0, &result), 0);
        EXPECT_EQ(result, kFail);
    }
    QString text = QStringLiteral("kept");
    EXPECT_EQ(api.MAPI_setStringParam(99, 0, 0, QStringLiteral("x")), kFail);
    EXPECT_EQ(api.MAPI_getStringParam(99, 0, 0, text), kFail);
    bool valid = true;
    EXPECT_EQ(api.MAPI_getParamName(99, 0, 0, text, &valid), kFail);
    // The flag starts as true, so the function has to clear it on failure. The text beside it must
    // stay untouched.
    EXPECT_FALSE(valid);
    EXPECT_EQ(text, QStringLiteral("kept"));
    // A neighbour of a registered address is not registered.
    EXPECT_EQ(api.MAPI_setIndParam(kSystem, kVolume, 1, 5, 0, IMemAPI::EPostAction_Default), kFail);
    // 64 is Volume's initial value. It proves that the write to channel 1 did not slip through to
    // the registered channel 0.
    EXPECT_EQ(param8(0), 64);
}

// The stored value starts at the default 1 in a range of 0 to 2. Writing 5 stores 2, writing 5
// again changes nothing, -7 stores 0 and 1 stores 1. A clipped write still reports success, so a
// caller learns the stored value by reading it back.
TEST_F(ModelServiceValueTest, InsideValueIsClippedAndWritesOfTheCurrentValueDoNothing) {
    EXPECT_EQ(api.MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr), 1);
    EXPECT_EQ(api.MAPI_setIndParam(kEditorState, kOnline, 0, 5, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(api.MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr), 2);
    EXPECT_EQ(api.MAPI_setIndParam(kEditorState, kOnline, 0, 5, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(api.MAPI_setIndParam(kEditorState, kOnline, 0, -7, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(api.MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr), 0);
    EXPECT_EQ(api.MAPI_setIndParam(kEditorState, kOnline, 0, 1, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(api.MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr), 1);
    SINT32 result = kFail;
    // With the flag set the call gives the default in place of the current value. Both are 1 at
    // this point; the leaf test below uses values that differ.
    EXPECT_EQ(api.MAPI_getIndParam(kEditorState, kOnline, 0, true, &result), 1);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(api.MAPI_getIndParamMin(kEditorState, kOnline, 0, nullptr), 0);
    EXPECT_EQ(api.MAPI_getIndParamMax(kEditorState, kOnline, 0, nullptr), 2);
    EXPECT_FALSE(api.MAPI_isStringParam(kEditorState, kOnline, 0));
    QString text;
    // An inside value is a number, so reading it as text fails although the address is registered.
    EXPECT_EQ(api.MAPI_getStringParam(kEditorState, kOnline, 0, text), kFail);
}

// The order of the two limits decides the result. With minimum 10 and maximum 5, a write of 0 is
// first raised to 10 and then lowered to 5. Applied the other way round it would end at 10.
TEST_F(ModelServiceValueTest, InsideMinimumAboveMaximumLetsTheMaximumWin) {
    addInsideValMap(&api, "kOdd", "kValue", 30, 0, 0, 10, 5, 7);
    EXPECT_EQ(api.MAPI_setIndParam(30, 0, 0, 0, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(api.MAPI_getIndParam(30, 0, 0, false, nullptr), 5);
}

// Registering again replaces range and value together: the 2 written before is gone and the new
// default 3 is read. This differs from the address of a leaf, where the first registration stays.
TEST_F(ModelServiceValueTest, RegisteringAnInsideValueAgainResetsItToTheNewDefault) {
    api.MAPI_setIndParam(kEditorState, kOnline, 0, 2, 0, IMemAPI::EPostAction_Default);
    addInsideValMap(&api, "kEditorState", "kOnline", kEditorState, kOnline, 0, 0, 4, 3);
    EXPECT_EQ(api.MAPI_getIndParam(kEditorState, kOnline, 0, false, nullptr), 3);
    EXPECT_EQ(api.MAPI_getIndParamMax(kEditorState, kOnline, 0, nullptr), 4);
}

// The range comes from the spec and not from the width of the type: 200 fits into eight bits and
// is still brought down to 127. Offset shows the lower end, where 3 becomes 10.
TEST_F(ModelServiceValueTest, LeafWriteReachesTheModelCorrectedToItsRange) {
    EXPECT_EQ(api.MAPI_setIndParam(kSystem, kVolume, 0, 100, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(param8(0), 100);
    EXPECT_EQ(api.MAPI_getIndParam(kSystem, kVolume, 0, false, nullptr), 100);
    // Above the spec's maximum (127): the model corrects; still success.
    EXPECT_EQ(api.MAPI_setIndParam(kSystem, kVolume, 0, 200, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(param8(0), 127);
    // Offset's range is 10 to 20.
    api.MAPI_setIndParam(kSystem, kOffset, 0, 3, 0, IMemAPI::EPostAction_Default);
    EXPECT_EQ(param8(2), 10);
    EXPECT_EQ(api.MAPI_getIndParamMin(kSystem, kOffset, 0, nullptr), 10);
    EXPECT_EQ(api.MAPI_getIndParamMax(kSystem, kOffset, 0, nullptr), 20);
    EXPECT_EQ(api.MAPI_getIndParamDefault(kSystem, kOffset, 0, false, nullptr), 12);
    // Offset now holds 10 while its default is 12, so this read shows that the flag selects the
    // default.
    EXPECT_EQ(api.MAPI_getIndParam(kSystem, kOffset, 0, true, nullptr), 12);
    int direct = 0;
    // The value comes back through the reference and the return value is the status, unlike the
    // indexed read, which returns the value itself.
    EXPECT_EQ(api.MAPI_getIndParamDirectMemAPI(direct, kSystem, kOffset, 0), S_OK);
    EXPECT_EQ(direct, 10);
}

TEST_F(ModelServiceValueTest, IndexUsedLeafSpeaksInListIndexes) {
    // Mode: values 0..3, index-used (the list index equals value - minimum).
    EXPECT_EQ(api.MAPI_getIndParamMin(kSystem, kMode, 0, nullptr), 0);
    EXPECT_EQ(api.MAPI_getIndParamMax(kSystem, kMode, 0, nullptr), 3);
    EXPECT_EQ(api.MAPI_setIndParam(kSystem, kMode, 0, 2, 0, IMemAPI::EPostAction_Default), S_OK);
    EXPECT_EQ(param8(1), 2);
    EXPECT_EQ(api.MAPI_getIndParam(kSystem, kMode, 0, false, nullptr), 2);
    QByteArray raw;
    // The text belongs to the index passed in, 3, and not to the stored value, which is 2 at this
    // point.
    EXPECT_EQ(api.MAPI_getRawStringForValue(kSystem, kMode, 0, 3, &raw), S_OK);
    EXPECT_EQ(raw, QByteArray("High"));
    // A list index beyond the list has no name: decimal digits.
    EXPECT_EQ(api.MAPI_getRawStringForValue(kSystem, kMode, 0, 9, &raw), S_OK);
    EXPECT_EQ(raw, QByteArray("9"));
    QString shown;
    // The value to show is 1, and Mode's second name is returned even though the model holds 2.
    EXPECT_EQ(api.MAPI_getDisplayStringForValue(0, 0, &shown, nullptr, 1, 0, kSystem, kMode), S_OK);
    EXPECT_EQ(shown, QStringLiteral("Low"));
    // Without a string to fill the call fails, although address and value are the same as above.
    EXPECT_EQ(api.MAPI_getDisplayStringForValue(0, 0, nullptr, nullptr, 1, 0, kSystem, kMode), kFail);
}

// For an index-used leaf the maximum is the last list index: Mode has four entries and reports 3.
// The levels node has no spec and so no list to count, and the subtraction shows through as -2.
// Callers have to expect a negative maximum here.
TEST_F(ModelServiceValueTest, IndexUsedLeafWithoutSpecReportsMaximumMinusTwo) {
    addIndexUsedMap(&api, kLevels, kLevel, 0);
    EXPECT_EQ(api.MAPI_getIndParamMax(kLevels, kLevel, 0, nullptr), -2);
}

// The text is made from the number handed in, without clipping: -42 lies outside Volume's range of
// 0 to 127 and is still printed. A missing output fails, and so does an inside value, which this
// call does not serve.
TEST_F(ModelServiceValueTest, RawTextOfALeafWithoutNamesIsDecimalWithSign) {
    QByteArray raw;
    EXPECT_EQ(api.MAPI_getRawStringForValue(kSystem, kVolume, 0, -42, &raw), S_OK);
    EXPECT_EQ(raw, QByteArray("-42"));
    EXPECT_EQ(api.MAPI_getRawStringForValue(kSystem, kVolume, 0, 17, nullptr), kFail);
    EXPECT_EQ(api.MAPI_getRawStringForValue(kEditorState, kOnline, 0, 1, &raw), kFail);
}

TEST_F(ModelServiceValueTest, InsideValueTextsComeFromTheRegisteredFunction) {
    QString shown = QStringLiteral("kept");
    EXPECT_EQ(api.MAPI_getDisplayStringForValue(0, 0, &shown, nullptr, 1, 0, kEditorState, kOnline), kFail);
    // The function is registered for block and parameter without a channel. Until this line the
    // address has no texts and the same kind of call fails.
    addInsideValNameMap(&api, kEditorState, kOnline, [](SINT32 value) { return value == 2 ? "Online" : "Offline"; });
    EXPECT_EQ(api.MAPI_getDisplayStringForValue(0, 0, &shown, nullptr, 2, 0, kEditorState, kOnline), S_OK);
    EXPECT_EQ(shown, QStringLiteral("Online"));
}

// Looks up an address and then asks the way back for the leaf just found, so the second answer
// must match the first even when it is served from the cache.
TEST_F(ModelServiceValueTest, CacheServesBothDirectionsAndUnknownLeavesGiveZeros) {
    const TMemLeaf leaf = api.leafFromAddress(kLevels, kLevel, 1);
    EXPECT_EQ(leaf.node, nodeOf(model.levels));
    EXPECT_EQ(leaf.index, 1u);
    const IMemAPI::TSingleBaseAddress address = api.addressFromLeaf(leaf);
    EXPECT_EQ(address.block, kLevels);
    EXPECT_EQ(address.channel, 1);
    EXPECT_EQ(address.parameter, kLevel);
    // Index 2 is a real element of the node but has no address. The answer is all zeros, which
    // reads like block 0, parameter 0, channel 0, so a caller who must tell the two apart has to
    // ask hasLeafAddress.
    const IMemAPI::TSingleBaseAddress none = api.addressFromLeaf(TMemLeaf{nodeOf(model.levels), 2});
    EXPECT_EQ(none.block, 0);
    EXPECT_EQ(none.channel, 0);
    EXPECT_EQ(none.parameter, 0);
    EXPECT_TRUE(api.leafFromAddress(99, 1, 1).isNull());
}

TEST_F(ModelServiceValueTest, CountsFollowTheRegistrations) {
    SINT32 result = kFail;
    EXPECT_EQ(api.MAPI_getNumElements(&result), 5);  // 10, 11, 12, 13, 14: inside blocks do not count
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(api.MAPI_getNumParams(kSystem, &result), 3);
    // The parameter count covers leaves, so a block made of inside values gives 0 and a failure.
    // The channel count below does include inside values.
    EXPECT_EQ(api.MAPI_getNumParams(kEditorState, &result), 0);
    EXPECT_EQ(result, kFail);
    EXPECT_EQ(api.MAPI_getNumChannels(kPartA, &result), 16);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(api.MAPI_getNumChannels(kLevels, nullptr), 2);
    EXPECT_EQ(api.MAPI_getNumChannels(77, &result), 0);
    EXPECT_EQ(result, kFail);
    // Cached: a later registration is not counted.
    addInsideValMap(&api, "kPartA", "kVolume", kPartA, kPartVolume, 30, 0, 1, 0);
    // Channel 30 was added after the first count for this block, so the answer stays 16.
    // Registrations have to be finished before the first question about channels.
    EXPECT_EQ(api.MAPI_getNumChannels(kPartA, nullptr), 16);
}

TEST_F(ModelServiceValueTest, ForcedAddressNotifiesEvenWithAnUnchangedValue) {
    bind("switch", QStringLiteral("00kSwitch/kSwitch"));
    bind("volume", QStringLiteral("00kSystem/kVolume"));
    // Drops whatever the binding itself may have logged, so the counts below cover just the two
    // writes.
    recorder.log.clear();
    // Both writes repeat the value already held, 0 for the switch and 64 for Volume. The forced
    // address is the one that still signals.
    api.MAPI_setIndParam(kSwitch, 0, 0, 0, 0, IMemAPI::EPostAction_Default);
    api.MAPI_setIndParam(kSystem, kVolume, 0, 64, 0, IMemAPI::EPostAction_Default);
    // No events are processed between the write and this check, so the signal has to arrive within
    // the write call itself.
    EXPECT_EQ(recorder.count(QStringLiteral("switch")), 1);
    EXPECT_EQ(recorder.count(QStringLiteral("volume")), 0);
}

// The comparison is made after clipping. The first 5 turns 1 into 2 and signals once; the second 5
// is clipped to the same 2, and the plain 2 is equal already, so neither signals.
TEST_F(ModelServiceValueTest, InsideWriteNotifiesOnlyWhenTheStoredValueChanges) {
    bind("online", QStringLiteral("00kEditorState/kOnline"));
    recorder.log.clear();
    api.MAPI_setIndParam(kEditorState, kOnline, 0, 5, 0, IMemAPI::EPostAction_Default);
    EXPECT_EQ(recorder.count(QStringLiteral("online")), 1);
    api.MAPI_setIndParam(kEditorState, kOnline, 0, 5, 0, IMemAPI::EPostAction_Default);
    api.MAPI_setIndParam(kEditorState, kOnline, 0, 2, 0, IMemAPI::EPostAction_Default);
    EXPECT_EQ(recorder.count(QStringLiteral("online")), 1);
    // Stops the test here if nothing was logged, because back() on an empty vector is undefined.
    ASSERT_FALSE(recorder.log.empty());
    // The signal carries the stored value 2, not the 5 that was asked for.
    EXPECT_EQ(recorder.log.back().second, 2);
}

TEST_F(ModelServiceValueTest, StringLeafReadsWritesAndCutsItsText) {
    EXPECT_TRUE(api.MAPI_isStringParam(kName, 0, 0));
    EXPECT_FALSE(api.MAPI_isStringParam(kSystem, kVolume, 0));
    EXPECT_EQ(api.MAPI_setStringParam(kName, 0, 0, QStringLiteral("Piano")), S_OK);
    QString text;
    EXPECT_EQ(api.MAPI_getStringParam(kName, 0, 0, text), S_OK);
    EXPECT_EQ(text, QStringLiteral("Piano"));
    // Nine bytes of memory: eight characters and the zero.
    api.MAPI_setStringParam(kName, 0, 0, QStringLiteral("Grand Piano Layer"));
    api.MAPI_getStringParam(kName, 0, 0, text);
    // The text written has 17 characters. The first eight are kept, and the cut falls in the
    // middle of a word.
    EXPECT_EQ(text, QStringLiteral("Grand Pi"));
    QByteArray raw;
    // For a text leaf the value argument plays no part: 0 is passed and the stored text comes
    // back.
    EXPECT_EQ(api.MAPI_getRawStringForValue(kName, 0, 0, 0, &raw), S_OK);
    EXPECT_EQ(raw, QByteArray("Grand Pi"));
}

// The name of a parameter depends on the kind of node: the spec's name for param8, the element's
// name for an array such as levels, and the node's own name for a single leaf such as switch. A
// registered display name takes precedence over these.
TEST_F(ModelServiceValueTest, NamesAndPaths) {
    QString name;
    bool valid = false;
    EXPECT_EQ(api.MAPI_getParamName(kSystem, kMode, 0, name, &valid), S_OK);
    EXPECT_TRUE(valid);
    EXPECT_EQ(name, QStringLiteral("Mode"));
    EXPECT_EQ(api.MAPI_getParamName(kLevels, kLevel, 1, name, &valid), S_OK);
    EXPECT_EQ(name, QStringLiteral("Second"));
    EXPECT_EQ(api.MAPI_getParamName(kSwitch, 0, 0, name, &valid), S_OK);
    EXPECT_EQ(name, QStringLiteral("switch"));
    // A leaves node without element names gives no name.
    name = QStringLiteral("before");
    EXPECT_EQ(api.MAPI_getParamName(kWords, 0, 0, name, &valid), S_OK);
    EXPECT_TRUE(valid);
    EXPECT_TRUE(name.isEmpty());
    // An inside value without a display name: valid, unchanged.
    name = QStringLiteral("before");
    EXPECT_EQ(api.MAPI_getParamName(kEditorState, kOnline, 0, name, &valid), S_OK);
    EXPECT_EQ(name, QStringLiteral("before"));
    // One display name serves every channel.
    static const char kShown[] = "Level Shown";
    // The text has static storage, so it outlives the service whatever is kept of the pointer.
    addParamNameMap(&api, kLevels, kLevel, kShown);
    EXPECT_EQ(api.MAPI_getParamName(kLevels, kLevel, 0, name, &valid), S_OK);
    EXPECT_EQ(name, QStringLiteral("Level Shown"));
    EXPECT_EQ(api.MAPI_getParamName(kLevels, kLevel, 1, name, &valid), S_OK);
    EXPECT_EQ(name, QStringLiteral("Level Shown"));

    QString path;
    EXPECT_EQ(api.MAPI_getParamPath(kLevels, kLevel, 0, path), S_OK);
    // The unnamed group between root and levels leaves no gap in the path. The path ends with the
    // array node and does not name the element.
    EXPECT_EQ(path, QStringLiteral("Test Model - levels"));
    EXPECT_EQ(api.MAPI_getParamPath(kSystem, kVolume, 0, path), S_OK);
    EXPECT_EQ(path, QStringLiteral("Test Model - common - param8"));
    EXPECT_EQ(api.MAPI_getParamPath(kSwitch, 0, 0, path), S_OK);
    // For a single leaf the path stops at the parent, because the leaf's own name is already what
    // MAPI_getParamName gives.
    EXPECT_EQ(path, QStringLiteral("Test Model"));
    EXPECT_EQ(api.MAPI_getParamPath(99, 0, 0, path), kFail);
}

// The type held in the variant decides how the record is used, as a number or as text, so it has
// to be set before reading as well as before writing.
TEST_F(ModelServiceValueTest, ParamInfoCarriesIntegersAndTexts) {
    TParamInfo info;
    info.block = kSystem;
    info.parameter = kVolume;
    info.channel = 0;
    info.value = 90;
    // Marks the record as an integer. The number written is the 90 in the value field, not this 0.
    info.variant = QVariant(0);
    api.setParamInfo(info);
    EXPECT_EQ(param8(0), 90);
    // Cleared so that the 90 checked below has to come from the service. Reading fills both the
    // value field and the variant.
    info.value = 0;
    api.getParamInfo(info);
    EXPECT_EQ(info.value, 90);
    EXPECT_EQ(info.variant.toInt(), 90);

    TParamInfo text;
    text.block = kName;
    text.variant = QStringLiteral("Bass");
    api.setParamInfo(text);
    // An empty QString clears the text but keeps the variant a string, so the next read still asks
    // for text.
    text.variant = QString();
    api.getParamInfo(text);
    EXPECT_EQ(text.variant.toString(), QStringLiteral("Bass"));
}

// ---- Assistant ---------------------------------------------------------------------

class ModelServiceAssistantTest : public ModelServiceFixture {
protected:
    // Valid once SetUp has started the service. Tests that use it work on node and index directly,
    // so a leaf needs no registered address.
    ModelServiceAssistant_tollan& assistant() { return *api.assistant(); }
};

// The incoming number is 32 bits wide and must be limited before it is narrowed. Plain narrowing
// would turn 300 into 44 and 999 into 231; the limit gives 255 for both.
TEST_F(ModelServiceAssistantTest, SetCurrentClampsToTheNodeWidth) {
    assistant().setCurrent(TMemLeaf{nodeOf(model.levels), 0}, 300, false);
    UINT8 level = 0;
    model.levels.get(level, 0);
    EXPECT_EQ(level, 255);
    // The cast makes the largest 32-bit number, which must be taken as too large and not as minus
    // one. Index 1 of words has no registered address and is written all the same.
    assistant().setCurrent(TMemLeaf{nodeOf(model.words), 1}, static_cast<UINT32>(-1), false);
    UINT16 word = 0;
    model.words.get(word, 1);
    EXPECT_EQ(word, 65535);
    assistant().setCurrent(TMemLeaf{nodeOf(model.switchLeaf), 0}, 999, false);
    UINT8 value = 0;
    model.switchLeaf.get(value);
    EXPECT_EQ(value, 255);
}

TEST_F(ModelServiceAssistantTest, LimitsAndDefaultsByNodeKind) {
    const TMemLeaf levels{nodeOf(model.levels), 0};
    EXPECT_EQ(assistant().getMaximum(levels), 255u);
    EXPECT_EQ(assistant().getMinimum(levels), 0u);
    EXPECT_EQ(assistant().getDefault(levels), 0u);
    // Without a spec there is no value list, so the count is kNoValue and an index is passed
    // through unchanged as the value, 7 for 7. The limits then follow the width of the node.
    EXPECT_EQ(assistant().getIndexCount(levels), ModelServiceAssistant_tollan::kNoValue);
    EXPECT_EQ(assistant().getValueFromIndex(levels, 7), 7u);
    const TMemLeaf words{nodeOf(model.words), 0};
    EXPECT_EQ(assistant().getMaximum(words), 65535u);
    const TMemLeaf mode{nodeOf(model.param8), 1};
    // Mode runs from 0 to 3, which makes four list entries. Its default of 1 comes from the spec.
    EXPECT_EQ(assistant().getIndexCount(mode), 4u);
    EXPECT_EQ(assistant().getDefault(mode), 1u);
    const TMemLeaf text{nodeOf(model.name), 0};
    // A text node has no number to give, so reads answer kNoValue, as they do for an empty leaf.
    // Callers must check for it before calculating with the result.
    EXPECT_EQ(assistant().getCurrent(text), ModelServiceAssistant_tollan::kNoValue);
    EXPECT_EQ(assistant().getDefault(text), ModelServiceAssistant_tollan::kNoValue);
    EXPECT_EQ(assistant().getCurrent(TMemLeaf{}), ModelServiceAssistant_tollan::kNoValue);
    bool valid = true;
    QByteArray name = "x";
    assistant().getParamName(TMemLeaf{}, name, &valid);
    EXPECT_FALSE(valid);
    // An index beyond the element names names nothing.
    name = "unchanged";
    assistant().getParamName(TMemLeaf{nodeOf(model.levels), 9}, name, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(name, QByteArray("unchanged"));
}

// The assistant remembers which node classes it has seen: reads that go from one
// kind of node to another, more kinds than it remembers and back again, still
// read each node as its own kind.
TEST_F(ModelServiceAssistantTest, ReadsAlternatingBetweenNodeKindsKeepEachKind) {
    // The values are set in the model directly and differ from node to node, so a read made as the
    // wrong kind shows. Read as eight bits, 1234 would give 210 and 40000 would give 64.
    model.levels.set(11, 1);
    model.words.set(1234, 1);
    model.switchLeaf.set(7);
    model.tempo.set(40000);
    model.param8.set(2, 1);
    struct Row {
        const char* kind;
        TMemLeaf leaf;
        UINT32 current;
        UINT32 maximum;
    };
    // One row for each kind of node. The maximum of the parameters row is asked once while the
    // table is built, so the rounds check that the answer stays the same. The check after the loop
    // reaches this row by its position 5, so rows must not be moved without adapting it.
    const Row rows[] = {
        {"8-bit array", TMemLeaf{nodeOf(model.levels), 1}, 11u, 255u},
        {"16-bit array", TMemLeaf{nodeOf(model.words), 1}, 1234u, 65535u},
        {"8-bit single", TMemLeaf{nodeOf(model.switchLeaf), 0}, 7u, 255u},
        {"16-bit single", TMemLeaf{nodeOf(model.tempo), 0}, 40000u, 65535u},
        {"text", TMemLeaf{nodeOf(model.name), 0}, ModelServiceAssistant_tollan::kNoValue,
         ModelServiceAssistant_tollan::kNoValue},
        {"8-bit parameters", TMemLeaf{nodeOf(model.param8), 1}, 2u, assistant().getMaximum(TMemLeaf{nodeOf(model.param8), 1})},
    };
    // The first round meets each kind for the first time, and the later rounds come back to it
    // after five others have been read in between.
    for (int round = 0; round < 3; ++round)
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.kind << ", round " << round);
            EXPECT_EQ(assistant().getCurrent(row.leaf), row.current);
            EXPECT_EQ(assistant().getMaximum(row.leaf), row.maximum);
        }
    // The parameters' maximum comes from its spec, not from the width.
    EXPECT_NE(rows[5].maximum, ModelServiceAssistant_tollan::kNoValue);
}

// Mode's last value and last index are both 3, so 4 is refused in both forms. Volume is refused
// although 3 lies in its range, because its row has no texts.
TEST_F(ModelServiceAssistantTest, ValueNamesOutsideTheRangeAreNotAsked) {
    const TMemLeaf mode{nodeOf(model.param8), 1};
    QByteArray text;
    EXPECT_TRUE(assistant().getNameFromValue(mode, 3, text));
    EXPECT_EQ(text, QByteArray("High"));
    EXPECT_FALSE(assistant().getNameFromValue(mode, 4, text));
    EXPECT_FALSE(assistant().getNameFromIndex(mode, 4, text));
    EXPECT_FALSE(assistant().getNameFromValue(TMemLeaf{nodeOf(model.param8), 0}, 3, text));
}

// The address kWords, parameter 1, leads to tempo. 70000 is limited to 65535, where plain
// narrowing to 16 bits would leave 4464.
TEST_F(ModelServiceAssistantTest, SixteenBitSingleLeavesAreReadAndWritten) {
    api.MAPI_setIndParam(kWords, 1, 0, 70000, 0, IMemAPI::EPostAction_Default);
    UINT16 tempo = 0;
    model.tempo.get(tempo);
    EXPECT_EQ(tempo, 65535);
    EXPECT_EQ(api.MAPI_getIndParam(kWords, 1, 0, false, nullptr), 65535);
}

// ---- Registration --------------------------------------------------------------------

TEST_F(ModelServiceValueTest, OneUpdaterPerNodeAndLaterRegistrationsReplaceTheLeaf) {
    // param8 got three leaves, levels two: each node once.
    EXPECT_EQ(api.updaterNodes().count(nodeOf(model.param8)), 1);
    EXPECT_EQ(api.updaterNodes().count(nodeOf(model.levels)), 1);
    // Checked on the model's side as well: the service's list could be right while a node had been
    // given an updater for each of its leaves.
    EXPECT_EQ(model.param8.getUpdaterSum(), 1u);
    EXPECT_EQ(model.levels.getUpdaterSum(), 1u);

    // The same address with another leaf: the second serves it.
    addAssistantMap(&api, "kSystem", "kVolume", kSystem, kVolume, 0, nodeOf(model.param8), 2);
    // 15 lies within Offset's range of 10 to 20, so it is stored as it is. Volume keeps 64, which
    // shows that the earlier leaf is no longer reached through this address.
    api.MAPI_setIndParam(kSystem, kVolume, 0, 15, 0, IMemAPI::EPostAction_Default);
    EXPECT_EQ(param8(2), 15);
    EXPECT_EQ(param8(0), 64);
    // A leaf registered at a second address keeps its first for notifications.
    addAssistantMap(&api, "kAlias", "kLevel", 40, 0, 0, nodeOf(model.levels), 0);
    // The two directions follow different rules. From address to leaf the latest registration
    // counts and several addresses may share a leaf; from leaf to address the first one stays, so
    // a change is reported under a single address.
    const IMemAPI::TSingleBaseAddress first = api.addressFromLeaf(TMemLeaf{nodeOf(model.levels), 0});
    EXPECT_EQ(first.block, kLevels);
    EXPECT_EQ(api.leafFromAddress(40, 0, 0).node, nodeOf(model.levels));
}

// A block name leads to one block number, here 50, even if later calls use the name with another
// number. The parameter names are kept by block number, so kB sits under 52 and cannot be reached
// through the name.
TEST_F(ModelServiceValueTest, BlockNamesResolveToTheFirstRegistration) {
    api.addNamedAddressMap(QStringLiteral("kShared"), QStringLiteral("kA"), 50, 1);
    api.addNamedAddressMap(QStringLiteral("kShared"), QStringLiteral("kB"), 52, 2);
    QString block = QStringLiteral("kShared");
    QString a = QStringLiteral("kA");
    QString b = QStringLiteral("kB");
    SINT16 foundBlock = -1;
    SINT16 foundParameter = -1;
    EXPECT_TRUE(api.searchNamedAddress(block, a, 0, &foundBlock, &foundParameter));
    EXPECT_EQ(foundBlock, 50);
    EXPECT_EQ(foundParameter, 1);
    // kB went under block 52 only; the name leads to block 50.
    foundParameter = -1;
    EXPECT_FALSE(api.searchNamedAddress(block, b, 0, &foundBlock, &foundParameter));
    EXPECT_EQ(foundBlock, 50);
    // The parameter keeps the -1 set before the call, while the block reads 50 although the search
    // failed. Callers must go by the return value and not by the block.
    EXPECT_EQ(foundParameter, -1);
}

// A missing service object makes the call return without effect. A null node leaves no trace
// either: block 60 has no leaf and no channel afterwards.
TEST_F(ModelServiceValueTest, RegistrationWithANullObjectOrNodeDoesNothing) {
    addAssistantMap(nullptr, "kX", "kY", 1, 2, 3, nodeOf(model.levels), 0);
    addInsideValMap(nullptr, "kX", "kY", 1, 2, 3, 0, 1, 0);
    addAssistantMap(&api, "kX", "kY", 60, 0, 0, nullptr, 0);
    EXPECT_TRUE(api.leafFromAddress(60, 0, 0).isNull());
    EXPECT_EQ(api.MAPI_getNumChannels(60, nullptr), 0);
}

// These answers do not depend on the model. Value and status are separate, so a plain value may
// come with success, as for the dirty flags, or with a failure, as for the lcd flags.
TEST_F(ModelServiceValueTest, FixedAnswers) {
    SINT32 result = 0;
    EXPECT_EQ(api.MAPI_dirtyAllFlags(&result), 0xFFFFFFFFu);
    EXPECT_EQ(result, S_OK);
    EXPECT_EQ(api.MAPI_lcdFlags(&result), 0u);
    EXPECT_EQ(result, kFail);
    EXPECT_EQ(api.MAPI_smFlags(&result), 1u);
    EXPECT_EQ(api.MAPI_frequency(&result), 48000);
    EXPECT_EQ(api.MAPI_fullsnap(nullptr, false, 0, nullptr, nullptr), kFail);
    EXPECT_EQ(api.MAPI_writeMIDI(nullptr, 0), kFail);
    EXPECT_EQ(api.MAPI_getElementDirty(kSystem, 0xFFFFFFFFu), 1);
    int value = 0;
    // Answers E_NOTIMPL where the calls above answer E_FAIL, so a caller comparing with one exact
    // code would miss the other.
    EXPECT_EQ(api.MAPI_faderConvertLinearToNonLinear(value, 0, 0, 0), E_NOTIMPL);
    EXPECT_EQ(api.MAPI_xtndInterface(&result), nullptr);
    EXPECT_EQ(result, kFail);
}

} // namespace
