// Notifiers: binding by name or number, the string connection to the
// receiver, notification without echo, user changes, reset, copy and paste,
// channel runs and value ranges.
#include "framework/memapi/SimpleNotifier.h"

#include "NotifierReceiver.h"
#include "ValueMemAPI.h"
#include "framework/memapi/ObserverProxy.h"
#include "framework/memapi/ParamInfo.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>
#include <QPointer>

#include <memory>

namespace {

using tollan_test::NotifierReceiver;
using tollan_test::ValueMemAPI;

constexpr short kNotifierBlock = 216;
constexpr short kNotifierParameter = 3;

class SimpleNotifierTest : public ::testing::Test {
protected:
    SimpleNotifierTest() {
        // The name and the stored 1 must exist before a notifier binds, because binding looks up
        // the name and reloads the value.
        memory.nameAddress(QStringLiteral("kEditorState/kOnline"), kNotifierBlock, kNotifierParameter);
        memory.setStored(kNotifierBlock, kNotifierParameter, 0, 1);
    }

    // The receiver also becomes the parent and so owns the notifier, which is why the tests do not
    // delete it. The leading "00" belongs to the address string and not to the name that was
    // registered with the memory.
    CSimpleNotifier_tollan* bindOnline(const char* slot = SLOT(onValue(int))) {
        return CSimpleNotifier_tollan::Create(memory, &receiver, QStringLiteral("00kEditorState/kOnline"), 0, slot);
    }

    ValueMemAPI memory;
    // Declared after the memory and so destroyed before it: the receiver takes its child notifiers
    // along while the memory they unregister from still exists.
    NotifierReceiver receiver;
};

TEST_F(SimpleNotifierTest, CreateBindsByNameAndReportsTheStoredValue) {
    CSimpleNotifier_tollan* notifier = bindOnline();
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(notifier->parent(), &receiver);
    EXPECT_TRUE(notifier->connected);
    EXPECT_EQ(notifier->block, kNotifierBlock);
    EXPECT_EQ(notifier->parameter, kNotifierParameter);
    EXPECT_EQ(notifier->channel, 0);
    // The binding reloads the value once.
    EXPECT_EQ(receiver.values, std::vector<int>{1});
    EXPECT_EQ(notifier->getValue(), 1);
    // A reload is not written back.
    EXPECT_TRUE(memory.writes.empty());
}

TEST_F(SimpleNotifierTest, ChangeThroughTheMemoryNotifiesTheReceiver) {
    bindOnline();
    // `change` answers true when the address has an observer. The value that arrives this way is
    // passed on but not written back, or memory and notifier would keep feeding each other.
    ASSERT_TRUE(memory.change(kNotifierBlock, kNotifierParameter, 0, 0));
    EXPECT_EQ(receiver.values, (std::vector<int>{1, 0}));
    EXPECT_TRUE(memory.writes.empty());
    // Another address stays quiet.
    memory.change(kNotifierBlock, kNotifierParameter + 1, 0, 5);
    EXPECT_EQ(receiver.values.size(), 2u);
}

TEST_F(SimpleNotifierTest, SlotNamingTheNotifierGetsTheObjectSignal) {
    // The text of the slot chooses the signal: one that names the notifier type is connected to
    // valueChangedObj and learns who sent the value. String connections compare signatures as
    // text, so the type has to be spelled as in the signal.
    CSimpleNotifier_tollan* notifier = bindOnline(SLOT(onValueObj(int, CSimpleNotifier*)));
    EXPECT_TRUE(receiver.values.empty());
    ASSERT_EQ(receiver.objectValues, std::vector<int>{1});
    EXPECT_EQ(receiver.lastNotifier, notifier);
    memory.change(kNotifierBlock, kNotifierParameter, 0, 9);
    EXPECT_EQ(receiver.objectValues, (std::vector<int>{1, 9}));
}

TEST_F(SimpleNotifierTest, CreateWithoutReceiverOrParentGivesAnUnaddressedNotifier) {
    // With no parent to own the notifier, the test holds it itself. The name is not applied
    // either: the address stays empty and memAPI null although a memory was passed.
    std::unique_ptr<CSimpleNotifier_tollan> notifier(CSimpleNotifier_tollan::Create(
        memory, nullptr, QStringLiteral("00kEditorState/kOnline"), 0, SLOT(onValue(int))));
    ASSERT_NE(notifier, nullptr);
    EXPECT_EQ(notifier->parent(), nullptr);
    EXPECT_TRUE(notifier->namedAddress().isEmpty());
    EXPECT_FALSE(notifier->connected);
    EXPECT_FALSE(notifier->memAPIReady());
    EXPECT_EQ(notifier->memAPI, nullptr);
}

TEST_F(SimpleNotifierTest, CreateByNumberSetsTheAddressAndUsesTheParent) {
    memory.setStored(7, 8, 2, 33);
    // The inner braces hold block 7, channel 2, parameter 8, whereas `setStored` takes block,
    // parameter, channel; both lines mean the same address.
    const IMemAPI::TSingleAddress address{{7, 2, 8}, 0, 1};
    // No receiver is passed below, so the parent of this given notifier serves as one. Create
    // binds the given object and returns it instead of making another.
    auto* given = new CSimpleNotifier_tollan(&receiver, "given");
    int userData = 0;
    CSimpleNotifier_tollan* notifier =
        CSimpleNotifier_tollan::Create(memory, nullptr, &address, 2, SLOT(onValue(int)), given, &userData);
    ASSERT_EQ(notifier, given);
    EXPECT_EQ(notifier->userData(), &userData);
    EXPECT_EQ(notifier->block, 7);
    EXPECT_EQ(notifier->parameter, 8);
    EXPECT_EQ(notifier->channel, 2);
    EXPECT_EQ(receiver.values, std::vector<int>{33});
}

TEST_F(SimpleNotifierTest, UserValueIsWrittenAndSameValueIsQuiet) {
    CSimpleNotifier_tollan* notifier = bindOnline();
    // Drops the 1 that was delivered while binding, so that just the user's changes are counted.
    receiver.values.clear();
    notifier->setValue(5);
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 5);
    EXPECT_EQ(memory.writes[0].block, kNotifierBlock);
    EXPECT_EQ(receiver.values, std::vector<int>{5});

