// The additional model: its twelve children and their arrays, the initial values,
// the one-step rule of the edit/compare modes (single writes, whole-block writes
// and initialisation), the tempo range, the value names, the named addresses and
// a memory-image round trip.
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/tests/ServedModelTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace CMA_tollan;
using ModelSrv_tollan::ModelPartIndex_All;
using ModelSrv_tollan::ModelResult_Done;
using ModelSrv_tollan::StringFormat_Void;

namespace {

using Model = AdditionalParameterModel;

// Monitor type 3 has no name.
template <class T>
void additionalExpectEveryValueNamed(ModelSrv_tollan::ParameterSpecInterface<T>& spec, char const* what) {
    // The allowance for missing names is passed for every block, since one wrapper serves them
    // all. ValueNamesAndIndices pins down the one known gap by expecting nullptr for monitor value
    // 3.
    cma_test::expectEveryValueNamed(spec, what, cma_test::MissingNames::Skip);
}

std::vector<std::string> additionalChildNames(ModelSrv_tollan::ModelNode& node) {
    return cma_test::childNames(node, "<null>");
}

// Each test begins with a started model holding its initial values, so a test may rely on both
// mode values being 0. If startModel fails fatally, SetUp returns before touching the model and
// the test body is not run.
class AdditionalModel : public cma_test::ServedModelTest<Model> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startModel());
        model->initialize(false);
    }

    ModelParams<UINT8>& voicePart(UINT32 p) { return model->voice.parts[p].param8; }
    // Byte distance from the start of the whole model's memory to one value of a leaf. It serves
    // as an index into the bytes of image(*model), so expectations can be written per parameter
    // without fixing the layout in numbers.
    UINT32 offsetOf(ModelSrv_tollan::ModelPart& leaf, UINT32 index) {
        return static_cast<UINT32>(static_cast<UINT8*>(leaf.getMemory(index)) -
                                   static_cast<UINT8*>(model->getMemory(ModelPartIndex_All)));
    }
};

// Names are compared as ordered lists, so a reordered child fails just as a missing one does.
// Arrays are probed at their last position (part 15, element 7) to show that the far end is built
// too.
TEST_F(AdditionalModel, TwelveChildrenAndTheirArrays) {
    EXPECT_EQ(additionalChildNames(*model),
              (std::vector<std::string>{"voice", "multi", "demo", "audition", "utility", "system", "qrt",
                                        "efSwitch", "asgnSw", "dialogResult", "tempo", "favorite"}));
    EXPECT_EQ(additionalChildNames(model->voice), (std::vector<std::string>{"param8", "parts"}));
    EXPECT_EQ(model->voice.parts.getChildSum(), 16u);
    EXPECT_EQ(additionalChildNames(model->voice.parts[15]), (std::vector<std::string>{"param8", "elements"}));
    EXPECT_EQ(model->voice.parts[15].elements.getChildSum(), 8u);
    EXPECT_EQ(additionalChildNames(model->multi), (std::vector<std::string>{"param8", "parts"}));
    EXPECT_EQ(model->multi.parts.getChildSum(), 16u);
    EXPECT_EQ(additionalChildNames(model->qrt), (std::vector<std::string>{"param8", "monitor"}));
    EXPECT_EQ(model->qrt.monitor.getChildSum(), 2u);
    EXPECT_EQ(additionalChildNames(model->asgnSw), (std::vector<std::string>{"parts"}));
    EXPECT_EQ(model->asgnSw.parts.getChildSum(), 16u);
    EXPECT_EQ(additionalChildNames(model->tempo), (std::vector<std::string>{"param8", "param16"}));
    EXPECT_EQ(additionalChildNames(model->voice.parts[0].elements[7]), (std::vector<std::string>{"param8"}));
    EXPECT_EQ(model->voice.parts[0].elements[7].getName(), nullptr);

    // One row per kind of value block with its number of values. On a mismatch the parent's name
    // is printed, because the leaf's own name is just param8 or param16 and would not tell the
    // blocks apart.
    struct Count {
        ModelSrv_tollan::ModelPart* leaf;
        UINT32 n;
    } const counts[] = {{&model->voice.param8, 5},
                        {&voicePart(0), 5},
                        {&model->voice.parts[0].elements[0].param8, 1},
                        {&model->multi.param8, 9},
                        {&model->multi.parts[0].param8, 1},
                        {&model->demo.param8, 1},
                        {&model->audition.param8, 1},
                        {&model->utility.param8, 6},
                        {&model->system.param8, 8},
                        {&model->qrt.param8, 3},
                        {&model->qrt.monitor[1].param8, 11},
                        {&model->efSwitch.param8, 4},
                        {&model->asgnSw.parts[0].param8, 2},
                        {&model->dialogResult.param8, 3},
                        {&model->tempo.param8, 1},
                        {&model->tempo.param16, 1},
                        {&model->favorite.param8, 4}};
    for (auto const& c : counts)
        EXPECT_EQ(c.leaf->getElementSum(), c.n) << c.leaf->getParentNode()->getName();
}

