// The proxy side of a bound widget: readiness, address changes, information,
// connection and the copy, paste and reset requests.
#include "framework/memapi/MemProxy.h"

#include "TestProxyWidget.h"
#include "ValueMemAPI.h"
#include "framework/memapi/ObserverProxy.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>

#include <cmath>
#include <limits>

namespace {

using tollan_test::TestProxyWidget;
using tollan_test::ValueMemAPI;

// The proxy is declared after the memory and so is destroyed first; whatever it unregisters in its
// destructor still finds a live interface.
class MemProxyTest : public ::testing::Test {
protected:
    // A proxy bound to (block 5, parameter 6, channel 7).
    void bindProxy() {
        proxy.memAPI = &memory;
        proxy.setMemAPIaddress(5, 6, 7);
    }

    ValueMemAPI memory;
    TestProxyWidget proxy;
};

// The defaults are checked before an interface is set. The second half then sets one but leaves
// the address at -1, which shows that the missing address is enough to refuse both calls.
TEST_F(MemProxyTest, FreshProxyIsNotReadyAndAnswersNoInformation) {
    EXPECT_EQ(proxy.block, -1);
    EXPECT_EQ(proxy.parameter, -1);
    EXPECT_EQ(proxy.channel, -1);
    EXPECT_EQ(proxy.channelBase, 0);
    EXPECT_FALSE(proxy.memAPIReady());
    EXPECT_TRUE(proxy.isUndoEnable());
    EXPECT_EQ(proxy.numDefaultKind(), 1);
    EXPECT_FALSE(proxy.disabledUI());
    EXPECT_EQ(proxy.silenceCounter, 0);

    proxy.memAPI = &memory;
    // Three different values that no read would produce by chance show that a refused
    // getInformation leaves its output arguments untouched instead of clearing them.
    double value = 11;
    double minimum = 22;
    double maximum = 33;
    bool valid = false;
    EXPECT_FALSE(proxy.getInformation(value, minimum, maximum, valid));
    EXPECT_EQ(value, 11);
    EXPECT_EQ(minimum, 22);
    EXPECT_EQ(maximum, 33);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(proxy.setInformation(4.0));
    EXPECT_TRUE(memory.writes.empty());
    EXPECT_EQ(memory.reads, 0);
}

TEST_F(MemProxyTest, AddressChangeWithChannelMinusOneKeepsTheChannel) {
    proxy.setMemAPIaddress(1, 2, 3);
    // A channel of -1 means "keep what is there", so (1, 2, 3) followed by (4, 5, -1) gives (4, 5,
    // 3), which is still a complete address.
    proxy.setMemAPIaddress(4, 5, -1);
    EXPECT_EQ(proxy.block, 4);
    EXPECT_EQ(proxy.parameter, 5);
    EXPECT_EQ(proxy.channel, 3);
    EXPECT_TRUE(proxy.memAPIReady());
}

TEST_F(MemProxyTest, AddressChangeUnregistersTheOldAddress) {
    bindProxy();
    proxy.connected = true;
    proxy.connectMemAPI();
    UINT32 oldKey = 0;
    ASSERT_TRUE(IMemAPI::observerKey(5, 6, 7, oldKey));
    // The observer is fetched while (5, 6, 7) is still the proxy's address, so that the old key
    // can be triggered directly after the move.
    TObserverProxy* observer = memory.MAPI_findObserver(oldKey, nullptr);
    ASSERT_NE(observer, nullptr);

    // The move goes to (5, 9, 7), since -1 keeps the channel. It also clears the connected flag,
    // so the proxy has to be connected again before it hears of changes at the new address.
    proxy.setMemAPIaddress(5, 9, -1);
    EXPECT_FALSE(proxy.connected);
    // Both objects live on this thread, so a connection left over from the old address would call
    // process at once and show up in calls.
    observer->activate(nullptr);
    EXPECT_TRUE(proxy.calls.empty());
}

TEST_F(MemProxyTest, InformationReadsTheCurrentAddress) {
    bindProxy();
    // The stored value and both limits differ from the zeros passed in, so each checked result
    // must have been filled in by the call.
    memory.setStored(5, 6, 7, 42);
    memory.minimum = -64;
    memory.maximum = 63;
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    bool valid = false;
    ASSERT_TRUE(proxy.getInformation(value, minimum, maximum, valid));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(minimum, -64);
    EXPECT_EQ(maximum, 63);
    EXPECT_TRUE(valid);
}

TEST_F(MemProxyTest, SetInformationTruncatesTowardZero) {
    bindProxy();
    struct Case {
        double given;
        int written;
    };
    // The negative case separates truncation from rounding down: -3.7 becomes -3, where floor
    // would give -4. The two huge values lie outside the range of int, where a plain cast is
    // undefined in C++, so they have to end at the nearest limit.
    const Case cases[] = {
        {12.9, 12},
        {-3.7, -3},
        {0.5, 0},
        {1e20, std::numeric_limits<int>::max()},
        {-1e20, std::numeric_limits<int>::min()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(proxy.setInformation(c.given)) << c.given;
        EXPECT_EQ(memory.writes.back().value, c.written) << c.given;
        EXPECT_EQ(memory.writes.back().block, 5);
        EXPECT_EQ(memory.writes.back().parameter, 6);
        EXPECT_EQ(memory.writes.back().channel, 7);
    }
    // The loop has left five writes behind, so the refusal is checked against this count and not
    // against an empty list. NaN has no nearest integer and must cause no write.
    const size_t before = memory.writes.size();
    EXPECT_FALSE(proxy.setInformation(std::nan("")));
    EXPECT_EQ(memory.writes.size(), before);
}

TEST_F(MemProxyTest, AddressListHoldsTheCurrentAddressOnlyWhenConnected) {
    bindProxy();
    EXPECT_TRUE(proxy.getAddressList().isEmpty());
    proxy.connected = true;
    const auto list = proxy.getAddressList();
    ASSERT_EQ(list.size(), 1);
    // The entry is the proxy itself, seen through its address base. The cast is needed because a
    // base subobject may lie at another offset than the whole object.
    EXPECT_EQ(list.front(), static_cast<IMemAPI::TSingleAddress*>(&proxy));
    // The connected flag is still true here, so the null interface alone must empty the list.
    proxy.memAPI = nullptr;
    EXPECT_TRUE(proxy.getAddressList().isEmpty());
}

TEST_F(MemProxyTest, ApplyConnectionShowsHidesOrLeavesTheWidget) {
    bindProxy();
    // Unconnected without a name: left as it was, visible or hidden.
    proxy.setVisible(false);
    // The call is made once on a hidden and once on a visible widget, because a single start state
    // could not tell "left alone" from "always hidden" or "always shown".
    proxy.applyConnection(0);
    EXPECT_TRUE(proxy.isHidden());
    proxy.setVisible(true);
    proxy.applyConnection(0);
    EXPECT_FALSE(proxy.isHidden());
    EXPECT_EQ(proxy.connects, 0);

    // Unconnected with a name that found nothing: hidden, unless it opts out.
    proxy.setNamedAddress(QStringLiteral("00Nothing/Here"));
    proxy.keepVisible = true;
    proxy.applyConnection(0);
    EXPECT_FALSE(proxy.isHidden());
    proxy.keepVisible = false;
    proxy.applyConnection(0);
    EXPECT_TRUE(proxy.isHidden());

    // Connected: shown and registered.
    proxy.connected = true;
    // The previous step left the widget hidden, so it can be visible now only if this call showed
    // it. The connect count rises from 0 to 1 here, which means the earlier calls registered
    // nothing.
    proxy.applyConnection(0);
    EXPECT_FALSE(proxy.isHidden());
    EXPECT_EQ(proxy.connects, 1);
}

TEST_F(MemProxyTest, WidgetShowStateAppliesOnlyASuppliedEditState) {
    bindProxy();
    proxy.setVisible(true);
    proxy.setEnabled(true);
    // Both answers are the opposite of the widget's present state, so applying them by mistake in
    // the first call would be noticed.
    memory.editVisible = false;
    memory.editEnabled = false;
    // The standard answer supplies nothing.
    proxy.setWidgetShowState(&proxy);
    EXPECT_FALSE(proxy.isHidden());
    EXPECT_TRUE(proxy.isEnabled());

    memory.editStateSupplied = true;
    proxy.setWidgetShowState(&proxy);
    EXPECT_TRUE(proxy.isHidden());
    EXPECT_FALSE(proxy.isEnabled());
    // A null widget has nothing to show or hide; the call just has to return.
    proxy.setWidgetShowState(nullptr);
}

TEST_F(MemProxyTest, CopyPasteAndResetReachProcessWithTheirOperation) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::ReadWrite);
    proxy.copyParameters(stream, 7);
    proxy.pasteParameters(stream, 8);
    proxy.reset2defaults(9);
    proxy.reset2AltDefaults(10);
    ASSERT_EQ(proxy.calls.size(), 4u);
    // The stream object travels through the byte pointer of process. The expected pointer is
    // therefore the address of the QDataStream, not of the bytes it writes, and a receiver must
    // cast it back.
    const auto* raw = reinterpret_cast<const Q_UINT8*>(&stream);
    EXPECT_EQ(proxy.calls[0].data, raw);
    // The operation tells process what the pointer means: 3 copies to the stream and 2 pastes from
    // it, while 1 and 4 reset to the defaults and the alternative defaults and carry no data.
    EXPECT_EQ(proxy.calls[0].operation, 3);
    EXPECT_EQ(proxy.calls[0].extra, 7u);
    EXPECT_EQ(proxy.calls[1].data, raw);
    EXPECT_EQ(proxy.calls[1].operation, 2);
    EXPECT_EQ(proxy.calls[2].data, nullptr);
    EXPECT_EQ(proxy.calls[2].operation, 1);
    EXPECT_EQ(proxy.calls[3].data, nullptr);
    EXPECT_EQ(proxy.calls[3].operation, 4);
    EXPECT_EQ(proxy.calls[3].extra, 10u);
}

