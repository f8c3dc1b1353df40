// Named address texts, their parse into address lists and the binding of
// proxies for a channel.
#include "ModelServiceTestSupport.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <vector>

namespace {

using namespace mstest;

// The parser's array with its owner.
struct Parsed {
    // Starts with no array, so the destructor's delete[] does nothing when a parse is refused or
    // never ran.
    IMemAPI::TCompleteAddress list{0, nullptr};
    // The parser hands over an array that the caller must release with delete[]. Pass this struct
    // by reference: a copy would delete the same array a second time.
    ~Parsed() { delete[] list.addresses; }
    // Copies the entries out, so tests can compare sizes before indexing. A refused parse leaves
    // count 0 and a null pointer, which gives an empty vector.
    std::vector<IMemAPI::TSingleAddress> entries() const {
        return std::vector<IMemAPI::TSingleAddress>(list.addresses, list.addresses + list.count);
    }
};

class ModelServiceNamedAddressTest : public ModelServiceFixture {
protected:
    // The API takes the text by pointer because a null text is a case of its own, tested directly
    // on the API below.
    HRESULT parse(Parsed& parsed, const QString& text) { return api.MAPI_parse(parsed.list, &text); }
};

// The first item starts with two hexadecimal digits for the channel and carries no count, so the
// count comes from the block. Base 0 with count 1 means that the entry serves channel 0 alone.
TEST_F(ModelServiceNamedAddressTest, OneItemGivesOneEntryWithTheBlocksChannelCount) {
    Parsed parsed;
    ASSERT_EQ(parse(parsed, QStringLiteral("00kEditorState/kOnline")), S_OK);
    ASSERT_EQ(parsed.list.count, 1);
    const IMemAPI::TSingleAddress& e = parsed.list.addresses[0];
    EXPECT_EQ(e.block, kEditorState);
    EXPECT_EQ(e.channel, 0);
    EXPECT_EQ(e.parameter, kOnline);
    EXPECT_EQ(e.channelBase, 0);
    EXPECT_EQ(e.channelCount, 1);
}

// The two-digit code is a signed byte: FE is 254 - 256 = -2, 7F stays 127, and lower case works as
// well. From the second item on, two more digits in front give that item's own channel count, so
// 0AFC means count 10 and code -4. An entry's base is the sum of the counts before it: kPartB
// starts at 16 because kPartA takes 16 channels.
TEST_F(ModelServiceNamedAddressTest, ChannelCodesAndCounts) {
    struct Case {
        const char* text;
        std::vector<std::vector<int>> entries; // block, channel, parameter, base, count
    };
    const Case cases[] = {
        {"FEkPartA/kVolume", {{kPartA, -2, 0, 0, 16}}},
        {"fdkPartA/kVolume", {{kPartA, -3, 0, 0, 16}}},
        {"FEkPartA/kVolume;08FEkPartB/kVolume", {{kPartA, -2, 0, 0, 16}, {kPartB, -2, 0, 16, 8}}},
        {"7FkPartA/kVolume", {{kPartA, 127, 0, 0, 16}}},
        {"FBkPartA/kVolume;0AFCkPartB/kVolume", {{kPartA, -5, 0, 0, 16}, {kPartB, -4, 0, 16, 10}}},
        // An empty item makes no entry and leaves no gap.
        {"00kLevels/kLevel;;0301kSystem/kMode", {{kLevels, 0, 0, 0, 2}, {kSystem, 1, kMode, 2, 3}}},
        // Further pieces after the parameter name are ignored.
        {"00kSystem/kVolume/extra", {{kSystem, 0, kVolume, 0, 1}}},
    };
    for (const Case& c : cases) {
        Parsed parsed;
        ASSERT_EQ(parse(parsed, QString::fromLatin1(c.text)), S_OK) << c.text;
        const auto entries = parsed.entries();
        // Stops here on a wrong size, since the loop below indexes both lists with the same i.
        ASSERT_EQ(entries.size(), c.entries.size()) << c.text;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            EXPECT_EQ((std::vector<int>{e.block, e.channel, e.parameter, e.channelBase, e.channelCount}),
                      c.entries[i])
                << c.text << " entry " << i;
        }
    }
}

