// The model-information jobs, the switch-off jobs, and the system store and reflect
// against a real content server over a temporary folder: the section layout of the
// system file, the round trip, and what happens when the file cannot be had.
#include "VoiceMultiTestSupport.h"

#include "instrument/controller/JobEventTypes.h"
#include "instrument/effects/EffectParameterSpecTableInterface.h"
#include "instrument/jobs/JobPayload.h"
#include "instrument/jobs/SystemJobs.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace cma = CMA_tollan;
namespace cs = ContSrv_tollan;
using cma_jobs_test::Bytes;
using cma_vmd_test::vmdAppend;
using cma_vmd_test::vmdBlock;
using cma_vmd_test::vmdBuffer;
using cma_vmd_test::vmdBytes;
using cma_vmd_test::vmdData;
using cma_vmd_test::vmdImage;

// Every value of a block to a value of its range that depends on the seed.
template <class T> void sysJobMarkBlock(cma::ModelParams<T>& block, UINT32 seed) {
    // The range is read per index, since a block's elements can have different limits. The value
    // is the minimum plus (seed + i) modulo the number of allowed values: with limits 0 to 1 and
    // seed 3, index 0 gets 3 % 2 = 1 and index 1 gets 4 % 2 = 0. An element with a single allowed
    // value keeps it, and a mark may happen to equal the initial value, so tests compare whole
    // images rather than single elements.
    auto* spec = block.getSpecification();
    for (UINT32 i = 0; i < block.getElementSum(); ++i) {
        UINT32 const low = spec->minimum(i);
        UINT32 const span = UINT32(spec->maximum(i)) - low + 1;
        block.set(static_cast<T>(low + (seed + i) % span), i, false);
    }
}

// The sections of the system file, in file order.
std::vector<ModelSrv_tollan::ModelPart*> sysJobSections(cma::SystemParameterModel& s) {
    // The returned pointers point into the given model and own nothing, so the model must outlive
    // the list. The positions matter too: with two audio inputs, entries 0 to 2 are the sections
    // before the master, which the recall test relies on.
    std::vector<ModelSrv_tollan::ModelPart*> out{&s.system};
    for (UINT32 i = 0; i < s.getAudioInputPartSum(); ++i)
        out.push_back(&s.audioInputParts[i]);
    out.push_back(&s.master);
    for (UINT32 i = 0; i < s.getMicroTuningSum(); ++i)
        out.push_back(&s.microTunings[i]);
    out.push_back(&s.sequencer);
    for (UINT32 i = 0; i < s.getQuickSetupSum(); ++i)
        out.push_back(&s.quickSetups[i]);
    return out;
}

// The bytes a store is expected to produce, built straight from the live model without going
// through the store job. Each section contributes its four-byte size word followed by its image.
Bytes sysJobFile(cma::SystemParameterModel& s) {
    Bytes out;
    for (auto* part : sysJobSections(s))
        vmdAppend(out, vmdBlock(*part));
    return out;
}

// The same sections without size words, kept as separate entries so that a comparison can tell
// which section was changed and which was left alone.
std::vector<Bytes> sysJobImages(cma::SystemParameterModel& s) {
    std::vector<Bytes> out;
    for (auto* part : sysJobSections(s))
        out.push_back(vmdImage(*part));
    return out;
}

// Counts the initialise events a block announces.
class SysJobInitCounter : public ModelSrv_tollan::ModelUpdater<UINT16> {
public:
    using ModelSrv_tollan::ModelUpdater<UINT16>::update;
    // Single value changes are ignored on purpose; only the announcement for a whole block raises
    // the count.
    void update(ModelSrv_tollan::ModelPart*, UINT16 const&, UINT32) override {}
    void initialize(ModelSrv_tollan::ModelPart*) override { ++count; }
    int count = 0;
};

// ---- model information --------------------------------------------------------------------------