TEST_F(AdditionalModel, InitialValues) {
    // Start from values that are not the initial ones.
    model->voice.param8.set(1, 0, false);
    model->favorite.param8.set(3, 3, false);
    model->qrt.monitor[1].param8.set(200, 7, false);
    model->tempo.param16.set(120, 0, false);
    model->system.param8.set(1, 5, false);
    model->initialize(false);

    // The whole image is compared byte by byte: the map lists the offsets that must be non-zero
    // and everything else must be 0. A new parameter with a non-zero initial value therefore needs
    // an entry here.
    std::vector<UINT8> bytes = image(*model);
    std::map<UINT32, UINT8> nonZero;
    nonZero[offsetOf(model->voice.param8, 0)] = 63;
    nonZero[offsetOf(model->utility.param8, 3)] = 1;
    nonZero[offsetOf(model->system.param8, 0)] = 3;
    for (UINT32 i = 0; i < 4; ++i)
        nonZero[offsetOf(model->efSwitch.param8, i)] = 1;
    // Both monitors must get the same three non-zero values, which shows that initialisation
    // reaches each element of the array and not just the first.
    for (UINT32 m = 0; m < 2; ++m) {
        nonZero[offsetOf(model->qrt.monitor[m].param8, 7)] = 10;
        nonZero[offsetOf(model->qrt.monitor[m].param8, 8)] = 1;
        nonZero[offsetOf(model->qrt.monitor[m].param8, 9)] = 6;
    }
    // The tempo takes two bytes, so it is copied out as one 16-bit value, which avoids assumptions
    // about byte order and alignment. The byte loop below skips both positions.
    UINT32 const tempo = offsetOf(model->tempo.param16, 0);
    UINT16 internalTempo = 0;
    std::memcpy(&internalTempo, &bytes[tempo], 2);
    EXPECT_EQ(internalTempo, 50);
    for (UINT32 at = 0; at < bytes.size(); ++at) {
        if (at == tempo || at == tempo + 1) continue;
        auto it = nonZero.find(at);
        EXPECT_EQ(bytes[at], it == nonZero.end() ? 0 : it->second) << "offset " << at;
    }
    EXPECT_EQ(value(model->qrt.monitor[1].param8, 10), 0);
    EXPECT_EQ(value(model->favorite.param8, 0), 0);
}

// The mode value is 0 for neither, 1 for edit and 2 for compare, and it may change by one step
// only. The result code does not reveal a refusal, so each write is checked by reading the value
// back.
TEST_F(AdditionalModel, EditCompareMovesOneStepAtATime) {
    auto recorder = std::make_unique<cma_test::RecordingUpdater<UINT8>>();
    // The raw pointer is taken before ownership moves into subscribe; it is the test's only way to
    // the recorded calls afterwards.
    auto* seen = recorder.get();
    voicePart(2).subscribe(std::move(recorder));

    EXPECT_EQ(voicePart(2).set(2, 0, false), ModelResult_Done); // refused, still a success
    EXPECT_EQ(value(voicePart(2), 0), 0);
    // A refused write must not notify anyone, otherwise observers would take in a mode the model
    // never had.
    EXPECT_TRUE(seen->calls.empty());
    voicePart(2).set(1, 0, false);
    voicePart(2).set(2, 0, false);
    EXPECT_EQ(value(voicePart(2), 0), 2);
    // The rule holds downwards as well: 2 to 0 is refused, and the way back leads through 1.
    voicePart(2).set(0, 0, false);
    EXPECT_EQ(value(voicePart(2), 0), 2);
    voicePart(2).set(1, 0, false);
    voicePart(2).set(0, 0, false);
    EXPECT_EQ(value(voicePart(2), 0), 0);

    // 5 is clamped to 2 first: refused from 0, stored from 1.
    voicePart(3).set(5, 0, false);
    EXPECT_EQ(value(voicePart(3), 0), 0);
    voicePart(3).set(1, 0, false);
    voicePart(3).set(5, 0, false);
    EXPECT_EQ(value(voicePart(3), 0), 2);

    // The other values are only clamped.
    voicePart(3).set(5, 1, false);
    EXPECT_EQ(value(voicePart(3), 1), 1);

    // The multi's mode (index 5) follows the same rule; its other values are clamped.
    auto& multi = model->multi.param8;
    multi.set(2, 5, false);
    EXPECT_EQ(value(multi, 5), 0);
    multi.set(1, 5, false);
    // 7 is clamped to 2 and the mode is 1 by now, so this counts as a single step and is stored.
    multi.set(7, 5, false);
    EXPECT_EQ(value(multi, 5), 2);
    multi.set(0, 5, false);
    EXPECT_EQ(value(multi, 5), 2);
    // Index 3 is the selected part, counted from 0, so 200 is clamped to 15, the last of the
    // sixteen parts.
    multi.set(200, 3, false);
    EXPECT_EQ(value(multi, 3), 15);
    multi.set(2, 4, false);
    EXPECT_EQ(value(multi, 4), 1);
}

