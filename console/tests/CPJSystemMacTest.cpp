/*
 * Runs the macOS CPJ system against a scripted driver and checks which device it picks, how it
 * cuts up the driver's blocks and which answers it hands back. The fixture tests script devices
 * first, since initialize() is what finds them and chooses the current one. They then compare
 * results with the bytes of systemInfo() and statusBlock(), or with the calls the fake device
 * recorded. System objects are local to the test bodies, so they are gone before the fixture
 * counts open handles. The support-page tests script no driver: they replace the language list and
 * catch the opened URLs.
 */
#include "console/CPJSystemMac.h"

#include "framework/utilities/tests/QtTestEnvironment.h"
#include "platform/iokit/FakeFWStreamDriver.h"
#include "platform/iokit/IOKitLib.h"

#include "CPJTestSupport.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <cstring>
#include <vector>

using TollanFakeFW::TDriverScope;

namespace {

using Bytes = std::vector<UINT8>;

using cpj_test::putWord;

// Copies the terminating zero as well. There is no bounds check, so byteOffset plus the text and
// its zero must fit in the block.
void putText(Bytes& block, UINT32 byteOffset, const char* text)
{
    std::memcpy(block.data() + byteOffset, text, std::strlen(text) + 1);
}

// The system information with count devices; every byte of record d that
// the device list carries is filled with a value telling where it came from.
Bytes systemInfo(UINT32 count)
{
    // 14484 is a 60-byte header plus three records of 4808 bytes: 60 + 3 * 4808.
    Bytes info(14484, 0);
    putWord(info, 0, 14484);
    for (UINT32 w = 1; w <= 13; ++w)
        putWord(info, w * 4, 100 + w);
    putWord(info, 14 * 4, count);
    // All three records are filled whatever count says, so a reader that ignores count picks up
    // bytes that are not zero.
    for (UINT32 d = 0; d < 3; ++d) {
        // The values never reach zero and differ between records: record 0 holds 1 to 61, record 1
        // holds 65 to 125, record 2 holds 129 to 189. A skipped copy or a wrong record therefore
        // shows up in a comparison.
        for (UINT32 b = 4; b < 696; ++b)
            info[60 + d * 4808 + b] = static_cast<UINT8>(d * 64 + b % 61 + 1);
    }
    return info;
}

// A status block with counts and names in both directions.
Bytes statusBlock()
{
    // The block is four runs of one count word and 32 names of 32 bytes, back to back from byte
    // 696: 696 + 4 + 1024 = 1724, which is word 431, then words 688 and 945. The last run ends at
    // 3784 + 1024 = 4808, the size of the block.
    Bytes status(4808, 0);
    putWord(status, 0, 4808);
    putWord(status, 174 * 4, 2);
    putText(status, 175 * 4, "In 1");
    putText(status, 175 * 4 + 32, "In 2");
    putWord(status, 688 * 4, 3);
    putText(status, 689 * 4, "Out 1");
    putWord(status, 431 * 4, 4);
    putText(status, 432 * 4, "Second in");
    putWord(status, 945 * 4, 5);
    // The 32nd and last name, at bytes 4776 to 4807; reading one name more would leave the block.
    putText(status, 946 * 4 + 31 * 32, "Last second out");
    // Stops at byte 696, where the first count word stands, so the counts and names written above
    // survive.
    for (UINT32 b = 132; b < 696; ++b)
        status[b] = static_cast<UINT8>(b % 251);
    return status;
}

// Holds the driver scope for a whole test. A test body's own system object is destroyed before
// TearDown runs, while the driver still exists, which is what lets the handle count be checked
// there.
class CPJSystemMacTest : public ::testing::Test {
protected:
    // A device that says it is current, with one status block under id 1:2.
    std::shared_ptr<TollanFakeFW::TDevice> addCurrentDevice()
    {
        auto device = driver.addDevice();
        device->currentFlag = 1;
        // The key carries the first id in its upper 32 bits and the second in its lower 32,
        // matching calls made with (1, 2). The 0 is the driver's answer for this block.
        device->setStatus(0x0000000100000002ull, 0, statusBlock());
        return device;
    }

    void TearDown() override { EXPECT_EQ(TollanFakeFW::openHandleCount(), 0); }

    TDriverScope driver;
};

} // namespace

// ---- No driver, no device -------------------------------------------------------------

