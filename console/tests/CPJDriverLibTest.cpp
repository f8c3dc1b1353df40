/*
 * Runs CPJDriverLib against a fake driver and checks what it answers about devices, channels and
 * options. Plain device descriptions are turned into raw byte blocks, the fake device hands those
 * to the library, and the tests compare the parsed results with the descriptions. The device must
 * be installed before the library is constructed, and refreshDevices must succeed before any
 * lookup, because lookups walk the library's cached device list. Channel counts, channel names and
 * the current option are read from the driver at call time, so tests change the fake's answers in
 * mid-test and see the effect without a refresh.
 */
#include "console/CPJDriverLib.h"

#include "framework/utilities/tests/QtTestEnvironment.h"
#include "platform/iokit/FakeFWStreamDriver.h"

#include "CPJTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Krestal::CPJChannelNameList;
using Krestal::CPJDriverLib;
using Krestal::kCPJBadOption;
using TollanFakeFW::TDevice;
using TollanFakeFW::TDriverScope;

namespace {

using Bytes = std::vector<UINT8>;

constexpr char kModelA[] = "KRESTAL PJ-FW10";
constexpr char kModelB[] = "KRESTAL PJ-FW16";
constexpr char kOtherModel[] = "VELKOR NEBLA FW";

using cpj_test::putWord;

// Copies the text with its terminator into a 32-byte field, so 31 characters is the longest that
// fits. A failed ASSERT returns from this helper only; the calling test goes on, marked as failed,
// with the field left zero.
void putText(Bytes& block, UINT32 byteOffset, const std::string& text)
{
    ASSERT_LT(text.size(), 32u);
    std::memcpy(block.data() + byteOffset, text.c_str(), text.size() + 1);
}

// One device as the driver describes it.
struct TAudioDevice {
    // Written to the blocks as two 32-bit words, high first. 0x0000000200000002 therefore appears
    // as {2, 2} in the driver calls checked further down.
    UINT64 id = 0;
    std::string model;
    std::string display;
    // An option's position in this list is the number the driver uses for it. The system info
    // block takes at most eight.
    std::vector<std::string> options;
    std::vector<std::string> names1; // direction 1
    std::vector<std::string> names0; // direction 0
};

// Builds the block that describes the devices: a 60-byte head with the device count in word 14,
// then three records of 4808 bytes, 60 + 3 * 4808 = 14484. Records of absent devices stay zero.
Bytes systemInfo(const std::vector<TAudioDevice>& devices)
{
    Bytes info(14484, 0);
    putWord(info, 0, 14484);
    putWord(info, 14 * 4, static_cast<UINT32>(devices.size()));
    for (std::size_t d = 0; d < devices.size() && d < 3; ++d) {
        // The second device (d = 1) starts at 60 + 4808 = 4868, so its model name lies at 4900 and
        // its display name at 4964.
        UINT32 const record = 60 + static_cast<UINT32>(d) * 4808;
        putWord(info, record + 4, static_cast<UINT32>(devices[d].id >> 32));
        putWord(info, record + 8, static_cast<UINT32>(devices[d].id));
        putText(info, record + 32, devices[d].model);
        putText(info, record + 96, devices[d].display);
        // The count is followed directly by the option texts, 32 bytes each. Eight of them end at
        // record offset 440 + 256 = 696.
        putWord(info, record + 436, static_cast<UINT32>(devices[d].options.size()));
        for (std::size_t o = 0; o < devices[d].options.size() && o < 8; ++o)
            putText(info, record + 440 + static_cast<UINT32>(o) * 32, devices[d].options[o]);
    }
    return info;
}

// Builds the block that carries one device's channel names. Each direction has a count word
// followed by 32-byte names: direction 0 counts at byte 696 with names from 700, direction 1
// counts at byte 2752 with names from 2756. Each area has room for 64 names, and the loops rely on
// the lists being no longer than that.
Bytes statusBlock(const TAudioDevice& device)
{
    Bytes status(4808, 0);
    putWord(status, 0, 4808);
    putWord(status, 174 * 4, static_cast<UINT32>(device.names0.size()));
    for (std::size_t i = 0; i < device.names0.size(); ++i)
        putText(status, 175 * 4 + static_cast<UINT32>(i) * 32, device.names0[i]);
    putWord(status, 688 * 4, static_cast<UINT32>(device.names1.size()));
    for (std::size_t i = 0; i < device.names1.size(); ++i)
        putText(status, 689 * 4 + static_cast<UINT32>(i) * 32, device.names1[i]);
    return status;
}

// A name may fill its whole field without a terminator, so the length is bounded by the field size
// instead of being left to the string constructor.
std::string nameText(const CPJChannelName& name)
{
    return std::string(name.text, ::strnlen(name.text, sizeof name.text));
}

// Three devices: another model with two outputs, a supported one with three,
// another model with two again.
std::vector<TAudioDevice> mixedDevices()
{
    // The initializers follow member order, so direction 1 names come before direction 0 names.
    // With an unsupported device on either side of Desk the different ways of counting give
    // different numbers: Desk is cached device 1, supported device 0, and its first direction 1
    // channel has running index 2.
    return {
        {0x0000000100000001ull, kOtherModel, "Synth", {}, {"Out 1", "Out 2"}, {"In 1"}},
        {0x0000000200000002ull, kModelA, "Desk", {"44.1 kHz", "48 kHz", "96 kHz"}, {"Main L", "Main R", "Aux"},
         {"Mic 1", "Mic 2"}},
        {0x0000000300000003ull, kOtherModel, "Rack", {}, {"Out A", "Out B"}, {}},
    };
}

class CPJDriverLibTest : public ::testing::Test {
protected:
    // The current device of the driver, describing devices.
    std::shared_ptr<TDevice> install(const std::vector<TAudioDevice>& devices)
    {
        // The second argument of setStatus is the answer the driver gives for that device's
        // status: 0 lets the read succeed, and the tests pass 1 to make it fail. The returned
        // pointer lets a test change these answers later.
        auto device = driver.addDevice();
        device->currentFlag = 1;
        device->systemInfo = systemInfo(devices);
        for (const TAudioDevice& audio : devices)
            device->setStatus(audio.id, 0, statusBlock(audio));
        return device;
    }