// A refused value must not discard the block it came in. From mode 0 the leading 2 is a jump of
// two steps and is dropped, while the values beside it are stored.
TEST_F(AdditionalModel, WholeBlockWritesApplyTheRulePerValue) {
    UINT8 const values[5] = {2, 1, 1, 0, 0};
    voicePart(4).setToServer(values, ModelPartIndex_All, model.get(), false);
    EXPECT_EQ(value(voicePart(4), 0), 0); // the jump is refused
    EXPECT_EQ(value(voicePart(4), 1), 1); // the others are stored
    EXPECT_EQ(value(voicePart(4), 2), 1);

    UINT8 multiValues[9] = {5, 6, 7, 8, 1, 2, 1, 1, 1};
    model->multi.param8.setToServer(multiValues, ModelPartIndex_All, model.get(), false);
    EXPECT_EQ(value(model->multi.param8, 5), 0);
    EXPECT_EQ(value(model->multi.param8, 0), 5);
    EXPECT_EQ(value(model->multi.param8, 8), 1);
    // With the mode lowered to 1 the same block passes in full, so the earlier refusal came from
    // the step and not from the block write itself.
    multiValues[5] = 1;
    model->multi.param8.setToServer(multiValues, ModelPartIndex_All, model.get(), false);
    EXPECT_EQ(value(model->multi.param8, 5), 1);
}

// Starting from compare, a direct write of 0 would be refused, so initialisation has to write 1
// and then 0. The test looks at the order of the writes as well as at the final value.
TEST_F(AdditionalModel, InitializeLeavesCompareThroughEdit) {
    voicePart(6).set(1, 0, false);
    voicePart(6).set(2, 0, false);
    model->multi.param8.set(1, 5, false);
    model->multi.param8.set(2, 5, false);
    // The recorders are attached only after both modes have reached 2, so the calls they hold come
    // from initialize and not from the preparation.
    auto recorder = std::make_unique<cma_test::RecordingUpdater<UINT8>>();
    auto* seen = recorder.get();
    voicePart(6).subscribe(std::move(recorder));
    auto multiRecorder = std::make_unique<cma_test::RecordingUpdater<UINT8>>();
    auto* multiSeen = multiRecorder.get();
    model->multi.param8.subscribe(std::move(multiRecorder));

    model->initialize(false);
    std::vector<UINT8> modes;
    // The recorder collects calls for the whole block; only those for the mode's own index matter
    // here.
    for (auto const& c : seen->calls)
        if (c.index == 0) modes.push_back(c.value);
    EXPECT_EQ(modes, (std::vector<UINT8>{1, 0}));
    modes.clear();
    for (auto const& c : multiSeen->calls)
        if (c.index == 5) modes.push_back(c.value);
    EXPECT_EQ(modes, (std::vector<UINT8>{1, 0}));
    EXPECT_EQ(value(voicePart(6), 0), 0);
    EXPECT_EQ(value(model->multi.param8, 5), 0);
}