// A text is taken whole or not at all: a good first item followed by a bad one still gives E_FAIL,
// a count of 0 and no array. Callers therefore never see a partly filled list.
TEST_F(ModelServiceNamedAddressTest, MalformedTextsAreRefusedWithAnEmptyList) {
    const char* const texts[] = {
        "",                                      // no entry
        ";;",                                    // only empty items
        "kEditorState/kOnline",                  // no channel code
        "0",                                     // one digit
        "0GkEditorState/kOnline",                // not hexadecimal
        "+1kEditorState/kOnline",                // a sign is no digit
        "00kEditorState/kOnline;kPartA/kVolume", // later item without count
        "00kEditorState/kOnline;01",             // count without code
        "00kEditorState/kOnline;0100",           // count and code, no names
        "00kEditorState",                        // no parameter name
        "00kNoSuchBlock/kOnline",                // block not registered
        "00kEditorState/kNoSuchParameter",       // parameter not registered
        "00kSystem/kOnline",                     // parameter of another block
        "00/kOnline",                            // empty block name
    };
    for (const char* text : texts) {
        Parsed parsed;
        EXPECT_EQ(parse(parsed, QString::fromLatin1(text)), E_FAIL) << text;
        EXPECT_EQ(parsed.list.count, 0) << text;
        EXPECT_EQ(parsed.list.addresses, nullptr) << text;
    }
    // The count starts at 7 to show that a refusal for a null text resets it instead of leaving
    // the old value.
    IMemAPI::TCompleteAddress list{7, nullptr};
    EXPECT_EQ(api.MAPI_parse(list, nullptr), E_FAIL);
    EXPECT_EQ(list.count, 0);
}

// The limit cuts the text without an error. What stands behind the sixteenth item is neither
// parsed nor checked, so it can't make the text fail.
TEST_F(ModelServiceNamedAddressTest, OnlyTheFirstSixteenItemsAreExamined) {
    QStringList items{QStringLiteral("00kLevels/kLevel")};
    // Fifteen items after the first make sixteen. Each has the count 01 and the code 00, as later
    // items need both.
    for (int i = 1; i < 16; ++i)
        items << QStringLiteral("0100kSystem/kVolume");
    // Would turn the result into E_FAIL if it were examined; S_OK below shows that it isn't.
    items << QStringLiteral("malformed seventeenth");
    Parsed parsed;
    ASSERT_EQ(parse(parsed, items.join(QLatin1Char(';'))), S_OK);
    EXPECT_EQ(parsed.list.count, 16);
    // Empty items count towards the sixteen.
    QStringList padded(15, QString());
    padded.prepend(QStringLiteral("00kLevels/kLevel"));
    // A valid item in seventeenth place, behind one item and fifteen empty ones. It would make a
    // second entry if empty items were not counted.
    padded << QStringLiteral("0100kSystem/kVolume");
    Parsed short16;
    ASSERT_EQ(parse(short16, padded.join(QLatin1Char(';'))), S_OK);
    EXPECT_EQ(short16.list.count, 1);
}

// A proxy widget whose reload requests are counted.
class ProxyWidget : public QWidget, public TMemProxy_tollan {
public:
    // Goes up once for each process() call, whatever the arguments, so a test can tell one reload
    // from several.
    int reloads = 0;
    int connects = 0;
    void process(const Q_UINT8*, int, Q_UINT32) override { ++reloads; }
    void connectMemAPI() override { ++connects; }
};