TEST_F(MemProxyTest, NamedAddressIsParsedOnlyWithAnInterface) {
    memory.nameAddress(QStringLiteral("Block/Param"), 3, 4);
    // Without an interface the name is kept and the call succeeds, but there is nothing to look it
    // up with, so the list stays empty.
    EXPECT_EQ(proxy.setNamedAddress(QStringLiteral("00Block/Param")), S_OK);
    EXPECT_EQ(proxy.namedAddress(), QStringLiteral("00Block/Param"));
    EXPECT_EQ(proxy.addressList.count, 0);

    proxy.memAPI = &memory;
    // The two leading digits give the channel and the rest is looked up by name: "05Block/Param"
    // becomes block 3, parameter 4, channel 5.
    EXPECT_EQ(proxy.setNamedAddress(QStringLiteral("05Block/Param")), S_OK);
    ASSERT_EQ(proxy.addressList.count, 1);
    EXPECT_EQ(proxy.addressList.addresses[0].block, 3);
    EXPECT_EQ(proxy.addressList.addresses[0].parameter, 4);
    EXPECT_EQ(proxy.addressList.addresses[0].channel, 5);

    // A name that does not resolve empties the list.
    EXPECT_EQ(proxy.setNamedAddress(QStringLiteral("00No/Such")), E_FAIL);
    EXPECT_EQ(proxy.addressList.count, 0);
    // Both the count and the pointer are reset, so a name that fails leaves no address of the
    // previous one to be used by accident.
    EXPECT_EQ(proxy.addressList.addresses, nullptr);
}