TEST_F(AdditionalModel, TempoRange) {
    auto& spec = model->tempo.spec16;
    EXPECT_EQ(spec.sum(0), 2949u);
    EXPECT_EQ(spec.minimum(0), 50);
    EXPECT_EQ(spec.maximum(0), 3000);
    // Values outside the range are clamped to the nearer end rather than refused: 4000 becomes
    // 3000 and 10 becomes 50, while 1200 is kept as it is.
    auto& tempo = model->tempo.param16;
    tempo.set(4000, 0, false);
    EXPECT_EQ(value(tempo, 0), 3000);
    tempo.set(10, 0, false);
    EXPECT_EQ(value(tempo, 0), 50);
    tempo.set(1200, 0, false);
    EXPECT_EQ(value(tempo, 0), 1200);
}

// A trigger has 0 as its only value, so writing 1 is clamped to 0, equals what is stored and
// notifies nobody. Firing one therefore takes a forced write, with true as the last argument,
// which reaches observers although the value does not change.
TEST_F(AdditionalModel, TriggersHoldZeroAndForcedWritesReachObservers) {
    auto recorder = std::make_unique<cma_test::RecordingUpdater<UINT8>>();
    auto* seen = recorder.get();
    model->utility.param8.subscribe(std::move(recorder));
    model->utility.param8.set(1, 4, false);
    EXPECT_EQ(value(model->utility.param8, 4), 0);
    EXPECT_TRUE(seen->calls.empty());
    model->utility.param8.set(0, 4, true);
    ASSERT_EQ(seen->calls.size(), 1u);
    EXPECT_EQ(seen->calls[0].index, 4u);
    // The voice part's trigger and execute values, indices 3 and 4, are held at 0 in the same way.
    voicePart(0).set(9, 3, false);
    voicePart(0).set(9, 4, false);
    EXPECT_EQ(value(voicePart(0), 3), 0);
    EXPECT_EQ(value(voicePart(0), 4), 0);
}

TEST_F(AdditionalModel, ValueNamesAndIndices) {
    auto& voice = model->voice.spec;
    // Displayed numbers start at 1 while stored values start at 0, so 0 reads "001" and 127 reads
    // "128".
    EXPECT_STREQ(voice.nameFromValue(2, 255, StringFormat_Void, 0), "001");
    EXPECT_STREQ(voice.nameFromValue(2, 255, StringFormat_Void, 127), "128");
    // Twelve values make an octave, so 72 is 6 * 12 and reads "C 6". Naturals carry a space where
    // sharps have the # sign, which keeps the names equally wide.
    EXPECT_STREQ(voice.nameFromValue(4, 255, StringFormat_Void, 0), "C 0");
    EXPECT_STREQ(voice.nameFromValue(4, 255, StringFormat_Void, 1), "C#0");
    EXPECT_STREQ(voice.nameFromValue(4, 255, StringFormat_Void, 72), "C 6");
    EXPECT_EQ(voice.maximum(4), 72);
    EXPECT_EQ(voice.maximum(3), 7);
    // The wording runs against the usual sense of a switch: 0 reads "on" and 1 reads "off". The
    // initial value 1 of these four switches therefore shows as "off".
    EXPECT_STREQ(model->efSwitch.spec.nameFromValue(0, 255, StringFormat_Void, 0), "on");
    EXPECT_STREQ(model->efSwitch.spec.nameFromValue(3, 255, StringFormat_Void, 1), "off");
    EXPECT_STREQ(model->system.spec.nameFromValue(0, 255, StringFormat_Void, 3), "tone1");
    EXPECT_STREQ(model->favorite.spec.nameFromValue(3, 255, StringFormat_Void, 1), "Both Category On (true)");
    // The trailing space is part of the stored name and must match exactly.
    EXPECT_STREQ(model->favorite.spec.parameterName(0, 255), "Bank Select Msb ");
    EXPECT_STREQ(model->demo.spec.nameFromValue(0, 255, StringFormat_Void, 16), "017");
    EXPECT_STREQ(model->utility.spec.nameFromValue(0, 255, StringFormat_Void, 2), "3");
    auto& monitor = model->qrt.monitor[0].spec;
    EXPECT_STREQ(monitor.nameFromValue(0, 255, StringFormat_Void, 1), "master");
    EXPECT_STREQ(monitor.nameFromValue(1, 255, StringFormat_Void, 15), "part16");
    EXPECT_STREQ(monitor.nameFromValue(2, 255, StringFormat_Void, 1), "B");
    EXPECT_STREQ(monitor.nameFromValue(3, 255, StringFormat_Void, 2), "LED Wah");
    EXPECT_EQ(monitor.nameFromValue(3, 255, StringFormat_Void, 3), nullptr);
    EXPECT_STREQ(monitor.parameterName(7, 255), "OUT Meter Adjustment Value.");
    // This parameter's range starts at 1, so position and value differ by one: position 0 is value
    // 1 and position 254 is value 255. Writing 0 is clamped up to 1 below.
    EXPECT_EQ(monitor.valueFromIndex(7, 0), 1);
    EXPECT_EQ(monitor.valueFromIndex(7, 254), 255);
    auto& block = model->qrt.monitor[0].param8;
    block.set(0, 7, false);
    EXPECT_EQ(value(block, 7), 1);
    // Type 3 has no name: the text form writes its number and reads it back.
    block.set(3, 3, false);
    std::ostringstream out;
    ASSERT_EQ(block.save(out, 3), ModelResult_Done);
    EXPECT_EQ(out.str(), "3 ");
    // The value is cleared first, so the 3 read at the end can only come from loading the text.
    block.set(0, 3, false);
    std::istringstream in(out.str());
    EXPECT_EQ(block.load(in, false, 3), ModelResult_Done);
    EXPECT_EQ(value(block, 3), 3);
}