// A live core model whose dimensions all differ, so that the order of the
// answers shows.
class ModelInfoJobs : public ::testing::Test {
protected:
    // The voice dimensions are given as 16, 2, 8 while the job answers 16, 8, 2, so a swapped
    // order would be noticed. The wave dimensions are all 1, so that row can only prove the number
    // of words and not their order. The jobs get by with just the core model and the port manager;
    // the other tools stay null.
    ModelInfoJobs()
        : manager(cma_jobs_test::makeManager()),
          core(std::make_unique<cma::CoreModelServer>(
              manager.get(), cma::CoreModelSpec{{16, 1, 2}, {16, 2, 8}, {1, 1, 1}, {0, 2, 7, 3}, 1})),
          tools(core.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, manager.get()) {}

    // The reply as the dispatch hands it over: the result slot reserved.
    static std::unique_ptr<EvtSrv_tollan::MemoryHolder> reply() {
        auto out = std::make_unique<EvtSrv_tollan::MemoryHolder>(EvtSrv_tollan::MemoryEndianDefault,
                                                                 cma::JobEventHolderSize);
        // Writing the zero also moves the position past the slot, so whatever a job writes next
        // lands behind it.
        cma::jobpayload::writeU32(*out, 0);
        return out;
    }
    static std::vector<UINT32> words(EvtSrv_tollan::MemoryHolder& out) {
        // Only the payload counts, so the event header is taken off first. One result slot and
        // three counts make 16 bytes, hence 4 words.
        UINT32 const n = (out.getSizeIncludeHeader() - EvtSrv_tollan::EventHeaderSize) / 4;
        // The job's writes leave the position at the end; without going back to the first payload
        // byte the reads would not start at the result slot.
        out.seek(static_cast<SINT32>(EvtSrv_tollan::EventHeaderSize), 0);
        std::vector<UINT32> w;
        for (UINT32 i = 0; i < n; ++i)
            w.push_back(cma::jobpayload::readU32(out));
        return w;
    }

    // Declaration order matters: the core is built with the manager's pointer and the tools with
    // both, so the manager must be constructed first and destroyed last.
    std::unique_ptr<EvtSrv_tollan::EventPortManager> manager;
    std::unique_ptr<cma::CoreModelServer> core;
    cma::JobTools tools;
};

TEST_F(ModelInfoJobs, EachJobAppendsThreeCountsBehindTheResultSlot) {
    cma::GetSystemModelInfo system(&tools, cma::EvtTyp_GetInfoFromSystemModel);
    cma::GetMultiModelInfo multi(&tools, cma::EvtTyp_GetInfoFromMultiModel);
    cma::GetVoiceModelInfo voice(&tools, cma::EvtTyp_GetInfoFromVoiceModel);
    cma::GetWaveModelInfo wave(&tools, cma::EvtTyp_GetInfoFromWaveModel);
    struct Row {
        char const* name;
        cma::JobReceiver* job;
        std::vector<UINT32> expected;
    };
    // The leading 0 of each row is the reserved slot, which the jobs must leave untouched: their
    // result is the return value, not a word in the reply.
    Row const rows[] = {
        {"system", &system, {0, 2, 7, 3}},
        {"multi", &multi, {0, 16, 1, 2}},
        {"voice: elements before insertion blocks", &voice, {0, 16, 8, 2}},
        {"wave", &wave, {0, 1, 1, 1}},
    };
    for (Row const& row : rows) {
        // Each row needs a fresh reply, because the jobs append and a shared one would still hold
        // the counts of the row before.
        auto out = reply();
        EXPECT_EQ(row.job->execEvent(nullptr, out.get()), cma::JobResult_Done) << row.name;
        EXPECT_EQ(words(*out), row.expected) << row.name;
    }
}

TEST_F(ModelInfoJobs, WithoutAReplyTheyAnswer2) {
    cma::GetSystemModelInfo system(&tools, cma::EvtTyp_GetInfoFromSystemModel);
    cma::GetMultiModelInfo multi(&tools, cma::EvtTyp_GetInfoFromMultiModel);
    cma::GetVoiceModelInfo voice(&tools, cma::EvtTyp_GetInfoFromVoiceModel);
    cma::GetWaveModelInfo wave(&tools, cma::EvtTyp_GetInfoFromWaveModel);
    // The jobs differ only in their type here, so the event type is printed to tell which one gave
    // another answer.
    for (cma::JobReceiver* job : std::initializer_list<cma::JobReceiver*>{&system, &multi, &voice, &wave})
        EXPECT_EQ(job->execEvent(nullptr, nullptr), cma::JobResult_Failed) << job->eventType();
}

