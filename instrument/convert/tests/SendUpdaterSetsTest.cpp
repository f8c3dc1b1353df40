/*
 * Checks which model blocks a SendUpdaterSets puts an updater on, what edits of them send, and
 * that release or a failed construction leaves none behind. watchedBlocks walks a core model by
 * its own counts and pairs each block with the updater expected there; tests compare that list
 * with the model, or edit blocks and compare the messages the bridge recorded. For forced failures
 * the program-wide operator new counts down a thread-local number, which FailingAllocation arms
 * and disarms by scope. The model must outlive the sets and the lists, since the lists refer to
 * its blocks.
 */
#include "instrument/convert/SendUpdaterSets.h"
#include "ConvertTestSupport.h"
#include "instrument/controller/CoreModelServer.h"
#include "instrument/convert/ParameterUpdaterSets.h"
#include "instrument/message/SysExAddressTable.h"
#include "instrument/model/AdditionalParameterModel.h"
#include "instrument/model/ArpeggioParameterModel.h"
#include "instrument/model/MultiParameterModel.h"
#include "instrument/model/SystemParameterModel.h"
#include "instrument/model/VoiceParameterModel.h"
#include "instrument/model/WaveParameterModel.h"
#include "services/model/ModelDefs.h"
#include "services/model/ModelUpdater.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Allocation failure on demand, for the failure paths of the constructors: once
// armed, the n-th allocation of the arming thread throws std::bad_alloc, once.
// Everything else allocates as malloc does (the sanitizer still sees every block).
namespace send_updater_sets_test {
// Negative means disarmed; n >= 0 means that n more allocations succeed before one fails. Being
// thread-local, it leaves the allocations of other threads alone.
thread_local long failingAllocation = -1;
inline bool allocationShouldFail() {
    if (failingAllocation < 0) return false;
    // With 2 armed, two calls pass and lower it to 1 and then 0. The third call fails, and its
    // post-decrement leaves -1, so the countdown disarms itself and handlers running after the
    // throw can allocate again.
    if (failingAllocation-- > 0) return false;
    return true;
}
} // namespace send_updater_sets_test

// Replaces the allocator for the whole test program, not just for this namespace, so it has to
// behave as an ordinary operator new whenever nothing is armed.
void* operator new(std::size_t size) {
    // Decided before malloc, so a forced failure leaves no block to give back.
    if (send_updater_sets_test::allocationShouldFail()) throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhausted memory, while operator new must
    // return a non-null pointer even for size 0; hence the one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    // Forwards, so that an array allocation counts exactly once in the countdown.
    return ::operator new(size);
}
void* operator new(std::size_t size, std::nothrow_t const&) noexcept {
    // A forced failure arrives here as an exception too. It has to become null, because an
    // exception leaving a noexcept function ends the program.
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, std::nothrow_t const&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}
// Memory now comes from malloc, so the matching forms of delete are replaced as well and end in
// free, which accepts null.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// The language calls this form when a constructor throws inside new (std::nothrow).
void operator delete(void* p, std::nothrow_t const&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::nothrow_t const&) noexcept {
    std::free(p);
}