    notifier->setValue(5);
    EXPECT_EQ(receiver.values.size(), 1u);
    EXPECT_EQ(memory.writes.size(), 1u);

    // This setting forces the signal and nothing more. Whether a value is written still depends on
    // a real change, so a third 5 signals again while the writes stay at one.
    notifier->setAlwaysUpdate(true);
    EXPECT_TRUE(notifier->property("alwaysUpdate").toBool());
    notifier->setValue(5);
    EXPECT_EQ(receiver.values, (std::vector<int>{5, 5}));
    EXPECT_EQ(memory.writes.size(), 1u) << "an unchanged value is not written again";
}

TEST_F(SimpleNotifierTest, SameValueSignalsWhenTheEditStateChanged) {
    CSimpleNotifier_tollan* notifier = bindOnline();
    receiver.values.clear();
    memory.editStateSupplied = true;
    // 1 is already the bound value, so a signal can only come from the edit state. The first call
    // meets the state assumed at the start, the second a changed one, and the third the one just
    // remembered.
    notifier->setValue(1);
    EXPECT_TRUE(receiver.values.empty()) << "same state as assumed at start";
    memory.editEnabled = false;
    notifier->setValue(1);
    EXPECT_EQ(receiver.values, std::vector<int>{1});
    notifier->setValue(1);
    EXPECT_EQ(receiver.values.size(), 1u) << "the new state was remembered";
}

TEST_F(SimpleNotifierTest, ResetTakesTheDefaultAndWritesIt) {
    CSimpleNotifier_tollan* notifier = bindOnline();
    memory.defaultValue = 77;
    // A reset behaves like a user change: the default is fetched from the memory, becomes the
    // value and is written once. A plain reload would leave `writes` empty.
    notifier->reset2defaults(0);
    EXPECT_EQ(notifier->getValue(), 77);
    ASSERT_EQ(memory.writes.size(), 1u);
    EXPECT_EQ(memory.writes[0].value, 77);
    // The alternative default is not one a notifier knows: the value stays.
    notifier->reset2AltDefaults(0);
    EXPECT_EQ(memory.stored(kNotifierBlock, kNotifierParameter, 0), 77);
}

TEST_F(SimpleNotifierTest, CopyWritesARecordThatPastesBack) {
    CSimpleNotifier_tollan* notifier = bindOnline();
    // The record must carry the memory's current 12, not the 1 that the notifier read when it was
    // bound.
    memory.setStored(kNotifierBlock, kNotifierParameter, 0, 12);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        notifier->copyParameters(out, 0);
    }
    // Neither side sets a stream version, so both use the default of the same Qt and agree on the
    // variant's layout.
    QDataStream check(bytes);
    TParamInfoReader record(&check);
    EXPECT_EQ(record.block, kNotifierBlock);
    EXPECT_EQ(record.parameter, kNotifierParameter);
    EXPECT_EQ(record.channel, 0);
    EXPECT_EQ(record.value, 12);

    // Moves the value away first, so that the 12 expected below can only come from the paste.
    memory.change(kNotifierBlock, kNotifierParameter, 0, 3);
    QDataStream in(bytes);
    notifier->pasteParameters(in, 0);
    EXPECT_EQ(memory.stored(kNotifierBlock, kNotifierParameter, 0), 12);
    EXPECT_EQ(notifier->getValue(), 12);
}