TEST_F(ModelInfoJobs, EditorVoiceModelAnswers16_8_2) {
    // The editor's live voice models: 16 parts, 2 insertion blocks, 8 elements.
    auto editor = std::make_unique<cma::CoreModelServer>(manager.get(), cma_jobs_test::jobsEditorSpec());
    cma::JobTools editorTools(editor.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              manager.get());
    cma::GetVoiceModelInfo voice(&editorTools, cma::EvtTyp_GetInfoFromVoiceModel);
    auto out = reply();
    ASSERT_EQ(voice.execEvent(nullptr, out.get()), cma::JobResult_Done);
    EXPECT_EQ(words(*out), (std::vector<UINT32>{0, 16, 8, 2}));
}

// ---- switching off ----------------------------------------------------------------------------

class SwitchOffJobs : public cma_jobs_test::JobToolsFixture {};

TEST_F(SwitchOffJobs, InsertionAndArpeggioSwitchesOfEveryPartGoOff) {
    constexpr UINT32 insertionSwitch =
        cma::MultiParameterModel::PartNode::ExceptionalParam8::Index_InsertionSwitch;
    constexpr UINT32 arpSwitch = cma::ArpeggioParameterModel::Index_PartSwitch;
    // The parts whose switches the model lets go on (insertion units and arpeggio
    // parts are fewer than the parts).
    std::vector<UINT32> insOn, arpOn;
    for (UINT32 p = 0; p < 16; ++p) {
        write(partBlock(p), insertionSwitch, 1);
        if (read(partBlock(p), insertionSwitch) == 1) insOn.push_back(p);
        write(arpeggio().parts[p].param8, arpSwitch, 1);
        if (read(arpeggio().parts[p].param8, arpSwitch) == 1) arpOn.push_back(p);
    }
    // With an empty list the loops below would check nothing and the test would pass without
    // proving anything.
    ASSERT_FALSE(insOn.empty());
    ASSERT_FALSE(arpOn.empty());
    // The insertion job runs while the arpeggio switches are still on, so the second loop after it
    // can show that it leaves them alone. Running the arpeggio job first would make that check
    // impossible.
    cma::ExecInsEffAllOff insertion(&tools, cma::EvtTyp_ExecInsEffAllOff);
    EXPECT_EQ(insertion.execEvent(nullptr, nullptr), cma::JobResult_Done);
    for (UINT32 p : insOn)
        EXPECT_EQ(read(partBlock(p), insertionSwitch), 0) << p;
    for (UINT32 p : arpOn)
        EXPECT_EQ(read(arpeggio().parts[p].param8, arpSwitch), 1) << p;
    cma::ExecArpSwAllOff arpeggioOff(&tools, cma::EvtTyp_ExecArpSwAllOff);
    EXPECT_EQ(arpeggioOff.execEvent(nullptr, nullptr), cma::JobResult_Done);
    for (UINT32 p : arpOn)
        EXPECT_EQ(read(arpeggio().parts[p].param8, arpSwitch), 0) << p;
}

// ---- system store and reflect -----------------------------------------------------------------

class SystemJobs : public cma_vmd_test::VoiceMultiContentFixture {
protected:
    static constexpr UINT32 ModeEdit = 2;

    // The base comes first because it provides the core and the tools used here. Both models are
    // then initialised so that every test starts from initial values, which some tests capture as
    // their reference before marking anything.
    void SetUp() override {
        VoiceMultiContentFixture::SetUp();
        system().initialize(false);
        additional().initialize(false);
        store = std::make_unique<cma::SystemStore>(tools.get(), cma::EvtTyp_StoreOfSystem);
        reflect = std::make_unique<cma::SystemReflect>(tools.get(), cma::EvtTyp_ReflectOfSystem);
    }
    void TearDown() override {
        // The jobs were built with the raw pointer to the tools, so they go before the base takes
        // the fixture apart.
        store.reset();
        reflect.reset();
        VoiceMultiContentFixture::TearDown();
    }