namespace send_updater_sets_test {

using namespace CMA_tollan;
using cma_convert_test::Bytes;
using cma_convert_test::ConvertSide;
using cma_convert_test::SentKind;

constexpr UINT32 VoiceState = StmcSrv_tollan::StateTyp_GeneralVoice;
constexpr UINT32 MultiState = StmcSrv_tollan::StateTyp_GeneralMulti;
// Device setting 6: parameter changes start F0 43 16.
constexpr UINT8 Status = 0x16;

// Fails the n-th allocation from here on, until disarmed.
struct FailingAllocation {
    explicit FailingAllocation(long n) { failingAllocation = n; }
    // Disarms even if the countdown never ran out, so that later allocations of the test, gtest's
    // included, are not hit.
    ~FailingAllocation() { failingAllocation = -1; }
    // The destructor of a copy would disarm the countdown while the original still relies on it.
    FailingAllocation(FailingAllocation const&) = delete;
    FailingAllocation& operator=(FailingAllocation const&) = delete;
};

// ---------------------------------------------------------------------------
// One block the sets watch, with the updater that must sit on it.
struct Watched {
    std::string name;
    ModelSrv_tollan::ModelPart* block;
    std::function<void const*()> first; // the block's first updater; null for the leaves
    // Void pointers compare by address alone, so watched() converts the updater to its
    // ModelUpdater base first; a derived object and its base may have different addresses. Null
    // for leaves and when no sets are given.
    void const* expected;
};

// The updater comes from the set's member, or is unknown when no set is given.
template <class T, class Set, class U>
Watched watched(std::string name, ModelParams<T>& block, Set* set, std::unique_ptr<U> Set::*member) {
    // The member pointer names a unique_ptr inside the set. Ownership stays there; only the raw
    // address is taken, for comparison.
    U* updater = set ? (set->*member).get() : nullptr;
    // The block is captured by reference and asked at call time, so a list shows the updater
    // present when it is checked, not when the list was made.
    return {std::move(name), &block, [&block] { return static_cast<void const*>(block.firstUpdater()); },
            static_cast<void const*>(static_cast<ModelSrv_tollan::ModelUpdater<T>*>(updater))};
}
Watched watchedLeaf(std::string name, ModelSrv_tollan::ModelPart& leaf) {
    return {std::move(name), &leaf, {}, nullptr};
}

std::string at(char const* what, UINT32 n) {
    return std::string(what) + "[" + std::to_string(n) + "]";
}

// Every block of the core model that gets an updater of the sets, and which one,
// from the model's own counts.
std::vector<Watched> watchedBlocks(CoreModel& core, SendUpdaterSets* built) {
    // Without sets only the blocks are listed.
    MultiParameterUpdater* ms = built ? built->multi() : nullptr;
    VoiceParameterUpdater* vs = built ? built->voice() : nullptr;
    SendUpdaterSets::WaveformSet* wf = built ? built->waveform() : nullptr;
    SendUpdaterSets::ArpeggioSet* ar = built ? built->arpeggio() : nullptr;
    SystemParameterUpdater* ss = built ? built->system() : nullptr;
    AdditionalParameterUpdater* as = built ? built->additional() : nullptr;
    std::vector<Watched> w;
    MultiParameterModel& m = *core.multi();
    w.push_back(watchedLeaf("multi name", m.common.name));
    w.push_back(watched("multi common", m.common.param8, ms, &MultiParameterUpdater::commonParam8));
    w.push_back(watched("reverb 16", m.reverb.param16, ms, &MultiParameterUpdater::reverbParam16));
    w.push_back(watched("reverb 8", m.reverb.param8, ms, &MultiParameterUpdater::reverbParam8));
    w.push_back(watched("chorus 16", m.chorus.param16, ms, &MultiParameterUpdater::chorusParam16));
    w.push_back(watched("chorus 8", m.chorus.param8, ms, &MultiParameterUpdater::chorusParam8));
    // The two insertion blocks are of the same type yet have an updater each, so this pairing
    // catches a swap of A and B.
    w.push_back(
        watched("insertion 1", m.insertion.blocks[0].param16, ms, &MultiParameterUpdater::insertionAParam16));
    w.push_back(
        watched("insertion 2", m.insertion.blocks[1].param16, ms, &MultiParameterUpdater::insertionBParam16));
    w.push_back(watched("master eq", m.masterEq.param8, ms, &MultiParameterUpdater::masterEqParam8));
    w.push_back(
        watched("master effect 8", m.masterEffect.param8, ms, &MultiParameterUpdater::masterEffectParam8));
    w.push_back(
        watched("master effect 16", m.masterEffect.param16, ms, &MultiParameterUpdater::masterEffectParam16));
    // One updater of each kind serves all the parts, so the same three members are expected for
    // each p.
    for (UINT32 p = 0; p < m.parts.getElementCount(); ++p) {
        w.push_back(watched(at("part voice", p), m.parts[p].voice, ms, &MultiParameterUpdater::partVoice));
        w.push_back(
            watched(at("part eq", p), m.parts[p].eq.param8, ms, &MultiParameterUpdater::partEqParam8));
        w.push_back(watched(at("part", p), m.parts[p].param8, ms, &MultiParameterUpdater::partParam8));
    }
    // A model with a single audio-input part has no index 1, and the list is then one entry
    // shorter. Part 0 belongs to the blocks that must stay unwatched.
    if (m.audioInputParts.getElementCount() > 1)
        w.push_back(watched("multi audio input 1", m.audioInputParts[1].param8, ms,
                            &MultiParameterUpdater::audioInputPartParam8));

    // One voice set covers the voices of all parts. Each part adds 9 + 2 x elements entries, for
    // example 13 with two elements.
    for (UINT32 p = 0; p < core.voice()->getPartSum(); ++p) {
        VoiceParameterModel& v = *core.voice(p);
        w.push_back(watchedLeaf(at("voice name", p), v.common.name));
        w.push_back(watchedLeaf(at("voice type", p), v.common.type));
        w.push_back(
            watched(at("voice common", p), v.common.param8, vs, &VoiceParameterUpdater::commonParam8));
        w.push_back(
            watched(at("voice connect", p), v.insertion.param8, vs, &VoiceParameterUpdater::insertionParam8));
        w.push_back(watched(at("voice insertion L", p), v.insertion.param16, vs,
                            &VoiceParameterUpdater::insertionLParam16));
        w.push_back(watched(at("voice insertion 1", p), v.insertion.blocks[0].param16, vs,
                            &VoiceParameterUpdater::insertionAParam16));
        w.push_back(watched(at("voice insertion 2", p), v.insertion.blocks[1].param16, vs,
                            &VoiceParameterUpdater::insertionBParam16));
        w.push_back(watched(at("voice audition 8", p), v.audition.param8, vs,
                            &VoiceParameterUpdater::auditionParam8));
        w.push_back(watched(at("voice audition 16", p), v.audition.param16, vs,
                            &VoiceParameterUpdater::auditionParam16));
        for (UINT32 e = 0; e < core.voice()->getElementSum(); ++e) {
            // Folds part and element into one number for the failure trace: part 3, element 2
            // reads as element 8[302].
            w.push_back(watched(at("element 8", p * 100 + e), v.elements[e].param8, vs,
                                &VoiceParameterUpdater::elementParam8));
            w.push_back(watched(at("element 16", p * 100 + e), v.elements[e].param16, vs,
                                &VoiceParameterUpdater::elementParam16));
        }
    }

    // Only keybank 0 of the element at (0, 0) is listed, so the waveform gives four entries
    // whatever its size.
    auto* element = core.waveform()->element(0, 0);
    w.push_back(
        watched("wave common", element->common.param16, wf, &SendUpdaterSets::WaveformSet::commonParam16));
    w.push_back(
        watched("keybank 8", element->keybanks[0].param8, wf, &SendUpdaterSets::WaveformSet::keybankParam8));
    w.push_back(watched("keybank 16", element->keybanks[0].param16, wf,
                        &SendUpdaterSets::WaveformSet::keybankParam16));
    w.push_back(watched("keybank 32", element->keybanks[0].param32, wf,
                        &SendUpdaterSets::WaveformSet::keybankParam32));

    ArpeggioParameterModel& arp = *core.arpeggio();
    w.push_back(watched("arp common 8", arp.common.param8, ar, &SendUpdaterSets::ArpeggioSet::commonParam8));
    w.push_back(
        watched("arp common 16", arp.common.param16, ar, &SendUpdaterSets::ArpeggioSet::commonParam16));
    // PartSum is a constant of the model class, so this share does not vary with the counts of the
    // core model: 2 + 2 x 16 = 34 entries.
    for (UINT32 p = 0; p < ArpeggioParameterModel::PartSum; ++p) {
        w.push_back(
            watched(at("arp part 8", p), arp.parts[p].param8, ar, &SendUpdaterSets::ArpeggioSet::partParam8));
        w.push_back(watched(at("arp part 16", p), arp.parts[p].param16, ar,
                            &SendUpdaterSets::ArpeggioSet::partParam16));
    }

    SystemParameterModel& s = *core.system();
    w.push_back(watched("system 8", s.system.param8, ss, &SystemParameterUpdater::systemParam8));
    w.push_back(watched("system 16", s.system.param16, ss, &SystemParameterUpdater::systemParam16));
    // Same rule as in the multi: part 0 is left out, and part 1 is listed only where it exists.
    if (s.audioInputParts.getElementCount() > 1)
        w.push_back(watched("system audio input 1", s.audioInputParts[1].param8, ss,
                            &SystemParameterUpdater::audioInputPartParam8));
    w.push_back(watched("system master eq", s.master.eq.param8, ss, &SystemParameterUpdater::masterEqParam8));
    w.push_back(watched("system master effect 16", s.master.effect.param16, ss,
                        &SystemParameterUpdater::masterEffectParam16));
    w.push_back(watched("system master effect 8", s.master.effect.param8, ss,
                        &SystemParameterUpdater::masterEffectParam8));
    for (UINT32 t = 0; t < s.getMicroTuningSum(); ++t) {
        w.push_back(watchedLeaf(at("micro tuning name", t), s.microTunings[t].name));
        w.push_back(watched(at("micro tuning", t), s.microTunings[t].param8, ss,
                            &SystemParameterUpdater::microTuningParam8));
    }
    for (UINT32 q = 0; q < s.getQuickSetupSum(); ++q) {
        w.push_back(watchedLeaf(at("quick setup name", q), s.quickSetups[q].name));
        w.push_back(watched(at("quick setup", q), s.quickSetups[q].param8, ss,
                            &SystemParameterUpdater::quickSetupParam8));
    }
    w.push_back(watched("sequencer", s.sequencer.param8, ss, &SystemParameterUpdater::seqSetupParam8));

    AdditionalParameterModel& a = *core.additional();
    w.push_back(watched("add voice", a.voice.param8, as, &AdditionalParameterUpdater::voiceParam8));
    // This loop and the two like it below add 3 x 16 = 48 entries to the nine single blocks, 57
    // for the additional model.
    for (UINT32 p = 0; p < AdditionalParameterModel::PartSum; ++p)
        w.push_back(watched(at("add voice part", p), a.voice.parts[p].param8, as,
                            &AdditionalParameterUpdater::voicePartParam8));
    w.push_back(watched("add multi", a.multi.param8, as, &AdditionalParameterUpdater::multiParam8));
    for (UINT32 p = 0; p < AdditionalParameterModel::PartSum; ++p)
        w.push_back(watched(at("add multi part", p), a.multi.parts[p].param8, as,
                            &AdditionalParameterUpdater::multiPartParam8));
    w.push_back(watched("add audition", a.audition.param8, as, &AdditionalParameterUpdater::auditionParam8));
    w.push_back(watched("add system", a.system.param8, as, &AdditionalParameterUpdater::systemParam8));
    w.push_back(watched("add utility", a.utility.param8, as, &AdditionalParameterUpdater::utilityParam8));
    w.push_back(watched("add efSwitch", a.efSwitch.param8, as, &AdditionalParameterUpdater::efBypassParam8));
    for (UINT32 p = 0; p < AdditionalParameterModel::PartSum; ++p)
        w.push_back(watched(at("add asgnSw", p), a.asgnSw.parts[p].param8, as,
                            &AdditionalParameterUpdater::asgnSwParam8));
    w.push_back(watched("add tempo 8", a.tempo.param8, as, &AdditionalParameterUpdater::tempoParam8));
    w.push_back(watched("add tempo 16", a.tempo.param16, as, &AdditionalParameterUpdater::tempoParam16));
    w.push_back(watched("add favorite", a.favorite.param8, as, &AdditionalParameterUpdater::favoriteParam8));
    return w;
}

// Blocks the sets must leave alone.
std::vector<Watched> unwatchedBlocks(CoreModel& core) {
    AdditionalParameterModel& a = *core.additional();
    // Leaf entries suffice here, because only the number of updaters is checked and not their
    // identity. Index 0 needs at least one audio-input part in both models.
    return {watchedLeaf("multi audio input 0", core.multi()->audioInputParts[0].param8),
            watchedLeaf("system audio input 0", core.system()->audioInputParts[0].param8),
            watchedLeaf("add demo", a.demo.param8),
            watchedLeaf("add qrt", a.qrt.param8),
            watchedLeaf("add dialogResult", a.dialogResult.param8),
            watchedLeaf("arp edit flag", core.arpeggio()->editFlag)};
}

bool servedLocally(ModelSrv_tollan::ModelPart* block) {
    // A subscription shows in two ways, in the block's updater count and in this server
    // subscriber. The checks look at both, since one could be undone without the other.
    return block->hasSubscriber(ModelSrv_tollan::SubscriberId_Server);
}

// Nothing of the sets is left on any block they watch.
void expectNothingAttached(std::vector<Watched> const& blocks) {
    // Reports each offending block and goes on, unlike nothingAttached, which stops at the first.
    for (Watched const& w : blocks) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.block->getUpdaterSum(), 0u);
        EXPECT_FALSE(servedLocally(w.block));
    }
}

