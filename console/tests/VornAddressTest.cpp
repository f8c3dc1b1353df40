// Named-address resolution over the editor's real leaf maps: the instance codes
// FE, FD, FC and FB, entries chosen by index, and the offsets kept from an earlier
// assignment.
#include "console/VornIMemAPI.h"
#include "framework/memapi/MemProxy.h"
#include "framework/utilities/tests/QtTestEnvironment.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// A widget that is also a memory proxy, so a test can pass it to the object directly or place it
// under a page widget. The two overrides do nothing because the tests judge only the address
// fields and the connected flag.
class AddressProxy : public QWidget, public TMemProxy_tollan {
public:
    explicit AddressProxy(QWidget* parent = nullptr) : QWidget(parent) {}
    void process(const Q_UINT8*, int, Q_UINT32) override {}
    void connectMemAPI() override {}
};

// One object for the whole suite: resolution only reads the maps.
class VornAddress : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        object = new VornIMemAPI_tollan(nullptr, VornIMemAPI_tollan::kIUnknownInterfaceBytes, false);
    }
    static void TearDownTestSuite() {
        object->Release();
        object = nullptr;
    }
    struct Triple {
        SINT16 block;
        SINT16 parameter;
        SINT16 part;
        bool operator==(const Triple&) const = default;
    };
    static Triple of(const AddressProxy& p) { return {p.block, p.parameter, p.channel}; }
    // Resolves a name without any proxy, so expected blocks and parameters come from the maps
    // instead of literals. Only the first entry counts; a name that yields none gives -1 in all
    // three fields, which no successful assignment here expects. The caller owns the parsed array,
    // so its values are copied out before the delete[].
    static Triple named(const char* name) {
        IMemAPI::TCompleteAddress list{0, nullptr};
        QString const text = QString::fromLatin1(name);
        object->MAPI_parse(list, &text);
        Triple t{-1, -1, -1};
        if (list.count > 0) t = {list.addresses[0].block, list.addresses[0].parameter, list.addresses[0].channel};
        delete[] list.addresses;
        return t;
    }

    static inline VornIMemAPI_tollan* object = nullptr;
};

TEST_F(VornAddress, ThePagesPartElementAndIndexMakeTheAddress) {
    Triple const hold = named("FEkArpeggioPartParam8/kHold");
    AddressProxy arpeggio;
    arpeggio.setNamedAddress(QStringLiteral("FEkArpeggioPartParam8/kHold"));
    EXPECT_EQ(object->MAPI_assignServerPart(&arpeggio, 5), S_OK);
    EXPECT_EQ(of(arpeggio), (Triple{hold.block, hold.parameter, 5}));
    EXPECT_TRUE(arpeggio.connected);

    // FC: the element moves the block; a later part change keeps it.
    Triple const wave = named("FCkVoiceElementParam8/kWaveSelect");
    QWidget page;
    auto* element = new AddressProxy(&page);
    element->setNamedAddress(QStringLiteral("FCkVoiceElementParam8/kWaveSelect"));
    // The proxy is reached through its parent page. Part 2 goes to the channel and element 5 is
    // added to the block, giving wave.block + 5.
    EXPECT_EQ(object->MAPI_assignServerPartElement(&page, 2, 5), S_OK);
    EXPECT_EQ(of(*element), (Triple{SINT16(wave.block + 5), wave.parameter, 2}));
    // Only the part is given here, so a block still at wave.block + 5 shows that the element
    // offset outlives the call that set it.
    EXPECT_EQ(object->MAPI_assignServerPart(&page, 3), S_OK);
    EXPECT_EQ(of(*element), (Triple{SINT16(wave.block + 5), wave.parameter, 3}));

    // FD: the index moves the block, the part is the entry's start.
    Triple const type = named("FDkVoiceInsertionBlockParam16/kTypeIndex");
    AddressProxy insertion;
    insertion.setNamedAddress(QStringLiteral("FDkVoiceInsertionBlockParam16/kTypeIndex"));
    EXPECT_EQ(object->MAPI_assignServerBlock(&insertion, 3), S_OK);
    EXPECT_EQ(of(insertion), (Triple{SINT16(type.block + 3), type.parameter, 0}));
}

TEST_F(VornAddress, AnIndexFallsIntoTheEntryThatCoversIt) {
    // 16 multi parts, then 2 audio-input parts.
    AddressProxy both;
    both.setNamedAddress(QStringLiteral("FEkMultiPartParam8/kReceiveChannel;02FEkMultiAudioInputPartParam8/kVolume"));
    Triple const input = named("FEkMultiAudioInputPartParam8/kVolume");
    Triple const part = named("FEkMultiPartParam8/kReceiveChannel");
    // The first entry covers indexes 0 to 15, so 17 lands in the second at 17 - 16 = 1.
    EXPECT_EQ(object->MAPI_assignServerPart(&both, 17), S_OK);
    EXPECT_EQ(of(both), (Triple{input.block, input.parameter, 1}));
    // Going back to 4 shows that the entry is chosen from the whole list at each assignment, not
    // from the one used last.
    EXPECT_EQ(object->MAPI_assignServerPart(&both, 4), S_OK);
    EXPECT_EQ(of(both), (Triple{part.block, part.parameter, 4}));
}

TEST_F(VornAddress, PartsBelowMinusOneAreRefusedAndMinusOneTakesThePartItHas) {
    AddressProxy proxy;
    proxy.setNamedAddress(QStringLiteral("FEkArpeggioPartParam8/kHold"));
    // Taken after the name is set, so the comparison isolates what the refused call does to the
    // address.
    Triple const before = of(proxy);
    EXPECT_EQ(object->MAPI_assignServerAddress(&proxy, -1, -1, -2), E_FAIL);
    EXPECT_EQ(of(proxy), before);
    EXPECT_FALSE(proxy.connected);
    // No part yet: part 0.
    EXPECT_EQ(object->MAPI_assignServerAddress(&proxy, -1, -1, -1), S_OK);
    EXPECT_EQ(proxy.channel, 0);
}

TEST_F(VornAddress, AProxyBoundByNumberKeepsItsFixedPart) {
    AddressProxy proxy;
    proxy.block = 45;
    proxy.parameter = 1;
    proxy.channel = 3;
    // With no name set, the address comes from the three fields alone. Asking for part 7 succeeds,
    // yet the channel stays 3 and the list ends up with a single entry.
    EXPECT_EQ(object->MAPI_assignServerPart(&proxy, 7), S_OK);
    EXPECT_EQ(proxy.addressList.count, 1);
    EXPECT_EQ(of(proxy), (Triple{45, 1, 3}));
}

} // namespace