TEST(CPJSystemMacNoDriverTest, WithoutADeviceEverythingAnswersNoDevice)
{
    CPJSystemMac system;
    EXPECT_EQ(system.initialize(), 4800);
    EXPECT_EQ(system.currentDeviceIndex(), -1);

    CPJDeviceInfo list;
    // Filled with a value other than zero so that the comparison below proves the list was
    // cleared, not merely left alone.
    std::memset(&list, 0xEE, sizeof list);
    // The list is the exception here: without a device it succeeds with an empty result, while the
    // calls below answer -1 and leave their output as it was.
    EXPECT_EQ(system.getDeviceList(&list), 0);
    CPJDeviceInfo const zero{};
    EXPECT_EQ(std::memcmp(&list, &zero, sizeof list), 0);

    UINT32 count = 9;
    EXPECT_EQ(system.getChannelCount(1, 2, 0, &count), -1);
    EXPECT_EQ(count, 9u);
    EXPECT_EQ(system.setClockMode(1), -1);
    EXPECT_EQ(system.getDriverProperty(1, 2), -1);
    EXPECT_EQ(system.resetAllDevices(), -1);
    EXPECT_EQ(system.setNotification(nullptr, nullptr), -1);
    EXPECT_EQ(TollanFakeFW::openHandleCount(), 0);
}

TEST_F(CPJSystemMacTest, NoMasterPortOrNoServiceLookupAnswer1Or4800)
{
    // A usable device is present, so the two answers below come from the failed lookups and not
    // from an empty bus.
    driver.addDevice()->currentFlag = 1;
    driver.setFailMasterPort(true);
    CPJSystemMac system;
    EXPECT_EQ(system.initialize(), 1);
    driver.setFailMasterPort(false);
    driver.setFailMatching(true);
    EXPECT_EQ(system.initialize(), 4800);
    EXPECT_EQ(system.deviceCount(), 0);
}

// ---- Finding devices ------------------------------------------------------------------------

TEST_F(CPJSystemMacTest, TheFirstDeviceReportingTheFlagBecomesCurrent)
{
    auto first = driver.addDevice();
    auto second = driver.addDevice();
    second->currentFlag = 1;
    CPJSystemMac system;
    EXPECT_EQ(system.initialize(), 0);
    EXPECT_EQ(system.deviceCount(), 2);
    EXPECT_EQ(system.currentDeviceIndex(), 1);
    // The first device was asked through slot 7 and said no before the second was taken.
    EXPECT_EQ(first->callCount(7), 1);

    // A flag with a failing answer does not count; the last failure answers 1.
    second->currentAnswer = 5;
    EXPECT_EQ(system.selectCurrentDevice(), 1);
    EXPECT_EQ(system.currentDeviceIndex(), -1);
    second->currentAnswer = 0;
    second->currentFlag = 0;
    // Having no current device is not an error in itself: with the questions answered properly the
    // result is 0, though the index is still -1.
    EXPECT_EQ(system.selectCurrentDevice(), 0);
    EXPECT_EQ(system.currentDeviceIndex(), -1);
}

TEST_F(CPJSystemMacTest, FailuresWhileWalkingTheDevices)
{
    // Each row breaks the second of three devices. The count of 1 in every row means the walk ends
    // there and the intact third device is not taken; only the answer tells a failure (1) from a
    // missing object (0).
    struct Case {
        const char* label;
        void (*script)(TollanFakeFW::TDevice&);
        SINT32 answer;
        int devices;
    };
    const Case cases[] = {
        {"plug-in fails", [](TollanFakeFW::TDevice& d) { d.failPlugIn = true; }, 1, 1},
        {"no plug-in stops the walk", [](TollanFakeFW::TDevice& d) { d.noPlugIn = true; }, 0, 1},
        {"interface fails", [](TollanFakeFW::TDevice& d) { d.failQuery = true; }, 1, 1},
        {"no interface stops the walk", [](TollanFakeFW::TDevice& d) { d.noInterface = true; }, 0, 1},
    };
    for (const Case& c : cases) {
        // A scope for each row, so that devices scripted for one row are not found by the next.
        TDriverScope scope;
        auto first = scope.addDevice();
        first->currentFlag = 1;
        auto broken = scope.addDevice();
        c.script(*broken);
        scope.addDevice();
        {
            CPJSystemMac system;
            EXPECT_EQ(system.initialize(), c.answer) << c.label;
            EXPECT_EQ(system.deviceCount(), c.devices) << c.label;
        }
        // Checked after the system is destroyed: the good device's interface must be given back,
        // and so must a plug-in that was obtained before its interface failed.
        EXPECT_EQ(first->liveInterfaces(), 0) << c.label;
        EXPECT_EQ(broken->livePlugIns(), 0) << c.label;
        EXPECT_EQ(TollanFakeFW::openHandleCount(), 0) << c.label;
    }
}