// Arrays are sampled at position 0, which is enough because the elements of one array share a node
// class and so the same kind of spec.
TEST_F(AdditionalModel, EveryNamedValueHasAName) {
    additionalExpectEveryValueNamed(model->voice.spec, "voice");
    additionalExpectEveryValueNamed(model->voice.parts[0].spec, "voice part");
    additionalExpectEveryValueNamed(model->voice.parts[0].elements[0].spec, "element");
    additionalExpectEveryValueNamed(model->multi.spec, "multi");
    additionalExpectEveryValueNamed(model->multi.parts[0].spec, "multi part");
    additionalExpectEveryValueNamed(model->demo.spec, "demo");
    additionalExpectEveryValueNamed(model->audition.spec, "audition");
    additionalExpectEveryValueNamed(model->utility.spec, "utility");
    additionalExpectEveryValueNamed(model->system.spec, "system");
    additionalExpectEveryValueNamed(model->qrt.spec, "qrt");
    additionalExpectEveryValueNamed(model->qrt.monitor[0].spec, "monitor");
    additionalExpectEveryValueNamed(model->efSwitch.spec, "efSwitch");
    additionalExpectEveryValueNamed(model->asgnSw.parts[0].spec, "asgnSw");
    additionalExpectEveryValueNamed(model->dialogResult.spec, "dialog");
    additionalExpectEveryValueNamed(model->tempo.spec8, "tempo");
    additionalExpectEveryValueNamed(model->favorite.spec, "favorite");
}

// A lookup takes a block, a parameter and a part counted from 0. It returns the leaf holding the
// value and writes the position within that leaf to index. Block and parameter can be given by
// name or by number.
TEST_F(AdditionalModel, NamedAddresses) {
    struct Case {
        char const* block;
        char const* parameter;
        UINT32 part;
        ModelParams<UINT8>* leaf;
        UINT32 index;
    } const cases[] = {
        {"kSystemVoicePartParam8", "kChangeExecute", 5, &voicePart(5), 4},
        {"kSystemVoicePartParam8", "kChangeTrigger", 15, &voicePart(15), 3},
        {"kAuditionParam8", "kSwitch", 0, &model->audition.param8, 0},
        {"kEfBypassSwitchParam8", "kReverb", 0, &model->efSwitch.param8, 0},
        {"kEfBypassSwitchParam8", "kChorus", 0, &model->efSwitch.param8, 1},
        {"kEfBypassSwitchParam8", "kInsertion", 0, &model->efSwitch.param8, 2},
        {"kAssignableSwitchParam8", "kSw1", 14, &model->asgnSw.parts[14].param8, 0},
        {"kAssignableSwitchParam8", "kSw2", 0, &model->asgnSw.parts[0].param8, 1},
        {"kPartSoloParam8", "kCurrentSelectPart", 0, &model->multi.param8, 3},
        {"kPartSoloParam8", "kSoloSwitch", 0, &model->multi.param8, 7},
        {"kPartMuteParam8", "kMuteSwitch", 15, &model->multi.parts[15].param8, 0},
    };
    for (auto const& c : cases) {
        // 99 is not an expected position, so a lookup that finds the leaf but fails to write index
        // is caught.
        UINT32 index = 99;
        EXPECT_EQ(model->findNamedParameter(c.block, c.parameter, c.part, index), c.leaf) << c.parameter;
        EXPECT_EQ(index, c.index) << c.parameter;
    }
    UINT32 index = 0;
    // The numeric form must lead to the same places: block 15, parameter 2 is the solo switch, and
    // block 4, parameter 1 is the execute trigger of the given part.
    EXPECT_EQ(model->findNamedParameter(15u, 2u, 0u, index), &model->multi.param8);
    EXPECT_EQ(index, 7u);
    EXPECT_EQ(model->findNamedParameter(4u, 1u, 2u, index), &voicePart(2));
    EXPECT_EQ(index, 4u);
    EXPECT_EQ(model->findNamedParameter(16u, 1u, 16u, index), nullptr); // part 17
    EXPECT_EQ(model->findNamedParameter(13u, 1u, 1u, index), nullptr);  // bypass has part 0 only
    EXPECT_EQ(model->findNamedParameter(13u, 4u, 0u, index), nullptr);  // master effect is not named
    // Both names exist, but the solo switch belongs to another block; a name is valid only within
    // its own block.
    EXPECT_EQ(model->findNamedParameter("kPartMuteParam8", "kSoloSwitch", 0, index), nullptr);
    EXPECT_EQ(model->findNamedParameter(nullptr, "kSw1", 0, index), nullptr);
    EXPECT_EQ(additionalNamedAddress[0].blockNumber, 4u);
    EXPECT_EQ(additionalNamedAddress[additionalNamedAddressSum - 1].blockNumber, 16u);
}