    cma::SystemParameterModel& system() { return *core->system(); }
    UINT8 modeEdit() { return cma_vmd_test::vmdRead(additional().utility.param8, ModeEdit); }
    std::string systemPath() {
        std::string path;
        // An EXPECT is used because the ASSERT macros return without a value and so cannot stand
        // in a function that returns a string. If the lookup fails, the test is marked as failed
        // but carries on with whatever path it has.
        EXPECT_EQ(work->getDataFilePath(cs::ContType_System, 0, path), 1u);
        return path;
    }

    // Every section away from its initial values, the master EQ's low band below
    // what its correction allows.
    void markSystem() {
        cma::SystemParameterModel& s = system();
        sysJobMarkBlock(s.system.param8, 3);
        // The seed moves with the index, so that two sections of the same layout carry different
        // values and an exchange of the two would show.
        for (UINT32 i = 0; i < s.getAudioInputPartSum(); ++i)
            sysJobMarkBlock(s.audioInputParts[i].param8, 5 + i);
        // Correction is switched off while the pair is written, because with a peak low shape it
        // would raise a frequency of 4. Switching it on again does not touch the stored value, so
        // the model now holds something that only an uncorrected load can bring back.
        s.master.eq.param8.changeCorrectType(false);
        s.master.eq.param8.set(UINT8{cma::MasterEqNode::ExceptionalParam8::LowShape_Peak},
                               cma::MasterEqNode::ExceptionalParam8::Index_LowShape, false);
        s.master.eq.param8.set(UINT8{4}, cma::MasterEqNode::ExceptionalParam8::Index_LowFrequency, false);
        s.master.eq.param8.changeCorrectType(true);
        s.master.effect.param8.set(UINT8{1}, 0, false);
        // The type is set before parameter 5, so that nothing a change of type does to the block
        // can overwrite the 21.
        s.master.effect.param16.set(UINT16{3}, cma::EffectSpecTableBase::Index_Type, false);
        s.master.effect.param16.set(UINT16{21}, 5, false);
        for (UINT32 i = 0; i < s.getMicroTuningSum(); ++i) {
            cma_vmd_test::vmdSetName(s.microTunings[i].name, "Tuned");
            sysJobMarkBlock(s.microTunings[i].param8, 11 + i);
        }
        sysJobMarkBlock(s.sequencer.param8, 1);
        for (UINT32 i = 0; i < s.getQuickSetupSum(); ++i)
            sysJobMarkBlock(s.quickSetups[i].param8, 2 + i);
    }

    std::unique_ptr<cma::SystemStore> store;
    std::unique_ptr<cma::SystemReflect> reflect;
};

TEST_F(SystemJobs, EscapeWritesEverySectionInFileOrder) {
    markSystem();
    auto data = vmdBuffer();
    ASSERT_EQ(store->escapeSystemData(data.get()), cma::JobResult_Done);
    // The expectation is taken after the escape, from the same model, which holds as long as
    // escaping only reads it.
    Bytes const expected = sysJobFile(system());
    EXPECT_EQ(vmdBytes(*data), expected);
    // system, 2 audio inputs, master, 8 tunings, sequencer, 3 quick setups
    EXPECT_EQ(sysJobSections(system()).size(), 16u);
}

TEST_F(SystemJobs, EscapeIntoDataThatTakesNoSizeFailsWith22) {
    // A buffer opened for reading refuses every write; each image made for it is freed.
    auto data = vmdData({9, 9, 9});
    data->seek(0, 2);
    EXPECT_EQ(store->escapeSystemData(data.get()), cma::JobResult_NoContent);
    // The three original bytes must survive: a refused write neither overwrites nor extends the
    // data.
    EXPECT_EQ(vmdBytes(*data), (Bytes{9, 9, 9}));
    EXPECT_EQ(store->escapeSystemData(nullptr), cma::JobResult_NoContent);
}