// Puts the data behind the address unchanged: change(0x0D, 0x00, 0x00, {3}) is F0 43 16 7F 03 0D
// 00 00 03 F7.
Bytes change(UINT8 high, UINT8 mid, UINT8 low, Bytes data) {
    Bytes m{0xF0, 0x43, Status, 0x7F, 0x03, high, mid, low};
    m.insert(m.end(), data.begin(), data.end());
    m.push_back(0xF7);
    return m;
}
template <std::size_t N>
Bytes changeAt(SysExAddressTable<N> const& table, UINT32 index, UINT8 mid, Bytes data) {
    SysExAddress a;
    EXPECT_TRUE(sysExAddressOf(table, index, mid, a)) << "no address at " << index;
    return change(a.high, a.mid, a.low, std::move(data));
}

struct Rig {
    // The setting 6 is the low nibble of Status; whoever changes one must change the other, or no
    // expected message matches.
    explicit Rig(UINT32 state) : side(state) { side.setDeviceSetting(6); }
    std::vector<Bytes> messages() const { return side.bridge.messages(); }
    ConvertSide side;
};

// ===========================================================================

TEST(SendUpdaterSets, EveryBlockGetsTheUpdaterOfItsKindOnce) {
    Rig rig(MultiState);
    SendUpdaterSets sets(&rig.side.assistant, &rig.side.tools, &rig.side.sysEx);
    auto const blocks = watchedBlocks(rig.side.core, &sets);

    // multi 11 + 3 a part + 1; voice 9 + 2 an element a part; wave 4; arpeggio
    // 2 + 2 a part; system 6 + 2 a tuning + 2 a quick setup + 1; additional 9 + 3 a part.
    EXPECT_EQ(blocks.size(), 586u);
    // With exactly one updater on each listed block, an equal total also shows that no
    // subscription went to a block outside the list.
    EXPECT_EQ(sets.subscriptionSum(), blocks.size());
    for (Watched const& w : blocks) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.block->getUpdaterSum(), 1u);
        EXPECT_TRUE(servedLocally(w.block));
        // Leaves carry no first function, so for them only the count and the server subscription
        // are checked.
        if (w.first) {
            EXPECT_EQ(w.first(), w.expected);
        }
    }
    for (Watched const& w : unwatchedBlocks(rig.side.core)) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.block->getUpdaterSum(), 0u);
    }
    EXPECT_EQ(sets.multiPartVoiceUpdater(), sets.multi()->partVoice.get());
}

