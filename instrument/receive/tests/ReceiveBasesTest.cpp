/*
 * Checks the receive-side node tree that routes an address and its data to a handler: byte
 * conversions, end checks, child ownership, dispatch by address byte, state refusals, and answers
 * to requests. Most tests build a SysExReceiveSide, whose mode and part-set control decide what
 * the nodes accept, then pass a byte vector to a node through change or ask. change hands over the
 * bytes after the three address bytes, closing F7 included, while ask hands over the whole message
 * with its full length. CountingChild stands at the leaves, so a test can tell a refused message
 * from one that reached a handler.
 */
#include "ReceiveBasesTestSupport.h"
#include "instrument/model/VoiceParameterModel.h"

#include <gtest/gtest.h>

#include <memory>

namespace receive_bases_test {

using namespace CMA_tollan;
using cma_receive_test::Bytes;
using cma_receive_test::Demo;
using cma_receive_test::Multi;
using cma_receive_test::SysExReceiveSide;
using cma_receive_test::Voice;
using cma_receive_test::ask;
using cma_receive_test::change;
using cma_receive_test::message;
using cma_receive_test::rawMessage;
using cma_receive_test::requestMessage;

// ---- conversions ----

TEST(ReceiveBasesConvert, SixteenFromTwoSevenBitGroups) {
    struct Case {
        UINT8 d0, d1;
        UINT16 expected;
    };
    // The first byte is the high group: 0x7F, 0x7F gives 127 * 128 + 127 = 16383, and 0x01, 0x00
    // gives 128. The pair 0x00, 0x7F gives 127 and so pins the byte order.
    for (Case c : {Case{0x7F, 0x7F, 16383}, Case{0x01, 0x00, 128}, Case{0x00, 0x7F, 127}, Case{0x00, 0x00, 0}}) {
        UINT8 const data[] = {c.d0, c.d1};
        EXPECT_EQ(SysExLowBase::convert16From2byte(data), c.expected) << int(c.d0) << " " << int(c.d1);
    }
}

TEST(ReceiveBasesConvert, EightFromTwoGroupsClampsAt255) {
    struct Case {
        UINT8 d0, d1;
        UINT8 expected;
    };
    // 0x01, 0x7F is 128 + 127 = 255, the largest value that fits without clamping. 0x02, 0x00 is
    // 256 and must come back as 255; plain truncation to eight bits would give 0.
    for (Case c : {Case{0x01, 0x7F, 255}, Case{0x01, 0x00, 128}, Case{0x02, 0x00, 255}, Case{0x00, 0x05, 5},
                   Case{0x7F, 0x7F, 255}}) {
        UINT8 const data[] = {c.d0, c.d1};
        EXPECT_EQ(SysExLowBase::convert8From2byte(data), c.expected) << int(c.d0) << " " << int(c.d1);
    }
}

TEST(ReceiveBasesConvert, SwitchIsABitInCommon) {
    // 0x05 and 0x04 share bit 2, so the switch is on, while 0x05 and 0x02 share none. The result
    // depends on the mask, not on the value being non-zero.
    EXPECT_TRUE(SysExLowBase::convertSwitch(0x05, 0x04));
    EXPECT_FALSE(SysExLowBase::convertSwitch(0x05, 0x02));
    EXPECT_FALSE(SysExLowBase::convertSwitch(0x00, 0xFF));
    EXPECT_TRUE(SysExLowBase::convertSwitch(0x40, 0x40));
}

// ---- end check ----

TEST(ReceiveBasesEnd, DataMustEndWithF7RightAfterTheHandlersBytes) {
    struct Case {
        UINT8 size;
        Bytes data;
        bool ok;
    };
    // size counts the handler's data bytes without F7, so a good message holds exactly size + 1
    // bytes with F7 at data[size]. For size 2, {0x01, 0xF7} fails because F7 sits at index 1
    // instead of 2.
    Case const cases[] = {
        {1, {0x05, 0xF7}, true},
        {1, {0x05, 0x06, 0xF7}, false}, // one data byte too many
        {2, {0x01, 0x02, 0xF7}, true},
        {2, {0x01, 0xF7}, false},       // one short: F7 where data was expected
        {2, {0x01, 0x02}, false},       // cut before F7: nothing read past the end
        {1, {}, false},
        {4, {0x01, 0x02, 0x03, 0x04, 0xF7}, true},
    };
    for (Case const& c : cases) {
        SysExLowBase low(0, c.size);
        EXPECT_EQ(low.checkEndStatus(c.data.data(), static_cast<UINT32>(c.data.size())), c.ok)
            << "size " << int(c.size) << " bytes " << c.data.size();
    }
}

TEST(ReceiveBasesEnd, OperationsAcceptAnyLength) {
    // A plain MIDIBase has no declared size, so its end check passes even for zero bytes.
    // CountingChild inherits this, which is why it can stand in for an operation handler.
    MIDIBase op;
    UINT8 const data[] = {0x01, 0x02, 0x03};
    EXPECT_TRUE(op.checkEndStatus(data, 3));
    EXPECT_TRUE(op.checkEndStatus(data, 0));
}

TEST(ReceiveBasesDefaults, BaseClassesHandleNothing) {
    SysExReceiveSide side;
    Bytes m = message(0x00, 0x00, 0x00, {0x01});
    MIDIBase base;
    SysExLowBase low(3, 1);
    EXPECT_EQ(change(base, side.receive, m), ReceiveResult_NotHandled);
    EXPECT_EQ(ask(base, side.receive, requestMessage(0, 0, 0)), ReceiveResult_NotHandled);
    EXPECT_EQ(change(low, side.receive, m), ReceiveResult_NotHandled);
    EXPECT_EQ(ask(low, side.receive, requestMessage(0, 0, 0)), ReceiveResult_NotHandled);
    // Only node classes that hold children accept one; the base refuses the add, and the lookups
    // below still find nothing under key 1.
    EXPECT_FALSE(base.add(1, std::make_unique<MIDIBase>()));
    EXPECT_FALSE(base.isNext(1));
    EXPECT_EQ(base.nextSize(), 0u);
    EXPECT_EQ(base.next(1), nullptr);
    EXPECT_EQ(low.getIndex(), 3u);
    EXPECT_EQ(low.getSize(), 1);
}

// ---- current part ----

TEST(ReceiveBasesPart, PartSetControlIsZeroInVoiceState) {
    SysExReceiveSide side(Multi);
    side.setPartSetControl(5);
    EXPECT_EQ(SysExLowBase::getPartSetControl(&side.receive), 5u);
    EXPECT_EQ(SysExMidBase::getPartSetControl(&side.receive), 5u);
    // Voice state hides the stored part instead of clearing it: the same 5 is readable again once
    // the mode leaves Voice, without being set a second time.
    side.setMode(Voice);
    EXPECT_EQ(SysExLowBase::getPartSetControl(&side.receive), 0u);
    side.setMode(Demo);
    EXPECT_EQ(SysExLowBase::getPartSetControl(&side.receive), 5u);
}

TEST(ReceiveBasesPart, PartSetControlBeyondThePartsIsNotTaken) {
    SysExReceiveSide side(Multi);
    side.setPartSetControl(7);
    // Parts run from 0 to 15, so 16 is the first value out of range. It is ignored, not clamped or
    // wrapped, and the earlier 7 stays.
    side.setPartSetControl(16);
    EXPECT_EQ(side.receive.getPartSetControl(), 7);
}

// ---- children ----

// Counts its destructions.
class CountingChild : public MIDIBase {
public:
    // The counter is written from the destructor, so the int behind the pointer must outlive the
    // child; the tests declare it before the node that owns the child. result is handed back from
    // both handlers, letting a test see whether a node passes it through.
    explicit CountingChild(int* destroyed, UINT32 result = ReceiveResult_Done) : destroyed_(destroyed), result_(result) {}
    ~CountingChild() override { ++*destroyed_; }
    UINT32 parameterChange(ReceiveAssistant*, const UINT8* address, const UINT8* data, UINT32 dataSize) override {
        ++changes;
        lastLow = address[2];
        // With dataSize 0 the data pointer may be one past the end of the message, so data[0] must
        // not be read. For a message with no data bytes but a closing F7, dataSize is 1 and
        // lastData becomes 0xF7.
        lastData = dataSize ? data[0] : 0;
        return result_;
    }
    UINT32 request(ReceiveAssistant*, const UINT8* address, UINT32) override {
        ++requests;
        lastLow = address[2];
        return result_;
    }
    int changes = 0;
    int requests = 0;
    UINT8 lastLow = 0;
    UINT8 lastData = 0;

private:
    int* destroyed_;
    UINT32 result_;
};

TEST(ReceiveBasesChildren, FirstChildUnderAKeyStays) {
    int destroyed = 0;
    auto node = std::make_unique<SysExMidBase>();
    auto first = std::make_unique<CountingChild>(&destroyed);
    MIDIBase* firstRaw = first.get();
    EXPECT_TRUE(node->add(0x10, std::move(first)));
    EXPECT_FALSE(node->add(0x10, std::make_unique<CountingChild>(&destroyed)));
    // Ownership passes to add even when it refuses, so a caller cannot retry with the same child.
    EXPECT_EQ(destroyed, 1); // the refused child is dropped at once
    EXPECT_EQ(node->next(0x10), firstRaw);
    EXPECT_TRUE(node->isNext(0x10));
    EXPECT_EQ(node->nextSize(), 1u);
    node.reset();
    // The count rises from 1 to 2 here: the kept child dies with its node.
    EXPECT_EQ(destroyed, 2);
}

TEST(ReceiveBasesChildren, MissingKeyGivesNullAndChangesNothing) {
    int destroyed = 0;
    SysExMidBase node;
    node.add(0x01, std::make_unique<CountingChild>(&destroyed));
    // Looking up a missing key must not create an entry, as operator[] on a std::map would; the
    // size check below would then see 2.
    EXPECT_EQ(node.next(0x02), nullptr);
    EXPECT_FALSE(node.isNext(0x02));
    EXPECT_EQ(node.nextSize(), 1u);
}

TEST(ReceiveBasesChildren, NodeUnderEightKeysIsDestroyedOnce) {
    int destroyed = 0;
    auto high = std::make_unique<SysExHigh>();
    auto mid = std::make_unique<SysExMidBase>();
    mid->add(0x00, std::make_unique<CountingChild>(&destroyed));
    // A mid node whose own destruction is counted: wrap it in a counting subclass.
    struct CountingMid : SysExMidBase {
        explicit CountingMid(int* d) : d_(d) {}
        ~CountingMid() override { ++*d_; }
        int* d_;
    };
    int midDestroyed = 0;
    auto shared = std::make_unique<CountingMid>(&midDestroyed);
    shared->add(0x05, std::make_unique<CountingChild>(&destroyed));
    // Both ends of the run are included, so 0x00 to 0x07 fills eight keys, all pointing at one
    // node with one owner. Deleting once per key would destroy that node eight times.
    EXPECT_TRUE(high->addRun(0x00, 0x07, std::move(shared)));
    EXPECT_EQ(high->nextSize(), 8u);
    EXPECT_EQ(high->ownedSize(), 1u);
    EXPECT_EQ(high->next(0x00), high->next(0x07));
    high.reset();
    // One destruction for eight keys, and the leaf under the shared node goes with it.
    EXPECT_EQ(midDestroyed, 1);
    EXPECT_EQ(destroyed, 1);
}

TEST(ReceiveBasesChildren, RunKeepsChildrenAlreadyPresent) {
    int destroyed = 0;
    SysExMidBase node;
    auto single = std::make_unique<CountingChild>(&destroyed);
    MIDIBase* singleRaw = single.get();
    node.add(0x02, std::move(single));
    // Key 0x02 is taken, so the run fills only 0x00, 0x01 and 0x03 and still reports success. That
    // makes four keys but two owned children, the single one and the run's.
    EXPECT_TRUE(node.addRun(0x00, 0x03, std::make_unique<CountingChild>(&destroyed)));
    EXPECT_EQ(node.next(0x02), singleRaw);
    EXPECT_NE(node.next(0x03), singleRaw);
    EXPECT_EQ(node.nextSize(), 4u);
    EXPECT_EQ(node.ownedSize(), 2u);
    // A run that finds every key taken drops its child.
    EXPECT_FALSE(node.addRun(0x00, 0x03, std::make_unique<CountingChild>(&destroyed)));
    // The refused run child is the only one destroyed so far; both earlier children are still held
    // by the node.
    EXPECT_EQ(destroyed, 1);
}

// ---- mid-level dispatch ----

TEST(ReceiveBasesMid, LowByteEndCheckThenHandler) {
    SysExReceiveSide side;
    int destroyed = 0;
    SysExMidBase node;
    auto handler = std::make_unique<CountingChild>(&destroyed);
    CountingChild* h = handler.get();
    // A handler with one data byte: wrap the counting child's end check through SysExLowBase rules.
    struct OneByte : SysExLowBase {
        // Declares one data byte, so the inherited end check applies, and forwards to the counting
        // child through a pointer it does not own. The test's handler must therefore stay alive
        // for as long as messages are dispatched.
        explicit OneByte(CountingChild* inner) : SysExLowBase(0, 1), inner_(inner) {}
        UINT32 parameterChange(ReceiveAssistant* a, const UINT8* ad, const UINT8* d, UINT32 n) override {
            return inner_->parameterChange(a, ad, d, n);
        }
        UINT32 request(ReceiveAssistant* a, const UINT8* ad, UINT32 n) override { return inner_->request(a, ad, n); }
        CountingChild* inner_;
    };
    node.add(0x20, std::make_unique<OneByte>(h));

    // The four refusals differ in cause: no child under 0x21, a second data byte where F7 belongs,
    // no F7 after the data, and no data at all. The zero count afterwards shows that the node
    // checks the ending before it calls the handler.
    EXPECT_EQ(change(node, side.receive, message(0x40, 0x00, 0x21, {0x05})), ReceiveResult_NotHandled);
    EXPECT_EQ(change(node, side.receive, message(0x40, 0x00, 0x20, {0x05, 0x06})), ReceiveResult_NotHandled);
    EXPECT_EQ(change(node, side.receive, rawMessage(0x40, 0x00, 0x20, {0x05})), ReceiveResult_NotHandled);
    EXPECT_EQ(change(node, side.receive, rawMessage(0x40, 0x00, 0x20, {})), ReceiveResult_NotHandled);
    EXPECT_EQ(h->changes, 0);
    EXPECT_EQ(change(node, side.receive, message(0x40, 0x00, 0x20, {0x05})), ReceiveResult_Done);
    EXPECT_EQ(h->changes, 1);
    EXPECT_EQ(h->lastData, 0x05);

    // In a request F7 must follow the address directly. An extra 0x00 before it, or no F7 at all,
    // is refused without calling the handler.
    EXPECT_EQ(ask(node, side.receive, rawMessage(0x40, 0x00, 0x20, {0x00, 0xF7})), ReceiveResult_NotHandled);
    EXPECT_EQ(ask(node, side.receive, rawMessage(0x40, 0x00, 0x20, {})), ReceiveResult_NotHandled);
    EXPECT_EQ(ask(node, side.receive, requestMessage(0x40, 0x00, 0x21)), ReceiveResult_NotHandled);
    EXPECT_EQ(h->requests, 0);
    EXPECT_EQ(ask(node, side.receive, requestMessage(0x40, 0x00, 0x20)), ReceiveResult_Done);
    EXPECT_EQ(h->requests, 1);
    handler.reset();
}

TEST(ReceiveBasesMid, OperationHandlersTakeAnyLength) {
    SysExReceiveSide side;
    int destroyed = 0;
    SysExMidBase node;
    // The result 7 is arbitrary to the node: getting it back shows that the handler's return value
    // is passed on unchanged.
    auto op = std::make_unique<CountingChild>(&destroyed, 7);
    CountingChild* raw = op.get();
    node.add(0x00, std::move(op));
    EXPECT_EQ(change(node, side.receive, message(0x64, 0x00, 0x00, {0x01, 0x02, 0x03})), 7u);
    // No data and no F7, so dataSize is 0, and the handler is still called because its own end
    // check accepts any length.
    EXPECT_EQ(change(node, side.receive, rawMessage(0x64, 0x00, 0x00, {})), 7u);
    EXPECT_EQ(raw->changes, 2);
}

// ---- high-level dispatch ----

struct HighCase {
    char const* name;
    // A maker instead of a finished node keeps the table copyable, since a unique_ptr could not be
    // copied out of the braces, and gives each row a fresh node.
    std::unique_ptr<SysExHighBase> (*make)();
    UINT32 voice, multi, demo; // checkState in each state (normal voices everywhere)
};

template <class T> std::unique_ptr<SysExHighBase> makeHigh() {
    return std::make_unique<T>();
}

TEST(ReceiveBasesHigh, StateChecksOfEveryHighNode) {
    // 1 is ReceiveResult_Done, 25 ReceiveResult_OtherState and 26 ReceiveResult_OtherVoice. The
    // drum row gives 26 in Voice and Multi because the state fits but the part holds a normal
    // voice; in Demo the state is refused first, hence 25.
    HighCase const cases[] = {
        {"SysExHigh", makeHigh<SysExHigh>, 1, 1, 1},
        {"SysExHighMulti", makeHigh<SysExHighMulti>, 25, 1, 25},
        {"SysExHighVoice", makeHigh<SysExHighVoice>, 1, 25, 25},
        {"SysExHighNormalVoice", makeHigh<SysExHighNormalVoice>, 1, 1, 25},
        {"SysExHighDrumVoice", makeHigh<SysExHighDrumVoice>, 26, 26, 25},
    };
    for (HighCase const& c : cases) {
        SysExReceiveSide side(Voice);
        auto node = c.make();
        EXPECT_EQ(node->checkState(&side.receive), c.voice) << c.name;
        side.setMode(Multi);
        EXPECT_EQ(node->checkState(&side.receive), c.multi) << c.name;
        side.setMode(Demo);
        EXPECT_EQ(node->checkState(&side.receive), c.demo) << c.name;
    }
}

TEST(ReceiveBasesHigh, RefusalComesBeforeTheMidByteAndIs25) {
    SysExReceiveSide side(Voice);
    int destroyed = 0;
    SysExHighMulti high;
    auto mid = std::make_unique<SysExMidBase>();
    auto leaf = std::make_unique<CountingChild>(&destroyed);
    CountingChild* h = leaf.get();
    mid->add(0x00, std::move(leaf));
    high.add(0x00, std::move(mid));
    // There is no child under mid byte 0x03, yet the answer is OtherState, so the state is checked
    // before the lookup. The same message in Multi state gives NotHandled below.
    EXPECT_EQ(change(high, side.receive, message(0x36, 0x03, 0x00, {0x01})), ReceiveResult_OtherState);
    EXPECT_EQ(change(high, side.receive, message(0x36, 0x00, 0x00, {0x01})), ReceiveResult_OtherState);
    EXPECT_EQ(ask(high, side.receive, requestMessage(0x36, 0x00, 0x00)), ReceiveResult_OtherState);
    side.setMode(Multi);
    EXPECT_EQ(change(high, side.receive, message(0x36, 0x03, 0x00, {0x01})), ReceiveResult_NotHandled);
    EXPECT_EQ(ask(high, side.receive, requestMessage(0x36, 0x03, 0x00)), ReceiveResult_NotHandled);
    EXPECT_EQ(change(high, side.receive, message(0x36, 0x00, 0x00, {0x01})), ReceiveResult_Done);
    EXPECT_EQ(ask(high, side.receive, requestMessage(0x36, 0x00, 0x00)), ReceiveResult_Done);
    EXPECT_EQ(h->changes, 1);
    EXPECT_EQ(h->requests, 1);
}

TEST(ReceiveBasesHigh, VoiceStateReadsPartZeroWhateverThePartSetControl) {
    SysExReceiveSide side(Multi);
    // Part 3 becomes a drum part while part 0 stays normal, so the two nodes swap answers when the
    // mode changes and reveal which part was read.
    side.makeDrum(3);
    side.setPartSetControl(3);
    SysExHighNormalVoice normal;
    SysExHighDrumVoice drum;
    EXPECT_EQ(normal.checkState(&side.receive), ReceiveResult_OtherVoice);
    EXPECT_EQ(drum.checkState(&side.receive), ReceiveResult_Done);
    side.setMode(Voice);
    EXPECT_EQ(normal.checkState(&side.receive), ReceiveResult_Done);
    EXPECT_EQ(drum.checkState(&side.receive), ReceiveResult_OtherVoice);
}

TEST(ReceiveBasesHigh, OtherVoiceTypeIsReportedAs25) {
    SysExReceiveSide side(Voice);
    side.makeDrum(0);
    int destroyed = 0;
    SysExHighNormalVoice high;
    auto mid = std::make_unique<SysExMidBase>();
    auto leaf = std::make_unique<CountingChild>(&destroyed);
    CountingChild* h = leaf.get();
    mid->add(0x18, std::move(leaf));
    high.add(0x00, std::move(mid));
    EXPECT_EQ(high.checkState(&side.receive), ReceiveResult_OtherVoice);
    // checkState itself says OtherVoice, but dispatch turns any refusal here into OtherState, so
    // callers of change and ask cannot tell a wrong voice type from a wrong state.
    EXPECT_EQ(change(high, side.receive, message(0x40, 0x00, 0x18, {0x01})), ReceiveResult_OtherState);
    EXPECT_EQ(ask(high, side.receive, requestMessage(0x40, 0x00, 0x18)), ReceiveResult_OtherState);
    EXPECT_EQ(h->changes + h->requests, 0);
}

// A core model that counts how often a voice model is asked for.
class CountingCore : public CoreModel {
public:
    explicit CountingCore(CoreModel& inner) : inner_(inner) {}
    MultiParameterModel* multi() override { return inner_.multi(); }
    // Both voice overloads count, so a check cannot reach voice data through either one unnoticed.
    // The other accessors forward without counting.
    VoiceParameterModelMap* voice() override {
        ++voiceAsks;
        return inner_.voice();
    }
    VoiceParameterModel* voice(UINT32 part) override {
        ++voiceAsks;
        return inner_.voice(part);
    }
    WaveParameterModel* waveform() override { return inner_.waveform(); }
    ArpeggioParameterModel* arpeggio() override { return inner_.arpeggio(); }
    SystemParameterModel* system() override { return inner_.system(); }
    AdditionalParameterModel* additional() override { return inner_.additional(); }
    InsertionUnitManagementTool* insUnitTool() override { return inner_.insUnitTool(); }
    int voiceAsks = 0;

private:
    CoreModel& inner_;
};

TEST(ReceiveBasesHigh, DemoStateRefusesWithoutReadingTheModel) {
    SysExReceiveSide side(Demo);
    CountingCore core(side.core);
    // Everything except the core model is borrowed from side, including the state, so side.setMode
    // further down also changes what rx sees.
    cma_receive_test::RecordingAssistant assistant{side.group, side.action, &side.device, &side.state, &core,
                                                   &side.bridge};
    ReceiveAssistant rx(assistant, &side.state, &side.received);
    SysExHighNormalVoice normal;
    SysExHighDrumVoice drum;
    EXPECT_EQ(normal.checkState(&rx), ReceiveResult_OtherState);
    EXPECT_EQ(drum.checkState(&rx), ReceiveResult_OtherState);
    EXPECT_EQ(core.voiceAsks, 0);
    side.setMode(Voice);
    EXPECT_EQ(normal.checkState(&rx), ReceiveResult_Done);
    // Shows that the counter does work when the state allows the check, which gives the zero above
    // its meaning. The exact number of reads is left open.
    EXPECT_GT(core.voiceAsks, 0);
}

TEST(ReceiveBasesHigh, NoCoreModelRefusesVoiceNodes) {
    SysExReceiveSide side(Voice);
    cma_receive_test::RecordingAssistant assistant{side.group, side.action, &side.device, &side.state, nullptr,
                                                   &side.bridge};
    ReceiveAssistant rx(assistant, &side.state, &side.received);
    SysExHighNormalVoice normal;
    // Voice state is acceptable to this node, so the refusal comes from the voice check: with no
    // model to read, the result is OtherVoice rather than a null access.
    EXPECT_EQ(normal.checkState(&rx), ReceiveResult_OtherVoice);
}

// ---- answering a request ----

TEST(ReceiveBasesRequest, FirstUpdaterUnderGroup40) {
    SysExReceiveSide side(Multi);
    auto& block = side.core.multi()->common.param8;
    cma_receive_test::RecordingUpdater<UINT8> first(&side.group);
    cma_receive_test::RecordingUpdater<UINT8> second(&side.group);
    block.subscribe(&first);
    block.subscribe(&second);
    receive::writeLeaf<UINT8>(block, 2, 2);
    // The write may itself notify the subscribers, so the records are emptied to leave only what
    // answerRequest causes.
    first.calls.clear();
    second.calls.clear();
    receive::answerRequest(&side.receive, block, 2);
    ASSERT_EQ(first.calls.size(), 1u);
    EXPECT_EQ(first.calls[0].value, 2);
    EXPECT_EQ(first.calls[0].index, 2u);
    // The recorder notes the group id during the call, so this shows the answer went out under
    // AnswerRequest, while the check on current() below shows Edit in force again afterwards.
    EXPECT_EQ(first.calls[0].group, GroupId_AnswerRequest);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(side.group.current(), GroupId_Edit);
    EXPECT_EQ(block.getCurrentIndex(), 2u);
    // The updaters are destroyed before side, so they are taken off the block while both still
    // exist.
    block.unsubscribe(&first);
    block.unsubscribe(&second);
}

TEST(ReceiveBasesRequest, NoUpdaterSendsNothing) {
    SysExReceiveSide side(Multi);
    auto& block = side.core.multi()->common.param8;
    receive::answerRequest(&side.receive, block, 2);
    EXPECT_TRUE(side.bridge.log.empty());
    EXPECT_EQ(side.group.current(), GroupId_Edit);
}

// ---- receive assistant ----

TEST(ReceiveBasesAssistant, BankSelectToolsByPartNibble) {
    SysExReceiveSide side;
    // Only the low four bits select the tools: 0x13 & 0x0F is 3.
    EXPECT_EQ(&side.receive.getSysExBankSelectTools(3), &side.receive.getSysExBankSelectTools(0x13));
    EXPECT_NE(&side.receive.getSysExBankSelectTools(3), &side.receive.getSysExBankSelectTools(4));
    EXPECT_TRUE(side.receive.setPartBankSelectMsb(3, 0x3F));
    EXPECT_TRUE(side.receive.setPartBankSelectLsb(3, 0x08));
    EXPECT_TRUE(side.receive.getSysExBankSelectTools(3).isEffective());
    // Part 4 was never given a bank select, so the values set for part 3 must not show up here.
    EXPECT_FALSE(side.receive.getSysExBankSelectTools(4).isMsbEffective());
}

TEST(ReceiveBasesAssistant, WithoutPartSetToolThePartIsZero) {
    // Multi state matters here: in Voice state the static getter would return 0 anyway and would
    // prove nothing about the absent tool.
    SysExReceiveSide side(Multi);
    ReceiveAssistant rx(side.assistant, &side.state, nullptr);
    // With a null tool the value has nowhere to be kept; the call must be harmless and later reads
    // give 0, not 4.
    rx.setPartSetControl(4);
    EXPECT_EQ(rx.getPartSetControl(), 0);
    EXPECT_EQ(SysExLowBase::getPartSetControl(&rx), 0u);
}

} // namespace receive_bases_test