// The bound channel picks the entry whose range holds it, and FE then gives the position inside
// that range. kPartA serves 0 to 15, so channel 5 stays 5. kPartB serves 16 to 23, so channel 18
// becomes 18 - 16 = 2. Channel 30 lies past both ranges, yet the call still returns S_OK.
TEST_F(ModelServiceNamedAddressTest, BindingResolvesChannelCodesForTheChannel) {
    ProxyWidget proxy;
    proxy.setNamedAddress(QStringLiteral("FEkPartA/kVolume;08FEkPartB/kVolume"));
    EXPECT_EQ(api.MAPI_assignServerChannel(&proxy, 5), S_OK);
    EXPECT_TRUE(proxy.connected);
    EXPECT_EQ(proxy.block, kPartA);
    EXPECT_EQ(proxy.channel, 5);
    EXPECT_EQ(proxy.memAPI, &api);
    EXPECT_EQ(api.MAPI_assignServerChannel(&proxy, 18), S_OK);
    EXPECT_EQ(proxy.block, kPartB);
    EXPECT_EQ(proxy.channel, 2);
    EXPECT_EQ(proxy.connects, 2);
    // No entry serves channel 30: unconnected and hidden.
    EXPECT_EQ(api.MAPI_assignServerChannel(&proxy, 30), S_OK);
    EXPECT_FALSE(proxy.connected);
    EXPECT_TRUE(proxy.isHidden());
}

// The entry's base is 0, so channel 3 becomes 3 + 1 = 4.
TEST_F(ModelServiceNamedAddressTest, FdResolvesToTheChannelPlusOne) {
    ProxyWidget proxy;
    proxy.setNamedAddress(QStringLiteral("FDkPartA/kVolume"));
    api.MAPI_assignServerChannel(&proxy, 3);
    EXPECT_EQ(proxy.channel, 4);
}

TEST_F(ModelServiceNamedAddressTest, ParameterCodesAddTheChannel) {
    // Entries written by hand: the parser yields no negative parameters.
    struct Case {
        SINT16 parameter;
        int expected;
    };
    // Bound for channel 4, the second entry applies, as it serves 2 to 5. The codes add to the
    // whole channel and not to the position 2 inside the entry: -3 and -1003 both give 4 + 2 = 6,
    // and -1001 gives 4 + 0 = 4.
    for (const Case c : {Case{-3, 6}, Case{-1001, 4}, Case{-1003, 6}}) {
        ProxyWidget proxy;
        proxy.addressList.addresses = new IMemAPI::TSingleAddress[2];
        proxy.addressList.count = 2;
        proxy.addressList.addresses[0] = IMemAPI::TSingleAddress{{kPartA, -2, -1}, 0, 2};
        proxy.addressList.addresses[1] = IMemAPI::TSingleAddress{{kPartA, 0, c.parameter}, 2, 4};
        api.MAPI_assignServerChannel(&proxy, 4);
        EXPECT_TRUE(proxy.connected);
        EXPECT_EQ(proxy.parameter, c.expected) << c.parameter;
    }
    // A catch-all entry serves a channel outside its range too.
    ProxyWidget proxy;
    proxy.addressList.addresses = new IMemAPI::TSingleAddress[1];
    proxy.addressList.count = 1;
    // Base 0 and count 1 cover channel 0 alone, but the code -1001 makes the entry match channel 9
    // and gives parameter 9.
    proxy.addressList.addresses[0] = IMemAPI::TSingleAddress{{kPartA, 0, -1001}, 0, 1};
    api.MAPI_assignServerChannel(&proxy, 9);
    EXPECT_TRUE(proxy.connected);
    EXPECT_EQ(proxy.parameter, 9);
}

// A negative channel is refused before anything is stored in the proxy: no API pointer and no
// event filter. A null proxy gets the same E_FAIL.
TEST_F(ModelServiceNamedAddressTest, NegativeChannelLeavesTheProxyUntouched) {
    ProxyWidget proxy;
    proxy.setNamedAddress(QStringLiteral("00kEditorState/kOnline"));
    EXPECT_EQ(api.MAPI_assignServerChannel(&proxy, -1), E_FAIL);
    EXPECT_EQ(proxy.memAPI, nullptr);
    EXPECT_FALSE(proxy.connected);
    EXPECT_FALSE(proxy.eventFilterInstalled);
    EXPECT_EQ(api.MAPI_assignServerChannel(nullptr, 0), E_FAIL);
}