// A core model of other counts: every loop follows the model, and with a single
// audio-input part the multi has none to watch.
TEST(SendUpdaterSets, LoopsFollowTheCountsOfTheModels) {
    auto manager = cma_message_test::makePortManager();
    // Four multi parts give 3 x 4 = 12 part blocks, and three voices of two elements 3 x 13 = 39.
    // The lone multi audio-input part has index 0, so the multi lacks the one extra entry it has
    // in the test above.
    CoreModelServer core(manager.get(), CoreModelSpec{{4, 1, 2}, {3, 2, 2}, {1, 1, 1}, {0, 3, 2, 1}, 1});
    GroupIdManagementTool group;
    ActionStateManagementTool action;
    GeneralStateManagementTool state(nullptr, nullptr, MultiState);
    cma_convert_test::RecordingBridge bridge;
    UpdaterAssistant assistant(group, action, nullptr, &state, &core, &bridge);
    SysExMessageBuffer sysEx(sysExHeaderFormatBulkDump, 128);

    // Null tools are enough here because the test only builds and releases; no parameter is set,
    // so nothing is sent.
    SendUpdaterSets sets(&assistant, nullptr, &sysEx);
    auto const blocks = watchedBlocks(core, &sets);
    // multi 11 + 12; voice 3 x 13; wave 4; arpeggio 34; system 6 + 4 + 2 + 1; additional 57.
    EXPECT_EQ(blocks.size(), 170u);
    EXPECT_EQ(sets.subscriptionSum(), blocks.size());
    for (Watched const& w : blocks) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.block->getUpdaterSum(), 1u);
        if (w.first) {
            EXPECT_EQ(w.first(), w.expected);
        }
    }
    EXPECT_EQ(core.multi()->audioInputParts[0].param8.getUpdaterSum(), 0u);
    // Released while the core model is alive, so that its blocks can be inspected afterwards.
    sets.release();
    expectNothingAttached(blocks);
}