TEST_F(AdditionalModel, MemoryImageRoundTrip) {
    // The source must hold a compare mode, the one value that cannot be loaded in a single step,
    // next to changed values in other blocks and the 16-bit tempo.
    voicePart(1).set(1, 0, false);
    voicePart(1).set(2, 0, false);
    model->multi.parts[9].param8.set(1, 0, false);
    model->efSwitch.param8.set(0, 2, false);
    model->asgnSw.parts[3].param8.set(1, 1, false);
    model->tempo.param16.set(1400, 0, false);
    std::vector<UINT8> original = image(*model);

    // The copy gets a manager of its own, declared first so that it outlives the copy. Only the
    // byte image carries values from one model to the other.
    auto otherManager = cma_test::makeManager();
    Model copy(otherManager.get());
    ASSERT_EQ(copy.startAsLocalServer(Model::ModelName, false), ModelResult_Done);
    copy.initialize(false);
    // A compare mode cannot be loaded from a model in neither mode: go to edit first.
    copy.voice.parts[1].param8.set(1, 0, false);
    copy.setMemoryImage(original.data(), static_cast<UINT32>(original.size()), false, ModelPartIndex_All);
    // Comparing complete images also shows that loading changed nothing besides the values set
    // above.
    EXPECT_EQ(image(copy), original);
    copy.stop();
}

} // namespace

namespace {

// A client copy of the model (the model served by name): its writes travel as set
// events and meet the served model's rule there.
TEST(AdditionalModelClient, SetEventsMeetTheEditCompareRule) {
    // Server and client share one manager, which is how the client finds the model served under
    // the same name; the server is started first so that there is something to find.
    auto manager = cma_test::makeManager();
    Model server(manager.get());
    ASSERT_EQ(server.startAsServer(Model::ModelName, false), ModelResult_Done);
    server.initialize(false);
    Model client(manager.get());
    ASSERT_EQ(client.startAsClient(Model::ModelName), ModelResult_Done);

    auto& part = client.voice.parts[8].param8;
    // 9 is not a valid mode, so a get that leaves v untouched cannot pass for a correct answer.
    UINT8 v = 9;
    // The client reports success although the served model refuses the jump from 0 to 2, so the
    // outcome is read from the server object directly.
    EXPECT_EQ(part.set(2, 0, false), ModelResult_Done);
    server.voice.parts[8].param8.get(v, 0, false);
    EXPECT_EQ(v, 0);
    part.set(1, 0, false);
    part.set(2, 0, false);
    server.voice.parts[8].param8.get(v, 0, false);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(part.get(v, 0, true), ModelResult_Done);
    EXPECT_EQ(v, 2);
    // The range is applied on this path too: 4000 sent by the client is found as 3000 in the
    // served model.
    client.tempo.param16.set(4000, 0, false);
    UINT16 tempo = 0;
    server.tempo.param16.get(tempo, 0, false);
    EXPECT_EQ(tempo, 3000);
    // The client is stopped while its server is still running, the reverse of the starting order.
    client.stop();
    server.stop();
}

} // namespace