TEST_F(SystemJobs, StoreWritesTheSystemFileClearsModeEditAndTellsTheInstrument) {
    markSystem();
    // Raised first, since a flag that is already 0 could not show that the store clears it.
    additional().utility.param8.set(UINT8{1}, ModeEdit, false);
    ASSERT_EQ(groupId.current(), cma::JobTools::GroupId_StoreMessage);
    EXPECT_EQ(store->execEvent(nullptr, nullptr), cma::JobResult_Done);
    EXPECT_EQ(storedBytes(cs::ContType_System, 0), sysJobFile(system()));
    EXPECT_EQ(modeEdit(), 0);
    EXPECT_EQ(bridge.common.size(), 1u);
}

TEST_F(SystemJobs, StoreWithoutAContentWorkAreaAnswers22) {
    // The same collaborators as the fixture's tools, except for a null in the place of the content
    // work area.
    cma::JobTools bare(core.get(), &sendTools, &generalState, &actionState, &groupId, &received, nullptr,
                       manager.get());
    cma::SystemStore job(&bare, cma::EvtTyp_StoreOfSystem);
    additional().utility.param8.set(UINT8{1}, ModeEdit, false);
    EXPECT_EQ(job.execEvent(nullptr, nullptr), cma::JobResult_NoContent);
    // The flag stays up and no message goes out, because both happen only once the system has
    // really been stored.
    EXPECT_EQ(modeEdit(), 1);
    EXPECT_TRUE(bridge.common.empty());
}

TEST_F(SystemJobs, StoredAndReflectedSystemComesBackUnchanged) {
    markSystem();
    std::vector<Bytes> const marked = sysJobImages(system());
    ASSERT_EQ(store->storeSystemFile(), cma::JobResult_Done);
    system().initialize(true);
    // Makes sure initialising has really wiped the marks; otherwise the comparison after the
    // reflect would pass even if nothing were loaded.
    ASSERT_NE(sysJobImages(system()), marked);
    additional().utility.param8.set(UINT8{1}, ModeEdit, false);

    SysJobInitCounter effectInit;
    // Subscribed just around the reflect, so that the initialise above is not counted, and
    // unsubscribed before the local counter goes out of scope, since the block would otherwise
    // keep a pointer to it.
    system().master.effect.param16.subscribe(&effectInit, false, ModelSrv_tollan::ModelPartIndex_All);
    EXPECT_EQ(reflect->reflectSystemContents(systemPath().c_str()), cma::JobResult_Done);
    system().master.effect.param16.unsubscribe(&effectInit);

    EXPECT_EQ(sysJobImages(system()), marked);
    // The low band kept the frequency its correction would have raised.
    EXPECT_EQ(cma_vmd_test::vmdRead(system().master.eq.param8,
                                    cma::MasterEqNode::ExceptionalParam8::Index_LowFrequency),
              4);
    // One announcement for the whole reflect: subscribers are told to take over the effect block
    // once.
    EXPECT_EQ(effectInit.count, 1);
    // Correction must be out of the way while the file is read, or the 4 would be raised, yet both
    // settings have to be on again afterwards.
    EXPECT_TRUE(system().master.eq.param8.isCorrectType());
    EXPECT_TRUE(system().master.effect.spec16.isInitAtChangeType());
    EXPECT_EQ(modeEdit(), 0);
}

TEST_F(SystemJobs, ReflectOfAnUnreadableFileInitialisesTheSystemModel) {
    // Captured before marking. A failed reflect must bring back exactly this state and not leave
    // the marks standing.
    std::vector<Bytes> const initial = sysJobImages(system());
    markSystem();
    additional().utility.param8.set(UINT8{1}, ModeEdit, false);
    std::string const missing = userRoot + "/contents/current/none.sys";
    EXPECT_EQ(reflect->reflectSystemContents(missing.c_str()), cma::JobResult_NoContent);
    EXPECT_EQ(sysJobImages(system()), initial);
    // The flag is cleared on failure too, as the model has been replaced by its initial values and
    // no edit is left in it.
    EXPECT_EQ(modeEdit(), 0);
    EXPECT_EQ(reflect->reflectSystemFile(nullptr), cma::JobResult_NoContent);
}