TEST_F(SimpleNotifierTest, PasteKeepsTheValueForForeignOrBrokenRecords) {
    CSimpleNotifier_tollan* notifier = bindOnline();
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        TParamInfo info;
        info.block = kNotifierBlock;
        // Same block, but parameter 40 instead of the notifier's 3. Whether such a record may be
        // pasted is decided by the memory's `identical` answer: with 0 the 4 stays, with 1 the 99
        // is taken.
        info.parameter = 40;
        info.value = 99;
        TParamInfoWriter(info, &out);
    }
    struct Case {
        const char* name;
        int identical;
        QByteArray bytes;
    };
    // The two broken streams run with `identical` at 1, so nothing but the failed read can hold
    // the paste back. A paste that ignored it would put some other number in place of the 4.
    const Case cases[] = {
        {"not identical", 0, bytes},
        {"cut short", 1, bytes.left(bytes.size() - 2)},
        {"empty", 1, QByteArray()},
    };
    for (const Case& c : cases) {
        memory.identical = c.identical;
        memory.change(kNotifierBlock, kNotifierParameter, 0, 4);
        QDataStream in(c.bytes);
        notifier->pasteParameters(in, 0);
        EXPECT_EQ(memory.stored(kNotifierBlock, kNotifierParameter, 0), 4) << c.name;
    }
    memory.identical = 1;
    // The same bytes, whole and accepted this time, show that the record itself was good and that
    // the refusals above had their own reasons.
    QDataStream in(bytes);
    notifier->pasteParameters(in, 0);
    EXPECT_EQ(memory.stored(kNotifierBlock, kNotifierParameter, 0), 99);
}

TEST_F(SimpleNotifierTest, PropertiesAndSlotsReachTheProxy) {
    CSimpleNotifier_tollan notifier;
    EXPECT_TRUE(QMetaObject::invokeMethod(&notifier, "setUndoEnable", Q_ARG(bool, false)));
    EXPECT_FALSE(notifier.property("undoEnable").toBool());
    EXPECT_TRUE(notifier.setProperty("numDefaultKind", 3));
    // Asked through the proxy base, because the value set by property name must have reached the
    // proxy itself.
    EXPECT_EQ(static_cast<TMemProxy_tollan&>(notifier).numDefaultKind(), 3);
    EXPECT_TRUE(notifier.setProperty("namedAddress", QStringLiteral("00kEditorState/kOnline")));
    EXPECT_EQ(static_cast<TMemProxy_tollan&>(notifier).namedAddress(), QStringLiteral("00kEditorState/kOnline"));
    // The lookup wants the normalised signature, without spaces after commas or parameter names.
    // String connections depend on these exact spellings, so a renamed type in the declaration
    // would break them without a compile error.
    EXPECT_GE(notifier.metaObject()->indexOfSlot("process(const Q_UINT8*,int,Q_UINT32)"), 0);
    EXPECT_GE(notifier.metaObject()->indexOfSignal("valueChangedObj(int,CSimpleNotifier*)"), 0);
}

TEST_F(SimpleNotifierTest, DestroyedNotifierLeavesItsObserver) {
    QPointer<CSimpleNotifier_tollan> notifier(bindOnline());
    UINT32 key = 0;
    ASSERT_TRUE(IMemAPI::observerKey(kNotifierBlock, kNotifierParameter, 0, key));
    const int before = memory.unregistrations;
    delete notifier.data();
    // A notifier for a single channel holds one registration, and its destructor gives it back.
    EXPECT_EQ(memory.unregistrations, before + 1);
    EXPECT_TRUE(memory.change(kNotifierBlock, kNotifierParameter, 0, 8)) << "the observer stays for reuse";
}

// ---- Channel runs ------------------------------------------------------------------