TEST(SendUpdaterSets, OnlyTheSecondAudioInputPartReachesAnUpdater) {
    struct Case {
        UINT32 state;
        char const* model;
        // Returns a reference, so that set acts on the model's own block and reaches the updaters
        // attached to it.
        std::function<ModelParams<UINT8>&(CoreModel&, UINT32)> part;
    };
    Case const cases[] = {
        {MultiState, "multi",
         [](CoreModel& c, UINT32 n) -> ModelParams<UINT8>& { return c.multi()->audioInputParts[n].param8; }},
        {VoiceState, "system",
         [](CoreModel& c, UINT32 n) -> ModelParams<UINT8>& { return c.system()->audioInputParts[n].param8; }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.model);
        Rig rig(c.state);
        SendUpdaterSets sets(&rig.side.assistant, &rig.side.tools, &rig.side.sysEx);
        GroupIdScope edit(rig.side.group, GroupId_Edit);

        // The same edit as on part 1 below. The empty log shows that part 0 has no sender, and
        // also that building the sets sent nothing.
        c.part(rig.side.core, 0).set(1, 1, true);
        EXPECT_TRUE(rig.side.bridge.log.empty());

        c.part(rig.side.core, 1).set(1, 1, true);
        UINT8 const mid = 0x41; // 0x40 + audio-input part 1
        // The state decides which model's audio parts are edited and so which table applies: the
        // multi's in multi state, the system's in voice state.
        auto const& table =
            c.state == MultiState ? sysExMultiAudioPartParam8Table : sysExVoiceAudioPartParam8Table;
        EXPECT_EQ(rig.messages(), (std::vector<Bytes>{changeAt(table, 1, mid, {1})}));
    }
}