TEST_F(MemProxyTest, InformationDisplayClosesWithTheProxy) {
    {
        // The inner scope destroys the widget while the memory is still there to count the request
        // to hide the display.
        TestProxyWidget shown;
        shown.showInformation();
        EXPECT_FALSE(shown.informationShown) << "no interface, nothing to show";
        shown.memAPI = &memory;
        shown.showInformation();
        EXPECT_TRUE(shown.informationShown);
        EXPECT_EQ(memory.informationShown, 1);
    }
    EXPECT_EQ(memory.informationHidden, 1);
}

// The helper raises the counter for its own lifetime when the operation is 0. Nested helpers add
// up, 0, 1, 2, 1, 0, so the end of an inner one does not end the silence of the outer one.
// Operations 1 to 4 leave the counter alone.
TEST(MemSilentHelper, OnlyANotificationSilences) {
    UINT8 counter = 0;
    for (int operation = 0; operation <= 4; ++operation) {
        {
            TMemSilentHelper helper(counter, operation);
            EXPECT_EQ(counter, operation == 0 ? 1 : 0) << operation;
            {
                TMemSilentHelper nested(counter, operation);
                EXPECT_EQ(counter, operation == 0 ? 2 : 0) << operation;
            }
        }
        EXPECT_EQ(counter, 0) << operation;
    }
}

TEST_F(MemProxyTest, DestroyedWidgetIsUnregistered) {
    // Held by pointer so that the test decides when the widget dies, with the unregistration count
    // read just before.
    auto widget = std::make_unique<TestProxyWidget>();
    widget->memAPI = &memory;
    widget->setMemAPIaddress(1, 1, 1);
    widget->connected = true;
    widget->connectMemAPI();
    UINT32 key = 0;
    ASSERT_TRUE(IMemAPI::observerKey(1, 1, 1, key));
    const int before = memory.unregistrations;
    widget.reset();
    EXPECT_EQ(memory.unregistrations, before + 1);
    // The memory still has the observer for this key after the widget is gone, and triggering it
    // must not reach the destroyed widget.
    memory.MAPI_findObserver(key, nullptr)->activate(nullptr);
}

} // namespace