// Unlike a negative channel, a bad name is no error of the call: it returns S_OK and installs the
// event filter, and the failure shows in the proxy's state, which is unconnected, hidden and with
// an empty list.
TEST_F(ModelServiceNamedAddressTest, MalformedNameLeavesTheProxyUnconnectedAndHidden) {
    ProxyWidget proxy;
    proxy.setNamedAddress(QStringLiteral("00kNoSuchBlock/kX"));
    EXPECT_EQ(api.MAPI_assignServerChannel(&proxy, 0), S_OK);
    EXPECT_FALSE(proxy.connected);
    EXPECT_EQ(proxy.addressList.count, 0);
    EXPECT_TRUE(proxy.isHidden());
    EXPECT_TRUE(proxy.eventFilterInstalled);
}

// The page's widgets are searched at every depth used here, and the channel is given to both
// proxies. The reload count of 1 and the silence counter back at 0 show that the blocking done
// while binding is undone at the end.
TEST_F(ModelServiceNamedAddressTest, BindingAPageBindsEveryProxyAndReloadsOnceAfterwards) {
    QWidget page;
    auto* a = new ProxyWidget;
    a->setParent(&page);
    a->setNamedAddress(QStringLiteral("FEkPartA/kVolume"));
    // A plain widget in between, so that looking at the page's direct children would miss b.
    auto* holder = new QWidget(&page);
    auto* b = new ProxyWidget;
    b->setParent(holder);
    b->setNamedAddress(QStringLiteral("00kEditorState/kOnline"));
    EXPECT_EQ(api.MAPI_assignServer(&page, 7), S_OK);
    EXPECT_TRUE(a->connected);
    EXPECT_TRUE(b->connected);
    EXPECT_EQ(a->channel, 7);
    EXPECT_EQ(a->reloads, 1);
    EXPECT_EQ(b->reloads, 1);
    EXPECT_FALSE(a->signalsBlocked());
    EXPECT_EQ(a->silenceCounter, 0);
    // Binding again for another channel re-resolves from the list.
    api.MAPI_assignServer(&page, 3);
    EXPECT_EQ(a->channel, 3);
    EXPECT_FALSE(api.MAPI_qself()->signalsBlocked());
}

// Without a named address, binding builds the list from the address already set, with the channel
// count 2 of kLevels. The entry keeps the fixed channel 1, so binding for channel 0 or for channel
// 1 leads to the same place.
TEST_F(ModelServiceNamedAddressTest, ABareProxyWithAnAddressGetsAOneEntryListAndStaysBoundOnRebinding) {
    ProxyWidget proxy;
    proxy.setMemAPIaddress(kLevels, kLevel, 1);
    EXPECT_EQ(api.MAPI_assignServer(&proxy, 0), S_OK);
    ASSERT_EQ(proxy.addressList.count, 1);
    EXPECT_EQ(proxy.addressList.addresses[0].channelCount, 2);
    EXPECT_TRUE(proxy.connected);
    EXPECT_EQ(proxy.channel, 1);
    api.MAPI_assignServer(&proxy, 1);
    EXPECT_TRUE(proxy.connected);
    EXPECT_EQ(proxy.channel, 1);
}

TEST_F(ModelServiceNamedAddressTest, BindingIsSkippedWhileClosingDown) {
    ProxyWidget proxy;
    proxy.setNamedAddress(QStringLiteral("00kEditorState/kOnline"));
    // Must come before the binding. The call still reports S_OK, so the untouched proxy is the
    // only sign that it was skipped.
    api.MAPI_closingDown(true);
    EXPECT_EQ(api.MAPI_assignServer(&proxy, 0), S_OK);
    EXPECT_FALSE(proxy.connected);
    EXPECT_EQ(proxy.memAPI, nullptr);
}

// FE bound for channel 1 resolves to kLevels channel 1, and a write to that address must then
// reach the notifier.
TEST_F(ModelServiceNamedAddressTest, NotifierBoundByNameFollowsItsAddress) {
    CSimpleNotifier_tollan* level = bind("level", QStringLiteral("FEkLevels/kLevel"), 1);
    EXPECT_TRUE(level->connected);
    EXPECT_EQ(level->channel, 1);
    // Binding itself reloads the value and records it; without clearing, the size check below
    // would count that too.
    recorder.log.clear();
    api.MAPI_setIndParam(kLevels, kLevel, 1, 42, 0, IMemAPI::EPostAction_Default);
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0].second, 42);
}

} // namespace