    // Runs after the locals of the test body are destroyed, the library among them, so a handle
    // still open here was not released by its owner.
    void TearDown() override { EXPECT_EQ(TollanFakeFW::openHandleCount(), 0); }

    TDriverScope driver;
};

} // namespace

// ---- The device list ---------------------------------------------------------------------

TEST_F(CPJDriverLibTest, WithoutADeviceTheListIsAllZeroAndTrue)
{
    CPJDriverLib lib;
    CPJDeviceInfo list;
    // Filled with a non-zero pattern so that the comparison below proves the library cleared the
    // entire structure rather than left it alone.
    std::memset(&list, 0xEE, sizeof list);
    EXPECT_TRUE(lib.getDeviceList(&list));
    CPJDeviceInfo const zero{};
    EXPECT_EQ(std::memcmp(&list, &zero, sizeof list), 0);
    // An empty list makes refreshDevices answer 0, although reading that same list counts as a
    // success for getDeviceList.
    EXPECT_EQ(lib.refreshDevices(), 0);
    EXPECT_EQ(lib.cachedDevices().count, 0u);
    EXPECT_EQ(lib.channelTotal(0), 0u);
    EXPECT_EQ(lib.channelTotal(1), 0u);
}

TEST_F(CPJDriverLibTest, TheDeviceListIsReadFromTheCurrentDeviceAndDestructionReleasesIt)
{
    auto device = install(mixedDevices());
    {
        CPJDriverLib lib;
        // The constructor already takes an interface of the current device. That is the first of
        // the two calls to slot 7 counted below; the read of the list makes the second.
        EXPECT_EQ(device->liveInterfaces(), 1);
        CPJDeviceInfo list{};
        ASSERT_TRUE(lib.getDeviceList(&list));
        EXPECT_EQ(list.count, 3u);
        EXPECT_STREQ(reinterpret_cast<const char*>(list.devices[1].bytes + kCPJEntryModelName), kModelA);
        EXPECT_STREQ(reinterpret_cast<const char*>(list.devices[2].bytes + kCPJEntryDisplayName), "Rack");
        // The current device is asked again before each read.
        EXPECT_EQ(device->callCount(7), 2);

        device->systemInfoAnswer = 1;
        EXPECT_FALSE(lib.getDeviceList(&list));
        EXPECT_FALSE(lib.getDeviceList(nullptr));
    }
    // The library went out of scope with the inner block, while the shared pointer keeps the fake
    // device alive to be asked what is still held.
    EXPECT_EQ(device->liveInterfaces(), 0);
    EXPECT_EQ(device->livePlugIns(), 0);
}