TEST_F(CPJSystemMacTest, DestructionReleasesEveryInterfaceAndInitializingAgainDoesNotDoubleTheDevices)
{
    auto device = addCurrentDevice();
    {
        CPJSystemMac system;
        EXPECT_EQ(system.initialize(), 0);
        // The second call must drop what the first one found; otherwise the count and the live
        // interfaces below would be 2.
        EXPECT_EQ(system.initialize(), 0);
        EXPECT_EQ(system.deviceCount(), 1);
        EXPECT_EQ(device->livePlugIns(), 1);
        EXPECT_EQ(device->liveInterfaces(), 1);
    }
    EXPECT_EQ(device->livePlugIns(), 0);
    EXPECT_EQ(device->liveInterfaces(), 0);
}

// ---- The device list ---------------------------------------------------------------------------

TEST_F(CPJSystemMacTest, DeviceListCarriesTheHeaderAndTheEntriesAsLaidOut)
{
    auto device = addCurrentDevice();
    device->systemInfo = systemInfo(2);
    CPJSystemMac system;
    ASSERT_EQ(system.initialize(), 0);
    CPJDeviceInfo list;
    std::memset(&list, 0xEE, sizeof list);
    ASSERT_EQ(system.getDeviceList(&list), 0);

    // Word 4 is left out of the list header, so from index 3 on the positions shift by one:
    // header[3] is word 5 and holds 105.
    const UINT32 headerWords[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(list.header[i], 100 + headerWords[i]) << i;
    EXPECT_EQ(list.count, 2u);

    Bytes const info = systemInfo(2);
    struct Copy {
        UINT32 entry, length, record;
    };
    // Each row gives the place in the list entry, the length and the place in the driver's record.
    // The entry is packed differently from the record: bytes 83 to 95 of the record go to 48 to
    // 60, then 61 to 79 of the entry stay unused before the next range starts at 80.
    const Copy copies[] = {{0, 8, 4},     {8, 4, 24},     {12, 36, 28},   {48, 13, 83},  {80, 32, 96},
                           {112, 8, 132}, {120, 256, 140}, {376, 32, 396}, {408, 8, 432}, {416, 256, 440}};
    for (UINT32 d = 0; d < 2; ++d) {
        const UINT8* record = info.data() + 60 + d * 4808;
        for (const Copy& c : copies)
            EXPECT_EQ(std::memcmp(list.devices[d].bytes + c.entry, record + c.record, c.length), 0)
                << "device " << d << " entry byte " << c.entry;
        // The gaps between copied ranges stay zero.
        EXPECT_EQ(list.devices[d].bytes[61], 0);
        EXPECT_EQ(list.devices[d].bytes[79], 0);
    }
    // The driver's third record is filled, but count is 2, so the third entry must stay empty.
    CPJDeviceEntry const empty{};
    EXPECT_EQ(std::memcmp(&list.devices[2], &empty, sizeof empty), 0);
}

TEST_F(CPJSystemMacTest, DeviceListHoldsAtMostThreeDevicesAndFailsWithTheDriver)
{
    auto device = addCurrentDevice();
    // A fourth record would start at 60 + 3 * 4808 = 14484, just past the end of the block, so the
    // count has to be cut to 3 before records are read.
    device->systemInfo = systemInfo(7);
    CPJSystemMac system;
    ASSERT_EQ(system.initialize(), 0);
    CPJDeviceInfo list{};
    ASSERT_EQ(system.getDeviceList(&list), 0);
    EXPECT_EQ(list.count, 3u);

    device->systemInfoAnswer = -3;
    EXPECT_EQ(system.getDeviceList(&list), 1);
    // The driver is still failing here, so -1 instead of 1 shows that the null pointer decides the
    // answer.
    EXPECT_EQ(system.getDeviceList(nullptr), -1);
}

// ---- Status blocks -------------------------------------------------------------------------------

TEST_F(CPJSystemMacTest, ChannelCountsAndNamesComeFromTheStatusBlockByDirection)
{
    auto device = addCurrentDevice();
    CPJSystemMac system;
    ASSERT_EQ(system.initialize(), 0);

    UINT32 count = 0;
    EXPECT_EQ(system.getChannelCount(1, 2, 0, &count), 0);
    EXPECT_EQ(count, 2u);
    // 7 selects the same side as 1 would: 0 is one direction and a different value is accepted as
    // the other.
    EXPECT_EQ(system.getChannelCount(1, 2, 7, &count), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(system.getSecondCount(1, 2, 0, &count), 0);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(system.getSecondCount(1, 2, 1, &count), 0);
    EXPECT_EQ(count, 5u);
    // The direction is not sent to the driver. The whole block is fetched by the two ids, and the
    // side is picked from it afterwards.
    EXPECT_EQ(device->calls().back().args, (std::vector<UINT32>{1, 2}));

    CPJChannelName names[2] = {};
    EXPECT_EQ(system.getChannelNames(1, 2, 0, names, 2), 0);
    EXPECT_STREQ(names[0].text, "In 1");
    EXPECT_STREQ(names[1].text, "In 2");
    EXPECT_EQ(system.getChannelNames(1, 2, 1, names, 1), 0);
    EXPECT_STREQ(names[0].text, "Out 1");
    EXPECT_EQ(system.getSecondNames(1, 2, 0, names, 1), 0);
    EXPECT_STREQ(names[0].text, "Second in");

    // More names than a block holds: only those it holds, never past its end.
    std::vector<CPJChannelName> many(40);
    std::memset(many.data(), 'x', many.size() * sizeof(CPJChannelName));
    EXPECT_EQ(system.getSecondNames(1, 2, 1, many.data(), 40), 0);
    EXPECT_STREQ(many[31].text, "Last second out");
    EXPECT_EQ(many[32].text[0], 'x');

    EXPECT_EQ(system.getChannelCount(1, 2, 0, nullptr), -1);
    EXPECT_EQ(system.getChannelNames(1, 2, 0, nullptr, 2), -1);
}

TEST_F(CPJSystemMacTest, StatusIsCopiedOnlyWhenTheDriverSucceeds)
{
    auto device = addCurrentDevice();
    // A complete block with a failing answer of 2: the count staying at 77 is then due to the
    // answer, not to a lack of data.
    device->setStatus(0x0000000300000004ull, 2, statusBlock());
    CPJSystemMac system;
    ASSERT_EQ(system.initialize(), 0);

    UINT32 count = 77;
    EXPECT_EQ(system.getChannelCount(3, 4, 0, &count), 1);
    EXPECT_EQ(count, 77u);
    EXPECT_EQ(system.getChannelCount(9, 9, 0, &count), 1); // unknown device
    EXPECT_EQ(count, 77u);
}

TEST_F(CPJSystemMacTest, DescriptionAndNameBlocksComeFromTheirOffsets)
{
    addCurrentDevice();
    CPJSystemMac system;
    ASSERT_EQ(system.initialize(), 0);
    // The description covers bytes 132 to 427 and the name block 432 to 695, the same ranges that
    // end each device list entry.
    Bytes const status = statusBlock();

    CPJDeviceDescription description{};
    ASSERT_EQ(system.getDeviceDescription(1, 2, &description), 0);
    EXPECT_EQ(std::memcmp(description.words, status.data() + 132, 8), 0);
    EXPECT_EQ(std::memcmp(description.text, status.data() + 140, 256), 0);
    EXPECT_EQ(std::memcmp(description.values, status.data() + 396, 32), 0);

    CPJDeviceNameBlock name{};
    ASSERT_EQ(system.getDeviceName(1, 2, &name), 0);
    EXPECT_EQ(std::memcmp(name.words, status.data() + 432, 8), 0);
    EXPECT_EQ(std::memcmp(name.names, status.data() + 440, 256), 0);

    EXPECT_EQ(system.getDeviceDescription(1, 2, nullptr), -1);
    EXPECT_EQ(system.getDeviceName(1, 2, nullptr), -1);
}

// ---- Forwarded operations -------------------------------------------------------------------------

TEST_F(CPJSystemMacTest, ForwardedOperationsReachTheirSlotOnTheCurrentDeviceOnly)
{
    // Added first, so it has index 0 and the current device index 1; a call sent to the first
    // device by mistake would be noticed.
    auto idle = driver.addDevice();
    auto device = addCurrentDevice();
    CPJSystemMac system;
    ASSERT_EQ(system.initialize(), 0);

    struct Case {
        int slot;
        SINT32 (*call)(CPJSystem&);
        std::vector<UINT32> args;
    };
    // The arguments within a row differ from each other, so swapped or dropped ones change the
    // recorded list.
    const Case cases[] = {
        {13, [](CPJSystem& s) { return s.setClockMode(11); }, {11}},
        {18, [](CPJSystem& s) { return s.setClockSource(11, 12); }, {11, 12}},
        {14, [](CPJSystem& s) { return s.setSyncMode(11); }, {11}},
        {15, [](CPJSystem& s) { return s.setRouting(11, 12, 13); }, {11, 12, 13}},
        {16, [](CPJSystem& s) { return s.setMixerLevel(11, 12, 13, 14); }, {11, 12, 13, 14}},
        {22, [](CPJSystem& s) { return s.setMonitor(11); }, {11}},
        {23, [](CPJSystem& s) { return s.setInputGain(11, 12); }, {11, 12}},
        {24, [](CPJSystem& s) { return s.setOutputGain(11, 12, 13); }, {11, 12, 13}},
        {27, [](CPJSystem& s) { return s.setDeviceOption(1, 2, 3); }, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Only a positive driver answer becomes 1. A negative one such as -4 is reported as 0,
        // unlike in getDeviceList, where -3 gives 1.
        for (SINT32 driverAnswer : {0, -4, 6}) {
            device->answers[c.slot] = driverAnswer;
            EXPECT_EQ(c.call(system), driverAnswer > 0 ? 1 : 0) << "slot " << c.slot << " answer " << driverAnswer;
            // Stops the test here if nothing was recorded, because back() on an empty list is
            // undefined.
            ASSERT_FALSE(device->calls().empty());
            EXPECT_EQ(device->calls().back().slot, c.slot);
            EXPECT_EQ(device->calls().back().args, c.args) << "slot " << c.slot;
        }
    }
    EXPECT_EQ(idle->calls().size(), 1u); // only the question whether it is current

    device->option = 4;
    device->answers[17] = 0;
    UINT32 option = 0;
    EXPECT_EQ(system.getDeviceOption(1, 2, &option), 0);
    EXPECT_EQ(option, 4u);

    // This answer is passed through unchanged instead of being reduced to 0 or 1.
    device->answers[29] = -12345;
    EXPECT_EQ(system.getDriverProperty(5, 6), -12345);
}

TEST_F(CPJSystemMacTest, ResetReachesEveryDeviceUntilOneAnswers0)
{
    auto first = driver.addDevice();
    auto second = addCurrentDevice();
    auto third = driver.addDevice();
    // Resetting goes through the devices in order, current or not, and 0 ends it: 2 goes on, 0
    // stops before the third. With 9 in place of 0 the third is reached and its 3 is returned as
    // it is.
    first->answers[28] = 2;
    second->answers[28] = 0;
    third->answers[28] = 3;
    CPJSystemMac system;
    ASSERT_EQ(system.initialize(), 0);
    EXPECT_EQ(system.resetAllDevices(), 0);
    EXPECT_EQ(third->callCount(28), 0);
    second->answers[28] = 9;
    EXPECT_EQ(system.resetAllDevices(), 3);
    EXPECT_EQ(third->callCount(28), 1);
}

// ---- Notifications -----------------------------------------------------------------------------------

namespace {

// Passed as the reference pointer, so it has to outlive the system that calls back; the test
// declares it outside the system's block.
struct Seen {
    int calls = 0;
    UINT32 event = 0;
    UINT32 pair[2] = {0, 0};
    UINT32 one = 0, c = 0, d = 0;
    SINT32 answer = 0;
};

// Copies the two words out of pair instead of keeping the pointer, and returns whatever answer the
// test has set, so that the reply to the driver can be checked as well.
SINT32 recordNotification(void* reference, UINT32 event, const UINT32* pair, UINT32 one, UINT32 c, UINT32 d)
{
    auto* seen = static_cast<Seen*>(reference);
    ++seen->calls;
    seen->event = event;
    seen->pair[0] = pair[0];
    seen->pair[1] = pair[1];
    seen->one = one;
    seen->c = c;
    seen->d = d;
    return seen->answer;
}

} // namespace

TEST_F(CPJSystemMacTest, NotificationsReachTheFunctionWithThePairAndEvent1ReselectsTheDevice)
{
    auto first = addCurrentDevice();
    auto second = driver.addDevice();
    first->answers[4] = 0;
    second->answers[4] = 3;
    Seen seen;
    {
        CPJSystemMac system;
        ASSERT_EQ(system.initialize(), 0);
        EXPECT_EQ(system.setNotification(&recordNotification, &seen), 1); // the last device's answer counts
        ASSERT_TRUE(first->hasNotification());

        EXPECT_EQ(first->notify(7, 10, 20, 30, 40), 0);
        EXPECT_EQ(seen.calls, 1);
        EXPECT_EQ(seen.event, 7u);
        EXPECT_EQ(seen.pair[0], 10u);
        EXPECT_EQ(seen.pair[1], 20u);
        // The driver supplied 10, 20, 30 and 40 only; this 1 is added on the way to the function.
        EXPECT_EQ(seen.one, 1u);
        EXPECT_EQ(seen.c, 30u);
        EXPECT_EQ(seen.d, 40u);

        seen.answer = 1;
        // A 1 from the function reaches the driver as this code. The cast makes the comparison
        // unsigned, as the code has its top bit set.
        EXPECT_EQ(static_cast<UINT32>(first->notify(2, 0, 0, 0, 0)), 0xE00002BCu);

        // Event 1: the devices changed; the second is now the current one.
        seen.answer = 0;
        first->currentFlag = 0;
        second->currentFlag = 1;
        EXPECT_EQ(first->notify(1, 0, 0, 0, 0), 0);
        EXPECT_EQ(system.currentDeviceIndex(), 1);
    }
    // Gone objects are not called back.
    EXPECT_FALSE(first->hasNotification());
    EXPECT_EQ(first->notify(2, 0, 0, 0, 0), -1);
    // Events 7, 2 and 1 were counted, so event 1 reaches the function as well as reselecting the
    // device; the call after destruction adds nothing.
    EXPECT_EQ(seen.calls, 3);
}

// ---- Support page -------------------------------------------------------------------------------------

namespace {

// Replaces the user's language list with one the test sets, so the chosen page does not depend on
// the machine.
class LanguageSystem : public CPJSystemMac {
public:
    QStringList languages;

protected:
    QStringList preferredLanguages() const override { return languages; }
};

// QDesktopServices calls the handler's slot by name, so this class needs Q_OBJECT and the moc
// include at the end.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST(CPJSystemMacSupportPageTest, LanguagesAreCanonicalised)
{
    // Separators become hyphens and each part gets its own case: zh_hant_TW turns into zh-Hant-TW.
    // An encoding after a dot is dropped, a language's English name becomes its code, and blank
    // input gives an empty string.
    const struct {
        const char* given;
        const char* canonical;
    } cases[] = {
        {"ja", "ja"},       {"JA", "ja"},       {"ja_JP", "ja-JP"},      {"ja-jp", "ja-JP"},
        {"Japanese", "ja"}, {"en-US", "en-US"}, {"zh_hant_TW", "zh-Hant-TW"}, {"ja_JP.UTF-8", "ja-JP"},
        {"", ""},           {"  ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPJSystemMac::canonicalLanguageIdentifier(QString::fromLatin1(c.given)),
                  QString::fromLatin1(c.canonical))
            << c.given;
}

TEST(CPJSystemMacSupportPageTest, ModelsChooseTheirPageInTheUsersLanguage)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    LanguageSystem system;

    system.languages = {QStringLiteral("ja"), QStringLiteral("en")};
    EXPECT_EQ(system.openSupportPage(0x100011), 0);
    EXPECT_EQ(system.openSupportPage(0x110009), 0);
    system.languages = {QStringLiteral("ja_JP"), QStringLiteral("ja")};
    EXPECT_EQ(system.openSupportPage(0x100012), 0);
    EXPECT_EQ(system.openSupportPage(0x110006), 0);
    // Unknown models answer -1 and open nothing, as does a known model when the language list is
    // empty. That leaves four recorded URLs from seven calls.
    EXPECT_EQ(system.openSupportPage(0x110005), -1);
    EXPECT_EQ(system.openSupportPage(0x100013), -1);
    system.languages = {};
    EXPECT_EQ(system.openSupportPage(0x100011), -1);
    // The handler must be removed before recorder goes out of scope, as the registration is global
    // to the process.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    // Ends the test on a wrong size, since the checks below index up to 3.
    ASSERT_EQ(recorder.opened.size(), 4);
    // The partner's and the maker's pages differ, and so do the Japanese forms.
    EXPECT_NE(recorder.opened[0], recorder.opened[2]);
    EXPECT_NE(recorder.opened[1], recorder.opened[3]);
    EXPECT_NE(recorder.opened[0].host(), recorder.opened[1].host());
    EXPECT_EQ(recorder.opened[0].host(), recorder.opened[2].host());
    for (const QUrl& url : recorder.opened)
        EXPECT_TRUE(url.isValid());
}

#include "CPJSystemMacTest.moc"