TEST(SendUpdaterSets, EveryMultiPartsVoiceEqAndPartBlockReachTheSetsUpdater) {
    struct Kind {
        char const* name;
        std::function<ModelParams<UINT8>&(MultiParameterModel::PartNode&)> block;
        UINT32 index;
        UINT8 value;
        std::function<Bytes(UINT8 part, UINT8 value)> expected;
    };
    Kind const kinds[] = {
        {"voice", [](MultiParameterModel::PartNode& p) -> ModelParams<UINT8>& { return p.voice; }, 2, 5,
         [](UINT8 part, UINT8 v) { return changeAt(sysExMultiPartVoiceTable, 2, part, {v}); }},
        {"eq", [](MultiParameterModel::PartNode& p) -> ModelParams<UINT8>& { return p.eq.param8; }, 1, 40,
         [](UINT8 part, UINT8 v) { return changeAt(sysExMultiPartEqParam8Table, 1, part, {v}); }},
        {"part", [](MultiParameterModel::PartNode& p) -> ModelParams<UINT8>& { return p.param8; }, 2, 1,
         [](UINT8 part, UINT8 v) { return changeAt(sysExMultiPartParam8Table, 2, part, {v}); }},
    };
    Rig rig(MultiState);
    SendUpdaterSets sets(&rig.side.assistant, &rig.side.tools, &rig.side.sysEx);
    GroupIdScope edit(rig.side.group, GroupId_Edit);
    MultiParameterModel& m = *rig.side.core.multi();
    for (Kind const& k : kinds) {
        // One updater serves every part, so walking through them shows that it takes the part from
        // the block that changed: the mid byte has to follow p.
        for (UINT32 p = 0; p < m.parts.getElementCount(); ++p) {
            SCOPED_TRACE(std::string(k.name) + " of part " + std::to_string(p));
            rig.side.bridge.log.clear();
            ModelParams<UINT8>& block = k.block(m.parts[p]);
            block.set(k.value, k.index, true);
            // Reads back what the block now holds, so the expected data follows the stored value
            // and not the one requested.
            UINT8 stored = 0;
            block.get(stored, k.index);
            EXPECT_EQ(rig.messages(), (std::vector<Bytes>{k.expected(static_cast<UINT8>(p), stored)}));
        }
    }
}