TEST_F(CPJDriverLibTest, RefreshAddsUpTheSupportedDevicesOnlyAndAFailedReadKeepsTheCache)
{
    std::vector<TAudioDevice> devices = mixedDevices();
    devices[2].model = kModelB; // two supported devices now
    auto device = install(devices);
    CPJDriverLib lib;
    ASSERT_EQ(lib.refreshDevices(), 1);
    EXPECT_EQ(lib.cachedDevices().count, 3u);
    // Desk gives 3 and Rack 2. Synth's two outputs are left out because its model is not
    // supported, though it is one of the three cached devices.
    EXPECT_EQ(lib.channelTotal(1), 3u + 2u);
    EXPECT_EQ(lib.channelTotal(0), 2u + 0u);

    CPJDeviceInfo const before = lib.cachedDevices();
    // The answer fails and the block is emptied as well, so a cache that took over the block in
    // spite of the failure would show up as changed.
    device->systemInfoAnswer = 1;
    device->systemInfo = systemInfo({});
    EXPECT_EQ(lib.refreshDevices(), 0);
    EXPECT_EQ(std::memcmp(&lib.cachedDevices(), &before, sizeof before), 0);
    EXPECT_EQ(lib.channelTotal(1), 5u);
    EXPECT_EQ(lib.channelTotal(0), 2u);

    // A count that cannot be read adds nothing.
    device->systemInfoAnswer = 0;
    device->systemInfo = systemInfo(devices);
    // Desk's status now fails, so direction 1 drops from 5 to Rack's 2 and direction 0 to Rack's
    // 0. The refresh itself still answers 1, since the device list was read.
    device->setStatus(devices[1].id, 1, statusBlock(devices[1]));
    EXPECT_EQ(lib.refreshDevices(), 1);
    EXPECT_EQ(lib.channelTotal(1), 2u);
    EXPECT_EQ(lib.channelTotal(0), 0u);

    // A read list without devices empties the cache and answers 0.
    device->systemInfo = systemInfo({});
    EXPECT_EQ(lib.refreshDevices(), 0);
    EXPECT_EQ(lib.cachedDevices().count, 0u);
    EXPECT_EQ(lib.channelTotal(1), 0u);
}