TEST_F(SimpleNotifierTest, RangeFollowsItsRunOfChannels) {
    // A count of 3 from channel 2 covers channels 2, 3 and 4. Each has its own key and therefore
    // its own registration.
    auto* notifier = new CSimpleNotifierRange(&receiver, "range", 3);
    const IMemAPI::TSingleAddress address{{kNotifierBlock, 2, kNotifierParameter}, 0, 1};
    CSimpleNotifier_tollan::Create(memory, &receiver, &address, 2, SLOT(onValueObj(int, CSimpleNotifier*)), notifier);
    // Every notification signals, so each one that arrives is seen.
    notifier->setAlwaysUpdate(true);
    receiver.objectValues.clear();
    for (short channel : {2, 3, 4})
        EXPECT_TRUE(memory.change(kNotifierBlock, kNotifierParameter, channel, 0)) << channel;
    EXPECT_EQ(receiver.objectValues.size(), 3u);
    EXPECT_FALSE(memory.change(kNotifierBlock, kNotifierParameter, 5, 1)) << "outside the run: no observer";
    EXPECT_FALSE(memory.change(kNotifierBlock, kNotifierParameter, 1, 1)) << "outside the run: no observer";

    // A new count moves the registration.
    const int before = memory.unregistrations;
    // All three registrations are given up and channel 2 is registered afresh, so the count rises
    // by 3 and not by the 2 channels dropped. The notifier counts as connected afterwards.
    notifier->setChannelCount(1);
    EXPECT_EQ(memory.unregistrations, before + 3);
    EXPECT_TRUE(notifier->connected);
    memory.change(kNotifierBlock, kNotifierParameter, 3, 1);
    EXPECT_EQ(receiver.objectValues.size(), 3u) << "channel 3 no longer followed";
    memory.change(kNotifierBlock, kNotifierParameter, 2, 6);
    EXPECT_EQ(receiver.objectValues.size(), 4u);
    EXPECT_EQ(receiver.objectValues.back(), 6);

    delete notifier;
    // Three from the move and one for the single channel that was left.
    EXPECT_EQ(memory.unregistrations, before + 4);
}

TEST_F(SimpleNotifierTest, RangeBeyondTheKeyFieldStopsAtItsEdge) {
    CSimpleNotifierRange notifier(nullptr, nullptr, 0x7FFFFFFF);
    notifier.memAPI = &memory;
    // The run starts two below the limit, so just limit - 2 and limit - 1 fit into a key, which
    // gives the two unregistrations below. Start plus count does not fit into an int, so the end
    // of the run cannot be found by simply adding them.
    notifier.setMemAPIaddress(kNotifierBlock, kNotifierParameter, IMemAPI::kObserverKeyFieldLimit - 2);
    notifier.connected = true;
    notifier.connectMemAPI();
    EXPECT_TRUE(memory.change(kNotifierBlock, kNotifierParameter, IMemAPI::kObserverKeyFieldLimit - 1, 1));
    notifier.disconnectMemAPI();
    EXPECT_FALSE(notifier.connected);
    EXPECT_EQ(memory.unregistrations, 2);
}

// ---- Value ranges ------------------------------------------------------------------

TEST_F(SimpleNotifierTest, ValueRangeClipsAndSteps) {
    CValueRangeProxy proxy;
    // The second argument is an exclusive end: 0 and 8 allow 0 to 7, so 9 clips to 7.
    proxy.setRange(0, 8);
    EXPECT_EQ(proxy.clipWithinRange(9), 7);
    EXPECT_EQ(proxy.clipWithinRange(-1), 0);
    EXPECT_EQ(proxy.clipWithinRange(4), 4);
    NotifierReceiver steps;
    QObject::connect(&proxy, SIGNAL(valueChanged(int)), &steps, SLOT(onValue(int)));
    proxy.setValue(7);
    // 7 is the top, so the step to 8 clips back to 7 and stays quiet as no change. The step down
    // then gives 6.
    proxy.incValue();
    EXPECT_EQ(steps.values, std::vector<int>{7});
    proxy.decValue();
    EXPECT_EQ(steps.values, (std::vector<int>{7, 6}));
    // An inverted range, with minimum 5 and maximum 2. Raising 4 to the minimum gives 5, and
    // limiting that to the maximum gives 2; the other order would end at 5.
    proxy.setRange(5, 3);
    EXPECT_EQ(proxy.clipWithinRange(4), 2) << "the maximum wins";
}

TEST_F(SimpleNotifierTest, ValueRangeTakesItsLimitsFromTheMemory) {
    memory.minimum = -10;
    memory.maximum = 10;
    // 50 lies outside the memory's limits. They have to be in place before the value is passed on,
    // so that the receiver sees 10 first and never the 50.
    memory.setStored(kNotifierBlock, kNotifierParameter, 0, 50);
    auto* proxy = new CValueRangeProxy(&receiver, "range");
    CSimpleNotifier_tollan::Create(memory, &receiver, QStringLiteral("00kEditorState/kOnline"), 0,
                                   SLOT(onValue(int)), proxy);
    EXPECT_EQ(proxy->minimum(), -10);
    EXPECT_EQ(proxy->maximum(), 10);
    EXPECT_EQ(receiver.values, std::vector<int>{10});

    // Inactive: notifications are ignored.
    proxy->disableActiveMode();
    memory.change(kNotifierBlock, kNotifierParameter, 0, 3);
    EXPECT_EQ(receiver.values.size(), 1u);
    // The 3 ignored while inactive must not have been remembered as the current value, or this
    // second 3 would count as unchanged and stay quiet.
    proxy->enableActiveMode();
    memory.change(kNotifierBlock, kNotifierParameter, 0, 3);
    EXPECT_EQ(receiver.values, (std::vector<int>{10, 3}));
}

} // namespace