TEST(SendUpdaterSets, ReleaseLeavesNoUpdaterAndNoSubscriptionBehind) {
    Rig rig(MultiState);
    CoreModel& core = rig.side.core;
    // Another rule keeps watching one block: that block keeps receiving.
    class Count : public ModelSrv_tollan::ModelUpdater<UINT8> {
    public:
        // This override would hide other update overloads of the base class; the using declaration
        // keeps them visible.
        void update(ModelSrv_tollan::ModelPart*, UINT8 const&, UINT32) override { ++calls; }
        using ModelSrv_tollan::ModelUpdater<UINT8>::update;
        int calls = 0;
    } other;
    ModelParams<UINT8>& shared = core.multi()->parts[5].param8;
    // Subscribed before the sets exist, so the sets join a block that already has an updater and
    // bring its count to two.
    ModelSrv_tollan::ModelSubscription<ModelParams<UINT8>> keep(shared, &other);

    // Held by pointer so that the destructor can be run at a chosen point while the model lives
    // on.
    auto sets = std::make_unique<SendUpdaterSets>(&rig.side.assistant, &rig.side.tools, &rig.side.sysEx);
    auto blocks = watchedBlocks(core, sets.get());
    // This block keeps its other updater after the release and would fail the check for nothing
    // attached; it gets checks of its own instead.
    std::erase_if(blocks, [&](Watched const& w) { return w.block == &shared; });
    EXPECT_EQ(shared.getUpdaterSum(), 2u);
    sets->release();

    EXPECT_EQ(sets->subscriptionSum(), 0u);
    EXPECT_EQ(sets->multi(), nullptr);
    EXPECT_EQ(sets->voice(), nullptr);
    EXPECT_EQ(sets->waveform(), nullptr);
    EXPECT_EQ(sets->arpeggio(), nullptr);
    EXPECT_EQ(sets->system(), nullptr);
    EXPECT_EQ(sets->additional(), nullptr);
    EXPECT_EQ(sets->multiPartVoiceUpdater(), nullptr);
    expectNothingAttached(blocks);
    EXPECT_EQ(shared.getUpdaterSum(), 1u);
    // The updaters of a block share the server subscription, so the release must not drop it while
    // one of them remains.
    EXPECT_TRUE(servedLocally(&shared));

    // Changes of every model now send nothing; the other rule still hears its block.
    GroupIdScope edit(rig.side.group, GroupId_Edit);
    core.voice(3)->common.param8.set(100, 23, true);
    core.voice(3)->elements[1].param8.set(5, 40, true);
    core.multi()->common.param8.set(1, 2, true);
    core.multi()->parts[4].eq.param8.set(40, 1, true);
    core.multi()->audioInputParts[1].param8.set(1, 1, true);
    core.system()->system.param8.set(3, 0, true);
    core.system()->microTunings[2].param8.set(140, 0, true);
    core.arpeggio()->parts[2].param8.set(1, 3, true);
    core.additional()->multi.parts[2].param8.set(1, 0, true);
    core.additional()->asgnSw.parts[2].param8.set(1, 0, true);
    shared.set(1, 2, true);
    EXPECT_TRUE(rig.side.bridge.log.empty());
    // Exactly one call: the edits before it touched other blocks, and the last one reached the
    // surviving updater once.
    EXPECT_EQ(other.calls, 1);

    // A second release does nothing; neither does the destructor.
    sets->release();
    sets.reset();
    // The list still holds addresses of deleted updaters, but this check neither follows nor
    // compares them.
    expectNothingAttached(blocks);
}

// The one voice set serves part 3 with part 3's voice type.
TEST(SendUpdaterSets, VoiceCommonChangeOfPart3UsesThatPartsVoiceType) {
    Rig rig(MultiState);
    // Set before the sets exist, so the initialization itself passes through none of their
    // updaters.
    rig.side.core.voice(3)->initialize(VoiceParameterModel::VoiceType_Drum);
    SendUpdaterSets sets(&rig.side.assistant, &rig.side.tools, &rig.side.sysEx);
    GroupIdScope edit(rig.side.group, GroupId_Edit);
    rig.side.bridge.log.clear();

    rig.side.core.voice(3)->common.param8.set(100, 23, true);
    EXPECT_EQ(sets.voice()->commonSpec.voiceType, VoiceParameterModel::VoiceType_Drum);
    // The control naming part 3 has to come first, because the change itself does not tell the
    // part: its mid byte is 0x00. Its address comes from the drum table, although index and kind
    // of block are the same as for a normal voice.
    EXPECT_EQ(rig.messages(),
              (std::vector<Bytes>{change(0x0D, 0x00, 0x00, {3}),
                                  changeAt(sysExDrumVoiceCommonParam8Table, 23, 0x00, {100})}));
}

// ===========================================================================
// Failure part-way: whichever allocation fails, what was built is given back
// (the sanitizer reports a leak or a second delete) and no block keeps an
// updater of the sets.

// Allocation n of a build on this side, failing; true when it failed.
bool buildFailing(ConvertSide& side, long n, std::unique_ptr<SendUpdaterSets>& sets) {
    // Disarmed on return, so callers run their checks with normal allocation. With n = 0 the
    // SendUpdaterSets object itself cannot be allocated, and its constructor never starts.
    FailingAllocation failing(n);
    try {
        sets = std::make_unique<SendUpdaterSets>(&side.assistant, &side.tools, &side.sysEx);
    } catch (std::bad_alloc const&) {
        // The assignment did not take place, so sets is still as the caller passed it. An
        // exception of another type would pass through and fail the test.
        return true;
    }
    return false;
}

// The number only labels the failure message; -1 marks a check with no forced failure before it.
bool nothingAttached(std::vector<Watched> const& blocks, long n) {
    for (Watched const& w : blocks) {
        if (w.block->getUpdaterSum() != 0 || servedLocally(w.block)) {
            ADD_FAILURE() << "allocation " << n << " failed: " << w.name << " keeps an updater";
            return false;
        }
    }
    return true;
}