TEST(CPJDriverLibModelTest, OnlyTheTwoModelNamesAreSupported)
{
    struct Case {
        const char* name;
        bool supported;
    };
    // The near misses show that the entire name has to match, case included: a name cut short by
    // one character and one with a trailing space are both refused.
    const Case cases[] = {
        {kModelA, true},      {kModelB, true},        {nullptr, false},           {"", false},
        {kOtherModel, false}, {"KRESTAL PJ-FW1", false}, {"krestal pj-fw10", false}, {"KRESTAL PJ-FW10 ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPJDriverLib::isSupportedModel(c.name), c.supported) << (c.name ? c.name : "(null)");
}

TEST(CPJDriverLibNoSystemTest, WithoutASystemObjectEveryOperationAnswersFailure)
{
    CPJDriverLib lib(nullptr);
    CPJDeviceInfo list{};
    EXPECT_FALSE(lib.getDeviceList(&list));
    EXPECT_EQ(lib.refreshDevices(), 0);
    CPJChannelNameList names;
    EXPECT_EQ(lib.buildChannelNameList(names), 0);
    EXPECT_EQ(lib.channelNamesChanged(names), 0);
    SINT32 device = 7;
    EXPECT_EQ(lib.findChannelInAnyDevice(1, "Desk Aux", &device), -1);
    EXPECT_EQ(lib.globalChannelIndex(1, "Desk Aux"), -1);
    // The non-zero start values tell outputs that are left alone on failure, like base, from those
    // that are set, like supported, which becomes -1.
    UINT32 base = 9;
    EXPECT_EQ(lib.channelBase(1, 0, 0, &base), 0);
    EXPECT_EQ(base, 9u);
    SINT32 supported = 5;
    CPJChannelName name{};
    EXPECT_EQ(lib.channelNameAt(1, 0, nullptr, &name, &supported), 0);
    EXPECT_EQ(supported, -1);
    std::string label = "x";
    EXPECT_FALSE(lib.channelLabelAt(1, 0, &label, &supported));
    EXPECT_EQ(lib.getDeviceOption("Desk"), -1);
    // 0 is not proof that an option was set: an id that is not in the cache gets the same answer.
    EXPECT_EQ(lib.setDeviceOption(2, 2, "48 kHz"), 0);
}

// ---- Running indexes -----------------------------------------------------------------------

TEST_F(CPJDriverLibTest, RunningIndexesFindTheirDeviceAndOnlySupportedDevicesGiveNames)
{
    install(mixedDevices());
    CPJDriverLib lib;
    ASSERT_EQ(lib.refreshDevices(), 1);

    // Direction 1 counts: Synth 2, Desk 3, Rack 2.
    struct Case {
        UINT32 direction;
        UINT32 index;
        // Return value of channelNameAt, which is 1 only when the index falls on a supported
        // device. The channel and name columns count only in that case.
        SINT32 nameAnswer;
        UINT32 channel;
        const char* name;
        // Return value of channelLabelAt. The label text can be filled in even where this is
        // false, as for Synth, which comes before any supported device.
        bool labelAnswer;
        const char* label;
        // Number of the last supported device met on the walk up to the index, from 0, or -1 if
        // there was none or the index lies past the last channel. Rack thus reports Desk's 0.
        SINT32 supported;
    };
    // A running index counts the channels of supported and unsupported devices alike. Index 4 in
    // direction 1 passes Synth's 2 and lands on Desk's channel 2, "Aux"; index 5 passes 2 + 3 and
    // lands on Rack's first.
    const Case cases[] = {
        {1, 0, 0, 0, "", false, "Synth Out 1", -1},
        {1, 1, 0, 0, "", false, "Synth Out 2", -1},
        {1, 2, 1, 0, "Main L", true, "Desk Main L", 0},
        {1, 4, 1, 2, "Aux", true, "Desk Aux", 0},
        // Another model after a supported device: no name, but a label and true.
        {1, 5, 0, 0, "", true, "Rack Out A", 0},
        {1, 6, 0, 0, "", true, "Rack Out B", 0},
        {1, 7, 0, 0, "", false, "", -1},
        // Direction 0: Synth 1, Desk 2, Rack 0.
        {0, 0, 0, 0, "", false, "Synth In 1", -1},
        {0, 2, 1, 1, "Mic 2", true, "Desk Mic 2", 0},
        {0, 3, 0, 0, "", false, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " index " << c.index);
        UINT32 channel = 99;
        CPJChannelName name{};
        SINT32 supported = 42;
        EXPECT_EQ(lib.channelNameAt(c.direction, c.index, &channel, &name, &supported), c.nameAnswer);
        if (c.nameAnswer) {
            EXPECT_EQ(channel, c.channel);
            EXPECT_EQ(nameText(name), c.name);
            EXPECT_EQ(supported, c.supported);
        } else {
            // Without a name the channel output keeps its old value, but the supported index is
            // still overwritten with -1.
            EXPECT_EQ(channel, 99u);
            EXPECT_EQ(supported, -1);
        }
        std::string label;
        supported = 42;
        EXPECT_EQ(lib.channelLabelAt(c.direction, c.index, &label, &supported), c.labelAnswer);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(supported, c.supported);
    }
}

TEST_F(CPJDriverLibTest, ARunningIndexWalkEndsAtACountThatCannotBeRead)
{
    std::vector<TAudioDevice> devices = mixedDevices();
    auto device = install(devices);
    CPJDriverLib lib;
    ASSERT_EQ(lib.refreshDevices(), 1);
    // Index 2 belongs to Desk, but Synth's count has to be subtracted first to know that. With
    // that count unreadable the walk stops and leaves the label empty, whereas refreshDevices
    // merely adds nothing for such a device.
    device->setStatus(devices[0].id, 1, statusBlock(devices[0]));
    CPJChannelName name{};
    SINT32 supported = 3;
    EXPECT_EQ(lib.channelNameAt(1, 2, nullptr, &name, &supported), 0);
    EXPECT_EQ(supported, -1);
    std::string label;
    EXPECT_FALSE(lib.channelLabelAt(1, 2, &label, &supported));
    EXPECT_EQ(label, "");
}

// ---- Finding channels by label -----------------------------------------------------------

TEST_F(CPJDriverLibTest, ChannelsAreFoundByDisplayAndChannelName)
{
    std::vector<TAudioDevice> devices = mixedDevices();
    devices[2].model = kModelB;
    auto device = install(devices);
    CPJDriverLib lib;
    ASSERT_EQ(lib.refreshDevices(), 1);
    const CPJDeviceInfo& cache = lib.cachedDevices();

    CPJChannelName names[3]{};
    std::strcpy(names[0].text, "Main L");
    std::strcpy(names[1].text, "Main R");
    std::strcpy(names[2].text, "Aux");
    // A label is the display name, a space and the channel name. Both parts must match, so the
    // channel name alone or another device's display name finds nothing.
    EXPECT_EQ(lib.findChannel(1, "Desk Main R", cache.devices[1], names), 1);
    EXPECT_EQ(lib.findChannel(1, "Main R", cache.devices[1], names), -1);
    EXPECT_EQ(lib.findChannel(1, "Synth Main R", cache.devices[1], names), -1);
    EXPECT_EQ(lib.findChannel(1, nullptr, cache.devices[1], names), -1);

    SINT32 index = 7;
    EXPECT_EQ(lib.findChannelInAnyDevice(1, "Rack Out B", &index), 1);
    // The same channel gives two device numbers: 2 is Rack's place in the cached list, 1 its place
    // among the supported devices.
    EXPECT_EQ(index, 2);
    EXPECT_EQ(lib.findChannelInSupportedDevice(1, "Rack Out B", &index), 1);
    EXPECT_EQ(index, 1); // the second supported device
    EXPECT_EQ(lib.findChannelInSupportedDevice(1, "Synth Out 1", &index), -1);
    EXPECT_EQ(lib.findChannelInAnyDevice(1, "Synth Out 1", &index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(lib.findChannelInAnyDevice(0, "Rack Out B", &index), -1);

    // Channels of the devices in front are added whether supported or not: Synth 2, Desk 3, then
    // channel 1 of Rack, giving 6.
    EXPECT_EQ(lib.globalChannelIndex(1, "Rack Out B"), 2 + 3 + 1);
    EXPECT_EQ(lib.globalChannelIndex(0, "Desk Mic 2"), 1 + 1);
    EXPECT_EQ(lib.globalChannelIndex(1, "Nowhere"), -1);

    // The second argument counts supported devices from 0, so 0 is Desk, 1 is Rack, and 2 does not
    // exist.
    EXPECT_EQ(lib.findChannelInNthSupportedDevice(1, 0, "Desk Aux"), 2);
    EXPECT_EQ(lib.findChannelInNthSupportedDevice(1, 1, "Desk Aux"), -1);
    EXPECT_EQ(lib.findChannelInNthSupportedDevice(1, 1, "Rack Out A"), 0);
    EXPECT_EQ(lib.findChannelInNthSupportedDevice(1, 2, "Rack Out A"), -1);

    UINT32 base = 0;
    // Answers through base the running index of the first channel of the nth supported device,
    // plus the offset passed as third argument. Desk starts after Synth's two channels, hence 2 +
    // 10. If there is no such device, base keeps its value.
    EXPECT_EQ(lib.channelBase(1, 0, 10, &base), 1);
    EXPECT_EQ(base, 2u + 10u);
    EXPECT_EQ(lib.channelBase(1, 1, 0, &base), 1);
    EXPECT_EQ(base, 2u + 3u);
    base = 77;
    EXPECT_EQ(lib.channelBase(1, 2, 0, &base), 0);
    EXPECT_EQ(base, 77u);

    // A count that cannot be read.
    device->setStatus(devices[0].id, 1, statusBlock(devices[0]));
    EXPECT_EQ(lib.findChannelInAnyDevice(1, "Synth Out 1", &index), -1);
    // A search by label skips the unreadable Synth and still finds Desk's channel, because its
    // answer is relative to the device. The global index and the base depend on Synth's count and
    // therefore fail.
    EXPECT_EQ(lib.findChannelInAnyDevice(1, "Desk Aux", &index), 2);
    EXPECT_EQ(lib.globalChannelIndex(1, "Desk Aux"), -1);
    EXPECT_EQ(lib.channelBase(1, 0, 0, &base), 0);
}

// ---- Channel-name lists ------------------------------------------------------------------

TEST(CPJDriverLibNamesTest, NamesDifferOnlyWithinTheCount)
{
    CPJChannelName a[3]{};
    CPJChannelName b[3]{};
    std::strcpy(a[0].text, "One");
    std::strcpy(b[0].text, "One");
    std::strcpy(a[1].text, "Two");
    std::strcpy(b[1].text, "Twox");
    // Bytes after the terminator are not part of a name.
    a[0].text[10] = 'z';
    EXPECT_EQ(CPJDriverLib::namesDiffer(1, a, b), 0);
    // "Two" against "Twox" lies in the second pair, so it shows only once the count reaches 2.
    EXPECT_EQ(CPJDriverLib::namesDiffer(2, a, b), 1);
    EXPECT_EQ(CPJDriverLib::namesDiffer(0, a, b), 0);
    // A full 32-byte name without a terminator is compared up to its end.
    std::memset(a[2].text, 'q', 32);
    std::memset(b[2].text, 'q', 32);
    // Makes the second pair equal again, so the result for three names rests on the unterminated
    // pair.
    std::strcpy(b[1].text, "Two");
    EXPECT_EQ(CPJDriverLib::namesDiffer(3, a, b), 0);
}

TEST_F(CPJDriverLibTest, ChannelNameListsHoldEveryDevicesNamesAndNoticeChanges)
{
    std::vector<TAudioDevice> devices = mixedDevices();
    auto device = install(devices);
    CPJDriverLib lib;
    CPJChannelNameList list;
    // Nothing cached yet: an empty list, and no change can be told.
    EXPECT_EQ(lib.buildChannelNameList(list), 1);
    EXPECT_EQ(list.devices.count, 0u);
    EXPECT_EQ(lib.channelNamesChanged(list), 0);

    ASSERT_EQ(lib.refreshDevices(), 1);
    ASSERT_EQ(lib.buildChannelNameList(list), 1);
    ASSERT_EQ(list.records.size(), 3u);
    // The list carries its own copy of the cached device information, which later lets
    // channelNamesChanged notice that the devices themselves differ.
    EXPECT_EQ(std::memcmp(&list.devices, &lib.cachedDevices(), sizeof list.devices), 0);
    EXPECT_EQ(list.records[1]->count1, 3u);
    EXPECT_EQ(list.records[1]->count0, 2u);
    EXPECT_EQ(nameText(list.records[1]->names1[2]), "Aux");
    EXPECT_EQ(nameText(list.records[1]->names0[1]), "Mic 2");
    EXPECT_EQ(list.records[2]->count0, 0u);
    EXPECT_EQ(lib.channelNamesChanged(list), 0);

    // A renamed channel in direction 0.
    TAudioDevice renamed = devices[1];
    renamed.names0[1] = "Guitar";
    // There is no refresh after this: channelNamesChanged reads the names from the driver anew and
    // compares them with the list passed in.
    device->setStatus(renamed.id, 0, statusBlock(renamed));
    EXPECT_EQ(lib.channelNamesChanged(list), 1);
    // A channel more.
    renamed = devices[1];
    // Starts from the original description again, so the rename is gone and only the count
    // differs, 4 against 3.
    renamed.names1.push_back("Aux 2");
    device->setStatus(renamed.id, 0, statusBlock(renamed));
    EXPECT_EQ(lib.channelNamesChanged(list), 1);
    // One device less.
    device->setStatus(devices[1].id, 0, statusBlock(devices[1]));
    // Here a refresh is needed, since the set of devices comes from the cache. Desk's names were
    // restored first, leaving the missing Rack as the only difference.
    device->systemInfo = systemInfo({devices[0], devices[1]});
    ASSERT_EQ(lib.refreshDevices(), 1);
    EXPECT_EQ(lib.channelNamesChanged(list), 1);

    CPJDriverLib::clearChannelNameList(list);
    EXPECT_TRUE(list.records.empty());
}

TEST_F(CPJDriverLibTest, AFailedReadClearsTheChannelNameList)
{
    std::vector<TAudioDevice> devices = mixedDevices();
    auto device = install(devices);
    CPJDriverLib lib;
    ASSERT_EQ(lib.refreshDevices(), 1);
    CPJChannelNameList list;
    ASSERT_EQ(lib.buildChannelNameList(list), 1);
    // The last device fails, after the two in front of it could be read. The list must still end
    // up empty with its device information zeroed, never partly filled.
    device->setStatus(devices[2].id, 1, statusBlock(devices[2]));
    EXPECT_EQ(lib.buildChannelNameList(list), 0);
    EXPECT_TRUE(list.records.empty());
    CPJDeviceInfo const zero{};
    EXPECT_EQ(std::memcmp(&list.devices, &zero, sizeof zero), 0);
    // A fresh list that cannot be built tells no change.
    CPJChannelNameList previous;
    device->setStatus(devices[2].id, 0, statusBlock(devices[2]));
    ASSERT_EQ(lib.buildChannelNameList(previous), 1);
    // 0 therefore means either that nothing changed or that the names could not be read for
    // comparison.
    device->setStatus(devices[0].id, 1, statusBlock(devices[0]));
    EXPECT_EQ(lib.channelNamesChanged(previous), 0);
}

TEST_F(CPJDriverLibTest, ANameCountBeyondTheStatusBlockIsLimited)
{
    std::vector<TAudioDevice> devices = {mixedDevices()[1]};
    auto device = install(devices);
    Bytes status = statusBlock(devices[0]);
    // Multiplied by the 32 bytes of a name, this count is 2 to the power of 35, which wraps to 0
    // in 32 bits. The count itself has to be limited, not just a size computed from it.
    putWord(status, 688 * 4, 0x40000000u);
    device->setStatus(devices[0].id, 0, status);
    CPJDriverLib lib;
    ASSERT_EQ(lib.refreshDevices(), 1);
    CPJChannelNameList list;
    ASSERT_EQ(lib.buildChannelNameList(list), 1);
    EXPECT_EQ(list.records[0]->count1, kCPJMaxChannelNames);
    EXPECT_EQ(nameText(list.records[0]->names1[0]), "Main L");
    // The device output is optional: a null pointer is accepted in a search that finds nothing.
    EXPECT_EQ(lib.findChannelInAnyDevice(1, "Nothing", nullptr), -1);
}

// ---- Device options ----------------------------------------------------------------------

TEST_F(CPJDriverLibTest, TheCurrentOptionIsReadByDisplayName)
{
    auto device = install(mixedDevices());
    CPJDriverLib lib;
    ASSERT_EQ(lib.refreshDevices(), 1);
    // The driver reports the option as a number; 1 picks the second text in Desk's list, "48 kHz".
    device->option = 1;
    EXPECT_EQ(lib.getDeviceOption("Desk"), 1);
    std::string name = "stale";
    lib.getDeviceOptionName("Desk", &name);
    EXPECT_EQ(name, "48 kHz");
    ASSERT_FALSE(device->calls().empty());
    EXPECT_EQ(device->calls().back().slot, 17);
    // The option is read by device id, high word then low word, after the display name has been
    // looked up in the cache.
    EXPECT_EQ(device->calls().back().args, (std::vector<UINT32>{2, 2}));

    // Not below the device's option count.
    device->option = 3;
    lib.getDeviceOptionName("Desk", &name);
    EXPECT_EQ(name, "");
    // A device without options, an unknown device, a failed read.
    device->option = 0;
    // Reset before each failing call, so that an empty result proves the output was cleared. Synth
    // has no options, so even option 0 is out of range.
    name = "stale";
    lib.getDeviceOptionName("Synth", &name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(lib.getDeviceOption("Nobody"), -1);
    EXPECT_EQ(lib.getDeviceOption(nullptr), -1);
    device->answers[17] = 1;
    EXPECT_EQ(lib.getDeviceOption("Desk"), -1);
    name = "stale";
    lib.getDeviceOptionName("Desk", &name);
    EXPECT_EQ(name, "");
}

TEST_F(CPJDriverLibTest, SettingAnOption)
{
    auto device = install(mixedDevices());
    CPJDriverLib lib;
    ASSERT_EQ(lib.refreshDevices(), 1);
    device->option = 1;

    // Already current: no driver call.
    EXPECT_EQ(lib.setDeviceOption(2, 2, "48 kHz"), 0);
    // Slot 27 is the call that sets an option. The current option is read through slot 17
    // beforehand, and an equal one ends the operation there.
    EXPECT_EQ(device->callCount(27), 0);

    EXPECT_EQ(lib.setDeviceOption(2, 2, "96 kHz"), 0);
    ASSERT_EQ(device->callCount(27), 1);
    // The id words are followed by the option's position in Desk's own list: "96 kHz" is the
    // third, so 2.
    EXPECT_EQ(device->calls().back().args, (std::vector<UINT32>{2, 2, 2}));
    EXPECT_EQ(device->option, 2u);

    struct Case {
        const char* what;
        UINT32 idHigh;
        UINT32 idLow;
        const char* option;
        SINT32 readAnswer;
        SINT32 answer;
    };
    // None of these may reach the driver's set call, which the unchanged call count after the loop
    // confirms. The option text is looked up only in the list of the addressed device, so Synth,
    // having none, refuses a rate that Desk offers.
    const Case cases[] = {
        {"not cached", 2, 3, "44.1 kHz", 0, 0},
        {"null name", 2, 2, nullptr, 0, kCPJBadOption},
        {"unknown option", 2, 2, "192 kHz", 0, kCPJBadOption},
        {"option of another device", 1, 1, "44.1 kHz", 0, kCPJBadOption},
        {"current option unreadable", 2, 2, "44.1 kHz", 1, kCPJBadOption},
    };
    for (const Case& c : cases) {
        device->answers[17] = c.readAnswer;
        EXPECT_EQ(lib.setDeviceOption(c.idHigh, c.idLow, c.option), c.answer) << c.what;
    }
    // The last case left the read failing. Without this reset the next call would end with
    // kCPJBadOption before reaching the set call.
    device->answers[17] = 0;
    EXPECT_EQ(device->callCount(27), 1);

    // The driver's failure is handed on.
    device->answers[27] = 5;
    // The caller gets 1, not the driver's own 5, and the device stays at the option set earlier.
    EXPECT_EQ(lib.setDeviceOption(2, 2, "44.1 kHz"), 1);
    EXPECT_EQ(device->option, 2u);
}