TEST_F(SystemJobs, ReflectOfAFileThatDoesNotFitTheModelInitialisesIt) {
    std::vector<Bytes> const initial = sysJobImages(system());
    markSystem();
    Bytes const whole = sysJobFile(system());
    std::vector<Bytes> const marked = sysJobImages(system());
    struct Row {
        char const* name;
        Bytes file;
        UINT32 result;
    };
    Bytes wrongSize = whole;
    // Flipping one bit changes the size word but not the length of the file. The data is therefore
    // long enough, and the mismatch gets its own result, distinct from the one for data that runs
    // out.
    wrongSize[3] ^= 1; // the first section's size no longer the system node's
    std::vector<Row> const rows = {
        {"the whole file", whole, cma::JobResult_Done},
        {"cut inside the last section", Bytes(whole.begin(), whole.end() - 1), cma::JobResult_NoContent},
        {"cut inside a size word", Bytes(whole.begin(), whole.begin() + 2), cma::JobResult_NoContent},
        {"empty", Bytes{}, cma::JobResult_NoContent},
        {"a size that is not the node's", wrongSize, cma::JobResult_NotAcceptable},
    };
    std::string const path = userRoot + "/contents/current/odd.sys";
    for (Row const& row : rows) {
        // Marked again for every row, because a failing row leaves the model initialised and the
        // next one could then not show that it was reset.
        markSystem();
        cs::File::remove(path.c_str()); // a registered file is not replaced
        ASSERT_TRUE(cs::File::setFile(path.c_str(), row.file.data(), static_cast<UINT32>(row.file.size())));
        EXPECT_EQ(reflect->reflectSystemContents(path.c_str()), row.result) << row.name;
        if (row.result == cma::JobResult_Done)
            EXPECT_EQ(sysJobImages(system()), marked) << row.name;
        else
            EXPECT_EQ(sysJobImages(system()), initial) << row.name;
        // Checked for the failing rows as well: both settings must come back on whichever way the
        // reflect ends.
        EXPECT_TRUE(system().master.eq.param8.isCorrectType()) << row.name;
        EXPECT_TRUE(system().master.effect.spec16.isInitAtChangeType()) << row.name;
    }
    cs::File::remove(path.c_str());
}

TEST_F(SystemJobs, RecallStopsAtTheFirstRefusedSection) {
    markSystem();
    Bytes file = sysJobFile(system());
    std::vector<Bytes> const marked = sysJobImages(system());
    // Starting from initial values makes a section that was taken over distinguishable from one
    // that was not reached.
    system().initialize(true);
    std::vector<Bytes> const initial = sysJobImages(system());
    // Cut the data inside the master section: the sections before it are taken.
    UINT32 before = 0;
    auto sections = sysJobSections(system());
    // Adds up the system section and the two audio inputs, each as 4 bytes of size word plus its
    // image, which gives the offset where the master section begins.
    for (UINT32 i = 0; i < 3; ++i)
        before += 4 + static_cast<UINT32>(vmdImage(*sections[i]).size());
    // Six more bytes leave the master its full size word and two bytes of its image, so the size
    // can be read but the content runs short.
    file.resize(before + 6);
    auto data = vmdData(file);
    EXPECT_EQ(reflect->recallSystemData(data.get()), cma::JobResult_NoContent);
    std::vector<Bytes> const now = sysJobImages(system());
    // Unlike reflectSystemContents, which initialises the whole model on failure, recallSystemData
    // keeps the sections it has already taken and leaves the refused one and those after it as
    // they were.
    for (UINT32 i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i], i < 3 ? marked[i] : initial[i]) << i;
    // The position ends at the start of the refused section, in front of its size word, not
    // somewhere inside it.
    EXPECT_EQ(data->tell(), EvtSrv_tollan::EventHeaderSize + before);
}

TEST_F(SystemJobs, ReflectAnswersItsEventWithTheBaseResult) {
    // Sending the event only yields the base result; the tests above that load a file call
    // reflectSystemContents directly.
    EXPECT_EQ(reflect->execEvent(nullptr, nullptr), cma::JobResult_Base);
    EXPECT_EQ(reflect->eventType(), cma::EvtTyp_ReflectOfSystem);
}

} // namespace