// Every allocation point of a second build on the same side (the blocks keep
// the lists a first build grew): the updaters and the record of subscriptions.
TEST(SendUpdaterSets, AllocationFailureAnywhereUndoesEverySubscription) {
    Rig rig(MultiState);
    // Listed without sets, because most builds below never finish; the checks on this list look
    // only at what is attached, not at which updater it is.
    std::vector<Watched> const blocks = watchedBlocks(rig.side.core, nullptr);
    { SendUpdaterSets first(&rig.side.assistant, &rig.side.tools, &rig.side.sysEx); }
    ASSERT_TRUE(nothingAttached(blocks, -1));

    long failures = 0;
    // No upper bound is needed: once n reaches the number of allocations in a build, the countdown
    // no longer runs out and the build succeeds. With three allocations, n = 0, 1 and 2 fail and n
    // = 3 ends the loop.
    for (long n = 0;; ++n) {
        std::unique_ptr<SendUpdaterSets> sets;
        if (!buildFailing(rig.side, n, sets)) {
            // A build that gets through must be complete, with a subscription for each listed
            // block.
            EXPECT_EQ(sets->subscriptionSum(), blocks.size());
            break;
        }
        ++failures;
        // The failure is already recorded; going on would only repeat it for later values of n.
        if (!nothingAttached(blocks, n)) return;
    }
    // At least one allocation an updater.
    EXPECT_GT(failures, 60);
}

// On fresh models every subscription allocates too: failure points spread over
// the whole build, each on a side of its own.
TEST(SendUpdaterSets, AllocationFailureInsideASubscriptionUndoesTheOthers) {
    long total = 0;
    {
        Rig rig(MultiState);
        // Armed this high, nothing fails and the countdown serves as a counter: each allocation
        // lowers it by one.
        long const plenty = 1L << 40;
        FailingAllocation counting(plenty);
        SendUpdaterSets sets(&rig.side.assistant, &rig.side.tools, &rig.side.sysEx);
        // Read while the guard is alive, since its destructor resets the number to -1. The sets
        // are a local object here, so the allocation of the object itself in buildFailing comes on
        // top, and each n below total still falls inside the build.
        total = plenty - failingAllocation;
    }
    // Beyond the updaters, every watched block grows two lists.
    ASSERT_GT(total, 2 * 586);
    constexpr long Samples = 48;
    for (long k = 0; k <= Samples; ++k) {
        // Multiplying before dividing keeps the spread even. With a total of 4800 the points are
        // 0, 100, 200 and so on up to 4700, and the extra last round takes 4799.
        long const n = k == Samples ? total - 1 : k * total / Samples;
        // A used model keeps the lists it has grown and would allocate less, so each sample needs
        // a new one to reach its failure point.
        Rig rig(MultiState);
        std::vector<Watched> const blocks = watchedBlocks(rig.side.core, nullptr);
        std::unique_ptr<SendUpdaterSets> sets;
        // A build that succeeded would exercise no failure path, so it ends the test instead of
        // counting as a pass.
        ASSERT_TRUE(buildFailing(rig.side, n, sets)) << "allocation " << n << " of " << total;
        if (!nothingAttached(blocks, n)) return;
    }
}

TEST(ParameterUpdaterSets, AllocationFailureAnywhereGivesBackWhatWasBuilt) {
    ConvertSide side(MultiState);
    TGInterfaceBuffer second{12};
    struct Build {
        char const* name;
        // Builds one set and destroys it again within the call. The lambdas are wrapped before
        // anything is armed, so the countdown sees only what the build allocates.
        std::function<void()> build;
    };
    Build const builds[] = {
        {"voice", [&] { VoiceParameterUpdater set(&side.assistant, &side.tg, &side.sysEx); }},
        {"multi", [&] { MultiParameterUpdater set(&side.assistant, &side.tg, &second, &side.sysEx); }},
        {"system", [&] { SystemParameterUpdater set(&side.assistant, &side.tg, &side.sysEx, &side.tools); }},
        {"additional",
         [&] { AdditionalParameterUpdater set(&side.assistant, &side.tg, &side.sysEx, &side.tools); }},
    };
    for (Build const& b : builds) {
        SCOPED_TRACE(b.name);
        long failures = 0;
        // The same search as for the combined sets: n rises until a build gets through, and
        // failures then equals the number of allocations that build makes.
        for (long n = 0;; ++n) {
            bool failed = false;
            {
                FailingAllocation failing(n);
                try {
                    b.build();
                } catch (std::bad_alloc const&) {
                    failed = true;
                }
            }
            if (!failed) break;
            ++failures;
        }
        // At least one allocation per updater of the set.
        EXPECT_GE(failures, 11);
    }
}

} // namespace send_updater_sets_test
